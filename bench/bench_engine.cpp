// The storage engine against raw SQLite prepared statements doing the same
// work: bulk insert of supplier articles, exact key seeks, counter assignment.

#include "RatioReporter.h"

#include "engine/Counters.h"
#include "engine/Database.h"
#include "engine/RowWriter.h"
#include "engine/TableStore.h"
#include "schema/Schema.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

namespace {

using namespace engine;

constexpr int Articles = 1'000'000;

struct Article {
    QString listino, codice, codice2, descr, codfss, categoria;
    double prezzo;
    int npezzi;
};

const std::vector<Article> &articles()
{
    static const std::vector<Article> data = [] {
        std::vector<Article> v;
        v.reserve(Articles);
        for (int i = 0; i < Articles; ++i) {
            const QString code = QStringLiteral("ART%1").arg(i, 8, 10, QLatin1Char('0'));
            v.push_back({QStringLiteral("L%1").arg(i % 7), code, code + QStringLiteral("-X"),
                         QStringLiteral("Articolo di prova numero %1").arg(i), code,
                         QStringLiteral("CATEGORIA %1").arg(i % 50), 1.5 + (i % 1000) / 7.0,
                         1 + i % 10});
        }
        return v;
    }();
    return data;
}

// A fresh data folder with an empty supplier-article table.
struct Folder {
    QTemporaryDir dir;
    Database db{schema::catalogue()};
    Folder()
    {
        Database::createDataFolder(schema::catalogue(), dir.path());
        db.openDataFolder(dir.path(), {});
    }
};

void insertEngine(Database &db)
{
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
    sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

void insertRaw(Database &db)
{
    sqlite3 *h = db.handle();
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
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_InsertMag00(benchmark::State &state, bool engine)
{
    articles();
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<Folder>();
        state.ResumeTiming();
        engine ? insertEngine(f->db) : insertRaw(f->db);
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Articles);
}

// One shared filled folder for the seeks.
Folder &filled()
{
    static Folder *f = [] {
        auto *folder = new Folder;
        insertRaw(folder->db);
        return folder;
    }();
    return *f;
}

constexpr int Seeks = 10'000;

void BM_SeekMag00(benchmark::State &state, bool engine)
{
    Folder &f = filled();
    QRandomGenerator rng(42);
    std::vector<int> keys(Seeks);
    for (int &k : keys)
        k = int(rng.bounded(Articles));
    IndexSeek seek(f.db, f.db.table("mag00.dbf"), "CODICE");
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(f.db.handle(),
                       "SELECT rowid FROM mag00 WHERE LISTINO IS ?1 AND CODICE IS ?2 "
                       "ORDER BY LISTINO, CODICE, rowid LIMIT 1",
                       -1, &st, nullptr);
    qint64 found = 0;
    for (auto _ : state) {
        for (int k : keys) {
            const Article &a = articles()[size_t(k)];
            if (engine) {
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

void BM_Counter(benchmark::State &state, bool engine)
{
    Folder f;
    Counters counters(f.db, nullptr);
    counters.next("doct00.DBF", "NUMERO");
    sqlite3 *h = f.db.handle();
    sqlite3_stmt *sel = nullptr, *upd = nullptr;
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
                sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                bindText(sel, 1, table);
                bindText(sel, 2, field);
                sqlite3_step(sel);
                const qint64 rowid = sqlite3_column_int64(sel, 0);
                const qint64 num = sqlite3_column_int64(sel, 1);
                sqlite3_reset(sel);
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

BENCHMARK_CAPTURE(BM_InsertMag00, raw, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_InsertMag00, engine, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_SeekMag00, raw, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SeekMag00, engine, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Counter, raw, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Counter, engine, true)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return benchsupport::runWithRatios(argc, argv);
}
