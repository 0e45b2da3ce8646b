// The catalogue's article grids over 1,000,000 supplier articles in 20 price
// lists and 100,000 warehouse articles, against raw SQLite doing the same
// reads: choosing a price list (its first page), jumping to the end, and
// finding a code by its beginning; each reads the page of rows a grid shows.

#include "RatioReporter.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "schema/Schema.h"

#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

using namespace engine;

// Each index n from 0 to 49,999 is stored once in every one of the 20 lists, so each list holds
// 50,000 articles and the supplier table holds 1,000,000 rows.
constexpr int SupplierArticles = 1'000'000;
constexpr int Lists = 20;
constexpr int WarehouseArticles = 100'000;
constexpr int Page = 40; // rows a grid shows

// Maps a running number onto one of the 20 lists as a two-digit name: 45 gives 45 % 20 = 5, so
// LIS05. The loader and every benchmark use it, so the lists they ask for are the lists that were
// filled.
QString listName(int i)
{
    return QStringLiteral("LIS%1").arg(i % Lists, 2, 10, QLatin1Char('0'));
}

// The fixture creates a data folder from the catalogue schema in a temporary directory, opens it,
// and fills it through the connection's raw handle.
struct Folder {
    QTemporaryDir dir;
    Database db{schema::catalogue()};
    Folder()
    {
        Database::createDataFolder(schema::catalogue(), dir.path());
        db.openDataFolder(dir.path(), {});
        sqlite3 *h = db.handle();
        // One transaction wraps both loops, so all 1,100,000 inserts are committed together by the
        // COMMIT after the second loop.
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        // ?9 appears twice, so PREZZOL and PREZZO get the same price. NPEZZI and VALUTA are
        // constants in the text.
        sqlite3_prepare_v2(h,
                           "INSERT INTO mag00 (LISTINO,CODICE,CODFSS,CODICE2,SIGF,CODF,DESCRIZION,CATEGORIA,PREZZOL,"
                           "PREZZO,NPEZZI,VALUTA) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?9,1,'EUR')",
                           -1, &st, nullptr);
        // The loop runs through all 20 lists before n moves on. For i = 7,919 the row goes to list
        // LIS19 with n = 395, SIGF S07 (395 % 97 = 7), CODF 0000395, CODICE S07-0000395 and CODFSS
        // S070000395.
        for (int i = 0; i < SupplierArticles; ++i) {
            const int n = i / Lists;
            const QByteArray l = listName(i).toUtf8();
            const QByteArray sigf = QStringLiteral("S%1").arg(n % 97, 2, 10, QLatin1Char('0')).toUtf8();
            const QByteArray codf = QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0')).toUtf8();
            const QByteArray code = sigf + '-' + codf;
            const QByteArray fss = sigf + codf;
            const QByteArray d = QStringLiteral("ARTICOLO DI LISTINO %1").arg(n).toUtf8();
            const QByteArray k = QStringLiteral("CAT%1").arg(n % 10).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, because each QByteArray is destroyed at
            // the end of this pass of the loop.
            sqlite3_bind_text(st, 1, l.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, fss.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, d.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 5, sigf.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 6, codf.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 7, d.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 8, k.constData(), -1, SQLITE_TRANSIENT);
            // Prices repeat every 1,000 rows, running from 1.5 to 1.5 + 999/7.
            sqlite3_bind_double(st, 9, 1.5 + (i % 1000) / 7.0);
            sqlite3_step(st);
            // The reset lets the one prepared statement run again with the next row's bindings.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_prepare_v2(h,
                           "INSERT INTO Listino (CODICE,DESCRIZION,CATEGORIA,PR_LISTINO,PREZZO,QUANT,STATO) "
                           "VALUES (?1,?2,?3,?4,?4,?5,1)",
                           -1, &st, nullptr);
        // Warehouse codes are M followed by the index in seven digits, M0000000 to M0099999, so
        // their text order is their numeric order.
        for (int i = 0; i < WarehouseArticles; ++i) {
            const QByteArray c = QStringLiteral("M%1").arg(i, 7, 10, QLatin1Char('0')).toUtf8();
            const QByteArray d = QStringLiteral("ARTICOLO DI MAGAZZINO %1").arg(i).toUtf8();
            const QByteArray k = QStringLiteral("CATEGORIA %1").arg(i % 40).toUtf8();
            sqlite3_bind_text(st, 1, c.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, d.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, k.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 4, 2.0 + i % 300);
            sqlite3_bind_double(st, 5, i % 25);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
};

// Builds the fixture on the first call and returns that same fixture to every benchmark in the
// process. It is allocated once and never destroyed.
Folder &folder()
{
    static Folder *f = new Folder;
    return *f;
}

// Reads a grid's page from where the table stands.
void readPage(Table &t, bool forward)
{
    // Stops after Page rows, or sooner if the cursor runs off the table in its direction of
    // travel. The field is looked up by name again on each row.
    for (int i = 0; i < Page && !(forward ? t.eof() : t.bof()); ++i) {
        benchmark::DoNotOptimize(t.fieldByName(QStringLiteral("CODICE")).asString());
        forward ? t.next() : t.prior();
    }
}

// Steps the statement to its end, touching column 2 of each row (column 0 is the rowid), then
// finalizes it. The caller therefore hands the statement over and must not use it again.
void readRaw(sqlite3_stmt *st)
{
    while (sqlite3_step(st) == SQLITE_ROW)
        benchmark::DoNotOptimize(sqlite3_column_text(st, 2));
    sqlite3_finalize(st);
}

// Prepares against the fixture's own connection, so the raw queries read the same database that
// the engine's tables read.
sqlite3_stmt *prepare(Database &db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db.handle(), sql, -1, &st, nullptr);
    return st;
}

// The UTF-8 copy is destroyed on return, so the binding must be SQLITE_TRANSIENT for SQLite to
// keep its own copy.
void bindText(sqlite3_stmt *st, int index, const QString &value)
{
    const QByteArray b = value.toUtf8();
    sqlite3_bind_text(st, index, b.constData(), -1, SQLITE_TRANSIENT);
}

// Choosing a price list: the supplier grid, whose table the catalogue keeps
// open, moves to the list's first article and shows a page.
void BM_OpenList(benchmark::State &state, bool engine)
{
    Folder &f = folder();
    // The table stays open across iterations, so on the engine side each timed iteration covers
    // only the seek and the page read.
    Table t(f.db);
    t.setTableName(QStringLiteral("mag00.dbf"));
    t.setIndexName(QStringLiteral("CODICE"));
    t.open();
    int n = 0;
    for (auto _ : state) {
        // n cycles through the 20 lists, so consecutive iterations ask for different lists.
        const QString list = listName(n++);
        if (engine) {
            // An empty code after the list name lands on the first key of that list.
            t.findNearest({list, QString()});
            readPage(t, true);
        } else {
            // The raw side prepares a statement on every iteration. Its LIMIT 40 equals Page, and
            // its ORDER BY follows the list and code order, plus the rowid.
            sqlite3_stmt *st =
                prepare(f.db, "SELECT rowid,* FROM mag00 WHERE LISTINO = ?1 ORDER BY LISTINO, CODICE, rowid LIMIT 40");
            bindText(st, 1, list);
            readRaw(st);
        }
    }
}

// Ctrl+End in the grid: the last page.
void BM_JumpToEnd(benchmark::State &state, bool engine)
{
    Folder &f = folder();
    Table t(f.db);
    t.setTableName(QStringLiteral("mag00.dbf"));
    t.setIndexName(QStringLiteral("CODICE"));
    t.open();
    for (auto _ : state) {
        if (engine) {
            state.PauseTiming(); // from wherever the grid stands: the top
            t.first();
            state.ResumeTiming();
            // Starting from the top, last() crosses the whole index, and readPage then walks back
            // 40 rows. The raw query reads those rows in descending order.
            t.last();
            readPage(t, false);
        } else {
            readRaw(prepare(f.db, "SELECT rowid,* FROM mag00 ORDER BY LISTINO DESC, CODICE DESC, rowid DESC LIMIT 40"));
        }
    }
}

// A supplier code typed by its beginning: the nearest match on the list.
void BM_FindSupplierPrefix(benchmark::State &state, bool engine)
{
    Folder &f = folder();
    Table t(f.db);
    t.setTableName(QStringLiteral("mag00.dbf"));
    t.setIndexName(QStringLiteral("CODFSS"));
    t.open();
    int n = 0;
    for (auto _ : state) {
        // The first seven characters of a stored article's code, as typed.
        const int i = int((qint64(n++) * 7919) % SupplierArticles);
        const QString list = listName(i);
        const int k = i / Lists;
        // For n = 1: i = 7,919, the list is LIS19 and k = 395. The formatted S070000395 is cut to
        // S070000, which is the first seven characters of that article's CODFSS.
        const QString prefix = QStringLiteral("S%1%2").arg(k % 97, 2, 10, QLatin1Char('0')).arg(k, 7, 10, QLatin1Char('0')).left(7);
        if (engine) {
            // Seeks the first key at or after the list and the prefix in the CODFSS index. The raw
            // query mirrors this with CODFSS >= ?2.
            t.findNearest({list, prefix});
            readPage(t, true);
        } else {
            sqlite3_stmt *st = prepare(f.db, "SELECT rowid,* FROM mag00 WHERE LISTINO = ?1 AND CODFSS >= ?2 "
                                             "ORDER BY LISTINO, CODFSS, rowid LIMIT 40");
            bindText(st, 1, list);
            bindText(st, 2, prefix);
            readRaw(st);
        }
    }
}

// A warehouse code typed by its beginning.
void BM_FindWarehousePrefix(benchmark::State &state, bool engine)
{
    Folder &f = folder();
    Table t(f.db);
    t.setTableName(QStringLiteral("Listino.dbf"));
    t.setIndexName(QStringLiteral("CODICE"));
    t.open();
    int n = 0;
    for (auto _ : state) {
        // The first six characters of a stored article's code, as typed.
        const QString prefix = QStringLiteral("M%1").arg((n++ * 7919) % WarehouseArticles, 7, 10, QLatin1Char('0')).left(6);
        if (engine) {
            t.findNearest({prefix});
            readPage(t, true);
        } else {
            sqlite3_stmt *st = prepare(f.db, "SELECT rowid,* FROM Listino WHERE CODICE >= ?1 ORDER BY CODICE, rowid LIMIT 40");
            bindText(st, 1, prefix);
            readRaw(st);
        }
    }
}

} // namespace

// Each benchmark is registered twice, once as the raw SQLite variant and once as the engine
// variant, chosen by the bool it is captured with.
BENCHMARK_CAPTURE(BM_OpenList, raw, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenList, engine, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_JumpToEnd, raw, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_JumpToEnd, engine, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindSupplierPrefix, raw, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindSupplierPrefix, engine, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindWarehousePrefix, raw, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindWarehousePrefix, engine, true)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return benchsupport::runWithRatios(argc, argv);
}
