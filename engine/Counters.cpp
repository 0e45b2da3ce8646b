/*
 * Hands out increasing numbers for each table and field from a shared counters table. next calls
 * attempt in a loop. attempt opens an immediate write transaction and creates the counters table
 * if it is absent. It then reads the row's current number and stores it advanced by step, or
 * inserts a new row. A busy database outside a caller's transaction is retried for as long as the
 * user agrees to wait.
 */
#include "engine/Counters.h"

#include "engine/Database.h"
#include "engine/TableStore.h"
#include "platform/UserInteraction.h"

namespace engine {

Counters::Counters(Database &db, platform::IUserInteraction *ui, const QString &counterTable)
    : m_db(db), m_ui(ui), m_counterTable(counterTable)
{
}

qint64 Counters::attempt(const QString &tableName, const QString &field, int step, qint64 start)
{
    const TableDef &def = m_db.table(m_counterTable + QStringLiteral(".DBF"));
    const QString table = m_db.qualifiedName(def);
    // An immediate transaction takes the write lock before the read, so no other writer can read
    // the same number between the SELECT and the UPDATE.
    Transaction tx(m_db, Database::TransactionMode::Immediate);
    TableStore store = m_db.tables();
    if (!store.exists(def))
        store.create(def);
    // Both keys are matched without regard to case; when duplicate rows exist, the one with the
    // lowest rowid is used.
    Statement &find = m_db.cached(
        QStringLiteral("SELECT rowid, \"NUM\" FROM %1 WHERE UPPER(\"TABLE\")=UPPER(?1) AND "
                       "UPPER(\"FIELD\")=UPPER(?2) ORDER BY rowid LIMIT 1")
            .arg(table));
    find.bind(1, tableName);
    find.bind(2, field);
    qint64 value = start;
    if (find.next()) {
        const qint64 rowid = find.intValue(0);
        // A null NUM counts as start.
        value = find.isNull(1) ? start : find.intValue(1);
        // The cached query is reset before another statement runs, so it can be bound afresh on
        // the next call.
        find.reset();
        Statement &update = m_db.cached(
            QStringLiteral("UPDATE %1 SET \"NUM\"=?1 WHERE rowid=?2").arg(table));
        // The caller gets the stored number and the row keeps the next one: NUM 7 with step 1
        // returns 7 and stores 8.
        update.bind(1, value + step);
        update.bind(2, rowid);
        update.execute();
    } else {
        find.reset();
        Statement &insert = m_db.cached(
            QStringLiteral("INSERT INTO %1 (\"TABLE\",\"FIELD\",\"NUM\") VALUES (?1,?2,?3)").arg(table));
        insert.bind(1, tableName);
        insert.bind(2, field);
        // A new row hands out start itself and stores start + step: with the defaults it returns 1
        // and keeps 2.
        insert.bind(3, start + step);
        insert.execute();
    }
    tx.commit();
    return value;
}

qint64 Counters::next(const QString &tableName, const QString &field, int step, qint64 start)
{
    for (;;) {
        try {
            return attempt(tableName, field, step, start);
        } catch (const EngineError &e) {
            // Only a busy database is worth waiting for; inside the caller's own
            // transaction waiting cannot help, so the caller hears of it.
            if (e.kind() != EngineError::Kind::Busy || m_db.inTransaction())
                throw;
            if (!m_ui || !m_ui->askRetry(QString::fromUtf8(LockedMessage)))
                throw EngineError(QStringLiteral("Numerazione annullata: tabella autoincrementali occupata."),
                                  EngineError::Kind::Busy, e.detail());
        }
    }
}

} // namespace engine
