#include "cashbook/PaidRules.h"

#include "core/Rounding.h"

#include <cmath>

namespace cashbook {

namespace {

// Amounts compared in cents, so that sums of decimal amounts compare as written.
long long cents(double amount)
{
    return core::ToUnits(amount, 2, core::RoundRule::HalfAway);
}

} // namespace

void ApplyPaidRules(std::vector<InstalmentState> &instalments)
{
    long long due = 0;
    long long paid = 0;
    for (InstalmentState &i : instalments) {
        if (!i.pagato)
            i.pagato = cents(i.imppag) >= cents(i.importo);
        due += cents(i.importo);
        paid += cents(i.imppag);
    }
    if (paid >= due) {
        for (InstalmentState &i : instalments)
            i.pagato = true;
    }
}

} // namespace cashbook
