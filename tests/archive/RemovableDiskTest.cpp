/*
 * Exercises backups spanned over removable disks, using a simulated drive whose disks each hold
 * kCapacity bytes and scripted answers in place of a user. Disks bundles the drive, the dialogs,
 * and a hook that runs before each input answer: it reads the number after '#' in the prompt and
 * inserts that disk. answerPrompts queues the drive path as each typed answer. The tests check the
 * order and Italian wording of prompts while writing and reading, the handling of a disk that
 * already holds files or is full, and which sysfs devices and mount points the system probe counts
 * as removable.
 */
#include "archive/DiskProbe.h"
#include "archive/ScriptedArchiveDialogs.h"
#include "archive/TArchiver.h"
#include "archive/TExtractor.h"

#include "ArchiveTestSupport.h"
#include "tests/support/TempDir.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace archive;
using archivetest::readFile;
using archivetest::snapshot;
using archivetest::writeFile;
using Kind = ScriptedArchiveDialogs::Kind;

namespace {

// Room for about fifteen 1 KiB blocks per disk beside the 64 KiB the writer
// always leaves free.
constexpr qint64 kCapacity = 65536 + 16 * 1024;

// A removable drive with disk 1 in it, and a person who answers each disk
// prompt by putting in the disk it names.
struct Disks {
    testsupport::TempDir dir;
    SimulatedRemovableDrive drive{dir.file("usb"), dir.file("scaffale"), kCapacity};
    ScriptedArchiveDialogs dialogs;

    Disks()
    {
        drive.insertDisk(1);
        // This is set in the constructor, so by default the disk named in each prompt is inserted
        // before the answer is given. Some tests replace it to hand in a different disk.
        dialogs.beforeInputAnswer = [this](const QString &prompt) { insertNamedDisk(prompt); };
    }
    void insertNamedDisk(const QString &prompt)
    {
        // The match captures the digits after the first '#'. A prompt with no '#', such as the
        // last-segment prompt, leaves the drive unchanged.
        static const QRegularExpression number(QStringLiteral("#(\\d+)"));
        const auto m = number.match(prompt);
        if (m.hasMatch())
            drive.insertDisk(m.captured(1).toInt());
    }
    QString archiveName() const { return drive.drive() + QStringLiteral("/copie/Backup.mmm"); }
    QString newDisk(int segment) const
    {
        // This is the wording used while writing a new segment. disk below is the wording for an
        // existing segment, used when reading and when the writer returns to disk 1.
        return QStringLiteral("Inserire il nuovo disco per il segmento #%1 nell'unità %2").arg(segment).arg(drive.drive());
    }
    QString disk(int segment) const
    {
        return QStringLiteral("Inserire il disco per il segmento #%1 nell'unità %2").arg(segment).arg(drive.drive());
    }
    void answerPrompts(int count)
    {
        // Each queued answer is just the drive path; the disk swap itself happens in
        // beforeInputAnswer before that answer is given.
        for (int i = 0; i < count; ++i)
            dialogs.inputAnswers.push_back(drive.drive());
    }
};

QMap<QString, QByteArray> makeData(const QString &root)
{
    writeFile(root + "/tarvello.sqlite", archivetest::text(3000));
    // 36000 bytes of noise take about 35 blocks of 1 KiB, more than the roughly fifteen that fit
    // on each disk.
    writeFile(root + "/GRANDE.BIN", archivetest::noise(36000, 7)); // more than two disks
    writeFile(root + "/SUB/NOTE.TXT", "note");
    // The empty folder must come back on restore as well.
    QDir().mkpath(root + "/VUOTA");
    return snapshot(root);
}

void configure(TCustomExtractor &component, Disks &disks)
{
    component.setDialogs(&disks.dialogs);
    component.setDiskProbe(&disks.drive);
    // Italian is required because every expected prompt below is compared in that language.
    component.setLanguage(TLanguage::lgItalian);
}

void writeBackup(TArchiver &a, Disks &disks, const QString &data)
{
    configure(a, disks);
    a.setBlockSize(1024);
    a.setMinFreeSpace(4096);
    a.setFileName(disks.archiveName());
    a.open();
    a.addDirectory(data);
    a.close();
}

} // namespace

