/*
 * Fills a database with a small sample set of books for one working year, inside one immediate
 * transaction. It writes warehouse causals and document types, a chart of accounts with
 * reclassification groups and guided-entry templates, an opening-stock document and a delivery
 * note, stock figures recounted from those documents, and a cash book. Documents are written
 * directly as header and line rows. Their internal numbers are read from the current maximum in
 * the tables and written back to the counters table afterwards, so the program's own numbering
 * continues after them. WriteSamplePostingAccounts works apart from the database and fills only
 * the empty posting-account keys of the program folder's ini file.
 */
#include "documents/SampleAccounts.h"
#include "core/Rounding.h"
#include "documents/SampleData.h"
#include "documents/SampleTemplates.h"

#include "core/ArticleCost.h"
#include "core/Currency.h"
#include "core/Recalc.h"
#include "core/Stock.h"
#include "core/StockCount.h"
#include "engine/Database.h"
#include "engine/RowWriter.h"
#include "platform/IniFile.h"

#include <QDate>
#include <QDir>
#include <QVariantList>

#include <cmath>

namespace documents {

namespace sampleaccounts {

// Gives the table's name qualified for SQL text; the statements below paste it in with arg().
QString tableName(engine::Database &db, const char *table)
{
    return db.qualifiedName(db.table(QString::fromLatin1(table)));
}

// Every line amount, line cost and document total in storeDocument goes through this rounding, so
// totals are built from already-rounded parts.
double toCents(double v)
{
    return core::RoundCents(v);
}

// The posting accounts of the chart below, by [Conti] key.
const QList<QPair<const char *, const char *>> &postingAccounts()
{
    // The list is built once on the first call. Each code is a sottoconto that fillChart writes in
    // the conto-sottoconto form, for example "1200-0004".
    static const QList<QPair<const char *, const char *>> keys = {
        {"Erario_IVA", "1200-0004"},
        {"Iva_Vendite", "2100-0002"},
        {"Iva_Acquisti", "1200-0005"},
        {"Iva_Differita", "2100-0003"},
        {"Crediti_Clienti", "1200-0001"},
        {"Debiti_Fornitori", "2100-0001"},
        {"Corrispettivi", "4000-0003"},
        {"Stato_Patrimoniale_Iniziale", "2900-0001"},
        {"Stato_Patrimoniale_Finale", "2900-0002"},
        {"Profitti_Perdite", "4900-0001"},
        {"Utile", "2000-0002"},
        {"Perdita", "2000-0003"},
        {"Cassa", "1300-0001"},
        {"Effetti_Attivi", "1200-0002"},
        {"Banca_Default", "1300-0002"},
        {"Rimborsi_Spese_Vendita", "4000-0005"},
        {"Rimborsi_Spese_Acquisti", "3000-0003"},
        {"Spese_Documentate_Vendita", "4000-0006"},
        {"Spese_Documentate_Acquisti", "3000-0002"},
        {"Ritenuta_Subita", "1200-0006"},
        {"Ritenuta_Da_Versare", "2100-0004"},
        {"Effetti_Insoluti", "1200-0003"},
        {"Spese_Per_Insoluti", "3100-0002"},
        {"Rimborso_Spese_Insoluti", "4000-0007"},
        {"Spese_Incasso", "4000-0004"},
    };
    return keys;
}

// The chart: conti with their kind, sottoconti with their balance side and
// their reclassification groups (debit, credit balance). Codes fill their
// four characters, so the chart's search finds every account.
void fillChart(engine::Database &db)
{
    struct Conto {
        const char *code, *kind, *title;
    };
    struct Sub {
        const char *conto, *code, *side, *title, *groupD, *groupA;
    };
    // Each conto carries a kind letter, P or E, stored in CEPP.
    const QList<Conto> conti = {
        {"1000", "P", "IMMOBILIZZAZIONI"},
        {"1100", "P", "RIMANENZE"},
        {"1200", "P", "CREDITI"},
        {"1300", "P", "DISPONIBILITA' LIQUIDE"},
        {"2000", "P", "PATRIMONIO NETTO"},
        {"2100", "P", "DEBITI"},
        {"2900", "P", "CONTI DI CHIUSURA E RIAPERTURA"},
        {"3000", "E", "ACQUISTI"},
        {"3100", "E", "COSTI PER SERVIZI"},
        {"3200", "E", "ONERI DIVERSI DI GESTIONE"},
        {"4000", "E", "RICAVI"},
        {"4900", "E", "RISULTATO D'ESERCIZIO"},
    };
    // Each sottoconto carries a side letter stored in Eccedenza, plus two group codes. Every
    // non-empty group code here names an account group defined in the groups list below.
    const QList<Sub> subs = {
        {"1000", "0001", "D", "ATTREZZATURE", "0101B2", "0101B2"},
        {"1000", "0002", "D", "AUTOMEZZI", "0101B2", "0101B2"},
        {"1000", "0003", "A", "FONDI AMMORTAMENTO", "0101B2", "0101B2"},
        {"1100", "0001", "D", "MERCI IN MAGAZZINO", "0101C1", "0101C1"},
        {"1200", "0001", "V", "CREDITI V/CLIENTI", "0101C2", "0101C2"},
        {"1200", "0002", "D", "EFFETTI ATTIVI", "0101C2", "0101C2"},
        {"1200", "0003", "D", "EFFETTI INSOLUTI", "0101C2", "0101C2"},
        {"1200", "0004", "V", "ERARIO C/IVA", "0101C2", "0102D12"},
        {"1200", "0005", "D", "IVA SU ACQUISTI", "0101C2", "0101C2"},
        {"1200", "0006", "D", "RITENUTE SUBITE", "0101C2", "0101C2"},
        {"1300", "0001", "D", "CASSA", "0101C4", "0101C4"},
        {"1300", "0002", "V", "BANCA POPOLARE DEL LAGO C/C", "0101C4", "0102D04"},
        {"1300", "0003", "V", "CASSA RURALE DELLE VALLI C/C", "0101C4", "0102D04"},
        {"2000", "0001", "A", "CAPITALE SOCIALE", "0102A1", "0102A1"},
        {"2000", "0002", "A", "UTILE D'ESERCIZIO", "0102A9", "0102A9"},
        {"2000", "0003", "D", "PERDITA D'ESERCIZIO", "0102A9", "0102A9"},
        {"2100", "0001", "V", "DEBITI V/FORNITORI", "0102D07", "0102D07"},
        {"2100", "0002", "A", "IVA SU VENDITE", "0102D12", "0102D12"},
        {"2100", "0003", "A", "IVA AD ESIGIBILITA' DIFFERITA", "0102D12", "0102D12"},
        {"2100", "0004", "A", "ERARIO C/RITENUTE DA VERSARE", "0102D12", "0102D12"},
        {"2900", "0001", "V", "STATO PATRIMONIALE INIZIALE", "", ""},
        {"2900", "0002", "V", "STATO PATRIMONIALE FINALE", "", ""},
        {"3000", "0001", "D", "MERCI C/ACQUISTI", "02B06", "02B06"},
        {"3000", "0002", "D", "SPESE DOCUMENTATE SU ACQUISTI", "02B06", "02B06"},
        {"3000", "0003", "D", "RIMBORSI SPESE SU ACQUISTI", "02B06", "02B06"},
        {"3100", "0001", "D", "SPESE E COMMISSIONI BANCARIE", "02B07", "02B07"},
        {"3100", "0002", "D", "SPESE PER INSOLUTI", "02B07", "02B07"},
        {"3100", "0003", "D", "CONSULENZE E SERVIZI", "02B07", "02B07"},
        {"3100", "0004", "D", "FITTI PASSIVI", "02B08", "02B08"},
        {"3200", "0001", "D", "IMPOSTE E TASSE DIVERSE", "02B14", "02B14"},
        {"4000", "0001", "A", "MERCI C/VENDITE", "02A1", "02A1"},
        {"4000", "0002", "A", "PRESTAZIONI DI SERVIZI", "02A1", "02A1"},
        {"4000", "0003", "A", "CORRISPETTIVI", "02A1", "02A1"},
        {"4000", "0004", "A", "RIMBORSO SPESE D'INCASSO", "02A5", "02A5"},
        {"4000", "0005", "A", "RIMBORSI SPESE SU VENDITE", "02A5", "02A5"},
        {"4000", "0006", "A", "SPESE DOCUMENTATE SU VENDITE", "02A5", "02A5"},
        {"4000", "0007", "A", "RIMBORSO SPESE INSOLUTI", "02A5", "02A5"},
        {"4900", "0001", "V", "PROFITTI E PERDITE", "", ""},
    };
    // A conto row and a sottoconto row fill different columns of the same field list: CEPP only
    // for conti, Eccedenza and the groups only for sottoconti.
    const QStringList fields = {"Conto", "Sottoconto", "Partitario", "CSP", "CEPP", "Eccedenza", "Descr",
                                "Valuta", "GruppoD", "GruppoA"};
    QList<QVariantList> rows;
    // A conto row has an empty Sottoconto and its own code as CSP, for example "1200".
    for (const Conto &c : conti)
        rows << QVariantList{c.code, QString(), QString(), c.code, c.kind, QString(), c.title, "EUR", QString(),
                             QString()};
    // A sottoconto's CSP joins both codes, so "1200" and "0004" give "1200-0004". This is the form
    // used by the posting accounts, causal lines and bank and document-type updates below.
    for (const Sub &s : subs)
        rows << QVariantList{s.conto, s.code, QString(), QStringLiteral("%1-%2").arg(QLatin1String(s.conto), QLatin1String(s.code)),
                             QString(), s.side, s.title, "EUR", s.groupD, s.groupA};
    InsertSampleRows(db, QStringLiteral("PDC.DB"), fields, rows);

    // The groups of the reclassified balance sheet: "0101" assets, "0102"
    // liabilities, "02" income statement; totalling groups over the groups
    // the accounts point to.
    struct Group {
        const char *code, *title, *item;
        int level;
        bool account, totals;
        // For a level-2 group, into names the level-1 group it is totalled into; a top group
        // leaves it empty.
        const char *into;
    };
    const QList<Group> groups = {
        {"0101B", "Immobilizzazioni", "B", 1, false, true, ""},
        {"0101B2", "Immobilizzazioni materiali", "B.II", 2, true, false, "0101B"},
        {"0101C", "Attivo circolante", "C", 1, false, true, ""},
        {"0101C1", "Rimanenze", "C.I", 2, true, false, "0101C"},
        {"0101C2", "Crediti", "C.II", 2, true, false, "0101C"},
        {"0101C4", "Disponibilità liquide", "C.IV", 2, true, false, "0101C"},
        {"0102A", "Patrimonio netto", "A", 1, false, true, ""},
        {"0102A1", "Capitale", "A.I", 2, true, false, "0102A"},
        {"0102A9", "Utile (perdita) dell'esercizio", "A.IX", 2, true, false, "0102A"},
        {"0102D", "Debiti", "D", 1, false, true, ""},
        {"0102D04", "Debiti verso banche", "D.4", 2, true, false, "0102D"},
        {"0102D07", "Debiti verso fornitori", "D.7", 2, true, false, "0102D"},
        {"0102D12", "Debiti tributari", "D.12", 2, true, false, "0102D"},
        {"02A", "Valore della produzione", "A", 1, false, true, ""},
        {"02A1", "Ricavi delle vendite e delle prestazioni", "A.1", 2, true, false, "02A"},
        {"02A5", "Altri ricavi e proventi", "A.5", 2, true, false, "02A"},
        {"02B", "Costi della produzione", "B", 1, false, true, ""},
        {"02B06", "Per materie prime, sussidiarie, di consumo e merci", "B.6", 2, true, false, "02B"},
        {"02B07", "Per servizi", "B.7", 2, true, false, "02B"},
        {"02B08", "Per godimento di beni di terzi", "B.8", 2, true, false, "02B"},
        {"02B14", "Oneri diversi di gestione", "B.14", 2, true, false, "02B"},
    };
    QList<QVariantList> groupRows;
    for (const Group &g : groups)
        groupRows << QVariantList{g.code, QString::fromUtf8(g.title), g.item, g.level, g.account, g.totals, g.into,
                                  "EUR", 0, "EUR", 0};
    InsertSampleRows(db, QStringLiteral("Gruppi.DB"),
               {"CodiceInt", "Descrizione", "Gruppo", "Livello", "Conto", "Totalizza", "Raggruppa", "Valuta", "Totale",
                "Valuta1", "Totale1"},
               groupRows);

    // Two causal templates of the guided registration, numbered where a new
    // registration opens the guided entry (21 to 79: 20 and 80 open the plain
    // editor). Each line names one account, on its side: "+" the amount
    // typed, "T" the total of the lines above it.
    InsertSampleRows(db, QStringLiteral("TutteCausali.db"), {"Causale", "Descr"},
               {{21, "VERSAMENTO CONTANTI IN BANCA"}, {22, "SPESE E COMMISSIONI BANCARIE"}});
    // Each template pairs a "+" line on Dare with a "T" line on Avere. For causal 21, typing 500
    // debits 1300-0002 with 500 and credits 1300-0001 with the 500 total above it.
    InsertSampleRows(db, QStringLiteral("Causale.db"), {"ID", "Causale", "Dare", "Avere", "Flag"},
               {{1, 21, "1300-0002", QVariant(), "+"},
                {2, 21, QVariant(), "1300-0001", "T"},
                {3, 22, "3100-0001", QVariant(), "+"},
                {4, 22, QVariant(), "1300-0002", "T"}});

    // The banks' current accounts, and the accounts the document types'
    // lines are booked on: sales revenue, purchases.
    db.exec(QStringLiteral("UPDATE %1 SET CSP = ?1 WHERE CODBANCA = ?2").arg(tableName(db, "Banca.DBF")),
            {QStringLiteral("1300-0002"), QStringLiteral("B01")});
    db.exec(QStringLiteral("UPDATE %1 SET CSP = ?1 WHERE CODBANCA = ?2").arg(tableName(db, "Banca.DBF")),
            {QStringLiteral("1300-0003"), QStringLiteral("B02")});
    // FA, FD and NC are booked on sales revenue 4000-0001, and FF on purchases 3000-0001. Of
    // these, this file inserts only FD, in FillSampleBooks before fillChart runs.
    for (const char *type : {"FA", "FD", "NC"})
        db.exec(QStringLiteral("UPDATE %1 SET CSP = ?1 WHERE DOC = ?2").arg(tableName(db, "DOC00.DBF")),
                {QStringLiteral("4000-0001"), QString::fromLatin1(type)});
    db.exec(QStringLiteral("UPDATE %1 SET CSP = ?1 WHERE DOC = ?2").arg(tableName(db, "DOC00.DBF")),
            {QStringLiteral("3000-0001"), QStringLiteral("FF")});
}

// The next free internal numbers of headers and lines, kept in the counters
// table (Tarvello.dbf) as the program takes them.
struct SampleCounters {
    // Both counters start at 1 and are advanced by storeDocument, one per header and one per line.
    qint64 header = 1, line = 1;
};

SampleCounters readCounters(engine::Database &db)
{
    SampleCounters c;
    // COALESCE makes an empty table give 1. Headers numbered up to 12 give 13 as the next header.
    c.header = db.scalar(QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) + 1 FROM %1").arg(tableName(db, "doct00.DBF")))
                   .toLongLong();
    c.line = db.scalar(QStringLiteral("SELECT COALESCE(MAX(AUTOINC), 0) + 1 FROM %1").arg(tableName(db, "docd00.DBF")))
                 .toLongLong();
    return c;
}

// Sets the next number of a table and field pair in Tarvello.dbf. An existing row is updated and a
// missing one inserted, so repeated calls leave a single row for the pair.
void writeCounter(engine::Database &db, const char *table, const char *field, qint64 next)
{
    const QString counters = tableName(db, "Tarvello.dbf");
    // TABLE is quoted because it is an SQL keyword.
    const bool present = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"TABLE\" = ?1 AND FIELD = ?2").arg(counters),
                                   {QString::fromLatin1(table), QString::fromLatin1(field)})
                             .toInt()
                         > 0;
    if (present)
        db.exec(QStringLiteral("UPDATE %1 SET NUM = ?1 WHERE \"TABLE\" = ?2 AND FIELD = ?3").arg(counters),
                {next, QString::fromLatin1(table), QString::fromLatin1(field)});
    else
        InsertSampleRows(db, QStringLiteral("Tarvello.dbf"), {"TABLE", "FIELD", "NUM"}, {{table, field, next}});
}

