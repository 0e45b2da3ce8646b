// Saving a 500-line document, and recalculating it before the save, against
// the same rows written by raw SQLite statements in one transaction: the
// header, the counters, the stored lines, the stock of the warehouse articles
// and the working lines' new states (and, with the recalculation, the lines'
// prices and the header's totals).

#include "RatioReporter.h"

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/DocumentStore.h"
#include "core/Pricing.h"
#include "core/PropertyList.h"
#include "core/Recalc.h"
#include "core/WorkingCopy.h"
#include "engine/Database.h"
#include "engine/RecordLocks.h"
#include "engine/Table.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace engine;

constexpr int Lines = 500;
constexpr int Articles = 50;

// The fields of a working line that the fixture fills, in the order bound below.
const char *const LineFields[] = {"AUTOINC", "RIGA",  "LISTINO", "CODART", "DESCRIZION", "QTA",  "NPEZZI",
                                  "PREZZO",  "PREZZO1", "PREZZO2", "IVA",   "FIX",        "STATO"};

// One data folder serves every iteration of every benchmark in this file. The data layer, working
// tables, pricing, recalculation, record locks and store are all built over it.
struct Folder {
    QTemporaryDir dir;
    Database db{schema::catalogue()};
    platform::ScriptedUserInteraction ui;
    core::TPropertyList values;
    // session takes values in its initializer, so values must stay declared before session for it
    // to be constructed first.
    core::DocumentSession session{values};
    std::unique_ptr<core::TDati> dati;
    std::unique_ptr<core::TDatiTmp> tmp;
    std::unique_ptr<core::Pricing> pricing;
    std::unique_ptr<core::Recalc> recalc;
    std::unique_ptr<RecordLocks> locks;
    std::unique_ptr<core::DocumentStore> store;
    // The typed number for the next new invoice, raised by one on each newDocument call.
    int nextNumber = 1;

    Folder()
    {
        const QString data = dir.filePath("Doc");
        Database::createDataFolder(schema::catalogue(), data);
        db.openDataFolder(data, dir.filePath("Tmp"));
        // Seed data: the FA type, the VE cause, VAT code 22 at 22 per cent, payment R2 in two
        // instalments, and customer C1.
        db.exec("INSERT INTO DOC00 (DOC, DESCRIZION, CODNUM, PROGRESSIV, TIPO, CAUSALE, COMMESSE) VALUES "
                "('FA', 'Fattura', '202401', 1, -1, 'VE', 'Fattura')");
        db.exec("INSERT INTO CAUSMAG (CODICE, ES, SV, VS, DUS) VALUES ('VE', -1, 1, 1, 1)");
        db.exec("INSERT INTO IVA (CODICEIVA, DESCBREVE, IVA) VALUES ('22', '22%', 22)");
        db.exec("INSERT INTO PAG00 (CODICE, INIZIO, PERIODO, NRATE, TIPOSCAD, TEST1RATA) VALUES "
                "('R2', 30, 30, 2, 'FINE MESE', 'NORMALE')");
        db.exec("INSERT INTO CLI00 (CODICE, RAGIONE) VALUES ('C1', 'Rossi')");
        // Adds 50 warehouse articles, A0 to A49, priced 10 + i with a million in stock. Also adds
        // 50 supplier articles, X0 to X49, in list F1, priced 20 + i, whose CODF repeats the code.
        for (int i = 0; i < Articles; ++i) {
            db.exec("INSERT INTO Listino (CODICE, VALUTA, QUANT, SCORTA, INVENTARIO, PR_LISTINO, PREZZO, IVA, NPEZZI) "
                    "VALUES (?1, 'EUR', 1000000, 1, 1, ?2, ?2, '22', 1)",
                    {QStringLiteral("A%1").arg(i), 10.0 + i});
            db.exec("INSERT INTO mag00 (LISTINO, CODICE, SIGF, CODF, PREZZOL, PREZZO, VALUTA, IVA, NPEZZI) "
                    "VALUES ('F1', ?1, 'ABC', ?1, ?2, ?2, 'EUR', '22', 1)",
                    {QStringLiteral("X%1").arg(i), 20.0 + i});
        }
        values.setInt("NrInt", -1);
        values.setString("cIvaDefault", "22");
        values.setBool("cAlertPrezzoSup", false);
        // Built in dependency order: each later object takes references to earlier ones, so
        // building them in another order would dereference an empty pointer.
        dati = std::make_unique<core::TDati>(db, &ui);
        dati->OpenTables();
        tmp = std::make_unique<core::TDatiTmp>(db, session, &ui);
        tmp->OpenTables();
        pricing = std::make_unique<core::Pricing>(*dati, tmp->currency(), session);
        recalc = std::make_unique<core::Recalc>(*dati, *pricing, session, tmp->currency());
        // The record locks are kept in the data folder's directory.
        locks = std::make_unique<RecordLocks>(data);
        store = std::make_unique<core::DocumentStore>(*dati, *tmp, *locks, session, &ui);
    }

