/*
 * Tests TextReport, a paged plain-text report kept as a list of lines. The tests cover page
 * geometry from LinesPerPage, TopMargin, BottomMargin and HeadingLines, page numbering and ranges,
 * the company header, the free formatting helpers, raw output to a printer file and a golden print
 * of the fixture's chart of accounts. They drive it in one order: BeginReport, PrintHeading at the
 * top of a page, AddLine until PageFull, NewPage, and EndReport or EndReportStarred to finish.
 */
#include "AccountingFixture.h"

#include "accounting/ChartOfAccounts.h"
#include "accounting/ReportOutput.h"
#include "accounting/TextReport.h"
#include "core/Util.h"

#include <QFile>

#include <gtest/gtest.h>

using accounting::TextReport;

namespace {

// A report on a small page: 10 lines, 2 of bottom margin, 2 heading lines.
TextReport smallReport()
{
    TextReport r;
    r.LinesPerPage = 10;
    r.BottomMargin = 2;
    r.HeadingLines = 2;
    return r;
}

// Joining turns a mismatch into one text diff instead of a list comparison.
QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST(TextReport, PagesHoldTheirLinesAndCloseWithTheBottomMargin)
{
    TextReport r;
    r.BeginReport();
    r.PrintHeading();
    int n = 0;
    // With the defaults a page is 66 lines with 3 of bottom margin. PageFull turns true at 63
    // lines: the heading took 9 and the rows 54.
    while (!r.PageFull())
        r.AddLine(QString("riga %1").arg(++n));
    EXPECT_EQ(r.lines().size(), 63) << "66 lines less 3 of margin, heading included";
    EXPECT_EQ(n, 54);
    r.NewPage();
    EXPECT_EQ(r.lines().size(), 66);
    EXPECT_EQ(r.lines().mid(63), QStringList({"", "", ""}));
    EXPECT_EQ(r.PageNumber, 2);
    EXPECT_EQ(r.CurrentLine, 1);
    EXPECT_FALSE(r.PageFullAfter(62));
    EXPECT_TRUE(r.PageFullAfter(63));
}

TEST(TextReport, GoldenSmallReportWithTopMarginAndStarredEnd)
{
    TextReport r = smallReport();
    r.TopMargin = 1;
    r.BeginReport();
    r.PrintHeading();
    for (int i = 1; i <= 7; ++i) {
        r.AddLine(QString("riga %1").arg(i));
        if (r.PageFull()) {
            r.NewPage();
            r.PrintHeading();
        }
    }
    r.EndReportStarred();
    const QStringList expected = {
        "", "", "", "riga 1", "riga 2", "riga 3", "riga 4", "riga 5", "", "",      // page 1: top margin on the first page only
        "", "", "riga 6", "riga 7", " ***", "  ***", "   ***", "    ***", "", "", // page 2: the starred bar closes it
    };
    EXPECT_EQ(joined(r.lines()), joined(expected));
    EXPECT_EQ(r.FirstPage(), 1);
    EXPECT_EQ(r.LastPage(), 2);
}

TEST(TextReport, PageRangesCountFromThePreviousPrint)
{
    TextReport r = smallReport();
    // LastPageNumber is the last page of a previous print, so this report's pages are 41 to 43.
    r.LastPageNumber = 40;
    r.BeginReport();
    for (int page = 0; page < 3; ++page) {
        r.PrintHeading();
        while (!r.PageFull())
            r.AddLine(QString("p%1").arg(page + 41));
        r.NewPage();
    }
    EXPECT_EQ(r.FirstPage(), 41);
    EXPECT_EQ(r.LastPage(), 43);
    // Bounds may come in either order. Pages 42 and 43 make 20 lines, with each page's first row
    // at index 2 after its 2 heading lines.
    const QStringList two = r.LinesOfPages(43, 42);
    ASSERT_EQ(two.size(), 20);
    EXPECT_EQ(two[2], "p42");
    EXPECT_EQ(two[12], "p43");
    EXPECT_EQ(r.LinesOfPages(1, 41).size(), 10) << "clamped to the report's pages";
    accounting::PrintRequest all;
    // A default PrintRequest takes every page.
    EXPECT_EQ(accounting::ReportOutput::linesFor(r, all).size(), 30);
}

TEST(TextReport, TheCompanyHeaderIsFiveLines)
{
    TextReport r = smallReport();
    r.HeadingLines = 7;
    r.PrintCompanyHeader = true;
    r.Company = {"Ditta Rossi", "Via Roma 1", "123", "Milano", "M", "01234567890"};
    r.BeginReport();
    r.PrintHeading();
    // The third line is the postcode padded to 5, ' - ', the city and the province padded to 2 in
    // brackets. The header sets HeadingLines to its own 5, replacing the 7.
    EXPECT_EQ(joined(r.lines()), joined({"Ditta Rossi", "Via Roma 1", "123   - Milano (M )",
                                          "Partita IVA : 01234567890", ""}));
    EXPECT_EQ(r.HeadingLines, 5);
}

TEST(TextReport, FormattingRoutines)
{
    using namespace accounting;
    // Repeats until the width is at least reached, and at least once: 'ab' to 5 gives 6
    // characters, and width 0 still gives 'x'.
    EXPECT_EQ(RepeatString("-", 5), "-----");
    EXPECT_EQ(RepeatString("ab", 5), "ababab");
    EXPECT_EQ(RepeatString("x", 0), "x");
    // The odd space goes on the right. 'abc' in 4 comes back 5 wide, so the width is not a limit.
    EXPECT_EQ(CenterText("ab", 7), "  ab   ");
    EXPECT_EQ(CenterText("abc", 4), " abc ");
    // The overlays keep the base's length. The right overlay cuts the text's left end; the left
    // overlay cuts its right end.
    EXPECT_EQ(OverlayRight("..........", "Pag. 3"), "....Pag. 3");
    EXPECT_EQ(OverlayRight("abc", "12345"), "345");
    EXPECT_EQ(OverlayLeft("..........", "Tot"), "Tot.......");
    EXPECT_EQ(OverlayLeft("abc", "12345"), "123");
    EXPECT_EQ(Spaces(3), "   ");
    EXPECT_EQ(Spaces(-1), "");
    EXPECT_EQ(IntMax(3, 7), 7);
    EXPECT_EQ(DateToYmdText(QDate(2024, 2, 9)), "20240209");
    // This date gives empty text.
    EXPECT_EQ(DateToYmdText(QDate(1899, 12, 30)), "");
    EXPECT_EQ(YearEndOf(QDate(2024, 2, 9)), QDate(2024, 12, 31));
    // Euro amounts have two decimals and are padded on the left to the width. Lire have none, so
    // 1234567.5 rounds to 1.234.568.
    EXPECT_EQ(AmountText(1234567.5, "EUR", 15), "   1.234.567,50");
    EXPECT_EQ(AmountText(1234567.5, "LIT"), "1.234.568");
    EXPECT_EQ(AmountText(-0.5, "EUR"), "-0,50");
}

TEST(TextReport, RawOutputFramesTheLinesForADotMatrixPrinter)
{
    testsupport::TempDir dir;
    TextReport r = smallReport();
    r.BeginReport();
    // No heading is printed, so each 10-line page holds 8 rows and 2 margin lines.
    for (int i = 1; i <= 12; ++i) {
        r.AddLine(i == 2 ? QString("è") : QString("r%1").arg(i));
        if (r.PageFull())
            r.NewPage();
    }
    r.EndReport();
    accounting::PrintRequest request;
    // The printer name is a file here, so the raw bytes can be read back.
    request.printerName = dir.file("stampante.prn");
    request.allPages = false;
    request.from = request.to = 1;
    request.copies = 2;
    ASSERT_TRUE(accounting::ReportOutput::printRaw(r, request));
    QFile f(request.printerName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each line ends LF then CR, and è is written as the single Latin-1 byte 0xE8. Page 1 is 8
    // rows plus 2 blank margin lines.
    QByteArray page = "r1\n\r\xe8\n\r";
    for (int i = 3; i <= 8; ++i)
        page += "r" + QByteArray::number(i) + "\n\r";
    page += "\n\r\n\r";
    // With Compressed set, 0x0F opens and 0x12 closes the whole job, and both copies sit inside
    // that one pair.
    EXPECT_EQ(f.readAll(), QByteArray("\x0f" + page + page + "\x12"));

    r.Compressed = false;
    const QString second = dir.file("senza.prn");
    request.printerName = second;
    request.copies = 1;
    request.from = request.to = 2;
    ASSERT_TRUE(accounting::ReportOutput::printRaw(r, request));
    QFile g(second);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    // Without Compressed no opening byte is sent, and page 2 starts directly with its first row
    // r9.
    EXPECT_TRUE(g.readAll().startsWith("r9\n\r"));
}

TEST(TextReport, GoldenChartOfAccounts)
{
    acctfixture::Fixture f;
    accounting::ChartOfAccounts chart(f.ws->dm->books());
    TextReport r;
    r.HeadingLines = 1;
    r.LinesPerPage = 14;
    r.BottomMargin = 1;
    chart.print(r);
    auto row = [](const QString &code, const QString &descr, const QString &kind = {}) -> QString {
        return core::PadRight(code, 30) + core::PadRight(descr, 80) + kind;
    };
    const QString title = accounting::CenterText("PIANO DEI CONTI", 131);
    const QString header = core::PadRight("Codice", 30) + core::PadRight("Descrizione", 80) + "Tipo";
    const QString rule = QString(131, '-');
    // Each level indents code and description by two more spaces, and only conto rows show their
    // kind. The printed heading is 5 lines although HeadingLines was set to 1. Page 1 holds 5 + 8
    // rows and 1 margin line; the last page is padded with blanks to its 14 lines.
    const QStringList expected = {
        "", accounting::OverlayRight(title, "Pag. 1"), "", header, rule,
        row("10", "Crediti", "Patrimoniale"),
        row("  10-1", "  Clienti"),
        row("    10-1-C1", "    Rossi"),
        row("    10-1-C2", "    Bianchi"),
        row("  10-10", "  Crediti diversi"),
        row("20", "Debiti", "Patrimoniale"),
        row("  20-1", "  Erario c/IVA"),
        row("40", "Ricavi", "Economico"),
        "",
        "", accounting::OverlayRight(title, "Pag. 2"), "", header, rule,
        row("  40-1", "  Vendite"),
        row("50", "Costi", "Economico"),
        row("  50-1", "  Acquisti"),
        "", "", "", "", "",
        "",
    };
    EXPECT_EQ(joined(r.lines()), joined(expected));
}
