/*
 * Tests BuildReportMovPages, which lays StampeRow rows out on a reports::PageModel with the title
 * and print time on the first page and the total and page number on the last. Amounts are printed
 * with points between thousands and a comma before the cents. Cases cover a single page, many
 * pages and no rows at all.
 */
#include "tests/cashbook/CashFixture.h"

#include "cashbook/TReportMov.h"
#include "reports/PageModel.h"

#include <gtest/gtest.h>

using namespace cashbook;

namespace {

// A fixed print time keeps the "Stampato il" text predictable.
const QDateTime Printed(QDate(2024, 3, 15), QTime(10, 30));

} // namespace

TEST(ReportMov, TotalReportPrintsRowsTotalAndGroupedAmounts)
{
    // The second row has no amount, as the view line does: its label is printed, and only the
    // first row's amount is checked.
    const std::vector<StampeRow> rows{{"Totale importi", 1234567.5}, {"INTERVALLO : [Tutti i movimenti]", std::nullopt}};
    const reports::PageModel model = BuildReportMovPages("Totale importi", rows, Printed);
    ASSERT_EQ(model.pageCount(), 1);
    // 215.9 by 279.4 millimetres is the US Letter size.
    EXPECT_NEAR(model.paperSize.width(), 215.9, 0.01);
    EXPECT_NEAR(model.paperSize.height(), 279.4, 0.01);
    const reports::Page &page = model.pages[0];
    ASSERT_NE(page.item("Titolo"), nullptr);
    EXPECT_EQ(page.item("Titolo")->text, "Totale importi");
    EXPECT_TRUE(page.item("Stampato")->text.startsWith("Stampato il 15/03/2024"))
        << page.item("Stampato")->text.toStdString();
    const auto labels = page.itemsNamed("DESCRIZION");
    const auto amounts = page.itemsNamed("CIFR");
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text, "Totale importi");
    EXPECT_EQ(labels[1]->text, "INTERVALLO : [Tutti i movimenti]");
    ASSERT_GE(amounts.size(), 1);
    EXPECT_EQ(amounts[0]->text, "1.234.567,50");
    EXPECT_EQ(page.item("Totale")->text, "1.234.567,50");
    EXPECT_EQ(page.item("Pagina")->text, "Pagina n. 1");
}

TEST(ReportMov, LongReportsHaveTheFooterOnTheLastPageOnly)
{
    std::vector<StampeRow> rows;
    // 120 rows of −1.500,00 are too many for one page and total −180.000,00.
    for (int i = 0; i < 120; ++i)
        rows.push_back({QString("Movimento %1").arg(i), -1500.0});
    const reports::PageModel model = BuildReportMovPages("Bilancio annuale", rows, Printed);
    ASSERT_GT(model.pageCount(), 1);
    for (const reports::Page &p : model.pages) {
        // The footer's page number appears on the last page only and the title on the first only;
        // absolute counts pages from 1.
        EXPECT_EQ(p.item("Pagina") != nullptr, p.absolute == model.pageCount()) << p.absolute;
        EXPECT_EQ(p.item("Titolo") != nullptr, p.absolute == 1) << p.absolute;
    }
    EXPECT_EQ(model.pages.last().item("Totale")->text, "-180.000,00");
    EXPECT_EQ(model.pages[0].itemsNamed("CIFR").first()->text, "-1.500,00");
}

TEST(ReportMov, AnEmptyReportStillPrints)
{
    // With no rows at all there is still one page, whose total reads 0,00.
    const reports::PageModel model = BuildReportMovPages("Importi in sospeso", {}, Printed);
    ASSERT_EQ(model.pageCount(), 1);
    EXPECT_EQ(model.pages[0].item("Totale")->text, "0,00");
}
