#pragma once

#include "core/Pricing.h"

#include <QString>

#include <optional>

namespace core {
class TDati;
}
namespace engine {
class Dataset;
}
namespace platform {
class IniFile;
}

namespace catalog {

// The text without the characters at its end that are not a digit or an
// ASCII letter; an all-symbol text becomes empty.
QString TrimTrailingNonAlnum(const QString &text);

// A supplier price-list article (a row of mag00.dbf) as the connections use it.
struct SupplierArticle {
    QString list, code, sigf, codf, description, barcode, unit, currency, vat;
    int pieces = 1;
    double raee = 0;
    core::ArticleRow row; // for its prices

    static SupplierArticle fromDataset(const engine::Dataset &dataset);
};

// What the look-up reads of the session each time it runs.
struct ConnectionSettings {
    QString counterAccount; // the open document's counter-account (ControPartita)
    bool createArticle = false; // CreaArticolo: a missing warehouse article is made
    QString saleList;           // ListinoVenditaMagazzino: the price list of sale prices
};

// The connections between supplier articles and warehouse articles: the
// look-up that finds (and on request makes) the warehouse article of a
// supplier article, the prefix file's warehouse prefixes, and the rows that
// connect the two. Each change of several rows is one transaction: a failure
// leaves every row as it was.
class Connections {
public:
    Connections(core::TDati &dati, core::Pricing *pricing, const platform::IniFile *assArt);

    // True when a warehouse article is connected to the supplier article
    // (list, code), possibly made now; the outputs as the document line uses
    // them. "Magazzino", "Fuori listino" and "Commento" are no supplier list:
    // false with the outputs untouched.
    bool FindConnectedArticle(const QString &list, const QString &supplierCode, const ConnectionSettings &settings,
                              QString &counterAccount, QString &vatCode, QString &warehouseCode);
    // The same look-up, writing nothing: the outputs are what
    // FindConnectedArticle would give now; *toWrite tells whether it would
    // write a connection (and maybe the article) to give them.
    bool LookUpConnectedArticle(const QString &list, const QString &supplierCode, const ConnectionSettings &settings,
                                QString &counterAccount, QString &vatCode, QString &warehouseCode, bool *toWrite);
    // The warehouse prefix for a supplier prefix of a list (the prefix itself
    // when the prefix file does not name one).
    QString GetArticlePrefix(const QString &list, const QString &sigf) const;

    std::optional<SupplierArticle> ReadSupplierArticle(const QString &list, const QString &code);
    bool WarehouseArticleExists(const QString &code);
    // A supplier article's price for sale: under the named price list when it
    // exists, else under the session's switches. The price list in force is
    // made current again afterwards, also after a failure.
    double SalePrice(const SupplierArticle &article, const QString &saleList);
    // Its cost for its price unit: the buying price under the list "AC", as
    // the supplier grid shows it (Pricing::BuyingCost).
    double CostPrice(const SupplierArticle &article);

    // Appends the row connecting a warehouse article to a supplier article.
    void AddConnection(const QString &warehouseCode, const SupplierArticle &article);

private:
    bool find(const QString &list, const QString &supplierCode, const ConnectionSettings &settings,
              QString &counterAccount, QString &vatCode, QString &warehouseCode, bool write, bool *toWrite);
    double priceUnder(const SupplierArticle &article, const QString &list);

    core::TDati &m_dati;
    core::Pricing *m_pricing;
    const platform::IniFile *m_assArt;
};

} // namespace catalog
