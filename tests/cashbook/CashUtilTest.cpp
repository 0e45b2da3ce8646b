/*
 * Checks the cash book's text helpers: thousands grouping, two-decimal amounts, padding and
 * trimming, Italian month names, short dates and the calculator's expression evaluator. The
 * table-driven tests stream the input text into each failure message, so the failing case can be
 * read from the output.
 */
#include "tests/cashbook/CashFixture.h"
#include "cashbook/CashUtil.h"
#include "core/Util.h"

#include <gtest/gtest.h>

using namespace cashbook;

// The cases show grouping counted leftwards from the decimal separator, the minus sign left
// outside the groups ("-150" unchanged, "-1500" to "-1.500"), surrounding blanks dropped, decimals
// never grouped, and empty text kept empty.
TEST(CashUtil, GroupThousandsCountsFromTheDecimalSeparator)
{
    struct Case {
        const char *text;
        const char *grouped;
    } cases[] = {
        {"1234567,5", "1.234.567,5"}, {"-150", "-150"}, {"-1500", "-1.500"},     {"999", "999"},
        {"  1000  ", "1.000"},        {"0,12345", "0,12345"}, {"-123456,78", "-123.456,78"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GroupThousands(QString::fromLatin1(c.text), QLatin1Char('.'), QLatin1Char(',')),
                  QString::fromLatin1(c.grouped))
            << c.text;
}

TEST(CashUtil, GroupThousandsWithCommaSeparator)
{
    // The same grouping with the two separators swapped.
    EXPECT_EQ(GroupThousands("1234567.25", QLatin1Char(','), QLatin1Char('.')), "1,234,567.25");
}

TEST(CashUtil, AmountsAreFormattedWithTwoDecimals)
{
    EXPECT_EQ(FormatAmount(1234567.5), "1.234.567,50");
    EXPECT_EQ(FormatAmount(-30), "-30,00");
    // -0.001 rounds to zero and shows no minus sign.
    EXPECT_EQ(FormatAmount(-0.001), "0,00");
}

TEST(CashUtil, PadLeftAndTrimLeadingBlanks)
{
    EXPECT_EQ(core::PadLeft("7", 2), " 7");
    // Longer text is cut to its first ten characters rather than left whole.
    EXPECT_EQ(core::PadLeft("12345678901", 10), "1234567890");
    // Only leading blanks go; the trailing blank stays.
    EXPECT_EQ(TrimLeadingBlanks("   12 "), "12 ");
}

TEST(CashUtil, MonthNamesAndDates)
{
    EXPECT_EQ(MonthName(1), "Gennaio");
    EXPECT_EQ(MonthName(12), "Dicembre");
    // A month outside 1 to 12 gives an empty name.
    EXPECT_EQ(MonthName(13), "");
    EXPECT_EQ(ShortDate(QDate(2006, 3, 5)), "05/03/2006");
    EXPECT_EQ(ParseShortDate("1/1/2002"), QDate(2002, 1, 1));
    // Only the day/month/year form is read; ISO text gives an invalid date.
    EXPECT_FALSE(ParseShortDate("2002-01-01").isValid());
}

// A comma or a single dot works as decimal separator, with the usual precedence and unary minus.
// When dots come with a comma, or in groups of three, they are read as thousands: "1.234,50+1" is
// 1234.5 + 1 = 1235.5. Division by zero, a trailing operator, letters, two commas, an open bracket
// and "1.23.4" give no value.
TEST(CashUtil, CalculatorExpressions)
{
    struct Case {
        const char *text;
        std::optional<double> value;
    } cases[] = {
        {"12", 12},          {"12,5 + 7.5", 20},   {"2+3*4", 14},     {"(2+3)*4", 20},
        {"-10/4", -2.5},     {"100 - -5", 105},    {"1/0", std::nullopt}, {"", std::nullopt},
        {"3 +", std::nullopt}, {"abc", std::nullopt}, {"1,2,3", std::nullopt}, {"(1+2", std::nullopt},
        {"1.234,50+1", 1235.5}, {"1.000.000/4", 250000}, {"1.5*2", 3}, {"1.23.4+1", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EvaluateExpression(QString::fromLatin1(c.text)), c.value) << c.text;
}
