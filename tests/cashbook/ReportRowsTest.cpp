/*
 * Tests the functions that turn movements into report and chart rows: ReportRows and ChartRows
 * chosen by a kind number, PeriodOf for calendar periods, ReportScope, and the titles. Each test
 * builds a RowsInput of movements, the view's name and an optional period, then compares the rows
 * exactly. Most reports close with an "INTERVALLO" line that carries the view or the period and no
 * amount. Some rows are built by an insertion rule in which a new key goes in front of the current
 * row.
 */
#include "tests/cashbook/CashFixture.h"
#include "cashbook/ReportRows.h"

#include <gtest/gtest.h>

using namespace cashbook;

namespace {

// The arguments come in the order the tests most often need and are rearranged into the
// aggregate's own order of fields.
Movement mv(QDate d, double cifr, QString spec = {}, QString area = {}, QString ogge = {}, bool sospeso = false,
            QString rife = {})
{
    return {d, spec, rife, area, ogge, cifr, sospeso};
}

const QString View = "Tutti i movimenti";
const QString ViewLineText = "INTERVALLO : [Tutti i movimenti]";

} // namespace

TEST(ReportRows, TotalPrintsTheTotalAboveTheViewLine)
{
    RowsInput in{{mv({2024, 1, 1}, 100), mv({2024, 1, 2}, -30, {}, {}, {}, true), mv({2024, 1, 3}, 50)}, View, {}};
    // Kind 1 totals every movement, the suspended one included: 100 − 30 + 50 = 120.
    auto rows = ReportRows(1, in);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (StampeRow{"Totale importi", 120.0}));
    EXPECT_EQ(rows[1], (StampeRow{ViewLineText, std::nullopt}));
    EXPECT_DOUBLE_EQ(RowsTotal(rows), 120);

    // Kind 2 leaves the suspended −30 out: 100 + 50 = 150.
    rows = ReportRows(2, in);
    EXPECT_EQ(rows[0], (StampeRow{"Totale importi", 150.0}));
}

TEST(ReportRows, SuspendedListsLastFirstWithTheViewLineAtTheBottom)
{
    RowsInput in{{mv({2024, 1, 1}, 10, "Affitto", {}, {}, true, "Bianchi"), mv({2024, 1, 2}, 20),
                  mv({2024, 1, 3}, -5, "Luce", {}, {}, true, "Enel")},
                 View, {}};
    // Kind 3 lists only the suspended movements, latest first, each labelled "SPEC [RIFE]".
    const auto rows = ReportRows(3, in);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (StampeRow{"Luce [Enel]", -5.0}));
    EXPECT_EQ(rows[1], (StampeRow{"Affitto [Bianchi]", 10.0}));
    EXPECT_EQ(rows[2].descrizion, ViewLineText);
}

TEST(ReportRows, AccumulatingRowsFollowTheInsertionRule)
{
    // A new row goes in front of the current one; a found row becomes current.
    RowsInput in{{mv({}, 1, {}, "A"), mv({}, 2, {}, "B"), mv({}, 4, {}, "A"), mv({}, 8, {}, "C")}, View, {}};
    // Traced: A(1) gives [A]; B is new and goes in front of the current A, giving [B, A]; A is
    // found and becomes current at 5; C goes in front of A, giving [B, C, A].
    const auto rows = ReportRows(4, in);
    const std::vector<StampeRow> expected{{"B", 2.0}, {"C", 8.0}, {"A", 5.0}, {ViewLineText, std::nullopt}};
    EXPECT_EQ(rows, expected);
}

TEST(ReportRows, TheLookUpMatchesTheWholeKey)
{
    RowsInput in{{mv({}, 1, {}, "Auto"), mv({}, 2, {}, "Autostrada"), mv({}, 4, {}, "Auto")}, View, {}};
    // "Auto" and "Autostrada" stay apart. Autostrada goes in front of the current Auto, and the
    // second Auto finds the first one, bringing it to 1 + 4 = 5.
    const auto rows = ChartRows(1, in);
    const std::vector<StampeRow> expected{{"Autostrada", 2.0}, {"Auto", 5.0}};
    EXPECT_EQ(rows, expected);
}

