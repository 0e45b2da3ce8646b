// The main window's data-folder commands: "Gestione archivi", "Backup
// documenti", "Restore documenti", "Indicizzazione", and what their windows
// ask of the main window.
#include "shell/TFTarvello.h"

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/DocumentStore.h"
#include "core/EngineRoutines.h"
#include "core/StockCount.h"
#include "core/Util.h"
#include "archive/EArchiver.h"
#include "core/WorkingCopy.h"
#include "datafolders/DataFolderHost.h"
#include "datafolders/TFBackup.h"
#include "datafolders/TFBackupDoc.h"
#include "datafolders/TFDataBase.h"
#include "datafolders/TFRestoreDoc.h"
#include "datafolders/TReindexForm.h"
#include "engine/Database.h"
#include "engine/RecordLocks.h"
#include "engine/Table.h"
#include "schema/Schema.h"
#include "shell/AliasEditor.h"
#include "shell/MessageDialog.h"
#include "shell/TFWelcome.h"
#include "shell/WelcomeActions.h"
#include "ui/ArchiveDialogs.h"

#include <QRadioButton>

namespace shell {

// Every window of these commands is shown through here, so a runModal set in the options replaces
// exec() for all of them, and its result is returned unchanged.
int TFTarvello::runDialog(QDialog &dialog)
{
    return m_options.runModal ? m_options.runModal(dialog) : dialog.exec();
}

// A provider given in the options always wins. Otherwise one ui::ArchiveDialogs is made on the
// first call, owned by the window and returned on every later call.
archive::IArchiveDialogs *TFTarvello::archiveDialogs()
{
    if (m_options.archiveDialogs)
        return m_options.archiveDialogs;
    if (!m_archiveDialogs)
        m_archiveDialogs = std::make_unique<ui::ArchiveDialogs>(this);
    return m_archiveDialogs.get();
}

// The working lines are closed even when m_dati is missing; the six tables close only when it
// exists. openDataTables undoes this.
void TFTarvello::closeDataTables()
{
    if (m_documents.closeWorkingLines)
        m_documents.closeWorkingLines();
    if (!m_dati)
        return;
    for (engine::Table *t : {m_dati->Listini, m_dati->Magazzino, m_dati->Promo00, m_dati->ScoRic, m_dati->DocT00,
                             m_dati->T_IVA})
        t->close();
}

// Nothing happens on a missing or closed database. After the tables reopen, the open document's
// lock is taken again; a number of zero or below, or no session, means no lock.
void TFTarvello::openDataTables()
{
    if (!m_db || !m_db->isOpen())
        return;
    openTables();
    // The open document stays locked.
    const int numero = m_docSession ? m_docSession->NrInt() : -1;
    if (m_store && numero > 0)
        m_store->LockDocument(numero);
}

void TFTarvello::releaseDataFolder()
{
    if (!m_db)
        return;
    // The signal goes out before close(), while the database is still open for whoever listens;
    // with no database neither happens.
    Q_EMIT DataFolderClosing();
    m_db->close();
}

// The host is built once, on first use. Its callbacks capture this and read the window's state
// when they are called, not when the host is built, so forms already holding the host see a later
// folder switch.
datafolders::DataFolderHost &TFTarvello::FolderHost()
{
    if (m_folderHost)
        return *m_folderHost;
    m_folderHost = std::make_unique<datafolders::DataFolderHost>();
    datafolders::DataFolderHost &h = *m_folderHost;
    h.ui = this;
    h.window = this;
    h.dirPrg = [this] { return m_session.DirPrg(); };
    h.dirPrgLoc = [this] { return m_session.DirPrgLoc(); };
    h.dataFolder = [this] { return m_session.TarvelloDir(); };
    h.tempFolder = [this] { return m_session.QuiraTmpDir(); };
    h.currentDB = [this] { return m_session.CurrentDB(); };
    h.programsFolder = [this] { return m_options.executableFolder; };
    h.serverMode = [this] { return m_session.IfServer(); };
    h.database = [this] { return m_db.get(); };
    h.programDatabase = [this] { return m_prgDb.get(); };
    h.documentModified = [this] { return m_session.Modificato(); };
    h.leaveDocument = [this] {
        // When saving is refused, the document stays marked modified and false stops the caller;
        // only a successful pass clears the flag.
        if (!SaveChangesBeforeLeaving())
            return false;
        m_session.SetModificato(false);
        return true;
    };
    // Without a save routine this reports failure rather than success.
    h.saveDocument = [this] { return m_documents.saveDocument && m_documents.saveDocument(); };
    h.discardChanges = [this] {
        if (m_documents.discardChanges)
            m_documents.discardChanges();
        m_session.SetModificato(false);
    };
    h.closeDocument = [this] {
        if (m_store)
            m_store->CloseDocument();
    };
    h.closeTables = [this] { closeDataTables(); };
    h.openTables = [this] { openDataTables(); };
    h.countStock = [this] {
        // commit() is reached only if the count returns; an exception leaves the transaction
        // uncommitted when tx is destroyed.
        engine::Transaction tx(*m_db);
        core::CountStockAfterMoving(
            *m_db,
            [this](const QString &f, const QString &t, double v, const QString &m, double st) {
                return m_tmp->ConvertAmount(f, t, v, m, st);
            },
            this, m_session.cNoWarningMagazzino());
        tx.commit();
    };
    h.releaseDataFolder = [this] { releaseDataFolder(); };
    h.reopenDataFolder = [this] {
        // Only a closed database is reopened, on the folders the session names at that moment.
        if (m_db && !m_db->isOpen())
            m_db->openDataFolder(m_session.TarvelloDir(), m_session.QuiraTmpDir());
    };
    h.switchDataFolder = [this](const QString &key, const QString &folder) { SwitchDataFolder(key, folder); };
    h.showWelcome = [this] {
        WelcomeActions actions;
        actions.openDocumentDialog = m_documents.openDocumentDialog;
        actions.newDocumentDialog = m_documents.newDocumentDialog;
        TFWelcome welcome(m_session, actions, this, this);
        welcome.RadioButton1->setChecked(true);
        welcome.RadioButton2->setEnabled(false);
        runDialog(welcome);
    };
    return h;
}

void TFTarvello::BackupDocumentsToday(bool force)
{
    // Server mode and a closed or missing database skip the backup silently.
    if (!m_db || !m_db->isOpen() || m_session.IfServer())
        return;
    // The backup form is made once and kept for later calls.
    if (!m_backupDocForm)
        m_backupDocForm = std::make_unique<datafolders::TFBackupDoc>(FolderHost(), archiveDialogs());
    try {
        m_backupDocForm->BackupDocumentsToday(force);
    } catch (const archive::EAbort &) {
        // Stopped by the user: the command that asked for it ends unreported.
        throw engine::AbortException();
    }
}

void TFTarvello::SwitchDataFolder(const QString &key, const QString &folder, bool remember)
{
    Session &s = m_session;
    // A folder without tables: made on request, else nothing changes.
    if (!engine::Database::hasDatabase(folder)) {
        if (AskQuestion(QStringLiteral("La cartella %1 non contiene archivi. Crearli vuoti?").arg(folder),
                        mtConfirmation, mbYesNo) != mrYes)
            return;
        // The folder path is created first, then empty tables from the schema catalogue.
        core::ForceFolders(folder);
        engine::Database::createDataFolder(schema::catalogue(), folder);
    }
    // The open document belongs to the folder being left: it is closed (its
    // lock released, its lines taken off the screen) before the folder goes.
    if (m_store)
        m_store->CloseDocument();
    closeDataTables();
    // Store and locks go before the database closes; openDocumentStore rebuilds the store for the
    // new folder.
    m_store.reset();
    m_locks.reset();
    s.SetCurrentDB(key);
    s.SetTarvelloDir(folder);
    if (remember)
        s.WriteDataFolder();
    // Emits DataFolderClosing and closes the old database before the new folder is opened on the
    // same object.
    releaseDataFolder();
    m_db->openDataFolder(folder, s.QuiraTmpDir());
    core::SetNetFileDir(folder);
    // The other programs of the suite follow the data folder by its alias.
    TAliasEditor().SetAliasPath(QString::fromLatin1(engine::Database::DataAlias), folder);
    SetStatusPanelText(1, s.DataLocationText());
    openDocumentStore();
    // Tables are brought up to the program's version before they are opened.
    m_dati->UpgradeTables(s.VersioneTarvello(), m_progress);
    openTables();
    BuildCatalogTree();
    // The new folder's sibling data is known before the welcome dialog
    // leads to windows that ask for it.
    detectSiblingData();
    // Work goes on with a document of the new folder.
    FolderHost().showWelcome();
}

void TFTarvello::ServiziGestioneArchiviExecute()
{
    if (m_session.IfServer())
        return;
    // Server mode offers no archive management. The backup form outlives the dialog and is shared
    // by every opening, while TFDataBase is made fresh each time.
    if (!m_backupForm)
        m_backupForm = std::make_unique<datafolders::TFBackup>(FolderHost(), archiveDialogs());
    datafolders::TFDataBase form(FolderHost(), *m_backupForm, this);
    runDialog(form);
}


void TFTarvello::ServiziRestoreDocumentiExecute()
{
    // Made fresh on each command and destroyed when the dialog ends.
    datafolders::TFRestoreDoc form(FolderHost(), archiveDialogs());
    runDialog(form);
}

void TFTarvello::ServiziIndicizzazioneExecute()
{
    datafolders::TReindexForm form(FolderHost(), this);
    runDialog(form);
}

} // namespace shell
