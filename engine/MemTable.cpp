/*
 * MemTable is a Table whose rows live in a SQLite table in the in-memory schema named by
 * Database::MemoryAlias. Field and index definitions are kept in m_fieldDefs and m_indexDefs while
 * closed. m_changed marks definitions not yet built, and m_def and m_sqlName describe the SQL
 * table currently in use. makeSqlTable and load build a new uniquely named SQL table and drop the
 * old one inside one transaction, then adopt the result, which registers it with the Database
 * under the object's name. Rows come from a CSV stream, another open dataset or a prepared
 * statement, and saveToCsv writes the definitions and rows back in the current index order.
 * Closing deletes the rows unless a load is reopening the table.
 */
#include "engine/MemTable.h"
#include "engine/Query.h"

#include "engine/Database.h"
#include "engine/TableStore.h"
#include "engine/WriteRules.h"

#include <QAtomicInteger>

#include <sqlite3.h>

#include <cstdio>

namespace engine {

namespace {

// The index that sortOn makes.
const QString SortIndexName = QStringLiteral("__SORTON");

// A shared counter gives every SQL table a distinct suffix, so two tables with the same object
// name never collide.
QAtomicInteger<quint64> tableNumber;

QString q(const QString &id)
{
    return Database::quoteId(id);
}

QString memSchema()
{
    return QString::fromLatin1(Database::MemoryAlias);
}

// Splits "A;B" on ';' and trims each name, dropping blank ones: "A; ;B" gives [A, B].
QStringList nonEmptyFields(const QString &fields)
{
    QStringList out;
    for (const QString &f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty())
            out << f.trimmed();
    return out;
}

// Field names match regardless of case, both for duplicates and for index lookups.
bool hasField(const QList<MemFieldDef> &fields, const QString &name)
{
    for (const MemFieldDef &f : fields)
        if (f.def.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

MemTable::MemTable(Database &db, QObject *parent) : Table(db, parent)
{
    // Renaming the object registers the SQL table again under the new name.
    connect(this, &QObject::objectNameChanged, this, [this] { registerName(); });
}

MemTable::~MemTable()
{
    // Unregistered before the drop, so the name no longer resolves once the table is going away.
    // The drop is tried only while the connection is open, and errors are swallowed because a
    // destructor must not throw.
    if (m_sqlName.isEmpty())
        return;
    database().unregisterMemoryTable(m_sqlName);
    try {
        if (database().isOpen())
            dropSqlTable(m_sqlName);
    } catch (...) {
        // The connection is going away with its in-memory database.
    }
}

// ---- definitions -------------------------------------------------------------

void MemTable::requireClosed() const
{
    if (isActive())
        throw EngineError(QStringLiteral("Impossibile cambiare la struttura della tabella %1 "
                                         "mentre è aperta.")
                              .arg(objectName()));
}

void MemTable::addFieldDef(const MemFieldDef &def)
{
    requireClosed();
    if (def.def.name.trimmed().isEmpty())
        throw EngineError(QStringLiteral("Campo senza nome nella tabella %1.").arg(objectName()));
    if (hasField(m_fieldDefs, def.def.name))
        throw EngineError(QStringLiteral("Il campo %1 è già definito nella tabella %2.")
                              .arg(def.def.name, objectName()));
    MemFieldDef f = def;
    // The kind is forced to Data, so a definition passed in with another kind is stored as a data
    // field.
    f.kind = FieldKind::Data;
    m_fieldDefs << f;
    // Set so that the next open or load builds a new SQL table from the definitions.
    m_changed = true;
}

void MemTable::addFieldDef(const QString &name, FieldType type, int size, int decimals,
                           bool required)
{
    MemFieldDef f;
    f.def = {name, type, size, decimals, required};
    addFieldDef(f);
}

void MemTable::setFieldDefs(const QList<MemFieldDef> &defs)
{
    requireClosed();
    // All or nothing: if any definition fails, for example [A, a] as a duplicate, the previous
    // list is put back before rethrowing.
    const QList<MemFieldDef> old = m_fieldDefs;
    m_fieldDefs.clear();
    try {
        for (const MemFieldDef &f : defs)
            addFieldDef(f);
    } catch (...) {
        m_fieldDefs = old;
        throw;
    }
    m_changed = true;
}

void MemTable::clearFieldDefs()
{
    requireClosed();
    m_fieldDefs.clear();
    m_changed = true;
}

QList<MemFieldDef> MemTable::fieldDefs() const
{
    QList<MemFieldDef> out = m_fieldDefs;
    // While open, the display properties are read back from the live Field objects, so changes
    // made to the fields after opening are included.
    if (!isActive())
        return out;
    for (int i = 0; i < out.size() && i < dataFieldCount(); ++i) {
        const Field &f = field(i);
        MemFieldDef &d = out[i];
        // A label equal to the name is stored as empty, so the label keeps following the name.
        d.displayLabel = f.displayLabel() == f.name() ? QString() : f.displayLabel();
        d.editMask = f.editMask();
        d.displayWidth = f.displayWidth();
        d.visible = f.isVisible();
        d.readOnly = f.isReadOnly();
        d.def.required = f.isRequired();
        d.defaultExpression = f.defaultExpression();
    }
    return out;
}

void MemTable::addIndexDef(const IndexDef &index)
{
    // Index definitions may be added while the table is open; only plain field lists are kept, and
    // the expression is cleared.
    if (index.name.trimmed().isEmpty() || index.fields.isEmpty())
        throw EngineError(QStringLiteral("Indice senza nome o senza campi nella tabella %1.")
                              .arg(objectName()));
    for (const IndexDef &ix : m_indexDefs)
        if (ix.name.compare(index.name, Qt::CaseInsensitive) == 0)
            throw EngineError(QStringLiteral("L'indice %1 è già definito nella tabella %2.")
                                  .arg(index.name, objectName()));
    IndexDef ix = index;
    ix.expression.clear();
    // A table already made gets the index at once, so that it can be selected.
    if (m_def && !m_changed && tableExists(m_sqlName)) {
        for (const QString &f : ix.fields)
            if (!hasField(m_fieldDefs, f))
                throw EngineError(QStringLiteral("Campo %1 dell'indice %2 non trovato nella tabella %3.")
                                      .arg(f, ix.name, objectName()),
                                  EngineError::Kind::NotFound);
        database().exec(TableStore::createIndexSql(memSchema(), *m_def, ix));
        m_def->indexes << ix;
    }
    m_indexDefs << ix;
}

void MemTable::clearIndexDefs()
{
    requireClosed();
    m_indexDefs.clear();
    m_changed = true;
}

void MemTable::sortOn(const QString &fields, int options)
{
    const QStringList names = nonEmptyFields(fields);
    // An empty field list drops the sort index from the definitions and clears the index
    // selection.
    if (names.isEmpty()) {
        m_sortIndex.reset();
        setIndexName({});
        return;
    }
    for (const QString &f : names)
        if (!hasField(m_fieldDefs, f))
            throw EngineError(QStringLiteral("Campo %1 non trovato nella tabella %2.").arg(f, objectName()),
                              EngineError::Kind::NotFound);
    IndexDef ix;
    ix.name = SortIndexName;
    ix.fields = names;
    // Case and direction come from the option bits; the same __SORTON name is reused, so each call
    // replaces the previous sort.
    ix.caseInsensitive = options & SortCaseInsensitive;
    ix.descending = options & SortDescending;
    if (m_def && !m_changed && tableExists(m_sqlName)) {
        Database &db = database();
        // Drop and create run in one transaction, so a failed create leaves the old sort index in
        // place; m_def is updated only after the commit.
        Transaction tx(db, Database::TransactionMode::Deferred);
        db.exec(QStringLiteral("DROP INDEX IF EXISTS %1.%2").arg(memSchema(), q(m_def->sqliteIndexName(ix))));
        db.exec(TableStore::createIndexSql(memSchema(), *m_def, ix));
        tx.commit();
        m_def->indexes.removeIf([](const IndexDef &i) { return i.name == SortIndexName; });
        m_def->indexes << ix;
    }
    // Kept apart from m_indexDefs, so allIndexes can add it again to every table built later.
    m_sortIndex = ix;
    setIndexName(SortIndexName);
}

// ---- the table in MEM --------------------------------------------------------

bool MemTable::tableExists(const QString &sqlName) const
{
    if (sqlName.isEmpty() || !database().isOpen())
        return false;
    // Looks the name up in the memory schema's sqlite_master; a found row makes the result valid.
    return database()
        .scalar(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type='table' AND name=?1").arg(memSchema()),
                {sqlName})
        .isValid();
}

QString MemTable::newSqlName() const
{
    QString base;
    // The first 40 characters of the object name are kept, with anything other than an ASCII
    // letter or digit turned into '_'. "Ordini Clienti" becomes something like
    // mem_Ordini_Clienti_7.
    for (const QChar c : objectName().left(40))
        base += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QChar(u'_');
    const quint64 n = ++tableNumber;
    return base.isEmpty() ? QStringLiteral("mem_%1").arg(n) : QStringLiteral("mem_%1_%2").arg(base).arg(n);
}

QList<IndexDef> MemTable::allIndexes(const QList<IndexDef> &indexes) const
{
    QList<IndexDef> out = indexes;
    if (m_sortIndex)
        out << *m_sortIndex;
    return out;
}

std::shared_ptr<TableDef> MemTable::makeDef(const QString &sqlName, const QList<MemFieldDef> &fields,
                                            const QList<IndexDef> &indexes) const
{
    if (fields.isEmpty())
        throw EngineError(QStringLiteral("La tabella in memoria %1 non ha campi.").arg(objectName()));
    auto def = std::make_shared<TableDef>();
    // A table with no object name uses its SQL name as its file name in messages and in the
    // definition.
    def->fileName = objectName().isEmpty() ? sqlName : objectName();
    def->sqlName = sqlName;
    def->format = TableFormat::Paradox;
    def->location = TableLocation::Memory;
    for (const MemFieldDef &f : fields)
        def->fields << f.def;
    for (const IndexDef &ix : indexes) {
        // Every index field must be one of the given fields, so a bad index fails here, before any
        // SQL is run.
        for (const QString &f : ix.fields)
            if (!hasField(fields, f))
                throw EngineError(QStringLiteral("Campo %1 dell'indice %2 non trovato nella tabella %3.")
                                      .arg(f, ix.name, def->fileName),
                                  EngineError::Kind::NotFound);
        def->indexes << ix;
    }
    return def;
}

void MemTable::createSqlTable(const TableDef &def)
{
    QList<StoredColumn> columns;
    for (const FieldDef &f : def.fields)
        columns.append({f.name, f.sqliteType()});
    Database &db = database();
    db.exec(TableStore::createTableSql(memSchema() + QLatin1Char('.') + q(def.sqlName), columns));
    for (const IndexDef &ix : def.indexes)
        db.exec(TableStore::createIndexSql(memSchema(), def, ix));
}

void MemTable::dropSqlTable(const QString &sqlName)
{
    database().exec(QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(memSchema(), q(sqlName)));
}

Statement MemTable::prepareInsert(const TableDef &def)
{
    QStringList names, marks;
    for (int i = 0; i < def.fields.size(); ++i) {
        names << q(def.fields[i].name);
        // Placeholders are numbered ?1..?n in the order of def.fields, the same order used for
        // binding.
        marks << QStringLiteral("?%1").arg(i + 1);
    }
    return database().prepare(QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                                  .arg(memSchema(), q(def.sqlName), names.join(QLatin1Char(',')),
                                       marks.join(QLatin1Char(','))));
}

void MemTable::insertRows(const TableDef &def, const std::vector<QVariant> &values, int rowCount)
{
    Statement st = prepareInsert(def);
    const int n = int(def.fields.size());
    // values is read row by row, n per row: with 3 fields and 2 rows it must hold at least 6
    // values.
    const QVariant *v = values.data();
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < n; ++c)
            st.bind(c + 1, *v++);
        st.execute();
    }
}

void MemTable::insertRows(const TableDef &def, const CsvData &data)
{
    // The values are bound straight from the stream's pools, stored as the
    // write rules store them: dates, times and timestamps as ISO text,
    // Booleans as 0/1.
    Statement st = prepareInsert(def);
    sqlite3_stmt *h = st.handle();
    static const char16_t noText[1] = {0};
    static const char noBytes[1] = {0};
    const int n = int(def.fields.size());
    // The cells are in row order, one per field. For text and bytes, integer is an offset into the
    // stream's pools and size is a length.
    const CsvValue *v = data.cells.data();
    char iso[32];
    for (int r = 0; r < data.rowCount; ++r) {
        for (int c = 1; c <= n; ++c, ++v) {
            int rc = SQLITE_OK;
            switch (v->kind) {
            case CsvValue::Kind::Null:
                rc = sqlite3_bind_null(h, c);
                break;
            case CsvValue::Kind::Text:
                // A UTF-16 length is in bytes, so size*2. SQLITE_STATIC points straight into
                // data.text, which outlives each execute. Empty text binds noText rather than a
                // null pointer, so it is stored as '' and not as NULL.
                rc = sqlite3_bind_text16(h, c, v->size ? data.text.constData() + v->integer : (const void *)noText,
                                         int(v->size * 2), SQLITE_STATIC);
                break;
            case CsvValue::Kind::Number:
                rc = sqlite3_bind_double(h, c, v->number);
                break;
            case CsvValue::Kind::Integer:
            case CsvValue::Kind::Boolean:
                rc = sqlite3_bind_int64(h, c, v->integer);
                break;
            case CsvValue::Kind::Date:
            case CsvValue::Kind::DateTime: {
                // A date's integer is a Julian day; a timestamp's is in seconds, with the day
                // found by dividing by 86400. For example, 2460000*86400+3661 gives day 2460000
                // and time 3661 s, written as "T01:01:01".
                const qint64 day = v->kind == CsvValue::Kind::Date ? v->integer : v->integer / 86400;
                int y = 0, m = 0, d = 0;
                QDate::fromJulianDay(day).getDate(&y, &m, &d);
                int len = std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", y, m, d);
                if (v->kind == CsvValue::Kind::DateTime) {
                    const qint64 s = v->integer % 86400;
                    len += std::snprintf(iso + len, sizeof iso - size_t(len), "T%02d:%02d:%02d",
                                         int(s / 3600), int(s / 60 % 60), int(s % 60));
                }
                // SQLITE_TRANSIENT copies the text, because iso is written over by the next cell.
                rc = sqlite3_bind_text(h, c, iso, len, SQLITE_TRANSIENT);
                break;
            }
            case CsvValue::Kind::Time: {
                const qint64 s = v->integer;
                const int len = std::snprintf(iso, sizeof iso, "%02d:%02d:%02d", int(s / 3600),
                                              int(s / 60 % 60), int(s % 60));
                rc = sqlite3_bind_text(h, c, iso, len, SQLITE_TRANSIENT);
                break;
            }
            case CsvValue::Kind::Bytes:
                rc = sqlite3_bind_blob(h, c, v->size ? data.bytes.constData() + v->integer : noBytes,
                                       int(v->size), SQLITE_STATIC);
                break;
            }
            if (rc != SQLITE_OK)
                throwSqliteError(database().handle(), rc, st.sql());
        }
        st.execute();
    }
}

void MemTable::adopt(std::shared_ptr<TableDef> def)
{
    // The old SQL name is unregistered before the new definition replaces it, so only the current
    // table is reachable by name.
    if (!m_sqlName.isEmpty())
        database().unregisterMemoryTable(m_sqlName);
    m_def = std::move(def);
    m_sqlName = m_def->sqlName;
    m_changed = false;
    setTableDef(m_def);
    registerName();
}

void MemTable::registerName()
{
    if (m_sqlName.isEmpty())
        return;
    // The callback reads m_fieldDefs each time it is called, so it reports the definitions as they
    // are then, not as they were at registration.
    database().registerMemoryTable(objectName(), m_sqlName, [this] {
        QList<FieldDef> fields;
        for (const MemFieldDef &f : m_fieldDefs)
            fields << f.def;
        return fields;
    });
}

void MemTable::createTable()
{
    // The SQL table is always rebuilt, so rows held by an open table are not carried into the new
    // one.
    if (isActive())
        close();
    makeSqlTable();
}

void MemTable::makeSqlTable()
{
    // A new table in MEM from the definitions takes the old one's place.
    std::shared_ptr<TableDef> def = makeDef(newSqlName(), m_fieldDefs, allIndexes(m_indexDefs));
    Database &db = database();
    Transaction tx(db, Database::TransactionMode::Deferred);
    // The new table is created before the old one is dropped, in one transaction. If creating it
    // throws, the commit is not reached and adopt is not called, so the table in use is left as it
    // was.
    createSqlTable(*def);
    if (!m_sqlName.isEmpty())
        dropSqlTable(m_sqlName);
    tx.commit();
    adopt(std::move(def));
}

void MemTable::emptyTable()
{
    // Without a built table there are no rows to delete, so nothing is done.
    if (m_def && tableExists(m_sqlName))
        Table::emptyTable();
}

void MemTable::openStore()
{
    // A table is built first if the definitions changed or none exists, so opening never reads a
    // stale or missing table.
    if (m_changed || !m_def || !tableExists(m_sqlName))
        makeSqlTable();
    Table::openStore();
    try {
        // The stored display properties are copied onto the new Field objects; on failure
        // endOpenRead is called before rethrowing.
        for (int i = 0; i < m_fieldDefs.size() && i < dataFieldCount(); ++i) {
            const MemFieldDef &d = m_fieldDefs[i];
            Field &f = field(i);
            f.setDisplayLabel(d.displayLabel);
            f.setEditMask(d.editMask);
            f.setDisplayWidth(d.displayWidth);
            f.setVisible(d.visible);
            f.setReadOnly(d.readOnly);
            f.setDefaultExpression(d.defaultExpression);
        }
    } catch (...) {
        endOpenRead();
        throw;
    }
}

void MemTable::closeStore()
{
    Table::closeStore();
    // A memory table keeps no rows while closed.
    if (!m_keepRows && tableExists(m_sqlName))
        database().exec(QStringLiteral("DELETE FROM %1.%2").arg(memSchema(), q(m_sqlName)));
}

// ---- loading -------------------------------------------------------------------

void MemTable::load(const QList<MemFieldDef> &fields, const QList<IndexDef> &indexes,
                    bool withStructure, const std::function<void(const TableDef &)> &insert)
{
    // An open table must not be in edit or insert state, since its rows are about to be replaced.
    if (isActive())
        checkBrowseMode();
    Database &db = database();
    // A new SQL table is needed when a structure is supplied, the definitions changed or no table
    // exists. Otherwise the existing table is emptied and refilled, keeping its indexes.
    const bool fresh = withStructure || m_changed || !m_def || !tableExists(m_sqlName);
    std::shared_ptr<TableDef> def = m_def;
    if (fresh)
        def = makeDef(newSqlName(), fields, withStructure ? indexes : allIndexes(m_indexDefs));
    {
        Transaction tx(db, Database::TransactionMode::Deferred);
        if (fresh)
            createSqlTable(*def);
        else
            db.exec(QStringLiteral("DELETE FROM %1.%2").arg(memSchema(), q(def->sqlName)));
        // Inserting runs in the same transaction as the create or delete, and the old table is
        // dropped only after the rows are in. A failed insert therefore leaves the previous table
        // and rows in place.
        insert(*def);
        if (fresh && !m_sqlName.isEmpty())
            dropSqlTable(m_sqlName);
        tx.commit();
    }

    // The rows are in place: the table takes them without computing its
    // calculated fields row by row.
    NotifyEvent calc = std::move(onCalcFields);
    onCalcFields = nullptr;
    try {
        if (fresh) {
            m_keepRows = true;
            close();
            m_keepRows = false;
            if (withStructure) {
                m_fieldDefs = fields;
                m_indexDefs = indexes;
                m_sortIndex.reset();
                // An index selection that the new definition lacks is cleared, so the reopen does
                // not ask for a missing index.
                if (!indexName().isEmpty() && !def->index(indexName()))
                    setIndexName({});
            }
            adopt(def);
        }
        if (isActive())
            resetToFirst();
        else
            open();
    } catch (...) {
        m_keepRows = false;
        onCalcFields = std::move(calc);
        throw;
    }
    onCalcFields = std::move(calc);
    refresh();
}

void MemTable::loadFromCsv(const QByteArray &csv, bool withStructure)
{
    // Without a structure, the CSV is read against the current field definitions, so there must be
    // some. The CSV's index definitions take effect only with the structure.
    if (!withStructure && m_fieldDefs.isEmpty())
        throw EngineError(QStringLiteral("La tabella in memoria %1 non ha campi.").arg(objectName()));
    const CsvData data = CsvStream::read(csv, withStructure, withStructure ? QList<MemFieldDef>() : fieldDefs());
    load(withStructure ? data.fields : m_fieldDefs, data.indexes, withStructure,
         [&](const TableDef &def) { insertRows(def, data); });
}

void MemTable::loadFromDataset(Dataset &source, bool withStructure)
{
    // Loading from itself is refused, because the source's rows would be replaced while they are
    // being read.
    if (&source == this)
        throw EngineError(QStringLiteral("La tabella %1 non può essere caricata da sé stessa.").arg(objectName()));
    if (!source.isActive())
        throw EngineError(QStringLiteral("Operazione non ammessa su un archivio chiuso (%1).").arg(source.objectName()));
    QList<MemFieldDef> fields;
    if (withStructure) {
        // With the structure, only data fields are copied, along with their display properties;
        // calculated and lookup fields are skipped.
        for (const Field *f : source.fields()) {
            if (f->kind() != FieldKind::Data)
                continue;
            MemFieldDef d;
            d.def = f->def();
            d.def.required = f->isRequired();
            d.displayLabel = f->displayLabel() == f->name() ? QString() : f->displayLabel();
            d.editMask = f->editMask();
            d.displayWidth = f->displayWidth();
            d.visible = f->isVisible();
            d.readOnly = f->isReadOnly();
            d.defaultExpression = f->defaultExpression();
            fields << d;
        }
    } else {
        fields = m_fieldDefs;
    }
    if (fields.isEmpty())
        throw EngineError(QStringLiteral("La tabella in memoria %1 non ha campi.").arg(objectName()));

    // Each field takes the source's field of the same name, stored by the write rules.
    std::vector<Field *> from;
    for (const MemFieldDef &d : fields)
        from.push_back(source.findField(d.def.name));
    std::vector<QVariant> values;
    int rowCount = 0;
    source.checkBrowseMode();
    // The source's position is saved and controls are disabled while it is walked. The position is
    // restored only if the bookmark is still valid, and controls are enabled again on every path.
    const Bookmark mark = source.bookmark();
    source.disableControls();
    try {
        for (source.first(); !source.eof(); source.next()) {
            for (size_t i = 0; i < from.size(); ++i)
                values.push_back(from[i] ? WriteRules::toStorage(fields[int(i)].def, from[i]->value())
                                         : QVariant());
            ++rowCount;
        }
        if (source.bookmarkValid(mark))
            source.gotoBookmark(mark);
    } catch (...) {
        source.enableControls();
        throw;
    }
    source.enableControls();
    load(fields, {}, withStructure, [&](const TableDef &def) { insertRows(def, values, rowCount); });
}

void MemTable::loadFromStatement(Statement &st, bool withStructure)
{
    // The first row types the columns that are expressions. A statement
    // whose columns all come from tables, or have a declared type, is not
    // stepped for it: a sorted result would be computed twice.
    st.reset();
    const int columns = st.columnCount();
    bool typedByRow = false;
    // Stepping happens only when a column is neither taken straight from a table column nor has a
    // declared type; stepping one row then lets fieldDefForColumn see a value.
    for (int c = 0; withStructure && c < columns && !typedByRow; ++c)
        typedByRow = !(sqlite3_column_table_name(st.handle(), c) && sqlite3_column_origin_name(st.handle(), c))
                     && st.columnDeclType(c).isEmpty();
    if (typedByRow)
        st.next();
    QList<MemFieldDef> fields;
    std::vector<int> source;
    // A repeated column is numbered; without the structure a field takes the
    // first column of its name.
    const QStringList names = resultFieldNames(st);
    if (withStructure) {
        for (int c = 0; c < columns; ++c) {
            MemFieldDef d;
            d.def = fieldDefForColumn(database().catalogue(), st, c, names[c]);
            fields << d;
            source.push_back(c);
        }
    } else {
        fields = m_fieldDefs;
        for (const MemFieldDef &d : fields) {
            int found = -1;
            // The first column whose name matches, ignoring case, is used; a field with no
            // matching column gets -1 and stores NULL.
            for (int c = 0; c < columns && found < 0; ++c)
                if (names[c].compare(d.def.name, Qt::CaseInsensitive) == 0)
                    found = c;
            source.push_back(found);
        }
    }
    if (fields.isEmpty())
        throw EngineError(QStringLiteral("La tabella in memoria %1 non ha campi.").arg(objectName()));
    // Reset again, so the row stepped for typing is read once more during the load.
    st.reset();
    load(fields, {}, withStructure, [&](const TableDef &def) {
        Statement ins = prepareInsert(def);
        sqlite3_stmt *to = ins.handle();
        sqlite3_stmt *from = st.handle();
        const int n = int(fields.size());
        while (st.next()) {
            for (int c = 0; c < n; ++c) {
                const int col = source[size_t(c)];
                if (col < 0)
                    sqlite3_bind_null(to, c + 1);
                else if (withStructure)
                    sqlite3_bind_value(to, c + 1, sqlite3_column_value(from, col)); // already stored form
                else
                    ins.bind(c + 1, WriteRules::toStorage(def.fields[c], st.value(col)));
            }
            ins.execute();
        }
    });
}

// ---- saving --------------------------------------------------------------------

QString MemTable::orderBy() const
{
    QStringList parts;
    const IndexDef *ix = m_def && !indexName().isEmpty() ? m_def->index(indexName()) : nullptr;
    if (ix) {
        // A selected index orders by its fields with its collation and direction, for example NOME
        // COLLATE NOCASE DESC. Without one, indexFields() is used.
        for (const QString &f : ix->fields)
            parts << q(f) + (ix->caseInsensitive ? QStringLiteral(" COLLATE NOCASE") : QString())
                    + (ix->descending ? QStringLiteral(" DESC") : QString());
    } else {
        for (const QString &f : indexFields())
            parts << q(f);
    }
    // rowid comes last, so rows with equal keys keep their insertion order and the output is
    // stable.
    parts << QStringLiteral("rowid");
    return parts.join(QLatin1Char(','));
}

QByteArray MemTable::saveToCsv() const
{
    const QList<MemFieldDef> defs = fieldDefs();
    // With no built table, or with definitions not yet built, only the structure is written, with
    // an empty row source.
    if (!m_def || m_changed || !tableExists(m_sqlName))
        return CsvStream::write(defs, m_indexDefs, CsvStream::RowSource());
    QStringList columns;
    for (const MemFieldDef &d : defs)
        columns << q(d.def.name);
    Statement st = database().prepare(QStringLiteral("SELECT %1 FROM %2.%3 ORDER BY %4")
                                          .arg(columns.join(QLatin1Char(',')), memSchema(),
                                               q(m_sqlName), orderBy()));
    // The callback fills one row per call and returns false when the statement is done. Values are
    // converted back from their stored form, so the CSV gets dates, Booleans and numbers as the
    // fields read them.
    return CsvStream::write(defs, m_indexDefs, [&](std::vector<QVariant> &row) {
        if (!st.next())
            return false;
        row.resize(size_t(defs.size()));
        for (int c = 0; c < defs.size(); ++c)
            row[size_t(c)] = WriteRules::fromStorage(defs[c].def, st.value(c));
        return true;
    });
}

} // namespace engine
