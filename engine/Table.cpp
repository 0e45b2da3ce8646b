/*
 * Presents one stored table as a Dataset that reads rows page by page in key order. buildKey turns
 * the chosen index or field list into ORDER BY columns with rowid as the last tie-breaker.
 * baseWhere joins the range and the free condition. fetchPage, countBefore and findNearest
 * continue after a known row by splitting the order into segments on its key and rowid. Writes go
 * through RowWriters cached per field set, and updates write only the fields that changed. A
 * detail table follows its master through setMasterSource; while the master is being inserted or
 * edited, its rows are held in memory and written in one transaction with the master's row.
 */
#include "engine/Table.h"

#include "engine/Database.h"
#include "engine/RowWriter.h"
#include "engine/Statement.h"
#include "engine/TableStore.h"
#include "engine/WriteRules.h"

#include <QSet>

#include <sqlite3.h>

namespace engine {

namespace {

QString joinAnd(const QStringList &parts)
{
    // Each non-empty part is wrapped in parentheses so an OR inside one part cannot leak. E.g.
    // {"a=1", "", "b=2 OR c=3"} gives "(a=1) AND (b=2 OR c=3)". If every part is empty the result
    // is empty, and callers then leave out WHERE.
    QStringList nonEmpty;
    for (const QString &p : parts)
        if (!p.isEmpty())
            nonEmpty << QLatin1Char('(') + p + QLatin1Char(')');
    return nonEmpty.join(QStringLiteral(" AND "));
}

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Whether a string holds exactly this UTF-8 text, when both are plain ASCII
// (anything else counts as different, and is converted afresh).
bool sameAsciiText(const QString &s, const char *text, int size)
{
    // A null string never matches, so the first row of a page always converts. The lengths are in
    // UTF-16 units against bytes, so equal sizes only mean equal text for ASCII.
    if (s.isNull() || s.size() != size)
        return false;
    const QChar *p = s.constData();
    for (int i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // A byte of 0x80 or above fails the match even when the text is the same; non-ASCII text
        // is always converted anew.
        if (b >= 0x80 || p[i].unicode() != b)
            return false;
    }
    return true;
}

} // namespace

Table::Table(Database &db, QObject *parent) : Dataset(parent), m_db(db) {}

Table::~Table() = default;

void Table::setTableName(const QString &name)
{
    // Changing the table closes the dataset. The own definition is dropped, so tableDef() looks
    // the name up in the catalogue.
    if (isActive())
        close();
    m_tableName = name;
    m_ownDef.reset();
    m_def = nullptr;
}

void Table::setTableDef(std::shared_ptr<const TableDef> def)
{
    if (isActive())
        close();
    // The definition is owned here (a table defined at run time); its file name becomes the table
    // name.
    m_ownDef = std::move(def);
    m_def = m_ownDef.get();
    m_tableName = m_def ? m_def->fileName : QString();
}

const TableDef &Table::tableDef() const
{
    // openFields() points m_def at the catalogue entry too, so after opening this avoids a
    // look-up.
    if (m_def)
        return *m_def;
    return m_db.table(m_tableName);
}

void Table::setIndexName(const QString &name)
{
    // The index name and the field list exclude each other: the last one set wins, and an open
    // table is re-sorted at once.
    m_indexName = name;
    m_indexFieldNames.clear();
    if (isActive())
        reorder();
}

void Table::setIndexFieldNames(const QString &fields)
{
    m_indexFieldNames = fields;
    m_indexName.clear();
    if (isActive())
        reorder();
}

void Table::reorder()
{
    checkBrowseMode();
    const Record *cur = currentRecord();
    // The current row is kept by rowid across the new order; 0 means there was none, and the table
    // goes to its first row.
    const qint64 rowid = cur ? cur->rowid : 0;
    buildKey();
    if (rowid)
        positionOn(rowid);
    else
        resetToFirst();
    notifyDataSetChanged();
    emitCurrentChanged();
}

QStringList Table::indexFields() const
{
    QStringList out;
    for (const KeyColumn &k : m_key)
        out << field(k.field).name();
    return out;
}

void Table::buildKey()
{
    // The cached WHERE and ORDER BY text embeds the key, so it is dropped with it. With neither an
    // index nor fields, the key stays empty and rows follow rowid alone.
    m_key.clear();
    m_afterSql.clear();
    m_orderTail[0].clear();
    m_orderTail[1].clear();
    const TableDef &def = tableDef();
    QStringList names;
    bool nocase = false, desc = false;
    if (!m_indexFieldNames.isEmpty()) {
        // A field list is ';'-separated and sorts ascending and case-sensitively. E.g. "CODICE;
        // DATA" gives two key columns.
        for (const QString &f : m_indexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            names << f.trimmed();
    } else if (!m_indexName.isEmpty()) {
        const IndexDef *ix = def.index(m_indexName);
        if (!ix)
            throw EngineError(QStringLiteral("Indice %1 non trovato nella tabella %2.")
                                  .arg(m_indexName, def.fileName),
                              EngineError::Kind::NotFound);
        // Rows are ordered by stored fields only, so an expression index cannot serve as the
        // order.
        if (!ix->expression.isEmpty())
            throw EngineError(QStringLiteral("L'indice %1 della tabella %2 non può ordinare le righe.")
                                  .arg(m_indexName, def.fileName));
        names = ix->fields;
        // An index's case-insensitivity and direction apply to every one of its fields.
        nocase = ix->caseInsensitive;
        desc = ix->descending;
    }
    for (const QString &n : names) {
        Field *f = findField(n);
        // Calculated fields are not stored, so they cannot appear in SQL.
        if (!f || f->isCalculated())
            throw EngineError(QStringLiteral("Campo %1 non trovato nella tabella %2.").arg(n, def.fileName),
                              EngineError::Kind::NotFound);
        KeyColumn k;
        k.field = f->index();
        k.expr = Database::quoteId(f->name()) + (nocase ? QStringLiteral(" COLLATE NOCASE") : QString());
        k.descending = desc;
        m_key.push_back(k);
    }
}

void Table::openStore()
{
    // The look at the stored columns and the first row read after it share one read.
    m_openRead.emplace(m_db);
    // If opening fails the read is ended at once, so no transaction is left open.
    try {
        openFields();
    } catch (...) {
        m_openRead.reset();
        throw;
    }
}

void Table::openFields()
{
    const TableDef &def = tableDef();
    m_def = &def;
    m_writers.clear();
    m_allFields.clear();
    // A table defined at run time (not in the catalogue) has the columns of its definition.
    QSet<QString> stored;
    // Stored column names are compared upper-case. Catalogue fields without a stored column are
    // skipped, so the data fields are exactly those that exist.
    if (!m_ownDef)
        stored = m_db.storedColumnNames(Database::schemaOf(def), def.sqlName);
    // An empty set for a catalogue table means the table itself is missing.
    if (stored.isEmpty() && !m_ownDef)
        throw EngineError(QStringLiteral("Tabella %1 non trovata.").arg(def.fileName),
                          EngineError::Kind::NotFound);
    // rowid is column 0, so data field c reads from column c + 1.
    QStringList cols{QStringLiteral("rowid")};
    for (const FieldDef &f : def.fields) {
        if (!m_ownDef && !stored.contains(f.name.toUpper()))
            continue;
        addDataField(f);
        cols << Database::quoteId(f.name);
    }
    m_selectList = cols.join(QLatin1Char(','));
    m_from = m_db.qualifiedName(def);
    // The SELECT head and field pointers belong to the old field set; select() rebuilds them.
    m_selectHead.clear();
    m_selectDefs.clear();
    buildKey();
    // A master that is already open sets this table's range while it opens.
    if (m_master && m_master->dataset() && m_master->dataset()->isActive())
        masterChanged();
}

void Table::closeStore()
{
    // Leaving the hold also takes the table off the master's list of holders, so the master stops
    // writing its rows.
    if (m_holding) {
        m_holding = false;
        m_holdingEdit = false;
        m_held.clear();
        m_heldStored.clear();
        if (Table *t = masterTable())
            t->m_holders.removeAll(this);
    }
    m_writers.clear();
    m_allFields.clear();
    m_openRead.reset();
    m_selectList.clear();
    m_selectHead.clear();
    m_selectDefs.clear();
}

Table::Where Table::baseWhere() const
{
    Where w;
    w.sql = joinAnd({m_range.sql, m_condition.sql});
    // The parameters follow the same order as the placeholders: range first, then condition.
    w.params = m_range.params + m_condition.params;
    return w;
}

QString Table::orderBy(bool forward) const
{
    QStringList parts;
    for (const KeyColumn &k : m_key)
        parts << k.expr + ((k.descending == forward) ? QStringLiteral(" DESC") : QString());
    parts << (forward ? QStringLiteral("rowid") : QStringLiteral("rowid DESC"));
    return parts.join(QLatin1Char(','));
}

std::vector<Record> Table::select(const Where &where, bool forward, int limit, int offset)
{
    std::vector<Record> rows;
    // A limit of zero or less asks for nothing, and the query is not run.
    if (limit <= 0)
        return rows;
    // One ORDER BY tail is cached per direction. buildKey() clears both when the key changes.
    QString &tail = m_orderTail[forward ? 0 : 1];
    if (tail.isEmpty())
        tail = QStringLiteral(" ORDER BY ") + orderBy(forward) + QStringLiteral(" LIMIT ? OFFSET ?");
    if (m_selectHead.isEmpty())
        m_selectHead = QStringLiteral("SELECT %1 FROM %2").arg(m_selectList, m_from);
    static const QString whereWord = QStringLiteral(" WHERE ");
    QString sql;
    sql.reserve(m_selectHead.size() + whereWord.size() + where.sql.size() + tail.size());
    sql += m_selectHead;
    if (!where.sql.isEmpty()) {
        sql += whereWord;
        sql += where.sql;
    }
    sql += tail;
    // The cached statement is reused for the same text, so the query is prepared once per distinct
    // WHERE.
    Statement &st = m_db.cached(sql);
    int i = 1;
    for (const QVariant &p : where.params)
        st.bind(i++, p);
    // LIMIT and OFFSET bind after the WHERE parameters, matching their placeholders' order in the
    // text.
    st.bindInt(i++, limit);
    st.bindInt(i, offset);
    const int n = dataFieldCount();
    rows.reserve(size_t(limit));
    const size_t width = size_t(fieldCount());
    // Text fields keep the previous row's string when the stored text is the
    // same (a price list, a unit, a currency repeat down a page): no new copy.
    std::vector<QString> previous(static_cast<size_t>(n));
    // The field definitions are gathered once per open; closeStore() and openFields() clear them.
    if (m_selectDefs.size() != size_t(n)) {
        m_selectDefs.resize(size_t(n));
        for (int c = 0; c < n; ++c)
            m_selectDefs[size_t(c)] = &field(c).def();
    }
    const std::vector<const FieldDef *> &defs = m_selectDefs;
    sqlite3_stmt *h = st.handle();
    // Every row of the page carries the stamp of the read that produced it.
    const qint64 stamp = m_db.transactionStamp();
    while (st.next()) {
        Record &r = rows.emplace_back();
        r.rowid = st.intValue(0);
        r.readStamp = stamp;
        r.values.reserve(width);
        for (int c = 0; c < n; ++c) {
            const FieldDef &def = *defs[size_t(c)];
            // Only Char and Memo cells stored as text take the shortcut; any other cell is
            // converted by its field type.
            if ((def.type == FieldType::Char || def.type == FieldType::Memo)
                && sqlite3_column_type(h, c + 1) == SQLITE_TEXT) {
                const char *text = reinterpret_cast<const char *>(sqlite3_column_text(h, c + 1));
                const int size = sqlite3_column_bytes(h, c + 1);
                QString &last = previous[size_t(c)];
                if (!sameAsciiText(last, text, size))
                    last = QString::fromUtf8(text, size);
                r.values.emplace_back(last);
            } else {
                r.values.push_back(WriteRules::fromColumn(def, st, c + 1));
            }
        }
        // Slots past the data fields (fieldCount() against dataFieldCount()) are filled with null
        // values.
        r.values.resize(width);
    }
    // The reset frees the cached statement for its next use.
    st.reset();
    return rows;
}

int Table::count(const Where &where)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + m_from;
    if (!where.sql.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql;
    Statement &st = m_db.cached(sql);
    int i = 1;
    for (const QVariant &p : where.params)
        st.bind(i++, p);
    // A COUNT always yields one row; the 0 only covers a step that yields none.
    const int n = st.next() ? int(st.intValue(0)) : 0;
    st.reset();
    return n;
}

std::vector<QVariant> Table::keyOf(const Record &record) const
{
    std::vector<QVariant> key;
    for (const KeyColumn &k : m_key)
        key.push_back(WriteRules::toStorage(field(k.field).def(), record.values[size_t(k.field)]));
    return key;
}

std::vector<QVariant> Table::storedKey(const QVariantList &values) const
{
    std::vector<QVariant> key;
    // A shorter list gives a partial key, and values beyond the key are ignored. E.g. a
    // three-field key with values {X} gives one element.
    for (size_t i = 0; i < m_key.size() && int(i) < values.size(); ++i)
        key.push_back(WriteRules::toStorage(field(m_key[i].field).def(), values[int(i)]));
    return key;
}

QList<Table::Where> Table::segments(const std::vector<QVariant> &key, qint64 rowid, bool forward,
                                    bool inclusive) const
{
    QList<Where> out;
    const int n = int(key.size());
    // A full key adds rowid as the last tie-breaker; a partial key (from findNearest) has no
    // identity to continue from.
    const bool withRowid = n == int(m_key.size());
    // On an ascending last field with a value, the rows of the same key beyond
    // this one and those beyond its value are one stretch of the index: one
    // row-value condition on the field and the identity gives both.
    const bool mergeLast = withRowid && n > 0 && !m_key[size_t(n - 1)].descending
                           && !isNullValue(key[size_t(n - 1)]);
    // Splits "after this row" into stretches, each a prefix of equal fields and then one
    // comparison. E.g. forward on ascending (k1,k2) with values (a,b) and rowid r, without
    // merging: "k1 IS a AND k2 IS b AND rowid > r", then "k1 IS a AND k2 > b", then "k1 > a". Read
    // in that order, they follow the full order.
    for (int j = withRowid && !mergeLast ? n : n - 1; j >= 0; --j) {
        Where eq;
        QStringList eqParts;
        for (int i = 0; i < j; ++i) {
            eqParts << m_key[size_t(i)].expr + QStringLiteral(" IS ?");
            eq.params << key[size_t(i)];
        }
        // The merged form of the first two stretches, e.g. "k1 IS a AND (k2,rowid) > (b,r)".
        if (mergeLast && j == n - 1) {
            Where w = eq;
            const char *op = forward ? (inclusive ? ">=" : ">") : (inclusive ? "<=" : "<");
            w.sql = joinAnd({eqParts.join(QStringLiteral(" AND ")),
                             QStringLiteral("(%1,rowid) %2 (?,?)").arg(m_key[size_t(j)].expr, QLatin1String(op))});
            w.params << key[size_t(j)] << rowid;
            out << w;
            if (!forward) {
                // Backward, the NULLs of the field come after its values.
                Where nulls = eq;
                nulls.sql = joinAnd({eqParts.join(QStringLiteral(" AND ")),
                                     m_key[size_t(j)].expr + QStringLiteral(" IS NULL")});
                out << nulls;
            }
            continue;
        }
        if (j == n) {
            // Same key: the rows after (or before) this one by identity.
            Where w = eq;
            w.sql = joinAnd({eqParts.join(QStringLiteral(" AND ")),
                             QStringLiteral("rowid %1 ?").arg(forward ? (inclusive ? ">=" : ">")
                                                                      : (inclusive ? "<=" : "<"))});
            w.params << rowid;
            out << w;
            continue;
        }
        const KeyColumn &k = m_key[size_t(j)];
        const QVariant &v = key[size_t(j)];
        // Whether the rows after this one, in the reading direction, hold larger SQL values in
        // this column.
        const bool ascendingAfter = forward != k.descending;
        QList<QPair<QString, bool>> conds; // condition, binds the value
        if (ascendingAfter) {
            // NULL sorts lowest, so after a NULL every non-NULL value follows.
            if (isNullValue(v))
                conds << qMakePair(k.expr + QStringLiteral(" IS NOT NULL"), false);
            else
                conds << qMakePair(k.expr + QStringLiteral(" > ?"), true);
        } else if (!isNullValue(v)) {
            conds << qMakePair(k.expr + QStringLiteral(" < ?"), true);
            conds << qMakePair(k.expr + QStringLiteral(" IS NULL"), false);
        }
        for (const auto &[cond, binds] : conds) {
            Where w = eq;
            w.sql = joinAnd({eqParts.join(QStringLiteral(" AND ")), cond});
            if (binds)
                w.params << v;
            out << w;
        }
    }
    return out;
}

std::vector<Record> Table::fetchPage(const Record *from, bool forward, int limit)
{
    // The read that opening started ends with the first page, whatever happens.
    const struct EndOpenRead {
        std::optional<ReadTransaction> &read;
        ~EndOpenRead() { read.reset(); }
    } endOpenRead{m_openRead};
    // Held rows keep the order they were typed in. A starting row that is no longer held gives an
    // empty page.
    if (m_holding) {
        std::vector<Record> rows;
        int i = forward ? 0 : int(m_held.size()) - 1;
        if (from) {
            const int at = heldIndex(from->rowid);
            if (at < 0)
                return rows;
            i = forward ? at + 1 : at - 1;
        }
        for (; i >= 0 && i < int(m_held.size()) && int(rows.size()) < limit; i += forward ? 1 : -1)
            rows.push_back(heldView(m_held[size_t(i)]));
        return rows;
    }
    // With no starting row, the page is simply the start of the order.
    const Where base = baseWhere();
    if (!from)
        return select(base, forward, limit);
    const std::vector<QVariant> key = keyOf(*from);
    // Forward on an ascending key without NULLs: the rows after are exactly
    // those whose key and identity compare above, as one row-value condition
    // the index serves (a NULL sorts first, so no row with one comes after).
    bool plain = forward && !m_key.empty();
    // One descending field or NULL value anywhere in the key rules out the single row-value
    // condition.
    for (size_t i = 0; plain && i < m_key.size(); ++i)
        plain = !m_key[i].descending && !isNullValue(key[i]);
    if (plain) {
        // The condition's text depends only on the key, so it is built once per key; buildKey()
        // clears it.
        if (m_afterSql.isEmpty()) {
            QStringList cols, marks;
            for (const KeyColumn &k : m_key) {
                cols << k.expr;
                marks << QStringLiteral("?");
            }
            m_afterSql = QStringLiteral("(%1,rowid) > (%2,?)")
                             .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        }
        Where w;
        w.sql = joinAnd({base.sql, m_afterSql});
        w.params = base.params;
        for (const QVariant &v : key)
            w.params << v;
        w.params << from->rowid;
        return select(w, true, limit);
    }
    // The stretches of the order, read as one snapshot under one lock.
    ReadTransaction read(m_db);
    // The stretches are read in order, each with what is left of the limit, and reading stops once
    // the page is full.
    std::vector<Record> rows;
    for (const Where &seg : segments(key, from->rowid, forward, false)) {
        Where w;
        w.sql = joinAnd({base.sql, seg.sql});
        w.params = base.params + seg.params;
        std::vector<Record> part = select(w, forward, limit - int(rows.size()));
        for (Record &r : part)
            rows.push_back(std::move(r));
        if (int(rows.size()) >= limit)
            break;
    }
    return rows;
}

std::vector<Record> Table::fetchAt(int offset, int limit)
{
    if (m_holding) {
        std::vector<Record> rows;
        // A negative offset starts at the first held row.
        for (int i = std::max(offset, 0); i < int(m_held.size()) && int(rows.size()) < limit; ++i)
            rows.push_back(heldView(m_held[size_t(i)]));
        return rows;
    }
    return select(baseWhere(), true, limit, offset);
}

int Table::countRows()
{
    // Held rows are counted in memory; otherwise the count covers only rows inside the range and
    // condition.
    if (m_holding)
        return int(m_held.size());
    return count(baseWhere());
}

int Table::countBefore(const Record &record)
{
    if (m_holding) {
        const int at = heldIndex(record.rowid);
        // A row that is not held counts as after all held rows.
        return at < 0 ? int(m_held.size()) : at;
    }
    const Where base = baseWhere();
    ReadTransaction read(m_db); // the parts counted as one snapshot
    int n = 0;
    // The rows before a row are the stretches after it read backward, counted one by one in the
    // same snapshot.
    for (const Where &seg : segments(keyOf(record), record.rowid, false, false)) {
        Where w;
        w.sql = joinAnd({base.sql, seg.sql});
        w.params = base.params + seg.params;
        n += count(w);
    }
    return n;
}

std::optional<Record> Table::fetchRow(qint64 rowid)
{
    if (m_holding) {
        const int at = heldIndex(rowid);
        if (at < 0)
            return std::nullopt;
        return heldView(m_held[size_t(at)]);
    }
    Where w = baseWhere();
    // The range and condition still apply, so a row that has moved outside them reads as absent.
    w.sql = joinAnd({w.sql, QStringLiteral("rowid = ?")});
    w.params << rowid;
    std::vector<Record> rows = select(w, true, 1);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

RowWriter &Table::writerFor(const QList<int> &fields)
{
    // A writer (and its statements' text) is made once per set of fields
    // while the table is open: a loop of posts changes the same fields.
    std::unique_ptr<RowWriter> &w = m_writers[fields];
    // The writer's set(k) refers to the k-th field of this list, not to the field's index in the
    // table.
    if (!w) {
        QStringList names;
        for (int i : fields)
            names << field(i).name();
        w = std::make_unique<RowWriter>(m_db, *m_def, names);
    }
    return *w;
}

qint64 Table::storeInsert(const Record &record)
{
    if (m_holding) {
        // While the master's new record is pending, the row is only held. It gets a local identity
        // above every earlier one, and its stamp of -1 marks it as never read from the store.
        if (holdingStillValid()) {
            Record row = record;
            row.rowid = ++m_lastHeldId;
            row.readStamp = -1;
            m_held.push_back(std::move(row));
            if (m_holdingEdit)
                masterTable()->markModified();
            return m_lastHeldId;
        }
        stopHolding(); // the master's new record is gone: the row goes by its own key
    }
    // A detail row cannot be stored without its master's key.
    requireMasterKey(record);
    // The rows held for this new record: the row typed last joins them,
    // and all are written with the record or none.
    QList<Table *> holders;
    // Detail tables holding rows for this insert. Their pending edits are posted first, so a row
    // still being typed is written too.
    for (const QPointer<Table> &d : std::as_const(m_holders))
        if (d && d->m_holding && d->m_holdingFor == insertSerial() && d->isActive())
            holders << d.data();
    for (Table *d : std::as_const(holders))
        if (d->isEditing())
            d->checkBrowseMode();
    bool anyHeld = false;
    for (Table *d : std::as_const(holders))
        anyHeld = anyHeld || !d->m_held.empty();
    // With nothing held, the insert stands alone and needs no transaction.
    if (!anyHeld)
        return insertRow(record);
    Transaction tx(m_db);
    const qint64 rowid = insertRow(record);
    // Held rows are written under the master's key as read back from the store, inside the same
    // transaction.
    for (Table *d : std::as_const(holders))
        d->writeHeldRows(*this, rowid);
    tx.commit();
    // Held rows are dropped only after the commit, so they stay held if any write throws.
    for (Table *d : std::as_const(holders))
        d->m_held.clear();
    return rowid;
}

qint64 Table::insertRow(const Record &record)
{
    // The full field list is rebuilt only when its size no longer matches the data fields.
    if (m_allFields.size() != dataFieldCount()) {
        m_allFields.clear();
        for (int i = 0; i < dataFieldCount(); ++i)
            m_allFields << i;
    }
    RowWriter &w = writerFor(m_allFields);
    for (int i = 0; i < dataFieldCount(); ++i) {
        QVariant v = record.values[size_t(i)];
        // An empty auto-increment field gets the column's maximum plus one. E.g. an empty table
        // gives COALESCE(NULL,0)+1 = 1, and a maximum of 41 gives 42.
        if (field(i).type() == FieldType::AutoInc && isNullValue(v))
            v = m_db.scalar(QStringLiteral("SELECT COALESCE(MAX(%1),0)+1 FROM %2").arg(Database::quoteId(field(i).name()), m_from));
        w.set(i, v);
    }
    // Returns the new row's rowid, which becomes the record's identity.
    return w.insert();
}

namespace {

// Whether an edit changed a value: what storeUpdate() writes.
bool valueChanged(const QVariant &a, const QVariant &b)
{
    // A null and a non-null value count as changed; two nulls count as equal, whatever their
    // types.
    return a.isNull() != b.isNull() || (!a.isNull() && a != b);
}

} // namespace

void Table::storeUpdate(const Record &before, const Record &after)
{
    if (m_holding) {
        // A held row is replaced in memory by its local identity. One that has gone raises the
        // same error as a row deleted in the store.
        const int at = heldIndex(before.rowid);
        if (at < 0)
            throw EngineError(QStringLiteral("Il record è stato cancellato da un altro utente."),
                              EngineError::Kind::NotFound);
        Record row = after;
        row.rowid = before.rowid;
        row.readStamp = -1;
        m_held[size_t(at)] = std::move(row);
        if (m_holdingEdit && holdingStillValid())
            masterTable()->markModified();
        return;
    }
    // The rows held for this edit are written with it, or none of them.
    QList<Table *> holders;
    // Only detail tables holding for this very edit (same edit serial) are written with it.
    for (const QPointer<Table> &d : std::as_const(m_holders))
        if (d && d->m_holding && d->m_holdingEdit && d->m_holdingFor == editSerial() && d->isActive())
            holders << d.data();
    for (Table *d : std::as_const(holders))
        if (d->isEditing())
            d->checkBrowseMode();
    // Without holders, the update needs no transaction of its own.
    if (holders.isEmpty()) {
        updateRow(before, after);
        return;
    }
    Transaction tx(m_db);
    updateRow(before, after);
    for (Table *d : std::as_const(holders))
        d->writeHeldEdits(*this, before.rowid);
    tx.commit();
}

void Table::updateRow(const Record &before, const Record &after)
{
    // Only the fields this edit changed are written, so two workstations that
    // change different fields of one row do not undo each other's work.
    QList<int> changed;
    // The changed fields are found by comparing the record before and after the edit.
    for (int i = 0; i < dataFieldCount(); ++i)
        if (valueChanged(before.values[size_t(i)], after.values[size_t(i)]))
            changed << i;
    // A row is not taken away from its master's record by emptying its key.
    for (size_t i = 0; m_master && i < m_key.size() && i < size_t(m_masterFields.size()); ++i)
        if (changed.contains(m_key[i].field)) {
            // Changing a field that links to the master checks that the new key is not empty.
            requireMasterKey(after);
            break;
        }
    if (changed.isEmpty()) {
        // With nothing to write, the row is still checked, so an edit of a deleted row does not
        // pass silently.
        if (!fetchRow(before.rowid))
            throw EngineError(QStringLiteral("Il record è stato cancellato da un altro utente."),
                              EngineError::Kind::NotFound);
        return;
    }
    RowWriter &w = writerFor(changed);
    for (int k = 0; k < changed.size(); ++k)
        w.set(k, after.values[size_t(changed[k])]);
    // A false result means no row had this rowid any more.
    if (!w.update(before.rowid))
        throw EngineError(QStringLiteral("Il record è stato cancellato da un altro utente."),
                          EngineError::Kind::NotFound);
}

std::optional<Record> Table::storedUpdate(const Record &before, const Record &after, qint64 stampBefore)
{
    // Known when the update was the one change since `before` was current:
    // the row is `before` with the changed fields as they read back.
    if (!m_db.oneChangeSince(stampBefore))
        return std::nullopt;
    // Each changed value goes to storage form and back, giving what a fresh read of the row would
    // return.
    Record row = before;
    for (int i = 0; i < dataFieldCount(); ++i) {
        const QVariant &value = after.values[size_t(i)];
        if (valueChanged(before.values[size_t(i)], value)) {
            const FieldDef &def = field(i).def();
            row.values[size_t(i)] = WriteRules::fromStorage(def, WriteRules::toStorage(def, value));
        }
    }
    row.readStamp = storeStamp();
    return row;
}

void Table::storeDelete(const Record &record)
{
    if (m_holding) {
        // A held row that is missing is ignored.
        const int at = heldIndex(record.rowid);
        if (at >= 0)
            m_held.erase(m_held.begin() + at);
        if (m_holdingEdit && holdingStillValid())
            masterTable()->markModified();
        return;
    }
    // The field list spares the writer a look-up of the stored columns, which a
    // table defined at run time does not have in the catalogue.
    if (m_allFields.size() != dataFieldCount()) {
        // The full field list is rebuilt only when its size no longer matches the data fields.
        m_allFields.clear();
        for (int i = 0; i < dataFieldCount(); ++i)
            m_allFields << i;
    }
    writerFor(m_allFields).remove(record.rowid);
}

bool Table::findKey(const QVariantList &key)
{
    // Seeking needs an open table in browse state with a key.
    requireBrowseForSeek();
    const std::vector<QVariant> k = storedKey(key);
    if (k.empty())
        return false;
    if (m_holding) {
        for (const Record &held : m_held) {
            const Record row = heldView(held);
            bool same = true;
            for (size_t i = 0; same && i < k.size(); ++i) {
                const QVariant &v = row.values[size_t(m_key[i].field)];
                // Held rows are compared through heldView, so their key fields show the master's
                // current key; a NULL only matches a NULL.
                same = isNullValue(v) == isNullValue(k[i]) && (isNullValue(v) || v == k[i]);
            }
            if (same) {
                doScroll([this, &row] { positionOnRow(row); });
                return true;
            }
        }
        return false;
    }
    Where w = baseWhere();
    QStringList parts{w.sql};
    for (size_t i = 0; i < k.size(); ++i) {
        // "IS ?" also matches NULL values. Reading forward with limit 1 lands on the first match
        // in key order.
        parts << m_key[i].expr + QStringLiteral(" IS ?");
        w.params << k[i];
    }
    w.sql = joinAnd(parts);
    std::vector<Record> rows = select(w, true, 1);
    if (rows.empty())
        return false;
    doScroll([this, &rows] { positionOnRow(std::move(rows.front())); });
    return true;
}

void Table::findNearest(const QVariantList &key)
{
    requireBrowseForSeek();
    if (m_holding) {
        // The held rows keep the order they were typed in.
        first();
        // Held rows have no key order, so a seek goes to the first one.
        return;
    }
    std::vector<QVariant> k = storedKey(key);
    const Where base = baseWhere();
    std::vector<Record> rows;
    bool ascending = true;
    // The single row-value condition holds only when every key field ascends.
    for (const KeyColumn &c : m_key)
        ascending = ascending && !c.descending;
    bool plain = ascending && !k.empty();
    if (plain) {
        // NULL sorts first: a trailing NULL in the key is no bound at all.
        while (!k.empty() && isNullValue(k.back()))
            k.pop_back();
        // A NULL left after trimming the tail (e.g. the key (NULL, 5)) cannot be bounded this way.
        for (const QVariant &v : k)
            plain = plain && !isNullValue(v);
    }
    if (plain) {
        // Not below the key, as one row-value condition the index serves
        // (no row with a NULL among the compared fields is at or after it).
        Where w = base;
        // With an empty key after trimming, the landing page is the start of the order. One field
        // uses a plain comparison instead of a one-element row value.
        if (!k.empty()) {
            QStringList cols, marks;
            for (size_t i = 0; i < k.size(); ++i) {
                cols << m_key[i].expr;
                marks << QStringLiteral("?");
                w.params << k[i];
            }
            w.sql = joinAnd({base.sql, k.size() == 1 ? cols.first() + QStringLiteral(" >= ?")
                                                     : QStringLiteral("(%1) >= (%2)")
                                                           .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))});
        }
        // The landing row and the screenful after it, in one read.
        rows = select(w, true, LandingPageSize);
    } else if (!k.empty()) {
        ReadTransaction read(m_db);
        // At or after the key: the rows with the same leading fields first.
        Where eq = base;
        // A match on every given field is tried first.
        QStringList parts{base.sql};
        for (size_t i = 0; i < k.size(); ++i) {
            parts << m_key[i].expr + QStringLiteral(" IS ?");
            eq.params << k[i];
        }
        eq.sql = joinAnd(parts);
        rows = select(eq, true, 1);
        if (rows.empty()) {
            // Then the stretches after the key. Rowid 0 is below every stored rowid, so with a
            // full key the identity test excludes no row of that key.
            for (const Where &seg : segments(k, 0, true, false)) {
                Where w;
                w.sql = joinAnd({base.sql, seg.sql});
                w.params = base.params + seg.params;
                rows = select(w, true, 1);
                if (!rows.empty())
                    break;
            }
        }
    }
    // When no row is at or after the key, the table goes to its last row.
    if (!rows.empty())
        doScroll([this, &rows] { positionOnRows(std::move(rows)); });
    else
        last();
}

void Table::requireBrowseForSeek()
{
    if (!isActive())
        throw EngineError(QStringLiteral("Operazione non ammessa su un archivio chiuso (%1).").arg(objectName()));
    checkBrowseMode();
    // Without a key there is no order to seek in.
    if (m_key.empty())
        throw EngineError(QStringLiteral("Nessun indice selezionato per %1.").arg(objectName()));
}

void Table::setRange(const QVariantList &start, const QVariantList &end)
{
    m_range = Where();
    if (!m_key.empty()) {
        const std::vector<QVariant> s = storedKey(start), e = storedKey(end);
        QStringList parts;
        // Only as many fields as both bounds give take part.
        const size_t n = std::min(s.size(), e.size());
        size_t i = 0;
        // Leading fields with the same bound become equalities. E.g. start (A,1) and end (A,9)
        // give "k1 IS ?", then "(k2) >= (?)" and "(k2) <= (?)", with parameters A, 1, 9.
        for (; i < n; ++i) {
            if (s[i] != e[i] || isNullValue(s[i]) != isNullValue(e[i]))
                break;
            parts << m_key[i].expr + QStringLiteral(" IS ?");
            m_range.params << s[i];
        }
        // The remaining fields bound the rows as row values, compared ascending whatever the index
        // direction.
        if (i < n) {
            QStringList cols, marks;
            for (size_t j = i; j < n; ++j) {
                cols << m_key[j].expr;
                marks << QStringLiteral("?");
            }
            parts << QStringLiteral("(%1) >= (%2)").arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            for (size_t j = i; j < n; ++j)
                m_range.params << s[j];
            parts << QStringLiteral("(%1) <= (%2)").arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            for (size_t j = i; j < n; ++j)
                m_range.params << e[j];
        }
        m_range.sql = joinAnd(parts);
    }
    // With no key, the range is simply cleared. An open table reloads from its first row in either
    // case.
    if (isActive())
        reopenRows();
}

void Table::cancelRange()
{
    m_range = Where();
    if (isActive())
        reopenRows();
}

void Table::setCondition(const QString &sqliteCondition, const QVariantList &params)
{
    // SQLite condition text with positional parameters; they bind after the range's parameters.
    m_condition.sql = sqliteCondition;
    m_condition.params = params;
    if (isActive())
        reopenRows();
}

void Table::reopenRows()
{
    // Any pending edit is posted before the rows change under it.
    checkBrowseMode();
    resetToFirst();
    notifyDataSetChanged();
    emitCurrentChanged();
    if (afterScroll)
        afterScroll(*this);
}

void Table::setMasterSource(DataSource *master, const QString &masterFields)
{
    if (m_holding)
        stopHolding();
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterFields.clear();
    for (const QString &f : masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        m_masterFields << f.trimmed();
    if (!m_master)
        return;
    connect(m_master, &DataSource::currentChanged, this, &Table::masterChanged);
    connect(m_master, &DataSource::dataSetChanged, this, &Table::masterChanged);
    // A field change refreshes the detail only when it is one of the linking fields, or when f is
    // negative (the whole record).
    connect(m_master, &DataSource::recordChanged, this, [this](int f) {
        Dataset *ds = m_master ? m_master->dataset() : nullptr;
        if (!ds || f < 0 || m_masterFields.contains(ds->field(f).name(), Qt::CaseInsensitive))
            masterChanged();
    });
    if (isActive())
        masterChanged();
}

void Table::masterChanged()
{
    // Also called while opening, before the dataset counts as active.
    if (!m_master || m_selectList.isEmpty())
        return;
    // masterTable() is null when the master's dataset is not a Table, so only a Table master holds
    // rows.
    Dataset *master = m_master->dataset();
    // A new master record: rows are held under its insert serial. A later insert starts a fresh
    // hold.
    if (Table *t = masterTable(); t && t->isActive() && t->state() == State::Insert) {
        // A new record: its rows are held until it is stored, whatever is
        // typed in its key meanwhile.
        if (!m_holding || m_holdingEdit || m_holdingFor != t->insertSerial())
            startHolding(*t);
        return;
    }
    // With holding in edit on, a master in edit holds the rows under its edit serial.
    if (Table *t = masterTable(); m_holdInEdit && isActive() && t && t->isActive() && t->state() == State::Edit) {
        // A record in edit: its rows wait for it the same way.
        if (!m_holding || !m_holdingEdit || m_holdingFor != t->editSerial())
            startHoldingEdit(*t);
        return;
    }
    if (m_holding)
        stopHolding();
    QVariantList key;
    if (master && master->isActive()) {
        for (const QString &f : m_masterFields)
            key << master->fieldByName(f).value();
    }
    if (!master || !master->isActive() || (master->isEmpty() && master->state() != State::Insert)) {
        // No master row: no detail rows.
        m_range.sql = QStringLiteral("0");
        // The condition "0" is always false, so the detail shows no rows.
        m_range.params.clear();
        if (isActive())
            reopenRows();
        return;
    }
    // The master's key bounds the detail from both sides; a master key shorter than the index
    // filters on its leading fields.
    setRange(key, key);
}

std::vector<std::pair<int, QVariant>> Table::newRecordValues() const
{
    std::vector<std::pair<int, QVariant>> values;
    Dataset *master = m_master ? m_master->dataset() : nullptr;
    // Returns nothing when there is no master row to take the values from.
    if (!master || !master->isActive() || (master->isEmpty() && master->state() != State::Insert))
        return values;
    // The linked fields pair off in order: the master's fields, this table's index.
    for (size_t i = 0; i < m_key.size() && i < size_t(m_masterFields.size()); ++i)
        values.emplace_back(m_key[i].field, master->fieldByName(m_masterFields[int(i)]).value());
    // Returns pairs of field index and value for a new detail row, one per linking field.
    return values;
}

Table *Table::masterTable() const
{
    return m_master ? qobject_cast<Table *>(m_master->dataset()) : nullptr;
}

// The serial must match, so a later insert or edit of the master does not take over rows held for
// an earlier one.
bool Table::holdingStillValid() const
{
    const Table *t = masterTable();
    if (!t || !t->isActive())
        return false;
    if (m_holdingEdit)
        return t->state() == State::Edit && t->editSerial() == m_holdingFor;
    return t->state() == State::Insert && t->insertSerial() == m_holdingFor;
}

void Table::startHolding(Table &master)
{
    if (m_holding)
        stopHolding();
    // A row left pending belongs to the record shown before: it goes with its key.
    if (isActive())
        checkBrowseMode();
    // A new hold starts empty, and the detail shows no rows until some are typed.
    m_holding = true;
    m_holdingEdit = false;
    m_holdingFor = master.insertSerial();
    m_held.clear();
    m_heldStored.clear();
    // The master writes this table's rows only while it is on the master's list of holders.
    if (!master.m_holders.contains(this))
        master.m_holders.append(this);
    if (isActive())
        reopenRows();
}

void Table::startHoldingEdit(Table &master)
{
    if (m_holding)
        stopHolding();
    checkBrowseMode();
    // The rows shown are those stored under the record as it was before its
    // edit: they are read aside, and the current one stays current.
    const Record *current = currentRecord();
    // The current row's identity is kept to land on it again after the reload.
    const bool hadCurrent = current != nullptr;
    const qint64 currentRowid = hadCurrent ? current->rowid : 0;
    const Where base = baseWhere();
    // Every row under the master's key is read in one page, as large as their count.
    const int n = count(base);
    std::vector<Record> rows = n > 0 ? select(base, true, n) : std::vector<Record>();
    m_heldStored.clear();
    for (Record &row : rows) {
        row.readStamp = -1;
        // Rows read from the store are kept aside to be compared when the edit is written.
        m_heldStored.emplace(row.rowid, row);
        // New held rows take identities above every stored rowid, so the two cannot clash.
        m_lastHeldId = std::max(m_lastHeldId, row.rowid);
    }
    m_held = std::move(rows);
    m_holding = true;
    m_holdingEdit = true;
    m_holdingFor = master.editSerial();
    if (!master.m_holders.contains(this))
        master.m_holders.append(this);
    reopenRows();
    if (hadCurrent && heldIndex(currentRowid) >= 0)
        positionOn(currentRowid);
}

void Table::aboutToChange()
{
    // A row of a record shown in browse state is changed within the
    // record's edit (see setMasterEditedForRows()).
    if (!m_holdInEdit || !m_editMasterForRows || m_holding)
        return;
    // Only a master shown in browse state, with a record, that can be written is put into edit.
    Table *t = masterTable();
    if (t && t->isActive() && t->state() == State::Browse && !t->isEmpty() && !t->isReadOnly())
        t->edit();
}

void Table::stopHolding()
{
    // Rows still held belong to a record that was not stored: they go with it.
    if (isActive() && isEditing())
        cancel();
    // The held rows are dropped without being written.
    m_holding = false;
    m_holdingEdit = false;
    m_held.clear();
    m_heldStored.clear();
    if (Table *t = masterTable())
        t->m_holders.removeAll(this);
}

int Table::heldIndex(qint64 rowid) const
{
    // A linear search over the held rows, in the order they were typed.
    for (size_t i = 0; i < m_held.size(); ++i)
        if (m_held[i].rowid == rowid)
            return int(i);
    return -1;
}

Record Table::heldView(const Record &row) const
{
    // Shown with the key of the master's record as typed so far.
    Record out = row;
    // An empty master field gives a null key value.
    const Dataset *master = m_master ? m_master->dataset() : nullptr;
    if (master && master->isActive())
        for (size_t i = 0; i < m_key.size() && i < size_t(m_masterFields.size()); ++i) {
            const QVariant v = master->fieldByName(m_masterFields[int(i)]).value();
            out.values[size_t(m_key[i].field)] = isNullValue(v) ? QVariant() : field(m_key[i].field).normalized(v);
        }
    return out;
}

QVariantList Table::storedMasterKey(const Table &master, qint64 masterRowid)
{
    QStringList cols;
    for (const QString &f : std::as_const(m_masterFields))
        cols << Database::quoteId(master.fieldByName(f).name());
    // The master's key is read back from its stored row, so held rows get the stored form,
    // including any value set while it was written.
    Statement st = m_db.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(cols.join(QLatin1Char(',')), master.m_from));
    st.bind(1, masterRowid);
    if (!st.next())
        throw EngineError(QStringLiteral("Record principale non trovato."), EngineError::Kind::NotFound);
    QVariantList key;
    for (int i = 0; i < m_masterFields.size(); ++i)
        key << WriteRules::fromStorage(master.fieldByName(m_masterFields[i]).def(), st.value(i));
    return key;
}

void Table::writeHeldEdits(const Table &master, qint64 masterRowid)
{
    const QVariantList key = storedMasterKey(master, masterRowid);
    // Stored rows missing from the held list were deleted during the edit and are removed first.
    QSet<qint64> kept;
    for (const Record &held : m_held)
        kept.insert(held.rowid);
    // m_holding is cleared while writing and set again afterwards, even if a write throws. Code
    // that tests it then sees the table as writing to the store.
    m_holding = false;
    try {
        if (m_allFields.size() != dataFieldCount()) {
            m_allFields.clear();
            for (int i = 0; i < dataFieldCount(); ++i)
                m_allFields << i;
        }
        for (const auto &[rowid, stored] : m_heldStored)
            if (!kept.contains(rowid))
                writerFor(m_allFields).remove(rowid);
        for (const Record &held : m_held) {
            Record row = held;
            for (size_t i = 0; i < m_key.size() && i < size_t(key.size()); ++i)
                row.values[size_t(m_key[i].field)] =
                    isNullValue(key[int(i)]) ? QVariant() : field(m_key[i].field).normalized(key[int(i)]);
            const auto stored = m_heldStored.find(held.rowid);
            // A held row with no stored original is new and is written as a new row.
            if (stored == m_heldStored.end()) {
                writeHeldRecord(std::move(row));
                continue;
            }
            // Stored rows write only their changed fields, so unchanged rows cost no write.
            QList<int> changed;
            for (int i = 0; i < dataFieldCount(); ++i)
                if (valueChanged(stored->second.values[size_t(i)], row.values[size_t(i)]))
                    changed << i;
            if (changed.isEmpty())
                continue;
            RowWriter &w = writerFor(changed);
            for (int k = 0; k < changed.size(); ++k)
                w.set(k, row.values[size_t(changed[k])]);
            if (!w.update(held.rowid))
                throw EngineError(QStringLiteral("Il record è stato cancellato da un altro utente."),
                                  EngineError::Kind::NotFound);
        }
    } catch (...) {
        m_holding = true;
        throw;
    }
    m_holding = true;
}

void Table::writeHeldRows(const Table &master, qint64 masterRowid)
{
    // The master's key as it was stored.
    const QVariantList key = storedMasterKey(master, masterRowid);
    // m_holding is cleared during the writes and restored on both paths.
    m_holding = false;
    try {
        for (const Record &held : m_held) {
            Record row = held;
            // Each held row takes the stored master key before it is written.
            for (size_t i = 0; i < m_key.size() && i < size_t(key.size()); ++i)
                row.values[size_t(m_key[i].field)] =
                    isNullValue(key[int(i)]) ? QVariant() : field(m_key[i].field).normalized(key[int(i)]);
            writeHeldRecord(std::move(row));
        }
    } catch (...) {
        m_holding = true;
        throw;
    }
    m_holding = true;
}

void Table::requireMasterKey(const Record &record) const
{
    if (!m_master)
        return;
    for (size_t i = 0; i < m_key.size() && i < size_t(m_masterFields.size()); ++i) {
        const QVariant &v = record.values[size_t(m_key[i].field)];
        // A linking field that is null, or text that is only blanks (e.g. "  "), counts as
        // missing.
        if (isNullValue(v) || (isTextType(field(m_key[i].field).type()) && v.toString().trimmed().isEmpty()))
            throw EngineError(QStringLiteral("Impossibile registrare la riga: manca il codice della scheda a cui appartiene."),
                              EngineError::Kind::Constraint);
    }
}

void Table::emptyTable()
{
    // Deletes every stored row, whatever the range and condition. It works from the definition
    // alone, so the table need not be open.
    m_db.exec(QStringLiteral("DELETE FROM ") + m_db.qualifiedName(tableDef()));
    if (isActive())
        reopenRows();
}

} // namespace engine
