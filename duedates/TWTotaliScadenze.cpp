/*
 * Shows per-currency totals of due dates in a dialog with three read-only grids, and builds the
 * matching totals row for a printed list. The caller empties the slots with Clear, gets a column
 * for each currency from CurrencySlot and fills ActiveTotals and PassiveTotals at that index. The
 * grids are written from those arrays when the dialog is shown, so the slots must be filled before
 * showing it. Each grid has five rows (codes, active, passive, separator, difference) and column 0
 * holds the row titles, so slot i lands in column i. FillPrintTotals reads the same arrays into a
 * flat list of 64 cells.
 */
#include "duedates/TWTotaliScadenze.h"

#include "duedates/TDMTabelleScad.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace duedates {

namespace {

const QString Separator = QStringLiteral("------------------------------------------");

QTableWidget *makeGrid(QWidget *parent, const char *name)
{
    // Five rows match the five title rows written by FillGrids. Slots + 1 columns give column 0 to
    // the titles and columns 1 to 10 to the slots.
    auto *g = new QTableWidget(5, TWTotaliScadenze::Slots + 1, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->horizontalHeader()->setDefaultSectionSize(140);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The height is fixed to five default-height rows plus the always-visible horizontal scroll
    // bar and a small margin, so the three grids stack without vertical scrolling. With 11 columns
    // of 140 pixels, the grid scrolls sideways instead.
    g->setFixedHeight(5 * g->verticalHeader()->defaultSectionSize() + g->horizontalScrollBar()->sizeHint().height() + 6);
    return g;
}

void set(QTableWidget *g, int row, int col, const QString &text, Qt::Alignment align)
{
    auto *item = new QTableWidgetItem(text);
    // Vertical centring is always added to whatever horizontal alignment the caller asks for.
    item->setTextAlignment(align | Qt::AlignVCenter);
    g->setItem(row, col, item);
}

QString number(double v)
{
    return FormatAmount(v, 2);
}

} // namespace

TWTotaliScadenze::TWTotaliScadenze(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TWTotaliScadenze"));
    setWindowTitle(QStringLiteral("   "));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("TOTALI SCADENZE"), this));
    DrawGrid1 = makeGrid(this, "DrawGrid1");
    layout->addWidget(DrawGrid1);
    layout->addWidget(new QLabel(QStringLiteral("TOTALE PAGAMENTI"), this));
    DrawGrid2 = makeGrid(this, "DrawGrid2");
    layout->addWidget(DrawGrid2);
    layout->addWidget(new QLabel(QStringLiteral("TOTALE SCADENZE (AL NETTO DI PAGAMENTI)"), this));
    DrawGrid3 = makeGrid(this, "DrawGrid3");
    layout->addWidget(DrawGrid3);
    resize(900, 520);
    // Starts with every slot empty, so CurrencySlot hands out columns from 1.
    Clear();
}

void TWTotaliScadenze::Clear()
{
    // Index 0 is cleared too, although the grids and the print row only read slots 1 to Slots.
    for (int i = 0; i <= Slots; ++i) {
        CurrencyCodes[size_t(i)].clear();
        ActiveTotals[size_t(i)] = memoimporti();
        PassiveTotals[size_t(i)] = memoimporti();
    }
}

// Two passes make an existing match win over an earlier empty slot. Example: with EUR in 1 and USD
// in 2, asking for USD returns 2, and asking for CHF stores it in 3 and returns 3. An empty code
// matches the first empty slot in the first pass.
int TWTotaliScadenze::CurrencySlot(const QString &code)
{
    for (int i = 1; i <= Slots; ++i)
        if (CurrencyCodes[size_t(i)] == code)
            return i;
    for (int i = 1; i <= Slots; ++i)
        if (CurrencyCodes[size_t(i)].isEmpty()) {
            CurrencyCodes[size_t(i)] = code;
            return i;
        }
    // A return of 0 means no free column. Index 0 is never drawn or printed, so totals written
    // there do not show.
    return 0;
}

QString TWTotaliScadenze::CellText(const QString &code, double amount)
{
    return code + QLatin1Char(' ') + number(amount) + QLatin1Char(' ');
}

void TWTotaliScadenze::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window.
    // The grids are rebuilt only when the program itself shows the dialog.
    if (!event->spontaneous())
        FillGrids();
}

