/*
 * Tests StockTools directly against the fixture's database. Helpers insert Listino articles and
 * stored documents, with the header in doct00 and the lines in docd00, each numbered through
 * Counters. Each test runs one tool (under-stock, inventory, stock history or availability), then
 * reads back the in-memory result tables or the Listino columns it wrote. The tools read through
 * the data module and write lines into the temporary module's Documento table. For that reason,
 * the methods that add lines are called only after newDocument has opened a document.
 */
#include "warehouse/StockTools.h"

#include "core/WorkingCopy.h"
#include "engine/Counters.h"
#include "engine/MemTable.h"
#include "tests/core/DocumentFixture.h"

#include <gtest/gtest.h>

using warehouse::StockTools;

namespace {

struct Tools : docfixture::DocumentFixture {
    engine::Database &db = ws->db;
    // Built after the base fixture, so the modules it takes already exist when the member is
    // initialised.
    StockTools tools{*ws->dati, ws->tmp.get(), nullptr};

    // The code is also used as the description. Every article gets 1 piece, a SCORTA_OTT of 0, VAT
    // '22', unit PZ and category CAT.
    void article(const QString &code, double quant, double impegnato, double ordinato, double scorta,
                 bool inventario = true, double costo = 0, const QString &currency = "EUR")
    {
        db.exec("INSERT INTO Listino (CODICE, DESCRIZION, VALUTA, NPEZZI, QUANT, IMPEGNATO, ORDINATO, SCORTA, "
                "SCORTA_OTT, INVENTARIO, COSTO, IVA, UM, CATEGORIA) VALUES (?1, ?1, ?2, 1, ?3, ?4, ?5, ?6, 0, ?7, "
                "?8, '22', 'PZ', 'CAT')",
                {code, currency, quant, impegnato, ordinato, scorta, inventario, costo});
    }
    // A stored document of a year with its lines (kind, code, quantity, amount).
    qint64 stored(const QString &year, const QString &type, const QDate &date, const QString &causal,
                  const QList<std::tuple<QString, QString, double, double>> &lines, const QString &currency = "EUR")
    {
        // One counter gives NUMERO for the header and AUTOINC for each line, so repeated calls
        // never reuse a key.
        engine::Counters counters(db, nullptr);
        const qint64 numero = counters.next("doct00.DBF", "NUMERO");
        db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, COD_CAUS, VALUTA, RAGSOC) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'Fornitore')",
                {double(numero), year, type, QString::number(numero), date, causal, currency});
        // Lines are numbered 10, 20, 30 in the order given.
        int riga = 0;
        for (const auto &[kind, code, qty, amount] : lines)
            db.exec("INSERT INTO docd00 (AUTOINC, NUMERO, RIGA, LISTINO, CODART, DESCRIZION, QTA, PREZZO2) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, ?7)",
                    {counters.next("docd00.DBF", "AUTOINC"), double(numero), riga += 10, kind, code, qty, amount});
        return numero;
    }
    QStringList codes(engine::Dataset &d)
    {
        QStringList out;
        for (d.first(); !d.eof(); d.next())
            out << d.fieldByName("CODICE").asString();
        return out;
    }
    double value(engine::Dataset &d, const QString &code, const char *field)
    {
        for (d.first(); !d.eof(); d.next())
            if (d.fieldByName("CODICE").asString() == code)
                return d.fieldByName(field).asFloat();
        // A missing code is a non-fatal failure, and the 0 returned lets the test go on.
        ADD_FAILURE() << "missing " << code.toStdString();
        return 0;
    }
    double listino(const QString &code, const char *field)
    {
        // Only the column name is spliced into the SQL. The code is always bound as a value.
        return db.scalar(QString("SELECT %1 FROM Listino WHERE CODICE = ?1").arg(field), {code}).toDouble();
    }
};

