// The warehouse price tools over a data folder made by code: the percentage
// change of a code range and the recalculation from the connected supplier
// articles, each all or nothing.

#include "CatalogFixture.h"

#include "catalog/PriceTools.h"
#include "core/Currency.h"
#include "core/PriceSettings.h"
#include "core/Pricing.h"

namespace {

// Empties Listino, mag00 and Conness, so each test sees only the rows it builds, then reopens the
// shared Listini table.
class PriceTools : public CatalogFixture {
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        // Built before the tables are emptied, over the fixture's dati, currency and settings.
        pricing = std::make_unique<core::Pricing>(*dati, currency, settings);
        db.exec(QStringLiteral("DELETE FROM Listino"));
        db.exec(QStringLiteral("DELETE FROM mag00"));
        db.exec(QStringLiteral("DELETE FROM Conness"));
        dati->Listini->open();
    }
    void TearDown() override
    {
        // Released before the base fixture tears down the data it was built on.
        pricing.reset();
        CatalogFixture::TearDown();
    }
    // PREZZO is the list price less the discount: 100 with 20 gives 80. Every article starts with
    // a RAEE of 0.5.
    void article(const QString &code, double listPrice, double discount = 0, int pieces = 1,
                 const QString &currencyCode = QStringLiteral("EUR"), bool fixed = false)
    {
        db.exec(QStringLiteral("INSERT INTO Listino (CODICE, DESCRIZION, PR_LISTINO, SCONTO, PREZZO, NPEZZI, VALUTA, "
                               "FIX, RAEE) VALUES (?, 'ARTICOLO', ?, ?, ?, ?, ?, ?, 0.5)"),
                {code, listPrice, discount, listPrice * (1 - discount / 100), pieces, currencyCode, fixed});
    }
    void supplier(const QString &code, double listPrice, int pieces = 1, const QString &currencyCode = QStringLiteral("EUR"),
                  double raee = 0)
    {
        // Supplier articles go in list FOR, with PREZZOL and PREZZO both set to the given price.
        db.exec(QStringLiteral("INSERT INTO mag00 (LISTINO, CODICE, PREZZOL, PREZZO, NPEZZI, VALUTA, RAEE) "
                               "VALUES ('FOR', ?, ?, ?, ?, ?, ?)"),
                {code, listPrice, listPrice, pieces, currencyCode, raee});
    }
    void connect(const QString &article, const QString &supplierCode)
    {
        db.exec(QStringLiteral("INSERT INTO Conness (CODICE, LISTINO, CODICEINT) VALUES (?, 'FOR', ?)"),
                {article, supplierCode});
    }
    double listPrice(const QString &code)
    {
        return scalar(QStringLiteral("SELECT PR_LISTINO FROM Listino WHERE CODICE = ?"), {code}).toDouble();
    }
    QString figures()
    {
        // One string of CODICE=PR_LISTINO/PREZZO/SCONTO/RAEE per article in code order, so a
        // single comparison covers every row. SQLite writes reals with ".0".
        return scalar(QStringLiteral("SELECT group_concat(CODICE || '=' || PR_LISTINO || '/' || PREZZO || '/' || "
                                     "SCONTO || '/' || RAEE, ' ') FROM (SELECT * FROM Listino ORDER BY CODICE)"))
            .toString();
    }
    void failOnUpdateOf(const QString &code)
    {
        // Aborts any update of that code, so a run fails midway. The trigger is named guasto so a
        // test can drop it.
        db.exec(QStringLiteral("CREATE TRIGGER guasto BEFORE UPDATE ON Listino WHEN NEW.CODICE = '%1' "
                               "BEGIN SELECT RAISE(ABORT, 'disco pieno'); END")
                    .arg(code));
    }

    core::PriceSettings settings;
    core::Currency currency{&answers, &settings};
    std::unique_ptr<core::Pricing> pricing;
};

