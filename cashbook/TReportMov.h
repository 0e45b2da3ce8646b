#pragma once

#include "cashbook/ReportRows.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace reports {
struct PageModel;
struct ReportLayout;
} // namespace reports

namespace cashbook {

// The layout of the cash book's reports: Letter paper, a silver title band
// with the title and the time of printing, a detail band per row (label at
// the left, amount at the right), a summary band with the total and a footer
// with the page number on the last page.
reports::ReportLayout ReportMovLayout(const QString &title, const QString &total);

// The pages of a report of the rows. Every amount printed, the rows' and the
// total, has its thousands grouped.
reports::PageModel BuildReportMovPages(const QString &title, const std::vector<StampeRow> &rows,
                                       const QDateTime &printedAt);

} // namespace cashbook
