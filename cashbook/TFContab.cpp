/*
 * The cash book's main window: a read-only grid of movements with a navigator, date-zoom buttons,
 * report and chart menus and a document import button, all working on the TDati tables. The
 * constructor builds the child forms and lets TDati and the detail form call back into showDetail
 * and showInstalments. The first showEvent runs FormShow, which registers the module, reads the
 * euro date, starts the activity marker and opens the tables. FormHide, called on close and from
 * the destructor, posts pending edits, closes the tables and stops the marker. Reports and charts
 * pass through scan, then ReportRows or ChartRows, then showReport or TFGrafico. Steps that can
 * throw run inside runStep.
 */
#include "cashbook/TFContab.h"

#include "cashbook/CashUtil.h"
#include "cashbook/Dati.h"
#include "cashbook/DocumentImport.h"
#include "cashbook/MovementScan.h"
#include "cashbook/Registration.h"
#include "cashbook/TFDettMov.h"
#include "cashbook/TFGrafico.h"
#include "cashbook/TFScad.h"
#include "cashbook/TFormTipi.h"
#include "cashbook/TReportMov.h"
#include "core/ModuleActivity.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/UserInteraction.h"
#include "reports/PageModel.h"
#include "reports/ReportDialogs.h"
#include "reports/TFPreview.h"
#include "shell/TFStatus.h"
#include "ui/DBNavigator.h"
#include "ui/DatasetGrid.h"
#include "ui/WindowReturn.h"

#include <QBrush>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace cashbook {


template <typename F>
bool TFContab::runStep(F &&step)
{
    // True only when the step finishes. An AbortException ends silently, and engine and standard
    // errors show a warning; all of these give false. Other exception types are not caught here.
    try {
        step();
        return true;
    } catch (const engine::AbortException &) {
        return false;
    } catch (const engine::EngineError &e) {
        m_ui.showWarning(e.message());
    } catch (const std::exception &e) {
        m_ui.showWarning(QString::fromUtf8(e.what()));
    }
    return false;
}

TFContab::TFContab(engine::Database &db, CassolvaFolders folders, platform::IUserInteraction &ui,
                   QWidget *parent)
    : QMainWindow(parent), m_db(db), m_folders(std::move(folders)), m_ui(ui)
{
    setObjectName(QStringLiteral("FContab"));
    setWindowTitle(QStringLiteral("Cassolva"));
    ui::WindowReturn::install(this);
    // runModal and showReport are replaceable members. By default a dialog is executed modally,
    // and a report is shown in a preview of BuildReportMovPages built with the clock's current
    // time.
    runModal = [](QDialog &d) { return d.exec(); };
    m_qtReportDialogs = std::make_unique<reports::QtReportDialogs>();
    // The unique_ptr owns the Qt report dialogs for the window's lifetime, and m_reportDialogs is
    // what each preview is given by reference.
    m_reportDialogs = m_qtReportDialogs.get();
    showReport = [this](const QString &title, const std::vector<StampeRow> &rows) {
        reports::TFPreview preview(BuildReportMovPages(title, rows, platform::clock().now()), *m_reportDialogs,
                                   &m_ui, this);
        preview.setObjectName(QStringLiteral("ReportMov"));
        preview.setWindowTitle(title);
        preview.setJobName(QStringLiteral("Stampa : ") + title);
        preview.setPdfName(title + QStringLiteral(".pdf"));
        runModal(preview);
    };

    Dati = new TDati(db, this);
    FDettMov = new TFDettMov(*Dati, &m_ui, this);
    FGrafico = new TFGrafico(this);
    FStatus = new shell::TFStatus(this);
    FStatus->setWindowTitle(QStringLiteral("Status"));
    FScad = new TFScad(*Dati, &m_ui, this);
    // TDati asks this window for the detail form, and the detail form asks it for the instalments,
    // so both forms stay modal under the main window.
    Dati->showDetailForm = [this](bool editMode) { showDetail(editMode); };
    FDettMov->showInstalments = [this] { showInstalments(); };

    RxDBGrid1 = new ui::DBGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setUserInteraction(&m_ui);
    // The grid never edits in place; a double click puts the movement in edit state instead.
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setDataSource(Dati->DSContab);
    RxDBGrid1->setColumns({QStringLiteral("DTEM"), QStringLiteral("SPEC"), QStringLiteral("VALUTA"),
                           QStringLiteral("CIFR"), QStringLiteral("MEZZ"), QStringLiteral("DTRS")},
                          {QStringLiteral("Giorno"), QStringLiteral("Descrizione"), QStringLiteral("Valuta"),
                           QStringLiteral("Importo"), QStringLiteral("Mezzo"), QStringLiteral("Scadenza")});
    RxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Suspended movements on a lime-green background, each row by its own
    // record (the one being entered by the values typed so far).
    RxDBGrid1->datasetModel()->setCellStyle(
        [](const engine::Field &, const std::function<QVariant(const QString &)> &valueOf, int role, bool) {
            if (role != Qt::BackgroundRole)
                return QVariant();
            return QVariant(valueOf(QStringLiteral("SOSPESO")).toBool() ? QBrush(QColor(0, 255, 0))
                                                                       : QBrush(Qt::white));
        });
    // Key presses arrive at the grid and mouse double clicks at its viewport, so both are filtered
    // and eventFilter tells them apart.
    RxDBGrid1->installEventFilter(this);
    RxDBGrid1->viewport()->installEventFilter(this);
    setCentralWidget(RxDBGrid1);
    buildToolbar();
    resize(900, 560);
}

