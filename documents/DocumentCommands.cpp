/*
 * Connects the main window's document commands to the open document. The constructor adds a
 * calculated line-kind field to the working lines, builds the lines grid with its status-bar panel
 * and popup menus, and connects every action through guarded, which ends an AbortException
 * silently and shows any other std::exception's message. The session holds the document's identity
 * (NrInt below zero means none is open), DocT00 holds its header, found again by PositionHeader on
 * the NUMERO index, and the working copy's Documento holds its lines, with Clip as the scratch
 * table for copy, paste and merges. Creation, opening, transformation and saving go through
 * dialogs and the document store, and a transformation moves the stock under the old and the new
 * causal in one transaction. Articles dragged from the article grids or the catalogue tree become
 * lines and open the line editor.
 */
#include "documents/DocumentCommands.h"

#include "core/StockCount.h"
#include "documents/CommandRows.h"
#include "documents/DocumentFiles.h"
#include "catalog/ArticleDrag.h"
#include "catalog/CatalogTree.h"

#include "core/ArticleCost.h"
#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/DocumentStore.h"
#include "core/Pricing.h"
#include "core/Recalc.h"
#include "core/Stock.h"
#include "core/Util.h"
#include "core/VatInclusion.h"
#include "core/WorkingCopy.h"
#include "documents/LineCommands.h"
#include "documents/LinesGrid.h"
#include "documents/LinesGridEditing.h"
#include "duedates/DueDateImport.h"
#include "printing/DocumentPrinting.h"
#include "documents/NoteLines.h"
#include "documents/Rows.h"
#include "documents/WorkingLines.h"
#include "documents/TFLTDoc.h"
#include "documents/TFRRic.h"
#include "documents/TFRiga.h"
#include "documents/TFTDoc.h"
#include "documents/TFormTipi.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/SqlStatement.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "shell/MessageDialog.h"
#include "shell/Session.h"
#include "shell/TFTarvello.h"
#include "ui/DBSupport.h"
#include "ui/DatasetGrid.h"
#include "ui/NumberBox.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidgetItem>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <set>

namespace documents {

using engine::Dataset;
using engine::Field;
using commandrows::number;
using commandrows::set;
using commandrows::Still;
using commandrows::text;
using commandrows::UncheckedRemovals;
using commandrows::ControlsOff;

namespace {

const QString NoDocument = QStringLiteral("SenzaNome");

// The code "Vai a" looks for: the line's CODARTF, or its warehouse code where
// CODARTF only repeats the line kind (a warehouse line inserted by code).
QString goToCode(const Dataset &d)
{
    // A blank CODARTF, or one that equals "Magazzino" in any case, falls back to the warehouse
    // code: CODARTF "Magazzino" with CODART "A12" gives "A12", while CODARTF "XY123" is returned
    // as it is.
    const QString priced = text(d, "CODARTF").trimmed();
    if (priced.isEmpty() || priced.compare(QLatin1String("Magazzino"), Qt::CaseInsensitive) == 0)
        return text(d, "CODART").trimmed();
    return priced;
}

} // namespace

// ---- creation ------------------------------------------------------------------------

DocumentCommands::DocumentCommands(shell::TFTarvello &window) : QObject(nullptr), m_host(window)
{
    // The window adopts this object and creates its modules before the working copy is touched
    // below, so this order has to stay.
    window.AdoptDocumentCommands(this);
    setObjectName(QStringLiteral("DocumentCommands"));
    window.CreateModules();
    core::TDatiTmp &tmp = m_host.tmp();
    // The picture of each line's kind, as a calculated field of the working lines.
    engine::Table &lines = *tmp.Documento;
    // The field is added only when it is missing, so building a second instance does not add it
    // twice; the table is closed around the addition and reopened only if it was open before.
    if (!lines.findField(QString::fromLatin1(LinesGrid::KindField))) {
        const bool wasOpen = lines.isActive();
        if (wasOpen)
            lines.close();
        lines.addCalculatedField(QString::fromLatin1(LinesGrid::KindField), engine::FieldType::Char, 15);
        // The earlier calculation handler is kept and run first, so the calculated fields it fills
        // still get their values; the kind picture is then derived from LISTINO and LISTEST.
        Dataset::NotifyEvent previous = lines.onCalcFields;
        lines.onCalcFields = [previous](Dataset &d) {
            if (previous)
                previous(d);
            set(d, LinesGrid::KindField, LineKindPicture(text(d, "LISTINO"), text(d, "LISTEST")));
        };
        if (wasOpen)
            lines.open();
    }
    // The grid wrapper reads the working lines through this data source; the destructor detaches
    // the grid before the source is released.
    m_linesSource = std::make_unique<engine::DataSource>(tmp.Documento);
    m_linesSource->setObjectName(QStringLiteral("DataSource1"));
    ui::DBGrid &grid = *window.DBGrid1;
    grid.setReadOnly(true); // until line mode opens the editable cells
    m_grid = std::make_unique<LinesGrid>(grid, *m_linesSource);
    buildLinesPanel();
    buildPopupMenus();
    wireSession();

    // Each named action found on the window is enabled and runs through guarded; a name the window
    // does not have is skipped without error.
    wire("FileNuovo", &DocumentCommands::FileNuovoExecute);
    wire("FileApri", &DocumentCommands::FileApriExecute);
    wire("FileSalva", &DocumentCommands::FileSalvaExecute);
    wire("FileCancella", &DocumentCommands::FileCancellaExecute);
    wire("FileTestata", &DocumentCommands::FileTestataExecute);
    wire("FileSolaLettura", &DocumentCommands::FileSolaLetturaExecute);
    wire("DocumentoTrasforma", &DocumentCommands::DocumentoTrasformaExecute);
    wire("CalcoliDocumento", &DocumentCommands::CalcoliDocumentoExecute);
    wire("CalcoliTotalizzaRighe", &DocumentCommands::CalcoliTotalizzaRigheExecute);
    wire("CalcoliAccorpaDocumento", &DocumentCommands::CalcoliAccorpaDocumentoExecute);
    wire("VisualizzaCodiceFornitore", &DocumentCommands::VisualizzaCodiceFornitoreExecute);
    wireTreePopup();
    // Exchange and block files, and what printing borrows of the document's forms.
    new DocumentFiles(*this);
    m_lineCommands = std::make_unique<LineCommands>(*this);
    action("CalcoliDocumento")->setToolTip(QStringLiteral("Ricalcola il documento corrente"));
    QToolBar *bar = window.ToolBar1;
    // Both actions go before the toolbar's fifth action; with fewer than five, value(4) gives a
    // null pointer and insertAction appends them at the end instead.
    QAction *before = bar->actions().value(4);
    bar->insertAction(before, action("DocumentoBloccaSblocca"));
    bar->insertAction(before, action("CalcoliDocumento"));
    action("CalcoliDocumento")->setIcon(window.style()->standardIcon(QStyle::SP_BrowserReload));

    // A double-click on the NOCALC, NOPRINT or FIX column never opens the line editor; on any
    // other column it goes to DBGrid1DblClick through guarded.
    connect(&grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const QString field = m_grid->Columns().value(index.column()).field.toUpper();
        if (field == QLatin1String("NOCALC") || field == QLatin1String("NOPRINT") || field == QLatin1String("FIX"))
            return;
        guarded([this] { DBGrid1DblClick(); });
    });
    // The cells typed into and the pictures turned over in line mode.
    m_gridEditing = new LinesGridEditing(*this);
    // No path writes a line of a document that takes no change.
    m_host.tmp().linesMayChange = [this] { return linesMayChange(); };
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    // In selection mode the right click shows the copy/paste menu, otherwise the line menu; each
    // menu's enabling is brought up to date before it pops up.
    connect(&grid, &QWidget::customContextMenuRequested, this, [this, &grid](const QPoint &at) {
        if (m_grid->SelectionMode()) {
            PopupMenu3Popup();
            main().Menu(QStringLiteral("PopupMenu3"))->popup(grid.viewport()->mapToGlobal(at));
        } else {
            PopupMenu1Popup();
            main().Menu(QStringLiteral("PopupMenu1"))->popup(grid.viewport()->mapToGlobal(at));
        }
    });

    // What the start-up, the welcome dialog and the shutdown ask of the documents.
    shell::DocumentServices &services = window.documents();
    // Every service that opens a dialog runs it through guarded, so an exception reaches the
    // caller as false instead of leaving the lambda.
    services.newDocument = [this] {
        bool made = false;
        guarded([&] { made = SavePrompt() && NewDocumentDialog(); });
        return made;
    };
    services.newDocumentDialog = [this] {
        bool made = false;
        guarded([&] { made = NewDocumentDialog(); });
        return made;
    };
    services.openDocumentDialog = [this] {
        bool opened = false;
        guarded([&] { opened = OpenDocumentDialog(); });
        return opened;
    };
    services.saveDocument = [this] { return SaveDocument(); };
    // Returns whether the value typed into the open cell could be written, so start-up and
    // shutdown can stop on a refused value.
    services.takeTypedValues = [this] { return m_gridEditing->WriteOpenCell(); };
    services.showHypotheticalTotal = [this] { ShowHypotheticalTotal(); };
    // The grid starts out of selection mode, showing the line menu and the "no" icon of the lock
    // action.
    m_grid->SetSelectionMode(false);
    // Articles are dragged from the article grids onto the lines.
    for (ui::DBGrid *articles : {window.DBGrid2, window.DBGrid3})
        if (articles)
            articles->viewport()->installEventFilter(this);
    // Drops are accepted on the lines grid's viewport only; eventFilter decides which ones it
    // takes.
    grid.viewport()->setAcceptDrops(true);
    grid.viewport()->installEventFilter(this);
}

