/*
 * Drives Pricing through TDati over a data folder with a fixed clock. Each test reads the
 * calculated price fields of the article tables after a change to the PriceSettings switches, to
 * the price list in force or to the stored rows. PricingFixture seeds one supplier article, one
 * warehouse article, their extra-discount rows and a VAT code. Its helpers refresh a table, find a
 * key and read one field, so every figure is computed afresh.
 */
#include "core/Pricing.h"

#include "core/Currency.h"
#include "core/Dati.h"
#include "core/PriceSettings.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>

using namespace engine;
using platform::ScriptedUserInteraction;

namespace {

// Every date in the seeded rows is counted from this day, which the fixture installs as the
// platform clock.
const QDate kToday(2005, 6, 15);

struct PricingFixture {
    testsupport::TempDir dir;
    Database db{schema::catalogue()};
    ScriptedUserInteraction ui;
    platform::FixedClock clock{kToday};
    core::PriceSettings settings;
    // currency keeps the addresses of ui and settings, so those two members must be declared
    // before it.
    core::Currency currency{&ui, &settings};
    std::unique_ptr<core::TDati> dati;
    std::unique_ptr<core::Pricing> pricing;
    int gridRefreshes = 0;

    // The clock is set first so that all pricing sees kToday. TDati gets its host before
    // OpenTables, and Pricing is built over the opened TDati.
    PricingFixture()
    {
        platform::setClock(&clock);
        Database::createDataFolder(schema::catalogue(), dir.file("Doc"));
        db.openDataFolder(dir.file("Doc"), dir.file("Tmp"));
        dati = std::make_unique<core::TDati>(db, &ui);
        core::TDati::Host host;
        host.refreshArticleGrids = [this] { ++gridRefreshes; };
        dati->setHost(host);
        dati->OpenTables();
        pricing = std::make_unique<core::Pricing>(*dati, currency, settings);
        setSession(false, false, false, false, false);
        settings.SetDueDecimali(false);
        // A supplier article with its extra discounts, and a warehouse article.
        addSupplierArticle("A1", 100, 80);
        addExtraDiscount("FOR", "ABC", "F1", 10, 5, 0, 20, kToday);
        db.exec("INSERT INTO Listino (CODICE, CARSIGLA, PR_LISTINO, PREZZO, COSTO, VALUTA, NPEZZI) "
                "VALUES ('XYZ123', 3, 50, 40, 30, 'EUR', 2)");
        addExtraDiscount("MAGAZZINO", "XYZ", QString(), 10, 0, 0, 0, kToday);
        addVat("22", 22);
    }
    // Pricing is released before the TDati it was built on. The global clock is cleared so that no
    // later test reads kToday.
    ~PricingFixture()
    {
        pricing.reset();
        dati.reset();
        platform::setClock(nullptr);
    }

