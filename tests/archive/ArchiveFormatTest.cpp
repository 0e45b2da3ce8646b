// The archive format against its own figures, and an archive assembled byte
// by byte that the reader must extract.
#include "archive/ArchivePath.h"
#include "archive/FileSystem.h"
#include "archive/ScriptedArchiveDialogs.h"
#include "archive/TArchiver.h"
#include "archive/TExtractor.h"

#include "ArchiveTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace archive;
using archivetest::RawArchive;

namespace {

// Reads a little-endian 32-bit value; each char goes through quint8 first so bytes of 0x80 and
// above are not sign-extended, and the caller must keep at + 3 inside b.
qint32 int32At(const QByteArray &b, int at)
{
    return qint32(quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
                  quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24);
}

} // namespace

// With or without compression an empty archive is exactly the 273-byte header: signature 4664 as
// 38 12 00 00, version 1, block size 65536, EndOfData 273 because nothing follows, and segment 1.
TEST(ArchiveFormatTest, ANewEmptyArchiveIsTheBareHeader)
{
    testsupport::TempDir dir;
    for (const bool compress : {true, false}) {
        const QString name = dir.file(compress ? "c.mmm" : "s.mmm");
        TArchiver a;
        TOptions options = a.options();
        if (!compress)
            options -= oCompress;
        a.setOptions(options);
        a.setFileName(name);
        a.open();
        a.close();
        const QByteArray b = archivetest::readFile(name);
        ASSERT_EQ(b.size(), 273);
        EXPECT_EQ(b.left(4), QByteArray("\x38\x12\x00\x00", 4));
        EXPECT_EQ(int32At(b, 4), 1);
        EXPECT_EQ(int32At(b, 12), 65536);
        EXPECT_EQ(int32At(b, 16), 273);
        EXPECT_EQ(int32At(b, 20), 1);
        // The two flag values differ only in bit 0x02, the bit RawArchive tests to decide on
        // compression.
        EXPECT_EQ(quint8(b[24]), compress ? 0x12 : 0x10);
        // Everything after the flags byte is zero: file counts, sizes, the user data area and a
        // comment length of zero.
        EXPECT_EQ(b.mid(25, 273 - 25), QByteArray(248, '\0'));
    }
}

// Each entry is 45 bytes plus its name, and each block is an 8-byte head (signed size, checksum)
// before its payload.
TEST(ArchiveFormatTest, EntriesAndBlocksHaveTheirSizes)
{
    testsupport::TempDir dir;
    archivetest::writeFile(dir.file("data/EMPTY.DB"), {});
    archivetest::writeFile(dir.file("data/NOISE.BIN"), archivetest::noise(65536, 5));
    archivetest::writeFile(dir.file("data/TEXT.TXT"), archivetest::text(65536));
    TArchiver a;
    a.setFileName(dir.file("a.mmm"));
    a.setOptions(TOptions(kDefaultOptions) + oMaintainFileDirectory);
    a.open();
    ASSERT_TRUE(a.addDirectory(dir.file("data")));
    a.close();
    const QByteArray b = archivetest::readFile(dir.file("a.mmm"));
    // First entry: EMPTY.DB, 45 + 8 bytes, Flags 0x05, no block.
    int at = 273;
    EXPECT_EQ(int32At(b, at), 8);
    EXPECT_EQ(b.mid(at + 4, 8), QByteArray("EMPTY.DB"));
    EXPECT_EQ(quint8(b[at + 28 + 8]), 0x05);
    // EntryOffset points back at the entry's own position, 273 here.
    EXPECT_EQ(int32At(b, at + 20 + 8), at);     // EntryOffset
    EXPECT_EQ(int32At(b, at + 33 + 8), 0);      // StoredTotal
    // 45 + 8 skips EMPTY.DB's entry; an empty file has no block, so NOISE.BIN's entry follows at
    // once.
    at += 45 + 8;
    // NOISE.BIN: one stored block of -65536 bytes.
    EXPECT_EQ(int32At(b, at + 41 + 9), 65536 + 8); // PartStored
    at += 45 + 9;
    // A negative size marks a stored block; its magnitude is the payload length.
    EXPECT_EQ(int32At(b, at), -65536);
    at += 8 + 65536;
    // TEXT.TXT: one compressed block shorter than the chunk.
    const qint32 stored = int32At(b, at + 41 + 8);
    at += 45 + 8;
    EXPECT_GT(int32At(b, at), 0);
    EXPECT_LT(int32At(b, at), 65536);
    // A compressed block's positive size plus its 8-byte head equals the entry's PartStored.
    EXPECT_EQ(int32At(b, at) + 8, stored);
    // EndOfData is where the last block ends, at + stored.
    EXPECT_EQ(int32At(b, 16), at + stored); // EndOfData
    EXPECT_EQ(int32At(b, 25), 3);           // ArchiveFileCount
}

