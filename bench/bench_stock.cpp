// Recomputing the stock of the warehouse articles from 200,000 documents
// with 2,000,000 lines (sales, purchases and orders in two currencies),
// against a raw SQLite replay of the same movements in one transaction: the
// figures zeroed, every line read in date order, its article read and
// written back. TARVELLO_BENCH_DOCUMENTS makes the data smaller.

#include "RatioReporter.h"

#include "core/ArticleCost.h"
#include "engine/Database.h"
#include "schema/Schema.h"
#include "warehouse/StockRecalc.h"

#include <QDate>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

using engine::Database;

// Article codes run from ART100000 to ART101999.
constexpr int Articles = 2000;
constexpr int LinesPerDocument = 10;

// A positive TARVELLO_BENCH_DOCUMENTS sets the document count. An unset, zero, negative or
// non-numeric value leaves 200,000, which at 10 lines each gives 2,000,000 lines.
int documentCount()
{
    const char *v = std::getenv("TARVELLO_BENCH_DOCUMENTS");
    return v && std::atoi(v) > 0 ? std::atoi(v) : 200000;
}

void exec(sqlite3 *h, const char *sql)
{
    sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
}

// The whole data set is written inside one transaction, so two million rows are not committed one
// by one.
struct Folder {
    QTemporaryDir dir;
    Database db{schema::catalogue()};
    Folder()
    {
        Database::createDataFolder(schema::catalogue(), dir.path());
        db.openDataFolder(dir.path(), {});
        sqlite3 *h = db.handle();
        exec(h, "BEGIN");
        // Three causals, read in rawReplay's terms. VE lowers QUANT, adds to SVENDITA and
        // SCARICO_VA, and moves DUSCARICO. AC raises QUANT, CARICO and CARICO_VA, sets COSTO and
        // moves DUCARICO. OF adds only to ORDINATO.
        exec(h, "INSERT INTO CAUSMAG (CODICE, ES, SV, VS, CF, VC, UCA, DUC, DUS, QO) VALUES "
                "('VE', -1, 1, 1, 0, 0, 0, 0, 1, 0), ('AC', 1, 0, 0, 1, 1, 1, 1, 0, 0), "
                "('OF', 0, 0, 0, 0, 0, 0, 0, 0, 1)");
        sqlite3_stmt *st = nullptr;
        // ?1 fills both CODICE and DESCRIZION. INVENTARIO 1 makes each article one that rawReplay
        // moves, since it skips articles where that field is 0.
        sqlite3_prepare_v2(h, "INSERT INTO Listino (CODICE, DESCRIZION, VALUTA, NPEZZI, INVENTARIO, SCORTA) "
                              "VALUES (?1, ?1, 'EUR', 1, 1, 5)", -1, &st, nullptr);
        for (int a = 0; a < Articles; ++a) {
            const std::string code = "ART" + std::to_string(100000 + a);
            sqlite3_bind_text(st, 1, code.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_stmt *header = nullptr, *line = nullptr;
        // NUMDOC repeats NUMERO through the same parameter.
        sqlite3_prepare_v2(h, "INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, COD_CAUS, VALUTA) "
                              "VALUES (?1, ?2, 'FA', ?1, ?3, ?4, ?5)", -1, &header, nullptr);
        // Every line is in list 'Magazzino', the only list rawReplay moves.
        sqlite3_prepare_v2(h, "INSERT INTO docd00 (AUTOINC, NUMERO, RIGA, LISTINO, CODART, QTA, PREZZO2) "
                              "VALUES (?1, ?2, ?3, 'Magazzino', ?4, ?5, ?6)", -1, &line, nullptr);
        // Chosen by d % 5: three documents in five are VE, one is AC and one is OF.
        const char *causals[] = {"VE", "AC", "VE", "OF", "VE"};
        qint64 autoinc = 1;
        const int documents = documentCount();
        for (int d = 1; d <= documents; ++d) {
            // Dates spread over 700 days and repeat: d = 100 gives 700 % 700 = 0, the first day
            // again, so many documents share a date.
            const QDate date = QDate(2023, 1, 1).addDays((d * 7) % 700);
            const QByteArray iso = date.toString(Qt::ISODate).toLatin1();
            const QByteArray year = QByteArray::number(date.year());
            sqlite3_bind_int64(header, 1, d);
            sqlite3_bind_text(header, 2, year.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(header, 3, iso.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(header, 4, causals[d % 5], -1, SQLITE_STATIC);
            // Every eleventh document is in LIT, so its prices go through convert.
            sqlite3_bind_text(header, 5, d % 11 == 0 ? "LIT" : "EUR", -1, SQLITE_STATIC);
            sqlite3_step(header);
            sqlite3_reset(header);
            for (int l = 0; l < LinesPerDocument; ++l) {
                // Each document uses ten different articles, since l × 17 stays below 2000: d = 1
                // uses ART100031, ART100048 and so on.
                const std::string code = "ART" + std::to_string(100000 + (d * 31 + l * 17) % Articles);
                sqlite3_bind_int64(line, 1, autoinc++);
                sqlite3_bind_int64(line, 2, d);
                sqlite3_bind_int(line, 3, (l + 1) * 10);
                sqlite3_bind_text(line, 4, code.c_str(), -1, SQLITE_TRANSIENT);
                // Quantities run 1 to 9, and the price is ten times the same factor.
                sqlite3_bind_double(line, 5, 1 + (d + l) % 9);
                sqlite3_bind_double(line, 6, 10.0 * (1 + (d + l) % 9));
                sqlite3_step(line);
                sqlite3_reset(line);
            }
        }
        sqlite3_finalize(header);
        sqlite3_finalize(line);
        exec(h, "COMMIT");
    }
};

// Built on the first call, which comes before the timed loop of the first variant, and shared by
// both variants.
Folder &folder()
{
    static Folder f;
    return f;
}

// Has the function type StockRecalc's constructor takes; the last two arguments are ignored. Equal
// or empty currencies return the value unchanged. 19362.7 LIT to EUR gives 10, and any other
// differing pair multiplies.
double convert(const QString &from, const QString &to, double value, const QString &, double)
{
    if (from == to || from.isEmpty() || to.isEmpty())
        return value;
    return from == QLatin1String("LIT") ? value / 1936.27 : value * 1936.27;
}

// The CAUSMAG flags, each used in rawReplay as a factor on the quantity or value, or as a switch.
struct Causal {
    int es, sv, vs, cf, vc, uca, duc, dus, qo;
};

// The same replay written straight on SQLite: causals read once, every line
// moves its article's quantities, values, last cost and dates.
void rawReplay(sqlite3 *h)
{
    exec(h, "BEGIN IMMEDIATE");
    // Every figure is zeroed first, so each run starts from the same totals, whatever ran before.
    exec(h, "UPDATE Listino SET QUANT=0, ORDINATO=0, IMPEGNATO=0, GIACENZA=0, CARICO=0, CARICO_VA=0, CALTRI=0, "
            "SVENDITA=0, SALTRI=0, SCARICO_VA=0, VALORE=0, COSTO=0");
    std::map<std::string, Causal> causals;
    sqlite3_stmt *c = nullptr;
    sqlite3_prepare_v2(h, "SELECT CODICE, ES, SV, VS, CF, VC, UCA, DUC, DUS, QO FROM CAUSMAG", -1, &c, nullptr);
    // Keyed by causal code; a document whose causal is missing here is skipped.
    while (sqlite3_step(c) == SQLITE_ROW)
        causals[reinterpret_cast<const char *>(sqlite3_column_text(c, 0))] =
            Causal{sqlite3_column_int(c, 1), sqlite3_column_int(c, 2), sqlite3_column_int(c, 3), sqlite3_column_int(c, 4),
                   sqlite3_column_int(c, 5), sqlite3_column_int(c, 6), sqlite3_column_int(c, 7),
                   sqlite3_column_int(c, 8), sqlite3_column_int(c, 9)};
    sqlite3_finalize(c);
    sqlite3_stmt *read = nullptr, *find = nullptr, *write = nullptr;
    // The LEFT JOIN gives a header without lines one row with NULL line columns, which is skipped
    // below. Ordering by date, then number and line, applies the movements in time order, and that
    // order decides the last cost and dates.
    sqlite3_prepare_v2(h, "SELECT T.DATA, T.VALUTA, T.COD_CAUS, D.LISTINO, D.CODART, D.QTA, D.PREZZO2 FROM doct00 T "
                          "LEFT JOIN docd00 D ON D.NUMERO = T.NUMERO ORDER BY T.DATA, T.NUMERO, T.rowid, D.RIGA, D.rowid",
                       -1, &read, nullptr);
    // When more than one article has the code, only the one with the lowest rowid is moved.
    sqlite3_prepare_v2(h, "SELECT rowid, INVENTARIO, VALUTA, QUANT, ORDINATO, CARICO, CARICO_VA, SVENDITA, SCARICO_VA, "
                          "COSTO, DUSCARICO, DUCARICO, NPEZZI FROM Listino WHERE CODICE = ?1 ORDER BY rowid LIMIT 1",
                       -1, &find, nullptr);
    sqlite3_prepare_v2(h, "UPDATE Listino SET QUANT=?2, ORDINATO=?3, CARICO=?4, CARICO_VA=?5, SVENDITA=?6, "
                          "SCARICO_VA=?7, COSTO=?8, DUSCARICO=?9, DUCARICO=?10 WHERE rowid=?1",
                       -1, &write, nullptr);
    while (sqlite3_step(read) == SQLITE_ROW) {
        const auto cz = causals.find(reinterpret_cast<const char *>(sqlite3_column_text(read, 2)));
        if (cz == causals.end() || sqlite3_column_type(read, 3) == SQLITE_NULL)
            continue;
        if (std::string(reinterpret_cast<const char *>(sqlite3_column_text(read, 3))) != "Magazzino")
            continue;
        const Causal &k = cz->second;
        sqlite3_bind_text(find, 1, reinterpret_cast<const char *>(sqlite3_column_text(read, 4)), -1, SQLITE_TRANSIENT);
        // Only an article that is found and has a non-zero INVENTARIO is written; any other is
        // read and dropped.
        if (sqlite3_step(find) == SQLITE_ROW && sqlite3_column_int(find, 1) != 0) {
            const double q = sqlite3_column_double(read, 5);
            const QString from = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(read, 1)));
            const QString to = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(find, 2)));
            // The price is converted from the document's currency to the article's: 19362.7 on a
            // LIT document for an EUR article becomes 10.
            const double v = convert(from, to, sqlite3_column_double(read, 6), {}, 1);
            // ISO dates compare as text in date order. A NULL date reads as "", which is below any
            // date, so the first matching movement sets it.
            const std::string date = reinterpret_cast<const char *>(sqlite3_column_text(read, 0));
            std::string dus = sqlite3_column_type(find, 10) == SQLITE_NULL ? "" : reinterpret_cast<const char *>(sqlite3_column_text(find, 10));
            std::string duc = sqlite3_column_type(find, 11) == SQLITE_NULL ? "" : reinterpret_cast<const char *>(sqlite3_column_text(find, 11));
            if (k.dus == 1 && date > dus)
                dus = date;
            if (k.duc == 1 && date > duc)
                duc = date;
            sqlite3_bind_int64(write, 1, sqlite3_column_int64(find, 0));
            // Each figure adds its causal factor times the quantity or the converted value: a VE
            // line of 3 takes 3 from QUANT and adds 3 to SVENDITA.
            sqlite3_bind_double(write, 2, sqlite3_column_double(find, 3) + k.es * q);
            sqlite3_bind_double(write, 3, sqlite3_column_double(find, 4) + k.qo * q);
            sqlite3_bind_double(write, 4, sqlite3_column_double(find, 5) + k.cf * q);
            sqlite3_bind_double(write, 5, sqlite3_column_double(find, 6) + k.vc * v);
            sqlite3_bind_double(write, 6, sqlite3_column_double(find, 7) + k.sv * q);
            sqlite3_bind_double(write, 7, sqlite3_column_double(find, 8) + k.vs * v);
            // A causal with UCA 1 sets COSTO through core::ArticleCost from the unit value v / q
            // and NPEZZI, or to 0 when the quantity is 0; any other causal keeps the stored cost.
            sqlite3_bind_double(write, 8, k.uca == 1 ? (q != 0 ? core::ArticleCost(v / q, sqlite3_column_double(find, 12)) : 0)
                                                     : sqlite3_column_double(find, 9));
            sqlite3_bind_text(write, 9, dus.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(write, 10, duc.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(write);
            sqlite3_reset(write);
        }
        // Reset whether or not a row was found, so the next line can bind a new code.
        sqlite3_reset(find);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(find);
    sqlite3_finalize(write);
    exec(h, "COMMIT");
}

void BM_Recompute(benchmark::State &state, bool engine)
{
    Folder &f = folder();
    for (auto _ : state) {
        if (engine) {
            // StockRecalc works on the same folder, with convert in both callback positions.
            warehouse::StockRecalc recalc(f.db, &convert, &convert, nullptr, nullptr);
            recalc.RecalculateAll();
        } else {
            // Both variants run one after the other on the shared folder.
            rawReplay(f.db.handle());
        }
    }
}

} // namespace

// One iteration each, raw first.
BENCHMARK_CAPTURE(BM_Recompute, raw, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Recompute, engine, true)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return benchsupport::runWithRatios(argc, argv);
}