// One warehouse line of a sample document.
struct SampleLine {
    QString code, description, unit;
    double quantity = 0, price = 0, cost = 0;
};

// Stores a document of the working year with its lines, totals (22 % VAT
// on every line) and instalments, as "Calcola documento" leaves it.
void storeDocument(engine::Database &db, SampleCounters &counters, const QString &year, const char *type,
                   int number, const QDate &date, const QString &causal, const QString &customer,
                   const QList<SampleLine> &lines, const QString &paymentCode = {})
{
    // The header number is taken and then the counter moves on, so the next stored document gets
    // the following number.
    const qint64 numero = counters.header++;
    QList<QVariantList> lineRows;
    double goods = 0;
    int riga = 0;
    for (const SampleLine &l : lines) {
        const double amount = toCents(l.quantity * l.price);
        goods += amount;
        // Lines are numbered 100 apart (100, 200, 300), each with the next line counter. The
        // values follow the docd00 field list below, and 10 × 4.90 gives an amount of 49.00.
        lineRows << QVariantList{counters.line++, numero, (++riga) * 100, "Magazzino", "Magazzino", l.code, l.code,
                                 l.code, l.description, l.unit, l.quantity, 1, l.price, l.price, "22", amount, false,
                                 l.cost, toCents(l.quantity * l.cost)};
    }
    goods = toCents(goods);
    // For the delivery note, the line amounts 49.00 + 38.00 + 92.50 give goods of 179.50. The VAT
    // is then 39.49 and the total 218.99.
    const double vat = toCents(goods * 0.22);
    const double total = toCents(goods + vat);
    // The customer's data as the header form copies them.
    const QVariantList who = [&db, &customer] {
        QVariantList v;
        if (customer.isEmpty())
            return QVariantList{QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString()};
        engine::Statement st = db.prepare(
            QStringLiteral("SELECT CODICE, RAGIONE, INDIRIZZO, CAP, CITTA, PROVINCIA, PIVA, CF FROM %1 WHERE CODICE = ?1")
                .arg(tableName(db, "CLI00.DBF")));
        st.bind(1, customer);
        if (st.next())
            for (int i = 0; i < 8; ++i)
                v << st.textValue(i);
        return v;
    }();
    // The total is split into dated amounts according to the payment terms read for paymentCode.
    const core::Instalments due =
        core::SplitInstalments(core::ReadPaymentTerms(db, paymentCode), QStringLiteral("EUR"), date, total, vat);
    // NUMDOC is the number right-justified with spaces to 15 characters. Goods fill the four goods
    // fields, VAT goes into both VAT fields and the total into both total fields.
    QVariantList header{numero, year, type, QString::number(number).rightJustified(15), date, causal, "EUR",
                        goods, goods, goods, goods, "22%", vat, vat, total, total, goods, total, true, false,
                        paymentCode.isEmpty() ? QVariant() : QVariant(paymentCode)};
    // Each instalment adds its date, null when invalid, and its amount, filling SCAD1/IMP1 onwards
    // in field order after CODPAG.
    for (size_t k = 0; k < due.amounts.size(); ++k)
        header << (due.dates[k].isValid() ? QVariant(due.dates[k]) : QVariant()) << due.amounts[k];
    // The customer's values come last, matching CODCLI through CF.
    header += who;
    InsertSampleRows(db, QStringLiteral("doct00.DBF"),
               {"NUMERO", "ANNO", "TIPODOC", "NUMDOC", "DATA", "COD_CAUS", "VALUTA", "TOTMERCE", "NETTOMERCE",
                "IMPONIBILE", "IMPONIB1", "ALIVA1", "IVA1", "IVA", "TOTALE", "TOTALEEURO", "TOTIPO", "TOTPRIRIT",
                "CALCOLATO", "DOC_RO", "CODPAG", "SCAD1", "IMP1", "SCAD2", "IMP2", "SCAD3", "IMP3", "SCAD4", "IMP4",
                "SCAD5", "IMP5", "SCAD6", "IMP6", "CODCLI", "RAGSOC", "INDIRIZZO", "CAP", "CITTA", "PROVINCIA", "PIVA",
                "CF"},
               {header});
    InsertSampleRows(db, QStringLiteral("docd00.DBF"),
               {"AUTOINC", "NUMERO", "RIGA", "LISTEST", "LISTINO", "CODART", "CODARTF", "CODFORN", "DESCRIZION", "UM",
                "QTA", "NPEZZI", "PREZZO", "PREZZO1", "IVA", "PREZZO2", "FIX", "COSTUNI", "COSTTOT"},
               lineRows);
    // Raises the series counter, keyed by the year followed by the type code, to at least this
    // number. MAX never lowers a number already higher.
    db.exec(QStringLiteral("UPDATE %1 SET NUM = MAX(COALESCE(NUM, 0), ?1) WHERE CODNUM = ?2").arg(tableName(db, "Num00.dbf")),
            {number, QString(year + QLatin1String(type))});
}

