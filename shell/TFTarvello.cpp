#include "shell/TFTarvello.h"

#include "core/AliasList.h"
#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/DocumentStore.h"
#include "core/Pricing.h"
#include "core/Recalc.h"
#include "core/WorkingCopy.h"
#include "core/EngineRoutines.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/RecordLocks.h"
#include "engine/SqlStatement.h"
#include "engine/Table.h"
#include "engine/TableStore.h"
#include "platform/Clock.h"
#include "schema/Schema.h"
#include "shell/AliasEditor.h"
#include "shell/Assistant.h"
#include "shell/FirstRun.h"
#include "shell/MessageDialog.h"
#include "shell/PrintCommands.h"
#include "shell/ServiceCommands.h"
#include "core/ProgramFolders.h"
#include "shell/Startup.h"
#include "shell/TFGestList.h"
#include "shell/TFImpEuro.h"
#include "shell/TFPausa.h"
#include "shell/TFStatus.h"
#include "shell/TFWelcome.h"
#include "ui/Application.h"
#include "ui/WindowReturn.h"
#include "shell/WelcomeActions.h"
#include "archive/IArchiveDialogs.h"
#include "datafolders/DataFolderHost.h"
#include "datafolders/TFBackup.h"
#include "datafolders/TFBackupDoc.h"
#include "ui/DatasetGrid.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace shell {

using core::ProgramFolders;

namespace {

const QString kNoDocument = QStringLiteral("SenzaNome");
constexpr qint64 kEngineIdleMs = 3000000; // 50 minutes
constexpr int kHintPanelWidth = 300;
constexpr int kModuleCount = 8;            // windows and modules the body creates after the main window

// The hourglass for the length of the start-up, put back however it ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QString exceptionText(const std::exception &e)
{
    const QString text = QString::fromUtf8(e.what());
    return text.isEmpty() ? QStringLiteral("Errore imprevisto.") : text;
}

} // namespace

// ---- Creation --------------------------------------------------------------------

TFTarvello::TFTarvello(TFTarvelloOptions options, QWidget *parent)
    : QMainWindow(parent), m_options(std::move(options))
{
    if (m_options.programFolder.isEmpty())
        m_options.programFolder = ProgramFolders::programFolder();
    if (m_options.executableFolder.isEmpty())
        m_options.executableFolder = ProgramFolders::executableFolder();
    // An error that escapes any handler of the program's windows is told here.
    ui::Application::setMessages(this);
    FormCreate();
}

void TFTarvello::FormCreate()
{
    setObjectName(QStringLiteral("FTarvello"));
    setWindowTitle(QStringLiteral("Tarvello"));
    m_idleReference = platform::clock().now();
    m_nullProgress = std::make_unique<platform::NullProgress>();
    m_progress = m_nullProgress.get();
    // The AssArt.ini store: read now, written by whoever changes it.
    m_assArt = platform::IniFile(ProgramFolders::assArtFile(m_options.programFolder));
    m_session.SetVersioneTarvello(QStringLiteral(TARVELLO_VERSION));

    createActions();
    createMenus();
    createCentralArea();
    createStatusLine();
    // The keyboard comes back to the window when a window it opened closes.
    ui::WindowReturn::install(this);
    new PrintCommands(*this);
    new ServiceCommands(*this);
    resize(1000, 700);

    Assistant1 = new TAssistant(this);
    connect(Assistant1, &TAssistant::BalloonShow, this, &TFTarvello::Assistant1BalloonShow);
    connect(Assistant1, &TAssistant::Click, this, &TFTarvello::Assistant1Click);

    // The idle handler: work that waits until the event queue is empty.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TFTarvello::onAboutToBlock);
}

void TFTarvello::CreateModules(const std::function<void()> &created)
{
    if (m_modulesCreated)
        return;
    m_modulesCreated = true;
    const auto step = [&] {
        if (created)
            created();
    };
    // The list window is made by each command that shows it.
    step();
    m_status = std::make_unique<TFStatus>();
    setProgress(m_status.get());
    step();
    m_db = std::make_unique<engine::Database>(schema::catalogue());
    m_dati = std::make_unique<core::TDati>(*m_db, this);
    core::TDati::Host host;
    host.refreshArticleGrids = [this] { RefreshArticleGrids(); };
    m_dati->setHost(std::move(host));
    step();
    // The article window belongs to the catalogue's cards.
    step();
    // The working copy of the open document, over the session's values.
    m_docSession = std::make_unique<core::DocumentSession>(m_session.GetProperties());
    m_docSession->window.setCaption = [this](const QString &caption) { setWindowTitle(caption); };
    m_tmp = std::make_unique<core::TDatiTmp>(*m_db, *m_docSession, this);
    core::TDatiTmp *tmp = m_tmp.get();
    m_pricing = std::make_unique<core::Pricing>(*m_dati, m_tmp->currency(), *m_docSession);
    m_recalc = std::make_unique<core::Recalc>(*m_dati, *m_pricing, *m_docSession, m_tmp->currency());
    m_documents.openWorkingLines = [tmp] { tmp->OpenTables(); };
    m_documents.closeWorkingLines = [tmp] { tmp->CloseTables(); };
    m_documents.runningTotalStale = [tmp] { return tmp->Documento->isActive() && !tmp->IpoOk(); };
    m_documents.recomputeRunningTotal = [tmp] {
        const double total = tmp->TotaleIpotetico();
        tmp->setIpoOk(true);
        return total;
    };
    m_documents.showHypotheticalTotal = [this] { m_docSession->ShowHypotheticalTotal(); };
    m_documents.saveDocument = [this] { return saveOpenDocument(); };
    step();
    // The backup windows belong to the data-folder tools.
    for (int i = 5; i < kModuleCount - 1; ++i)
        step();
    m_pausa = std::make_unique<TFPausa>();
    step();
}

TFTarvello::~TFTarvello()
{
    if (ui::Application::messages() == this)
        ui::Application::setMessages(nullptr);
    Q_EMIT ModulesClosing();
    // The data modules go before the main window's own objects, in the
    // reverse order of their making; the document commands first.
    m_documentCommands.reset();
    detachGrids();
    m_backupDocForm.reset();
    m_backupForm.reset();
    m_store.reset();
    m_locks.reset();
    m_recalc.reset();
    m_pricing.reset();
    m_tmp.reset();
    m_docSession.reset();
    m_dati.reset();
    if (m_db)
        m_db->close();
    m_db.reset();
    m_prgDb.reset();
    m_pausa.reset();
    // The plug-ins go once the data modules are gone.
    m_plugins.reset();
}

void TFTarvello::SetPlugins(std::unique_ptr<QObject> owner, std::function<void()> load)
{
    m_plugins = std::move(owner);
    m_loadPlugins = std::move(load);
}

void TFTarvello::setProgress(platform::IProgress *progress)
{
    m_progress = progress ? progress : m_nullProgress.get();
}

