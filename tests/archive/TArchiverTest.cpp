/*
 * Runs TArchiver and TExtractor end to end on temporary folders. It covers round trips of a varied
 * tree with several block sizes and without compression, the stored names and folder entries,
 * spanning into size-limited segments, encryption and key rules, restore policies over existing
 * files, appending, deleting with a rebuild, solid archives, default settings, re-entrant calls,
 * and abort and error handling. backup and restore wrap the open, add or extract, close sequence
 * the tests repeat. Snapshot comparisons then check that the restored tree matches the source in
 * both names and bytes.
 */
#include "archive/ScriptedArchiveDialogs.h"
#include "archive/TArchiver.h"
#include "archive/TExtractor.h"

#include "ArchiveTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace archive;
using archivetest::readFile;
using archivetest::snapshot;
using archivetest::writeFile;

namespace {

// A data folder with subfolders, empty folders, empty files, files of more
// than one block and accented names.
QMap<QString, QByteArray> makeTree(const QString &root)
{
    // Text followed by noise gives a file with compressible and incompressible parts that spans
    // several 1024-byte blocks.
    writeFile(root + "/tarvello.sqlite", archivetest::text(5000) + archivetest::noise(3000, 1));
    writeFile(root + "/VUOTO.DB", {});
    writeFile(root + "/SUB/GRANDE.DAT", archivetest::text(9000) + archivetest::noise(4000, 2));
    writeFile(root + QStringLiteral("/SUB/Perché città.txt"), "accentato");
    // A name starting with a dot must be archived like any other.
    writeFile(root + "/SUB/.nascosto", "hidden");
    QDir().mkpath(root + "/VUOTA");
    QDir().mkpath(root + "/SUB/ANCHE VUOTA");
    return snapshot(root);
}

void backup(TArchiver &a, const QString &archive, const QString &folder)
{
    a.setFileName(archive);
    a.open();
    // An ASSERT failure in a void helper returns only from the helper; the calling test goes on.
    ASSERT_TRUE(a.addDirectory(folder));
    a.close();
}

void restore(TCustomExtractor &x, const QString &archive, const QString &folder)
{
    x.setFileName(archive);
    x.setExtractPath(folder);
    x.open();
    x.extractFiles();
    x.close();
}

} // namespace

TEST(TArchiverTest, RoundTripsAFolderTree)
{
    testsupport::TempDir dir;
    const auto tree = makeTree(dir.file("data"));
    struct Case {
        const char *name;
        int blockSize;
        bool compress;
    };
    for (const Case &c : {Case{"piccoli", 1024, true}, Case{"grandi", 65536, true},
                          Case{"senza", 1024, false}}) {
        TArchiver a;
        a.setBlockSize(c.blockSize);
        // The test starts from the archiver's own options and removes only oCompress, so every
        // other default is kept.
        TOptions o = a.options();
        if (!c.compress)
            o -= oCompress;
        a.setOptions(o);
        const QString archive = dir.file(QString::fromLatin1(c.name) + ".mmm");
        backup(a, archive, dir.file("data"));
        TExtractor x;
        const QString out = dir.file(QString::fromLatin1(c.name));
        restore(x, archive, out);
        EXPECT_EQ(snapshot(out), tree) << c.name;
    }
}

TEST(TArchiverTest, StoresNamesRelativeWithFoldersAndFolderEntries)
{
    testsupport::TempDir dir;
    makeTree(dir.file("data"));
    TArchiver a;
    // oMaintainFileDirectory keeps each name relative to the added root, with backslash
    // separators.
    a.setOptions(TOptions(kDefaultOptions) + oMaintainFileDirectory);
    backup(a, dir.file("a.mmm"), dir.file("data"));
    TExtractor x;
    x.setFileName(dir.file("a.mmm"));
    QStringList names;
    // oShowEmptyFolders makes folder entries, stored as "folder\.", appear in the enumeration.
    x.setOptions(TOptions(kDefaultOptions) + oShowEmptyFolders);
    x.onEnumeration = [&](const TFileEntry &e) { names << e.fileName(); };
    x.open();
    x.enumerateFiles();
    x.close();
    // The list fixes the enumeration order exactly: the root's files, then those of SUB, then the
    // two empty-folder entries.
    EXPECT_EQ(names, QStringList({"VUOTO.DB", "tarvello.sqlite", "SUB\\.nascosto",
                                  "SUB\\GRANDE.DAT", QStringLiteral("SUB\\Perché città.txt"),
                                  "SUB\\ANCHE VUOTA\\.", "VUOTA\\."}));

    // An empty tree stores the single entry ".".
    QDir().mkpath(dir.file("nulla"));
    // A fresh archiver writes b.mmm, while x is reused with the same options and handler.
    TArchiver b;
    backup(b, dir.file("b.mmm"), dir.file("nulla"));
    names.clear();
    x.setFileName(dir.file("b.mmm"));
    x.open();
    x.enumerateFiles();
    x.close();
    EXPECT_EQ(names, QStringList({"."}));
}

