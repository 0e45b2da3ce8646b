/*
 * Account pickers built on one dialog. Each subclass reads its rows once, when the dialog is first
 * shown, into a memory table of its own, and the grid shows them through a data source. Printable
 * keys typed in the grid are caught before the grid sees them and added to a buffer. The table
 * then moves to the nearest row, under the index of the current order. A one-second timer empties
 * the buffer once no key has come for a while. OK, a double click or Return copies the current row
 * into SelCSP and SelDescr.
 */
#include "accounting/TFSelConto.h"

#include "accounting/TDM.h"
#include "engine/MemTable.h"
#include "engine/SqlStatement.h"
#include "platform/Clock.h"
#include "platform/UserInteraction.h"
#include "ui/DatasetGrid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace accounting {

namespace {
// Numbers the memory tables so that each picker's table gets its own object name: SelConto1,
// SelConto2, and so on.
int g_pickerCount = 0;
}

TFSelConto::TFSelConto(TDM &dm, const QString &caption, const QString &title, const QString &keyPanel, QWidget *parent)
    : QDialog(parent), m_dm(dm)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    Title = new QLabel(title, this);
    Title->setObjectName(QStringLiteral("Title"));
    Title->setAutoFillBackground(true);
    Title->setStyleSheet(QStringLiteral("background: #808080; color: white; font-weight: bold; padding: 4px;"));
    layout->addWidget(Title);
    LConto = new QLabel(this);
    LConto->setObjectName(QStringLiteral("LConto"));
    LConto->setVisible(false);
    layout->addWidget(LConto);
    auto *panels = new QHBoxLayout;
    panels->setSpacing(0);
    PKey = new QPushButton(keyPanel, this);
    PKey->setObjectName(QStringLiteral("PKey"));
    PDescr = new QPushButton(QStringLiteral("Descrizione"), this);
    PDescr->setObjectName(QStringLiteral("PDescr"));
    for (QPushButton *p : {PKey, PDescr}) {
        p->setAutoDefault(false);
        p->setFocusPolicy(Qt::NoFocus);
    }
    PKey->setFixedWidth(150);
    panels->addWidget(PKey);
    panels->addWidget(PDescr, 1);
    layout->addLayout(panels);

    // The rows live in a memory table of their own, one per picker.
    Query = new engine::MemTable(dm.database(), this);
    Query->setObjectName(QStringLiteral("SelConto%1").arg(++g_pickerCount));
    Query->addFieldDef(QStringLiteral("CSP"), engine::FieldType::Char, 25);
    Query->addFieldDef(QStringLiteral("DESCR"), engine::FieldType::Char, 100);
    Query->addIndexDef({QStringLiteral("IDXCSP"), {QStringLiteral("CSP")}});
    engine::IndexDef byDescr{QStringLiteral("IDXDESCR"), {QStringLiteral("DESCR")}};
    // Typed text is upper-cased before it is sought, and this case-insensitive index lets it meet
    // descriptions in any case.
    byDescr.caseInsensitive = true;
    Query->addIndexDef(byDescr);
    Query->setIndexName(QStringLiteral("IDXCSP"));
    Query->open();
    m_source = std::make_unique<engine::DataSource>(Query);
    Grid = new ui::DBGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setReadOnly(true);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setDataSource(m_source.get());
    Grid->setColumns({QStringLiteral("CSP"), QStringLiteral("DESCR")}, {QStringLiteral("Partitario"), QStringLiteral("Conto")});
    Grid->setColumnWidth(0, 125);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->horizontalHeader()->setVisible(false);
    // Lets eventFilter see the grid's key presses before the grid handles them.
    Grid->installEventFilter(this);
    layout->addWidget(Grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BOk = new QPushButton(QStringLiteral("OK"), this);
    BOk->setObjectName(QStringLiteral("BOk"));
    BOk->setDefault(true);
    BCancel = new QPushButton(QStringLiteral("Annulla"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));
    BCancel->setAutoDefault(false);
    buttons->addWidget(BOk);
    buttons->addWidget(BCancel);
    layout->addLayout(buttons);
    resize(560, 420);

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TFSelConto::Timer1Timer);
    connect(PKey, &QPushButton::clicked, this, [this]() { setOrder(Order::Key); });
    connect(PDescr, &QPushButton::clicked, this, [this]() { setOrder(Order::Description); });
    connect(BOk, &QPushButton::clicked, this, &TFSelConto::accepted);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid, &QAbstractItemView::doubleClicked, this, &TFSelConto::accepted);
}