QAction *TFTarvello::addAction(const char *name, const QString &caption, void (TFTarvello::*handler)(),
                               bool checkable)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(checkable);
    QString tip = caption;
    action->setStatusTip(tip.remove(QLatin1Char('&')));
    if (handler) {
        connect(action, &QAction::triggered, this, [this, handler] {
            // An error that escapes a command is reported and the program goes on.
            try {
                (this->*handler)();
            } catch (const engine::AbortException &) {
            } catch (const std::exception &e) {
                reportFailure(exceptionText(e));
            }
        });
    } else {
        // Its window is not part of the program yet.
        action->setEnabled(false);
    }
    m_actions.insert(action->objectName(), action);
    return action;
}

void TFTarvello::createActions()
{
    using T = TFTarvello;
    // File
    addAction("FileNuovo", QStringLiteral("Nuovo documento"));
    addAction("FileApri", QStringLiteral("Apri documento"));
    addAction("FileSalva", QStringLiteral("Salva documento"));
    addAction("FileSalvaBlocco", QStringLiteral("Salva come blocco"));
    addAction("FileCancella", QStringLiteral("Cancella documento"));
    addAction("FileTestata", QStringLiteral("Testata documento"));
    addAction("DocumentoTrasforma", QStringLiteral("Trasforma documento"));
    addAction("FileSolaLettura", QStringLiteral("Imposta sola lettura"));
    addAction("FileImporta", QStringLiteral("Importa documento"));
    addAction("FileEsporta", QStringLiteral("Esporta documento"));
    addAction("FileStampaDocumento", QStringLiteral("Stampa documento"));
    addAction("FileStampaNotaMateriale", QStringLiteral("Stampa nota materiale"));
    addAction("FileStampaListino", QStringLiteral("Stampa listino"));
    addAction("FileEsci", QStringLiteral("Esci"), &T::FileEsciExecute);
    // Tabelle
    addAction("TabellaMagazzino", QStringLiteral("Magazzino"));
    addAction("TabellaClienti", QStringLiteral("Clienti"));
    addAction("TabellaFornitori", QStringLiteral("Fornitori"));
    addAction("TabellaPagamenti", QStringLiteral("Pagamenti"));
    addAction("TabellaPromozioni", QStringLiteral("Promozioni"));
    addAction("TabellaScontiRicarichiExtra", QStringLiteral("Sconti e ricarichi extra"));
    addAction("TabellaAgenti", QStringLiteral("Agenti"));
    addAction("TabellaBanche", QStringLiteral("Banche"));
    addAction("TabellaCodiciIva", QStringLiteral("Codici IVA"));
    addAction("TabellaAssociazioni", QStringLiteral("Associazioni"));
    addAction("TabellaListini", QStringLiteral("Listini"));
    // Visualizza
    addAction("VisualizzaScontiBase", QStringLiteral("Sconti base"), &T::VisualizzaScontiBaseExecute, true);
    addAction("VisualizzaScontiExtra", QStringLiteral("Sconti extra"), &T::VisualizzaScontiExtraExecute, true);
    addAction("VisualizzaRicarichiExtra", QStringLiteral("Ricarichi extra"), &T::VisualizzaRicarichiExtraExecute,
              true);
    addAction("VisualizzaPromozioni", QStringLiteral("Promozioni"), &T::VisualizzaPromozioniExecute, true);
    addAction("VisualizzaPrecisione", QStringLiteral("Precisione"), &T::VisualizzaPrecisioneExecute, true);
    addAction("VisualizzaAggiungi2Decimali", QStringLiteral("Aggiungi 2 decimali"),
              &T::VisualizzaAggiungi2DecimaliExecute, true);
    addAction("VisualizzaOrdineAlbero", QStringLiteral("Ordine : DESCRIZIONE"), &T::VisualizzaOrdineAlberoExecute,
              true);
    // The supplier-code column belongs to the document lines grid.
    addAction("VisualizzaCodiceFornitore", QStringLiteral("Codice fornitore"), nullptr, true);
    // Inserisci
    addAction("InserisciDocumento", QStringLiteral("Inserisci documento"));
    addAction("InserisciTuttiDocumenti", QStringLiteral("Inserisci tutti i documenti"));
    addAction("InserisciBlocco", QStringLiteral("Inserisci blocco"));
    addAction("InserisciFilePR4", QStringLiteral("Inserisci file PR4"));
    // Calcoli e report
    addAction("CalcoliDocumento", QStringLiteral("Calcola documento"));
    addAction("CalcoliTotalizzaRighe", QStringLiteral("Totalizza righe"));
    addAction("CalcoliAccorpaDocumento", QStringLiteral("Accorpa documento"));
    addAction("ReportTotaliCliente", QStringLiteral("Totali al cliente"));
    addAction("ReportConsegnatoCliente", QStringLiteral("Consegnato al cliente"));
    addAction("ReportProvvigioni", QStringLiteral("Report delle provvigioni"));
    // Magazzino
    addAction("MagazzinoAzzeramenti", QStringLiteral("Azzeramenti"));
    addAction("MagazzinoCalcoloInventario", QStringLiteral("Inventario"));
    addAction("MagazzinoCalcoloStorico", QStringLiteral("Storico di magazzino"));
    addAction("MagazzinoCalcoloEsistenze", QStringLiteral("Ricalcolo esistenze"));
    addAction("MagazzinoCalcoloEsistenzeAnnoCorrente", QStringLiteral("Ricalcolo esistenze anno corrente"));
    addAction("MagazzinoGestioneSottoscorte", QStringLiteral("Gestione sottoscorte"));
    addAction("MagazzinoVerificaEsistenzeDocumento", QStringLiteral("Verifica esistenze documento"));
    // Servizi
    addAction("ServiziDatiAzienda", QStringLiteral("Dati azienda"));
    addAction("GestioneCANTIERI1", QStringLiteral("Gestione CANTIERI"));
    addAction("GestioneSCADENZE1", QStringLiteral("Gestione SCADENZE"));
    addAction("ServiziGestioneListini", QStringLiteral("Gestione listini"), &T::ServiziGestioneListiniExecute);
    addAction("ServiziEliminaListini", QStringLiteral("Cancella tutti i listini"), &T::ServiziEliminaListiniExecute);
    addAction("ServiziVerificaConnessioni", QStringLiteral("Verifica connessioni"),
              &T::ServiziVerificaConnessioniExecute);
    addAction("ServiziCancellaConnessiniNulle", QStringLiteral("Cancella connessioni nulle"),
              &T::ServiziCancellaConnessiniNulleExecute);
    addAction("ServiziCancellaConnessiniOrfane", QStringLiteral("Cancella connessioni orfane"),
              &T::ServiziCancellaConnessiniOrfaneExecute);
    addAction("ServiziAggiornaProdottiGestiti", QStringLiteral("Aggiorna prodotti gestiti"),
              &T::ServiziAggiornaProdottiGestitiExecute);
    addAction("ServiziIndicizzazione", QStringLiteral("Indicizzazione"), &T::ServiziIndicizzazioneExecute);
    addAction("ServiziGestioneArchivi", QStringLiteral("Gestione archivi"), &T::ServiziGestioneArchiviExecute);
    addAction("ServiziForzaVerificaTracciato", QStringLiteral("Forza verifica tracciato"),
              &T::ServiziForzaVerificaTracciatoExecute);
    addAction("ServiziBackupDocumenti", QStringLiteral("Backup documenti"), &T::ServiziBackupDocumentiExecute);
    addAction("ServiziRestoreDocumenti", QStringLiteral("Restore documenti"), &T::ServiziRestoreDocumentiExecute);
    addAction("ServiziRicreaAlbero", QStringLiteral("Ricrea albero"), &T::ServiziRicreaAlberoExecute);
    addAction("ServiziGestioneAnnoContabile", QStringLiteral("Gestione anno contabile"));
    addAction("ServiziImpostazioneEuro", QStringLiteral("Impostazione EURO"));
    addAction("ServiziPersonalizzaToolbar", QStringLiteral("Personalizza Toolbar"));
    addAction("ServiziConfigurazioneTarvello", QStringLiteral("Configurazione Tarvello"));
    // ?
    addAction("Circa", QStringLiteral("Circa ..."), &T::CircaExecute);
    addAction("Aggiornamento", QStringLiteral("Aggiornamento"), &T::AggiornamentoExecute);
    addAction("AssistenzaRemota", QStringLiteral("Assistenza remota"), &T::AssistenzaRemotaExecute);

    QStyle *s = style();
    Action(QStringLiteral("FileNuovo"))->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    Action(QStringLiteral("FileApri"))->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    Action(QStringLiteral("FileSalva"))->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    Action(QStringLiteral("FileCancella"))->setIcon(s->standardIcon(QStyle::SP_TrashIcon));
    Action(QStringLiteral("FileEsci"))->setIcon(s->standardIcon(QStyle::SP_DialogCloseButton));
    Action(QStringLiteral("Circa"))->setIcon(s->standardIcon(QStyle::SP_MessageBoxInformation));
    Action(QStringLiteral("FileNuovo"))->setShortcut(QKeySequence::New);
    Action(QStringLiteral("FileApri"))->setShortcut(QKeySequence::Open);
    Action(QStringLiteral("FileSalva"))->setShortcut(QKeySequence::Save);
}

