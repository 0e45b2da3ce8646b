#pragma once

#include <QtGlobal>

class QLocale;
class QString;

namespace platform {

// The one rounding of amounts and prices, for every library from the storage
// engine up. A value is rounded on the decimal a person reads, not on the
// binary number that holds it: the value is first written with 15
// significant digits, so 18.5 * 0.85 or 1.7 * 0.85 (1.4449999999999998 in
// binary) is the halfway 1.445 it stands for, and 0.1 + 0.2 is 0.3. Digits
// past the fifteenth are noise of the arithmetic, never part of an amount.
enum class RoundRule {
    Commercial, // to the nearest, halves up in magnitude (the prices' "V")
    HalfAway,   // to the nearest, halves away from zero
    HalfEven,   // to the nearest, halves to the even digit
    Down,       // toward zero
    Up,         // away from zero
};

// The value rounded to a number of decimals (0 or more; a negative count
// leaves the value as it is). NaN and infinities come back unchanged.
double RoundDecimal(double value, int decimals, RoundRule rule = RoundRule::HalfAway);
// The same as a whole count of the last decimal's units (cents for 2
// decimals); 0 for NaN and infinities, clamped to the 64-bit range.
qint64 RoundDecimalUnits(double value, int decimals, RoundRule rule = RoundRule::HalfAway);
// The double nearest the value's 15-significant-digit decimal form: the
// amount without the binary noise of the arithmetic that made it.
double ReadableValue(double value);
// The value written in a locale with a fixed number of decimals, rounded half
// away from zero as above (15.725 shows 15,73 where the plain formatter,
// working on the binary 15.72499..., writes 15,72).
QString DecimalText(const QLocale &locale, double value, int decimals);

} // namespace platform
