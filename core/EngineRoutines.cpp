/*
 * Helpers over the engine's tables and datasets: finding a row by key values, reading a row's
 * fields with nulls replaced, setting the temp and network folders, taking record locks keyed by
 * rowid, proposing the next number, and rebuilding an index. The lock helpers take their key from
 * the table's current record, so the table must be positioned first. g_netFileDir is the one
 * shared state: SetNetFileDir writes it and NetFileDir reads it.
 */
#include "core/EngineRoutines.h"

#include "core/Util.h"
#include "engine/Counters.h"
#include "engine/Database.h"
#include "engine/Dataset.h"
#include "engine/IndexExpression.h"
#include "engine/RecordLocks.h"
#include "engine/SqlStatement.h"
#include "engine/Table.h"
#include "engine/TableStore.h"

#include <QDir>
#include <QRegularExpression>

namespace core {

namespace {

// Process-wide; empty until SetNetFileDir is called.
QString g_netFileDir;

QStringList splitNames(const QString &names)
{
    QStringList out;
    // "ANNO;TIPO;" gives ANNO and TIPO: empty parts are dropped and each name is trimmed.
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out << n.trimmed();
    return out;
}

// A null matches only an empty text or another null, so null against 0 is false. Otherwise text
// compares as text and dates as dates, and anything else compares as a number, so 5 equals 5.0.
bool equalKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.toString().isEmpty() && b.toString().isEmpty();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
        return a.toDate() == b.toDate();
    return a.toDouble() == b.toDouble();
}

} // namespace

// Scans forward from the current row, not from the first, and stops on the first match with the
// table left there. A key value missing from keyValues is compared as null.
bool LocateFromCurrent(engine::Dataset &table, const QString &fieldNames, const QVariantList &keyValues)
{
    const QStringList names = splitNames(fieldNames);
    if (!table.isActive() || names.isEmpty())
        return false;
    QList<engine::Field *> fields;
    for (const QString &n : names)
        fields << &table.fieldByName(n);
    const engine::Bookmark start = table.bookmark();
    table.disableControls();
    bool found = false;
    try {
        while (!table.eof() && !table.isEmpty()) {
            bool match = true;
            for (int i = 0; i < fields.size() && match; ++i)
                match = equalKey(fields[i]->value(), i < keyValues.size() ? keyValues[i] : QVariant());
            if (match) {
                found = true;
                break;
            }
            table.next();
        }
        // With no match, the table goes back to where it was. If the start bookmark was invalid,
        // it stays at eof.
        if (!found && start.valid)
            table.gotoBookmark(start);
    } catch (...) {
        // Controls are re-enabled before rethrowing, so a failed scan never leaves the dataset
        // detached from its views.
        table.enableControls();
        throw;
    }
    table.enableControls();
    return found;
}

bool LookupValues(engine::Table &table, const QString &indexName, const QString &keyFields,
                  const QVariantList &keyValues, bool keepOpen, bool scan,
                  const QStringList &fieldNames, QVariantList &values)
{
    // scan starts a LocateFromCurrent from the first row; otherwise the named index is sought with
    // findKey.
    table.open();
    bool found = false;
    // values is emptied before the search, so a failed search returns an empty list rather than
    // stale values.
    values.clear();
    try {
        if (scan) {
            table.first();
            found = LocateFromCurrent(table, keyFields, keyValues);
        } else {
            table.setIndexName(indexName);
            found = table.findKey(keyValues);
        }
        if (found) {
            for (const QString &name : fieldNames) {
                const engine::Field &f = table.fieldByName(name);
                // Gives one value per requested name, in order: a null char or memo field gives
                // "", a null numeric field gives 0, and any other null gives an invalid variant.
                if (!f.isNull()) {
                    values << f.value();
                } else if (f.type() == engine::FieldType::Char || f.type() == engine::FieldType::Memo) {
                    values << QString();
                } else if (f.type() == engine::FieldType::SmallInt || f.type() == engine::FieldType::Integer
                           || f.type() == engine::FieldType::Float || f.type() == engine::FieldType::Numeric) {
                    values << 0;
                } else {
                    values << QVariant();
                }
            }
        }
    } catch (...) {
        // Unless keepOpen is set, the table is closed on both the normal and the throwing path.
        if (!keepOpen)
            table.close();
        throw;
    }
    if (!keepOpen)
        table.close();
    return found;
}

void SetPrivateDir(engine::Database &db, const QString &folder, const QString &name)
{
    // The temp folder becomes folder/name. When it already is that folder (compared
    // case-insensitively), nothing is created or set.
    const QString target = QDir::cleanPath(JoinPath(folder, name));
    if (target.toUpper() == db.tempFolder().toUpper())
        return;
    ForceFolders(target);
    db.setTempFolder(target);
}

void SetNetFileDir(const QString &path)
{
    // The UNC form is stored. A path differing only in letter case keeps the stored one.
    const QString unc = LocalToUncPath(path);
    if (unc.toUpper() != g_netFileDir.toUpper())
        g_netFileDir = unc;
}

QString NetFileDir()
{
    return g_netFileDir;
}

QString AliasToPath(const engine::Database &db, const QString &alias)
{
    // An alias holding a path separator is taken as a path and returned unchanged.
    if (alias.contains(QLatin1Char('/')) || alias.contains(QLatin1Char('\\')))
        return alias;
    return db.aliasPath(alias);
}

void EnableLocalShare() {}

void RestoreLocalShare() {}

