/*
 * The work-site dialog has four tabs: the filtered site list with an editable card for the current
 * site, the reports linked to the site, the documents linked to it, and the search of articles and
 * labour. Sites live in the shared dati().TCantieri table. A filter is written with
 * WriteSiteFilter, then the table is reopened under the chosen order's index, and the DCantiere
 * data source's signals keep the buttons and the closed-site controls in step. Whether that table
 * is being edited decides which buttons show and whether the other tabs and the site list can be
 * used. The printouts and the search come in as callables whose buttons stay disabled when unset.
 * FormShow must run first, since it records the table's index and open state; done restores them
 * and clears the filter.
 */
#include "worksites/TWNewCantieri.h"

#include "catalog/CatalogHost.h"
#include "catalog/TFDClienti.h"
#include "catalog/TFNProdotto.h"
#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/ProgramFolders.h"
#include "documents/DocumentCommands.h"
#include "engine/EngineError.h"
#include "engine/MemTable.h"
#include "engine/SqlStatement.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/UserInteraction.h"
#include "reports/ReportDialogs.h"
#include "shell/LookupDialog.h"
#include "shell/TFTarvello.h"
#include "ui/DBEdit.h"
#include "ui/DBSupport.h"
#include "ui/DBMemo.h"
#include "ui/TextInput.h"
#include "ui/DatasetGrid.h"
#include "ui/DatasetModel.h"
#include "worksites/SiteData.h"
#include "worksites/SiteExport.h"
#include "worksites/TWShowDettaglioDE.h"
#include "worksites/TWStampaBuono.h"
#include "ui/NumberBox.h"
#include "ui/DateEdit.h"
#include "ui/TypedInput.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace worksites {

namespace {

// Shown when a site cannot be appended or put into editing for a reason other than an abort.
const QString GeneralError = QStringLiteral(
    "Si è verificato un errore che rende impossibile l'esecuzione dell'operazione. Se il problema si ripresenta "
    "con frequenza, contattare l'assistenza.");
// Shown for any failure while saving a site.
const QString PostError = QStringLiteral(
    "Si è verificato un errore che rende impossibile la registrazione degli inserimenti/modifiche appena "
    "effettuati. Se il problema si ripresenta con frequenza, contattare l'assistenza.");

// Index 0 is January. The combos' current index, from 0 to 11, goes straight into the site filter,
// and FormShow selects today.month() - 1.
const QStringList Months = {QStringLiteral("GENNAIO"),   QStringLiteral("FEBBRAIO"), QStringLiteral("MARZO"),
                            QStringLiteral("APRILE"),    QStringLiteral("MAGGIO"),   QStringLiteral("GIUGNO"),
                            QStringLiteral("LUGLIO"),    QStringLiteral("AGOSTO"),   QStringLiteral("SETTEMBRE"),
                            QStringLiteral("OTTOBRE"),   QStringLiteral("NOVEMBRE"), QStringLiteral("DICEMBRE")};

// The fields each site panel shows, in the list model's column order.
const QStringList PanelFields = {QStringLiteral("NUMERO"),   QStringLiteral("CCOMMESSA"), QStringLiteral("DCOMMESSA"),
                                 QStringLiteral("DATAAPE"),  QStringLiteral("DATACHIU"),  QStringLiteral("STATO"),
                                 QStringLiteral("RAGSOC1"),  QStringLiteral("CAP1"),      QStringLiteral("CITTA1"),
                                 QStringLiteral("PROV1"),    QStringLiteral("RAGSOC2"),   QStringLiteral("CAP2"),
                                 QStringLiteral("CITTA2"),   QStringLiteral("PROV2"),     QStringLiteral("FILIDESTDOC"),
                                 QStringLiteral("FILIDESTMERCE")};

// One site card per row: three of them fill the list; the selected one is teal
// and a closed site's closing date is red.
class SitePanelDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A fixed card height; the list's minimum height is three cards plus 8 pixels.
    static constexpr int Height = 86;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), Height};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QAbstractItemModel *m = index.model();
        auto text = [&](const QString &field) {
            // A field's trimmed text in the painted row, found through its column in PanelFields.
            return m->data(m->index(index.row(), int(PanelFields.indexOf(field)))).toString().trimmed();
        };
        const bool selected = option.state & QStyle::State_Selected;
        // A 2-pixel margin separates neighbouring cards.
        const QRect r = option.rect.adjusted(2, 2, -2, -2);
        p->save();
        p->setPen(QColor(0x80, 0x80, 0x80));
        p->setBrush(selected ? QColor(0x00, 0x80, 0x80) : option.palette.color(QPalette::Base));
        p->drawRoundedRect(r, 4, 4);
        const QColor ink = selected ? Qt::white : option.palette.color(QPalette::Text);
        QFont bold = option.font;
        bold.setBold(true);
        // Four text lines start 4 pixels below the card's top, each one font height plus 2 pixels
        // below the last.
        const int line = option.fontMetrics.height() + 2;
        QRect row(r.left() + 8, r.top() + 4, r.width() - 16, line);
        p->setFont(bold);
        p->setPen(ink);
        p->drawText(row, Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("PROGR. %1   %2   %3").arg(text(QStringLiteral("NUMERO")),
                                                              text(QStringLiteral("CCOMMESSA")),
                                                              text(QStringLiteral("DCOMMESSA"))));
        p->setFont(option.font);
        row.translate(0, line);
        p->drawText(row, Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("COMMITTENTE: %1  %2 %3 %4")
                        .arg(text(QStringLiteral("RAGSOC1")), text(QStringLiteral("CAP1")),
                             text(QStringLiteral("CITTA1")), text(QStringLiteral("PROV1"))));
        row.translate(0, line);
        p->drawText(row, Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("LUOGO LAV.: %1  %2 %3 %4")
                        .arg(text(QStringLiteral("RAGSOC2")), text(QStringLiteral("CAP2")),
                             text(QStringLiteral("CITTA2")), text(QStringLiteral("PROV2"))));
        row.translate(0, line);
        const QString opened = QStringLiteral("DATA APERTURA: %1").arg(text(QStringLiteral("DATAAPE")));
        p->drawText(row, Qt::AlignLeft | Qt::AlignVCenter, opened);
        // The site counts as closed only when STATO, trimmed, is exactly "C".
        const bool closed = text(QStringLiteral("STATO")) == QLatin1String("C");
        // The closing date follows the opening text, 24 pixels after it.
        QRect closing = row.adjusted(option.fontMetrics.horizontalAdvance(opened) + 24, 0, 0, 0);
        const QString closedText = QStringLiteral("DATA CHIUSURA: %1").arg(text(QStringLiteral("DATACHIU")));
        // A closed site's closing date sits on a red box 8 pixels wider than its text, written in
        // white; an open site keeps the normal ink.
        if (closed) {
            QRect box = closing;
            box.setWidth(option.fontMetrics.horizontalAdvance(closedText) + 8);
            p->fillRect(box, QColor(Qt::red));
            p->setPen(Qt::white);
        }
        p->drawText(closing.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    closed ? closedText + QStringLiteral("   (CHIUSO)") : closedText);
        p->restore();
    }
};

// A box that only shows text, narrowed to the given maximum width.
QLineEdit *readOnlyBox(QWidget *parent, const QByteArray &name, int width)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    ui::makeShownOnly(e);
    e->setMaximumWidth(width);
    return e;
}