void TFTarvello::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const auto menu = [&](QMenu *parent, const char *name, const QString &caption) {
        QMenu *m = parent ? parent->addMenu(caption) : bar->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        m_menus.insert(m->objectName(), m);
        return m;
    };
    const auto add = [&](QMenu *m, std::initializer_list<const char *> names) {
        for (const char *n : names) {
            if (!*n)
                m->addSeparator();
            else
                m->addAction(Action(QString::fromLatin1(n)));
        }
    };

    QMenu *file = menu(nullptr, "File1", QStringLiteral("&File"));
    add(file, {"FileNuovo", "FileApri", "FileSalva", "FileSalvaBlocco", "FileCancella", "FileTestata",
               "DocumentoTrasforma", "FileSolaLettura", "", "FileImporta", "FileEsporta", ""});
    QMenu *print = menu(file, "Stampa1", QStringLiteral("S&tampa"));
    add(print, {"FileStampaDocumento", "FileStampaNotaMateriale", "FileStampaListino"});
    add(file, {"FileEsci"});

    add(menu(nullptr, "Tabelle1", QStringLiteral("&Tabelle")),
        {"TabellaMagazzino", "TabellaClienti", "TabellaFornitori", "TabellaPagamenti", "TabellaPromozioni",
         "TabellaScontiRicarichiExtra", "TabellaAgenti", "TabellaBanche", "TabellaCodiciIva",
         "TabellaAssociazioni", "TabellaListini"});
    add(menu(nullptr, "Visualizza1", QStringLiteral("&Visualizza")),
        {"VisualizzaScontiBase", "VisualizzaScontiExtra", "VisualizzaRicarichiExtra", "VisualizzaPromozioni",
         "VisualizzaPrecisione", "VisualizzaAggiungi2Decimali", "VisualizzaOrdineAlbero",
         "VisualizzaCodiceFornitore"});
    add(menu(nullptr, "Inserisci1", QStringLiteral("&Inserisci")),
        {"InserisciDocumento", "InserisciTuttiDocumenti", "", "InserisciBlocco", "", "InserisciFilePR4"});
    add(menu(nullptr, "Calcoliereport1", QStringLiteral("&Calcoli e report")),
        {"CalcoliDocumento", "CalcoliTotalizzaRighe", "CalcoliAccorpaDocumento", "", "ReportTotaliCliente",
         "ReportConsegnatoCliente", "ReportProvvigioni"});
    QMenu *warehouse = menu(nullptr, "Magazzino1", QStringLiteral("&Magazzino"));
    add(warehouse, {"MagazzinoAzzeramenti"});
    add(menu(warehouse, "Calcoli1", QStringLiteral("Calcoli")),
        {"MagazzinoCalcoloInventario", "MagazzinoCalcoloStorico", "MagazzinoCalcoloEsistenze",
         "MagazzinoCalcoloEsistenzeAnnoCorrente"});
    add(warehouse, {"MagazzinoGestioneSottoscorte", "MagazzinoVerificaEsistenzeDocumento"});

    QMenu *services = menu(nullptr, "Servizi1", QStringLiteral("&Servizi"));
    // The company's own data first: what its documents, bank files and books print.
    add(services, {"ServiziDatiAzienda", ""});
    Moduliesterni1 = menu(services, "Moduliesterni1", QStringLiteral("Moduli esterni"));
    add(Moduliesterni1, {"GestioneCANTIERI1", "GestioneSCADENZE1"});
    add(services, {"", "ServiziGestioneListini", "ServiziEliminaListini", "", "ServiziVerificaConnessioni",
                   "ServiziCancellaConnessiniNulle", "ServiziCancellaConnessiniOrfane",
                   "ServiziAggiornaProdottiGestiti", "", "ServiziIndicizzazione", "ServiziGestioneArchivi",
                   "ServiziForzaVerificaTracciato", "", "ServiziBackupDocumenti", "ServiziRestoreDocumenti", "",
                   "ServiziRicreaAlbero", "ServiziGestioneAnnoContabile", "ServiziImpostazioneEuro",
                   "ServiziPersonalizzaToolbar", "ServiziConfigurazioneTarvello"});
    add(menu(nullptr, "N16", QStringLiteral("?")), {"Circa", "Aggiornamento", "AssistenzaRemota"});

    // The pop-up menus: the document lines' two (filled by the lines' commands)
    // and the catalogue's, shared by the tree and the article grids.
    const auto popup = [&](const char *name) {
        auto *m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
        m_menus.insert(m->objectName(), m);
        return m;
    };
    popup("PopupMenu1");
    QMenu *catalogue = popup("PopupMenu2");
    add(catalogue, {"VisualizzaScontiBase", "VisualizzaScontiExtra", "VisualizzaRicarichiExtra",
                    "VisualizzaPromozioni", "VisualizzaPrecisione", "VisualizzaAggiungi2Decimali",
                    "VisualizzaOrdineAlbero", "", "ServiziRicreaAlbero"});
    popup("PopupMenu3");

    ToolBar1 = addToolBar(QStringLiteral("Barra degli strumenti"));
    ToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    ToolBar1->setIconSize(QSize(20, 20));
    for (const char *n : {"FileNuovo", "FileApri", "FileSalva", "FileCancella"})
        ToolBar1->addAction(Action(QString::fromLatin1(n)));
    ToolBar1->addSeparator();
    ToolBar1->addAction(Action(QStringLiteral("Circa")));
    ToolBar1->addAction(Action(QStringLiteral("FileEsci")));
}

