/*
 * Carries out table-level work on the SQLite database: it creates tables from catalogue
 * definitions, empties, drops and restructures them, rebuilds indexes, and copies tables to and
 * from standalone database files. Table names go through the catalogue (`def`) to a `TableDef`.
 * Its schema and qualified name then build SQL strings run through `Database`. Multi-step changes
 * run inside a `Transaction` that is committed only when every step succeeded. Export and snapshot
 * write a temporary ".new" file and then use `replaceFile` to sync it to disk and rename it over
 * the target. Attaching another file is refused while a transaction is open.
 */
#include "engine/TableStore.h"

#include "engine/Database.h"
#include "engine/WriteRules.h"

#include <QFile>
#include <QSet>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace {

// Replaces a file atomically with a completed one, its contents on disk first.
void replaceFile(const QString &partial, const QString &target)
{
    // The completed file is opened only to fsync it. The rename happens only after its contents
    // are on disk, so the target is either the old file or the full new one.
    const int fd = ::open(QFile::encodeName(partial).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced || std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData())
        != 0) {
        // If the sync or the rename fails, the partial file is removed so that a later attempt
        // starts fresh, and an Io error names the target.
        QFile::remove(partial);
        throw EngineError(QStringLiteral("Impossibile scrivere il file %1.").arg(target),
                          EngineError::Kind::Io);
    }
}

// Detaches an attached database when the scope ends. The attached file is
// written without syncs (the caller syncs a file it makes before it counts),
// so that a transaction over it and the data folder never makes a
// super-journal beside the data folder.
class Attachment {
public:
    Attachment(Database &db, const QString &file, const QString &alias) : m_db(db), m_alias(alias)
    {
        // ATTACH and DETACH cannot run inside an open transaction, so the guard fails early with a
        // clear message.
        if (db.inTransaction())
            throw EngineError(QStringLiteral("Operazione non ammessa durante una transazione."));
        db.exec(QStringLiteral("ATTACH DATABASE ?1 AS ") + alias, {file});
        try {
            db.exec(QStringLiteral("PRAGMA %1.synchronous=OFF").arg(alias));
            db.exec(QStringLiteral("PRAGMA %1.journal_mode=MEMORY").arg(alias));
        } catch (...) {
            db.exec(QStringLiteral("DETACH DATABASE ") + alias);
            throw;
        }
    }
    ~Attachment()
    {
        // Errors are swallowed because a destructor must not throw, especially while an exception
        // is already unwinding.
        try {
            m_db.exec(QStringLiteral("DETACH DATABASE ") + m_alias);
        } catch (...) {
        }
    }

private:
    Database &m_db;
    QString m_alias;
};

QList<StoredColumn> columnsIn(Database &db, const QString &schema, const QString &table)
{
    QList<StoredColumn> out;
    Statement st = db.prepare(
        QStringLiteral("SELECT name, type FROM pragma_table_info(?1, ?2) ORDER BY cid"));
    st.bind(1, table);
    st.bind(2, schema);
    while (st.next())
        out.append({st.textValue(0), st.textValue(1)});
    return out;
}

// The SQL expression that converts a stored column to a field's rules.
QString convertExpression(const QString &column, const FieldDef &field)
{
    const QString c = Database::quoteId(column);
    switch (field.type) {
    case FieldType::Char:
        // Mirrors the Char write rule. For size 3, the value "ab  c" becomes "ab " and is then
        // trimmed to "ab". An empty result becomes NULL. Size 0 uses a length too large to
        // truncate anything.
        return QStringLiteral("NULLIF(RTRIM(SUBSTR(CAST(%1 AS TEXT),1,%2)),'')")
            .arg(c)
            .arg(field.size > 0 ? field.size : 1000000000);
    case FieldType::Numeric:
        return QStringLiteral("ROUND(CAST(%1 AS REAL),%2)").arg(c).arg(field.decimals);
    case FieldType::Float:
        // Float rounds only when it has decimals; Numeric above always rounds, to whole numbers
        // when decimals is 0.
        return field.decimals > 0
                   ? QStringLiteral("ROUND(CAST(%1 AS REAL),%2)").arg(c).arg(field.decimals)
                   : QStringLiteral("CAST(%1 AS REAL)").arg(c);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        // Rounds before the cast, so 2.6 is stored as 3.
        return QStringLiteral("CAST(ROUND(%1) AS INTEGER)").arg(c);
    default:
        // Boolean, dates, times, Memo and Blob keep the stored value unchanged.
        return c;
    }
}

} // namespace

