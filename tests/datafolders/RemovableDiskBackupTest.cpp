/*
 * Checks TFBackup's archive that spans disks on a simulated removable drive, and the Italian texts
 * of its progress window. Each input prompt names a segment as "#N", and a callback turns that
 * number into a disk insertion, so the scripted answers act like a user swapping disks. The first
 * test cancels the prompt for the second disk, then backs up a 3200 KiB file onto blank disks and
 * restores it byte for byte. The second test wraps the archiver's progress callback to sample the
 * window's caption and stop button.
 */
#include "datafolders/TFBackup.h"

#include "archive/DiskProbe.h"
#include "tests/datafolders/DataFoldersFixture.h"

#include "tests/support/QtPrinters.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace archive;
using namespace datafolders;
using namespace datafolderstest;
using Kind = ScriptedArchiveDialogs::Kind;

namespace {

// The fixed seed 21 gives the same bytes on every run, so a file made by this helper is
// reproducible.
QByteArray noise(int size)
{
    QRandomGenerator rng(21);
    QByteArray out(size, Qt::Uninitialized);
    for (char &c : out)
        c = char(rng.generate());
    return out;
}

// ASSERT_TRUE inside a void helper returns from the helper only; the test goes on after a failed
// open, and the failure is still recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file gives the text "<missing>" instead of empty bytes, so a failed comparison
    // shows why.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// %1 takes the segment and %2 the drive, in that order, giving the exact text the dialog must have
// shown.
QString prompt(const char *pattern, int segment, const QString &drive)
{
    return QString::fromUtf8(pattern).arg(segment).arg(drive);
}

} // namespace

TEST(RemovableDiskBackupTest, TheMainProgramsBackupSpansDisksAndAStoppedOneDoesNotAskForTheFirstAgain)
{
    Workstation ws;
    // The drive holds 1536 KiB per disk, so the 3200 KiB file below needs at least three segments
    // (1536 + 1536 + 128 KiB of data).
    SimulatedRemovableDrive drive(ws.dir.file("usb"), ws.dir.file("scaffale"), 1536 * 1024);
    drive.insertDisk(1);
    const QByteArray big = noise(3200 * 1024);
    writeFile(ws.current + "/GRANDE.BIN", big);
    // For a prompt ending "segmento #2 nell'unità ..." the capture is "2", so disk 2 goes in
    // before the answer is given.
    ws.dialogs.beforeInputAnswer = [&](const QString &text) {
        static const QRegularExpression number(QStringLiteral("#(\\d+)"));
        const auto m = number.match(text);
        if (m.hasMatch())
            drive.insertDisk(m.captured(1).toInt());
    };
    const QString archiveName = drive.drive() + "/Backup.mmm";
    {   // No second disk at hand: stopped, and the first disk is not asked for again.
        TFBackup backup(ws.host, &ws.dialogs);
        backup.Archiver1.setDiskProbe(&drive);
        // A nullopt answer stands for the user cancelling the prompt for segment 2.
        ws.dialogs.inputAnswers = {std::nullopt};
        EXPECT_FALSE(backup.BackupOrRestore(ws.current, archiveName, "BACKUP"));
        // Exactly one prompt was shown: after the stop, disk 1 is not asked for again.
        EXPECT_EQ(ws.dialogs.texts(Kind::Input),
                  QStringList({prompt("Inserire il nuovo disco per il segmento #%1 nell'unità %2", 2, drive.drive())}));
    }
    drive.insertDisk(3); // a fresh start on blank disks
    ws.dialogs.asked.clear();
    // The offset of 2 keeps disks 1 and 2 out of the second run: segment #1 maps to disk 3, #2 to
    // disk 4 and #3 to disk 5.
    ws.dialogs.beforeInputAnswer = [&](const QString &text) {
        static const QRegularExpression number(QStringLiteral("#(\\d+)"));
        const auto m = number.match(text);
        if (m.hasMatch())
            drive.insertDisk(m.captured(1).toInt() + 2);
    };
    TFBackup backup(ws.host, &ws.dialogs);
    backup.Archiver1.setDiskProbe(&drive);
    ws.dialogs.inputAnswers = {drive.drive(), drive.drive(), drive.drive()};
    // The mode is written in lower case with spaces around it and is still taken as a backup.
    ASSERT_TRUE(backup.BackupOrRestore(ws.current, archiveName, " backup "));
    // Two prompts for new disks, then one for disk 1 again, which the offset turns back into disk
    // 3.
    EXPECT_EQ(ws.dialogs.texts(Kind::Input),
              QStringList({prompt("Inserire il nuovo disco per il segmento #%1 nell'unità %2", 2, drive.drive()),
                           prompt("Inserire il nuovo disco per il segmento #%1 nell'unità %2", 3, drive.drive()),
                           prompt("Inserire il disco per il segmento #%1 nell'unità %2", 1, drive.drive())}));
    // The third segment is alone on disk 5, under a name numbered 003.
    EXPECT_EQ(drive.files(5), QStringList({"Backup-003.mmm"}));

    // Restored over the changed folder. The main program's archiver lists the
    // archive when it opens it, so the disks are asked for twice in turn.
    writeFile(ws.current + "/GRANDE.BIN", "cambiato");
    ws.dialogs.asked.clear();
    // Five answers cover segments 2, 3, 1, then 2, 3 again.
    ws.dialogs.inputAnswers = {drive.drive(), drive.drive(), drive.drive(), drive.drive(), drive.drive()};
    ws.dialogs.overwriteAnswers = {idYesToAll};
    ASSERT_TRUE(backup.BackupOrRestore(ws.current, archiveName, "RESTORE"));
    const auto disk = [&](int segment) {
        return prompt("Inserire il disco per il segmento #%1 nell'unità %2", segment, drive.drive());
    };
    EXPECT_EQ(ws.dialogs.texts(Kind::Input), QStringList({disk(2), disk(3), disk(1), disk(2), disk(3)}));
    // The restore puts back the original noise over the "cambiato" contents.
    EXPECT_EQ(readFile(ws.current + "/GRANDE.BIN"), big);
}