TEST(TArchiverTest, SpansSegmentsAndReadsThemBack)
{
    testsupport::TempDir dir;
    const auto tree = makeTree(dir.file("data"));
    writeFile(dir.file("data/SUB/ENORME.BIN"), archivetest::noise(9000, 4)); // more than a segment
    const auto bigTree = snapshot(dir.file("data"));
    TArchiver a;
    a.setBlockSize(1024);
    // 3071 bytes is refused with EArchiver and the limit stays 0; 3072, three blocks of 1024, is
    // accepted.
    EXPECT_THROW(a.setMaxSegmentSize(3 * 1024 - 1), EArchiver);
    EXPECT_EQ(a.maxSegmentSize(), 0);
    a.setMaxSegmentSize(3 * 1024);
    int changes = 0;
    a.onSegmentChanged = [&] { ++changes; };
    // The name given is Backup-7.mmm, yet the checks below find the first segment as Backup.mmm
    // and the second as Backup-002.mmm.
    backup(a, dir.file("bak/Backup-7.mmm"), dir.file("data"));
    EXPECT_GT(changes, 3);
    EXPECT_TRUE(QFileInfo::exists(dir.file("bak/Backup.mmm")));
    EXPECT_TRUE(QFileInfo::exists(dir.file("bak/Backup-002.mmm")));
    const QFileInfoList segments = QDir(dir.file("bak")).entryInfoList(QDir::Files);
    // No segment file may exceed the 3072-byte limit.
    for (const QFileInfo &s : segments)
        EXPECT_LE(s.size(), 3 * 1024) << s.fileName().toStdString();

    TExtractor x;
    // Reading starts from the first segment and follows the rest in turn.
    restore(x, dir.file("bak/Backup.mmm"), dir.file("out"));
    EXPECT_EQ(snapshot(dir.file("out")), bigTree);
}

TEST(TArchiverTest, EncryptedArchivesNeedTheirKey)
{
    testsupport::TempDir dir;
    const auto tree = makeTree(dir.file("data"));
    ScriptedArchiveDialogs dialogs;
    // Five scripted passwords are used. "novecento" has nine letters and is refused, the next pair
    // differs and is refused, and the last pair matches. Each refusal shows one message.
    dialogs.passwordAnswers = {QStringLiteral("novecento"),              // nine: too short
                               QStringLiteral("chiave-segreta"), QStringLiteral("diversa-xx"), // not confirmed
                               QStringLiteral("chiave-segreta"), QStringLiteral("chiave-segreta")};
    TArchiver a(&dialogs);
    a.setOptions(TOptions(kDefaultOptions) + oCrypt);
    backup(a, dir.file("c.mmm"), dir.file("data"));
    EXPECT_EQ(dialogs.texts(ScriptedArchiveDialogs::Kind::Message),
              QStringList({QStringLiteral("The key is too short. It must contain 10 chars at least."),
                           QStringLiteral("The key could not be confirmed. Enter it again.")}));
    // All five answers used up shows the key was asked for exactly five times.
    EXPECT_TRUE(dialogs.passwordAnswers.empty());
    EXPECT_FALSE(readFile(dir.file("c.mmm")).contains("CLIENTE;1;"));

    TExtractor good;
    // The extractor gets its key from onRequestCryptKey instead of a dialog.
    good.onRequestCryptKey = [](QString &k) { k = QStringLiteral("chiave-segreta"); };
    restore(good, dir.file("c.mmm"), dir.file("ok"));
    EXPECT_EQ(snapshot(dir.file("ok")), tree);

    TExtractor bad;
    bad.setErrorAction(TErrorAction::eaContinue);
    bad.onRequestCryptKey = [](QString &k) { k = QStringLiteral("chiave-sbagliata"); };
    QStringList errors;
    // With eaContinue each file that fails is reported through onError and extraction moves on.
    // The test expects four reports, the first being the bad-key message.
    bad.onError = [&](const Exception &e, const TFileEntry &, TErrorAction &) { errors << e.message(); };
    restore(bad, dir.file("c.mmm"), dir.file("ko"));
    EXPECT_EQ(errors.size(), 4);
    EXPECT_EQ(errors.value(0), QStringLiteral("The file could not be decrypted. You entered a bad key"));
}

