/*
 * Checks that a multithreaded TArchiver writes byte for byte the archive a single thread writes,
 * also when spanned over segments, and that the result extracts back to the source tree. Further
 * tests cover an abort mid-write that leaves no entry, extraction through a staging folder with an
 * overwrite prompt, and a self-extracting archive placed behind a program stub. The helper
 * archiveOf writes a folder, then joins all its segments with the creation tick zeroed, so that
 * runs made at different moments compare equal.
 */
#include "archive/ScriptedArchiveDialogs.h"
#include "archive/TArchiver.h"
#include "archive/SfxStub.h"
#include "archive/TExtractor.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace archive;
using namespace archivetest;

namespace {

// The archive of a folder written with the given threads; the ArchiveId (the
// creation tick, bytes 8-11 of each header) is cleared so archives compare.
QByteArray archiveOf(const QString &folder, const QString &name, int threads, int maxSegment = 0)
{
    // The same archive name is reused across calls. The first segment is removed here, and any
    // later segments are removed after they are read below.
    QFile::remove(name);
    TArchiver a;
    a.setThreadCount(threads);
    a.setCompressionLevel(TCompressionLevel::clMaximum);
    a.setBlockSize(4096);
    // Zero keeps the archiver's default; only a positive value sets a segment limit.
    if (maxSegment)
        a.setMaxSegmentSize(maxSegment);
    a.setFileName(name);
    a.open();
    a.addDirectory(folder);
    a.close();
    QByteArray bytes;
    const ArchiveNameParts parts = ArchivePath::parse(name);
    // Segments are numbered from 1 and read until the first missing name, so a gap in the
    // numbering would end the join early.
    for (int k = 1; QFileInfo::exists(ArchivePath::segmentFileName(parts, k)); ++k) {
        QByteArray segment = readFile(ArchivePath::segmentFileName(parts, k));
        // The four bytes are overwritten in place, so the segment keeps its length and the join
        // keeps every byte offset.
        segment.replace(8, 4, QByteArray(4, '\0'));
        bytes += segment;
        // Later segments are deleted so that a following run with fewer segments cannot pick up a
        // stale one.
        if (k > 1)
            QFile::remove(ArchivePath::segmentFileName(parts, k));
    }
    return bytes;
}

} // namespace

TEST(ParallelWriterTest, ManyThreadsWriteTheArchiveOneThreadWrites)
{
    testsupport::TempDir dir;
    // Text and noise in blocks of every kind: compressible, incompressible,
    // a last short block, an empty file, a file of one block.
    writeFile(dir.file("dati/TESTO.DBF"), text(150000));
    writeFile(dir.file("dati/RUMORE.BIN"), noise(70000, 7));
    writeFile(dir.file("dati/MISTO.DAT"), text(20000) + noise(9000, 3) + text(33333));
    writeFile(dir.file("dati/VUOTO.TXT"), QByteArray());
    writeFile(dir.file("dati/SUB/PICCOLO.TXT"), text(100));
    const QByteArray single = archiveOf(dir.file("dati"), dir.file("uno.mmm"), 1);
    // Each thread count must reproduce the exact bytes of the one-thread archive, segment layout
    // included.
    for (int threads : {2, 3, 8}) {
        EXPECT_EQ(archiveOf(dir.file("dati"), dir.file("molti.mmm"), threads), single) << threads;
    }
    // Spanned over segments, the cut falls at the same block.
    const QByteArray spanned = archiveOf(dir.file("dati"), dir.file("seg.mmm"), 1, 40000);
    EXPECT_EQ(archiveOf(dir.file("dati"), dir.file("seg.mmm"), 8, 40000), spanned);

    // This extracts the archive left by the last loop pass, which used eight threads.
    TExtractor x;
    x.setRestoreAction(TRestoreAction::raOverwrite);
    x.setFileName(dir.file("molti.mmm"));
    x.setExtractPath(dir.file("copia"));
    x.open();
    x.extractFiles();
    x.close();
    EXPECT_EQ(snapshot(dir.file("copia")), snapshot(dir.file("dati")));
}

TEST(ParallelWriterTest, AnAbortStopsWithNoTaskLeftBehind)
{
    testsupport::TempDir dir;
    // At 4096 bytes a block, the 2000000-byte file spans 489 blocks, so there is plenty of work
    // left when the abort is asked for.
    writeFile(dir.file("dati/GRANDE.DAT"), text(2000000));
    TArchiver a;
    a.setThreadCount(4);
    a.setBlockSize(4096);
    a.setFileName(dir.file("a.mmm"));
    int steps = 0;
    // Progress reports are counted, and the abort is requested on the twentieth. The running
    // addDirectory then throws EAbort.
    a.onFileProgress = [&](int) {
        if (++steps == 20)
            a.requestAbort();
    };
    a.open();
    EXPECT_THROW(a.addDirectory(dir.file("dati")), EAbort);
    // close still runs after the abort, so the archive on disk can be enumerated below.
    a.close();
    // The archive holds no part of the file that was stopped.
    TExtractor x;
    int entries = 0;
    // Every enumerated entry is counted; zero shows the stopped file left nothing behind.
    x.onEnumeration = [&](const TFileEntry &) { ++entries; };
    x.setFileName(dir.file("a.mmm"));
    x.open();
    x.enumerateFiles();
    x.close();
    EXPECT_EQ(entries, 0);
}

