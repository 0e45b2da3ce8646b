/*
 * Converts amounts and prices between lire and euro. The static pair table gives each direction a
 * multiplier, a divisor and a decimal precision. convertAt scales the value and rounds it through
 * RoundPrice, with the step given in units of the last decimal. An instance uses its m_reader for
 * rates when one is set, and the table otherwise. When no rate is found, report warns through the
 * UI and returns 0; the string-mode overloads also return 0 for an unknown rounding code.
 */
#include "core/Currency.h"

#include "core/PriceSettings.h"
#include "core/Util.h"
#include "platform/UserInteraction.h"

#include <cmath>

namespace core {

QString roundModeCode(RoundMode mode)
{
    switch (mode) {
    case RoundMode::Down:
        return QStringLiteral("D");
    case RoundMode::Up:
        return QStringLiteral("E");
    case RoundMode::Nearest:
        break;
    }
    // Nearest and any value outside the enum both give "V".
    return QStringLiteral("V");
}

std::optional<RoundMode> roundModeFromCode(const QString &code)
{
    // Lower case is accepted as the rounding routine accepts it.
    const QString c = code.toUpper();
    if (c == QLatin1String("D"))
        return RoundMode::Down;
    if (c == QLatin1String("E"))
        return RoundMode::Up;
    if (c == QLatin1String("V"))
        return RoundMode::Nearest;
    return std::nullopt;
}

const std::array<Currency::Pair, 4> &Currency::table()
{
    // Columns: from, to, multiplier, divisor, precision; lire use 0 decimals and euro 2.
    static const std::array<Pair, 4> pairs{{
        {"LIT", "LIT", 1, 1, 0},
        {"LIT", "EUR", 1, LireToEuro, 2},
        {"EUR", "EUR", 1, 1, 2},
        {"EUR", "LIT", LireToEuro, 1, 0},
    }};
    return pairs;
}

const Currency::Pair *Currency::findPair(const QString &from, const QString &to)
{
    for (const Pair &p : table())
        if (from == QLatin1String(p.from) && to == QLatin1String(p.to))
            return &p;
    return nullptr;
}

namespace {

double convertAt(const Currency::Rate &rate, double value, RoundMode mode, double step, int extraDecimals)
{
    const int decimals = rate.precision + extraDecimals;
    // Example: EUR to EUR, extraDecimals 0, step 5: decimals is 2, so RoundPrice gets 2, "V" for
    // Nearest, step 0.05 and the value unchanged.
    return RoundPrice(decimals, roundModeCode(mode), step * std::pow(10.0, -decimals),
                      value * rate.multiplier / rate.divisor);
}

} // namespace

std::optional<double> Currency::convert(const QString &from, const QString &to, double value,
                                        RoundMode mode, double step, int extraDecimals)
{
    const Pair *pair = findPair(from, to);
    if (!pair)
        return std::nullopt;
    return convertAt({pair->multiplier, pair->divisor, pair->precision}, value, mode, step, extraDecimals);
}

Currency::Currency(platform::IUserInteraction *ui, PriceSettings *settings)
    : m_ui(ui), m_settings(settings)
{
}

bool Currency::dueDecimali() const
{
    // With no settings, prices get no extra decimals.
    return m_settings && m_settings->DueDecimali();
}

std::optional<double> Currency::TryConvert(const QString &from, const QString &to, double value, RoundMode mode,
                                           double step, int extraDecimals) const
{
    // When a reader is set, its answer alone decides; a pair it lacks is not looked up in the
    // static table.
    if (m_reader) {
        if (const std::optional<Rate> rate = m_reader(from, to))
            return convertAt(*rate, value, mode, step, extraDecimals);
        return std::nullopt;
    }
    return convert(from, to, value, mode, step, extraDecimals);
}

double Currency::report(const QString &from, const QString &to, double value, RoundMode mode,
                        double step, int extraDecimals) const
{
    if (const std::optional<double> result = TryConvert(from, to, value, mode, step, extraDecimals))
        return *result;
    // The warning needs m_ui, but 0 is returned either way, so a caller cannot tell a missing rate
    // from a true zero.
    if (m_ui)
        m_ui->showWarning(QStringLiteral("Tasso di conversione non trovato."));
    return 0.0;
}

double Currency::ConvertAmount(const QString &from, const QString &to, double value, RoundMode mode,
                               double step) const
{
    return report(from, to, value, mode, step, 0);
}

double Currency::ConvertPrice(const QString &from, const QString &to, double value, RoundMode mode,
                              double step) const
{
    // With two decimals enabled, a euro price is rounded to 4 decimals (2 + 2) and a lire price to
    // 2.
    return report(from, to, value, mode, step, dueDecimali() ? 2 : 0);
}

double Currency::ConvertAmount(const QString &from, const QString &to, double value,
                               const QString &mode, double step) const
{
    const std::optional<RoundMode> m = roundModeFromCode(mode);
    // An unknown code still runs the conversion, which can show the warning, but its result is
    // thrown away and 0 returned.
    const double result = report(from, to, value, m.value_or(RoundMode::Nearest), step, 0);
    return m ? result : 0.0;
}

double Currency::ConvertPrice(const QString &from, const QString &to, double value,
                              const QString &mode, double step) const
{
    const std::optional<RoundMode> m = roundModeFromCode(mode);
    const double result =
        report(from, to, value, m.value_or(RoundMode::Nearest), step, dueDecimali() ? 2 : 0);
    return m ? result : 0.0;
}

} // namespace core