TEST(TArchiverTest, RefusesKeysTheCipherWouldIgnore)
{
    testsupport::TempDir dir;
    // Three keys are refused: seven characters, sixty-six characters, and one of non-Latin
    // characters. Each makes open throw and leaves the archiver closed.
    for (const QString &key : {QStringLiteral("sette77"), QString(66, u'x'), QStringLiteral("中文中文中文中文中文")}) {
        TArchiver a;
        a.setOptions(TOptions(kDefaultOptions) + oCrypt);
        a.onEnterCryptKey = [&](QString &k) { k = key; };
        a.setFileName(dir.file("k.mmm"));
        EXPECT_THROW(a.open(), EArchiver);
        EXPECT_FALSE(a.isOpen());
    }
    ScriptedArchiveDialogs dialogs;
    // A refused key supplied through a dialog shows the rule message, and open then throws EAbort
    // instead of EArchiver.
    dialogs.passwordAnswers = {QString(66, u'y')};
    TArchiver a(&dialogs);
    a.setOptions(TOptions(kDefaultOptions) + oCrypt);
    a.setFileName(dir.file("k2.mmm"));
    EXPECT_THROW(a.open(), EAbort);
    EXPECT_EQ(dialogs.texts(ScriptedArchiveDialogs::Kind::Message).value(0),
              QStringLiteral("The key must contain from 10 to 65 chars, without special symbols."));
}

TEST(TArchiverTest, RestoreOverAnExistingFolderFollowsRestoreAction)
{
    testsupport::TempDir dir;
    writeFile(dir.file("data/A.DB"), "nuovo A");
    writeFile(dir.file("data/B.DB"), "nuovo B");
    writeFile(dir.file("data/C.DB"), "nuovo C");
    TArchiver a;
    backup(a, dir.file("a.mmm"), dir.file("data"));
    // prepare writes old contents under all three names, so each restore meets existing files.
    auto prepare = [&](const QString &out) {
        writeFile(out + "/A.DB", "vecchio A");
        writeFile(out + "/B.DB", "vecchio B");
        writeFile(out + "/C.DB", "vecchio C");
    };
    {   // Yes to all on the first question answers the other two.
        ScriptedArchiveDialogs dialogs;
        dialogs.overwriteAnswers = {idYesToAll};
        TExtractor x(&dialogs);
        prepare(dir.file("ask"));
        restore(x, dir.file("a.mmm"), dir.file("ask"));
        EXPECT_EQ(dialogs.count(ScriptedArchiveDialogs::Kind::Overwrite), 1);
        EXPECT_EQ(readFile(dir.file("ask/C.DB")), QByteArray("nuovo C"));
        // A new run asks again; No keeps the file, Cancel stops silently.
        dialogs.overwriteAnswers = {idNo, idCancel};
        prepare(dir.file("ask"));
        x.open();
        EXPECT_THROW(x.extractFiles(), EAbort);
        x.close();
        EXPECT_EQ(readFile(dir.file("ask/A.DB")), QByteArray("vecchio A"));
        EXPECT_EQ(readFile(dir.file("ask/B.DB")), QByteArray("vecchio B"));
    }
    {   // raUpdate: the same date stays, an older file is replaced.
        TExtractor x;
        x.setRestoreAction(TRestoreAction::raUpdate);
        prepare(dir.file("upd"));
        QFile(dir.file("upd/A.DB")).open(QIODevice::ReadWrite); // keep it readable
        QFile old(dir.file("upd/B.DB"));
        old.open(QIODevice::ReadWrite);
        // B.DB is one day older than the source and gets replaced. A.DB has the same time and C.DB
        // is a day in the future, so both are kept.
        old.setFileTime(QFileInfo(dir.file("data/B.DB")).lastModified().addDays(-1),
                        QFileDevice::FileModificationTime);
        old.close();
        QFile same(dir.file("upd/A.DB"));
        same.open(QIODevice::ReadWrite);
        same.setFileTime(QFileInfo(dir.file("data/A.DB")).lastModified(), QFileDevice::FileModificationTime);
        same.close();
        QFile newer(dir.file("upd/C.DB"));
        newer.open(QIODevice::ReadWrite);
        newer.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime);
        newer.close();
        restore(x, dir.file("a.mmm"), dir.file("upd"));
        EXPECT_EQ(readFile(dir.file("upd/A.DB")), QByteArray("vecchio A"));
        EXPECT_EQ(readFile(dir.file("upd/B.DB")), QByteArray("nuovo B"));
        EXPECT_EQ(readFile(dir.file("upd/C.DB")), QByteArray("vecchio C"));
    }
    {   // raExistingOnly into an empty folder extracts nothing.
        TExtractor x;
        x.setRestoreAction(TRestoreAction::raExistingOnly);
        // The target folder does not exist, so no file matches and nothing is written.
        restore(x, dir.file("a.mmm"), dir.file("none"));
        EXPECT_TRUE(snapshot(dir.file("none")).isEmpty());
    }
    {   // raOverwrite replaces a read-only file, which ends with the entry's attributes.
        TExtractor x;
        x.setRestoreAction(TRestoreAction::raOverwrite);
        prepare(dir.file("ro"));
        // A.DB is left readable by its owner only before the overwrite.
        QFile::setPermissions(dir.file("ro/A.DB"), QFileDevice::ReadOwner);
        restore(x, dir.file("a.mmm"), dir.file("ro"));
        EXPECT_EQ(readFile(dir.file("ro/A.DB")), QByteArray("nuovo A"));
        // After the overwrite the file is writable again, taking the attributes stored for its
        // entry.
        EXPECT_TRUE(QFileInfo(dir.file("ro/A.DB")).isWritable());
    }
}

