/*
 * Checks how ReportEngine::build turns a layout, data sources and optional hooks into a PageModel
 * of pages holding placed, formatted items, which the tests look up by name. Each test fills
 * ReportData through the fixtures or a ReportBuilder with a RowsSource, builds once with the fixed
 * print time, and asserts page counts, items per page, texts and rectangles. documentHooks stands
 * for document printing: its detail hook blanks the data of padding rows and its footer hook shows
 * data only on the last page, so tests that pass it depend on both rules.
 */
#include "ReportFixtures.h"

#include "reports/ReportEngine.h"

#include <gtest/gtest.h>

using namespace reports;
using namespace reportfixtures;

namespace {

// Every build in this file takes this fixed time as its print time, so the results are the same on
// each run.
const QDateTime PrintedAt(QDate(2024, 3, 5), QTime(10, 0));

// Hooks of document printing: padding rows print blank, the footer's data
// only on the last page.
ReportHooks documentHooks()
{
    ReportHooks h;
    // A padding row is told apart by a null AUTOINC; hiding only data-bound items keeps fixed
    // labels on it, as PaddingRowsHideTheirTextsWhenTheLineHasNoAutoinc checks.
    h.beforeDetail = [](BandInstance &b) { b.setDataBoundVisible(!b.value(QStringLiteral("AUTOINC")).isNull()); };
    // isLastPage is true on a single page too, so a one-page report, even one with no rows, shows
    // the footer's totals.
    h.beforeFooter = [](BandInstance &b) { b.setDataBoundVisible(b.isLastPage()); };
    return h;
}

int countNamed(const Page &page, const QString &name)
{
    // Cast from the list's size type so EXPECT_EQ compares it with plain int literals.
    return int(page.itemsNamed(name).size());
}

} // namespace

TEST(ReportEngineTest, TwelveLinesAtTenPerPageGiveTwoPagesWithPaddingAndTotalsOnTheLast)
{
    ReportData data;
    invoiceData(data, 12, 8);
    const PageModel model = ReportEngine::build(invoiceLayout(), data, documentHooks(), PrintedAt);

    ASSERT_EQ(model.pageCount(), 2);
    EXPECT_EQ(countNamed(model.pages[0], QStringLiteral("DESCRIZION")), 10);
    // The second page: two lines, eight padding rows that print nothing.
    EXPECT_EQ(countNamed(model.pages[1], QStringLiteral("DESCRIZION")), 2);
    EXPECT_EQ(model.pages[1].itemsNamed(QStringLiteral("DESCRIZION")).last()->text, QStringLiteral("Articolo 12"));
    // Totals only on the last page; page numbers on both.
    EXPECT_EQ(model.pages[0].item(QStringLiteral("TOTALE")), nullptr);
    ASSERT_NE(model.pages[1].item(QStringLiteral("TOTALE")), nullptr);
    EXPECT_EQ(model.pages[1].item(QStringLiteral("TOTALE"))->text, QStringLiteral("1.234,50"));
    // The page count is known only once every page is laid out, yet page 1's footer already shows
    // "di 2".
    EXPECT_EQ(model.pages[0].item(QStringLiteral("Pagina"))->text, QStringLiteral("Pagina 1 di 2"));
    EXPECT_EQ(model.pages[1].item(QStringLiteral("Pagina"))->text, QStringLiteral("Pagina 2 di 2"));
    // The header repeats with the customer on every page.
    for (const Page &p : model.pages)
        EXPECT_EQ(p.item(QStringLiteral("RAGSOC"))->text, QStringLiteral("Rossi Impianti S.r.l."));
}

TEST(ReportEngineTest, BandsSitWhereTheLayoutPutsThem)
{
    ReportData data;
    invoiceData(data, 3);
    // No hooks: every data-bound item prints as the layout defines it.
    const PageModel model = ReportEngine::build(invoiceLayout(), data, {}, PrintedAt);
    ASSERT_EQ(model.pageCount(), 1);
    const auto lines = model.pages[0].itemsNamed(QStringLiteral("PREZZO2"));
    ASSERT_EQ(lines.size(), 3);
    // Left margin 10 + item 150; top margin 10 + header 50, then 18 per line.
    EXPECT_DOUBLE_EQ(lines[0]->rect.left(), 160);
    EXPECT_DOUBLE_EQ(lines[0]->rect.top(), 60);
    // Third line: 60 + 2 × 18 = 96.
    EXPECT_DOUBLE_EQ(lines[2]->rect.top(), 96);
    EXPECT_EQ(lines[2]->text, QStringLiteral("30,00"));
    // The alignment given in the layout is carried over to the page item.
    EXPECT_TRUE(lines[2]->alignment & Qt::AlignRight);
    // The page footer sits on the bottom margin.
    EXPECT_DOUBLE_EQ(model.pages[0].item(QStringLiteral("TOTALE"))->rect.top(), 297 - 10 - 40);
}

