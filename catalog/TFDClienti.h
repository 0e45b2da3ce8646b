#pragma once

#include "catalog/MasterCard.h"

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
class TFDClienti : public MasterCard {
    Q_OBJECT
public:
    explicit TFDClienti(const CatalogHost &host, QWidget *parent = nullptr);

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

protected:
    void showEvent(QShowEvent *event) override;
    void beforePost() override;

private:
    QString text(const char *field) const;
    void copyResults(const QStringList &from, const QStringList &to, const QVariantList &values);
};

} // namespace catalog
