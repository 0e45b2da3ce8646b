// How an amount edit shows a price or a sum of money when it is not being
// typed in: two decimals at least, up to four when the value has them.
#include "ui/DBEdit.h"

#include <gtest/gtest.h>

TEST(AmountEdit, ShowsTwoDecimalsAtLeastAndFourAtMost)
{
    struct Case {
        double value;
        const char *shown;
    };
    const Case cases[] = {
        {1.2, "1,20"},        {0, "0,00"},          {-0.00001, "0,00"},   {12500, "12.500,00"},
        {0.1234, "0,1234"},   {2.125, "2,125"},     {1.23456, "1,2346"},  {-184.3, "-184,30"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::DBAmountEdit::amountText(c.value).toStdString(), c.shown) << c.value;
}
