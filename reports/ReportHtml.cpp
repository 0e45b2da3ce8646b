/*
 * Builds the web page of a report from its page model and saves it. reportHtml draws on the model
 * in two ways: ReportTable::fromModel gives the table's columns, headings and rows, and
 * bandPrintings gives the printed bands in order. The main loop walks the printed bands once. It
 * writes plain paragraphs before and after the detail span and table rows within it. Page header
 * labels that became column headings are collected first so they are not repeated as text.
 * exportHtml writes the result through a QSaveFile.
 */
#include "reports/ReportHtml.h"

#include "reports/ReportTable.h"

#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace reports {

namespace {

QString escaped(const QString &text)
{
    // Escapes first and inserts the breaks afterwards, so the <br> tags stay markup while any "<"
    // in the text does not.
    QString out = text.toHtmlEscaped();
    out.replace(u'\n', QStringLiteral("<br>"));
    return out;
}

QString cell(const PageItem *item)
{
    // A missing or empty item still yields an empty cell, so every row keeps one cell per column.
    if (!item || item->text.isEmpty())
        return QStringLiteral("<td></td>");
    QString style;
    // Right alignment wins when both horizontal flags are set, and left needs no class. The
    // classes refer to the style sheet that reportHtml writes.
    if (item->alignment & Qt::AlignRight)
        style = QStringLiteral(" class=\"destra\"");
    else if (item->alignment & Qt::AlignHCenter)
        style = QStringLiteral(" class=\"centro\"");
    QString text = escaped(item->text);
    if (item->font.bold)
        text = QStringLiteral("<b>") + text + QStringLiteral("</b>");
    return QStringLiteral("<td%1>%2</td>").arg(style, text);
}

// The lines of a band printing, each a text of its items.
QStringList lineTexts(const QList<const PageItem *> &items, const QSet<const PageItem *> &skip)
{
    QStringList out;
    // Items on one line are joined with a wide gap. A line whose items are all skipped or blank is
    // dropped entirely.
    for (const auto &line : textLines(items)) {
        QStringList parts;
        for (const PageItem *i : line)
            if (!skip.contains(i) && !i->text.trimmed().isEmpty())
                parts << escaped(i->text);
        if (!parts.isEmpty())
            out << parts.join(QStringLiteral(" &nbsp; "));
    }
    return out;
}

} // namespace

QString reportHtml(const PageModel &model)
{
    const ReportTable table = ReportTable::fromModel(model);
    // The page header's labels that head the table.
    QSet<const PageItem *> headings;
    // Only the first page's header is looked at. The set holds addresses, so only that very item
    // is skipped, and the same text printed elsewhere still shows.
    if (table.hasHeadings() && !model.pages.isEmpty())
        for (const PageItem &item : model.pages.first().items)
            if (item.band == BandType::PageHeader && table.headings.contains(item.text) && !item.text.isEmpty())
                headings.insert(&item);

    // The style sheet defines the destra, centro and gruppo classes used by the cells and rows
    // below.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                                  "<style>\nbody { font-family: sans-serif; font-size: 10pt; }\n"
                                  "table { border-collapse: collapse; }\n"
                                  "th, td { padding: 2px 8px; vertical-align: top; }\n"
                                  "th { border-bottom: 1px solid #000; text-align: left; }\n"
                                  "td.destra, th.destra { text-align: right; }\n"
                                  "td.centro { text-align: center; }\n"
                                  "tr.gruppo td { font-weight: bold; padding-top: 6px; }\n</style>\n</head>\n<body>\n")
                       .arg(escaped(model.title));

    const auto printings = bandPrintings(model);
    // The table runs from the first group header or detail row to the last
    // detail row or group footer.
    int firstDetail = -1, lastDetail = -1;
    for (int i = 0; i < printings.size(); ++i)
        if (printings[i].first()->band == BandType::Detail) {
            if (firstDetail < 0)
                firstDetail = i;
            lastDetail = i;
        }
    // With no detail row both values stay -1, no table is written, and every printing becomes
    // paragraphs.
    if (firstDetail >= 0) {
        while (firstDetail > 0 && printings[firstDetail - 1].first()->band == BandType::GroupHeader)
            --firstDetail;
        while (lastDetail + 1 < printings.size() && printings[lastDetail + 1].first()->band == BandType::GroupFooter)
            ++lastDetail;
    }
    // At least 1, so a group row's colspan is never 0.
    const int columns = std::max(1, table.columnCount());
    for (int i = 0; i < printings.size(); ++i) {
        const auto &items = printings[i];
        if (i == firstDetail) {
            html += QStringLiteral("<table>\n");
            if (table.hasHeadings()) {
                html += QStringLiteral("<thead><tr>");
                // Each heading takes the alignment of the first non-null cell in its column, so a
                // right-aligned column gets a right-aligned heading.
                for (int c = 0; c < table.columnCount(); ++c) {
                    const PageItem *first = nullptr;
                    for (const auto &r : table.rows)
                        if ((first = r[c]))
                            break;
                    const bool right = first && (first->alignment & Qt::AlignRight);
                    html += QStringLiteral("<th%1>%2</th>")
                                .arg(right ? QStringLiteral(" class=\"destra\"") : QString(),
                                     escaped(table.headings[c]));
                }
                html += QStringLiteral("</tr></thead>\n");
            }
            html += QStringLiteral("<tbody>\n");
        }
        const bool inTable = firstDetail >= 0 && i >= firstDetail && i <= lastDetail;
        // Detail printings always fall inside the span, so they need no inTable check.
        if (items.first()->band == BandType::Detail) {
            // Blank rows (those that pad a page) are left out.
            const int row = table.rowIndex(items.first()->row);
            const bool blank = row < 0 ||
                               std::all_of(table.rows[row].begin(), table.rows[row].end(),
                                           [](const PageItem *i) { return !i || i->text.trimmed().isEmpty(); });
            if (!blank) {
                html += QStringLiteral("<tr>");
                for (const PageItem *item : table.rows[row])
                    html += cell(item);
                html += QStringLiteral("</tr>\n");
            }
        } else if (inTable) {
            const QStringList lines = lineTexts(items, headings);
            if (!lines.isEmpty())
                html += QStringLiteral("<tr class=\"gruppo\"><td colspan=\"%1\">%2</td></tr>\n")
                            .arg(columns)
                            .arg(lines.join(QStringLiteral("<br>")));
        } else {
            for (const QString &line : lineTexts(items, headings))
                html += QStringLiteral("<p>%1</p>\n").arg(line);
        }
        // lastDetail is never before firstDetail, so the closing tags always follow the opening
        // ones.
        if (i == lastDetail)
            html += QStringLiteral("</tbody>\n</table>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    return html;
}

bool exportHtml(const PageModel &model, const QString &path)
{
    if (path.isEmpty())
        return false;
    // The file is written beside the target and moved into place by commit, which also returns
    // false after a failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(reportHtml(model).toUtf8());
    return file.commit();
}

} // namespace reports
