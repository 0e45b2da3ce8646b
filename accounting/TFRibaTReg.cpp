/*
 * Lists the year's RIBA batches from PaymentImport, one grid row per entry of m_rows, and works on
 * one selected batch at a time. A registered batch is removed from the list at once. A batch
 * marked never to register stays in the list and is repainted. Only the registration date can be
 * edited, and the edit is stored back into m_rows.
 */
#include "accounting/TFRibaTReg.h"

#include "accounting/TDM.h"
#include "platform/UserInteraction.h"

#include <QHeaderView>
#include <QTableWidget>

namespace accounting {

using PaymentImport::Batch;

TFRibaTReg::TFRibaTReg(TDM &dm, const PostingAccounts &conti, int year, platform::IUserInteraction *ui, QWidget *parent)
    : TFDaRegistrare(dm, conti, year, ui,
                     {QStringLiteral("Data reg."), QStringLiteral("Codice distinta"), QStringLiteral("Data creaz."),
                      QStringLiteral("Data pres."), QStringLiteral("Valuta")},
                     parent)
{
    setObjectName(QStringLiteral("FRibaTReg"));
    setWindowTitle(QStringLiteral("Distinte RIBA da registrare"));
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->horizontalHeader()->setSectionResizeMode(ColCodice, QHeaderView::Stretch);
    resize(700, 400);
}

void TFRibaTReg::BitBtn3Click()
{
    try {
        // On failure the list is emptied and shown empty.
        m_rows = PaymentImport::LoadBatches(m_dm.books(), m_year);
    } catch (const BooksError &e) {
        m_rows.clear();
        warn(e.text());
    }
    fill();
    // The first batch is selected, so "Registra" works without a click.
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
        setCell(i, ColDataReg, b.dataReg.toString(QStringLiteral("dd/MM/yyyy")), true);
        setCell(i, ColCodice, b.codiceUnic.trimmed(), false);
        setCell(i, ColDataCreaz, b.dataCreaz.toString(QStringLiteral("dd/MM/yyyy")), false);
        setCell(i, ColDataPres, b.dataPres.toString(QStringLiteral("dd/MM/yyyy")), false);
        setCell(i, ColValuta, b.valutaEI, false);
        paintRow(i);
    }
    m_filling = false;
}

void TFRibaTReg::cellEdited(int row, int column)
{
    // Every other column is read-only, so only date edits are stored.
    if (m_filling || row < 0 || row >= m_rows.size() || column != ColDataReg)
        return;
    m_filling = true;
    editDate(Grid->item(row, column), m_rows[row].dataReg);
    m_filling = false;
}

int TFRibaTReg::chosenRow()
{
    if (stillEditing())
        return -1;
    const int row = Grid->currentRow();
    // currentRow is -1 when nothing is current, which the caller also treats as no choice.
    return row < m_rows.size() ? row : -1;
}

void TFRibaTReg::BitBtn1Click()
{
    const int row = chosenRow();
    if (row < 0)
        return;
    try {
        // A batch that the main program would not send to the bank is
        // registered only when the person says so.
        const core::BankRefusal refused = PaymentImport::BatchRefusal(m_dm.books(), m_rows[row]);
        // Without a user interaction object a refused batch is never registered.
        if (refused.refused() && !(m_ui && m_ui->askYesNo(refused.message)))
            return;
        // A zero result returns with the list unchanged.
        if (PaymentImport::RegisterBatch(m_dm.books(), m_dm.registrations(), m_rows[row], m_conti) == 0)
            return;
    } catch (const BooksError &e) {
        warn(e.text());
        // Registered or refused meanwhile on another workstation: the list
        // shows what is still to register.
        BitBtn3Click();
        return;
    }
    // Registered: it leaves the list at once, so it cannot be asked again.
    m_rows.removeAt(row);
    fill();
    if (!m_rows.isEmpty())
        Grid->selectRow(qMin(row, int(m_rows.size()) - 1));
    Q_EMIT m_dm.registrationsChanged();
}

void TFRibaTReg::BitBtn2Click()
{
    const int row = chosenRow();
    if (row < 0)
        return;
    try {
        PaymentImport::NeverRegisterBatch(m_dm.books(), m_rows[row]);
    } catch (const BooksError &e) {
        return say(e.text());
    }
    // The batch stays in the list and is only repainted.
    paintRow(row);
}

} // namespace accounting