TEST(ParallelWriterTest, StagedExtractionAsksAboutTheTargetAndWritesTheStagingFolder)
{
    testsupport::TempDir dir;
    writeFile(dir.file("dati/A.DB"), "nuovo a");
    writeFile(dir.file("dati/SUB/B.DB"), "nuovo b");
    TArchiver a;
    a.setFileName(dir.file("a.mmm"));
    a.open();
    a.addDirectory(dir.file("dati"));
    a.close();

    writeFile(dir.file("destinazione/A.DB"), "vecchio a");
    ScriptedArchiveDialogs dialogs;
    // The single scripted answer is used by the one overwrite question. That question concerns
    // A.DB, the only file already present in the target.
    dialogs.overwriteAnswers = {idNo};
    TExtractor x(&dialogs);
    x.setFileName(dir.file("a.mmm"));
    x.setExtractPath(dir.file("destinazione"));
    // With a staging path set, the expectations below show that new files land in the staging
    // folder while the target keeps only what was there.
    x.setStagingPath(dir.file("appoggio"));
    x.open();
    x.extractFiles();
    x.close();
    EXPECT_EQ(dialogs.count(ScriptedArchiveDialogs::Kind::Overwrite), 1);
    EXPECT_TRUE(dialogs.texts(ScriptedArchiveDialogs::Kind::Overwrite).at(0).endsWith("A.DB"));
    // The answer No leaves A.DB out; the rest lies in the staging folder only.
    EXPECT_EQ(snapshot(dir.file("destinazione")), (QMap<QString, QByteArray>{{"A.DB", "vecchio a"}}));
    EXPECT_EQ(snapshot(dir.file("appoggio")),
              (QMap<QString, QByteArray>{{"SUB", "<dir>"}, {"SUB/B.DB", "nuovo b"}}));
}

TEST(ParallelWriterTest, ASelfExtractingArchiveStartsBehindItsStub)
{
    testsupport::TempDir dir;
    // Any existing program can serve as the stub. programSize must report its whole file size for
    // the archive to be placed right behind it.
    const QString stub = QStringLiteral("/bin/true");
    QFile program(stub);
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    ASSERT_EQ(SfxStub::programSize(program), program.size());
    writeFile(dir.file("dati/A.DB"), text(90000));
    writeFile(dir.file("dati/B.TXT"), "bi");
    TSfxStubGenerator generator(stub);
    TArchiver a;
    a.setSFXGenerator(&generator);
    a.setFileName(dir.file("Backup.exe"));
    a.open();
    a.addDirectory(dir.file("dati"));
    // The archive starts where the stub ends, so its offset equals the program's size.
    EXPECT_EQ(a.startOffset(), program.size());
    // Removing an entry rebuilds the archive behind the same stub.
    a.onDeleteFile = [](const TFileEntry &e, bool &accept) { accept = e.fileName() == "B.TXT"; };
    a.deleteFiles();
    a.close();
    const QByteArray bytes = readFile(dir.file("Backup.exe"));
    EXPECT_EQ(bytes.left(int(program.size())), readFile(stub));
    // The first four bytes after the stub must match the archive's fixed opening bytes.
    EXPECT_EQ(bytes.mid(int(program.size()), 4), QByteArray("\x38\x12\x00\x00", 4));
    EXPECT_TRUE(QFileInfo(dir.file("Backup.exe")).isExecutable());

    TExtractor x;
    x.setFileName(dir.file("Backup.exe"));
    x.setExtractPath(dir.file("copia"));
    x.open();
    // The extractor finds the same offset by itself while opening.
    EXPECT_EQ(x.startOffset(), program.size());
    x.extractFiles();
    x.close();
    EXPECT_EQ(snapshot(dir.file("copia")), (QMap<QString, QByteArray>{{"A.DB", text(90000)}}));
    // A plain archive has no stub; a program with no archive behind it is none.
    EXPECT_EQ(SfxStub::programSize(*std::make_unique<QFile>(dir.file("copia/A.DB")).get()), 0);
    TExtractor notAnArchive;
    notAnArchive.setFileName(stub);
    // The bare stub has no archive after it, so opening it throws EArchiver.
    EXPECT_THROW(notAnArchive.open(), EArchiver);
}