void TFTarvello::AdoptDocumentCommands(QObject *commands)
{
    m_documentCommands.reset(commands);
}

void TFTarvello::RegisterAction(QAction *action)
{
    m_actions.insert(action->objectName(), action);
}

QMenu *TFTarvello::Menu(const QString &name) const
{
    for (auto it = m_menus.cbegin(); it != m_menus.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return nullptr;
}

void TFTarvello::createCentralArea()
{
    auto *vertical = new QSplitter(Qt::Vertical, this);
    vertical->setObjectName(QStringLiteral("Splitter1"));
    auto *catalogue = new QSplitter(Qt::Horizontal, vertical);
    catalogue->setObjectName(QStringLiteral("Splitter2"));

    TreeView1 = new QTreeWidget(catalogue);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { Menu(QStringLiteral("PopupMenu2"))->popup(TreeView1->mapToGlobal(at)); });

    auto *grids = new QWidget(catalogue);
    auto *gridLayout = new QVBoxLayout(grids);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    const auto articleGrid = [&](const char *name) {
        auto *grid = new ui::DBGrid(grids);
        grid->setObjectName(QString::fromLatin1(name));
        grid->setReadOnly(true);
        grid->setUserInteraction(this);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &at) {
            Menu(QStringLiteral("PopupMenu2"))->popup(grid->viewport()->mapToGlobal(at));
        });
        grid->viewport()->installEventFilter(this);
        gridLayout->addWidget(grid);
        return grid;
    };
    DBGrid2 = articleGrid("DBGrid2");
    DBGrid2->hide(); // the supplier articles show when a price list is chosen
    DBGrid3 = articleGrid("DBGrid3");
    catalogue->setStretchFactor(0, 1);
    catalogue->setStretchFactor(1, 3);

    DBGrid1 = new ui::DBGrid(vertical);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setUserInteraction(this);
    vertical->setStretchFactor(0, 1);
    vertical->setStretchFactor(1, 1);
    setCentralWidget(vertical);
}

void TFTarvello::createStatusLine()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusLine"));
    m_panel0 = new QLabel(bar);
    m_panel0->setObjectName(QStringLiteral("StatusLinePanel0"));
    m_panel0->setFixedWidth(kHintPanelWidth);
    m_panel1 = new QLabel(bar);
    m_panel1->setObjectName(QStringLiteral("StatusLinePanel1"));
    bar->addWidget(m_panel0);
    bar->addWidget(m_panel1, 1);
}

QString TFTarvello::StatusPanelText(int panel) const
{
    return panel == 0 ? m_panel0->text() : m_panel1->text();
}

void TFTarvello::SetStatusPanelText(int panel, const QString &text)
{
    (panel == 0 ? m_panel0 : m_panel1)->setText(text);
}

void TFTarvello::ShowHint(const QString &hint)
{
    m_panel0->setText(hint);
}

bool TFTarvello::event(QEvent *event)
{
    // Hints go to the first panel of the status line, not over the whole line.
    if (event->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// ---- Start-up --------------------------------------------------------------------

void TFTarvello::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_startupStarted)
        QMetaObject::invokeMethod(this, &TFTarvello::FormShow, Qt::QueuedConnection);
}

void TFTarvello::FormShow()
{
    if (m_startupStarted)
        return;
    m_startupStarted = true;
    CreateModules();
    {
        WaitCursor wait;
        try {
            runStartup();
            m_startupDone = true;
        } catch (const engine::AbortException &) {
            m_failedStep = m_step;
        } catch (const std::exception &e) {
            m_failedStep = m_step;
            reportFailure(exceptionText(e));
        }
    }
    if (m_startupDone) {
        // The last step: the assistant, once the cursor is back.
        m_step = 32;
        if (m_session.cViewAssistant())
            StartAssistant();
    }
    Q_EMIT StartupFinished();
}

