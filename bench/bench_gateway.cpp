// OpenSql of a 100,000-row result: locally into a memory table, and through
// the remote data server with and without compression, against the same
// query read with raw SQLite.

#include "RatioReporter.h"

#include "core/Dati.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "platform/ScriptedUserInteraction.h"
#include "platform/XmlRpcClient.h"
#include "schema/Schema.h"
#include "tests/platform/TestDataServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

constexpr int Rows = 100'000;
// The same query is used by the raw read and by OpenSql, and its five columns match the size of
// the raw path's row vector.
const QString Sql = QStringLiteral("select LISTINO, CODICE, DESCRIZION, PREZZO, NPEZZI from mag00");

struct Setup {
    QTemporaryDir dir;
    engine::Database db{schema::catalogue()};
    platform::ScriptedUserInteraction ui;
    std::unique_ptr<core::TDati> dati;
    std::unique_ptr<testsupport::TestDataServer> server;
    Setup()
    {
        engine::Database::createDataFolder(schema::catalogue(), dir.path());
        db.openDataFolder(dir.path(), {});
        sqlite3 *h = db.handle();
        // All 100,000 inserts run in one transaction.
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "INSERT INTO mag00 (LISTINO,CODICE,DESCRIZION,PREZZO,NPEZZI) VALUES (?1,?2,?3,?4,?5)",
                           -1, &st, nullptr);
        for (int i = 0; i < Rows; ++i) {
            const QByteArray c = QStringLiteral("ART%1").arg(i, 8, 10, QLatin1Char('0')).toUtf8();
            const QByteArray d = QStringLiteral("Articolo di prova %1").arg(i).toUtf8();
            // "L1" is a literal that outlives the statement, so SQLITE_STATIC is used. c and d
            // change every loop, so SQLITE_TRANSIENT copies them.
            sqlite3_bind_text(st, 1, "L1", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, c.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, d.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 4, i / 7.0);
            sqlite3_bind_int(st, 5, i % 10);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        // TDati and the data server are created only after the rows are committed; the server
        // reaches the same data file by its path.
        dati = std::make_unique<core::TDati>(db, &ui);
        server = std::make_unique<testsupport::TestDataServer>(dir.filePath(QString::fromLatin1(engine::Database::DataFileName)));
    }
};

Setup &setup()
{
    // Never deleted, so the data, the TDati and the server persist across all four benchmarks.
    static Setup *s = new Setup;
    return *s;
}

// mode -1 reads with raw SQLite, 0 runs OpenSql locally, 1 goes through the server, and 2 goes
// through the server with compression, the last ConfigureServer argument.
void BM_OpenSql(benchmark::State &state, int mode)
{
    Setup &s = setup();
    engine::MemTable table(s.db);
    table.setName(QStringLiteral("Risultato"));
    // Setup is shared, so each run sets or clears the server itself and does not inherit the
    // previous benchmark's configuration.
    if (mode > 0) {
        s.dati->ConfigureServer(true, QStringLiteral("127.0.0.1"), QString::number(s.server->port()), mode == 2);
        s.dati->Client().setTimeout(120000);
    } else {
        s.dati->ConfigureServer(false, {}, {}, false);
    }
    for (auto _ : state) {
        if (mode < 0) {
            sqlite3_stmt *st = nullptr;
            // Prepared inside the timed loop, and every column is converted into a QVariant, so
            // the raw read pays a conversion cost comparable to filling the memory table.
            sqlite3_prepare_v2(s.db.handle(), Sql.toUtf8().constData(), -1, &st, nullptr);
            std::vector<QVariant> row(5);
            int n = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                row[0] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
                row[1] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
                row[2] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)));
                row[3] = sqlite3_column_double(st, 3);
                row[4] = qint64(sqlite3_column_int64(st, 4));
                ++n;
            }
            sqlite3_finalize(st);
            benchmark::DoNotOptimize(n);
        } else {
            if (!s.dati->OpenSql(Sql, &table, true))
                state.SkipWithError("OpenSql failed");
            benchmark::DoNotOptimize(table.recordCount());
            // Closed after each iteration, so the next OpenSql fills the table afresh.
            table.close();
        }
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

} // namespace

BENCHMARK_CAPTURE(BM_OpenSql, raw, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenSql, local, 0)->Unit(benchmark::kMillisecond);
// Server transfers move the whole 100,000-row result each time, so these runs are limited to two
// iterations.
BENCHMARK_CAPTURE(BM_OpenSql, server, 1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_OpenSql, server_compressed, 2)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    // The Qt application object exists for the whole run, before Setup creates the client and the
    // test server.
    QCoreApplication app(argc, argv);
    return benchsupport::runWithRatios(argc, argv);
}
