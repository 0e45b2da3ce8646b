#pragma once

#include "platform/IniFile.h"
#include "platform/Progress.h"
#include "platform/UserInteraction.h"
#include "shell/DocumentServices.h"
#include "shell/Session.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace core {
class DocumentSession;
class DocumentStore;
class Pricing;
class Recalc;
class TDati;
class TDatiTmp;
} // namespace core
namespace archive {
class IArchiveDialogs;
}
namespace datafolders {
struct DataFolderHost;
class TFBackup;
class TFBackupDoc;
} // namespace datafolders
namespace engine {
class Database;
class DataSource;
class RecordLocks;
} // namespace engine
namespace ui {
class DBGrid;
}

namespace shell {

class TAssistant;
class TFPausa;
class TFStatus;

// What the program body gives the main window.
struct TFTarvelloOptions {
    // The per-workstation folder: the program's first argument (DirPrgLoc).
    QString workstationFolder;
    // The program folder (DirPrg); empty: ProgramFolders::programFolder().
    QString programFolder;
    // Where the suite's programs are; empty: ProgramFolders::executableFolder().
    QString executableFolder;
    // Replaces the plain message dialogs (tests install a scripted one). The
    // assistant's balloons are used all the same while it is on screen.
    platform::IUserInteraction *interaction = nullptr;
    // The settings file that stands for the registry; empty: QSettings of
    // "vardo"/"Tarvello".
    QString registryFile;
    // How the start-up's modal dialogs are run (exec() when empty); tests
    // drive them without a modal loop.
    std::function<int(QDialog &)> runModal;
    // Replaces the archive engine's Qt dialogs (tests install a scripted one).
    archive::IArchiveDialogs *archiveDialogs = nullptr;
};

// The main window of Tarvello. It holds the session, the shared data module
// and the database connections for the program's lifetime; its first showing
// runs the start-up (FormShow), and closing it runs the shutdown
// (FormCloseQuery, FormClose). Its message routines (ShowWarning,
// AskQuestion, AskInput) are the program's user interaction: through the
// assistant's balloon while the assistant is on screen, plain dialogs
// otherwise.
//
// Menus and actions carry the names that plug-ins address them by. Commands
// that a module wires (documents, catalogue, warehouse...) are present and
// disabled until the module is attached.
class TFTarvello : public QMainWindow, public platform::IUserInteraction {
    Q_OBJECT
public:
    explicit TFTarvello(TFTarvelloOptions options, QWidget *parent = nullptr);
    ~TFTarvello() override;

    // The long-lived windows and data modules that the program body creates
    // after the main window, in their order; `created` runs after each (the
    // splash window's progress). Run by FormShow when the body did not.
    void CreateModules(const std::function<void()> &created = {});

    Session &session() { return m_session; }
    // Where the suite's programs and the files shipped with them are.
    const QString &ExecutableFolder() const { return m_options.executableFolder; }
    core::TDati *Dati() const { return m_dati.get(); }
    // The open document's working copy and the document store (the store
    // exists once the data folder is open).
    core::TDatiTmp *DatiTmp() const { return m_tmp.get(); }
    core::DocumentStore *Store() const { return m_store.get(); }
    core::DocumentSession *DocumentSession() const { return m_docSession.get(); }
    // Article pricing and the document recalculation over the data module.
    core::Pricing *Pricing() const { return m_pricing.get(); }
    core::Recalc *Recalc() const { return m_recalc.get(); }
    TFStatus *Status() const { return m_status.get(); }
    // The index-wait window, shown while the price-list indexes are rebuilt.
    TFPausa *Pausa() const { return m_pausa.get(); }
    engine::Database &database() const { return *m_db; }
    engine::Database *programDatabase() const { return m_prgDb.get(); }
    platform::IniFile &AssArt() { return m_assArt; }
    // The open document's commands and working copy, as far as they exist.
    DocumentServices &documents() { return m_documents; }
    // The progress window of long operations.
    platform::IProgress *progress() const { return m_progress; }
    void setProgress(platform::IProgress *progress);
    // Runs a dialog of the window modally (tests drive it without a modal loop).
    int RunModal(QDialog &dialog) { return runDialog(dialog); }

    // --- Start-up -----------------------------------------------------------
    // The start-up proper, run once at the first showing. A step that fails
    // is reported and ends the start-up there; the window stays open.
    void FormShow();
    bool StartupDone() const { return m_startupDone; }
    // The step at which the start-up stopped (0 when it completed).
    int StartupFailedStep() const { return m_failedStep; }
    // Brings the window to the front (a second copy of the program asked).
    void BringToFront();

