#pragma once

namespace documents::formedit {

// How a field of the header and line forms is edited.
// Amount: a Decimal shown with two decimals at least (prices, money).
// Money, ShownMoney: a Decimal, or a shown one, that is an amount of money
// (two decimals and thousands separators).
enum EditKind { Plain = 0, Upper = 1, Decimal = 2, Date = 3, Shown = 4, Amount = 5, Money = 6, ShownMoney = 7 };

} // namespace documents::formedit
