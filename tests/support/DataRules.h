#pragma once

// The rules that the data of a data folder keeps whatever command has run,
// each stated once: every walk through the programs' commands calls check()
// after each step. A rule broken gives one line naming it and the rows it
// concerns. The checker remembers what was booked and what a year's closing
// left, so that a later change to them is found too: keep one DataRules for
// one data folder's run.

#include "core/Recalc.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace engine {
class Database;
}

namespace testsupport {

class DataRules {
public:
    // What the calculation reads of the session's settings.
    struct Settings {
        bool scorporoIVA = false; // line prices include VAT
        bool dueDecimali = false; // unit prices with two more decimals
    };

    explicit DataRules(Settings settings) : m_settings(settings) {}
    DataRules() = default;

    // Every broken rule of the committed data of the folder (read from a
    // consistent copy, so the open programs are left alone).
    // `keptUnbalanced`: the person was told that a registration does not
    // balance and chose to keep it as it is (the editor allows it, leaving the
    // balancing to them): the registrations that do not balance now are
    // theirs, not a fault.
    QStringList check(const QString &dataFolder, bool keptUnbalanced = false);

    // The rules one by one, on an open copy of the database; `stock` may
    // write it (it replays the documents).
    QStringList calculatedDocuments(engine::Database &db);
    QStringList dueDates(engine::Database &db) const;
    QStringList bookedDocuments(engine::Database &db);
    QStringList registrations(engine::Database &db) const;
    QStringList closedYears(engine::Database &db);
    QStringList documentYears(engine::Database &db) const;
    QStringList company(engine::Database &db) const;
    QStringList stock(engine::Database &db) const;

private:
    Settings m_settings;
    // NUMERO -> a calculated document as first seen, with the payment terms
    // and VAT rates of that moment.
    struct Calculation {
        QString document;
        std::optional<core::PaymentTerms> terms;
        QHash<QString, core::VatRate> vatRates;
    };
    QHash<qint64, Calculation> m_calculated;
    // NUMERO -> the document as it was when first seen booked.
    QHash<qint64, QString> m_booked;
    // Year -> its registrations as the closing left them.
    QHash<int, QString> m_closed;
    QSet<QString> m_keptUnbalanced;
};

} // namespace testsupport
