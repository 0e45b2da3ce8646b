#include "accounting/TFRibaTReg.h"

#include "accounting/TDM.h"
#include "platform/UserInteraction.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace accounting {

using PaymentImport::Batch;

TFRibaTReg::TFRibaTReg(TDM &dm, const PostingAccounts &conti, int year, platform::IUserInteraction *ui, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_conti(conti), m_year(year), m_ui(ui)
{
    setObjectName(QStringLiteral("FRibaTReg"));
    setWindowTitle(QStringLiteral("Distinte RIBA da registrare"));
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
    Grid = new QTableWidget(0, 5, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Data reg."), QStringLiteral("Codice distinta"), QStringLiteral("Data creaz."),
                                     QStringLiteral("Data pres."), QStringLiteral("Valuta")});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->setVisible(false);
    Grid->horizontalHeader()->setSectionResizeMode(ColCodice, QHeaderView::Stretch);
    layout->addWidget(Grid, 1);
    resize(700, 400);
    connect(BitBtn1, &QPushButton::clicked, this, &TFRibaTReg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFRibaTReg::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFRibaTReg::BitBtn3Click);
    connect(BChiudi, &QPushButton::clicked, this, &QDialog::accept);
    connect(Grid, &QTableWidget::cellChanged, this, &TFRibaTReg::cellEdited);
}

void TFRibaTReg::say(const QString &text)
{
    if (m_ui)
        m_ui->showMessage(text);
}

void TFRibaTReg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    BitBtn3Click();
}

void TFRibaTReg::BitBtn3Click()
{
    try {
        m_rows = PaymentImport::LoadBatches(m_dm.books(), m_year);
    } catch (const BooksError &e) {
        m_rows.clear();
        if (m_ui)
            m_ui->showWarning(e.text());
    }
    fill();
    if (!m_rows.isEmpty())
        Grid->selectRow(0);
}

void TFRibaTReg::fill()
{
    m_filling = true;
    Grid->clearContents();
    Grid->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        const Batch &b = m_rows[i];
        auto item = [&](Column c, const QString &text, bool editable) {
            auto *cell = new QTableWidgetItem(text);
            if (!editable)
                cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            Grid->setItem(i, c, cell);
        };
        item(ColDataReg, b.dataReg.toString(QStringLiteral("dd/MM/yyyy")), true);
        item(ColCodice, b.codiceUnic.trimmed(), false);
        item(ColDataCreaz, b.dataCreaz.toString(QStringLiteral("dd/MM/yyyy")), false);
        item(ColDataPres, b.dataPres.toString(QStringLiteral("dd/MM/yyyy")), false);
        item(ColValuta, b.valutaEI, false);
        paintRow(i);
    }
    m_filling = false;
}

QColor TFRibaTReg::rowColour(int row) const
{
    const int n = m_rows.value(row).nReg;
    return n < 0 ? QColor(Qt::red) : (n > 0 ? QColor(Qt::darkGreen) : QColor());
}

void TFRibaTReg::paintRow(int row)
{
    const bool wasFilling = m_filling;
    m_filling = true;
    const QColor c = rowColour(row);
    for (int col = 0; col < Grid->columnCount(); ++col) {
        if (QTableWidgetItem *item = Grid->item(row, col)) {
            item->setBackground(c.isValid() ? QBrush(c) : QBrush());
            item->setForeground(c.isValid() ? QBrush(Qt::white) : QBrush());
        }
    }
    m_filling = wasFilling;
}

void TFRibaTReg::cellEdited(int row, int column)
{
    if (m_filling || row < 0 || row >= m_rows.size() || column != ColDataReg)
        return;
    Batch &b = m_rows[row];
    QTableWidgetItem *item = Grid->item(row, column);
    const QDate d = QDate::fromString(item->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    m_filling = true;
    if (d.isValid())
        b.dataReg = d;
    else if (m_ui)
        m_ui->showWarning(QStringLiteral("Data non valida."));
    item->setText(b.dataReg.toString(QStringLiteral("dd/MM/yyyy")));
    m_filling = false;
}

bool TFRibaTReg::editing() const
{
    // An open cell editor is a child of the grid holding the focus.
    const QWidget *focus = QApplication::focusWidget();
    return focus && focus != Grid && Grid->isAncestorOf(focus);
}

void TFRibaTReg::BitBtn1Click()
{
    if (editing())
        return say(QStringLiteral("Confermare le modifiche prima di continuare."));
    const int row = Grid->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    try {
        PaymentImport::RegisterBatch(m_dm.books(), m_dm.registrations(), m_rows[row], m_conti);
    } catch (const BooksError &e) {
        if (m_ui)
            m_ui->showWarning(e.text());
        return;
    }
    paintRow(row);
    Q_EMIT m_dm.registrationsChanged();
}

void TFRibaTReg::BitBtn2Click()
{
    if (editing())
        return say(QStringLiteral("Confermare le modifiche prima di continuare."));
    const int row = Grid->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    try {
        PaymentImport::NeverRegisterBatch(m_dm.books(), m_rows[row]);
    } catch (const BooksError &e) {
        return say(e.text());
    }
    paintRow(row);
}

} // namespace accounting