TEST(RemovableDiskTest, ABackupSpansThreeDisksAndTheReaderAsksForEachInTurn)
{
    Disks disks;
    const auto data = makeData(disks.dir.file("dati"));
    // Three prompts are expected: disks 2 and 3 for new segments, then disk 1 for the totals.
    disks.answerPrompts(3); // disks 2 and 3, then disk 1 again for the archive's totals
    TArchiver a;
    writeBackup(a, disks, disks.dir.file("dati"));
    EXPECT_EQ(disks.dialogs.texts(Kind::Input),
              QStringList({disks.newDisk(2), disks.newDisk(3), disks.disk(1)}));
    // Zero beeps means no prompt had to be asked a second time.
    EXPECT_EQ(disks.dialogs.beeps, 0); // no prompt was asked again
    EXPECT_EQ(disks.drive.files(1), QStringList({"copie/Backup.mmm"}));
    EXPECT_EQ(disks.drive.files(2), QStringList({"copie/Backup-002.mmm"}));
    EXPECT_EQ(disks.drive.files(3), QStringList({"copie/Backup-003.mmm"}));
    // peakBytes is the most each disk held during the run; it must never exceed kCapacity.
    for (int d = 1; d <= 3; ++d)
        EXPECT_LE(disks.drive.peakBytes(d), kCapacity) << d;
    // The writer goes back to disk 1 for the totals and leaves it in the drive.
    EXPECT_EQ(disks.drive.currentDisk(), 1);

    // The writer's prompts are cleared, so only the reader's are checked. Disk 1 is already in, so
    // the reader needs answers only for disks 2 and 3.
    disks.dialogs.asked.clear();
    disks.answerPrompts(2);
    TExtractor x;
    configure(x, disks);
    x.setFileName(disks.archiveName());
    x.setExtractPath(disks.dir.file("ripristino"));
    x.open();
    x.extractFiles();
    x.close();
    EXPECT_EQ(disks.dialogs.texts(Kind::Input), QStringList({disks.disk(2), disks.disk(3)}));
    EXPECT_EQ(snapshot(disks.dir.file("ripristino")), data);
}

TEST(RemovableDiskTest, WithoutUpdatedTotalsTheReaderAsksForTheLastDiskFirst)
{
    Disks disks;
    const auto data = makeData(disks.dir.file("dati"));
    disks.answerPrompts(2);
    TArchiver a;
    // oDoNotUpdateFirstSegment skips the return to disk 1. Two answers therefore suffice, and disk
    // 3 is still in the drive afterwards.
    a.setOptions(TOptions(kDefaultOptions) + oDoNotUpdateFirstSegment);
    writeBackup(a, disks, disks.dir.file("dati"));
    EXPECT_EQ(disks.drive.currentDisk(), 3);

    // Disk 1 is put back by hand, so the reader opens the first segment.
    disks.drive.insertDisk(1);
    disks.dialogs.asked.clear();
    disks.dialogs.beforeInputAnswer = [&](const QString &prompt) {
        // The last-segment prompt carries no '#' number, so this branch inserts disk 3 for it;
        // every other prompt names its disk.
        if (prompt.contains(QStringLiteral("ultimo segmento")))
            disks.drive.insertDisk(3);
        else
            disks.insertNamedDisk(prompt);
    };
    disks.answerPrompts(4);
    TExtractor x;
    configure(x, disks);
    x.setFileName(disks.archiveName());
    x.setExtractPath(disks.dir.file("ripristino"));
    x.open();
    x.extractFiles();
    x.close();
    // With no totals on disk 1, the reader first asks for the last segment, then goes through
    // disks 1, 2 and 3 in order.
    EXPECT_EQ(disks.dialogs.texts(Kind::Input),
              QStringList({QStringLiteral("Inserire il disco contenente l'ultimo segmento nell'unità %1")
                               .arg(disks.drive.drive()),
                           disks.disk(1), disks.disk(2), disks.disk(3)}));
    EXPECT_EQ(snapshot(disks.dir.file("ripristino")), data);
}