TEST(ReportEngineTest, PaddingRowsHideTheirTextsWhenTheLineHasNoAutoinc)
{
    ReportData data;
    // One real line plus the padding rows makes three detail bands, which is where the three
    // "Fisso" labels counted below come from.
    invoiceData(data, 1, 2);
    ReportLayout layout = invoiceLayout();
    // Appends a fixed label, so each detail band, real or padding, carries one item named "Fisso".
    layout.band(BandType::Detail)->items << ReportItem{ItemKind::Label, QStringLiteral("Fisso"), {60, 0, 10, 5},
                                                      QStringLiteral("x")};
    const PageModel model = ReportEngine::build(layout, data, documentHooks(), PrintedAt);
    ASSERT_EQ(model.pageCount(), 1);
    EXPECT_EQ(countNamed(model.pages[0], QStringLiteral("DESCRIZION")), 1);
    EXPECT_EQ(countNamed(model.pages[0], QStringLiteral("QTA")), 1);
    // A fixed label is not data-bound: it stays on the padding rows.
    EXPECT_EQ(countNamed(model.pages[0], QStringLiteral("Fisso")), 3);
}

TEST(ReportEngineTest, GroupsBreakWithNewPagesAndPageNumbersRestart)
{
    ReportBuilder b(QStringLiteral("Nota"));
    // Grouped on LISTEST; with both flags set, the numbers expected below show each supplier
    // starting a new page with its own page numbering.
    b.page({210, 297}).margins(10, 10, 10, 10).group(QStringLiteral("Forn"), QStringLiteral("LISTEST"), true, true);
    b.band(BandType::GroupHeader, 10, QStringLiteral("Forn"))
        .label(QStringLiteral("Fornitore : "), {0, 0, 25, 6})
        .field(QStringLiteral("LISTEST"), {25, 0, 60, 6});
    b.band(BandType::Detail, 20).field(QStringLiteral("DESCRIZION"), {0, 0, 100, 6})
        .field(QStringLiteral("PREZZO2"), {150, 0, 40, 6}, QStringLiteral("#,0.00;-#,0.00"), Qt::AlignRight);
    b.band(BandType::GroupFooter, 10, QStringLiteral("Forn"))
        .sum(QStringLiteral("PREZZO2"), {150, 0, 40, 6}, QStringLiteral("#,0.00;-#,0.00"), Qt::AlignRight)
        .name(QStringLiteral("Totale"))
        .field(QStringLiteral("LISTEST"), {0, 0, 60, 6})
        .name(QStringLiteral("FineGruppo"));
    b.band(BandType::PageFooter, 10).label(QStringLiteral("Pagina"), {150, 0, 20, 6})
        .system(SystemVar::PageNumber, {170, 0, 20, 6}).name(QStringLiteral("Numero"))
        .system(SystemVar::PageCount, {190, 0, 5, 6}).name(QStringLiteral("Di"));
    // Body 297 - 20 - 10 = 267 mm: a header and 12 lines of 20 mm fill a page.
    RowsSource rows(QStringLiteral("Tabella"), {QStringLiteral("LISTEST"), QStringLiteral("DESCRIZION"),
                                                QStringLiteral("PREZZO2")});
    for (int i = 0; i < 15; ++i)
        rows.addRow({QStringLiteral("ALFA"), QStringLiteral("A%1").arg(i), 1.0});
    // BETA's three rows of 1000.5 add up to 3001.50 and fit on one page.
    for (int i = 0; i < 3; ++i)
        rows.addRow({QStringLiteral("BETA"), QStringLiteral("B%1").arg(i), 1000.5});
    // GAMMA has a single row and therefore its own single page.
    rows.addRow({QStringLiteral("GAMMA"), QStringLiteral("G0"), 2.25});
    ReportData data;
    data.add(&rows);
    const PageModel model = ReportEngine::build(b.layout(), data, {}, PrintedAt);

    ASSERT_EQ(model.pageCount(), 4);
    QList<int> numbers, counts;
    for (const Page &p : model.pages) {
        numbers << p.item(QStringLiteral("Numero"))->text.toInt();
        counts << p.item(QStringLiteral("Di"))->text.toInt();
    }
    // Numbering restarts with each group: ALFA's pages are 1 and 2 of 2, and BETA and GAMMA are
    // each 1 of 1.
    EXPECT_EQ(numbers, (QList<int>{1, 2, 1, 1}));
    EXPECT_EQ(counts, (QList<int>{2, 2, 1, 1}));
    // 15 × 1.0 = 15,00 in Italian format; the footer's LISTEST still shows the group that has just
    // ended, not the next one.
    EXPECT_EQ(model.pages[1].item(QStringLiteral("Totale"))->text, QStringLiteral("15,00"));
    EXPECT_EQ(model.pages[1].item(QStringLiteral("FineGruppo"))->text, QStringLiteral("ALFA"));
    EXPECT_EQ(model.pages[2].item(QStringLiteral("Totale"))->text, QStringLiteral("3.001,50"));
    EXPECT_EQ(model.pages[3].item(QStringLiteral("Totale"))->text, QStringLiteral("2,25"));
    // The group header is the first text on GAMMA's page.
    EXPECT_EQ(model.pages[3].texts().first(), QStringLiteral("Fornitore : "));
    EXPECT_EQ(model.pages[3].item(QStringLiteral("LISTEST"))->text, QStringLiteral("GAMMA"));
}

