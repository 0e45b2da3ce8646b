#pragma once

#include "catalog/MasterCard.h"

class QPlainTextEdit;
class QPushButton;

namespace core {
class TDati;
}
namespace ui {
class DBComboBox;
}

namespace catalog {

// "Scheda promozioni": a promotion of a supplier article (promo00).
class TFScPromo00 : public MasterCard {
    Q_OBJECT
public:
    explicit TFScPromo00(const CatalogHost &host, QWidget *parent = nullptr);

protected:
    // The two drop-downs are filled again at every showing.
    void showEvent(QShowEvent *event) override;
};

// "Scheda sconto / ricarico": an extra discount or mark-up (scoric).
class TFScScoRic : public MasterCard {
    Q_OBJECT
public:
    explicit TFScScoRic(const CatalogHost &host, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

// "Scheda Codice Iva": a VAT code; the grouping flag is offered only for a
// rate of 0.
class TFScCodIva : public MasterCard {
    Q_OBJECT
public:
    explicit TFScCodIva(const CatalogHost &host, QWidget *parent = nullptr);

public Q_SLOTS:
    void DBEdit9Change();

protected:
    void showEvent(QShowEvent *event) override;
};

// "Associazioni per le connessioni": the prefix file as plain text, saved
// back whole on OK.
class TfrmAssociazioni : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAssociazioni(const CatalogHost &host, QWidget *parent = nullptr);

    QPlainTextEdit *MAssociazioni = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

public Q_SLOTS:
    void FormShow();
    void btnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    const CatalogHost &m_host;
};

// The supplier price lists' names after "MAGAZZINO", in table order.
QStringList SupplierListChoices(core::TDati &dati);

} // namespace catalog