TFContab::~TFContab()
{
    FormHide();
}

void TFContab::buildToolbar()
{
    QToolBar *bar = addToolBar(QStringLiteral("Strumenti"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);

    using Nav = ui::DBNavigator;
    DBNavigator1 = new ui::DBNavigator(bar);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(Dati->DSContab);
    DBNavigator1->setUserInteraction(&m_ui);
    const std::pair<Nav::Button, const char *> hints[] = {
        {Nav::First, "Primo movimento"},     {Nav::Prior, "Movimento precedente"},
        {Nav::Next, "Movimento successivo"}, {Nav::Last, "Ultimo movimento"},
        {Nav::Insert, "Nuovo movimento"},    {Nav::Delete, "Cancella movimento"},
        {Nav::Edit, "Modifica movimento"},   {Nav::Post, "Conferma modifiche"},
        {Nav::Cancel, "Annulla modifiche"},  {Nav::Refresh, "Refresh"}};
    for (const auto &[button, hint] : hints)
        DBNavigator1->button(button)->setToolTip(QString::fromUtf8(hint));
    bar->addWidget(DBNavigator1);
    bar->addSeparator();

    // Each tool button is text-only, named for lookup and added to the bar in call order.
    auto tool = [&](const char *name, const char *text, const char *hint) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(hint));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        return b;
    };
    ToolButton2 = tool("ToolButton2", "Zoom +", "Zoom data in avanti");
    ToolButton3 = tool("ToolButton3", "Zoom −", "Zoom data in dietro");
    connect(ToolButton2, &QToolButton::clicked, this, &TFContab::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TFContab::ToolButton3Click);
    bar->addSeparator();

    ToolButton4 = tool("ToolButton4", "Stampa report", "Stampa report");
    PopupMenu1 = new QMenu(ToolButton4);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (int kind = 1; kind <= ReportKinds; ++kind) {
        QAction *a = PopupMenu1->addAction(ReportTitle(kind));
        a->setObjectName(QStringLiteral("Report%1").arg(kind));
        // The date is read when the action fires, so the report follows the movement that is
        // current then.
        connect(a, &QAction::triggered, this, [this, kind] { BuildReport(kind, currentDate()); });
    }
    ToolButton4->setMenu(PopupMenu1);
    ToolButton4->setPopupMode(QToolButton::MenuButtonPopup);
    // A click on the button itself, not on its arrow, runs report 5 (balance per object).
    connect(ToolButton4, &QToolButton::clicked, this, [this] { BuildReport(5, currentDate()); });

    ToolButton5 = tool("ToolButton5", "Grafici", "Grafici");
    PopupMenu2 = new QMenu(ToolButton5);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    for (int kind = 1; kind <= ChartKinds; ++kind) {
        // Chart 5's menu text carries an & accelerator; its title stays ChartTitle(5).
        QAction *a = PopupMenu2->addAction(kind == 5 ? QStringLiteral("&Andamento attività") : ChartTitle(kind));
        a->setObjectName(QStringLiteral("Grafico%1").arg(kind));
        connect(a, &QAction::triggered, this, [this, kind] { BuildChart(kind, currentDate()); });
    }
    ToolButton5->setMenu(PopupMenu2);
    ToolButton5->setPopupMode(QToolButton::MenuButtonPopup);
    // A click on the button itself runs chart 5, the running balance.
    connect(ToolButton5, &QToolButton::clicked, this, [this] { BuildChart(5, currentDate()); });
    bar->addSeparator();

    ToolButton10 = tool("ToolButton10", "Importazione documenti", "Importazione documenti");
    connect(ToolButton10, &QToolButton::clicked, this, &TFContab::ToolButton10Click);
}

