/*
 * Implements the disk probes. SystemDiskProbe answers from QStorageInfo mounts, sysfs flags and
 * /dev/disk/by-uuid. SimulatedRemovableDrive answers for its own drive folder and hands every
 * other path to the system probe. The simulated drive keeps the current disk's files in the drive
 * folder and the other disks' files in numbered shelf folders, so inserting and ejecting a disk
 * are just renames; disk number 0 means the drive is empty. The peak size of a disk is sampled
 * when it is inserted, ejected or asked for free space, so peakBytes reflects only those moments
 * plus the current size.
 */
#include "archive/DiskProbe.h"

#include "archive/FileSystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace archive {

namespace {

// The path itself, or its nearest parent that exists.
QString existingPart(const QString &path)
{
    // Climbs one parent at a time. At the root, absolutePath returns the path itself, which ends
    // the loop with an empty result.
    QString probe = QFileInfo(path).absoluteFilePath();
    while (!QFileInfo::exists(probe)) {
        const QString parent = QFileInfo(probe).absolutePath();
        if (parent == probe)
            return {};
        probe = parent;
    }
    return probe;
}

QString cleanFolder(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isBelow(const QString &path, const QString &folder)
{
    const QString p = cleanFolder(path);
    // Appending "/" keeps "/mnt/drive2" from counting as below "/mnt/drive"; the folder must
    // already be cleaned, as m_drive is.
    return p == folder || p.startsWith(folder + u'/');
}

} // namespace

IDiskProbe &IDiskProbe::system()
{
    static SystemDiskProbe probe;
    return probe;
}

// ---------------------------------------------------------------- this machine

bool SystemDiskProbe::isMediaMount(const QString &rootPath)
{
    const QString root = QDir::cleanPath(rootPath);
    return root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/run/media/"));
}

namespace {

// The kernel's name of a block device given as "sdb1" or "/dev/...".
QString blockName(const QString &device)
{
    QString name = device;
    if (name.startsWith(QStringLiteral("/dev/"))) {
        // /dev/disk/by-label/X and the like lead to the device node.
        const QString target = QFileInfo(name).canonicalFilePath();
        if (!target.isEmpty() && QFileInfo(device).isSymLink())
            name = target;
        name = QFileInfo(name).fileName();
    }
    // Rejects names that could leave the sysfs class folder, such as "." or ".." or "a/b".
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..")
        return {};
    return name;
}

} // namespace

bool SystemDiskProbe::isPluggedDevice(const QString &device, const QString &sysfsRoot)
{
    const QString name = blockName(device);
    if (name.isEmpty())
        return false;
    // The class entry is a link into the device tree. Its resolved path names the buses the device
    // hangs on, and a substring test such as "/usb" finds them.
    const QString real = QFileInfo(sysfsRoot + QStringLiteral("/class/block/") + name).canonicalFilePath();
    for (const char *bus : {"/usb", "/mmc", "/firewire", "/memstick"})
        if (real.contains(QLatin1String(bus)))
            return true;
    return false;
}

bool SystemDiskProbe::isRemovableDevice(const QString &device, const QString &sysfsRoot)
{
    const QString name = blockName(device);
    if (name.isEmpty())
        return false;
    // The lambda returns 1 when the flag reads "1", 0 for any other content, and -1 when the file
    // cannot be opened.
    const auto flagOf = [](const QString &folder) {
        QFile flag(folder + QStringLiteral("/removable"));
        if (!flag.open(QIODevice::ReadOnly))
            return -1;
        return flag.readAll().trimmed() == "1" ? 1 : 0;
    };
    const QString entry = sysfsRoot + QStringLiteral("/class/block/") + name;
    int flag = flagOf(entry);
    if (flag < 0) {
        // A partition: its disk is the folder above it in the device tree.
        const QString real = QFileInfo(entry).canonicalFilePath();
        if (!real.isEmpty())
            flag = flagOf(QFileInfo(real).absolutePath());
    }
    // Last resort: the /sys/block/<name> entry.
    if (flag < 0)
        flag = flagOf(sysfsRoot + QStringLiteral("/block/") + name);
    return flag == 1;
}

QString SystemDiskProbe::removableDrive(const QString &path)
{
    const QString existing = existingPart(path);
    if (existing.isEmpty())
        return {};
    const QStorageInfo info(existing);
    if (!info.isValid() || !info.isReady())
        return {};
    const QString root = info.rootPath();
    // The root file system never counts as a removable drive.
    if (root.isEmpty() || root == u"/")
        return {};
    const QString device = QString::fromLocal8Bit(info.device());
    // A device on a plug-in bus counts only when it is mounted under the desktop's media folders.
    if (isRemovableDevice(device) || (isPluggedDevice(device) && isMediaMount(root)))
        return root;
    return {};
}

bool SystemDiskProbe::diskInDrive(const QString &drive)
{
    if (drive.isEmpty() || !QFileInfo(drive).isDir())
        return false;
    const QStorageInfo info(drive);
    // The drive must itself be the mount root, so a plain folder on some other mounted disk
    // reports no disk.
    return info.isValid() && info.isReady() && QDir::cleanPath(info.rootPath()) == QDir::cleanPath(drive) &&
           QFileInfo(drive).isReadable();
}

QString SystemDiskProbe::volumeSerial(const QString &drive)
{
    const QStorageInfo info(drive);
    if (!info.isValid())
        return {};
    // Resolves the device node, so that the by-uuid links can be compared with it after they are
    // resolved too.
    const QString device = QFileInfo(QString::fromLocal8Bit(info.device())).canonicalFilePath();
    if (device.isEmpty())
        return {};
    // Each by-uuid entry links to a device node; the name of the link that resolves to this device
    // is returned as the identity.
    QDirIterator it(QStringLiteral("/dev/disk/by-uuid"), QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().canonicalFilePath() == device)
            return it.fileName();
    }
    return {};
}

