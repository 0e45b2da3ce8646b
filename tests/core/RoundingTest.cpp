/*
 * Checks core::RoundTo, ToUnits, FromUnits, RoundCents and the AmountSum accumulator against
 * decimal results worked out by hand. A table of value, decimals, rule and expected result drives
 * RoundTo through each named RoundRule, including products and sums whose double falls just below
 * a half. AmountSum is fed by repeated add calls and read back both as whole units and as a
 * double.
 */
#include "core/Rounding.h"

#include <gtest/gtest.h>

#include <limits>

using core::RoundRule;

TEST(Rounding, NamedRulesOnHalvesAndOrdinaryValues)
{
    // One row per call; EXPECT_DOUBLE_EQ allows a few ulps, so a literal such as 0.12 matches the
    // nearest double RoundTo can return.
    struct Case {
        double value;
        int decimals;
        RoundRule rule;
        double expected;
    } cases[] = {
        {0.125, 2, RoundRule::HalfEven, 0.12},   {0.375, 2, RoundRule::HalfEven, 0.38},
        {0.125, 2, RoundRule::HalfAway, 0.13},   {0.375, 2, RoundRule::HalfAway, 0.38},
        {-0.125, 2, RoundRule::HalfAway, -0.13}, {-0.125, 2, RoundRule::HalfEven, -0.12},
        {0.125, 2, RoundRule::Commercial, 0.13}, {2.675, 2, RoundRule::Commercial, 2.68},
        {2.665, 2, RoundRule::HalfEven, 2.66},   {2.6651, 2, RoundRule::HalfEven, 2.67},
        {1.005, 2, RoundRule::HalfAway, 1.01},   {2.5, 0, RoundRule::HalfEven, 2},
        {3.5, 0, RoundRule::HalfEven, 4},        {2.5, 0, RoundRule::HalfAway, 3},
        {1.239, 2, RoundRule::Down, 1.23},       {1.231, 2, RoundRule::Up, 1.24},
        {-1.231, 2, RoundRule::Up, -1.24},       {1.2, 2, RoundRule::Up, 1.2},
        {1500.5, 0, RoundRule::Commercial, 1501}, {99.995, 2, RoundRule::HalfAway, 100},
        // Products and sums whose binary number falls just below the half.
        {1.7 * 0.85, 2, RoundRule::HalfAway, 1.45},      {-(1.7 * 0.85), 2, RoundRule::HalfAway, -1.45},
        {4.1 * 0.85, 2, RoundRule::Commercial, 3.49},    {98.5 + 3.475, 2, RoundRule::HalfAway, 101.98},
        {1.001 * 0.85, 4, RoundRule::HalfAway, 0.8509}, {4.1 * 0.85 * 100, 0, RoundRule::HalfAway, 349},
    };
    // A failing row prints its value, decimals and rule cast to int, so it can be found in the
    // table.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(core::RoundTo(c.value, c.decimals, c.rule), c.expected)
            << c.value << " to " << c.decimals << " rule " << int(c.rule);
}

TEST(Rounding, SumsInUnitsNeverOverflow)
{
    // With 2 decimals one unit is a hundredth; the expected total is written with LL so 1000 ×
    // 1,000,000,000 is itself computed in 64 bits.
    core::AmountSum sum(2);
    for (int i = 0; i < 1000; ++i)
        sum.add(9999999.995); // each 10,000,000.00: far beyond 32 bits in cents
    EXPECT_EQ(sum.units(), 1000LL * 1000000000LL);
    EXPECT_DOUBLE_EQ(sum.value(), 10000000000.0);
    // Expecting exactly 100 units and 1.0 shows the total is kept in whole units; ten 0.1s summed
    // as doubles give 0.9999999999999999.
    core::AmountSum cents(2);
    for (int i = 0; i < 10; ++i)
        cents.add(0.1);
    EXPECT_EQ(cents.units(), 100);
    EXPECT_DOUBLE_EQ(cents.value(), 1.0);
    EXPECT_EQ(core::ToUnits(-12.345, 2, RoundRule::HalfEven), -1234);
    // A NaN amount becomes 0 units instead of an undefined integer conversion.
    EXPECT_EQ(core::ToUnits(std::numeric_limits<double>::quiet_NaN(), 2, RoundRule::HalfAway), 0);
    EXPECT_DOUBLE_EQ(core::FromUnits(-5, 2), -0.05);
    EXPECT_DOUBLE_EQ(core::RoundCents(0.125, RoundRule::HalfEven), 0.12);
    core::AmountSum halves(2);
    halves.add(1.7 * 0.85); // 1.4449999999999998: 1,45
    halves.add(4.1 * 0.85); // 3.4849999999999994: 3,49
    // 494 is 145 + 349: each added value is rounded to cents on its own before it joins the total.
    EXPECT_EQ(halves.units(), 494);
}
