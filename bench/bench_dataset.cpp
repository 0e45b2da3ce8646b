// Datasets over a table of a million supplier articles against raw SQLite:
// opening and going to the last row, key seeks, and a full scan.

#include "RatioReporter.h"

#include "engine/Database.h"
#include "engine/Table.h"
#include "schema/Schema.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

using namespace engine;

constexpr int Articles = 1'000'000;
// Each iteration of the seek benchmark runs this many lookups.
constexpr int Seeks = 10'000;

// Codes are padded to eight digits, so 42 gives ART00000042 and text order follows the number.
QString code(int i)
{
    return QStringLiteral("ART%1").arg(i, 8, 10, QLatin1Char('0'));
}

// The fixture holds 1,000,000 rows spread over seven lists, L0 to L6, by i % 7. They are loaded in
// a single transaction through the raw handle.
struct Folder {
    QTemporaryDir dir;
    Database db{schema::catalogue()};
    Folder()
    {
        Database::createDataFolder(schema::catalogue(), dir.path());
        db.openDataFolder(dir.path(), {});
        sqlite3 *h = db.handle();
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h,
                           "INSERT INTO mag00 (LISTINO,CODICE,DESCRIZION,CATEGORIA,PREZZO,NPEZZI,IMP) "
                           "VALUES (?1,?2,?3,?4,?5,?6,?7)",
                           -1, &st, nullptr);
        for (int i = 0; i < Articles; ++i) {
            const QByteArray l = QStringLiteral("L%1").arg(i % 7).toUtf8();
            const QByteArray c = code(i).toUtf8();
            const QByteArray d = QStringLiteral("Articolo di prova numero %1").arg(i).toUtf8();
            const QByteArray k = QStringLiteral("CATEGORIA %1").arg(i % 50).toUtf8();
            sqlite3_bind_text(st, 1, l.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, c.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, d.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, k.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 5, 1.5 + (i % 1000) / 7.0);
            // NPEZZI runs from 1 to 10, and IMP alternates between 0 and 1.
            sqlite3_bind_int(st, 6, 1 + i % 10);
            sqlite3_bind_int(st, 7, i % 2);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
};

// Built on first use and shared by every benchmark in the process. It is never destroyed.
Folder &folder()
{
    static Folder *f = new Folder;
    return *f;
}

// Rows that a jump to the end reads: the landing row and a screenful.
constexpr int LastScreenful = 41;

// Every column of the statement's row as a Qt value.
std::vector<QVariant> rawRow(sqlite3_stmt *st)
{
    const int columns = sqlite3_column_count(st);
    std::vector<QVariant> row(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        // Converts each value by its storage class in this row, not by the declared column type.
        // NULL and blob values become an invalid QVariant.
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER: row[size_t(c)] = qint64(sqlite3_column_int64(st, c)); break;
        case SQLITE_FLOAT: row[size_t(c)] = sqlite3_column_double(st, c); break;
        case SQLITE_TEXT:
            row[size_t(c)] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                               sqlite3_column_bytes(st, c));
            break;
        default: row[size_t(c)] = QVariant(); break;
        }
    }
    return row;
}

void BM_OpenAndLast(benchmark::State &state, bool engine)
{
    Folder &f = folder();
    for (auto _ : state) {
        if (engine) {
            // The engine side builds, opens and closes a table on every iteration, so opening the
            // table is part of what is timed.
            Table t(f.db);
            t.setTableName("mag00.dbf");
            t.setIndexName("CODICE");
            t.open();
            t.last();
            benchmark::DoNotOptimize(t.fieldByName("CODICE").asString());
        } else {
            // The last row and the screenful before it, every column read
            // into Qt values, as the dataset lands there for a grid to show.
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(f.db.handle(),
                               "SELECT rowid,* FROM mag00 ORDER BY LISTINO DESC, CODICE DESC, rowid DESC LIMIT ?1",
                               -1, &st, nullptr);
            // Fetches 41 rows in descending key order: the row that last() lands on plus the 40
            // rows before it.
            sqlite3_bind_int(st, 1, LastScreenful);
            std::vector<std::vector<QVariant>> rows;
            while (sqlite3_step(st) == SQLITE_ROW)
                rows.push_back(rawRow(st));
            // The first row fetched is the last row in key order.
            benchmark::DoNotOptimize(rows.front()[2].toString());
            sqlite3_finalize(st);
        }
    }
}