void TFTarvello::runStartup()
{
    Session &s = m_session;
    // 1. The program folder, in its universal form.
    m_step = 1;
    s.SetDirPrg(core::StripTrailingBackslash(core::LocalToUncPath(m_options.programFolder)));
    // 2. The plug-ins, before any folder or table is set up.
    m_step = 2;
    if (m_loadPlugins)
        m_loadPlugins();
    // 3. The external modules' menu items.
    m_step = 3;
    addExternalModules();
    // 4. The per-workstation folder, exactly as given.
    m_step = 4;
    s.SetDirPrgLoc(m_options.workstationFolder);
    // 6. The toolbar layout of this workstation.
    m_step = 6;
    restoreToolbarLayout();
    // 9. The window placement.
    m_step = 9;
    restorePlacement();
    // 12. What the start-up needs before the session: forced rebuild, first
    //     run, update reminder.
    m_step = 12;
    const StartupFlags flags = s.ReadStartupFlags();
    // 13. The first run writes the default folders and makes an empty data folder.
    m_step = 13;
    if (!flags.installed)
        FirstRunSetup(s, m_options.executableFolder);
    // 14. The update reminder, when it is due: "Posponi" moves it fourteen
    //     days ahead, "Chiudi" leaves it due for the next start.
    m_step = 14;
    const QDate today = platform::clock().today();
    QDate reminder = Session::ReminderDate(flags.dataNotifica, today);
    if (today >= reminder) {
        TFRicAgg dialog(this);
        if (runDialog(dialog) == QDialog::Accepted)
            reminder = today.addDays(14);
    }
    s.WriteReminderDate(reminder);
    // 15-18. Every session value; the data folder, the temporary folder.
    m_step = 18;
    s.Read();
    m_sessionLoaded = true;
    m_dati->ConfigureServer(s.IfServer(), s.ServerName(), s.PortNumber(), s.Compress());
    // 16. In server mode the server names the data folder.
    m_step = 16;
    if (s.IfServer()) {
        s.SetTarvelloDir(m_dati->ServerDataPath(s.DirPrgLoc(), s.DirPrg()));
        if (!m_dati->ServerMode())
            s.SetIfServer(false);
    }
    SetStatusPanelText(1, s.DataLocationText());
    // 19. The index definitions, for the other programs of the suite.
    m_step = 19;
    m_prgDb = std::make_unique<engine::Database>(schema::catalogue());
    m_prgDb->openProgramFolder(s.DirPrg());
    ExportIndexDefinitions(*m_prgDb, s.ProgramSettingsFile());
    // 20-21. View switches and caption.
    m_step = 20;
    checkViewActions();
    ServiziGestioneArchiviUpdate();
    // The last document's name, when one was open at the last close
    // ("SenzaNome" stands for none).
    const QString lastDocument = s.NomeFile().trimmed();
    const bool none = lastDocument.isEmpty() || lastDocument == QLatin1String("SenzaNome");
    setWindowTitle(none ? QStringLiteral("Tarvello") : QStringLiteral("Tarvello [") + s.NomeFile() + QStringLiteral("]"));
    // 22-23. The data folder (alias TARVELLO) with the temporary folder
    //        (alias QUIRATMP) attached; the network control folder.
    m_step = 22;
    if (m_db->isOpen())
        m_db->close();
    m_db->openDataFolder(s.TarvelloDir(), s.QuiraTmpDir());
    // The other programs of the suite find the folders through these names.
    TAliasEditor aliases;
    aliases.SetAliasPath(QString::fromLatin1(engine::Database::DataAlias), s.TarvelloDir());
    aliases.SetAliasPath(QString::fromLatin1(engine::Database::TempAlias), s.QuiraTmpDir());
    core::SetNetFileDir(s.TarvelloDir());
    openDocumentStore();
    // 24. Fields added by newer versions, once per version.
    m_step = 24;
    m_dati->UpgradeTables(s.VersioneTarvello(), m_progress);
    // 31. The sibling programs' data, known before any window of the
    //     start-up can open a look-up or a card that asks for it.
    m_step = 31;
    detectSiblingData();
    addCashBookModule();
    orderSuiteModules();
    // 25. The document types' numbering moves to the working year.
    m_step = 25;
    MoveNumberingToWorkingYear(*m_dati->Doc00, GetWorkingYear());
    // 26. The forced index rebuild.
    m_step = 26;
    if (flags.forcedIndexRebuild)
        RebuildAllIndexes(*m_db, m_progress);
    // 27. The tables, the supplier articles with their recovery.
    m_step = 27;
    openTables();
    // 28. The catalogue.
    m_step = 28;
    BuildCatalogTree();
    // 29. The first document.
    m_step = 29;
    firstDocument();
    // 30. The running total.
    m_step = 30;
    if (m_documents.showHypotheticalTotal)
        m_documents.showHypotheticalTotal();
    m_step = 0;
}

void TFTarvello::detectSiblingData()
{
    m_dati->DetectModules();
    if (m_dati->IsSemprulo())
        addAccountingModule();
}

