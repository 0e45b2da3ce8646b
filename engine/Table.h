#pragma once

#include "engine/Database.h"
#include "engine/Dataset.h"
#include "engine/RowWriter.h"
#include "engine/TableDef.h"

#include <QPointer>

#include <map>
#include <memory>

namespace engine {

// A table of the catalogue (or a table defined at run time) read lazily in
// the order of a named index: rows come in pages by key, so a table of a
// million rows opens, jumps to its end and seeks a key at once.
class Table : public Dataset {
    Q_OBJECT
public:
    explicit Table(Database &db, QObject *parent = nullptr);
    ~Table() override;

    Database &database() const { return m_db; }

    // The table's name as the programs give it ("doct00.DBF", ":TARVELLO:cli00.DBF").
    void setTableName(const QString &name);
    QString tableName() const { return m_tableName; }
    // A table defined at run time instead of the catalogue's.
    void setTableDef(std::shared_ptr<const TableDef> def);
    const TableDef &tableDef() const;

    // Orders the rows by a named index of the table ("" = the stored order).
    void setIndexName(const QString &name);
    QString indexName() const { return m_indexName; }
    // Orders the rows by fields ("A;B") instead of a named index.
    void setIndexFieldNames(const QString &fields);
    QStringList indexFields() const;

    // Key seeks on the current index: exact (false when missing, the current
    // record unchanged) and nearest (the first record not below the key).
    bool findKey(const QVariantList &key);
    void findNearest(const QVariantList &key);

    // Limits the rows to keys between start and end (on the leading index fields).
    void setRange(const QVariantList &start, const QVariantList &end);
    void cancelRange();

    // Detail of a master: the rows whose leading index fields equal the
    // master's fields (";"-separated), following the master's current record.
    // A row started in the detail takes those fields from the master, so
    // that it belongs to the master's record once posted. No row is written
    // without those fields: a row whose linked fields are empty is refused.
    //
    // While the master (a table) is inserting a record, the rows posted in
    // the detail are held aside, not written: they are written with the
    // master's key in the master's own post, in one transaction, and dropped
    // when the master's new record is cancelled. So the rows typed for a new
    // record belong to it whatever was typed first, and nothing of it is left
    // when it is not stored.
    void setMasterSource(DataSource *master, const QString &masterFields);
    // With `hold` set, the rows are also held while the master (a table)
    // edits its record: the rows stored under the record are read aside when
    // the edit starts, and what is added, changed or removed in them is
    // written with the master's post, in one transaction and under the key
    // the record is stored with, or dropped with the master's cancel. So a
    // card's rows are kept or left with the card. A row added runs
    // beforePost when it is written, as a row held for a new record does; a
    // row changed writes only the fields changed, as an edit does.
    void setHoldRowsWhileMasterEdits(bool hold) { m_holdInEdit = hold; }
    // With `edit` set (and rows held while the master edits), a row started,
    // edited or deleted here while the master's record is shown in browse
    // state puts that record in edit first: a window that keeps or leaves a
    // card as a whole sets it while it is shown.
    void setMasterEditedForRows(bool edit) { m_editMasterForRows = edit; }
    DataSource *masterSource() const { return m_master; }

    // A condition in SQLite's dialect on the stored fields, with bound values,
    // that limits the rows (used for filters that never paste text into SQL).
    void setCondition(const QString &sqliteCondition, const QVariantList &params = {});
    void clearCondition() { setCondition({}); }

    // Deletes every row of the table.
    void emptyTable();

    // Whether the rows shown are held for the master's new record.
    bool isHoldingRows() const { return m_holding; }