TEST(StockTools, UnderStockListsOnlyArticlesKeptInStockAndAddsOrderLines)
{
    Tools f;
    f.article("U1", 2, 5, 0, 0, true, 4);  // availability -3: below 0
    f.article("U2", 1, 0, 0, 5, true, 0);  // below its minimum: order 4
    f.article("U3", 1, 0, 9, 5);           // the ordered quantity counts: 10, not under
    f.article("U4", 0, 5, 0, 0, false);    // not kept in stock
    // Availability is QUANT − IMPEGNATO + ORDINATO, and "ordinare" is what lifts it to SCORTA. For
    // U1, 2 − 5 + 0 = −3 gives 3; for U2, 5 − 1 = 4; for U3, 1 + 9 = 10 is not under 5.
    ASSERT_TRUE(f.tools.SelectUnderStock());
    engine::MemTable &q = *f.ws->dati->QSottoScorta;
    EXPECT_EQ(f.codes(q), QStringList({"U1", "U2"})) << f.codes(q).join(' ').toStdString();
    EXPECT_DOUBLE_EQ(f.value(q, "U1", "ordinare"), 3);
    EXPECT_DOUBLE_EQ(f.value(q, "U2", "ordinare"), 4);

    ASSERT_GT(f.ws->newDocument("OR"), 0);
    EXPECT_EQ(f.tools.AddUnderStockLines(), 2);
    engine::Table &lines = *f.ws->tmp->Documento;
    lines.first();
    EXPECT_EQ(lines.fieldByName("CODART").asString(), "U1");
    EXPECT_EQ(lines.fieldByName("LISTINO").asString(), "Magazzino");
    EXPECT_EQ(lines.fieldByName("CODARTF").asString(), "Magazzino");
    // Lines are numbered in steps of 100 and priced at quantity × cost, so U1 gets 3 × 4 = 12. FIX
    // follows from having a cost.
    EXPECT_DOUBLE_EQ(lines.fieldByName("RIGA").asFloat(), 100);
    EXPECT_DOUBLE_EQ(lines.fieldByName("QTA").asFloat(), 3);
    EXPECT_DOUBLE_EQ(lines.fieldByName("PREZZO2").asFloat(), 12);
    EXPECT_TRUE(lines.fieldByName("FIX").asBoolean());
    lines.next();
    EXPECT_DOUBLE_EQ(lines.fieldByName("RIGA").asFloat(), 200);
    EXPECT_FALSE(lines.fieldByName("FIX").asBoolean()); // no cost
    // Adding lines marks the document as changed and as needing a new calculation.
    EXPECT_TRUE(f.ws->session.Modificato());
    EXPECT_FALSE(f.ws->session.Calcolato());
}