// A date box with a pop-up calendar and day/month/year display.
QDateEdit *dateBox(QWidget *parent, const QByteArray &name)
{
    auto *d = new ui::DateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

// Returns the same widget, so creation, naming and assignment fit in one expression.
template <typename T> T *named(T *w, const QByteArray &name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Green for a set flag, red for an unset one.
QColor flagColor(bool on)
{
    return on ? QColor(0x00, 0x80, 0x00) : QColor(0xc0, 0x00, 0x00);
}

// Colours of the report and document lists: the flags as solid blocks, the
// customer code on yellow, currency and total on lime.
QVariant listStyle(const engine::Field &field, const std::function<QVariant(const QString &)> &valueOf, int role,
                   bool)
{
    const QString name = field.name();
    if (name == QLatin1String("BOLLATO") || name == QLatin1String("FATTURATO")) {
        if (role == Qt::BackgroundRole || role == Qt::ForegroundRole)
            return flagColor(valueOf(name).toBool());
    } else if (name == QLatin1String("CODCLI")) {
        if (role == Qt::BackgroundRole)
            return QColor(Qt::yellow);
        if (role == Qt::ForegroundRole)
            return QColor(Qt::black);
    } else if (name == QLatin1String("VALUTA") || name == QLatin1String("TOTALE")) {
        if (role == Qt::BackgroundRole)
            return QColor(Qt::green);
        if (role == Qt::ForegroundRole)
            return QColor(Qt::black);
    } else if (name == QLatin1String("SEGNO")) {
        // The sign column's text is green for "+", red for "-" and grey for anything else, always
        // in bold.
        if (role == Qt::ForegroundRole) {
            const QString sign = valueOf(name).toString();
            return sign == QLatin1String("+") ? QColor(0x00, 0x80, 0x00)
                 : sign == QLatin1String("-") ? QColor(0xc0, 0x00, 0x00)
                                              : QColor(Qt::gray);
        }
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
    }
    return {};
}

// The common fields come from DefineSiteDocumentList. The calculated SEGNO must be added before
// the table opens; its value is recomputed from COMMESSE for each record. Both lists start ordered
// by the date index DE_IDX.
void defineList(engine::MemTable &list, bool withSign)
{
    DefineSiteDocumentList(list);
    if (withSign) {
        // "+" a work report, "-" material brought back, "·" any other report.
        list.addCalculatedField(QStringLiteral("SEGNO"), engine::FieldType::Char, 1);
        list.onCalcFields = [](engine::Dataset &d) {
            const QString kind = d.fieldByName(QStringLiteral("COMMESSE")).asString().trimmed();
            d.fieldByName(QStringLiteral("SEGNO"))
                .setValue(kind == QLatin1String("Buono di lavoro")    ? QStringLiteral("+")
                          : kind == QLatin1String("Buono di rientro") ? QStringLiteral("-")
                                                                      : QStringLiteral("·"));
        };
    }
    list.open();
    list.setIndexName(QStringLiteral("DE_IDX"));
}

void setListColumns(ui::DBGrid *grid, bool withSign)
{
    // Fields and titles pair up by position, so both lists must change together.
    QStringList fields = {QStringLiteral("DOC"),    QStringLiteral("BOLLATO"), QStringLiteral("FATTURATO"),
                          QStringLiteral("NUMDOC"), QStringLiteral("CODCLI"),  QStringLiteral("DATA"),
                          QStringLiteral("RAGSOC"), QStringLiteral("VALUTA"),  QStringLiteral("TOTALE")};
    QStringList titles = {QStringLiteral("Tipo Doc."), QStringLiteral("DDT"),        QStringLiteral("Fatt."),
                          QStringLiteral("N."),        QStringLiteral("Codice"),     QStringLiteral("Intervento"),
                          QStringLiteral("Cliente"),   QStringLiteral("Val."),       QStringLiteral("Totale")};
    if (withSign) {
        fields.prepend(QStringLiteral("SEGNO"));
        titles.prepend(QStringLiteral("+/-"));
    }
    grid->setColumns(fields, titles);
    grid->fitColumns();
}

// The lists' column titles: the ordered column's title is navy with yellow text.
class OrderedHeader : public QHeaderView {
public:
    explicit OrderedHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
    {
        // Clickable sections let sectionClicked reach the handler that orders the list by date.
        setSectionsClickable(true);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    int ordered = -1;

protected:
    // Every section other than the ordered one keeps the style's default painting.
    void paintSection(QPainter *p, const QRect &rect, int logical) const override
    {
        if (logical != ordered) {
            QHeaderView::paintSection(p, rect, logical);
            return;
        }
        p->save();
        p->fillRect(rect, QColor(0x00, 0x00, 0x80));
        p->setPen(Qt::yellow);
        p->drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    model()->headerData(logical, Qt::Horizontal).toString());
        p->restore();
    }
};

// A read-only list with whole-row, multiple selection and the flag and amount colours of
// listStyle.
ui::DBGrid *listGrid(QWidget *parent, const char *name, platform::IUserInteraction *ui)
{
    auto *grid = named(new ui::DBGrid(parent), name);
    grid->setHorizontalHeader(new OrderedHeader(grid));
    grid->setReadOnly(true);
    grid->setUserInteraction(ui);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->datasetModel()->setCellStyle(listStyle);
    return grid;
}

// The controls the report and the document page share: the date range, the
// order by date or number, the current site's boxes, the refresh button (F9)
// and the list, whose column titles order it by date when clicked. Each page
// lays them out its own way.
struct ListPage {
    QByteArray suffix; // of the controls' names ("_VER", "_DOC")
    const char *refreshName, *gridName;
    // The window's slots for the refresh button and the order buttons.
    void (TWNewCantieri::*reload)();
    void (TWNewCantieri::*reorder)();
    // The window's members that receive the controls.
    QDateEdit *&from, *&to;
    QRadioButton *&byDate, *&byNumber;
    QLineEdit *&siteNumber, *&siteName;
    QPushButton *&refresh;
    ui::DBGrid *&grid;
};

// Makes the shared controls of a list page; gives the order's group box.
QGroupBox *buildListControls(TWNewCantieri *window, QWidget *page, QWidget *criteria, platform::IUserInteraction *ui,
                             const ListPage &p)
{
    const auto name = [&p](const char *base) -> QByteArray { return QByteArray(base) + p.suffix; };
    p.from = dateBox(criteria, name("DataDal"));
    p.to = dateBox(criteria, name("DataAl"));
    auto *order = new QGroupBox(QStringLiteral("Ordinamento"), criteria);
    auto *ord = new QVBoxLayout(order);
    p.byDate = named(new QRadioButton(QStringLiteral("Data interv."), order), name("OrdData"));
    p.byNumber = named(new QRadioButton(QStringLiteral("Numero"), order), name("OrdNumero"));
    for (QRadioButton *r : {p.byDate, p.byNumber}) {
        ord->addWidget(r);
        QObject::connect(r, &QRadioButton::clicked, window, p.reorder);
    }
    p.siteNumber = readOnlyBox(criteria, name("EdNumCantiere"), 70);
    p.siteName = readOnlyBox(criteria, name("EdRagSoc"), 260);
    p.refresh = named(new QPushButton(QStringLiteral("(F9)"), criteria), p.refreshName);
    p.refresh->setShortcut(QKeySequence(Qt::Key_F9));
    p.refresh->setAutoDefault(false);
    QObject::connect(p.refresh, &QPushButton::clicked, window, p.reload);
    p.grid = listGrid(page, p.gridName, ui);
    // The window receives the events of the grid's viewport.
    p.grid->viewport()->installEventFilter(window);
    // A click on any column title checks the date order and reorders, whichever column was
    // clicked.
    QObject::connect(p.grid->horizontalHeader(), &QHeaderView::sectionClicked, window,
                     [window, byDate = p.byDate, reorder = p.reorder] {
                         byDate->setChecked(true);
                         (window->*reorder)();
                     });
    return order;
}

} // namespace

// A function-local static shared by every window. When it is empty the constructor makes no
// RichEdit.
std::function<QWidget *(QWidget *)> &TWNewCantieri::richEditFactory()
{
    static std::function<QWidget *(QWidget *)> factory;
    return factory;
}

// Order matters here. The top bar makes the buttons the bar then lays out, the page builders make
// the grids, and the lists' tables are defined and bound to those grids only after the pages
// exist.
TWNewCantieri::TWNewCantieri(documents::DocumentCommands &commands, reports::IReportDialogs &dialogs,
                             QWidget *parent)
    : QDialog(parent), m_commands(commands), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TWNewCantieri"));
    setWindowTitle(QStringLiteral("Finestra di gestione cantieri"));
    // Recorded here, before any template is looked up.
    ShippedFolder = core::ProgramFolders::executableFolder();
    m_catalog = std::make_unique<catalog::CatalogHost>(dati(), commands.host().ui());
    // The catalog dialogs run modally in the same way as the host's own.
    m_catalog->runModal = commands.host().runModal;
    // A data source over the shared sites table; the card's edits, the list model and the signals
    // below all go through it.
    DCantiere = new engine::DataSource(dati().TCantieri, this);
    DCantiere->setObjectName(QStringLiteral("DCantiere"));

    auto *layout = new QVBoxLayout(this);
    buildTopBar();
    auto *bar = new QHBoxLayout;
    for (QPushButton *b : {BVaria, BInserisci, BConferma, BAnnulla, BCancella, BStampaBuono})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(BUscita);
    layout->addLayout(bar);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    PageControl1->setTabPosition(QTabWidget::South);
    PageControl1->addTab(buildSitePage(), QStringLiteral("CANTIERE"));
    PageControl1->addTab(buildReportPage(), QStringLiteral("VERBALI COLLEGATI"));
    PageControl1->addTab(buildDocumentPage(), QStringLiteral("DOCUMENTI COLLEGATI"));
    PageControl1->addTab(buildSearchPage(), QStringLiteral("RICERCA ARTICOLI && MANODOPERA"));
    layout->addWidget(PageControl1, 1);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TWNewCantieri::PageChanged);

    m_reports = std::make_unique<engine::MemTable>(dati().database());
    m_reports->setName(QStringLiteral("QVerbaliCantiere"));
    defineList(*m_reports, true);
    m_documents = std::make_unique<engine::MemTable>(dati().database());
    m_documents->setName(QStringLiteral("QDocumentiCantiere"));
    defineList(*m_documents, false);
    m_reportsSource = std::make_unique<engine::DataSource>(m_reports.get());
    m_documentsSource = std::make_unique<engine::DataSource>(m_documents.get());
    DBGridVerbali->setDataSource(m_reportsSource.get());
    setListColumns(DBGridVerbali, true);
    DBGridDocumenti->setDataSource(m_documentsSource.get());
    setListColumns(DBGridDocumenti, false);

    // A change of editing state refreshes the buttons and tabs. A new current record or changed
    // data refreshes the closed-site box and the closing date.
    connect(DCantiere, &engine::DataSource::stateChanged, this, &TWNewCantieri::updateButtons);
    connect(DCantiere, &engine::DataSource::currentChanged, this, &TWNewCantieri::showStato);
    connect(DCantiere, &engine::DataSource::dataSetChanged, this, &TWNewCantieri::showStato);
    connect(DCantiere, &engine::DataSource::recordChanged, this, [this](int) { showStato(); });

    // Made only when a factory is set, and kept hidden; the destructor deletes it.
    if (richEditFactory()) {
        RichEdit = richEditFactory()(this);
        if (RichEdit)
            RichEdit->hide();
    }
    // The date boxes of the lists and of the search tell their refusals over this window.
    ::ui::ShowNumberRefusalsThrough(this, m_commands.host().ui());
    resize(1000, 680);
}

