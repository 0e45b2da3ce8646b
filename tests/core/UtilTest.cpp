/*
 * Tests the free helpers of core/Util: parsing and formatting numbers, commercial rounding,
 * due-date arithmetic, checks of VAT numbers, fiscal codes and IBANs, joining paths and making
 * folders, mapping between local mount points and universal share paths, and small text and code
 * utilities. Most tests loop over a table of input and expected output under SCOPED_TRACE, so a
 * failure names its row. Helpers that report problems take a platform::ScriptedUserInteraction
 * whose collected texts are compared exactly, and path helpers take an explicit list of
 * platform::NetworkShare records, so each test fixes its own mount table.
 */
#include "core/Util.h"

#include "platform/ScriptedUserInteraction.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace core;

// --- Numbers ---------------------------------------------------------------

TEST(Util, ParseDecimalReadsCommaAndPointAndReportsBadText)
{
    struct Case {
        const char *text;
        double value;
        bool reported;
    };
    // Comma and point both act as decimal separators and surrounding blanks are ignored; blank
    // text is 0 without a report. Text with both separators, trailing letters, inf or nan gives 0
    // and one report made of the fixed message followed by the input.
    const Case cases[] = {
        {" 1,5 ", 1.5, false}, {"1.5", 1.5, false},   {"", 0, false},       {"   ", 0, false},
        {"-3,25", -3.25, false}, {"1e3", 1000, false}, {"+7", 7, false},    {"abc", 0, true},
        {"1.234,5", 0, true},  {"12abc", 0, true},     {"inf", 0, true},    {"nan", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh interaction per row, so each row's reports are counted alone.
        platform::ScriptedUserInteraction ui;
        EXPECT_DOUBLE_EQ(ParseDecimal(QString::fromLatin1(c.text), &ui), c.value);
        if (c.reported)
            EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Errore, convertendo il numero:")
                                              + QString::fromLatin1(c.text)});
        else
            EXPECT_TRUE(ui.texts().isEmpty());
    }
    EXPECT_DOUBLE_EQ(ParseDecimal(QStringLiteral("abc")), 0.0); // no reporter: silent
}

TEST(Util, ParseIntegerNudgesAndTruncates)
{
    struct Case {
        const char *text;
        int value;
    };
    // Values within a tiny distance of an integer are nudged onto it, so 2,9999999 gives 3 and
    // -2,9999999 gives -3; others are truncated toward zero, as 2,5 gives 2 and -1,5 gives -1.
    // Values out of int range clamp to the int limits; -2147483647 - 1 is written so because
    // 2147483648 does not fit in int.
    const Case cases[] = {{"2,9999999", 3}, {"-1,5", -1}, {"2,5", 2},  {"-2,9999999", -3},
                          {"7", 7},         {"", 0},      {"0,4", 0}, {"1e30", 2147483647},
                          {"-1e30", -2147483647 - 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseInteger(QString::fromLatin1(c.text)), c.value);
    }
}