TEST(StockTools, InventoryAveragesEveryPurchaseLineOfTheYear)
{
    Tools f;
    f.article("I1", 0, 0, 0, 0, true, 99);
    f.article("I2", 0, 0, 0, 0, true, 99);
    f.article("I3", 0, 0, 0, 0, true, 7); // not bought in the year: its cost
    f.article("I4", 0, 0, 0, 0, false, 1);
    const QString M = "Magazzino";
    // Together these two purchases are 20 units for 2200, an average of 110.
    f.stored("2024", "FF", {2024, 1, 10}, "AC", {{M, "I1", 10, 1000}, {M, "I1", 10, 1200}});
    // Two equal lines of one document both count.
    f.stored("2024", "FF", {2024, 2, 10}, "AC", {{M, "I2", 10, 1000}, {M, "I2", 10, 1000}});
    f.stored("2024", "FF", {2024, 3, 10}, "AC", {{M, "I2", 10, 2000}});
    f.stored("2024", "FA", {2024, 4, 10}, "VE", {{M, "I1", 5, 900}, {M, "I3", 2, 30}});
    f.stored("2023", "FF", {2023, 4, 10}, "AC", {{M, "I1", 50, 50}}); // another year
    // The order's 70 units must not reach QI.
    f.stored("2024", "OR", {2024, 4, 11}, "OR", {{M, "I1", 70, 70}}); // an order moves no quantity on hand

    // Without an opening document 2024 goes on from the stock 2023 left.
    f.tools.ComputeInventory("2024");
    // 50 bought in 2023, plus 20 bought and minus 5 sold in 2024, gives 65.
    EXPECT_DOUBLE_EQ(f.listino("I1", "QI"), 65);
    // Opened by its opening document, 2024 counts from it alone.
    f.db.exec("INSERT INTO CAUSMAG (CODICE, ES, GI) VALUES ('AP', 1, 1)");
    f.stored("2024", "GI", {2024, 1, 1}, "AP", {{M, "I2", 0, 0}});

    f.tools.ComputeInventory("2024");
    struct Case {
        const char *code;
        double qi, vi;
    };
    // With the opening: I1 is 20 − 5 = 15 at 110 = 1650; I2 is 30 units for 4000; I3 is −2 at its
    // card cost 7 = −14; I4, not inventoried, stays 0.
    for (const Case &c : {Case{"I1", 15, 15 * 110.0}, Case{"I2", 30, 4000}, Case{"I3", -2, -14}, Case{"I4", 0, 0}}) {
        SCOPED_TRACE(c.code);
        EXPECT_DOUBLE_EQ(f.listino(c.code, "QI"), c.qi);
        EXPECT_NEAR(f.listino(c.code, "VI"), c.vi, 1e-9);
    }
    // A second run gives the same.
    f.tools.ComputeInventory("2024");
    EXPECT_DOUBLE_EQ(f.listino("I1", "QI"), 15);

    // The filters of the two boxes (nulls, negatives); inventoried articles only.
    struct Filter {
        bool nulls, negatives;
        QStringList codes;
    };
    // A1 and A2 from the base data have QI 0, so they appear only with nulls. I3 at −2 appears
    // only with negatives, and I4 never does.
    for (const Filter &c : {Filter{true, true, {"A1", "A2", "I1", "I2", "I3"}}, Filter{false, true, {"I1", "I2", "I3"}},
                            Filter{true, false, {"A1", "A2", "I1", "I2"}}, Filter{false, false, {"I1", "I2"}}}) {
        ASSERT_TRUE(f.tools.SelectInventory(c.nulls, c.negatives));
        EXPECT_EQ(f.codes(*f.ws->dati->QInventario), c.codes) << c.nulls << c.negatives;
    }
    // UI is the unit value, 1650 / 15 = 110.
    EXPECT_DOUBLE_EQ(f.value(*f.ws->dati->QInventario, "I1", "UI"), 110);

    ASSERT_GT(f.ws->newDocument("FA"), 0);
    // Two lines, as many as the last selection (no nulls, no negatives) holds: I1 and I2.
    EXPECT_EQ(f.tools.AddInventoryLines(), 2);
    engine::Table &lines = *f.ws->tmp->Documento;
    lines.first();
    EXPECT_EQ(lines.fieldByName("CODART").asString(), "I1");
    EXPECT_DOUBLE_EQ(lines.fieldByName("QTA").asFloat(), 15);
    EXPECT_DOUBLE_EQ(lines.fieldByName("PREZZO1").asFloat(), 110);
    EXPECT_DOUBLE_EQ(lines.fieldByName("COSTUNI").asFloat(), 110);
    // PREZZO2 = 15 × 110 = 1650.
    EXPECT_DOUBLE_EQ(lines.fieldByName("PREZZO2").asFloat(), 1650);
    EXPECT_DOUBLE_EQ(lines.fieldByName("NPEZZI").asFloat(), 1);
}

