#pragma once

#include "catalog/MasterCard.h"

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace catalog {

// "Dettaglio cliente / fornitore": one row of CLI00, a customer ("C") or a
// supplier ("F"). Its choosers fill the payment term, bank, agent and price
// list from their own lists (where records can be added too), the account
// choosers fill CSP and CONTO from the chart of accounts, and the discount
// button opens the customer's own discounts.
//
// The discounts changed from the card are held with it: OK stores them with
// the customer in one transaction, and leaving the card in any other way
// stores none of them.
class HeldRows;

class TFDClienti : public MasterCard {
    Q_OBJECT
public:
    explicit TFDClienti(const CatalogHost &host, QWidget *parent = nullptr);
    ~TFDClienti() override;

    // The kind a new row starts as ("C" from the customer list, "F" from the
    // supplier list).
    QString DefaultTipo = QStringLiteral("C");

    QLineEdit *ComboEdit1 = nullptr; // payment code, written by OK
    QRadioButton *RadioCliente = nullptr;
    QRadioButton *RadioFornitore = nullptr;
    QPushButton *BitBtn3 = nullptr; // "&Tabella sconti cliente / fornitore"

public Q_SLOTS:
    void ComboEdit1ButtonClick();
    void ComboEdit1Exit();
    void RxDBComboEdit1ButtonClick(); // bank
    void RxDBComboEdit2ButtonClick(); // agent
    void RxDBComboEdit8ButtonClick(); // price-list type
    void BitBtn3Click();
    void BitBtn1Click() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void beforePost() override;

private:
    QString text(const char *field) const;
    void copyResults(const QStringList &from, const QStringList &to, const QVariantList &values);

    std::unique_ptr<HeldRows> m_discounts; // the customer's discounts, until OK
};

} // namespace catalog