    // A new open invoice whose working copy holds 500 new lines: warehouse
    // articles, supplier articles, free lines and comments.
    void newDocument()
    {
        Table &h = *dati->DocT00;
        h.append();
        // NUMERO is read back from the appended record and later passed to OpenDocument together
        // with the session's number.
        const qint64 numero = qint64(h.fieldByName("NUMERO").asFloat());
        h.fieldByName("DATA").setValue(QDate(2024, 3, 15));
        h.fieldByName("VALUTA").setValue("EUR");
        h.fieldByName("COD_CAUS").setValue("VE");
        h.fieldByName("CODCLI").setValue("C1");
        h.fieldByName("CODPAG").setValue("R2");
        // Bank charges of 2 at VAT code 22, and a withholding rate of 20. rawRecalc's totals
        // repeat these values.
        h.fieldByName("SPESEBANCA").setValue(2);
        h.fieldByName("IVASPBANCA").setValue("22");
        h.fieldByName("AL_RIT").setValue(20);
        store->PostNewHeader("2024", "FA", QString::number(nextNumber++), core::DocumentStore::Numbering::AsTyped);
        store->OpenDocument(session.NrInt(), numero, "FA", "Fattura", false);

        sqlite3 *handle = db.handle();
        QString names, marks;
        // Builds the column list and the markers ?1 to ?13 from LineFields, so the binds below
        // follow its order: AUTOINC is ?1 and STATO is ?13.
        for (int i = 0; i < int(std::size(LineFields)); ++i) {
            names += (i ? "," : "") + QString::fromLatin1(LineFields[i]);
            marks += (i ? ",?" : "?") + QString::number(i + 1);
        }
        const QByteArray sql = QStringLiteral("INSERT INTO QUIRATMP.dett00 (%1) VALUES (%2)").arg(names, marks).toUtf8();
        // The 500 working lines go straight into the temporary table through the raw handle, in
        // one transaction.
        sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(handle, sql.constData(), -1, &st, nullptr);
        for (int i = 0; i < Lines; ++i) {
            static const char *const kinds[] = {"Magazzino", "F1", "Fuori listino", "Commento"};
            // i % 4 picks the kind: warehouse, supplier list F1, off-list, or comment. i = 5 is a
            // supplier line on X5 with quantity 1 and price 15; i = 6 is an off-list line with no
            // code, quantity 2 and price 16.
            const int kind = i % 4;
            const QByteArray code = kind == 0   ? QStringLiteral("A%1").arg(i % Articles).toUtf8()
                                    : kind == 1 ? QStringLiteral("X%1").arg(i % Articles).toUtf8()
                                                : QByteArray();
            const QByteArray descr = QStringLiteral("Riga numero %1").arg(i).toUtf8();
            // Comment lines carry no quantity or price, so their amounts are zero.
            const double qty = kind == 3 ? 0 : 1 + i % 5;
            const double price = kind == 3 ? 0 : 10 + i % 7;
            sqlite3_bind_int(st, 1, -1);
            sqlite3_bind_double(st, 2, 100.0 * (i + 1));
            sqlite3_bind_text(st, 3, kinds[kind], -1, SQLITE_STATIC);
            if (code.isEmpty())
                sqlite3_bind_null(st, 4);
            else
                sqlite3_bind_text(st, 4, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 5, descr.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 6, qty);
            sqlite3_bind_int(st, 7, 1);
            sqlite3_bind_double(st, 8, price);
            sqlite3_bind_double(st, 9, price);
            // PREZZO2 starts as quantity times price.
            sqlite3_bind_double(st, 10, qty * price);
            sqlite3_bind_text(st, 11, "22", -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 12, 0);
            sqlite3_bind_text(st, 13, "I", -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
        // The working document is refreshed so that it sees the rows inserted beside it.
        tmp->Documento->refresh();
    }
};

Folder &folder()
{
    static Folder *f = new Folder;
    return *f;
}

// Owns one prepared statement. It finalizes the statement when the scope ends, cannot be copied
// (so the statement is finalized only once), and converts to the raw handle for the sqlite3 calls.
class Prepared {
public:
    Prepared(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr); }
    ~Prepared() { sqlite3_finalize(m_st); }
    Prepared(const Prepared &) = delete;
    Prepared &operator=(const Prepared &) = delete;
    operator sqlite3_stmt *() const { return m_st; }

private:
    sqlite3_stmt *m_st = nullptr;
};

// What the recalculation reads and writes, by hand: each article line's
// article (and, for a supplier article, its extra discounts and promotion),
// every line's prices and links, and the header's totals.
void rawRecalc(sqlite3 *h, sqlite3_int64 header)
{
    // Each statement is prepared once per call, then reused for every line by binding and
    // resetting.
    Prepared read(h, "SELECT rowid, LISTINO, CODART, QTA, PREZZO, NPEZZI FROM QUIRATMP.dett00 ORDER BY RIGA");
    Prepared warehouse(h, "SELECT CODICE, PREZZO, COSTO, NPEZZI, RAEE FROM Listino WHERE CODICE=?1 "
                          "ORDER BY rowid LIMIT 1");
    Prepared supplier(h, "SELECT CODICE, PREZZO, SIGF, CODF, FAMIGLIA, NPEZZI, RAEE FROM mag00 "
                         "WHERE LISTINO=?1 AND CODICE=?2 ORDER BY rowid LIMIT 1");
    // FAMIGLIA is compared with IS so that a NULL family matches a NULL family.
    Prepared extra(h, "SELECT SCONTO1, SCONTO2, SCONTO3, RICARICO FROM scoric WHERE LISTINO=?1 AND SIGLA=?2 "
                      "AND FAMIGLIA IS ?3 ORDER BY rowid LIMIT 1");
    // Promotions apply only to rows with no TIPOLIST, and the code is matched without regard to
    // case.
    Prepared promotion(h, "SELECT QTA, PREZZOQTA, SCONTOQTA FROM promo00 WHERE TIPOLIST IS NULL AND LISTINO=?1 "
                          "AND CODF=?2 COLLATE NOCASE ORDER BY rowid LIMIT 1");
    Prepared line(h, "UPDATE QUIRATMP.dett00 SET CODARTF=?1, CODFORN=?2, PREZZO=?3, NPEZZI=?4, RICEXT=0, "
                     "SCOEXT=0, PREZZO1=?5, PREZZO2=?6, COSTUNI=?7, RAEE=?8 WHERE rowid=?9");
    double taxable = 0;
    while (sqlite3_step(read) == SQLITE_ROW) {
        // LISTINO holds the kind of line: Magazzino, the name of a supplier list, Fuori listino,
        // or Commento.
        const std::string kind = reinterpret_cast<const char *>(sqlite3_column_text(read, 1));
        double qty = sqlite3_column_double(read, 3), price = sqlite3_column_double(read, 4);
        int pieces = sqlite3_column_int(read, 5);
        std::string codartf, codforn;
        double cost = 0, raee = 0;
        // Warehouse line i = 4 reads A4, which gives price 14 and one piece. With quantity 5, the
        // amount becomes 70.00.
        if (kind == "Magazzino") {
            sqlite3_bind_value(warehouse, 1, sqlite3_column_value(read, 2));
            if (sqlite3_step(warehouse) == SQLITE_ROW) {
                codartf = codforn = reinterpret_cast<const char *>(sqlite3_column_text(warehouse, 0));
                price = sqlite3_column_double(warehouse, 1);
                cost = sqlite3_column_double(warehouse, 2);
                pieces = sqlite3_column_int(warehouse, 3);
                raee = sqlite3_column_double(warehouse, 4);
            }
            sqlite3_reset(warehouse);
        } else if (kind != "Fuori listino" && kind != "Commento") {
            sqlite3_bind_value(supplier, 1, sqlite3_column_value(read, 1));
            sqlite3_bind_value(supplier, 2, sqlite3_column_value(read, 2));
            if (sqlite3_step(supplier) == SQLITE_ROW) {
                codartf = reinterpret_cast<const char *>(sqlite3_column_text(supplier, 0));
                // The supplier code is SIGF, a space, then CODF, so X5 in the fixture gives ABC
                // X5.
                codforn = std::string(reinterpret_cast<const char *>(sqlite3_column_text(supplier, 2))) + " "
                        + reinterpret_cast<const char *>(sqlite3_column_text(supplier, 3));
                price = sqlite3_column_double(supplier, 1);
                pieces = sqlite3_column_int(supplier, 5);
                raee = sqlite3_column_double(supplier, 6);
                sqlite3_bind_value(extra, 1, sqlite3_column_value(read, 1));
                sqlite3_bind_value(extra, 2, sqlite3_column_value(supplier, 2));
                sqlite3_bind_value(extra, 3, sqlite3_column_value(supplier, 4));
                // Only the first of the extra discounts is applied to the price.
                if (sqlite3_step(extra) == SQLITE_ROW)
                    price *= 1 - sqlite3_column_double(extra, 0) / 100;
                sqlite3_reset(extra);
                sqlite3_bind_value(promotion, 1, sqlite3_column_value(read, 1));
                sqlite3_bind_value(promotion, 2, sqlite3_column_value(read, 2));
                // The promotion's discount applies only when the line's quantity reaches the
                // promotion's threshold quantity.
                if (sqlite3_step(promotion) == SQLITE_ROW && qty >= sqlite3_column_double(promotion, 0))
                    price *= 1 - sqlite3_column_double(promotion, 2) / 100;
                sqlite3_reset(promotion);
            }
            sqlite3_reset(supplier);
        }
        // A piece count of zero is taken as one, so the division below never divides by zero.
        if (pieces == 0)
            pieces = 1;
        // The amount is rounded to cents. For example, quantity 5 at 14 for 3 pieces gives
        // 23.333..., which rounds to 23.33.
        const double amount = std::round(qty * price / pieces * 100) / 100;
        // Empty strings are bound as NULL, so lines without an article get NULL codes.
        const auto text = [&](int column, const std::string &t) {
            if (t.empty())
                sqlite3_bind_null(line, column);
            else
                sqlite3_bind_text(line, column, t.c_str(), int(t.size()), SQLITE_TRANSIENT);
        };
        text(1, codartf);
        text(2, codforn);
        sqlite3_bind_double(line, 3, price);
        sqlite3_bind_int(line, 4, pieces);
        sqlite3_bind_double(line, 5, price);
        sqlite3_bind_double(line, 6, amount);
        sqlite3_bind_double(line, 7, cost);
        sqlite3_bind_double(line, 8, raee);
        // The line is updated by the rowid it was read with, while the read statement is still
        // stepping over the same table.
        sqlite3_bind_int64(line, 9, sqlite3_column_int64(read, 0));
        sqlite3_step(line);
        sqlite3_reset(line);
        // Comment lines add nothing to the total, since their quantity is 0.
        taxable += amount;
    }
    // The parameters are: ?1 the goods total, ?2 the taxable amount plus the bank charges of 2, ?3
    // VAT, ?4 withholding, ?5 the total before withholding, ?6 the total due, ?7 each of the two
    // instalments, and ?8 the header's rowid.
    Prepared totals(h, "UPDATE doct00 SET TOTMERCE=?1, NETTOMERCE=?1, IMPONIBILE=?2, IVA=?3, IMP_RIT=?4, "
                       "TOTSPDOC=0, TOTPRIRIT=?5, TOTALE=?6, TOTALEEURO=?6, TOTIPO=?1, IMPONIB1=?2, IVA1=?3, "
                       "ALIVA1='22%', SCAD1='2024-04-30', IMP1=?7, SCAD2='2024-05-31', IMP2=?7 WHERE rowid=?8");
    // The rate of the lines' VAT code and the payment's terms.
    Prepared rate(h, "SELECT IVA, DESCBREVE FROM IVA WHERE CODICEIVA='22' ORDER BY rowid LIMIT 1");
    // If no rate row is found, the VAT rate is 0.
    const double vatRate = sqlite3_step(rate) == SQLITE_ROW ? sqlite3_column_double(rate, 0) : 0;
    Prepared terms(h, "SELECT INIZIO, PERIODO, NRATE, TIPOSCAD, TEST1RATA FROM PAG00 WHERE CODICE='R2' "
                      "ORDER BY rowid LIMIT 1");
    sqlite3_step(terms);
    const double vat = taxable * vatRate / 100, withholding = taxable * 0.2;
    // With taxable 1,000 and rate 22, VAT is 220, withholding 200, the total due 1,020, and each
    // instalment 510.
    for (int i = 1; i <= 7; ++i)
        sqlite3_bind_double(totals, i, i == 1 ? taxable : i == 2 ? taxable + 2 : i == 3 ? vat : i == 4 ? withholding
                                               : i == 5 ? taxable + vat : i == 6 ? taxable + vat - withholding
                                                                                 : (taxable + vat - withholding) / 2);
    sqlite3_bind_int64(totals, 8, header);
    sqlite3_step(totals);
}

// The columns that the working lines and the stored lines share, but for
// the stored line's identity and the working line's state.
const QStringList &sharedLineColumns(sqlite3 *h)
{
    // Computed once, with the handle of the first call, and reused for every later call.
    static const QStringList columns = [h] {
        const auto names = [h](const char *sql) {
            QStringList out;
            Prepared st(h, sql);
            while (sqlite3_step(st) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))).toUpper();
            return out;
        };
        const QStringList stored = names("SELECT name FROM pragma_table_info('docd00', 'main')");
        QStringList out;
        // The order follows dett00. Names are double-quoted so that any that are SQL keywords
        // still work as identifiers.
        for (const QString &c : names("SELECT name FROM pragma_table_info('dett00', 'QUIRATMP')"))
            if (stored.contains(c) && c != QLatin1String("STATO") && c != QLatin1String("AUTOINC")
                && c != QLatin1String("NUMERO"))
                out << QLatin1Char('"') + c + QLatin1Char('"');
        return out;
    }();
    return columns;
}

