#pragma once

#include <QString>

namespace platform {
class IUserInteraction;
}

namespace engine {

class Database;

// The counters table of the data folder ("Tarvello.dbf"): one row per table
// and field (TABLE, FIELD, NUM) holding the next number to hand out. A number
// is taken and the row advanced in one write transaction, so two workstations
// never get the same number; numbers are never reused.
class Counters {
public:
    static constexpr const char *LockedMessage = "Tabella autoincrementali LOCCATA. Attendere.";

    Counters(Database &db, platform::IUserInteraction *ui,
             const QString &counterTable = QStringLiteral("Tarvello"));

    // The next number of a table's field. `tableName` is the table's name as its
    // component holds it ("doct00.DBF"); rows are found without regard to case.
    // A missing row is created with `start`. While the database stays busy the
    // user is told and may wait again or give up; giving up throws EngineError.
    qint64 next(const QString &tableName, const QString &field, int step = 1, qint64 start = 1);

private:
    qint64 attempt(const QString &tableName, const QString &field, int step, qint64 start);

    Database &m_db;
    platform::IUserInteraction *m_ui;
    QString m_counterTable;
};

} // namespace engine
