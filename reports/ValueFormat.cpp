/*
 * Formats numbers, dates and variant values as report text in a fixed Italian locale. A number
 * format string is split into ";" sections, each section is parsed into a NumberSection, and
 * applySection turns a rounded absolute value into digits, grouping, decimal comma and copied
 * text. formatNumber picks the section from the value's sign and whether it rounds to zero.
 * formatDateTime walks its format letter by letter. formatValue dispatches on the variant's type
 * to one of these or to a fixed text.
 */
#include "reports/ValueFormat.h"

#include "platform/DecimalRounding.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace reports {

namespace {

// Built once on first call and shared; its group separator and decimal point are the ones every
// number here prints with.
const QLocale &italian()
{
    static const QLocale it(QLocale::Italian, QLocale::Italy);
    return it;
}

// One section of a number format, taken apart.
struct NumberSection {
    QString prefix, suffix; // copied text before and after the digits
    int intZeros = 0;       // "0" before the decimal point
    int minDecimals = 0;    // "0" after it
    // Counts both kinds, so "0.0#" gives minDecimals 1 and maxDecimals 2.
    int maxDecimals = 0;    // "0" and "#" after it
    // Set by a "," before the decimal point; a "," after it has no effect.
    bool grouping = false;
};

// Example: "#,0.00 €" gives grouping, intZeros 1, minDecimals 2, maxDecimals 2 and suffix " €"; a
// "#" before the point adds nothing.
NumberSection parseSection(const QString &section)
{
    NumberSection s;
    // Before is until the first digit character, In is inside the digits, After is once any other
    // character or quote has followed them; text goes to prefix only in Before.
    enum { Before, In, After } state = Before;
    bool afterPoint = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        // An unclosed quote takes the rest of the section as text.
        if (c == u'"' || c == u'\'') {
            const int end = section.indexOf(c, i + 1);
            const QString text = section.mid(i + 1, end < 0 ? -1 : end - i - 1);
            if (state == In)
                state = After;
            (state == Before ? s.prefix : s.suffix) += text;
            i = end < 0 ? int(section.size()) : end;
            continue;
        }
        const bool structural = c == u'0' || c == u'#' || c == u'.' || c == u',';
        // Once in After, digit characters are copied into the suffix like plain text.
        if (structural && state != After) {
            state = In;
            if (c == u'.') {
                afterPoint = true;
            } else if (c == u',') {
                if (!afterPoint)
                    s.grouping = true;
            } else if (afterPoint) {
                ++s.maxDecimals;
                // minDecimals jumps to the position of the last "0", so "0.#0" forces 2 decimals.
                if (c == u'0')
                    s.minDecimals = s.maxDecimals;
            } else if (c == u'0') {
                ++s.intZeros;
            }
            continue;
        }
        if (state == In)
            state = After;
        (state == Before ? s.prefix : s.suffix) += c;
    }
    return s;
}

// The decimal digits of a non-negative value rounded half away from zero at
// `decimals`, on the decimal the value stands for (so 2.675 gives 2.68).
void roundDecimal(double value, int decimals, QString *intPart, QString *fracPart)
{
    const double rounded = platform::RoundDecimal(value, decimals, platform::RoundRule::HalfAway);
    // Fixed notation with exactly `decimals` digits after the point, and no point at all when
    // decimals is 0.
    const QString text = QString::number(rounded, 'f', decimals);
    const int dot = int(text.indexOf(u'.'));
    *intPart = dot < 0 ? text : text.left(dot);
    *fracPart = dot < 0 ? QString() : text.mid(dot + 1);
}

// `absValue` must be non-negative; any sign comes from the caller or the section's own text.
QString applySection(double absValue, const NumberSection &s)
{
    QString ip, fp;
    roundDecimal(absValue, s.maxDecimals, &ip, &fp);
    // Trims optional "#" decimals: 2.5 with "0.0#" rounds to "2.50" and is trimmed to "2.5", but
    // never below minDecimals.
    while (fp.size() > s.minDecimals && fp.endsWith(u'0'))
        fp.chop(1);
    // Integer part: leading zeros dropped, then padded to the forced digits.
    int lead = 0;
    // Stops one short of the end, so at least one digit remains.
    while (lead < ip.size() - 1 && ip[lead] == u'0')
        ++lead;
    ip = ip.mid(lead);
    // With no forced integer digit, 0.5 in "#.##" prints ",5".
    if (ip == QLatin1String("0") && s.intZeros == 0)
        ip.clear();
    while (ip.size() < s.intZeros)
        ip.prepend(u'0');
    // Separators go before each digit with a multiple of 3 digits to its right: "1234567" becomes
    // "1.234.567".
    if (s.grouping && ip.size() > 3) {
        const QString sep = italian().groupSeparator();
        QString grouped;
        const int n = int(ip.size());
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                grouped += sep;
            grouped += ip[i];
        }
        ip = grouped;
    }
    QString out = s.prefix + ip;
    if (!fp.isEmpty())
        out += italian().decimalPoint() + fp;
    return out + s.suffix;
}

