#pragma once

#include "core/Stock.h"

#include <QDate>
#include <QString>

#include <functional>

namespace engine {
class Database;
}
namespace platform {
class IProgress;
class IUserInteraction;
} // namespace platform

namespace warehouse {

// Rebuilds the stock figures of the warehouse articles from the stored
// documents, through the same movement routine that saving a document uses
// (core::Stock). Every run is one write transaction: the figures are zeroed
// and every chosen document replayed in a fixed order (date, then internal
// number, then line), so a failure leaves the old figures and a workstation
// saving a document meanwhile waits for the end instead of racing.
class StockRecalc {
public:
    // Amount and unit-price conversions between currencies (from, to, value, mode, step).
    using ConvertFn = core::Stock::ConvertAmountFn;

    StockRecalc(engine::Database &db, ConvertFn convertAmount, ConvertFn convertPrice,
                platform::IUserInteraction *ui, platform::IProgress *progress);

    // Missing articles are not reported (the session's cNoWarningMagazzino).
    void SetNoWarning(bool on) { m_noWarning = on; }

    // "Ricalcolo esistenze": every document of any year.
    void RecalculateAll();
    // "Ricalcolo esistenze anno corrente": the documents of that year and of
    // the years before it (later years' are left out).
    void RecalculateYear(const QString &year);
    // "Azzeramenti": the closing stock of the working year written as a new
    // "SF" document dated `today`, then the stock of every document rebuilt.
    // Gives the number the closing document took.
    int YearEndReset(const QString &workingYear, const QDate &today);

    // Called between the steps with the step's name; tests throw from it.
    std::function<void(const QString &)> faultInjection;

private:
    enum class Scope { All, UpToYear };
    void zeroFigures(const QString &caption);
    void replay(Scope scope, const QString &year, const QString &caption);
    int writeClosingDocument(const QString &year, const QDate &today);
    void step(const QString &name);
    void inTransaction(const std::function<void()> &work);

    engine::Database &m_db;
    ConvertFn m_convertAmount;
    ConvertFn m_convertPrice;
    platform::IUserInteraction *m_ui;
    platform::IProgress *m_progress;
    bool m_noWarning = false;
    platform::IUserInteraction *m_warnings = nullptr; // where warnings go during a run
};

} // namespace warehouse
