/*
 * Runs a SQL text with named parameters and loads the whole result into memory as records, with a
 * map from each record's rowid to its position. Dialect text passes through the database's
 * translator; SQLite text is used as it is. openStore prepares and binds the statement, defines
 * the fields from the columns when the first row arrives (or after the loop if there are no rows),
 * then fills the rows; the paging and counting methods read only those cached rows. With an update
 * table set, a rowid column is spliced in after SELECT, and the store methods write through
 * RowWriter and then patch the cached rows and map to match.
 */
#include "engine/Query.h"

#include "engine/Database.h"
#include "engine/RowWriter.h"
#include "engine/SqlStatement.h"
#include "engine/SqlTranslator.h"
#include "engine/WriteRules.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace engine {

namespace {

// Alias of the spliced rowid column; it is result column 0 and never becomes a field, because
// reading starts at column 1.
constexpr const char *RowidColumn = "__rowid";

// Maps a declared column type to a field definition: the leading word names the type, and an
// optional "(size[,decimals])" follows it. For example, "varchar(40)" gives Char of size 40,
// "DECIMAL(10,2)" gives Numeric 10,2, and a bare "CHAR" gets size 255; an unknown word, or text
// the pattern does not match, becomes Memo.
FieldDef fromDeclType(const QString &name, const QString &decl)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z]+)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?"));
    const auto m = re.match(decl);
    const QString t = m.captured(1).toUpper();
    const int size = m.captured(2).toInt();
    const int dec = m.captured(3).toInt();
    if (t == QLatin1String("CHAR") || t == QLatin1String("VARCHAR"))
        return {name, FieldType::Char, size > 0 ? size : 255};
    if (t == QLatin1String("NUMERIC") || t == QLatin1String("DECIMAL"))
        return {name, FieldType::Numeric, size, dec};
    if (t == QLatin1String("FLOAT") || t == QLatin1String("REAL") || t == QLatin1String("DOUBLE"))
        return {name, FieldType::Float};
    if (t == QLatin1String("SMALLINT"))
        return {name, FieldType::SmallInt};
    if (t == QLatin1String("INTEGER") || t == QLatin1String("INT"))
        return {name, FieldType::Integer};
    if (t == QLatin1String("BOOLEAN"))
        return {name, FieldType::Boolean};
    if (t == QLatin1String("DATE"))
        return {name, FieldType::Date};
    if (t == QLatin1String("TIME"))
        return {name, FieldType::Time};
    if (t == QLatin1String("TIMESTAMP"))
        return {name, FieldType::Timestamp};
    if (t == QLatin1String("MEMO") || t == QLatin1String("TEXT"))
        return {name, FieldType::Memo};
    if (t == QLatin1String("BLOB"))
        return {name, FieldType::Blob};
    return {name, FieldType::Memo};
}

} // namespace

// Chooses a definition in three tiers: the origin table's field from the catalogue, renamed and
// with required cleared; else the declared type; else the storage class of the value in the
// current row. NULL and text values fall to Char 255.
FieldDef fieldDefForColumn(const Catalogue &catalogue, Statement &st, int column, const QString &name)
{
    // A column read straight from a table keeps that field's definition.
    const char *table = sqlite3_column_table_name(st.handle(), column);
    const char *origin = sqlite3_column_origin_name(st.handle(), column);
    if (table && origin) {
        if (const TableDef *t = catalogue.findBySqlName(QString::fromUtf8(table))) {
            if (const FieldDef *f = t->field(QString::fromUtf8(origin))) {
                FieldDef def = *f;
                def.name = name;
                def.required = false;
                return def;
            }
        }
    }
    const QString decl = st.columnDeclType(column);
    if (!decl.isEmpty())
        return fromDeclType(name, decl);
    // An expression: typed by the first value it gives.
    switch (sqlite3_column_type(st.handle(), column)) {
    case SQLITE_INTEGER:
        return {name, FieldType::Integer};
    case SQLITE_FLOAT:
        return {name, FieldType::Float};
    case SQLITE_BLOB:
        return {name, FieldType::Blob};
    default:
        return {name, FieldType::Char, 255};
    }
}

