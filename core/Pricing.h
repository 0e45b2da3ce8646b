#pragma once

#include "core/RowLookup.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace engine {
class Dataset;
}

namespace core {

class Currency;
class PriceSettings;
class TDati;

// The switches of a price computation.
struct PriceSwitches {
    bool baseDiscounts = false;  // start from the discounted price instead of the list price
    bool extraDiscounts = false; // extra discounts by list, prefix and family
    bool extraMarkups = false;   // extra mark-up by list, prefix and family
    bool promotions = false;     // mark the articles on promotion
    bool precision = false;      // round to the currency's precision, not up to whole units
};

// A customer price-list type (a row of Listini.DBF).
struct PriceListType {
    QString code;
    int priceType = 1; // above 0 a selling list, otherwise a buying list (prices are costs)
    PriceSwitches switches;
    bool customerDiscounts = false;
    double generalMarkup = 0;
    double generalDiscount = 0;
};

// The fields of an article that its price depends on: a warehouse article of
// Listino.dbf or a supplier article of mag00.dbf.
struct ArticleRow {
    bool warehouse = false;
    QString list;         // supplier price list (LISTINO); empty for a warehouse article
    QString code;         // CODICE
    QString sigla;        // supplier prefix (SIGF); for a warehouse article its first CARSIGLA characters
    QString family;       // FAMIGLIA; none for a warehouse article
    QString supplierCode; // CODF
    double listPrice = 0; // PR_LISTINO or PREZZOL
    double price = 0;     // PREZZO, the discounted price
    double cost = 0;      // COSTO (a calculated field of supplier articles)
    QString currency;     // VALUTA
    QString vatCode;      // IVA
    int pieces = 1;       // NPEZZI
    double raee = 0;      // RAEE

    // The row of a dataset with the fields of Listino.dbf / mag00.dbf (fields
    // that the dataset lacks read as empty).
    static ArticleRow fromWarehouse(const engine::Dataset &dataset);
    static ArticleRow fromSupplier(const engine::Dataset &dataset);
};

// Extra discounts and mark-up (percentages) of scoric.dbf.
struct ExtraDiscounts {
    double discount1 = 0;
    double discount2 = 0;
    double discount3 = 0;
    double markup = 0;
};

// The promotion row that decides for an article (promo00.dbf).
struct PromotionRow {
    QString currency;        // VALUTA
    double quantity = 0;     // QTA: the least quantity
    double price = 0;        // PREZZOQTA: promotional price, 0 = none
    double discount = 0;     // SCONTOQTA
    QDate from, to;          // DATAINI, DATAFINE
    bool withoutDiscounts = false; // SENZASCON: the price before the extra discounts
};

// What a promotion gives a document line.
struct Promotion {
    double discount = 0;
    double price = -1; // -1: no promotional price
    int pieces = 0;
};

// The session's five price switches as they stand, and all five written at once.
PriceSwitches ReadSessionSwitches(PriceSettings &settings);
void WriteSessionSwitches(PriceSettings &settings, const PriceSwitches &switches);

// Keeps the session's price switches for the length of a piece of work that
// sets others (a print, a price-list update): they are written back, and the
// views refreshed, however the work ends.
class SessionSwitchesGuard {
public:
    SessionSwitchesGuard(PriceSettings &settings, std::function<void()> refresh);
    ~SessionSwitchesGuard();
    SessionSwitchesGuard(const SessionSwitchesGuard &) = delete;
    SessionSwitchesGuard &operator=(const SessionSwitchesGuard &) = delete;

    // Sets the switches for the work and refreshes the views.
    void set(const PriceSwitches &switches);
    const PriceSwitches &saved() const { return m_saved; }

private:
    PriceSettings &m_settings;
    PriceSwitches m_saved;
    std::function<void()> m_refresh;
};

// The calculated price fields of an article row.
struct ArticlePrices {
    double prz = 0;
    double prz1 = 0;
    double cost = 0;               // COSTO of a supplier article (its data COSTO for a warehouse one)
    std::optional<bool> promotion; // PROMO, when the switches ask for it
};

// Article pricing: the calculated prices of the article tables (handlers
// installed into TDati), the customer price list in force, extra discounts,
// mark-ups and promotions. Look-ups read the tables by key without moving
// the shared components; today comes from the platform clock. Made after
// TDati and destroyed before it (it installs and removes TDati's hooks).
class Pricing {
public:
    Pricing(TDati &dati, const Currency &currency, PriceSettings &settings);
    ~Pricing();
    Pricing(const Pricing &) = delete;
    Pricing &operator=(const Pricing &) = delete;

    // Makes a customer price list current (called by TDati::SetLisCli): a code
    // found in Listini.DBF sets the price type, the Lis* properties and LisCli;
    // a code not found changes nothing; an empty code empties LisCli only.
    void ApplyLisCli(const QString &code);