    // --- Message routines -------------------------------------------------------
    void ShowWarning(const QString &text);
    // The modal result of the answer (6 = Yes).
    int AskQuestion(const QString &text, int type, int buttons, int helpContext = 0);
    // Every way of leaving the open document asks this first: what is typed
    // and not yet written counts as a change; a changed document gets the
    // question "Documento modificato. Vuoi salvare le modifiche?". False
    // when the leaving stops: the question left unanswered, a save that
    // failed, a typed value refused. "No" drops the changes from the session.
    bool SaveChangesBeforeLeaving();
    bool AskInput(const QString &caption, const QString &prompt, QString &value);

    // platform::IUserInteraction, through the routines above.
    void showWarning(const QString &text) override;
    void showMessage(const QString &text) override;
    bool askYesNo(const QString &text) override;
    bool askOkCancel(const QString &text) override;
    bool askWarningYesNo(const QString &text) override;
    // Both leave the answer open (no value) for Escape and the box's close
    // button, so the command that asked stops.
    std::optional<bool> askYesNoCancel(const QString &text) override;
    std::optional<bool> askYesNoOrLeave(const QString &text) override;
    bool askRetry(const QString &text) override;
    std::optional<QString> askInput(const QString &caption, const QString &prompt,
                                    const QString &defaultValue) override;

    // --- Assistant ----------------------------------------------------------
    void StartAssistant();
    void StopAssistant();
    TAssistant *Assistant1 = nullptr;

    // --- Status line --------------------------------------------------------
    void ShowHint(const QString &hint);
    QString StatusPanelText(int panel) const;
    void SetStatusPanelText(int panel, const QString &text);

    // --- Session helpers --------------------------------------------------------
    QString GetWorkingYear() const { return m_session.GetWorkingYear(); }
    QString GetDatabaseCaption(const QString &key) const { return m_session.GetDatabaseCaption(key); }
    core::TPropertyList &GetProperties() { return m_session.GetProperties(); }

    // --- Components ---------------------------------------------------------
    QAction *Action(const QString &name) const { return m_actions.value(name); }
    // Enables a command of the window and runs `work` when it is triggered,
    // for as long as `context` lives; an error that escapes the work is shown
    // as a warning and the program goes on. False when there is no such command.
    bool WireCommand(const char *name, QObject *context, const std::function<void()> &work);
    QList<QAction *> Actions() const { return m_actions.values(); }
    // Adds an action made elsewhere (the document commands) to the named ones.
    void RegisterAction(QAction *action);
    // Takes the open document's commands, which go before the data modules.
    void AdoptDocumentCommands(QObject *commands);
    QMenu *Menu(const QString &name) const;
    QMenu *Moduliesterni1 = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    ui::DBGrid *DBGrid1 = nullptr; // document lines
    ui::DBGrid *DBGrid2 = nullptr; // supplier articles
    ui::DBGrid *DBGrid3 = nullptr; // warehouse articles
    QToolBar *ToolBar1 = nullptr;

    // The tree-order flag: article tree ordered by description.
    bool OrdineXDesc() const { return m_session.OrdineXDesc(); }

    // Catalogue tree roots and grids.
    void BuildCatalogTree();
    void RefreshArticleGrids();
    QTreeWidgetItem *CatalogRoot(int index) const;

    // The idle work: the running total when it is stale.
    void AppIdle();

    // The rebuild of the [Listino] indexes (program Tarvello.ini).
    void RebuildListinoIndexes();

    // The window placement as the shutdown stores it.
    WindowPlacement Placement() const;

    // --- Data folders ---------------------------------------------------------
    // The day's archive of the documents (forced: a further copy of it).
    void BackupDocumentsToday(bool force);
    // Makes another data folder the current one and starts work there.
    // `remember`: the folder becomes this workstation's choice ([Tarvello]
    // DirDBase); server mode's folder is not.
    void SwitchDataFolder(const QString &key, const QString &folder, bool remember = true);
    datafolders::DataFolderHost &FolderHost();

    // --- Plug-ins -------------------------------------------------------------
    // Who loads the plug-in libraries: `load` runs at the start of the
    // start-up, before any folder or table is set up; the window keeps
    // `owner` and frees it after its data modules.
    void SetPlugins(std::unique_ptr<QObject> owner, std::function<void()> load);

