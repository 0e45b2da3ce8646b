/*
 * Rebuilds the table that a banded report printed, for exports that need rows and cells. fromModel
 * collects the detail band's text items by band index and detail row, and orders the columns by
 * where each one first printed. It then looks for a line of page-header labels above those columns
 * to use as headings. columnsOf later places the texts of other bands into those columns, while
 * textLines and bandPrintings group items into lines and band printings. The table points into the
 * model's items, so the model must outlive it.
 */
#include "reports/ReportTable.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

// Tops within this distance count as the same line, and columns whose left edges are this close
// count as stacked.
constexpr double SameLine = 1.0; // mm

bool leftToRight(const PageItem *a, const PageItem *b)
{
    return a->rect.left() < b->rect.left();
}

// Negative when the two do not meet horizontally.
double overlap(const QRectF &a, const QRectF &b)
{
    return std::min(a.right(), b.right()) - std::max(a.left(), b.left());
}

} // namespace

int ReportTable::columnCount() const
{
    return int(headings.size());
}

int ReportTable::rowIndex(int detailRow) const
{
    // m_rowKeys is ascending, so a binary search finds the row. A detail row that printed no text
    // item gives -1.
    const auto it = std::lower_bound(m_rowKeys.begin(), m_rowKeys.end(), detailRow);
    return it != m_rowKeys.end() && *it == detailRow ? int(it - m_rowKeys.begin()) : -1;
}

QList<int> ReportTable::columnsOf(const QList<const PageItem *> &line) const
{
    QList<int> out;
    int previous = -1;
    for (const PageItem *item : line) {
        // A heading label maps straight to its own column.
        int column = int(headingItems.indexOf(item));
        if (column < 0 && !columnRects.isEmpty()) {
            // The column the text covers the greatest part of (a total under
            // the narrow column of amounts rather than the wide one beside it).
            double bestCover = 0, bestOverlap = 0, bestDistance = 0;
            for (int c = 0; c < columnRects.size(); ++c) {
                const QRectF &col = columnRects[c];
                // Items stacked in a detail row (the same left edge) stand in
                // one column of the page: a text goes under the top one.
                if (c > 0 && std::abs(columnRects[c - 1].left() - col.left()) < SameLine)
                    continue;
                const double o = std::max(0.0, overlap(item->rect, col));
                // Cover is the share of the column's width that the text spans. Take a column at
                // 10–30 mm and one at 30–90 mm: a total from 15 to 45 mm covers 15/20 = 0.75 of
                // the first and 15/60 = 0.25 of the second, so it goes under the first.
                const double cover = col.width() > 0 ? o / col.width() : 0;
                const double d = std::abs(item->rect.left() - col.left());
                // Any overlap beats none. Among overlapping columns the larger cover wins, then
                // the larger overlap. While nothing overlaps, the column whose left edge is
                // nearest wins.
                const bool better = o > 0 ? cover > bestCover || (cover == bestCover && o > bestOverlap)
                                          : bestOverlap <= 0 && (column < 0 || d < bestDistance);
                if (better) {
                    column = c;
                    bestCover = cover;
                    bestOverlap = o;
                    bestDistance = d;
                }
            }
        }
        // Keeps the line's columns strictly increasing, so two texts never share a column; this
        // can go past the last column.
        column = std::max(column, previous + 1);
        out << column;
        previous = column;
    }
    return out;
}

bool ReportTable::hasHeadings() const
{
    return std::any_of(headings.begin(), headings.end(), [](const QString &h) { return !h.isEmpty(); });
}

QList<QList<const PageItem *>> textLines(const QList<const PageItem *> &items)
{
    QList<const PageItem *> sorted;
    for (const PageItem *i : items)
        if (i->kind == PageItem::Text)
            sorted << i;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const PageItem *a, const PageItem *b) { return a->rect.top() < b->rect.top(); });
    QList<QList<const PageItem *>> lines;
    // top is the top of the current line's first item, not of the previous item. Tops of 10, 10.6
    // and 11.2 mm give the lines {10, 10.6} and {11.2}.
    double top = 0;
    for (const PageItem *i : sorted) {
        if (lines.isEmpty() || i->rect.top() - top > SameLine) {
            lines.append(QList<const PageItem *>());
            top = i->rect.top();
        }
        lines.last() << i;
    }
    for (auto &line : lines)
        std::stable_sort(line.begin(), line.end(), leftToRight);
    return lines;
}

