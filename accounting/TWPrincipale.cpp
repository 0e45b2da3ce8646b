/*
 * Runs the accounting module's main window: the period fields, the grid of registrations, and the
 * menus that open the tables, imports and print dialogs. The constructor builds the data module
 * TDM, the preview TWAnte and the menus. The first showEvent runs FormShow, which reads the
 * settings files, opens the tables and applies the current year. FormHide, reached from close or
 * destruction, closes them once. New registrations go through chained dialogs that share TDM's
 * current lines: TFTipoRegistro picks the causal, TFFattura, TFWizard or the deferred-VAT transfer
 * fill in the lines, and TWSingolaReg completes them. Hooks such as execDialog, runChart, askDay
 * and showPreview take the place of the modal runs when set.
 */
#include "accounting/TWPrincipale.h"

#include "accounting/ChartOfAccounts.h"
#include "accounting/TDM.h"
#include "accounting/DeferredVat.h"
#include "accounting/DocumentImport.h"
#include "accounting/TFCausali.h"
#include "accounting/TFConfigConti.h"
#include "accounting/TFAbout.h"
#include "accounting/TFFattura.h"
#include "accounting/TFImpStampa.h"
#include "accounting/TFIntestazione.h"
#include "accounting/TFPDC.h"
#include "accounting/TFPagReg.h"
#include "accounting/TFRibaTReg.h"
#include "accounting/TFReportDialogs.h"
#include "accounting/TFTipoRegistro.h"
#include "accounting/TWSingolaReg.h"
#include "accounting/TWAnte.h"
#include "accounting/TWPrincipaleStampe.h"
#include "accounting/TFWizard.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/SqlStatement.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"
#include "shell/MessageDialog.h"
#include "shell/TFStatus.h"
#include "accounting/TFStatus2.h"
#include "ui/DatasetGrid.h"
#include "ui/DBSupport.h"
#include "ui/DBNavigator.h"
#include "ui/NumberBox.h"
#include "ui/DateEdit.h"
#include "ui/WindowReturn.h"