void TFTarvello::restorePlacement()
{
    const std::optional<WindowPlacement> placement = m_session.ReadPlacement();
    if (!placement)
        return;
    // A placement off every screen (a screen that is gone) is not restored.
    bool visible = false;
    for (QScreen *screen : QGuiApplication::screens())
        visible = visible || screen->availableGeometry().intersects(placement->geometry);
    if (!visible)
        return;
    setGeometry(placement->geometry);
    if (placement->state == WindowPlacement::Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

WindowPlacement TFTarvello::Placement() const
{
    WindowPlacement p;
    p.state = isMaximized() ? WindowPlacement::Maximized
        : isMinimized()     ? WindowPlacement::Minimized
                            : WindowPlacement::Normal;
    p.geometry = p.state == WindowPlacement::Normal ? geometry() : normalGeometry();
    if (!p.geometry.isValid())
        p.geometry = geometry();
    return p;
}

void TFTarvello::checkViewActions()
{
    Session &s = m_session;
    Action(QStringLiteral("VisualizzaScontiBase"))->setChecked(s.ScontiBase());
    Action(QStringLiteral("VisualizzaScontiExtra"))->setChecked(s.ScontiExtra());
    Action(QStringLiteral("VisualizzaRicarichiExtra"))->setChecked(s.RicarichiExtra());
    Action(QStringLiteral("VisualizzaPromozioni"))->setChecked(s.Promozioni());
    Action(QStringLiteral("VisualizzaPrecisione"))->setChecked(s.Precisione());
    Action(QStringLiteral("VisualizzaAggiungi2Decimali"))->setChecked(s.DueDecimali());
    Action(QStringLiteral("VisualizzaOrdineAlbero"))->setChecked(s.OrdineXDesc());
}

void TFTarvello::openTables()
{
    core::TDati &d = *m_dati;
    d.ScoRic->open();
    d.Promo00->open();
    SupplierArticlesRecovery recovery;
    recovery.open = [&d] { d.Magazzino->open(); };
    recovery.rebuildListinoIndexes = [this] { RebuildListinoIndexes(); };
    OpenSupplierArticles(*m_db, recovery, *this);
    d.Listini->open();
    d.DocT00->open();
    d.T_IVA->open();
    if (m_documents.openWorkingLines)
        m_documents.openWorkingLines();
    bindArticleGrids();
}

void TFTarvello::RebuildListinoIndexes()
{
    if (!m_pausa)
        m_pausa = std::make_unique<TFPausa>();
    m_pausa->ShowNow();
    try {
        shell::RebuildListinoIndexes(*m_db, m_session.ReadListinoIndexDefinitions());
    } catch (...) {
        m_pausa->hide();
        throw;
    }
    m_pausa->hide();
}

void TFTarvello::firstDocument()
{
    Session &s = m_session;
    if (s.NomeFile() == kNoDocument) {
        // Work starts on a document: the new-document command runs until one
        // exists, or until the user leaves its dialog without one; the
        // program then goes on without a document and asks again next time.
        // Its chooser says what it is for: no warning comes before it, only
        // the commands that need a document say so when there is none.
        if (!m_documents.newDocument)
            return;
        while (s.NomeFile() == kNoDocument) {
            if (!m_documents.newDocument())
                break;
        }
        return;
    }
    // A document was named at the last close: the welcome dialog offers to
    // open it again, or to open or create another.
    if (!m_store)
        return;
    WelcomeActions actions;
    actions.openDocumentDialog = m_documents.openDocumentDialog;
    actions.newDocumentDialog = m_documents.newDocumentDialog;
    actions.openDocument = [this](int numero, const QString &type, const QString &description, bool vat) {
        return m_store->OpenDocument(-1, numero, type, description, vat);
    };
    TFWelcome welcome(s, actions, this, this);
    if (!s.AnnoDoc().trimmed().isEmpty() && !s.TipoDoc().trimmed().isEmpty() && !s.NrDoc().trimmed().isEmpty()
        && s.cUltimoDocumento()) {
        welcome.RadioButton2->setChecked(true);
        welcome.ConfirmChoice();
    } else if (m_options.runModal) {
        m_options.runModal(welcome);
    } else {
        welcome.exec();
    }
}

void TFTarvello::openDocumentStore()
{
    // The store and its record locks live with the data folder.
    m_store.reset();
    m_locks = std::make_unique<engine::RecordLocks>(m_db->dataFolder());
    m_store = std::make_unique<core::DocumentStore>(*m_dati, *m_tmp, *m_locks, *m_docSession, this);
}

bool TFTarvello::saveOpenDocument()
{
    // The save of the open document's lines, as the save command does it,
    // after the day's archive of the documents.
    BackupDocumentsToday(false);
    if (!m_store || !m_store->SaveDocument()) {
        if (!m_store || !m_store->SaveFailureShown())
            ShowWarning(QStringLiteral("Impossibile salvare il documento ..."));
        return false;
    }
    m_session.SetModificato(false);
    ShowHint(QStringLiteral("Documento salvato: ") + m_session.NomeFile());
    return true;
}

void TFTarvello::BringToFront()
{
    if (isMinimized())
        showNormal();
    else if (!isVisible())
        show();
    raise();
    activateWindow();
    Q_EMIT BroughtToFront();
}

// ---- Catalogue ---------------------------------------------------------------------

void TFTarvello::BuildCatalogTree()
{
    TreeView1->clear();
    m_roots[0] = new QTreeWidgetItem(TreeView1, {QStringLiteral("Magazzino")});
    m_roots[1] = new QTreeWidgetItem(TreeView1, {QStringLiteral("Listini esterni")});
    m_roots[2] = new QTreeWidgetItem(TreeView1, {QStringLiteral("Documenti")});
    for (int i = 0; i < 3; ++i)
        m_roots[i]->setData(0, Qt::UserRole, QList<int>{3, 4, 8}.at(i)); // node kind
    Q_EMIT CatalogTreeBuilt();
}

QTreeWidgetItem *TFTarvello::CatalogRoot(int index) const
{
    return index >= 0 && index < 3 ? m_roots[index] : nullptr;
}

void TFTarvello::bindArticleGrids()
{
    const auto bind = [this](ui::DBGrid *grid, QPointer<engine::DataSource> &source, engine::Table *table,
                             const QList<std::pair<const char *, const char *>> &columns) {
        if (!table->isActive())
            return;
        if (!source) {
            source = new engine::DataSource(table, this);
            source->setObjectName(grid == DBGrid2 ? QStringLiteral("DataSource2") : QStringLiteral("DataSource3"));
        }
        QStringList fields, titles;
        for (const auto &[field, title] : columns) {
            if (!table->findField(QString::fromLatin1(field)))
                continue;
            fields << QString::fromLatin1(field);
            titles << QString::fromUtf8(title);
        }
        grid->setDataSource(source);
        grid->setColumns(fields, titles);
        grid->fitColumns();
        // Codes and figures stay narrow; the description takes the rest (FormResize).
        for (int c = 0; c < fields.size(); ++c) {
            const bool code = fields.at(c) == QLatin1String("CODICE") || fields.at(c) == QLatin1String("CODF");
            grid->setColumnWidth(c, qMin(grid->columnWidth(c), code ? 120 : 70));
        }
    };
    bind(DBGrid3, m_gridSource3, m_dati->Listini,
         {{"CODICE", "Codice"}, {"DESCRIZION", "Descrizione"}, {"UM", "UM"}, {"QUANT", "Qtà"},
          {"IMPEGNATO", "Imp."}, {"ORDINATO", "Ord."}, {"NPEZZI", "N. Pz."}, {"VALUTA", "Valuta"},
          {"PRZ1", "Prezzo"}});
    bind(DBGrid2, m_gridSource2, m_dati->Magazzino,
         {{"LISTINO", "Listino"}, {"CODICE", "Codice"}, {"SIGF", "Sigla"}, {"CODF", "Codice forn."},
          {"DESCRIZION", "Descrizione"}, {"NPEZZI", "N. Pz."}, {"VALUTA", "Valuta"}, {"PRZ1", "Prezzo"}});
    FormResize();
}

void TFTarvello::detachGrids()
{
    for (ui::DBGrid *grid : {DBGrid2, DBGrid3})
        if (grid)
            grid->setDataSource(nullptr);
    delete m_gridSource2.data();
    delete m_gridSource3.data();
}

void TFTarvello::RefreshArticleGrids()
{
    // The view commands' check marks follow the session's switches, also
    // when a window set them for a while.
    checkViewActions();
    for (ui::DBGrid *grid : {DBGrid2, DBGrid3}) {
        engine::Dataset *dataset = grid && grid->dataSource() ? grid->dataSource()->dataset() : nullptr;
        if (!dataset || !dataset->isActive() || dataset->state() != engine::Dataset::State::Browse)
            continue;
        dataset->disableControls();
        try {
            dataset->refresh();
        } catch (...) {
            dataset->enableControls();
            throw;
        }
        dataset->enableControls();
    }
}

void TFTarvello::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

bool TFTarvello::eventFilter(QObject *watched, QEvent *event)
{
    // The article grids' free width changes with the splitters too.
    if (event->type() == QEvent::Resize
        && ((DBGrid2 && watched == DBGrid2->viewport()) || (DBGrid3 && watched == DBGrid3->viewport())))
        FormResize();
    return QMainWindow::eventFilter(watched, event);
}

void TFTarvello::FormResize()
{
    // The description column takes the width the other columns leave free.
    constexpr int kMinimumWidth = 60;
    for (ui::DBGrid *grid : {DBGrid2, DBGrid3}) {
        if (!grid || !grid->datasetModel())
            continue;
        const QStringList fields = grid->datasetModel()->columnFields();
        if (fields.isEmpty())
            continue;
        int reserve = 42, description = -1;
        for (int c = 0; c < fields.size(); ++c) {
            if (fields.at(c).toUpper() == QLatin1String("DESCRIZION"))
                description = c;
            else
                reserve += grid->columnWidth(c);
        }
        if (description < 0)
            continue;
        int width = grid->viewport()->width() - reserve;
        if (grid == DBGrid2)
            width -= 2 * int(fields.size()) + 2;
        grid->setColumnWidth(description, qMax(kMinimumWidth, width));
    }
}

// ---- Toolbar layout ----------------------------------------------------------------

// ToolBar.str: the toolbar's commands by name on the first line after the
// marker, then the window's toolbar placement. A file of earlier versions
// holds the placement only.
namespace {
const QByteArray kToolbarMarker = QByteArrayLiteral("tarvello-toolbar 1\n");
}

void TFTarvello::restoreToolbarLayout()
{
    QFile file(ProgramFolders::toolBarFile(m_session.DirPrgLoc()));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray data = file.readAll();
    if (data.startsWith(kToolbarMarker)) {
        data.remove(0, kToolbarMarker.size());
        const qsizetype end = data.indexOf('\n');
        const QStringList names = QString::fromUtf8(data.left(end < 0 ? data.size() : end))
                                      .split(QLatin1Char(','), Qt::SkipEmptyParts);
        data = end < 0 ? QByteArray() : data.mid(end + 1);
        if (!names.isEmpty())
            SetToolbarActions(*ToolBar1, names, [this](const QString &name) { return Action(name); });
    }
    restoreState(data); // a layout that cannot be read leaves the default one
}

void TFTarvello::saveToolbarLayout()
{
    const QString path = ProgramFolders::toolBarFile(m_session.DirPrgLoc());
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(kToolbarMarker);
        file.write(ToolbarActionNames(*ToolBar1).join(QLatin1Char(',')).toUtf8() + '\n');
        file.write(saveState());
        file.commit();
    }
}

// ---- Idle --------------------------------------------------------------------------

void TFTarvello::onAboutToBlock()
{
    // The event queue is empty: the idle work runs as the next event, not
    // inside the event loop's own wait.
    if (m_idleQueued || !m_startupDone)
        return;
    const bool engineDue = m_idleReference.msecsTo(platform::clock().now()) > kEngineIdleMs;
    const bool totalDue = m_documents.runningTotalStale && m_documents.runningTotalStale();
    if (!engineDue && !totalDue)
        return;
    m_idleQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_idleQueued = false;
            try {
                AppIdle();
            } catch (const std::exception &e) {
                reportFailure(exceptionText(e));
            }
        },
        Qt::QueuedConnection);
}