TEST(ReportRows, ObjectBalanceIsSortedByAreaAndObject)
{
    RowsInput in{{mv({}, 2, {}, "Auto", "Gomme"), mv({}, 1, {}, "Casa", "Luce"), mv({}, 4, {}, "Auto", "Benzina"),
                  mv({}, 8, {}, "Casa", "Luce")},
                 View, {}};
    // Kind 5 keys rows by "AREA : OGGE" and sorts them, so Casa : Luce gets 1 + 8 = 9.
    const auto rows = ReportRows(5, in);
    const std::vector<StampeRow> expected{{"Auto : Benzina", 4.0}, {"Auto : Gomme", 2.0}, {"Casa : Luce", 9.0}};
    EXPECT_EQ(rows, expected);
    // The chart keeps the insertion order.
    const std::vector<StampeRow> inserted{{"Auto : Benzina", 4.0}, {"Casa : Luce", 9.0}, {"Auto : Gomme", 2.0}};
    // Traced: Gomme; Luce goes in front of Gomme; Benzina goes in front of the current Luce; the
    // second Luce finds its row, which reaches 9.
    EXPECT_EQ(ChartRows(2, in), inserted);
}

TEST(ReportRows, Periods)
{
    // Two-month periods start on odd months (March–April, November–December), and a month's end
    // follows leap years: 29 February 2008, 28 February 2007.
    struct Case {
        PeriodKind kind;
        QDate date;
        Period period;
    } cases[] = {
        {PeriodKind::TwoMonths, {2006, 4, 10}, {{2006, 3, 1}, {2006, 4, 30}}},
        {PeriodKind::TwoMonths, {2006, 3, 1}, {{2006, 3, 1}, {2006, 4, 30}}},
        {PeriodKind::TwoMonths, {2006, 12, 31}, {{2006, 11, 1}, {2006, 12, 31}}},
        {PeriodKind::Quarter, {2006, 9, 30}, {{2006, 7, 1}, {2006, 9, 30}}},
        {PeriodKind::Quarter, {2006, 10, 1}, {{2006, 10, 1}, {2006, 12, 31}}},
        {PeriodKind::Month, {2008, 2, 10}, {{2008, 2, 1}, {2008, 2, 29}}},
        {PeriodKind::Month, {2007, 2, 10}, {{2007, 2, 1}, {2007, 2, 28}}},
        {PeriodKind::HalfYear, {2006, 6, 30}, {{2006, 1, 1}, {2006, 6, 30}}},
        {PeriodKind::HalfYear, {2006, 7, 1}, {{2006, 7, 1}, {2006, 12, 31}}},
        {PeriodKind::Year, {2006, 7, 1}, {{2006, 1, 1}, {2006, 12, 31}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PeriodOf(c.kind, c.date), c.period) << c.date.toString().toStdString();
}

TEST(ReportRows, PeriodReportListsMovementsLastFirst)
{
    const Period p = PeriodOf(PeriodKind::Month, {2008, 2, 10});
    RowsInput in{{mv({2008, 2, 1}, 10, "Affitto", {}, {}, false, "Bianchi"), mv({2008, 2, 29}, -3, "Pane", {}, {}, false, "Forno")},
                 View, p};
    // Kind 6 labels each movement "dd/MM/yyyy SPEC - RIFE", latest first; its closing line names
    // the period instead of the view.
    const auto rows = ReportRows(6, in);
    const std::vector<StampeRow> expected{{"29/02/2008 Pane - Forno", -3.0},
                                          {"01/02/2008 Affitto - Bianchi", 10.0},
                                          {"INTERVALLO : [ da 01/02/2008 a 29/02/2008 ]", std::nullopt}};
    EXPECT_EQ(rows, expected);
    // Kind 6 is scoped to a month, kind 11 has a period and kind 4 has none.
    EXPECT_EQ(ReportScope(6).kind, PeriodKind::Month);
    EXPECT_TRUE(ReportScope(11).period);
    EXPECT_FALSE(ReportScope(4).period);
}

TEST(ReportRows, VatByQuarterAndMonthCountsOnlyTheObjectIva)
{
    const Period year = PeriodOf(PeriodKind::Year, {2006, 5, 1});
    RowsInput in{{mv({2006, 3, 31}, 10, {}, "TASSE", "IVA"), mv({2006, 4, 1}, 20, {}, "TASSE", "IVA"),
                  mv({2006, 4, 2}, 40, {}, "TASSE", "iva"), mv({2006, 5, 2}, 80, {}, "TASSE", "IVA")},
                 View, year};
    // By quarter: the first quarter gets the 10 of 31 March, the second gets 20 + 80 = 100. The 40
    // filed under lower-case "iva" is left out.
    auto rows = ReportRows(12, in);
    std::vector<StampeRow> expected{{"Trimestre 2", 100.0}, {"Trimestre 1", 10.0},
                                    {"INTERVALLO : [ da 01/01/2006 a 31/12/2006 ]", std::nullopt}};
    EXPECT_EQ(rows, expected);
    // By month, the same movements give May 80, April 20 and March 10, latest first.
    rows = ReportRows(11, in);
    expected = {{"Maggio", 80.0}, {"Aprile", 20.0}, {"Marzo", 10.0},
                {"INTERVALLO : [ da 01/01/2006 a 31/12/2006 ]", std::nullopt}};
    EXPECT_EQ(rows, expected);
    // The charts draw the same rows under their titles.
    EXPECT_EQ(ChartRows(4, in).size(), 2u);
}

TEST(ReportRows, RunningBalanceKeepsOneRowPerDayLaterDateFirst)
{
    RowsInput in{{mv({2024, 5, 1}, 100), mv({2024, 5, 1}, -40), mv({2024, 5, 2}, 25)}, View, {}};
    // Day by day: 100 − 40 = 60 on the 1st, then 60 + 25 = 85 on the 2nd, with the later date
    // first.
    const auto rows = ChartRows(5, in);
    const std::vector<StampeRow> expected{{"02/05/2024", 85.0}, {"01/05/2024", 60.0}};
    EXPECT_EQ(rows, expected);
}

TEST(ReportRows, LongLabelsAreCutToTheFieldSize)
{
    const QString longArea(120, QLatin1Char('x'));
    RowsInput in{{mv({}, 1, {}, longArea), mv({}, 2, {}, longArea)}, View, {}};
    // Both 120-character areas are cut to the same 100 characters and so fall into one row, whose
    // amount is 1 + 2 = 3.
    const auto rows = ChartRows(1, in);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].descrizion.size(), 100);
    EXPECT_EQ(rows[0].cifr, 3.0);
}

TEST(ReportRows, TotalsAreExactForDecimalAmounts)
{
    std::vector<Movement> many;
    // A thousand amounts of 0.1 added as plain doubles would drift away from 100; the total must
    // stay within 1e-9 of it.
    for (int i = 0; i < 1000; ++i)
        many.push_back(mv({2024, 1, 1}, 0.1));
    const auto rows = ReportRows(1, {many, View, {}});
    EXPECT_NEAR(*rows[0].cifr, 100.0, 1e-9);
}

TEST(ReportRows, TitlesOfEveryKind)
{
    EXPECT_EQ(ReportTitle(1), "Totale importi");
    EXPECT_EQ(ReportTitle(4), "Bilancio per area di attività");
    EXPECT_EQ(ReportTitle(12), "IVA trimestrale");
    // A kind with no report gets an empty title.
    EXPECT_EQ(ReportTitle(13), "");
    EXPECT_EQ(ChartTitle(5), "Andamento attività");
}
