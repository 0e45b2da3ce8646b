#pragma once

#include "reports/PageModel.h"

#include <QString>

namespace reports {

// The report as a web page under its title: the texts printed before the
// detail rows, a table with a row for each detail row but blank ones (headed
// by the page header's column labels, group headers and footers as rows
// across the table), then the texts printed after them, the totals of the
// summary and of the last page's footer included. A web page has no pages:
// the page header shows once at the top as the first page prints it, the page
// footer once at the end as the last page prints it.
QString reportHtml(const PageModel &model);

// Writes reportHtml in UTF-8 at `path`, beside the target first. False when
// it cannot be written.
bool exportHtml(const PageModel &model, const QString &path);

} // namespace reports
