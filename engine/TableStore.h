#pragma once

#include "engine/TableDef.h"

#include <QString>
#include <QStringList>

namespace engine {

class Database;

// The table operations of the data folder: what the old engine did on table
// files (create, empty, restructure, reindex, copy) done on the database.
class TableStore {
public:
    explicit TableStore(Database &db) : m_db(db) {}

    bool exists(const QString &name) const;
    bool exists(const TableDef &table) const;
    // Creates the table from the catalogue, with its indexes and delivered rows.
    void create(const QString &name);
    void create(const TableDef &table);
    // Removes every row.
    void empty(const QString &name);
    void drop(const QString &name);

    // The columns the stored table has (which may lag behind the catalogue).
    QList<StoredColumn> columns(const QString &name) const;
    bool hasField(const QString &name, const QString &field) const;
    // Adds a field; the rows keep their values and the new field is NULL.
    void addField(const QString &name, const FieldDef &field);
    // Changes a field's type or size (or its name, when oldName is given):
    // the table is rebuilt in one transaction, values converted by the write rules.
    void alterField(const QString &name, const FieldDef &field, const QString &oldName = {});

    // Drops and creates again the catalogue's indexes of the table.
    void rebuildIndexes(const QString &name);
    void dropIndexes(const QString &name);
    void createIndex(const TableDef &table, const IndexDef &index);
    // Drops one index of the table by its name, when it exists.
    void dropIndex(const TableDef &table, const QString &indexName);
    // Runs SQLite's integrity check; the report lists the problems found.
    bool checkIntegrity(QString *report = nullptr) const;

    // Copies some tables, with their indexes, into a standalone database file
    // (written under a temporary name and renamed when complete).
    void exportTables(const QString &file, const QStringList &names);
    // Replaces the rows of some tables with those of an exported file, in one
    // transaction; fields the file lacks are left NULL.
    void importTables(const QString &file, const QStringList &names);
    // Writes a consistent copy of the whole data-folder database to a file.
    void snapshot(const QString &file);

    static QString createTableSql(const QString &qualifiedName, const QList<StoredColumn> &columns);
    static QString createIndexSql(const QString &schema, const TableDef &table,
                                  const IndexDef &index);

private:
    const TableDef &def(const QString &name) const;
    QList<StoredColumn> columns(const TableDef &table) const;
    void insertDeliveredRows(const TableDef &table);

    Database &m_db;
};

} // namespace engine
