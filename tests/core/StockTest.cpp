/*
 * Exercises core::Stock, which applies a document line to an article's figures in the Listino
 * table under the multipliers of a StockCausal. Each test builds a StockFixture: a fresh data
 * folder holding articles A1 and A2, a currency callback that records every request and knows only
 * LIT to EUR, and a scripted user interaction that collects warnings. A test sets the causal,
 * calls UpdateStock or AddInventoryQty with +1 to apply a line or -1 to take it back, then reads
 * single Listino fields back through SQL.
 */
#include "core/Stock.h"

#include "engine/Database.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

using core::Stock;
using core::StockCausal;
using engine::Database;

namespace {

// Members are built in declaration order, so dir exists before db, and ui and conversions exist
// before stock captures them through this and &ui.
struct StockFixture {
    testsupport::TempDir dir;
    Database db{schema::catalogue()};
    platform::ScriptedUserInteraction ui;
    QStringList conversions;
    Stock stock{db,
                [this](const QString &from, const QString &to, double value, const QString &mode, double step) {
                    // Each request is logged as from>to followed by mode and step; "LIT>EUR V1"
                    // means mode V with step 1.
                    conversions << from + ">" + to + " " + mode + QString::number(step);
                    if (from == to)
                        return value;
                    if (from == "LIT" && to == "EUR")
                        return std::round(value / 1936.27 * 100) / 100;
                    // Any other pair warns and converts to 0, which the currency test uses to
                    // model a missing rate.
                    ui.showWarning("Tasso di conversione non trovato.");
                    return 0.0;
                },
                &ui};

