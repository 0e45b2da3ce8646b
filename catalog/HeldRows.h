#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace engine {
class Database;
class MemTable;
struct IndexDef;
} // namespace engine

namespace catalog {

// The rows of one record's detail table (a customer's discounts, an
// article's technical sheet, ...) held in memory while the record's card is
// open. The card's grids and lists work on table(); nothing reaches the
// stored table until the card is kept, when write() stores what changed in
// the card's own transaction. Leaving the card drops them.
//
// The rows are held rather than written inside a transaction left open with
// the card: the data folder is shared with the other programs of the suite,
// and an open write transaction would stop all of them from writing for as
// long as a person keeps the card on screen.
class HeldRows {
public:
    // `tableName` as the programs name it ("sco00.dbf"), `keyField` the field
    // that ties a row to its record, `indexName` the stored table's index
    // that orders the rows (also offered by name on table()).
    HeldRows(engine::Database &db, const QString &tableName, const QString &keyField, const QString &indexName);
    ~HeldRows();
    HeldRows(const HeldRows &) = delete;
    HeldRows &operator=(const HeldRows &) = delete;

    // The rows the card shows and changes.
    engine::MemTable *table() const { return m_table.get(); }
    QString keyField() const { return m_keyField; }

    // Reads the stored rows of a record (none for an empty key), dropping
    // whatever was held.
    void load(const QString &key);
    // Drops the held rows; the table stays open, empty.
    void clear();
    // Stores the held rows as the rows of `key`: rows removed or changed
    // since load() are deleted, new and changed ones inserted, the others
    // left as they are. Runs inside the caller's transaction (which may still
    // be rolled back, so what load() read is kept until the next load()).
    void write(const QString &key);
    // The values of the held rows, in their order (the data fields only).
    QList<QVariantList> rows() const;

private:
    struct Stored {
        qint64 rowid = 0;
        QVariantList values;
    };
    static QString identity(const QVariantList &values);

    engine::Database &m_db;
    QString m_tableName;
    QString m_sqlName;
    QString m_keyField;
    int m_keyIndex = -1;
    std::unique_ptr<engine::MemTable> m_table;
    QList<Stored> m_stored;
};

} // namespace catalog
