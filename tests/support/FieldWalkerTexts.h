#pragma once

// The texts the field walker types and how it reads them back: the rule by
// which every number typed in the suite reads alike, a date as a person
// writes it, and the table of texts each kind of field must take or refuse.

#include <QDate>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace testsupport::walking {

// A number too large for any field: seventeen digits.
inline QString tooLarge() { return QStringLiteral("12345678901234567"); }

// Reads a number as a person types it; `whole` reads a single point followed
// by three digits as thousands ("1.000"):
//   - a comma is the decimal mark, points before it group thousands;
//   - with no comma, one point is the decimal mark, several group thousands;
//   - a sign, spaces and a trailing "%" or "€" are allowed.
inline std::optional<double> readNumber(QString t, bool whole = false)
{
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    if (t.endsWith(QLatin1Char('%')) || t.endsWith(QChar(0x20AC)))
        t.chop(1);
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(\\.\\d{3})+$"));
    static const QRegularExpression plain(QStringLiteral("^[+-]?\\d+$"));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d*)\\.(\\d+)$"));
    QString digits;
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        const QString integral = t.left(comma), fraction = t.mid(comma + 1);
        static const QRegularExpression fractionShape(QStringLiteral("^\\d*$"));
        if (!fractionShape.match(fraction).hasMatch())
            return std::nullopt;
        if (!plain.match(integral).hasMatch() && !grouped.match(integral).hasMatch()
            && !(fraction.size() > 0 && (integral.isEmpty() || integral == u"-" || integral == u"+")))
            return std::nullopt;
        QString w = integral;
        w.remove(QLatin1Char('.'));
        digits = w + QLatin1Char('.') + fraction;
    } else if (grouped.match(t).hasMatch() && (t.count(QLatin1Char('.')) > 1 || whole)) {
        digits = t;
        digits.remove(QLatin1Char('.'));
    } else if (plain.match(t).hasMatch() || decimal.match(t).hasMatch()) {
        digits = t;
    } else {
        return std::nullopt;
    }
    bool ok = false;
    const double d = digits.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// A date is held by the walker as its day number, so that a date field is
