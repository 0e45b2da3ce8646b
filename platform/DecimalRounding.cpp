/*
 * Rounds doubles on their 15-significant-digit decimal text rather than on their binary value.
 * readableDigits() splits a value into a sign and whole and fraction digit strings,
 * roundedDigits() keeps the requested decimals and carries any increment through them, and the
 * public functions turn that digit string back into a double, a count of units or locale text.
 * Every step works on text produced and read by std::to_chars/from_chars, so a binary tail such as
 * ...4999998 never reaches the rounding decision.
 */
#include "platform/DecimalRounding.h"

#include <QLocale>
#include <QString>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace platform {

namespace {

// Scientific format with precision 14 gives 15 significant digits: one before the point and 14
// after. Fifteen is the count of decimal digits a double always keeps faithfully.
constexpr int kSignificantDigits = 15;

// The sign is kept apart, so both digit strings are unsigned magnitudes and every rule rounds the
// magnitude.
struct Digits {
    bool negative = false;
    std::string whole; // digits before the point (at least one)
    std::string frac;  // digits after the point, without trailing zeros
};

// The decimal form of a finite value to 15 significant digits.
Digits readableDigits(double value)
{
    Digits d;
    d.negative = std::signbit(value);
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, kSignificantDigits - 1);
    const std::string text(buf, res.ptr); // "1.57250000000000e+01"
    const auto e = text.find('e');
    // Joins the leading digit with the digits between the point and the 'e', e.g.
    // "1.57250000000000e+01" gives "157250000000000".
    std::string mantissa = text.substr(0, 1) + (e > 2 ? text.substr(2, e - 2) : std::string());
    int exponent = 0;
    // The '+' of a positive exponent is skipped because std::from_chars does not accept a leading
    // plus sign.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();
    const int point = exponent + 1; // digits before the decimal point
    // For 0.00123 the exponent is -3 and point is -2, so whole is "0" and frac is "00" followed by
    // "123".
    if (point <= 0) {
        d.whole = "0";
        d.frac = std::string(size_t(-point), '0') + mantissa;
    } else if (size_t(point) >= mantissa.size()) {
        d.whole = mantissa + std::string(size_t(point) - mantissa.size(), '0');
    } else {
        d.whole = mantissa.substr(0, size_t(point));
        d.frac = mantissa.substr(size_t(point));
    }
    while (!d.frac.empty() && d.frac.back() == '0')
        d.frac.pop_back();
    return d;
}

// Whether the kept digits go up by one unit of the last kept decimal.
bool roundsUp(const Digits &d, int decimals, RoundRule rule)
{
    if (d.frac.size() <= size_t(decimals))
        return false; // nothing past the kept decimals
    const std::string rest = d.frac.substr(size_t(decimals));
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
        if (rest.size() > 1)
            return true; // above the half (trailing zeros are cut)
        // An exact half (rest is just "5") looks at the last kept digit: 2.5 to 0 decimals checks
        // '2', which is even, and stays 2.
        const char last = decimals > 0 ? d.frac[size_t(decimals) - 1] : d.whole.back();
        return (last - '0') % 2 == 1;
    }
    }
    return false;
}

// The kept digits (whole and the first decimals) after rounding, as one string.
std::string roundedDigits(const Digits &d, int decimals, RoundRule rule)
{
    // The fraction is cut or zero-padded to exactly the kept decimals, so digits has whole.size()
    // + decimals characters before any carry.
    std::string frac = d.frac.substr(0, std::min(d.frac.size(), size_t(decimals)));
    frac.append(size_t(decimals) - frac.size(), '0');
    std::string digits = d.whole + frac;
    // The carry turns trailing 9s into 0s. For 9.995 to 2 decimals, "999" becomes "000" and then
    // "1000", one digit longer, which the callers read as 10.00.
    if (roundsUp(d, decimals, rule)) {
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

double parse(const std::string &text, bool negative)
{
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    // Rounding -0.001 to 2 decimals gives the text "0.00", which comes back as +0 rather than -0.
    if (result == 0.0)
        return 0.0; // never -0
    return negative ? -result : result;
}

} // namespace

double RoundDecimal(double value, int decimals, RoundRule rule)
{
    if (decimals < 0 || !std::isfinite(value))
        return value;
    // A negative zero also comes back as +0 here.
    if (value == 0.0)
        return 0.0;
    const Digits d = readableDigits(value);
    const std::string digits = roundedDigits(d, decimals, rule);
    // The last decimals characters are the fraction. Trace 15.725: whole "15", frac "725", kept
    // "1572", rounded up to "1573", giving the text "15.73".
    std::string out = digits.substr(0, digits.size() - size_t(decimals));
    if (decimals > 0)
        out += '.' + digits.substr(digits.size() - size_t(decimals));
    return parse(out, d.negative);
}

qint64 RoundDecimalUnits(double value, int decimals, RoundRule rule)
{
    if (!std::isfinite(value) || value == 0.0 || decimals < 0)
        return 0;
    const Digits d = readableDigits(value);
    const std::string digits = roundedDigits(d, decimals, rule);
    qint64 units = 0;
    // The rounded digit string read as one integer is the count of units: 15.725 at 2 decimals is
    // 1573 cents. A string too long for qint64 fails with an error and is clamped to the maximum,
    // or to its negation for a negative value.
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), units);
    if (res.ec != std::errc())
        units = std::numeric_limits<qint64>::max();
    return d.negative ? -units : units;
}

double ReadableValue(double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return value == 0.0 ? 0.0 : value;
    char buf[64];
    // A round trip through 15 significant digits: 0.1 + 0.2 (0.30000000000000004) is written as
    // "3.00000000000000e-01" and read back as 0.3.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, kSignificantDigits - 1);
    double out = value;
    std::from_chars(buf, res.ptr, out);
    return out == 0.0 ? 0.0 : out;
}

QString DecimalText(const QLocale &locale, double value, int decimals)
{
    // The value is rounded before formatting, so the formatter only prints a number already at the
    // requested decimals.
    return locale.toString(RoundDecimal(value, decimals, RoundRule::HalfAway), 'f', decimals);
}

} // namespace platform
