#pragma once

#include "reports/PageModel.h"

#include <QString>

namespace reports {

// Writes the report as an Excel workbook (.xlsx): one sheet with every band
// the pages print, in print order. The title and the page header come first
// (the page header as the first page prints it, its column labels over the
// columns), then a row for each detail row but blank ones, with group headers
// and footers among them, then the summary and the page footer as the last
// page prints it (a document's totals). The detail band's items are the
// columns; a text of another band goes in the column it stands over. A number
// the report prints as a number is stored as one, shown with the report's
// decimals and thousands separators; so is an amount a text field holds
// ("1.234,50", with its decimals), and one printed with its currency in front
// ("E. 1.234,50") is a number whose format shows that currency. Every other
// value (a code, a date) is stored as the text printed.
// The file is written aside and takes the target's place when complete.
// False when it cannot be written.
bool exportWorkbook(const PageModel &model, const QString &path);

// The sheet's name for a report title: the characters a sheet name cannot
// hold left out, at most 31 characters, "Report" when nothing is left.
QString workbookSheetName(const QString &title);

} // namespace reports