TEST(RemovableDiskTest, TheDiskJustFilledIsNotTakenForTheNext)
{
    // The disk is known by its serial, or without one by the segment on it.
    for (const bool serials : {true, false}) {
        // SCOPED_TRACE labels any failure with the serials setting of the current pass.
        SCOPED_TRACE(serials);
        Disks disks;
        disks.drive.setSerials(serials);
        const auto data = makeData(disks.dir.file("dati"));
        int answered = 0;
        disks.dialogs.beforeInputAnswer = [&](const QString &prompt) {
            // The first answer is given with disk 1 still in the drive. The writer must not accept
            // it as disk 2, so it asks again and beeps.
            if (answered++ > 0) // the first answer leaves disk 1 in the drive
                disks.insertNamedDisk(prompt);
        };
        disks.answerPrompts(4);
        TArchiver a;
        writeBackup(a, disks, disks.dir.file("dati"));
        EXPECT_EQ(disks.dialogs.texts(Kind::Input),
                  QStringList({disks.newDisk(2), disks.newDisk(2), disks.newDisk(3), disks.disk(1)}));
        EXPECT_EQ(disks.dialogs.beeps, 1); // the prompt asked again for disk 2 comes with a sound
        EXPECT_EQ(disks.drive.files(1), QStringList({"copie/Backup.mmm"}));
        EXPECT_EQ(disks.drive.files(2), QStringList({"copie/Backup-002.mmm"}));
    }
}

TEST(RemovableDiskTest, ANewDiskHoldingFilesIsEmptiedOnlyWhenTheUserSaysSo)
{
    struct Case {
        int answer;
        bool aborts;
        bool oldFileStays;
    } cases[] = {
        {mrYes, false, false},
        {mrNo, false, true},    // untouched; there is room beside the old file
        {mrCancel, true, true}, // the run stops
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        Disks disks;
        makeData(disks.dir.file("dati"));
        // A stray file is put on disk 2 before the run, and disk 1 goes back in so the backup
        // starts there.
        disks.drive.insertDisk(2);
        writeFile(disks.drive.drive() + "/VECCHIO.TXT", "vecchio");
        disks.drive.insertDisk(1);
        disks.answerPrompts(3);
        // The one message answer replies to the question whether to erase the files found on disk
        // 2.
        disks.dialogs.messageAnswers = {c.answer};
        TArchiver a;
        if (c.aborts) {
            EXPECT_THROW(writeBackup(a, disks, disks.dir.file("dati")), EAbort);
        } else {
            writeBackup(a, disks, disks.dir.file("dati"));
            // With Yes or No the backup completes, and disk 2 holds the second segment.
            EXPECT_TRUE(disks.drive.files(2).contains("copie/Backup-002.mmm"));
        }
        EXPECT_EQ(disks.dialogs.texts(Kind::Message),
                  QStringList({QStringLiteral("L'unità %1 contiene dei file. Vuoi cancellarli ?")
                                   .arg(disks.drive.drive())}));
        // Only Yes erases the old file. No keeps it beside the segment, and Cancel stops the run
        // before anything is erased.
        EXPECT_EQ(disks.drive.files(2).contains("VECCHIO.TXT"), c.oldFileStays);
    }
}

