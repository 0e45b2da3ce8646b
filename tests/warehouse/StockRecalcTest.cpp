#include "warehouse/StockRecalc.h"

#include "tests/warehouse/WarehouseFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using warehouse::StockRecalc;
using warehousetest::WarehouseFixture;

namespace {

struct Recalc : WarehouseFixture {
    StockRecalc recalc{db, converter(), converter(), &ui, nullptr};
    void scramble()
    {
        // The dates of the last receipt and issue only move forward: they are
        // left as they are; so is the cost of N1, which no purchase sets.
        db.exec("UPDATE Listino SET QUANT = 999, COSTO = CASE WHEN CODICE = 'N1' THEN COSTO ELSE 7 END, "
                "SVENDITA = -3, CARICO_VA = 1");
    }
};

TEST(StockRecalc, RecomputationGivesWhatSavingTheDocumentsOneByOneGave)
{
    Recalc f;
    f.sample();
    const std::string saved = f.figures();
    f.scramble();
    f.recalc.RecalculateAll();
    EXPECT_EQ(f.figures(), saved);
    // A second recomputation changes nothing.
    f.recalc.RecalculateAll();
    EXPECT_EQ(f.figures(), saved);

    // The figures themselves: A1 bought 10 + 2 + 4, sold 3 + 1; last cost from the last purchase.
    EXPECT_DOUBLE_EQ(f.field("QUANT", "A1"), 12);
    EXPECT_DOUBLE_EQ(f.field("ORDINATO", "A1"), 7);
    EXPECT_DOUBLE_EQ(f.field("SVENDITA", "A1"), 4);
    EXPECT_DOUBLE_EQ(f.field("COSTO", "A1"), 25);
    // The lire purchase of A2 is counted in its own currency; the lire sale too.
    EXPECT_DOUBLE_EQ(f.field("QUANT", "A2"), 4);
    EXPECT_DOUBLE_EQ(f.field("CARICO_VA", "A2"), 96814 + 20000);
    // Articles not kept in stock never move.
    EXPECT_DOUBLE_EQ(f.field("QUANT", "N1"), 0);
}

// The working year's documents count on the stock the years before left,
// never on nothing; a later year's documents are left out.
TEST(StockRecalc, TheCurrentYearCountsItsDocumentsOnTheStockOfTheYearsBefore)
{
    Recalc f;
    f.sample();
    f.save(f.document("2025", "FT", {2025, 1, 10}, "VE", "EUR", {{QStringLiteral("Magazzino"), "A1", 5, 50}}));
    f.recalc.RecalculateYear("2024");
    EXPECT_DOUBLE_EQ(f.field("QUANT", "A1"), 12);
    EXPECT_DOUBLE_EQ(f.field("ORDINATO", "A1"), 7);
    EXPECT_DOUBLE_EQ(f.field("QUANT", "A2"), 4);
    EXPECT_DOUBLE_EQ(f.field("QUANT", "B1"), 3);
    f.recalc.RecalculateYear("2025");
    EXPECT_DOUBLE_EQ(f.field("QUANT", "A1"), 7);

    // A year with an opening document counts from it, every figure from nothing.
    f.db.exec("INSERT INTO CAUSMAG (CODICE, ES, GI) VALUES ('AP', 1, 1)");
    f.document("2025", "GI", {2025, 1, 1}, "AP", "EUR", {{QStringLiteral("Magazzino"), "A1", 30, 0}});
    for (const char *year : {"2025", ""}) {
        year[0] ? f.recalc.RecalculateYear(year) : f.recalc.RecalculateAll();
        EXPECT_DOUBLE_EQ(f.field("QUANT", "A1"), 25) << year;
        EXPECT_DOUBLE_EQ(f.field("GIACENZA", "A1"), 30) << year;
        EXPECT_DOUBLE_EQ(f.field("ORDINATO", "A1"), 0) << year;
        EXPECT_DOUBLE_EQ(f.field("QUANT", "A2"), 0) << year;
    }
    // The years before it count as they did.
    f.recalc.RecalculateYear("2024");
    EXPECT_DOUBLE_EQ(f.field("QUANT", "A1"), 12);
}

TEST(StockRecalc, AFailureHalfWayLeavesTheOldFigures)
{
    const std::pair<const char *, int> faults[] = {{"zero", 2}, {"document", 2}, {"series", 1}, {"line", 2}};
    for (const auto &fault : faults) {
        const char *where = fault.first;
        const int at = fault.second;
        SCOPED_TRACE(where);
        Recalc f;
        f.sample();
        f.scramble();
        const std::string before = f.figures();
        const int headers = f.db.scalar("SELECT COUNT(*) FROM doct00").toInt();
        int seen = 0;
        f.recalc.faultInjection = [&](const QString &step) {
            if (step == where && ++seen == at)
                throw std::runtime_error("disco pieno");
        };
        EXPECT_THROW(f.recalc.YearEndReset("2023"), std::runtime_error);
        EXPECT_EQ(f.figures(), before);
        EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM doct00").toInt(), headers);
        EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM Num00 WHERE CODNUM = '2024SF'").toInt(), 0);
        EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM CAUSMAG WHERE CODICE = '02'").toInt(), 0);
        EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM DOC00 WHERE DOC = 'SF'").toInt(), 0);
    }
}

TEST(StockRecalc, YearEndResetWritesTheClosingDocumentAndRebuildsTheStock)
{
    Recalc f;
    f.sample();
    f.article("Z0", "EUR"); // no movement: no closing line
    const int number = f.recalc.YearEndReset("2023");
    EXPECT_EQ(number, 1);

    // The document type, its causal that opens a year (and sets no purchase
    // cost), and the series of the year it opens, made on the first reset.
    EXPECT_EQ(f.db.scalar("SELECT CODNUM || '|' || DESCRIZION || '|' || TIPOTEST || '|' || CAUSALE FROM DOC00 "
                          "WHERE DOC = 'SF'").toString(),
              "2023SF|Saldo finale|17|02");
    EXPECT_EQ(f.db.scalar("SELECT ES || GI || VG || UCA FROM CAUSMAG WHERE CODICE = '02'").toString(), "1110");
    EXPECT_EQ(f.db.scalar("SELECT NUM FROM Num00 WHERE CODNUM = '2024SF'").toInt(), 1);

    const QVariant numero = f.db.scalar("SELECT NUMERO FROM doct00 WHERE TIPODOC = 'SF'");
    ASSERT_TRUE(numero.isValid());
    EXPECT_EQ(f.db.scalar("SELECT NUMDOC FROM doct00 WHERE TIPODOC = 'SF'").toString(), QString(14, ' ') + "1");
    EXPECT_EQ(f.db.scalar("SELECT ANNO || '|' || VALUTA || '|' || COD_CAUS || '|' || CAUSALE || '|' || DATA "
                          "FROM doct00 WHERE TIPODOC = 'SF'").toString(),
              "2024|EUR|02|Saldo finale|2024-01-01");

    // Lines in code order, the closing stock of 2023 at its cost in euro.
    QStringList lines;
    engine::Statement st = f.db.prepare("SELECT RIGA, CODART, QTA, NPEZZI, PREZZO, PREZZO2 FROM docd00 "
                                        "WHERE NUMERO = ?1 ORDER BY RIGA");
    st.bind(1, numero);
    while (st.next())
        lines << QStringList{st.textValue(0), st.textValue(1), QString::number(st.doubleValue(2)),
                             QString::number(st.doubleValue(3)),
                             QString::number(st.doubleValue(4)), QString::number(st.doubleValue(5))}
                     .join('|');
    // A1: 10 + 2 - 3 at the last cost 20.66 (40000 lire / 2); A2: 6 at 20000 lire (10.33 euro);
    // B1: 4 pieces counted by zero pieces per unit, as one.
    EXPECT_EQ(lines.join(' ').toStdString(), "10|A1|9|1|10.33|92.97 20|A2|6|1|10.33|61.98 30|B1|4|1|10|40");

    // Afterwards 2024 counts from the closing stock of 2023: A1 9 + 4 - 1; the
    // order of 2023 stays in 2023.
    const std::string after = f.figures();
    f.recalc.RecalculateAll();
    EXPECT_EQ(f.figures(), after);
    EXPECT_DOUBLE_EQ(f.field("QUANT", "A1"), 12);
    EXPECT_DOUBLE_EQ(f.field("ORDINATO", "A1"), 0);
    EXPECT_DOUBLE_EQ(f.field("QUANT", "A2"), 4);

    // A second reset is refused: 2024 is opened already.
    EXPECT_EQ(StockRecalc::YearEndResetRefusal(f.db, "2023", QDate(2024, 1, 5)).value_or(QString()).toStdString(),
              "L'anno 2024 ha già il documento di apertura del magazzino SF n. 1 del 01/01/2024: le esistenze di "
              "fine 2023 vi sono già riportate.\rPer riportarle di nuovo cancellare prima quel documento.");
    EXPECT_FALSE(StockRecalc::YearEndResetRefusal(f.db, "2024", QDate(2024, 12, 31)));
    // Not before the year's last day.
    EXPECT_EQ(StockRecalc::YearEndResetRefusal(f.db, "2024", QDate(2024, 12, 30)).value_or(QString()).toStdString(),
              "L'anno 2024 non è ancora finito: \"Azzeramenti\" riporta nell'anno 2025 le esistenze di fine 2024 e "
              "si esegue dal 31/12/2024, con anno contabile 2024.");
}

TEST(StockRecalc, NegativeStockGetsANegativeClosingLine)
{
    Recalc f;
    f.article("A1", "EUR");
    f.document("2024", "FT", {2024, 3, 1}, "VE", "EUR", {{"Magazzino", "A1", 2, 20}});
    f.recalc.YearEndReset("2024");
    EXPECT_EQ(f.db.scalar("SELECT QTA FROM docd00 WHERE CODART = 'A1' AND NUMERO = "
                          "(SELECT NUMERO FROM doct00 WHERE TIPODOC = 'SF')").toDouble(),
              -2);
}

} // namespace
