#include "backup/TfrmMain.h"

#include "archive/ArchivePath.h"
#include "backup/Backup.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace backup {

using namespace archive;

namespace {

const QString kUsage = QStringLiteral(
    "Sintassi MARBENOBACKUP <BACKUP|RESTORE> <cartella dati> <cartella file backup> <nome file> "
    "[<dati da escludere>]");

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

TfrmMain::TfrmMain(const QStringList &arguments, IArchiveDialogs &dialogs, std::FILE *out)
    : Backup(&dialogs), Restore(&dialogs), m_args(arguments), m_dialogs(dialogs), m_out(out)
{
    configure(Backup);
    configure(Restore);
    Backup.setFileName(QStringLiteral("Backup.mmm"));
    Backup.setAddMode(TAddMode::amAdd);
    Backup.setCompressionLevel(TCompressionLevel::clMaximum);
    Backup.setMaxSegmentSize(0);
    Backup.setMinFreeSpace(1048576);
    Backup.setPathStorage(TPathStorage::psRelative);

    Backup.onFileProgress = [this](int p) { BackupFileProgress(p); };
    Backup.onFinishOperation = [this] { BackupFinishOperation(); };
    Backup.onDisplayMessage = [this](const QString &m) { BackupDisplayMessage(m); };
    Backup.onDeleteFile = [this](const TFileEntry &e, bool &a) { BackupDeleteFile(e, a); };
    Restore.onFileProgress = [this](int p) { BackupFileProgress(p); };
    Restore.onFinishOperation = [this] { BackupFinishOperation(); };
    // Files that failed and were skipped make the run incomplete; the error
    // policy itself stays the dialog's.
    auto count = [this](const Exception &, const TFileEntry &, TErrorAction &) { ++m_errors; };
    Backup.onError = count;
    Restore.onError = count;
}

void TfrmMain::print(const QString &line)
{
    if (!m_out)
        return;
    std::fputs((line + u'\n').toLocal8Bit().constData(), m_out);
    std::fflush(m_out);
}

int TfrmMain::run()
{
    const int shown = FormShow();
    if (shown >= 0)
        return shown;
    return Button1Click();
}

int TfrmMain::FormShow()
{
    m_mode = m_args.value(0).toUpper();
    if (m_args.size() < 4 || (m_mode != u"BACKUP" && m_mode != u"RESTORE")) {
        m_dialogs.messageDlg(kUsage, TMsgDlgType::mtInformation, mbOK);
        return Usage;
    }
    const auto data = AliasToPath(m_args.at(1));
    if (!data)
        return UnknownDataFolder;
    lDirData = *data;
    if (m_args.at(2).toUpper() == u"DESKTOP")
        lDirDesktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    else
        lDirDesktop = m_args.at(2);
    lFileBackup = m_args.at(3);
    m_masks = m_args.mid(4);
    print(QStringLiteral("MarbenoBackup"));
    print(QStringLiteral("Cartella dati da salvare: %1").arg(lDirData));
    print(QStringLiteral("Cartella salvataggio: %1").arg(lDirDesktop));
    print(QStringLiteral("File BACKUP: %1").arg(lFileBackup));
    return -1;
}

int TfrmMain::Button1Click()
{
    const QString archiveName = JoinPath(lDirDesktop, lFileBackup);
    int code = Failed;
    try {
        code = m_mode == u"RESTORE" ? runRestore(archiveName) : runBackup(archiveName);
    } catch (const EAbort &) {
        code = Failed;
    } catch (const Exception &e) {
        m_dialogs.messageDlg(e.message(), TMsgDlgType::mtError, mbOK);
        code = Failed;
    }
    if (code == Done && m_errors > 0)
        code = DoneWithSkips;
    return code;
}

void TfrmMain::removeArchiveFiles(const QString &name)
{
    const ArchiveNameParts parts = ArchivePath::parse(name);
    QFile::remove(name);
    for (int k = 2; QFileInfo::exists(ArchivePath::segmentFileName(parts, k)); ++k)
        QFile::remove(ArchivePath::segmentFileName(parts, k));
}

int TfrmMain::runBackup(const QString &archiveName)
{
    if (QFileInfo::exists(archiveName)) {
        if (m_dialogs.messageDlg(QStringLiteral("Vuoi sovrascrivere il file di backup?"),
                                 TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes) {
            m_dialogs.messageDlg(QStringLiteral("Impossibile continuare."),
                                 TMsgDlgType::mtInformation, mbOK);
            return Failed;
        }
    }
    // The new backup is written beside the old one and replaces it only when
    // it is complete: a failed run leaves the old backup as it was.
    m_finalArchive = archiveName;
    m_tempArchive = ArchivePath::folderPart(archiveName) + u'~' + ArchivePath::bareName(archiveName);
    removeArchiveFiles(m_tempArchive);
    // The archive never stores itself, nor the backup it is about to replace,
    // when it lies in the data folder.
    QStringList own;
    const QDir data(lDirData);
    for (const QString &name : {m_finalArchive, m_tempArchive}) {
        const QString relative = data.relativeFilePath(QFileInfo(name).absoluteFilePath());
        if (!relative.startsWith(QStringLiteral("..")))
            own << QString(relative).replace(u'/', u'\\');
    }
    Backup.onAddFile = [own](TFileEntry &entry, bool &accept) {
        accept = !own.contains(entry.fileName());
    };
    Backup.setFileName(m_tempArchive);
    bool complete = false;
    try {
        Backup.open();
        Backup.addDirectory(lDirData);
        Backup.deleteFiles();
        complete = true;
    } catch (...) {
        Backup.close();
        removeArchiveFiles(Backup.fileName());
        removeArchiveFiles(m_tempArchive);
        throw;
    }
    Backup.close();
    if (!complete || !TCustomArchiver::commitArchive(m_tempArchive, m_finalArchive)) {
        removeArchiveFiles(m_tempArchive);
        throw EArchiver(Backup.messages().format(Backup.messages().CouldNotRenameArchive,
                                                 {m_tempArchive, m_finalArchive}));
    }
    print(QStringLiteral("Backup completato: %1").arg(m_finalArchive));
    return Done;
}

int TfrmMain::runRestore(const QString &archiveName)
{
    if (!QFileInfo::exists(archiveName)) {
        m_dialogs.messageDlg(QStringLiteral("Impossibile continuare. File di backup mancante."),
                             TMsgDlgType::mtInformation, mbOK);
        return Failed;
    }
    Restore.setFileName(archiveName);
    Restore.setExtractPath(lDirData);
    try {
        Restore.open();
        Restore.extractFiles();
    } catch (...) {
        Restore.close();
        throw;
    }
    Restore.close();
    print(QStringLiteral("Restore completato: %1").arg(lDirData));
    return Done;
}

void TfrmMain::BackupFileProgress(int percent)
{
    if (abortRequested && abortRequested()) {
        Backup.requestAbort();
        Restore.requestAbort();
    }
    if (percent == ProgressBar1)
        return;
    ProgressBar1 = percent;
    if (m_out && isatty(fileno(m_out))) {
        std::fprintf(m_out, "\r%3d%%", percent);
        std::fflush(m_out);
    }
}

void TfrmMain::BackupDisplayMessage(const QString &msg)
{
    lFile = msg;
    if (m_out && isatty(fileno(m_out)))
        std::fputs("\r", m_out);
    print(msg);
}

void TfrmMain::BackupFinishOperation()
{
    if (m_out && isatty(fileno(m_out))) {
        std::fputs("\r", m_out);
        std::fflush(m_out);
    }
}

void TfrmMain::BackupDeleteFile(const TFileEntry &entry, bool &accept)
{
    for (const QString &mask : m_masks) {
        accept = MatchesFileMask(entry.fileName(), mask);
        if (accept)
            break;
    }
}

} // namespace backup