TEST(TArchiverTest, AppendingToAnExistingArchiveAddsEntries)
{
    testsupport::TempDir dir;
    writeFile(dir.file("data/A.DB"), "uno");
    TArchiver a;
    backup(a, dir.file("a.mmm"), dir.file("data"));
    a.setFileName(QString());
    a.setFileName(dir.file("a.mmm"));
    a.open();
    a.addFile(dir.file("data/A.DB"));
    // The count includes both entries: the A.DB stored by the backup and the A.DB just appended.
    EXPECT_EQ(a.header().archiveFileCount, 2);
    a.close();
    TExtractor x;
    x.setOptions(TOptions(kDefaultOptions) + oMaintainFileDirectory);
    x.setFileName(dir.file("a.mmm"));
    x.open();
    ASSERT_EQ(x.fileList().size(), 2u);
    EXPECT_EQ(x.fileList()[1].fileName(), QStringLiteral("A.DB")); // a single file: its bare name
    x.close();
}

TEST(TArchiverTest, DeleteFilesRebuildsTheArchive)
{
    testsupport::TempDir dir;
    makeTree(dir.file("data"));
    TArchiver a;
    a.setFileName(dir.file("a.mmm"));
    a.open();
    a.setArchiveComment(QStringLiteral("commento"));
    ASSERT_TRUE(a.addDirectory(dir.file("data")));
    // A comment set after files were added is ignored; the first one stays.
    a.setArchiveComment(QStringLiteral("ignorato"));
    EXPECT_EQ(a.archiveComment(), QStringLiteral("commento"));
    // deleteFiles needs an onDeleteFile handler and throws without one.
    EXPECT_THROW(a.deleteFiles(), EArchiver); // no handler
    const QByteArray before = readFile(dir.file("a.mmm"));
    // The handler never sets accept, so nothing is removed. The rebuilt archive must equal the old
    // one from byte 8 on.
    a.onDeleteFile = [](const TFileEntry &, bool &) {};
    a.deleteFiles();
    EXPECT_EQ(readFile(dir.file("a.mmm")).mid(8), before.mid(8)); // same entries, same bytes
    a.onDeleteFile = [](const TFileEntry &e, bool &accept) { accept = e.fileName().startsWith("SUB\\"); };
    a.deleteFiles();
    a.close();
    EXPECT_FALSE(QFileInfo::exists(dir.file("~a.mmm")));

    TExtractor x;
    restore(x, dir.file("a.mmm"), dir.file("out"));
    const auto out = snapshot(dir.file("out"));
    EXPECT_TRUE(out.contains("tarvello.sqlite"));
    EXPECT_FALSE(out.contains("SUB/GRANDE.DAT"));
    // The entry "SUB\ANCHE VUOTA\." also starts with SUB\, yet it is kept.
    EXPECT_TRUE(out.contains("SUB/ANCHE VUOTA")); // folder entries always stay
    x.setFileName(dir.file("a.mmm"));
    x.open();
    // The first comment survives both rebuilds.
    EXPECT_EQ(x.archiveComment(), QStringLiteral("commento"));
    x.close();
}