TEST(ReportEngineTest, TitleOnTheFirstPageAndSummaryAfterTheLastRow)
{
    ReportBuilder b(QStringLiteral("Elenco"));
    b.band(BandType::Title, 20).label(QStringLiteral("Elenco clienti"), {0, 0, 100, 10}).name(QStringLiteral("T"));
    b.band(BandType::Detail, 100).field(QStringLiteral("NOME"), {0, 0, 100, 6});
    b.band(BandType::Summary, 10).sum(QStringLiteral("N"), {0, 0, 50, 6}).name(QStringLiteral("S"))
        .field(QStringLiteral("NOME"), {60, 0, 50, 6}).name(QStringLiteral("Ultimo"));
    RowsSource rows(QStringLiteral("Tabella"), {QStringLiteral("NOME"), QStringLiteral("N")});
    for (int i = 1; i <= 3; ++i)
        rows.addRow({QStringLiteral("N%1").arg(i), i});
    ReportData data;
    data.add(&rows);
    const PageModel model = ReportEngine::build(b.layout(), data, {}, PrintedAt);
    // 277 mm of body: title 20 + two rows of 100; the third row and the summary on page 2.
    ASSERT_EQ(model.pageCount(), 2);
    EXPECT_NE(model.pages[0].item(QStringLiteral("T")), nullptr);
    // The title prints only on the first page.
    EXPECT_EQ(model.pages[1].item(QStringLiteral("T")), nullptr);
    // The summary adds 1 + 2 + 3 = 6, and its NOME field keeps the last row's value, N3.
    EXPECT_EQ(model.pages[1].item(QStringLiteral("S"))->text, QStringLiteral("6"));
    EXPECT_EQ(model.pages[1].item(QStringLiteral("Ultimo"))->text, QStringLiteral("N3"));
}

TEST(ReportEngineTest, EmptyDataStillPrintsAPage)
{
    ReportData data;
    // With zero lines the engine still emits one page; being the last page, it lets the footer
    // hook show the totals.
    invoiceData(data, 0);
    const PageModel model = ReportEngine::build(invoiceLayout(), data, documentHooks(), PrintedAt);
    ASSERT_EQ(model.pageCount(), 1);
    EXPECT_EQ(countNamed(model.pages[0], QStringLiteral("DESCRIZION")), 0);
    EXPECT_EQ(model.pages[0].item(QStringLiteral("TOTALE"))->text, QStringLiteral("1.234,50"));
}

TEST(ReportEngineTest, StretchingMemoGrowsItsBand)
{
    ReportBuilder b;
    // NOTE wraps inside 40 mm; N sits beside it, so N's top marks where each detail band starts.
    b.band(BandType::Detail, 6).field(QStringLiteral("NOTE"), {0, 0, 40, 6}).wrap(true)
        .field(QStringLiteral("N"), {50, 0, 10, 6});
    RowsSource rows(QStringLiteral("Tabella"), {QStringLiteral("NOTE"), QStringLiteral("N")});
    // "parola " repeated 60 times is 420 characters, far more than one 6 mm line that is 40 mm
    // wide can hold.
    rows.addRow({QString(QStringLiteral("parola ")).repeated(60), 1});
    rows.addRow({QStringLiteral("breve"), 2});
    ReportData data;
    data.add(&rows);
    const PageModel model = ReportEngine::build(b.layout(), data, {}, PrintedAt);
    const auto ns = model.pages[0].itemsNamed(QStringLiteral("N"));
    ASSERT_EQ(ns.size(), 2);
    // The second band starts more than 20 mm below the first, over three times the band's 6 mm
    // height, so the first band grew to fit its wrapped text.
    EXPECT_GT(ns[1]->rect.top() - ns[0]->rect.top(), 20);
    EXPECT_TRUE(model.pages[0].itemsNamed(QStringLiteral("NOTE"))[0]->wrap);
}

TEST(ReportEngineTest, HookChangesOnlyTheBandItPrints)
{
    ReportData data;
    invoiceData(data, 3);
    ReportHooks h;
    // The hook edits the items of the band being printed: only the band whose RIGA is 200, the
    // second one as the expected texts show, gets four decimals, and the next band is back to the
    // layout's two.
    h.beforeDetail = [](BandInstance &b) {
        if (b.value(QStringLiteral("RIGA")).toDouble() == 200)
            for (ReportItem *i : b.itemsBoundTo(QStringLiteral("PREZZO2")))
                i->format = QStringLiteral("#,0.0000;-#,0.0000");
    };
    const PageModel model = ReportEngine::build(invoiceLayout(), data, h, PrintedAt);
    const auto prices = model.pages[0].itemsNamed(QStringLiteral("PREZZO2"));
    ASSERT_EQ(prices.size(), 3);
    EXPECT_EQ(prices[0]->text, QStringLiteral("10,00"));
    EXPECT_EQ(prices[1]->text, QStringLiteral("20,0000"));
    EXPECT_EQ(prices[2]->text, QStringLiteral("30,00"));
}