void TFContab::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // m_shown limits FormShow to the first show; showing the window again after hiding it does
    // nothing.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFContab::closeEvent(QCloseEvent *event)
{
    // FormHide here and in the destructor runs only once, because it resets m_activity.
    FormHide();
    event->accept();
}

void TFContab::RegisterModule()
{
    const QString file = core::JoinPath(m_folders.programFolder, QStringLiteral("Tarvello.ini"));
    // The bool from RegisterModule is dropped; the entry is written to the program folder's
    // Tarvello.ini.
    platform::IniFile::update(file, [&](platform::IniFile &ini) { cashbook::RegisterModule(ini, m_folders.executable); });
}

void TFContab::FormShow()
{
    // 1. Registration; 2. the euro date; 3. the running flag.
    RegisterModule();
    // The file is loaded again after the update, so the euro date is read from what the file now
    // holds.
    platform::IniFile ini(core::JoinPath(m_folders.programFolder, QStringLiteral("Tarvello.ini")));
    ini.load();
    EuroDate = ReadEuroDate(ini);
    Dati->EuroDate = EuroDate;
    m_activity = std::make_unique<core::ModuleActivity>(m_folders.programFolder, QStringLiteral("Cassolva"));
    m_activity->start();
    // 4. All movements.
    Dati->View.FilterMode = MovementView::All;
    Dati->FilterCaption = Dati->View.caption();
    setWindowTitle(Dati->FilterCaption);
    // 5., 6. The tables; the grid on the latest movement.
    m_open = runStep([&] {
        Dati->openContab();
        // The grid starts on the last movement of the view.
        Dati->TContab->last();
        Dati->TAree->open();
        Dati->TOggetti->open();
        Dati->TMezzi->open();
    });
    // Column widths follow the loaded contents, and the description column (1) takes the remaining
    // width.
    RxDBGrid1->resizeColumnsToContents();
    RxDBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // 7. Inserting and editing open the detail form from now on.
    Dati->ShowDetail = true;
}

void TFContab::FormHide()
{
    // m_activity is set only by FormShow, so hiding before the first show, or a second time, does
    // nothing.
    if (!m_activity)
        return;
    Dati->ShowDetail = false;
    for (engine::Dataset *ds : {static_cast<engine::Dataset *>(Dati->TContab),
                                static_cast<engine::Dataset *>(Dati->TAree),
                                static_cast<engine::Dataset *>(Dati->TOggetti),
                                static_cast<engine::Dataset *>(Dati->TMezzi)}) {
        // A pending edit is posted before each table closes. A failing post shows a warning, but
        // the table is still closed.
        runStep([&] {
            if (ds->isEditing())
                ds->post();
        });
        ds->close();
    }
    m_activity->stop();
    m_activity.reset();
}

QDate TFContab::currentDate() const
{
    engine::Table *t = Dati->TContab;
    // No date when the table is closed or has no current record, for example an empty view.
    if (!t->isActive() || !t->currentRecord())
        return {};
    return t->fieldByName(QStringLiteral("DTEM")).asDate();
}