#include <algorithm>

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace accounting {

namespace {

// When a hook is set, it runs the dialog in place of exec, and its return value is taken as the
// dialog's result; otherwise the dialog runs modally.
int runDialog(const std::function<int(QDialog &)> &hook, QDialog &dialog)
{
    return hook ? hook(dialog) : dialog.exec();
}

} // namespace

namespace {
const QString kSemprulo = QStringLiteral("Semprulo");
const QString kTarvello = QStringLiteral("Tarvello");
// RegisterModule rewrites the module's entry in the program settings when the stored version is
// below this one.
constexpr int ModuleVersion = 200;
} // namespace

// A null ui or reportDialogs is replaced by an instance the window owns, so m_ui and
// m_reportDialogs are never null from here on.
TWPrincipale::TWPrincipale(engine::Database &db, const StartFolders &folders, platform::IUserInteraction *ui,
                           IReportDialogs *reportDialogs, QWidget *parent)
    : QMainWindow(parent), m_db(db), m_folders(folders)
{
    setObjectName(QStringLiteral("WPrincipale"));
    setWindowTitle(QStringLiteral("Semprulo ") + QStringLiteral(TARVELLO_VERSION));
    ui::WindowReturn::install(this);
    if (!ui) {
        m_ownUi = std::make_unique<shell::PlainDialogs>(this);
        ui = m_ownUi.get();
    }
    m_ui = ui;
    if (!reportDialogs) {
        m_ownDialogs = std::make_unique<TFReportDialogs>(this);
        reportDialogs = m_ownDialogs.get();
    }
    m_reportDialogs = reportDialogs;
    // Modules in the program's order: the data module, the preview, the progress window.
    m_status = new shell::TFStatus(this);
    // TDM receives m_ui and the progress window, so both are set before it is built.
    m_dm = std::make_unique<TDM>(db, m_ui, m_status);
    // The remote totalling shows the small wait window while the server works.
    m_wait = new TFStatus2(this);
    m_dm->remoteWait = [this](bool shown) {
        if (shown)
            m_wait->ShowWait();
        else
            m_wait->HideWait();
    };
    // The preview keeps one TextReport for the window's whole life. FormShow sets its page layout,
    // and PrintReport rebuilds its lines for each print.
    m_ante = new TWAnte(m_ui, m_reportDialogs, this);
    // Neutral until FormShow reads the stored choice.
    NotaAddebito = 0;
    buildMenus();
    buildBody();
    // Not kept in a member: configureChart finds it again with findChild.
    new TWPrincipaleStampe(*this);
    // Any change to the registrations reloads the grid's table, but only while that table is open.
    connect(m_dm.get(), &TDM::registrationsChanged, this, [this]() {
        if (m_dm->TRegistrazioni->isActive())
            m_dm->TRegistrazioni->refresh();
    });
}

TWPrincipale::~TWPrincipale()
{
    // Taking the window down moves the focus off the period fields: that is
    // no request to apply the period to a closing data module.
    for (QLineEdit *e : {EAnno, EM1, EM2})
        disconnect(e, &QLineEdit::editingFinished, this, nullptr);
    // Also covers a window destroyed without a close event; FormHide does its work only once.
    FormHide();
}

// Program-wide settings live in the program folder; the per-machine settings and DataBase.ini live
// in the workstation folder.
QString TWPrincipale::programSettingsFile() const
{
    return core::JoinPath(m_folders.programFolder, QStringLiteral("Tarvello.ini"));
}

QString TWPrincipale::workstationSettingsFile() const
{
    return core::JoinPath(m_folders.workstationFolder, QStringLiteral("Tarvello.ini"));
}

QString TWPrincipale::databaseIniFile() const
{
    return core::JoinPath(m_folders.workstationFolder, QStringLiteral("DataBase.ini"));
}

void TWPrincipale::buildMenus()
{
    // Each action gets an object name, so it can be found with findChild.
    auto action = [](QMenu *menu, const char *name, const char *caption, bool enabled) {
        auto *a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        return a;
    };
    // A null parent puts the menu on the menu bar; otherwise it becomes a submenu of parent.
    auto menu = [this](QMenu *parent, const char *name, const char *caption) {
        QMenu *m = parent ? parent->addMenu(QString::fromUtf8(caption)) : menuBar()->addMenu(QString::fromUtf8(caption));
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    QMenu *tabelle = menu(nullptr, "Tabelle1", "Tabelle");
    PianodeiCONTI1 = action(tabelle, "PianodeiCONTI1", "Piano dei CONTI", true);
    Causalicontabili1 = action(tabelle, "Causalicontabili1", "Causali contabili", true);
    ConfigurazioneCONTI1 = action(tabelle, "ConfigurazioneCONTI1", "Configurazione CONTI", true);
    // Created disabled and hidden, so the menu holds the entry without showing it.
    auto *iva = action(tabelle, "TabellacodiciIVA1", "Tabella codici IVA", false);
    iva->setVisible(false);
    auto *archivi = action(tabelle, "Gestionearchivi1", "Gestione archivi", false);
    archivi->setVisible(false);

    QMenu *servizi = menu(nullptr, "Servizi1", "Servizi");
    Intestazioneditta1 = action(servizi, "Intestazioneditta1", "Intestazione ditta", true);
    Controlloregistrazioni1 = action(servizi, "Controlloregistrazioni1", "Controllo registrazioni non chiuse", false);
    Protocollazione1 = action(servizi, "Protocollazione1", "Protocollazione documenti", true);

    QMenu *avanzate = menu(nullptr, "Avanzate1", "Avanzate");
    action(avanzate, "Scritturediepilogo1", "Scritture di epilogo", false);
    action(avanzate, "ChiusuraRiapertura1", "Chiusura / Riapertura Conti", false);
    action(avanzate, "LiquidazioneIVA1", "Liquidazione periodica IVA", false);

    QMenu *stampe = menu(nullptr, "Stampe1", "Stampe");
    action(stampe, "Partitaconto1", "Partita conto registrazione selezionata", false);
    QMenu *verifica = menu(stampe, "Bilanciodiverifica1", "Bilancio di verifica");
    action(verifica, "Sintetico1", "Sintetico", false);
    action(verifica, "Analitico1", "Analitico", false);
    QMenu *esercizio = menu(stampe, "Bilanciodesercizio1", "Bilancio d'esercizio");
    QMenu *civile = menu(esercizio, "Civile1", "Civile");
    QMenu *cp = menu(civile, "Contopatrimoniale1", "Conto patrimoniale");
    action(cp, "CPAnalitico1", "Analitico", false);
    action(cp, "CPSintetico1", "Sintentico", false);
    QMenu *ce = menu(civile, "Contoeconomico1", "Conto economico");
    action(ce, "CEAnalitico1", "Analitico", false);
    action(ce, "CESintetico1", "Sintetico", false);
    QMenu *cee = menu(esercizio, "IVdirettivaCEE1", "IV direttiva CEE");
    action(cee, "CEEPatrimoniale1", "Conto patrimoniale", false);
    action(cee, "CEEEconomico1", "Conto economico", false);
    QMenu *giornale = menu(stampe, "Stampagiornale1", "Stampa giornale");
    action(giornale, "Anteprima1", "Anteprima", false);
    action(giornale, "Effettiva1", "Effettiva", false);
    action(stampe, "Stampatuttiimastri1", "Stampa tutti i mastri", false);
    action(stampe, "Stampamastrimovimentati1", "Stampa tutti i mastri movimentati", false);

    QMenu *ivaMenu = menu(nullptr, "IVA1", "IVA");
    QMenu *anteprima = menu(ivaMenu, "AnteprimaIVA1", "Anteprima");
    QMenu *bollato = menu(ivaMenu, "Stampabollato1", "Stampa bollato");
    for (QMenu *m : {anteprima, bollato}) {
        action(m, "IVAVendite1", "IVA Vendite", false);
        action(m, "IVAAcquisti1", "IVA Acquisti", false);
        action(m, "Corrispettivi1", "Corrispettivi", false);
    }
    action(ivaMenu, "Resocontoannuale1", "Resoconto annuale", false);

    QMenu *tarvello = menu(nullptr, "Tarvello1", "Tarvello");
    Importazionedocumenti1 = action(tarvello, "Importazionedocumenti1", "Importazione documenti", true);
    Importazionepagamenti1 = action(tarvello, "Importazionepagamenti1", "Importazione pagamenti", true);
    ImportazioneRIBA1 = action(tarvello, "ImportazioneRIBA1", "Importazione distinte RIBA", true);
    connect(Importazionedocumenti1, &QAction::triggered, this, &TWPrincipale::ImportDocumentsClick);
    connect(Importazionepagamenti1, &QAction::triggered, this, &TWPrincipale::ImportPaymentsClick);
    connect(ImportazioneRIBA1, &QAction::triggered, this, &TWPrincipale::ImportRibaClick);
    QMenu *nota = menu(tarvello, "Notadidebito1", "Nota di debito");
    // A QActionGroup is exclusive by default, so checking one note mode unchecks the other two.
    auto *group = new QActionGroup(this);
    NotaNegativa1 = action(nota, "Importazionenegativa1", "Importazione negativa", true);
    NotaNeutra1 = action(nota, "Importazioneneutra1", "Importazione neutra", true);
    NotaPositiva1 = action(nota, "Importazionepositiva1", "Importazione positiva", true);
    // Each mode carries its stored value: -1 negative, 0 neutral, 1 positive. v is copied into the
    // lambda by name because a structured binding can't be captured directly before C++20.
    for (auto [a, v] : {std::pair{NotaNegativa1, -1}, {NotaNeutra1, 0}, {NotaPositiva1, 1}}) {
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, v = v]() { NotaDiDebitoClick(v); });
    }
    action(tarvello, "CheckpartitariCF1", "Check partitari CF", false);

    QMenu *operazioni = menu(nullptr, "Operazioni1", "Operazioni");
    NuovaScrittura1 = action(operazioni, "NuovaScrittura1", "Nuova scrittura", true);
    NuovaScrittura1->setShortcut(QKeySequence(Qt::Key_F10));
    NuovaScrittura1->setShortcutContext(Qt::WindowShortcut);
    // Its menu is never shown: the window itself carries the shortcut.
    addAction(NuovaScrittura1);
    operazioni->menuAction()->setVisible(false);

    QMenu *fine = menu(nullptr, "Fine1", "Fine");
    Circa1 = action(fine, "Circa1", "Informazioni su Semprulo", true);
    Uscita1 = action(fine, "Uscita1", "Uscita", true);

    connect(PianodeiCONTI1, &QAction::triggered, this, &TWPrincipale::PianoDeiContiClick);
    connect(ConfigurazioneCONTI1, &QAction::triggered, this, &TWPrincipale::ConfigurazioneContiClick);
    connect(Causalicontabili1, &QAction::triggered, this, &TWPrincipale::CausaliClick);
    connect(Intestazioneditta1, &QAction::triggered, this, &TWPrincipale::IntestazioneDittaClick);
    connect(Protocollazione1, &QAction::triggered, this, &TWPrincipale::ProtocollazioneClick);
    connect(Uscita1, &QAction::triggered, this, &QWidget::close);
    // The about dialog lives on the stack for the length of its modal run.
    connect(Circa1, &QAction::triggered, this, [this]() {
        TFAbout about(this);
        runDialog(execDialog, about);
    });
}

