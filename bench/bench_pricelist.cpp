// Importing a 1,000,000-line METEL price list through Orvetta's import (both
// passes over the file, the parsing, the writing in one transaction with the
// indexes dropped and built again) against raw SQLite inserting the same
// rows, already parsed, into the supplier-article table with its indexes.

#include "RatioReporter.h"

#include "engine/Database.h"
#include "platform/ScriptedUserInteraction.h"
#include "pricelistimport/LisSettings.h"
#include "pricelistimport/PriceLineReader.h"
#include "pricelistimport/PriceListImport.h"
#include "schema/Schema.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

namespace {

using namespace pricelistimport;

// The row count both variants write; the import's result is checked against it, so every generated
// data line must come out as exactly one article.
constexpr int Lines = 1'000'000;

// Field layout handed to the reader: each key names a field with its first and last column and a
// type code. The generated lines put each value at these columns; for example, the description
// fills columns 33 to 75, which is 43 characters.
const char *Settings =
    "[DEFINIZIONE_LIMITI]\nSIGLA=1,3,A\nCODPRODUTTORE=4,19,A\nEAN13=20,32,A\nDESCRIZIONE=33,75,A\n"
    "QTAMINORD=81,85,N\nPRZGROS=93,103,N2\nPRZPUB=104,114,N2\nMOLTPRZ=115,120,N\nCODVALUTA=121,123,A\n"
    "UM=124,126,A\nSTATPROD=128,128,A\nFAMSCO=137,154,A\n";

// Pads with blanks to exactly w characters and cuts longer text, so each field keeps its width:
// "COD-7/A" becomes 16 characters.
QString pad(const QString &t, int w)
{
    return t.leftJustified(w, QLatin1Char(' '), true);
}

// Right-aligned, zero-filled decimal of width w: zeros(10, 5) gives "00010".
QString zeros(qint64 v, int w)
{
    return QStringLiteral("%1").arg(v, w, 10, QLatin1Char('0'));
}

// The data file, written once.
struct ListFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("listino.txt"));
    // Writes one heading line and then Lines fixed-width records, each ending in CRLF; both
    // variants skip the heading.
    ListFile()
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("LSP LISTINO DI PROVA\r\n");
        for (int i = 0; i < Lines; ++i) {
            const QString sigla = QStringLiteral("S%1").arg(i % 40, 2, 10, QLatin1Char('0'));
            // The pieces add up to 172 characters. 3 + 16 + 13 + 43 reach column 75, and the three
            // quantities and "05" reach 92. The two prices and the multiplier reach 120, then
            // currency, unit, a blank, the state digit and the date reach 136. Two 18-character
            // fields close the record.
            const QString line = sigla + pad(QStringLiteral("COD-%1/A").arg(i), 16)
                                 + zeros(8000000000000LL + i, 13)
                                 + pad(QStringLiteral("Articolo di prova numero %1 serie %2").arg(i).arg(i % 97), 43)
                                 + zeros(10, 5) + zeros(1 + i % 5, 5) + zeros(0, 5) + QStringLiteral("05")
                                 + zeros(1000 + i % 5000, 11) + zeros(2000 + i % 7000, 11) + zeros(1, 6)
                                 + QStringLiteral("EURPZ 0") + QString::number(i % 7) + QStringLiteral("20240115")
                                 + pad(QStringLiteral("FAM%1").arg(i % 300), 18) + pad(QString(), 18);
            f.write(line.toLatin1());
            f.write("\r\n");
        }
    }
};

ListFile &listFile()
{
    // Built on the first call and kept for the rest of the process, so the million lines are
    // written once and both variants read the same file.
    static ListFile *f = new ListFile;
    return *f;
}

// A fresh data folder.
struct Folder {
    QTemporaryDir dir;
    engine::Database db{schema::catalogue()};
    Folder()
    {
        engine::Database::createDataFolder(schema::catalogue(), dir.path());
        db.openDataFolder(dir.path(), {});
    }
};

// A parsed row as the table stores it: the texts right-trimmed, one string
// with offsets, so a million of them fit in memory.
struct RawRow {
    QString text;
    // ends[i] is the offset where part i stops, and part i runs from ends[i-1] (0 for the first)
    // to ends[i]. With the supplier "ABCD" first, ends[0] is 4. quint16 offsets hold rows of up to
    // 65535 characters.
    std::array<quint16, 13> ends{};
    double prezzol, prezzo, sconto1, confmin;
    int npezzi, stato;
};