// The opening stock of every article kept in stock (its quantity and cost
// as the article card holds them) and a delivery note not invoiced yet.
void fillStockDocuments(engine::Database &db, const QString &year, int y)
{
    // The counters start after the documents already stored, so the sample documents do not
    // collide with them.
    SampleCounters counters = readCounters(db);
    QList<SampleLine> opening;
    engine::Statement st = db.prepare(
        QStringLiteral("SELECT CODICE, DESCRIZION, UM, QUANT, COSTO, NPEZZI FROM %1 WHERE INVENTARIO = 1 "
                       "AND QUANT <> 0 ORDER BY CODICE")
            .arg(tableName(db, "Listino.dbf")));
    // The lines count single pieces: each at the cost of one piece.
    while (st.next()) {
        // The piece cost comes from the card's cost and its pieces per unit through
        // core::PieceCost. It is used both as price and as cost.
        const double piece = core::PieceCost(st.doubleValue(4), st.doubleValue(5));
        opening << SampleLine{st.textValue(0), st.textValue(1), st.textValue(2), st.doubleValue(3), piece, piece};
    }
    // The opening stock is document GI number 1 on the first of January, with causal CI and no
    // customer.
    storeDocument(db, counters, year, "GI", 1, QDate(y, 1, 1), QStringLiteral("CI"), QString(), opening);
    storeDocument(db, counters, year, "BO", 1, QDate(y, 2, 20), QStringLiteral("VE"), QStringLiteral("C0001"),
                  {{"PRESA16", "PRESA BIPASSO 10/16A BIANCA", "NR", 10, 4.90, 2.10},
                   {"INTER1P", "INTERRUTTORE UNIPOLARE 16A", "NR", 10, 3.80, 1.60},
                   {"CAVO3G25", "CAVO FG16OR16 3G2,5 MMQ", "MT", 50, 1.85, 0.95}},
                  QStringLiteral("R39"));
    // The delivery note travels by the seller, for a sale.
    db.exec(QStringLiteral("UPDATE %1 SET TRASP_CURA = ?1, CAUSALE = ?2, DESPAG = ?3 WHERE NUMERO = ?4")
                .arg(tableName(db, "doct00.DBF")),
            {QStringLiteral("Cedente"), QStringLiteral("VENDITA"), QStringLiteral("RiBa 30/60/90 gg fine mese"),
             counters.header - 1});
    // Written only after both documents so that the program's next header and line numbers follow
    // them.
    writeCounter(db, "doct00.DBF", "NUMERO", counters.header);
    writeCounter(db, "docd00.DBF", "AUTOINC", counters.line);
}