void TWPrincipale::buildBody()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *top = new QHBoxLayout;
    // The period fields take any text, so that nothing typed is dropped
    // unseen: what is no year or month is refused when the field is left.
    auto *yearLabel = new QLabel(QStringLiteral("Impostazione dell'anno contabile:"), central);
    top->addWidget(yearLabel);
    EAnno = new QLineEdit(central);
    EAnno->setObjectName(QStringLiteral("EAnno"));
    EAnno->setMaximumWidth(60);
    yearLabel->setBuddy(EAnno);
    top->addWidget(EAnno);
    top->addWidget(new QLabel(QStringLiteral("Filtra mesi dal/al"), central));
    EM1 = new QLineEdit(central);
    EM1->setObjectName(QStringLiteral("EM1"));
    EM1->setAccessibleName(QStringLiteral("Filtra mesi dal"));
    EM1->setMaximumWidth(36);
    EM2 = new QLineEdit(central);
    EM2->setObjectName(QStringLiteral("EM2"));
    EM2->setAccessibleName(QStringLiteral("Filtra mesi al"));
    EM2->setMaximumWidth(36);
    top->addWidget(EM1);
    top->addWidget(EM2);
    top->addWidget(new QLabel(QStringLiteral("Data di sistema"), central));
    // The system date is proposed as the registration date for new registrations and for imported
    // documents.
    EDataSistema = new ui::DateEdit(central, m_ui);
    EDataSistema->setObjectName(QStringLiteral("EDataSistema"));
    EDataSistema->setCalendarPopup(true);
    EDataSistema->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    top->addWidget(EDataSistema);
    BVaiGiorno = new QPushButton(QStringLiteral("Vai al giorno"), central);
    BVaiGiorno->setObjectName(QStringLiteral("BVaiGiorno"));
    top->addWidget(BVaiGiorno);
    BAggiorna = new QPushButton(QStringLiteral("Aggiorna P.D."), central);
    BAggiorna->setObjectName(QStringLiteral("BAggiorna"));
    top->addWidget(BAggiorna);
    top->addStretch();
    layout->addLayout(top);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Registrazioni di P.D."), central));
    Navigator = new ui::DBNavigator(central);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setVisibleButtons(ui::DBNavigator::MoveButtons);
    // The navigator and the grid are bound to the same TDM data source.
    Navigator->setDataSource(m_dm->DSRegistrazioni);
    bar->addWidget(Navigator);
    auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), central);
        b->setObjectName(QString::fromLatin1(name));
        bar->addWidget(b);
        return b;
    };
    BNuova = button("BNuova", "Nuova");
    BCancella = button("BCancella", "Cancella");
    BModifica = button("BModifica", "Modifica");
    BGiornale = button("BGiornale", "Anteprima giornale");
    bar->addStretch();
    layout->addLayout(bar);

    DBGrid1 = new ui::DBGrid(central);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setUserInteraction(m_ui);
    // The grid is read-only; registrations change through the buttons and dialogs of this window.
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setDataSource(m_dm->DSRegistrazioni);
    DBGrid1->setColumns({"NRegBol", "NReg", "Data", "ContoSottoconto", "LookConto", "Descrizione", "NFatt", "DFatt",
                         "NProt", "Valuta", "Dare", "Avere"},
                        {"N° Reg (B)", "N° Reg.", "Data", "Cod. conto", "Conto", "Descrizione", "N° Fatt.",
                         "Data Fatt.", "N° Prot.", "Valuta", "Dare", "Avere"});
    // An account's key reads whole: at most conto, sottoconto and
    // partitario (4, 4 and 10 characters) with their two dashes; each period
    // fits it to the longest key of the chart.
    DBGrid1->setCodeColumn(QStringLiteral("ContoSottoconto"), 20);
    layout->addWidget(DBGrid1, 1);
    setCentralWidget(central);
    statusBar();
    resize(1260, 660);

    // Leaving any of the three period fields checks that field and then applies the period; the
    // button applies the fields as they stand.
    connect(BAggiorna, &QPushButton::clicked, this, &TWPrincipale::ApplyPeriod);
    for (QLineEdit *e : {EAnno, EM1, EM2})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { PeriodFieldLeft(e); });
    connect(BCancella, &QPushButton::clicked, this, &TWPrincipale::DeleteRegistrationClick);
    connect(BNuova, &QPushButton::clicked, this, &TWPrincipale::NewRegistrationClick);
    connect(BModifica, &QPushButton::clicked, this, &TWPrincipale::EditRegistrationClick);
    connect(NuovaScrittura1, &QAction::triggered, this, &TWPrincipale::NewRegistrationClick);
    connect(BVaiGiorno, &QPushButton::clicked, this, &TWPrincipale::GoToDayClick);
    // An invalid date from the editor falls back to today, so SystemDate stays valid.
    connect(EDataSistema, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        SystemDate = d.isValid() ? d : platform::clock().today();
    });
}

Period TWPrincipale::period() const
{
    // Blanks around the three texts are dropped before Period reads them.
    return Period(EAnno->text().trimmed(), EM1->text().trimmed(), EM2->text().trimmed());
}

void TWPrincipale::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // FormShow runs on the first show only; its own m_started check also guards direct calls.
    if (!m_started)
        FormShow();
}

