#pragma once

#include "engine/Dataset.h"

#include <QHash>

namespace engine {

class Database;
class SqlStatement;

// A statement's result read into memory when the query opens. Statements are
// written in the old engine's dialect (translated to SQLite); values come as
// `:name` parameters, never as text. Read-only, or updatable on the one table
// named by setUpdateTable().
class Query : public Dataset {
    Q_OBJECT
public:
    explicit Query(Database &db, QObject *parent = nullptr);
    ~Query() override;

    Database &database() const { return m_db; }

    // The statement in the old engine's dialect; setting it closes the query.
    void setSql(const QString &dialectText);
    void setSql(const SqlStatement &statement);
    // A statement already in SQLite's dialect (for the engine's own layers).
    void setSqliteSql(const QString &sqliteText);
    QString sql() const { return m_text; }

    void setParam(const QString &name, const QVariant &value);
    void clearParams() { m_params.clear(); }

    // Runs a statement that returns no rows; the number of changed rows.
    int execSql();

    // Makes the result updatable: the statement must select from this one table.
    void setUpdateTable(const QString &tableName);
    bool canModify() const override { return !m_updateTable.isEmpty(); }

protected:
    std::vector<Record> fetchPage(const Record *from, bool forward, int limit) override;
    std::vector<Record> fetchAt(int offset, int limit) override;
    int countRows() override;
    int countBefore(const Record &record) override;
    std::optional<Record> fetchRow(qint64 rowid) override;
    qint64 storeInsert(const Record &record) override;
    void storeUpdate(const Record &before, const Record &after) override;
    void storeDelete(const Record &record) override;
    void openStore() override;
    void closeStore() override;

private:
    QString sqliteText() const;
    void bindAll(class Statement &st) const;
    int indexOfRowid(qint64 rowid) const;
    class RowWriter writerFor(const Record &record);

    Database &m_db;
    QString m_text;
    bool m_isSqlite = false;
    QList<QPair<QString, QVariant>> m_params;
    QString m_updateTable;
    std::vector<Record> m_rows;
    QHash<qint64, int> m_index; // rowid -> position
    qint64 m_nextRowid = 1;
};

// The field names of a statement's result columns from `first` on: the column
// names without a table prefix, a repeated name numbered ("NUMERO_1") as the
// old engine named the second of two equal columns.
QStringList resultFieldNames(class Statement &statement, int first = 0);

// The field definition that a result column of a statement maps to.
FieldDef fieldDefForColumn(const class Catalogue &catalogue, class Statement &statement, int column,
                           const QString &name);

} // namespace engine
