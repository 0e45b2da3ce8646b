#include "tests/cashbook/CashFixture.h"
#include "cashbook/PaidRules.h"

#include <gtest/gtest.h>

using namespace cashbook;

TEST(PaidRules, Cases)
{
    struct Case {
        std::vector<InstalmentState> before;
        std::vector<bool> after;
    } cases[] = {
        // 100 and 100, paid 100 and 50: the first only.
        {{{100, 100, false}, {100, 50, false}}, {true, false}},
        // paid 100 and 100: both.
        {{{100, 100, false}, {100, 100, false}}, {true, true}},
        // paid 150 and 50: the first by itself, both by the sums.
        {{{100, 150, false}, {100, 50, false}}, {true, true}},
        // a received document's instalment with nothing paid.
        {{{-100, 0, false}}, {true}},
        // marked paid stays paid.
        {{{100, 0, true}, {100, 0, false}}, {true, false}},
        // sums compared in cents: 0.1 + 0.2 due, 0.3 paid.
        {{{0.1, 0, false}, {0.2, 0.3, false}}, {true, true}},
    };
    for (Case &c : cases) {
        ApplyPaidRules(c.before);
        std::vector<bool> got;
        for (const InstalmentState &i : c.before)
            got.push_back(i.pagato);
        EXPECT_EQ(got, c.after);
    }
}