QString RecordLockKey(engine::Table &table)
{
    const engine::Record *r = table.currentRecord();
    if (!r)
        throw engine::EngineError(QStringLiteral("Nessun record da bloccare in %1.").arg(table.name()));
    // The key is the current record's rowid in decimal; with no current record this throws.
    return QString::number(r->rowid);
}

void LockRecord(engine::RecordLocks &locks, engine::Table &table)
{
    locks.lock(table.tableDef().fileName, RecordLockKey(table));
}

void UnlockRecord(engine::RecordLocks &locks, engine::Table &table, bool all)
{
    // With all set, every lock on the table's file is released. Otherwise only the current
    // record's lock is released, and nothing is released when there is no current record.
    if (all)
        locks.unlockAll(table.tableDef().fileName);
    else if (table.currentRecord())
        locks.unlock(table.tableDef().fileName, RecordLockKey(table));
}

bool IsRecordLocked(engine::RecordLocks &locks, engine::Table &table)
{
    // True here means the record cannot be edited: there is no current row, another workstation
    // holds its lock, the row has left storage, or an edit is refused.
    if (!table.isActive() || !table.currentRecord())
        return true; // nothing to edit
    if (locks.isLockedByOther(table.tableDef().fileName, RecordLockKey(table)))
        return true;
    if (table.isEditing())
        return false; // this process is editing it already: the pending changes stay
    engine::Database &db = table.database();
    const QVariant stored = db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?1")
                                          .arg(db.qualifiedName(table.tableDef())),
                                      {table.currentRecord()->rowid});
    if (!stored.isValid())
        return true; // the row has gone meanwhile
    // The record can be edited when the table goes into edit mode: its own
    // rules (read-only, a refusing handler) are asked as an edit would ask them.
    try {
        // Entering and cancelling edit mode probes the table's own rules. If the probe fails, a
        // cancel is attempted and its own errors are swallowed, so the answer is still "locked".
        table.edit();
        table.cancel();
    } catch (...) {
        try {
            if (table.isEditing())
                table.cancel();
        } catch (...) {
        }
        return true;
    }
    return false;
}

qint64 NextMaxValue(engine::Table &dataset, const QString &field, const QString &condition,
                    int step, qint64 defaultValue)
{
    // The condition is inserted as raw SQL after "where". Example: a max of 41 with step 1 gives
    // 42.
    engine::SqlStatement st(QStringLiteral("select max(") + field + QStringLiteral(") from ")
                            + dataset.tableName());
    if (!condition.trimmed().isEmpty())
        st.line(QStringLiteral("where ") + condition);
    engine::Statement q = dataset.database().prepareDialect(st);
    // defaultValue is used only when the query yields no row. An empty table gives a NULL max, so
    // the result is 0 + step.
    if (!q.next())
        return defaultValue;
    // The max is read as a double and truncated to an integer before step is added.
    return (q.isNull(0) ? 0 : qint64(q.doubleValue(0))) + step;
}

void AssignAutoIncrement(engine::Table &dataset, platform::IUserInteraction *ui,
                         const QString &counterName, const QString &field, int step, qint64 start)
{
    engine::Counters counters(dataset.database(), ui, counterName);
    // The value comes from the named counter for this table and field.
    dataset.fieldByName(field).setValue(counters.next(dataset.tableName(), field, step, start));
}

void AssignFieldVariant(engine::Field &field, const QVariant &value)
{
    // An invalid or null variant clears the field instead of storing a value.
    if (!value.isValid() || value.isNull())
        field.clear();
    else
        field.setValue(value);
}

void DropProductionIndex(engine::Database &db, const QString &alias, const QString &table)
{
    // The alias is unused; every index of the table is dropped.
    Q_UNUSED(alias)
    db.tables().dropIndexes(table);
}

void RebuildIndex(engine::Database &db, const QString &alias, const QString &table,
                  const QString &indexName, bool dropFirst, bool isExpression,
                  const QString &fieldsOrExpression)
{
    // The definition is taken from the table's known index of that name, parsed as an expression,
    // or split from a field list. For example, "ANNO+TIPO;NUMERO" names three fields, and an
    // unknown field throws NotFound.
    Q_UNUSED(alias)
    const engine::TableDef &def = db.table(table);
    // The new index is known to be good before any index is dropped.
    engine::IndexDef ix;
    if (const engine::IndexDef *known = def.index(indexName)) {
        ix = *known;
    } else if (isExpression) {
        ix = engine::IndexExpression::parse(def, indexName, fieldsOrExpression);
    } else {
        ix.name = indexName;
        for (const QString &f :
             fieldsOrExpression.split(QRegularExpression(QStringLiteral("[+;,]")), Qt::SkipEmptyParts)) {
            const engine::FieldDef *field = def.field(f.trimmed());
            if (!field)
                throw engine::EngineError(QStringLiteral("Indice %1 della tabella %2: campo %3 sconosciuto.")
                                              .arg(indexName, table, f.trimmed()),
                                          engine::EngineError::Kind::NotFound);
            ix.fields << field->name;
        }
        if (ix.fields.isEmpty())
            throw engine::EngineError(
                QStringLiteral("Indice %1 della tabella %2 non valido: %3").arg(indexName, table, fieldsOrExpression));
    }
    engine::TableStore store = db.tables();
    // The drop and the create run in one transaction, committed only after createIndex returns.
    // Because the definition was built beforehand, a bad definition throws before any index is
    // touched.
    engine::Transaction tx(db);
    if (dropFirst)
        store.dropIndexes(table);
    else
        store.dropIndex(def, ix.name); // an index of the same name is replaced
    store.createIndex(def, ix);
    tx.commit();
}

} // namespace core
