#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace engine {
class Database;
class Dataset;
class Field;
class RecordLocks;
class Table;
} // namespace engine

namespace platform {
class IUserInteraction;
}

namespace core {

// Routines over the storage engine and its table components.

// True when a record from the current one onward has every named field
// (";"-separated) equal to its key value; the table stays on it. Otherwise the
// table returns to where it started and the result is false.
bool LocateFromCurrent(engine::Dataset &table, const QString &fieldNames, const QVariantList &keyValues);

// Reads the named fields of the record with the given key, in order; true when
// found. Opens the table first and closes it afterwards unless keepOpen. With
// `scan` the table is searched from its first record; otherwise the index is
// selected and the key sought exactly. Empty text fields read as "", empty
// numeric fields as 0, other empty fields stay unassigned (invalid).
bool LookupValues(engine::Table &table, const QString &indexName, const QString &keyFields,
                  const QVariantList &keyValues, bool keepOpen, bool scan,
                  const QStringList &fieldNames, QVariantList &values);

// Points the temporary folder (alias QUIRATMP) at folder/name, creating it;
// nothing happens when it is already that folder.
void SetPrivateDir(engine::Database &db, const QString &folder, const QString &name);
// Remembers the network control folder in its universal form; the record locks
// of the data folder need nothing more.
void SetNetFileDir(const QString &path);
QString NetFileDir();
// The folder behind an alias; a name holding a path separator is a folder already.
QString AliasToPath(const engine::Database &db, const QString &alias);
// The old engine's shared-access switches: there is nothing to switch here.
void EnableLocalShare();
void RestoreLocalShare();

// Record locks on a table's current record, across processes and workstations.
void LockRecord(engine::RecordLocks &locks, engine::Table &table);   // throws when held by another
void UnlockRecord(engine::RecordLocks &locks, engine::Table &table, bool all);
// True when the current record cannot be edited by this process: another
// owner holds its lock, the row has gone, or the table refuses the edit
// (read-only, a handler that aborts). A record this process is editing
// already is editable and keeps its pending changes.
bool IsRecordLocked(engine::RecordLocks &locks, engine::Table &table);
QString RecordLockKey(engine::Table &table);

// "select max(field) from table [where condition]" plus step; an empty maximum
// counts as 0; `defaultValue` when the statement gives no row.
qint64 NextMaxValue(engine::Table &dataset, const QString &field, const QString &condition,
                    int step, qint64 defaultValue);

// Gives the dataset's field the next number of the counters table
// (`counterName` + ".DBF"), asking the user to wait while it is busy.
void AssignAutoIncrement(engine::Table &dataset, platform::IUserInteraction *ui,
                         const QString &counterName, const QString &field, int step = 1,
                         qint64 start = 1);

// Stores a value in a field; a null value clears it.
void AssignFieldVariant(engine::Field &field, const QVariant &value);

// Drops a table's indexes (the old production index file).
void DropProductionIndex(engine::Database &db, const QString &alias, const QString &table);
// Adds an index to a table, dropping the others first when asked. The index is
// the catalogue's when it knows the name; otherwise the fields ("A+B", "A;B"),
// or with isExpression an index expression ("UPPER(DESCRIZION)"). A definition
// that cannot be read is refused before any index is dropped; the drop and the
// new index are one transaction.
void RebuildIndex(engine::Database &db, const QString &alias, const QString &table,
                  const QString &indexName, bool dropFirst, bool isExpression,
                  const QString &fieldsOrExpression);

} // namespace core
