#pragma once

// The main program's side of an accounting data folder: document types with
// their accounting causals, customers and suppliers, documents with two VAT
// rates, due dates with payments and a RiBa batch, and the posting accounts.

#include "AccountingFixture.h"

#include "accounting/PostingAccounts.h"

namespace acctfixture {

inline QString storedNumber(const QString &n)
{
    return n.rightJustified(15, ' ');
}

struct ImportFixture : Fixture {
    accounting::PostingAccounts conti;

    ImportFixture()
    {
        engine::Database &db = ws->db;
        db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr) VALUES "
                "('20', '3', NULL, '20-3', 'P', 'IVA acquisti'), ('20', '4', NULL, '20-4', 'P', 'Ritenute da versare'),"
                "('15', NULL, NULL, '15', 'P', 'Banche'), ('15', '1', NULL, '15-1', 'P', 'Banca Popolare'),"
                "('15', '2', NULL, '15-2', 'P', 'Cassa'), ('15', '3', NULL, '15-3', 'P', 'Effetti attivi'),"
                "('30', NULL, NULL, '30', 'P', 'Fornitori'), ('30', '1', NULL, '30-1', 'P', 'Fornitori Italia')");
        for (auto [key, csp] : {std::pair{"Crediti_Clienti", "10-1"}, {"Debiti_Fornitori", "30-1"}, {"Iva_Vendite", "20-1"},
                                {"Iva_Acquisti", "20-3"}, {"Cassa", "15-2"}, {"Effetti_Attivi", "15-3"},
                                {"Ritenuta_Da_Versare", "20-4"}, {"Banca_Default", ""}})
            conti.setAccount(key, csp);
        db.exec("UPDATE IVA SET DEDUZIONE = 0");
        db.exec("INSERT INTO DOC00 (DOC, DESCRIZION, CAUS_CONT) VALUES ('FT', 'Fattura', '01'), "
                "('FF', 'Fattura fornitore', '03'), ('NC', 'Nota di credito fornitore', '04'), ('DD', 'DDT', NULL)");
        // Rossi has a partitario already (10-1-C1); Bianchi is new; Verdi is a supplier.
        db.exec("INSERT INTO CLI00 (CODICE, TIPO, RAGIONE, PIVA, CF, CONTO) VALUES "
                "('C1', 'C', 'Rossi', '01234567890', NULL, NULL), ('C7', 'C', 'Bianchi srl', '07777777777', NULL, NULL),"
                "('F1', 'F', 'Verdi Forniture', '09876543210', NULL, NULL), ('C9', 'C', 'Senza fisco', NULL, NULL, NULL)");
        // B2 is the customers' bank of the batch's due dates: a bank may be asked to collect on it.
        db.exec("INSERT INTO Banca (CODBANCA, DESCRIZION, CSP, ABI, CAB) VALUES ('B1', 'Banca Popolare', '15-1', NULL, NULL), "
                "('B2', 'Senza conto', NULL, '05034', '11701')");
    }

    // A calculated document: VAT slot 1 at 22% and slot 2 at 10%, one line per rate on an account.
    void document(qint64 numero, const QString &tipo, const QString &number, const QDate &date, const QString &cli,
                  double imp22, double imp10, const QString &account = "40-1")
    {
        const double iva22 = imp22 * 0.22, iva10 = imp10 * 0.10;
        ws->db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, CODCLI, RAGSOC, PIVA, VALUTA, TOTALE, "
                    "IMPONIB1, ALIVA1, IVA1, IMPONIB2, ALIVA2, IVA2, CALCOLATO) "
                    "SELECT ?1, '2024', ?2, ?3, ?4, CODICE, RAGIONE, PIVA, 'EUR', ?5, ?6, '22%', ?7, ?8, '10%', ?9, 1 "
                    "FROM CLI00 WHERE CODICE = ?10",
                    {numero, tipo, storedNumber(number), date, imp22 + iva22 + imp10 + iva10, imp22, iva22, imp10, iva10, cli});
        int riga = 0;
        for (double amount : {imp22, imp10})
            if (amount != 0)
                ws->db.exec("INSERT INTO docd00 (NUMERO, RIGA, CSP, PREZZO2, QTA, RAEE) VALUES (?1, ?2, ?3, ?4, 1, 0)",
                            {numero, ++riga * 100, account, amount});
    }
};

} // namespace acctfixture

namespace acctfixture {

// Due dates with their payments, and a RiBa batch of three due dates (one of
// a customer without a row of its own, whose sub-account the chart holds)
// that the bank may be asked for.
inline void seedDueDates(engine::Database &db)
{
    db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr) VALUES "
            "('10', '1', 'CX', '10-1-CX', 'P', 'Sconosciuto')");
    db.exec("INSERT INTO SCADENZE (CHIAVE, TIPOSCAD, DATA, RIFSOGG, CLIENTE, TIPODOC, CODDOC, PAGCONRIBA, IMPORTO, IFRIT) VALUES "
            "('1-2024', 'A', '2024-05-02', 'C1', 'Rossi', 'FT', '1', 'N', 100, 0),"
            "('2-2024', 'P', '2024-05-04', 'F1', 'Verdi Forniture', 'FF', 'A/9', 'BONIFICO', 30, 0),"
            "('3-2024', 'P', '2024-05-04', 'F1', 'Verdi Forniture', 'FF', 'A/12', 'S', 1000, 0),"
            "('4-2024', 'A', '2024-05-06', 'C1', 'Rossi', 'FT', '3', 'CONTANTI', 50, 0),"
            "('5-2024', 'A', '2024-06-30', 'C1', 'Rossi', 'FT', '4', '20240601/1', 100.125, 0),"
            "('6-2024', 'A', '2024-06-30', 'C7', 'Bianchi srl', 'FT', '5', '20240601/1', 200, 0),"
            "('7-2024', 'A', '2024-07-31', 'CX', 'Sconosciuto', 'FT', '6', '20240601/1', 50, 0),"
            "('8-2024', 'A', '2024-05-06', 'C1', 'Rossi', 'DD', '9', 'N', 10, 0)");
    db.exec("UPDATE SCADENZE SET BANCACLI = 'B2' WHERE PAGCONRIBA = '20240601/1'");
    db.exec("INSERT INTO PAGRISC (CHIAVE, RIFSCADENZ, NRIGA, DATAPAGRIS, IMPORTO, CCINTERESS, NREG, IMP_RIT) VALUES "
            "('1-2024/1', '1-2024', 1, '2024-06-10', 100, 'B1', NULL, 0),"
            "('2-2024/1', '2-2024', 1, '2024-06-10', -30, 'B1', 0, 0),"
            "('3-2024/1', '3-2024', 1, '2024-06-11', -800, 'B1', NULL, 200),"
            "('4-2024/1', '4-2024', 1, '2024-06-12', 50, NULL, NULL, 0),"
            "('8-2024/1', '8-2024', 1, '2024-06-12', 10, NULL, NULL, 0),"
            "('1-2024/2', '1-2024', 2, '2023-12-30', 5, NULL, NULL, 0)");
    db.exec("INSERT INTO RIBAT (CODICEUNIC, DATACREAZ, DATAPRES, CCINTERESS, VALUTAEI) VALUES "
            "('20240601/1', '2024-06-01', '2024-06-03', 'B1', 'E'), ('20240601/2', '2024-06-01', '2024-06-04', 'B1', 'E'),"
            "('20230601/1', '2023-06-01', '2023-06-03', 'B1', 'E')");
}

} // namespace acctfixture