TEST(Util, FloatToTrimmedStr)
{
    // Trailing zeros and a bare point are dropped and at most 12 decimals are kept, so 1/3 shows
    // twelve 3s, 0.1 + 0.2 shows 0.3 and -1e-14 shows 0 with no minus sign.
    EXPECT_EQ(FloatToTrimmedStr(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(FloatToTrimmedStr(12), QStringLiteral("12"));
    EXPECT_EQ(FloatToTrimmedStr(10), QStringLiteral("10"));
    EXPECT_EQ(FloatToTrimmedStr(0), QStringLiteral("0"));
    EXPECT_EQ(FloatToTrimmedStr(-0.25), QStringLiteral("-0.25"));
    EXPECT_EQ(FloatToTrimmedStr(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(FloatToTrimmedStr(1.0 / 3), QStringLiteral("0.333333333333"));
    EXPECT_EQ(FloatToTrimmedStr(-1e-14), QStringLiteral("0"));
}

TEST(Util, RoundHalfAway)
{
    // Halves go away from zero on both sides, so -0.5 gives -1, not 0.
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(-0.5), -1);
    EXPECT_EQ(RoundHalfAway(0.49), 0);
    EXPECT_EQ(RoundHalfAway(0), 0);
}

TEST(Util, RoundPriceGivesTheCommercialResult)
{
    struct Case {
        int decimals;
        const char *mode;
        double step;
        double value;
        double expected;
    };
    // Mode E rounds up, D rounds down and V rounds to nearest with halves up, each to a multiple
    // of step; step 0 means one unit of the last decimal kept, 0.01 for 2 decimals. Example:
    // 12.341 with step 0.05 is 246.82 steps, so D gives 246 × 0.05 = 12.30 and E gives 247 × 0.05
    // = 12.35.
    const Case cases[] = {
        // Cases of the routine's own description.
        {0, "E", 0, 7.0, 7},
        {0, "E", 0, 7.2, 8},
        {0, "D", 5, 8, 5},
        {0, "E", 5, 8, 10},
        {0, "V", 5, 7.5, 10},
        {2, "D", 0.05, 12.341, 12.30},
        {2, "E", 0.05, 12.341, 12.35},
        {2, "V", 0.05, 12.341, 12.35},
        // Values that binary floating point cannot hold exactly.
        {2, "E", 0, 100 * 1.1, 110.00},      // 110.00000000000001
        {2, "D", 0, 4.35, 4.35},             // 4.35 * 100 = 434.99999999999994
        {2, "D", 0, 0.57, 0.57},             // 56.99999999999999
        {2, "E", 0, 0.1 + 0.2, 0.30},        // 0.30000000000000004
        {2, "V", 0, 1.005, 1.01},            // 1.00499999999999989...
        {2, "V", 0, 2.675, 2.68},            // 2.67499999999999982...
        {2, "E", 0, 1.15 * 3, 3.45},         // 3.4499999999999997
        {3, "D", 0, 8.2 * 0.1, 0.82},        // 0.8199999999999998
        {1, "E", 0.1, 0.1 + 0.2, 0.3},
        {2, "D", 0.1, 0.3, 0.3},             // 0.3 / 0.1 = 2.9999999999999996
        {2, "E", 0.05, 0.15 + 0.15 + 0.15, 0.45},
        // Genuine remainders still round.
        {2, "E", 0, 110.001, 110.01},
        {2, "D", 0, 110.009, 110.00},
        {2, "V", 0, 12.344, 12.34},
        {2, "V", 0, 12.345, 12.35},
        {0, "V", 10, 15, 20},                // halfway to a step goes up
        {0, "V", 10, 14, 10},
        {0, "D", 5, 10, 10},                 // already a multiple
        {4, "E", 0, 1234567.12341, 1234567.1235},
        // Lower-case modes read as upper case; unknown modes give 0.
        {2, "e", 0, 7.201, 7.21},
        {2, "v", 0, 7.205, 7.21},
        {2, "X", 0, 7.2, 0},
        {2, "", 0, 7.2, 0},
        {2, "EE", 0, 7.2, 0},
        // Negative amounts round their magnitude.
        {2, "E", 0, -12.341, -12.35},
        {2, "D", 0, -12.349, -12.34},
        {2, "V", 0, -1.005, -1.01},
        {0, "D", 0, -0.4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.decimals << " " << c.mode << " " << c.step << " "
                                        << c.value);
        const double result = RoundPrice(c.decimals, QString::fromLatin1(c.mode), c.step, c.value);
        EXPECT_DOUBLE_EQ(result, c.expected);
        // The result is the decimal itself, not a neighbour of it.
        EXPECT_EQ(QString::number(result, 'g', 17), QString::number(c.expected, 'g', 17));
    }
}

TEST(Util, MaxMinFloat)
{
    EXPECT_EQ(MaxFloat(1.5, -2), 1.5);
    EXPECT_EQ(MinFloat(1.5, -2), -2);
}

TEST(Util, GroupThousandsUsesTheLocaleSeparator)
{
    // Without a locale the separator is a point, surrounding blanks are trimmed and the minus sign
    // is left out of the groups of three; an explicit locale supplies its own separator.
    EXPECT_EQ(GroupThousands(QStringLiteral(" 1234567 ")), QStringLiteral("1.234.567"));
    EXPECT_EQ(GroupThousands(QStringLiteral("123")), QStringLiteral("123"));
    EXPECT_EQ(GroupThousands(QStringLiteral("123456")), QStringLiteral("123.456"));
    EXPECT_EQ(GroupThousands(QStringLiteral("-123456")), QStringLiteral("-123.456"));
    EXPECT_EQ(GroupThousands(QStringLiteral("")), QString());
    EXPECT_EQ(GroupThousands(QStringLiteral("1234567"), QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("1,234,567"));
}

// --- Dates -----------------------------------------------------------------

TEST(Util, DateTexts)
{
    // DateToSqlText gives a zero-padded month/day/year; DateToMdyText leaves month and day
    // unpadded and takes its separator from the locale, a slash by default and a point for German.
    EXPECT_EQ(DateToSqlText(QDate(2004, 3, 5)), QStringLiteral("03/05/2004"));
    EXPECT_EQ(DateToSqlText(QDate(2004, 12, 25)), QStringLiteral("12/25/2004"));
    EXPECT_EQ(DateToMdyText(QDate(2004, 3, 5)), QStringLiteral("3/5/2004"));
    EXPECT_EQ(DateToMdyText(QDate(2004, 3, 5), QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("3.5.2004"));
}

TEST(Util, LeapYearsAndMonthLengths)
{
    EXPECT_TRUE(IsLeapYear(2004));
    EXPECT_TRUE(IsLeapYear(2000));
    // Centuries are leap only when divisible by 400, so 2000 is leap and 1900 is not.
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2005));
    EXPECT_EQ(DaysPerMonth(2004, 2), 29);
    EXPECT_EQ(DaysPerMonth(2005, 2), 28);
    EXPECT_EQ(DaysPerMonth(2005, 4), 30);
    EXPECT_EQ(DaysPerMonth(2005, 12), 31);
    // A month outside 1 to 12 gives 0 days.
    EXPECT_EQ(DaysPerMonth(2005, 13), 0);
}

TEST(Util, AddDueDays)
{
    struct Case {
        int days;
        bool endOfMonth;
        QDate from;
        QDate expected;
    };
    // Without endOfMonth plain days are added: 2004-01-01 + 90 = 2004-03-31. With it the rows
    // count each 30 days as one month from the end of the start month, the rest as a day of the
    // following month: 45 from 2004-11-03 is 2004-12-31 plus 15, giving 2005-01-15; 59 from
    // 2004-12-01 reaches 2005-01-31 and its 29 days fall on February 29, which 2005 lacks, so
    // 2005-02-28.
    const Case cases[] = {
        {60, true, QDate(2004, 11, 15), QDate(2005, 1, 31)},
        {30, true, QDate(2004, 1, 31), QDate(2004, 2, 29)},
        {90, false, QDate(2004, 1, 1), QDate(2004, 3, 31)},
        {0, true, QDate(2004, 4, 10), QDate(2004, 4, 30)},
        {45, true, QDate(2004, 11, 3), QDate(2005, 1, 15)},
        {120, true, QDate(2004, 10, 1), QDate(2005, 2, 28)},
        // A day beyond the month's end is its last day.
        {59, true, QDate(2004, 12, 1), QDate(2005, 2, 28)},
        {59, true, QDate(2003, 12, 1), QDate(2004, 2, 29)},
        {-30, true, QDate(2004, 1, 15), QDate(2003, 12, 31)},
        {-10, false, QDate(2004, 1, 5), QDate(2003, 12, 26)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.days << " " << c.endOfMonth << " "
                                        << c.from.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(AddDueDays(c.days, c.endOfMonth, c.from), c.expected);
    }
}

// --- Checks ----------------------------------------------------------------

TEST(Util, DigitChecks)
{
    // IsAllDigits trims first, so blanks alone pass but an inner blank fails; HasOnlyDigits does
    // not trim, accepts empty text and only the ASCII digits 0 to 9.
    EXPECT_TRUE(IsAllDigits(QStringLiteral(" 0123 ")));
    EXPECT_TRUE(IsAllDigits(QStringLiteral("  ")));
    EXPECT_FALSE(IsAllDigits(QStringLiteral("12a")));
    EXPECT_FALSE(IsAllDigits(QStringLiteral("1 2")));
    EXPECT_TRUE(HasOnlyDigits(QString()));
    EXPECT_TRUE(HasOnlyDigits(QStringLiteral("0099")));
    EXPECT_FALSE(HasOnlyDigits(QStringLiteral(" 12")));
    EXPECT_FALSE(HasOnlyDigits(QString::fromUtf8("１２"))); // full-width digits are not 0 to 9
}

TEST(Util, CheckVatNumber)
{
    struct Case {
        const char *text;
        bool valid;
    };
    // Eleven digits after trimming, the last a check digit; of the three digits before it, office
    // 150, 888 and 999 pass while 000, 151 and 500 fail. Ten or twelve digits or a letter fail.
    const Case cases[] = {
        {"01000060010", true},   // check sum a multiple of 10, check digit 0
        {"01234560017", true},   {" 07743110152 ", true}, {"00000001503", true},
        {"01234560018", false},  // wrong check digit
        {"00000000000", false},  // office code 000
        {"00000001511", false},  // office code 151
        {"01234568887", true},   {"01234569992", true}, // offices 888 and 999 issue numbers too
        {"01234565008", false},  // office code 500 is not issued
        {"0123456001", false},   {"012345600177", false}, {"0123456001A", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CheckVatNumber(QString::fromLatin1(c.text)), c.valid);
    }
}

TEST(Util, CheckFiscalCode)
{
    struct Case {
        const char *text;
        bool valid;
    };
    // Sixteen characters after trimming, compared regardless of case; a changed final check
    // letter, a missing character or a hyphen fails.
    const Case cases[] = {
        {"RSSMRA85T10A562S", true}, {"rssmra85t10a562s", true}, {" BNCGNN70A41H501V ", true},
        {"MRNLCU00A01H501J", true}, {"RSSMRA85T10A562T", false}, {"RSSMRA85T10A562", false},
        {"RSSMRA85T10A56-S", false}, {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CheckFiscalCode(QString::fromLatin1(c.text)), c.valid);
    }
}

TEST(Util, CheckIban)
{
    struct Case {
        const char *text;
        bool valid;
    };
    // Blanks are removed and case ignored before the check digits are verified; the length must
    // match the country, so an Italian IBAN of 26 characters fails, as do a digit where a country
    // letter belongs and a letter among the check digits.
    const Case cases[] = {
        {"IT60X0542811101000000123456", true}, {"it60 x054 2811 1010 0000 0123 456", true},
        {"GB82WEST12345698765432", true},      {"DE89370400440532013000", true},
        {"IT60X0542811101000000123457", false}, // wrong check
        {"IT60X054281110100000012345", false},  // Italian, 26 characters
        {"6T60X0542811101000000123456", false}, {"ITX0X0542811101000000123456", false},
        {"IT60X05428111010000001234-6", false}, {"GB82WEST1234", false}, {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CheckIban(QString::fromLatin1(c.text)), c.valid);
    }
}

// --- Paths and files --------------------------------------------------------

TEST(Util, JoinAndStripPaths)
{
    // One separator is dropped from each side of the join: the trailing one of the first part and
    // the leading one of the second, so "/dati//" keeps one of its two. StripTrailingBackslash
    // removes one trailing slash or backslash but leaves the root "/" intact.
    EXPECT_EQ(JoinPath(QStringLiteral("C:\\Dati\\"), QStringLiteral("\\Doc")), QStringLiteral("C:\\Dati/Doc"));
    EXPECT_EQ(JoinPath(QStringLiteral("/dati/"), QStringLiteral("/doc")), QStringLiteral("/dati/doc"));
    EXPECT_EQ(JoinPath(QStringLiteral("/dati"), QStringLiteral("doc")), QStringLiteral("/dati/doc"));
    EXPECT_EQ(JoinPath(QStringLiteral("/dati//"), QStringLiteral("doc")), QStringLiteral("/dati//doc"));
    EXPECT_EQ(StripTrailingBackslash(QStringLiteral("/dati/")), QStringLiteral("/dati"));
    EXPECT_EQ(StripTrailingBackslash(QStringLiteral("C:\\Dati\\")), QStringLiteral("C:\\Dati"));
    EXPECT_EQ(StripTrailingBackslash(QStringLiteral("/dati")), QStringLiteral("/dati"));
    EXPECT_EQ(StripTrailingBackslash(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(Util, FoldersAndCopies)
{
    testsupport::TempDir tmp;
    // A backslash in the path is taken as a separator, so ForceFolders creates the nested folders
    // a/b/c.
    const QString deep = tmp.file(QStringLiteral("a\\b/c"));
    EXPECT_FALSE(FolderExists(deep));
    ForceFolders(deep);
    EXPECT_TRUE(QFileInfo(tmp.file(QStringLiteral("a/b/c"))).isDir());
    EXPECT_TRUE(FolderExists(tmp.file(QStringLiteral("a/b/c"))));
    ForceFolders(deep + QStringLiteral("/")); // existing: nothing to do
    EXPECT_FALSE(FolderExists(QString()));

    const QString source = tmp.file(QStringLiteral("sorgente.txt"));
    const QString target = tmp.file(QStringLiteral("a/b/c/copia.txt"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("nuovo contenuto");
    }
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("vecchio contenuto, piu lungo del nuovo");
    }
    EXPECT_TRUE(FolderExists(source)); // an existing file matches too
    // The copy replaces the longer target entirely, leaving none of its old tail.
    EXPECT_TRUE(CopyFileOver(source, target));
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("nuovo contenuto"));
    copy.close();

    // A missing source fails and leaves the target alone.
    EXPECT_FALSE(CopyFileOver(tmp.file(QStringLiteral("manca.txt")), target));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("nuovo contenuto"));

    // A file in the way of a folder cannot be turned into one.
    EXPECT_THROW(ForceFolders(source + QStringLiteral("/sotto")), FolderError);
}

TEST(Util, NetworkSharesFromTheMountTable)
{
    const QList<platform::NetworkShare> shares = {
        {QStringLiteral("fileserver"), QStringLiteral("dati"), QStringLiteral("/mnt/dati"), QStringLiteral("cifs")},
        {QStringLiteral("fileserver"), QStringLiteral("dati/ditta2"), QStringLiteral("/mnt/dati/ditta2"),
         QStringLiteral("cifs")},
        {QStringLiteral("nas"), QStringLiteral("export/Archivi"), QStringLiteral("/srv/archivi"),
         QStringLiteral("nfs4")},
    };
    QStringList list;
    // Shares are listed as //server/share in the order of the mount table.
    ListNetworkShares(list, shares);
    EXPECT_EQ(list, (QStringList{"//fileserver/dati", "//fileserver/dati/ditta2", "//nas/export/Archivi"}));

    // The server matches regardless of case, and the share accepts backslashes and outer
    // separators; the share name matches regardless of case for the cifs mount but not for the
    // nfs4 one, and no match gives the text ***Error***.
    EXPECT_EQ(GetSharePath(QStringLiteral("FILESERVER"), QStringLiteral("DATI"), shares),
              QStringLiteral("/mnt/dati"));
    EXPECT_EQ(GetSharePath(QStringLiteral("nas"), QStringLiteral("\\export\\Archivi\\"), shares),
              QStringLiteral("/srv/archivi"));
    EXPECT_EQ(GetSharePath(QStringLiteral("nas"), QStringLiteral("export/archivi"), shares),
              QStringLiteral("***Error***"));
    EXPECT_EQ(GetSharePath(QStringLiteral("altro"), QStringLiteral("dati"), shares),
              QStringLiteral("***Error***"));

    struct Case {
        const char *path;
        const char *unc;
    };
    // The path is normalised first, resolving ".." and dropping a trailing separator; the longest
    // mount prefix that ends at a separator wins. Paths outside any mount, already universal ones
    // and empty text come back unchanged.
    const Case cases[] = {
        {"/mnt/dati/Doc", "//fileserver/dati/Doc"},
        {"/mnt/dati", "//fileserver/dati"},
        {"/mnt/dati/", "//fileserver/dati"},
        {"/mnt/dati/ditta2/Doc", "//fileserver/dati/ditta2/Doc"}, // the innermost mount
        {"/mnt/dati2/Doc", "/mnt/dati2/Doc"},                     // not inside /mnt/dati
        {"/mnt/dati/x/../Doc", "//fileserver/dati/Doc"},
        {"/srv/archivi/2004", "//nas/export/Archivi/2004"},
        {"/home/utente", "/home/utente"},
        {"//altro/share/x", "//altro/share/x"},
        {"\\\\altro\\share\\x", "\\\\altro\\share\\x"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(LocalToUncPath(QString::fromLatin1(c.path), shares), QString::fromLatin1(c.unc));
    }
}

TEST(Util, UniversalPathsMapBackToTheirMounts)
{
    const QList<platform::NetworkShare> shares = {
        {QStringLiteral("fileserver"), QStringLiteral("dati"), QStringLiteral("/mnt/dati"), QStringLiteral("cifs")},
        {QStringLiteral("fileserver"), QStringLiteral("dati/ditta2"), QStringLiteral("/mnt/ditta2"),
         QStringLiteral("cifs")},
    };
    struct Case {
        const char *unc;
        const char *local;
    };
    // Server and share match regardless of case, backslashes are accepted and a trailing separator
    // dropped; the longer share dati/ditta2 wins over dati. A share must match whole components,
    // so datix is not dati, and unknown servers and local paths come back unchanged.
    const Case cases[] = {
        {"//fileserver/dati/Doc", "/mnt/dati/Doc"},
        {"\\\\FILESERVER\\Dati\\Doc\\", "/mnt/dati/Doc"},
        {"//fileserver/dati", "/mnt/dati"},
        {"//fileserver/dati/ditta2/Tmp", "/mnt/ditta2/Tmp"},
        {"//fileserver/datix/Doc", "//fileserver/datix/Doc"},
        {"//altro/dati/Doc", "//altro/dati/Doc"},
        {"/mnt/dati/Doc", "/mnt/dati/Doc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unc);
        EXPECT_EQ(UncToLocalPath(QString::fromLatin1(c.unc), shares), QString::fromLatin1(c.local));
    }

    // Folders of a universal path are made inside the mount, never under "/".
    testsupport::TempDir tmp;
    const QList<platform::NetworkShare> mounted = {
        {QStringLiteral("fileserver"), QStringLiteral("dati"), tmp.path(), QStringLiteral("cifs")}};
    // The universal path is mapped through the mount list, so the folders appear inside the
    // temporary mount point.
    ForceFolders(QStringLiteral("//fileserver/dati/Tarvello/Doc"), mounted);
    EXPECT_TRUE(QFileInfo(tmp.file(QStringLiteral("Tarvello/Doc"))).isDir());
    // An unknown server throws and creates nothing, not even a folder named after it at the root.
    EXPECT_THROW(ForceFolders(QStringLiteral("//nessuno/dati/x"), mounted), FolderError);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/nessuno")));
}

TEST(Util, SplitUncServer)
{
    QString path = QStringLiteral("\\\\server\\share\\dir");
    // SplitUncServer returns the server and leaves the rest of the path in its argument without a
    // leading separator, or empty when nothing follows the server.
    EXPECT_EQ(SplitUncServer(path), QStringLiteral("server"));
    EXPECT_EQ(path, QStringLiteral("share\\dir"));
    path = QStringLiteral("//server/share");
    EXPECT_EQ(SplitUncServer(path), QStringLiteral("server"));
    EXPECT_EQ(path, QStringLiteral("share"));
    path = QStringLiteral("//server");
    EXPECT_EQ(SplitUncServer(path), QStringLiteral("server"));
    EXPECT_EQ(path, QString());
}

// --- Text and codes --------------------------------------------------------

TEST(Util, TextHelpers)
{
    // CapitalizeFirst makes the first letter upper case and the rest lower case. UpCaseText
    // changes only ASCII letters and KeepAlphaNum keeps only ASCII letters and digits, so accented
    // letters are left or dropped.
    EXPECT_EQ(CapitalizeFirst(QStringLiteral("rOSSI mario")), QStringLiteral("Rossi mario"));
    EXPECT_EQ(CapitalizeFirst(QString()), QString());
    EXPECT_EQ(RemoveBlanks(QStringLiteral("  Menu Nuovo  Doc ")), QStringLiteral("MenuNuovoDoc"));
    EXPECT_EQ(UpCaseText(QString::fromUtf8("abc-xyz àè 1")), QString::fromUtf8("ABC-XYZ àè 1"));
    EXPECT_EQ(KeepAlphaNum(QString::fromUtf8("A-1 b_2/ç")), QStringLiteral("A1b2"));

    // Padding never lengthens a string past its size: longer text is cut to the first characters,
    // with PadLeft too. PadZeroLeft trims before padding with zeros, and a negative size gives an
    // empty string.
    EXPECT_EQ(PadRight(QStringLiteral("ab"), 5), QStringLiteral("ab   "));
    EXPECT_EQ(PadRight(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    EXPECT_EQ(PadLeft(QStringLiteral("ab"), 5), QStringLiteral("   ab"));
    EXPECT_EQ(PadLeft(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    EXPECT_EQ(PadZeroLeft(QStringLiteral(" 12 "), 5), QStringLiteral("00012"));
    EXPECT_EQ(PadZeroLeft(QStringLiteral("123456"), 4), QStringLiteral("1234"));
    EXPECT_EQ(PadLeft(QStringLiteral("ab"), -1), QString());

    // Blanks are removed and six digits appended, checked by pattern because the digits are
    // random.
    const QString name = RandomSuffixName(QStringLiteral(" Menu Plug in "));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^MenuPlugin\\d{6}$")).match(name).hasMatch()) << name.toStdString();

    const char buffer[8] = {'a', 'b', 'c', 0, 'x', 'y', 'z', 'w'};
    // Reading stops at the first zero byte or at the given length, whichever comes first; a null
    // buffer gives an empty string.
    EXPECT_EQ(BufferToString(buffer, sizeof buffer), QStringLiteral("abc"));
    EXPECT_EQ(BufferToString(buffer + 4, 4), QStringLiteral("xyzw")); // no zero: stops at the end
    EXPECT_EQ(BufferToString(nullptr, 4), QString());
}

TEST(Util, SplitToList)
{
    struct Case {
        const char *text;
        QStringList items;
    };
    // Leading separators and separators between items are skipped, and a single trailing separator
    // adds nothing, but a run of two or more at the end adds one empty item, so ";;" alone gives
    // one empty item.
    const Case cases[] = {
        {"a;;b;", {"a", "b"}},
        {"a;b;;", {"a", "b", ""}},
        {"a;b;;;", {"a", "b", ""}},
        {";;a;b", {"a", "b"}},
        {"a", {"a"}},
        {"", {}},
        {";;", {""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QStringList list;
        SplitToList(QString::fromLatin1(c.text), QLatin1Char(';'), list);
        EXPECT_EQ(list, c.items);
    }
    // NextToken skips leading separators and leaves pos one past the token's end: past its
    // separator at 6, or at length + 1 = 10 at the end of the text.
    qsizetype pos = 0;
    const QString text = QStringLiteral(",,uno,due");
    EXPECT_EQ(NextToken(text, QLatin1Char(','), pos), QStringLiteral("uno"));
    EXPECT_EQ(pos, 6);
    EXPECT_EQ(NextToken(text, QLatin1Char(','), pos), QStringLiteral("due"));
    EXPECT_EQ(pos, 10);
}

TEST(Util, NextCode)
{
    EXPECT_EQ(NextCodeChar(QLatin1Char('9')), QLatin1Char('A'));
    EXPECT_EQ(NextCodeChar(QLatin1Char('A')), QLatin1Char('B'));
    EXPECT_EQ(NextCodeChar(QLatin1Char('0')), QLatin1Char('1'));

    struct Case {
        const char *code;
        const char *next;
    };
    // Codes made only of digits count in decimal within their length, so 0099 becomes 0100, and
    // all nines become A followed by zeros; otherwise 9 becomes A and Z wraps to 0 with a carry to
    // the left, as AZ becomes B0. The 20-digit rows carry through every position.
    const Case cases[] = {
        {"0099", "0100"}, {"99", "A0"},   {"9", "A"},     {"0", "1"},     {"A9", "AA"},
        {"AZ", "B0"},     {"A0Z", "A10"}, {"ZZ9", "ZZA"}, {"Z9Z", "ZA0"}, {"AB", "AC"},
        {"12345678901234567899", "12345678901234567900"},
        {"99999999999999999999", "A0000000000000000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        platform::ScriptedUserInteraction ui;
        EXPECT_EQ(NextCode(QString::fromLatin1(c.code), &ui), QString::fromLatin1(c.next));
        EXPECT_TRUE(ui.texts().isEmpty());
    }
    // All-Z and empty codes have no successor: the result is empty and one error text is shown.
    for (const char *code : {"ZZ", "Z", ""}) {
        SCOPED_TRACE(code);
        platform::ScriptedUserInteraction ui;
        EXPECT_EQ(NextCode(QString::fromLatin1(code), &ui), QString());
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Errore.")});
    }
}

TEST(Util, DisplayFormats)
{
    // The patterns keep thousands grouping with 3, 2, 1 and 0 decimals.
    EXPECT_STREQ(DisplayFormat3, "#,##0.000");
    EXPECT_STREQ(DisplayFormat2, "#,##0.00");
    EXPECT_STREQ(DisplayFormat1, "#,##0.0");
    EXPECT_STREQ(DisplayFormat0, "#,##0");
}
