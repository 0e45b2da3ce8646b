#include "platform/NumberText.h"

#include <gtest/gtest.h>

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

} // namespace
