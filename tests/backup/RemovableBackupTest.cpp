/*
 * Tests backups spread over several disks of a simulated removable drive that holds 1536 KiB per
 * disk. The RemovableBackup fixture builds a data folder too big for one disk and puts disk 1 in
 * the drive. insertAsked makes the scripted dialogs act like a person who puts in the disk each
 * prompt names. run drives a BackupRun through prepare and then execute, as the program does. The
 * tests check the full backup and restore round trip, and what a cancelled disk prompt leaves on
 * the disks, in the run's messages and in the main window.
 */
#include "backup/BackupRun.h"
#include "backup/TfrmMain.h"

#include "archive/DiskProbe.h"
#include "archive/ScriptedArchiveDialogs.h"
#include "tests/backup/BackupFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/RandomBytes.h"

#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace archive;
using namespace backuptest;
using backup::BackupRun;
using Kind = ScriptedArchiveDialogs::Kind;

namespace {

// With 3200 KiB of random data in GRANDE.BIN, 3200 / 1536 is about 2.08, so the backup needs a
// third disk.
constexpr qint64 kCapacity = 1536 * 1024;

// A data folder too big for one disk of the simulated drive, and that drive
// with disk 1 in it.
struct RemovableBackup {
    testsupport::TempDir dir;
    // The drive's disks live in "usb", and the disks not in the drive are kept under "scaffale".
    SimulatedRemovableDrive drive{dir.file("usb"), dir.file("scaffale"), kCapacity};

    RemovableBackup()
    {
        makeDataFolder(dir.file("dati"));
        // Random bytes with a fixed seed, so the file barely compresses and the segment count is
        // the same on every run.
        writeFile(dir.file("dati/ARCHIVIO/GRANDE.BIN"), testsupport::randomBytes(3200 * 1024, 11));
        drive.insertDisk(1);
    }
    // A person who puts in the disk each prompt names.
    void insertAsked(ScriptedArchiveDialogs &dialogs)
    {
        // The static regex is compiled once. Its first "#<digits>" group is the segment number, so
        // the prompt for segment #3 puts in disk 3. A prompt with no number, such as the one
        // asking for the last segment, leaves the drive as it is.
        dialogs.beforeInputAnswer = [this](const QString &prompt) {
            static const QRegularExpression number(QStringLiteral("#(\\d+)"));
            const auto m = number.match(prompt);
            if (m.hasMatch())
                drive.insertDisk(m.captured(1).toInt());
        };
    }
    // prepare returns -1 when the run should go on, and any other value is already the result. In
    // that case execute is never called, so argument errors end the run here.
    int run(const QStringList &args, ScriptedArchiveDialogs &dialogs, QStringList *messages = nullptr)
    {
        BackupRun r(args, dialogs, {});
        r.setDiskProbe(&drive);
        if (messages)
            r.message = [messages](const QString &m) { messages->append(m); };
        const int prepared = r.prepare();
        return prepared >= 0 ? prepared : r.execute();
    }
    // The backup goes to a "copie" folder on the drive, so the files on each disk show up as
    // "copie/...".
    QStringList backupArgs() const { return {"BACKUP", dir.file("dati"), drive.drive() + "/copie", "Backup.mmm"}; }
    QStringList restoreArgs(const QString &folder) const
    {
        return {"RESTORE", dir.file(folder), drive.drive() + "/copie", "Backup.mmm"};
    }
    QString prompt(const char *pattern, int segment) const
    {
        // The first %1 takes the segment number and the next one takes the drive path, in that
        // order.
        return QString::fromUtf8(pattern).arg(segment).arg(drive.drive());
    }
    // Whether any file on the disks says it ends an archive.
    bool anyLastSegment() const
    {
        // Four disks cover the three that a full backup writes.
        for (int d = 1; d <= 4; ++d)
            for (const QString &f : drive.files(d)) {
                // Only the disk in the drive is reached through the drive path. The others are
                // read from their shelf folder, for example scaffale/disk2.
                const QString path = (d == drive.currentDisk() ? drive.drive() : dir.file("scaffale/disk") +
                                                                                     QString::number(d)) +
                                     u'/' + f;
                const QByteArray bytes = readFile(path);
                // This tests flag bit 0x10 in byte 24 of each file. Files of 24 bytes or fewer are
                // skipped.
                if (bytes.size() > 24 && (quint8(bytes.at(24)) & 0x10))
                    return true;
            }
        return false;
    }
};

} // namespace

