// Loading a data-server result of 100,000 rows (the memory tables' CSV stream)
// into a memory table, against raw SQLite prepared statements inserting the
// same rows, already typed, into a table of the same in-memory database.

#include "RatioReporter.h"

#include "engine/Catalogue.h"
#include "engine/CsvStream.h"
#include "engine/Database.h"
#include "engine/MemTable.h"

#include <QDate>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

using namespace engine;

constexpr int Rows = 100'000;

// The under-stock result: articles with their quantities.
struct Row {
    QString categoria, codice, descrizion, valuta, iva, um;
    // The struct's field order differs from the CSV's. In the CSV columns, NPEZZI comes right
    // after VALUTA, and stream() and loadRaw follow that order.
    int npezzi;
    double quant, scorta, costo;
    bool inventario;
    QDate data;
};

const std::vector<Row> &rows()
{
    // Built once, on the first call. The CSV writer and every raw load read these same 100,000
    // rows.
    static const std::vector<Row> data = [] {
        std::vector<Row> v;
        v.reserve(Rows);
        // Each description contains a comma and double quotes, characters that CSV text must
        // quote. Dates cycle through 3,000 days from 2005-01-01, and every third row is in
        // inventory.
        for (int i = 0; i < Rows; ++i)
            v.push_back({QStringLiteral("CATEGORIA %1").arg(i % 40),
                         QStringLiteral("ART%1").arg(i, 8, 10, QLatin1Char('0')),
                         QStringLiteral("Articolo di prova numero %1, \"serie\" 100%").arg(i),
                         QStringLiteral("EUR"), QStringLiteral("22"), QStringLiteral("PZ"), 1 + i % 10,
                         (i % 500) / 4.0, 10, 1.5 + (i % 1000) / 7.0, i % 3 == 0,
                         QDate(2005, 1, 1).addDays(i % 3000)});
        return v;
    }();
    return data;
}

QList<MemFieldDef> fields()
{
    // The size defaults to 0 for types that take no size.
    auto f = [](const char *name, FieldType type, int size = 0) {
        MemFieldDef d;
        d.def = {QString::fromLatin1(name), type, size};
        return d;
    };
    // Twelve columns. The stream's rows and the raw table's columns both follow this order.
    return {f("CATEGORIA", FieldType::Char, 40), f("CODICE", FieldType::Char, 20),
            f("DESCRIZION", FieldType::Char, 45), f("VALUTA", FieldType::Char, 3),
            f("NPEZZI", FieldType::SmallInt),    f("IVA", FieldType::Char, 4),
            f("UM", FieldType::Char, 4),         f("QUANT", FieldType::Float),
            f("SCORTA", FieldType::Float),       f("INVENTARIO", FieldType::Boolean),
            f("DATA", FieldType::Date),          f("COSTO", FieldType::Float)};
}

const QByteArray &stream()
{
    // Written once, on the first call. The generator fills one row per call and returns false
    // after the last row, which ends the stream.
    static const QByteArray bytes = [] {
        size_t next = 0;
        return CsvStream::write(fields(), {}, [&](std::vector<QVariant> &row) {
            if (next >= rows().size())
                return false;
            const Row &r = rows()[next++];
            // The values are listed in fields() order, not in the struct's order.
            row = {r.categoria, r.codice, r.descrizion, r.valuta, r.npezzi, r.iva, r.um,
                   r.quant, r.scorta, r.inventario, r.data, r.costo};
            return true;
        });
    }();
    return bytes;
}

const Catalogue &emptyCatalogue()
{
    // One static catalogue serves both to create the folder and to construct its database.
    static const Catalogue c;
    return c;
}

// A data folder's connection, with its in-memory database MEM.
struct Folder {
    QTemporaryDir dir;
    Database db{emptyCatalogue()};
    Folder()
    {
        Database::createDataFolder(emptyCatalogue(), dir.path());
        db.openDataFolder(dir.path(), {});
    }
};

void bindText(sqlite3_stmt *st, int i, const QString &s)
{
    // Binds the string's UTF-16 units directly, with a byte length of twice the unit count, so no
    // UTF-8 conversion is timed.
    sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

void loadRaw(sqlite3 *h)
{
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    // The table is emptied first, inside the same transaction, so every iteration loads 100,000
    // rows into an empty table.
    sqlite3_exec(h, "DELETE FROM MEM.raw", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO MEM.raw VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)", -1,
                       &st, nullptr);
    for (const Row &r : rows()) {
        bindText(st, 1, r.categoria);
        bindText(st, 2, r.codice);
        bindText(st, 3, r.descrizion);
        bindText(st, 4, r.valuta);
        sqlite3_bind_int(st, 5, r.npezzi);
        bindText(st, 6, r.iva);
        bindText(st, 7, r.um);
        sqlite3_bind_double(st, 8, r.quant);
        sqlite3_bind_double(st, 9, r.scorta);
        sqlite3_bind_int(st, 10, r.inventario ? 1 : 0);
        // Dates are stored as ISO text and booleans as 0 or 1.
        bindText(st, 11, r.data.toString(Qt::ISODate));
        sqlite3_bind_double(st, 12, r.costo);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_LoadCsv(benchmark::State &state, bool engine)
{
    // Forces the one-time CSV build before the timing loop, so that build is not counted.
    stream();
    // Each benchmark run gets a fresh folder, unlike the shared fixtures in the other benchmark
    // files.
    Folder f;
    MemTable table(f.db);
    table.setName(QStringLiteral("QSottoScorta"));
    table.setFieldDefs(fields());
    // The raw table is created only for the raw variant, with the same twelve columns in the same
    // order.
    if (!engine)
        f.db.exec(QStringLiteral("CREATE TABLE MEM.raw (CATEGORIA CHAR(40), CODICE CHAR(20), "
                                 "DESCRIZION CHAR(45), VALUTA CHAR(3), NPEZZI SMALLINT, IVA CHAR(4), "
                                 "UM CHAR(4), QUANT FLOAT, SCORTA FLOAT, INVENTARIO BOOLEAN, "
                                 "DATA DATE, COSTO FLOAT)"));
    for (auto _ : state) {
        if (engine)
            table.loadFromCsv(stream(), false);
        else
            loadRaw(f.db.handle());
    }
    // Only the engine side is checked: after the last load, the memory table must hold exactly
    // Rows records.
    if (engine && table.recordCount() != Rows)
        state.SkipWithError("rows lost");
    state.SetItemsProcessed(state.iterations() * Rows);
    // Both variants report the CSV's size as bytes processed, even though the raw side never reads
    // the CSV.
    state.SetBytesProcessed(state.iterations() * stream().size());
}

} // namespace

BENCHMARK_CAPTURE(BM_LoadCsv, raw, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadCsv, engine, true)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchsupport::runWithRatios(argc, argv);
}
