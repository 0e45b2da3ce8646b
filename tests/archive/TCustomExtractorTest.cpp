// What a damaged or hostile archive can do to the reader: nothing but a clear
// error. Extraction never leaves its folder and never destroys the good copy.
#include "archive/ScriptedArchiveDialogs.h"
#include "archive/TArchiver.h"
#include "archive/TExtractor.h"

#include "ArchiveTestSupport.h"
#include "tests/support/TempDir.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace archive;
using archivetest::RawArchive;
using archivetest::readFile;
using archivetest::snapshot;
using archivetest::writeFile;

namespace {

// Extracts with every failing file skipped; returns the error texts.
QStringList extractAll(const QString &archive, const QString &folder)
{
    TExtractor x;
    // eaContinue makes extraction go on to the next file after an error, and onError collects each
    // message, so one call gathers every per-file failure.
    x.setErrorAction(TErrorAction::eaContinue);
    // raOverwrite lets existing files be replaced without a question, so no dialog is needed.
    x.setRestoreAction(TRestoreAction::raOverwrite);
    QStringList errors;
    x.onError = [&](const Exception &e, const TFileEntry &, TErrorAction &) { errors << e.message(); };
    x.setFileName(archive);
    x.setExtractPath(folder);
    // Failures of open or of the archive as a whole escape as exceptions and are added to the same
    // list; close runs after either kind is caught.
    try {
        x.open();
        x.extractFiles();
    } catch (const EAbort &) {
        errors << QStringLiteral("<abort>");
    } catch (const Exception &e) {
        errors << e.message();
    }
    x.close();
    return errors;
}

} // namespace

TEST(TCustomExtractorTest, NamesNeverLeaveTheExtractionFolder)
{
    testsupport::TempDir dir;
    RawArchive raw;
    raw.addFile("..\\fuori.txt", "x");
    raw.addFile("SUB\\..\\..\\fuori2.txt", "x");
    raw.addFile("a/../../fuori3.txt", "x");
    raw.addFile("C:\\DATI\\assoluto.txt", "drive");
    raw.addFile("\\\\SERVER\\QUOTA\\unc.txt", "unc");
    raw.addFile("\\radice.txt", "root");
    raw.addFile("SUB\\..", "x");
    // A name with an embedded NUL; the explicit length 10 keeps the bytes after it.
    raw.addFile(QByteArray("nul\0lo.txt", 10), "x");
    raw.addFile("buono.txt", "ok");
    raw.save(dir.file("ostile.mmm"));
    const QStringList errors = extractAll(dir.file("ostile.mmm"), dir.file("out"));
    // Five names are refused: the three that climb out through '..', 'SUB\..' and the one with the
    // NUL; the drive, UNC and root names are instead placed below the folder with their prefix
    // dropped.
    EXPECT_EQ(errors.size(), 5);
    for (const QString &e : errors)
        EXPECT_TRUE(e.startsWith(QStringLiteral("The name"))) << e.toStdString();
    const auto out = snapshot(dir.file("out"));
    EXPECT_EQ(out.value("buono.txt"), QByteArray("ok"));
    EXPECT_EQ(out.value("DATI/assoluto.txt"), QByteArray("drive"));
    EXPECT_EQ(out.value("SERVER/QUOTA/unc.txt"), QByteArray("unc"));
    EXPECT_EQ(out.value("radice.txt"), QByteArray("root"));
    // The whole temporary folder is searched, not only out, so no climbing name landed beside it
    // either.
    EXPECT_EQ(snapshot(dir.path()).keys().filter("fuori").size(), 0);
}

