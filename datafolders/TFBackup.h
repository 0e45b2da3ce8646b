#pragma once

#include "datafolders/ArchiveProgressForm.h"
#include "datafolders/DataFolderHost.h"

namespace datafolders {

// The progress window of a data folder's backup and restore ("Backup o
// Restore"), with the archiver that does them in the main program's process.
class TFBackup : public ArchiveProgressForm {
    Q_OBJECT
public:
    TFBackup(DataFolderHost &host, archive::IArchiveDialogs *dialogs, QWidget *parent = nullptr);

    // Backs a data folder up into an archive (the folder's files appended to
    // an archive that exists), or restores it from one: "BACKUP" (trimmed,
    // any case) backs up, anything else restores. True when it completed.
    bool BackupOrRestore(const QString &dataFolder, const QString &archiveFile, const QString &operation);

private:
    bool isCurrent(const QString &dataFolder) const;
    DataFolderHost &m_host;
};

} // namespace datafolders
