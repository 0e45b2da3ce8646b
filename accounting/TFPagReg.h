#pragma once

#include "accounting/TFDaRegistrare.h"

namespace accounting {

// "Pagamenti da registrare": the year's payments and collections of due dates
// that the accounts do not hold yet. A selection becomes one registration;
// rows can be marked never to be registered. Registration date and amount can
// be changed in the list first.
class TFPagReg : public TFDaRegistrare {
    Q_OBJECT
public:
    TFPagReg(TDM &dm, const PostingAccounts &conti, int year, platform::IUserInteraction *ui, QWidget *parent = nullptr);

    enum Column { ColDataReg, ColTipoDoc, ColImporto, ColDataDoc, ColNDoc, ColCliente };
    const QList<PaymentImport::Payment> &payments() const { return m_rows; }
    // Selects rows as the user does (by their position in the list).
    void selectRows(const QList<int> &rows);

public Q_SLOTS:
    void BitBtn1Click() override; // "Registra"
    void BitBtn2Click() override; // "Non registrare mai"
    void BitBtn3Click() override; // "Ricarica query"

protected:
    int registrationOf(int row) const override { return m_rows.value(row).nReg; }
    void cellEdited(int row, int column) override;

private:
    void fill();
    // The selected rows in order, with their payments; none while a cell is edited.
    QList<int> chosen(QList<PaymentImport::Payment> &payments);

    QList<PaymentImport::Payment> m_rows;
};

} // namespace accounting
