#pragma once

#include <QString>
#include <QVariant>

namespace reports {

// Numbers and dates as reports print them, in the program's Italian locale
// (decimal comma, thousands point).
//
// Number formats follow the class library's pattern language: up to three
// sections "positive;negative;zero"; "0" a digit always shown, "#" a digit
// shown when significant, "." the decimal point, "," anywhere in the
// integer part turns on thousands grouping, text in quotes and other
// characters are copied. With a negative section the value is shown without
// its sign (the section writes its own "-"); a value that rounds to zero uses
// the zero section when there is one, else the positive one.
//   formatNumber(1234.5, "#,0.00;-#,0.00")  -> "1.234,50"
//   formatNumber(-0.004, "#,0.00;-#,0.00") -> "0,00"
QString formatNumber(double value, const QString &format);

// Date formats use the class library's letters: d, dd, ddd, dddd, m, mm,
// mmm, mmmm, yy, yyyy, h, hh, n, nn (minutes), s, ss; other characters are
// copied. Month and day names are Italian.
QString formatDateTime(const QDateTime &value, const QString &format);

// A value as a report prints it: with the format when one is given (numbers
// and dates), else numbers with their field's decimals (grouped), or as
// short as exact when `decimals` is negative; dates as dd/MM/yyyy; Booleans
// as "Sì"/"No"; a null value as an empty text.
QString formatValue(const QVariant &value, const QString &format, int decimals = -1);

} // namespace reports
