// The document list over 200,000 stored documents with 2,000,000 lines: the
// list of one type and year opens (the statement through the SQL gateway
// into the list's memory table, then to its last row), then it is filtered
// by customer and year and goes to its last row again. Against the same two
// statements stepped through by raw SQLite, every column of every row read.

#include "RatioReporter.h"

#include "core/Dati.h"
#include "documents/TFLTDoc.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/SqlStatement.h"
#include "engine/Statement.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

namespace {

using namespace engine;

constexpr int Documents = 200000;
constexpr int LinesPerDocument = 10;
constexpr int Customers = 400;
const char *const Types[] = {"PR", "OC", "BO", "FA", "NC"};

struct Folder {
    QTemporaryDir dir;
    Database db{schema::catalogue()};
    platform::ScriptedUserInteraction ui;
    std::unique_ptr<core::TDati> dati;
    // Qualified names of the header table and the document type table, used to build the SQL
    // below.
    QString headers, types;

    Folder()
    {
        // The data folder and the temporary folder are separate subdirectories of the same
        // temporary directory.
        const QString data = dir.filePath("Doc");
        Database::createDataFolder(schema::catalogue(), data);
        db.openDataFolder(data, dir.filePath("Tmp"));
        headers = db.qualifiedName(db.table("doct00.DBF"));
        types = db.qualifiedName(db.table("DOC00.DBF"));
        // The five types are inserted before the transaction that holds the bulk load.
        for (const char *t : Types)
            db.exec(QStringLiteral("INSERT INTO %1 (DOC, DESCRIZION, IVA) VALUES (?1, ?2, 0)").arg(types),
                    {QString::fromLatin1(t), QStringLiteral("Tipo %1").arg(QString::fromLatin1(t))});
        Transaction tx(db);
        Statement h = db.prepare(
            QStringLiteral("INSERT INTO %1 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, CODCLI, RAGSOC, INDIRIZZO, CITTA, "
                           "VALUTA, TOTALE, TOTIPO, NOTE, IMPORTATO, BOLLATO, FATTURATO) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'VIA ROMA 1', 'MILANO', 'EUR', ?8, ?8, ?9, 0, ?10, ?11)")
                .arg(headers));
        Statement l = db.prepare(
            QStringLiteral("INSERT INTO %1 (AUTOINC, NUMERO, RIGA, LISTINO, CODART, DESCRIZION, QTA, PREZZO, PREZZO1, "
                           "PREZZO2, IVA) VALUES (?1, ?2, ?3, 'Magazzino', ?4, ?5, 2, 10, 10, 20, '22')")
                .arg(db.qualifiedName(db.table("docd00.DBF"))));
        qint64 autoinc = 1;
        // The year comes from n % 5 and the type from n / 5 % 5, so every type is paired with
        // every year. n = 19 gives 2024 and FA, and the FA documents of 2024 are those with n % 25
        // = 19, which is 8,000 documents.
        for (int n = 1; n <= Documents; ++n) {
            const int year = 2020 + n % 5;
            // n % 365 is at most 364, so every date stays within its year.
            const QDate date = QDate(year, 1, 1).addDays(n % 365);
            h.bindInt(1, n);
            h.bindText(2, QString::number(year));
            h.bindText(3, QString::fromLatin1(Types[(n / 5) % 5]));
            // NUMDOC is right-aligned in 15 characters, so its text order matches its numeric
            // order.
            h.bindText(4, QString::number(n).rightJustified(15, QLatin1Char(' ')));
            h.bindText(5, date.toString(Qt::ISODate));
            h.bindText(6, QStringLiteral("C%1").arg(n % Customers, 4, 10, QLatin1Char('0')));
            h.bindText(7, QStringLiteral("CLIENTE NUMERO %1 SRL").arg(n % Customers));
            h.bindDouble(8, 100.0 + n % 1000);
            h.bindText(9, QStringLiteral("Consegna in cantiere"));
            h.bindInt(10, n % 2);
            h.bindInt(11, n % 3 == 0);
            h.execute();
            h.reset();
            for (int r = 1; r <= LinesPerDocument; ++r) {
                // AUTOINC counts across all documents, from 1 to 2,000,000, while RIGA runs 100,
                // 200, up to 1,000 within each document.
                l.bindInt(1, autoinc++);
                l.bindInt(2, n);
                l.bindDouble(3, 100.0 * r);
                l.bindText(4, QStringLiteral("ART%1").arg(r));
                l.bindText(5, QStringLiteral("ARTICOLO %1").arg(r));
                l.execute();
                l.reset();
            }
        }
        tx.commit();
        // The data layer is created only after the commit, and then opens its tables over the
        // loaded data.
        dati = std::make_unique<core::TDati>(db, &ui);
        dati->OpenTables();
    }
};

Folder &folder()
{
    // A function-local static, built on the first call and destroyed at program exit.
    static Folder f;
    return f;
}

documents::DocumentListFilter openFilter()
{
    documents::DocumentListFilter f;
    f.type = QStringLiteral("FA");
    f.year = QStringLiteral("2024");
    f.from = QDate(2024, 1, 1);
    f.to = QDate(2024, 12, 31);
    return f;
}

documents::DocumentListFilter customerFilter()
{
    documents::DocumentListFilter f = openFilter();
    f.type.clear(); // every type of one customer in the year
    f.customer = QStringLiteral("C0037");
    return f;
}

// Closes the list if a previous query left it open, fills it from the statement's server text, and
// opens it if the fill left it closed. It then goes to the last row and returns the number of rows
// held.
int engineList(Folder &f, const documents::DocumentListFilter &filter)
{
    MemTable &list = *f.dati->QImportazione;
    if (list.isActive())
        list.close();
    f.dati->OpenSql(documents::DocumentListStatement(filter).serverText(), &list, true);
    if (!list.isActive())
        list.open();
    list.last();
    return list.recordCount();
}

int rawList(sqlite3 *h, const QString &sql, const QStringList &params)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    sqlite3_prepare_v2(h, text.constData(), -1, &st, nullptr);
    QList<QByteArray> bound;
    for (int i = 0; i < params.size(); ++i) {
        bound << params[i].toUtf8();
        // SQLITE_STATIC has SQLite use the bytes in place, so bound holds each UTF-8 copy until
        // the statement is finalized.
        sqlite3_bind_text(st, i + 1, bound.last().constData(), -1, SQLITE_STATIC);
    }
    int rows = 0;
    // The column count is fixed once the statement is prepared. Every column of every row is
    // fetched as a value.
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(sqlite3_column_value(st, c));
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

void BM_DocumentList(benchmark::State &state, bool engine)
{
    Folder &f = folder();
    const QString base = QStringLiteral("SELECT T.*, D.IVA AS Scorporo, D.DESCRIZION AS Descrizion FROM %1 T, %2 D "
                                        "WHERE T.TIPODOC = D.DOC ")
                             .arg(f.headers, f.types);
    const QString order = QStringLiteral(" ORDER BY T.ANNO, T.DATA, T.TIPODOC, T.NUMDOC");
    const QString byType = base + QStringLiteral("AND T.TIPODOC = ?1 AND T.ANNO = ?2 AND T.DATA >= ?3 AND T.DATA <= ?4") + order;
    // The customer query binds the year first and the customer second; the type query binds type,
    // year, from and to.
    const QString byCustomer =
        base + QStringLiteral("AND T.ANNO = ?1 AND T.CODCLI = ?2 AND T.DATA >= ?3 AND T.DATA <= ?4") + order;
    int rows = 0;
    for (auto _ : state) {
        if (engine) {
            rows = engineList(f, openFilter());
            rows += engineList(f, customerFilter());
        } else {
            // The bound values are those of openFilter and customerFilter.
            rows = rawList(f.db.handle(), byType, {"FA", "2024", "2024-01-01", "2024-12-31"});
            rows += rawList(f.db.handle(), byCustomer, {"2024", "C0037", "2024-01-01", "2024-12-31"});
        }
    }
    // Reports the row count of the last iteration, both lists added together.
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK_CAPTURE(BM_DocumentList, raw, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DocumentList, engine, true)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchsupport::runWithRatios(argc, argv);
}