TEST(TCustomExtractorTest, LinksOnTheWayAreRefused)
{
    testsupport::TempDir dir;
    QDir().mkpath(dir.file("out"));
    QDir().mkpath(dir.file("altrove"));
    // out/SUB is a symbolic link to a folder outside out, and out/link.txt a link to a file in
    // that folder.
    QFile::link(dir.file("altrove"), dir.file("out/SUB"));
    writeFile(dir.file("altrove/bersaglio.txt"), "intatto");
    QFile::link(dir.file("altrove/bersaglio.txt"), dir.file("out/link.txt"));
    RawArchive raw;
    raw.addFile("SUB\\dentro.txt", "no");
    raw.addFile("link.txt", "sostituito");
    raw.save(dir.file("a.mmm"));
    const QStringList errors = extractAll(dir.file("a.mmm"), dir.file("out"));
    // Only the entry whose path passes through the SUB link fails; the file link is not an error.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.file("altrove/dentro.txt")));
    // The link itself is replaced by the file; what it pointed at stays.
    EXPECT_EQ(readFile(dir.file("altrove/bersaglio.txt")), QByteArray("intatto"));
    EXPECT_FALSE(QFileInfo(dir.file("out/link.txt")).isSymLink());
    EXPECT_EQ(readFile(dir.file("out/link.txt")), QByteArray("sostituito"));
}

TEST(TCustomExtractorTest, AFailedFileLeavesTheGoodCopyAndTheNextFileIsExtracted)
{
    testsupport::TempDir dir;
    RawArchive raw;
    // A 1024-byte block size splits the 3000-byte file into several blocks, so a later block can
    // be damaged while the first stays sound.
    raw.blockSize = 1024;
    raw.addFile("DATI.DB", archivetest::noise(3000, 3));
    raw.addFile("ALTRO.DB", "altro");
    QByteArray bytes = raw.bytes();
    // Alter the first byte of the second block's stored payload.
    const int secondBlock = 273 + 45 + 7 + (8 + 1024) + 8;
    // XOR with 0x55 changes the byte whatever its value, so the stored CRC can no longer match.
    bytes[secondBlock] = char(bytes[secondBlock] ^ 0x55);
    writeFile(dir.file("rotto.mmm"), bytes);
    // A copy already in place, which the failed extraction must leave as it is.
    writeFile(dir.file("out/DATI.DB"), "copia buona");
    const QStringList errors = extractAll(dir.file("rotto.mmm"), dir.file("out"));
    EXPECT_EQ(errors, QStringList({QStringLiteral("Bad CRC: data stored in the archive is corrupted")}));
    EXPECT_EQ(readFile(dir.file("out/DATI.DB")), QByteArray("copia buona"));
    EXPECT_EQ(readFile(dir.file("out/ALTRO.DB")), QByteArray("altro"));
    // Exactly the two good files: the failed extraction left no partial or temporary file behind.
    EXPECT_EQ(QDir(dir.file("out")).entryList(QDir::Files | QDir::Hidden).size(), 2); // no leftovers

    // With the error dialog: No stops silently, the good copy still stays.
    ScriptedArchiveDialogs dialogs;
    dialogs.errorAnswers = {idCancel};
    // With no onError handler, the error goes to the scripted dialog once, and its idCancel answer
    // makes extractFiles throw EAbort.
    TExtractor x(&dialogs);
    x.setRestoreAction(TRestoreAction::raOverwrite);
    x.setFileName(dir.file("rotto.mmm"));
    x.setExtractPath(dir.file("out"));
    x.open();
    EXPECT_THROW(x.extractFiles(), EAbort);
    x.close();
    EXPECT_EQ(dialogs.texts(ScriptedArchiveDialogs::Kind::Error).size(), 1);
    EXPECT_EQ(readFile(dir.file("out/DATI.DB")), QByteArray("copia buona"));
}

