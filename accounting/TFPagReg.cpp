/*
 * Lists the year's payments from PaymentImport in the grid of TFDaRegistrare, with m_rows holding
 * one Payment per grid row at the same index. fill writes the cells while m_filling is raised, so
 * cellEdited ignores its own writes. Edits to the registration date and amount go back into
 * m_rows. "Registra" checks the selected rows and registers them together, then copies each
 * registration number back by position. "Non registrare mai" marks them with nReg -1.
 */
#include "accounting/TFPagReg.h"
#include "platform/DecimalRounding.h"

#include "accounting/TDM.h"
#include "core/Util.h"
#include "engine/Table.h"
#include "platform/NumberText.h"
#include "ui/DBSupport.h"
#include "ui/NumberCellDelegate.h"

#include <QHeaderView>
#include <QTableWidget>

namespace accounting {

using PaymentImport::Payment;

TFPagReg::TFPagReg(TDM &dm, const PostingAccounts &conti, int year, platform::IUserInteraction *ui, QWidget *parent)
    : TFDaRegistrare(dm, conti, year, ui,
                     {QStringLiteral("Data reg."), QStringLiteral("Tipo doc."), QStringLiteral("Importo"),
                      QStringLiteral("Data doc."), QStringLiteral("N.Doc"), QStringLiteral("Cliente")},
                     parent)
{
    setObjectName(QStringLiteral("FPagReg"));
    setWindowTitle(QStringLiteral("Pagamenti da registrare"));
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid->horizontalHeader()->setSectionResizeMode(ColCliente, QHeaderView::Stretch);
    Grid->setColumnWidth(ColTipoDoc, 200);
    Grid->setItemDelegateForColumn(ColImporto, new ::ui::NumberCellDelegate(ui, Grid));
    resize(860, 460);
}

void TFPagReg::BitBtn3Click()
{
    try {
        // On failure the list is emptied, so the grid shows no rows rather than rows from an
        // earlier load.
        m_rows = PaymentImport::LoadPayments(m_dm.books(), m_year);
    } catch (const BooksError &e) {
        m_rows.clear();
        warn(e.text());
    }
    fill();
}

void TFPagReg::fill()
{
    m_filling = true;
    Grid->clearContents();
    // The row count equals m_rows.size(), so grid row i is always m_rows[i]; cellEdited, chosen
    // and the two buttons index m_rows by grid row on that basis.
    Grid->setRowCount(int(m_rows.size()));
    const QLocale &it = core::italianLocale();
    for (int i = 0; i < m_rows.size(); ++i) {
        const Payment &p = m_rows[i];
        auto item = [&](Column c, const QString &text, bool editable, Qt::Alignment align = Qt::AlignLeft) {
            setCell(i, c, text, editable)->setTextAlignment(align | Qt::AlignVCenter);
        };
        item(ColDataReg, p.dataReg.toString(QStringLiteral("dd/MM/yyyy")), true);
        item(ColTipoDoc, p.shownDescription(), false);
        item(ColImporto, platform::DecimalText(it, p.importoReg, 2), true, Qt::AlignRight);
        item(ColDataDoc, p.data.toString(QStringLiteral("dd/MM/yyyy")), false);
        item(ColNDoc, p.codDoc.trimmed(), false, Qt::AlignRight);
        item(ColCliente, p.cliente, false);
        paintRow(i);
    }
    m_filling = false;
}

void TFPagReg::cellEdited(int row, int column)
{
    if (m_filling || row < 0 || row >= m_rows.size())
        return;
    Payment &p = m_rows[row];
    QTableWidgetItem *item = Grid->item(row, column);
    // Setting the cell text below fires cellEdited again; the raised flag makes that second call
    // return at once.
    m_filling = true;
    if (column == ColDataReg) {
        editDate(item, p.dataReg);
    } else if (column == ColImporto) {
        // Held as the cell shows it, with two decimals.
        if (const std::optional<double> v = platform::ReadTypedNumber(item->text()))
            p.importoReg = ::ui::asShown(std::abs(*v), 2);
        // The cell is rewritten even when the text does not read as a number, which puts the
        // previous amount back. A negative entry is held as positive, so a typed -12.5 shows as
        // 12,50.
        item->setText(platform::DecimalText(core::italianLocale(), p.importoReg, 2));
    }
    m_filling = false;
}

QList<int> TFPagReg::chosen(QList<Payment> &payments)
{
    QList<int> rows;
    if (stillEditing())
        return rows;
    for (const QModelIndex &i : Grid->selectionModel()->selectedRows())
        rows << i.row();
    // selectedRows follows the order of selection, not of the list. Sorting puts rows in list
    // order, and payments is built in that same order, so index i of each refers to the same row.
    std::sort(rows.begin(), rows.end());
    for (int r : rows)
        payments << m_rows[r];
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
    QList<Payment> selected;
    const QList<int> rows = chosen(selected);
    if (rows.isEmpty())
        return;
    // A non-empty text is the reason for refusing, and nothing is registered.
    const QString refused = PaymentImport::CheckPayments(selected);
    if (!refused.isEmpty())
        return say(refused);
    try {
        PaymentImport::RegisterPayments(m_dm.books(), m_dm.registrations(), selected, m_conti);
    } catch (const BooksError &e) {
        return warn(e.text());
    }
    for (int i = 0; i < rows.size(); ++i) {
        // selected[i] pairs with rows[i] because chosen built both lists in the same order.
        m_rows[rows[i]].nReg = selected[i].nReg;
        m_rows[rows[i]].annoReg = selected[i].annoReg;
        paintRow(rows[i]);
    }
    // Lets other views of the registrations reload.
    Q_EMIT m_dm.registrationsChanged();
}

void TFPagReg::BitBtn2Click()
{
    QList<Payment> selected;
    const QList<int> rows = chosen(selected);
    if (rows.isEmpty())
        return;
    try {
        PaymentImport::NeverRegisterPayments(m_dm.books(), selected);
    } catch (const BooksError &e) {
        return say(e.text());
    }
    for (int r : rows) {
        // -1 is what registrationOf reports for a row that is never to be registered, and paintRow
        // shows it that way.
        m_rows[r].nReg = -1;
        paintRow(r);
    }
}

} // namespace accounting
