#pragma once

#include "core/Stock.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace engine {
class Database;
}
namespace platform {
class IUserInteraction;
}

namespace core {

// How a year's stock is counted, the one way every command counts it: the
// years of the documents (ANNO) in ascending order; a year that holds an
// opening document (its warehouse causal moves the opening stock, GI not 0)
// starts from nothing, since that document restates the stock the year before
// closed; a year without one goes on from the stock the years before left.
// So the stock up to a year is what the documents of the years from the
// latest opened one up to it move.

// The year's document that opens it, if any: "TIPODOC NUMDOC del DATA".
std::optional<QString> OpeningDocumentOf(engine::Database &db, const QString &year);

// The first year whose documents count for the stock up to `upToYear` (every
// year when empty): the latest year up to it that has an opening document;
// empty when none has (every year up to it counts).
QString FirstCountedYear(engine::Database &db, const QString &upToYear = {});

// Whether a year has no opening document while years before it have
// documents, so that its stock goes on from theirs.
bool YearCarriesStockOver(engine::Database &db, const QString &year);

// What the year change and the recomputation say, before they start, of a
// year whose stock goes on from the years before: how to carry it over.
QString StockCarryOverNotice(const QString &year);

// Whether saving or deleting a document of that year under that causal
// leaves figures the lines' movement alone cannot give: the document opens
// its year, or its year comes before the latest opened one (whose count
// leaves it out).
bool MovingNeedsACount(engine::Database &db, const QString &year, const std::optional<StockCausal> &causal);

// The articles' stock figures counted anew from the documents: every figure
// zeroed, then every line of the counted years (up to `upToYear`, every year
// when empty) moved through the stock routine in date, internal number and
// line order. Runs on the caller's transaction.
struct StockCountRun {
    Stock::ConvertAmountFn convertAmount;
    platform::IUserInteraction *warnings = nullptr;
    bool noWarning = false;
    // Called after the zeroing ("zero") and after each document ("document").
    std::function<void(const char *)> step;
    // The number of headers about to be counted, before the first.
    std::function<void(int)> started;
    // A count that follows a document's save or deletion keeps each
    // article's cost (the last one bought, or the one the person typed on
    // the card) where no counted line sets it: only the commands that
    // rebuild the stock on the person's word start the costs from 0.
    bool keepCosts = false;
};
void CountStock(engine::Database &db, const QString &upToYear, const StockCountRun &run);

// The count after a document's lines moved (saved, deleted, causal changed,
// imported): every year, the articles' costs kept where no line sets one.
void CountStockAfterMoving(engine::Database &db, Stock::ConvertAmountFn convertAmount,
                           platform::IUserInteraction *warnings, bool noWarning);

// The stock figures every count zeroes, in this order.
inline constexpr const char *StockFigureFields[] = {"QUANT",  "ORDINATO", "IMPEGNATO", "GIACENZA",
                                                    "CARICO", "CARICO_VA", "CALTRI",   "SVENDITA",
                                                    "SALTRI", "SCARICO_VA", "VALORE",  "COSTO"};
// `keepCosts`: every figure but COSTO.
void ZeroStockFigures(engine::Database &db, bool keepCosts = false);

} // namespace core
