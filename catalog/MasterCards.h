#pragma once

#include "catalog/MasterCard.h"

class QComboBox;

namespace ui {
class DBLookupCombo;
}
namespace engine {
class DataSource;
}

namespace catalog {

// "Scheda pagamenti": a payment term of PAG00.
class TFScPag00 : public MasterCard {
    Q_OBJECT
public:
    explicit TFScPag00(const CatalogHost &host, QWidget *parent = nullptr);
    ~TFScPag00() override;
    ui::DBLookupCombo *CodIva = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::unique_ptr<engine::DataSource> m_vatSource;
    bool m_vatWasOpen = true;
};

// "Scheda banca": a bank of Banca.DBF.
class TFScBanca : public MasterCard {
    Q_OBJECT
public:
    explicit TFScBanca(const CatalogHost &host, QWidget *parent = nullptr);
};

// "Scheda sconto cliente": a customer's own discounts (sco00), whose
// customer code comes from the data module's CodCli. It edits the shared
// table's row, or one of the rows the customer card holds until it is kept.
class TFScSco00 : public MasterCard {
    Q_OBJECT
public:
    explicit TFScSco00(const CatalogHost &host, QWidget *parent = nullptr);
    TFScSco00(const CatalogHost &host, engine::Dataset *rows, QWidget *parent = nullptr);

protected:
    void beforePost() override;
};

// "Scheda agente": an agent, with its tax numbers checked.
class TFScAgenti : public MasterCard {
    Q_OBJECT
public:
    explicit TFScAgenti(const CatalogHost &host, QWidget *parent = nullptr);
};

// "Scheda listini": a customer price-list type; TIPOPRZ holds the index of
// the chosen price kind.
class TFScListini : public MasterCard {
    Q_OBJECT
public:
    explicit TFScListini(const CatalogHost &host, QWidget *parent = nullptr);
    QComboBox *TipoPrezzo = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void beforePost() override;
};

} // namespace catalog
