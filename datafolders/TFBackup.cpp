#include "datafolders/TFBackup.h"

#include "backup/Backup.h"
#include "backup/DataFolderArchive.h"
#include "platform/UserInteraction.h"

#include <QDir>
#include <QFileInfo>

namespace datafolders {

using namespace archive;

TFBackup::TFBackup(DataFolderHost &host, IArchiveDialogs *dialogs, QWidget *parent)
    : ArchiveProgressForm(QStringLiteral("Backup o Restore"), dialogs, parent), m_host(host)
{
    setObjectName(QStringLiteral("FBackup"));
    Archiver1.setLanguage(TLanguage::lgItalian);
    // Nothing of the application goes into the header's user data.
    Archiver1.onWriteUserData = [](TUserData &) {};
    warn = [this](const QString &text) {
        if (m_host.ui)
            m_host.ui->showWarning(text);
    };
}

bool TFBackup::isCurrent(const QString &dataFolder) const
{
    if (!m_host.dataFolder)
        return false;
    return QDir::cleanPath(QDir(dataFolder).absolutePath()) ==
           QDir::cleanPath(QDir(m_host.dataFolder()).absolutePath());
}

bool TFBackup::BackupOrRestore(const QString &dataFolder, const QString &archiveFile, const QString &operation)
{
    const bool backup = operation.trimmed().toUpper() == u"BACKUP";
    if (!backup && !QFileInfo::exists(archiveFile)) {
        Archiver1.dialogs().messageDlg(QStringLiteral("Archivio %1 non esiste !").arg(archiveFile),
                                       TMsgDlgType::mtError, mbOK);
        return false;
    }
    const bool current = isCurrent(dataFolder);
    // Before the archive opens: the window, and the tables closed.
    beginWork();
    struct End {
        TFBackup &form;
        ~End() { form.endWork(); }
    } end{*this};
    if (m_host.closeTables)
        m_host.closeTables();
    if (!backup && current && m_host.releaseDataFolder)
        m_host.releaseDataFolder();
    bool done = false;
    QString ended; // what a run that did not complete says in the window
    try {
        if (backup) {
            Archiver1.setFileName(archiveFile);
            try {
                Archiver1.open();
                backup::DataFolderArchive::addDataFolder(Archiver1, dataFolder);
            } catch (...) {
                // A run that stopped does not ask for the first disk again
                // only to bring its totals up to date.
                const TOptions options = Archiver1.options();
                Archiver1.setOptions(options + oDoNotUpdateFirstSegment);
                Archiver1.close();
                Archiver1.setOptions(options);
                throw;
            }
            Archiver1.close();
            done = true;
        } else {
            const auto result = backup::DataFolderArchive::restoreDataFolder(Archiver1, archiveFile, dataFolder);
            done = result == backup::DataFolderArchive::RestoreResult::Done;
            if (result == backup::DataFolderArchive::RestoreResult::NothingRestored)
                ended = backup::DataFolderArchive::nothingRestoredMessage(dataFolder);
        }
    } catch (const EAbort &) {
        ended = backup ? QStringLiteral("Backup interrotto: il file di backup non è completo.")
                       : backup::DataFolderArchive::abortedMessage();
    } catch (const Exception &e) {
        Archiver1.dialogs().messageDlg(e.message(), TMsgDlgType::mtError, mbOK);
    }
    // After the archive closed: the tables again, the open document locked again.
    if (!backup && current && m_host.reopenDataFolder)
        m_host.reopenDataFolder();
    if (m_host.openTables)
        m_host.openTables();
    // A completed run says so, once the progress window is gone.
    if (done)
        endWork();
    if (done && m_host.ui)
        m_host.ui->showMessage(backup::CompletedMessage(!backup, backup ? archiveFile : dataFolder));
    if (!ended.isEmpty() && m_host.ui) {
        endWork();
        m_host.ui->showMessage(ended);
    }
    // The folder in use was replaced: the open document may be gone or be
    // another one now. It is closed, and work goes on with a document of the
    // restored folder, as after a change of data folder.
    if (!backup && current && done) {
        if (m_host.closeDocument)
            m_host.closeDocument();
        if (m_host.showWelcome)
            m_host.showWelcome();
    }
    return done;
}

} // namespace datafolders
