/*
 * Wraps one catalogue table for reading and writing rows by field name, converting values through
 * the engine's write rules in both directions. The constructor looks up the table definition once
 * and keeps its qualified SQL name. Every statement is built from that name plus caller-supplied
 * condition text with bound parameters. Reads turn stored values back into field types with
 * fromStorage; updates convert with toStorage; inserts go through RowWriter. Keys in a Row that
 * are not fields of the table are skipped on every write.
 */
#include "duedates/TableRows.h"

#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/RowWriter.h"
#include "engine/WriteRules.h"

namespace duedates {

using engine::WriteRules::fromStorage;
using engine::WriteRules::toStorage;

TableRows::TableRows(engine::Database &db, const QString &table)
    : m_db(db), m_def(&db.table(table)), m_sql(db.qualifiedName(*m_def))
{
}

QVariant TableRows::stored(const QString &field, const QVariant &value) const
{
    const engine::FieldDef *f = m_def->field(field);
    if (!f)
        throw engine::EngineError(QStringLiteral("Campo %1 non trovato in %2.").arg(field, m_def->fileName));
    return toStorage(*f, value);
}

QVariant TableRows::normalized(const QString &field, const QVariant &value) const
{
    const engine::FieldDef *f = m_def->field(field);
    return f ? fromStorage(*f, toStorage(*f, value)) : value;
}

QList<Row> TableRows::select(const QString &where, const QVariantList &params, const QString &orderBy) const
{
    QString text = QStringLiteral("SELECT * FROM ") + m_sql;
    if (!where.isEmpty())
        text += QStringLiteral(" WHERE ") + where;
    // Without an explicit order, rows come by rowid, so repeated reads return the same sequence.
    text += QStringLiteral(" ORDER BY ") + (orderBy.isEmpty() ? QStringLiteral("rowid") : orderBy);
    engine::Statement st = m_db.prepare(text);
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params[i]);
    QList<Row> rows;
    while (st.next()) {
        Row row;
        for (int c = 0; c < st.columnCount(); ++c) {
            // Column names are upper-cased so Row keys match the field names. Columns with no
            // field definition keep their raw value.
            const QString name = st.columnName(c).toUpper();
            const engine::FieldDef *f = m_def->field(name);
            row.insert(name, f ? fromStorage(*f, st.value(c)) : st.value(c));
        }
        rows << row;
    }
    return rows;
}

std::optional<Row> TableRows::first(const QString &where, const QVariantList &params, const QString &orderBy) const
{
    // LIMIT 1 is appended to the order text, which works because select always puts the ORDER BY
    // clause last.
    QList<Row> rows = select(where, params, (orderBy.isEmpty() ? QStringLiteral("rowid") : orderBy)
                                                + QStringLiteral(" LIMIT 1"));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

void TableRows::insert(const Row &row)
{
    QStringList fields;
    for (auto it = row.begin(); it != row.end(); ++it)
        if (m_def->field(it.key()))
            fields << m_def->field(it.key())->name;
    engine::RowWriter writer(m_db, *m_def, fields);
    for (auto it = row.begin(); it != row.end(); ++it)
        if (const engine::FieldDef *f = m_def->field(it.key()))
            writer.set(f->name, it.value());
    writer.insert();
}

int TableRows::update(const Row &values, const QString &where, const QVariantList &params)
{
    QStringList sets;
    QVariantList all;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const engine::FieldDef *f = m_def->field(it.key());
        if (!f)
            continue;
        sets << engine::Database::quoteId(f->name) + QStringLiteral(" = ?");
        all << toStorage(*f, it.value());
    }
    // With no known field there is nothing to set, so no statement runs and 0 rows are reported.
    if (sets.isEmpty())
        return 0;
    // The SET values come first and the condition's params follow, matching the order of the "?"
    // placeholders in the statement.
    all << params;
    return m_db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(m_sql, sets.join(QStringLiteral(", ")), where),
                     all);
}

int TableRows::remove(const QString &where, const QVariantList &params)
{
    return m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_sql, where), params);
}

} // namespace duedates
