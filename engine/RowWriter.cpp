/*
 * Builds the insert, update and delete texts of one table once, in the constructor, with numbered
 * placeholders that follow the order of m_fields. Each write then takes the prepared statement for
 * that text from the connection's cache and binds the values held in m_values, each converted by
 * WriteRules::toStorage for its field. IndexSeek resolves an index's key fields once and, per
 * seek, builds a one-row rowid query from the key length and the kind of seek.
 */
#include "engine/RowWriter.h"

#include "engine/Database.h"
#include "engine/TableStore.h"
#include "engine/WriteRules.h"

#include <QSet>

#include <sqlite3.h>

namespace engine {

RowWriter::RowWriter(Database &db, const TableDef &table, const QStringList &fields)
    : m_db(db), m_table(table)
{
    // With no field list the catalogue order is kept, and only fields whose upper-cased name is
    // among the stored columns are written, so catalogue fields missing from the stored table are
    // left out.
    if (fields.isEmpty()) {
        const QSet<QString> stored = db.storedColumnNames(Database::schemaOf(table), table.sqlName);
        for (const FieldDef &f : table.fields)
            if (stored.contains(f.name.toUpper()))
                m_fields.push_back(f);
    } else {
        for (const QString &name : fields) {
            const FieldDef *f = table.field(name);
            if (!f)
                throw EngineError(QStringLiteral("Campo %1 non trovato nella tabella %2.")
                                      .arg(name, table.fileName),
                                  EngineError::Kind::NotFound);
            m_fields.push_back(*f);
        }
    }
    // One value slot per field, all invalid until set.
    m_values.resize(m_fields.size());
    QStringList names, marks, sets;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const QString n = Database::quoteId(m_fields[i].name);
        names << n;
        marks << QStringLiteral("?%1").arg(i + 1);
        sets << QStringLiteral("%1=?%2").arg(n).arg(i + 1);
    }
    const QString t = db.qualifiedName(table);
    m_insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(t, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    // The rowid takes the number after the last field: with two fields the text reads SET
    // a=?1,b=?2 WHERE rowid=?3.
    m_updateSql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?%3")
                      .arg(t, sets.join(QLatin1Char(',')))
                      .arg(m_fields.size() + 1);
    m_deleteSql = QStringLiteral("DELETE FROM %1 WHERE rowid=?1").arg(t);
}

int RowWriter::indexOf(const QString &name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void RowWriter::set(const QString &name, const QVariant &value)
{
    const int i = indexOf(name);
    if (i < 0)
        throw EngineError(QStringLiteral("Campo %1 non trovato nella tabella %2.")
                              .arg(name, m_table.fileName),
                          EngineError::Kind::NotFound);
    m_values[size_t(i)] = value;
}

void RowWriter::clear()
{
    for (auto &v : m_values)
        v = QVariant();
}

qint64 RowWriter::insert()
{
    Statement &st = m_db.cached(m_insertSql);
    for (size_t i = 0; i < m_fields.size(); ++i)
        st.bind(int(i + 1), WriteRules::toStorage(m_fields[i], m_values[i]));
    st.execute();
    // Read right after execute on the same connection, so it is the rowid of this insert.
    return sqlite3_last_insert_rowid(m_db.handle());
}

bool RowWriter::update(qint64 rowid)
{
    Statement &st = m_db.cached(m_updateSql);
    for (size_t i = 0; i < m_fields.size(); ++i)
        st.bind(int(i + 1), WriteRules::toStorage(m_fields[i], m_values[i]));
    st.bindInt(int(m_fields.size() + 1), rowid);
    // A count of changed rows above zero means the rowid existed.
    return st.execute() > 0;
}

bool RowWriter::remove(qint64 rowid)
{
    Statement &st = m_db.cached(m_deleteSql);
    st.bindInt(1, rowid);
    return st.execute() > 0;
}

IndexSeek::IndexSeek(Database &db, const TableDef &table, const QString &indexName)
    : m_db(db), m_table(table), m_index(table.index(indexName))
{
    if (!m_index)
        throw EngineError(QStringLiteral("Indice %1 non trovato nella tabella %2.")
                              .arg(indexName, table.fileName),
                          EngineError::Kind::NotFound);
    // An expression index has no field columns to compare, so it cannot be sought by key.
    if (!m_index->expression.isEmpty())
        throw EngineError(QStringLiteral("L'indice %1 della tabella %2 non consente la ricerca per chiave.")
                              .arg(indexName, table.fileName));
    for (const QString &name : m_index->fields) {
        const FieldDef *f = table.field(name);
        if (!f)
            throw EngineError(QStringLiteral("Campo %1 non trovato nella tabella %2.")
                                  .arg(name, table.fileName),
                              EngineError::Kind::NotFound);
        m_keyFields.push_back(*f);
        QString expr = Database::quoteId(f->name);
        // The collation sits on each key expression, so it applies both to the WHERE comparison
        // and to the ORDER BY.
        if (m_index->caseInsensitive)
            expr += QStringLiteral(" COLLATE NOCASE");
        m_keyExprs << expr;
    }
}

QString IndexSeek::keySql(int count, bool exact) const
{
    QStringList where;
    if (exact) {
        for (int i = 0; i < count; ++i)
            where << QStringLiteral("%1 IS ?%2").arg(m_keyExprs[i]).arg(i + 1);
    } else {
        // Row-value comparison: the first key not below the given one.
        QStringList cols, marks;
        for (int i = 0; i < count; ++i) {
            cols << m_keyExprs[i];
            marks << QStringLiteral("?%1").arg(i + 1);
        }
        where << QStringLiteral("(%1) >= (%2)").arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    }
    QStringList order = m_keyExprs;
    if (m_index->descending)
        for (QString &o : order)
            o += QStringLiteral(" DESC");
    // Ordering on the key and then on rowid makes LIMIT 1 pick the same row each time among equal
    // keys.
    return QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3, rowid LIMIT 1")
        .arg(m_db.qualifiedName(m_table),
             where.join(QStringLiteral(" AND ")), order.join(QLatin1Char(',')));
}

std::optional<qint64> IndexSeek::run(const QVariantList &key, bool exact)
{
    // Values beyond the key's fields are ignored and a shorter list seeks on the leading fields;
    // an empty list gives no value without a query. Each length and kind of seek yields its own
    // text, so each is cached apart.
    const int count = int(std::min<qsizetype>(key.size(), qsizetype(m_keyFields.size())));
    if (count == 0)
        return std::nullopt;
    Statement &st = m_db.cached(keySql(count, exact));
    for (int i = 0; i < count; ++i)
        st.bind(i + 1, WriteRules::toStorage(m_keyFields[size_t(i)], key[i]));
    std::optional<qint64> out;
    if (st.next())
        out = st.intValue(0);
    // Reset after the single row is read, so the cached statement is ready for its next use.
    st.reset();
    return out;
}

std::optional<qint64> IndexSeek::exact(const QVariantList &key)
{
    return run(key, true);
}

std::optional<qint64> IndexSeek::nearest(const QVariantList &key)
{
    return run(key, false);
}

} // namespace engine