// What the save writes, by hand.
void rawSave(sqlite3 *h, sqlite3_int64 header, double numero)
{
    // The header is marked as calculated first, inside the caller's transaction.
    Prepared calc(h, "UPDATE doct00 SET CALCOLATO=1 WHERE rowid=?1");
    sqlite3_bind_int64(calc, 1, header);
    sqlite3_step(calc);

    // Finds the AUTOINC counter for the stored lines, matching the table and field names without
    // regard to case. TABLE is quoted because it is an SQL keyword.
    Prepared counter(h, "SELECT rowid, NUM FROM Tarvello WHERE UPPER(\"TABLE\")='DOCD00.DBF' AND "
                        "UPPER(FIELD)='AUTOINC'");
    sqlite3_int64 autoinc = 1;
    if (sqlite3_step(counter) == SQLITE_ROW) {
        autoinc = sqlite3_column_int64(counter, 1);
        Prepared advance(h, "UPDATE Tarvello SET NUM=?1 WHERE rowid=?2");
        sqlite3_bind_int64(advance, 1, autoinc + Lines);
        sqlite3_bind_int64(advance, 2, sqlite3_column_int64(counter, 0));
        sqlite3_step(advance);
    } else {
        // With no counter row yet, numbering starts at 1 and the new counter row holds 501.
        Prepared add(h, "INSERT INTO Tarvello (\"TABLE\", FIELD, NUM) VALUES ('docd00.DBF', 'AUTOINC', ?1)");
        sqlite3_bind_int64(add, 1, 1 + Lines);
        sqlite3_step(add);
    }

    // Every field that the working line and the stored line share is copied,
    // as the save copies them: those the fixture leaves empty too.
    const QStringList &shared = sharedLineColumns(h);
    const QString list = shared.join(QLatin1Char(','));
    QString marks;
    // The markers start at ?3, after AUTOINC and NUMERO, so two shared columns give ,?3,?4.
    for (int c = 0; c < shared.size(); ++c)
        marks += QStringLiteral(",?%1").arg(c + 3);
    // Columns 0 to 4 are rowid, LISTINO, CODART, QTA and PREZZO2. Shared column c follows at
    // position c + 5 and is bound to parameter c + 3.
    Prepared read(h, QStringLiteral("SELECT rowid, LISTINO, CODART, QTA, PREZZO2, %1 FROM QUIRATMP.dett00 ORDER BY RIGA")
                         .arg(list).toUtf8().constData());
    Prepared insert(h, QStringLiteral("INSERT INTO docd00 (AUTOINC, NUMERO, %1) VALUES (?1,?2%2)")
                           .arg(list, marks).toUtf8().constData());
    Prepared article(h, "SELECT rowid, QUANT, SVENDITA, SCARICO_VA, DUSCARICO FROM Listino WHERE CODICE=?1 "
                        "ORDER BY rowid LIMIT 1");
    Prepared stock(h, "UPDATE Listino SET QUANT=?1, SVENDITA=?2, SCARICO_VA=?3, DUSCARICO=?4 WHERE rowid=?5");
    Prepared state(h, "UPDATE QUIRATMP.dett00 SET AUTOINC=?1, STATO=NULL WHERE rowid=?2");
    while (sqlite3_step(read) == SQLITE_ROW) {
        sqlite3_bind_int64(insert, 1, autoinc);
        sqlite3_bind_double(insert, 2, numero);
        for (int c = 0; c < shared.size(); ++c)
            sqlite3_bind_value(insert, c + 3, sqlite3_column_value(read, c + 5));
        sqlite3_step(insert);
        sqlite3_reset(insert);
        const char *kind = reinterpret_cast<const char *>(sqlite3_column_text(read, 1));
        // Only warehouse lines move stock. The kind text is checked for null before it is
        // compared.
        if (kind && std::string(kind) == "Magazzino") {
            sqlite3_bind_value(article, 1, sqlite3_column_value(read, 2));
            if (sqlite3_step(article) == SQLITE_ROW) {
                // Stock goes down by the quantity, sales go up by it, the sold value goes up by
                // the line amount, and the last unload date becomes the document's date.
                const double qty = sqlite3_column_double(read, 3), amount = sqlite3_column_double(read, 4);
                sqlite3_bind_double(stock, 1, sqlite3_column_double(article, 1) - qty);
                sqlite3_bind_double(stock, 2, sqlite3_column_double(article, 2) + qty);
                sqlite3_bind_double(stock, 3, sqlite3_column_double(article, 3) + amount);
                sqlite3_bind_text(stock, 4, "2024-03-15", -1, SQLITE_STATIC);
                sqlite3_bind_int64(stock, 5, sqlite3_column_int64(article, 0));
                sqlite3_step(stock);
                sqlite3_reset(stock);
            }
            sqlite3_reset(article);
        }
        // Each working line receives the number of its stored copy, and its state is cleared.
        sqlite3_bind_int64(state, 1, autoinc++);
        sqlite3_bind_int64(state, 2, sqlite3_column_int64(read, 0));
        sqlite3_step(state);
        sqlite3_reset(state);
    }
}

