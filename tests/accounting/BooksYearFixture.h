#pragma once

// One accounting year (2024) for the printed books: an opening entry, sales
// invoices (two on one day numbered "9" and "10"), a purchase invoice with a
// half non-deductible line, a credit note, receipts, payments, a line on an
// account missing from the chart (left by an older program: the writer
// refuses one now) and an April invoice. Reports are laid out
// on short pages so that page breaks show.

#include "AccountingFixture.h"

#include "accounting/TextReport.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace acctfixture {

struct VatRow {
    QString code;
    double rate, taxable, vat, nonDed = 0;
};

struct BooksYear : Fixture {
    BooksYear()
    {
        ws->db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr) VALUES "
                    "('20', '2', NULL, '20-2', 'P', 'Fornitori'),"
                    "('20', '2', 'F1', '20-2-F1', 'P', 'Verdi forniture'),"
                    "('30', NULL, NULL, '30', 'P', 'Liquidità'),"
                    "('30', '1', NULL, '30-1', 'P', 'Banca')");
        ws->db.exec("INSERT INTO IVA (CODICEIVA, DESCRIZION, DESCBREVE, IVA, ACCORPA) VALUES "
                    "('N1', 'Non imponibile art.8', 'N.I.', 0, 1), ('E10', 'Esente art.10', 'Es.', 0, 1)");
        auto &svc = ws->dm->registrations();
        svc.setAutomaticProtocol(false);
        save(journal(QDate(2024, 1, 2), 96, {{"30-1", 1000, 0, "Apertura conti"}, {"10-10", 0, 1000, "Apertura conti"}}));
        save(document(QDate(2024, 1, 15), 1, 10, "1", "10-1-C1", "Rossi Mario", "Fattura di vendita", {{"22", 22, 100, 22}}));
        save(document(QDate(2024, 1, 20), 1, 10, "10", "10-1-C2", "Bianchi Srl", "Fattura di vendita",
                      {{"22", 22, 200, 44}, {"N1", 0, 50, 0}}));
        save(document(QDate(2024, 1, 20), 1, 10, "9", "10-1-C1", "Rossi Mario", "Fattura di vendita", {{"22", 22, 50, 11}}));
        save(document(QDate(2024, 2, 10), 3, 30, "A-77", "20-2-F1", "Verdi forniture", "Fattura di acquisto",
                      {{"22", 22, 300, 66}, {"10", 10, 100, 10, 50}}));
        save(journal(QDate(2024, 2, 14), 0, {{"20-2-F1", 476, 0, "Pagamento fornitore"}, {"30-1", 0, 476, "Pagamento fornitore"}}));
        save(document(QDate(2024, 3, 5), 4, 10, "NC1", "10-1-C1", "Rossi Mario", "Nota di credito", {{"22", 22, 20, 4.4}}));
        save(document(QDate(2024, 3, 10), 2, 20, "1", "30-1", "", "Corrispettivi", {{"22", 22, 100, 22}}));
        save(journal(QDate(2024, 3, 20), 0, {{"10-1-C1", 10, 0, "Arrotondamento"}, {"10-10", 0, 10, "Arrotondamento"}}));
        ws->db.exec("UPDATE Registrazioni SET ContoSottoconto = '99-9', Conto = NULL, SottoConto = NULL, Partitario = NULL "
                    "WHERE Data = '2024-03-20' AND ContoSottoconto = '10-10'");
        save(document(QDate(2024, 4, 12), 1, 10, "11", "10-1-C2", "Bianchi Srl", "Fattura di vendita", {{"22", 22, 1000, 220}}));
        save(journal(QDate(2024, 5, 2), 0, {{"30-1", 122, 0, "Incasso Rossi"}, {"10-1-C1", 0, 122, "Incasso Rossi"}}));
    }

    struct JournalLine {
        const char *csp;
        double dare, avere;
        const char *descr;
    };

    static accounting::Registration journal(const QDate &date, int causale, std::initializer_list<JournalLine> lines)
    {
        accounting::Registration reg;
        reg.data = date;
        int n = 0;
        for (const JournalLine &l : lines) {
            accounting::Row r = line(++n, l.csp, l.dare, l.avere, l.descr);
            r.insert("CAUSALE", causale);
            r.insert("LIBROIVA", 0);
            reg.lines << r;
        }
        return reg;
    }

    // A VAT document: the customer or supplier line first, then the
    // revenue or cost and the VAT (on the side that balances it).
    static accounting::Registration document(const QDate &date, int causale, int libro, const QString &number,
                                             const QString &party, const QString &ragSoc, const QString &descr,
                                             const QList<VatRow> &vat)
    {
        double taxable = 0, tax = 0;
        for (const VatRow &v : vat) {
            taxable += v.taxable;
            tax += v.vat;
        }
        const bool partyInDebit = (libro != 30) == (causale != 4);
        const QString other = libro == 30 ? "50-1" : "40-1";
        accounting::Registration reg;
        reg.data = date;
        accounting::Row p = line(1, party, partyInDebit ? taxable + tax : 0, partyInDebit ? 0 : taxable + tax, descr);
        p.insert("FATTURA", true);
        p.insert("NFATT", number);
        p.insert("DFATT", date);
        p.insert("TFATT", taxable + tax);
        p.insert("RAGSOC", ragSoc);
        reg.lines << p;
        reg.lines << line(2, other, partyInDebit ? 0 : taxable, partyInDebit ? taxable : 0, descr);
        reg.lines << line(3, "20-1", partyInDebit ? 0 : tax, partyInDebit ? tax : 0, descr);
        for (accounting::Row &r : reg.lines) {
            r.insert("CAUSALE", causale);
            r.insert("LIBROIVA", libro);
        }
        for (const VatRow &v : vat) {
            accounting::Row f;
            f.insert("CODIVA", v.code);
            f.insert("VALUTA", "EUR");
            f.insert("IVA_PERC", v.rate);
            f.insert("IMPONIBILE", v.taxable);
            f.insert("IVA", v.vat);
            f.insert("NONDED_PERC", v.nonDed);
            reg.vat << f;
        }
        reg.replaceVat = true;
        return reg;
    }

    void save(accounting::Registration reg) { ws->dm->registrations().save(reg, std::nullopt); }

    // Short pages: 40 lines, one blank heading line, two bottom lines.
    static void layout(accounting::TextReport &r)
    {
        r.TopMargin = 0;
        r.HeadingLines = 1;
        r.LinesPerPage = 40;
        r.BottomMargin = 2;
        r.LastPageNumber = 0;
    }
};

// The report's lines without trailing blanks, one per line.
inline QString reportText(const accounting::TextReport &r)
{
    QString out;
    for (const QString &l : r.lines()) {
        QString t = l;
        while (t.endsWith(' '))
            t.chop(1);
        out += t + '\n';
    }
    return out;
}

// Compares a report with its golden file; ACCT_UPDATE_GOLDEN=1 writes the file instead.
inline void expectGolden(const accounting::TextReport &r, const QString &name)
{
    const QString path = QStringLiteral(ACCT_GOLDEN_DIR "/") + name;
    const QString text = reportText(r);
    if (qEnvironmentVariableIsSet("ACCT_UPDATE_GOLDEN")) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(text.toStdString(), QString::fromUtf8(f.readAll()).toStdString()) << name.toStdString();
}

} // namespace acctfixture
