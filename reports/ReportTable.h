#pragma once

#include "reports/PageModel.h"

#include <QList>
#include <QStringList>

namespace reports {

// The detail rows of a page model as a table, for the exports that write
// rows and cells (the workbook, the web page). A column is one item of the
// detail band, in order from left to right; a row is one detail row, with the
// item that printed in each column (null where a hook hid it). The headings
// are the texts of the page header's lowest line of labels standing over the
// columns; empty when the page header has no such line.
struct ReportTable {
    QStringList headings;
    QList<const PageItem *> headingItems; // the labels of the headings, null where none
    QList<QRectF> columnRects;            // where each column's item first printed
    QList<QList<const PageItem *>> rows;

    int columnCount() const;
    bool hasHeadings() const;
    // The place in `rows` of a detail row (PageItem::row), -1 when it has none.
    int rowIndex(int detailRow) const;
    // The columns for a line of texts of another band, left to right: a
    // heading over its column, any other text in the column whose width it
    // covers the most of (the nearest one when it covers none), always right
    // of the text before it; past the last column when there is no room left.
    QList<int> columnsOf(const QList<const PageItem *> &line) const;
    // Builds the table of `model`, whose items it points to.
    static ReportTable fromModel(const PageModel &model);

private:
    QList<int> m_rowKeys; // the detail row of each row, ascending
};

// The text items of a band printing grouped in lines (items whose tops lie
// within a millimetre), top to bottom, each line left to right.
QList<QList<const PageItem *>> textLines(const QList<const PageItem *> &items);

// Every band printing of the model in print order, with its text items, as
// one continuous sheet reads it: the page header where the first page prints
// it, the page footer where the last page prints it (a document's totals),
// and the headers and footers at the page breaks between left out.
QList<QList<const PageItem *>> bandPrintings(const PageModel &model);

} // namespace reports