const TableDef &TableStore::def(const QString &name) const
{
    return m_db.table(name);
}

bool TableStore::exists(const QString &name) const
{
    // A name the catalogue does not know counts as not existing and does not throw.
    const TableDef *t = m_db.catalogue().find(name);
    return t && exists(*t);
}

bool TableStore::exists(const TableDef &table) const
{
    // The lookup is limited to the schema that holds the table, and the name matches without
    // regard to case.
    const QVariant v = m_db.scalar(
        QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE")
            .arg(Database::schemaOf(table)),
        {table.sqlName});
    return v.isValid();
}

QString TableStore::createTableSql(const QString &qualifiedName, const QList<StoredColumn> &columns)
{
    QStringList cols;
    for (const auto &c : columns)
        cols << Database::quoteId(c.name) + QLatin1Char(' ') + c.declaredType;
    // Columns keep the order given. No constraints are added, so the declared types from
    // `sqliteType` are the whole schema.
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(qualifiedName, cols.join(QStringLiteral(", ")));
}

QString TableStore::createIndexSql(const QString &schema, const TableDef &table,
                                   const IndexDef &index)
{
    QString keys;
    // An expression index takes its key as written. The case and descending flags apply only to
    // field lists.
    if (!index.expression.isEmpty()) {
        keys = index.expression;
    } else {
        QStringList parts;
        for (const QString &f : index.fields) {
            // A case-insensitive descending key field becomes the quoted name followed by COLLATE
            // NOCASE DESC.
            QString part = Database::quoteId(f);
            if (index.caseInsensitive)
                part += QStringLiteral(" COLLATE NOCASE");
            if (index.descending)
                part += QStringLiteral(" DESC");
            parts << part;
        }
        keys = parts.join(QStringLiteral(", "));
    }
    // IF NOT EXISTS makes a repeated call for an index that is already stored a no-op rather than
    // an error.
    return QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2.%3 ON %4 (%5)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), schema,
             Database::quoteId(table.sqliteIndexName(index)), Database::quoteId(table.sqlName), keys);
}

void TableStore::create(const QString &name)
{
    create(def(name));
}

void TableStore::create(const TableDef &table)
{
    QList<StoredColumn> cols;
    for (const FieldDef &f : table.fields)
        cols.append({f.name, f.sqliteType()});
    // Table, indexes and delivered rows are committed together, so a failure partway leaves no
    // half-built table.
    Transaction tx(m_db);
    m_db.exec(createTableSql(m_db.qualifiedName(table), cols));
    for (const IndexDef &ix : table.indexes)
        createIndex(table, ix);
    insertDeliveredRows(table);
    tx.commit();
}

void TableStore::insertDeliveredRows(const TableDef &table)
{
    if (table.rows.isEmpty())
        return;
    // Placeholders are numbered ?1..?n in field order, so each row value binds to the field at the
    // same position.
    QStringList names, marks;
    for (int i = 0; i < table.fields.size(); ++i) {
        names << Database::quoteId(table.fields[i].name);
        marks << QStringLiteral("?%1").arg(i + 1);
    }
    Statement st = m_db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(m_db.qualifiedName(table), names.join(QLatin1Char(',')),
                                         marks.join(QLatin1Char(','))));
    for (const QVariantList &row : table.rows) {
        for (int i = 0; i < table.fields.size(); ++i)
            st.bind(i + 1, WriteRules::toStorage(table.fields[i], i < row.size() ? row[i] : QVariant()));
        st.execute();
    }
}

void TableStore::empty(const QString &name)
{
    m_db.exec(QStringLiteral("DELETE FROM ") + m_db.qualifiedName(def(name)));
}

void TableStore::drop(const QString &name)
{
    // IF EXISTS makes dropping a table that has not been created a no-op, though the name must
    // still be in the catalogue.
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + m_db.qualifiedName(def(name)));
}

QList<StoredColumn> TableStore::columns(const QString &name) const
{
    return columns(def(name));
}

QList<StoredColumn> TableStore::columns(const TableDef &table) const
{
    return m_db.storedColumns(Database::schemaOf(table), table.sqlName);
}