// The linesMayChange callback captures this object, so it is cleared first; the grid is detached
// from the data source before the grid wrapper and the source are released.
DocumentCommands::~DocumentCommands()
{
    m_host.tmp().linesMayChange = nullptr;
    m_lineCommands.reset();
    if (main().DBGrid1)
        main().DBGrid1->setDataSource(nullptr);
    m_grid.reset();
    m_linesSource.reset();
}

QAction *DocumentCommands::action(const char *name) const
{
    return m_host.main.Action(QString::fromLatin1(name));
}

// AbortException ends the work without a message; any other std::exception is shown as an error,
// with a generic text when what() is empty. Exceptions of other types pass through to the caller.
void DocumentCommands::guarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const engine::AbortException &) {
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        m_host.main.AskQuestion(text.isEmpty() ? QStringLiteral("Errore imprevisto.") : text, shell::mtError,
                                shell::mbOK);
    }
}

// Used for the actions the window already has; makeAction is used for those this class creates
// itself.
void DocumentCommands::wire(const char *name, void (DocumentCommands::*slot)())
{
    QAction *a = action(name);
    if (!a)
        return;
    a->setEnabled(true);
    connect(a, &QAction::triggered, this, [this, slot] { guarded([this, slot] { (this->*slot)(); }); });
}

// The status tip is the caption without its accelerator marks, so "&Seleziona" gives "Seleziona".
// An action without a slot stays disabled, and every action is registered on the main window so
// that action(name) finds it later.
QAction *DocumentCommands::makeAction(const char *name, const QString &caption, void (DocumentCommands::*slot)())
{
    auto *a = new QAction(caption, &m_host.main);
    a->setObjectName(QString::fromLatin1(name));
    QString tip = caption;
    a->setStatusTip(tip.remove(QLatin1Char('&')));
    if (slot)
        connect(a, &QAction::triggered, this, [this, slot] { guarded([this, slot] { (this->*slot)(); }); });
    else
        a->setEnabled(false); // its window is not part of the program yet
    m_host.main.RegisterAction(a);
    return a;
}

