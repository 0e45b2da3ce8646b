#pragma once

#include <vector>

namespace cashbook {

// An instalment as the paid rules see it.
struct InstalmentState {
    double importo = 0; // amount due (negative for documents received)
    double imppag = 0;  // amount paid so far
    bool pagato = false;
};

// Confirming the instalments of a document: each instalment not yet marked
// paid is marked paid when what was paid covers its amount; when the paid
// amounts together cover the amounts due, every instalment is marked paid.
// An instalment already marked paid stays so.
void ApplyPaidRules(std::vector<InstalmentState> &instalments);

} // namespace cashbook