void TWPrincipale::RegisterModule()
{
    platform::IniFile ini(programSettingsFile());
    // The entry counts as current when Installato is "S" and Versione is at least ModuleVersion. A
    // missing Versione reads as ModuleVersion, so in that case the installed flag alone decides.
    const QString installed = ini.readString(kSemprulo, QStringLiteral("Installato"), QStringLiteral("N"));
    const int version = ini.readInteger(kSemprulo, QStringLiteral("Versione"), ModuleVersion);
    if (installed == QLatin1String("S") && version >= ModuleVersion)
        return;
    ini.writeString(QStringLiteral("Moduli"), kSemprulo, QStringLiteral("Gestione contabilità"));
    ini.writeString(kSemprulo, QStringLiteral("Installato"), QStringLiteral("S"));
    // The program settings register the module as not running; FormShow marks the workstation's
    // copy as running.
    ini.writeString(kSemprulo, QStringLiteral("Attivo"), QStringLiteral("N"));
    ini.writeString(kSemprulo, QStringLiteral("Eseguibile"), m_folders.executable);
    ini.writeInteger(kSemprulo, QStringLiteral("Versione"), ModuleVersion);
    ini.save();
}

void TWPrincipale::FormShow()
{
    if (m_started)
        return;
    // Set before the work, so a second call, whether from showEvent or direct, returns at once.
    m_started = true;
    // 1.
    Company = CompanyHeader();
    CurrentDB.clear();
    // The data module receives the same changeover date the window keeps, before any amounts are
    // read.
    EuroDate = QDate(2002, 1, 1);
    m_dm->EuroDate = EuroDate;
    // 2.
    RegisterModule();
    // 3. The running flag and the server settings of the workstation.
    {
        platform::IniFile ws(workstationSettingsFile());
        ws.writeString(kSemprulo, QStringLiteral("Attivo"), QStringLiteral("S"));
        ws.save();
        // Only the exact text "S" turns server mode or compression on; any other text, or a
        // missing key, means off.
        ServerMode = ws.readString(QStringLiteral("Server"), QStringLiteral("Attivo"), QStringLiteral("N")) == QLatin1String("S");
        Compress = ws.readString(QStringLiteral("Server"), QStringLiteral("Compress"), QStringLiteral("N")) == QLatin1String("S");
        m_dm->ConfigureServer(ServerMode, ws.readString(QStringLiteral("Server"), QStringLiteral("ServerName"), QStringLiteral("localhost")),
                              ws.readString(QStringLiteral("Server"), QStringLiteral("PortNumber"), QStringLiteral("2106")), Compress);
        // The current data folder's key: the main program keeps it beside DataBase.ini.
        CurrentDB = ws.readString(kTarvello, QStringLiteral("CurrentDB"), QString());
    }
    // 4. Print settings.
    TextReport &r = m_ante->report();
    // The layout the preview's report starts with: 66 lines per page, 9 heading lines, a bottom
    // margin of 3, compressed print and no company header.
    r.TopMargin = 0;
    r.HeadingLines = 9;
    r.LinesPerPage = 66;
    r.BottomMargin = 3;
    r.LastPageNumber = 0;
    r.Compressed = true;
    r.PrintCompanyHeader = false;
    // 5. The program folder's settings.
    {
        const platform::IniFile prg(programSettingsFile());
        // The workstation's CurrentDB wins; the program folder's value is read only when the
        // workstation's is empty or blank.
        if (CurrentDB.trimmed().isEmpty())
            CurrentDB = prg.readString(kTarvello, QStringLiteral("CurrentDB"), QString());
        NotaAddebito = prg.readInteger(kTarvello, QStringLiteral("NotaAddebito"), 0);
        (NotaAddebito == -1 ? NotaNegativa1 : (NotaAddebito == 1 ? NotaPositiva1 : NotaNeutra1))->setChecked(true);
        Conti = PostingAccounts::read(programSettingsFile());
        // The data module gets the automatic-protocol setting before any registration can be
        // stored.
        m_dm->setProtocolloAutomatico(Conti.protocolloAutomatico);
    }
    // 6.
    Intestazioneditta1->setVisible(true);
    // 7.
    m_dm->SwitchDatabase(QStringLiteral("TARVELLO"));
    // 8.
    ReadCompany();
    // 9.
    m_dm->UpgradeTables();
    m_dm->OpenTables();
    // 10.
    const QDate today = platform::clock().today();
    EAnno->setText(QString::number(today.year()));
    EM1->setText(QStringLiteral("01"));
    EM2->setText(QStringLiteral("12"));
    // The grid opens on the whole current year, months 01 to 12.
    ApplyPeriod();
    // 11.
    SystemDate = today;
    EDataSistema->setDate(today);
    statusBar()->showMessage(QStringLiteral("Archivio: ") + m_db.dataFolder());
}

void TWPrincipale::FormHide()
{
    // Runs only after FormShow and only once, although closing and then destroying the window
    // reach it twice.
    if (!m_started || m_ended)
        return;
    m_ended = true;
    // A failure while closing the tables is swallowed, so the running flag below is still cleared.
    try {
        m_dm->CloseTables();
    } catch (...) {
    }
    platform::IniFile ws(workstationSettingsFile());
    ws.writeString(kSemprulo, QStringLiteral("Attivo"), QStringLiteral("N"));
    ws.save();
}

void TWPrincipale::closeEvent(QCloseEvent *event)
{
    FormHide();
    event->accept();
}

