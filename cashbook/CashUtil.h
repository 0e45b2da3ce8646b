#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace cashbook {

// Small routines of the cash book. Path joining, right alignment, leap years
// and month lengths are the suite's own (core/Util.h).

// The text without its leading spaces.
QString TrimLeadingBlanks(const QString &text);

// The trimmed text with the thousands separator put between groups of three
// digits of its integer part, counted leftwards from the decimal separator
// (or from the end when there is none). A leading minus sign and the decimal
// part stay as they are.
QString GroupThousands(const QString &text, QChar thousands, QChar decimal);
// The same with the separators of the Italian locale the programs run in.
QString GroupThousands(const QString &text);

// "Gennaio" .. "Dicembre"; empty for a month out of range.
QString MonthName(int month);

// Dates as the programs show them: dd/MM/yyyy. An invalid date gives "".
QString ShortDate(const QDate &date);
// The date of a dd/MM/yyyy text (a one-digit day or month is read too);
// invalid when the text is no date.
QDate ParseShortDate(const QString &text);

// An amount as the reports print it: two decimals, decimal comma, thousands
// grouped.
QString FormatAmount(double amount);

} // namespace cashbook

namespace cashbook {

// The value of a calculator expression: numbers read as every typed number
// (platform::ReadTypedNumber: "1.234,50", "1.5"), + - * / with the usual
// precedence, parentheses and a leading sign.
// None when the text is no expression or divides by zero.
std::optional<double> EvaluateExpression(const QString &text);

} // namespace cashbook
