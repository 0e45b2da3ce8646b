#pragma once

namespace documents::formedit {

// How a field of the header and line forms is edited.
// Amount: a Decimal shown with two decimals at least (prices, money).
enum EditKind { Plain = 0, Upper = 1, Decimal = 2, Date = 3, Shown = 4, Amount = 5 };

} // namespace documents::formedit
