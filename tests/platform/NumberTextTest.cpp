/*
 * Tests the Italian number texts and the reading of typed numbers. Amounts show two decimals and
 * prices two to four, both with point groups and a comma decimal. Typed text is read by one rule,
 * and anything ambiguous is refused. Refusals name the field and the trimmed text. Whole-number
 * reads apply the same rule, then check that the value is whole and in range, and say which of the
 * three checks failed.
 */
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Prices keep up to four decimals but never fewer than two. -0.001 as an amount rounds to 0,00,
// with no minus sign.
TEST(NumberText, AmountsShowTwoDecimalsAndPricesTwoToFour)
{
    const struct {
        double value;
        const char *money;
        const char *price;
    } cases[] = {
        {700, "700,00", "700,00"},
        {611.5, "611,50", "611,50"},
        {1220, "1.220,00", "1.220,00"},
        {18.5, "18,50", "18,50"},
        {0.1234, "0,12", "0,1234"},
        {1250.126, "1.250,13", "1.250,126"},
        {-0.001, "0,00", "-0,001"},
        {-1234567.5, "-1.234.567,50", "-1.234.567,50"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(platform::MoneyText(c.value).toStdString(), c.money) << c.value;
        EXPECT_EQ(platform::PriceText(c.value).toStdString(), c.price) << c.value;
    }
}

// A lone point or comma is the decimal mark. Points group thousands when there are several of them
// or a comma follows, and each group after the first must have three digits. Blanks, no-break
// spaces, one % and one € around the number are ignored. Exponents, infinity and digits of other
// scripts are refused.
TEST(NumberText, TypedNumbersReadTheItalianWayWithTheKeypadPoint)
{
    const struct {
        const char *text;
        std::optional<double> value;
    } cases[] = {
        {"1,5", 1.5},
        {"1.5", 1.5},
        {"1.234,50", 1234.5},
        {"1234.5", 1234.5},
        {"1234.56", 1234.56},
        {"1.234,56", 1234.56},
        {"1234,5", 1234.5},
        {"1.000.000", 1000000},
        {"1.000.000,00", 1000000},
        {"-3,25", -3.25},
        {"+3,25", 3.25},
        {"- 3,25", -3.25},
        {"0,005", 0.005},
        {"1.234", 1.234}, // a single point is the decimal mark
        {",5", 0.5},
        {"5,", 5},
        {"15 %", 15},
        {"15%", 15},
        {"1.234,50 €", 1234.5},
        {"1.234,50\u20ac", 1234.5},
        {"  42  ", 42},
        {"\u00a01.234,50\u00a0", 1234.5},
        {"-0", 0},
        {"12a", std::nullopt},
        {"abc", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1.2.3,4,5", std::nullopt},
        {"1.23.4", std::nullopt},   // groups of three after the first
        {"12.34,5", std::nullopt},  // the same before a comma
        {"1234.567,8", std::nullopt},
        {"1.000.", std::nullopt},
        {"1,000.5", std::nullopt},  // a point after the comma
        {"1 000", std::nullopt},    // spaces do not group
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {",", std::nullopt},
        {"%", std::nullopt},
        {"€", std::nullopt},
        {"--5", std::nullopt},
        {"5-", std::nullopt},
        {"1e5", std::nullopt},
        {"inf", std::nullopt},
        {"% 15", std::nullopt},
        {"15 % %", std::nullopt},
        {"\u0661\u0662", std::nullopt}, // digits of other scripts
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const std::optional<double> read = platform::ReadTypedNumber(text);
        // ASSERT stops the loop before *read could be used on an empty result.
        ASSERT_EQ(read.has_value(), c.value.has_value()) << c.text;
        if (c.value) {
            EXPECT_DOUBLE_EQ(*read, *c.value) << c.text;
        }
    }
}

TEST(NumberText, WhatAnAmountShowsReadsBack)
{
    // Every text PriceText shows reads back to the same value, including the grouped points of a
    // million.
    for (const double v : {0.0, 0.5, -0.5, 12.0, 1234.5, -1234567.25, 1000000.0, 0.1234})
        EXPECT_DOUBLE_EQ(*platform::ReadTypedNumber(platform::PriceText(v)), v) << v;
    EXPECT_DOUBLE_EQ(*platform::ReadTypedNumber(platform::MoneyText(1000000)), 1000000);
}

TEST(NumberText, TheRefusalNamesTheFieldAndTheText)
{
    // The text is trimmed in the message, an empty field name drops the prefix, and empty text
    // gives "manca il numero".
    EXPECT_EQ(platform::NotANumberMessage(QStringLiteral("Sconto generale"), QStringLiteral(" 12a ")),
              QStringLiteral("«Sconto generale»: «12a» non è un numero valido."));
    EXPECT_EQ(platform::NotANumberMessage(QString(), QStringLiteral("1,2,3")),
              QStringLiteral("«1,2,3» non è un numero valido."));
    EXPECT_EQ(platform::NotANumberMessage(QStringLiteral("Importo"), QString()),
              QStringLiteral("«Importo»: manca il numero."));
    EXPECT_EQ(platform::TooLargeMessage(QStringLiteral("Quantità"), QStringLiteral(" 12345678901234567 ")),
              QStringLiteral("«Quantità»: «12345678901234567» è troppo grande."));
}

// Fifteen whole digits are held as typed; one more is no longer.
TEST(NumberText, ATypedNumberIsRefusedWhenItIsNoNumberOrTooLargeToBeHeld)
{
    const struct {
        const char *text;
        const char *refusal; // empty: taken
    } cases[] = {
        {"999.999.999.999.999", ""},
        {"-999999999999999,5", ""},
        {"", ""}, // the field decides what empty means
        {"1000000000000000", "«Importo»: «1000000000000000» è troppo grande."},
        {"-12.345.678.901.234.567", "«Importo»: «-12.345.678.901.234.567» è troppo grande."},
        {"12a", "«Importo»: «12a» non è un numero valido."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::TypedNumberRefusal(QStringLiteral("Importo"), QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.refusal))
            << c.text;
}

// A month, a year or a port: read by the same rule, then held to being whole
// and within its range, with a refusal that says which of the three failed.
TEST(NumberText, AWholeNumberWithinARangeOrTheReasonItIsRefused)
{
    const struct {
        const char *text;
        std::optional<qint64> value;
        const char *refusal;
    } cases[] = {
        {"12", 12, ""},
        {" 1 ", 1, ""},
        {"+7", 7, ""},
        {"12,0", 12, ""},
        {"1.5", std::nullopt, "«Mese»: «1.5» non è un numero intero."},
        {"1,5", std::nullopt, "«Mese»: «1,5» non è un numero intero."},
        {"12a", std::nullopt, "«Mese»: «12a» non è un numero valido."},
        {"", std::nullopt, "«Mese»: manca il numero."},
        {"0", std::nullopt, "«Mese»: 0 è fuori dall'intervallo ammesso (da 1 a 12)."},
        {"13", std::nullopt, "«Mese»: 13 è fuori dall'intervallo ammesso (da 1 a 12)."},
        {"-1", std::nullopt, "«Mese»: -1 è fuori dall'intervallo ammesso (da 1 a 12)."},
        {"1.000.000", std::nullopt, "«Mese»: 1000000 è fuori dall'intervallo ammesso (da 1 a 12)."},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(platform::ReadWholeNumber(text, 1, 12), c.value) << c.text;
        EXPECT_EQ(platform::WholeNumberRefusal(QStringLiteral("Mese"), text, 1, 12).toStdString(), c.refusal) << c.text;
    }
    EXPECT_EQ(platform::ReadWholeNumber(QStringLiteral("65.535"), 1, 65535), std::nullopt); // a single point: 65,535
    // The upper bound is included.
    EXPECT_EQ(platform::ReadWholeNumber(QStringLiteral("65535"), 1, 65535), 65535);
}

} // namespace