void TWPrincipale::ApplyPeriod()
{
    const Period p = period();
    engine::Table &regs = *m_dm->TRegistrazioni;
    // Closed before the new bounds and filter are set, so that reopening reads them.
    regs.close();
    const QDate from = p.PeriodStart(), to = p.PeriodEnd();
    // A period with an invalid start or end keeps the previous date bounds, while the Period
    // itself is still stored in the data module.
    if (from.isValid() && to.isValid()) {
        m_dm->DateFrom = from;
        m_dm->DateTo = to;
    }
    m_dm->period = p;
    regs.setFiltered(true);
    try {
        // The key column is fitted to the longest trimmed code in PDC, held between 9 and 20
        // characters: a longest key of 7 gives 9, and one of 25 gives 20.
        const int longest = m_db.scalar(QStringLiteral("SELECT MAX(LENGTH(RTRIM(CSP))) FROM PDC")).toInt();
        DBGrid1->setCodeColumn(QStringLiteral("ContoSottoconto"), std::clamp(longest, 9, 20));
    } catch (const std::exception &) {
        // The chart unreadable: the longest key there can be stays.
    }
    regs.open();
    // Years before the changeover show whole amounts; later years show two decimals.
    const QString format = p.Year() < 2002 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00");
    regs.fieldByName(QStringLiteral("Dare")).setDisplayFormat(format);
    regs.fieldByName(QStringLiteral("Avere")).setDisplayFormat(format);
    DBGrid1->datasetModel()->reload();
    // The designed widths, each at least its title's; the account's key
    // keeps the width it was fitted to, so that it reads whole.
    const int widths[] = {55, 53, 70, 60, 160, 160, 50, 75, 60, 50, 90, 90};
    const int key = DBGrid1->datasetModel()->columnOf(QStringLiteral("ContoSottoconto"));
    // Each designed width grows by a fifth in integer steps, so 55 becomes 66 and 160 becomes 192,
    // unless the column's title needs more.
    for (int i = 0; i < 12; ++i)
        if (i != key)
            DBGrid1->setColumnWidth(i, std::max(widths[i] * 12 / 10, DBGrid1->titleWidth(i)));
}

void TWPrincipale::DeleteRegistrationClick()
{
    engine::Table &regs = *m_dm->TRegistrazioni;
    // There is nothing to delete when the table is closed or the period has no rows.
    if (!regs.isActive() || regs.isEmpty())
        return;
    auto value = [&regs](const char *f) { return regs.fieldByName(QString::fromLatin1(f)); };
    const qint64 nReg = value("NReg").asInteger();
    const QDate data = value("Data").asDate();
    // Any line of the registration on a final print keeps it, whichever line is chosen.
    if (value("NRegBol").asInteger() != 0 || value("IVAReg").asInteger() != 0
        || printedOnBooks({int(nReg), data}, false)) {
        m_ui->showWarning(QStringLiteral("Impossibile cancellare la registrazione in quanto stampata sul bollato."));
        return;
    }
    const qint64 causale = value("Causale").asInteger();
    // The question names the registration's number; answering no leaves everything as it was.
    if (!m_ui->askYesNo(QStringLiteral("Cancellare tutte le scritture collegate alla registrazione n° «")
                        + QString::number(nReg) + QStringLiteral("»?")))
        return;
    // The lines of its causal go with its VAT rows; what it booked (a RiBa
    // batch, payments) is freed in the same change to be booked again.
    try {
        // A BooksError from the removal is shown as a warning, and the grid is refreshed below
        // either way.
        m_dm->registrations().remove({int(nReg), data}, causale);
    } catch (const BooksError &e) {
        m_ui->showWarning(e.text());
    }
    regs.refresh();
}

bool TWPrincipale::printedOnBooks(const RegistrationKey &key, bool journalOnly)
{
    try {
        const RegistrationService::Printed p = m_dm->registrations().printed(key);
        // Editing asks only about the journal; deletion refuses a registration that is printed on
        // any book.
        return journalOnly ? p.journal : p.any();
    } catch (const BooksError &) {
        return false; // the writer checks again inside its change
    }
}

void TWPrincipale::GoToDayClick()
{
    std::optional<QDate> day;
    // A set askDay hook replaces the date dialog, and an empty answer means cancel.
    if (askDay) {
        day = askDay();
    } else {
        QDialog dialog(this);
        dialog.setObjectName(QStringLiteral("FPosDay"));
        dialog.setWindowTitle(QStringLiteral("Vai al giorno"));
        auto *l = new QVBoxLayout(&dialog);
        auto *edit = new ui::DateEdit(platform::clock().today(), &dialog, m_ui);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        l->addWidget(edit);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
        l->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        // Only OK closes the dialog with Accepted; closing the window leaves day empty.
        if (dialog.exec() == QDialog::Accepted)
            day = edit->date();
    }
    if (!day)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    engine::Table &regs = *m_dm->TRegistrazioni;
    // Controls bound to the table are disabled for the search and enabled again after it,
    // including after a caught EngineError.
    regs.disableControls();
    try {
        // An EngineError from the search is swallowed without a message.
        regs.findNearest({*day});
    } catch (const engine::EngineError &) {
    }
    regs.enableControls();
    QApplication::restoreOverrideCursor();
}

bool TWPrincipale::configureChart(TFPDC &pdc)
{
    // The chart gets a pointer to the window's own Conti, so whatever it changes there is what the
    // window uses afterwards.
    pdc.postingAccounts = &Conti;
    // The account is written back only when the detail dialog is accepted; a cancel leaves it
    // untouched and returns false.
    pdc.editAccount = [this, &pdc](int level, Account &account, bool isNew) {
        TFDettConto dialog(*m_dm, m_ui, level, account, isNew, &pdc);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        account = dialog.accountResult;
        return true;
    };
    pdc.printChart = [this]() {
        // Printing the chart goes through PrintReport, so it asks for print options and shows the
        // preview like the other reports.
        PrintReport(QStringLiteral("Piano dei conti"), [this](TextReport &r) {
            ChartOfAccounts chart(m_dm->books());
            chart.print(r);
        });
    };
    // TWPrincipaleStampe adds its own settings to the chart when findChild finds it under the
    // window.
    if (auto *prints = findChild<TWPrincipaleStampe *>())
        prints->configureChart(pdc);
    // A set runChart hook replaces the modal run, and its answer stands for acceptance.
    if (runChart)
        return runChart(pdc);
    return pdc.exec() == QDialog::Accepted;
}

void TWPrincipale::PianoDeiContiClick()
{
    TFPDC pdc(*m_dm, m_ui, this);
    configureChart(pdc);
}

std::optional<QString> TWPrincipale::PickAccount(const QString &searchText)
{
    TFPDC pdc(*m_dm, m_ui, this);
    // The same chart dialog, opened in pick mode with the search text, returns the chosen key only
    // when it is accepted.
    pdc.PickMode = true;
    pdc.SearchText = searchText;
    if (!configureChart(pdc))
        return std::nullopt;
    return pdc.SelCSP;
}

