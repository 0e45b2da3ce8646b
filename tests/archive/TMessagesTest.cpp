/*
 * Tests the translated message texts and the small text helpers of the archive code. The helpers
 * are placeholder formatting with locale-grouped numbers, path shortening for display and file
 * mask matching. The language test compares every key of every language with English, allows
 * equality only for a listed set of keys, and requires the same placeholders in the same order.
 * The automatic-language test starts this test program again as a child process for each system
 * locale, because that language is read from the environment, and splits the one line the child
 * prints at '|'.
 */
#include "archive/ArchivePath.h"
#include "archive/DialogTexts.h"
#include "archive/FileMask.h"
#include "archive/MessageCatalog.h"
#include "archive/TArchMessages.h"
#include "archive/ScriptedArchiveDialogs.h"
#include "archive/TArchiver.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace archive;

TEST(TMessagesTest, LanguagesAndDialogTexts)
{
    TArchMessages m;
    m.setLanguage(TLanguage::lgEnglish);
    EXPECT_EQ(m.UnknownVersion, QStringLiteral("Unknown version"));
    // DialogTexts::current() is shared state that follows the last language set on a
    // TArchMessages; after lgItalian the button texts below read Italian.
    EXPECT_EQ(DialogTexts::current().yes, QStringLiteral("&Yes"));
    m.setLanguage(TLanguage::lgItalian);
    EXPECT_EQ(m.BadCRC, QStringLiteral("CRC non valido: i dati registrati nell'archivio sono danneggiati"));
    EXPECT_EQ(m.AddingFile, QStringLiteral("Inserimento di \"%s\" (%.0n)"));
    EXPECT_EQ(DialogTexts::current().yesToAll, QStringLiteral("Si a &Tutti"));
    EXPECT_EQ(DialogTexts::current().replaceFile, QStringLiteral("Sostituire il file :"));
    // format fills the placeholders in order; %.0n writes the number grouped as the language does,
    // so 1234567 becomes 1.234.567 in Italian.
    EXPECT_EQ(m.format(m.AddingFile, {QStringLiteral("A.DB"), 1234567}),
              QStringLiteral("Inserimento di \"A.DB\" (1.234.567)"));
    // Values go to placeholders by position whatever their type: here the segment number comes
    // first and the drive second.
    EXPECT_EQ(m.format(m.InsertDisk, {2, QStringLiteral("A:")}),
              QStringLiteral("Inserire il disco per il segmento #2 nell'unità A:"));

    // Assigning copies the texts. (Automatic follows the system's language:
    // below, in processes of their own.)
    {
        TArchiver a;
        TArchMessages italian;
        italian.setLanguage(TLanguage::lgItalian);
        a.setMessages(italian);
        // The archiver answers with the Italian texts copied from the separate TArchMessages
        // object.
        EXPECT_EQ(a.messages().NeedExtractPath,
                  QStringLiteral("Serve un indirizzo per l'estrazione (proprietà ExtractPath)"));
    }
}

// The placeholders of a text, in their order.
static QStringList placeholders(const QString &text)
{
    QStringList out;
    // Only %s, %d and %.0n count; the dot is escaped so '.0n' is taken literally, and globalMatch
    // yields them left to right.
    for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("%(s|d|\\.0n)")).globalMatch(text))
        out << m.captured(0);
    return out;
}

