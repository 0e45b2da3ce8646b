#pragma once

#include "engine/EngineError.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// A prepared SQLite statement. Values are always bound, never pasted into text.
// Dates, times and timestamps bind as ISO text, Booleans as 0/1.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3 *db, const QString &sql);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    void bind(int index, const QVariant &value); // 1-based
    void bind(const QString &name, const QVariant &value); // with or without the leading ':'
    void bindNull(int index);
    void bindInt(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindText(int index, const QString &value);
    int parameterCount() const;
    QString parameterName(int index) const; // without the leading ':'
    void clearBindings();

    // Steps once: true when a row is ready to be read.
    bool next();
    // Runs to completion and returns the number of changed rows.
    int execute();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // The declared type of a result column ("CHAR(40)", "DATE", ...); empty for expressions.
    QString columnDeclType(int column) const;
    bool isNull(int column) const;
    // The storage class of a column of the current row.
    enum ColumnType { Null, Integer, Float, Text, Blob };
    int columnType(int column) const;
    QVariant value(int column) const; // by storage class: integer, double, text, blob or null
    qint64 intValue(int column) const;
    double doubleValue(int column) const;
    QString textValue(int column) const;
    QByteArray blobValue(int column) const;

    QString sql() const;
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    [[noreturn]] void fail(int rc) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// Turns an SQLite result code into an EngineError with an Italian message.
[[noreturn]] void throwSqliteError(sqlite3 *db, int rc, const QString &context = {});

} // namespace engine
