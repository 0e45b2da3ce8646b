#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace engine {
class Database;
struct TableDef;
} // namespace engine

namespace duedates {

// A row of a table as field name (upper case) -> value, values of the field's type.
using Row = QVariantMap;

// Reads and writes rows of one catalogue table through the write rules, with
// every value bound: conditions are SQLite text with "?" placeholders whose
// values are given in order (key values are stored as the table stores them,
// so "CHIAVE = ?" finds what was written).
class TableRows {
public:
    TableRows(engine::Database &db, const QString &table);

    const engine::TableDef &def() const { return *m_def; }
    QString sqlName() const { return m_sql; }

    // A value as the field stores it (text cut and right-trimmed, blank as NULL).
    QVariant stored(const QString &field, const QVariant &value) const;
    // A value as the field stores it and reads it back.
    QVariant normalized(const QString &field, const QVariant &value) const;

    QList<Row> select(const QString &where = {}, const QVariantList &params = {},
                      const QString &orderBy = {}) const;
    std::optional<Row> first(const QString &where, const QVariantList &params,
                             const QString &orderBy = {}) const;
    // Params of a condition on one field, stored as the field stores them.
    QVariantList keyParams(const QString &field, const QVariant &value) const
    {
        return {stored(field, value)};
    }

    // Inserts the row's fields of the table (others stay NULL).
    void insert(const Row &row);
    // Sets the row's fields on the rows that meet the condition; the number changed.
    int update(const Row &values, const QString &where, const QVariantList &params);
    int remove(const QString &where, const QVariantList &params);

private:
    engine::Database &m_db;
    const engine::TableDef *m_def;
    QString m_sql;
};

} // namespace duedates