TEST(PriceToolRange, CodesAreComparedTrimmedAndInUpperCase)
{
    // The code is trimmed and upper-cased, then compared with both ends, which are included. A1
    // and AZZ lie between A and B, but B1 is past B. An empty code is inside only when both ends
    // are empty, and "0" sorts before A.
    struct Case {
        const char *code, *from, *to;
        bool inside;
    } cases[] = {
        {"A", "A", "B", true},   {"A1", "A", "B", true}, {"AZZ", "a", "b", true}, {"B", "A", "B", true},
        {"B1", "A", "B", false}, {" a1 ", "A", "B", true}, {"", "A", "B", false}, {"", "", "", true},
        {"A", "", "", false},    {"0", "A", "B", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(catalog::InCodeRange(c.code, c.from, c.to), c.inside) << c.code << " " << c.from << ".." << c.to;
}

TEST_F(PriceTools, APercentageChangesTheRangeAndThePriceFollowsTheDiscount)
{
    for (const char *code : {"A", "A1", "AZZ", "B", "B1", "C"})
        article(QString::fromLatin1(code), 100, 20);
    std::vector<std::pair<int, int>> steps;
    // Only A, A1, AZZ and B are changed. 100 less 10% gives 90, and PREZZO follows at 90 × 0.8 =
    // 72. B1 and C keep 100/80.
    const int changed = catalog::VaryListPrices(*dati, QStringLiteral("A"), QStringLiteral("B"), -10,
                                                [&](int position, int count) { steps.emplace_back(position, count); });
    EXPECT_EQ(changed, 4);
    EXPECT_EQ(figures(), "A=90.0/72.0/20.0/0.5 A1=90.0/72.0/20.0/0.5 AZZ=90.0/72.0/20.0/0.5 B=90.0/72.0/20.0/0.5 "
                         "B1=100.0/80.0/20.0/0.5 C=100.0/80.0/20.0/0.5");
    // Every article is visited, one step each.
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps.back(), std::make_pair(6, 6));
}

TEST_F(PriceTools, AFailureHalfWayChangesNoPrice)
{
    for (const char *code : {"A", "B", "C"})
        article(QString::fromLatin1(code), 100, 20);
    // A is updated before B fails.
    failOnUpdateOf(QStringLiteral("B"));
    const QString before = figures();
    EXPECT_ANY_THROW(catalog::VaryListPrices(*dati, QStringLiteral("A"), QStringLiteral("C"), 10));
    // All or nothing: A's change is rolled back too.
    EXPECT_EQ(figures(), before);
    // The shared table shows the stored figures, not the rolled-back edit.
    dati->Listini->setIndexName(QStringLiteral("CODICE"));
    // Looks up A again in the shared table after the failure.
    ASSERT_TRUE(dati->Listini->findKey({QStringLiteral("A")}));
    EXPECT_EQ(dati->Listini->fieldByName(QStringLiteral("PR_LISTINO")).asFloat(), 100);
}

TEST_F(PriceTools, RecalculationTakesTheHighestOrLowestPricePerPiece)
{
    // 10 for one piece and 30 for two: lowest 10, highest 15.
    article(QStringLiteral("ART"), 50, 5);
    // Per piece, S2 is 30 / 2 = 15. With S1 at 10, the highest is 15 and the lowest 10.
    supplier(QStringLiteral("S1"), 10);
    supplier(QStringLiteral("S2"), 30, 2);
    connect(QStringLiteral("ART"), QStringLiteral("S1"));
    connect(QStringLiteral("ART"), QStringLiteral("S2"));
    // Fixed articles and articles without priced connections keep their price.
    article(QStringLiteral("FISSO"), 40, 0, 1, QStringLiteral("EUR"), true);
    connect(QStringLiteral("FISSO"), QStringLiteral("S1"));
    article(QStringLiteral("ZERO"), 7);
    supplier(QStringLiteral("S0"), 0);
    connect(QStringLiteral("ZERO"), QStringLiteral("S0"));
    // Two pieces to the article's unit.
    article(QStringLiteral("COPPIA"), 1, 0, 2);
    connect(QStringLiteral("COPPIA"), QStringLiteral("S1"));

    struct Case {
        bool highest, precision;
        double markup, discount;
        // Highest 15 + 10% = 16.5, halved by a 50% discount to 8.25 (COPPIA 11). Lowest 10 less
        // 10% is 9, and COPPIA 20 less 10% is 18.
        double art, coppia;
    } cases[] = {
        {true, false, 10, 0, 17, 22},      // 16.5 rounded up to the whole euro
        {true, true, 10, 0, 16.5, 22},     // to the cent
        {false, true, 10, 0, 11, 22},
        {true, true, 10, 50, 8.25, 11},
        {false, false, 0, 10, 9, 18},      // 9, below the threshold: to the cent
    };
    for (const Case &c : cases) {
        catalog::PriceRecalcOptions o;
        o.highest = c.highest;
        o.switches.precision = c.precision;
        o.markup = c.markup;
        o.discount = c.discount;
        // Only ART and COPPIA are counted: FISSO is fixed, and ZERO's only connection has no
        // price.
        EXPECT_EQ(catalog::RecalcListPrices(*dati, *pricing, currency, o, &answers), 2);
        EXPECT_DOUBLE_EQ(listPrice(QStringLiteral("ART")), c.art) << c.highest << c.precision << c.markup;
        EXPECT_DOUBLE_EQ(listPrice(QStringLiteral("COPPIA")), c.coppia) << c.highest << c.precision << c.markup;
        EXPECT_DOUBLE_EQ(listPrice(QStringLiteral("FISSO")), 40);
        EXPECT_DOUBLE_EQ(listPrice(QStringLiteral("ZERO")), 7);
    }
    // The discount goes and the price follows the list price.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SCONTO || '/' || PREZZO FROM Listino WHERE CODICE = 'ART'")).toString(),
              "0.0/9.0");
    // No message is shown during any of the runs.
    EXPECT_TRUE(answers.shown.isEmpty());
}