// True when the value rounds to all zero digits, e.g. 0.004 at 2 decimals gives "0" and "00".
bool isZeroAt(double absValue, int decimals)
{
    QString ip, fp;
    roundDecimal(absValue, decimals, &ip, &fp);
    const QString all = ip + fp;
    for (QChar c : all)
        if (c != u'0')
            return false;
    return true;
}

// Splits at ";" outside quotes.
QStringList splitSections(const QString &format)
{
    QStringList out;
    QString cur;
    QChar quote;
    // Quote characters stay in the section text because parseSection needs them to find the copied
    // text.
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last piece is always kept, so "a;" gives two sections and an empty format gives one
    // empty section.
    out << cur;
    return out;
}

} // namespace

// NaN and infinities give an empty text. A missing first section parses to no digits and no text.
QString formatNumber(double value, const QString &format)
{
    if (!std::isfinite(value))
        return {};
    const QStringList sections = splitSections(format);
    const NumberSection pos = parseSection(sections.value(0));
    const double absValue = std::fabs(value);
    // The sign is tested at the positive section's decimals, so -0.004 with "0.00" counts as zero
    // and prints no "-".
    const bool negative = value < 0 && !isZeroAt(absValue, pos.maxDecimals);
    // The zero section is given 0, not the tiny value, so it prints its own zero digits.
    if (!negative && sections.size() >= 3 && !sections[2].isEmpty() && isZeroAt(absValue, pos.maxDecimals))
        return applySection(0, parseSection(sections[2]));
    if (negative) {
        if (sections.size() >= 2 && !sections[1].isEmpty())
            return applySection(absValue, parseSection(sections[1]));
        // Without a negative section the "-" goes before the positive section's prefix.
        return u'-' + applySection(absValue, pos);
    }
    return applySection(absValue, pos);
}

// Letters match in either case. A run of one letter is read as one token, e.g. "mmm" is the short
// month name. An invalid value gives an empty text.
QString formatDateTime(const QDateTime &value, const QString &format)
{
    if (!value.isValid())
        return {};
    const QLocale &loc = italian();
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    int i = 0;
    const int n = int(format.size());
    // Counts how many characters from the current position equal `c` ignoring case; it reads `i`
    // by reference.
    auto run = [&](QChar c) {
        int k = i;
        while (k < n && format[k].toLower() == c)
            ++k;
        return k - i;
    };
    while (i < n) {
        const QChar c = format[i].toLower();
        int len = 1;
        if (c == u'd') {
            len = run(c);
            if (len == 1) out += QString::number(d.day());
            else if (len == 2) out += QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
            else if (len == 3) out += loc.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else out += loc.dayName(d.dayOfWeek(), QLocale::LongFormat);
        } else if (c == u'm') {
            len = run(c);
            if (len == 1) out += QString::number(d.month());
            else if (len == 2) out += QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
            else if (len == 3) out += loc.monthName(d.month(), QLocale::ShortFormat);
            else out += loc.monthName(d.month(), QLocale::LongFormat);
        } else if (c == u'y') {
            len = run(c);
            // One or two "y" give the last two digits zero-padded; three or more give the whole
            // year.
            out += len <= 2 ? QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0'))
                            : QString::number(d.year());
        } else if (c == u'h' || c == u'n' || c == u's') {
            len = run(c);
            const int v = c == u'h' ? t.hour() : c == u'n' ? t.minute() : t.second();
            out += len >= 2 ? QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')) : QString::number(v);
        } else if (c == u'"' || c == u'\'') {
            // Quoted text is copied without its quotes; an unclosed quote copies the rest of the
            // format.
            const int end = format.indexOf(format[i], i + 1);
            out += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            len = (end < 0 ? n : end + 1) - i;
        } else {
            // Any other character, including letters not handled above, is copied as written.
            out += format[i];
        }
        i += len;
    }
    return out;
}

// Null and invalid variants give an empty text.
QString formatValue(const QVariant &value, const QString &format, int decimals)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const double v = value.toDouble();
        if (!format.isEmpty())
            return formatNumber(v, format);
        // Integer types with no format print plain digits, without grouping or locale.
        if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
            return QString::number(value.toLongLong());
        if (decimals > 0)
            return formatNumber(v, QStringLiteral("#,0.") + QString(decimals, u'0'));
        // A copy, so the shared locale keeps its options. With decimals 0 or below, up to 15
        // significant digits are printed with a decimal comma and no grouping.
        QLocale loc = italian();
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        return loc.toString(v, 'g', 15);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    case QMetaType::QDate:
        return formatDateTime(value.toDate().startOfDay(),
                              format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : format);
    case QMetaType::QDateTime:
        return formatDateTime(value.toDateTime(),
                              format.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : format);
    case QMetaType::QTime:
        // The fixed date only makes the date-time valid; date letters in the format would print
        // it.
        return formatDateTime(QDateTime(QDate(2000, 1, 1), value.toTime()),
                              format.isEmpty() ? QStringLiteral("hh:nn:ss") : format);
    default:
        // Other types, strings included, print as QVariant converts them.
        return value.toString();
    }
}

} // namespace reports