TEST(TMessagesTest, EveryLanguageHasEveryKeyInItsOwnWords)
{
    // Per language, the keys whose text is the English one: the two stream
    // messages kept English, and the words that read the same.
    const QStringList solid{QStringLiteral("CantUseSolidArchiveWithExternalStream")};
    const QStringList streams = solid + QStringList{QStringLiteral("CantDeleteInExtStr")};
    const QString ok = QStringLiteral("Ok");
    struct Language {
        TLanguage language;
        const char *name;
        QStringList sameAsEnglish;
    };
    // Each language lists the keys allowed to equal English; every other key must differ. Italian
    // keeps only the solid-archive stream message in English, while the others keep both stream
    // messages.
    const Language languages[] = {
        {TLanguage::lgFrench, "French", {ok, QStringLiteral("Information"), QStringLiteral("Confirmation")}},
        {TLanguage::lgChinese, "Chinese", streams},
        {TLanguage::lgChineseGB, "ChineseGB", streams},
        {TLanguage::lgPortuguese, "Portuguese", streams + QStringList{ok}},
        {TLanguage::lgGerman, "German", streams + QStringList{ok}},
        {TLanguage::lgItalian, "Italian", solid + QStringList{ok, QStringLiteral("No"), QStringLiteral("AFile")}},
        {TLanguage::lgRussian, "Russian", streams},
        {TLanguage::lgSpanish, "Spanish", streams + QStringList{QStringLiteral("Error"), QStringLiteral("No")}},
        {TLanguage::lgDanish, "Danish", streams + QStringList{ok, QStringLiteral("Information")}},
        {TLanguage::lgDutch, "Dutch", streams + QStringList{ok}},
        {TLanguage::lgCzech, "Czech", streams + QStringList{ok}},
    };
    TArchMessages english;
    english.setLanguage(TLanguage::lgEnglish);
    const QStringList keys = english.keys();
    // English has 74 keys, the same list in the same order as the catalogue's, and every language
    // must have exactly that list.
    ASSERT_EQ(keys.size(), 74);
    EXPECT_EQ(keys, MessageCatalog::keys());
    for (const QString &key : keys)
        EXPECT_FALSE(english.text(key).isEmpty()) << key.toStdString();
    for (const Language &l : languages) {
        TArchMessages m;
        m.setLanguage(l.language);
        EXPECT_EQ(m.keys(), keys) << l.name;
        for (const QString &key : keys) {
            const QString text = m.text(key), original = english.text(key);
            // The text is trimmed first, so one made of spaces alone also counts as empty.
            EXPECT_FALSE(text.trimmed().isEmpty()) << l.name << " " << key.toStdString();
            if (l.sameAsEnglish.contains(key))
                EXPECT_EQ(text, original) << l.name << " " << key.toStdString();
            else
                EXPECT_NE(text, original) << l.name << " " << key.toStdString();
            // The values go in by position: the same placeholders, in the same order.
            EXPECT_EQ(placeholders(text), placeholders(original)) << l.name << " " << key.toStdString();
        }
    }
    // Numbers are written as the language writes them.
    TArchMessages german;
    german.setLanguage(TLanguage::lgGerman);
    // German groups thousands with '.' as well, and its sentence puts the file name without
    // quotes.
    EXPECT_EQ(german.format(german.AddingFile, {QStringLiteral("A.DB"), 1234567}),
              QStringLiteral("Füge A.DB hinzu (1.234.567)"));
}

// An archive component left to choose its language (lgAutomatic), in a
// process whose default locale is Italian, as in the programs: its language,
// its read-only message, its dialogs' Yes, No and Cancel and its refusal of a
// key the cipher would ignore, "|" between them.
TARVELLO_CHILD(automaticArchiveTexts)
{
    // args is unused; the default locale is then set to Italian so the parent can show that it
    // does not choose the automatic language.
    Q_UNUSED(args)
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    testsupport::TempDir dir;
    ScriptedArchiveDialogs dialogs;
    // 66 characters is one more than the 65 the cipher accepts, so the archiver refuses this key
    // and shows the refusal as a message.
    dialogs.passwordAnswers = {QString(66, u'y')};
    TArchiver a(&dialogs);
    const DialogTexts &texts = DialogTexts::current();
    // The first five fields: the language number, the read-only text, and the Yes, No and Cancel
    // texts of the dialogs.
    QStringList out{QString::number(int(a.language())), a.messages().ArchiveIsReadOnly, texts.yes, texts.no,
                    texts.cancel};
    // With oCrypt, opening asks the dialogs for a password; the refused key makes open throw
    // EAbort, and the first message shown becomes the sixth field.
    a.setOptions(TOptions(kDefaultOptions) + oCrypt);
    a.setFileName(dir.file(QStringLiteral("k.mmm")));
    try {
        a.open();
        // Printed if open succeeds, so the sixth field cannot match the expected refusal.
        out << QStringLiteral("(aperto)");
    } catch (const EAbort &) {
        out << dialogs.texts(ScriptedArchiveDialogs::Kind::Message).value(0);
    }
    // One line on stdout, which the parent reads back.
    std::fputs((out.join(u'|') + u'\n').toUtf8().constData(), stdout);
    return 0;
}