bool TableStore::hasField(const QString &name, const QString &field) const
{
    for (const auto &c : columns(name))
        if (c.name.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TableStore::addField(const QString &name, const FieldDef &field)
{
    // Matched against the stored columns, not the catalogue, so calling it again for a field
    // already added does nothing.
    if (hasField(name, field.name))
        return;
    m_db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                  .arg(m_db.qualifiedName(def(name)), Database::quoteId(field.name), field.sqliteType()));
}

void TableStore::alterField(const QString &name, const FieldDef &field, const QString &oldName)
{
    const TableDef &table = def(name);
    // With no old name, the field keeps its name and only its type or size changes.
    const QString source = oldName.isEmpty() ? field.name : oldName;
    const QList<StoredColumn> old = columns(table);
    QList<StoredColumn> fresh;
    QStringList targetCols, sourceExprs;
    bool found = false;
    // The new column list keeps the stored order. Only the matching column gets the new name, type
    // and conversion expression; every other column is copied as it is.
    for (const auto &c : old) {
        if (c.name.compare(source, Qt::CaseInsensitive) == 0) {
            found = true;
            fresh.append({field.name, field.sqliteType()});
            targetCols << Database::quoteId(field.name);
            sourceExprs << convertExpression(c.name, field);
        } else {
            fresh.append(c);
            targetCols << Database::quoteId(c.name);
            sourceExprs << Database::quoteId(c.name);
        }
    }
    if (!found)
        throw EngineError(QStringLiteral("Campo %1 non trovato nella tabella %2.").arg(source, name),
                          EngineError::Kind::NotFound);
    const QString schema = Database::schemaOf(table);
    // SQLite cannot change a column's type in place, so the table is rebuilt under a work name. A
    // work table left over from an earlier failure is dropped first.
    const QString work = table.sqlName + QStringLiteral("__new");
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(schema, Database::quoteId(work)));
    m_db.exec(createTableSql(schema + QLatin1Char('.') + Database::quoteId(work), fresh));
    m_db.exec(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %4 FROM %5")
                  .arg(schema, Database::quoteId(work), targetCols.join(QLatin1Char(',')),
                       sourceExprs.join(QLatin1Char(',')), m_db.qualifiedName(table)));
    // Dropping the original also drops its indexes, which is why they are created again below.
    m_db.exec(QStringLiteral("DROP TABLE ") + m_db.qualifiedName(table));
    m_db.exec(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(schema, Database::quoteId(work), Database::quoteId(table.sqlName)));
    for (const IndexDef &ix : table.indexes) {
        // Expression indexes are always recreated. Field indexes are recreated only when every key
        // field is still a stored column, which is not the case after a key field has been
        // renamed.
        bool complete = ix.expression.isEmpty();
        for (const QString &f : ix.fields)
            complete = complete && hasField(name, f);
        if (complete || !ix.expression.isEmpty())
            createIndex(table, ix);
    }
    tx.commit();
}

void TableStore::dropIndexes(const QString &name)
{
    const TableDef &table = def(name);
    const QString schema = Database::schemaOf(table);
    QStringList names;
    {
        // The names are read in a scope of their own, so the read statement is finished before any
        // index is dropped.
        Statement st = m_db.prepare(
            QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='index' AND "
                           "tbl_name=?1 COLLATE NOCASE AND sql IS NOT NULL")
                .arg(schema));
        st.bind(1, table.sqlName);
        while (st.next())
            names << st.textValue(0);
    }
    for (const QString &ix : names)
        m_db.exec(QStringLiteral("DROP INDEX IF EXISTS %1.%2").arg(schema, Database::quoteId(ix)));
}

void TableStore::createIndex(const TableDef &table, const IndexDef &index)
{
    m_db.exec(createIndexSql(Database::schemaOf(table), table, index));
}

void TableStore::dropIndex(const TableDef &table, const QString &indexName)
{
    // A bare IndexDef is built only to reuse `sqliteIndexName` for the stored name.
    IndexDef ix;
    ix.name = indexName;
    m_db.exec(QStringLiteral("DROP INDEX IF EXISTS %1.%2")
                  .arg(Database::schemaOf(table), Database::quoteId(table.sqliteIndexName(ix))));
}

void TableStore::rebuildIndexes(const QString &name)
{
    const TableDef &table = def(name);
    Transaction tx(m_db);
    // Every stored index of the table is dropped, including ones the catalogue no longer lists.
    // Only the catalogue's indexes are created again.
    dropIndexes(name);
    for (const IndexDef &ix : table.indexes)
        createIndex(table, ix);
    tx.commit();
}