// Names columns from `first` on, keeping only the text after the last dot and making duplicates
// unique without regard to case. For example, "ID", "a.id", "ID" become ID, id_1, ID_2, since
// "ID_1" clashes with id_1.
QStringList resultFieldNames(Statement &st, int first)
{
    QStringList names;
    for (int c = first; c < st.columnCount(); ++c) {
        QString name = st.columnName(c);
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            name = name.mid(dot + 1);
        QString unique = name;
        for (int n = 1; names.contains(unique, Qt::CaseInsensitive); ++n)
            unique = name + QStringLiteral("_%1").arg(n);
        names << unique;
    }
    return names;
}

Query::Query(Database &db, QObject *parent) : Dataset(parent), m_db(db) {}

Query::~Query() = default;

void Query::setSql(const QString &dialectText)
{
    close();
    m_text = dialectText;
    m_isSqlite = false;
    m_params.clear();
}

void Query::setSql(const SqlStatement &statement)
{
    close();
    m_text = statement.dialectText();
    m_isSqlite = false;
    m_params = statement.parameters();
}

void Query::setSqliteSql(const QString &sqliteText)
{
    close();
    m_text = sqliteText;
    m_isSqlite = true;
    m_params.clear();
}

void Query::setParam(const QString &name, const QVariant &value)
{
    // A leading colon is dropped, and the match is case-insensitive, so ":Code" replaces an
    // earlier value set for "code" instead of adding a second entry.
    const QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    for (auto &p : m_params) {
        if (p.first.compare(key, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    }
    m_params.append({key, value});
}

void Query::setUpdateTable(const QString &tableName)
{
    close();
    m_updateTable = tableName;
}

QString Query::sqliteText() const
{
    // An empty or all-blank text is rejected before any translation is attempted.
    if (m_text.trimmed().isEmpty())
        throw EngineError(QStringLiteral("Istruzione SQL vuota."), EngineError::Kind::Sql);
    return m_isSqlite ? m_text : m_db.translator().translate(m_text).text;
}

void Query::bindAll(Statement &st) const
{
    // Parameter positions are 1-based. Every parameter of the statement needs a value or
    // EngineError is raised; values with no matching parameter are ignored.
    for (int i = 1; i <= st.parameterCount(); ++i) {
        const QString name = st.parameterName(i);
        bool found = false;
        for (const auto &p : m_params) {
            if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
                st.bind(i, p.second);
                found = true;
                break;
            }
        }
        if (!found)
            throw EngineError(QStringLiteral("Parametro %1 senza valore.").arg(name), EngineError::Kind::Sql);
    }
}

int Query::execSql()
{
    // Closing first drops the cached rows before the statement runs.
    close();
    Statement st = m_db.prepare(sqliteText());
    bindAll(st);
    return st.execute();
}

void Query::openStore()
{
    QString text = sqliteText();
    if (!m_updateTable.isEmpty()) {
        // The rows' identity rides along, so that edits reach the right rows.
        static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\s+(?!DISTINCT\\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
        const auto m = select.match(text);
        if (!m.hasMatch())
            throw EngineError(QStringLiteral("La query non è modificabile."), EngineError::Kind::Sql);
        const QString qualified = m_db.qualifiedName(m_db.table(m_updateTable));
        text.insert(m.capturedEnd(), QStringLiteral("%1.rowid AS %2, ").arg(qualified, QString::fromLatin1(RowidColumn)));
    }
    Statement st = m_db.prepare(text);
    bindAll(st);
    m_rows.clear();
    m_index.clear();
    m_nextRowid = 1;
    const int first = m_updateTable.isEmpty() ? 0 : 1;
    const int columns = st.columnCount();
    bool defined = false;
    // Runs once, after the first row is read, so that expression columns are typed by a real
    // value.
    auto define = [&] {
        const QStringList names = resultFieldNames(st, first);
        for (int c = first; c < columns; ++c)
            addDataField(fieldDefForColumn(m_db.catalogue(), st, c, names[c - first]));
        defined = true;
    };
    while (st.next()) {
        if (!defined)
            define();
        Record r;
        // Without an update table the rowids are counters from 1, so they identify cached
        // positions rather than stored rows.
        r.rowid = first ? st.intValue(0) : m_nextRowid++;
        r.values.resize(size_t(fieldCount()));
        for (int c = first; c < columns; ++c)
            r.values[size_t(c - first)] = WriteRules::fromStorage(field(c - first).def(), st.value(c));
        m_index.insert(r.rowid, int(m_rows.size()));
        m_rows.push_back(std::move(r));
    }
    if (!defined)
        define();
}

void Query::closeStore()
{
    m_rows.clear();
    m_index.clear();
}

int Query::indexOfRowid(qint64 rowid) const
{
    return m_index.value(rowid, -1);
}

// Forward starts just after `from`; if `from` is not cached its position is -1, so i becomes 0 and
// the check below returns nothing. Backward starts just before `from`; an unknown `from` gives -2
// and the loop does not run.
std::vector<Record> Query::fetchPage(const Record *from, bool forward, int limit)
{
    std::vector<Record> out;
    int i = 0;
    if (forward) {
        i = from ? indexOfRowid(from->rowid) + 1 : 0;
        if (from && i == 0)
            return out;
        for (; i < int(m_rows.size()) && int(out.size()) < limit; ++i)
            out.push_back(m_rows[size_t(i)]);
    } else {
        i = from ? indexOfRowid(from->rowid) - 1 : int(m_rows.size()) - 1;
        for (; i >= 0 && int(out.size()) < limit; --i)
            out.push_back(m_rows[size_t(i)]);
    }
    return out;
}

std::vector<Record> Query::fetchAt(int offset, int limit)
{
    std::vector<Record> out;
    for (int i = offset; i < int(m_rows.size()) && int(out.size()) < limit; ++i)
        out.push_back(m_rows[size_t(i)]);
    return out;
}

int Query::countRows()
{
    return int(m_rows.size());
}

int Query::countBefore(const Record &record)
{
    // A record's position equals the number of rows before it; an unknown rowid counts as 0.
    return std::max(0, indexOfRowid(record.rowid));
}

std::optional<Record> Query::fetchRow(qint64 rowid)
{
    const int i = indexOfRowid(rowid);
    if (i < 0)
        return std::nullopt;
    return m_rows[size_t(i)];
}

// Requires an update table. Only result fields that the table also has (matched by name) are
// written; writer column k takes the value of result field fields[k].
RowWriter Query::writerFor(const Record &record)
{
    // The result's fields that the updated table has, with the record's values.
    const TableDef &def = m_db.table(m_updateTable);
    QStringList names;
    QList<int> fields;
    for (int i = 0; i < dataFieldCount(); ++i) {
        if (def.field(field(i).name())) {
            names << field(i).name();
            fields << i;
        }
    }
    RowWriter w(m_db, def, names);
    for (int k = 0; k < fields.size(); ++k)
        w.set(k, record.values[size_t(fields[k])]);
    return w;
}

qint64 Query::storeInsert(const Record &record)
{
    RowWriter w = writerFor(record);
    Record stored = record;
    // The new row is appended at the end of the cache with the rowid the insert returns, whatever
    // the query's ordering.
    stored.rowid = w.insert();
    m_index.insert(stored.rowid, int(m_rows.size()));
    m_rows.push_back(std::move(stored));
    return m_rows.back().rowid;
}

void Query::storeUpdate(const Record &before, const Record &after)
{
    RowWriter w = writerFor(after);
    // A false result means no row with that rowid exists any more, which is reported as NotFound.
    if (!w.update(before.rowid))
        throw EngineError(QStringLiteral("Il record è stato cancellato da un altro utente."),
                          EngineError::Kind::NotFound);
    const int i = indexOfRowid(before.rowid);
    if (i >= 0) {
        Record r = after;
        r.rowid = before.rowid;
        // Keep what the write rules stored.
        for (int c = 0; c < dataFieldCount(); ++c)
            r.values[size_t(c)] = field(c).normalized(r.values[size_t(c)]);
        m_rows[size_t(i)] = std::move(r);
    }
}

void Query::storeDelete(const Record &record)
{
    RowWriter w(m_db, m_db.table(m_updateTable), {});
    w.remove(record.rowid);
    const int i = indexOfRowid(record.rowid);
    if (i >= 0) {
        // Erasing shifts every later position down by one, so the whole rowid map is rebuilt.
        m_rows.erase(m_rows.begin() + i);
        m_index.clear();
        for (int j = 0; j < int(m_rows.size()); ++j)
            m_index.insert(m_rows[size_t(j)].rowid, j);
    }
}

} // namespace engine
