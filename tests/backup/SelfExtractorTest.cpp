/*
 * Tests the self-extracting archive made with the real stub program at MARBENOSFX_PATH. TArchiver
 * writes the program plus its data, spanning simulated removable disks or cut into segment files
 * beside it. The extraction window TfrmSfx is then driven with the mouse and keyboard, and its own
 * extractor is pointed at the same simulated drive. One test runs the written program as a
 * separate process in terminal mode. Each test compares the extracted tree with the snapshot of
 * the source folder.
 */
#include "backup/TfrmSfx.h"

#include "archive/DiskProbe.h"
#include "archive/SfxStub.h"
#include "archive/ScriptedArchiveDialogs.h"
#include "archive/TArchiver.h"
#include "tests/backup/BackupFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/RandomBytes.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace archive;
using namespace backuptest;
using backup::SfxExtraction;
using backup::TfrmSfx;
using Kind = ScriptedArchiveDialogs::Kind;

namespace {

QMap<QString, QByteArray> makeFiles(const QString &root, int bigSize)
{
    // Returns a snapshot with a small file, a random file of bigSize bytes and an empty folder, so
    // an empty directory must also survive extraction.
    writeFile(root + "/LEGGIMI.TXT", "leggimi");
    writeFile(root + "/DATI/GRANDE.BIN", testsupport::randomBytes(bigSize, 5));
    QDir().mkpath(root + "/VUOTA");
    return snapshot(root);
}

// A disk with room for the program and some data beside what the writer leaves free.
qint64 diskFor(qint64 data)
{
    // The 65536 bytes match the 64 KiB that the writers keep free through setMinFreeSpace. With
    // diskFor(400 KiB), the first disk takes about 400 KiB of data after the program.
    return 65536 + QFileInfo(QStringLiteral(MARBENOSFX_PATH)).size() + data;
}

// A self-extracting archive of a folder, made with the real stub.
void writeSelfExtracting(TArchiver &a, const QString &name, const QString &folder)
{
    // The Italian language setting is what produces the Italian prompts and labels that the tests
    // expect.
    a.setLanguage(TLanguage::lgItalian);
    a.setFileName(name);
    a.open();
    a.addDirectory(folder);
    a.close();
}

} // namespace

TEST(SelfExtractorTest, TheWindowUnpacksASpannedArchiveAskingForEachDiskInTurn)
{
    testsupport::TempDir dir;
    SimulatedRemovableDrive drive(dir.file("usb"), dir.file("scaffale"), diskFor(400 * 1024));
    drive.insertDisk(1);
    // The disks after the first have room for the program's share too.
    const auto files = makeFiles(dir.file("dati"), int(QFileInfo(QStringLiteral(MARBENOSFX_PATH)).size()) + 900 * 1024);
    ScriptedArchiveDialogs dialogs;
    // As in the removable backup fixture, the disk named by "#N" in the prompt is put in before
    // the answer.
    dialogs.beforeInputAnswer = [&](const QString &prompt) {
        static const QRegularExpression number(QStringLiteral("#(\\d+)"));
        const auto m = number.match(prompt);
        if (m.hasMatch())
            drive.insertDisk(m.captured(1).toInt());
    };
    // Three answers cover segment 2, segment 3 and the request to put disk 1 back, which the
    // writer makes last.
    for (int i = 0; i < 3; ++i)
        dialogs.inputAnswers.push_back(drive.drive());
    TSfxStubGenerator stub(QStringLiteral(MARBENOSFX_PATH));
    TArchiver a(&dialogs);
    a.setDiskProbe(&drive);
    a.setSFXGenerator(&stub);
    a.setMinFreeSpace(64 * 1024);
    const QString archiveName = drive.drive() + "/Archivio.exe";
    writeSelfExtracting(a, archiveName, dir.file("dati"));
    EXPECT_EQ(drive.files(1), QStringList({"Archivio.exe"}));
    EXPECT_EQ(drive.files(2), QStringList({"Archivio-002.mmm"}));
    EXPECT_EQ(drive.files(3), QStringList({"Archivio-003.mmm"}));
    ASSERT_EQ(drive.currentDisk(), 1);

    // The user starts the program on the first disk, types a folder and presses Estrai.
    dialogs.asked.clear();
    dialogs.inputAnswers = {drive.drive(), drive.drive()};
    // The folder field starts with dir.path(). The test selects it all and types the target over
    // it.
    TfrmSfx form(archiveName, dir.path(), dialogs);
    // The window's extractor reaches the disks only through this probe, and it must be set before
    // Estrai is pressed.
    form.extraction().extractor.setDiskProbe(&drive);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.lArchivio->text(), QStringLiteral("Estrai l'archivio Archivio.exe nella cartella:"));
    form.edCartella->selectAll();
    QTest::keyClicks(form.edCartella, dir.file("estratti"));
    QTest::mouseClick(form.btEstrai, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(Kind::Input),
              QStringList({QStringLiteral("Inserire il disco per il segmento #2 nell'unità %1").arg(drive.drive()),
                           QStringLiteral("Inserire il disco per il segmento #3 nell'unità %1").arg(drive.drive())}));
    EXPECT_EQ(form.lMessaggi->text(), SfxExtraction::doneMessage(dir.file("estratti")));
    EXPECT_EQ(form.ProgressBar1->value(), 100);
    EXPECT_EQ(form.exitCode(), SfxExtraction::Done);
    EXPECT_EQ(snapshot(dir.file("estratti")), files);
}

