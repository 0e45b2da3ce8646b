#pragma once

#include "core/Pricing.h"

#include <QString>

#include <functional>

namespace core {
class Currency;
class TDati;
} // namespace core
namespace platform {
class IUserInteraction;
}

namespace catalog {

// Whether a warehouse code lies in a range: trimmed and upper-cased, not
// below the start and not above the end (ordinal text comparison).
bool InCodeRange(const QString &code, const QString &from, const QString &to);

// "Variazione listino interno": every warehouse article whose code lies in
// the range gets its list price changed by the percentage (its price follows
// its discount). Every article is visited, in code order; `step` is told of
// each (position, count). One transaction: a failure changes nothing and
// raises. Gives the number of articles changed.
int VaryListPrices(core::TDati &dati, const QString &from, const QString &to, double percent,
                   const std::function<void(int, int)> &step = {});

// The choices of "Ricalcolo prezzi".
struct PriceRecalcOptions {
    core::PriceSwitches switches; // how the connected supplier articles are priced
    bool highest = true;          // "Prezzo più alto", else "Prezzo più basso"
    double markup = 0;            // "Ricarico generale", %
    double discount = 0;          // "Sconto generale", %
    bool calcRaee = false;        // the session option CalcRAEE
};

// "Ricalcolo prezzi": every warehouse article that is not fixed gets its
// list price from the supplier articles connected to it: the highest (or
// lowest) price per piece among them, each brought into the article's
// currency before they are compared, with the mark-up and discount, rounded
// in the article's currency and times the article's pieces; its discount
// goes to 0. An article without a priced connection keeps its price. With
// calcRaee its RAEE becomes the highest (lowest non-zero) of its
// connections', 0 without any. A connection whose currency cannot be
// converted is left out and reported once through `ui`. One transaction: a
// failure changes nothing and raises. Gives the number of articles written.
int RecalcListPrices(core::TDati &dati, core::Pricing &pricing, const core::Currency &currency,
                     const PriceRecalcOptions &options, platform::IUserInteraction *ui = nullptr,
                     const std::function<void(int, int)> &step = {});

} // namespace catalog