// compared, kept and told apart as a number field is.
inline double dayNumber(const QDate &d) { return double(d.toJulianDay()); }
inline QDate dateOf(double day) { return QDate::fromJulianDay(qint64(day)); }
inline QString dateText(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
// A date as the field shows it (dd/MM/yyyy); none when it is no date.
inline std::optional<double> readDate(const QString &shown)
{
    const QDate d = QDate::fromString(shown.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return dayNumber(d);
}

// A text typed into a field and what the field must then hold (none: the
// text is refused, with a message that says `refusal`). `start` is the
// value typed before it, where the case needs its own.
struct Case {
    QString text;
    std::optional<double> value;
    QString refusal = {};
    std::optional<double> start = {};
};

// The texts of a number field that admits `min` to `max` with `decimals`
// decimals (0: a whole number, -1: any).
inline std::vector<Case> numberCases(int decimals, double min, double max)
{
    std::vector<Case> all;
    if (decimals == 0) {
        all = {{QStringLiteral("1.000.000"), 1000000}, {QStringLiteral("1.000"), 1}, // the keypad's point: one
               {QStringLiteral("1234"), 1234},          {QStringLiteral("-3"), -3},
               {QStringLiteral("15 %"), 15},           {QStringLiteral("12"), 12}};
    } else {
        all = {{QStringLiteral("1,5"), 1.5},           {QStringLiteral("1.5"), 1.5},
               {QStringLiteral("1.234,50"), 1234.5},   {QStringLiteral("1234.5"), 1234.5},
               {QStringLiteral("1.000.000"), 1000000}, {QStringLiteral("1.000.000,00"), 1000000},
               {QStringLiteral("-3,25"), -3.25},       {QStringLiteral("0,005"), 0.005},
               {QStringLiteral("15 %"), 15}};
    }
    std::vector<Case> out;
    for (const Case &c : all)
        if (*c.value >= min && *c.value <= max)
            out.push_back(c);
    if (out.empty()) {
        // A narrow range (a year, a month): its middle, as typed.
        const double mid = std::round((std::max(min, -1e9) + std::min(max, 1e9)) / 2);
        out.push_back({QString::number(qint64(mid)), mid});
    }
    out.push_back({QStringLiteral("12a"), std::nullopt});
    out.push_back({QStringLiteral("1,2,3"), std::nullopt});
    out.push_back({tooLarge(), std::nullopt, QStringLiteral("troppo grande")});
    return out;
}

// The value typed before each number case, so that a refused text has one to keep.
inline double numberStart(double min, double max)
{
    if (7 >= min && 7 <= max)
        return 7;
    return std::round((std::max(min, -1e9) + std::min(max, 1e9)) / 2);
}

// The value typed after a refusal, other than the one kept.
inline double numberRetyped(double start, double min, double max)
{
    for (const double v : {5.0, start + 1, start - 1})
        if (v >= min && v <= max && v != start)
            return v;
    return start;
}

// The dates typed into a date field, each over a date of its own: whole
// dates typed digit by digit over a February, a month of 30 days and one of
// 31, and the texts that are no date, which leave the date typed before.
inline std::vector<Case> dateCases()
{
    const auto day = [](int y, int m, int d) { return dayNumber(QDate(y, m, d)); };
    const QString noDate = QStringLiteral("non è una data valida");
    return {
        {QStringLiteral("31/03/2027"), day(2027, 3, 31), {}, day(2026, 2, 15)},
        {QStringLiteral("30/04/2026"), day(2026, 4, 30), {}, day(2026, 2, 15)},
        {QStringLiteral("29/02/2028"), day(2028, 2, 29), {}, day(2027, 2, 10)},
        {QStringLiteral("31/12/2026"), day(2026, 12, 31), {}, day(2026, 11, 10)},
        {QStringLiteral("28/02/2027"), day(2027, 2, 28), {}, day(2027, 1, 31)},
        {QStringLiteral("15122026"), day(2026, 12, 15), {}, day(2027, 1, 31)},
        {QStringLiteral("31/02/2026"), std::nullopt, noDate, day(2026, 1, 10)},
        {QStringLiteral("31/11/2026"), std::nullopt, noDate, day(2026, 1, 10)},
        {QStringLiteral("01/12/0000"), std::nullopt, noDate, day(2026, 1, 10)},
        {QStringLiteral("30/0/2027"), std::nullopt, noDate, day(2026, 1, 10)},
        {QStringLiteral("12a"), std::nullopt, noDate, day(2026, 1, 10)},
    };
}

// The date typed after a refusal, over the date kept.
inline double dateRetyped() { return dayNumber(QDate(2026, 3, 20)); }

// Where a click falls inside the cents of a number shown with two decimals
// or more ("250,00": between its two zeros); -1 where none is shown.
inline int centsPlace(const QString &shown)
{
    const qsizetype comma = shown.lastIndexOf(QLatin1Char(','));
    if (comma < 0 || comma + 2 >= shown.size() || !shown.at(comma + 1).isDigit() || !shown.at(comma + 2).isDigit())
        return -1;
    return int(comma) + 2;
}

// One part of a date shown dd/MM/yyyy edited as in any text box.
enum class DatePart {
    MonthByDoubleClick, // a double click on the month, the keys typed over it
    BackOverMonth,      // a click after the month, BackSpace twice, the keys
    EndOfYear,          // End, BackSpace, the key: the year's last digit
};
struct DatePartEdit {
    DatePart part;
    QDate start; // the date typed before
    QString typed;
};

// One edit of each kind, each from a date of its own. The double click
// comes last: a click near it a moment later would be its third click,
// which selects the whole text.
inline std::vector<DatePartEdit> datePartEdits()
{
    return {{DatePart::BackOverMonth, QDate(2026, 6, 30), QStringLiteral("07")},
            {DatePart::EndOfYear, QDate(2026, 12, 7), QStringLiteral("8")},
            {DatePart::MonthByDoubleClick, QDate(2026, 12, 15), QStringLiteral("03")}};
}

// What a plain text box holding the text shown holds after the edit; empty
// when the text is not a date as dd/MM/yyyy.
inline QString afterDatePartEdit(const QString &shown, const DatePartEdit &e)
{
    const qsizetype first = shown.indexOf(QLatin1Char('/'));
    const qsizetype second = shown.indexOf(QLatin1Char('/'), first + 1);
    if (first < 1 || second < first + 2 || second + 1 >= shown.size())
        return {};
    QString t = shown;
    switch (e.part) {
    case DatePart::MonthByDoubleClick: return t.replace(first + 1, second - first - 1, e.typed);
    case DatePart::BackOverMonth: return t.remove(second - 2, 2).insert(second - 2, e.typed);
    case DatePart::EndOfYear: return t.left(t.size() - 1) + e.typed;
    }
    return {};
}

// Where the caret or the pointer goes in the text shown for the edit: inside
// the month, just after it, or the end.
inline int datePartPlace(const QString &shown, DatePart part)
{
    const qsizetype first = shown.indexOf(QLatin1Char('/'));
    const qsizetype second = shown.indexOf(QLatin1Char('/'), first + 1);
    switch (part) {
    case DatePart::MonthByDoubleClick: return int(first) + 2;
    case DatePart::BackOverMonth: return int(second);
    case DatePart::EndOfYear: return int(second) + 2;
    }
    return 0;
}

inline QString datePartName(DatePart part)
{
    switch (part) {
    case DatePart::MonthByDoubleClick: return QStringLiteral("doppio clic sul mese");
    case DatePart::BackOverMonth: return QStringLiteral("clic dopo il mese, BackSpace due volte");
    case DatePart::EndOfYear: return QStringLiteral("clic nell'anno, Fine, BackSpace");
    }
    return {};
}

} // namespace testsupport::walking
