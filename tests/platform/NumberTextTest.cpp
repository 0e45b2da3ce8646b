#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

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
        ASSERT_EQ(read.has_value(), c.value.has_value()) << c.text;
        if (c.value)
            EXPECT_DOUBLE_EQ(*read, *c.value) << c.text;
    }
}

TEST(NumberText, WhatAnAmountShowsReadsBack)
{
    for (const double v : {0.0, 0.5, -0.5, 12.0, 1234.5, -1234567.25, 1000000.0, 0.1234})
        EXPECT_DOUBLE_EQ(*platform::ReadTypedNumber(platform::PriceText(v)), v) << v;
    EXPECT_DOUBLE_EQ(*platform::ReadTypedNumber(platform::MoneyText(1000000)), 1000000);
}

TEST(NumberText, TheRefusalNamesTheFieldAndTheText)
{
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

} // namespace
