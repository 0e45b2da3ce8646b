#pragma once

#include "reports/PageModel.h"

#include <QString>

namespace reports {

// The report as a web page under its title: the texts printed before the
// detail rows, a table with a row for each detail row but blank ones (headed
// by the page header's column labels, group headers and footers as rows
// across the table), then the texts printed after them. Page headers after the first page and page
// footers are left out: a web page has no pages.
QString reportHtml(const PageModel &model);

// Writes reportHtml in UTF-8 at `path`, beside the target first. False when
// it cannot be written.
bool exportHtml(const PageModel &model, const QString &path);

} // namespace reports
