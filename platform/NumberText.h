#pragma once

#include <QString>

namespace platform {

// An amount of money as a person reads it: two decimals with thousands
// separators, in Italian ("1.220,00", "-0,50"); never "-0,00".
QString MoneyText(double value);
// A unit price: at least two decimals and at most four, the third and fourth
// only when they are not zero ("18,50", "0,1234", "1.250,125").
QString PriceText(double value);

} // namespace platform