// When done has not run, the site filter is cleared here, and any error is swallowed because a
// destructor must not throw. The list model is detached from DCantiere before the window's
// children go.
TWNewCantieri::~TWNewCantieri()
{
    if (!m_closed) {
        try {
            ClearSiteFilter(dati());
        } catch (const std::exception &) {
        }
    }
    if (SitesModel)
        SitesModel->setDataSource(nullptr);
    delete RichEdit;
}

core::TDati &TWNewCantieri::dati() const
{
    return m_commands.host().dati();
}

// Each command exists as a button and as an action on the same slot. The actions are added both to
// the menu and to the window, so their shortcuts work while the menu is never shown.
void TWNewCantieri::buildTopBar()
{
    auto button = [this](const char *name, const QString &text) {
        auto *b = named(new QPushButton(text, this), name);
        b->setAutoDefault(false);
        return b;
    };
    BVaria = button("BVaria", QStringLiteral("Varia (F3)"));
    BInserisci = button("BInserisci", QStringLiteral("Inserisci (F4)"));
    BConferma = button("BConferma", QStringLiteral("Conferma (F10)"));
    BAnnulla = button("BAnnulla", QStringLiteral("Annulla (F6)"));
    BCancella = button("BCancella", QStringLiteral("Cancella (Ctrl+C)"));
    BUscita = button("BUscita", QStringLiteral("&Uscita"));
    BStampaBuono = button("BStampaBuono", QStringLiteral("Stampa buono di intervento"));
    // The hidden "&Operazioni" menu carries the shortcuts.
    Operazioni = named(new QMenu(QStringLiteral("&Operazioni"), this), "Operazioni");
    auto action = [this](const char *name, const QString &text, const QKeySequence &key) {
        auto *a = named(new QAction(text, this), name);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        Operazioni->addAction(a);
        addAction(a);
        return a;
    };
    Modifica1 = action("Modifica1", QStringLiteral("&Modifica"), QKeySequence(Qt::Key_F3));
    Inserimento1 = action("Inserimento1", QStringLiteral("&Inserimento"), QKeySequence(Qt::Key_F4));
    Salva1 = action("Salva1", QStringLiteral("Salva inserimenti/modifiche"), QKeySequence(Qt::Key_F10));
    Annulla1 = action("Annulla1", QStringLiteral("Annulla inserimenti/modifiche"), QKeySequence(Qt::Key_F6));
    Cancellazione1 = action("Cancellazione1", QStringLiteral("&Cancellazione"), QKeySequence(Qt::CTRL | Qt::Key_C));
    Uscita1 = action("Uscita1", QStringLiteral("&Uscita"), QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(BVaria, &QPushButton::clicked, this, &TWNewCantieri::VariaClick);
    connect(Modifica1, &QAction::triggered, this, &TWNewCantieri::VariaClick);
    connect(BInserisci, &QPushButton::clicked, this, &TWNewCantieri::InserisciClick);
    connect(Inserimento1, &QAction::triggered, this, &TWNewCantieri::InserisciClick);
    connect(BConferma, &QPushButton::clicked, this, &TWNewCantieri::ConfermaClick);
    connect(Salva1, &QAction::triggered, this, &TWNewCantieri::ConfermaClick);
    connect(BAnnulla, &QPushButton::clicked, this, &TWNewCantieri::AnnullaClick);
    connect(Annulla1, &QAction::triggered, this, &TWNewCantieri::AnnullaClick);
    connect(BCancella, &QPushButton::clicked, this, &TWNewCantieri::CancellaClick);
    connect(Cancellazione1, &QAction::triggered, this, &TWNewCantieri::CancellaClick);
    // "Uscita" closes the window dropping a site being changed: it leaves
    // what is being typed, never held back by a refusal.
    ui::markLeaving(BUscita);
    ui::markLeaving(Uscita1);
    // The exit accepts the dialog, and done then drops any change in progress.
    connect(BUscita, &QPushButton::clicked, this, &QDialog::accept);
    connect(Uscita1, &QAction::triggered, this, &QDialog::accept);
    connect(BStampaBuono, &QPushButton::clicked, this, &TWNewCantieri::StampaBuonoClick);
}

QWidget *TWNewCantieri::buildSitePage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *criteria = named(new QGroupBox(QStringLiteral("CRITERI PER LA RICERCA/VISUALIZZAZIONE:"), page), "GBCriteri");
    auto *grid = new QGridLayout(criteria);
    CBStatoApe = named(new QCheckBox(QStringLiteral("Aperti"), criteria), "CBStatoApe");
    CBStatoChiu = named(new QCheckBox(QStringLiteral("Chiusi"), criteria), "CBStatoChiu");
    grid->addWidget(CBStatoApe, 0, 0);
    grid->addWidget(CBStatoChiu, 1, 0);
    auto *owner = new QHBoxLayout;
    owner->addWidget(new QLabel(QStringLiteral("Intestatario"), criteria));
    EdInteCantiere = readOnlyBox(criteria, "EdInteCantiere", 90);
    EdInteCantiere2 = named(new QLineEdit(criteria), "EdInteCantiere2");
    ui::makeShownOnly(EdInteCantiere2);
    BInteCantiere2 = named(new QToolButton(criteria), "BInteCantiere2");
    BInteCantiere2->setText(QStringLiteral("..."));
    BTuttiInteCantieri = named(new QToolButton(criteria), "BTuttiInteCantieri");
    BTuttiInteCantieri->setText(QStringLiteral("X"));
    BTuttiInteCantieri->setToolTip(QStringLiteral("Tutti gli intestatari"));
    owner->addWidget(EdInteCantiere);
    owner->addWidget(EdInteCantiere2, 1);
    owner->addWidget(BInteCantiere2);
    owner->addWidget(BTuttiInteCantieri);
    grid->addLayout(owner, 0, 1);
    connect(BInteCantiere2, &QToolButton::clicked, this, &TWNewCantieri::InteCantiereClick);
    connect(BTuttiInteCantieri, &QToolButton::clicked, this, &TWNewCantieri::TuttiInteCantieriClick);

    // Builds one month filter row: a check box enables the month and year, which show a grey
    // background while off. Each row starts off.
    const auto monthRow = [&](QCheckBox *&check, QComboBox *&month, QSpinBox *&year, const char *checkName,
                              const char *monthName, const char *yearName, const QString &second) {
        check = named(new QCheckBox(criteria), checkName);
        auto *row = new QHBoxLayout;
        row->addWidget(check);
        row->addWidget(new QLabel(QStringLiteral("Visualizza soltanto i cantieri con\n") + second, criteria));
        month = named(new QComboBox(criteria), monthName);
        month->addItems(Months);
        year = named(new ::ui::IntegerBox(criteria, m_commands.host().ui()), yearName);
        // The year box takes values from 1900 to 2999.
        year->setRange(1900, 2999);
        row->addWidget(month);
        row->addWidget(year);
        row->addStretch();
        const auto enable = [month, year](bool on) {
            month->setEnabled(on);
            year->setEnabled(on);
            const QString colour = on ? QStringLiteral("white") : QStringLiteral("palette(button)");
            month->setStyleSheet(QStringLiteral("QComboBox { background: %1; }").arg(colour));
            year->setStyleSheet(QStringLiteral("QSpinBox { background: %1; }").arg(colour));
        };
        connect(check, &QCheckBox::toggled, this, enable);
        enable(false);
        return row;
    };
    grid->addLayout(monthRow(CBAttivaMese, CBMese, RXSpinAnno, "CBAttivaMese", "CBMese", "RXSpinAnno",
                             QStringLiteral("data ultimo intervento nel mese di")),
                    1, 1);
    grid->addLayout(monthRow(CBAttivaMese2, CBMese2, RxSpinAnno2, "CBAttivaMese2", "CBMese2", "RxSpinAnno2",
                             QStringLiteral("almeno un intervento nel mese di")),
                    2, 1);
    auto *order = named(new QGroupBox(QStringLiteral("Ordina per"), criteria), "OrdinamentoCantieri");
    auto *orderLayout = new QVBoxLayout(order);
    OrdCliData = named(new QRadioButton(QStringLiteral("Cli/Data"), order), "OrdCliData");
    OrdProgrData = named(new QRadioButton(QStringLiteral("Progr./Data"), order), "OrdProgrData");
    OrdCodice = named(new QRadioButton(QStringLiteral("Codice"), order), "OrdCodice");
    // Each order button reopens the sites under its index and keeps the current site.
    for (QRadioButton *r : {OrdCliData, OrdProgrData, OrdCodice}) {
        orderLayout->addWidget(r);
        connect(r, &QRadioButton::clicked, this, &TWNewCantieri::OrdinamentoCantieriClick);
    }
    grid->addWidget(order, 0, 2, 3, 1);
    AggiornaCantieri = named(new QPushButton(QStringLiteral("(F9)"), criteria), "AggiornaCantieri");
    AggiornaCantieri->setShortcut(QKeySequence(Qt::Key_F9));
    AggiornaCantieri->setAutoDefault(false);
    grid->addWidget(AggiornaCantieri, 0, 3, 3, 1);
    connect(AggiornaCantieri, &QPushButton::clicked, this, &TWNewCantieri::AggiornaCantieriClick);
    layout->addWidget(criteria);

    auto *body = new QHBoxLayout;
    DBCtrlGrid1 = named(new QListView(page), "DBCtrlGrid1");
    // The model shows the sites through DCantiere with PanelFields as its columns, which is what
    // the delegate relies on.
    SitesModel = new ui::DatasetModel(DBCtrlGrid1);
    SitesModel->setDataSource(DCantiere);
    SitesModel->setColumns(PanelFields);
    SitesModel->setReadOnly(true);
    DBCtrlGrid1->setModel(SitesModel);
    DBCtrlGrid1->setItemDelegate(new SitePanelDelegate(DBCtrlGrid1));
    DBCtrlGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBCtrlGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBCtrlGrid1->setUniformItemSizes(true);
    DBCtrlGrid1->setMinimumWidth(440);
    DBCtrlGrid1->setMinimumHeight(3 * SitePanelDelegate::Height + 8);
    SitesModel->followSelection(DBCtrlGrid1->selectionModel());
    body->addWidget(DBCtrlGrid1, 1);

    // The current site's card.
    auto *card = named(new QGroupBox(QStringLiteral("Cantiere"), page), "SiteCard");
    auto *form = new QGridLayout(card);
    platform::IUserInteraction *interaction = m_commands.host().ui();
    // Binds an edit to a field of the current site through DCantiere, with refusals reported
    // through the host's interaction.
    auto edit = [&](ui::DBEdit *e, const char *name, const char *field) {
        e->setObjectName(QLatin1String(name));
        e->setDataSource(DCantiere);
        e->setDataField(QLatin1String(field));
        e->setUserInteraction(interaction);
        return e;
    };
    auto upper = [&](const char *name, const char *field) { return edit(new ui::DBUpperEdit(card), name, field); };
    auto label = [&](const QString &text, int row, int column) { form->addWidget(new QLabel(text, card), row, column); };
    EdNumero = edit(new ui::DBEdit(card), "EdNumero", "NUMERO");
    EdNumero->keepReadOnly();
    EdDataApe = static_cast<ui::DBDateEdit *>(edit(new ui::DBDateEdit(card), "EdDataApe", "DATAAPE"));
    EdDataChiu = static_cast<ui::DBDateEdit *>(edit(new ui::DBDateEdit(card), "EdDataChiu", "DATACHIU"));
    EdCodice = upper("EdCodice", "CCOMMESSA");
    EdDescrizione = upper("EdDescrizione", "DCOMMESSA");
    EdDestDoc = upper("EdDestDoc", "FILIDESTDOC");
    EdDestMerce = upper("EdDestMerce", "FILIDESTMERCE");
    EdRagSoc1 = upper("EdRagSoc1", "RAGSOC1");
    EdCap1 = upper("EdCap1", "CAP1");
    EdCitta1 = upper("EdCitta1", "CITTA1");
    EdCitta1->keepReadOnly();
    EdProv1 = upper("EdProv1", "PROV1");
    EdRagSoc2 = upper("EdRagSoc2", "RAGSOC2");
    EdCap2 = upper("EdCap2", "CAP2");
    EdCitta2 = upper("EdCitta2", "CITTA2");
    EdProv2 = upper("EdProv2", "PROV2");
    BDestDoc = named(new QToolButton(card), "BDestDoc");
    BDestDoc->setText(QStringLiteral("..."));
    BDestMerce = named(new QToolButton(card), "BDestMerce");
    BDestMerce->setText(QStringLiteral("..."));
    connect(BDestDoc, &QToolButton::clicked, this, &TWNewCantieri::DestDocClick);
    connect(BDestMerce, &QToolButton::clicked, this, &TWNewCantieri::DestMerceClick);
    MemoNote = named(new ui::DBMemo(card), "MemoNote");
    MemoNote->setDataSource(DCantiere);
    MemoNote->setDataField(QStringLiteral("NOTE"));
    MemoNote->setUserInteraction(interaction);
    CBStato = named(new QCheckBox(QStringLiteral("Chiuso"), card), "CBStato");
    // Outside editing, a click is undone at once, because showStato resets the box from STATO.
    // While editing it writes "C" or "A", and showStato then opens or locks the closing date.
    connect(CBStato, &QCheckBox::clicked, this, [this](bool checked) {
        engine::Table &sites = *dati().TCantieri;
        if (!sites.isEditing()) {
            showStato();
            return;
        }
        sites.fieldByName(QStringLiteral("STATO")).setValue(checked ? QStringLiteral("C") : QStringLiteral("A"));
        showStato();
    });

    label(QStringLiteral("PROGR."), 0, 0);
    form->addWidget(EdNumero, 0, 1);
    label(QStringLiteral("DATA APERTURA"), 0, 2);
    form->addWidget(EdDataApe, 0, 3);
    label(QStringLiteral("CODICE"), 1, 0);
    form->addWidget(EdCodice, 1, 1);
    form->addWidget(CBStato, 1, 2);
    form->addWidget(EdDataChiu, 1, 3);
    label(QStringLiteral("DESCRIZIONE"), 2, 0);
    form->addWidget(EdDescrizione, 2, 1, 1, 3);
    // An address block on two rows: the customer code with its picker and the
    // name, then postcode, town and province.
    const auto addressRows = [&](int row, const QString &title, ui::DBEdit *code, QToolButton *pick,
                                 ui::DBEdit *name, ui::DBEdit *postcode, ui::DBEdit *town, ui::DBEdit *province) {
        auto *caption = new QLabel(title, card);
        caption->setBuddy(code); // the name a refusal gives the code
        form->addWidget(caption, row, 0);
        auto *customer = new QHBoxLayout;
        customer->addWidget(code);
        customer->addWidget(pick);
        form->addLayout(customer, row, 1);
        form->addWidget(name, row, 2, 1, 2);
        auto *place = new QHBoxLayout;
        place->addWidget(postcode);
        place->addWidget(town, 1);
        place->addWidget(province);
        form->addLayout(place, row + 1, 1, 1, 3);
    };
    addressRows(3, QStringLiteral("COMMITTENTE"), EdDestDoc, BDestDoc, EdRagSoc1, EdCap1, EdCitta1, EdProv1);
    addressRows(5, QStringLiteral("LUOGO LAV."), EdDestMerce, BDestMerce, EdRagSoc2, EdCap2, EdCitta2, EdProv2);
    // A customer code typed fills what choosing it in the list fills.
    for (const bool addressee : {true, false})
        (addressee ? EdDestDoc : EdDestMerce)
            ->takeCodesWith(customerLookup().caption,
                            [this, addressee](const QString &code) { return takeTypedCustomer(addressee, code); });
    label(QStringLiteral("NOTE"), 7, 0);
    form->addWidget(MemoNote, 7, 1, 1, 3);
    // The postcode and province boxes are kept narrow.
    for (QLineEdit *e : {static_cast<QLineEdit *>(EdCap1), static_cast<QLineEdit *>(EdCap2),
                         static_cast<QLineEdit *>(EdProv1), static_cast<QLineEdit *>(EdProv2)})
        e->setMaximumWidth(70);
    body->addWidget(card, 1);
    layout->addLayout(body, 1);
    return page;
}

