#pragma once

// A dump of every row of every table of a database file, read through a
// connection of its own (so only what has been committed), to compare the
// whole database before and after a person works a window: a window left
// without keeping anything must leave the dump as it was.

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

namespace testsupport {

// Table name -> its rows, each row one line of its values, the rows sorted.
using DatabaseDump = QMap<QString, QStringList>;

namespace detail {
// A database file opened read-only through a connection of its own, and its
// tables but those named in `skip` (lower case); no connection where it
// cannot be opened. The caller closes the connection.
struct DumpSource {
    QString file;
    sqlite3 *db = nullptr;
    QStringList tables;
};

inline DumpSource openForDump(const QString &fileOrFolder, const QStringList &skip)
{
    DumpSource source;
    source.file = fileOrFolder;
    if (QFileInfo(source.file).isDir())
        source.file = QDir(source.file).filePath(QStringLiteral("tarvello.sqlite"));
    if (sqlite3_open_v2(source.file.toUtf8().constData(), &source.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(source.db);
        source.db = nullptr;
        return source;
    }
    sqlite3_busy_timeout(source.db, 10000);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(source.db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        if (!skip.contains(table.toLower()))
            source.tables << table;
    }
    sqlite3_finalize(st);
    return source;
}
} // namespace detail

// Dumps the database file (a data folder's "tarvello.sqlite", or the folder
// holding it). Tables named in `skip` (lower case) are left out.
inline DatabaseDump dumpDatabase(const QString &fileOrFolder, const QStringList &skip = {})
{
    DatabaseDump dump;
    const detail::DumpSource source = detail::openForDump(fileOrFolder, skip);
    sqlite3 *db = source.db;
    if (!db) {
        dump.insert(QStringLiteral("<error>"), {QStringLiteral("cannot open ") + source.file});
        return dump;
    }
    sqlite3_stmt *st = nullptr;
    for (const QString &table : source.tables) {
        QStringList rows;
        const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\"").arg(table).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            rows << QStringLiteral("<error> ") + QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList values;
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    const QString name = QString::fromUtf8(sqlite3_column_name(st, i));
                    if (sqlite3_column_type(st, i) == SQLITE_NULL)
                        values << name + QStringLiteral("=NULL");
                    else
                        values << name + QLatin1Char('=')
                                      + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
                }
                rows << values.join(QStringLiteral(" | "));
            }
        }
        sqlite3_finalize(st);
        rows.sort();
        dump.insert(table, rows);
    }
    sqlite3_close(db);
    return dump;
}

// What differs between two dumps, one line per row added or removed;
// empty when they are the same.
inline QString dumpDifference(const DatabaseDump &before, const DatabaseDump &after)
{
    QStringList lines;
    QStringList tables = before.keys() + after.keys();
    tables.removeDuplicates();
    tables.sort();
    for (const QString &table : tables) {
        const QStringList a = before.value(table), b = after.value(table);
        if (a == b)
            continue;
        for (const QString &row : a)
            if (!b.contains(row))
                lines << QStringLiteral("%1: - %2").arg(table, row);
        for (const QString &row : b)
            if (!a.contains(row))
                lines << QStringLiteral("%1: + %2").arg(table, row);
        if (!before.contains(table) || !after.contains(table))
            lines << QStringLiteral("%1: table %2").arg(table, before.contains(table) ? "dropped" : "created");
    }
    return lines.join(QLatin1Char('\n'));
}

// Every stored cell, by table and row (rowid), to name what a save changed:
// table -> rowid -> column -> value ("NULL" for a null).
using CellDump = QMap<QString, QMap<qint64, QMap<QString, QString>>>;

inline CellDump dumpCells(const QString &fileOrFolder, const QStringList &skip = {})
{
    CellDump dump;
    const detail::DumpSource source = detail::openForDump(fileOrFolder, skip);
    sqlite3 *db = source.db;
    if (!db) {
        dump[QStringLiteral("<error>")][0][QStringLiteral("open")] = source.file;
        return dump;
    }
    sqlite3_stmt *st = nullptr;
    for (const QString &table : source.tables) {
        QMap<qint64, QMap<QString, QString>> &rows = dump[table];
        const QByteArray sql = QStringLiteral("SELECT rowid, * FROM \"%1\"").arg(table).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            rows[-1][QStringLiteral("<error>")] = QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            while (sqlite3_step(st) == SQLITE_ROW) {
                QMap<QString, QString> &row = rows[sqlite3_column_int64(st, 0)];
                for (int i = 1; i < sqlite3_column_count(st); ++i)
                    row[QString::fromUtf8(sqlite3_column_name(st, i))] =
                        sqlite3_column_type(st, i) == SQLITE_NULL
                            ? QStringLiteral("NULL")
                            : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return dump;
}

// What changed between two cell dumps, sorted: "TABLE.COLUMN: old -> new"
// for a cell of a row kept, "TABLE: + COL=value | ..." for a row added and
// "TABLE: - ..." for a row removed. Empty when they are the same.
inline QStringList changedCells(const CellDump &before, const CellDump &after)
{
    const auto rowText = [](const QMap<QString, QString> &row) {
        QStringList values;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            values << it.key() + QLatin1Char('=') + it.value();
        return values.join(QStringLiteral(" | "));
    };
    QStringList out;
    QStringList tables = before.keys() + after.keys();
    tables.removeDuplicates();
    for (const QString &table : tables) {
        const auto a = before.value(table), b = after.value(table);
        for (auto it = a.cbegin(); it != a.cend(); ++it) {
            if (!b.contains(it.key())) {
                out << table + QStringLiteral(": - ") + rowText(it.value());
                continue;
            }
            const QMap<QString, QString> &now = b[it.key()];
            for (auto c = it.value().cbegin(); c != it.value().cend(); ++c)
                if (now.value(c.key()) != c.value())
                    out << QStringLiteral("%1.%2: %3 -> %4").arg(table, c.key(), c.value(), now.value(c.key()));
        }
        for (auto it = b.cbegin(); it != b.cend(); ++it)
            if (!a.contains(it.key()))
                out << table + QStringLiteral(": + ") + rowText(it.value());
    }
    out.sort();
    return out;
}

} // namespace testsupport