void TFTarvello::AppIdle()
{
    // 1. The old engine's housekeeping every 50 minutes; SQLite needs none,
    //    so only the reference time moves on.
    if (m_idleReference.msecsTo(platform::clock().now()) > kEngineIdleMs)
        m_idleReference = platform::clock().now();
    // 2. The running total, when the lines have changed since it was computed.
    if (m_documents.runningTotalStale && m_documents.recomputeRunningTotal && m_documents.runningTotalStale()) {
        m_session.SetTotIpo(m_documents.recomputeRunningTotal());
        if (m_documents.showHypotheticalTotal)
            m_documents.showHypotheticalTotal();
    }
}

// ---- Commands ----------------------------------------------------------------------

void TFTarvello::FileEsciExecute()
{
    close();
}

void TFTarvello::VisualizzaScontiBaseExecute()
{
    m_session.SetScontiBase(!m_session.ScontiBase());
    Action(QStringLiteral("VisualizzaScontiBase"))->setChecked(m_session.ScontiBase());
    RefreshArticleGrids();
}

void TFTarvello::VisualizzaScontiExtraExecute()
{
    m_session.SetScontiExtra(!m_session.ScontiExtra());
    Action(QStringLiteral("VisualizzaScontiExtra"))->setChecked(m_session.ScontiExtra());
    RefreshArticleGrids();
}

void TFTarvello::VisualizzaRicarichiExtraExecute()
{
    m_session.SetRicarichiExtra(!m_session.RicarichiExtra());
    Action(QStringLiteral("VisualizzaRicarichiExtra"))->setChecked(m_session.RicarichiExtra());
    RefreshArticleGrids();
}

void TFTarvello::VisualizzaPromozioniExecute()
{
    m_session.SetPromozioni(!m_session.Promozioni());
    Action(QStringLiteral("VisualizzaPromozioni"))->setChecked(m_session.Promozioni());
    RefreshArticleGrids();
}

void TFTarvello::VisualizzaPrecisioneExecute()
{
    m_session.SetPrecisione(!m_session.Precisione());
    Action(QStringLiteral("VisualizzaPrecisione"))->setChecked(m_session.Precisione());
    RefreshArticleGrids();
}

void TFTarvello::VisualizzaAggiungi2DecimaliExecute()
{
    m_session.SetDueDecimali(!m_session.DueDecimali());
    Action(QStringLiteral("VisualizzaAggiungi2Decimali"))->setChecked(m_session.DueDecimali());
    if (m_session.DueDecimali()) {
        m_session.SetPrecisione(true);
        Action(QStringLiteral("VisualizzaPrecisione"))->setChecked(true);
    }
    // The open document must be calculated again.
    m_session.SetModificato(true);
    m_session.SetCalcolato(false);
    RefreshArticleGrids();
}

void TFTarvello::VisualizzaOrdineAlberoExecute()
{
    m_session.SetOrdineXDesc(!m_session.OrdineXDesc());
    Action(QStringLiteral("VisualizzaOrdineAlbero"))->setChecked(m_session.OrdineXDesc());
    BuildCatalogTree();
}

void TFTarvello::ServiziGestioneListiniExecute()
{
    TFGestList dlg(*m_db, *this, this);
    dlg.DirPrg = m_session.DirPrg();
    dlg.DirPrgLoc = m_session.DirPrgLoc();
    dlg.ImportProgram = resolveProgram(ProgramFolders::executableName(QStringLiteral("Orvetta")));
    dlg.UpdaterProgram = resolveProgram(ProgramFolders::executableName(QStringLiteral("Pevrando")));
    dlg.IconFolder = m_options.executableFolder;
    dlg.Settings = m_docSession.get();
    dlg.RefreshGrids = [this] { RefreshArticleGrids(); };
    // The import program writes the supplier tables: they are closed meanwhile.
    dlg.BeforeUpdate = [this] {
        m_dati->Magazzino->close();
        m_dati->Promo00->close();
    };
    dlg.AfterUpdate = [this] {
        m_dati->Promo00->open();
        m_dati->Magazzino->open();
        for (QTreeWidgetItem *root : {m_roots[0], m_roots[1]})
            if (root)
                qDeleteAll(root->takeChildren());
    };
    m_options.runModal ? m_options.runModal(dlg) : dlg.exec();
}