TEST(RemovableDiskTest, AFullDiskIsReportedAndAnotherAskedFor)
{
    Disks disks;
    const auto data = makeData(disks.dir.file("dati"));
    disks.drive.insertDisk(2);
    // Disk 2 gets kCapacity - 65536 = 16384 bytes of noise, which leaves no room beyond the 64 KiB
    // the writer keeps free.
    writeFile(disks.drive.drive() + "/PIENO.BIN", archivetest::noise(int(kCapacity - 65536), 3));
    disks.drive.insertDisk(1);
    // Disk 2 is full and kept: OK to the warning, then disk 4 takes its place.
    int answered = 0;
    disks.dialogs.beforeInputAnswer = [&](const QString &prompt) {
        ++answered;
        if (answered == 2)
            disks.drive.insertDisk(4);
        else if (answered == 3)
            disks.drive.insertDisk(3);
        else
            disks.insertNamedDisk(prompt);
    };
    disks.answerPrompts(4);
    // mrNo keeps PIENO.BIN on disk 2, and mrOk dismisses the warning that the disk has too little
    // space.
    disks.dialogs.messageAnswers = {mrNo, mrOk};
    TArchiver a;
    writeBackup(a, disks, disks.dir.file("dati"));
    const QString drive = disks.drive.drive();
    EXPECT_EQ(disks.dialogs.texts(Kind::Message),
              QStringList({QStringLiteral("L'unità %1 contiene dei file. Vuoi cancellarli ?").arg(drive),
                           QStringLiteral("Spazio insufficiente sull'unità %1").arg(drive)}));
    EXPECT_EQ(disks.drive.files(2), QStringList({"PIENO.BIN"}));
    EXPECT_EQ(disks.drive.files(4), QStringList({"copie/Backup-002.mmm"}));

    disks.dialogs.asked.clear();
    disks.dialogs.beforeInputAnswer = [&](const QString &prompt) {
        // When reading, the prompt for segment #2 gets disk 4 and any other gets disk 3; disk 1 is
        // already in the drive.
        disks.drive.insertDisk(prompt.contains(u"#2") ? 4 : 3);
    };
    disks.answerPrompts(2);
    TExtractor x;
    configure(x, disks);
    x.setFileName(disks.archiveName());
    x.setExtractPath(disks.dir.file("ripristino"));
    x.open();
    x.extractFiles();
    x.close();
    EXPECT_EQ(snapshot(disks.dir.file("ripristino")), data);
}

TEST(RemovableDiskTest, DevicesAndMountsThatCountAsRemovable)
{
    // A memory stick (removable flag), a USB hard disk (no flag, plugged) and
    // an internal disk, each with a partition, laid out as sysfs does.
    testsupport::TempDir dir;
    const QString sys = dir.file("sys");
    const struct {
        const char *disk;
        const char *bus;
        const char *flag;
    } disks[] = {
        {"sdb", "pci0000:00/usb1/1-1/host6/block", "1\n"},
        {"sdc", "pci0000:00/usb2/2-1/host7/block", "0\n"},
        {"sda", "pci0000:00/ata1/host0/block", "0\n"},
    };
    QDir().mkpath(sys + "/class/block");
    for (const auto &d : disks) {
        const QString disk = QString::fromLatin1(d.disk);
        const QString folder = sys + "/devices/" + QString::fromLatin1(d.bus) + u'/' + disk;
        // The removable file holds "1\n" or "0\n", the text a sysfs attribute file carries.
        writeFile(folder + "/removable", d.flag);
        QDir().mkpath(folder + u'/' + disk + u'1');
        ASSERT_TRUE(QFile::link(folder, sys + "/class/block/" + disk));
        ASSERT_TRUE(QFile::link(folder + u'/' + disk + u'1', sys + "/class/block/" + disk + u'1'));
    }
    const struct {
        const char *device;
        bool removable;
        bool plugged;
    } devices[] = {
        {"sdb", true, true},    {"sdb1", true, true},      {"/dev/sdb1", true, true}, {"sdc1", false, true},
        {"sda", false, false},  {"sda1", false, false},    {"nvme0n1", false, false}, {"", false, false},
        {"../sdb", false, false}, {"..", false, false},
    };
    for (const auto &c : devices) {
        EXPECT_EQ(SystemDiskProbe::isRemovableDevice(QString::fromLatin1(c.device), sys), c.removable) << c.device;
        EXPECT_EQ(SystemDiskProbe::isPluggedDevice(QString::fromLatin1(c.device), sys), c.plugged) << c.device;
    }

    const struct {
        const char *root;
        bool media;
    } mounts[] = {
        {"/media/mario/CHIAVETTA", true}, {"/run/media/mario/CHIAVETTA", true}, {"/media", false},
        {"/mnt/usb", false}, {"/home/media/x", false},
    };
    for (const auto &c : mounts)
        EXPECT_EQ(SystemDiskProbe::isMediaMount(QString::fromLatin1(c.root)), c.media) << c.root;

    // The machine's own folders here are on fixed disks.
    EXPECT_EQ(IDiskProbe::system().removableDrive(dir.path()), QString());
}
