/*
 * Builds keyed SELECT statements over one catalogue table and reads their rows into field-typed
 * values. The constructor resolves the field names once. For each look-up, run picks or builds the
 * SQL text for the number of key values given. It then binds those values through the engine's
 * storage conversion on a cached statement from the database, and resets the statement afterwards.
 */
#include "core/RowLookup.h"

#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/WriteRules.h"

namespace core {

namespace {

// Case-insensitive match; an unknown name throws, so a RowLookup is never built over fields the
// table lacks.
const engine::FieldDef *fieldOf(const engine::TableDef &table, const QString &name)
{
    for (const engine::FieldDef &f : table.fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    throw engine::EngineError(QStringLiteral("Campo %1 non trovato in %2.").arg(name, table.fileName));
}

} // namespace

RowLookup::RowLookup(engine::Database &db, const QString &table, const QStringList &keyFields,
                     const QStringList &resultFields, bool caseInsensitive)
    : m_db(db), m_caseInsensitive(caseInsensitive)
{
    const engine::TableDef &def = db.table(table);
    m_table = db.qualifiedName(def);
    for (const QString &k : keyFields)
        m_keys << fieldOf(def, k);
    for (const QString &r : resultFields)
        m_results << fieldOf(def, r);
}

QString RowLookup::sql(int keyCount, bool firstOnly) const
{
    QStringList columns;
    for (const engine::FieldDef *f : m_results)
        columns << engine::Database::quoteId(f->name);
    QStringList where;
    QStringList order;
    for (int i = 0; i < m_keys.size(); ++i) {
        QString column = engine::Database::quoteId(m_keys[i]->name);
        // NOCASE goes on text keys only, in both the condition and the ordering, so
        // case-insensitive seeks also sort that way.
        if (m_caseInsensitive && engine::isTextType(m_keys[i]->type))
            column += QStringLiteral(" COLLATE NOCASE");
        if (i < keyCount)
            where << QStringLiteral("%1 IS ?%2").arg(column).arg(i + 1);
        order << column;
    }
    // All key fields order the rows even when fewer are compared, and rowid last breaks ties in
    // write order.
    order << QStringLiteral("rowid");
    QString text = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1Char(',')), m_table);
    if (!where.isEmpty())
        text += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    text += QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));
    if (firstOnly)
        text += QStringLiteral(" LIMIT 1");
    return text;
}

QList<QVariantList> RowLookup::run(const QVariantList &key, bool firstOnly) const
{
    // Key values beyond the key fields are ignored. Shape example: two key values with firstOnly
    // give slot 5, and one value without it gives slot 2.
    const int keyCount = int(std::min(key.size(), qsizetype(m_keys.size())));
    // The text depends only on the key fields used and on firstOnly: made once
    // per shape, not at every look-up.
    const qsizetype shape = qsizetype(keyCount) * 2 + (firstOnly ? 1 : 0);
    if (m_sqlByShape.size() <= shape)
        m_sqlByShape.resize(shape + 1);
    QString &text = m_sqlByShape[shape];
    if (text.isEmpty())
        text = sql(keyCount, firstOnly);
    engine::Statement &st = m_db.cached(text);
    for (int i = 0; i < keyCount; ++i)
        st.bind(i + 1, engine::WriteRules::toStorage(*m_keys[i], key[i]));
    QList<QVariantList> rows;
    try {
        while (st.next()) {
            QVariantList row;
            row.reserve(m_results.size());
            for (int c = 0; c < m_results.size(); ++c)
                row << engine::WriteRules::fromColumn(*m_results[c], st, c);
            rows << row;
            if (firstOnly)
                break;
        }
    } catch (...) {
        // The cached statement is reset on error as well as on success, so the next look-up with
        // the same text starts from a reset statement.
        st.reset();
        throw;
    }
    st.reset();
    return rows;
}

std::optional<QVariantList> RowLookup::find(const QVariantList &key) const
{
    QList<QVariantList> rows = run(key, true);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.takeFirst();
}

QList<QVariantList> RowLookup::findAll(const QVariantList &key) const
{
    return run(key, false);
}

} // namespace core