void TWTotaliScadenze::FillGrids()
{
    const Qt::Alignment right = Qt::AlignRight, centre = Qt::AlignHCenter, left = Qt::AlignLeft;
    const QStringList titles[3] = {
        {QString(), QStringLiteral("Tot. scad. attive:"), QStringLiteral("Tot. scad. passive:"), Separator,
         QStringLiteral("Differenza:")},
        {QString(), QStringLiteral("Riscossioni: "), QStringLiteral("Pagamenti:"), Separator, QStringLiteral("Differenza:")},
        {QString(), QStringLiteral("Attive insolute:"), QStringLiteral("Passive insolute:"), Separator,
         QStringLiteral("Differenza:")}};
    QTableWidget *grids[3] = {DrawGrid1, DrawGrid2, DrawGrid3};
    for (int g = 0; g < 3; ++g) {
        // clearContents drops the old items but keeps the 5 x 11 size, so every cell is rewritten
        // below.
        grids[g]->clearContents();
        for (int r = 0; r < 5; ++r)
            set(grids[g], r, 0, titles[g][r], r == 3 ? centre : left);
    }
    for (int i = 1; i <= Slots; ++i) {
        const memoimporti &a = ActiveTotals[size_t(i)];
        const memoimporti &p = PassiveTotals[size_t(i)];
        for (QTableWidget *g : grids) {
            set(g, 0, i, CurrencyCodes[size_t(i)], centre);
            set(g, 3, i, Separator, centre);
        }
        // Each difference row is written only when the active total carries a currency. A slot
        // with only passive totals leaves row 4 blank in all three grids.
        const bool hasA = !a.currency.isEmpty();
        set(DrawGrid1, 1, i, CellText(a.currency, a.amount), right);
        set(DrawGrid1, 2, i, CellText(p.amount == 0 ? a.currency : p.currency, p.amount), right);
        if (hasA)
            set(DrawGrid1, 4, i, CellText(a.currency, a.amount - p.amount), right);
        set(DrawGrid2, 1, i, CellText(a.currency, a.paid), right);
        set(DrawGrid2, 2, i, CellText(p.currency, p.paid), right);
        if (hasA)
            set(DrawGrid2, 4, i, CellText(a.currency, a.paid - p.paid), right);
        set(DrawGrid3, 1, i, CellText(a.currency, a.amount - a.paid), right);
        set(DrawGrid3, 2, i, CellText(p.currency, p.amount - p.paid), right);
        if (hasA)
            set(DrawGrid3, 4, i, CellText(a.currency, (a.amount - a.paid) - (p.amount - p.paid)), right);
    }
}

bool TWTotaliScadenze::FillPrintTotals(QStringList &row) const
{
    // Creates 64 empty cells. c(n) maps the one-based cell number of the print layout to index n -
    // 1.
    row = QStringList(64);
    const auto c = [&](int n) -> QString & { return row[n - 1]; };
    // Zero amounts print as blank cells.
    const auto nonZero = [](double v) { return v == 0 ? QString() : number(v); };
    c(6) = QStringLiteral("Tot. scad. attive:");
    c(11) = QStringLiteral("Tot. scad. passive:");
    c(16) = QStringLiteral("Differenza:");
    c(26) = QStringLiteral("Riscossioni");
    c(31) = QStringLiteral("Pagamenti:");
    c(36) = QStringLiteral("Differenza:");
    c(46) = QStringLiteral("Attive insolute:");
    c(51) = QStringLiteral("Passive insolute:");
    c(56) = QStringLiteral("Differenza:");
    // Only slots 1 to 4 reach the printed row. Each section uses blocks of five cells, a title
    // cell followed by four slot cells.
    for (int i = 1; i <= 4; ++i) {
        const memoimporti &a = ActiveTotals[size_t(i)];
        const memoimporti &p = PassiveTotals[size_t(i)];
        const bool slotCode = !CurrencyCodes[size_t(i)].isEmpty();
        // Slot codes head each of the three sections. Example: slot 1 writes its code to cells 2,
        // 22 and 42, which are indices 1, 21 and 41.
        c(1 + i) = c(21 + i) = c(41 + i) = CurrencyCodes[size_t(i)];
        c(6 + i) = nonZero(a.amount);
        c(11 + i) = nonZero(p.amount);
        if (!a.currency.isEmpty() || !p.currency.isEmpty())
            c(16 + i) = number(a.amount - p.amount);
        c(26 + i) = nonZero(a.paid);
        c(31 + i) = p.amount != 0 ? number(p.paid) : QString();
        if (slotCode)
            c(36 + i) = number(a.paid - p.paid);
        c(46 + i) = a.amount != 0 ? number(a.amount - a.paid) : QString();
        c(51 + i) = p.amount != 0 ? number(p.amount - p.paid) : QString();
        if (slotCode)
            c(56 + i) = number((a.amount - a.paid) - (p.amount - p.paid)) + QLatin1Char(' ');
    }
    // Always returns true here.
    return true;
}

} // namespace duedates