    StockFixture()
    {
        // Creates the data folder from the schema catalogue inside the temporary directory and
        // opens it, so every fixture starts from empty tables.
        Database::createDataFolder(schema::catalogue(), dir.file("Doc"));
        db.openDataFolder(dir.file("Doc"), {});
        // A1 starts with QUANT 10, minimum SCORTA 2, dated last load and unload and QI 7; A2 has
        // only zeros and no dates.
        db.exec("INSERT INTO Listino (CODICE, VALUTA, QUANT, SCORTA, INVENTARIO, ORDINATO, IMPEGNATO, DUCARICO, "
                "DUSCARICO, QI) VALUES ('A1', 'EUR', 10, 2, 1, 0, 0, '2024-01-10', '2024-05-01', 7), "
                "('A2', 'EUR', 0, 0, 0, 0, 0, NULL, NULL, 0)");
        // EUR is both the document and the article currency, so lines pass through the callback
        // unchanged until a test sets another currency.
        stock.SetDocumentCurrency("EUR");
    }
    double field(const char *name, const char *code = "A1")
    {
        return db.scalar(QString("SELECT %1 FROM Listino WHERE CODICE = ?1").arg(name), {code}).toDouble();
    }
    QDate date(const char *name, const char *code = "A1")
    {
        // Dates are stored as ISO text such as '2024-01-10' and parsed back into QDate for
        // comparison.
        return QDate::fromString(db.scalar(QString("SELECT %1 FROM Listino WHERE CODICE = ?1").arg(name), {code})
                                     .toString(),
                                 Qt::ISODate);
    }
    // Returns only the texts shown as warnings.
    QStringList warnings() const { return ui.texts(platform::ScriptedUserInteraction::Shown::Warning); }
};

// Builds a StockCausal from name and value pairs; each name is matched to its field by a chain of
// comparisons, and fields not named keep the values of a default-constructed StockCausal.
StockCausal causal(std::initializer_list<std::pair<const char *, int>> values)
{
    StockCausal c;
    for (const auto &[name, v] : values) {
        const QString n = QString::fromLatin1(name);
        int *target = n == "ES" ? &c.ES : n == "SV" ? &c.SV : n == "VS" ? &c.VS : n == "CF" ? &c.CF
                    : n == "VC" ? &c.VC : n == "UCA" ? &c.UCA : n == "DUC" ? &c.DUC : n == "DUS" ? &c.DUS
                    : n == "QO" ? &c.QO : n == "QI" ? &c.QI : n == "GI" ? &c.GI : n == "VG" ? &c.VG
                    : n == "AC" ? &c.AC : n == "AS" ? &c.AS : nullptr;
        *target = v;
    }
    return c;
}

// Each case runs on a fresh fixture: the line is applied with +1 and then taken back with -1,
// after which QUANT must be 10 again and every other figure 0.
TEST(Stock, CausalMultipliersMoveTheFiguresAndTakingBackRestoresThem)
{
    struct Case {
        const char *name;
        StockCausal causal;
        double qty, amount;
        std::vector<std::pair<const char *, double>> after; // figures after applying the line
    };
    // sale: ES -1 turns QUANT 10 into 7, SV counts the 3 pieces and VS adds 45 to SCARICO_VA;
    // order: QO raises ORDINATO by 5 and leaves QUANT at 10; others: AS -1 makes SALTRI -2.
    const Case cases[] = {
        {"sale", causal({{"ES", -1}, {"SV", 1}, {"VS", 1}}), 3, 45,
         {{"QUANT", 7}, {"SVENDITA", 3}, {"SCARICO_VA", 45}, {"CARICO", 0}}},
        {"purchase", causal({{"ES", 1}, {"CF", 1}, {"VC", 1}}), 4, 100,
         {{"QUANT", 14}, {"CARICO", 4}, {"CARICO_VA", 100}}},
        {"order", causal({{"QO", 1}}), 5, 10, {{"ORDINATO", 5}, {"QUANT", 10}}},
        {"commitment", causal({{"QI", 1}}), 2, 10, {{"IMPEGNATO", 2}}},
        {"others", causal({{"GI", 1}, {"AC", 1}, {"AS", -1}, {"VG", 1}}), 2, 30,
         {{"GIACENZA", 2}, {"CALTRI", 2}, {"SALTRI", -2}, {"VALORE", 30}}},
    };
    for (const Case &c : cases) {
        StockFixture f;
        f.stock.SetCausal(c.causal);
        f.stock.UpdateStock(+1, "Magazzino", QDate(2024, 3, 1), c.amount, c.qty, "A1");
        for (const auto &[name, v] : c.after)
            EXPECT_DOUBLE_EQ(f.field(name), v) << c.name << " " << name;
        f.stock.UpdateStock(-1, "Magazzino", QDate(2024, 3, 1), c.amount, c.qty, "A1");
        for (const char *name : {"QUANT", "SVENDITA", "SCARICO_VA", "CARICO", "CARICO_VA", "ORDINATO", "IMPEGNATO",
                                 "GIACENZA", "CALTRI", "SALTRI", "VALORE"})
            EXPECT_DOUBLE_EQ(f.field(name), name == QLatin1String("QUANT") ? 10 : 0) << c.name << " back " << name;
        // No case changes currency or leaves A1 under its minimum of 2, so no warning may appear.
        EXPECT_TRUE(f.warnings().isEmpty());
    }
}

TEST(Stock, LastCostAndDatesFollowTheirFlags)
{
    StockFixture f;
    f.stock.SetCausal(causal({{"ES", 1}, {"CF", 1}, {"VC", 1}, {"UCA", 1}, {"DUC", 1}, {"DUS", 1}}));
    // The unit cost is amount over quantity, 100 / 4 = 25, stored in COSTO because UCA is set.
    f.stock.UpdateStock(+1, "Magazzino", QDate(2024, 3, 1), 100, 4, "A1");
    EXPECT_DOUBLE_EQ(f.field("COSTO"), 25);
    EXPECT_EQ(f.date("DUCARICO"), QDate(2024, 3, 1)); // later than the stored date
    EXPECT_EQ(f.date("DUSCARICO"), QDate(2024, 5, 1)); // the stored one is later
    // Taking a line back still sets the last cost to its unit cost.
    f.stock.UpdateStock(-1, "Magazzino", QDate(2024, 2, 1), 90, 3, "A1");
    // 90 / 3 = 30; the line's 2024-02-01 is earlier than the stored 2024-03-01, so DUCARICO keeps
    // the later date.
    EXPECT_DOUBLE_EQ(f.field("COSTO"), 30);
    EXPECT_EQ(f.date("DUCARICO"), QDate(2024, 3, 1));
    f.stock.UpdateStock(+1, "Magazzino", QDate(2024, 4, 1), 10, 0, "A1");
    // Quantity 0 sets the cost to 0 instead of dividing 10 by 0.
    EXPECT_DOUBLE_EQ(f.field("COSTO"), 0); // no quantity, no unit cost
}

// The last cost is the cost of the article's price unit, as its price is:
// the line's cost of one piece times the article's pieces (0 counts as 1).
TEST(Stock, TheLastCostIsForTheArticlesPriceUnit)
{
    struct Case {
        int pieces;
        double qty, amount, cost;
    };
    // Worked rows: 35 / 100 = 0.35 for one piece; × 50 pieces = 17.50; 97.50 / 120 × 1000 =
    // 812.50; pieces 0 counts as 1, so 100 / 4 = 25.
    const Case cases[] = {{1, 100, 35, 0.35}, {50, 100, 35, 17.50}, {1000, 120, 97.50, 812.50}, {0, 4, 100, 25}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pieces);
        StockFixture f;
        // COSTO starts at 1, so any expected result proves the stored cost was overwritten.
        f.db.exec("UPDATE Listino SET NPEZZI = ?1, COSTO = 1", {c.pieces});
        f.stock.SetCausal(causal({{"ES", 1}, {"UCA", 1}}));
        f.stock.UpdateStock(+1, "Magazzino", QDate(2024, 3, 1), c.amount, c.qty, "A1");
        // A tolerance is used because results such as 97.50 / 120 × 1000 are not exact in binary.
        EXPECT_NEAR(f.field("COSTO"), c.cost, 1e-9);
    }
}

