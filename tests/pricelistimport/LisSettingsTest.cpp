/*
 * Tests the supplier settings file of the price-list import. It checks how one definition line
 * splits into name, columns, type and default, and how a field's text is read from a data line
 * under its type and the chosen separators. It also checks which file dates pass and how a loaded
 * file answers lookups and missing keys. Saving rewrites only changed values and leaves an
 * unchanged file byte for byte as it was.
 */
#include "pricelistimport/LisSettings.h"
#include "tests/support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace pricelistimport;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares unequal to any
// expected content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because gtest's ASSERT_TRUE needs it; a failed open leaves this helper only, and
// the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(LisSettings, ParsesDefinitionLines)
{
    // Each expected value lists name, first column, last column, type and default; everything
    // after the third comma is the default, and columns that are not numbers read as 0.
    struct Case {
        const char *line;
        FieldDefinition expected;
    } cases[] = {
        {"SIGLA=1,3,A", {"SIGLA", 1, 3, "A", ""}},
        {"SIGLA=1,3,A,XYZ", {"SIGLA", 1, 3, "A", "XYZ"}},
        {"PRZPUB=10,20,N2", {"PRZPUB", 10, 20, "N2", ""}},
        {"NOTE=5,9,A,a,b,c", {"NOTE", 5, 9, "A", "a,b,c"}},  // commas of a default stay
        {"X=a,b,D", {"X", 0, 0, "D", ""}},                      // columns that are no numbers
        {"Y=7", {"Y", 7, 0, "", ""}},
        {"Z=", {"Z", 0, 0, "", ""}},
        {"W=1,2,A,", {"W", 1, 2, "A", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseFieldDefinition(QString::fromUtf8(c.line)), c.expected) << c.line;
}

TEST(LisSettings, ReadsFieldsByTypeDefaultAndSeparators)
{
    struct Case {
        const char *definition;
        const char *line;
        const char *thousands;
        const char *decimal;
        // nullopt means the text cannot be read as a number; blanks padding the digits are still
        // allowed.
        std::optional<QString> expected;
    } cases[] = {
        // Text: the columns, or the default when it is not blank.
        {"SIGLA=1,3,A", "ABCDEF", "No", "No", QStringLiteral("ABC")},
        {"SIGLA=1,3,A,XYZ", "ABCDEF", "No", "No", QStringLiteral("XYZ")},
        {"SIGLA=1,3,A,   ", "ABCDEF", "No", "No", QStringLiteral("ABC")},
        {"SIGLA=2,4,A", " AB", "No", "No", QStringLiteral("AB")},      // short line: what there is
        {"SIGLA=5,8,A", "ABC", "No", "No", QStringLiteral("")},        // past the end: nothing
        {"SIGLA=4,2,A", "ABCDEF", "No", "No", QStringLiteral("")},     // to before from
        // Numbers with 0 to 6 implied decimals.
        {"P=10,20,N2", "12345678900000012345", "No", "No", QStringLiteral("123.45")},
        {"P=1,5,N", "00042", "No", "No", QStringLiteral("42")},
        {"P=1,5,N0", "00042", "No", "No", QStringLiteral("42")},
        {"P=1,5,N1", "00042", "No", "No", QStringLiteral("4.2")},
        {"P=1,5,N3", "00042", "No", "No", QStringLiteral("0.042")},
        {"P=1,7,N6", "1234567", "No", "No", QStringLiteral("1.234567")},
        {"P=1,8,N2", "1.234,50", ".", ",", QStringLiteral("1234.50")},
        {"P=1,8,N2", "1,234.50", ",", ".", QStringLiteral("1234.50")},
        {"P=1,8,N2", "1.234,50", "No", "No", std::nullopt},            // separators not chosen
        {"P=1,5,N2", "     ", "No", "No", QStringLiteral("0.00")},     // all blank is 0
        {"P=1,5,N2", "  12 ", "No", "No", QStringLiteral("0.12")},     // padding blanks
        {"P=1,5,N2", "-0012", "No", "No", std::nullopt},               // a sign
        {"P=1,5,N2", "1 2 3", "No", "No", std::nullopt},               // inner blanks
        {"P=1,5,N2", "12a45", "No", "No", std::nullopt},
        {"P=1,5,N2,7", "xxxxx", "No", "No", QStringLiteral("7")},      // default wins
        {"P=1,5,Nx", "00042", "No", "No", QStringLiteral("42")},       // no digit: no decimals
        // Dates, month first.
        {"D=1,6,D", "060315", "No", "No", QStringLiteral("03/15/06")},
        {"D=1,8,D", "20060315", "No", "No", QStringLiteral("03/15/2006")},
        {"D=1,8,D,01/01/2020", "20060315", "No", "No", QStringLiteral("01/01/2020")},
        // Unknown types read as empty text.
        {"Q=1,3,X", "ABC", "No", "No", QStringLiteral("")},
    };
    for (const Case &c : cases) {
        // Columns are 1-based and inclusive: for P=10,20,N2 on the 20-character line the slice is
        // characters 10 to 20, 00000012345, and two implied decimals give 123.45.
        const FieldDefinition def = ParseFieldDefinition(QString::fromUtf8(c.definition));
        EXPECT_EQ(ReadFieldText(def, QString::fromUtf8(c.line), QString::fromUtf8(c.thousands),
                                QString::fromUtf8(c.decimal)),
                  c.expected)
            << c.definition << " on " << c.line;
    }
}

// Dates put the year first in six or eight digits, all blanks pass as no date, and leap years
// count: 29 February passes in 2024 and fails in 2023.
TEST(LisSettings, TellsValidFileDates)
{
    EXPECT_TRUE(IsValidFileDate(u"060315", 6));
    EXPECT_TRUE(IsValidFileDate(u"20240229", 8));
    EXPECT_TRUE(IsValidFileDate(u"        ", 8)); // no date
    EXPECT_FALSE(IsValidFileDate(u"20230229", 8));
    EXPECT_FALSE(IsValidFileDate(u"20061315", 8));
    EXPECT_FALSE(IsValidFileDate(u"2006031", 8));
    EXPECT_FALSE(IsValidFileDate(u"06AB15", 6));
}

TEST(LisSettings, FindsFieldsByExactNameAndPairsCaptionsByPosition)
{
    const LisSettingsFile s = LisSettingsFile::fromData(
        "[DEFINIZIONE_GENERALE]\nNOMEFORNITORE=ABCD\n"
        "[DEFINIZIONE_LIMITI]\nSIGLA=1,3,A\nDESCRIZIONE=7,20,A\n"
        "[DEFINIZIONE_CAMPI]\nPRIMO=Sigla, marchio\nSECONDO=Altra\n");
    // Names match only with the same case, so Descrizione finds nothing.
    EXPECT_EQ(s.findFieldDefinition("SIGLA")->from, 1);
    EXPECT_FALSE(s.findFieldDefinition("Descrizione").has_value());
    // DESCRIZIONE covers columns 7 to 20 but the line has 10 characters, so only GHIJ, columns 7
    // to 10, comes back; an unknown name gives empty text.
    EXPECT_EQ(s.extractField(u"ABCDEFGHIJ", "DESCRIZIONE", "No", "No"), QStringLiteral("GHIJ"));
    EXPECT_EQ(s.extractField(u"ABCDEFGHIJ", "MANCA", "No", "No"), QStringLiteral(""));
    // A caption is the text before the first comma of each DEFINIZIONE_CAMPI value, and captions
    // pair with the limits by position, since the keys here differ from the field names.
    EXPECT_EQ(s.captions(), QStringList({"Sigla", "Altra"}));
    EXPECT_EQ(s.fields().size(), 2);
    EXPECT_EQ(s.supplierName(), "ABCD");
}

TEST(LisSettings, MissingKeysReadAsDefaults)
{
    const LisSettingsFile s = LisSettingsFile::fromData("[DEFINIZIONE_GENERALE]\nINIZIADARIGA=x\n");
    // A start line that is not a number reads as 1.
    EXPECT_EQ(s.startLine(), 1);
    EXPECT_EQ(s.dataFile(), "a:\\");
    EXPECT_EQ(s.thousandsSeparator(), "No");
    EXPECT_EQ(s.decimalSeparator(), "No");
    EXPECT_TRUE(s.fields().isEmpty());
}

TEST(LisSettings, TemplateReadsAndAnUnchangedFileWritesBackByteForByte)
{
    testsupport::TempDir dir;
    const QString path = dir.file("ABCD.lis");
    const QByteArray original = readAll(METEL_TEMPLATE);
    ASSERT_FALSE(original.isEmpty());
    writeFile(path, original);
    LisSettingsFile s(path);
    ASSERT_TRUE(s.load());
    EXPECT_EQ(s.findFieldDefinition("CODPRODUTTORE")->from, 4);
    EXPECT_EQ(s.findFieldDefinition("CODPRODUTTORE")->to, 19);
    EXPECT_EQ(s.fields().size(), s.captions().size());
    EXPECT_EQ(s.startLine(), 2);
    // With nothing changed, save must write the template back exactly, line ends included.
    ASSERT_TRUE(s.save());
    EXPECT_EQ(readAll(path), original);

    // A Windows-1252 file with CR LF line ends keeps them too.
    const QByteArray ansi = "[DEFINIZIONE_CAMPI]\r\nUM=Unit\xe0 di misura\r\n[DEFINIZIONE_LIMITI]\r\nUM=1,2,A\r\n";
    writeFile(path, ansi);
    LisSettingsFile a(path);
    ASSERT_TRUE(a.load());
    // The byte after Unit is read as Windows-1252, and saving writes that same single byte back.
    EXPECT_EQ(a.captions(), QStringList{QStringLiteral("Unità di misura")});
    ASSERT_TRUE(a.save());
    EXPECT_EQ(readAll(path), ansi);
}

TEST(LisSettings, WritesOnlyWhatChanged)
{
    testsupport::TempDir dir;
    const QString path = dir.file("ABCD.lis");
    writeFile(path, "[DEFINIZIONE_GENERALE]\nINIZIADARIGA=2\nSEPARATOREM=No\nSEPARATORED=No\n"
                    "[DEFINIZIONE_LIMITI]\nSIGLA=1,3,A\nNOTE=4,9,A,x,y\n");
    LisSettingsFile s(path);
    ASSERT_TRUE(s.load());
    // Only the two separator values and the SIGLA columns change; the expected bytes show NOTE
    // keeps its commas and the LF line ends stay.
    s.setThousandsSeparator(".");
    s.setDecimalSeparator(",");
    FieldDefinition sigla = *s.findFieldDefinition("SIGLA");
    sigla.from = 2;
    sigla.to = 4;
    s.setField(sigla);
    ASSERT_TRUE(s.save());
    EXPECT_EQ(readAll(path), QByteArray("[DEFINIZIONE_GENERALE]\nINIZIADARIGA=2\nSEPARATOREM=.\nSEPARATORED=,\n"
                                        "[DEFINIZIONE_LIMITI]\nSIGLA=2,4,A\nNOTE=4,9,A,x,y\n"));
}

TEST(LisSettings, AMissingFileDoesNotLoad)
{
    testsupport::TempDir dir;
    LisSettingsFile s(dir.file("NONCE.lis"));
    // A path with no file makes load return false.
    EXPECT_FALSE(s.load());
}
