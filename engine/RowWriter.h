#pragma once

#include "engine/TableDef.h"

#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace engine {

class Database;

// Writes rows of one table through the write rules, with prepared statements
// kept by the connection. Fields are given by position in the writer's list.
class RowWriter {
public:
    // Writes the given fields, or every catalogue field the stored table has.
    RowWriter(Database &db, const TableDef &table, const QStringList &fields = {});

    int fieldCount() const { return int(m_fields.size()); }
    int indexOf(const QString &name) const; // -1 when not written
    const FieldDef &field(int i) const { return m_fields[size_t(i)]; }

    void set(int i, const QVariant &value) { m_values[size_t(i)] = value; }
    void set(const QString &name, const QVariant &value);
    void clear();

    // Inserts the values set (unset fields are NULL) and returns the new rowid.
    qint64 insert();
    // Writes the values set over the row with the given rowid; true when found.
    bool update(qint64 rowid);
    // Deletes a row; true when found.
    bool remove(qint64 rowid);

private:
    Database &m_db;
    const TableDef &m_table;
    std::vector<FieldDef> m_fields;
    std::vector<QVariant> m_values;
    QString m_insertSql;
    QString m_updateSql;
    QString m_deleteSql;
};

// Exact and nearest key seeks on a table through one of its named indexes.
class IndexSeek {
public:
    IndexSeek(Database &db, const TableDef &table, const QString &indexName);

    // The rowid of the first row whose key fields equal the values (a shorter
    // list seeks on the leading fields); no value when none matches.
    std::optional<qint64> exact(const QVariantList &key);
    // The rowid of the first row whose key is not below the values.
    std::optional<qint64> nearest(const QVariantList &key);

    const IndexDef &index() const { return *m_index; }

private:
    QString keySql(int count, bool exact) const;
    std::optional<qint64> run(const QVariantList &key, bool exact);

    Database &m_db;
    const TableDef &m_table;
    const IndexDef *m_index;
    std::vector<FieldDef> m_keyFields;
    QStringList m_keyExprs;
};

} // namespace engine