const std::vector<RawRow> &rawRows()
{
    // Parsed once, on the first call, with the same reader and settings the import gets, so the
    // raw variant inserts the rows the import reads.
    static const std::vector<RawRow> rows = [] {
        std::vector<RawRow> v;
        v.reserve(Lines);
        const PriceLineReader reader(LisSettingsFile::fromData(Settings).fields(), {});
        DataFileReader file;
        file.open(listFile().path);
        QString line;
        Article a;
        // Skips the heading, as startLine 2 does for the import.
        file.next(line);
        while (file.next(line)) {
            // Lines the reader does not classify as an article are left out.
            if (reader.read(line, a) != PriceLineReader::Result::Article)
                continue;
            RawRow r;
            // The order matches parameters 1 to 13 of the insert in insertRaw, and the supplier
            // code is the one the import run is given.
            const QString parts[] = {QStringLiteral("ABCD"), a.codice, a.codice2, a.barcode, a.sigf, a.codf,
                                     a.descrizion, a.um, a.iva, a.valuta, a.codfss, a.categoria, a.famiglia};
            for (int i = 0; i < 13; ++i) {
                QString p = parts[i];
                // Only trailing blanks are removed; a part made only of blanks becomes empty and
                // is then bound as NULL.
                while (!p.isEmpty() && p.back() == QLatin1Char(' '))
                    p.chop(1);
                r.text += p;
                r.ends[size_t(i)] = quint16(r.text.size());
            }
            r.prezzol = a.prezzol;
            r.prezzo = a.prezzo;
            r.sconto1 = a.sconto1;
            r.confmin = a.confmin;
            r.npezzi = int(a.npezzi);
            r.stato = a.stato;
            v.push_back(std::move(r));
        }
        return v;
    }();
    return rows;
}

void insertRaw(engine::Database &db)
{
    sqlite3 *h = db.handle();
    // One write transaction around all million inserts, as the import writes in one.
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO mag00 (LISTINO,CODICE,CODICE2,BARCODE,SIGF,CODF,DESCRIZION,UM,IVA,VALUTA,"
                       "CODFSS,CATEGORIA,FAMIGLIA,PREZZOL,PREZZO,SCONTO1,CONFMIN,NPEZZI,STATO,SCONTO2,SCONTO3,"
                       "SENZASCON,IMP) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,"
                       "0,0,0,1)",
                       -1, &st, nullptr);
    for (const RawRow &r : rawRows()) {
        int start = 0;
        for (int i = 0; i < 13; ++i) {
            const int end = r.ends[size_t(i)];
            // An empty part is stored as NULL, not as empty text. The length for bind_text16 is in
            // bytes, two per UTF-16 unit. SQLITE_STATIC suffices because the rows live in the
            // static vector for the whole process.
            if (end == start)
                sqlite3_bind_null(st, i + 1);
            else
                sqlite3_bind_text16(st, i + 1, r.text.utf16() + start, (end - start) * 2, SQLITE_STATIC);
            start = end;
        }
        sqlite3_bind_double(st, 14, r.prezzol);
        sqlite3_bind_double(st, 15, r.prezzo);
        sqlite3_bind_double(st, 16, r.sconto1);
        sqlite3_bind_double(st, 17, r.confmin);
        sqlite3_bind_int(st, 18, r.npezzi);
        sqlite3_bind_int(st, 19, r.stato);
        sqlite3_step(st);
        // Reset lets the statement run again; every parameter is bound afresh for the next row.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_ImportPriceList(benchmark::State &state, bool engine)
{
    // The file, and for the raw variant the parsed rows, are built before the timed loop, so
    // neither is measured.
    listFile();
    if (!engine)
        rawRows();
    const QList<FieldDefinition> fields = LisSettingsFile::fromData(Settings).fields();
    for (auto _ : state) {
        // Making a fresh folder, and removing it after the run, stay outside the measured time;
        // each iteration starts from an empty table.
        state.PauseTiming();
        auto f = std::make_unique<Folder>();
        platform::ScriptedUserInteraction ui;
        state.ResumeTiming();
        if (engine) {
            ImportOptions o;
            o.supplier = QStringLiteral("ABCD");
            o.dataFile = listFile().path;
            o.startLine = 2;
            o.deletePrevious = true;
            PriceListImport import(f->db, ui);
            const ImportResult r = import.run(fields, o);
            // Marks the run as failed when the import did not finish or did not count exactly one
            // article per data line.
            if (r.outcome != ImportResult::Outcome::Imported || r.articles != Lines)
                state.SkipWithError("the import did not import every line");
        } else {
            insertRaw(f->db);
        }
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    // A rate counter is divided by the elapsed time, so this reports lines per second.
    state.counters["lines/s"] = benchmark::Counter(double(Lines) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

} // namespace

// One iteration per variant, timed by the wall clock.
BENCHMARK_CAPTURE(BM_ImportPriceList, engine, true)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_ImportPriceList, raw, false)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    return benchsupport::runWithRatios(argc, argv);
}