TEST(TMessagesTest, AnAutomaticComponentSpeaksTheSystemsLanguageWhateverTheProgramsDefault)
{
    // The system's language comes from the environment; the programs' default
    // locale (Italian) does not choose it. Unknown languages read English.
    struct Case {
        const char *system;
        const char *readOnly, *yes, *no, *cancel, *refusal;
    };
    const Case cases[] = {
        {"it_IT.UTF-8", "Archivio in sola lettura", "&Si", "&No", "Annulla",
         "La chiave deve contenere da 10 a 65 caratteri, senza simboli speciali."},
        {"de_DE.UTF-8", nullptr, "&Ja", nullptr, nullptr,
         "Der Schlüssel muss 10 bis 65 Zeichen ohne Sonderzeichen enthalten."},
        {"ja_JP.UTF-8", "Archive is ReadOnly", "&Yes", nullptr, nullptr,
         "The key must contain from 10 to 65 chars, without special symbols."},
        {"C", "Archive is ReadOnly", "&Yes", nullptr, nullptr,
         "The key must contain from 10 to 65 chars, without special symbols."},
    };
    for (const Case &c : cases) {
        // The environment starts from the C locale, and all the locale variables are set to
        // c.system, so only that value decides the language.
        QProcessEnvironment env = testsupport::cLocaleEnvironment();
        for (const char *name : {"LC_ALL", "LANG", "LC_MESSAGES", "LC_NUMERIC", "LC_TIME"})
            env.insert(QLatin1String(name), QLatin1String(c.system));
        QProcess p;
        p.setProcessEnvironment(env);
        // Runs this same test binary with --child so automaticArchiveTexts executes in a fresh
        // process.
        p.start(testsupport::selfPath(), {QStringLiteral("--child"), QStringLiteral("automaticArchiveTexts")});
        ASSERT_TRUE(p.waitForFinished(60000)) << c.system;
        ASSERT_EQ(p.exitCode(), 0) << c.system << p.readAllStandardError().toStdString();
        const QStringList said = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'|');
        // Six fields, the language number and then five texts; any other count means the child
        // printed something unexpected.
        ASSERT_EQ(said.size(), 6) << c.system << said.join(u'|').toStdString();
        // The component still reports lgAutomatic; only its texts follow the system.
        EXPECT_EQ(said[0], QString::number(int(TLanguage::lgAutomatic))) << c.system;
        const std::pair<int, const char *> expected[] = {
            {1, c.readOnly}, {2, c.yes}, {3, c.no}, {4, c.cancel}, {5, c.refusal}};
        // A nullptr text is not checked for that locale.
        for (const auto &[at, text] : expected)
            if (text) {
                EXPECT_EQ(said[at], QString::fromUtf8(text)) << c.system;
            }
    }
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
    // The six folders between ALFA and THETA become '...', giving 30 characters, and 30 + 4 is
    // below 50.
    EXPECT_EQ(ArchivePath::shortenPath(sixty, 50), QStringLiteral("C:\\ALFA\\...\\THETA\\FILE0000.TXT"));
    // Even the name alone, 26 characters, is over 20, so the folders are dropped and the name is
    // cut to 17 characters plus '...', 20 in all.
    EXPECT_EQ(ArchivePath::shortenPath(QStringLiteral("/dati/un/nome/molto_lungo_davvero.sqlite"), 20),
              QStringLiteral("molto_lungo_davve..."));
}

TEST(TMessagesTest, FileMasksMatchAsTheClassLibraryDid)
{
    struct Case {
        const char *name, *mask;
        bool match;
    };
    // Case is ignored (TXT and txt, Listino and LISTINO), and '*' spans a backslash (*.txt matches
    // SUB\A.TXT). MAG00.* fails on SUB\MAG00.DBF only because the name starts with SUB. In
    // matches, '*.*' needs a dot, so SENZAPUNTO fails.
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
    // matchesFilter, unlike matches, lets '*.*' take a name without a dot.
    EXPECT_TRUE(FileMask::matchesFilter(QStringLiteral("SENZAPUNTO"), QStringLiteral("*.*")));
}