void BM_SaveDocument(benchmark::State &state, bool engine)
{
    Folder &f = folder();
    for (auto _ : state) {
        state.PauseTiming();
        // Not timed: each iteration creates a fresh 500-line document in the same folder, so
        // stored documents and lines accumulate over the run.
        f.newDocument();
        const qint64 numero = f.session.NrInt();
        // The raw side's updates find the header's rowid through the session's document number.
        const sqlite3_int64 header = f.db.scalar("SELECT rowid FROM doct00 WHERE NUMERO = ?1", {numero}).toLongLong();
        state.ResumeTiming();
        if (engine) {
            if (!f.store->SaveDocument())
                state.SkipWithError("save failed");
        } else {
            sqlite3 *h = f.db.handle();
            // IMMEDIATE takes the write lock at BEGIN, so the whole raw save runs as a single
            // write transaction.
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            rawSave(h, header, double(numero));
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * Lines);
}

void BM_RecalcAndSaveDocument(benchmark::State &state, bool engine)
{
    Folder &f = folder();
    core::RecalcOptions all;
    all.precisione = true;
    // 1 << 30 is past any line number, since RIGA only reaches 50,000, so every line is
    // recalculated.
    all.toRiga = 1 << 30;
    for (auto _ : state) {
        state.PauseTiming();
        f.newDocument();
        const qint64 numero = f.session.NrInt();
        const sqlite3_int64 header = f.db.scalar("SELECT rowid FROM doct00 WHERE NUMERO = ?1", {numero}).toLongLong();
        state.ResumeTiming();
        if (engine) {
            // The save runs only if the recalculation succeeds.
            if (!f.recalc->RecalcDocument(all, *f.tmp->Documento) || !f.store->SaveDocument())
                state.SkipWithError("recalculation or save failed");
        } else {
            sqlite3 *h = f.db.handle();
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            // The raw side commits the recalculation and the save as two separate transactions.
            rawRecalc(h, header);
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            rawSave(h, header, double(numero));
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * Lines);
}

// The save's calculation: the totals of the lines as they stand, then the save.
void BM_TotalsAndSaveDocument(benchmark::State &state)
{
    Folder &f = folder();
    for (auto _ : state) {
        state.PauseTiming();
        f.newDocument();
        state.ResumeTiming();
        // This benchmark has only an engine variant: it computes the totals of the lines as they
        // stand, then saves, with no raw counterpart.
        if (!f.recalc->CalculateTotals(*f.tmp->Documento, *f.dati->DocT00) || !f.store->SaveDocument())
            state.SkipWithError("calculation or save failed");
    }
    state.SetItemsProcessed(state.iterations() * Lines);
}

} // namespace

BENCHMARK(BM_TotalsAndSaveDocument)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveDocument, raw, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveDocument, engine, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RecalcAndSaveDocument, raw, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RecalcAndSaveDocument, engine, true)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchsupport::runWithRatios(argc, argv);
}