TEST(TCustomExtractorTest, DamagedFieldsGiveErrorsNotCrashes)
{
    testsupport::TempDir dir;
    RawArchive good;
    good.blockSize = 1024;
    good.comment = "c";
    good.addFile("A.DB", archivetest::text(2500));
    const QByteArray base = good.bytes();
    const int entry = 274;
    const int block = entry + 45 + 4;
    // The bytes are taken by value, so each case patches its own copy of the good archive: four
    // bytes at 'at' are replaced by v, written the way RawArchive writes integers.
    auto patch32 = [](QByteArray b, int at, qint32 v) {
        QByteArray x;
        RawArchive::int32(x, v);
        b.replace(at, 4, x);
        return b;
    };
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"comment length beyond the file", patch32(base, 269, 1 << 30)},
        {"negative comment length", patch32(base, 269, -5)},
        {"block size zero", patch32(base, 12, 0)},
        {"huge block size", patch32(base, 12, 0x7FFFFFFF)},
        {"end of data inside the header", patch32(base, 16, 10)},
        {"end of data beyond the file", patch32(base, 16, 1 << 30)},
        {"name length beyond the data", patch32(base, entry, 1 << 30)},
        {"negative name length", patch32(base, entry, -1)},
        {"part stored beyond the data", patch32(base, entry + 4 + 41, 1 << 30)},
        {"negative size", patch32(base, entry + 4 + 29, -7)},
        {"part start beyond the size", patch32(base, entry + 4 + 24, 99999)},
        {"block length beyond the part", patch32(base, block, 1 << 30)},
        {"block length minimum", patch32(base, block, qint32(0x80000000))},
        {"truncated", base.left(base.size() - 100)},
        {"version 2", patch32(base, 4, 2)},
        {"not an archive", QByteArray("PK\3\4 something else")},
        {"empty file", QByteArray()},
    };
    // Each damaged archive, written over the same x.mmm, must yield at least one error text.
    for (const Case &c : cases) {
        writeFile(dir.file("x.mmm"), c.bytes);
        const QStringList errors = extractAll(dir.file("x.mmm"), dir.file("out"));
        EXPECT_FALSE(errors.isEmpty()) << c.what;
    }
    // The version case is opened again directly to check the exception itself: it must be an
    // Exception with the text 'Unknown version'.
    writeFile(dir.file("x.mmm"), patch32(base, 4, 2));
    TExtractor x;
    x.setFileName(dir.file("x.mmm"));
    try {
        x.open();
        ADD_FAILURE() << "version 2 opened";
    } catch (const EArchiver &) {
        ADD_FAILURE() << "version 2 is a plain exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unknown version"));
    }
    // A failed open leaves the extractor closed.
    EXPECT_FALSE(x.isOpen());
}

TEST(TCustomExtractorTest, TheReaderCannotCreateAndNeedsAFolder)
{
    testsupport::TempDir dir;
    TExtractor x;
    x.setLanguage(TLanguage::lgItalian);
    x.setFileName(dir.file("manca.mmm"));
    try {
        // A name that does not exist cannot be opened by the reader, and the message comes in
        // Italian because of setLanguage.
        x.open();
        ADD_FAILURE();
    } catch (const EArchiver &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Questo componente non può creare un archivio"));
    }
    // The refused open created nothing on disk.
    EXPECT_FALSE(QFileInfo::exists(dir.file("manca.mmm")));
    RawArchive().save(dir.file("vuoto.mmm"));
    x.setFileName(dir.file("vuoto.mmm"));
    x.open();
    // An archive with no files opens, but extracting still needs an extract path, and none was
    // set.
    EXPECT_THROW(x.extractFiles(), EArchiver);
    x.close();
}

TEST(TCustomExtractorTest, FilesOfTwoGigabytesAreRefused)
{
    testsupport::TempDir dir;
    QFile big(dir.file("enorme.bin"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(1) << 31)); // sparse: nothing is written
    big.close();
    TArchiver a;
    // eaAbort turns the error into an exception instead of skipping the file.
    a.setErrorAction(TErrorAction::eaAbort);
    a.setFileName(dir.file("a.mmm"));
    a.open();
    try {
        // 1 << 31 is 2147483648, one more than the largest qint32, so the file is refused before
        // anything is stored and the header's file count stays 0.
        a.addFile(dir.file("enorme.bin"));
        ADD_FAILURE();
    } catch (const EArchiver &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("too large"))) << e.message().toStdString();
    }
    EXPECT_EQ(a.header().archiveFileCount, 0);
    a.close();
}
