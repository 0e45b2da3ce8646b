#pragma once

#include "archive/TCustomArchiver.h"
#include "archive/TCustomExtractor.h"

#include <QStringList>

namespace backup {

// Backups and restores of a whole data folder, shared by MarbenoBackup and
// the main program.
class DataFolderArchive {
public:
    // Whether a file of the data folder belongs to the database engine's work
    // and is never archived: the rollback journal and the other side files of
    // the database, and the record-lock file.
    static bool isWorkFile(const QString &bareName);

    // Adds a data folder to an open archive: every file below it except the
    // work files and the given stored names, each stored relative to the
    // folder; the folder's database is never read while others may write it:
    // a consistent copy is taken first and stored under the database's own
    // name. A folder that does not exist raises EArchiver.
    // Returns false when a file vanished while it was being added.
    static bool addDataFolder(archive::TCustomArchiver &archiver, const QString &dataFolder,
                              const QStringList &excludedStoredNames = {});

    enum class RestoreResult { Done, InUse, NothingRestored };
    // Restores an archive into a data folder without touching the folder
    // until the whole archive has been read: the files are extracted into a
    // staging folder beside it (RestoreAction still asks about the folder's
    // own files), and moved into the folder only when no program has it open,
    // while the folder is held against programs that would open it. A failed
    // or stopped extraction leaves the folder as it was (the error passes
    // on); a folder in use is reported through the extractor's dialogs and
    // left as it was (InUse). When the user kept every file the archive
    // holds (answered No to each overwrite question), nothing is moved
    // (NothingRestored). The data folder is created when missing.
    static RestoreResult restoreDataFolder(archive::TCustomExtractor &extractor, const QString &archiveName,
                                           const QString &dataFolder);

    // The warning shown when the data folder is open in a program.
    static QString inUseMessage(const QString &dataFolder);
    // The line added to the message of a restore that failed before the
    // folder was touched.
    static QString unchangedMessage(const QString &dataFolder);
    // What a restore that stopped, or that restored no file, says.
    static QString abortedMessage();
    static QString nothingRestoredMessage(const QString &dataFolder);

    // Moves every file and folder below `from` into the same place below
    // `to`, replacing files there; false at the first that cannot be moved.
    static bool moveTree(const QString &from, const QString &to);
};

} // namespace backup