// The articles' stock figures counted from the stored documents as the
// programs count them.
void replayStock(engine::Database &db)
{
    core::StockCountRun run;
    // Amounts are converted with the rounding named by the mode code, or to the nearest when the
    // code is unknown. A conversion that gives no value counts as 0.
    run.convertAmount = [](const QString &from, const QString &to, double value, const QString &mode, double step) {
        const auto m = core::roundModeFromCode(mode).value_or(core::RoundMode::Nearest);
        return core::Currency::convert(from, to, value, m, step).value_or(0);
    };
    run.noWarning = true;
    core::CountStock(db, {}, run);
}

// Writes the cash book's areas, the objects of each area and the means of payment, then twelve
// movements of the first three months. Positive amounts are money in and negative amounts money
// out.
void fillCashBook(engine::Database &db, int y)
{
    InsertSampleRows(db, QStringLiteral("AREE.DBF"), {"AREA"},
               {{"FATTURE"}, {"TASSE"}, {"SPESE GENERALI"}, {"PERSONALE"}, {"INCASSI"}, {"BANCA"}});
    InsertSampleRows(db, QStringLiteral("OGGETTI.DBF"), {"AREA", "OGGE"},
               {{"FATTURE", "EMESSE"},
                {"FATTURE", "RICEVUTE"},
                {"TASSE", "IVA"},
                {"SPESE GENERALI", "AFFITTO"},
                {"SPESE GENERALI", "UTENZE"},
                {"SPESE GENERALI", "CARBURANTE"},
                {"PERSONALE", "STIPENDI"},
                {"INCASSI", "CLIENTI"},
                {"BANCA", "SALDO INIZIALE"}});
    InsertSampleRows(db, QStringLiteral("MEZZI.DBF"), {"MEZZ"},
               {{"CONTANTI"}, {"BONIFICO"}, {"RI.BA."}, {"ASSEGNO"}, {"BANCOMAT"}});
    struct Movement {
        QDate day, due;
        const char *mean, *area, *object, *reference, *description;
        double amount;
    };
    const QList<Movement> movements = {
        {QDate(y, 1, 2), {}, "BONIFICO", "BANCA", "SALDO INIZIALE", "BANCA POPOLARE DEL LAGO", "Saldo iniziale conto corrente", 12500},
        {QDate(y, 1, 10), {}, "BONIFICO", "SPESE GENERALI", "AFFITTO", "IMMOBILIARE LARIO SRL", "Affitto magazzino gennaio", -850},
        {QDate(y, 1, 16), {}, "BONIFICO", "SPESE GENERALI", "UTENZE", "ENERGIA LOMBARDA SPA", "Energia elettrica dicembre", -184.30},
        {QDate(y, 1, 31), {}, "BONIFICO", "PERSONALE", "STIPENDI", "DIPENDENTI", "Stipendi gennaio", -3200},
        {QDate(y, 2, 9), {}, "CONTANTI", "INCASSI", "CLIENTI", "VERDI MARIA", "Vendita al banco", 186.50},
        {QDate(y, 2, 10), {}, "BONIFICO", "SPESE GENERALI", "AFFITTO", "IMMOBILIARE LARIO SRL", "Affitto magazzino febbraio", -850},
        {QDate(y, 2, 14), {}, "BANCOMAT", "SPESE GENERALI", "CARBURANTE", "STAZIONE DI SERVIZIO", "Gasolio furgone", -95.40},
        {QDate(y, 2, 26), {}, "BONIFICO", "INCASSI", "CLIENTI", "ROSSI IMPIANTI SRL", "Saldo lavori dicembre", 2450},
        {QDate(y, 2, QDate(y, 2, 1).daysInMonth()), {}, "BONIFICO", "PERSONALE", "STIPENDI", "DIPENDENTI",
         "Stipendi febbraio", -3200},
        {QDate(y, 3, 8), {}, "BONIFICO", "SPESE GENERALI", "AFFITTO", "IMMOBILIARE LARIO SRL", "Affitto magazzino marzo", -850},
        {QDate(y, 3, 11), {}, "RI.BA.", "INCASSI", "CLIENTI", "BIANCHI COSTRUZIONI SPA", "Incasso RiBa lavori gennaio", 1830},
        {QDate(y, 3, 18), QDate(y, 4, 15), "RI.BA.", "SPESE GENERALI", "UTENZE", "ENERGIA LOMBARDA SPA",
         "Energia elettrica febbraio", -176.90},
    };
    QList<QVariantList> rows;
    for (const Movement &m : movements) {
        // A movement without a due date is due on its own day and not pending. Only the last
        // movement, due later, is stored with SOSPESO true.
        const QDate due = m.due.isValid() ? m.due : m.day;
        // The reference is placed before the object so the two land in RIFE and OGGE in field
        // order.
        rows << QVariantList{m.day, due, due != m.day, m.mean, m.area, m.reference, m.object, m.description, m.amount,
                             "EUR"};
    }
    InsertSampleRows(db, QStringLiteral("MOVIMENT.DBF"),
               {"DTEM", "DTRS", "SOSPESO", "MEZZ", "AREA", "RIFE", "OGGE", "SPEC", "CIFR", "VALUTA"}, rows);
}

} // namespace sampleaccounts

