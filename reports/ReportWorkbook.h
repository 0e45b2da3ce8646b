#pragma once

#include "reports/PageModel.h"

#include <QString>

namespace reports {

// Writes the report's detail rows as an Excel workbook (.xlsx): one sheet,
// the column labels of the page header in its first row when there are any,
// then one row for each detail row. A number the report prints as a number
// is stored as one, shown with the report's decimals and thousands
// separators; every other value (a code with leading zeros, a date) is stored
// as the text printed.
// The file is written aside and takes the target's place when complete.
// False when it cannot be written.
bool exportWorkbook(const PageModel &model, const QString &path);

// The sheet's name for a report title: the characters a sheet name cannot
// hold left out, at most 31 characters, "Report" when nothing is left.
QString workbookSheetName(const QString &title);

} // namespace reports