void TWPrincipale::ConfigurazioneContiClick()
{
    TFConfigConti dialog(Conti, programSettingsFile(), m_ui, this);
    dialog.pickAccount = [this](const QString &text) { return PickAccount(text); };
    // Resolves a typed code against the chart and returns the account's full key, or nothing when
    // the chart has no such account.
    dialog.chartAccount = [this](const QString &typed) -> std::optional<QString> {
        ChartOfAccounts chart(m_dm->books());
        if (const std::optional<Account> a = chart.find(typed))
            return a->csp();
        return std::nullopt;
    };
    // An account takes postings when the chart yields a posting account for it with an empty
    // second argument.
    dialog.takesPostings = [this](const QString &csp) { return ChartOfAccounts(m_dm->books()).postingAccount(csp, {}).has_value(); };
    // After acceptance, the data module reads the automatic-protocol flag from Conti again.
    if (runDialog(execDialog, dialog) == QDialog::Accepted)
        m_dm->setProtocolloAutomatico(Conti.protocolloAutomatico);
}

void TWPrincipale::PeriodFieldLeft(QLineEdit *edit)
{
    // Set while a refusal is on screen, so the focus change the message causes doesn't check the
    // field a second time.
    if (m_refusingPeriod)
        return;
    const bool year = edit == EAnno;
    // Years run from kFirstYear to kLastYear; months run from 1 to 12.
    const qint64 lowest = year ? kFirstYear : 1, highest = year ? kLastYear : 12;
    const QString typed = edit->text();
    std::optional<QString> taken;
    if (!year && typed.trimmed().isEmpty())
        taken = QString(); // an empty month keeps its meaning (January, or the first month)
    else if (const std::optional<qint64> n = platform::ReadWholeNumber(typed, lowest, highest))
        taken = year ? QString::number(*n) : QStringLiteral("%1").arg(*n, 2, 10, QLatin1Char('0'));
    if (!taken) {
        // The field shows the period in use again before the message, so
        // that the focus leaving for the message finds nothing to refuse.
        m_refusingPeriod = true;
        const Period &shown = m_dm->period;
        // The first month field goes back to the period's first month and the second to its last
        // month.
        edit->setText(year ? shown.yearText() : edit == EM1 ? shown.firstMonthText() : shown.lastMonthText());
        ui::showError(m_ui, platform::WholeNumberRefusal(ui::fieldCaption(edit), typed, lowest, highest));
        m_refusingPeriod = false;
        edit->setFocus();
        edit->selectAll();
        return;
    }
    // Accepted text is written back in its normalized form before the period is applied.
    edit->setText(*taken);
    ApplyPeriod();
}

const CompanyHeader &TWPrincipale::ReadCompany()
{
    // The company is read from the database and DataBase.ini for the current data folder, and kept
    // in Company.
    Company = TFIntestazione::ReadFor(m_db, databaseIniFile(), CurrentDB);
    return Company;
}

void TWPrincipale::IntestazioneDittaClick()
{
    // The record as stored now: another program may have changed it.
    ReadCompany();
    TFIntestazione dialog(Company, databaseIniFile(), CurrentDB, this, &m_db);
    dialog.reportError = [this](const QString &text) { ui::showError(m_ui, text); };
    dialog.exec();
}

void TWPrincipale::ProtocollazioneClick()
{
    engine::Table &regs = *m_dm->TRegistrazioni;
    // With no current row, codice stays null and no row is sought afterwards.
    const QVariant codice = regs.isActive() && !regs.isEmpty() ? regs.fieldByName(QStringLiteral("Codice")).value() : QVariant();
    m_dm->RenumberProtocols();
    // The renumbering reopened the registrations: the grid takes the period's
    // bounds and amount format again, and goes back to the row the user was on.
    ApplyPeriod();
    if (!codice.isNull() && regs.isActive())
        regs.locate(QStringLiteral("Codice"), {codice});
}

void TWPrincipale::NotaDiDebitoClick(int value)
{
    // The choice is saved at once in the program settings, so the next start checks the same mode.
    NotaAddebito = value;
    (value == -1 ? NotaNegativa1 : (value == 1 ? NotaPositiva1 : NotaNeutra1))->setChecked(true);
    platform::IniFile ini(programSettingsFile());
    ini.writeInteger(kTarvello, QStringLiteral("NotaAddebito"), value);
    ini.save();
}

void TWPrincipale::PrintReport(const QString &caption, const std::function<void(TextReport &)> &build)
{
    TextReport &r = m_ante->report();
    bool ok;
    // A set askPrintOptions hook replaces the options dialog; false means cancel.
    if (askPrintOptions) {
        ok = askPrintOptions();
    } else {
        TFImpStampa options(r, workstationSettingsFile(), this);
        ::ui::ShowNumberRefusalsThrough(&options, ui());
        ok = options.exec() == QDialog::Accepted;
    }
    if (!ok)
        return;
    // Each print takes the company record as it is stored now.
    r.Company = ReadCompany();
    try {
        // A BooksError while building shows a warning and opens no preview.
        build(r);
    } catch (const BooksError &e) {
        m_ui->showWarning(e.text());
        return;
    }
    // Refreshed here before the run, so the preview never shows the lines of an earlier report.
    m_ante->refreshLines();
    m_ante->setWindowTitle(caption);
    // A set showPreview hook receives the preview in place of the modal run.
    if (showPreview)
        showPreview(*m_ante);
    else
        m_ante->exec();
}


