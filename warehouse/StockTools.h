#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace engine {
class Database;
class Dataset;
} // namespace engine
namespace platform {
class IProgress;
}
namespace core {
class TDati;
class TDatiTmp;
} // namespace core

namespace warehouse {

// What the stock tools compute over the data module and the open document:
// the under-stock list, the inventory of a year, the stock history of an
// article and the availability of the open document's warehouse lines.
// Values typed by the user reach the statements as bound parameters.
class StockTools {
public:
    StockTools(core::TDati &dati, core::TDatiTmp *tmp, platform::IProgress *progress);

    // Articles kept in stock whose availability (QUANT - IMPEGNATO + ORDINATO)
    // is below their minimum or below 0, by category and code, into QSottoScorta.
    bool SelectUnderStock();

    // The inventory of a year in the articles' QI (quantity) and VI (value):
    // the average purchase cost of the year (every purchase line counted,
    // also two equal lines of one document), or the article's cost of one
    // piece when it was not bought; the quantities moved by the year's documents; the
    // value as quantity times cost. One write transaction.
    void ComputeInventory(const QString &year);
    // The inventoried articles by code into QInventario: with QI 0 when
    // `nulls`, below 0 when `negatives`, always above 0.
    bool SelectInventory(bool nulls, bool negatives);

    // The documents that moved an article between two dates (in either
    // order), into QStorico; false, nothing selected, for a code that is no
    // warehouse article.
    bool SelectHistory(const QString &code, const QDate &from, const QDate &to);

    // Fills the working copy's Esistenze with the open document's warehouse
    // lines, each with its article's availability DISPO and the shortfall ORDINE.
    void FillAvailability();
    // Keeps only the rows with a shortfall, their quantity made the shortfall.
    void KeepShortfall();

    // The open document's lines made from QSottoScorta's or QInventario's
    // rows, converted into the document's currency and VAT form. The number added.
    int AddUnderStockLines();
    int AddInventoryLines();

private:
    enum class LineKind { UnderStock, Inventory };
    int addLines(engine::Dataset &rows, LineKind kind);

    core::TDati &m_dati;
    core::TDatiTmp *m_tmp;
    engine::Database &m_db;
    platform::IProgress *m_progress;
};

} // namespace warehouse