void FillSampleBooks(engine::Database &db, const QString &workingYear)
{
    using namespace sampleaccounts;
    // The working year is used when it is a positive number. A blank or non-numeric value falls
    // back to the current year.
    const int y = workingYear.trimmed().toInt() > 0 ? workingYear.trimmed().toInt() : QDate::currentDate().year();
    // The year is made four digits with leading zeros and cut to its last four, so 987 gives
    // "0987" and 12345 gives "2345".
    const QString year = QString::number(y).rightJustified(4, QLatin1Char('0')).right(4);
    // Everything below runs in one immediate transaction and is committed only by tx.commit at the
    // end. An exception before then never reaches the commit.
    engine::Transaction tx(db, engine::Database::TransactionMode::Immediate);

    // The warehouse causals of the opening stock and of an invoice made
    // from delivery notes (their goods went out with the notes).
    // The opening stock's causal moves the opening stock (GI): its document
    // opens the year, which counts from it.
    InsertSampleRows(db, QStringLiteral("CAUSMAG.DBF"),
               {"CODICE", "DESCRIZION", "ES", "GI", "CF", "VC", "VG", "SV", "VS", "QO", "QI", "DUS", "DUC", "UCA"},
               {{"CI", "Carico iniziale", 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1},
                {"FD", "Fattura di DDT (merce già scaricata)", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
    const QStringList typeFields = {"DOC", "DESCRIZION", "CODNUM", "TIPO", "CAUSALE", "CAUS_TRASP", "CAUS_CONT",
                                    "COMMESSE", "PROGRESSIV", "TIPOTEST", "IVA", "IMPORTAZIO", "SCADENZE",
                                    "DLLSTAMPA"};
    // The deferred invoice goes into the sales VAT register: it numbers in
    // the invoices' series, so no two invoices of a year share a number.
    InsertSampleRows(db, QStringLiteral("DOC00.DBF"), typeFields,
               {{"FD", "Fattura differita da DDT", QString(year + QLatin1String(SampleSalesSeries)), -1, "FD", "", "01", "Fattura",
                 true, 31, false, true, "1", SampleDocumentTemplate},
                {"GI", "Giacenza iniziale", QString(year + QLatin1String("GI")), 1, "CI", "", "", "", false, 1 | 16, false,
                 true, "0", SampleDocumentTemplate}});
    // The GI series starts at 0, and storing the opening-stock document raises it to 1.
    InsertSampleRows(db, QStringLiteral("Num00.dbf"), {"CODNUM", "NUM"},
               {{QString(year + QLatin1String("GI")), 0}});

    // Order matters here. fillChart's DOC00 update reaches FD only because FD was inserted above,
    // and replayStock counts the documents that fillStockDocuments has just stored.
    fillChart(db);
    fillStockDocuments(db, year, y);
    replayStock(db);
    fillCashBook(db, y);
    // Nothing written above is committed until this point.
    tx.commit();
}

bool WriteSamplePostingAccounts(const QString &programFolder)
{
    // The folder is created first so that the ini file can be saved into a new folder.
    QDir().mkpath(programFolder);
    platform::IniFile ini(QDir(programFolder).filePath(QStringLiteral("Tarvello.ini")));
    const QString section = QStringLiteral("Conti");
    // Only empty keys are written, so accounts already set in the [Conti] section are kept.
    for (const auto &[key, csp] : sampleaccounts::postingAccounts())
        if (ini.readString(section, QString::fromLatin1(key)).trimmed().isEmpty())
            ini.writeString(section, QString::fromLatin1(key), QString::fromLatin1(csp));
    // NotaAddebito is set to "1" only when it is empty, like the accounts above.
    if (ini.readString(QStringLiteral("Tarvello"), QStringLiteral("NotaAddebito")).trimmed().isEmpty())
        ini.writeString(QStringLiteral("Tarvello"), QStringLiteral("NotaAddebito"), QStringLiteral("1"));
    // The result is whether the ini file was saved.
    return ini.save();
}

} // namespace documents
