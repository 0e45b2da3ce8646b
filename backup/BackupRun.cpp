#include "backup/BackupRun.h"

#include "archive/ArchivePath.h"
#include "backup/Backup.h"
#include "backup/DataFolderArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace backup {

using namespace archive;

namespace {

void configure(TCustomExtractor &component)
{
    component.setBlockSize(65536);
    component.setErrorAction(TErrorAction::eaAsk);
    component.setFilter(QStringLiteral("*.*"));
    component.setLanguage(TLanguage::lgItalian);
    component.setOptions(TOptions{oStoreEmptyFolders, oCompress, oEraseNewDisk, oConfirmFileDeletion,
                                  oRecurseFolders, oRestorePath, oSecureAccess, oShowBusyMessage});
    component.setRestoreAction(TRestoreAction::raAsk);
}

} // namespace

QString BackupRun::usage()
{
    return QStringLiteral("Sintassi MARBENOBACKUP <BACKUP|RESTORE> <cartella dati> <cartella file backup> "
                          "<nome file> [<dati da escludere>]");
}

BackupRun::BackupRun(const QStringList &arguments, IArchiveDialogs &dialogs, AliasResolver aliases)
    : Backup(&dialogs), Restore(&dialogs), m_args(arguments), m_dialogs(dialogs), m_aliases(std::move(aliases))
{
    configure(Backup);
    configure(Restore);
    Backup.setFileName(QStringLiteral("Backup.mmm"));
    Backup.setAddMode(TAddMode::amAdd);
    Backup.setCompressionLevel(TCompressionLevel::clMaximum);
    Backup.setMaxSegmentSize(0);
    Backup.setMinFreeSpace(1048576);
    Backup.setPathStorage(TPathStorage::psRelative);
    const QString stub = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("MarbenoSfx"));
    if (QFileInfo(stub).isExecutable()) {
        sfxGenerator = std::make_unique<TSfxStubGenerator>(stub);
        Backup.setSFXGenerator(sfxGenerator.get());
    }

    Backup.onFileProgress = [this](int p) { onProgress(p); };
    Backup.onFinishOperation = [this] {
        if (finished)
            finished();
    };
    Backup.onDisplayMessage = [this](const QString &m) {
        if (message)
            message(m);
    };
    Backup.onDeleteFile = [this](const TFileEntry &e, bool &a) { BackupDeleteFile(e, a); };
    // The masks leave their entries out as the files are added: removing
    // them afterwards would rebuild the archive, which a spanned archive
    // refuses and which would need every disk again.
    Backup.onAddFile = [this](TFileEntry &e, bool &a) {
        bool masked = false;
        BackupDeleteFile(e, masked);
        a = !masked;
    };
    Restore.onFileProgress = [this](int p) { onProgress(p); };
    Restore.onFinishOperation = [this] {
        if (finished)
            finished();
    };
    // Files that failed and were skipped make the run incomplete; the error
    // policy itself stays the dialog's.
    auto count = [this](const Exception &, const TFileEntry &, TErrorAction &) { ++m_errors; };
    Backup.onError = count;
    Restore.onError = count;
}

void BackupRun::setDiskProbe(IDiskProbe *probe)
{
    Backup.setDiskProbe(probe);
    Restore.setDiskProbe(probe);
}

QString BackupRun::archiveName() const
{
    return JoinPath(m_archiveFolder, m_archiveFile);
}

int BackupRun::prepare()
{
    m_mode = m_args.value(0).toUpper();
    if (m_args.size() < 4 || (m_mode != u"BACKUP" && m_mode != u"RESTORE")) {
        m_dialogs.messageDlg(usage(), TMsgDlgType::mtInformation, mbOK);
        return Done;
    }
    const QString data = m_args.at(1);
    if (data.contains(u'/') || data.contains(u'\\'))
        m_dataFolder = data;
    else
        m_dataFolder = m_aliases ? m_aliases(data) : QString();
    if (m_dataFolder.isEmpty())
        return UnknownDataFolder;
    if (m_args.at(2).toUpper() == u"DESKTOP")
        m_archiveFolder = DesktopFolder();
    else
        m_archiveFolder = m_args.at(2);
    m_archiveFile = m_args.at(3);
    m_masks = m_args.mid(4);
    return -1;
}

int BackupRun::execute()
{
    m_errors = 0;
    m_nothingRestored = false;
    int code = Failed;
    try {
        code = isRestore() ? runRestore() : runBackup();
    } catch (const EAbort &) {
        // Stopped by the user: no box, but the status line says what is left.
        if (message) {
            if (isRestore())
                message(DataFolderArchive::abortedMessage());
            else if (!Backup.removableDrive().isEmpty())
                message(QStringLiteral("Backup interrotto: i dischi già scritti non contengono un backup "
                                       "utilizzabile."));
            else
                message(QStringLiteral("Backup interrotto: il backup precedente non è stato modificato."));
        }
        code = Failed;
    } catch (const Exception &e) {
        m_dialogs.messageDlg(e.message(), TMsgDlgType::mtError, mbOK);
        code = Failed;
    }
    if (code == Done && m_errors > 0)
        code = DoneWithSkips;
    return code;
}