    double ListiniPrice(engine::Dataset &dataset, int cfDoc, bool precision, bool promotions,
                        bool extraMarkups, bool extraDiscounts, bool baseDiscounts, int priceType);
    double MagazzinoPrice(engine::Dataset &dataset, int cfDoc, bool precision, bool promotions,
                          bool extraMarkups, bool extraDiscounts, bool baseDiscounts, int priceType);
    ExtraDiscounts GetExtraDiscounts(const QString &list, const QString &sigla, const QString &family);
    bool IsPromotionActive(const QString &list, const QString &code);
    // The promotion of a document line, its price in the currency of the
    // current document header (DocT00) and the open document's VAT form.
    Promotion GetPromotion(const QString &list, const QString &code, const QString &vatCode,
                           double quantity);
    // The same in a named document currency.
    Promotion GetPromotion(const QString &list, const QString &code, const QString &vatCode,
                           double quantity, const QString &documentCurrency);

    // The calculation handlers.
    void ListiniCalcFields(engine::Dataset &dataset);
    void MagazzinoCalcFields(engine::Dataset &dataset);
    void ConnessioniCalcFields(engine::Dataset &dataset);
    void TempCalcFields(engine::Dataset &dataset);

    // --- Building blocks for the document code --------------------------------

    // The price of an article under explicit switches; `promotion` receives the
    // promotion flag when the switches ask for it. lisCli is the price list
    // whose own promotions count.
    double ArticlePrice(const ArticleRow &article, int cfDoc, const PriceSwitches &switches,
                        int priceType, const QString &lisCli, std::optional<bool> *promotion = nullptr);
    // The calculated fields of an article as its table shows them now (the
    // price list in force, or the session switches).
    ArticlePrices ArticleCalcFields(const ArticleRow &article);
    // A supplier article's buying price for its price unit: its price under
    // the buying list "AC" with that list's switches (the session's without
    // it), as the supplier grid shows it in COSTO. The warehouse article made
    // from it starts with this cost.
    double BuyingCost(const ArticleRow &supplierArticle, std::optional<bool> *promotion = nullptr);
    // An article's PRZ as a document line's list price: converted from the
    // article's currency to the document's (rounded as the session's
    // precision asks) and brought to the open document's VAT form.
    double DocumentPrice(double prz, const QString &articleCurrency, const QString &documentCurrency,
                         const QString &vatCode);

    std::optional<ArticleRow> FindSupplierArticle(const QString &list, const QString &code);
    std::optional<ArticleRow> FindWarehouseArticle(const QString &code);
    // The promotion row that decides for an article today: the one of the price
    // list in force while in date, else the one for every list while in date.
    std::optional<PromotionRow> FindPromotion(const QString &list, const QString &code);
    // What a deciding promotion row gives a line of a quantity.
    Promotion PromotionFor(const PromotionRow &row, double quantity, int articlePieces,
                           const QString &vatCode, const QString &documentCurrency);

    // A price-list type by code, from a cache of Listini.DBF, read again when
    // the list in force changes, when the types are edited, and whenever the
    // data folder changed since the cache was filled (also by another
    // workstation).
    std::optional<PriceListType> PriceList(const QString &code);
    void InvalidatePriceLists() { m_listsLoaded = false; }

    // While a caller reads one snapshot of the data folder (inside one read
    // transaction, so nothing changes meanwhile), the extra discounts and the
    // promotions looked up are kept: a key asked again is not read again.
    // Ending the snapshot forgets them.
    void BeginSnapshot();
    void EndSnapshot();

    // The switches of the price list in force (its Lis* properties).
    PriceSwitches ListSwitches();
    // The session's switches.
    PriceSwitches SessionSwitches();

private:
    void loadPriceLists();
    void roundInCurrency(double &price, const QString &currency, bool precision) const;
    void setPromo(engine::Dataset &dataset, const std::optional<bool> &promo) const;
    bool inDate(const QDate &from, const QDate &to) const;
    std::optional<PromotionRow> promotionRow(const QString &lisCli, const QString &list,
                                             const QString &code);
    int articlePieces(const QString &list, const QString &code);

    TDati &m_dati;
    const Currency &m_currency;
    PriceSettings &m_settings;
    RowLookup m_extraDiscounts;
    RowLookup m_promotions;
    RowLookup m_supplierArticles;
    RowLookup m_warehouseArticles;
    RowLookup m_priceLists;
    std::function<void(engine::Dataset &)> m_typesAfterPost, m_typesAfterDelete;
    QHash<QString, PriceListType> m_lists;
    bool m_listsLoaded = false;
    qint64 m_listsStamp = 0;
    // Look-ups kept while a snapshot is read, by their keys joined.
    bool m_inSnapshot = false;
    QHash<QString, std::optional<QVariantList>> m_extraSeen;
    QHash<QString, QList<QVariantList>> m_promotionsSeen;
};

} // namespace core
