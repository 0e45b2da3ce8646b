#pragma once

#include "core/Stock.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace engine {
class Database;
}
namespace platform {
class IUserInteraction;
}

namespace core {

// How the stock is counted, the one way every command and every save counts
// it:
// - The documents count by the year they are filed in (ANNO), in ascending
//   order. A year that holds an opening document (its warehouse causal moves
//   the opening stock, GI not 0) starts from nothing, since that document
//   states the stock the year before closed; a year without one goes on from
//   the stock the years before left. So the stock up to a year is what the
//   documents of the years from the latest opened one up to it move.
// - An opening belongs to the year of its date, and a year has one opening:
//   more only when the person says that each adds to the others (an
//   inventory typed in several documents), never beside the one
//   "Azzeramenti" wrote.
// - An opening written by "Azzeramenti" (type "SF") is the program's own
//   count: when a document of a year it closes is saved, changed, deleted,
//   transformed or imported, it is written again with the closing stock the
//   documents now give, and the person is told which opening changed and by
//   how much. An opening typed by hand is a count of the shelves and stays:
//   the person is told that the year after starts from it and what the
//   document would have changed.
// - An article's last purchase cost (COSTO) is that of its purchase line
//   (causal with UCA 1) latest by date, whatever year it is filed in; an
//   opening sets no cost; an article no purchase line touches keeps its cost.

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

// The articles' stock figures counted anew from the documents: every figure
// but the cost zeroed, then every line of the counted years (up to
// `upToYear`, every year when empty) moved through the stock routine in
// date, internal number and line order, then the costs set by date from the
// documents up to that year (SetPurchaseCosts). Runs on the caller's
// transaction.
struct StockCountRun {
    Stock::ConvertAmountFn convertAmount;
    platform::IUserInteraction *warnings = nullptr;
    bool noWarning = false;
    // Called after the zeroing ("zero") and after each document ("document").
    std::function<void(const char *)> step;
    // The number of headers about to be counted, before the first.
    std::function<void(int)> started;
};
void CountStock(engine::Database &db, const QString &upToYear, const StockCountRun &run);

// The count after a document's lines moved (saved, deleted, causal changed,
// imported): every year.
void CountStockAfterMoving(engine::Database &db, Stock::ConvertAmountFn convertAmount,
                           platform::IUserInteraction *warnings, bool noWarning);

// The stock figures every count zeroes, in this order.
inline constexpr const char *StockFigureFields[] = {"QUANT",  "ORDINATO", "IMPEGNATO", "GIACENZA",
                                                    "CARICO", "CARICO_VA", "CALTRI",   "SVENDITA",
                                                    "SALTRI", "SCARICO_VA", "VALORE",  "COSTO"};
// Every figure but COSTO zeroed: a count keeps the costs and sets them by
// date afterwards (SetPurchaseCosts).
void ZeroStockFigures(engine::Database &db);

// Each article's COSTO set to the unit cost of its purchase line latest by
// date (date, internal number, line order) among the documents filed up to
// `upToYear` (every year when empty); `codes` limits it to those articles
// (every one when empty). An article no such line touches keeps its cost.
void SetPurchaseCosts(engine::Database &db, const Stock::ConvertAmountFn &convertAmount,
                      const QStringList &codes = {}, const QString &upToYear = {});

// ---- openings ----------------------------------------------------------------------------

// The type of the opening documents "Azzeramenti" writes ("Saldo finale").
inline const QString ClosingDocumentType = QStringLiteral("SF");

// Whether documents under that causal open their year.
bool OpensYear(const std::optional<StockCausal> &causal);

struct YearOpening {
    qint64 numero = 0;
    QString year;         // ANNO
    QString name;         // "TIPODOC n. NUMDOC del DATA"
    bool written = false; // written by "Azzeramenti": the program's own count
};
// The openings of a year, by date and number.
QList<YearOpening> OpeningsOf(engine::Database &db, const QString &year);
// The years after `year` that hold an opening, in ascending order.
QStringList OpenedYearsAfter(engine::Database &db, const QString &year);

// Why an opening's header cannot be stored with that year and date under
// that causal: it is dated out of its year, or its year has another opening
// it does not add to (the person is asked when the other one is typed by
// hand). The message to show, empty when the person answered and nothing is
// left to say; none when it can (or it opens no year). `numero` is the
// header's own internal number.
std::optional<QString> OpeningRefusal(engine::Database &db, platform::IUserInteraction *ui, qint64 numero,
                                      const QString &year, const QDate &date, const QString &causalCode);

// The opening document's lines written from the articles' stock as it stands
// (those whose QUANT is not 0, in code order), each priced at the article's
// cost in euro. `started` gets the number of lines, `written` is called after
// each one.
void WriteOpeningLines(engine::Database &db, qint64 numero, const Stock::ConvertAmountFn &convertPrice,
                       platform::IUserInteraction *warnings, const std::function<void(int)> &started = {},
                       const std::function<void()> &written = {});

// A document's stock move seen from the years after it. Made before the
// document's rows change (before()), ended once they have (after()): the
// openings "Azzeramenti" wrote for the years after it are written again, the
// first one typed by hand stops the chain and is told of, the costs of the
// document's articles are set by date, and the stock is counted anew when
// the lines' movement alone cannot give it (an opening moved, or a later
// year opened). Runs on the caller's transaction.
class StockMoveAcrossYears {
public:
    StockMoveAcrossYears(engine::Database &db, Stock::ConvertAmountFn convertAmount, Stock::ConvertAmountFn convertPrice,
                         platform::IUserInteraction *warnings, bool noWarning);
    // The document as stored before the change; not called for a new one.
    void before(qint64 numero, const QString &year, const std::optional<StockCausal> &causal);
    // The document as stored now (`numero` -1 once deleted). What the person
    // is to be told, empty when nothing.
    QString after(qint64 numero, const QString &year, const std::optional<StockCausal> &causal);

private:
    struct Side {
        bool present = false;
        QString year;
        bool opens = false;
        QHash<QString, double> moves; // article -> ES x quantity
        QStringList codes;            // the articles of its lines
    };
    Side read(qint64 numero, const QString &year, const std::optional<StockCausal> &causal) const;

    engine::Database &m_db;
    Stock::ConvertAmountFn m_convertAmount, m_convertPrice;
    platform::IUserInteraction *m_warnings;
    bool m_noWarning;
    Side m_before;
};

} // namespace core