void TWPrincipale::NewRegistrationClick()
{
    // The data module starts an empty registration before the type dialog is shown.
    m_dm->NewRegistration();
    TFTipoRegistro choice(*m_dm, m_ui, period().Year(), this);
    // The system date is proposed; when it is not valid, today is proposed.
    choice.DataReg = SystemDate.isValid() ? SystemDate : platform::clock().today();
    if (runDialog(execDialog, choice) != QDialog::Accepted)
        return;
    const int c = choice.Causale;
    const QDate data = choice.DataReg;
    const QString anno = QString::number(data.year());
    const QDate dataDoc = choice.documentDate();
    TWSingolaReg editor(*m_dm, m_ui, this);
    editor.NReg = 0;
    editor.Causale = c;
    editor.LibroIVA = TDM::LibroIVAForCausale(c);
    editor.DataReg = data;
    editor.AnnoReg = anno;
    if (dataDoc.isValid())
        editor.DataDoc = dataDoc;
    editor.NFatt = choice.Edit1->text();
    editor.NProt = choice.Edit2->text();
    editor.Valuta = choice.currency();
    // The editor's account picker and VAT-document hook are wired before any branch below can run
    // it.
    prepareEditor(editor);
    // Causals 1 to 6 open the VAT document dialog first. A cancel, or a document that ends with
    // number 0, stops without opening the editor.
    if (c >= 1 && c <= 6) {
        TFFattura doc(*m_dm, Conti, m_ui, this);
        doc.NReg = 0;
        doc.Causale = c;
        doc.LibroIVA = TDM::LibroIVAForCausale(c);
        doc.DataReg = data;
        doc.DataDoc = choice.DataDoc;
        doc.AnnoReg = anno;
        doc.Valuta = choice.currency();
        doc.NFatt->setText(choice.Edit1->text());
        doc.NProt->setText(choice.Edit2->text());
        doc.pickAccount = [this](const QString &text) { return PickAccount(text); };
        if (runDialog(execDialog, doc) != QDialog::Accepted || doc.NReg == 0)
            return;
        editor.NReg = doc.NReg;
        // The lines added in the editor carry the document as it was confirmed.
        editor.NFatt = doc.NFatt->text().trimmed();
        editor.NProt = doc.NProt->text().trimmed();
        const QDate typed = doc.DFatt->date();
        if (typed.isValid())
            editor.DataDoc = typed;
    } else if (c == DeferredVat::Causale) {
        // -1 tells DeferredVatTransfer to take the next number of the registration's year.
        int nReg = -1;
        try {
            if (DeferredVatTransfer(choice.Edit1->text(), choice.Edit2->text(), nReg, choice.currency(), choice.DataDoc,
                                    data, 0))
                m_dm->SaveRegistration(std::nullopt, true);
        } catch (const BooksError &e) {
            m_ui->showWarning(e.text());
        }
        m_dm->TRegistrazioni->refresh();
        return;
    } else if (!openGuidedEntry(editor)) {
        return;
    }
    // The editor runs last, on whatever lines the branch above left in the data module.
    runDialog(execDialog, editor);
    m_dm->TRegistrazioni->refresh();
}

bool TWPrincipale::DeferredVatTransfer(const QString &documentNumber, const QString &protocolNumber,
                                       int &registrationNumber, const QString &currency, const QDate &documentDate,
                                       const QDate &registrationDate, double proposedAmount)
{
    // The document starts with the caller's number, which is negative when no number has been
    // assigned yet.
    DeferredVat::Document doc{documentNumber, protocolNumber, currency, registrationNumber, documentDate, registrationDate};
    // The accounts first: a missing one stops before the amount is asked.
    DeferredVat::BuildLines(m_dm->books(), Conti, doc, 1);
    // A cancelled amount ends with false, and no lines have been handed to the data module.
    const auto amount = DeferredVat::AskAmount(*m_ui, proposedAmount);
    if (!amount)
        return false;
    // A negative number takes the next one of the registration's year: with 41 as the last, it
    // gets 42. The caller's variable receives it through the reference.
    if (registrationNumber < 0)
        registrationNumber = m_dm->LastRegistrationNumber(QString::number(registrationDate.year())) + 1;
    doc.nReg = registrationNumber;
    m_dm->SetCurrentLines(DeferredVat::BuildLines(m_dm->books(), Conti, doc, *amount));
    return true;
}

bool TWPrincipale::openGuidedEntry(TWSingolaReg &editor)
{
    const int c = editor.Causale;
    // Only causals 8, 9 and 21 to 79 have a guided entry; all other causals pass straight to the
    // editor.
    if (!(c == 8 || c == 9 || (c >= 21 && c <= 79)))
        return true;
    TFWizard wizard(*m_dm, m_ui, this);
    wizard.Causale = c;
    wizard.LibroIVA = editor.LibroIVA;
    wizard.DataReg = editor.DataReg;
    wizard.AnnoReg = editor.AnnoReg;
    wizard.DataDoc = editor.DataDoc;
    wizard.NFatt = editor.NFatt;
    wizard.NProt = editor.NProt;
    wizard.Valuta = editor.Valuta;
    // A picker hook set on the window is passed on to the wizard; otherwise the wizard keeps its
    // own.
    if (runPicker)
        wizard.runPicker = runPicker;
    if (runDialog(execDialog, wizard) != QDialog::Accepted)
        return false;
    // The editor takes the registration number the wizard gives as output.
    editor.NReg = wizard.NReg;
    return true;
}

void TWPrincipale::CausaliClick()
{
    TFCausali dialog(*m_dm, m_ui, this);
    dialog.pickAccount = [this](const QString &text) { return PickAccount(text); };
    runDialog(execDialog, dialog);
}

void TWPrincipale::prepareEditor(TWSingolaReg &editor)
{
    editor.pickAccount = [this](const QString &text) { return PickAccount(text); };
    // Opens the VAT document of a registration already in the editor, for the number, causal and
    // date the editor passes.
    editor.editVatDocument = [this](int nReg, int causale, const QDate &data, const QString &valuta) {
        TFFattura doc(*m_dm, Conti, m_ui, this);
        doc.NReg = nReg;
        doc.Causale = causale;
        doc.LibroIVA = TDM::LibroIVAForCausale(causale);
        doc.DataReg = data;
        doc.AnnoReg = QString::number(data.year());
        // Only "LIT", with surrounding blanks ignored, stays "LIT"; any other currency text opens
        // as EUR.
        doc.Valuta = valuta.trimmed() == QLatin1String("LIT") ? QStringLiteral("LIT") : QStringLiteral("EUR");
        doc.pickAccount = [this](const QString &text) { return PickAccount(text); };
        runDialog(execDialog, doc);
    };
}