    void setSession(bool base, bool extraDiscounts, bool extraMarkups, bool promotions, bool precision)
    {
        settings.SetScontiBase(base);
        settings.SetScontiExtra(extraDiscounts);
        settings.SetRicarichiExtra(extraMarkups);
        settings.SetPromozioni(promotions);
        settings.SetPrecisione(precision);
    }
    void addSupplierArticle(const QString &code, double listPrice, double price,
                            const QVariant &currency = "EUR")
    {
        db.exec("INSERT INTO mag00 (LISTINO, CODICE, SIGF, CODF, FAMIGLIA, PREZZOL, PREZZO, VALUTA, "
                "NPEZZI, IVA) VALUES ('FOR', ?1, 'ABC', ?1, 'F1', ?2, ?3, ?4, 6, '22')",
                {code, listPrice, price, currency});
    }
    void addExtraDiscount(const QString &list, const QVariant &sigla, const QVariant &family, double d1,
                          double d2, double d3, double markup, const QDate &until)
    {
        db.exec("INSERT INTO scoric (LISTINO, SIGLA, FAMIGLIA, SCONTO1, SCONTO2, SCONTO3, RICARICO, DATA) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                {list, sigla.toString().isEmpty() ? QVariant() : sigla,
                 family.toString().isEmpty() ? QVariant() : family, d1, d2, d3, markup, until});
    }
    void addVat(const QString &code, double rate)
    {
        db.exec("INSERT INTO IVA (CODICEIVA, DESCBREVE, IVA) VALUES (?1, ?2, ?3)",
                {code, QString(code + "%"), rate});
    }
    void addPromotion(const QVariant &type, const QString &list, const QString &code, double qty,
                      double discount, double price, const QDate &from, const QDate &to,
                      const QString &currency = "EUR")
    {
        db.exec("INSERT INTO promo00 (TIPOLIST, LISTINO, CODF, QTA, SCONTOQTA, PREZZOQTA, DATAINI, "
                "DATAFINE, VALUTA) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                {type, list, code, qty, discount, price, from, to, currency});
    }
    void addPriceList(const QString &code, int type, bool base, bool extra, bool precision,
                      double markup, double discount)
    {
        db.exec("INSERT INTO Listini (LISTINO, TIPOPRZ, SCBASE, SCEXTRA, RICEXTRA, PROMOZIONI, SCCLIENTE, "
                "PRECISIONE, RICGEN, SCGEN) VALUES (?1, ?2, ?3, ?4, 0, 1, 1, ?5, ?6, ?7)",
                {code, type, base, extra, precision, markup, discount});
    }
    // The calculated field of a row of an article table, computed afresh.
    double field(Table &t, const QVariantList &key, const char *name)
    {
        // Refresh recalculates the calculated fields, so the value follows the current switches
        // and rows.
        t.refresh();
        EXPECT_TRUE(t.findKey(key));
        return t.fieldByName(name).asFloat();
    }
    double supplier(const char *name, const QString &code = "A1")
    {
        return field(*dati->Magazzino, {"FOR", code}, name);
    }
    double warehouse(const char *name)
    {
        dati->Listini->setIndexName("CODICE");
        return field(*dati->Listini, {"XYZ123"}, name);
    }
};

struct SupplierCase {
    const char *name;
    double listPrice, price;
    bool base, extraDiscounts, extraMarkups, precision;
    int cfDoc;
    int extraRowAge; // days since the extra-discount row's date (negative: in the future)
    double prz;
    double cost;
};

TEST(Pricing, SupplierArticlePricesByTheSessionSwitches)
{
    // Without base discounts the list price 100 is used, and 99.4 is rounded up to 100 unless
    // precision is on. Extra discounts give 100 × 0.90 × 0.95 = 85.5, and the mark-up gives 85.5 ×
    // 1.20 = 102.6. The cost applies the same discounts to the price: 80 × 0.90 × 0.95 = 68.4. A
    // row dated yesterday has expired, so the cost stays 80. A buying document prices at the cost,
    // which is rounded up to 69 without precision.
    const SupplierCase cases[] = {
        {"list price up to the euro", 100, 80, false, false, false, false, 0, 0, 100, 68.4},
        {"base discounts", 100, 80, true, false, false, false, 0, 0, 80, 68.4},
        {"99.4 without precision", 99.4, 80, false, false, false, false, 0, 0, 100, 68.4},
        {"99.4 with precision", 99.4, 80, false, false, false, true, 0, 0, 99.4, 68.4},
        {"extra 10/5/0 and mark-up 20", 100, 80, false, true, true, true, 0, 0, 102.6, 68.4},
        {"extra discounts only", 100, 80, false, true, false, true, 0, 0, 85.5, 68.4},
        {"extra mark-up only", 100, 80, false, false, true, true, 0, 0, 120, 68.4},
        {"extra row dated yesterday", 100, 80, false, true, true, true, 0, 1, 100, 80},
        {"extra row dated tomorrow", 100, 80, false, true, true, true, 0, -1, 102.6, 68.4},
        {"buying document: the cost", 100, 80, true, true, true, true, 1, 0, 68.4, 68.4},
        {"buying document without precision", 100, 80, false, false, false, false, 1, 0, 69, 68.4},
    };
    PricingFixture f;
    for (const SupplierCase &c : cases) {
        SCOPED_TRACE(c.name);
        f.db.exec("UPDATE mag00 SET PREZZOL=?1, PREZZO=?2", {c.listPrice, c.price});
        f.db.exec("UPDATE scoric SET DATA=?1 WHERE LISTINO='FOR'", {kToday.addDays(-c.extraRowAge)});
        f.setSession(c.base, c.extraDiscounts, c.extraMarkups, false, c.precision);
        f.settings.SetCFDoc(c.cfDoc);
        EXPECT_DOUBLE_EQ(f.supplier("PRZ"), c.prz);
        EXPECT_DOUBLE_EQ(f.supplier("PRZ1"), c.prz);
        EXPECT_DOUBLE_EQ(f.supplier("COSTO"), c.cost);
    }
    EXPECT_TRUE(f.ui.shown.isEmpty());
}

TEST(Pricing, WarehouseArticleUsesTheWarehouseListAndItsPrefix)
{
    PricingFixture f;
    f.setSession(false, true, false, false, true);
    EXPECT_DOUBLE_EQ(f.warehouse("PRZ"), 45); // 50 less 10 % for prefix XYZ
    f.setSession(true, false, false, false, true);
    EXPECT_DOUBLE_EQ(f.warehouse("PRZ"), 40);
    // With CFDoc 2 the warehouse price becomes the row's COSTO of 30.
    f.settings.SetCFDoc(2);
    EXPECT_DOUBLE_EQ(f.warehouse("PRZ"), 30); // COSTO
}

TEST(Pricing, ExtraDiscountRowsFallBackFromTheMostSpecific)
{
    PricingFixture f;
    // The results show the order of the search. An exact row for list, sigla and family is tried
    // first, then a row for the sigla alone, then the family alone, then the list alone. An
    // unknown list gives 0, and the expired exact row for L3 gives 0 without falling back.
    f.addExtraDiscount("L2", "S1", QString(), 10, 0, 0, 0, kToday);
    f.addExtraDiscount("L2", QString(), "F1", 20, 0, 0, 0, kToday);
    f.addExtraDiscount("L2", QString(), QString(), 30, 0, 0, 0, kToday);
    f.addExtraDiscount("L3", "S1", "F1", 40, 0, 0, 0, kToday.addDays(-1));
    f.addExtraDiscount("L3", "S1", QString(), 50, 0, 0, 0, kToday);
    const struct {
        const char *list, *sigla, *family;
        double discount;
    } cases[] = {
        {"L2", "S1", "F1", 10}, {"L2", "S9", "F1", 20}, {"L2", "S9", "F9", 30},
        {"L9", "S1", "F1", 0},
        {"L3", "S1", "F1", 0}, // the expired row decides: no fall-back
        {"L3", "S1", "F9", 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1/%2/%3").arg(c.list, c.sigla, c.family).toStdString());
        EXPECT_EQ(f.pricing->GetExtraDiscounts(c.list, c.sigla, c.family).discount1, c.discount);
    }
}

TEST(Pricing, PriceListInForceGivesItsSwitchesAndGeneralRates)
{
    PricingFixture f;
    f.addPriceList("V1", 1, true, false, true, 10, 5);
    f.addPriceList("B1", 0, false, false, true, 0, 0);
    const int refreshes = f.gridRefreshes;
    // Switching the list refreshes the grids once and takes V1's switches. With base discounts on,
    // PRZ is the price 80, and PRZ1 adds V1's general mark-up and discount.
    f.dati->SetLisCli("V1");
    EXPECT_EQ(f.gridRefreshes, refreshes + 1);
    EXPECT_EQ(f.dati->LisCli(), "V1");
    EXPECT_EQ(f.dati->PriceType(), 1);
    EXPECT_TRUE(f.dati->LisScontiBase());
    EXPECT_TRUE(f.dati->LisScontiCliente());
    EXPECT_DOUBLE_EQ(f.dati->LisRicaricoGenerale(), 10);
    EXPECT_DOUBLE_EQ(f.supplier("PRZ"), 80);
    EXPECT_DOUBLE_EQ(f.supplier("PRZ1"), 83.6); // 1.10 * 80 * 0.95

    // Prices are computed without switching the list: no grid refresh, list kept.
    const int before = f.gridRefreshes;
    f.supplier("COSTO");
    f.warehouse("PRZ");
    EXPECT_EQ(f.gridRefreshes, before);
    EXPECT_EQ(f.dati->LisCli(), "V1");

    // An unknown code keeps the list in force; an empty one leaves the switches.
    f.dati->SetLisCli("ZZ");
    EXPECT_EQ(f.dati->LisCli(), "V1");
    f.dati->SetLisCli("");
    EXPECT_EQ(f.dati->LisCli(), "");
    EXPECT_TRUE(f.dati->LisScontiBase());
    EXPECT_DOUBLE_EQ(f.supplier("PRZ"), 100); // the session switches again

    // A buying list prices at cost.
    f.dati->SetLisCli("B1");
    EXPECT_EQ(f.dati->PriceType(), 0);
    EXPECT_DOUBLE_EQ(f.supplier("PRZ"), 68.4);
}

TEST(Pricing, EditedBuyingListChangesTheCostAtOnce)
{
    PricingFixture f;
    // The cost follows the SCEXTRA switch of list AC. With it on, the cost is 68.4; with it posted
    // off through TipoListini, the cost is 80 at the next refresh.
    EXPECT_DOUBLE_EQ(f.supplier("COSTO"), 68.4);
    Table &types = *f.dati->TipoListini;
    ASSERT_TRUE(types.findKey({"AC"}));
    types.edit();
    types.fieldByName("SCEXTRA").setValue(false);
    types.post();
    EXPECT_DOUBLE_EQ(f.supplier("COSTO"), 80);
}

// A change of the buying list made by another workstation (another
// connection) is seen at the next price.
TEST(Pricing, TheBuyingListChangedElsewhereChangesTheCostAtTheNextPrice)
{
    PricingFixture f;
    EXPECT_DOUBLE_EQ(f.supplier("COSTO"), 68.4);
    Database other(schema::catalogue());
    other.openDataFolder(f.dir.file("Doc"), QString());
    other.exec("UPDATE Listini SET SCEXTRA = 0 WHERE LISTINO = 'AC'");
    // The test expects the other connection's update to show in the very next cost.
    EXPECT_DOUBLE_EQ(f.supplier("COSTO"), 80);
    // And a change this workstation writes by statement.
    f.db.exec("UPDATE Listini SET SCEXTRA = 1 WHERE LISTINO = 'AC'");
    EXPECT_DOUBLE_EQ(f.supplier("COSTO"), 68.4);
}

TEST(Pricing, SpecificPromotionHidesTheGenericOneOnlyWhileInDate)
{
    PricingFixture f;
    f.addPriceList("V1", 1, false, false, true, 0, 0);
    f.addPromotion(QVariant(), "FOR", "A1", 1, 5, 0, kToday.addDays(-10), kToday.addDays(30));
    // The V1 promotion needs a quantity of 10 and ends today. The generic one, with a NULL type,
    // needs 1 and runs 30 days more.
    f.addPromotion("V1", "FOR", "A1", 10, 15, 50, kToday.addDays(-10), kToday);
    f.dati->SetLisCli("V1");

    const auto promo = [&](double qty) { return f.pricing->GetPromotion("FOR", "A1", "22", qty, "EUR"); };
    EXPECT_TRUE(f.pricing->IsPromotionActive("FOR", "A1"));
    // While in date, the V1 promotion hides the generic one even below its quantity, so the result
    // is discount 0 and price -1.
    core::Promotion p = promo(5); // below the specific one's quantity
    EXPECT_EQ(p.discount, 0);
    EXPECT_EQ(p.price, -1);
    p = promo(10);
    EXPECT_EQ(p.discount, 15);
    EXPECT_EQ(p.price, 50);
    // Pieces is A1's NPEZZI of 6. With SetScorporoIVA(true) the price 50 becomes 50 × 1.22 = 61.
    EXPECT_EQ(p.pieces, 6);
    f.settings.SetScorporoIVA(true);
    EXPECT_DOUBLE_EQ(promo(10).price, 61);
    f.settings.SetScorporoIVA(false);

    f.clock.set(kToday.addDays(1).startOfDay()); // the specific one has ended
    p = promo(5);
    // Once the V1 promotion has ended, the generic one applies: discount 5, price -1 and 0 pieces.
    EXPECT_EQ(p.discount, 5);
    EXPECT_EQ(p.price, -1);
    EXPECT_EQ(p.pieces, 0);

    f.clock.set(kToday.addDays(31).startOfDay()); // both have ended
    EXPECT_FALSE(f.pricing->IsPromotionActive("FOR", "A1"));
    p = promo(50);
    EXPECT_EQ(p.discount, 0);
    EXPECT_EQ(p.price, -1);
}

TEST(Pricing, PromotionPriceIsConvertedToTheDocumentCurrency)
{
    PricingFixture f;
    // The promotion price is stored in LIT. The test expects 50 in EUR and 96814 in LIT. An empty
    // currency gives 0 and one message.
    f.addPromotion(QVariant(), "FOR", "A1", 1, 0, 96813.5, kToday, kToday, "LIT");
    EXPECT_DOUBLE_EQ(f.pricing->GetPromotion("FOR", "A1", "22", 1, "EUR").price, 50);
    EXPECT_DOUBLE_EQ(f.pricing->GetPromotion("FOR", "A1", "22", 1, "LIT").price, 96814);
    EXPECT_DOUBLE_EQ(f.pricing->GetPromotion("FOR", "A1", "22", 1, "").price, 0); // no currency
    EXPECT_EQ(f.ui.texts(), QStringList{"Tasso di conversione non trovato."});
}

TEST(Pricing, AnEndedPromotionDoesNotHideARunningOneOfTheSameArticle)
{
    PricingFixture f;
    f.addPromotion(QVariant(), "FOR", "A1", 1, 5, 0, kToday.addDays(-60), kToday.addDays(-30));
    f.addPromotion(QVariant(), "FOR", "A1", 1, 8, 0, kToday.addDays(-1), kToday.addDays(1));
    EXPECT_TRUE(f.pricing->IsPromotionActive("for", "a1")); // the key ignores case
    EXPECT_EQ(f.pricing->GetPromotion("FOR", "A1", "22", 1, "EUR").discount, 8);
}

TEST(Pricing, PromotionFlagOfTheGrids)
{
    PricingFixture f;
    f.addPromotion(QVariant(), "FOR", "A1", 1, 5, 0, kToday, kToday);
    f.addPromotion(QVariant(), "MAGAZZINO", "XYZ123", 1, 5, 0, kToday, kToday);
    // With the promotions switch on, PROMO is set on both article tables; with it off, PROMO is
    // null.
    f.setSession(false, false, false, true, true);
    f.supplier("PRZ");
    EXPECT_TRUE(f.dati->Magazzino->fieldByName("PROMO").asBoolean());
    f.warehouse("PRZ");
    EXPECT_TRUE(f.dati->Listini->fieldByName("PROMO").asBoolean());
    f.setSession(false, false, false, false, true);
    f.supplier("PRZ");
    EXPECT_TRUE(f.dati->Magazzino->fieldByName("PROMO").isNull());
}

TEST(Pricing, LinksShowTheirSupplierArticleWithoutMovingIt)
{
    PricingFixture f;
    f.addSupplierArticle("A2", 10, 10);
    // W1 shows A1's price, pieces and currency. W2 points at an article that does not exist, so
    // its PRZ is null. The Magazzino cursor stays on A2 throughout.
    f.db.exec("INSERT INTO Conness (CODICE, LISTINO, CODICEINT) VALUES ('W1', 'FOR', 'A1'), ('W2', 'FOR', 'NONE')");
    Table &articles = *f.dati->Magazzino;
    articles.refresh();
    ASSERT_TRUE(articles.findKey({"FOR", "A2"}));
    Table &links = *f.dati->Connessioni;
    links.refresh();
    ASSERT_TRUE(links.findKey({"W1"}));
    EXPECT_EQ(links.fieldByName("PRZ").asString(), "100");
    EXPECT_EQ(links.fieldByName("NPEZZI").asInteger(), 6);
    EXPECT_EQ(links.fieldByName("VALUTA").asString(), "EUR");
    ASSERT_TRUE(links.findKey({"W2"}));
    EXPECT_TRUE(links.fieldByName("PRZ").isNull());
    EXPECT_EQ(articles.fieldByName("CODICE").asString(), "A2");
}

TEST(Pricing, TempHandlerPricesWithTheSessionSwitches)
{
    PricingFixture f;
    f.addPriceList("V1", 1, true, false, true, 0, 0);
    f.dati->SetLisCli("V1");
    Table t(f.db);
    t.setTableName("mag00.dbf");
    t.setIndexName("CODICE");
    t.addCalculatedField("PRZ", FieldType::Float);
    // The handler taken from GetCalcEvents computes PRZ on a table outside TDati and uses the
    // session switches, not V1's.
    t.onCalcFields = f.dati->GetCalcEvents()->GetEvent("TempCalcFields");
    t.open();
    ASSERT_TRUE(t.findKey({"FOR", "A1"}));
    EXPECT_DOUBLE_EQ(t.fieldByName("PRZ").asFloat(), 100); // not the list's 80
}

TEST(Pricing, ArticleWithoutCurrencyPricesAtZeroAndSaysWhy)
{
    PricingFixture f;
    // A NULL currency finds no conversion rate, so PRZ is 0 and the message is shown.
    f.addSupplierArticle("A3", 10, 10, QVariant());
    EXPECT_EQ(f.supplier("PRZ", "A3"), 0);
    EXPECT_TRUE(f.ui.texts().contains("Tasso di conversione non trovato."));
}

TEST(Pricing, DocumentPriceOfAnArticle)
{
    PricingFixture f;
    f.settings.SetPrecisione(true);
    // With SetScorporoIVA(true), 100 EUR gives 122. Without precision and with the unknown code
    // NONE, 99.01 is rounded up to 100.
    EXPECT_DOUBLE_EQ(f.pricing->DocumentPrice(100, "EUR", "LIT", "22"), 193627);
    f.settings.SetScorporoIVA(true);
    EXPECT_DOUBLE_EQ(f.pricing->DocumentPrice(100, "EUR", "EUR", "22"), 122);
    f.settings.SetPrecisione(false);
    EXPECT_DOUBLE_EQ(f.pricing->DocumentPrice(99.01, "EUR", "EUR", "NONE"), 100);
}

} // namespace

TEST(Pricing, LookUpsKeptWhileASnapshotIsReadAreForgottenAfterIt)
{
    PricingFixture f;
    f.addExtraDiscount("L4", "S1", "F1", 10, 0, 0, 0, kToday);
    // After EndSnapshot, the SCONTO1 update and the new S2 row show at once. A new snapshot starts
    // empty, so it reads 25.
    f.pricing->BeginSnapshot();
    EXPECT_EQ(f.pricing->GetExtraDiscounts("L4", "S1", "F1").discount1, 10);
    EXPECT_EQ(f.pricing->GetExtraDiscounts("L4", "S1", "F1").discount1, 10); // asked again
    EXPECT_EQ(f.pricing->GetExtraDiscounts("L4", "S2", "F1").discount1, 0);
    f.pricing->EndSnapshot();
    f.db.exec("UPDATE scoric SET SCONTO1 = 25 WHERE LISTINO = 'L4'");
    f.addExtraDiscount("L4", "S2", "F1", 30, 0, 0, 0, kToday);
    EXPECT_EQ(f.pricing->GetExtraDiscounts("L4", "S1", "F1").discount1, 25);
    EXPECT_EQ(f.pricing->GetExtraDiscounts("L4", "S2", "F1").discount1, 30);
    f.pricing->BeginSnapshot(); // a new snapshot starts empty
    EXPECT_EQ(f.pricing->GetExtraDiscounts("L4", "S1", "F1").discount1, 25);
    f.pricing->EndSnapshot();
}
