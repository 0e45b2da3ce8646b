/*
 * Holds one record's detail rows in an in-memory table shaped like the stored table, so a card can
 * change them while the stored table stays untouched until write(). The constructor copies the
 * stored definition's fields and indexes. load() fills the memory table with the stored rows of
 * one key and remembers each row's rowid and values in m_stored. write() matches the held rows
 * against those remembered rows by identity(), deletes the stored rows left unmatched and appends
 * the unmatched held rows. Only load() and clear() replace m_stored, so write() always compares
 * against the last load.
 */
#include "catalog/HeldRows.h"

#include "engine/Catalogue.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Table.h"

#include <QDate>

namespace catalog {

HeldRows::HeldRows(engine::Database &db, const QString &tableName, const QString &keyField, const QString &indexName)
    : m_db(db), m_tableName(tableName), m_keyField(keyField)
{
    // An unknown table name throws, so a HeldRows never exists without a definition.
    const engine::TableDef *def = db.catalogue().find(tableName);
    if (!def)
        throw engine::EngineError(QStringLiteral("Tabella %1 non trovata.").arg(tableName));
    m_sqlName = def->sqlName;
    // write() overwrites the key column only when this index is not negative.
    m_keyIndex = def->fieldIndex(keyField);
    m_table = std::make_unique<engine::MemTable>(db);
    for (const engine::FieldDef &f : def->fields) {
        engine::MemFieldDef field;
        field.def = f;
        // Held rows may be posted with required fields still empty.
        field.def.required = false;
        m_table->addFieldDef(field);
    }
    // The stored table's indexes by name, each ending on the order rows were
    // added in, as the stored table keeps rows of one key.
    for (const engine::IndexDef &index : def->indexes)
        m_table->addIndexDef(index);
    m_table->setIndexName(indexName);
    m_table->createTable();
    m_table->open();
}

HeldRows::~HeldRows() = default;

// Joins the values' text forms into one comparable string; for example {"AB  ", 2.5, null} gives
// "AB", "2.5" and "" joined by the 0x1f separator character.
QString HeldRows::identity(const QVariantList &values)
{
    // Values compared as the person sees them: a null and an empty text,
    // trailing blanks, a date and its text are the same.
    QStringList parts;
    for (const QVariant &v : values) {
        if (v.isNull() || !v.isValid())
            parts << QString();
        else if (v.typeId() == QMetaType::QDate)
            parts << v.toDate().toString(Qt::ISODate);
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            parts << QString::number(v.toDouble(), 'g', 15);
        else
            parts << v.toString().trimmed();
    }
    return parts.join(QChar(0x1f));
}

void HeldRows::load(const QString &key)
{
    m_stored.clear();
    engine::MemTable &held = *m_table;
    // A half-typed row is cancelled before the table is emptied.
    if (held.isEditing())
        held.cancel();
    held.disableControls();
    // The guard re-enables controls on every exit, including an exception from the stored table's
    // open().
    const struct Enable {
        engine::MemTable &t;
        ~Enable() { t.enableControls(); }
    } enable{held};
    held.emptyTable();
    if (!held.isActive())
        held.open();
    // A blank key reads nothing, leaving the table open and empty.
    if (!key.trimmed().isEmpty()) {
        engine::Table stored(m_db);
        stored.setTableName(m_tableName);
        const engine::TableDef *def = m_db.catalogue().find(m_tableName);
        // In the stored table's own order: by its index on the key, else as stored.
        for (const engine::IndexDef &index : def->indexes)
            if (!index.fields.isEmpty() && index.fields.first().compare(m_keyField, Qt::CaseInsensitive) == 0) {
                stored.setIndexName(index.name);
                break;
            }
        stored.setCondition(engine::Database::quoteId(m_keyField) + QStringLiteral(" = ?1"), {key});
        stored.open();
        const int fields = int(def->fields.size());
        // Values are read in definition order, matching the memory table's fields, which the
        // constructor added in that same order.
        for (stored.first(); !stored.eof(); stored.next()) {
            Stored row;
            row.rowid = stored.currentRecord()->rowid;
            for (int i = 0; i < fields; ++i)
                row.values << stored.fieldByName(def->fields.at(i).name).value();
            m_stored << row;
        }
        stored.close();
    }
    for (const Stored &row : std::as_const(m_stored))
        held.appendRecord(row.values);
    held.first();
}

void HeldRows::clear()
{
    m_stored.clear();
    if (m_table->isEditing())
        m_table->cancel();
    m_table->emptyTable();
    if (!m_table->isActive())
        m_table->open();
}

QList<QVariantList> HeldRows::rows() const
{
    QList<QVariantList> out;
    engine::MemTable &held = *m_table;
    if (!held.isActive())
        return out;
    // Walking the rows moves the shared cursor, so the bookmark puts it back when that row still
    // exists.
    const engine::Bookmark here = held.bookmark();
    held.disableControls();
    for (held.first(); !held.eof(); held.next()) {
        QVariantList values;
        for (int i = 0; i < held.fieldCount(); ++i)
            if (!held.field(i).isCalculated())
                values << held.field(i).value();
        out << values;
    }
    if (held.bookmarkValid(here))
        held.gotoBookmark(here);
    held.enableControls();
    return out;
}

void HeldRows::write(const QString &key)
{
    // A row being typed is kept; one only started is not.
    m_table->checkBrowseMode();
    QList<QVariantList> now = rows();
    // Setting the key in every row lets rows loaded under one key be stored under another; rows
    // whose key changed then match nothing and are replaced.
    if (m_keyIndex >= 0)
        for (QVariantList &row : now)
            row[m_keyIndex] = key;
    // A stored row that is still held, as it was, stays where it is.
    QList<Stored> gone = m_stored;
    QList<QVariantList> added;
    for (const QVariantList &row : std::as_const(now)) {
        const QString id = identity(row);
        const auto same = std::find_if(gone.begin(), gone.end(), [&](const Stored &s) { return identity(s.values) == id; });
        if (same != gone.end())
            gone.erase(same);
        else
            added << row;
    }
    for (const Stored &row : std::as_const(gone))
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(engine::Database::quoteId(m_sqlName)), {row.rowid});
    if (!added.isEmpty()) {
        engine::Table stored(m_db);
        stored.setTableName(m_tableName);
        stored.open();
        const engine::TableDef &def = stored.tableDef();
        for (const QVariantList &row : std::as_const(added)) {
            stored.append();
            for (int i = 0; i < row.size() && i < def.fields.size(); ++i)
                if (!row.at(i).isNull())
                    stored.fieldByName(def.fields.at(i).name).setValue(row.at(i));
            stored.post();
        }
        stored.close();
    }
}

} // namespace catalog