QList<QList<const PageItem *>> bandPrintings(const PageModel &model)
{
    QList<QList<const PageItem *>> out;
    int current = -1;
    for (const Page &page : model.pages)
        for (const PageItem &item : page.items) {
            if (item.kind != PageItem::Text)
                continue;
            // Page headers are kept only from the first page and page footers only from the last;
            // a single page keeps both.
            if ((item.band == BandType::PageHeader && &page != &model.pages.first()) ||
                (item.band == BandType::PageFooter && &page != &model.pages.last()))
                continue;
            // A new group starts whenever the printing number differs from that of the previous
            // text item, so one printing stays together only while its items are consecutive.
            if (out.isEmpty() || item.printing != current) {
                out.append(QList<const PageItem *>());
                current = item.printing;
            }
            out.last() << &item;
        }
    return out;
}

ReportTable ReportTable::fromModel(const PageModel &model)
{
    ReportTable table;
    // The columns: the detail band's text items by their place in the band,
    // each where it first printed.
    QMap<int, QRectF> where;
    QMap<int, QMap<int, const PageItem *>> byRow;
    for (const Page &page : model.pages)
        for (const PageItem &item : page.items) {
            if (item.band != BandType::Detail || item.kind != PageItem::Text || item.row < 0)
                continue;
            // Only the first printing of each band item fixes its column's place.
            if (!where.contains(item.index))
                where.insert(item.index, item.rect);
            // A later item with the same row and index replaces the earlier one.
            byRow[item.row].insert(item.index, &item);
        }
    QList<int> columns = where.keys();
    // Columns run left to right. Items whose left edges differ by 0.01 mm or less are stacked and
    // ordered top to bottom.
    std::stable_sort(columns.begin(), columns.end(), [&](int a, int b) {
        const QRectF ra = where[a], rb = where[b];
        if (std::abs(ra.left() - rb.left()) > 0.01)
            return ra.left() < rb.left();
        return ra.top() < rb.top();
    });
    for (auto it = byRow.cbegin(); it != byRow.cend(); ++it) {
        QList<const PageItem *> row;
        for (int c : columns)
            row << it->value(c, nullptr);
        table.rows << row;
        table.m_rowKeys << it.key();
    }
    for (int c : columns)
        table.columnRects << where[c];

    // The headings: the lowest line of the first page header whose labels
    // stand over the columns, each label over the column it covers most.
    for (int c = 0; c < columns.size(); ++c) {
        // Every column starts with an empty heading, so headings and headingItems stay as long as
        // the columns even when no line qualifies.
        table.headings << QString();
        table.headingItems << nullptr;
    }
    if (model.pages.isEmpty() || columns.isEmpty())
        return table;
    QList<const PageItem *> header;
    for (const PageItem &item : model.pages.first().items)
        if (item.band == BandType::PageHeader && !item.text.isEmpty())
            header << &item;
    const auto lines = textLines(header);
    // For a single column one matching label is enough; otherwise at least two must match.
    const int needed = columns.size() > 1 ? 2 : 1;
    // Lines are tried from the bottom up, and the first one that qualifies wins.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        QStringList found = table.headings;
        QList<const PageItem *> foundItems = table.headingItems;
        int matched = 0;
        bool stray = false;
        for (const PageItem *label : *line) {
            int best = -1;
            double bestOverlap = 0;
            for (int c = 0; c < columns.size(); ++c) {
                const QRectF col = where[columns[c]];
                const double o = overlap(label->rect, col);
                // The overlap must be at least half the narrower of label and column; a 20 mm
                // label over a 10 mm column needs 5 mm.
                if (o > bestOverlap && o >= 0.5 * std::min(label->rect.width(), col.width())) {
                    best = c;
                    bestOverlap = o;
                }
            }
            // A label that fits no column, or a second label for the same column, rules out the
            // whole line.
            if (best < 0 || !found[best].isEmpty()) {
                stray = true;
                continue;
            }
            found[best] = label->text;
            foundItems[best] = label;
            ++matched;
        }
        if (matched >= needed && !stray) {
            table.headings = found;
            table.headingItems = foundItems;
            break;
        }
    }
    return table;
}

} // namespace reports