QString BackupRun::endMessage(int code) const
{
    if (code == DoneWithSkips) {
        // "Ripristino incompleto: 2 file non sono stati ripristinati."
        const bool one = m_errors == 1;
        return QStringLiteral("%1 incompleto: %2 file non %3 %4%5.")
            .arg(isRestore() ? QStringLiteral("Ripristino") : QStringLiteral("Backup"))
            .arg(m_errors)
            .arg(one ? QStringLiteral("è stato") : QStringLiteral("sono stati"))
            .arg(isRestore() ? QStringLiteral("ripristinat") : QStringLiteral("salvat"))
            .arg(one ? QStringLiteral("o") : QStringLiteral("i"));
    }
    if (code == Done)
        return CompletedMessage(isRestore(), isRestore() ? m_dataFolder : archiveName());
    if (m_nothingRestored)
        return DataFolderArchive::nothingRestoredMessage(m_dataFolder);
    return QString();
}

void BackupRun::removeArchiveFiles(const QString &name)
{
    const ArchiveNameParts parts = ArchivePath::parse(name);
    QFile::remove(name);
    for (int k = 2; QFileInfo::exists(ArchivePath::segmentFileName(parts, k)); ++k)
        QFile::remove(ArchivePath::segmentFileName(parts, k));
}

void BackupRun::dropIncompleteArchive()
{
    const QString current = Backup.fileName();
    Backup.setOptions(Backup.options() + oDoNotUpdateFirstSegment);
    Backup.close();
    // The segment being written carries the last-segment mark: without it no
    // file of the run can pass for a complete archive.
    QFile::remove(current);
}

int BackupRun::runBackup()
{
    const QString finalArchive = archiveName();
    if (QFileInfo::exists(finalArchive)) {
        if (m_dialogs.messageDlg(QStringLiteral("Vuoi sovrascrivere il file di backup?"),
                                 TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes) {
            m_dialogs.messageDlg(QStringLiteral("Impossibile continuare."), TMsgDlgType::mtInformation, mbOK);
            return Failed;
        }
    }
    if (!QFileInfo(m_dataFolder).isDir())
        throw EArchiver(QStringLiteral("La cartella dati %1 non esiste.").arg(m_dataFolder));
    if (!Backup.diskProbe().removableDrive(finalArchive).isEmpty())
        return runBackupOnRemovableDisks();
    // The new backup is written beside the old one and replaces it only when
    // it is complete: a failed run leaves the old backup as it was.
    const QString tempArchive = ArchivePath::folderPart(finalArchive) + u'~' + ArchivePath::bareName(finalArchive);
    removeArchiveFiles(tempArchive);
    // The archive never stores itself, nor the backup it is about to replace,
    // when it lies in the data folder.
    QStringList own;
    const QDir data(m_dataFolder);
    for (const QString &name : {finalArchive, tempArchive}) {
        const QString relative = data.relativeFilePath(QFileInfo(name).absoluteFilePath());
        if (!relative.startsWith(QStringLiteral("..")))
            own << QString(relative).replace(u'/', u'\\');
    }
    Backup.setFileName(tempArchive);
    try {
        Backup.open();
        DataFolderArchive::addDataFolder(Backup, m_dataFolder, own);
    } catch (...) {
        dropIncompleteArchive();
        removeArchiveFiles(tempArchive);
        throw;
    }
    Backup.close();
    if (!TCustomArchiver::commitArchive(tempArchive, finalArchive)) {
        removeArchiveFiles(tempArchive);
        throw EArchiver(Backup.messages().format(Backup.messages().CouldNotRenameArchive,
                                                 {tempArchive, finalArchive}));
    }
    return Done;
}

int BackupRun::runBackupOnRemovableDisks()
{
    // Each disk takes one segment under its own name (a rename at the end
    // would need every disk again), so the old backup on the disk goes first.
    const QString finalArchive = archiveName();
    removeArchiveFiles(finalArchive);
    Backup.setFileName(finalArchive);
    try {
        Backup.open();
        DataFolderArchive::addDataFolder(Backup, m_dataFolder);
    } catch (...) {
        dropIncompleteArchive();
        throw;
    }
    // Closing brings the archive's totals into the first segment: the first
    // disk is asked for again.
    Backup.close();
    return Done;
}

int BackupRun::runRestore()
{
    const QString name = archiveName();
    if (!QFileInfo::exists(name)) {
        m_dialogs.messageDlg(QStringLiteral("Impossibile continuare. File di backup mancante."),
                             TMsgDlgType::mtInformation, mbOK);
        return Failed;
    }
    const auto result = DataFolderArchive::restoreDataFolder(Restore, name, m_dataFolder);
    // Every file kept: the run replaced nothing, which is said at its end.
    m_nothingRestored = result == DataFolderArchive::RestoreResult::NothingRestored;
    return result == DataFolderArchive::RestoreResult::Done ? Done : Failed;
}

void BackupRun::onProgress(int percent)
{
    if (abortRequested && abortRequested()) {
        Backup.requestAbort();
        Restore.requestAbort();
    }
    if (progress)
        progress(percent);
}

void BackupRun::BackupDeleteFile(const TFileEntry &entry, bool &accept)
{
    for (const QString &mask : m_masks) {
        accept = MatchesFileMask(entry.fileName(), mask);
        if (accept)
            break;
    }
}

} // namespace backup