bool TFContab::IsEuroDate(const QString &text) const
{
    const QDate d = ParseShortDate(text);
    // True for a valid date on or after the euro date; text that is not a date gives false.
    return d.isValid() && d >= EuroDate;
}

void TFContab::ToolButton2Click()
{
    zoom(true);
}

void TFContab::ToolButton3Click()
{
    zoom(false);
}

void TFContab::zoom(bool in)
{
    engine::Table *t = Dati->TContab;
    runStep([&] {
        // The edit state is left and the position is remembered before the table closes.
        if (t->isActive())
            t->checkBrowseMode();
        const engine::Bookmark mark = t->isActive() ? t->bookmark() : engine::Bookmark();
        // The date is taken before close because currentDate reads the open table; the view then
        // zooms around that date.
        Dati->View.setDate(currentDate());
        t->close();
        if (in)
            Dati->View.zoomIn();
        else
            Dati->View.zoomOut();
        Dati->FilterCaption = Dati->View.caption();
        setWindowTitle(Dati->FilterCaption);
        Dati->openContab();
        // The old position is restored only if it is still valid in the new view; otherwise the
        // table stays where openContab left it.
        if (t->bookmarkValid(mark))
            t->gotoBookmark(mark);
    });
}

void TFContab::RxDBGrid1DblClick()
{
    runStep([&] {
        // Only an open table with a current record goes into edit state, so a double click on an
        // empty view does nothing.
        if (Dati->TContab->isActive() && Dati->TContab->currentRecord())
            Dati->TContab->edit();
    });
}

void TFContab::showDetail(bool editMode)
{
    // Typing in the open detail form puts the movement in edit state again
    // (after a post that did not close it): the form is already there.
    if (FDettMov->isVisible())
        return;
    FDettMov->EditMode = editMode;
    runModal(*FDettMov);
    // However the form was closed, the movement is not left half-edited.
    if (Dati->TContab->isEditing())
        runStep([&] { Dati->TContab->cancel(); });
}

void TFContab::showInstalments()
{
    engine::Table *t = Dati->TContab;
    runStep([&] {
        // The instalments are those of the current movement's document, keyed by TIPODOC, ANNO and
        // NMRO.
        Dati->openInstalments(t->fieldByName(QStringLiteral("TIPODOC")).asString(),
                              t->fieldByName(QStringLiteral("ANNO")).asString(),
                              t->fieldByName(QStringLiteral("NMRO")).asString());
    });
    // The instalment form opens only if the instalments opened; closeInstalments runs in either
    // case.
    if (Dati->Scadenze->isActive())
        runModal(*FScad);
    Dati->closeInstalments();
}

std::vector<Movement> TFContab::scan(const Scope &scope, const QDate &date, bool report, Period &period)
{
    // Reports and charts show their own caption in the status form while scanning.
    const ScanCaption caption = report ? ReportScanCaption() : ChartScanCaption();
    engine::Table *t = Dati->TContab;
    std::vector<Movement> list;
    if (scope.period) {
        // A period takes every movement around the date, whatever the view;
        // the view stays as it was, back on its first row.
        const QDate around = date.isValid() ? date : platform::clock().today();
        period = PeriodOf(scope.kind, around);
        list = ScanPeriod(m_db, period, *FStatus, caption);
        if (t->isActive())
            t->first();
    } else if (t->isActive()) {
        // The view scan moves the cursor, so the position is saved and restored afterwards.
        const engine::Bookmark mark = t->bookmark();
        list = ScanMovements(*t, *FStatus, caption);
        if (t->bookmarkValid(mark))
            t->gotoBookmark(mark);
    }
    // A view scope on a closed table gives an empty list and leaves period unchanged.
    return list;
}

void TFContab::BuildReport(int kind, const QDate &date)
{
    std::vector<StampeRow> rows;
    // A failure in any step shows a warning and no report.
    const bool built = runStep([&] {
        RowsInput in;
        in.viewCaption = Dati->FilterCaption;
        in.movements = scan(ReportScope(kind), date, true, in.period);
        rows = ReportRows(kind, in);
    });
    // Nothing is shown if showReport has been set to an empty function.
    if (built && showReport)
        showReport(ReportTitle(kind), rows);
}