TEST(Stock, OnlyWarehouseLinesOfStockKeptArticlesMove)
{
    StockFixture f;
    f.stock.SetCausal(causal({{"ES", -1}}));
    // Only the kind Magazzino moves stock; a lower-case spelling or any other kind is refused and
    // UpdateStock returns false.
    for (const char *kind : {"magazzino", "Fuori listino", "Commento", "F1"})
        EXPECT_FALSE(f.stock.UpdateStock(+1, kind, QDate(2024, 3, 1), 5, 50, "A1")) << kind;
    EXPECT_FALSE(f.stock.UpdateStock(+1, " Magazzino ", QDate(2024, 3, 1), 5, 1, "   "));
    // None of the refused calls, including the one with a blank code, changed QUANT.
    EXPECT_DOUBLE_EQ(f.field("QUANT"), 10);
    // Not kept in stock: never moved, never under its minimum.
    EXPECT_FALSE(f.stock.UpdateStock(+1, "Magazzino", QDate(2024, 3, 1), 5, 50, "A2"));
    EXPECT_DOUBLE_EQ(f.field("QUANT", "A2"), 0);
    EXPECT_TRUE(f.warnings().isEmpty());
    // The kind is compared trimmed; under the minimum is reported.
    EXPECT_FALSE(f.stock.UpdateStock(+1, " Magazzino ", QDate(2024, 3, 1), 5, 8, "A1"));
    // 2 - 1 = 1 is under the minimum, so UpdateStock reports it by returning true.
    EXPECT_TRUE(f.stock.UpdateStock(+1, "Magazzino", QDate(2024, 3, 1), 5, 1, "A1"));
    EXPECT_DOUBLE_EQ(f.field("QUANT"), 1);
}

