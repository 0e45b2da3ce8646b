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
    QList<QList<const PageItem *>> rows;

    int columnCount() const;
    bool hasHeadings() const;
    // Builds the table of `model`, whose items it points to.
    static ReportTable fromModel(const PageModel &model);
};

// The text items of a band printing grouped in lines (items whose tops lie
// within a millimetre), top to bottom, each line left to right.
QList<QList<const PageItem *>> textLines(const QList<const PageItem *> &items);

// Every band printing of the model in print order, with its text items; page
// headers and footers are left out but for the first page's header.
QList<QList<const PageItem *>> bandPrintings(const PageModel &model);

} // namespace reports
