// The storage engine against raw SQLite prepared statements doing the same
// work: bulk insert of supplier articles, exact key seeks, counter assignment.
// "raw" is a plain connection with the engine's cache settings (a large page
// cache, temporary b-trees in memory); "rawdefault" one with SQLite's
// defaults. The ratios are printed against both.

#include "RatioReporter.h"

#include "engine/Counters.h"
#include "engine/Database.h"
#include "engine/RowWriter.h"
#include "engine/TableStore.h"
#include "schema/Schema.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

namespace {

using namespace engine;

// Row count used for the generated data, the items-processed figure of the insert runs and the
// range of seek keys, so rng.bounded(Articles) yields 0 to 999,999.
constexpr int Articles = 1'000'000;

// Field order matches the column lists of both insert paths and the RowWriter indices 0 to 7.
struct Article {
    QString listino, codice, codice2, descr, codfss, categoria;
    double prezzo;
    int npezzi;
};

// The vector is built once on first call, through a function-local static, so every benchmark
// inserts and looks up identical values.
const std::vector<Article> &articles()
{
    static const std::vector<Article> data = [] {
        std::vector<Article> v;
        v.reserve(Articles);
        for (int i = 0; i < Articles; ++i) {
            const QString code = QStringLiteral("ART%1").arg(i, 8, 10, QLatin1Char('0'));
            // Codes are zero-padded to eight digits, so they are unique and sort in numeric order.
            // For i=42 this gives ART00000042 and ART00000042-X, listino L0 (42 % 7), CATEGORIA
            // 42, prezzo 1.5 + 42/7.0 = 7.5 and npezzi 3.
            v.push_back({QStringLiteral("L%1").arg(i % 7), code, code + QStringLiteral("-X"),
                         QStringLiteral("Articolo di prova numero %1").arg(i), code,
                         QStringLiteral("CATEGORIA %1").arg(i % 50), 1.5 + (i % 1000) / 7.0,
                         1 + i % 10});
        }
        return v;
    }();
    return data;
}

// A plain connection to a data folder's database, with SQLite's defaults or
// with the page cache and temporary store that the engine sets.
struct RawConnection {
    sqlite3 *h = nullptr;
    RawConnection(const QString &folder, bool tuned)
    {
        // Without SQLITE_OPEN_CREATE the database file must already exist, which Folder ensures by
        // creating the data folder before any RawConnection is made.
        sqlite3_open_v2(QFile::encodeName(QDir(folder).filePath(Database::DataFileName)).constData(), &h,
                        SQLITE_OPEN_READWRITE, nullptr);
        // Waits up to five seconds on a lock instead of failing at once with SQLITE_BUSY, since
        // the engine's own connection to the same file may stay open alongside.
        sqlite3_busy_timeout(h, 5000);
        if (tuned) {
            // A negative cache_size is read by SQLite as KiB rather than pages, so this gives the
            // same cache budget as Database::PageCacheKib.
            const QByteArray cache = QByteArray("PRAGMA cache_size=-") + QByteArray::number(Database::PageCacheKib);
            sqlite3_exec(h, cache.constData(), nullptr, nullptr, nullptr);
            sqlite3_exec(h, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
        }
    }
    ~RawConnection() { sqlite3_close_v2(h); }
};

enum class Who { Engine, Raw, RawDefault };

// A fresh data folder with an empty supplier-article table.
struct Folder {
    // Members are destroyed in reverse order, so raw and db close their connections before the
    // temporary directory is removed.
    QTemporaryDir dir;
    Database db{schema::catalogue()};
    std::unique_ptr<RawConnection> raw;
    Folder(Who who = Who::Engine)
    {
        // The schema is created for every variant, but only the Engine variant opens it through
        // Database; the other two attach a RawConnection instead.
        Database::createDataFolder(schema::catalogue(), dir.path());
        if (who == Who::Engine)
            db.openDataFolder(dir.path(), {});
        else
            raw = std::make_unique<RawConnection>(dir.path(), who == Who::Raw);
    }
    sqlite3 *handle() const { return raw ? raw->h : db.handle(); }
};

void insertEngine(Database &db)
{
    // One transaction around the million inserts, matching the BEGIN IMMEDIATE/COMMIT of insertRaw
    // so both sides commit once.
    Transaction tx(db);
    RowWriter w(db, db.table("mag00.dbf"),
                {"LISTINO", "CODICE", "CODICE2", "DESCRIZION", "CODFSS", "CATEGORIA", "PREZZO",
                 "NPEZZI"});
    for (const Article &a : articles()) {
        w.set(0, a.listino);
        w.set(1, a.codice);
        w.set(2, a.codice2);
        w.set(3, a.descr);
        w.set(4, a.codfss);
        w.set(5, a.categoria);
        w.set(6, a.prezzo);
        w.set(7, a.npezzi);
        w.insert();
    }
    tx.commit();
}

void bindText(sqlite3_stmt *st, int i, const QString &s)
{
    // The length is in bytes: size() counts UTF-16 units of two bytes each, so "L3" passes 4.
    // SQLITE_TRANSIENT makes SQLite take its own copy.
    sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

void insertRaw(sqlite3 *h)
{
    // IMMEDIATE takes the write lock up front, so the whole batch runs as a single write
    // transaction.
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO mag00 (LISTINO,CODICE,CODICE2,DESCRIZION,CODFSS,CATEGORIA,PREZZO,"
                       "NPEZZI) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)",
                       -1, &st, nullptr);
    for (const Article &a : articles()) {
        bindText(st, 1, a.listino);
        bindText(st, 2, a.codice);
        bindText(st, 3, a.codice2);
        bindText(st, 4, a.descr);
        bindText(st, 5, a.codfss);
        bindText(st, 6, a.categoria);
        sqlite3_bind_double(st, 7, a.prezzo);
        sqlite3_bind_int(st, 8, a.npezzi);
        sqlite3_step(st);
        // Reset after each step lets the same prepared statement be rebound for the next article;
        // the following bind calls replace every parameter.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_InsertMag00(benchmark::State &state, Who who)
{
    // Generates the articles before the timed loop, so their construction is not measured.
    articles();
    for (auto _ : state) {
        // Folder creation and teardown are excluded from the timing; a new folder each iteration
        // keeps every run inserting into an empty table.
        state.PauseTiming();
        auto f = std::make_unique<Folder>(who);
        state.ResumeTiming();
        who == Who::Engine ? insertEngine(f->db) : insertRaw(f->handle());
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Articles);
}

// One shared filled folder for the seeks, with its connections.
Folder &filled()
{
    // Allocated once and never deleted, so the three seek benchmarks share one filled table that
    // lives until exit. It is filled with insertRaw over the engine's own handle.
    static Folder *f = [] {
        auto *folder = new Folder;
        insertRaw(folder->db.handle());
        return folder;
    }();
    return *f;
}

constexpr int Seeks = 10'000;

void BM_SeekMag00(benchmark::State &state, Who who)
{
    Folder &f = filled();
    const bool engine = who == Who::Engine;
    // Each run opens its own plain connection, used only for the prepared SELECT, tuned only for
    // the Raw variant.
    RawConnection raw(f.dir.path(), who == Who::Raw);
    // Fixed seed 42, so all three variants seek the same 10,000 keys.
    QRandomGenerator rng(42);
    std::vector<int> keys(Seeks);
    for (int &k : keys)
        k = int(rng.bounded(Articles));
    IndexSeek seek(f.db, f.db.table("mag00.dbf"), "CODICE");
    sqlite3_stmt *st = nullptr;
    // IS also matches NULL, unlike =. ORDER BY with LIMIT 1 returns the first matching rowid in
    // key order, the raw counterpart of the engine's exact seek.
    sqlite3_prepare_v2(raw.h,
                       "SELECT rowid FROM mag00 WHERE LISTINO IS ?1 AND CODICE IS ?2 "
                       "ORDER BY LISTINO, CODICE, rowid LIMIT 1",
                       -1, &st, nullptr);
    qint64 found = 0;
    for (auto _ : state) {
        for (int k : keys) {
            const Article &a = articles()[size_t(k)];
            if (engine) {
                // A miss adds 0; the rowid sum exists only to be passed to DoNotOptimize, so the
                // lookups cannot be discarded.
                found += seek.exact({a.listino, a.codice}).value_or(0);
            } else {
                bindText(st, 1, a.listino);
                bindText(st, 2, a.codice);
                if (sqlite3_step(st) == SQLITE_ROW)
                    found += sqlite3_column_int64(st, 0);
                sqlite3_reset(st);
            }
        }
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * Seeks);
}

constexpr int CounterTakes = 200;

void BM_Counter(benchmark::State &state, Who who)
{
    const bool engine = who == Who::Engine;
    Folder f;
    Counters counters(f.db, nullptr);
    // Taken once outside the timed loop, so this first call is not counted.
    counters.next("doct00.DBF", "NUMERO");
    RawConnection raw(f.dir.path(), who == Who::Raw);
    sqlite3 *h = raw.h;
    sqlite3_stmt *sel = nullptr, *upd = nullptr;
    // UPPER on both sides makes the match case-insensitive, so "doct00.DBF" also matches
    // "DOCT00.DBF". TABLE is quoted because it is an SQL keyword.
    sqlite3_prepare_v2(h,
                       "SELECT rowid, NUM FROM Tarvello WHERE UPPER(\"TABLE\")=UPPER(?1) AND "
                       "UPPER(FIELD)=UPPER(?2) LIMIT 1",
                       -1, &sel, nullptr);
    sqlite3_prepare_v2(h, "UPDATE Tarvello SET NUM=?1 WHERE rowid=?2", -1, &upd, nullptr);
    const QString table = QStringLiteral("doct00.DBF"), field = QStringLiteral("NUMERO");
    qint64 sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < CounterTakes; ++i) {
            if (engine) {
                sum += counters.next(table, field);
            } else {
                // Each take is its own write transaction, so 200 commits per iteration. Taking the
                // write lock before the SELECT keeps other writers out between the read and the
                // UPDATE.
                sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                bindText(sel, 1, table);
                bindText(sel, 2, field);
                sqlite3_step(sel);
                const qint64 rowid = sqlite3_column_int64(sel, 0);
                const qint64 num = sqlite3_column_int64(sel, 1);
                sqlite3_reset(sel);
                // Stores the next value and counts the one read: NUM=5 adds 5 to the sum and
                // leaves 6 in the row.
                sqlite3_bind_int64(upd, 1, num + 1);
                sqlite3_bind_int64(upd, 2, rowid);
                sqlite3_step(upd);
                sqlite3_reset(upd);
                sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
                sum += num;
            }
        }
    }
    sqlite3_finalize(sel);
    sqlite3_finalize(upd);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * CounterTakes);
}

} // namespace

// Each insert run loads a million rows, so it runs once; counter runs repeat three times, and
// seeks use the library's own iteration count.
BENCHMARK_CAPTURE(BM_InsertMag00, rawdefault, Who::RawDefault)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_InsertMag00, raw, Who::Raw)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_InsertMag00, engine, Who::Engine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_SeekMag00, rawdefault, Who::RawDefault)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SeekMag00, raw, Who::Raw)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SeekMag00, engine, Who::Engine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Counter, rawdefault, Who::RawDefault)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Counter, raw, Who::Raw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Counter, engine, Who::Engine)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return benchsupport::runWithRatios(argc, argv);
}