QWidget *TWNewCantieri::buildReportPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *criteria = new QGroupBox(QStringLiteral("CRITERI PER LA RICERCA/VISUALIZZAZIONE:"), page);
    auto *grid = new QGridLayout(criteria);
    // The report page's shared controls, named with the "_VER" suffix and bound to the report
    // members.
    QGroupBox *order = buildListControls(
        this, page, criteria, m_commands.host().ui(),
        {"_VER", "AggiornaVerbali", "DBGridVerbali", &TWNewCantieri::AggiornaVerbaliClick,
         &TWNewCantieri::OrdinamentoVerbaliClick, DataDal_VER, DataAl_VER, OrdData_VER, OrdNumero_VER,
         EdNumCantiere_VER, EdRagSoc_VER, AggiornaVerbali, DBGridVerbali});
    grid->addWidget(new QLabel(QStringLiteral("Data intervento"), criteria), 0, 0);
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("dal"), criteria));
    dates->addWidget(DataDal_VER);
    dates->addWidget(new QLabel(QStringLiteral("al"), criteria));
    dates->addWidget(DataAl_VER);
    grid->addLayout(dates, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Numerazione (include)"), criteria), 1, 0);
    Numero_VER = named(new QLineEdit(criteria), "Numero_VER");
    grid->addWidget(Numero_VER, 1, 1);
    auto *invoices = new QGroupBox(QStringLiteral("Fatture"), criteria);
    auto *inv = new QVBoxLayout(invoices);
    CBFatturati = named(new QCheckBox(QStringLiteral("Fatturati"), invoices), "CBFatturati");
    CBDaFatturare = named(new QCheckBox(QStringLiteral("Da fatturare"), invoices), "CBDaFatturare");
    inv->addWidget(CBFatturati);
    inv->addWidget(CBDaFatturare);
    auto *notes = new QGroupBox(QStringLiteral("Ddt"), criteria);
    auto *ddt = new QVBoxLayout(notes);
    CBEmessi = named(new QCheckBox(QStringLiteral("Emessi"), notes), "CBEmessi");
    CBDaEmettere = named(new QCheckBox(QStringLiteral("Da emettere"), notes), "CBDaEmettere");
    ddt->addWidget(CBEmessi);
    ddt->addWidget(CBDaEmettere);
    grid->addWidget(invoices, 0, 2, 2, 1);
    grid->addWidget(notes, 0, 3, 2, 1);
    grid->addWidget(order, 0, 4, 2, 1);
    // The number and the flags come between the dates and the order, as they stand.
    QWidget *chain[] = {DataAl_VER, Numero_VER, CBFatturati, CBDaFatturare, CBEmessi, CBDaEmettere, OrdData_VER};
    for (size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    // The site's boxes on a row of their own under the dates, where a long
    // name has room without widening the window.
    auto *site = new QHBoxLayout;
    site->addWidget(EdNumCantiere_VER);
    site->addWidget(EdRagSoc_VER);
    site->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Cantiere"), criteria), 2, 0);
    grid->addLayout(site, 2, 1, 1, 4);
    grid->addWidget(AggiornaVerbali, 0, 5, 3, 1);
    grid->setColumnStretch(6, 1);
    layout->addWidget(criteria);
    layout->addWidget(DBGridVerbali, 1);
    // The menu items mark the selected reports through SetFlag, setting BOLLATO or FATTURATO on or
    // off.
    PopupVerbali = named(new QMenu(DBGridVerbali), "PopupVerbali");
    DaBollettare1 = named(PopupVerbali->addAction(QStringLiteral("Imposta come ancora da bollettare")), "DaBollettare1");
    DaFatturare1 = named(PopupVerbali->addAction(QStringLiteral("Imposta come ancora da fatturare")), "DaFatturare1");
    Bollettato1 = named(PopupVerbali->addAction(QStringLiteral("Imposta come già bollettato")), "Bollettato1");
    Fatturato1 = named(PopupVerbali->addAction(QStringLiteral("Imposta come già fatturato")), "Fatturato1");
    connect(DaBollettare1, &QAction::triggered, this, [this] { SetFlag(QStringLiteral("BOLLATO"), false); });
    connect(DaFatturare1, &QAction::triggered, this, [this] { SetFlag(QStringLiteral("FATTURATO"), false); });
    connect(Bollettato1, &QAction::triggered, this, [this] { SetFlag(QStringLiteral("BOLLATO"), true); });
    connect(Fatturato1, &QAction::triggered, this, [this] { SetFlag(QStringLiteral("FATTURATO"), true); });
    DBGridVerbali->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridVerbali, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupVerbali->popup(DBGridVerbali->viewport()->mapToGlobal(at)); });

    auto *bottom = new QHBoxLayout;
    BEsportaDDT = named(new QPushButton(QStringLiteral("ESPORTA IN DDT"), page), "BEsportaDDT");
    BEsportaFattura = named(new QPushButton(QStringLiteral("ESPORTA IN FATTURA"), page), "BEsportaFattura");
    connect(BEsportaDDT, &QPushButton::clicked, this, &TWNewCantieri::EsportaDDTClick);
    connect(BEsportaFattura, &QPushButton::clicked, this, &TWNewCantieri::EsportaFatturaClick);
    bottom->addWidget(BEsportaDDT);
    bottom->addWidget(BEsportaFattura);
    bottom->addStretch();
    auto *prints = named(new QGroupBox(QStringLiteral("Stampa verbali"), page), "GBStampaVerbali");
    // Two rows, so that the page is no wider than the window's other pages.
    auto *pl = new QGridLayout(prints);
    RBPrezzi = named(new QRadioButton(QStringLiteral("Prezzi"), prints), "RBPrezzi");
    RBCosti = named(new QRadioButton(QStringLiteral("Costi"), prints), "RBCosti");
    RBPrezzi->setChecked(true);
    CBIncludiRif = named(new QCheckBox(QStringLiteral("Includi riferimenti ai verbali"), prints), "CBIncludiRif");
    CBMostraCodici = named(new QCheckBox(QStringLiteral("Mostra codici degli articoli"), prints), "CBMostraCodici");
    CBIncludiRif->setChecked(true);
    CBMostraCodici->setChecked(true);
    BDettagliata = named(new QPushButton(QStringLiteral("Dettagliata"), prints), "BDettagliata");
    BAccorpa = named(new QPushButton(QStringLiteral("Accorpa"), prints), "BAccorpa");
    pl->addWidget(RBPrezzi, 0, 0);
    pl->addWidget(RBCosti, 1, 0);
    pl->addWidget(CBIncludiRif, 0, 1);
    pl->addWidget(CBMostraCodici, 1, 1);
    pl->addWidget(BDettagliata, 0, 2);
    pl->addWidget(BAccorpa, 1, 2);
    // The printout runs only when a printout callable is set; FormShow also disables the button
    // when it is not.
    connect(BDettagliata, &QPushButton::clicked, this, [this] {
        if (printDetailed)
            printDetailed(*this);
    });
    connect(BAccorpa, &QPushButton::clicked, this, [this] {
        if (printMerged)
            printMerged(*this);
    });
    bottom->addWidget(prints);
    layout->addLayout(bottom);
    return page;
}

