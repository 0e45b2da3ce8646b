/*
 * Queued answers stand in for the report dialogs in tests, and the report's lines reach their
 * output from here. The scripted dialogs log each question in `asked` and hand back the next
 * queued answer, or no answer once the queue is empty. A request selects its lines, which can be
 * written as UTF-8 text, sent raw to a printer, or drawn in a PDF. Each writer returns false and
 * fills `error` when it fails.
 */
#include "accounting/ReportOutput.h"

#include "accounting/TextReport.h"
#include "platform/RawPrinter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace accounting {

std::optional<PrintRequest> ScriptedReportDialogs::askPrint(bool raw, int minPage, int maxPage, int from, int to)
{
    // The question is logged before any answer is taken, so a test can check what was asked even
    // when nothing is queued.
    asked << QStringLiteral("print %1 %2-%3 %4-%5").arg(raw ? "raw" : "canvas").arg(minPage).arg(maxPage).arg(from).arg(to);
    // An empty queue answers like a cancelled dialog.
    if (printAnswers.empty())
        return std::nullopt;
    auto a = printAnswers.front();
    printAnswers.pop_front();
    return a;
}

std::optional<QString> ScriptedReportDialogs::askSaveFile(const QString &title, const QString &defaultName,
                                                          const QString &filter)
{
    asked << QStringLiteral("save %1 %2 %3").arg(title, defaultName, filter);
    if (fileAnswers.empty())
        return std::nullopt;
    auto a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

namespace ReportOutput {

QStringList linesFor(const TextReport &report, const PrintRequest &request)
{
    // With allPages the request's from and to are not used.
    if (request.allPages)
        return report.lines();
    return report.LinesOfPages(request.from, request.to);
}

bool writeText(const QStringList &lines, const QString &path, QString *error)
{
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed write
    // leaves an existing file untouched.
    QSaveFile file(path);
    QByteArray bytes;
    // Every line ends in '\n', the last one included; an empty list gives an empty file.
    for (const QString &l : lines)
        bytes += l.toUtf8() + '\n';
    // A short write counts as a failure, like a failed open or commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool printRaw(const TextReport &report, const PrintRequest &request, QString *error)
{
    platform::TRAWPrinter printer;
    printer.PrinterName = request.printerName;
    printer.DocumentTitle = QStringLiteral("Stampa documento");
    const QStringList lines = linesFor(report, request);
    bool ok = printer.BeginDoc();
    // Condensed characters on and off around the lines; no form feeds: the
    // page length is the line count, for continuous paper.
    if (ok && report.Compressed)
        ok = printer.WriteBuffer("\x0f", 1) == 1;
    // A copy count below 1 still prints once: copies 0 gives one pass over the lines.
    for (int copy = 0; ok && copy < std::max(1, request.copies); ++copy)
        for (const QString &line : lines)
            if (!(ok = printer.WriteLn(line)))
                break;
    if (ok && report.Compressed)
        ok = printer.WriteBuffer("\x12", 1) == 1;
    // The job is ended only when every write succeeded; otherwise Abort drops what was sent.
    if (ok)
        ok = printer.EndDoc();
    else
        printer.Abort();
    if (!ok && error)
        *error = printer.lastError();
    return ok;
}

bool writePdf(const TextReport &report, const QStringList &lines, const QString &path, QString *error)
{
    QPdfWriter pdf(path);
    pdf.setTitle(QStringLiteral("Stampa documento"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&pdf)) {
        if (error)
            *error = QStringLiteral("Impossibile scrivere il file %1.").arg(path);
        return false;
    }
    // At least one line per page, so the modulo and the height scale below never divide by zero.
    const int perPage = std::max(1, report.LinesPerPage);
    const QRect area = painter.viewport();
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    // The font fills the width with 131 columns and the height with a page of lines.
    font.setPointSizeF(12);
    painter.setFont(font);
    QFontMetricsF m(font, &pdf);
    // The text is measured at 12 pt, and the font is then scaled by the smaller of the two ratios
    // so both width and height fit. For example, a width ratio of 0.8 and a height ratio of 1.1
    // give 9.6 pt.
    const double scaleW = area.width() / (m.horizontalAdvance(QString(TextReport::Width, QLatin1Char('M'))) + 1);
    const double scaleH = area.height() / (m.height() * perPage);
    font.setPointSizeF(12 * std::min(scaleW, scaleH));
    painter.setFont(font);
    const QFontMetricsF fm(font, &pdf);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 && i % perPage == 0)
            pdf.newPage();
        // The baseline is the top of the area plus the ascent, plus one line height for each
        // earlier line on the page.
        const double y = area.top() + fm.ascent() + double(i % perPage) * fm.height();
        painter.drawText(QPointF(area.left(), y), lines[i]);
    }
    painter.end();
    return true;
}

} // namespace ReportOutput

} // namespace accounting
