/*
 * Base of the dialogs that list items still to be registered: a button bar, a grid whose column
 * headings the caller supplies, and a first/prior/next/last navigator that follows the grid's
 * current row and row count. Subclasses supply the three button actions, each row's registration
 * number and the reaction to an edited cell. The base fills the list by calling BitBtn3Click once,
 * on the first show. Helpers make cells, take typed dates, colour rows by registration number and
 * pass messages to the optional user-interaction object. m_filling is raised while paintRow
 * recolours cells, so a cellEdited override can tell those changes from typing.
 */
#include "accounting/TFDaRegistrare.h"

#include "platform/UserInteraction.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace accounting {

TFDaRegistrare::TFDaRegistrare(TDM &dm, const PostingAccounts &conti, int year, platform::IUserInteraction *ui,
                               const QStringList &columns, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_conti(conti), m_year(year), m_ui(ui)
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    // Each button is a child of the dialog and goes onto the bar in call order. autoDefault is off
    // so a focused button never becomes the default that Enter presses.
    auto button = [this, bar](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    BitBtn1 = button("BitBtn1", "Registra");
    BitBtn2 = button("BitBtn2", "Non registrare mai");
    BitBtn3 = button("BitBtn3", "Ricarica query");
    NavFirst = button("NavFirst", "|<");
    NavPrior = button("NavPrior", "<");
    NavNext = button("NavNext", ">");
    NavLast = button("NavLast", ">|");
    NavFirst->setToolTip(QStringLiteral("Primo"));
    NavPrior->setToolTip(QStringLiteral("Precedente"));
    NavNext->setToolTip(QStringLiteral("Successivo"));
    NavLast->setToolTip(QStringLiteral("Ultimo"));
    // The stretch pushes Chiudi to the far right, away from the navigator.
    bar->addStretch();
    BChiudi = button("BChiudi", "&Chiudi");
    layout->addLayout(bar);
    Grid = new QTableWidget(0, int(columns.size()), this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels(columns);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->verticalHeader()->setVisible(false);
    layout->addWidget(Grid, 1);
    connect(BitBtn1, &QPushButton::clicked, this, &TFDaRegistrare::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFDaRegistrare::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFDaRegistrare::BitBtn3Click);
    connect(BChiudi, &QPushButton::clicked, this, &QDialog::accept);
    connect(Grid, &QTableWidget::cellChanged, this, &TFDaRegistrare::cellEdited);
    connect(NavFirst, &QPushButton::clicked, this, [this]() { moveTo(0); });
    // The row ±1 is passed unchecked and moveTo clamps it; with no current row (-1), both Prior
    // and Next go to row 0.
    connect(NavPrior, &QPushButton::clicked, this, [this]() { moveTo(Grid->currentRow() - 1); });
    connect(NavNext, &QPushButton::clicked, this, [this]() { moveTo(Grid->currentRow() + 1); });
    connect(NavLast, &QPushButton::clicked, this, [this]() { moveTo(Grid->rowCount() - 1); });
    // The navigator is re-evaluated when the current cell moves and when rows are inserted,
    // removed or reset, so it also follows reloads done by subclasses.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this]() { updateNavigator(); });
    connect(Grid->model(), &QAbstractItemModel::rowsInserted, this, [this]() { updateNavigator(); });
    connect(Grid->model(), &QAbstractItemModel::rowsRemoved, this, [this]() { updateNavigator(); });
    connect(Grid->model(), &QAbstractItemModel::modelReset, this, [this]() { updateNavigator(); });
    // With the grid still empty, all four navigator buttons start disabled.
    updateNavigator();
}

TFDaRegistrare::~TFDaRegistrare()
{
    // The grid's model empties itself while the window is taken down.
    disconnect(Grid->model(), nullptr, this, nullptr);
    // The grid's own signals are cut as well, so currentCellChanged and cellChanged cannot reach
    // the pure virtual cellEdited once the subclass is gone.
    disconnect(Grid, nullptr, this, nullptr);
}

void TFDaRegistrare::moveTo(int row)
{
    // An empty grid must return here, because std::clamp with an upper bound of -1 below the lower
    // bound 0 is not allowed.
    if (Grid->rowCount() == 0)
        return;
    // With 5 rows, moveTo(7) gives 4 and moveTo(-2) gives 0.
    row = std::clamp(row, 0, Grid->rowCount() - 1);
    // Keeps the current column, or uses column 0 when there is none (-1).
    Grid->setCurrentCell(row, std::max(0, Grid->currentColumn()));
    Grid->scrollToItem(Grid->item(row, 0));
    updateNavigator();
}

void TFDaRegistrare::updateNavigator()
{
    // Example: 3 rows and no current row (-1) enables First, Next and Last but not Prior.
    const int rows = Grid->rowCount(), row = Grid->currentRow();
    NavFirst->setEnabled(rows > 0 && row != 0);
    NavPrior->setEnabled(rows > 0 && row > 0);
    NavNext->setEnabled(rows > 0 && row < rows - 1);
    NavLast->setEnabled(rows > 0 && row != rows - 1);
}

void TFDaRegistrare::say(const QString &text)
{
    // Without a user-interaction object, messages are dropped.
    if (m_ui)
        m_ui->showMessage(text);
}

void TFDaRegistrare::warn(const QString &text)
{
    if (m_ui)
        m_ui->showWarning(text);
}

void TFDaRegistrare::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loads only on the first show, so hiding and showing the dialog again keeps the list and any
    // edits.
    if (m_started)
        return;
    m_started = true;
    BitBtn3Click();
}

QTableWidgetItem *TFDaRegistrare::setCell(int row, int column, const QString &text, bool editable)
{
    // The grid takes ownership of the new item, which replaces any earlier item in that cell. Only
    // the editable flag is cleared.
    auto *cell = new QTableWidgetItem(text);
    if (!editable)
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    Grid->setItem(row, column, cell);
    return cell;
}

void TFDaRegistrare::editDate(QTableWidgetItem *item, QDate &date)
{
    // Text that is not a real day in dd/MM/yyyy form leaves the date unchanged and gives a
    // warning.
    const QDate d = QDate::fromString(item->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (d.isValid())
        date = d;
    else
        warn(QStringLiteral("Data non valida."));
    // The cell is always rewritten with the kept date, so a refused text is replaced by the
    // previous value.
    item->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
}

QColor TFDaRegistrare::rowColour(int row) const
{
    const int n = registrationOf(row);
    // A negative number draws the row red and a positive one dark green. Zero gives an invalid
    // colour, which means the default look.
    return n < 0 ? QColor(Qt::red) : (n > 0 ? QColor(Qt::darkGreen) : QColor());
}

void TFDaRegistrare::paintRow(int row)
{
    // The old flag is saved and restored, so a call made during a fill leaves m_filling raised
    // afterwards.
    const bool wasFilling = m_filling;
    m_filling = true;
    const QColor c = rowColour(row);
    for (int col = 0; col < Grid->columnCount(); ++col) {
        if (QTableWidgetItem *item = Grid->item(row, col)) {
            // Coloured rows get white text. Default brushes restore the style's own colours.
            item->setBackground(c.isValid() ? QBrush(c) : QBrush());
            item->setForeground(c.isValid() ? QBrush(Qt::white) : QBrush());
        }
    }
    m_filling = wasFilling;
}

bool TFDaRegistrare::stillEditing()
{
    // An open cell editor is a child of the grid holding the focus.
    const QWidget *focus = QApplication::focusWidget();
    // When the grid itself has the focus, no editor is open.
    if (!(focus && focus != Grid && Grid->isAncestorOf(focus)))
        return false;
    // Returns true so the caller can stop and let the user confirm the open edit first.
    say(QStringLiteral("Confermare le modifiche prima di continuare."));
    return true;
}

} // namespace accounting
