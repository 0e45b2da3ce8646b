#include "core/Rounding.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace core {

namespace {

struct Digits {
    bool negative = false;
    std::string whole; // digits before the point (at least one)
    std::string frac;  // digits after the point
};

// The shortest decimal form of a finite value.
Digits shortestDigits(double value)
{
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string text(buf, res.ptr);
    Digits d;
    if (!text.empty() && text[0] == '-') {
        d.negative = true;
        text.erase(0, 1);
    }
    const auto dot = text.find('.');
    d.whole = dot == std::string::npos ? text : text.substr(0, dot);
    d.frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    if (d.whole.empty())
        d.whole = "0";
    return d;
}

bool roundsUp(const Digits &d, int decimals, RoundRule rule)
{
    const std::string rest = d.frac.substr(size_t(decimals));
    const bool anyRest = rest.find_first_not_of('0') != std::string::npos;
    if (!anyRest)
        return false;
    switch (rule) {
    case RoundRule::Down:
        return false;
    case RoundRule::Up:
        return true;
    case RoundRule::Commercial:
    case RoundRule::HalfAway:
        return rest[0] >= '5';
    case RoundRule::HalfEven: {
        if (rest[0] != '5')
            return rest[0] > '5';
        if (rest.find_first_not_of('0', 1) != std::string::npos)
            return true; // above the half
        const char last = decimals > 0 ? d.frac[size_t(decimals) - 1] : d.whole.back();
        return (last - '0') % 2 == 1;
    }
    }
    return false;
}

// The kept digits (whole and the first decimals) after rounding, as one string.
std::string roundedDigits(const Digits &d, int decimals, RoundRule rule)
{
    std::string frac = d.frac;
    if (int(frac.size()) < decimals)
        frac.append(size_t(decimals) - frac.size(), '0');
    Digits padded{d.negative, d.whole, frac};
    std::string digits = d.whole + frac.substr(0, size_t(decimals));
    if (roundsUp(padded, decimals, rule)) {
        int k = int(digits.size()) - 1;
        while (k >= 0 && digits[size_t(k)] == '9')
            digits[size_t(k--)] = '0';
        if (k < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[size_t(k)];
    }
    return digits;
}

} // namespace

double RoundTo(double value, int decimals, RoundRule rule)
{
    if (decimals < 0 || !std::isfinite(value) || value == 0.0)
        return value == 0.0 ? 0.0 : value;
    const Digits d = shortestDigits(value);
    const std::string digits = roundedDigits(d, decimals, rule);
    std::string out = digits.substr(0, digits.size() - size_t(decimals));
    if (decimals > 0)
        out += '.' + digits.substr(digits.size() - size_t(decimals));
    double result = 0;
    std::from_chars(out.data(), out.data() + out.size(), result);
    if (result == 0.0)
        return 0.0;
    return d.negative ? -result : result;
}

qint64 ToUnits(double value, int decimals, RoundRule rule)
{
    if (!std::isfinite(value) || value == 0.0 || decimals < 0)
        return 0;
    const Digits d = shortestDigits(value);
    const std::string digits = roundedDigits(d, decimals, rule);
    qint64 units = 0;
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), units);
    if (res.ec != std::errc())
        units = std::numeric_limits<qint64>::max();
    return d.negative ? -units : units;
}

double FromUnits(qint64 units, int decimals)
{
    if (decimals <= 0)
        return double(units);
    // Through text, so that 1234 cents is the double nearest 12.34.
    const std::string whole = std::to_string(units < 0 ? -units : units);
    std::string padded = whole.size() <= size_t(decimals)
                             ? std::string(size_t(decimals) + 1 - whole.size(), '0') + whole
                             : whole;
    padded.insert(padded.size() - size_t(decimals), 1, '.');
    double result = 0;
    std::from_chars(padded.data(), padded.data() + padded.size(), result);
    return units < 0 ? -result : result;
}

} // namespace core