TEST(SelfExtractorTest, ACancelledDiskPromptStopsTheRunAndTheWindowOffersAnotherTry)
{
    testsupport::TempDir dir;
    SimulatedRemovableDrive drive(dir.file("usb"), dir.file("scaffale"), diskFor(400 * 1024));
    drive.insertDisk(1);
    // 500 KiB of random data on disks holding about 400 KiB after the program needs exactly two
    // disks.
    makeFiles(dir.file("dati"), 500 * 1024);
    ScriptedArchiveDialogs dialogs;
    // With only two disks, each prompt swaps the drive between disk 1 and disk 2, whatever the
    // prompt says.
    dialogs.beforeInputAnswer = [&](const QString &) { drive.insertDisk(drive.currentDisk() == 1 ? 2 : 1); };
    dialogs.inputAnswers = {drive.drive(), drive.drive()};
    TSfxStubGenerator stub(QStringLiteral(MARBENOSFX_PATH));
    TArchiver a(&dialogs);
    a.setDiskProbe(&drive);
    a.setSFXGenerator(&stub);
    a.setMinFreeSpace(64 * 1024);
    writeSelfExtracting(a, drive.drive() + "/Archivio.exe", dir.file("dati"));

    dialogs.asked.clear();
    // The single scripted cancel answers the extraction's prompt for segment 2.
    dialogs.inputAnswers = {std::nullopt};
    TfrmSfx form(drive.drive() + "/Archivio.exe", dir.file("estratti"), dialogs);
    form.extraction().extractor.setDiskProbe(&drive);
    form.show();
    QTest::mouseClick(form.btEstrai, Qt::LeftButton);
    EXPECT_EQ(dialogs.count(Kind::Input), 1);
    EXPECT_EQ(form.lMessaggi->text(), QStringLiteral("Estrazione interrotta."));
    EXPECT_EQ(form.exitCode(), SfxExtraction::Failed);
    EXPECT_TRUE(form.btEstrai->isEnabled());
    // The file cut by the missing disk is not left half-written.
    EXPECT_FALSE(QFileInfo::exists(dir.file("estratti/DATI/GRANDE.BIN")));

    // An empty folder is refused before anything is read.
    form.edCartella->clear();
    QTest::mouseClick(form.btEstrai, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(Kind::Message),
              QStringList({QStringLiteral("Indicare la cartella in cui estrarre l'archivio.")}));
}

TEST(SelfExtractorTest, TheProgramUnpacksItselfAndItsSegmentsOnTheTerminal)
{
    testsupport::TempDir dir;
    const auto files = makeFiles(dir.file("dati"), 300 * 1024);
    TSfxStubGenerator stub(QStringLiteral(MARBENOSFX_PATH));
    TArchiver a;
    a.setSFXGenerator(&stub);
    // 300 KiB of data with 200 KiB segments gives at least one segment file, Archivio-002.mmm, in
    // the same folder as the program.
    a.setMaxSegmentSize(200 * 1024); // segments beside the program
    writeSelfExtracting(a, dir.file("Archivio.exe"), dir.file("dati"));
    ASSERT_TRUE(QFileInfo::exists(dir.file("Archivio-002.mmm")));

    QProcess p;
    // Merged channels let the check find the done message whether the program prints it on
    // standard output or standard error.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(dir.file("Archivio.exe"), {QStringLiteral("--terminale"), dir.file("estratti")});
    ASSERT_TRUE(p.waitForStarted());
    // Closing standard input means that any question the program asks reads end-of-file instead of
    // waiting for a person.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString output = QString::fromLocal8Bit(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(SfxExtraction::doneMessage(dir.file("estratti")))) << output.toStdString();
    EXPECT_EQ(snapshot(dir.file("estratti")), files);
}
