/*
 * Builds a sample company in a data folder. FillSampleData writes the reference tables (VAT codes,
 * payment terms, warehouse causals, document types with their number series, banks, an agent,
 * customers and suppliers, articles, a supplier price list and categories) through
 * InsertSampleRows in one transaction. FillSampleWorkSite adds a work site with three reports
 * whose totals are computed here, then moves the number series and internal counters past them.
 * MakeSampleDataFolder runs the fills in a fixed order: data, then the optional work site, then
 * the books. The work site updates Num00 rows that only FillSampleData creates, and the books
 * rebuild stock from every stored document, so each step needs the ones before it.
 */
#include "documents/SampleData.h"
#include "core/Rounding.h"
#include "documents/SampleTemplates.h"

#include "documents/SampleAccounts.h"

#include "engine/Database.h"
#include "engine/RowWriter.h"
#include "schema/Schema.h"

#include <QDate>
#include <QMap>
#include <QTemporaryDir>
#include <QVariantList>

#include <cmath>

namespace documents {

// One RowWriter, bound to the table and the field list, serves every row; values are matched to
// fields by position. A row shorter than `fields` sets only its first values, values past the
// field list are dropped, and an empty `rows` inserts nothing.
void InsertSampleRows(engine::Database &db, const QString &table, const QStringList &fields,
                      const QList<QVariantList> &rows)
{
    engine::RowWriter w(db, db.table(table), fields);
    for (const QVariantList &row : rows) {
        // Cleared before each row, so that a shorter row does not insert again the values set for
        // the previous one.
        w.clear();
        for (int i = 0; i < fields.size() && i < row.size(); ++i)
            w.set(i, row[i]);
        w.insert();
    }
}

void FillSampleData(engine::Database &db, const QString &workingYear)
{
    // Normalises the year text without checking that it is a number: it is trimmed, left-padded
    // with '0' to four characters, and the last four are kept. So "25" becomes "0025", "2025"
    // stays, and "12025" becomes "2025".
    const QString year = workingYear.trimmed().rightJustified(4, QLatin1Char('0')).right(4);
    // Every insert below, including FillSampleCompanyAndTemplates, goes in at the single commit at
    // the end.
    engine::Transaction tx(db, engine::Database::TransactionMode::Immediate);

    // IVA holds the rate as a whole percentage. The exempt, non-taxable, excluded and out-of-scope
    // codes all carry 0; E15 is the code the payment terms and the work-site headers give to
    // collection expenses.
    InsertSampleRows(db, QStringLiteral("IVA.dbf"), {"CODICEIVA", "DESCRIZION", "DESCBREVE", "IVA"},
           {{"22", "IVA ordinaria 22%", "22%", 22},
            {"10", "IVA ridotta 10%", "10%", 10},
            {"5", "IVA ridotta 5%", "5%", 5},
            {"4", "IVA minima 4%", "4%", 4},
            {"E10", "Esente art. 10 DPR 633/72", "Es.art.10", 0},
            {"N8", "Non imponibile art. 8 DPR 633/72", "N.I.art.8", 0},
            {"E15", "Escluso art. 15 DPR 633/72", "Es.art.15", 0},
            {"FCI", "Fuori campo IVA", "F.C.I.", 0}});

    // INIZIO and PERIODO are day counts and NRATE is the number of instalments (R36 has two, R39
    // three). The RiBa terms carry SPESEINC 3, and the work-site reports add that same 3 to their
    // totals.
    InsertSampleRows(db, QStringLiteral("PAG00.DBF"),
           {"CODICE", "DESCRIZION", "TIPO", "INIZIO", "PERIODO", "TIPOSCAD", "NRATE", "SCONTO", "SPESEINC", "CODIVA",
            "TEST1RATA"},
           {{"CON", "Contanti", "CONTANTI", 0, 0, "NORMALE", 1, 0, 0, "E15", "NORMALE"},
            {"RD", "Rimessa diretta", "RIMESSA DIRETTA", 0, 0, "NORMALE", 1, 0, 0, "E15", "NORMALE"},
            {"B30", "Bonifico 30 gg data fattura", "BONIFICO", 30, 30, "NORMALE", 1, 0, 0, "E15", "NORMALE"},
            {"R30", "RiBa 30 gg fine mese", "RI. BA.", 30, 30, "FINE MESE", 1, 0, 3, "E15", "NORMALE"},
            {"R36", "RiBa 30/60 gg fine mese", "RI. BA.", 30, 30, "FINE MESE", 2, 0, 3, "E15", "NORMALE"},
            {"R39", "RiBa 30/60/90 gg fine mese", "RI. BA.", 30, 30, "FINE MESE", 3, 0, 3, "E15", "NORMALE"}});

    // The numeric columns are signs: VE and RC are opposite in ES, SV and VS, while the two order
    // causals set only QI (OC) or QO (OF).
    InsertSampleRows(db, QStringLiteral("CAUSMAG.DBF"),
           {"CODICE", "DESCRIZION", "ES", "CF", "VC", "SV", "VS", "QO", "QI", "DUS", "DUC", "UCA"},
           {{"VE", "Vendita", -1, 0, 0, 1, 1, 0, 0, 1, 0, 0},
            {"AC", "Acquisto", 1, 1, 1, 0, 0, 0, 0, 0, 1, 1},
            {"RC", "Reso da cliente", 1, 0, 0, -1, -1, 0, 0, 0, 0, 0},
            {"OC", "Ordine da cliente (impegnato)", 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
            {"OF", "Ordine a fornitore (ordinato)", 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}});

    // Types: code, description, kind (-1 sale, 1 purchase), causal, transport
    // reason, accounting causal, kind of document, progressive, header pages.
    // A type numbers in the series of its own code, except the ones booked
    // in the sales VAT register: invoices are numbered in one sequence a
    // year, so they all take the invoices' series (SampleSalesSeries).
    const QStringList typeFields = {"DOC", "DESCRIZION", "CODNUM", "TIPO", "CAUSALE", "CAUS_TRASP", "CAUS_CONT",
                                    "COMMESSE", "PROGRESSIV", "TIPOTEST", "IVA", "IMPORTAZIO", "SCADENZE"};
    // Builds one DOC00 row in the order of typeFields. The lambda's eighth argument lands in
    // COMMESSE. IVA is always false, IMPORTAZIO always true, and `cash` is stored as text in
    // SCADENZE.
    const auto type = [&](const char *code, const char *description, int kind, const char *causal,
                          const char *reason, const char *accounting, const char *docKind, bool progressive,
                          int pages, const char *cash) {
        // Types booked with accounting causal 01 or 05 share the sales series; every other type
        // uses its own code. With year "2025", FA and NC both get CODNUM "2025FA" and BO gets
        // "2025BO".
        const QString series = QLatin1String(accounting) == QLatin1String("01") || QLatin1String(accounting) == QLatin1String("05")
                                   ? QLatin1String(SampleSalesSeries)
                                   : QLatin1String(code);
        return QVariantList{code, description, QString(year + series), kind, causal, reason, accounting, docKind,
                            progressive, pages, false, true, cash};
    };
    // TIPOTEST is a sum of bit flags: 1|2|4|16 is 23, 1|4|8 is 13, and FA's 31 sets all of 1, 2,
    // 4, 8 and 16.
    InsertSampleRows(db, QStringLiteral("DOC00.DBF"), typeFields,
           {type("PR", "Preventivo", -1, "", "", "", "", false, 1 | 2 | 4 | 16, "0"),
            type("OC", "Ordine cliente", -1, "OC", "", "", "", false, 1 | 2 | 4 | 16, "0"),
            type("BO", "Documento di trasporto", -1, "VE", "VENDITA", "", "DDT", true, 1 | 4 | 8, "0"),
            type("FA", "Fattura", -1, "VE", "VENDITA", "01", "Fattura", true, 31, "1"),
            // A customer's credit note is booked in the sales register (05).
            type("NC", "Nota di credito", -1, "RC", "RESO", "05", "Fattura", true, 1 | 2 | 4 | 16, "-1"),
            type("OF", "Ordine fornitore", 1, "OF", "", "", "", false, 1 | 2 | 4 | 16, "0"),
            type("FF", "Fattura fornitore", 1, "AC", "", "03", "", false, 1 | 2 | 16, "-1"),
            // Work-site reports: the work done, and material brought back.
            type("VL", "Buono di lavoro", -1, "VE", "", "", "Buono di lavoro", false, 1 | 4, "0"),
            type("VR", "Buono di rientro", -1, "RC", "", "", "Buono di rientro", false, 1 | 4, "0")});
    // The number series of the working year start at 0.
    QList<QVariantList> series;
    // One counter row per distinct series, so eight rows serve nine types, since FA covers NC as
    // well. A new type with its own series needs its code added here, or its CODNUM has no row in
    // Num00.
    for (const char *code : {"PR", "OC", "BO", SampleSalesSeries, "OF", "FF", "VL", "VR"})
        series << QVariantList{QString(year + QLatin1String(code)), 0};
    InsertSampleRows(db, QStringLiteral("Num00.dbf"), {"CODNUM", "NUM"}, series);

    // B01 and B02 are the CODBANCA values the customers below refer to; the company's own bank B00
    // is added by FillSampleCompanyAndTemplates.
    InsertSampleRows(db, QStringLiteral("Banca.DBF"),
           {"CODBANCA", "DESCRIZION", "AGENZIA", "LOCALITA", "PROVINCIA", "ABI", "CAB", "IBAN"},
           {{"B01", "BANCA POPOLARE DEL LAGO", "Agenzia 3 - Lecco", "Lecco", "LC", "05034", "22900",
             "IT97X0503422900000000012345"},
            {"B02", "CASSA RURALE DELLE VALLI", "Sede", "Sondrio", "SO", "08510", "11000",
             "IT75W0851011000000000067890"}});
    // A1's PROVV of 5 is repeated on customer C0001 together with its code and name.
    InsertSampleRows(db, QStringLiteral("Agenti.DBF"), {"CODAGENTE", "NOME", "LOCALITA", "PROVINCIA", "PROVV"},
           {{"A1", "Marco Bellini", "Bergamo", "BG", 5}});

    const QStringList customerFields = {"CODICE", "TIPO", "RAGIONE", "INDIRIZZO", "CAP", "CITTA", "PROVINCIA", "PIVA",
                                        "CF", "TEL1", "COD_PAG", "CODBANCA", "BANCA", "AGENZIA", "ABI", "CAB", "IBAN",
                                        "CODAGE", "AGENTE", "PROVV", "EMAIL", "NOTE"};
    // Customers and suppliers share one table and are told apart by TIPO, "C" or "F". Every
    // COD_PAG must exist in PAG00. C0002 is the customer the work-site reports are made out to,
    // and C0003 has a fiscal code but no VAT number.
    InsertSampleRows(db, QStringLiteral("CLI00.DBF"), customerFields,
           {{"C0001", "C", "ROSSI IMPIANTI SRL", "VIA DANTE 12", "20121", "MILANO", "MI", "01234560157", "01234560157",
             "02 1234567", "R39", "B01", "BANCA POPOLARE DEL LAGO", "Agenzia 3 - Lecco", "05034", "22900",
             "IT97X0503422900000000012345", "A1", "Marco Bellini", 5, "amministrazione@rossi-impianti.example",
             "*ADDRECORD* *,Commento,,\"Consegna in cantiere previo appuntamento\""},
            {"C0002", "C", "BIANCHI COSTRUZIONI SPA", "CORSO ITALIA 45", "24121", "BERGAMO", "BG", "02345670166",
             "02345670166", "035 765432", "R30", "B02", "CASSA RURALE DELLE VALLI", "Sede", "08510", "11000",
             "IT75W0851011000000000067890", "", "", 0, "ufficio@bianchi-costruzioni.example", ""},
            {"C0003", "C", "VERDI MARIA", "VIA ROMA 3", "23900", "LECCO", "LC", "", "VRDMRA70A41E507G", "0341 112233",
             "CON", "", "", "", "", "", "", "", "", 0, "", ""},
            {"F0001", "F", "ELETTROFORNITURE NORD SRL", "VIA DELL'INDUSTRIA 8", "20090", "SEGRATE", "MI",
             "03456780158", "03456780158", "02 2223344", "B30", "", "", "", "", "", "", "", "", 0,
             "ordini@elettroforniture.example", ""},
            {"F0002", "F", "TERMOIDRAULICA LOMBARDA SNC", "VIA PO 21", "25121", "BRESCIA", "BS", "04567890175",
             "04567890175", "030 998877", "RD", "", "", "", "", "", "", "", "", 0, "", ""}});

    const QStringList articleFields = {"CODICE", "DESCRIZION", "UM", "VALUTA", "NPEZZI", "PR_LISTINO", "PREZZO",
                                       "COSTO", "IVA", "QUANT", "SCORTA", "INVENTARIO", "CATEGORIA", "RAEE"};
    // PREZZO equals PR_LISTINO and COSTO is lower, so the sample shows a margin. QUANT is the
    // starting quantity, the labour article is left out of the inventory, and LED18 carries a RAEE
    // of 0.10 a piece. The work-site lines repeat these codes, prices, costs and RAEE values, so
    // the two must be changed together.
    InsertSampleRows(db, QStringLiteral("Listino.dbf"), articleFields,
           {{"CAVO3G15", "CAVO FG16OR16 3G1,5 MMQ", "MT", "EUR", 1, 1.20, 1.20, 0.62, "22", 500, 100, true,
             "CAVI", 0},
            {"CAVO3G25", "CAVO FG16OR16 3G2,5 MMQ", "MT", "EUR", 1, 1.85, 1.85, 0.95, "22", 300, 100, true,
             "CAVI", 0},
            {"PRESA16", "PRESA BIPASSO 10/16A BIANCA", "NR", "EUR", 1, 4.90, 4.90, 2.10, "22", 120, 20, true,
             "FRUTTI", 0},
            {"INTER1P", "INTERRUTTORE UNIPOLARE 16A", "NR", "EUR", 1, 3.80, 3.80, 1.60, "22", 80, 20, true,
             "FRUTTI", 0},
            {"MAGN16", "MAGNETOTERMICO 1P+N 16A 4,5KA", "NR", "EUR", 1, 18.50, 18.50, 9.40, "22", 40, 10, true,
             "PROTEZIONI", 0},
            {"DIFF25", "DIFFERENZIALE PURO 2P 25A 30MA", "NR", "EUR", 1, 46.00, 46.00, 24.80, "22", 15, 5, true,
             "PROTEZIONI", 0},
            {"LED18", "PLAFONIERA LED 18W IP65", "NR", "EUR", 1, 32.00, 32.00, 15.50, "22", 25, 5, true,
             "ILLUMINAZIONE", 0.10},
            {"MANOD", "MANODOPERA ELETTRICISTA (ORA)", "HH", "EUR", 1, 35.00, 35.00, 22.00, "22", 0, 0, false,
             "SERVIZI", 0}});

    // Supplier list rows under the listino "ELN", the same code lis00 describes. FAMIGLIA and
    // CATEGORIA use the PROT and FRUT codes that categ lists under ELN, and SCONTO1 holds 40 or
    // 35.
    InsertSampleRows(db, QStringLiteral("mag00.dbf"),
           {"LISTINO", "CODICE", "SIGF", "CODF", "DESCRIZION", "UM", "IVA", "PREZZOL", "PREZZO", "SCONTO1",
            "VALUTA", "NPEZZI", "FAMIGLIA", "CATEGORIA", "CODFSS", "CODICE2"},
           {{"ELN", "BTI-N4301", "BTI", "N4301", "MAGNETOTERMICO 1P+N C10 4,5KA", "NR", "22", 24.60, 24.60, 40, "EUR",
             1, "PROT", "PROT", "BTIN4301", "MAGNETOTERMICO 1P+N C10 4,5KA"},
            {"ELN", "BTI-N4316", "BTI", "N4316", "MAGNETOTERMICO 1P+N C16 4,5KA", "NR", "22", 25.40, 25.40, 40,
             "EUR", 1, "PROT", "PROT", "BTIN4316", "MAGNETOTERMICO 1P+N C16 4,5KA"},
            {"ELN", "VIM-20201", "VIM", "20201", "INTERRUTTORE 1P 16AX PLANA BIANCO", "NR", "22", 6.30, 6.30, 35,
             "EUR", 1, "FRUT", "FRUT", "VIM20201", "INTERRUTTORE 1P 16AX PLANA BIANCO"},
            {"ELN", "VIM-20203", "VIM", "20203", "PRESA 2P+T 16A BIPASSO PLANA", "NR", "22", 7.10, 7.10, 35, "EUR", 1,
             "FRUT", "FRUT", "VIM20203", "PRESA 2P+T 16A BIPASSO PLANA"}});
    // The supplier price list and the catalogue's categories.
    InsertSampleRows(db, QStringLiteral("lis00.DBF"), {"CODICE", "DESCRIZION", "DESCEXT"},
           {{"1", "ELN", "Elettroforniture Nord - listino materiale elettrico"}});
    // An empty LISTINO marks the categories of the articles' own table, which match their
    // CATEGORIA values; rows under ELN serve the supplier list.
    InsertSampleRows(db, QStringLiteral("categ.dbf"), {"LISTINO", "CODICE", "CATEGORIA"},
           {{"", "CAVI", "CAVI"},
            {"", "FRUTTI", "FRUTTI"},
            {"", "PROTEZIONI", "PROTEZIONI"},
            {"", "ILLUMINAZIONE", "ILLUMINAZIONE"},
            {"", "SERVIZI", "SERVIZI"},
            {"ELN", "PROT", "PROTEZIONI MODULARI"},
            {"ELN", "FRUT", "FRUTTI SERIE CIVILE"}});

    // The company's own data and the types' print templates.
    FillSampleCompanyAndTemplates(db);

    tx.commit();
}

// Reads the year as a number and falls back to the current year when the text is not a positive
// number. The series is that number padded to four digits ("25" gives "0025"), so it matches the
// CODNUM prefixes FillSampleData wrote for any numeric working year.
void FillSampleWorkSite(engine::Database &db, const QString &workingYear)
{
    const int year = workingYear.trimmed().toInt() > 0 ? workingYear.trimmed().toInt() : QDate::currentDate().year();
    const QString series = QString::number(year).rightJustified(4, QLatin1Char('0')).right(4);
    engine::Transaction tx(db, engine::Database::TransactionMode::Immediate);

    // Bianchi Costruzioni has the electrical work of Verdi Maria's house done.
    InsertSampleRows(db, QStringLiteral("Cantieri.DB"),
           {"NUMERO", "CCOMMESSA", "DCOMMESSA", "DATAAPE", "STATO", "FILIDESTDOC", "FILIDESTMERCE", "NOTE", "RAGSOC1",
            "INDIRIZZO1", "CAP1", "CITTA1", "PROV1", "PIVA1", "CFISC1", "RAGSOC2", "INDIRIZZO2", "CAP2", "CITTA2",
            "PROV2", "CFISC2"},
           {{1, "VILLA-VERDI", "IMPIANTO ELETTRICO VILLA VERDI", QDate(year, 1, 20), "A", "C0002", "C0003",
             "Chiavi presso il custode; accesso dal cancello laterale.", "BIANCHI COSTRUZIONI SPA", "CORSO ITALIA 45",
             "24121", "BERGAMO", "BG", "02345670166", "02345670166", "VERDI MARIA", "VIA ROMA 3", "23900", "LECCO",
             "LC", "VRDMRA70A41E507G"}});

    // Its reports: two of work done and one of material brought back, each
    // with its lines and its totals as "Calcola documento" leaves them (the
    // customer's RiBa adds 3,00 of collection expenses).
    struct Line {
        // Prices, costs and descriptions are copies of the Listino rows with the same code.
        const char *code, *description, *unit;
        double quantity, price, cost;
        double raee = 0; // the recycling contribution of one piece
    };
    struct Report {
        const char *type, *number;
        QDate date;
        const char *causal;
        QList<Line> lines;
    };
    // The base lines carry quantity 0; `with` takes a copy and sets the quantity, so each report
    // gets its own line.
    const Line cable{"CAVO3G15", "CAVO FG16OR16 3G1,5 MMQ", "MT", 0, 1.20, 0.62};
    const Line socket{"PRESA16", "PRESA BIPASSO 10/16A BIANCA", "NR", 0, 4.90, 2.10};
    const Line labour{"MANOD", "MANODOPERA ELETTRICISTA (ORA)", "HH", 0, 35.00, 22.00};
    const auto with = [](Line line, double quantity) {
        line.quantity = quantity;
        return line;
    };
    // Two work reports and one return report, all in February of the working year. Each line's
    // price, cost and RAEE must match the article table so that the totals agree with a
    // recalculation.
    const QList<Report> reports = {
        {"VL", "1", QDate(year, 2, 3), "VE",
         {with(cable, 100), with(socket, 12), {"INTER1P", "INTERRUTTORE UNIPOLARE 16A", "NR", 6, 3.80, 1.60},
          with(labour, 8)}},
        {"VL", "2", QDate(year, 2, 10), "VE",
         {{"MAGN16", "MAGNETOTERMICO 1P+N 16A 4,5KA", "NR", 4, 18.50, 9.40},
          {"DIFF25", "DIFFERENZIALE PURO 2P 25A 30MA", "NR", 1, 46.00, 24.80},
          {"LED18", "PLAFONIERA LED 18W IP65", "NR", 6, 32.00, 15.50, 0.10}, with(labour, 6)}},
        {"VR", "1", QDate(year, 2, 12), "RC", {with(cable, 20), with(socket, 2)}},
    };
    const QStringList headerFields = {
        "NUMERO", "ANNO", "TIPODOC", "NUMDOC", "DATA", "CODCLI", "RAGSOC", "INDIRIZZO", "CAP", "CITTA",
        "PROVINCIA", "PIVA", "CF", "TRASP_CURA", "COD_CAUS", "CODPAG", "DESPAG", "SCPAG", "FIXPAG", "BANCA",
        "CODBANCA", "ABI", "CAB", "AGENZIA", "SPESEBANCA", "IVASPBANCA", "PROVV", "TOTMERCE", "NETTOMERCE",
        "TOTSPDOC", "IMPONIBILE", "IMPONIB1", "IMPONIB2", "IMPONIB3", "ALIVA1", "IVA1", "IVA2", "IVA3", "IVA",
        "TOTALE", "TOTALEEURO", "TOTIPO", "SCAD1", "IMP1", "IMP2", "IMP3", "IMP4", "IMP5", "IMP6", "AL_RIT",
        "FIX_RIT", "IMP_RIT", "TOTPRIRIT", "CALCOLATO", "DOC_RO", "ACORPO", "VALUTA", "CCOMMESSA", "DCOMMESSA"};
    const QStringList lineFields = {"AUTOINC", "NUMERO", "RIGA", "LISTEST", "LISTINO", "CODART", "CODARTF",
                                    "CODFORN", "DESCRIZION", "UM", "QTA", "NPEZZI", "PREZZO", "RICEXT", "SCOEXT",
                                    "PREZZO1", "IVA", "PREZZO2", "FIX", "RAEE", "CCOMMESSA", "COSTUNI", "COSTTOT"};
    // Each line amount, the goods sum, the VAT and the total are all rounded to cents with
    // core::RoundCents.
    const auto cents = [](double v) { return core::RoundCents(v); };
    const QString site = QStringLiteral("VILLA-VERDI");
    QList<QVariantList> headers, lines;
    // The last number used by each type. Reports are listed in ascending order, so the later entry
    // overwrites the earlier one and VL ends at 2, VR at 1.
    QMap<QString, int> lastNumber;
    // A running line id across all reports, not per report; it also seeds the next AUTOINC
    // counter.
    int autoinc = 0;
    for (int r = 0; r < reports.size(); ++r) {
        const Report &report = reports[r];
        // The internal header number, 1 to 3, which the lines carry in NUMERO to point at their
        // header.
        const int numero = r + 1;
        double goods = 0;
        for (int i = 0; i < report.lines.size(); ++i) {
            const Line &l = report.lines[i];
            // Worked example for report VL 1: 100×1.20 = 120.00, 12×4.90 = 58.80, 6×3.80 = 22.80
            // and 8×35 = 280.00, so the goods total 481.60.
            const double amount = cents(l.quantity * l.price);
            // The RAEE contribution is left out of the line amount stored in PREZZO2 but added to
            // the goods. In VL 2, the LED line is 192.00 plus 6×0.10, which gives 522.60 in all.
            goods += amount + l.quantity * l.raee;
            // AUTOINC is incremented before use, so the first line is 1. RIGA steps by 100 (100,
            // 200, …), and COSTTOT is the rounded quantity times cost, for example 100×0.62 =
            // 62.00 for the cable.
            lines << QVariantList{++autoinc, numero, (i + 1) * 100, "Magazzino", "Magazzino", l.code, l.code,
                                  l.code, l.description, l.unit, l.quantity, 1, l.price, 0, 0, l.price, "22", amount,
                                  false, l.raee, site, l.cost, cents(l.quantity * l.cost)};
        }
        // Rounded again after the RAEE is added, since quantity×raee is not rounded per line.
        goods = cents(goods);
        // Worked example: 481.60×0.22 = 105.952, which rounds to 105.95; VR 1 gives 33.80×0.22 =
        // 7.436, which rounds to 7.44.
        const double vat = cents(goods * 0.22);
        // The collection expense of the R30 payment term; it has no VAT of its own, so it is added
        // only to the total.
        const double expenses = 3;
        // Worked example: 481.60 + 105.95 + 3 = 590.55 for VL 1, 640.57 for VL 2 and 44.24 for VR
        // 1.
        const double total = cents(goods + vat + expenses);
        // RiBa 30 days end of month.
        const QDate due = report.date.addDays(30);
        // NUMDOC is right-justified to 15 characters ("1" becomes 14 spaces and "1"), and ANNO
        // holds the four-digit series text. The whole total is a single instalment in IMP1. SCAD1
        // moves the date 30 days on to the end of its month: 3 February + 30 days falls in March,
        // so the due date is 31 March, as it is for the other two reports.
        headers << QVariantList{numero, series, report.type, QString::fromLatin1(report.number).rightJustified(15),
                                report.date, "C0002", "BIANCHI COSTRUZIONI SPA", "CORSO ITALIA 45", "24121", "BERGAMO",
                                "BG", "02345670166", "02345670166", "Cedente", report.causal, "R30",
                                "RiBa 30 gg fine mese", 0, false, "CASSA RURALE DELLE VALLI", "B02", "08510", "11000",
                                "Sede", expenses, "E15", 0, goods, goods, expenses, goods, goods, 0, 0, "22%", vat, 0, 0,
                                vat, total, total, goods, QDate(due.year(), due.month(), due.daysInMonth()), total, 0,
                                0, 0, 0, 0, 0, false, 0, total, true, false, false, "EUR", site,
                                "IMPIANTO ELETTRICO VILLA VERDI"};
        // The map is keyed by type, so two series (VL and VR) are updated below.
        lastNumber[QLatin1String(report.type)] = QString::fromLatin1(report.number).toInt();
    }
    InsertSampleRows(db, QStringLiteral("doct00.DBF"), headerFields, headers);
    InsertSampleRows(db, QStringLiteral("docd00.DBF"), lineFields, lines);
    // The series and the internal counters continue after the sample's documents.
    for (auto it = lastNumber.cbegin(); it != lastNumber.cend(); ++it)
        db.exec(QStringLiteral("UPDATE %1 SET NUM = ?1 WHERE CODNUM = ?2")
                    .arg(db.qualifiedName(db.table(QStringLiteral("Num00.dbf")))),
                {it.value(), QString(series + it.key())});
    // The next free internal numbers: NUMERO 4 after three headers, and AUTOINC 11 after ten lines
    // (4 + 4 + 2).
    InsertSampleRows(db, QStringLiteral("Tarvello.dbf"), {"TABLE", "FIELD", "NUM"},
           {{"doct00.DBF", "NUMERO", int(reports.size()) + 1}, {"docd00.DBF", "AUTOINC", autoinc + 1}});
    tx.commit();
}

// The check for an existing database comes first, so an existing folder is returned as false
// before anything is created or written.
bool MakeSampleDataFolder(const QString &dataFolder, const QString &workingYear, bool withWorkSite)
{
    if (engine::Database::hasDatabase(dataFolder))
        return false;
    engine::Database::createDataFolder(schema::catalogue(), dataFolder);
    // The temporary folder is declared before the database, so it is destroyed after the database,
    // once the function returns.
    QTemporaryDir temp;
    engine::Database db(schema::catalogue());
    db.openDataFolder(dataFolder, temp.path());
    // Order matters: the work site needs the types and the Num00 rows, and the books rebuild stock
    // from every stored document, the reports included.
    FillSampleData(db, workingYear);
    if (withWorkSite)
        FillSampleWorkSite(db, workingYear);
    FillSampleBooks(db, workingYear);
    db.close();
    return true;
}

} // namespace documents
