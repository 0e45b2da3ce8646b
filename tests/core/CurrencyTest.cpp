/*
 * Checks core::Currency. A parameterised table of ConvertAmount cases, between lire and euro and
 * within one currency, is each run with a scripted user interaction that must show nothing.
 * Further tests cover ConvertPrice's extra decimals under the price settings' DueDecimali option,
 * the warning and zero for a missing rate pair, and round modes given by letter codes.
 */
#include "core/Currency.h"

#include "core/PriceSettings.h"
#include "platform/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

using core::Currency;
using core::RoundMode;
using platform::ScriptedUserInteraction;

namespace {

// One table row. The step is counted in the target's last decimal unit: 5 in EUR is five cents,
// and 100 is a whole euro or a hundred lire.
struct Conversion {
    const char *from;
    const char *to;
    double value;
    RoundMode mode;
    double step;
    double expected;
};

// Lets GoogleTest print a failing parameter by its currencies, value, mode code and step instead
// of raw bytes.
void PrintTo(const Conversion &c, std::ostream *os)
{
    *os << c.from << "->" << c.to << " " << c.value << " " << core::roundModeCode(c.mode).toStdString()
        << " step " << c.step;
}

class CurrencyAmounts : public testing::TestWithParam<Conversion> {};

TEST_P(CurrencyAmounts, ConvertAmountRoundsToTheTargetsDecimalsAndStep)
{
    const Conversion &c = GetParam();
    ScriptedUserInteraction ui;
    const Currency currency(&ui);
    EXPECT_DOUBLE_EQ(currency.ConvertAmount(c.from, c.to, c.value, c.mode, c.step), c.expected);
    EXPECT_TRUE(ui.shown.isEmpty());
}

// Worked example: 1000 lire at 1936.27 per euro are 0.5164 euro, so Nearest gives 0.52 and Down
// gives 0.51, while Up with step 100 goes to the next whole euro, 1. Within EUR, 12.341 with step
// 5 lies between 12.30 and 12.35.
INSTANTIATE_TEST_SUITE_P(
    Table, CurrencyAmounts,
    testing::Values(
        // Both ways between lire and euro.
        Conversion{"LIT", "EUR", 1000, RoundMode::Nearest, 1, 0.52},
        Conversion{"EUR", "LIT", 1, RoundMode::Nearest, 1, 1936},
        Conversion{"EUR", "LIT", 10, RoundMode::Nearest, 1, 19363},
        Conversion{"LIT", "EUR", 19363, RoundMode::Nearest, 1, 10.00},
        Conversion{"LIT", "EUR", 1000, RoundMode::Down, 1, 0.51},
        Conversion{"LIT", "EUR", 1000, RoundMode::Up, 100, 1},
        // Rounding in one currency: the three modes with a step of 5 cents.
        Conversion{"EUR", "EUR", 12.341, RoundMode::Down, 5, 12.30},
        Conversion{"EUR", "EUR", 12.341, RoundMode::Up, 5, 12.35},
        Conversion{"EUR", "EUR", 12.341, RoundMode::Nearest, 5, 12.35},
        // Whole euro and hundreds of lire; a value on the step stays.
        Conversion{"EUR", "EUR", 99.4, RoundMode::Up, 100, 100},
        Conversion{"EUR", "EUR", 7.0, RoundMode::Up, 100, 7},
        Conversion{"LIT", "LIT", 1234, RoundMode::Up, 100, 1300},
        Conversion{"LIT", "LIT", 1234, RoundMode::Down, 100, 1200},
        Conversion{"LIT", "LIT", 1234, RoundMode::Nearest, 100, 1200},
        Conversion{"LIT", "LIT", 1250, RoundMode::Nearest, 100, 1300},
        // Halves that binary floating point misses by a hair still go up.
        Conversion{"EUR", "EUR", 2.345, RoundMode::Nearest, 1, 2.35},
        Conversion{"EUR", "EUR", 1.005, RoundMode::Nearest, 1, 1.01},
        Conversion{"EUR", "EUR", 100 * 1.1, RoundMode::Up, 1, 110},
        // Credit amounts round their magnitude.
        Conversion{"EUR", "EUR", -2.345, RoundMode::Nearest, 1, -2.35}));

// The settings are read at each conversion, so switching DueDecimali after constructing the
// Currency changes the next ConvertPrice result. With it on, prices keep four decimals and a step
// of 100 is one cent: 1.23401 Up gives 1.24. With it off, the same step is one euro, giving 2.
// ConvertAmount stays at two decimals either way.
TEST(Currency, PricesKeepTwoMoreDecimalsWithTheSessionOption)
{
    core::PriceSettings settings;
    const Currency currency(nullptr, &settings);
    settings.SetDueDecimali(true);
    EXPECT_DOUBLE_EQ(currency.ConvertPrice("EUR", "EUR", 1.23456, RoundMode::Nearest, 1), 1.2346);
    EXPECT_DOUBLE_EQ(currency.ConvertPrice("EUR", "EUR", 1.23401, RoundMode::Up, 100), 1.24);
    EXPECT_DOUBLE_EQ(currency.ConvertPrice("EUR", "LIT", 1, RoundMode::Nearest, 1), 1936.27);
    EXPECT_DOUBLE_EQ(currency.ConvertAmount("EUR", "EUR", 1.23456, RoundMode::Nearest, 1), 1.23);
    settings.SetDueDecimali(false);
    EXPECT_DOUBLE_EQ(currency.ConvertPrice("EUR", "EUR", 1.23456, RoundMode::Nearest, 1), 1.23);
    EXPECT_DOUBLE_EQ(currency.ConvertPrice("EUR", "EUR", 1.23401, RoundMode::Up, 100), 2);
}

// A pair with no rate gives 0 and one warning per call when an interaction is given; codes compare
// exactly, so "eur" counts as missing. The static convert reports the same as an empty optional.
TEST(Currency, MissingPairWarnsAndGivesZero)
{
    ScriptedUserInteraction ui;
    const Currency currency(&ui);
    EXPECT_EQ(currency.ConvertAmount("EUR", "", 10, RoundMode::Nearest, 1), 0);
    EXPECT_EQ(currency.ConvertPrice("eur", "EUR", 10, RoundMode::Nearest, 1), 0); // codes are exact
    EXPECT_EQ(ui.texts(ScriptedUserInteraction::Shown::Warning),
              QStringList(2, "Tasso di conversione non trovato."));
    EXPECT_FALSE(Currency::convert("USD", "EUR", 1, RoundMode::Nearest, 1).has_value());
    EXPECT_EQ(Currency(nullptr).ConvertAmount("", "", 10, RoundMode::Nearest, 1), 0);
}

// Mode codes are read in either case: "E" rounds up to 12.35, "d" down to 12.30, and "V" is
// Nearest. An unknown code makes the conversion give 0, and a two-letter code maps to no mode.
TEST(Currency, ModesByTheirCodes)
{
    const Currency currency;
    EXPECT_DOUBLE_EQ(currency.ConvertAmount("EUR", "EUR", 12.341, QString("E"), 5), 12.35);
    EXPECT_DOUBLE_EQ(currency.ConvertAmount("EUR", "EUR", 12.341, QString("d"), 5), 12.30);
    EXPECT_EQ(currency.ConvertAmount("EUR", "EUR", 12.341, QString("X"), 5), 0);
    EXPECT_EQ(core::roundModeFromCode("V"), RoundMode::Nearest);
    EXPECT_FALSE(core::roundModeFromCode("VV").has_value());
    EXPECT_EQ(core::roundModeCode(RoundMode::Up), "E");
}

} // namespace
