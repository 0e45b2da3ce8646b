#pragma once

#include <QString>
#include <QMap>
#include <QStringList>

namespace archive {

// What the engine asks of the disks that archives go to: whether a place is
// on a removable disk (a spanned archive then asks for one disk per segment),
// whether a disk is in its drive, which disk it is, and the free room.
//
// A "drive" here is the folder where a removable disk is mounted; a new disk
// may be mounted at another folder, so the prompts take the folder back.
class IDiskProbe {
public:
    virtual ~IDiskProbe() = default;

    // The mount folder of the removable disk holding the path (or its nearest
    // existing parent); empty when the path lies on a fixed disk.
    virtual QString removableDrive(const QString &path) = 0;
    // Whether a readable disk is mounted at the drive.
    virtual bool diskInDrive(const QString &drive) = 0;
    // The identity of the disk at the drive (its file system's id); empty
    // when the disk has none.
    virtual QString volumeSerial(const QString &drive) = 0;
    // Free bytes for the caller on the disk holding the path; -1 when unknown.
    virtual qint64 freeSpace(const QString &path) = 0;
    // The drives of the removable disks mounted now.
    virtual QStringList removableDrives() = 0;

    // The probe of this machine's disks.
    static IDiskProbe &system();
};

// Linux: mounts through QStorageInfo; a disk is removable when its block
// device carries the removable flag (/sys/block/<dev>/removable), or when it
// hangs on a plug-in bus (USB, memory cards) and the desktop mounted it below
// /media or /run/media. An internal disk mounted there is not removable: a new
// segment would otherwise offer to empty it. The identity is the file
// system's UUID (/dev/disk/by-uuid).
class SystemDiskProbe : public IDiskProbe {
public:
    QString removableDrive(const QString &path) override;
    bool diskInDrive(const QString &drive) override;
    QString volumeSerial(const QString &drive) override;
    qint64 freeSpace(const QString &path) override;
    QStringList removableDrives() override;

    // Whether a block device ("sdb1", "/dev/sdb1") is removable, read from the
    // sysfs tree given (for a partition, the flag of its disk).
    static bool isRemovableDevice(const QString &device, const QString &sysfsRoot = QStringLiteral("/sys"));
    // Whether a block device hangs on a plug-in bus (USB, MMC, FireWire).
    static bool isPluggedDevice(const QString &device, const QString &sysfsRoot = QStringLiteral("/sys"));
    // Whether a mount folder is one where the desktop mounts plugged disks.
    static bool isMediaMount(const QString &rootPath);
};

// A folder that stands for the drive of a removable disk, for tests and
// trials: disks are numbered, the one in the drive has its files in the
// folder, the others wait on a shelf folder; each disk holds at most
// `capacity` bytes. Every other path is left to the system probe.
class SimulatedRemovableDrive : public IDiskProbe {
public:
    SimulatedRemovableDrive(QString driveFolder, QString shelfFolder, qint64 capacity);

    QString drive() const { return m_drive; }
    qint64 capacity() const { return m_capacity; }
    // Puts disk n in the drive, taking out the one there; a disk never seen
    // before is blank.
    void insertDisk(int number);
    void eject();
    int currentDisk() const { return m_current; }
    // The bytes a disk holds now, and the most it ever held while in the drive.
    qint64 usedBytes(int number) const;
    qint64 peakBytes(int number) const;
    // The files on a disk, relative to its root.
    QStringList files(int number) const;
    // Without serials the disks tell themselves apart only by their files.
    void setSerials(bool on) { m_serials = on; }

    QString removableDrive(const QString &path) override;
    bool diskInDrive(const QString &drive) override;
    QString volumeSerial(const QString &drive) override;
    qint64 freeSpace(const QString &path) override;
    QStringList removableDrives() override;

private:
    QString shelfOf(int number) const;
    QString folderOf(int number) const;
    bool onDrive(const QString &path) const;
    void notePeak();

    QString m_drive;
    QString m_shelf;
    qint64 m_capacity;
    int m_current = 0;
    bool m_serials = true;
    QMap<int, qint64> m_peak;
};

} // namespace archive
