/*
 * Writes a small text report as a PDF file, then checks that the file begins with the PDF header
 * and holds at least one page object.
 */
#include "accounting/ReportOutput.h"
#include "accounting/TextReport.h"
#include "tests/support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

using accounting::TextReport;

namespace {

TextReport smallReport()
{
    TextReport r;
    r.LinesPerPage = 10;
    r.BottomMargin = 2;
    r.HeadingLines = 2;
    return r;
}

} // namespace

TEST(FormPdf, AReportIsWrittenAsPdf)
{
    testsupport::TempDir dir;
    TextReport r = smallReport();
    r.BeginReport();
    for (int i = 0; i < 25; ++i)
        r.AddLine(QString("riga %1 ").arg(i) + accounting::RepeatString("x", 100));
    const QString path = dir.file("stampa.pdf");
    ASSERT_TRUE(accounting::ReportOutput::writePdf(r, r.lines(), path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // A page object's type may be followed by a newline, a carriage return or a space, so all
    // three spellings are counted together.
    EXPECT_GE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);
}

