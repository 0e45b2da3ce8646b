/*
 * Tests the printer front end: the file name proposed for a print job, and a batch of documents
 * printed to one PDF file with several copies. The batch test drives ReportPrinter through
 * ScriptedReportDialogs, which supplies the output file and the copy count. It then turns the PDF
 * back into one text per page with the external pdftotext tool and compares the page order. Pages
 * come from pagesNamed, so each page's text names its document and its page number.
 */
#include "reports/ReportDialogs.h"
#include "reports/ReportPrinter.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TempDir.h"

#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace reports;

namespace {

// A model whose pages each carry one text: "<name> <page>".
PageModel pagesNamed(const QString &name, int count)
{
    // Each page is numbered i both within the document and absolutely, and is marked as one of
    // count pages.
    PageModel m;
    for (int i = 1; i <= count; ++i) {
        Page page;
        page.number = page.absolute = i;
        page.count = count;
        PageItem text;
        text.rect = QRectF(20, 20, 100, 10);
        text.text = QStringLiteral("%1 %2").arg(name).arg(i);
        text.font.size = 12;
        page.items << text;
        m.pages << page;
    }
    return m;
}

QStringList pdfPageTexts(const QString &path)
{
    QProcess p;
    // With "-" as the output, pdftotext writes the text to standard output. A timeout or a
    // non-zero exit gives an empty list, so the comparison fails instead of passing.
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    QStringList out;
    // Pages are split on form feeds and blanks are removed, so a page showing "A 1" becomes "A1",
    // matching the expected strings.
    for (const QString &page : QString::fromUtf8(p.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts))
        if (!page.trimmed().isEmpty())
            out << page.simplified().remove(u' ');
    return out;
}

} // namespace

TEST(ReportPrinterTest, TheProposedFileNameHasNoCharacterAWindowsFolderRefuses)
{
    // These are the expected names for each job title. The colon and characters such as <, /, |,
    // ?, * and backslash turn into single blanks or vanish, and a trailing dot is dropped before
    // ".pdf". A title with nothing left gives "Stampa.pdf".
    const std::pair<const char *, const char *> cases[] = {
        {"Stampa : Fattura", "Stampa Fattura.pdf"},
        {"Stampa : Fatt. accompagnatoria", "Stampa Fatt. accompagnatoria.pdf"},
        {"Stampa : D.D.T. <a/b> \"c\" | d? e* f\\g", "Stampa D.D.T. a b c d e f g.pdf"},
        {"Stampa : Nota.", "Stampa Nota.pdf"},
        {"", "Stampa.pdf"},
        {":", "Stampa.pdf"},
    };
    for (const auto &[job, file] : cases)
        EXPECT_EQ(PrintFileName(QString::fromUtf8(job)), QString::fromUtf8(file)) << job;
}

TEST(ReportPrinterTest, ABatchToAFileHoldsEveryDocumentWithItsCopiesInOrder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    testsupport::TempDir dir;
    struct Case {
        bool collate;
        QStringList pages;
    };
    // With collate on, each document's whole set repeats before the next one starts (A1 A2 A1 A2).
    // With it off, each page repeats in place (A1 A1 A2 A2). B has one page, so both orders give
    // B1 B1.
    const Case cases[] = {
        {true, {"A1", "A2", "A1", "A2", "B1", "B1"}},
        {false, {"A1", "A1", "A2", "A2", "B1", "B1"}},
    };
    for (const Case &c : cases) {
        ScriptedReportDialogs dialogs;
        dialogs.printerOutput = dir.file(c.collate ? QStringLiteral("a.pdf") : QStringLiteral("b.pdf"));
        dialogs.copies = 2;
        {
            ReportPrinter printer(dialogs);
            printer.printer().setCollateCopies(c.collate);
            printer.beginBatch();
            EXPECT_EQ(printer.print(pagesNamed("A", 2), "Stampa : Fattura"), ReportPrinter::Result::Printed);
            EXPECT_EQ(printer.print(pagesNamed("B", 1), "Stampa : Fattura"), ReportPrinter::Result::Printed);
            EXPECT_TRUE(printer.endBatch());
        }
        // The whole batch must ask for the printer only once, although two documents were printed.
        EXPECT_EQ(dialogs.printerDialogs, 1);
        EXPECT_EQ(pdfPageTexts(dialogs.printerOutput), c.pages) << "collate " << c.collate;
    }
}
