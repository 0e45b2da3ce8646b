#pragma once

#include <QDateTime>
#include <QString>

class QFileInfo;

namespace archive {

// The file-system side of the engine on Linux.
//
// Dates: an entry holds a file's last-write time as a local date-time, days
// since 30 December 1899, at the two seconds of a DOS file date. A file's
// modification time is read in local time and cut to the even second below;
// restoring sets the modification time to that local date-time.
//
// Attributes: files get faArchive, folders faDirectory; faReadOnly when the
// owner may not write the file; faHidden when its name begins with a dot.
// Restoring a read-only entry takes every write permission away, any other
// entry gets the owner's write permission; hidden, system and archive bits
// have no Linux counterpart and change nothing.
class FileSystem {
public:
    static double toDateTime(const QDateTime &local);
    // Invalid for a value that is no date (not finite, or beyond year 9999).
    static QDateTime fromDateTime(double value);

    // The last-write time at two-second resolution; 0 when it cannot be read.
    static double fileDate(const QString &path);
    static bool setFileDate(const QString &path, double value);

    static qint32 attributes(const QFileInfo &info);
    static void applyAttributes(const QString &path, qint32 attributes);

    // 0 when the file is missing or unreadable.
    static qint64 fileSize(const QString &path);
    // The temporary folder with its final separator.
    static QString tempFolder();
    // Creates the folder and its missing parents.
    static bool forceFolder(const QString &path);
    // Bytes of the files matching the filter, with subfolders when asked.
    static qint64 folderSize(const QString &folder, const QString &filter, bool recurse);
    // Free bytes for the caller on the file system holding the path (or its
    // nearest existing parent); -1 when unknown.
    static qint64 freeSpace(const QString &path);
    // Deletes everything below a folder (read-only files too), keeping the
    // folder; links are removed, never followed. False when something stayed.
    static bool clearFolder(const QString &folder);
    // Renames a file over another one in one step (the target is replaced).
    static bool replaceFile(const QString &from, const QString &to);
};

} // namespace archive
