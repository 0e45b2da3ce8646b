#include "archive/ArchivePath.h"
#include "archive/DialogTexts.h"
#include "archive/FileMask.h"
#include "archive/TArchMessages.h"
#include "archive/TArchiver.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace archive;

TEST(TMessagesTest, LanguagesAndDialogTexts)
{
    TArchMessages m;
    m.setLanguage(TLanguage::lgEnglish);
    EXPECT_EQ(m.UnknownVersion, QStringLiteral("Unknown version"));
    EXPECT_EQ(DialogTexts::current().yes, QStringLiteral("&Yes"));
    m.setLanguage(TLanguage::lgItalian);
    EXPECT_EQ(m.BadCRC, QStringLiteral("CRC non valido: i dati registrati nell'archivio sono danneggiati"));
    EXPECT_EQ(m.AddingFile, QStringLiteral("Inserimento di \"%s\" (%.0n)"));
    EXPECT_EQ(DialogTexts::current().yesToAll, QStringLiteral("Si a &Tutti"));
    EXPECT_EQ(DialogTexts::current().replaceFile, QStringLiteral("Sostituire il file :"));
    EXPECT_EQ(m.format(m.AddingFile, {QStringLiteral("A.DB"), 1234567}),
              QStringLiteral("Inserimento di \"A.DB\" (1.234.567)"));
    EXPECT_EQ(m.format(m.InsertDisk, {2, QStringLiteral("A:")}),
              QStringLiteral("Inserire il disco per il segmento #2 nell'unità A:"));

    // Automatic follows the user's language; unknown languages read English.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    {
        TArchiver a;
        EXPECT_EQ(a.language(), TLanguage::lgAutomatic);
        EXPECT_EQ(a.messages().ArchiveIsReadOnly, QStringLiteral("Archivio in sola lettura"));
        EXPECT_EQ(DialogTexts::current().no, QStringLiteral("&No"));
        EXPECT_EQ(DialogTexts::current().cancel, QStringLiteral("Annulla"));
    }
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    {
        TArchiver a;
        EXPECT_EQ(a.messages().ArchiveIsReadOnly, QStringLiteral("Archive is ReadOnly"));
        // Assigning copies the texts.
        TArchMessages italian;
        italian.setLanguage(TLanguage::lgItalian);
        a.setMessages(italian);
        EXPECT_EQ(a.messages().NeedExtractPath,
                  QStringLiteral("Serve un indirizzo per l'estrazione (proprietà ExtractPath)"));
    }
    QLocale::setDefault(saved);
}

TEST(TMessagesTest, ShortenPathKeepsDriveFirstAndLastFolder)
{
    const QString path = QStringLiteral("C:\\ALFA\\BETA\\GAMMA\\DELTA\\EPSILON\\ZETA\\FILE.TXT");
    ASSERT_EQ(path.size(), 46);
    EXPECT_EQ(ArchivePath::shortenPath(path, 50), path); // shorter than the limit
    // A candidate fits when its length + 4 stays below the limit.
    struct Case {
        int limit;
        const char *expected;
    };
    const Case cases[] = {
        {40, "C:\\ALFA\\...\\ZETA\\FILE.TXT"}, // 25 + 4 < 40
        {30, "C:\\ALFA\\...\\ZETA\\FILE.TXT"}, // 29 < 30
        {29, "C:\\...\\ZETA\\FILE.TXT"},         // 25 + 4 is not below 29; 20 + 4 is
        {25, "C:\\...\\ZETA\\FILE.TXT"},
        {24, "C:\\...\\FILE.TXT"},                 // nothing fits: drive, dots and name
        {14, "C:\\...\\FILE.TXT"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ArchivePath::shortenPath(path, c.limit), QString::fromLatin1(c.expected)) << c.limit;
    // Sixty characters in a line of fifty: drive, first and last folder and name.
    const QString sixty =
        QStringLiteral("C:\\ALFA\\BETA\\GAMMA\\DELTA\\EPSILON\\ZETA\\ETA\\THETA\\FILE0000.TXT");
    ASSERT_EQ(sixty.size(), 60);
    EXPECT_EQ(ArchivePath::shortenPath(sixty, 50), QStringLiteral("C:\\ALFA\\...\\THETA\\FILE0000.TXT"));
    EXPECT_EQ(ArchivePath::shortenPath(QStringLiteral("/dati/un/nome/molto_lungo_davvero.sqlite"), 20),
              QStringLiteral("molto_lungo_davve..."));
}

TEST(TMessagesTest, FileMasksMatchAsTheClassLibraryDid)
{
    struct Case {
        const char *name, *mask;
        bool match;
    };
    const Case cases[] = {
        {"NOTE.TXT", "*.TXT", true},      {"SUB\\A.TXT", "*.txt", true},
        {"MAG00.DBF", "MAG00.*", true},   {"SUB\\MAG00.DBF", "MAG00.*", false},
        {"BACKUPDOC\\20240101.mmm", "backupdoc\\*.*", true},
        {"BACKUPDOC\\SENZAPUNTO", "BACKUPDOC\\*.*", false},
        {"A.DB", "?.DB", true},          {"AB.DB", "?.DB", false},
        {"B.DB", "[A-C].DB", true},      {"D.DB", "[A-C].DB", false},
        {"D.DB", "[!A-C].DB", true},     {"LISTINO.DBF", "Listino.*", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileMask::matches(QString::fromLatin1(c.name), QString::fromLatin1(c.mask)), c.match)
            << c.name << " " << c.mask;
    EXPECT_TRUE(FileMask::matchesFilter(QStringLiteral("SENZAPUNTO"), QStringLiteral("*.*")));
}