TEST(Stock, OrderedQuantityCountsInTheMinimumTest)
{
    StockFixture f;
    // Starting from QUANT 0 leaves only the ordered quantity to decide the minimum test.
    f.db.exec("UPDATE Listino SET QUANT = 0 WHERE CODICE = 'A1'");
    f.stock.SetCausal(causal({{"QO", 1}}));
    EXPECT_TRUE(f.stock.UpdateStock(+1, "Magazzino", {}, 0, 1, "A1")); // 0 + 1 < 2
    EXPECT_FALSE(f.stock.UpdateStock(+1, "Magazzino", {}, 0, 1, "A1")); // 0 + 2
    // QO moves ORDINATO only, yet the second call returns false because QUANT plus ORDINATO
    // reached the minimum 2.
    EXPECT_DOUBLE_EQ(f.field("QUANT"), 0);
}

TEST(Stock, ValuesAreConvertedIntoTheArticlesCurrency)
{
    StockFixture f;
    f.stock.SetCausal(causal({{"ES", 1}, {"VC", 1}}));
    f.stock.SetDocumentCurrency("LIT");
    // 193627 LIT through the callback is 100 EUR, added to CARICO_VA because VC is set.
    f.stock.UpdateStock(+1, "Magazzino", {}, 193627, 1, "A1");
    EXPECT_DOUBLE_EQ(f.field("CARICO_VA"), 100);
    EXPECT_TRUE(f.conversions.contains("LIT>EUR V1"));
    // A missing pair moves the values by 0 and the quantities normally.
    f.stock.SetDocumentCurrency("USD");
    // USD has no rate: CARICO_VA gains 0 and stays 100, while QUANT still rises to 10 + 1 + 1 =
    // 12.
    f.stock.UpdateStock(+1, "Magazzino", {}, 50, 1, "A1");
    EXPECT_DOUBLE_EQ(f.field("CARICO_VA"), 100);
    EXPECT_DOUBLE_EQ(f.field("QUANT"), 12);
    EXPECT_FALSE(f.warnings().isEmpty());
}

TEST(Stock, MissingArticlesWarnUnlessSilenced)
{
    StockFixture f;
    f.stock.SetCausal(causal({{"ES", 2}}));
    // ZZ is not in Listino: the call returns false and warns with the kind and the code;
    // AddInventoryQty warns with the code only.
    EXPECT_FALSE(f.stock.UpdateStock(+1, "Magazzino", {}, 1, 1, "ZZ"));
    f.stock.AddInventoryQty(+1, "ZZ", 1);
    EXPECT_EQ(f.warnings(), (QStringList{"Impossibile aggiornare il magazzino.\rListino:Magazzino CodArt:ZZ",
                                         "Impossibile aggiornare il magazzino.\rCodArt:ZZ"}));
    f.ui.clear();
    // SetNoWarning(true) silences the missing-article warning of both calls.
    f.stock.SetNoWarning(true);
    f.stock.UpdateStock(+1, "Magazzino", {}, 1, 1, "ZZ");
    f.stock.AddInventoryQty(+1, "ZZ", 1);
    EXPECT_TRUE(f.warnings().isEmpty());
    // The inventory quantity moves by ES, whatever the article's stock keeping.
    f.stock.AddInventoryQty(-1, "A1", 3);
    EXPECT_DOUBLE_EQ(f.field("QI"), 1);
    // A2 never moves through UpdateStock, yet its QI goes 0 + 1 × 2 × 1 = 2.
    f.stock.AddInventoryQty(+1, "A2", 1);
    EXPECT_DOUBLE_EQ(f.field("QI", "A2"), 2);
}

TEST(Stock, CausalsAreFoundByCode)
{
    StockFixture f;
    // UCA is stored as NULL to check how an empty multiplier is read.
    f.db.exec("INSERT INTO CAUSMAG (CODICE, ES, SV, UCA) VALUES ('VE', -1, 1, NULL)");
    const std::optional<StockCausal> c = Stock::FindCausal(f.db, "VE");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ES, -1);
    EXPECT_EQ(c->SV, 1);
    EXPECT_EQ(c->UCA, 0); // empty counts as 0
    // An empty code and an unknown code both give std::nullopt.
    EXPECT_FALSE(Stock::FindCausal(f.db, ""));
    EXPECT_FALSE(Stock::FindCausal(f.db, "XX"));
}

} // namespace
