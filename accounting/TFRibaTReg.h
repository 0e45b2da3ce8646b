#pragma once

#include "accounting/TFDaRegistrare.h"

namespace accounting {

// "Distinte RIBA da registrare": the year's RiBa batches presented to a bank
// that the accounts do not hold yet; one batch at a time is registered (its
// due dates' receivables move to the bills presented) or marked never to be.
class TFRibaTReg : public TFDaRegistrare {
    Q_OBJECT
public:
    TFRibaTReg(TDM &dm, const PostingAccounts &conti, int year, platform::IUserInteraction *ui, QWidget *parent = nullptr);

    enum Column { ColDataReg, ColCodice, ColDataCreaz, ColDataPres, ColValuta };
    const QList<PaymentImport::Batch> &batches() const { return m_rows; }

public Q_SLOTS:
    void BitBtn1Click() override; // "Registra"
    void BitBtn2Click() override; // "Non registrare mai"
    void BitBtn3Click() override; // "Ricarica query"

protected:
    int registrationOf(int row) const override { return m_rows.value(row).nReg; }
    void cellEdited(int row, int column) override;

private:
    void fill();
    // The current row; -1 for none or while a cell is edited.
    int chosenRow();

    QList<PaymentImport::Batch> m_rows;
};

} // namespace accounting