    // --- Shutdown -----------------------------------------------------------
    // The close query: false only when the document could not be saved, and
    // then nothing has been closed.
    bool FormCloseQuery();
    void FormClose();

public Q_SLOTS:
    // Command handlers, named after their actions.
    void FileEsciExecute();
    void VisualizzaScontiBaseExecute();
    void VisualizzaScontiExtraExecute();
    void VisualizzaRicarichiExtraExecute();
    void VisualizzaPromozioniExecute();
    void VisualizzaPrecisioneExecute();
    void VisualizzaAggiungi2DecimaliExecute();
    void VisualizzaOrdineAlberoExecute();
    void ServiziGestioneListiniExecute();
    void ServiziEliminaListiniExecute();
    void ServiziVerificaConnessioniExecute();
    void ServiziCancellaConnessiniNulleExecute();
    void ServiziCancellaConnessiniOrfaneExecute();
    void ServiziAggiornaProdottiGestitiExecute();
    void ServiziForzaVerificaTracciatoExecute();
    void ServiziGestioneArchiviUpdate();
    void ServiziGestioneArchiviExecute();
    void ServiziBackupDocumentiExecute();
    void ServiziRestoreDocumentiExecute();
    void ServiziIndicizzazioneExecute();
    void ServiziRicreaAlberoExecute();
    void ModuloEsternoClick();
    void CircaExecute();
    void AggiornamentoExecute();
    void AssistenzaRemotaExecute();
    void Assistant1BalloonShow();
    void Assistant1Click();

Q_SIGNALS:
    // The start-up has ended, completed or not.
    void StartupFinished();
    // The window was asked to come to the front.
    void BroughtToFront();
    // The data modules are about to go: windows that read them close first.
    void ModulesClosing();
    // The data folder's connection is about to close (a switch to another
    // folder, a restore over it): windows that read it close first.
    void DataFolderClosing();
    // The catalogue tree was cleared and holds its three roots again.
    void CatalogTreeBuilt();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void createActions();
    void createMenus();
    void createStatusLine();
    void createCentralArea();
    QAction *addAction(const char *name, const QString &caption, void (TFTarvello::*handler)() = nullptr,
                       bool checkable = false);
    void addExternalModules();
    void addAccountingModule();
    void addCashBookModule();
    // The suite's own programs stand in one order in "Moduli esterni",
    // whichever of them entered itself in the settings first.
    void orderSuiteModules();
    // Which sibling programs' tables the data folder holds (IsSemprulo,
    // IsLombreto), with the accounting program's menu item where it has its chart.
    void detectSiblingData();
    void bindArticleGrids();
    void FormResize();
    void runStartup();
    void restorePlacement();
    void checkViewActions();
    void openTables();
    void firstDocument();
    void openDocumentStore();
    bool saveOpenDocument();
    void saveToolbarLayout();
    void restoreToolbarLayout();
    bool startProgram(const QString &program, const QStringList &arguments);
    QString resolveProgram(const QString &program);
    void reportFailure(const QString &text);
    void onAboutToBlock();
    void detachGrids();
    void closeDataTables();
    // The data folder's connection closed, the windows that read it first.
    void releaseDataFolder();
    void openDataTables();
    int runDialog(QDialog &dialog);
    archive::IArchiveDialogs *archiveDialogs();

    TFTarvelloOptions m_options;
    Session m_session;
    std::unique_ptr<engine::Database> m_db;
    std::unique_ptr<QObject> m_documentCommands;
    std::unique_ptr<engine::Database> m_prgDb;
    std::unique_ptr<TFStatus> m_status;
    std::unique_ptr<TFPausa> m_pausa;
    std::unique_ptr<core::TDati> m_dati;
    std::unique_ptr<core::DocumentSession> m_docSession;
    std::unique_ptr<core::TDatiTmp> m_tmp;
    std::unique_ptr<core::Pricing> m_pricing;
    std::unique_ptr<core::Recalc> m_recalc;
    std::unique_ptr<engine::RecordLocks> m_locks;
    std::unique_ptr<core::DocumentStore> m_store;
    std::unique_ptr<platform::NullProgress> m_nullProgress;
    platform::IProgress *m_progress = nullptr;
    platform::IniFile m_assArt;
    DocumentServices m_documents;
    std::unique_ptr<datafolders::DataFolderHost> m_folderHost;
    std::unique_ptr<archive::IArchiveDialogs> m_archiveDialogs;
    std::unique_ptr<datafolders::TFBackup> m_backupForm;
    std::unique_ptr<datafolders::TFBackupDoc> m_backupDocForm;
    std::unique_ptr<QObject> m_plugins;
    std::function<void()> m_loadPlugins;

    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QLabel *m_panel0 = nullptr;
    QLabel *m_panel1 = nullptr;
    QTreeWidgetItem *m_roots[3] = {nullptr, nullptr, nullptr};
    QPointer<engine::DataSource> m_gridSource2;
    QPointer<engine::DataSource> m_gridSource3;

    QDateTime m_idleReference;
    bool m_idleQueued = false;
    bool m_modulesCreated = false;
    bool m_startupStarted = false;
    bool m_startupDone = false;
    bool m_sessionLoaded = false;
    bool m_closing = false;
    bool m_closed = false;
    int m_failedStep = 0;
    int m_step = 0;
};

} // namespace shell