QWidget *TWNewCantieri::buildDocumentPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *criteria = new QGroupBox(QStringLiteral("CRITERI PER LA RICERCA/VISUALIZZAZIONE:"), page);
    auto *grid = new QGridLayout(criteria);
    // The same shared controls with the "_DOC" suffix. This page has no number box, flag boxes,
    // exports or printouts.
    QGroupBox *order = buildListControls(
        this, page, criteria, m_commands.host().ui(),
        {"_DOC", "AggiornaDocumenti", "DBGridDocumenti", &TWNewCantieri::AggiornaDocumentiClick,
         &TWNewCantieri::OrdinamentoDocumentiClick, DataDal_DOC, DataAl_DOC, OrdData_DOC, OrdNumero_DOC,
         EdNumCantiere_DOC, EdRagSoc_DOC, AggiornaDocumenti, DBGridDocumenti});
    auto *dates = new QHBoxLayout;
    dates->addWidget(DataDal_DOC);
    dates->addWidget(new QLabel(QStringLiteral("al"), criteria));
    dates->addWidget(DataAl_DOC);
    dates->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Data intervento dal"), criteria), 0, 0);
    grid->addLayout(dates, 0, 1);
    // The site's boxes under the dates, where a long name has room.
    auto *site = new QHBoxLayout;
    site->addWidget(EdNumCantiere_DOC);
    site->addWidget(EdRagSoc_DOC);
    site->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Cantiere"), criteria), 1, 0);
    grid->addLayout(site, 1, 1);
    grid->addWidget(order, 0, 2, 2, 1);
    grid->addWidget(AggiornaDocumenti, 0, 3, 2, 1);
    grid->setColumnStretch(4, 1);
    layout->addWidget(criteria);
    layout->addWidget(DBGridDocumenti, 1);
    return page;
}