// The progress window of a backup and of its restore, as the user sees it
// while the archiver works: its caption and its stop button in Italian.
TEST(RemovableDiskBackupTest, TheProgressWindowSpeaksItalianWhileItWorks)
{
    Workstation ws;
    writeFile(ws.current + "/DATI.BIN", noise(300 * 1024));
    const QString archiveName = ws.dir.file("Backup.mmm");
    TFBackup backup(ws.host, &ws.dialogs);
    QStringList seen;
    // The original handler is kept and called first, so the window has been updated before it is
    // sampled.
    const auto progress = backup.Archiver1.onFileProgress;
    backup.Archiver1.onFileProgress = [&](int percent) {
        progress(percent);
        const QString now = backup.windowTitle() + " | " + backup.BitBtn1->text();
        // A state is recorded only while the window is visible and only when it differs from the
        // previous one, so repeated percentages add nothing.
        if (backup.isVisible() && (seen.isEmpty() || seen.last() != now))
            seen << now;
    };
    ASSERT_TRUE(backup.BackupOrRestore(ws.current, archiveName, "BACKUP"));
    ws.dialogs.overwriteAnswers = {idYesToAll};
    ASSERT_TRUE(backup.BackupOrRestore(ws.current, archiveName, "RESTORE"));
    EXPECT_TRUE(seen.contains("Backup in corso... | &Interrompi")) << seen.join(", ").toStdString();
    EXPECT_TRUE(seen.contains("Restore in corso... | &Interrompi")) << seen.join(", ").toStdString();
    // No sampled state may show a stop button text other than "&Interrompi".
    for (const QString &s : seen)
        EXPECT_TRUE(s.endsWith(" | &Interrompi")) << s.toStdString();
}