void TFTarvello::ServiziEliminaListiniExecute()
{
    if (AskQuestion(QStringLiteral("Vuoi veramente cancellare tutti i listini?"), mtWarning, mbYesNo) != mrYes)
        return;
    core::TDati &d = *m_dati;
    const char *const statements[] = {"DELETE FROM MAG00 WHERE IMP=True", "DELETE FROM SCORIC WHERE IMP=True",
                                      "DELETE FROM PROMO00 WHERE IMP=True", "DELETE FROM CATEG WHERE IMP=True"};
    d.Magazzino->close();
    if (d.ServerMode()) {
        d.Magazzino->open();
        for (const char *sql : statements)
            d.ExecSql(QString::fromLatin1(sql));
    } else {
        // The supplier articles and the lists' imported rows go together or
        // not at all.
        try {
            engine::Transaction tx(*m_db);
            m_db->tables().empty(d.Magazzino->tableName());
            for (const char *sql : statements)
                m_db->execDialect(engine::SqlStatement(QString::fromLatin1(sql)));
            tx.commit();
        } catch (...) {
            d.Magazzino->open();
            throw;
        }
        d.Magazzino->open();
    }
    for (QTreeWidgetItem *root : {m_roots[0], m_roots[1]})
        if (root)
            qDeleteAll(root->takeChildren());
}

void TFTarvello::ServiziForzaVerificaTracciatoExecute()
{
    // The folder of the alias that the tables of the data folder live in.
    const QString folder = m_db && m_db->isOpen()
        ? core::AliasToPath(*m_db, QString::fromLatin1(engine::Database::DataAlias))
        : QString();
    if (folder.isEmpty() || !m_session.ForceStructureCheck(folder))
        return;
    ShowWarning(QStringLiteral("Il programma verrà chiuso. Riavviare manualmente."));
    close();
}

void TFTarvello::ServiziGestioneArchiviUpdate()
{
    // The data-folder manager works on local folders only.
    Action(QStringLiteral("ServiziGestioneArchivi"))->setEnabled(!m_session.IfServer());
}

void TFTarvello::CircaExecute()
{
    QDialog about(this);
    about.setObjectName(QStringLiteral("AboutBox"));
    about.setWindowTitle(QStringLiteral("Circa ..."));
    auto *layout = new QVBoxLayout(&about);
    auto *title = new QLabel(QStringLiteral("<h2>Tarvello</h2>"), &about);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Versione ") + m_session.VersioneTarvello(), &about));
    layout->addWidget(new QLabel(QStringLiteral("Documenti commerciali, magazzino e listini."), &about));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
    connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    layout->addWidget(buttons);
    about.exec();
}

// ---- Shutdown ----------------------------------------------------------------------

void TFTarvello::closeEvent(QCloseEvent *event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    if (m_closing) {
        event->ignore(); // a close while the close is under way (from a message's event loop)
        return;
    }
    m_closing = true;
    bool canClose = false;
    try {
        canClose = FormCloseQuery();
    } catch (const std::exception &e) {
        reportFailure(exceptionText(e));
    }
    if (canClose)
        FormClose();
    m_closing = false;
    if (!canClose) {
        event->ignore();
        return;
    }
    m_closed = true;
    event->accept();
}

bool TFTarvello::SaveChangesBeforeLeaving()
{
    Session &s = m_session;
    try {
        if (m_documents.takeTypedValues && !m_documents.takeTypedValues())
            return false;
    } catch (const engine::AbortException &) {
        return false;
    } catch (const std::exception &e) {
        reportFailure(exceptionText(e));
        return false;
    }
    if (!s.Modificato())
        return true;
    const int answer =
        AskQuestion(QStringLiteral("Documento modificato. Vuoi salvare le modifiche?"), mtConfirmation, mbYesNo | mbLeave);
    // Left unanswered (Escape, its close button): the document stays as it is.
    if (answer != mrYes && answer != mrNo)
        return false;
    if (answer == mrNo) {
        if (m_documents.discardChanges)
            m_documents.discardChanges();
        return true;
    }
    bool saved = false;
    try {
        if (!m_documents.saveDocument)
            ShowWarning(QStringLiteral("Impossibile salvare il documento ..."));
        saved = m_documents.saveDocument && m_documents.saveDocument();
    } catch (const engine::AbortException &) {
    } catch (const std::exception &e) {
        reportFailure(exceptionText(e));
    }
    return saved && !s.Modificato();
}

bool TFTarvello::FormCloseQuery()
{
    Session &s = m_session;
    // 1. A changed document: saved on request. A save that fails keeps the
    //    program running with everything open, so nothing is lost; the next
    //    close asks again.
    if (!SaveChangesBeforeLeaving())
        return false;
    //    Left unsaved ("No"), the document goes back to what is stored: its
    //    working lines, and whether it is calculated (what recalculations
    //    computed waited for the save), so that neither the settings written
    //    at the close nor a later start take the changes for stored.
    if (s.Modificato() && m_store && m_docSession->NrInt() > 0)
        m_store->OpenDocument(m_docSession->NrInt(), m_docSession->NrInt(), m_docSession->TipoDoc(), m_docSession->DescDoc(),
                              m_docSession->ScorporoIVA());
    // 2. Edits left pending in the data module are stored before any table
    //    closes; one that cannot be stored stops the close with nothing closed.
    if (m_dati) {
        for (engine::Table *t : m_dati->findChildren<engine::Table *>()) {
            if (t->isActive() && t->isEditing()) {
                try {
                    t->post();
                } catch (const std::exception &e) {
                    reportFailure(exceptionText(e));
                    return false;
                }
            }
        }
    }
    // 3. The working lines and the tables the start-up opened.
    if (m_documents.closeWorkingLines)
        m_documents.closeWorkingLines();
    if (m_dati) {
        for (engine::Table *t : {m_dati->DocT00, m_dati->Listini, m_dati->Magazzino, m_dati->ScoRic,
                                 m_dati->Promo00, m_dati->T_IVA})
            t->close();
    }
    // 4. The catalogue tree's roots.
    TreeView1->clear();
    for (auto &root : m_roots)
        root = nullptr;
    // 5. The session and the placement. Only a session that was read is
    //    written back, so a start-up that stopped early never overwrites the
    //    settings with defaults. A file that cannot be written is reported
    //    and the close goes on.
    QStringList failures;
    const WindowPlacement placement = Placement();
    if (m_sessionLoaded) {
        try {
            s.WriteAtClose();
        } catch (const SettingsError &e) {
            failures << QString::fromUtf8(e.what());
        }
    }
    if (!s.DirPrgLoc().isEmpty()) {
        try {
            s.WritePlacement(placement);
        } catch (const SettingsError &e) {
            if (failures.isEmpty())
                failures << QString::fromUtf8(e.what());
        }
    }
    if (s.DirPrgLoc().isEmpty()) {
        // The start-up never got as far as the session: nothing to keep.
    } else if (m_options.registryFile.isEmpty()) {
        s.SaveDesktop(placement);
    } else {
        QSettings registry(m_options.registryFile, QSettings::IniFormat);
        s.SaveDesktop(placement, registry);
    }
    if (!failures.isEmpty())
        reportFailure(failures.join(QLatin1Char('\r')));
    return true;
}

void TFTarvello::FormClose()
{
    core::RestoreLocalShare();
    if (m_sessionLoaded && m_session.cSaveTarvello())
        saveToolbarLayout();
    StopAssistant();
}

} // namespace shell
