#pragma once

#include "platform/DecimalRounding.h"

#include <QString>
#include <QtGlobal>

namespace core {

// The rounding rules of amounts, in one place: the routine of the lowest
// library (platform/DecimalRounding), which the storage engine uses too.
// Amounts are rounded on the decimal a person reads (2.675 is 2.675, and
// 1.7 * 0.85 is 1.445), so halves are halves whether or not binary floating
// point holds them exactly.
using RoundRule = platform::RoundRule;

// The value rounded to a number of decimals (0 or more) by a rule.
double RoundTo(double value, int decimals, RoundRule rule);
// The value rounded to a number of decimals and given as a whole count of the
// last decimal's units (cents for 2 decimals). 64-bit, so sums never overflow.
qint64 ToUnits(double value, int decimals, RoundRule rule);
// Units back to the value.
double FromUnits(qint64 units, int decimals);

// Shorthands for the rules the programs name: round(x * 100) / 100 with
// halves away or halves to even.
inline double RoundCents(double value, RoundRule rule = RoundRule::HalfAway)
{
    return RoundTo(value, 2, rule);
}

// A sum of amounts each rounded to the currency's unit before it is added,
// kept in whole units (cents or lire) so that long sums stay exact.
class AmountSum {
public:
    explicit AmountSum(int decimals = 2, RoundRule rule = RoundRule::Commercial)
        : m_decimals(decimals), m_rule(rule)
    {
    }
    void add(double amount) { m_units += ToUnits(amount, m_decimals, m_rule); }
    void addUnits(qint64 units) { m_units += units; }
    void clear() { m_units = 0; }
    qint64 units() const { return m_units; }
    double value() const { return FromUnits(m_units, m_decimals); }
    int decimals() const { return m_decimals; }

private:
    int m_decimals;
    RoundRule m_rule;
    qint64 m_units = 0;
};

} // namespace core
