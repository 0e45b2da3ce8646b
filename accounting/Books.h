#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QDate>
#include <QVariant>

#include <stdexcept>

namespace engine {
class Database;
class SqlStatement;
} // namespace engine

namespace core {
class SqlGateway;
}

namespace accounting {

// A row read from the books: values by field name, upper-cased.
using Row = QHash<QString, QVariant>;

// The value of a row's field (names compared upper-cased); null when absent.
QVariant rowValue(const Row &row, const QString &field);
// A row's text, number, whole number and date.
QString rowText(const Row &row, const QString &field);
double rowNumber(const Row &row, const QString &field);
qint64 rowWhole(const Row &row, const QString &field);
QDate rowDate(const Row &row, const QString &field);
bool rowFlag(const Row &row, const QString &field);

// Raised when a step of a change to the books fails; the change is undone
// (locally) and the text has been shown or is shown by the caller.
class BooksError : public std::runtime_error {
public:
    explicit BooksError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// Where the accounting statements run: on the local data folder, all the
// statements of one change inside one write transaction; or, in server mode,
// through the gateway on the remote data server, one call per statement (the
// server's protocol has no transactions).
class Books {
public:
    Books(engine::Database &db, core::SqlGateway &gateway);

    bool isRemote() const;
    // Starts a change: locally a write transaction (BEGIN IMMEDIATE), so
    // numbers read inside it stay free until the commit.
    void begin();
    void commit();
    void rollback();

    // Runs a statement without result; throws BooksError on failure.
    void exec(const engine::SqlStatement &statement);
    // Rows of a query; throws BooksError on failure.
    QList<Row> select(const engine::SqlStatement &statement);
    // The first column of the first row (null when none); throws on failure.
    QVariant scalar(const engine::SqlStatement &statement);

    engine::Database &database() const { return m_db; }

private:
    engine::Database &m_db;
    core::SqlGateway &m_gateway;
    int m_depth = 0;
};

} // namespace accounting