TEST_F(PriceTools, PricesInTwoCurrenciesAreComparedInTheArticlesCurrency)
{
    // 19,362.70 lire are 10 euro: below the 12 euro of the other connection,
    // though the bare figure is far above it.
    article(QStringLiteral("ART"), 1);
    supplier(QStringLiteral("EURO"), 12, 1, QStringLiteral("EUR"), 0.30);
    supplier(QStringLiteral("LIRE"), 19362.70, 1, QStringLiteral("LIT"), 387.25);
    connect(QStringLiteral("ART"), QStringLiteral("EURO"));
    connect(QStringLiteral("ART"), QStringLiteral("LIRE"));
    catalog::PriceRecalcOptions o;
    o.switches.precision = true;
    // calcRaee takes the RAEE of the chosen supplier article, converted to the article's currency.
    o.calcRaee = true;
    catalog::RecalcListPrices(*dati, *pricing, currency, o, &answers);
    EXPECT_DOUBLE_EQ(listPrice(QStringLiteral("ART")), 12);
    EXPECT_NEAR(scalar(QStringLiteral("SELECT RAEE FROM Listino WHERE CODICE = 'ART'")).toDouble(), 0.30, 1e-9);
    o.highest = false;
    catalog::RecalcListPrices(*dati, *pricing, currency, o, &answers);
    EXPECT_DOUBLE_EQ(listPrice(QStringLiteral("ART")), 10);
    // The lire RAEE of 387.25, converted as the comment's rate does, comes to 0.20 euro.
    EXPECT_NEAR(scalar(QStringLiteral("SELECT RAEE FROM Listino WHERE CODICE = 'ART'")).toDouble(), 0.20, 1e-9);
    EXPECT_TRUE(answers.shown.isEmpty());
}

TEST_F(PriceTools, RaeeOfAnArticleWithoutConnectionsBecomesZeroAndAFailureChangesNothing)
{
    article(QStringLiteral("A"), 10);
    article(QStringLiteral("B"), 20);
    supplier(QStringLiteral("S1"), 30);
    connect(QStringLiteral("B"), QStringLiteral("S1"));
    catalog::PriceRecalcOptions o;
    // With calcRaee on, A has no connection, so its RAEE of 0.5 goes to 0. That change is why two
    // rows are counted below.
    o.calcRaee = true;
    o.switches.precision = true;
    failOnUpdateOf(QStringLiteral("B"));
    const QString before = figures();
    EXPECT_ANY_THROW(catalog::RecalcListPrices(*dati, *pricing, currency, o, &answers));
    // A's RAEE reset is rolled back together with B's failed update.
    EXPECT_EQ(figures(), before);
    db.exec(QStringLiteral("DROP TRIGGER guasto"));
    EXPECT_EQ(catalog::RecalcListPrices(*dati, *pricing, currency, o, &answers), 2);
    // B takes S1's 30. Both articles end with no discount and a RAEE of 0.
    EXPECT_EQ(figures(), "A=10.0/10.0/0.0/0.0 B=30.0/30.0/0.0/0.0");
}

} // namespace
