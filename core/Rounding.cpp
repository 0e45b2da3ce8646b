/*
 * Thin wrappers over the platform decimal-rounding routines, plus a conversion from a whole count
 * of the last decimal's units back to a double.
 */
#include "core/Rounding.h"

#include <charconv>
#include <string>

namespace core {

double RoundTo(double value, int decimals, RoundRule rule)
{
    return platform::RoundDecimal(value, decimals, rule);
}

qint64 ToUnits(double value, int decimals, RoundRule rule)
{
    return platform::RoundDecimalUnits(value, decimals, rule);
}

double FromUnits(qint64 units, int decimals)
{
    if (decimals <= 0)
        return double(units);
    // Through text, so that 1234 cents is the double nearest 12.34.
    const std::string whole = std::to_string(units < 0 ? -units : units);
    // Left-pads with zeros so at least one digit precedes the point: units 5 with 3 decimals gives
    // "0005", then "0.005"; 1234 with 2 decimals gives "12.34".
    std::string padded = whole.size() <= size_t(decimals)
                             ? std::string(size_t(decimals) + 1 - whole.size(), '0') + whole
                             : whole;
    padded.insert(padded.size() - size_t(decimals), 1, '.');
    double result = 0;
    std::from_chars(padded.data(), padded.data() + padded.size(), result);
    return units < 0 ? -result : result;
}

} // namespace core