QWidget *TWNewCantieri::buildSearchPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    EdNumCantiere_RIC = readOnlyBox(page, "EdNumCantiere_RIC", 70);
    EdRagSoc_RIC = readOnlyBox(page, "EdRagSoc_RIC", 300);
    CBSoloCantiere = named(new QCheckBox(QStringLiteral("Estrai soltanto le righe del cantiere"), page), "CBSoloCantiere");
    // The site boxes are usable only while the search is restricted to one site.
    connect(CBSoloCantiere, &QCheckBox::toggled, this, [this](bool on) {
        EdNumCantiere_RIC->setEnabled(on);
        EdRagSoc_RIC->setEnabled(on);
    });
    grid->addWidget(CBSoloCantiere, 0, 0);
    grid->addWidget(EdNumCantiere_RIC, 0, 1);
    grid->addWidget(EdRagSoc_RIC, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Articolo/manodopera specifica"), page), 1, 0);
    EdArticolo = named(new QLineEdit(page), "EdArticolo");
    BArticolo = named(new QToolButton(page), "BArticolo");
    BArticolo->setText(QStringLiteral("..."));
    BTuttiArticoli = named(new QToolButton(page), "BTuttiArticoli");
    BTuttiArticoli->setText(QStringLiteral("X"));
    connect(BTuttiArticoli, &QToolButton::clicked, EdArticolo, &QLineEdit::clear);
    connect(BArticolo, &QToolButton::clicked, this, &TWNewCantieri::ArticoloClick);
    auto *article = new QHBoxLayout;
    article->addWidget(EdArticolo, 1);
    article->addWidget(BArticolo);
    article->addWidget(BTuttiArticoli);
    grid->addLayout(article, 1, 1, 1, 2);
    CBCercaCategoria = named(new QCheckBox(QStringLiteral("Cerca soltanto per"), page), "CBCercaCategoria");
    CBCategoria = named(new QComboBox(page), "CBCategoria");
    CBCategoria->addItem(QStringLiteral("Tutte"));
    CBCategoria->setEnabled(false);
    // Entering the list reads the categories again.
    CBCategoria->installEventFilter(this);
    // Category search and article search exclude each other: turning the category on disables the
    // article controls and clears the article, matching the search statement, which ignores the
    // article in category mode.
    connect(CBCercaCategoria, &QCheckBox::toggled, this, [this](bool on) {
        CBCategoria->setEnabled(on);
        EdArticolo->setEnabled(!on);
        BArticolo->setEnabled(!on);
        BTuttiArticoli->setEnabled(!on);
        if (on)
            EdArticolo->clear();
    });
    grid->addWidget(CBCercaCategoria, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Categoria"), page), 2, 1);
    grid->addWidget(CBCategoria, 2, 2);
    StatDal = dateBox(page, "StatDal");
    StatAL = dateBox(page, "StatAL");
    auto *dates = new QHBoxLayout;
    dates->addWidget(StatDal);
    dates->addWidget(new QLabel(QStringLiteral("al"), page));
    dates->addWidget(StatAL);
    dates->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Interventi dal"), page), 3, 0);
    grid->addLayout(dates, 3, 1, 1, 2);
    auto *order = new QGroupBox(QStringLiteral("Ordina/Totalizza per  "), page);
    auto *ord = new QVBoxLayout(order);
    OrdCantiere_RIC = named(new QRadioButton(QStringLiteral("Cantiere + Intervento"), order), "OrdCantiere_RIC");
    OrdData_RIC = named(new QRadioButton(QStringLiteral("Data Intervento"), order), "OrdData_RIC");
    OrdArticolo_RIC = named(new QRadioButton(QStringLiteral("Articolo + Intervento"), order), "OrdArticolo_RIC");
    for (QRadioButton *r : {OrdCantiere_RIC, OrdData_RIC, OrdArticolo_RIC})
        ord->addWidget(r);
    grid->addWidget(order, 0, 3, 4, 1);
    BEseguiRicerca = named(new QPushButton(QStringLiteral("Esegui ricerca"), page), "BEseguiRicerca");
    // The search runs only when a search callable is set.
    connect(BEseguiRicerca, &QPushButton::clicked, this, [this] {
        if (runSearch)
            runSearch(*this);
    });
    grid->addWidget(BEseguiRicerca, 0, 4, 4, 1);
    layout->addLayout(grid);
    layout->addStretch();
    return page;
}

// ---- showing and the site list -------------------------------------------------

void TWNewCantieri::FormShow()
{
    // The sites table's index and open state are recorded before anything changes them, so that
    // done can put them back.
    core::TDati &d = dati();
    engine::Table &sites = *d.TCantieri;
    m_savedIndex = sites.indexName();
    m_wasOpen = sites.isActive();
    PageControl1->setCurrentIndex(0);
    // Defaults.
    EdInteCantiere->clear();
    EdInteCantiere2->clear();
    CBStatoApe->setChecked(true);
    CBStatoChiu->setChecked(false);
    OrdCliData->setChecked(true);
    const QDate today = platform::clock().today();
    CBAttivaMese->setChecked(false);
    CBAttivaMese2->setChecked(false);
    CBMese->setCurrentIndex(today.month() - 1);
    CBMese2->setCurrentIndex(today.month() - 1);
    RXSpinAnno->setValue(today.year());
    RxSpinAnno2->setValue(today.year());
    for (QDateEdit *from : {DataDal_VER, DataDal_DOC})
        from->setDate(QDate(today.year(), 1, 1));
    for (QDateEdit *to : {DataAl_VER, DataAl_DOC})
        to->setDate(QDate(today.year(), 12, 31));
    Numero_VER->clear();
    for (QCheckBox *c : {CBFatturati, CBDaFatturare, CBEmessi, CBDaEmettere})
        c->setChecked(true);
    OrdData_VER->setChecked(true);
    OrdData_DOC->setChecked(true);
    // The printout and search buttons are usable only when their callables are set.
    BDettagliata->setEnabled(bool(printDetailed));
    BAccorpa->setEnabled(bool(printMerged));
    BEseguiRicerca->setEnabled(bool(runSearch));
    // Loads the site list with the defaults above.
    AggiornaCantieriClick();
    updateButtons();
}

// The filter is applied after the index is set and before the table opens. Any error leaves the
// table closed, so the list shows no site.
void TWNewCantieri::reopenSites(const QString &index)
{
    engine::Table &sites = *dati().TCantieri;
    try {
        if (sites.isActive())
            sites.close();
        sites.setIndexName(index);
        ApplySiteFilter(dati());
        sites.open();
    } catch (const std::exception &) {
        // The list stays empty.
    }
}

// Customer and date is the order when neither of the other two buttons is checked.
static SiteOrder currentOrder(const TWNewCantieri &w)
{
    if (w.OrdProgrData->isChecked())
        return SiteOrder::NumberDate;
    if (w.OrdCodice->isChecked())
        return SiteOrder::Code;
    return SiteOrder::CustomerDate;
}

// Ignored while a site is being changed, so that reopening the table cannot drop the change.
void TWNewCantieri::AggiornaCantieriClick()
{
    if (isEditing())
        return;
    SiteFilter f;
    f.open = CBStatoApe->isChecked();
    f.closed = CBStatoChiu->isChecked();
    f.customer = EdInteCantiere->text();
    // The month filters are set only when checked. March with 2024 gives month 2 and year 2024,
    // since the combo counts from 0.
    if (CBAttivaMese->isChecked()) {
        f.month = CBMese->currentIndex();
        f.year = RXSpinAnno->value();
    }
    if (CBAttivaMese2->isChecked()) {
        f.month2 = CBMese2->currentIndex();
        f.year2 = RxSpinAnno2->value();
    }
    WriteSiteFilter(dati(), f);
    reopenSites(SiteOrderIndex(currentOrder(*this)));
    SitesModel->reload();
    // The first site becomes current after a refresh.
    if (SitesModel->rowCount() > 0)
        DBCtrlGrid1->setCurrentIndex(SitesModel->index(0, 0));
    showStato();
}

// Reopening under another index loses the cursor, so the current NUMERO is kept and located again.
void TWNewCantieri::OrdinamentoCantieriClick()
{
    if (isEditing())
        return;
    engine::Table &sites = *dati().TCantieri;
    QVariant numero;
    if (sites.isActive() && !sites.isEmpty())
        numero = sites.fieldByName(QStringLiteral("NUMERO")).value();
    reopenSites(SiteOrderIndex(currentOrder(*this)));
    // The same site stays current.
    if (numero.isValid() && sites.isActive())
        sites.locate(QStringLiteral("NUMERO"), {numero});
    SitesModel->reload();
    if (SitesModel->currentRow() >= 0)
        DBCtrlGrid1->setCurrentIndex(SitesModel->index(SitesModel->currentRow(), 0));
}

// Editing means the shared sites table is in insert or edit state.
bool TWNewCantieri::isEditing() const
{
    return dati().TCantieri->isEditing();
}

// While editing, only save and cancel show. The other tabs, the site list, the refresh and the
// order buttons are disabled, so the table's cursor cannot move away from the record being
// changed.
void TWNewCantieri::updateButtons()
{
    const bool editing = isEditing();
    for (QPushButton *b : {BConferma, BAnnulla}) {
        b->setVisible(editing);
        b->setEnabled(editing);
    }
    for (QAction *a : {Salva1, Annulla1})
        a->setEnabled(editing);
    for (QPushButton *b : {BVaria, BInserisci, BCancella}) {
        b->setVisible(!editing);
        b->setEnabled(!editing);
    }
    for (QAction *a : {Modifica1, Inserimento1, Cancellazione1})
        a->setEnabled(!editing);
    // While a site is being changed the pages stay as they are and the list
    // cannot move to another site.
    for (int i = 1; i < PageControl1->count(); ++i)
        PageControl1->setTabEnabled(i, !editing);
    DBCtrlGrid1->setEnabled(!editing);
    for (QWidget *w : std::initializer_list<QWidget *>{AggiornaCantieri, OrdCliData, OrdProgrData, OrdCodice})
        w->setEnabled(!editing);
    showStato();
}

// A record counts when the table is open and either in editing or not empty; a new record in an
// empty table is in editing.
void TWNewCantieri::showStato()
{
    engine::Table &sites = *dati().TCantieri;
    const bool has = sites.isActive() && (sites.isEditing() || !sites.isEmpty());
    const bool closed = has && sites.fieldByName(QStringLiteral("STATO")).asString() == QLatin1String("C");
    CBStato->setChecked(closed);
    CBStato->setEnabled(sites.isEditing());
    // The closing date is written only on a closed site.
    EdDataChiu->setReadOnly(!closed);
    EdDataChiu->setStyleSheet(closed ? QStringLiteral("QLineEdit { background: red; color: white; }") : QString());
    const bool editing = sites.isEditing();
    BDestDoc->setEnabled(editing);
    BDestMerce->setEnabled(editing);
}

// ---- editing --------------------------------------------------------------------

void TWNewCantieri::reportFailure(const QString &text)
{
    if (platform::IUserInteraction *ui = m_commands.host().ui())
        ui->showWarning(text);
}

// Works only on the site tab, with no change in progress and the table open. An aborted append
// ends quietly; any other error shows the generic message.
void TWNewCantieri::InserisciClick()
{
    if (PageControl1->currentIndex() != 0 || isEditing())
        return;
    engine::Table &sites = *dati().TCantieri;
    if (!sites.isActive())
        return;
    try {
        sites.append();
    } catch (const engine::AbortException &) {
        return;
    } catch (const std::exception &) {
        reportFailure(GeneralError);
        updateButtons();
        return;
    }
    updateButtons();
    EdCodice->setFocus();
}

void TWNewCantieri::VariaClick()
{
    if (PageControl1->currentIndex() != 0 || isEditing())
        return;
    engine::Table &sites = *dati().TCantieri;
    // A site whose NUMERO is 0 is not put into editing.
    if (!sites.isActive() || sites.isEmpty() || sites.fieldByName(QStringLiteral("NUMERO")).asInteger() == 0)
        return;
    try {
        sites.edit();
    } catch (const engine::AbortException &) {
        return;
    } catch (const std::exception &) {
        reportFailure(GeneralError);
        updateButtons();
        return;
    }
    updateButtons();
    EdCodice->setFocus();
}

void TWNewCantieri::ConfermaClick()
{
    if (!isEditing())
        return;
    engine::Table &sites = *dati().TCantieri;
    // Text still in the focused edit is taken first; a refused one keeps the
    // site in its change, with the keyboard in that field.
    if (QWidget *focus = focusWidget()) {
        if (ui::TypedInput *input = ui::TypedInput::of(focus)) {
            if (!input->takeTyped()) {
                ui::keyboardBackAfterRefusal(focus, Qt::OtherFocusReason);
                return;
            }
        } else {
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(focus, &out);
        }
    }
    try {
        // An abort, a refusal such as a site without a code, ends with the post message and leaves
        // the site in its change.
        PostSite(dati(), m_commands.host().ui());
    } catch (const engine::AbortException &) {
        // The data module said why (a site without code).
        reportFailure(PostError);
        return;
    } catch (const std::exception &) {
        reportFailure(PostError);
        return;
    }
    // The saved NUMERO is kept so the list can locate the site again after the model reloads.
    const QVariant numero = sites.fieldByName(QStringLiteral("NUMERO")).value();
    SitesModel->reload();
    sites.locate(QStringLiteral("NUMERO"), {numero});
    if (SitesModel->currentRow() >= 0)
        DBCtrlGrid1->setCurrentIndex(SitesModel->index(SitesModel->currentRow(), 0));
    updateButtons();
}

// Works from any tab; a cancel discards the change and the buttons follow.
void TWNewCantieri::AnnullaClick()
{
    engine::Table &sites = *dati().TCantieri;
    if (sites.isEditing())
        sites.cancel();
    updateButtons();
}

// Works only on the site tab and on a site with a number. The question warns that reports go with
// the site, and counts the other documents linked by code, which stay.
void TWNewCantieri::CancellaClick()
{
    if (PageControl1->currentIndex() != 0 || isEditing())
        return;
    core::TDati &d = dati();
    engine::Table &sites = *d.TCantieri;
    if (!sites.isActive() || sites.isEmpty() || sites.fieldByName(QStringLiteral("NUMERO")).asInteger() == 0)
        return;
    platform::IUserInteraction *ui = m_commands.host().ui();
    const QString code = sites.fieldByName(QStringLiteral("CCOMMESSA")).asString();
    QString question = QStringLiteral("Cancellare il cantiere e tutti i verbali di intervento ad esso collegati? ")
                     + QLatin1Char('\r') + QStringLiteral("ATTENZIONE!!! Questa operazione è irreversibile. ");
    // Documents other than reports stay, and keep the site's code.
    const int others = int(SiteOtherDocuments(d, code).size());
    if (others > 0)
        question += QLatin1Char('\r')
                  + QStringLiteral("Al cantiere sono collegati anche %1 altri documenti (DDT, fatture...), che non "
                                   "verranno cancellati.")
                        .arg(others);
    if (ui && !ui->askYesNo(question))
        return;
    // Ends in one of three outcomes: deleted, some reports left in place and the site kept, or
    // failed.
    const SiteDeletion outcome = DeleteSite(d, m_commands.host().store(), m_commands.host().session().NrInt(), ui);
    switch (outcome) {
    case SiteDeletion::Deleted:
        if (ui)
            ui->showMessage(QStringLiteral("Cancellazione del cantiere avvenuta correttamente!!!"));
        break;
    case SiteDeletion::ReportsLeft:
        reportFailure(QStringLiteral("ATTENZIONE!!! Non è stato possibile cancellare correttamente tutti i verbali "
                                     "collegati al cantiere.")
                      + QLatin1Char('\r') + QStringLiteral("Il cantiere NON può essere cancellato."));
        break;
    case SiteDeletion::Failed:
        reportFailure(QStringLiteral("ATTENZIONE!!! Cantiere NON cancellato correttamente."));
        break;
    }
    // The list is reopened under the current order. The row at the old position, or the first row,
    // becomes current.
    reopenSites(SiteOrderIndex(currentOrder(*this)));
    SitesModel->reload();
    if (SitesModel->rowCount() > 0)
        DBCtrlGrid1->setCurrentIndex(SitesModel->index(std::max(0, SitesModel->currentRow()), 0));
    updateButtons();
}

// ---- customer pickers --------------------------------------------------------------

shell::Lookup TWNewCantieri::customerLookup() const
{
    shell::Lookup l;
    l.caption = QStringLiteral("Lista clienti/fornitori");
    l.table = m_commands.host().dati().Cli00;
    l.keyIndex = l.keyField = QStringLiteral("CODICE");
    l.secondIndex = l.secondField = QStringLiteral("RAGIONE");
    l.columns = {QStringLiteral("CODICE"), QStringLiteral("RAGIONE")};
    l.titles = {QStringLiteral("Codice cliente"), QStringLiteral("Ragione sociale")};
    l.results = {QStringLiteral("CODICE"), QStringLiteral("INDIRIZZO"), QStringLiteral("CAP"), QStringLiteral("CITTA"),
                 QStringLiteral("PROVINCIA"), QStringLiteral("PIVA"), QStringLiteral("CF"), QStringLiteral("RAGIONE")};
    return l;
}

// Works only while a site is being changed. The list starts on the site's current code, and the
// keyboard goes back to the code box afterwards.
void TWNewCantieri::pickCustomer(bool addressee)
{
    core::TDati &d = dati();
    engine::Table &sites = *d.TCantieri;
    if (!sites.isEditing())
        return;
    shell::Lookup l = customerLookup();
    l.keyValue = sites.fieldByName(addressee ? QStringLiteral("FILIDESTDOC") : QStringLiteral("FILIDESTMERCE")).value();
    catalog::CatalogHost &host = *m_catalog;
    l.card = [&host](QWidget *parent) { return new catalog::TFDClienti(host, parent); };
    const auto v = shell::RunLookup(l, m_commands.host().ui(), this, m_commands.host().runModal, &d);
    if (!v)
        return;
    ui::runUserAction(m_commands.host().ui(), [&] { takeCustomer(addressee, *v); });
    (addressee ? EdDestDoc : EdDestMerce)->setFocus();
}

// Choosing the addressee fills the suffix-1 fields and FILIDESTDOC, then the suffix-2 fields and
// FILIDESTMERCE as well, so a new addressee also resets the work place. Choosing the work place
// fills only suffix 2. RAGIONE, for example, goes to RAGSOC1 and RAGSOC2.
void TWNewCantieri::takeCustomer(bool addressee, const QVariantList &values)
{
    engine::Table &sites = *dati().TCantieri;
    const shell::Lookup l = customerLookup();
    const auto value = [&](const char *name) { return values.value(int(l.results.indexOf(QLatin1String(name)))); };
    const auto fill = [&](const QString &suffix, const char *codeField) {
        sites.fieldByName(QLatin1String(codeField)).setValue(value("CODICE"));
        const std::pair<const char *, const char *> map[] = {{"RAGSOC", "RAGIONE"}, {"INDIRIZZO", "INDIRIZZO"},
                                                             {"CAP", "CAP"},       {"CITTA", "CITTA"},
                                                             {"PROV", "PROVINCIA"}, {"PIVA", "PIVA"},
                                                             {"CFISC", "CF"}};
        for (const auto &[to, from] : map)
            sites.fieldByName(QLatin1String(to) + suffix).setValue(value(from));
    };
    // The work place starts equal to the addressee.
    if (addressee)
        fill(QStringLiteral("1"), "FILIDESTDOC");
    fill(QStringLiteral("2"), "FILIDESTMERCE");
}

// An empty code clears only its own code field. A code not found gives false, so the typed text is
// refused. A found code fills the same fields as choosing it in the list.
bool TWNewCantieri::takeTypedCustomer(bool addressee, const QString &code)
{
    engine::Table &sites = *dati().TCantieri;
    // No choice in the list empties the rest: an empty code empties itself alone.
    if (code.isEmpty()) {
        sites.fieldByName(addressee ? QStringLiteral("FILIDESTDOC") : QStringLiteral("FILIDESTMERCE")).clear();
        return true;
    }
    const std::optional<QVariantList> row = shell::LookupRow(customerLookup(), code);
    if (!row)
        return false;
    takeCustomer(addressee, *row);
    return true;
}

void TWNewCantieri::DestDocClick()
{
    pickCustomer(true);
}

void TWNewCantieri::DestMerceClick()
{
    pickCustomer(false);
}

// Picks the customer that the site list is filtered on. It only fills the two filter boxes with
// code and name; the filter applies at the next refresh.
void TWNewCantieri::InteCantiereClick()
{
    core::TDati &d = dati();
    engine::Table &sites = *d.TCantieri;
    shell::Lookup l;
    l.caption = QStringLiteral("Lista clienti/fornitori");
    l.table = d.Cli00;
    l.keyIndex = l.keyField = QStringLiteral("CODICE");
    if (sites.isActive() && !sites.isEmpty())
        l.keyValue = sites.fieldByName(QStringLiteral("FILIDESTDOC")).value();
    l.secondIndex = l.secondField = QStringLiteral("RAGIONE");
    l.columns = {QStringLiteral("CODICE"), QStringLiteral("RAGIONE")};
    l.titles = {QStringLiteral("Codice cliente"), QStringLiteral("Ragione sociale")};
    l.results = {QStringLiteral("CODICE"), QStringLiteral("RAGIONE")};
    catalog::CatalogHost &host = *m_catalog;
    l.card = [&host](QWidget *parent) { return new catalog::TFDClienti(host, parent); };
    const auto v = shell::RunLookup(l, m_commands.host().ui(), this, m_commands.host().runModal, &d);
    if (!v)
        return;
    EdInteCantiere->setText(v->value(0).toString());
    EdInteCantiere2->setText(v->value(1).toString());
}

// Clears the owner filter; every owner shows again at the next refresh.
void TWNewCantieri::TuttiInteCantieriClick()
{
    EdInteCantiere->clear();
    EdInteCantiere2->clear();
}

// ---- list order ------------------------------------------------------------------

void TWNewCantieri::orderList(engine::MemTable *list, ui::DBGrid *grid, bool byNumber)
{
    try {
        list->setIndexName(byNumber ? QStringLiteral("NUM_IDX") : QStringLiteral("DE_IDX"));
    } catch (const std::exception &) {
    }
    grid->datasetModel()->reload();
    if (auto *header = dynamic_cast<OrderedHeader *>(grid->horizontalHeader())) {
        header->ordered =
            grid->datasetModel()->columnOf(byNumber ? QStringLiteral("NUMDOC") : QStringLiteral("DATA"));
        header->viewport()->update();
    }
    grid->viewport()->update();
}

// ---- closing ------------------------------------------------------------------------

void TWNewCantieri::closeEvent(QCloseEvent *event)
{
    if (isEditing()) {
        // A site being changed is dropped, as "Annulla" does.
        dati().TCantieri->cancel();
    }
    QDialog::closeEvent(event);
}

// Cancels any change, clears the filter, and reopens the sites table under the index recorded by
// FormShow only if it was open then. m_closed stops the destructor from clearing the filter again.
void TWNewCantieri::done(int result)
{
    engine::Table &sites = *dati().TCantieri;
    if (sites.isEditing())
        sites.cancel();
    try {
        ClearSiteFilter(dati());
        if (sites.isActive())
            sites.close();
        sites.setIndexName(m_savedIndex);
        if (m_wasOpen)
            sites.open();
    } catch (const std::exception &) {
    }
    m_closed = true;
    // A Rejected result, from Esc or the close box, is reported as Accepted; other results pass
    // through unchanged.
    QDialog::done(result == QDialog::Rejected ? QDialog::Accepted : result);
}

} // namespace worksites
