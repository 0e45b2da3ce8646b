#pragma once

#include "engine/CsvStream.h"
#include "engine/Statement.h"
#include "engine/Table.h"

#include <functional>
#include <memory>
#include <optional>

namespace engine {

// A memory table: fields and indexes defined at run time, rows kept in a table
// of the connection's in-memory database MEM, so that SQL runs over it too.
// Statements name it by its name (objectName): the connection resolves that
// name to the table in MEM, which has a name of its own ("mem_<name>_<n>").
//
// Closing the table empties it. Loading (from a dataset or a CSV stream)
// replaces the rows as a whole, in one transaction: a load that fails leaves
// the table as it was. The on-calculate-fields handler is detached while the
// rows load and attached again afterwards, followed by a refresh, so that the
// calculated fields are computed once, after loading; the table is left open
// on its first row.
class MemTable : public Table {
    Q_OBJECT
public:
    explicit MemTable(Database &db, QObject *parent = nullptr);
    ~MemTable() override;

    // Field definitions: the data fields, made when the table is created or
    // opened. They can change only while the table is closed.
    void addFieldDef(const MemFieldDef &def);
    void addFieldDef(const QString &name, FieldType type, int size = 0, int decimals = 0,
                     bool required = false);
    void setFieldDefs(const QList<MemFieldDef> &defs);
    void clearFieldDefs();
    // The definitions, with the display properties of the open table's fields.
    QList<MemFieldDef> fieldDefs() const;

    // Index definitions, selected by name with setIndexName.
    void addIndexDef(const IndexDef &index);
    void clearIndexDefs();
    const QList<IndexDef> &indexDefs() const { return m_indexDefs; }

    // Orders the rows by fields ("A;B") as an index would.
    enum SortOption { SortDescending = 1, SortCaseInsensitive = 2 };
    void sortOn(const QString &fields, int options = 0);

    // Makes the table in MEM from the definitions (closing the table and
    // dropping its rows).
    void createTable();
    // Removes every row.
    void emptyTable();
    // The table of MEM that holds the rows; empty before it is made.
    QString sqlName() const { return m_sqlName; }

    // Replaces the rows with the source's (from its first to its last row).
    // With the structure the definitions become the source's data fields;
    // without it the fields keep theirs and take the source's fields of the
    // same name.
    void loadFromDataset(Dataset &source, bool withStructure);
    // Replaces the rows with a statement's result, copying the values straight
    // from the statement (the fast way to load a local query's result). With
    // the structure the fields are the statement's columns; without it the
    // fields keep theirs and take the columns of the same name.
    void loadFromStatement(Statement &statement, bool withStructure);
    // Replaces the rows with a CSV stream's, taking its definitions with the
    // structure. A malformed stream raises EngineError and changes nothing.
    void loadFromCsv(const QByteArray &csv, bool withStructure);
    // Writes the definitions and every row, in the current index order.
    QByteArray saveToCsv() const;

protected:
    void openStore() override;
    void closeStore() override;

private:
    // Replaces the rows (and with the structure the definitions) through
    // `insert`, which writes the new rows into a table of MEM.
    void load(const QList<MemFieldDef> &fields, const QList<IndexDef> &indexes, bool withStructure,
              const std::function<void(const TableDef &)> &insert);

    void requireClosed() const;
    void makeSqlTable();
    bool tableExists(const QString &sqlName) const;
    QString newSqlName() const;
    QList<IndexDef> allIndexes(const QList<IndexDef> &indexes) const;
    std::shared_ptr<TableDef> makeDef(const QString &sqlName, const QList<MemFieldDef> &fields,
                                      const QList<IndexDef> &indexes) const;
    // Creates a table in MEM (inside the caller's transaction).
    void createSqlTable(const TableDef &def);
    void dropSqlTable(const QString &sqlName);
    Statement prepareInsert(const TableDef &def);
    void insertRows(const TableDef &def, const std::vector<QVariant> &values, int rowCount);
    void insertRows(const TableDef &def, const CsvData &data);
    void adopt(std::shared_ptr<TableDef> def);
    void registerName();
    QString orderBy() const;

    QList<MemFieldDef> m_fieldDefs;
    QList<IndexDef> m_indexDefs;
    std::optional<IndexDef> m_sortIndex;
    std::shared_ptr<TableDef> m_def;
    QString m_sqlName;
    bool m_changed = true;    // the definitions differ from the table in MEM
    bool m_keepRows = false;  // closing while the rows have been replaced
};

} // namespace engine