TEST(ArchiveFormatTest, SegmentNamesFollowTheBaseName)
{
    // Parsing drops a trailing hyphen and digits from the name, so the base here is Backup.
    const ArchiveNameParts p = ArchivePath::parse(QStringLiteral("C:\\BAK\\Backup-7.mmm"));
    EXPECT_EQ(p.drive, QStringLiteral("C:"));
    EXPECT_EQ(p.folder, QStringLiteral("\\BAK\\"));
    // Segment 1 uses the bare base; later segments add a hyphen and a number padded to three
    // digits, wider when needed, and always take the .mmm extension, even from .zip.
    EXPECT_EQ(ArchivePath::segmentFileName(p, 1), QStringLiteral("C:\\BAK\\Backup.mmm"));
    EXPECT_EQ(ArchivePath::segmentFileName(p, 2), QStringLiteral("C:\\BAK\\Backup-002.mmm"));
    const ArchiveNameParts q = ArchivePath::parse(QStringLiteral("/bak/Backup.zip"));
    EXPECT_EQ(ArchivePath::segmentFileName(q, 3), QStringLiteral("/bak/Backup-003.mmm"));
    EXPECT_EQ(ArchivePath::segmentFileName(q, 1234), QStringLiteral("/bak/Backup-1234.mmm"));
    // A name made only of digits has no hyphen, so it stays whole.
    EXPECT_EQ(ArchivePath::parse(QStringLiteral("/b/20240131.mmm")).base, QStringLiteral("20240131"));
    EXPECT_EQ(ArchivePath::parse(QStringLiteral("/b/Backup-.mmm")).base, QStringLiteral("Backup"));
    // Letters after the hyphen are not a segment number, so the hyphen is kept.
    EXPECT_EQ(ArchivePath::parse(QStringLiteral("/b/Back-up.mmm")).base, QStringLiteral("Back-up"));
}