void TWPrincipale::EditRegistrationClick()
{
    engine::Table &regs = *m_dm->TRegistrazioni;
    // There is nothing to edit when the table is closed or the period has no rows.
    if (!regs.isActive() || regs.isEmpty())
        return;
    auto f = [&regs](const char *name) -> engine::Field & { return regs.fieldByName(QString::fromLatin1(name)); };
    const int causale = int(f("Causale").asInteger());
    const int nReg = int(f("NReg").asInteger());
    const QDate data = f("Data").asDate();
    // Editing is refused for a row with an NRegBol number or a journal print. VAT-book prints,
    // which block deletion, don't block editing.
    if (f("NRegBol").asInteger() != 0 || printedOnBooks({nReg, data}, true)) {
        m_ui->showWarning(QStringLiteral("Impossibile modificare la registrazione in quanto stampata sul bollato."));
        return;
    }
    if (causale == DeferredVat::Causale) {
        // The larger of the row's two sides is proposed, so the transfer's amount is found whether
        // it sits in Dare or Avere.
        const double proposed = std::max(f("Dare").asFloat(), f("Avere").asFloat());
        const QString nFatt = f("NFatt").asString(), nProt = f("NProt").asString(), valuta = f("Valuta").asString();
        const QDate dFatt = f("DFatt").asDate();
        // The row's fields are read before loading; a registration that can't be loaded ends the
        // method here.
        if (!m_dm->LoadRegistration(nReg, data))
            return;
        // A non-negative number is kept by the transfer, so the registration is rebuilt under its
        // own number.
        int number = nReg;
        try {
            if (DeferredVatTransfer(nFatt, nProt, number, valuta, dFatt, data, proposed))
                m_dm->SaveRegistration(std::nullopt, true);
        } catch (const BooksError &e) {
            m_ui->showWarning(e.text());
        }
        regs.refresh();
        return;
    }
    TWSingolaReg editor(*m_dm, m_ui, this);
    editor.Causale = causale;
    editor.LibroIVA = int(f("LibroIVA").asInteger());
    editor.NReg = nReg;
    editor.DataReg = data;
    editor.DataDoc = f("DFatt").asDate();
    editor.NFatt = f("NFatt").asString();
    editor.NProt = f("NProt").asString();
    editor.Valuta = f("Valuta").asString();
    editor.AnnoReg = QString::number(data.year());
    prepareEditor(editor);
    // The stored registration is loaded into the data module before the editor runs; if loading
    // fails, the editor never opens.
    if (!m_dm->LoadRegistration(nReg, data))
        return;
    runDialog(execDialog, editor);
    regs.refresh();
}

void TWPrincipale::ImportDocumentsClick()
{
    // The import drives the user through the callbacks set below: ask for yes/no questions,
    // confirm for each document's header, and edit to complete and store its lines.
    DocumentImport::Run run(m_dm->books(), m_dm->registrations(), Conti);
    run.notaAddebito = NotaAddebito;
    run.euroDate = EuroDate;
    run.ask = [this](const QString &question) { return m_ui->askYesNo(question); };
    run.confirm = [this](const DocumentImport::Header &h, int causale) -> std::optional<DocumentImport::Confirmation> {
        TFTipoRegistro choice(*m_dm, m_ui, period().Year(), this);
        // Proposed today, or the document's date when it comes later: a
        // document is registered from its date on.
        const QDate today = SystemDate.isValid() ? SystemDate : platform::clock().today();
        const QDate issued = h.data;
        // A document dated after the proposed day is registered on its own date. A document issued
        // on the 10th, with the 5th as today, gets the 10th; otherwise today is proposed.
        choice.DataReg = issued.isValid() && issued > today ? issued : today;
        choice.DateEdit2->setText(h.data.toString(QStringLiteral("dd/MM/yyyy")));
        choice.Edit1->setText(h.numDoc.trimmed());
        // Selects the causal the import chose; when several items match, the last one stays
        // selected.
        for (int i = 0; i < choice.ComboBox1->count(); ++i)
            if (TFTipoRegistro::CausalOf(choice.ComboBox1->itemText(i), -1) == causale)
                choice.ComboBox1->setCurrentIndex(i);
        choice.FixedDocument = true;
        // The arrow cursor replaces the import's wait cursor while the user answers.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        const int result = runDialog(execDialog, choice);
        QApplication::restoreOverrideCursor();
        if (result != QDialog::Accepted)
            return std::nullopt;
        return DocumentImport::Confirmation{choice.DataReg, choice.Edit2->text().trimmed(), choice.currency()};
    };
    run.edit = [this](Registration &reg, const DocumentImport::Header &h, int causale,
                      const DocumentImport::Confirmation &c) -> std::optional<int> {
        // The lines built so far go to the editor, which completes and stores them.
        const int nReg = m_dm->LastRegistrationNumber(QString::number(c.regDate.year())) + 1;
        for (Row &line : reg.lines) {
            line.insert(QStringLiteral("NREG"), nReg);
            line.insert(QStringLiteral("DATA"), c.regDate);
        }
        m_dm->NewRegistration();
        m_dm->SetCurrentLines(reg.lines);
        m_dm->PendingVat = reg.vat;
        TWSingolaReg editor(*m_dm, m_ui, this);
        editor.NReg = nReg;
        editor.DataReg = c.regDate;
        editor.Causale = causale;
        editor.LibroIVA = TDM::LibroIVAForCausale(causale);
        editor.AnnoReg = QString::number(c.regDate.year());
        editor.DataDoc = h.data;
        editor.NFatt = h.numDoc.trimmed();
        editor.NProt = c.nProt;
        editor.Valuta = c.currency;
        prepareEditor(editor);
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        runDialog(execDialog, editor);
        QApplication::restoreOverrideCursor();
        // A registration the editor did not save, or did not leave loaded, returns nothing to the
        // import.
        if (!editor.saved() || !m_dm->LoadedRegistration())
            return std::nullopt;
        return m_dm->LoadedRegistration()->nReg;
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The import covers the year in the period fields and runs under a wait cursor.
    const DocumentImport::Summary summary = run.Execute(period().yearText());
    QApplication::restoreOverrideCursor();
    m_dm->TRegistrazioni->refresh();
    m_ui->showMessage(summary.text());
    // The summary is always shown; any error text follows it as a warning.
    if (!summary.error.isEmpty())
        m_ui->showWarning(summary.error);
}

void TWPrincipale::ImportPaymentsClick()
{
    // The payment and RiBa imports both run with the period's year and refresh the grid
    // afterwards, whatever the dialog returned.
    TFPagReg dialog(*m_dm, Conti, period().Year(), m_ui, this);
    runDialog(execDialog, dialog);
    m_dm->TRegistrazioni->refresh();
}

void TWPrincipale::ImportRibaClick()
{
    TFRibaTReg dialog(*m_dm, Conti, period().Year(), m_ui, this);
    runDialog(execDialog, dialog);
    m_dm->TRegistrazioni->refresh();
}

} // namespace accounting