    bool canModify() const override { return true; }

protected:
    std::vector<Record> fetchPage(const Record *from, bool forward, int limit) override;
    std::vector<Record> fetchAt(int offset, int limit) override;
    int countRows() override;
    int countBefore(const Record &record) override;
    std::optional<Record> fetchRow(qint64 rowid) override;
    qint64 storeStamp() const override { return m_holding ? -1 : m_db.transactionStamp(); }
    bool storeShowsEveryRow() const override
    {
        return !m_holding && m_range.sql.isEmpty() && m_condition.sql.isEmpty();
    }
    qint64 storeInsert(const Record &record) override;
    void storeUpdate(const Record &before, const Record &after) override;
    std::optional<Record> storedUpdate(const Record &before, const Record &after, qint64 stampBefore) override;
    void storeDelete(const Record &record) override;
    void openStore() override;
    void closeStore() override;
    std::vector<std::pair<int, QVariant>> newRecordValues() const override;
    bool holdsRows() const override { return m_holding; }
    void aboutToChange() override;
    // Ends the read that openStore() starts for the first page (when a
    // subclass's opening fails before that page is read).
    void endOpenRead() { m_openRead.reset(); }

private:
    struct KeyColumn {
        int field = -1;  // index of the data field
        QString expr;    // SQL expression of the column (with its collation)
        bool descending = false;
    };
    struct Where {
        QString sql;
        QVariantList params;
    };

    void openFields();
    void buildKey();
    Where baseWhere() const;
    QString orderBy(bool forward) const;
    std::vector<Record> select(const Where &where, bool forward, int limit, int offset = 0);
    int count(const Where &where);
    // The conditions, in order, that select the rows after (or before) a key.
    QList<Where> segments(const std::vector<QVariant> &key, qint64 rowid, bool forward,
                          bool inclusive) const;
    std::vector<QVariant> keyOf(const Record &record) const;
    std::vector<QVariant> storedKey(const QVariantList &key) const;
    void masterChanged();
    // Rows held for the master's new record (see setMasterSource()).
    Table *masterTable() const;
    bool holdingStillValid() const;
    void startHolding(Table &master);
    void startHoldingEdit(Table &master);
    void stopHolding();
    int heldIndex(qint64 rowid) const;
    Record heldView(const Record &row) const;
    // Writes the held rows with the key of the master's row just inserted.
    void writeHeldRows(const Table &master, qint64 masterRowid);
    // Writes what was changed in the rows held for the master's edit, the
    // master's row just updated: removed rows deleted, the others under the
    // master's stored key.
    void writeHeldEdits(const Table &master, qint64 masterRowid);
    // The master's key as stored in its row.
    QVariantList storedMasterKey(const Table &master, qint64 masterRowid);
    void updateRow(const Record &before, const Record &after);
    // Refuses a row whose fields linked to the master are empty.
    void requireMasterKey(const Record &record) const;
    qint64 insertRow(const Record &record);
    void reopenRows();
    void requireBrowseForSeek();
    void reorder();
    RowWriter &writerFor(const QList<int> &fields);

    Database &m_db;
    QString m_tableName;
    std::shared_ptr<const TableDef> m_ownDef;
    const TableDef *m_def = nullptr;
    QString m_indexName;
    QString m_indexFieldNames;
    std::vector<KeyColumn> m_key;
    QString m_afterSql; // the condition of the rows after a key, for m_key
    QString m_orderTail[2]; // ORDER BY and LIMIT of a select forward, backward
    QString m_selectHead;   // SELECT ... FROM of the stored fields
    std::vector<const FieldDef *> m_selectDefs; // the data fields' definitions, for select()
    std::optional<ReadTransaction> m_openRead; // from opening to the first page read
    QString m_selectList;
    QString m_from;
    Where m_range;
    Where m_condition;
    DataSource *m_master = nullptr;
    QStringList m_masterFields;
    bool m_holding = false;
    quint64 m_holdingFor = 0; // the master's insert serial (edit serial while m_holdingEdit)
    bool m_holdInEdit = false;
    bool m_editMasterForRows = false;
    bool m_holdingEdit = false; // the rows are held for the master's edit, not its insert
    std::map<qint64, Record> m_heldStored; // the rows as stored when the master's edit began
    std::vector<Record> m_held;
    qint64 m_lastHeldId = 0;
    // Details holding rows for this table's record being inserted or edited.
    QList<QPointer<Table>> m_holders;
    // Writers by the data fields they write, kept while open.
    std::map<QList<int>, std::unique_ptr<RowWriter>> m_writers;
    QList<int> m_allFields;
};

} // namespace engine
