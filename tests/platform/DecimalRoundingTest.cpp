// Amounts and prices round on the decimal they stand for: a value that lies
// exactly halfway goes away from zero however the binary number falls.

#include "platform/DecimalRounding.h"

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::RoundRule;

namespace {

// Every expected value is the decimal its input stands for, rounded half away from zero. Where a
// comment shows the binary value just below the half, a rounding that reads the binary digits
// would go the other way. For example, 1.7 less 15 % is 1.4449999999999998 in binary but stands
// for 1.445, which becomes 1.45.
TEST(DecimalRounding, HalvesGoAwayFromZeroHoweverTheBinaryNumberFalls)
{
    // Each value is computed as the programs compute it; the comment gives the
    // binary number the product or sum really is.
    const struct {
        const char *what;
        double value;
        // Decimals kept: 2 for amounts, 4 for prices, 0 for whole lire.
        int decimals;
        // EXPECT_EQ compares exactly, so this must be the very double the literal produces.
        double expected;
    } cases[] = {
        {"18,50 less 15 %", 18.5 * (1 - 15.0 / 100), 2, 15.73},        // 15.7249999999999996...
        {"1,70 less 15 %", 1.7 * (1 - 15.0 / 100), 2, 1.45},           // 1.4449999999999998
        {"4,10 less 15 %", 4.1 * (1 - 15.0 / 100), 2, 3.49},           // 3.4849999999999994
        {"2,50 less 7 %", 2.5 * (1 - 7.0 / 100), 2, 2.33},             // 2.3249999999999997
        {"98,50 + 3,475", 98.5 + 3.475, 2, 101.98},                    // 101.97499999999999...
        {"1,005", 1.005, 2, 1.01},                                     // 1.00499999999999989...
        {"negative: credit note", -(1.7 * (1 - 15.0 / 100)), 2, -1.45},
        {"negative sum", -(98.5 + 3.475), 2, -101.98},
        {"below the half stays down", 1.7 * (1 - 15.0 / 100) - 0.0001, 2, 1.44},
        {"price: 1,001 less 15 %", 1.001 * (1 - 15.0 / 100), 4, 0.8509}, // 0.8508499999999999
        {"price 0,42345", 0.42345, 4, 0.4235},                          // 0.42344999999999999...
        {"price negative", -12.34565, 4, -12.3457},                     // -12.345649999999999...
        {"large amount", 123456789.125, 2, 123456789.13},
        {"large product", 1234567.89 * 100.5, 2, 124074072.95},       // 124074072.945
        {"lire: halfway to the lira", 1936.27 * 0.5, 0, 968},          // 968.135
        {"lire: 2.500,5", 5001 * 0.5, 0, 2501},
        {"lire negative", -2500.5, 0, -2501},
        {"noise of a sum", 0.1 + 0.2, 2, 0.3},                          // 0.30000000000000004
        {"zero", 0.0, 2, 0.0},
    };
    // Three views must agree: the rounded double, its 17-digit text, and the integer count of the
    // smallest unit.
    for (const auto &c : cases) {
        const double got = platform::RoundDecimal(c.value, c.decimals);
        EXPECT_EQ(got, c.expected) << c.what;
        // The result is the decimal itself, not a neighbour of it.
        EXPECT_EQ(QString::number(got, 'g', 17), QString::number(c.expected, 'g', 17)) << c.what;
        // The result counted in units of 10 to the minus decimals; for example, 15.73 at 2
        // decimals is 1573.
        EXPECT_EQ(platform::RoundDecimalUnits(c.value, c.decimals), std::llround(c.expected * std::pow(10, c.decimals)))
            << c.what;
    }
}

// Each rule is applied to the decimal the value stands for. So 110.00000000000001 rounded Up stays
// 110, and 4.35 rounded Down stays 4.35.
TEST(DecimalRounding, TheOtherRulesReadTheSameDecimal)
{
    const struct {
        double value;
        int decimals;
        RoundRule rule;
        double expected;
    } cases[] = {
        {1.7 * 0.85, 2, RoundRule::HalfEven, 1.44},   // 1.445 to the even cent
        {2.5 * 0.93, 2, RoundRule::HalfEven, 2.32},
        {100 * 1.1, 2, RoundRule::Up, 110},           // 110.00000000000001 is 110
        {4.35, 2, RoundRule::Down, 4.35},             // 434.99999999999994 cents is 435
        {1.231, 2, RoundRule::Up, 1.24},
        {-1.239, 2, RoundRule::Down, -1.23},
        {1.7 * 0.85, 2, RoundRule::Commercial, 1.45},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::RoundDecimal(c.value, c.decimals, c.rule), c.expected) << c.value << " rule " << int(c.rule);
    // NaN passes through rather than turning into a number.
    EXPECT_TRUE(std::isnan(platform::RoundDecimal(std::numeric_limits<double>::quiet_NaN(), 2)));
    // 1e30 at 2 decimals would be 1e32 units, far beyond qint64, so the result stops at its
    // maximum.
    EXPECT_EQ(platform::RoundDecimalUnits(1e30, 2), std::numeric_limits<qint64>::max());
    // ReadableValue drops binary noise: 0.1 + 0.2 comes back as exactly 0.3.
    EXPECT_EQ(platform::ReadableValue(0.1 + 0.2), 0.3);
}

TEST(DecimalRounding, TextsShowTheRoundedDecimal)
{
    // In this locale a point groups thousands and a comma marks decimals.
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const struct {
        double value;
        int decimals;
        const char *shown;
    } cases[] = {
        {18.5 * 0.85, 2, "15,73"},     {98.5 + 3.475, 2, "101,98"},  {-(1.7 * 0.85), 2, "-1,45"},
        {1234567.125, 2, "1.234.567,13"}, {0.42345, 4, "0,4235"},    {2500.5, 0, "2.501"},
    };
    // The text is formatted from the rounded decimal, so 18.5 × 0.85 shows 15,73.
    for (const auto &c : cases)
        EXPECT_EQ(platform::DecimalText(italian, c.value, c.decimals), QString::fromUtf8(c.shown)) << c.value;
}

} // namespace
