#pragma once

#include "reports/FieldAliasMap.h"
#include "reports/ReportLayout.h"

namespace engine {
class Dataset;
}

namespace reports {

// The layout of a report without a template: a list across an A4 page of the
// columns a person reads. Rows of documents, lines or stock (anything with
// quantities or amounts) show what names a row (year, number, date, the first
// code and description), how many (quantity and unit) and how much (unit
// price, amounts, currency), and the amounts' totals at the end; internal
// numbers, line numbers, flags and notes are left out. Other rows (registers
// of customers, agents...) show their fields in order. Only columns that hold
// something are shown (an inventory's quantity QI and value VI always), each
// as wide as its widest text and apart from the
// next, until the page is full. Amounts and quantities have two decimals, unit
// prices two to four.
class ListLayout {
public:
    // `view` gives the fields' titles (aliases); `data` the fields, their
    // order and types, and the values the widths are measured on.
    static ReportLayout build(const QString &title, const QList<FieldAlias> &view, engine::Dataset *data);

    // What a column is to a person; fields are told apart by their names.
    enum class Role { Internal, Identity, Code, Description, Quantity, Unit, Amount, Price, Currency, Other };
    static Role roleOf(const QString &field, int fieldType);
};

} // namespace reports
