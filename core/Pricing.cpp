/*
 * Computes article prices for the warehouse (Listino.dbf) and supplier (mag00.dbf) tables and for
 * document lines. The constructor builds keyed look-ups over five tables and installs its handlers
 * into TDati, so TDati's calculated fields call back here. ArticleCalcFields chooses between the
 * Lis* properties of the price list in force and the session switches, then ArticlePrice picks a
 * starting price, applies extra discounts and mark-ups from scoric.dbf, flags promotions from
 * promo00.dbf and rounds in the article's currency. Price-list types are cached until the database
 * change stamp moves, and between BeginSnapshot and EndSnapshot discount and promotion look-ups
 * are cached by key.
 */
#include "core/Pricing.h"

#include "core/Currency.h"
#include "core/Dati.h"
#include "core/PriceSettings.h"
#include "core/Util.h"
#include "core/VatInclusion.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "core/FieldReading.h"
#include "engine/WriteRules.h"
#include "platform/Clock.h"

#include <algorithm>

namespace core {

using engine::Dataset;

namespace {


// The list name under which warehouse articles' extra discounts and promotions are keyed, since a
// warehouse article has no supplier list of its own.
const QString kWarehouseList = QStringLiteral("MAGAZZINO");
// The code of the buying list that BuyingCost looks up among the price-list types.
const QString kBuyingList = QStringLiteral("AC");




// A field the dataset lacks is skipped without error, so one handler can serve datasets with fewer
// fields.
void setField(Dataset &d, const char *name, const QVariant &value)
{
    if (engine::Field *f = d.findField(QString::fromLatin1(name)))
        f->setValue(value);
}

// A property that cannot be read as a bool counts as false, so ListSwitches gives all switches off
// before any list has been applied.
bool propertyBool(TPropertyList &props, const char *name)
{
    try {
        return props.getBool(QString::fromLatin1(name));
    } catch (const VariantConversionError &) {
        return false; // never written: the switch is off
    }
}

// A missing value reads as 0, which leaves prz1 equal to prz: (0/100 + 1) * p * (1 - 0/100) = p.
double propertyDouble(TPropertyList &props, const char *name)
{
    try {
        return props.getDouble(QString::fromLatin1(name));
    } catch (const VariantConversionError &) {
        return 0.0;
    }
}

// A look-up key as one text: its values apart by a character no key holds.
QString pricingSnapshotKey(const QVariantList &key)
{
    // Each value is followed by the separator, so {"A", ""} gives "A\x1f\x1f" and {"", "A"} gives
    // "\x1fA\x1f", and the two keys never collide.
    QString out;
    for (const QVariant &v : key) {
        out += v.toString();
        out += QChar(0x1f);
    }
    return out;
}

} // namespace

// --- ArticleRow --------------------------------------------------------------

ArticleRow ArticleRow::fromWarehouse(const Dataset &d)
{
    // CARSIGLA is the number of leading code characters that form the prefix, and a negative count
    // is clamped to 0. For example, code "ABC123" with CARSIGLA 3 gives sigla "ABC". The list and
    // family fields stay empty.
    ArticleRow a;
    a.warehouse = true;
    a.code = fieldText(d, "CODICE");
    a.sigla = a.code.left(std::max(0, fieldWhole(d, "CARSIGLA")));
    a.listPrice = fieldNumber(d, "PR_LISTINO");
    a.price = fieldNumber(d, "PREZZO");
    a.cost = fieldNumber(d, "COSTO");
    a.currency = fieldText(d, "VALUTA");
    a.vatCode = fieldText(d, "IVA");
    a.pieces = fieldWhole(d, "NPEZZI");
    a.raee = fieldNumber(d, "RAEE");
    return a;
}

// Unlike a look-up through FindSupplierArticle, this reads COSTO from the dataset, and warehouse
// stays false, so ArticleCalcFields replaces the cost with BuyingCost.
ArticleRow ArticleRow::fromSupplier(const Dataset &d)
{
    ArticleRow a;
    a.list = fieldText(d, "LISTINO");
    a.code = fieldText(d, "CODICE");
    a.sigla = fieldText(d, "SIGF");
    a.family = fieldText(d, "FAMIGLIA");
    a.supplierCode = fieldText(d, "CODF");
    a.listPrice = fieldNumber(d, "PREZZOL");
    a.price = fieldNumber(d, "PREZZO");
    a.cost = fieldNumber(d, "COSTO");
    a.currency = fieldText(d, "VALUTA");
    a.vatCode = fieldText(d, "IVA");
    a.pieces = fieldWhole(d, "NPEZZI");
    a.raee = fieldNumber(d, "RAEE");
    return a;
}

// --- Pricing -----------------------------------------------------------------

Pricing::Pricing(TDati &dati, const Currency &currency, PriceSettings &settings)
    : m_dati(dati), m_currency(currency), m_settings(settings),
      m_extraDiscounts(dati.database(), QStringLiteral("scoric.dbf"),
                       {QStringLiteral("LISTINO"), QStringLiteral("SIGLA"), QStringLiteral("FAMIGLIA")},
                       {QStringLiteral("SCONTO1"), QStringLiteral("SCONTO2"), QStringLiteral("SCONTO3"),
                        QStringLiteral("RICARICO"), QStringLiteral("DATA")}),
      m_promotions(dati.database(), QStringLiteral("promo00.dbf"),
                   {QStringLiteral("TIPOLIST"), QStringLiteral("LISTINO"), QStringLiteral("CODF")},
                   {QStringLiteral("VALUTA"), QStringLiteral("QTA"), QStringLiteral("PREZZOQTA"),
                    QStringLiteral("SCONTOQTA"), QStringLiteral("DATAINI"), QStringLiteral("DATAFINE"),
                    QStringLiteral("SENZASCON")},
                   true),
      m_supplierArticles(dati.database(), QStringLiteral("mag00.dbf"),
                         {QStringLiteral("LISTINO"), QStringLiteral("CODICE")},
                         {QStringLiteral("LISTINO"), QStringLiteral("CODICE"), QStringLiteral("SIGF"),
                          QStringLiteral("FAMIGLIA"), QStringLiteral("CODF"), QStringLiteral("PREZZOL"),
                          QStringLiteral("PREZZO"), QStringLiteral("VALUTA"), QStringLiteral("IVA"),
                          QStringLiteral("NPEZZI"), QStringLiteral("RAEE")}),
      m_warehouseArticles(dati.database(), QStringLiteral("Listino.dbf"), {QStringLiteral("CODICE")},
                          {QStringLiteral("CODICE"), QStringLiteral("CARSIGLA"),
                           QStringLiteral("PR_LISTINO"), QStringLiteral("PREZZO"), QStringLiteral("COSTO"),
                           QStringLiteral("VALUTA"), QStringLiteral("IVA"), QStringLiteral("NPEZZI"),
                           QStringLiteral("RAEE")}),
      m_priceLists(dati.database(), QStringLiteral("Listini.DBF"), {},
                   {QStringLiteral("LISTINO"), QStringLiteral("TIPOPRZ"), QStringLiteral("SCBASE"),
                    QStringLiteral("SCEXTRA"), QStringLiteral("RICEXTRA"), QStringLiteral("PROMOZIONI"),
                    QStringLiteral("SCCLIENTE"), QStringLiteral("PRECISIONE"), QStringLiteral("RICGEN"),
                    QStringLiteral("SCGEN")})
{
    // The lambdas capture this, so the destructor must clear them before the object goes away.
    m_dati.applyLisCli = [this](const QString &code) { ApplyLisCli(code); };
    m_dati.listiniPricing = [this](Dataset &d) { ListiniCalcFields(d); };
    m_dati.magazzinoPricing = [this](Dataset &d) { MagazzinoCalcFields(d); };
    m_dati.connessioniPricing = [this](Dataset &d) { ConnessioniCalcFields(d); };
    m_dati.tempPricing = [this](Dataset &d) { TempCalcFields(d); };

    // Edited price-list types are read again at the next price.
    engine::Table *types = m_dati.TipoListini;
    // The handlers that were already in place are kept, so they can be chained and put back by the
    // destructor.
    m_typesAfterPost = types->afterPost;
    m_typesAfterDelete = types->afterDelete;
    // The cache is marked stale before the earlier handler runs, so it stays stale even if that
    // handler throws.
    types->afterPost = [this](Dataset &d) {
        InvalidatePriceLists();
        if (m_typesAfterPost)
            m_typesAfterPost(d);
    };
    types->afterDelete = [this](Dataset &d) {
        InvalidatePriceLists();
        if (m_typesAfterDelete)
            m_typesAfterDelete(d);
    };
}

Pricing::~Pricing()
{
    // The hooks are cleared, so TDati no longer calls into this object, and the table's earlier
    // handlers are restored afterwards.
    m_dati.applyLisCli = nullptr;
    m_dati.listiniPricing = nullptr;
    m_dati.magazzinoPricing = nullptr;
    m_dati.connessioniPricing = nullptr;
    m_dati.tempPricing = nullptr;
    m_dati.TipoListini->afterPost = m_typesAfterPost;
    m_dati.TipoListini->afterDelete = m_typesAfterDelete;
}

// --- Price lists ---------------------------------------------------------------

void Pricing::loadPriceLists()
{
    // The change stamp is taken before the rows are read. A change made during the read therefore
    // leaves a newer stamp, and the next PriceList call reads the types again.
    m_lists.clear();
    m_listsStamp = m_dati.database().changeStamp();
    // An empty key with no key fields returns every row. Columns follow the constructor's field
    // list, from LISTINO at index 0 to SCGEN at index 9.
    for (const QVariantList &row : m_priceLists.findAll({})) {
        PriceListType t;
        t.code = row[0].toString();
        t.priceType = row[1].toInt();
        t.switches.baseDiscounts = row[2].toBool();
        t.switches.extraDiscounts = row[3].toBool();
        t.switches.extraMarkups = row[4].toBool();
        t.switches.promotions = row[5].toBool();
        t.customerDiscounts = row[6].toBool();
        t.switches.precision = row[7].toBool();
        t.generalMarkup = row[8].toDouble();
        t.generalDiscount = row[9].toDouble();
        // When two rows share a code, the first one read is kept.
        if (!m_lists.contains(t.code))
            m_lists.insert(t.code, t);
    }
    m_listsLoaded = true;
}

std::optional<PriceListType> Pricing::PriceList(const QString &code)
{
    // The cache is refilled when it was invalidated or when the database has changed since it was
    // filled.
    if (!m_listsLoaded || m_dati.database().changeStamp() != m_listsStamp)
        loadPriceLists();
    // The code as the table stores it, so that the cache finds what a seek finds.
    const engine::TableDef &def = m_dati.database().table(QStringLiteral("Listini.DBF"));
    // The key is converted the way a write would store LISTINO, so a code typed differently from
    // its stored form still matches its cache entry.
    const auto field = std::find_if(def.fields.begin(), def.fields.end(), [](const engine::FieldDef &f) {
        return f.name == QLatin1String("LISTINO");
    });
    const QString key = engine::WriteRules::toStorage(*field, code).toString();
    const auto it = m_lists.constFind(key);
    // An empty stored key never names a list, even if a row with an empty code was cached.
    if (key.isEmpty() || it == m_lists.constEnd())
        return std::nullopt;
    return *it;
}

void Pricing::ApplyLisCli(const QString &code)
{
    // A missing or throwing display handler never stops the list from being applied.
    const auto show = [this](const QString &c) {
        if (!m_dati.host().showPriceList)
            return;
        try {
            m_dati.host().showPriceList(c);
        } catch (...) {
            // The main window's field is only a display.
        }
    };
    // Clearing the list keeps the current price type and leaves the Lis* properties as they were.
    // ListSwitches is only consulted while LisCli is not blank.
    if (code.isEmpty()) {
        m_dati.setPriceListInForce(QString(), m_dati.PriceType());
        show(QString());
        return;
    }
    // Forces PriceList to read the types afresh for the new list.
    m_listsLoaded = false; // read the types afresh when the list changes
    const std::optional<PriceListType> list = PriceList(code);
    // An unknown code leaves the list in force, the properties and the display unchanged.
    if (!list)
        return;
    // The list's switches and general mark-up and discount are stored as Lis* properties for
    // ListSwitches and ArticleCalcFields. They are written before the list is put in force.
    TPropertyList &props = *m_dati.GetPropertyList();
    props.setBool(QStringLiteral("LisScontiBase"), list->switches.baseDiscounts);
    props.setBool(QStringLiteral("LisScontiExtra"), list->switches.extraDiscounts);
    props.setBool(QStringLiteral("LisRicarichiExtra"), list->switches.extraMarkups);
    props.setBool(QStringLiteral("LisPromozioni"), list->switches.promotions);
    props.setBool(QStringLiteral("LisScontiCliente"), list->customerDiscounts);
    props.setBool(QStringLiteral("LisPrecisione"), list->switches.precision);
    props.setDouble(QStringLiteral("LisRicaricoGenerale"), list->generalMarkup);
    props.setDouble(QStringLiteral("LisScontoGenerale"), list->generalDiscount);
    m_dati.setPriceListInForce(code, list->priceType);
    show(code);
}

PriceSwitches Pricing::ListSwitches()
{
    // Only the five switches are read; LisScontiCliente and the general percentages are not part
    // of PriceSwitches.
    TPropertyList &props = *m_dati.GetPropertyList();
    PriceSwitches s;
    s.baseDiscounts = propertyBool(props, "LisScontiBase");
    s.extraDiscounts = propertyBool(props, "LisScontiExtra");
    s.extraMarkups = propertyBool(props, "LisRicarichiExtra");
    s.promotions = propertyBool(props, "LisPromozioni");
    s.precision = propertyBool(props, "LisPrecisione");
    return s;
}

PriceSwitches Pricing::SessionSwitches()
{
    return ReadSessionSwitches(m_settings);
}

PriceSwitches ReadSessionSwitches(PriceSettings &settings)
{
    PriceSwitches s;
    s.baseDiscounts = settings.ScontiBase();
    s.extraDiscounts = settings.ScontiExtra();
    s.extraMarkups = settings.RicarichiExtra();
    s.promotions = settings.Promozioni();
    s.precision = settings.Precisione();
    return s;
}

void WriteSessionSwitches(PriceSettings &settings, const PriceSwitches &switches)
{
    settings.SetScontiBase(switches.baseDiscounts);
    settings.SetScontiExtra(switches.extraDiscounts);
    settings.SetRicarichiExtra(switches.extraMarkups);
    settings.SetPromozioni(switches.promotions);
    settings.SetPrecisione(switches.precision);
}

// The switches in force at construction are captured here, and these are the values the destructor
// writes back.
SessionSwitchesGuard::SessionSwitchesGuard(PriceSettings &settings, std::function<void()> refresh)
    : m_settings(settings), m_saved(ReadSessionSwitches(settings)), m_refresh(std::move(refresh))
{
}

SessionSwitchesGuard::~SessionSwitchesGuard()
{
    // Values are restored before the refresh, so the views redraw with them. An exception from the
    // refresh is swallowed because a destructor must not throw.
    WriteSessionSwitches(m_settings, m_saved);
    if (m_refresh) {
        try {
            m_refresh();
        } catch (...) {
            // The values are back; the views show them at their next refresh.
        }
    }
}

void SessionSwitchesGuard::set(const PriceSwitches &switches)
{
    // Unlike in the destructor, an exception from the refresh propagates to the caller, and the
    // switches stay written.
    WriteSessionSwitches(m_settings, switches);
    if (m_refresh)
        m_refresh();
}

// --- Extra discounts and promotions ----------------------------------------------

bool Pricing::inDate(const QDate &from, const QDate &to) const
{
    // A missing start counts as long ago, a missing end as already past.
    const QDate today = platform::clock().today();
    // A row with no start date and an end date of today is in date. A row with no end date is
    // never in date, whatever its start.
    return (!from.isValid() || from <= today) && to.isValid() && today <= to;
}

void Pricing::BeginSnapshot()
{
    // Starting a snapshot also drops anything kept from an earlier snapshot that was never ended.
    m_inSnapshot = true;
    m_extraSeen.clear();
    m_promotionsSeen.clear();
}

void Pricing::EndSnapshot()
{
    m_inSnapshot = false;
    m_extraSeen.clear();
    m_promotionsSeen.clear();
}

ExtraDiscounts Pricing::GetExtraDiscounts(const QString &list, const QString &sigla,
                                          const QString &family)
{
    // Keys go from most to least specific: prefix and family, prefix only, family only, then the
    // whole list. The first key with a row decides, even when that row has expired, so an expired
    // specific row gives zeros rather than falling back to a broader row.
    const QList<QVariantList> keys{{list, sigla, family},
                                   {list, sigla, QString()},
                                   {list, QString(), family},
                                   {list, QString(), QString()}};
    for (const QVariantList &key : keys) {
        std::optional<QVariantList> row;
        // A miss is cached as an empty optional, so a key with no row is not read again during the
        // snapshot.
        if (m_inSnapshot) {
            const QString seen = pricingSnapshotKey(key);
            if (const auto it = m_extraSeen.constFind(seen); it != m_extraSeen.constEnd()) {
                row = *it;
            } else {
                row = m_extraDiscounts.find(key);
                m_extraSeen.insert(seen, row);
            }
        } else {
            row = m_extraDiscounts.find(key);
        }
        if (!row)
            continue;
        // A row dated before today has expired (a row without date too).
        const QDate until = row->at(4).toDate();
        // A row dated today still applies, while a row dated yesterday or with no date gives no
        // discounts.
        if (!until.isValid() || until < platform::clock().today())
            return {};
        // Columns follow the constructor's list: SCONTO1, SCONTO2, SCONTO3 and RICARICO.
        return {row->at(0).toDouble(), row->at(1).toDouble(), row->at(2).toDouble(),
                row->at(3).toDouble()};
    }
    return {};
}

std::optional<PromotionRow> Pricing::promotionRow(const QString &lisCli, const QString &list,
                                                  const QString &code)
{
    // Of several promotions of one key the first in date decides, so that an
    // ended promotion does not hide the one that runs now.
    for (const QString &type : {lisCli, QString()}) {
        // Rows of the list in force are tried first, then rows with an empty list type that hold
        // for every list. When lisCli is empty, the same key is looked up twice.
        const QVariantList key{type, list, code};
        QList<QVariantList> rows;
        if (m_inSnapshot) {
            const QString seen = pricingSnapshotKey(key);
            if (const auto it = m_promotionsSeen.constFind(seen); it != m_promotionsSeen.constEnd()) {
                rows = *it;
            } else {
                // All rows of the key are fetched and cached together, so the date filter below
                // runs on the cached list.
                rows = m_promotions.findAll(key);
                m_promotionsSeen.insert(seen, rows);
            }
        } else {
            rows = m_promotions.findAll(key);
        }
        for (const QVariantList &row : std::as_const(rows)) {
            // An out-of-date row is skipped rather than ending the search, so a later row of the
            // same key or the generic type can still decide.
            if (!inDate(row[4].toDate(), row[5].toDate()))
                continue;
            PromotionRow p;
            p.currency = row[0].toString();
            p.quantity = row[1].toDouble();
            p.price = row[2].toDouble();
            p.discount = row[3].toDouble();
            p.from = row[4].toDate();
            p.to = row[5].toDate();
            p.withoutDiscounts = row[6].toBool();
            return p;
        }
    }
    return std::nullopt;
}

std::optional<PromotionRow> Pricing::FindPromotion(const QString &list, const QString &code)
{
    // The promotion depends on the list in force at the time of the call.
    return promotionRow(m_dati.LisCli(), list, code);
}

bool Pricing::IsPromotionActive(const QString &list, const QString &code)
{
    return FindPromotion(list, code).has_value();
}

int Pricing::articlePieces(const QString &list, const QString &code)
{
    // The warehouse list name selects the warehouse table. An article that is not found gives 0
    // pieces.
    const std::optional<ArticleRow> a =
        list == kWarehouseList ? FindWarehouseArticle(code) : FindSupplierArticle(list, code);
    return a ? a->pieces : 0;
}

Promotion Pricing::PromotionFor(const PromotionRow &row, double quantity, int articlePieces,
                                const QString &vatCode, const QString &documentCurrency)
{
    Promotion p;
    // Below the least quantity the result is empty: discount 0, price -1 and pieces 0. For
    // example, a row with QTA 10 and a line of 6 gets nothing.
    if (quantity < row.quantity)
        return p;
    p.discount = row.discount;
    // A PREZZOQTA of 0 means the promotion gives only its discount, so pieces stay 0 and price
    // stays -1.
    if (row.price != 0) {
        p.pieces = articlePieces;
        const double price =
            m_currency.ConvertAmount(row.currency, documentCurrency, row.price, RoundMode::Nearest, 1);
        // The converted promotional price is brought to the open document's VAT form, as
        // DocumentPrice does for list prices.
        p.price = ConvertVatInclusion(m_dati.database(), vatCode, false, m_settings.ScorporoIVA(), price);
    }
    return p;
}

Promotion Pricing::GetPromotion(const QString &list, const QString &code, const QString &vatCode,
                                double quantity, const QString &documentCurrency)
{
    const std::optional<PromotionRow> row = FindPromotion(list, code);
    if (!row)
        return {};
    // The article is read only when PromotionFor will use its pieces, which saves a look-up for
    // lines below the quantity or promotions without a price.
    const bool needsPieces = quantity >= row->quantity && row->price != 0;
    return PromotionFor(*row, quantity, needsPieces ? articlePieces(list, code) : 0, vatCode,
                        documentCurrency);
}

Promotion Pricing::GetPromotion(const QString &list, const QString &code, const QString &vatCode,
                                double quantity)
{
    QString currency;
    engine::Table *header = m_dati.DocT00;
    // With no active, non-empty header, the currency stays empty.
    if (header && header->isActive() && !header->isEmpty())
        currency = header->fieldByName(QStringLiteral("VALUTA")).asString();
    return GetPromotion(list, code, vatCode, quantity, currency);
}

// --- Articles ------------------------------------------------------------------

std::optional<ArticleRow> Pricing::FindSupplierArticle(const QString &list, const QString &code)
{
    // The look-up has no COSTO column, so cost stays 0 here. ArticleCalcFields fills it from
    // BuyingCost.
    const std::optional<QVariantList> r = m_supplierArticles.find({list, code});
    if (!r)
        return std::nullopt;
    ArticleRow a;
    a.list = r->at(0).toString();
    a.code = r->at(1).toString();
    a.sigla = r->at(2).toString();
    a.family = r->at(3).toString();
    a.supplierCode = r->at(4).toString();
    a.listPrice = r->at(5).toDouble();
    a.price = r->at(6).toDouble();
    a.currency = r->at(7).toString();
    a.vatCode = r->at(8).toString();
    a.pieces = r->at(9).toInt();
    a.raee = r->at(10).toDouble();
    return a;
}

std::optional<ArticleRow> Pricing::FindWarehouseArticle(const QString &code)
{
    const std::optional<QVariantList> r = m_warehouseArticles.find({code});
    if (!r)
        return std::nullopt;
    ArticleRow a;
    a.warehouse = true;
    a.code = r->at(0).toString();
    // The prefix is derived as in fromWarehouse, from the leading CARSIGLA characters of the code.
    a.sigla = a.code.left(std::max(0, r->at(1).toInt()));
    a.listPrice = r->at(2).toDouble();
    a.price = r->at(3).toDouble();
    a.cost = r->at(4).toDouble();
    a.currency = r->at(5).toString();
    a.vatCode = r->at(6).toString();
    a.pieces = r->at(7).toInt();
    a.raee = r->at(8).toDouble();
    return a;
}

// --- Prices ----------------------------------------------------------------------

void Pricing::roundInCurrency(double &price, const QString &currency, bool precision) const
{
    // The article's own currency converted to itself: only the rounding applies.
    price = precision ? m_currency.ConvertPrice(currency, currency, price, RoundMode::Nearest, 1)
                      : m_currency.ConvertAmount(currency, currency, price, RoundMode::Up, 100);
}

double Pricing::ArticlePrice(const ArticleRow &a, int cfDoc, const PriceSwitches &sw, int priceType,
                             const QString &lisCli, std::optional<bool> *promotion)
{
    double price;
    // For a non-sale document the cost is taken as it is: no extra discounts or mark-ups, though
    // the promotion flag and rounding still apply.
    if (cfDoc > 0) {
        price = a.cost;
    } else {
        // A price type of 0 or below starts from the cost. Otherwise baseDiscounts chooses the
        // discounted PREZZO over the list price.
        price = priceType <= 0 ? a.cost : sw.baseDiscounts ? a.price : a.listPrice;
        if (sw.extraDiscounts || sw.extraMarkups) {
            // A warehouse article has no family, so only its prefix row or the list-wide row of
            // MAGAZZINO can match.
            const ExtraDiscounts e = a.warehouse ? GetExtraDiscounts(kWarehouseList, a.sigla, QString())
                                                 : GetExtraDiscounts(a.list, a.sigla, a.family);
            if (sw.extraDiscounts)
                price = (1 - e.discount1 / 100) * price * (1 - e.discount2 / 100) * (1 - e.discount3 / 100);
            if (sw.extraMarkups)
                price = (e.markup / 100 + 1) * price;
        }
    }
    // The flag is set only when the switch is on and the caller asked for it. A std::exception
    // from a supplier look-up leaves *promotion as it was.
    if (sw.promotions && promotion) {
        if (a.warehouse) {
            *promotion = promotionRow(lisCli, kWarehouseList, a.code).has_value();
        } else {
            try {
                *promotion = promotionRow(lisCli, a.list, a.code).has_value();
            } catch (const std::exception &) {
                // The flag of a supplier article is only a hint in the grid.
            }
        }
    }
    // Rounding is applied last, in the article's own currency, after every discount and mark-up.
    roundInCurrency(price, a.currency, sw.precision);
    return price;
}

double Pricing::BuyingCost(const ArticleRow &a, std::optional<bool> *promotion)
{
    // The price under the buying list "AC", computed from the cached row of
    // that list: the list in force and the grids stay as they are. The price
    // is the supplier's (type 1) whatever the list's own type: a cost list
    // would start from the cost this computes.
    const std::optional<PriceListType> buying = PriceList(kBuyingList);
    // Without an "AC" type, the switches and promotions of the list in force are used instead.
    const PriceSwitches sw = buying ? buying->switches : ListSwitches();
    const QString list = buying ? kBuyingList : m_dati.LisCli();
    // With cfDoc 0 and price type 1, the buying cost always starts from PREZZO or the list price,
    // never from the article's cost.
    return ArticlePrice(a, 0, sw, 1, list, promotion);
}

ArticlePrices Pricing::ArticleCalcFields(const ArticleRow &article)
{
    ArticlePrices result;
    // A copy is made so a supplier article's cost can be replaced without touching the caller's
    // row.
    ArticleRow a = article;
    // The buying cost's promotion flag is stored first, and the selling price's flag below
    // replaces it only when it is set.
    if (!a.warehouse)
        a.cost = BuyingCost(a, &result.promotion);
    result.cost = a.cost;

    std::optional<bool> promotion;
    const QString lisCli = m_dati.LisCli();
    const int cfDoc = m_settings.CFDoc();
    // A LisCli made only of spaces counts as no list. For example, prz 100 with a general mark-up
    // of 10 and a general discount of 5 gives prz1 = 1.1 * 100 * 0.95 = 104.5.
    if (!lisCli.trimmed().isEmpty()) {
        result.prz = ArticlePrice(a, cfDoc, ListSwitches(), m_dati.PriceType(), lisCli, &promotion);
        TPropertyList &props = *m_dati.GetPropertyList();
        result.prz1 = (propertyDouble(props, "LisRicaricoGenerale") / 100 + 1) * result.prz
                    * (1 - propertyDouble(props, "LisScontoGenerale") / 100);
    } else {
        // With no list in force, the session switches and price type 1 are used, and no general
        // mark-up or discount applies.
        result.prz = ArticlePrice(a, cfDoc, SessionSwitches(), 1, lisCli, &promotion);
        result.prz1 = result.prz;
    }
    if (promotion)
        result.promotion = promotion;
    return result;
}

double Pricing::ListiniPrice(Dataset &d, int cfDoc, bool precision, bool promotions, bool extraMarkups,
                             bool extraDiscounts, bool baseDiscounts, int priceType)
{
    // Brace order follows the struct (baseDiscounts, extraDiscounts, extraMarkups, promotions,
    // precision), which is the reverse of the parameter order.
    const PriceSwitches sw{baseDiscounts, extraDiscounts, extraMarkups, promotions, precision};
    std::optional<bool> promo;
    const double price = ArticlePrice(ArticleRow::fromWarehouse(d), cfDoc, sw, priceType,
                                      m_dati.LisCli(), &promo);
    // PROMO is written only when the flag was computed, so with promotions off the field keeps its
    // value.
    setPromo(d, promo);
    return price;
}

double Pricing::MagazzinoPrice(Dataset &d, int cfDoc, bool precision, bool promotions,
                               bool extraMarkups, bool extraDiscounts, bool baseDiscounts, int priceType)
{
    const PriceSwitches sw{baseDiscounts, extraDiscounts, extraMarkups, promotions, precision};
    std::optional<bool> promo;
    const double price = ArticlePrice(ArticleRow::fromSupplier(d), cfDoc, sw, priceType,
                                      m_dati.LisCli(), &promo);
    setPromo(d, promo);
    return price;
}

void Pricing::setPromo(Dataset &d, const std::optional<bool> &promo) const
{
    if (promo)
        setField(d, "PROMO", *promo);
}

void Pricing::ListiniCalcFields(Dataset &d)
{
    // COSTO is not written here, since a warehouse article's cost is its own data field.
    const ArticlePrices p = ArticleCalcFields(ArticleRow::fromWarehouse(d));
    setField(d, "PRZ", p.prz);
    setField(d, "PRZ1", p.prz1);
    setPromo(d, p.promotion);
}

void Pricing::MagazzinoCalcFields(Dataset &d)
{
    const ArticlePrices p = ArticleCalcFields(ArticleRow::fromSupplier(d));
    // COSTO receives the buying cost under the "AC" list.
    setField(d, "COSTO", p.cost);
    setField(d, "PRZ", p.prz);
    setField(d, "PRZ1", p.prz1);
    setPromo(d, p.promotion);
}

void Pricing::TempCalcFields(Dataset &d)
{
    // The row is read as a supplier article and priced with the session switches, cfDoc 0 and
    // price type 1. Only PRZ is written.
    setField(d, "PRZ", MagazzinoPrice(d, 0, m_settings.Precisione(), m_settings.Promozioni(),
                                      m_settings.RicarichiExtra(), m_settings.ScontiExtra(),
                                      m_settings.ScontiBase(), 1));
}

void Pricing::ConnessioniCalcFields(Dataset &d)
{
    // The linked supplier article is read by key; the supplier grid's cursor stays.
    const std::optional<ArticleRow> a = FindSupplierArticle(fieldText(d, "LISTINO"), fieldText(d, "CODICEINT"));
    if (!a)
        return;
    const ArticlePrices p = ArticleCalcFields(*a);
    // PRZ and RAEE are written as trimmed text rather than numbers.
    setField(d, "PRZ", FloatToTrimmedStr(p.prz));
    setPromo(d, p.promotion);
    setField(d, "NPEZZI", a->pieces);
    setField(d, "VALUTA", a->currency);
    setField(d, "RAEE", FloatToTrimmedStr(a->raee));
}

double Pricing::DocumentPrice(double prz, const QString &articleCurrency,
                              const QString &documentCurrency, const QString &vatCode)
{
    // The conversion runs from the article's currency to the document's with the session's
    // precision mode, before the VAT form is applied.
    const double price =
        m_settings.Precisione()
            ? m_currency.ConvertPrice(articleCurrency, documentCurrency, prz, RoundMode::Nearest, 1)
            : m_currency.ConvertPrice(articleCurrency, documentCurrency, prz, RoundMode::Up, 100);
    return ConvertVatInclusion(m_dati.database(), vatCode, false, m_settings.ScorporoIVA(), price);
}

} // namespace core
