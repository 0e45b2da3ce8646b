/*
 * Formatting and parsing helpers for the cash book's amounts, dates and month names, plus a
 * calculator for typed expressions. GroupThousands inserts separators leftwards from the decimal
 * separator, and FormatAmount builds on it to turn a C-locale decimal text into the Italian form.
 * EvaluateExpression runs an ExpressionReader, a recursive descent in which sum calls product,
 * product calls factor, and factor calls sum again inside parentheses, all moving one shared
 * cursor over the text. A result counts only when the whole text has been read.
 */
#include "cashbook/CashUtil.h"
#include "platform/DecimalRounding.h"

#include "core/Util.h"
#include "platform/NumberText.h"

#include <QStringList>

namespace cashbook {

// Only the space character is dropped; tabs and other blanks stay.
QString TrimLeadingBlanks(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QString GroupThousands(const QString &text, QChar thousands, QChar decimal)
{
    QString t = text.trimmed();
    const qsizetype start = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype end = t.indexOf(decimal, start);
    if (end < 0)
        end = t.size();
    // Inserting from the right keeps the positions still to come valid. In "-1234567,89" the
    // decimal comma is at 8, so separators go in at 5 and then at 2, giving "-1.234.567,89"; the
    // loop stops before reaching the sign.
    for (qsizetype pos = end - 3; pos > start; pos -= 3)
        t.insert(pos, thousands);
    return t;
}

QString GroupThousands(const QString &text)
{
    const QLocale &locale = core::italianLocale();
    return GroupThousands(text, locale.groupSeparator().at(0), locale.decimalPoint().at(0));
}

QString MonthName(int month)
{
    static const QStringList names = {
        QStringLiteral("Gennaio"), QStringLiteral("Febbraio"), QStringLiteral("Marzo"),
        QStringLiteral("Aprile"),  QStringLiteral("Maggio"),   QStringLiteral("Giugno"),
        QStringLiteral("Luglio"),  QStringLiteral("Agosto"),   QStringLiteral("Settembre"),
        QStringLiteral("Ottobre"), QStringLiteral("Novembre"), QStringLiteral("Dicembre")};
    // Months outside 1 to 12, including 0, give an empty text.
    return month >= 1 && month <= 12 ? names.at(month - 1) : QString();
}

QString ShortDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate ParseShortDate(const QString &text)
{
    const QString t = text.trimmed();
    // The two-digit form is tried first, then the one-digit one: "5/3/2024" passes only the
    // second.
    for (const char *format : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return {};
}

QString FormatAmount(double amount)
{
    // -0.0 compares equal to 0, so this also clears the sign of a negative zero.
    if (amount == 0)
        amount = 0; // no "-0,00"
    QString text = platform::DecimalText(QLocale::c(), amount, 2);
    // A tiny negative amount is not zero above but can round to this text.
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    // 1234567.5 becomes "1234567.50", then "1234567,50", then "1.234.567,50".
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return GroupThousands(text, QLatin1Char('.'), QLatin1Char(','));
}

} // namespace cashbook

namespace cashbook {

namespace {

// A recursive-descent reader of calculator expressions.
class ExpressionReader {
public:
    explicit ExpressionReader(const QString &text) : m_text(text) {}

    std::optional<double> read()
    {
        const std::optional<double> v = sum();
        skipBlanks();
        // Fails on a parse error or on text left over: "2+3)" stops before the ")".
        if (!v || m_pos != m_text.size())
            return std::nullopt;
        return v;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }
    bool take(QChar c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    std::optional<double> sum()
    {
        std::optional<double> v = product();
        // The loops associate to the left: "10-3-2" is 5, not 9.
        while (v) {
            if (take(QLatin1Char('+'))) {
                const auto r = product();
                v = r ? std::optional<double>(*v + *r) : std::nullopt;
            } else if (take(QLatin1Char('-'))) {
                const auto r = product();
                v = r ? std::optional<double>(*v - *r) : std::nullopt;
            } else {
                break;
            }
        }
        return v;
    }
    std::optional<double> product()
    {
        std::optional<double> v = factor();
        while (v) {
            if (take(QLatin1Char('*'))) {
                const auto r = factor();
                v = r ? std::optional<double>(*v * *r) : std::nullopt;
            } else if (take(QLatin1Char('/'))) {
                const auto r = factor();
                // Dividing by zero yields no value, and every enclosing level passes that up.
                v = r && *r != 0 ? std::optional<double>(*v / *r) : std::nullopt;
            } else {
                break;
            }
        }
        return v;
    }
    std::optional<double> factor()
    {
        // Signs nest: "--2" is 2 and "-(1+2)" is -3.
        if (take(QLatin1Char('-'))) {
            const auto v = factor();
            return v ? std::optional<double>(-*v) : std::nullopt;
        }
        if (take(QLatin1Char('+')))
            return factor();
        if (take(QLatin1Char('('))) {
            const auto v = sum();
            return v && take(QLatin1Char(')')) ? v : std::nullopt;
        }
        skipBlanks();
        const qsizetype start = m_pos;
        // Digits, commas and dots are taken as one token, so grouping and decimal separators reach
        // ReadTypedNumber together with the number.
        while (m_pos < m_text.size()
               && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == QLatin1Char(',')
                   || m_text.at(m_pos) == QLatin1Char('.')))
            ++m_pos;
        // Each number is read as every typed number is: "1.234,50" as shown.
        return platform::ReadTypedNumber(m_text.mid(start, m_pos - start));
    }

    QString m_text;
    qsizetype m_pos = 0;
};

} // namespace

std::optional<double> EvaluateExpression(const QString &text)
{
    return ExpressionReader(text).read();
}

} // namespace cashbook