bool TableStore::checkIntegrity(QString *report) const
{
    Statement st = m_db.prepare(QStringLiteral("PRAGMA main.integrity_check"));
    QStringList lines;
    while (st.next())
        lines << st.textValue(0);
    // SQLite reports a single "ok" row when it finds no damage; any other output counts as
    // failure. The report receives all rows either way.
    const bool ok = lines.size() == 1 && lines.first() == QLatin1String("ok");
    if (report)
        *report = lines.join(QLatin1Char('\n'));
    return ok;
}

void TableStore::exportTables(const QString &file, const QStringList &names)
{
    const QString partial = file + QStringLiteral(".new");
    // A leftover partial file is removed so that ATTACH creates a new empty database rather than
    // adding to old contents.
    QFile::remove(partial);
    {
        // The scope ends before `replaceFile`, so the file is detached, and no longer written by
        // SQLite, before it is synced and renamed.
        Attachment att(m_db, partial, QStringLiteral("EXPORTDB"));
        try {
            Transaction tx(m_db);
            for (const QString &name : names) {
                const TableDef &table = def(name);
                // The copy gets the stored columns rather than the catalogue ones, so `SELECT *`
                // below lines up column for column.
                m_db.exec(createTableSql(QStringLiteral("EXPORTDB.") + Database::quoteId(table.sqlName), columns(table)));
                m_db.exec(QStringLiteral("INSERT INTO EXPORTDB.%1 SELECT * FROM %2")
                              .arg(Database::quoteId(table.sqlName), m_db.qualifiedName(table)));
                for (const IndexDef &ix : table.indexes) {
                    // An expression index has no key fields, so it passes this check and is always
                    // copied. A field index is copied only when all its fields are stored.
                    bool complete = true;
                    for (const QString &f : ix.fields)
                        complete = complete && hasField(name, f);
                    if (complete)
                        m_db.exec(createIndexSql(QStringLiteral("EXPORTDB"), table, ix));
                }
            }
            tx.commit();
        } catch (...) {
            // Any failure, including one in the commit, removes the partial file so that the
            // target is never replaced by an incomplete copy.
            QFile::remove(partial);
            throw;
        }
    }
    replaceFile(partial, file);
}

void TableStore::importTables(const QString &file, const QStringList &names)
{
    if (!QFile::exists(file))
        throw EngineError(QStringLiteral("File %1 non trovato.").arg(file), EngineError::Kind::NotFound);
    // The attachment is declared before the transaction, so the transaction ends first and the
    // detach runs outside it, as DETACH requires.
    Attachment att(m_db, file, QStringLiteral("IMPORTDB"));
    Transaction tx(m_db);
    for (const QString &name : names) {
        const TableDef &table = def(name);
        const QList<StoredColumn> source = columnsIn(m_db, QStringLiteral("IMPORTDB"), table.sqlName);
        // A table missing from the file aborts the whole import. Nothing is committed, so tables
        // already handled keep their rows.
        if (source.isEmpty())
            throw EngineError(QStringLiteral("La tabella %1 manca nel file %2.").arg(name, file),
                              EngineError::Kind::NotFound);
        QSet<QString> sourceNames;
        // Column names are compared in upper case, so a file column "numdoc" fills a stored column
        // "NUMDOC".
        for (const auto &c : source)
            sourceNames.insert(c.name.toUpper());
        QStringList common;
        for (const auto &c : columns(table))
            if (sourceNames.contains(c.name.toUpper()))
                common << Database::quoteId(c.name);
        // The existing rows are deleted before the copy; stored columns the file lacks get no
        // value from the insert.
        m_db.exec(QStringLiteral("DELETE FROM ") + m_db.qualifiedName(table));
        m_db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM IMPORTDB.%3")
                      .arg(m_db.qualifiedName(table), common.join(QLatin1Char(',')), Database::quoteId(table.sqlName)));
    }
    tx.commit();
}

void TableStore::snapshot(const QString &file)
{
    if (m_db.inTransaction())
        throw EngineError(QStringLiteral("Operazione non ammessa durante una transazione."));
    const QString partial = file + QStringLiteral(".new");
    // VACUUM INTO refuses a target that already exists and is not empty, so a leftover partial
    // file is removed first.
    QFile::remove(partial);
    try {
        // VACUUM INTO writes a compacted, consistent copy of the main schema only; attached
        // databases are not included.
        m_db.exec(QStringLiteral("VACUUM main INTO ?1"), {partial});
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    replaceFile(partial, file);
}

} // namespace engine
