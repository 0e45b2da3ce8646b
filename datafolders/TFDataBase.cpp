/*
 * Dialog over the list of data-folder entries kept in m_list, a DataBase.ini file in the dirPrgLoc
 * folder. From it the user can switch to an entry or add, change or remove one. It can also back
 * up or restore an entry's folder through the shared TFBackup, replace a folder's database with
 * empty tables, or run the suite's external backup program. Every host action is an optional
 * DataFolderHost callback, and the code checks each one before calling it. The list is filled on
 * the first show. Each row holds the entry's key in Qt::UserRole and a current flag in
 * Qt::UserRole + 1. runConfig and runProgram can replace the modal dialog and the process run.
 */
#include "datafolders/TFDataBase.h"

#include "backup/Backup.h"
#include "core/ProgramFolders.h"
#include "core/Util.h"
#include "datafolders/TFBackup.h"
#include "datafolders/TFConfig.h"
#include "datafolders/TLDSDirTree.h"
#include "engine/DataFolderUse.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "platform/UserInteraction.h"
#include "schema/Schema.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace datafolders {

namespace {

QString clean(const QString &folder)
{
    // An empty folder stays empty instead of resolving to the working directory, so it never
    // matches a real folder; otherwise "a/../b" and "b" compare equal.
    return folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace

// Without dirPrgLoc the list file is joined to an empty folder.
TFDataBase::TFDataBase(DataFolderHost &host, TFBackup &backup, QWidget *parent)
    : QDialog(parent), m_host(host), m_backup(backup),
      m_list(core::JoinPath(host.dirPrgLoc ? host.dirPrgLoc() : QString(), QStringLiteral("DataBase.ini")))
{
    setObjectName(QStringLiteral("FDataBase"));
    setWindowTitle(QStringLiteral("Database"));
    auto *layout = new QVBoxLayout(this);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("Database"), QStringLiteral("DirDBase"), QStringLiteral("DirTmp")});
    ListView1->setColumnWidth(0, 180);
    ListView1->setColumnWidth(1, 260);
    ListView1->setMinimumWidth(640);
    layout->addWidget(ListView1);
    auto *grid = new QGridLayout;
    QStyle *s = style();
    // No button is auto-default, so Enter does not trigger whichever button has focus.
    const auto button = [&](const char *name, const QString &text, QStyle::StandardPixmap icon, int row, int col) {
        auto *b = new QPushButton(s->standardIcon(icon), text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        grid->addWidget(b, row, col);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("OK"), QStyle::SP_DialogOkButton, 0, 0);
    BitBtn2 = button("BitBtn2", QStringLiteral("Annulla"), QStyle::SP_DialogCancelButton, 1, 0);
    BitBtn3 = button("BitBtn3", QStringLiteral("A&ggiungi"), QStyle::SP_FileDialogNewFolder, 0, 1);
    BitBtn4 = button("BitBtn4", QStringLiteral("&Modifica"), QStyle::SP_FileDialogDetailedView, 1, 1);
    BitBtn9 = button("BitBtn9", QStringLiteral("&Elimina"), QStyle::SP_TrashIcon, 2, 1);
    BitBtn5 = button("BitBtn5", QStringLiteral("&Backup"), QStyle::SP_DriveHDIcon, 0, 2);
    BitBtn7 = button("BitBtn7", QStringLiteral("&Restore"), QStyle::SP_BrowserReload, 1, 2);
    BitBtn8 = button("BitBtn8", QStringLiteral("Backup &dati"), QStyle::SP_DesktopIcon, 2, 2);
    BitBtn6 = button("BitBtn6", QStringLiteral("Archivi &vuoti"), QStyle::SP_FileIcon, 0, 3);
    layout->addLayout(grid);
    DT1 = new TLDSDirTree(this);
    // The picker reports through the same user interface as the host.
    DT1->ui = m_host.ui;

    connect(BitBtn1, &QPushButton::clicked, this, &TFDataBase::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TFDataBase::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFDataBase::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFDataBase::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TFDataBase::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &TFDataBase::BitBtn7Click);
    connect(BitBtn8, &QPushButton::clicked, this, &TFDataBase::BitBtn8Click);
    connect(BitBtn9, &QPushButton::clicked, this, &TFDataBase::BitBtn9Click);
    // OK is enabled only while a row is current; FormShow clears the selection, so it starts
    // disabled.
    connect(ListView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { BitBtn1->setEnabled(item != nullptr); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { BitBtn1Click(); });
}

TFDataBase::~TFDataBase() = default;

void TFDataBase::warn(const QString &text)
{
    if (m_host.ui)
        m_host.ui->showWarning(text);
}

bool TFDataBase::ask(const QString &text)
{
    // With no user interface the answer counts as No, so every step guarded by ask is skipped.
    return m_host.ui && m_host.ui->askYesNo(text);
}

int TFDataBase::runDialog(TFConfig &dialog)
{
    return runConfig ? runConfig(dialog) : dialog.exec();
}

void TFDataBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_shown makes FormShow run on the first show only; later shows keep the list as it is.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool TFDataBase::isCurrent(const QString &folder) const
{
    // False when the host has no data folder or the folder is empty; otherwise both paths are
    // compared after clean.
    return m_host.dataFolder && !folder.isEmpty() && clean(folder) == clean(m_host.dataFolder());
}

void TFDataBase::FormShow()
{
    try {
        // A failure here is warned about, but the list is still filled from whatever m_list holds.
        m_list.ensureDefault(m_host.dataFolder ? m_host.dataFolder() : QString(),
                             m_host.tempFolder ? m_host.tempFolder() : QString());
    } catch (const std::exception &e) {
        warn(QString::fromUtf8(e.what()));
    }
    ListView1->clear();
    const QString current = m_host.currentDB ? m_host.currentDB() : QString();
    QStyle *s = style();
    for (const DataFolderEntry &e : m_list.entries()) {
        auto *item = new QTreeWidgetItem(ListView1, {e.description, e.dirDBase, e.dirTmp});
        item->setData(0, Qt::UserRole, e.key);
        // The current entry, by its key exactly.
        const bool isCurrentEntry = e.key == current;
        // The current row gets the apply icon and flag 1; every other row gets the folder icon and
        // 0.
        item->setIcon(0, s->standardIcon(isCurrentEntry ? QStyle::SP_DialogApplyButton : QStyle::SP_DirIcon));
        item->setData(0, Qt::UserRole + 1, isCurrentEntry ? 1 : 0);
    }
    // No row is current after a fill, so OK stays disabled until the user picks one.
    ListView1->setCurrentItem(nullptr);
    BitBtn1->setEnabled(false);
}

DataFolderEntry TFDataBase::selected() const
{
    QTreeWidgetItem *item = ListView1->currentItem();
    if (!item)
        return {};
    // The entry is read again from m_list by key rather than from the row's text; with no row the
    // default entry has an empty key, which callers test.
    return m_list.entry(item->data(0, Qt::UserRole).toString());
}

void TFDataBase::BitBtn1Click()
{
    const DataFolderEntry e = selected();
    if (e.key.isEmpty())
        return;
    // When leaveDocument is set, it alone decides; the save question below is asked only without
    // it.
    if (m_host.leaveDocument) {
        if (!m_host.leaveDocument())
            return;
    } else if (m_host.documentModified && m_host.documentModified()) {
        // Without anyone to ask, the question counts as left.
        const std::optional<bool> answer =
            m_host.ui ? m_host.ui->askYesNoOrLeave(QStringLiteral("Documento modificato. Vuoi salvare le modifiche?"))
                      : std::nullopt;
        // Left unanswered (Escape, its close button): the folder and the
        // document stay as they are.
        if (!answer)
            return;
        // Yes saves, and a failed or impossible save stops the switch; No discards the changes
        // when discardChanges exists.
        if (*answer) {
            // A document that cannot be saved keeps the program where it is.
            if (!m_host.saveDocument || !m_host.saveDocument())
                return;
        } else if (m_host.discardChanges) {
            m_host.discardChanges();
        }
    }
    // An entry without a folder switches to the dirPrg folder; if dirPrg is also missing, the
    // empty folder is passed on.
    const QString folder = e.dirDBase.isEmpty() && m_host.dirPrg ? m_host.dirPrg() : e.dirDBase;
    if (m_host.switchDataFolder)
        m_host.switchDataFolder(e.key, folder);
    // The dialog closes even when switchDataFolder is absent.
    accept();
}

void TFDataBase::BitBtn3Click()
{
    TFConfig config(this);
    config.warn = [this](const QString &text) { warn(text); };
    if (runDialog(config) != QDialog::Accepted)
        return;
    try {
        // The row is added only after m_list.add succeeds and carries the key it returned; a new
        // row's DirTmp column is empty.
        const QString key = m_list.add(config.Description, config.Folder);
        auto *item = new QTreeWidgetItem(ListView1, {config.Description, config.Folder, QString()});
        item->setData(0, Qt::UserRole, key);
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        item->setData(0, Qt::UserRole + 1, 0);
    } catch (const std::exception &e) {
        warn(QString::fromUtf8(e.what()));
    }
}

void TFDataBase::BitBtn4Click()
{
    if (!hasSelection(QStringLiteral("Selezionare nell'elenco l'archivio da modificare.")))
        return;
    // The row is taken before the dialog runs and is updated in place only when m_list.change
    // succeeds.
    QTreeWidgetItem *item = ListView1->currentItem();
    const DataFolderEntry e = selected();
    TFConfig config(this);
    config.warn = [this](const QString &text) { warn(text); };
    config.Description = e.description;
    config.Folder = e.dirDBase;
    if (runDialog(config) != QDialog::Accepted)
        return;
    try {
        m_list.change(e.key, config.Description, config.Folder);
        item->setText(0, config.Description);
        item->setText(1, config.Folder);
    } catch (const std::exception &ex) {
        warn(QString::fromUtf8(ex.what()));
    }
}

void TFDataBase::BitBtn9Click()
{
    if (!hasSelection(QStringLiteral("Selezionare nell'elenco l'archivio da eliminare.")))
        return;
    QTreeWidgetItem *item = ListView1->currentItem();
    const DataFolderEntry e = selected();
    // Either test is enough to refuse: the key matching currentDB, or the folder resolving to the
    // data folder in use.
    if (e.key == (m_host.currentDB ? m_host.currentDB() : QString()) || isCurrent(e.dirDBase)) {
        warn(QStringLiteral("Impossibile eliminare l'archivio in uso."));
        return;
    }
    if (!ask(QStringLiteral("Vuoi veramente eliminare dall'elenco l'archivio \"%1\"? "
                            "La cartella %2 e i suoi file restano sul disco.")
                 .arg(e.description, QDir::toNativeSeparators(e.dirDBase))))
        return;
    try {
        m_list.remove(e.key);
        // Deleting the item takes it out of the tree, and this happens only after the entry left
        // the list.
        delete item;
    } catch (const std::exception &ex) {
        warn(QString::fromUtf8(ex.what()));
    }
}

void TFDataBase::BitBtn5Click()
{
    backupOrRestoreSelected(QStringLiteral("Directory destinazione BACKUP"), QStringLiteral("BACKUP"));
}

void TFDataBase::BitBtn7Click()
{
    backupOrRestoreSelected(QStringLiteral("File di BACKUP"), QStringLiteral("RESTORE"));
}

QString TFDataBase::restoreStartFolder() const
{
    // The desktop is used only if it exists as a folder; otherwise dirPrgLoc is used.
    const QString desktop = backup::DesktopFolder();
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return desktop;
    return m_host.dirPrgLoc ? m_host.dirPrgLoc() : QString();
}

bool TFDataBase::hasSelection(const QString &warning)
{
    if (!selected().key.isEmpty())
        return true;
    warn(warning);
    return false;
}

bool TFDataBase::hasSelection(bool restore)
{
    return hasSelection(restore ? QStringLiteral("Selezionare nell'elenco l'archivio da ripristinare.")
                                : QStringLiteral("Selezionare nell'elenco l'archivio di cui fare il backup."));
}

// The selected entry's folder backed up to, or restored from, Backup.mmm in
// the folder the user picks. The restore starts where "Backup dati" writes.
void TFDataBase::backupOrRestoreSelected(const QString &pickerTitle, const QString &operation)
{
    // Any operation but "BACKUP" is a restore, matching TFBackup's own test of the same string.
    const bool restore = operation != QLatin1String("BACKUP");
    if (!hasSelection(restore))
        return;
    const DataFolderEntry e = selected();
    if (e.dirDBase.isEmpty()) {
        warn(QStringLiteral("L'archivio selezionato non ha una cartella."));
        return;
    }
    DT1->Title = pickerTitle;
    // A backup's picker starts at dirPrgLoc.
    DT1->SetCurrentDir(restore ? restoreStartFolder() : m_host.dirPrgLoc ? m_host.dirPrgLoc() : QString());
    if (!DT1->Execute(this))
        return;
    // The archive is always Backup.mmm in the chosen folder; TFBackup reports the outcome itself,
    // so its result is not used.
    m_backup.BackupOrRestore(e.dirDBase, core::JoinPath(DT1->GetSelectedDir(), QStringLiteral("Backup.mmm")),
                             operation);
}

void TFDataBase::fillEmptyTables(const QString &target)
{
    // For the folder in use, the tables are closed and the folder released so its file can be
    // replaced; the Reopen guard undoes both on every way out.
    const bool current = isCurrent(target);
    if (current) {
        if (m_host.closeTables)
            m_host.closeTables();
        if (m_host.releaseDataFolder)
            m_host.releaseDataFolder();
    }
    struct Reopen {
        TFDataBase &form;
        bool current;
        ~Reopen()
        {
            if (!current)
                return;
            if (form.m_host.reopenDataFolder)
                form.m_host.reopenDataFolder();
            if (form.m_host.openTables)
                form.m_host.openTables();
        }
    } reopen{*this, current};
    // No program may have the folder open while its tables are replaced.
    const std::unique_ptr<engine::DataFolderUse> sole = engine::DataFolderUse::exclusive(target);
    // A null result means another program holds the folder; the return comes before any file is
    // touched, and Reopen still runs.
    if (!sole) {
        warn(QStringLiteral("La cartella dati %1 è aperta da un programma: chiuderlo e riprovare.")
                 .arg(QDir::toNativeSeparators(target)));
        return;
    }
    setWindowTitle(QStringLiteral("Copia file in corso ..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // This guard restores the cursor and the title even when the steps below throw.
    struct Restore {
        TFDataBase &form;
        ~Restore()
        {
            QApplication::restoreOverrideCursor();
            form.setWindowTitle(QStringLiteral("Database"));
        }
    } restore{*this};
    // The empty tables are made beside and take the database's place in one step.
    const QString work = core::JoinPath(
        target, QStringLiteral(".~vuoti-") + QString::number(QRandomGenerator::global()->generate(), 16));
    // Guards are destroyed in reverse order: this one, then Restore, then `sole`, then Reopen, so
    // the exclusive use ends before the host reopens the folder.
    struct RemoveWork {
        QString path;
        ~RemoveWork() { QDir(path).removeRecursively(); }
    } removeWork{work};
    QDir().mkpath(work);
    // The new empty database is built inside the work folder from schema::catalogue().
    engine::Database::createDataFolder(schema::catalogue(), work);
    const QString name = QString::fromLatin1(engine::Database::DataFileName);
    // The journal and WAL side files are deleted so they are not applied to the new file.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(core::JoinPath(target, name + QLatin1String(suffix)));
    QFile::remove(core::JoinPath(target, name));
    // A failed rename throws, and BitBtn6Click shows the message.
    if (!QFile::rename(core::JoinPath(work, name), core::JoinPath(target, name)))
        throw engine::EngineError(QStringLiteral("Impossibile creare gli archivi vuoti in %1.").arg(target),
                                  engine::EngineError::Kind::Io);
}

void TFDataBase::BitBtn6Click()
{
    if (!hasSelection(QStringLiteral("Selezionare nell'elenco l'archivio in cui trasferire gli archivi vuoti.")))
        return;
    const DataFolderEntry e = selected();
    if (e.dirDBase.isEmpty()) {
        warn(QStringLiteral("L'archivio selezionato non ha una cartella."));
        return;
    }
    if (!ask(QStringLiteral("Vuoi veramente trasferire gli archivi vuoti nel database selezionato?")))
        return;
    try {
        // The folder is created first, so that exclusive use and mkpath work for an entry whose
        // folder is not there yet.
        core::ForceFolders(e.dirDBase);
        fillEmptyTables(e.dirDBase);
    } catch (const std::exception &ex) {
        warn(QString::fromUtf8(ex.what()));
    }
}

QStringList TFDataBase::backupProgramArguments(const QString &dataFolder, bool withWarehouse)
{
    // There are four fixed arguments, then the masks: 15 arguments with the warehouse, or 18
    // without, because Listino.*, Categ.* and Conness.* are added in that case.
    QStringList args{QStringLiteral("BACKUP"), dataFolder, QStringLiteral("DESKTOP"), QStringLiteral("Backup.mmm")};
    const char *withMasks[] = {"mag00.*", "*.dbf_", "*.db_", "*.mdx_", "*.px_", "*.txt", "*.inf",
                               "*.ini", "*.net", "*.lck", "backupdoc\\*.*"};
    const char *withoutMasks[] = {"mag00.*", "*.dbf_", "*.db_", "*.mdx_", "*.px_", "*.txt", "*.inf", "*.ini",
                                  "Listino.*", "Categ.*", "Conness.*", "*.net", "*.lck", "backupdoc\\*.*"};
    if (withWarehouse)
        for (const char *m : withMasks)
            args << QString::fromLatin1(m);
    else
        for (const char *m : withoutMasks)
            args << QString::fromLatin1(m);
    return args;
}

QString TFDataBase::backupProgram() const
{
    // Finds the suite's backup program from the dirPrg and programsFolder locations.
    return core::ProgramFolders::suiteProgram(QStringLiteral("MarbenoBackup"), m_host.dirPrg ? m_host.dirPrg() : QString(),
                                              m_host.programsFolder ? m_host.programsFolder() : QString());
}

int TFDataBase::RunAndWait(const QString &program, const QStringList &arguments, const QString &folder)
{
    QProcess process;
    // A blank folder keeps the current working directory.
    if (!folder.trimmed().isEmpty())
        process.setWorkingDirectory(folder);
    QEventLoop loop;
    bool failed = false;
    // The local event loop keeps the interface running while it waits; only finishing or
    // FailedToStart ends it.
    connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failed = true;
            loop.quit();
        }
    });
    process.start(program, arguments);
    // A start that fails at once has already set `failed` or left the process not running, so the
    // loop is not entered and cannot wait forever.
    if (!failed && process.state() != QProcess::NotRunning)
        loop.exec();
    // A failed start or a crash both return -1, and only the failed start shows a warning.
    if (failed || process.exitStatus() != QProcess::NormalExit) {
        if (failed)
            warn(QStringLiteral("Errore avviando il programma!!!"));
        return -1;
    }
    return process.exitCode();
}

void TFDataBase::BitBtn8Click()
{
    if (!hasSelection(false))
        return;
    const DataFolderEntry e = selected();
    if (e.dirDBase.isEmpty()) {
        warn(QStringLiteral("L'archivio selezionato non ha una cartella."));
        return;
    }
    // The tables are closed while the external program runs and are reopened afterwards whatever
    // its exit code, which is kept in m_lastExitCode.
    if (m_host.closeTables)
        m_host.closeTables();
    // With no user interface the question counts as No, so the warehouse is left out.
    const bool withWarehouse = ask(QStringLiteral("Vuoi includere anche il magazzino ?"));
    const QStringList args = backupProgramArguments(e.dirDBase, withWarehouse);
    const QString folder = m_host.dirPrg ? m_host.dirPrg() : QString();
    m_lastExitCode = runProgram ? runProgram(backupProgram(), args, folder) : RunAndWait(backupProgram(), args, folder);
    if (m_host.openTables)
        m_host.openTables();
}

} // namespace datafolders