void TFContab::BuildChart(int kind, const QDate &date)
{
    std::vector<StampeRow> rows;
    QString secondLine;
    const Scope scope = ChartScope(kind);
    const bool built = runStep([&] {
        RowsInput in;
        in.viewCaption = Dati->FilterCaption;
        in.movements = scan(scope, date, false, in.period);
        rows = ChartRows(kind, in);
        // A period chart names its dates; a view chart names the main window's caption.
        secondLine = scope.period ? PeriodLine(in.period) : ViewLine(Dati->FilterCaption);
    });
    if (!built)
        return;
    // The running balance draws as a line, every other chart as bars.
    FGrafico->setRows(kind == 5 ? TFGrafico::Line : TFGrafico::Bar, ChartTitle(kind), secondLine, rows);
    runModal(*FGrafico);
}

void TFContab::ToolButton10Click()
{
    TFormTipi chooser(*Dati, m_folders.iconFolders, &m_ui, this);
    chooser.setWindowTitle(QStringLiteral("Importa documento"));
    // Cancelling, or accepting without a chosen type, imports nothing.
    if (runModal(chooser) != QDialog::Accepted || chooser.selectedCode().isEmpty())
        return;
    const QString code = chooser.selectedCode();
    const QString description = chooser.selectedDescription();
    const std::optional<int> sign = ParseSign(chooser.selectedSign());
    // The type's sign must be a whole number; otherwise the import stops before touching the
    // table.
    if (!sign) {
        m_ui.showWarning(QStringLiteral("Il segno delle scadenze del tipo documento \"%1\" (%2) non è un numero "
                                        "intero: nessun documento importato. Correggere il tipo documento in "
                                        "Tarvello (1 per i documenti emessi, -1 per quelli ricevuti).")
                             .arg(description, chooser.selectedSign()));
        return;
    }
    engine::Table *t = Dati->TContab;
    runStep([&] { t->checkBrowseMode(); });
    // During the import, writing movements opens no detail form, and the grid's controls are
    // disabled until the table is refreshed.
    Dati->ShowDetail = false;
    t->disableControls();
    ImportCounts counts;
    bool done = false;
    // runStep is not used here: ImportError has its own message, and done records success for the
    // summary.
    try {
        counts = ImportDocumentsToCashBook(m_db, code, *sign, description, EuroDate, FStatus);
        done = true;
    } catch (const ImportError &e) {
        m_ui.showWarning(e.message());
    } catch (const engine::EngineError &e) {
        m_ui.showWarning(e.message());
    } catch (const std::exception &e) {
        m_ui.showWarning(QString::fromUtf8(e.what()));
    }
    // The detail form is switched back on whatever the import's outcome, before the refresh shows
    // the imported movements.
    Dati->ShowDetail = true;
    runStep([&] {
        if (t->isActive())
            t->refresh();
    });
    t->enableControls();
    if (done) {
        m_ui.showMessage(QStringLiteral("Importazione completata: documenti importati %1, già presenti %2.")
                             .arg(counts.imported)
                             .arg(counts.skipped));
        // Documents that could not be calculated are listed one per line after the summary.
        if (!counts.notCalculated.isEmpty())
            m_ui.showWarning(QStringLiteral("Questi documenti non sono stati importati:\n")
                             + counts.notCalculated.join(QLatin1Char('\n')));
    }
}

bool TFContab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == RxDBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        // Only a double click on a cell edits the movement; a click on an empty area goes on to
        // the grid.
        if (RxDBGrid1->indexAt(pos).isValid()) {
            RxDBGrid1DblClick();
            return true;
        }
    }
    if (watched == RxDBGrid1 && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // "+" and "-" in the grid zoom like the toolbar buttons, and every other key reaches the
        // grid.
        if (text == QLatin1String("+")) {
            ToolButton2Click();
            return true;
        }
        if (text == QLatin1String("-")) {
            ToolButton3Click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace cashbook