// Puts DBGrid1 into a new panel with the status bar below it and gives the panel the grid's place
// in the splitter.
void DocumentCommands::buildLinesPanel()
{
    ui::DBGrid *grid = main().DBGrid1;
    auto *splitter = qobject_cast<QSplitter *>(grid->parentWidget());
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("PanelRighe"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The grid's splitter index is read before addWidget moves the grid into the panel; read
    // afterwards, the grid would no longer be in the splitter.
    const int at = splitter ? splitter->indexOf(grid) : -1;
    layout->addWidget(grid, 1);
    StatusBar1 = new QStatusBar(panel);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // The right-aligned label holds the amount and the other one the caption; TotalText and
    // TotalLabel read these two labels back.
    m_totalPanel = new QLabel(StatusBar1);
    m_totalPanel->setObjectName(QStringLiteral("StatusBar1Panel0"));
    m_totalPanel->setMinimumWidth(140);
    m_totalPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labelPanel = new QLabel(StatusBar1);
    m_labelPanel->setObjectName(QStringLiteral("StatusBar1Panel1"));
    StatusBar1->addWidget(m_totalPanel);
    StatusBar1->addWidget(m_labelPanel, 1);
    layout->addWidget(StatusBar1);
    if (splitter) {
        // When the grid was not found in the splitter the index is -1 and the panel is appended as
        // the splitter's last widget.
        splitter->insertWidget(at < 0 ? splitter->count() : at, panel);
        splitter->setStretchFactor(splitter->indexOf(panel), 1);
    }
    // The panel is hidden while no document is open; wireSession's setLinesGridVisible later shows
    // or hides the same parent widget.
    panel->setVisible(m_host.session().NrInt() >= 0);
}

void DocumentCommands::buildPopupMenus()
{
    using C = DocumentCommands;
    makeAction("DocumentoNuovaRiga", QStringLiteral("Nuova riga"), &C::DocumentoNuovaRigaExecute);
    makeAction("DocumentoModificaRiga", QStringLiteral("Modifica riga"), &C::DocumentoModificaRigaExecute);
    makeAction("DocumentoCancellaRiga", QStringLiteral("Cancella riga"), &C::DocumentoCancellaRigaExecute);
    makeAction("DocumentoInserimentoVeloce", QStringLiteral("Inserimento veloce"), nullptr);
    makeAction("DocumentoAssociaConnessioni", QStringLiteral("Associa a connessioni"), nullptr);
    makeAction("DocumentoProprietaConnessione", QStringLiteral("Proprietà connessione"), nullptr);
    makeAction("DocumentoCommentoLungo", QStringLiteral("Commento lungo"), nullptr);
    makeAction("DocumentoFissaPrezzi", QStringLiteral("Fissa prezzi"), nullptr);
    makeAction("DocumentoFissaIva", QStringLiteral("Fissa IVA"), nullptr);
    makeAction("DocumentoFissaScontiRicarichiRiga", QStringLiteral("Fissa sconti e ricarichi di riga"), nullptr);
    makeAction("DocumentoFissaCommessa", QStringLiteral("Fissa riferimento commessa"), nullptr);
    makeAction("DocumentoFissaCausaleContabile", QStringLiteral("Fissa contropartita contabile"), nullptr);
    makeAction("DocumentoCancellaDistinta", QStringLiteral("Cancella distinta"), &C::DocumentoCancellaDistintaExecute);
    QAction *lock = makeAction("DocumentoBloccaSblocca", QStringLiteral("Blocca/sblocca distinta"),
                               &C::DocumentoBloccaSbloccaExecute);
    lock->setToolTip(QStringLiteral("Blocca/sblocca distinta per copia/incolla"));
    lock->setStatusTip(QStringLiteral("Blocca/sblocca distinta per copia/incolla"));
    lock->setIcon(main().style()->standardIcon(QStyle::SP_DialogNoButton));
    makeAction("DocumentoCopiaRighe", QStringLiteral("Copia righe"), &C::DocumentoCopiaRigheExecute);
    makeAction("DocumentoIncollaRighe", QStringLiteral("Incolla righe"), &C::DocumentoIncollaRigheExecute);
    makeAction("DocumentoEliminaRighe", QStringLiteral("Elimina righe"), &C::DocumentoEliminaRigheExecute);
    makeAction("TotalizzaSelezioneConDistinta", QStringLiteral("Totalizza selezione con distinta"),
               &C::TotalizzaSelezioneConDistintaExecute);
    makeAction("TotalizzaSelezioneSenzaDistinta", QStringLiteral("Totalizza selezione senza distinta"),
               &C::TotalizzaSelezioneSenzaDistintaExecute);
    makeAction("VaiA1", QStringLiteral("Vai a ..."), &DocumentCommands::VaiA1Click);
    makeAction("Ripristinagriglia1", QStringLiteral("Ripristina griglia"), &C::Ripristinagriglia1Click);

    QMenu *lines = main().Menu(QStringLiteral("PopupMenu1"));
    // An empty name puts a separator, and a name with no action behind it is skipped, so a menu
    // never holds a null entry.
    const auto add = [&](QMenu *m, std::initializer_list<const char *> names) {
        for (const char *n : names) {
            if (!*n)
                m->addSeparator();
            else if (QAction *a = action(n))
                m->addAction(a);
        }
    };
    add(lines, {"DocumentoNuovaRiga", "DocumentoModificaRiga", "DocumentoCancellaRiga", "DocumentoInserimentoVeloce",
                "DocumentoAssociaConnessioni", "DocumentoProprietaConnessione", "DocumentoCommentoLungo", "",
                "VisualizzaCodiceFornitore", "", "InserisciDocumento", "InserisciTuttiDocumenti", "InserisciBlocco",
                "InserisciFilePR4", "", "CalcoliAccorpaDocumento", "CalcoliTotalizzaRighe", "DocumentoFissaPrezzi",
                "DocumentoFissaIva", "DocumentoFissaScontiRicarichiRiga", "DocumentoFissaCommessa",
                "DocumentoFissaCausaleContabile", "", "DocumentoCancellaDistinta", "", "VaiA1", "",
                "Ripristinagriglia1"});
    add(main().Menu(QStringLiteral("PopupMenu3")),
        {"DocumentoCopiaRighe", "DocumentoIncollaRighe", "DocumentoEliminaRighe", "",
         "TotalizzaSelezioneConDistinta", "TotalizzaSelezioneSenzaDistinta"});
    // The enabled states and the "Vai a" caption are recalculated every time the menu is about to
    // show.
    connect(lines, &QMenu::aboutToShow, this, &DocumentCommands::PopupMenu1Popup);
    connect(main().Menu(QStringLiteral("PopupMenu3")), &QMenu::aboutToShow, this, &DocumentCommands::PopupMenu3Popup);
}

void DocumentCommands::wireSession()
{
    core::DocumentSession &s = m_host.session();
    // Each window callback of the session is served by this object, so the session never needs the
    // window itself.
    s.window.setCaption = [this](const QString &caption) { main().setWindowTitle(caption); };
    s.window.showHypotheticalTotal = [this] { ShowHypotheticalTotal(); };
    s.window.showEffectiveTotal = [this] { ShowEffectiveTotal(); };
    s.window.setLinesGridVisible = [this](bool visible) {
        if (QWidget *panel = main().DBGrid1->parentWidget())
            panel->setVisible(visible);
    };
    s.window.setTransformEnabled = [this](bool on) { action("DocumentoTrasforma")->setEnabled(on); };
    s.window.setReadOnlyChecked = [this](bool on) {
        QAction *a = action("FileSolaLettura");
        a->setCheckable(true);
        a->setChecked(on);
    };
    // The data's host is copied, given the euro-date and due-date callbacks, and stored back with
    // setHost; changing only the copy would have no effect.
    core::TDati::Host host = m_host.dati().host();
    host.isEuroDate = [this](const QDate &d) { return IsEuroDate(d); };
    // A closing due date (31 August, 31 December) is moved through its
    // day/month/year form; Cancel keeps it.
    host.fixDueDate = [this](const QDate &d) -> std::optional<QDate> {
        // The form reports refused numbers through the program's user interaction, and its date
        // comes back only on OK; otherwise nullopt tells the caller to keep the due date.
        TFFixScad form(&main());
        ::ui::ShowNumberRefusalsThrough(&form, m_host.ui());
        form.ui = m_host.ui();
        form.date = d;
        if (m_host.run(form) != QDialog::Accepted)
            return std::nullopt;
        return form.date;
    };
    m_host.dati().setHost(host);
}

// ---- the document as a whole ------------------------------------------------------------

std::optional<DocumentType> DocumentCommands::chooseType(const QString &caption, const QString &kindFilter,
                                                         const QString &excluded, bool showVatInclusive)
{
    // Returns nullopt whenever the chooser is not accepted, so each caller can stop on cancel.
    TFormTipi chooser(m_host, &main());
    chooser.setWindowTitle(caption);
    chooser.KindFilter = kindFilter;
    chooser.ExcludedType = excluded;
    chooser.ShowVatInclusive = showVatInclusive;
    if (m_host.run(chooser) != QDialog::Accepted)
        return std::nullopt;
    return chooser.Selected();
}

bool DocumentCommands::NewDocumentDialog(const QString &kindFilter, const QString &customer,
                                         const QString &destinationCustomer, const QString &job,
                                         const QString &jobDescription)
{
    // The new document gets the working year and the currently open document as the previous one,
    // whose lock CreateDocument releases once the new document is made.
    bool created = false;
    if (const std::optional<DocumentType> type = chooseType(QStringLiteral("Nuovo documento"), kindFilter, {}, true))
        created = CreateDocument(*type, main().GetWorkingYear(), customer, destinationCustomer, job, jobDescription,
                                 m_host.session().NrInt());
    // Runs even when no document was created, so the actions always match the session after the
    // dialog.
    afterNewDocument();
    return created;
}

void DocumentCommands::afterNewDocument()
{
    // Transformation is disabled for a document whose detail includes VAT, and the read-only mark
    // always starts unchecked.
    action("DocumentoTrasforma")->setEnabled(!m_host.session().ScorporoIVA());
    action("FileSolaLettura")->setCheckable(true);
    action("FileSolaLettura")->setChecked(false);
}

void DocumentCommands::restoreIdentity(int kind, const QString &type, const QString &description, bool vatInclusive)
{
    core::DocumentSession &s = m_host.session();
    // Puts the four identity values back into the session, undoing what CreateDocument set before
    // it stopped.
    s.SetCFDoc(kind);
    s.SetTipoDoc(type);
    s.SetDescDoc(description);
    s.SetScorporoIVA(vatInclusive);
}

bool DocumentCommands::CreateDocument(const DocumentType &type, const QString &year, const QString &customer,
                                      const QString &destinationCustomer, const QString &job,
                                      const QString &jobDescription, int previous)
{
    core::DocumentSession &s = m_host.session();
    core::TDati &dati = m_host.dati();
    core::DocumentStore &store = m_host.store();
    // 1. The new type's identity, put back whenever the creation stops.
    const int oldKind = s.CFDoc();
    const QString oldType = s.TipoDoc(), oldDescription = s.DescDoc();
    const bool oldVat = s.ScorporoIVA();
    s.SetCFDoc(type.kind);
    s.SetTipoDoc(type.code);
    s.SetDescDoc(type.description);
    s.SetScorporoIVA(type.vatInclusive);
    const auto restore = [&] { restoreIdentity(oldKind, oldType, oldDescription, oldVat); };
    // 2-4. The number.
    if (type.vatInclusive)
        main().ShowWarning(QStringLiteral("Si sta creando un documento il cui dettaglio è IVA compresa."));
    QString proposal;
    bool progressive = false;
    // The store proposes the next number and says whether the type numbers progressively; only
    // progressive types are checked for a number already taken.
    store.NextDocNumber(type.code, year, proposal, progressive);
    QString number = proposal;
    // Cancelling the number question restores the previous identity and creates nothing.
    if (!main().AskInput(QStringLiteral("Numero ") + type.description, QStringLiteral("Numero"), number)) {
        restore();
        return false;
    }
    // 5. The day's archive of the documents, before anything changes.
    try {
        // A failed backup also restores the identity before the exception goes on to the caller,
        // such as guarded.
        main().BackupDocumentsToday(false);
    } catch (...) {
        restore();
        throw;
    }
    // 6-7. Upper case; a progressive type refuses a number it has.
    number = core::UpCaseText(number);
    // The typed number, already upper-cased, is turned into its stored form; that form goes into
    // NUMDOC and is the one looked up among the existing documents.
    const QString stored = core::DocumentStore::StoredNumber(number);
    // The warning names the type that holds the number, another of the series maybe.
    if (const auto holder = progressive ? store.NumberHolder(year, type.code, stored) : std::nullopt) {
        restore();
        main().ShowWarning(QStringLiteral("Documento ") + store.TypeDescription(*holder)
                           + QStringLiteral(" già inserito."));
        return false;
    }
    // 8-11. The new header row.
    engine::Table &h = *dati.DocT00;
    // A header still in edit is cancelled so that the append starts from browse mode and leaves no
    // half-edited row behind.
    if (!h.isActive())
        h.open();
    if (h.isEditing())
        h.cancel();
    const QDate today = platform::clock().today();
    const auto typeRow = ReadByKey(dati, QStringLiteral("DOC00"), QStringLiteral("DOC"), type.code);
    // The currency is chosen by today's date: EUR when IsEuroDate holds for it, otherwise LIT.
    h.append();
    set(h, "VALUTA", IsEuroDate(today) ? QStringLiteral("EUR") : QStringLiteral("LIT"));
    set(h, "DATA", today);
    set(h, "ANNO", year);
    set(h, "TIPODOC", type.code);
    set(h, "NUMDOC", stored);
    set(h, "COD_CAUS", type.causal);
    // The transport causal comes from the type's DOC00 row and is left unset when that row is
    // missing.
    if (typeRow)
        set(h, "CAUSALE", typeRow->value(QStringLiteral("CAUS_TRASP")));
    set(h, "CALCOLATO", false);
    set(h, "DOC_RO", false);
    // The customer's fields are copied only when the code is found in CLI00; only then is the
    // default accounting counterpart set.
    if (!customer.trimmed().isEmpty() && FillHeaderCustomer(h, customer))
        s.SetControPartita(dati.GetDocCSP(type.code, customer.trimmed()));
    if (!destinationCustomer.trimmed().isEmpty()) {
        // The destination fields are filled from the destination customer's own CLI00 row and stay
        // empty when that code is not found.
        if (const auto c = ReadByKey(dati, QStringLiteral("CLI00"), QStringLiteral("CODICE"), destinationCustomer.trimmed())) {
            set(h, "DESTIN", c->value(QStringLiteral("RAGIONE")));
            set(h, "DESTIN_VIA", c->value(QStringLiteral("INDIRIZZO")));
            set(h, "DESTIN_CAP", c->value(QStringLiteral("CAP")));
            set(h, "DESTIN_CIT", c->value(QStringLiteral("CITTA")));
            set(h, "DESTIN_PRO", c->value(QStringLiteral("PROVINCIA")));
        }
    }
    set(h, "CCOMMESSA", job);
    set(h, "DCOMMESSA", jobDescription);
    // 12. The header form; its "&Fine" stores the header under its number.
    TFTDoc form(m_host, *this, &main());
    // The caption shows the number after upper-casing, not the stored form.
    form.setWindowTitle(type.description + QLatin1Char(' ') + number);
    form.postHeader = [&] {
        // Stores the header under the number as typed; the form is told whether the store returned
        // a result.
        return store.PostNewHeader(year, type.code, number, core::DocumentStore::Numbering::AsTyped).has_value();
    };
    const int result = m_host.run(form);
    // After an accepted form the header has been posted; anything still in edit is cancelled so
    // the header is in browse mode either way.
    if (h.isEditing())
        h.cancel();
    if (result != QDialog::Accepted) {
        // 14. Nothing was made.
        restore();
        return false;
    }
    // 13. The new document is the open one.
    const int nrInt = s.NrInt();
    // The lock of the previous document is released only when a different document became the open
    // one.
    if (previous >= 0 && previous != nrInt)
        store.UnlockDocument(previous);
    PositionHeader();
    s.SetNrDoc(number);
    s.SetAnnoDoc(year);
    s.SetNomeFile(type.description + QLatin1Char(' ') + number);
    s.ShowCaption(true);
    s.SetCalcolato(false);
    s.SetModificato(false);
    s.SetTotIpo(0);
    // The saved totals, the working lines and the hypothetical total all start from zero, so
    // nothing of the previous document shows in the new one.
    dati.workingTotals().Clear();
    core::TDatiTmp &tmp = m_host.tmp();
    tmp.EmptyWorkingCopy();
    tmp.setIpoOk(true);
    if (tmp.Documento->isActive())
        tmp.Documento->refresh();
    ShowHypotheticalTotal();
    if (s.window.setLinesGridVisible)
        s.window.setLinesGridVisible(true);
    // The customer is read back from the header after the form, not taken from the argument.
    const QString customerCode = text(h, "CODCLI");
    s.SetCliDoc(customerCode);
    s.SetControPartita(dati.GetDocCSP(type.code, customerCode));
    // The customer's note lines come after the working copy was emptied, so they are the new
    // document's first lines.
    InsertNoteLines(type.code, customerCode);
    dati.SetLisCli(text(h, "LISTINO"));
    clearDocumentsNode();
    return true;
}

bool DocumentCommands::FillHeaderCustomer(Dataset &h, const QString &customer, bool withIban)
{
    core::TDati &dati = m_host.dati();
    const auto c = ReadByKey(dati, QStringLiteral("CLI00"), QStringLiteral("CODICE"), customer.trimmed());
    // An unknown customer leaves the header untouched and returns false.
    if (!c)
        return false;
    const auto v = [&](const char *f) { return c->value(QLatin1String(f)); };
    set(h, "CODCLI", v("CODICE"));
    set(h, "RAGSOC", v("RAGIONE"));
    set(h, "RAGSOC2", v("RAGIONE2"));
    for (const char *f : {"INDIRIZZO", "CAP", "CITTA", "PROVINCIA", "PIVA", "CF"})
        set(h, f, v(f));
    set(h, "CODPAG", v("COD_PAG"));
    // Only the payment-term fields the header actually has are set.
    for (const auto &[field, value] : PaymentTermsFields(dati, v("COD_PAG")))
        if (Field *f = h.findField(field))
            f->setValue(value);
    for (const char *f : {"CODBANCA", "BANCA", "AGENZIA", "ABI", "CAB", "CC", "CODAGE", "AGENTE", "PROVV", "LISTINO"})
        set(h, f, v(f));
    // IBAN is copied only when the caller asks for it.
    if (withIban)
        set(h, "IBAN", v("IBAN"));
    return true;
}

bool DocumentCommands::PositionHeader()
{
    engine::Table &h = *m_host.dati().DocT00;
    const int nrInt = m_host.session().NrInt();
    // With no open document there is nothing to find and the header is not touched.
    if (nrInt < 0)
        return false;
    if (!h.isActive())
        h.open();
    // A header already in edit is reported as positioned without a search, so the edit in progress
    // is left alone.
    if (h.isEditing())
        return true;
    h.setIndexName(QStringLiteral("NUMERO"));
    // Looks up the session's NrInt on the NUMERO index: NrInt 42 searches the key 42.0, and the
    // result says whether the header is now on that row.
    return h.findKey({double(nrInt)});
}

void DocumentCommands::clearDocumentsNode()
{
    // Deletes the children of the catalogue's root at index 2, so that branch is built again when
    // it is next needed.
    if (QTreeWidgetItem *documents = main().CatalogRoot(2))
        qDeleteAll(documents->takeChildren());
}

bool DocumentCommands::OpenDocumentDialog()
{
    const std::optional<DocumentType> type = chooseType(QStringLiteral("Apri documento"), {}, {}, true);
    if (!type)
        return false;
    return runDocumentList(*type, 0);
}

bool DocumentCommands::runDocumentList(const DocumentType &type, int mode, const QString &year, const QString &customer)
{
    // Mode 0 opens a document; only then are VAT-inclusive types warned about and, once the list
    // is accepted, the header found and the total shown.
    if (mode == 0 && type.vatInclusive)
        main().ShowWarning(QStringLiteral("Si sta aprendo un documento il cui dettaglio è IVA compresa."));
    TFLTDoc list(m_host, &main());
    list.ListMode = mode;
    list.TypeFilter = type.code;
    list.TypeDescription = type.description;
    list.VatInclusive = type.vatInclusive;
    list.YearText = year;
    list.CustomerFilter = customer;
    const bool accepted = m_host.run(list) == QDialog::Accepted;
    if (mode == 0 && accepted) {
        PositionHeader();
        ShowHypotheticalTotal();
    }
    // Mode 3 is the deletion list; the documents node is emptied after it, whether or not anything
    // was deleted.
    if (mode == 3)
        clearDocumentsNode();
    return accepted;
}

void DocumentCommands::InsertNoteLines(const QString &type, const QString &customer)
{
    // Without the customer row there are no notes to read and nothing is added.
    const auto c = ReadByKey(m_host.dati(), QStringLiteral("CLI00"), QStringLiteral("CODICE"), customer);
    if (!c)
        return;
    const QString note = c->value(QStringLiteral("NOTE")).toString();
    for (const QString &rawLine : note.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        // Only note lines starting, after trimming and in any case, with "*ADDRECORD*" add a line;
        // mid(11) drops that eleven-character marker before the rest is parsed into items.
        if (!rawLine.trimmed().toUpper().startsWith(QStringLiteral("*ADDRECORD*")))
            continue;
        const QStringList items = ParseNoteItems(rawLine.trimmed().mid(11));
        if (items.isEmpty())
            continue;
        // A missing item reads as an empty string. The items in order are: type, kind, code,
        // description, quantity, price, cost, mark-up, discount, VAT, unit, pieces, fixed flag,
        // accounting counterpart and RAEE.
        const auto item = [&](int i) { return items.value(i); };
        // A first item of "*" applies to every document type; any other value must equal the type
        // being created.
        if (item(0).trimmed() != QLatin1String("*") && item(0).trimmed() != type.trimmed())
            continue;
        const QString kind = item(1).trimmed();
        // Only "S", in either case, marks the line as fixed.
        const bool fix = item(12).trimmed().toUpper() == QLatin1String("S");
        engine::Table &d = *m_host.tmp().Documento;
        platform::IUserInteraction *ui = m_host.ui();
        // The note's cost is for the line's price unit, as its price is.
        const auto noteCost = [&](qint64 pieces) {
            return core::PieceCost(core::ParseDecimal(item(6), ui), double(pieces));
        };
        // A comment line takes only its description from the note.
        if (kind == QLatin1String("Commento")) {
            appendLine([&](Dataset &l) {
                set(l, "LISTEST", kind);
                set(l, "LISTINO", kind);
                set(l, "CODARTF", kind);
                set(l, "DESCRIZION", item(3));
            });
        } else if (kind == QLatin1String("Fuori listino")) {
            // An off-list line is built entirely from the note; its counterpart is set only when
            // one is given, and the totals are computed last, once every value is in.
            appendLine([&](Dataset &l) {
                set(l, "LISTEST", kind);
                set(l, "LISTINO", kind);
                set(l, "CODARTF", kind);
                set(l, "DESCRIZION", item(3));
                set(l, "UM", item(10));
                set(l, "QTA", core::ParseDecimal(item(4), ui));
                set(l, "NPEZZI", core::ParseInteger(item(11), ui));
                set(l, "PREZZO", core::ParseDecimal(item(5), ui));
                set(l, "RICARICO", core::ParseDecimal(item(7), ui));
                set(l, "SCONTO1", core::ParseDecimal(item(8), ui));
                set(l, "FIX", fix);
                set(l, "COSTUNI", noteCost(l.fieldByName(QStringLiteral("NPEZZI")).asInteger()));
                set(l, "RAEE", core::ParseDecimal(item(14), ui));
                set(l, "IVA", item(9));
                if (!item(13).trimmed().isEmpty())
                    set(l, "CSP", item(13));
                ComputeLineTotals(m_host, l);
            });
        } else {
            // Any other kind is the warehouse or a price-list name; the article line is inserted
            // first and then found again by the number it was given.
            double line = -1;
            const bool warehouse = kind == QLatin1String("Magazzino");
            const bool added = warehouse ? InsertWarehouseLine(item(2), line, 1)
                                         : InsertPriceListLine(kind, item(2), line);
            if (!added)
                continue;
            if (!d.locate(QStringLiteral("RIGA"), {line}))
                continue;
            d.edit();
            // Overwrites a field only when its item is non-empty, so a blank item keeps the
            // article's own value.
            const auto overwrite = [&](const char *field, int i, bool decimal) {
                if (item(i).trimmed().isEmpty())
                    return;
                set(d, field, decimal ? QVariant(core::ParseDecimal(item(i), ui)) : QVariant(item(i)));
            };
            overwrite("DESCRIZION", 3, false);
            overwrite("UM", 10, false);
            if (!item(11).trimmed().isEmpty())
                set(d, "NPEZZI", core::ParseInteger(item(11), ui));
            overwrite("PREZZO", 5, true);
            overwrite("RICARICO", 7, true);
            overwrite("SCONTO1", 8, true);
            // The cost is worked out after the pieces were overwritten, so it is spread over the
            // note's piece count.
            if (!item(6).trimmed().isEmpty())
                set(d, "COSTUNI", noteCost(d.fieldByName(QStringLiteral("NPEZZI")).asInteger()));
            overwrite("RAEE", 14, true);
            overwrite("CSP", 13, false);
            overwrite("IVA", 9, false);
            set(d, "QTA", core::ParseDecimal(item(4), ui));
            set(d, "FIX", fix);
            // The amount is for the quantity and the price the rule gives.
            ComputeLineTotals(m_host, d);
            d.post();
        }
    }
}

// ---- stock ---------------------------------------------------------------------------------

void DocumentCommands::moveStoredLinesStock(const QString &causal, int sign, core::Stock *given)
{
    engine::Database &db = m_host.dati().database();
    const std::optional<core::StockCausal> found = core::Stock::FindCausal(db, causal.trimmed());
    engine::Table &h = *m_host.dati().DocT00;
    core::TDatiTmp &tmp = m_host.tmp();
    // Taken back: what the document held is read for the years after it;
    // applied: those years follow it, and the person is told of an opening
    // that changed or that stays.
    const auto convert = [&tmp](bool price) {
        return [&tmp, price](const QString &f, const QString &t, double v, const QString &m, double st) {
            return price ? tmp.ConvertPrice(f, t, v, m, st) : tmp.ConvertAmount(f, t, v, m, st);
        };
    };
    const qint64 numero = qint64(number(h, "NUMERO"));
    const QString year = text(h, "ANNO").trimmed();
    // A taking back left without its applying (a transform refused) is not another document's.
    if (sign < 0 || !m_stockMove || m_stockMoveNumero != numero) {
        m_stockMoveNumero = numero;
        m_stockMove = std::make_unique<core::StockMoveAcrossYears>(db, convert(false), convert(true), m_host.ui(),
                                                                   m_host.session().cNoWarningMagazzino());
        if (sign < 0)
            m_stockMove->before(numero, year, found);
    }
    const auto across = [&] {
        if (sign < 0)
            return;
        // Finishing releases the pending mover, so the next applying starts a fresh one; a message
        // that after() returns is shown when there is a user interface.
        const QString told = std::exchange(m_stockMove, nullptr)->after(numero, year, found);
        if (!told.isEmpty() && m_host.ui())
            m_host.ui()->showMessage(told);
    };
    // An unknown causal moves no stock, but the across-years step still ends.
    if (!found) {
        across();
        return;
    }
    // A stock handed in by the caller is used as it is, so a transform's two moves share one;
    // otherwise a local one lives for this call.
    std::unique_ptr<core::Stock> own;
    core::Stock *stock = given;
    if (!stock) {
        own = std::make_unique<core::Stock>(
            db, [&tmp](const QString &f, const QString &t, double v, const QString &m, double st) { return tmp.ConvertAmount(f, t, v, m, st); },
            m_host.ui());
        stock = own.get();
    }
    stock->SetCausal(*found);
    stock->SetDocumentCurrency(text(h, "VALUTA"));
    stock->SetNoWarning(m_host.session().cNoWarningMagazzino());
    // The lines are read from the stored docd00 rows of the header's number, not from the working
    // copy, so unsaved line changes do not move stock.
    engine::SqlStatement st(QStringLiteral("SELECT LISTINO, PREZZO2, QTA, CODART FROM docd00"));
    st.line(QStringLiteral("WHERE NUMERO = ")).value(number(h, "NUMERO"));
    const QDate date = h.fieldByName(QStringLiteral("DATA")).asDate();
    for (const QVariantMap &line : ReadRows(m_host.dati(), st))
        stock->UpdateStock(sign, line.value(QStringLiteral("LISTINO")).toString(), date,
                           line.value(QStringLiteral("PREZZO2")).toDouble(), line.value(QStringLiteral("QTA")).toDouble(),
                           line.value(QStringLiteral("CODART")).toString());
    across();
}

void DocumentCommands::ApplyStoredLinesStock(const QString &causal, int sign)
{
    if (!PositionHeader())
        return;
    engine::Database &db = m_host.dati().database();
    // The stock move runs inside an immediate transaction that commits only after the whole move
    // has returned.
    engine::Transaction tx(db, engine::Database::TransactionMode::Immediate);
    moveStoredLinesStock(causal, sign);
    tx.commit();
    // The price-list table is refreshed only in browse mode, so an edit in progress on it is not
    // disturbed.
    if (m_host.dati().Listini->isActive() && m_host.dati().Listini->state() == Dataset::State::Browse)
        m_host.dati().Listini->refresh();
}

// ---- save --------------------------------------------------------------------------------

bool DocumentCommands::SaveDocument()
{
    core::DocumentSession &s = m_host.session();
    // The day's archive of the documents comes first. A backup the user
    // stopped stops the save unreported; one that failed is said, and the
    // document stays unsaved, as it is.
    try {
        main().BackupDocumentsToday(false);
    } catch (const engine::AbortException &) {
        return false;
    } catch (const std::exception &e) {
        main().ShowWarning(QString::fromUtf8(e.what()));
        main().ShowWarning(QStringLiteral("Impossibile salvare il documento ..."));
        return false;
    }
    // What is typed in an open cell is part of what is saved.
    if (!m_gridEditing->WriteOpenCell())
        return false;
    bool saved = false;
    // A read-only document is never stored; saved stays false and the failure path below runs.
    if (!IsDocumentReadOnly()) {
        // A document that makes due dates is not stored uncalculated without
        // a word: its totals and instalments are what the due-date import
        // takes. Calculated from the save, its lines stay as they are.
        if (!s.Calcolato() && typeMakesDueDates(s.TipoDoc()))
            printing::AskRecalculation(m_host.ui(), false, {}, [this] { CalculateTotals(); });
        // An AbortException ends the save silently; another std::exception is shown, and the
        // failure message may follow.
        try {
            saved = m_host.store().SaveDocument();
        } catch (const engine::AbortException &) {
        } catch (const std::exception &e) {
            main().ShowWarning(QString::fromUtf8(e.what()));
        }
    }
    if (!saved) {
        // A refusal the save showed is its one message.
        if (!m_host.store().SaveFailureShown())
            main().ShowWarning(QStringLiteral("Impossibile salvare il documento ..."));
        return false;
    }
    // Only a successful save clears the changed mark.
    s.SetModificato(false);
    // Every save says that it happened.
    main().ShowHint(QStringLiteral("Documento salvato: ") + s.NomeFile());
    return true;
}

bool DocumentCommands::typeMakesDueDates(const QString &type)
{
    const std::optional<QVariantMap> row = ReadByKey(m_host.dati(), QStringLiteral("DOC00"), QStringLiteral("DOC"), type);
    // A type without a DOC00 row makes no due dates.
    return row && duedates::DueDateImport::MakesDueDates(row->value(QStringLiteral("SCADENZE")).toString());
}

bool DocumentCommands::SavePrompt()
{
    // The program's one question before a document is left.
    return main().SaveChangesBeforeLeaving();
}

bool DocumentCommands::DocumentNeeded()
{
    // Any command that needs a document warns and stops while none is open.
    if (m_host.session().NrInt() >= 0)
        return true;
    main().ShowWarning(QStringLiteral("Creare un nuovo documento prima di proseguire."));
    return false;
}

void DocumentCommands::FileSalvaExecute()
{
    if (DocumentNeeded())
        SaveDocument();
}

void DocumentCommands::FileNuovoExecute()
{
    // When the question about the unsaved changes is refused, no dialog opens.
    if (SavePrompt())
        NewDocumentDialog();
}

void DocumentCommands::FileApriExecute()
{
    if (SavePrompt())
        OpenDocumentDialog();
}

void DocumentCommands::FileCancellaExecute()
{
    // Deleting asks no save question; the deletion list itself runs in mode 3.
    if (const std::optional<DocumentType> type = chooseType(QStringLiteral("Cancella documento"), {}, {}, true))
        runDocumentList(*type, 3);
}

void DocumentCommands::FileTestataExecute()
{
    if (DocumentNeeded())
        EditHeader();
}

bool DocumentCommands::EditHeader()
{
    core::DocumentSession &s = m_host.session();
    // Without an open document, or when its header row is not found, there is nothing to edit.
    if (s.NrInt() < 0 || !PositionHeader())
        return false;
    engine::Table &h = *m_host.dati().DocT00;
    // The price list before the form is kept to see whether the form changed it.
    const QString listBefore = text(h, "LISTINO");
    // The header stays locked by this workstation while it is edited.
    h.edit();
    // The form shows the totals of the last recalculation; its "Fine" stores
    // them no sooner than the document's save does.
    core::WorkingTotalsShown working(m_host.dati().workingTotals(), h);
    TFTDoc form(m_host, *this, &main());
    form.postHeader = [&working] {
        working.Post();
        return true;
    };
    const int result = m_host.run(form);
    // An edit left open by a cancelled form is dropped, and the header is found again before it is
    // read.
    if (h.isEditing())
        h.cancel();
    PositionHeader();
    // The customer's price list is switched only when an accepted form changed LISTINO.
    if (result == QDialog::Accepted && text(h, "LISTINO") != listBefore)
        m_host.dati().SetLisCli(text(h, "LISTINO"));
    if (result == QDialog::Accepted)
        s.SetCliDoc(text(h, "CODCLI"));
    ShowHypotheticalTotal();
    return result == QDialog::Accepted;
}

void DocumentCommands::FileSolaLetturaExecute()
{
    // The action is made checkable every time, because the session may have set its check before
    // it was.
    QAction *a = action("FileSolaLettura");
    a->setCheckable(true);
    if (!DocumentNeeded() || !PositionHeader()) {
        a->setChecked(false);
        return;
    }
    engine::Table &h = *m_host.dati().DocT00;
    // The flag is flipped only after the header posted; a failure inside guarded leaves the old
    // value, and the check mark then shows what is stored.
    bool readOnly = h.fieldByName(QStringLiteral("DOC_RO")).asBoolean();
    guarded([&] {
        h.edit();
        h.fieldByName(QStringLiteral("DOC_RO")).setValue(!readOnly);
        h.post();
        readOnly = !readOnly;
    });
    if (h.isEditing())
        h.cancel();
    a->setChecked(readOnly);
}

void DocumentCommands::DocumentoTrasformaExecute()
{
    core::DocumentSession &s = m_host.session();
    if (!DocumentNeeded() || !PositionHeader())
        return;
    if (IsDocumentReadOnly()) {
        main().ShowWarning(QStringLiteral("Impossibile trasformare il documento."));
        return;
    }
    core::TDati &dati = m_host.dati();
    engine::Table &h = *dati.DocT00;
    // The old type's default counterpart is read before the header changes, so the lines still
    // carrying it can be moved to the new one.
    const QString oldCsp = dati.GetDocCSP(text(h, "TIPODOC"), text(h, "CODCLI"));
    // The current type is left out of the choice and the VAT-inclusive option is hidden.
    const std::optional<DocumentType> type = chooseType(QStringLiteral("Trasforma documento"), {}, s.TipoDoc(), false);
    if (!type)
        return;
    const QString year = main().GetWorkingYear();
    core::DocumentStore &store = m_host.store();
    QString number;
    bool progressive = false;
    store.NextDocNumber(type->code, year, number, progressive);
    // The proposed number can be changed; cancelling leaves the document as it is.
    if (!main().AskInput(QStringLiteral("Numero ") + type->description, QStringLiteral("Numero"), number))
        return;
    // The day's archive of the documents, before anything changes.
    main().BackupDocumentsToday(false);
    const QString stored = core::DocumentStore::StoredNumber(number);
    // Only a progressive type refuses a number already taken; the document stays as it was.
    if (progressive && store.NumberTaken(year, type->code, stored)) {
        PositionHeader();
        main().ShowWarning(QStringLiteral("Documento già esistente."));
        clearDocumentsNode();
        return;
    }
    PositionHeader();
    TFDataDoc dateForm(&main());
    ::ui::ShowNumberRefusalsThrough(&dateForm, m_host.ui());
    dateForm.setOriginalDate(h.fieldByName(QStringLiteral("DATA")).asDate());
    // The new date is applied only when the date form is accepted.
    const bool newDate = m_host.run(dateForm) == QDialog::Accepted;
    const QDate date = dateForm.suggestedDate();
    const auto typeRow = ReadByKey(dati, QStringLiteral("DOC00"), QStringLiteral("DOC"), type->code);
    // The causal under which the stock will move again is the new type's own.
    QString newCausal = typeRow ? typeRow->value(QStringLiteral("CAUSALE")).toString() : QString();
    // A document stored without the causal of its type (made from work
    // reports, whose own causal moved the material) stays without one: the
    // material moves once, whatever the document becomes.
    if (text(h, "COD_CAUS").trimmed().isEmpty()) {
        const auto oldType = ReadByKey(dati, QStringLiteral("DOC00"), QStringLiteral("DOC"), text(h, "TIPODOC"));
        if (oldType && !oldType->value(QStringLiteral("CAUSALE")).toString().trimmed().isEmpty())
            newCausal.clear();
    }
    // The stock under the old causal goes back, the header becomes the new
    // type's, and the stock moves under the new causal: one transaction.
    engine::Database &db = dati.database();
    {
        // The stock under the old causal is taken back, the header takes the new year, number,
        // type and causal, and the stock is applied under the new causal; the transaction commits
        // only after all three steps.
        PositionHeader();
        engine::Transaction tx(db, engine::Database::TransactionMode::Immediate);
        core::TDatiTmp &tmp = m_host.tmp();
        core::Stock stock(db, [&tmp](const QString &f, const QString &t, double v, const QString &m, double st) { return tmp.ConvertAmount(f, t, v, m, st); },
                          m_host.ui());
        moveStoredLinesStock(text(h, "COD_CAUS"), -1, &stock);
        h.edit();
        set(h, "ANNO", year);
        set(h, "NUMDOC", stored);
        set(h, "TIPODOC", type->code);
        if (newDate)
            set(h, "DATA", date);
        set(h, "CAUSALE", typeRow ? typeRow->value(QStringLiteral("CAUS_TRASP")) : QVariant());
        set(h, "COD_CAUS", newCausal);
        set(h, "CALCOLATO", false);
        try {
            h.post();
        } catch (const engine::AbortException &) {
            // Refused (a date out of the new series' year) and said: the
            // document stays as it was, its stock with it.
            h.cancel();
            // Returning here skips the commit and the second stock move.
            return;
        } catch (...) {
            h.cancel();
            throw;
        }
        moveStoredLinesStock(newCausal, +1, &stock);
        tx.commit();
    }
    if (dati.Listini->isActive() && dati.Listini->state() == Dataset::State::Browse)
        dati.Listini->refresh();
    PositionHeader();
    s.SetTipoDoc(type->code);
    // The document kind comes from the new type's TIPO, or 0 when the type row is missing.
    s.SetCFDoc(typeRow ? typeRow->value(QStringLiteral("TIPO")).toInt() : 0);
    s.SetDescDoc(type->description);
    s.SetNrDoc(stored.trimmed());
    s.SetAnnoDoc(year);
    s.SetScorporoIVA(false);
    s.SetNomeFile(type->description + QLatin1Char(' ') + stored.trimmed());
    s.ShowCaption(true);
    s.SetCalcolato(false);
    s.SetModificato(true);
    // The typed number is handed to the store under the new type.
    store.SetDocNumber(type->code, number);
    s.SetControPartita(dati.GetDocCSP(type->code, text(h, "CODCLI")));
    const QString newCsp = s.ControPartita();
    // Only the lines that carry the old default counterpart take the new one: with old "V01" and
    // new "V05", a line on "V01" becomes "V05" and a line on "X" keeps "X".
    engine::Table &lines = *m_host.tmp().Documento;
    if (lines.isActive()) {
        Still still(lines);
        for (lines.first(); !lines.eof(); lines.next()) {
            if (text(lines, "CSP").trimmed() != oldCsp.trimmed())
                continue;
            lines.edit();
            set(lines, "CSP", newCsp);
            lines.post();
        }
    }
    s.SetModificato(true);
    clearDocumentsNode();
}

// ---- lines ------------------------------------------------------------------------------

double DocumentCommands::nextLineNumber()
{
    return NextLineNumber(m_host.tmp());
}

void DocumentCommands::markChanged()
{
    // A change makes the document modified and also uncalculated, so its totals no longer count as
    // current.
    m_host.session().SetModificato(true);
    m_host.session().SetCalcolato(false);
}

void DocumentCommands::appendLine(const std::function<void(Dataset &)> &fill)
{
    AppendWorkingLine(m_host.tmp(), m_host.session(), fill);
}

double DocumentCommands::ArticleLinePrice(double prz, const QString &articleCurrency, const QString &vatCode)
{
    engine::Table &h = *m_host.dati().DocT00;
    // The document's currency is the header's VALUTA, or EUR when the header is closed, empty or
    // has a blank currency.
    const QString currency = h.isActive() && !h.isEmpty() ? text(h, "VALUTA") : QStringLiteral("EUR");
    return main().Pricing()->DocumentPrice(prz, articleCurrency, currency.trimmed().isEmpty() ? QStringLiteral("EUR") : currency,
                                           vatCode);
}

bool DocumentCommands::InsertWarehouseLine(const QString &code, double &line, double quantity)
{
    // An article that is not in the Listino table adds no line and returns false.
    const auto article = ReadByKey(m_host.dati(), QStringLiteral("Listino"), QStringLiteral("CODICE"), code);
    if (!article)
        return false;
    core::Pricing &pricing = *main().Pricing();
    const std::optional<core::ArticleRow> row = pricing.FindWarehouseArticle(code);
    // With no warehouse article found by the pricing, the price starts from 0.
    const double prz = row ? pricing.ArticleCalcFields(*row).prz : 0;
    const auto v = [&](const char *f) { return article->value(QLatin1String(f)); };
    const double price = ArticleLinePrice(prz, v("VALUTA").toString(), v("IVA").toString());
    // The line's number is given back through line, so the caller can find the line again.
    line = nextLineNumber();
    appendLine([&](Dataset &d) {
        set(d, "LISTEST", QStringLiteral("Magazzino"));
        set(d, "LISTINO", QStringLiteral("Magazzino"));
        set(d, "CODARTF", QStringLiteral("Magazzino"));
        set(d, "CODART", code);
        set(d, "DESCRIZION", v("DESCRIZION"));
        set(d, "UM", v("UM"));
        set(d, "IVA", v("IVA"));
        set(d, "NPEZZI", v("NPEZZI").toInt() == 0 ? 1 : v("NPEZZI"));
        set(d, "QTA", quantity);
        if (!v("CSP").toString().trimmed().isEmpty())
            set(d, "CSP", v("CSP"));
        set(d, "PREZZO", price);
        // The totals are computed before the cost and RAEE are set; those two are written after
        // the computation.
        ComputeLineTotals(m_host, d);
        set(d, "COSTUNI", core::PieceCost(v("COSTO").toDouble(), v("NPEZZI").toDouble()));
        set(d, "RAEE", v("RAEE"));
    });
    return true;
}

bool DocumentCommands::InsertPriceListLine(const QString &priceList, const QString &code, double &line)
{
    engine::SqlStatement st(QStringLiteral("SELECT * FROM mag00"));
    // The article is looked up in mag00 by price list and code together.
    st.line(QStringLiteral("WHERE LISTINO = ")).value(priceList).add(QStringLiteral(" AND CODICE = ")).value(code);
    const auto article = ReadRow(m_host.dati(), st);
    if (!article)
        return false;
    core::Pricing &pricing = *main().Pricing();
    const std::optional<core::ArticleRow> row = pricing.FindSupplierArticle(priceList, code);
    const core::ArticlePrices prices = row ? pricing.ArticleCalcFields(*row) : core::ArticlePrices{};
    const auto v = [&](const char *f) { return article->value(QLatin1String(f)); };
    const double price = ArticleLinePrice(prices.prz, v("VALUTA").toString(), v("IVA").toString());
    // The supplier's code on the line is SIGF followed by CODF, so "AB" and "123" give "AB123";
    // zero pieces count as one on the line.
    const int pieces = v("NPEZZI").toInt();
    line = nextLineNumber();
    appendLine([&](Dataset &d) {
        set(d, "LISTEST", v("LISTINO"));
        set(d, "LISTINO", v("LISTINO"));
        set(d, "CODART", code);
        set(d, "CODARTF", QString(v("SIGF").toString() + v("CODF").toString()));
        set(d, "DESCRIZION", v("DESCRIZION"));
        set(d, "UM", v("UM"));
        set(d, "IVA", v("IVA"));
        set(d, "NPEZZI", pieces == 0 ? 1 : pieces);
        set(d, "QTA", 1);
        set(d, "PREZZO", price);
        ComputeLineTotals(m_host, d);
        set(d, "COSTUNI", core::PieceCost(prices.cost, pieces));
        set(d, "RAEE", v("RAEE"));
    });
    return true;
}

bool DocumentCommands::InsertCommentLine(const QString &comment, double &line)
{
    double riga = line < 0 ? nextLineNumber() : line + 100;
    // Never two lines with the same number: a taken one gives the next free.
    engine::Database &db = m_host.dati().database();
    // When the stored lines table dett00 already has that number, the next free number is used
    // instead.
    const QVariant taken = db.scalar(QStringLiteral("SELECT 1 FROM ") + db.qualifiedName(db.table(QStringLiteral("dett00.DBF")))
                                         + QStringLiteral(" WHERE RIGA = ?1 LIMIT 1"),
                                     {riga});
    if (taken.isValid() && !taken.isNull())
        riga = nextLineNumber();
    engine::Table &d = *m_host.tmp().Documento;
    if (!d.isActive())
        d.open();
    d.checkBrowseMode();
    d.disableControls();
    // On failure the pending append is cancelled and controls re-enabled before the exception goes
    // on.
    try {
        d.append();
        set(d, "RIGA", riga);
        set(d, "LISTEST", QStringLiteral("Commento"));
        set(d, "LISTINO", QStringLiteral("Commento"));
        set(d, "CODARTF", QStringLiteral("Commento"));
        set(d, "DESCRIZION", comment);
        set(d, "PREZZO1", 0);
        set(d, "PREZZO2", 0);
        set(d, "FIX", false);
        set(d, "COSTUNI", 0);
        set(d, "RAEE", 0);
        d.post();
    } catch (...) {
        if (d.isEditing())
            d.cancel();
        d.enableControls();
        throw;
    }
    d.enableControls();
    markChanged();
    line = riga;
    return true;
}

int DocumentCommands::LineGridColumnIndex(const QString &field) const
{
    return m_grid->ColumnIndex(field);
}

bool DocumentCommands::EditLine(int maxDescription)
{
    TFRiga editor(m_host, &main());
    if (maxDescription > 0)
        editor.setMaxDescription(maxDescription);
    // After the dialog any append or edit still open is cancelled; a new line from
    // DocumentoNuovaRiga that was never posted is dropped that way.
    const bool ok = m_host.run(editor) == QDialog::Accepted;
    engine::Table &d = *m_host.tmp().Documento;
    if (d.isEditing())
        d.cancel();
    // The working copy has said whether the line's change leaves the
    // document calculated.
    if (ok)
        m_host.session().SetModificato(true);
    return ok;
}

void DocumentCommands::DocumentoNuovaRigaExecute()
{
    if (m_host.session().NrInt() < 0)
        return;
    engine::Table &d = *m_host.tmp().Documento;
    d.checkBrowseMode();
    // The number is taken before the append, with the table back in browse mode.
    const double riga = nextLineNumber();
    d.append();
    set(d, "RIGA", riga);
    EditLine();
}

void DocumentCommands::DocumentoModificaRigaExecute()
{
    engine::Table &d = *m_host.tmp().Documento;
    if (m_host.session().NrInt() < 0 || !d.isActive() || d.isEmpty())
        return;
    d.edit();
    // Only editing an existing line limits the description, to the session's MaxRiga.
    EditLine(main().session().MaxRiga());
}

void DocumentCommands::DBGrid1DblClick()
{
    engine::Table &d = *m_host.tmp().Documento;
    if (m_grid->SelectionMode() || m_host.session().NrInt() < 0 || !d.isActive() || d.isEmpty())
        return;
    d.edit();
    EditLine();
}

void DocumentCommands::DocumentoCancellaRigaExecute()
{
    engine::Table &d = *m_host.tmp().Documento;
    if (m_host.session().NrInt() < 0 || !d.isActive() || d.isEmpty())
        return;
    // A document that takes no change refuses before it counts as changed.
    m_host.tmp().RequireLinesChangeable();
    markChanged();
    d.remove(); // the working copy asks, and marks the line cancelled
}

void DocumentCommands::DocumentoCancellaDistintaExecute()
{
    engine::Table &d = *m_host.tmp().Documento;
    if (m_host.session().NrInt() < 0 || !d.isActive())
        return;
    // Every line goes, so the user is asked first.
    if (!m_host.ui()->askYesNo(QStringLiteral("Vuoi veramente cancellare la distinta?")))
        return;
    core::TDatiTmp &tmp = m_host.tmp();
    const UncheckedRemovals unchecked(tmp);
    // Removal uses unchecked removals and restarts from the first row each time, until the table
    // is empty.
    d.first();
    while (!d.isEmpty()) {
        try {
            d.remove();
        } catch (const engine::AbortException &) {
        }
        d.first();
    }
    markChanged();
}

void DocumentCommands::DocumentoBloccaSbloccaExecute()
{
    // The lock icon shows the new mode: yes while rows can be selected for copy and paste.
    m_grid->SetSelectionMode(!m_grid->SelectionMode());
    action("DocumentoBloccaSblocca")
        ->setIcon(main().style()->standardIcon(m_grid->SelectionMode() ? QStyle::SP_DialogYesButton
                                                                       : QStyle::SP_DialogNoButton));
}

QList<qint64> DocumentCommands::selectedRowIds() const
{
    // The selected rows' records, by their identity in the working lines.
    QList<qint64> ids;
    ui::DBGrid &grid = m_grid->grid();
    engine::Dataset *d = grid.datasetModel()->dataset();
    // No dataset or selection model means no selection.
    if (!d || !grid.selectionModel())
        return ids;
    QList<int> rows;
    for (const QModelIndex &i : grid.selectionModel()->selectedRows())
        rows << i.row();
    // Rows are sorted so the ids follow the grid's order; record numbers start at 1, so grid row 0
    // is record 1.
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        if (const engine::Record *r = d->recordAt(row + 1))
            ids << r->rowid;
    return ids;
}

void DocumentCommands::copyLine(Dataset &from, Dataset &to, const QStringList &skip)
{
    // Calculated fields of the destination and the names in skip are left alone; skip names are
    // compared in upper case, so the list has to be written in upper case.
    for (Field *f : to.fields()) {
        if (f->isCalculated() || skip.contains(f->name().toUpper()))
            continue;
        if (const Field *source = from.findField(f->name()); source && !source->isCalculated())
            f->setValue(source->value());
    }
}

void DocumentCommands::DocumentoCopiaRigheExecute()
{
    const QList<qint64> ids = selectedRowIds();
    if (ids.isEmpty())
        return;
    core::TDatiTmp &tmp = m_host.tmp();
    engine::Table &d = *tmp.Documento;
    engine::MemTable &clip = *tmp.Clip;
    // The clipboard is emptied each time, so it holds only the most recent copy.
    clip.close();
    clip.open();
    clip.emptyTable();
    Still still(d);
    for (qint64 id : ids) {
        if (!locateRowid(d, id))
            continue;
        clip.append();
        copyLine(d, clip, {});
        clip.post();
    }
}

bool DocumentCommands::locateRowid(Dataset &d, qint64 rowid)
{
    // A linear scan from the first record: on success the cursor stays on the match, otherwise it
    // ends at eof.
    for (d.first(); !d.eof(); d.next())
        if (const engine::Record *r = d.currentRecord(); r && r->rowid == rowid)
            return true;
    return false;
}

void DocumentCommands::DocumentoIncollaRigheExecute()
{
    core::TDatiTmp &tmp = m_host.tmp();
    engine::MemTable &clip = *tmp.Clip;
    if (m_host.session().NrInt() < 0 || !clip.isActive() || clip.isEmpty())
        return;
    // Identity, state, IMP, PREZZO3 and the number are not copied from the clipboard; the
    // appending fills them for each pasted line.
    const QStringList skip = {QStringLiteral("AUTOINC"), QStringLiteral("STATO"), QStringLiteral("IMP"),
                              QStringLiteral("PREZZO3"), QStringLiteral("RIGA")};
    for (clip.first(); !clip.eof(); clip.next())
        appendLine([&](Dataset &d) { copyLine(clip, d, skip); });
}

void DocumentCommands::DocumentoEliminaRigheExecute()
{
    const QList<qint64> ids = selectedRowIds();
    if (ids.isEmpty())
        return;
    // The removal is confirmed once for the whole selection.
    if (!m_host.ui()->askOkCancel(QStringLiteral("Vuoi veramente cancellare le righe selezionate?")))
        return;
    core::TDatiTmp &tmp = m_host.tmp();
    engine::Table &d = *tmp.Documento;
    const UncheckedRemovals unchecked(tmp);
    const ControlsOff still(d);
    // Rows not found again, or marked cancelled with STATO "C", are skipped.
    for (qint64 id : ids) {
        // Only rows that are still there and shown; a filter never widens the set.
        if (!locateRowid(d, id) || text(d, "STATO") == QLatin1String("C"))
            continue;
        try {
            d.remove();
        } catch (const engine::AbortException &) {
        }
    }
    markChanged();
    ShowHypotheticalTotal();
}

void DocumentCommands::Ripristinagriglia1Click()
{
    // The default columns include the supplier's code only when that menu item is checked.
    m_grid->SetColumns(LinesGrid::DefaultColumns(action("VisualizzaCodiceFornitore")->isChecked()));
}

void DocumentCommands::VisualizzaCodiceFornitoreExecute()
{
    QAction *a = action("VisualizzaCodiceFornitore");
    const int column = LineGridColumnIndex(QStringLiteral("CODFORN"));
    // A grid without the CODFORN column leaves everything unchanged.
    if (column < 0)
        return;
    // A hidden column gets shown and a shown one hidden; the check mark follows.
    const bool show = main().DBGrid1->isColumnHidden(column);
    m_grid->SetSupplierCodeShown(show);
    a->setChecked(show);
}

void DocumentCommands::PopupMenu1Popup()
{
    engine::Table &d = *m_host.tmp().Documento;
    const bool line = d.isActive() && !d.isEmpty();
    // The connection property is enabled only for a warehouse line.
    action("DocumentoProprietaConnessione")->setEnabled(line && text(d, "LISTINO").trimmed() == QLatin1String("Magazzino"));
    QAction *go = action("VaiA1");
    const QString source = line ? text(d, "LISTEST").trimmed() : QString();
    // "Vai a" is enabled only for article lines, not for off-list or comment lines; the caption
    // names the source and code, such as "Vai a Magazzino A12".
    const bool article = line && source != QLatin1String("Fuori listino") && source != QLatin1String("Commento");
    go->setText(article ? QStringLiteral("Vai a ") + text(d, "LISTEST") + QLatin1Char(' ') + goToCode(d)
                        : QStringLiteral("Vai a ..."));
    go->setEnabled(article);
}

void DocumentCommands::VaiA1Click()
{
    engine::Table &d = *m_host.tmp().Documento;
    if (!d.isActive() || d.isEmpty())
        return;
    // The article is found only when a catalogue tree named "CatalogTree" exists.
    if (auto *catalogue = main().findChild<catalog::CatalogTree *>(QStringLiteral("CatalogTree")))
        catalogue->GoToArticle(text(d, "LISTEST"), goToCode(d));
}

void DocumentCommands::PopupMenu3Popup()
{
    const bool selected = !selectedRowIds().isEmpty();
    action("DocumentoCopiaRighe")->setEnabled(selected);
    action("DocumentoEliminaRighe")->setEnabled(selected);
    engine::MemTable &clip = *m_host.tmp().Clip;
    // Paste is offered only while the clipboard is open and holds rows.
    action("DocumentoIncollaRighe")->setEnabled(clip.isActive() && !clip.isEmpty());
}

// ---- drag and drop --------------------------------------------------------------------------

bool DocumentCommands::eventFilter(QObject *watched, QEvent *event)
{
    shell::TFTarvello &w = main();
    // Presses and moves on the two article grids start drags; drag and drop events on the lines
    // grid receive them.
    const bool articles = (w.DBGrid2 && watched == w.DBGrid2->viewport()) || (w.DBGrid3 && watched == w.DBGrid3->viewport());
    if (articles && event->type() == QEvent::MouseButtonPress) {
        m_dragStart = static_cast<QMouseEvent *>(event)->position().toPoint();
    } else if (articles && event->type() == QEvent::MouseMove) {
        auto *move = static_cast<QMouseEvent *>(event);
        // A drag starts only with the left button and once the mouse has moved at least the
        // platform's drag distance; its source is the grid's parent widget's object name, and the
        // move is consumed.
        if ((move->buttons() & Qt::LeftButton)
            && (move->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
            auto *view = static_cast<QWidget *>(watched);
            catalog::ArticleDrag::Start(view, view->parentWidget()->objectName());
            return true;
        }
    } else if (watched == w.DBGrid1->viewport()
               && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Drags are accepted only when they carry a source name and a document is open.
        if (!catalog::ArticleDrag::SourceOf(drag->mimeData()).isEmpty() && m_host.session().NrInt() >= 0) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (watched == w.DBGrid1->viewport() && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString source = catalog::ArticleDrag::SourceOf(drop->mimeData());
        // Only the two article grids and the catalogue tree are accepted sources; any other name
        // is refused.
        QObject *from = source == QLatin1String("DBGrid2")     ? static_cast<QObject *>(w.DBGrid2)
                        : source == QLatin1String("DBGrid3")   ? static_cast<QObject *>(w.DBGrid3)
                        : source == QLatin1String("TreeView1") ? static_cast<QObject *>(w.TreeView1)
                                                               : nullptr;
        if (from) {
            drop->acceptProposedAction();
            // The editor opens once the drag has ended.
            QMetaObject::invokeMethod(
                this, [this, from] { guarded([&] { DBGrid1DragDrop(from); }); }, Qt::QueuedConnection);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void DocumentCommands::DBGrid1DragDrop(QObject *source)
{
    shell::TFTarvello &w = main();
    if (m_host.session().NrInt() < 0 || !source)
        return;
    QString priceList, code;
    bool warehouse = false;
    // From the tree only warehouse and supplier article nodes make a line; other nodes are
    // ignored.
    if (source == w.TreeView1) {
        // The selected node: a warehouse article or a supplier article.
        const catalog::CatalogNodeData node = selectedTreeNode();
        if (node.kind == catalog::CatalogTree::WarehouseArticle)
            warehouse = true;
        else if (node.kind != catalog::CatalogTree::SupplierArticle)
            return;
        priceList = node.priceList;
        code = node.code;
    } else if (source == w.DBGrid2 || source == w.DBGrid3) {
        auto *grid = static_cast<ui::DBGrid *>(source);
        engine::Dataset *articles = grid->dataSource() ? grid->dataSource()->dataset() : nullptr;
        if (!articles || !articles->isActive() || articles->isEmpty())
            return;
        // DBGrid3 gives warehouse articles and DBGrid2 price-list articles, which carry their
        // LISTINO.
        warehouse = source == w.DBGrid3;
        code = text(*articles, "CODICE");
        if (!warehouse)
            priceList = text(*articles, "LISTINO");
    } else {
        return;
    }
    double riga = -1;
    if (warehouse) {
        if (!InsertWarehouseLine(code, riga, 1))
            return;
    } else {
        if (!InsertPriceListLine(priceList, code, riga))
            return;
        // A supplier article connected to a warehouse article may become that
        // article's line; an article still to be made is made once the line is kept.
        engine::Table &lines = *m_host.tmp().Documento;
        if (lines.locate(QStringLiteral("RIGA"), {riga})) {
            // The new line is offered for connection and edited through the callback; the document
            // counts as changed only when the offer reports that.
            if (OfferConnection(m_host, priceList, code, [&] { return EditNewLine(riga); }))
                markChanged();
            return;
        }
    }
    // A warehouse line, or a price-list line that could not be found again, goes straight to the
    // editor.
    EditNewLine(riga);
}

bool DocumentCommands::EditNewLine(double riga)
{
    engine::Table &d = *m_host.tmp().Documento;
    // A line that cannot be found again opens no editor and returns false.
    if (!d.locate(QStringLiteral("RIGA"), {riga}))
        return false;
    d.edit();
    if (EditLine())
        return true;
    // Cancel drops the line again, without touching the running total twice.
    core::TDatiTmp &tmp = m_host.tmp();
    if (d.locate(QStringLiteral("RIGA"), {riga})) {
        // The check is switched off around the removal so the running total is not adjusted twice;
        // a refused removal is ignored.
        tmp.setCheckDelRiga(false);
        try {
            d.remove();
        } catch (const engine::AbortException &) {
        }
        tmp.setCheckDelRiga(true);
    }
    markChanged();
    return false;
}

} // namespace documents