// RawArchive builds the bytes without the engine's writer, so this test checks the reader against
// the format alone.
TEST(ArchiveFormatTest, TheReaderExtractsAnArchiveBuiltByHand)
{
    testsupport::TempDir dir;
    RawArchive raw;
    raw.comment = "Backup di prova";
    // 220000 bytes split into three 65536-byte blocks and one of 23392; the text part compresses
    // and the noise part is stored.
    const QByteArray big = archivetest::text(150000) + archivetest::noise(70000, 9);
    raw.addFile("LEGGIMI.TXT", "Ciao!", 45000.5);          // one stored block
    raw.addFile("SUB\\GRANDE.DAT", big);                      // compressed and stored blocks
    raw.addFile("VUOTO.DB", {});                              // no block
    raw.addFolder("CARTELLA\\.");                             // an empty folder
    raw.addFile("SUB\\Perch\xE9.txt", "accentata");          // Windows-1252 name
    raw.save(dir.file("mano.mmm"));

    TExtractor x;
    QString comment;
    // The comment the extractor reports is captured so it can be compared after extraction.
    x.onShowComment = [&](const QString &c) { comment = c; };
    x.setFileName(dir.file("mano.mmm"));
    x.setExtractPath(dir.file("out"));
    x.open();
    x.extractFiles();
    x.close();
    EXPECT_EQ(comment, QStringLiteral("Backup di prova"));
    EXPECT_EQ(archivetest::readFile(dir.file("out/LEGGIMI.TXT")), QByteArray("Ciao!"));
    EXPECT_EQ(archivetest::readFile(dir.file("out/SUB/GRANDE.DAT")), big);
    EXPECT_EQ(archivetest::readFile(dir.file("out/VUOTO.DB")), QByteArray());
    EXPECT_TRUE(QFileInfo(dir.file("out/CARTELLA")).isDir());
    // The name byte 0xE9 must come out as é in the extracted file name.
    EXPECT_EQ(archivetest::readFile(dir.file(QStringLiteral("out/SUB/Perché.txt"))),
              QByteArray("accentata"));
    // 45000.5 is noon of 15 March 2023, local time.
    EXPECT_EQ(QFileInfo(dir.file("out/LEGGIMI.TXT")).lastModified(),
              QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
}

// The entry is encrypted with a five-character key; that key extracts it, while a different key
// must throw EArchiverBadKey before any file is written.
TEST(ArchiveFormatTest, OldArchivesWithAnIgnoredKeyStayReadable)
{
    testsupport::TempDir dir;
    RawArchive raw;
    raw.flags = 0x13;
    raw.key = "corta"; // five characters: the cipher dropped it
    raw.addFile("SEGRETO.TXT", archivetest::text(3000), 36526.5, true);
    raw.save(dir.file("vecchio.mmm"));

    for (const auto &[key, ok] : {std::pair{QStringLiteral("corta"), true},
                                  std::pair{QStringLiteral("anche-un-altra-breve?no"), false}}) {
        TExtractor x;
        x.setErrorAction(TErrorAction::eaAbort);
        // Each pass answers the key request with its own key.
        x.onRequestCryptKey = [k = key](QString &out) { out = k; };
        x.setFileName(dir.file("vecchio.mmm"));
        x.setExtractPath(dir.file(ok ? "ok" : "ko"));
        x.open();
        if (ok) {
            x.extractFiles();
            EXPECT_EQ(archivetest::readFile(dir.file("ok/SEGRETO.TXT")), archivetest::text(3000));
        } else {
            // With eaAbort set, the bad key is expected to leave extractFiles as an exception.
            EXPECT_THROW(x.extractFiles(), EArchiverBadKey);
            EXPECT_FALSE(QFileInfo::exists(dir.file("ko/SEGRETO.TXT")));
        }
        x.close();
    }
}

TEST(ArchiveFormatTest, UserDataIsWrittenWithEveryHeaderAndTotalsAreCarried)
{
    testsupport::TempDir dir;
    archivetest::writeFile(dir.file("data/A.DB"), archivetest::text(3000));
    {
        TArchiver a;
        int writes = 0;
        // The hook runs once for each header written, so at least twice: at open and when the
        // archive is ended.
        a.onWriteUserData = [&](TUserData &u) {
            ++writes;
            // A length byte of 8 at index 63, followed by eight characters from index 64.
            u[63] = 8;
            std::memcpy(u.data() + 64, "Tarvello", 8);
        };
        a.setFileName(dir.file("u.mmm"));
        a.open();
        a.addFile(dir.file("data/A.DB"));
        // Closing without close(): the destructor ends the archive as close() would.
        EXPECT_GE(writes, 2);
    }
    const QByteArray b = archivetest::readFile(dir.file("u.mmm"));
    // The user data area starts at header offset 73, where RawArchive writes its 132 zero bytes,
    // so index 63 lands at 73 + 63.
    EXPECT_EQ(b.mid(73 + 63, 9), QByteArray("\x08Tarvello"));
    unsigned char size[10];
    // ArchiveSize is the 10-byte extended value at offset 29: 3000 bytes from the one file added.
    std::memcpy(size, b.constData() + 29, 10);
    EXPECT_EQ(Extended80::decode(size), 3000.0); // ArchiveSize
    // Offset 49 holds the second copy of the file count, the segment's own.
    EXPECT_EQ(int32At(b, 49), 1);                // SegmentFileCount
}