TEST(RemovableBackupTest, ABackupOverThreeDisksRestoresByteForByte)
{
    RemovableBackup b;
    ScriptedArchiveDialogs dialogs;
    b.insertAsked(dialogs);
    // There are three answers: two for the new disks of segments 2 and 3, and one for putting disk
    // 1 back in, which the writer asks for last.
    for (int i = 0; i < 3; ++i)
        dialogs.inputAnswers.push_back(b.drive.drive());
    ASSERT_EQ(b.run(b.backupArgs(), dialogs), BackupRun::Done);
    EXPECT_EQ(dialogs.texts(Kind::Input),
              QStringList({b.prompt("Inserire il nuovo disco per il segmento #%1 nell'unità %2", 2),
                           b.prompt("Inserire il nuovo disco per il segmento #%1 nell'unità %2", 3),
                           b.prompt("Inserire il disco per il segmento #%1 nell'unità %2", 1)}));
    EXPECT_EQ(b.drive.files(1), QStringList({"copie/Backup.mmm"}));
    EXPECT_EQ(b.drive.files(2), QStringList({"copie/Backup-002.mmm"}));
    EXPECT_EQ(b.drive.files(3), QStringList({"copie/Backup-003.mmm"}));
    // peakBytes is the most the disk ever held, so a segment that went over the capacity for a
    // moment also fails this check.
    for (int d = 1; d <= 3; ++d)
        EXPECT_LE(b.drive.peakBytes(d), kCapacity);

    ScriptedArchiveDialogs restore;
    b.insertAsked(restore);
    // The restore starts on disk 1, which is still in the drive, so it asks only for segments 2
    // and 3.
    restore.inputAnswers = {b.drive.drive(), b.drive.drive()};
    ASSERT_EQ(b.run(b.restoreArgs("copia"), restore), BackupRun::Done);
    EXPECT_EQ(restore.texts(Kind::Input),
              QStringList({b.prompt("Inserire il disco per il segmento #%1 nell'unità %2", 2),
                           b.prompt("Inserire il disco per il segmento #%1 nell'unità %2", 3)}));
    auto original = snapshot(b.dir.file("dati"));
    auto copy = snapshot(b.dir.file("copia"));
    // The database and lock files are left out of the byte comparison, because the restore's hold
    // on the folder creates or changes them. The database is checked through its marker instead.
    original.remove("tarvello.sqlite");
    original.remove("tarvello.locks");
    copy.remove("tarvello.sqlite");
    copy.remove("tarvello.locks"); // made by the restore's hold on the folder
    EXPECT_EQ(copy, original);
    EXPECT_EQ(databaseMarker(b.dir.file("copia")), QStringLiteral("originale"));
}

TEST(RemovableBackupTest, ACancelledDiskPromptFailsAndLeavesNoArchiveThatPassesForComplete)
{
    // Cancelled when the second or the third disk is asked for.
    for (const int cancelledAt : {2, 3}) {
        SCOPED_TRACE(cancelledAt);
        RemovableBackup b;
        ScriptedArchiveDialogs dialogs;
        b.insertAsked(dialogs);
        // For cancelledAt 2 this loop adds nothing, so the first prompt is cancelled. For 3,
        // segment 2's prompt is answered and segment 3's is cancelled.
        for (int segment = 2; segment < cancelledAt; ++segment)
            dialogs.inputAnswers.push_back(b.drive.drive());
        dialogs.inputAnswers.push_back(std::nullopt);
        QStringList messages;
        EXPECT_EQ(b.run(b.backupArgs(), dialogs, &messages), BackupRun::Failed);
        EXPECT_EQ(messages.value(messages.size() - 1),
                  QStringLiteral("Backup interrotto: i dischi già scritti non contengono un backup utilizzabile."));
        // Not asked for the first disk again, and no box.
        EXPECT_EQ(dialogs.count(Kind::Input), cancelledAt - 1);
        EXPECT_EQ(dialogs.count(Kind::Message), 0);
        EXPECT_FALSE(b.anyLastSegment());

        // The disks written so far restore nothing: the reader wants the last
        // disk, the user has none to give, the data folder stays as it was.
        b.drive.insertDisk(1);
        makeDataFolder(b.dir.file("vecchia"));
        const auto before = snapshot(b.dir.file("vecchia"));
        ScriptedArchiveDialogs restore;
        QStringList restoreMessages;
        EXPECT_EQ(b.run(b.restoreArgs("vecchia"), restore, &restoreMessages), BackupRun::Failed);
        EXPECT_EQ(restore.texts(Kind::Input),
                  QStringList({QStringLiteral("Inserire il disco contenente l'ultimo segmento nell'unità %1")
                                   .arg(b.drive.drive())}));
        EXPECT_EQ(restoreMessages.value(restoreMessages.size() - 1),
                  QStringLiteral("Ripristino interrotto: la cartella dati non è stata modificata."));
        EXPECT_EQ(snapshot(b.dir.file("vecchia")), before);
    }
}

TEST(RemovableBackupTest, TheWindowSaysWhatACancelledDiskPromptLeft)
{
    RemovableBackup b;
    ScriptedArchiveDialogs dialogs;
    // The scripted cancel answers the first disk prompt, which is the one for segment 2.
    dialogs.inputAnswers = {std::nullopt}; // no second disk at hand
    backup::TfrmMain form(b.backupArgs(), dialogs, {});
    // The form's own run must use the simulated drive before the button starts it.
    form.run().setDiskProbe(&b.drive);
    ASSERT_EQ(form.FormShow(), -1);
    form.show();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(Kind::Input),
              QStringList({b.prompt("Inserire il nuovo disco per il segmento #%1 nell'unità %2", 2)}));
    EXPECT_TRUE(form.isVisible());
    // A failed run keeps the window open with its button off, so it cannot be started again from
    // there.
    EXPECT_FALSE(form.Button1->isEnabled());
    EXPECT_EQ(form.exitCode(), BackupRun::Failed);
    EXPECT_EQ(form.lFile->text(),
              QStringLiteral("Backup interrotto: i dischi già scritti non contengono un backup utilizzabile."));
    EXPECT_FALSE(b.anyLastSegment());
    form.close();
}
