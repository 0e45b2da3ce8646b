/*
 * Wraps the file operations the archive engine needs. Dates are converted between QDateTime and a
 * double whose whole part counts days from 30 December 1899 and whose fraction is the time of day.
 * Attribute bits are mapped from and to permissions and dot names. The file also covers sizes,
 * free space, folder clearing and renaming. fileDate and setFileDate use the date conversion to
 * store and restore modification times.
 */
#include "archive/FileSystem.h"

#include "archive/FileMask.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>

#include <sys/statvfs.h>

namespace archive {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
} // namespace

double FileSystem::toDateTime(const QDateTime &local)
{
    const QDateTime t = local.toLocalTime();
    const qint64 days = kEpoch.daysTo(t.date());
    const double fraction = double(t.time().msecsSinceStartOfDay()) / kMsPerDay;
    // For negative day counts the fraction is subtracted: noon on 29 December 1899 gives -1 - 0.5
    // = -1.5, and noon on 31 December 1899 gives 1.5.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime FileSystem::fromDateTime(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 2958465.0) // 31 December 9999
        return {};
    const double days = std::trunc(value);
    // The time comes from the absolute fraction, so -1.5 decodes to day -1 at 12:00. Rounding can
    // reach a whole day, and that day is then carried further away from the epoch.
    qint64 ms = std::llround(std::fabs(value - days) * kMsPerDay);
    qint64 d = qint64(days);
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        d += value >= 0 ? 1 : -1;
    }
    const QDate date = kEpoch.addDays(d);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

double FileSystem::fileDate(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    QDateTime t = info.lastModified().toLocalTime();
    if (!t.isValid())
        return 0;
    const QTime time = t.time();
    // Seconds are cut down to an even number, so 10:15:37 is stored as 10:15:36.
    t.setTime(QTime(time.hour(), time.minute(), time.second() & ~1));
    return toDateTime(t);
}

bool FileSystem::setFileDate(const QString &path, double value)
{
    const QDateTime t = fromDateTime(value);
    if (!t.isValid())
        return false;
    QFile file(path);
    // ExistingOnly ensures that setting a date never creates a file.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    return file.setFileTime(t, QFileDevice::FileModificationTime);
}

qint32 FileSystem::attributes(const QFileInfo &info)
{
    // 0x10 marks a folder and 0x20 anything else; 0x01 is added when the owner cannot write, and
    // 0x02 for a name starting with a dot.
    qint32 attrs = info.isDir() ? 0x10 : 0x20;
    if (!info.permission(QFileDevice::WriteOwner))
        attrs |= 0x01;
    if (info.fileName().startsWith(u'.') && info.fileName() != u"." && info.fileName() != u"..")
        attrs |= 0x02;
    return attrs;
}

void FileSystem::applyAttributes(const QString &path, qint32 attributes)
{
    QFileDevice::Permissions perms = QFile::permissions(path);
    const QFileDevice::Permissions writes =
        QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup |
        QFileDevice::WriteOther;
    // The 0x01 bit removes every write permission; without it only owner and user write are
    // granted back, and group and other keep their current state.
    if (attributes & 0x01)
        perms &= ~writes;
    else
        perms |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    QFile::setPermissions(path, perms);
}

qint64 FileSystem::fileSize(const QString &path)
{
    const QFileInfo info(path);
    // Folders and missing paths count as 0 bytes.
    return info.isFile() ? info.size() : 0;
}

QString FileSystem::tempFolder()
{
    return QDir::tempPath() + u'/';
}

bool FileSystem::forceFolder(const QString &path)
{
    return !path.isEmpty() && QDir().mkpath(path);
}

qint64 FileSystem::folderSize(const QString &folder, const QString &filter, bool recurse)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    recurse ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        it.next();
        if (FileMask::matchesFilter(it.fileName(), filter))
            total += it.fileInfo().size();
    }
    return total;
}

qint64 FileSystem::freeSpace(const QString &path)
{
    QString probe = QFileInfo(path).absoluteFilePath();
    while (!QFileInfo::exists(probe)) {
        const QString parent = QFileInfo(probe).absolutePath();
        // Returns -1 when no part of the path exists.
        if (parent == probe)
            return -1;
        probe = parent;
    }
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(probe).constData(), &fs) != 0)
        return -1;
    // f_bavail counts the blocks free for an unprivileged caller; multiplying by the fragment size
    // gives bytes.
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

bool FileSystem::clearFolder(const QString &folder)
{
    bool ok = true;
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        const QString path = info.absoluteFilePath();
        // A subfolder is first made readable, writable and searchable so its contents can be
        // removed. Symbolic links are deleted as links and not followed. The loop goes on after a
        // failure, and the result is false if any removal failed.
        if (info.isDir() && !info.isSymLink()) {
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadOwner);
            ok = clearFolder(path) && ok;
            ok = dir.rmdir(info.fileName()) && ok;
        } else {
            if (!info.isSymLink())
                QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
            ok = QFile::remove(path) && ok;
        }
    }
    return ok;
}

bool FileSystem::replaceFile(const QString &from, const QString &to)
{
    // std::rename on POSIX replaces an existing target in one step.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace archive