TFSelConto::~TFSelConto()
{
    // Members are destroyed before the dialog's children, so the grid would still point to the
    // data source after m_source is gone; it is detached here first.
    Grid->setDataSource(nullptr);
}

void TFSelConto::fill(const QList<QPair<QString, QString>> &rows)
{
    // The table's controls are held off while it is emptied and refilled, then the cursor is put
    // on the first row.
    Query->disableControls();
    Query->emptyTable();
    for (const auto &r : rows)
        Query->appendRecord({r.first, r.second});
    Query->first();
    Query->enableControls();
}

void TFSelConto::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Rows are read only on the first show, so showing the dialog again keeps the rows and the
    // position.
    if (m_started)
        return;
    m_started = true;
    m_buffer.clear();
    m_lastKey = platform::clock().now();
    try {
        loadRows();
    } catch (const BooksError &e) {
        if (m_dm.ui())
            m_dm.ui()->showWarning(e.text());
    }
    // Sets the index and paints the header panels; the timer that ages the typed buffer starts
    // only now.
    setOrder(startOrder());
    m_timer->start();
    Grid->setFocus();
}

void TFSelConto::setOrder(Order order)
{
    m_order = order;
    // The current row's key is taken before the index changes, and the same row is found again
    // under the new index, so switching order keeps the selection.
    const QString key = Query->isEmpty() ? QString() : Query->fieldByName(QStringLiteral("CSP")).asString();
    Query->setIndexName(order == Order::Key ? QStringLiteral("IDXCSP") : QStringLiteral("IDXDESCR"));
    if (!key.isEmpty())
        Query->locate(QStringLiteral("CSP"), {key});
    paintPanels();
}

void TFSelConto::paintPanels()
{
    auto paint = [](QPushButton *p, bool active) {
        // The active panel is drawn pressed, in bold navy; the other is drawn flat and plain.
        p->setFlat(!active);
        p->setDown(active);
        p->setStyleSheet(active ? QStringLiteral("color: navy; font-weight: bold; text-align: left;")
                                : QStringLiteral("color: black; font-weight: normal; text-align: left;"));
    };
    paint(PKey, m_order == Order::Key);
    paint(PDescr, m_order == Order::Description);
}

QString TFSelConto::currentKey() const
{
    // Trimmed, and empty when the table has no rows.
    return Query->isEmpty() ? QString() : Query->fieldByName(QStringLiteral("CSP")).asString().trimmed();
}

void TFSelConto::TypeAhead(QChar key)
{
    m_lastKey = platform::clock().now();
    m_buffer += key;
    // The key is still buffered on an empty table, but there is nothing to seek.
    if (Query->isEmpty())
        return;
    const QString text = m_buffer.toUpper();
    try {
        // In key order the subclass can widen the text. TFSelPart, for key 0101, seeks 0101-12
        // when 12 has been typed.
        Query->findNearest({m_order == Order::Key ? keySought(text) : text});
    } catch (const std::exception &) {
    }
}

void TFSelConto::Timer1Timer()
{
    // More than one whole second since the last key: a new search starts.
    if (m_lastKey.secsTo(platform::clock().now()) >= 2) {
        // Besides emptying the buffer, the time of the last key restarts from now.
        m_buffer.clear();
        m_lastKey = platform::clock().now();
    }
}