qint64 SystemDiskProbe::freeSpace(const QString &path)
{
    return FileSystem::freeSpace(path);
}

QStringList SystemDiskProbe::removableDrives()
{
    QStringList drives;
    for (const QStorageInfo &info : QStorageInfo::mountedVolumes()) {
        if (!info.isValid() || !info.isReady() || info.rootPath() == u"/")
            continue;
        const QString device = QString::fromLocal8Bit(info.device());
        if (isRemovableDevice(device) || (isPluggedDevice(device) && isMediaMount(info.rootPath())))
            drives << info.rootPath();
    }
    return drives;
}

// ---------------------------------------------------------------- simulated drive

SimulatedRemovableDrive::SimulatedRemovableDrive(QString driveFolder, QString shelfFolder, qint64 capacity)
    : m_drive(cleanFolder(driveFolder)), m_shelf(cleanFolder(shelfFolder)), m_capacity(capacity)
{
    // Creates both folders at once, so that listing and renaming work before any disk is inserted.
    QDir().mkpath(m_drive);
    QDir().mkpath(m_shelf);
}

QString SimulatedRemovableDrive::shelfOf(int number) const
{
    return m_shelf + QStringLiteral("/disk%1").arg(number);
}

QString SimulatedRemovableDrive::folderOf(int number) const
{
    // The current disk lives in the drive folder, and every other disk lives on its shelf.
    return number == m_current ? m_drive : shelfOf(number);
}

bool SimulatedRemovableDrive::onDrive(const QString &path) const
{
    return isBelow(path, m_drive);
}

void SimulatedRemovableDrive::notePeak()
{
    // With no disk in the drive (number 0), nothing is recorded.
    if (m_current > 0)
        m_peak[m_current] = qMax(m_peak.value(m_current), usedBytes(m_current));
}

void SimulatedRemovableDrive::insertDisk(int number)
{
    // Ejecting first moves the old disk's entries back to its shelf, which leaves the drive folder
    // empty before the new disk's entries move in. A shelf seen for the first time is created
    // empty, so a new disk is blank.
    eject();
    const QString shelf = shelfOf(number);
    QDir().mkpath(shelf);
    const QDir from(shelf);
    for (const QString &name : from.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QDir().rename(from.filePath(name), QDir(m_drive).filePath(name));
    m_current = number;
    // Records the disk's size at insertion, so its contents count even if nothing is written to it
    // afterwards.
    notePeak();
}

void SimulatedRemovableDrive::eject()
{
    if (m_current <= 0)
        return;
    notePeak();
    const QString shelf = shelfOf(m_current);
    QDir().mkpath(shelf);
    const QDir from(m_drive);
    for (const QString &name : from.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QDir().rename(from.filePath(name), QDir(shelf).filePath(name));
    m_current = 0;
}

qint64 SimulatedRemovableDrive::usedBytes(int number) const
{
    // The "*.*" filter counts every file, recursively.
    return FileSystem::folderSize(folderOf(number), QStringLiteral("*.*"), true);
}

qint64 SimulatedRemovableDrive::peakBytes(int number) const
{
    // For a disk on the shelf, only the recorded peak counts.
    const qint64 now = number == m_current ? usedBytes(number) : 0;
    return qMax(now, m_peak.value(number));
}

QStringList SimulatedRemovableDrive::files(int number) const
{
    QStringList names;
    const QString root = folderOf(number);
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(root).relativeFilePath(it.next());
    names.sort();
    return names;
}

QString SimulatedRemovableDrive::removableDrive(const QString &path)
{
    return onDrive(path) ? m_drive : IDiskProbe::system().removableDrive(path);
}

bool SimulatedRemovableDrive::diskInDrive(const QString &drive)
{
    if (cleanFolder(drive) == m_drive)
        return m_current > 0;
    return IDiskProbe::system().diskInDrive(drive);
}

QString SimulatedRemovableDrive::volumeSerial(const QString &drive)
{
    if (cleanFolder(drive) == m_drive)
        return m_current > 0 && m_serials ? QStringLiteral("DISCO-%1").arg(m_current) : QString();
    return IDiskProbe::system().volumeSerial(drive);
}

qint64 SimulatedRemovableDrive::freeSpace(const QString &path)
{
    if (!onDrive(path))
        return IDiskProbe::system().freeSpace(path);
    // An empty drive offers no room.
    if (m_current <= 0)
        return 0;
    notePeak();
    // Samples the peak before answering. Free room is capacity minus current use, floored at 0: a
    // capacity of 1000 with 1200 bytes used gives 0.
    return qMax<qint64>(0, m_capacity - usedBytes(m_current));
}

QStringList SimulatedRemovableDrive::removableDrives()
{
    return m_current > 0 ? QStringList{m_drive} : QStringList{};
}

} // namespace archive
