#include "accounting/TFPagReg.h"

#include "accounting/TDM.h"
#include "accounting/VatDocument.h"
#include "core/Util.h"
#include "engine/Table.h"
#include "platform/UserInteraction.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace accounting {

using PaymentImport::Payment;

TFPagReg::TFPagReg(TDM &dm, const PostingAccounts &conti, int year, platform::IUserInteraction *ui, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_conti(conti), m_year(year), m_ui(ui)
{
    setObjectName(QStringLiteral("FPagReg"));
    setWindowTitle(QStringLiteral("Pagamenti da registrare"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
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
    bar->addStretch();
    BChiudi = button("BChiudi", "&Chiudi");
    layout->addLayout(bar);
    Grid = new QTableWidget(0, 6, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Data reg."), QStringLiteral("Tipo doc."), QStringLiteral("Importo"),
                                     QStringLiteral("Data doc."), QStringLiteral("N.Doc"), QStringLiteral("Cliente")});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid->verticalHeader()->setVisible(false);
    Grid->horizontalHeader()->setSectionResizeMode(ColCliente, QHeaderView::Stretch);
    Grid->setColumnWidth(ColTipoDoc, 200);
    layout->addWidget(Grid, 1);
    resize(860, 460);
    connect(BitBtn1, &QPushButton::clicked, this, &TFPagReg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFPagReg::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFPagReg::BitBtn3Click);
    connect(BChiudi, &QPushButton::clicked, this, &QDialog::accept);
    connect(Grid, &QTableWidget::cellChanged, this, &TFPagReg::cellEdited);
}

void TFPagReg::say(const QString &text)
{
    if (m_ui)
        m_ui->showMessage(text);
}

void TFPagReg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    BitBtn3Click();
}

void TFPagReg::BitBtn3Click()
{
    try {
        m_rows = PaymentImport::LoadPayments(m_dm.books(), m_year);
    } catch (const BooksError &e) {
        m_rows.clear();
        if (m_ui)
            m_ui->showWarning(e.text());
    }
    fill();
}

void TFPagReg::fill()
{
    m_filling = true;
    Grid->clearContents();
    Grid->setRowCount(int(m_rows.size()));
    const QLocale &it = core::italianLocale();
    for (int i = 0; i < m_rows.size(); ++i) {
        const Payment &p = m_rows[i];
        auto item = [&](Column c, const QString &text, bool editable, Qt::Alignment align = Qt::AlignLeft) {
            auto *cell = new QTableWidgetItem(text);
            if (!editable)
                cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            cell->setTextAlignment(align | Qt::AlignVCenter);
            Grid->setItem(i, c, cell);
        };
        item(ColDataReg, p.dataReg.toString(QStringLiteral("dd/MM/yyyy")), true);
        item(ColTipoDoc, p.shownDescription(), false);
        item(ColImporto, it.toString(p.importoReg, 'f', 2), true, Qt::AlignRight);
        item(ColDataDoc, p.data.toString(QStringLiteral("dd/MM/yyyy")), false);
        item(ColNDoc, p.codDoc.trimmed(), false, Qt::AlignRight);
        item(ColCliente, p.cliente, false);
        paintRow(i);
    }
    m_filling = false;
}

QColor TFPagReg::rowColour(int row) const
{
    const int n = m_rows.value(row).nReg;
    return n < 0 ? QColor(Qt::red) : (n > 0 ? QColor(Qt::darkGreen) : QColor());
}

void TFPagReg::paintRow(int row)
{
    const bool wasFilling = m_filling;
    m_filling = true;
    const QColor c = rowColour(row);
    for (int col = 0; col < Grid->columnCount(); ++col) {
        QTableWidgetItem *item = Grid->item(row, col);
        if (!item)
            continue;
        item->setBackground(c.isValid() ? QBrush(c) : QBrush());
        item->setForeground(c.isValid() ? QBrush(Qt::white) : QBrush());
    }
    m_filling = wasFilling;
}

void TFPagReg::cellEdited(int row, int column)
{
    if (m_filling || row < 0 || row >= m_rows.size())
        return;
    Payment &p = m_rows[row];
    QTableWidgetItem *item = Grid->item(row, column);
    m_filling = true;
    if (column == ColDataReg) {
        const QDate d = QDate::fromString(item->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (d.isValid())
            p.dataReg = d;
        else if (m_ui)
            m_ui->showWarning(QStringLiteral("Data non valida."));
        item->setText(p.dataReg.toString(QStringLiteral("dd/MM/yyyy")));
    } else if (column == ColImporto) {
        bool ok = false;
        const double v = ParseAmount(item->text(), &ok);
        if (ok)
            p.importoReg = std::abs(v);
        item->setText(core::italianLocale().toString(p.importoReg, 'f', 2));
    }
    m_filling = false;
}

bool TFPagReg::editing() const
{
    // An open cell editor is a child of the grid holding the focus.
    const QWidget *focus = QApplication::focusWidget();
    return focus && focus != Grid && Grid->isAncestorOf(focus);
}

QList<int> TFPagReg::selection() const
{
    QList<int> rows;
    for (const QModelIndex &i : Grid->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TFPagReg::selectRows(const QList<int> &rows)
{
    Grid->clearSelection();
    for (int r : rows)
        Grid->selectionModel()->select(Grid->model()->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TFPagReg::BitBtn1Click()
{
    if (editing())
        return say(QStringLiteral("Confermare le modifiche prima di continuare."));
    const QList<int> rows = selection();
    if (rows.isEmpty())
        return;
    QList<Payment> selected;
    for (int r : rows)
        selected << m_rows[r];
    const QString refused = PaymentImport::CheckPayments(selected);
    if (!refused.isEmpty())
        return say(refused);
    try {
        PaymentImport::RegisterPayments(m_dm.books(), m_dm.registrations(), selected, m_conti);
    } catch (const BooksError &e) {
        if (m_ui)
            m_ui->showWarning(e.text());
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        m_rows[rows[i]].nReg = selected[i].nReg;
        paintRow(rows[i]);
    }
    Q_EMIT m_dm.registrationsChanged();
}

void TFPagReg::BitBtn2Click()
{
    if (editing())
        return say(QStringLiteral("Confermare le modifiche prima di continuare."));
    const QList<int> rows = selection();
    if (rows.isEmpty())
        return;
    QList<Payment> selected;
    for (int r : rows)
        selected << m_rows[r];
    try {
        PaymentImport::NeverRegisterPayments(m_dm.books(), selected);
    } catch (const BooksError &e) {
        return say(e.text());
    }
    for (int r : rows) {
        m_rows[r].nReg = -1;
        paintRow(r);
    }
}

} // namespace accounting