bool TFSelConto::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // A single printable character without Ctrl or Alt is consumed here, so the grid's own
        // keyboard search never runs. Arrows and other keys still reach the grid.
        if (text.size() == 1 && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            TypeAhead(text.at(0));
            return true;
        }
        // Return chooses the current row, as OK and a double click do.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            accepted();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFSelConto::accepted()
{
    // With no rows the dialog stays open and the outputs keep their values.
    if (Query->isEmpty())
        return;
    SelCSP = Query->fieldByName(QStringLiteral("CSP")).asString().trimmed();
    SelDescr = Query->fieldByName(QStringLiteral("DESCR")).asString().trimmed();
    accept();
}

// ---- TFSelPart -------------------------------------------------------------------------

TFSelPart::TFSelPart(TDM &dm, QWidget *parent)
    : TFSelConto(dm, QStringLiteral("Selezione del PARTITARIO"), QStringLiteral(" Selezionare PARTITARIO"),
                 QStringLiteral(" Partitario"), parent)
{
    setObjectName(QStringLiteral("FSelPart"));
}

void TFSelPart::loadRows()
{
    // On entry SelCSP holds the conto-sottoconto key, set by the caller before the picker is
    // shown. It becomes the prefix both of the query and of the keys sought by typing.
    m_key = SelCSP.trimmed();
    LConto->setText(QStringLiteral("CONTO : [") + m_key + QStringLiteral("] ") + SelDescr);
    LConto->setVisible(true);
    engine::SqlStatement st(QStringLiteral("Select CSP,DESCR from PDC "));
    // Only accounts whose key starts with this key and a dash, and whose PARTITARIO is filled, are
    // listed.
    st.line(QStringLiteral("WHERE CSP LIKE ")).value(QString(m_key + QStringLiteral("-%")));
    st.line(QStringLiteral("AND PARTITARIO <> '' AND PARTITARIO IS NOT NULL ORDER BY CSP"));
    QList<QPair<QString, QString>> rows;
    for (const Row &r : m_dm.books().select(st))
        rows.append({rowText(r, QStringLiteral("CSP")).trimmed(), rowText(r, QStringLiteral("DESCR")).trimmed()});
    fill(rows);
}

QString TFSelPart::keySought(const QString &buffer) const
{
    // Typed text is sought only among keys under the prefix: key 0101 and buffer 3 seek 0101-3.
    return m_key + QStringLiteral("-") + buffer;
}

// ---- balance-sheet and income-statement accounts --------------------------------------------

TFSelContoCEPP::TFSelContoCEPP(TDM &dm, const QString &cepp, QWidget *parent)
    : TFSelConto(dm,
                 cepp == QLatin1String("P") ? QStringLiteral("Selezione del CONTO PATRIMONIALE")
                                            : QStringLiteral("Selezione del CONTO ECONOMICO"),
                 cepp == QLatin1String("P") ? QStringLiteral(" Selezionare CONTO PATRIMONIALE")
                                            : QStringLiteral(" Selezionare CONTO ECONOMICO"),
                 cepp == QLatin1String("P") ? QStringLiteral(" Conto patrimoniale") : QStringLiteral(" Conto economico"),
                 parent),
      m_cepp(cepp)
{
    // Any value other than P gets the income-statement names.
    setObjectName(cepp == QLatin1String("P") ? QStringLiteral("FSelContoPatrimoniale") : QStringLiteral("FSelContoEconomico"));
}

void TFSelContoCEPP::loadRows()
{
    // A is the conto-level row (no sottoconto) carrying the CEPP value; B is every row of the same
    // conto, that row included. Each conto of the chosen kind therefore lists all its accounts.
    engine::SqlStatement st(QStringLiteral("select B.CSP,B.DESCR from PDC A, PDC B "));
    st.line(QStringLiteral("WHERE A.CEPP = ")).value(m_cepp);
    st.line(QStringLiteral("and A.CONTO=B.CONTO "));
    st.line(QStringLiteral("and (A.SOTTOCONTO IS NULL OR A.SOTTOCONTO = '') "));
    st.line(QStringLiteral("order by B.CSP"));
    QList<QPair<QString, QString>> rows;
    for (const Row &r : m_dm.books().select(st))
        rows.append({rowText(r, QStringLiteral("CSP")).trimmed(), rowText(r, QStringLiteral("DESCR")).trimmed()});
    fill(rows);
}

} // namespace accounting
