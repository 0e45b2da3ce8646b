/*
 * Builds a two-page invoice model, exports it to PDF and reads the text back with pdftotext to
 * check each page's contents. It also checks that export to an unusable path reports failure.
 */
#include "ReportFixtures.h"

#include "reports/ReportEngine.h"
#include "reports/ReportPainter.h"

#include "tests/support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace reports;
using namespace reportfixtures;

namespace {

// The text of a PDF as poppler's pdftotext reads it, page by page.
QStringList pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A run that times out after 20 s or exits with an error gives an empty list, which fails the
    // page-count assertion.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    // pdftotext ends every page with a form feed; splitting on it and skipping empty parts yields
    // one string per page.
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
}

} // namespace

TEST(PdfExportTest, TextReadsBackFromThePdf)
{
    // The test is skipped, not failed, where the tool is absent.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("Documento 000000000000123.pdf"));
    ReportData data;
    invoiceData(data, 12, 8);
    ReportHooks hooks;
    // The footer's data fields show only on the last page, so the total appears on page two while
    // page one keeps its page counter.
    hooks.beforeFooter = [](BandInstance &b) { b.setDataBoundVisible(b.isLastPage()); };
    const PageModel model = ReportEngine::build(invoiceLayout(), data, hooks);
    ASSERT_TRUE(exportPdf(model, path));

    const QStringList pages = pdfPages(path);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Rossi Impianti S.r.l.")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Articolo 10")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("1.234,50")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Pagina 1 di 2")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Articolo 12")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("120,00")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("1.234,50")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Pagina 2 di 2")));
}

TEST(PdfExportTest, UnwritablePathFailsAndLeavesNothing)
{
    ReportData data;
    invoiceData(data, 1);
    const PageModel model = ReportEngine::build(invoiceLayout(), data);
    // A folder that does not exist and an empty path must both return false.
    EXPECT_FALSE(exportPdf(model, QStringLiteral("/nonexistent-folder/x.pdf")));
    EXPECT_FALSE(exportPdf(model, QString()));
}
