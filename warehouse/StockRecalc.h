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
class IProgress;
class IUserInteraction;
} // namespace platform

namespace warehouse {

// Rebuilds the stock figures of the warehouse articles from the stored
// documents, counted year by year as core::CountStock does (a year with an
// opening document starts from it), through the movement routine that saving
// a document uses. Every run is one write transaction, so a failure leaves
// the old figures and a workstation saving a document meanwhile waits for
// the end instead of racing.
class StockRecalc {
public:
    // Amount and unit-price conversions between currencies (from, to, value, mode, step).
    using ConvertFn = core::Stock::ConvertAmountFn;

    StockRecalc(engine::Database &db, ConvertFn convertAmount, ConvertFn convertPrice,
                platform::IUserInteraction *ui, platform::IProgress *progress);

    // Missing articles are not reported (the session's cNoWarningMagazzino).
    void SetNoWarning(bool on) { m_noWarning = on; }

    // "Ricalcolo esistenze": every year.
    void RecalculateAll();
    // "Ricalcolo esistenze anno corrente": the years up to that one (later
    // years' documents are left out).
    void RecalculateYear(const QString &year);
    // "Azzeramenti": the closing stock of the working year written as the
    // opening document of the next year (type "SF", causal "02", dated 1
    // January, numbered in that year's series), then the stock of every year
    // counted again. Gives the number the closing document took.
    int YearEndReset(const QString &workingYear);
    // Why the reset may not run on `today`: the year has not come to its
    // last day, the next year is opened already, or the closing causal would
    // not open it. None when it may.
    static std::optional<QString> YearEndResetRefusal(engine::Database &db, const QString &workingYear,
                                                      const QDate &today);
    // The question asked before the reset: the year it closes and the date
    // of the opening it writes.
    static QString YearEndResetQuestion(const QString &workingYear);
    static QString NextYear(const QString &year);
    // The warehouse causal of the closing document.
    static inline const QString ClosingCausal = QStringLiteral("02");

    // Called between the steps with the step's name; tests throw from it.
    std::function<void(const QString &)> faultInjection;

private:
    void count(const QString &upToYear, const QString &zeroCaption, const QString &caption);
    void ensureClosingCausal();
    int writeClosingDocument(const QString &year);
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