void BM_SeekKeys(benchmark::State &state, bool engine)
{
    Folder &f = folder();
    // A fixed seed gives the same 10,000 keys to both variants on every run.
    QRandomGenerator rng(7);
    std::vector<int> keys(Seeks);
    for (int &k : keys)
        k = int(rng.bounded(Articles));
    Table t(f.db);
    t.setTableName("mag00.dbf");
    t.setIndexName("CODICE");
    t.open();
    // The statement is prepared once, outside the timing loop. Each seek rebinds both parameters
    // and resets it afterwards.
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(f.db.handle(),
                       "SELECT rowid,* FROM mag00 WHERE LISTINO=?1 AND CODICE=?2 ORDER BY LISTINO,CODICE,rowid LIMIT 256",
                       -1, &st, nullptr);
    for (auto _ : state) {
        for (int k : keys) {
            const QString l = QStringLiteral("L%1").arg(k % 7), c = code(k);
            if (engine) {
                benchmark::DoNotOptimize(t.findKey({l, c}));
            } else {
                const QByteArray lb = l.toUtf8(), cb = c.toUtf8();
                sqlite3_bind_text(st, 1, lb.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, cb.constData(), -1, SQLITE_TRANSIENT);
                while (sqlite3_step(st) == SQLITE_ROW)
                    benchmark::DoNotOptimize(sqlite3_column_text(st, 2));
                // The reset does not clear the bindings; the next seek overwrites both of them.
                sqlite3_reset(st);
            }
        }
    }
    sqlite3_finalize(st);
    // Items are counted as seeks, so the reported rate is seeks per second.
    state.SetItemsProcessed(state.iterations() * Seeks);
}

void BM_Scan(benchmark::State &state, bool engine)
{
    Folder &f = folder();
    for (auto _ : state) {
        double sum = 0;
        if (engine) {
            Table t(f.db);
            t.setTableName("mag00.dbf");
            t.setIndexName("CODICE");
            t.open();
            // The fields are looked up once, and the references then read whichever row the cursor
            // stands on.
            Field &price = t.fieldByName("PREZZO");
            Field &descr = t.fieldByName("DESCRIZION");
            for (t.first(); !t.eof(); t.next()) {
                sum += price.asFloat();
                benchmark::DoNotOptimize(descr.asString());
            }
        } else {
            // Every column read into Qt values, as a program reading rows would.
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(f.db.handle(), "SELECT rowid,* FROM mag00 ORDER BY LISTINO,CODICE,rowid",
                               -1, &st, nullptr);
            const int columns = sqlite3_column_count(st);
            std::vector<QVariant> row;
            row.resize(size_t(columns));
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER: row[size_t(c)] = qint64(sqlite3_column_int64(st, c)); break;
                    case SQLITE_FLOAT: row[size_t(c)] = sqlite3_column_double(st, c); break;
                    case SQLITE_TEXT:
                        // Text is fetched as UTF-16. sqlite3_column_bytes16 counts bytes, so
                        // halving it gives the char16_t count that Qt expects.
                        row[size_t(c)] = QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_text16(st, c)),
                                                           sqlite3_column_bytes16(st, c) / 2);
                        break;
                    default: row[size_t(c)] = QVariant(); break;
                    }
                }
                // Column 11 counts the rowid as column 0. Summing it keeps the reads from being
                // optimized away.
                sum += row[11].toDouble();
            }
            sqlite3_finalize(st);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Articles);
}

} // namespace

BENCHMARK_CAPTURE(BM_OpenAndLast, raw, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenAndLast, engine, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SeekKeys, raw, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SeekKeys, engine, true)->Unit(benchmark::kMillisecond);
// Each benchmark runs exactly two iterations, because one pass already reads all 1,000,000 rows.
BENCHMARK_CAPTURE(BM_Scan, raw, false)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_Scan, engine, true)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    return benchsupport::runWithRatios(argc, argv);
}
