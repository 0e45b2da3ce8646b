/*
 * Implements the report preview's print and save questions with Qt's print dialog and file dialog,
 * answering nullopt when the person cancels.
 */
#include "accounting/TFReportDialogs.h"

#include "reports/SaveFolder.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace accounting {

std::optional<PrintRequest> TFReportDialogs::askPrint(bool raw, int minPage, int maxPage, int from, int to)
{
    Q_UNUSED(raw)
    QPrinter printer;
    // The start is raised to at least minPage, and the end is kept no lower than the requested
    // start.
    printer.setFromTo(std::max(minPage, from), std::max(from, to));
    QPrintDialog dialog(&printer, m_parent);
    // The maximum never falls below the minimum: minPage 1 with maxPage 0 allows only page 1.
    dialog.setMinMax(minPage, std::max(minPage, maxPage));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    PrintRequest r;
    r.printerName = printer.printerName();
    // A print to file is recognised by the printer having an output file name.
    r.toFile = !printer.outputFileName().isEmpty();
    // Any choice other than a page range counts as all pages.
    r.allPages = printer.printRange() != QPrinter::PageRange;
    r.from = printer.fromPage();
    r.to = printer.toPage();
    r.copies = printer.copyCount();
    return r;
}

std::optional<QString> TFReportDialogs::askSaveFile(const QString &title, const QString &defaultName,
                                                    const QString &filter)
{
    // "testo|txt" names the files shown.
    const QStringList parts = filter.split(QLatin1Char('|'));
    // "testo|txt" becomes "testo (*.txt)". Any other form gives an empty filter, and Qt then shows
    // every file.
    const QString qtFilter = parts.size() == 2 ? parts[0] + QStringLiteral(" (*.") + parts[1] + QLatin1Char(')') : QString();
    // Opens where the person last saved a print (else in the documents folder).
    const QString path = QFileDialog::getSaveFileName(m_parent, title, reports::ProposedSavePath(defaultName), qtFilter);
    if (path.isEmpty())
        return std::nullopt;
    // The folder is remembered only after a name is chosen.
    reports::RememberReportSaveFolder(path);
    return path;
}

} // namespace accounting