TEST(StockTools, StockHistoryListsTheMovingDocumentsBetweenTwoDatesInEitherOrder)
{
    Tools f;
    f.article("H1", 0, 0, 0, 0);
    // Causal NN has no movement fields set, so its document is left out of the history.
    f.db.exec("INSERT INTO CAUSMAG (CODICE, DESCRIZION) VALUES ('NN', 'Nessun movimento')");
    f.db.exec("INSERT INTO DOC00 (DOC, DESCRIZION) VALUES ('NN', 'Nota')");
    const QString M = "Magazzino";
    f.stored("2024", "FF", {2024, 1, 10}, "AC", {{M, "H1", 10, 100}});
    f.stored("2024", "FA", {2024, 5, 10}, "VE", {{M, "H1", 3, 60}, {M, "A1", 1, 1}});
    f.stored("2024", "NN", {2024, 6, 10}, "NN", {{M, "H1", 1, 1}}); // its causal moves nothing
    f.stored("2025", "FA", {2025, 1, 10}, "VE", {{M, "H1", 1, 20}}); // after the period

    // Each pair selects the same period; the second gives the dates in reverse order.
    for (const auto &[from, to] : {std::pair{QDate(2024, 1, 1), QDate(2024, 12, 31)},
                                   std::pair{QDate(2024, 12, 31), QDate(2024, 1, 1)}}) {
        // Surrounding spaces in the code are ignored.
        ASSERT_TRUE(f.tools.SelectHistory(" H1 ", from, to));
        engine::MemTable &q = *f.ws->dati->QStorico;
        QStringList rows;
        for (q.first(); !q.eof(); q.next())
            rows << q.fieldByName("TIPODOC").asString() + " " + QString::number(q.fieldByName("QTA").asFloat()) + " "
                        + q.fieldByName("DESCRIZI_1").asString();
        // The A1 line of the sale and the 2025 invoice are left out. The rows follow date order
        // and carry the description of the document type.
        EXPECT_EQ(rows, QStringList({"FF 10 Fattura fornitore", "FA 3 Fattura"}));
    }
    // A code with no movements gives false.
    EXPECT_FALSE(f.tools.SelectHistory("NONE", QDate(2024, 1, 1), QDate(2024, 12, 31)));
    // A code with quotes is only a value.
    EXPECT_FALSE(f.tools.SelectHistory("H1' OR '1'='1", QDate(2024, 1, 1), QDate(2024, 12, 31)));
}

TEST(StockTools, AvailabilityGivesTheShortfallOfTheOpenDocument)
{
    Tools f;
    f.article("V1", 4, 0, 0, 0);
    f.article("V2", 10, 0, 2, 0);
    ASSERT_GT(f.ws->newDocument("FA"), 0);
    f.ws->addLine("Magazzino", "V1", 10, 100);
    f.ws->addLine("Magazzino", "V2", 10, 100);
    // Only "Magazzino" lines count. Counting this one would make V1's ORDINE 16.
    f.ws->addLine("Fuori listino", "V1", 10, 100);
    f.ws->addLine("Magazzino", "MISSING", 3, 30);
    f.tools.FillAvailability();
    engine::MemTable &e = *f.ws->tmp->Esistenze;
    QStringList rows;
    for (e.first(); !e.eof(); e.next())
        rows << e.fieldByName("CODART").asString() + " " + QString::number(e.fieldByName("DISPO").asFloat()) + " "
                    + QString::number(e.fieldByName("ORDINE").asFloat());
    // By article code.
    EXPECT_EQ(rows, QStringList({"MISSING 0 3", "V1 4 6", "V2 12 0"}));

    // Keeps only the rows with a shortfall and moves it into QTA.
    f.tools.KeepShortfall();
    rows.clear();
    for (e.first(); !e.eof(); e.next())
        rows << e.fieldByName("CODART").asString() + " " + QString::number(e.fieldByName("QTA").asFloat());
    EXPECT_EQ(rows, QStringList({"MISSING 3", "V1 6"}));
    const QString block = f.dir.file("mancanti.bl1");
    ASSERT_TRUE(f.ws->tmp->SaveBlockFile(e, block));
    EXPECT_TRUE(QFileInfo::exists(block));
}

} // namespace