TEST(TArchiverTest, SolidArchivesRoundTrip)
{
    testsupport::TempDir dir;
    const auto tree = makeTree(dir.file("data"));
    TArchiver a;
    a.setOptions(TOptions(kDefaultOptions) + oCreateSolidArchives);
    backup(a, dir.file("solido.mmm"), dir.file("data"));
    // The archive name is still the one given after the backup finishes.
    EXPECT_EQ(a.fileName(), dir.file("solido.mmm"));
    const QByteArray bytes = readFile(dir.file("solido.mmm"));
    EXPECT_EQ(quint8(bytes[24]), 0x16); // solid, compressed, last segment
    TExtractor x;
    restore(x, dir.file("solido.mmm"), dir.file("out"));
    EXPECT_EQ(snapshot(dir.file("out")), tree);
    EXPECT_FALSE(QFileInfo::exists(dir.file("~solido.mmm")));
}

TEST(TArchiverTest, SettingsAndBusyRules)
{
    TArchiver a;
    // 512 is not accepted and the block size becomes 65536; the 1024 that follows is kept.
    a.setBlockSize(512);
    EXPECT_EQ(a.blockSize(), 65536);
    a.setBlockSize(1024);
    EXPECT_EQ(a.blockSize(), 1024);
    EXPECT_EQ(a.options().bits(), 0x86991u);
    EXPECT_EQ(a.filter(), QStringLiteral("*.*"));
    EXPECT_EQ(a.errorAction(), TErrorAction::eaAsk);

    testsupport::TempDir dir;
    writeFile(dir.file("data/A.DB"), archivetest::text(5000));
    ScriptedArchiveDialogs dialogs;
    TArchiver b(&dialogs);
    b.setLanguage(TLanguage::lgEnglish);
    b.setBlockSize(1024);
    b.setFileName(dir.file("b.mmm"));
    b.open();
    bool reentered = false;
    std::vector<int> percents;
    // Progress calls addDirectory once more while the first call is running. The nested call
    // returns false and shows the busy message, and the outer call completes.
    b.onFileProgress = [&](int p) {
        percents.push_back(p);
        if (!reentered) {
            reentered = true;
            EXPECT_FALSE(b.addDirectory(dir.file("data"))); // busy: returns at once
        }
    };
    EXPECT_TRUE(b.addDirectory(dir.file("data")));
    b.close();
    EXPECT_EQ(dialogs.texts(ScriptedArchiveDialogs::Kind::Message),
              QStringList({QStringLiteral("Component TArchiver is busy. Abort current operation and try again")}));
    // The last progress report must be 100.
    EXPECT_EQ(percents.back(), 100);
}

TEST(TArchiverTest, AbortAndErrorPolicy)
{
    testsupport::TempDir dir;
    writeFile(dir.file("data/A.DB"), archivetest::text(50000));
    writeFile(dir.file("data/B.DB"), archivetest::text(50000));
    {   // An abort request ends the operation at the next progress step.
        TArchiver a;
        a.setBlockSize(1024);
        // The abort is requested as soon as progress passes 10 percent.
        a.onFileProgress = [&](int p) {
            if (p > 10)
                a.requestAbort();
        };
        a.setFileName(dir.file("abort.mmm"));
        a.open();
        EXPECT_THROW(a.addDirectory(dir.file("data")), EAbort);
        // After the throw the archiver is no longer busy, so close and later calls can go ahead.
        EXPECT_FALSE(a.isBusy());
        a.close();
    }
    {   // eaContinue: a file that fails (its name has no Windows-1252 form) is
        // skipped and the next one stored.
        writeFile(dir.file(QStringLiteral("data/Ж.DB")), "x");
        {
            TArchiver a;
            // With eaContinue the failing file is skipped. fileList holds only A.DB and B.DB, and
            // progress still ends at 100.
            a.setErrorAction(TErrorAction::eaContinue);
            int last = 0;
            a.onFileProgress = [&](int p) { last = p; };
            a.setOptions(TOptions(kDefaultOptions) + oMaintainFileDirectory);
            a.setFileName(dir.file("cont.mmm"));
            a.open();
            EXPECT_TRUE(a.addDirectory(dir.file("data")));
            EXPECT_EQ(a.fileList().size(), 2u);
            EXPECT_EQ(last, 100);
            a.close();
        }
    }
}
