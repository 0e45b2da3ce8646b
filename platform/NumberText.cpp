/*
 * Formats amounts and prices the Italian way and reads numbers as users type them, under one set
 * of rules, with refusal messages that name the field. MoneyText and PriceText format with
 * DecimalText in an Italian locale and clean up the result. ReadTypedNumber rewrites the text into
 * C-locale form and parses it. ReadWholeNumber, WholeNumberRefusal and TypedNumberRefusal all
 * build on it, so what a field accepts and what its message says agree.
 */
#include "platform/NumberText.h"
#include "platform/DecimalRounding.h"

#include <QLocale>

#include <cmath>

namespace platform {

namespace {

const QLocale &italian()
{
    static const QLocale locale(QLocale::Italian, QLocale::Italy);
    return locale;
}

QString withoutNegativeZero(const QString &text)
{
    // Only the exact text "-0,00" is replaced, as produced by a small negative value rounded to
    // two decimals.
    return text == QStringLiteral("-0,00") ? QStringLiteral("0,00") : text;
}

} // namespace

QString MoneyText(double value)
{
    return withoutNegativeZero(DecimalText(italian(), value, 2));
}

QString PriceText(double value)
{
    QString text = DecimalText(italian(), value, 4);
    // The third and fourth decimals show only when they are not zero.
    for (int optional = 2; optional > 0 && text.endsWith(QLatin1Char('0')); --optional)
        text.chop(1);
    return withoutNegativeZero(text);
}

namespace {

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) || c == QLatin1Char('\t');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Digits grouped by points: a first group of one to three digits, then groups
// of exactly three.
bool wellGrouped(const QString &whole)
{
    const QStringList groups = whole.split(QLatin1Char('.'));
    // Examples: "1.234.567" passes; "1.23.4" fails on "23"; ".123" fails on its empty first group.
    if (groups.first().isEmpty() || groups.first().size() > 3)
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3)
            return false;
    return true;
}

} // namespace

std::optional<double> ReadTypedNumber(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    // A trailing "%" or "€", with or without a space before it.
    if (end > begin && (text[end - 1] == QLatin1Char('%') || text[end - 1] == QChar(0x20AC))) {
        --end;
        while (end > begin && isSpace(text[end - 1]))
            --end;
    }
    bool negative = false;
    // Blanks may follow the sign: "- 5" reads as -5.
    if (begin < end && (text[begin] == QLatin1Char('-') || text[begin] == QLatin1Char('+'))) {
        negative = text[begin] == QLatin1Char('-');
        ++begin;
        while (begin < end && isSpace(text[begin]))
            ++begin;
    }
    const QString body = text.mid(begin, end - begin);
    int digits = 0, commas = 0, points = 0;
    for (const QChar c : body) {
        if (isDigit(c))
            ++digits;
        else if (c == QLatin1Char(','))
            ++commas;
        else if (c == QLatin1Char('.'))
            ++points;
        else
            return std::nullopt;
    }
    // A comma or point alone has no digits and is refused, as is a second comma.
    if (digits == 0 || commas > 1)
        return std::nullopt;
    QString whole = body, decimals;
    // With a comma, the points before it group thousands, and a point after it ("1,2.3") is
    // refused.
    if (commas == 1) {
        const qsizetype comma = body.indexOf(QLatin1Char(','));
        whole = body.left(comma);
        decimals = body.mid(comma + 1);
        if (decimals.contains(QLatin1Char('.')))
            return std::nullopt;
    } else if (points == 1) {
        const qsizetype point = body.indexOf(QLatin1Char('.'));
        whole = body.left(point);
        decimals = body.mid(point + 1);
    }
    if (whole.contains(QLatin1Char('.'))) {
        if (!wellGrouped(whole))
            return std::nullopt;
        whole.remove(QLatin1Char('.'));
    }
    // The whole part defaults to "0" and an extra "0" closes the decimals, so "5," becomes "5.0"
    // and ",5" becomes "0.50". "1.234,50" becomes "1234.500", that is 1234.5.
    const QString plain = (whole.isEmpty() ? QStringLiteral("0") : whole) + QLatin1Char('.') + decimals
                          + QLatin1Char('0');
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // "-0" gives 0, never a negative zero.
    return negative && value != 0 ? -value : value;
}

QString NotANumberMessage(const QString &fieldName, const QString &text)
{
    const QString shown = text.trimmed();
    const QString name = fieldName.trimmed();
    if (shown.isEmpty())
        return name.isEmpty() ? QStringLiteral("Manca il numero.") : QStringLiteral("«%1»: manca il numero.").arg(name);
    const QString sentence = QStringLiteral("«%1» non è un numero valido.").arg(shown);
    return name.isEmpty() ? sentence : QStringLiteral("«%1»: %2").arg(name, sentence);
}

std::optional<qint64> ReadWholeNumber(const QString &text, qint64 minimum, qint64 maximum)
{
    const std::optional<double> v = ReadTypedNumber(text);
    // A value with a fractional part, or one outside [minimum, maximum], gives nothing; both
    // bounds are compared as doubles.
    if (!v || *v != std::floor(*v) || *v < double(minimum) || *v > double(maximum))
        return std::nullopt;
    return qint64(*v);
}

QString WholeNumberRefusal(const QString &fieldName, const QString &text, qint64 minimum, qint64 maximum)
{
    const std::optional<double> v = ReadTypedNumber(text);
    if (!v)
        return NotANumberMessage(fieldName, text);
    const QString name = fieldName.trimmed();
    const auto named = [&name](const QString &sentence) {
        return name.isEmpty() ? sentence : QStringLiteral("«%1»: %2").arg(name, sentence);
    };
    if (*v != std::floor(*v))
        return named(QStringLiteral("«%1» non è un numero intero.").arg(text.trimmed()));
    if (*v < double(minimum) || *v > double(maximum))
        return named(QStringLiteral("%1 è fuori dall'intervallo ammesso (da %2 a %3).")
                         .arg(QString::number(*v, 'f', 0), QString::number(minimum), QString::number(maximum)));
    return {};
}

QString TypedNumberRefusal(const QString &fieldName, const QString &text)
{
    // An empty or blank text is left to the field.
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<double> value = ReadTypedNumber(text);
    if (!value)
        return NotANumberMessage(fieldName, text);
    // Magnitudes of 1e15 and above are refused, negative ones included.
    if (std::fabs(*value) >= TooLargeNumber)
        return TooLargeMessage(fieldName, text);
    return {};
}

QString TooLargeMessage(const QString &fieldName, const QString &text)
{
    const QString name = fieldName.trimmed();
    const QString sentence = QStringLiteral("«%1» è troppo grande.").arg(text.trimmed());
    return name.isEmpty() ? sentence : QStringLiteral("«%1»: %2").arg(name, sentence);
}

} // namespace platform
