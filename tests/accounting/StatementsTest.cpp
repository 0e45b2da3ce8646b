/*
 * Checks the statements produced from the BooksYear fixture: trial balances, civil and
 * reclassified balance sheets, book checks, and the year-end epilogue, closing and reopening.
 * StatementsFixture adds reclassification groups, year-end accounts and a 2023 registration on top
 * of BooksYear, and each test builds a fresh one. Reports are printed into a TextReport prepared
 * by BooksYear::layout, then compared with golden files or searched for particular lines. The
 * year-end tests call Epilogue before Close and read the resulting registrations back through
 * lines(). A repeated epilogue or closing answers with a refusal text and writes nothing.
 */
#include "BooksYearFixture.h"

#include "accounting/BalanceSheets.h"
#include "accounting/BooksChecks.h"
#include "accounting/TrialBalance.h"
#include "accounting/YearEnd.h"
#include "engine/CsvStream.h"
#include "platform/XmlRpcClient.h"
#include "tests/platform/TestDataServer.h"

#include <QDir>
#include <QSet>

#include <functional>
#include <map>

using namespace acctfixture;
using accounting::BalanceSheets;
using accounting::BooksChecks;
using accounting::Period;
using accounting::TextReport;
using accounting::TrialBalance;
using accounting::YearEnd;

namespace {

// The fixture year with the result, closing and reclassification accounts,
// reclassification groups and a registration of the year before.
struct StatementsFixture : BooksYear {
    // The report that every test of this fixture prints into, already prepared by layout.
    TextReport report;
    // The year-end and alignment code receives these named accounts through this object.
    accounting::PostingAccounts conti;
    StatementsFixture()
    {
        layout(report);
        acctfixture::seedYearEndAccounts(ws->db, conti);
        // The GruppoD and GruppoA columns give each account its reclassification groups.
        ws->db.exec("UPDATE PDC SET GruppoD = '010101', GruppoA = '010202' WHERE CSP = '10-1'");
        ws->db.exec("UPDATE PDC SET GruppoD = '010102' WHERE CSP = '30-1'");
        ws->db.exec("UPDATE PDC SET GruppoD = '010101', GruppoA = '010201' WHERE CSP = '20-1'");
        ws->db.exec("UPDATE PDC SET GruppoA = '010202' WHERE CSP = '10-10'");
        ws->db.exec("UPDATE PDC SET GruppoA = '020101' WHERE CSP = '40-1'");
        ws->db.exec("UPDATE PDC SET GruppoD = '020201' WHERE CSP = '50-1'");
        // Group rows whose Raggruppa points to 0101, 0102 or 0202 fall under those rows; Totalizza
        // is 1 on 0101, 0102 and 0202.
        ws->db.exec("INSERT INTO Gruppi (CodiceInt, Descrizione, Gruppo, Livello, Conto, Totalizza, Raggruppa) VALUES "
                    "('0101', 'Totale attivo', NULL, 0, 0, 1, NULL),"
                    "('010101', 'Crediti verso clienti', 'C.II.1', 3, 1, 0, '0101'),"
                    "('010102', 'Disponibilità liquide', 'C.IV', 2, 1, 0, '0101'),"
                    "('0102', 'Totale passivo', NULL, 0, 0, 1, NULL),"
                    "('010201', 'Debiti tributari', 'D.12', 1, 1, 0, '0102'),"
                    "('010202', 'Altri debiti', 'D.14', 2, 1, 0, '0102'),"
                    "('0201', 'Valore della produzione', 'A', 1, 0, 0, NULL),"
                    "('020101', 'Ricavi delle vendite', 'A.1', 2, 1, 0, NULL),"
                    "('0202', 'Costi della produzione', 'B', 1, 0, 1, NULL),"
                    "('020201', 'Per materie prime', 'B.6', 2, 1, 0, '0202')");
        // A sale in 2023, so the reclassified statements have a year before to compare with.
        save(journal(QDate(2023, 2, 1), 0, {{"30-1", 500, 0, "Vendita 2023"}, {"40-1", 0, 500, "Vendita 2023"}}));
        // The code under test looks these accounts up by the names "Crediti_Clienti" and
        // "Debiti_Fornitori".
        conti.setAccount("Crediti_Clienti", "10-1");
        conti.setAccount("Debiti_Fornitori", "20-2");
    }
    // Returns one text line per registration row of the given causale and year, as "NReg/NRiga
    // account dare avere description currency", ordered by number and then by line; a null amount
    // prints as 0.
    QString lines(int year, int causale)
    {
        QString out;
        engine::Statement st = ws->db.prepare("SELECT NReg, NRiga, ContoSottoconto, COALESCE(Dare, 0), COALESCE(Avere, 0), "
                                              "Descrizione, Valuta FROM Registrazioni WHERE Causale = ? AND "
                                              "strftime('%Y', Data) = ? ORDER BY NReg, NRiga");
        st.bind(1, causale);
        // strftime returns the year as text, so the year is bound as a string.
        st.bind(2, QString::number(year));
        while (st.next())
            out += QString("%1/%2 %3 %4 %5 %6 %7\n").arg(st.value(0).toString(), st.value(1).toString(), st.value(2).toString(),
                                                          st.value(3).toString(), st.value(4).toString(), st.value(5).toString(),
                                                          st.value(6).toString());
        return out;
    }
};

} // namespace

TEST(TrialBalance, BothModesPrintTheSameGrandTotal)
{
    StatementsFixture f;
    const Period p("2024", "01", "12");
    TrialBalance(*f.ws->dm, p, QDate(2002, 1, 1)).Print(f.report, false);
    expectGolden(f.report, "trial_sintetico.txt");
    const QString synthetic = reportText(f.report);
    TextReport analytic;
    BooksYear::layout(analytic);
    TrialBalance(*f.ws->dm, p, QDate(2002, 1, 1)).Print(analytic, true);
    expectGolden(analytic, "trial_analitico.txt");
    // Finds the grand total: a line of three numbers between two rules of 131 dashes.
    const QRegularExpression grand("-{131}\n( +[-0-9.,]+ +[-0-9.,]+ +[-0-9.,]+)\n-{131}");
    const auto a = grand.match(synthetic), b = grand.match(reportText(analytic));
    ASSERT_TRUE(a.hasMatch());
    ASSERT_TRUE(b.hasMatch());
    // The synthetic and the analytic trial balance must show the same grand total.
    EXPECT_EQ(a.captured(1), b.captured(1));
    EXPECT_TRUE(reportText(analytic).contains("BILANCIO DI VERIFICA (PARTITARI)"));
}

namespace {

// The accounts whose cards a report holds (a card's heading repeats on its pages).
int cards(const TextReport &r)
{
    // Headings are keyed by their text up to "PERIODO", so a heading repeated on a later page is
    // counted once.
    QSet<QString> keys;
    for (const QString &l : r.lines())
        if (l.startsWith("CONTO : "))
            keys.insert(l.left(l.indexOf("PERIODO")));
    return int(keys.size());
}

} // namespace

TEST(TrialBalance, EveryLedgerOrOnlyTheMovedOnes)
{
    StatementsFixture f;
    // The period covers May only.
    TrialBalance tb(*f.ws->dm, Period("2024", "05", "05"), QDate(2002, 1, 1));
    // With true, only the accounts moved in the period get a card.
    tb.PrintAllLedgers(f.report, true);
    const QString moved = reportText(f.report);
    // May moves the bank and Rossi only (the card of the last day's account too).
    EXPECT_EQ(cards(f.report), 2) << moved.toStdString();
    EXPECT_TRUE(moved.contains("PARTITARIO : C1"));
    // A movement on 31 May between 50-1 and the bank adds a card for 50-1 only, because the bank
    // already has one.
    f.save(BooksYear::journal(QDate(2024, 5, 31), 0, {{"50-1", 1, 0, "Spese"}, {"30-1", 0, 1, "Spese"}}));
    tb.PrintAllLedgers(f.report, true);
    EXPECT_EQ(cards(f.report), 3);
    // With false, every ledger gets a card, moved or not.
    tb.PrintAllLedgers(f.report, false);
    // Every sottoconto without partitari and every partitario, none for 10-1 and 20-2 themselves.
    EXPECT_EQ(cards(f.report), 13);
    // No card is printed for the sottoconto 10-1 itself, because it has partitari.
    EXPECT_FALSE(reportText(f.report).contains(QRegularExpression("CONTO : 10   SOTTOCONTO : 1   PERIODO")));
}

TEST(BalanceSheets, TheBalanceSheetIsLevelledByTheResult)
{
    StatementsFixture f;
    BalanceSheets sheets(*f.ws->dm, Period("2024", "01", "12"), QDate(2002, 1, 1));
    // 'P' selects the balance sheet and true the analytic form; the call returns the statement's
    // title.
    EXPECT_EQ(sheets.CreaBilancioCivile(f.report, 'P', true), "SITUAZIONE PATRIMONIALE");
    expectGolden(f.report, "civil_p_analitico.txt");
    // Assets 46.60 + 1,514.00 + 768.00 against liabilities 1,000.00 + 238.60: a positive result.
    EXPECT_TRUE(reportText(f.report).contains("SALDO ECONOMICO POSITIVO"));
    TextReport synthetic;
    BooksYear::layout(synthetic);
    // The synthetic form shows the customers as a group ("Clienti") instead of their partitari,
    // such as Rossi.
    sheets.CreaBilancioCivile(synthetic, 'P', false);
    EXPECT_TRUE(reportText(synthetic).contains("Clienti"));
    EXPECT_FALSE(reportText(synthetic).contains("Rossi"));
}

TEST(BalanceSheets, TheIncomeStatementAndAnAccountForcedToTheRight)
{
    StatementsFixture f;
    BalanceSheets sheets(*f.ws->dm, Period("2024", "01", "12"), QDate(2002, 1, 1));
    EXPECT_EQ(sheets.CreaBilancioCivile(f.report, 'E', false), "SITUAZIONE ECONOMICA");
    expectGolden(f.report, "civil_e_sintetico.txt");
    // Costs of 400.00 against revenue of 1,480.00 give the positive result of 1,080.00.
    EXPECT_TRUE(reportText(f.report).contains(QString("TOTALE COSTI").leftJustified(46) + " EUR         400,00"));
    EXPECT_TRUE(reportText(f.report).contains(QString("SALDO ECONOMICO POSITIVO").leftJustified(46) + " EUR       1.080,00"));

    // A debit balance on an account kept on the right shows negative there.
    f.ws->db.exec("UPDATE PDC SET Eccedenza = 'A' WHERE CSP = '30-1'");
    sheets.CreaBilancioCivile(f.report, 'P', false);
    // The bank becomes the third and last entry on the right, and its debit balance of 768.00
    // appears there as -768,00.
    ASSERT_EQ(sheets.Right.size(), 3);
    EXPECT_EQ(sheets.Right.last().Description, "Banca");
    EXPECT_TRUE(reportText(f.report).contains(QString("Banca").leftJustified(46) + " EUR        -768,00"));
}

TEST(BalanceSheets, TheReclassifiedStatementsCompareWithTheYearBefore)
{
    StatementsFixture f;
    // The period runs from January to March, with the 2023 sale as the year before.
    BalanceSheets sheets(*f.ws->dm, Period("2024", "01", "03"), QDate(2002, 1, 1));
    QList<int> phases;
    // Records each phase number that the build reports; the 'P' statement is expected to report
    // 17.
    sheets.onPhase = [&](int n) { phases << n; };
    sheets.PrintReclassifiedBalance(f.report, 'P', "v");
    expectGolden(f.report, "reclassified_p.txt");
    EXPECT_EQ(phases.size(), 17);
    TextReport income;
    BooksYear::layout(income);
    sheets.PrintReclassifiedBalance(income, 'E', "v");
    expectGolden(income, "reclassified_e.txt");
    // The work table holds both statements in the order written.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Bilancio"), 15);
    // The 500 credit of the 2023 sale on 40-1 appears as -500 in Totale1 of the sales group.
    EXPECT_EQ(f.ws->db.scalar("SELECT Totale1 FROM Gruppi WHERE CodiceInt = '020101'").toDouble(), -500);
    // A failure while the table is written leaves the last statement whole.
    const QString before = f.ws->db.scalar("SELECT group_concat(Descr, '|') FROM Bilancio").toString();
    // The trigger lets the 'P' rows in and aborts the first 'E' row, so the rebuild fails partway
    // through.
    f.ws->db.exec("CREATE TRIGGER fail_bilancio BEFORE INSERT ON Bilancio WHEN NEW.Tipo1 = 'E' "
                  "BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
    EXPECT_THROW(sheets.BuildBalanceTable("v"), accounting::BooksError);
    // The table still holds the previous build's rows, in the same order.
    EXPECT_EQ(f.ws->db.scalar("SELECT group_concat(Descr, '|') FROM Bilancio").toString(), before);
}

TEST(BalanceSheets, AReclassifiedPartitarioIsTakenOffItsSottocontosGroup)
{
    StatementsFixture f;
    BalanceSheets sheets(*f.ws->dm, Period("2024", "01", "12"), QDate(2002, 1, 1));
    // Reads a group's total from Gruppi by its code, passed as a bound parameter.
    auto total = [&f](const char *group) {
        return f.ws->db.scalar("SELECT Totale FROM Gruppi WHERE CodiceInt = ?1", {QString(group)}).toDouble();
    };
    // A line of older data on the customers' sottoconto itself counts with its partitari.
    storeAsFound(f.ws->db, 1, QDate(2024, 6, 1), {line(1, "10-1", 300, 0, "Fattura"), line(2, "40-1", 0, 300, "Fattura")});
    sheets.BuildBalanceTable("v");
    const double customers = total("010101"), liquid = total("010102");
    ASSERT_NE(customers, 0);
    // Rossi's partitario gets a group of its own: its balance moves there,
    // counted once.
    f.ws->db.exec("UPDATE PDC SET GruppoD = '010102' WHERE CSP = '10-1-C1'");
    // Recomputes the chart's totals for 2024, so that Rossi's balance can be read from PDC.
    ASSERT_TRUE(f.ws->dm->TotalizzaPDC(1, QDate(2024, 1, 1), QDate(2024, 12, 31)));
    const double rossi = f.ws->db.scalar("SELECT TotDare - TotAvere FROM PDC WHERE CSP = '10-1-C1'").toDouble();
    ASSERT_GT(rossi, 0);
    sheets.BuildBalanceTable("v");
    // Rossi's balance is added to the liquid group and taken from the customers' group, within a
    // tolerance of 0.001.
    EXPECT_NEAR(total("010102"), liquid + rossi, 0.001);
    EXPECT_NEAR(total("010101"), customers - rossi, 0.001);
}

TEST(BooksChecks, UnbalancedRegistrationsAndFractionsOfACent)
{
    StatementsFixture f;
    // Registration 60 is out by 10.00 (100 against 90); registration 61 is out by only 0.004.
    f.ws->db.exec("INSERT INTO Registrazioni (Codice, NReg, NRiga, Data, ContoSottoconto, Causale, Dare, Avere) VALUES "
                  "(900, 60, 1, '2024-03-31', '30-1', 0, 100, NULL), (901, 60, 2, '2024-03-31', '40-1', 0, NULL, 90),"
                  "(902, 61, 1, '2024-12-31', '30-1', 0, 50.004, NULL), (903, 61, 2, '2024-12-31', '40-1', 0, NULL, 50)");
    BooksChecks(*f.ws->dm, Period("2024", "01", "12")).PrintUnbalanced(f.report);
    expectGolden(f.report, "unbalanced.txt");
    const QString text = reportText(f.report);
    // A difference of whole cents is reported with its amount and both totals.
    EXPECT_TRUE(text.contains("Incongruenza sulla registrazione 60 di euro 10 del 31/03/2024\n  Totale dare euro 100\n  Totale avere euro 90\n"));
    EXPECT_FALSE(text.contains("registrazione 61 di euro"));
    // A difference below one cent is reported without an amount, and the total shows the raw
    // 50,004.
    EXPECT_TRUE(text.contains("Incongruenza sulla registrazione 61 del 31/12/2024\n  Totale dare euro 50,004\n"));
}

TEST(BooksChecks, CustomersAndSuppliersGetTheirPartitari)
{
    StatementsFixture f;
    // C1 has a VAT number, C9 only a fiscal code, C8 neither, C7 an account of its own, and F1 is
    // a supplier.
    f.ws->db.exec("INSERT INTO CLI00 (CODICE, TIPO, RAGIONE, PIVA, CF, CONTO) VALUES "
                  "('C1', 'C', 'Rossi Mario \"Impianti\"', '01234567890', NULL, NULL),"
                  "('C9', 'C', 'Neri Spa', NULL, 'NRESPA80A01H501X', NULL),"
                  "('C8', 'C', 'Senza numeri', NULL, NULL, NULL),"
                  "('C7', 'C', 'Con conto', '111', NULL, '10-1-C2'),"
                  "('F1', 'F', 'Verdi forniture srl', '222', NULL, NULL)");
    f.ws->db.exec("INSERT INTO Registrazioni (Codice, NReg, NRiga, Data, ContoSottoconto, Causale, Fattura, RagSoc, Dare) "
                  "VALUES (950, 1, 1, '2006-05-05', '10-1-C1', 1, 1, 'Rossi vecchio', 10),"
                  "(951, 5, 1, '2023-06-05', '10-1-C1', 1, 1, 'Rossi 2023', 10),"
                  "(952, 9, 1, '2023-12-31', '10-1-C1', 99, 0, NULL, 10)");
    QStringList failures;
    const auto counts = BooksChecks(*f.ws->dm, Period("2024", "01", "12")).AlignCustomerAccounts(f.conti, [&](const QString &t) { failures << t; });
    EXPECT_TRUE(failures.isEmpty());
    // The four counts are joined with carriage returns: C9 inserted, C1 updated, and the F1
    // supplier updated.
    EXPECT_EQ(BooksChecks::AlignmentMessage(counts),
              "Clienti inseriti : 1\rClienti aggiornati : 1\rFornitori inseriti : 0\rFornitori aggiornati : 1");
    EXPECT_EQ(f.ws->db.scalar("SELECT Descr || '/' || Eccedenza || '/' || CodiceFiscale FROM PDC WHERE CSP = '10-1-C9'").toString(),
              "Neri Spa/V/NRESPA80A01H501X");
    // C7, which has an account, and C8, which has neither number, get no partitario.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM PDC WHERE Partitario IN ('C7', 'C8')"), 0);
    // The 2024 invoice line takes the customer's name, with its double quotes turned into single
    // quotes.
    EXPECT_EQ(f.ws->db.scalar("SELECT RagSoc FROM Registrazioni WHERE NFatt = '1' AND Fattura = 1 AND Data = '2024-01-15'").toString(),
              "Rossi Mario 'Impianti'");
    EXPECT_EQ(f.ws->db.scalar("SELECT RagSoc FROM Registrazioni WHERE Codice = 950").toString(), "Rossi vecchio");
    EXPECT_EQ(f.ws->db.scalar("SELECT RagSoc FROM Registrazioni WHERE Codice = 951").toString(), "Rossi 2023")
        << "2023 is closed: its invoices stay as the closing found them";
    // The supplier's partitario receives its VAT number.
    EXPECT_EQ(f.ws->db.scalar("SELECT PartitaIVA FROM PDC WHERE CSP = '20-2-F1'").toString(), "222");
}

TEST(YearEnd, EpilogueClosingAndReopeningCarryTheBalances)
{
    StatementsFixture f;
    // The next year already holds a registration: the reopening takes the next number.
    f.save(BooksYear::journal(QDate(2025, 1, 10), 0, {{"30-1", 1, 0, "Spese"}, {"50-1", 0, 1, "Spese"}}));
    YearEnd end(*f.ws->dm, f.conti, 2024);
    // An empty answer means the step was carried out.
    ASSERT_EQ(end.Epilogue(), "");
    // The epilogue moves revenue of 1480 and costs of 400 onto 90-1.
    EXPECT_EQ(f.lines(2024, 98), "12/1 40-1 1480 0 epilogo in P.P. EUR\n"
                                 "12/2 90-1 0 1480 totale ricavi EUR\n"
                                 "12/3 50-1 0 400 epilogo in P.P. EUR\n"
                                 "12/4 90-1 400 0 totale costi EUR\n");
    // The result, 1480 - 400 = 1080, moves from 90-1 to 60-1.
    EXPECT_EQ(f.lines(2024, 95), "13/1 90-1 1080 0 risultato economico esercizio EUR\n"
                                 "13/2 60-1 0 1080 risultato economico esercizio EUR\n");
    EXPECT_EQ(end.Epilogue(), "La scrittura di epilogo dell'anno 2024 è già stata eseguita (registrazioni n° 12 del "
                              "31/12/2024, n° 13 del 31/12/2024). Per eseguirla di nuovo cancellare prima queste "
                              "registrazioni.");

    ASSERT_EQ(end.Close(true), "");
    // Assets 46.6 + 1514 + 768 = 2328.6 close against 92-1; liabilities 1000 + 238.6 + 1080 =
    // 2318.6.
    EXPECT_EQ(f.lines(2024, 99), "14/1 10-1-C1 0 46.6 chiusura del conto EUR\n"
                                 "14/2 10-1-C2 0 1514 chiusura del conto EUR\n"
                                 "14/3 30-1 0 768 chiusura del conto EUR\n"
                                 "14/4 92-1 2328.6 0 totale attività EUR\n"
                                 "14/5 10-10 1000 0 chiusura del conto EUR\n"
                                 "14/6 20-1 238.6 0 chiusura del conto EUR\n"
                                 "14/7 60-1 1080 0 chiusura del conto EUR\n"
                                 "14/8 92-1 0 2318.6 totale passività EUR\n");
    // The reopening in 2025 mirrors the closing line by line, with debit and credit swapped and
    // 92-2 as the balancing account.
    EXPECT_EQ(f.lines(2025, 96), "2/1 10-1-C1 46.6 0 apertura del conto EUR\n"
                                 "2/2 10-1-C2 1514 0 apertura del conto EUR\n"
                                 "2/3 30-1 768 0 apertura del conto EUR\n"
                                 "2/4 92-2 0 2328.6 totale attività iniziale EUR\n"
                                 "2/5 10-10 0 1000 apertura del conto EUR\n"
                                 "2/6 20-1 0 238.6 apertura del conto EUR\n"
                                 "2/7 60-1 0 1080 apertura del conto EUR\n"
                                 "2/8 92-2 2318.6 0 totale passività EUR\n");
    const QString closed = snapshot(f.ws->db);
    EXPECT_EQ(end.Close(true), "La chiusura dell'esercizio 2024 è già stata eseguita (registrazione n° 14 del "
                               "31/12/2024). Per eseguirla di nuovo cancellare prima questa registrazione.");
    EXPECT_EQ(snapshot(f.ws->db), closed);
}

// Closed with its reopening, the closing deleted alone, the year booked on or
// not, then closed again without the reopening: the opening left standing must
// open what the new closing closes, account by account, or the closing is
// refused naming it; deleted, the closing with the reopening carries the
// year's new balances.
TEST(YearEnd, AClosingWithoutReopeningStandsOnlyOnAnOpeningThatOpensWhatItCloses)
{
    using Change = std::function<void(StatementsFixture &)>;
    const struct {
        const char *what;
        Change change;
        bool refused;
        // The Rossi amount is in cents: 4660 is 46.60, and a 5.98 receipt leaves 4660 - 598 =
        // 4062.
        qint64 rossi; // what Rossi's account closes with, in cents
    } cases[] = {
        {"nothing booked since", nullptr, false, 4660},
        {"a receipt booked in the year",
         [](StatementsFixture &f) {
             f.save(BooksYear::journal(QDate(2024, 12, 20), 0, {{"30-1", 5.98, 0, "Incasso"}, {"10-1-C1", 0, 5.98, "Incasso"}}));
         },
         true, 4062},
        {"a receipt and its return: every balance as before",
         [](StatementsFixture &f) {
             f.save(BooksYear::journal(QDate(2024, 12, 20), 0, {{"30-1", 5.98, 0, "Incasso"}, {"10-1-C1", 0, 5.98, "Incasso"}}));
             f.save(BooksYear::journal(QDate(2024, 12, 21), 0, {{"10-1-C1", 5.98, 0, "Storno"}, {"30-1", 0, 5.98, "Storno"}}));
         },
         false, 4660},
        {"the opening changed by hand, still balanced",
         [](StatementsFixture &f) {
             // Moving 1 of the opening from C1 to C2 keeps the opening balanced, but it no longer
             // reopens what the closing closes.
             f.ws->db.exec("UPDATE Registrazioni SET Dare = Dare - 1 WHERE Causale = 96 AND Data = '2025-01-01' "
                           "AND ContoSottoconto = '10-1-C1'");
             f.ws->db.exec("UPDATE Registrazioni SET Dare = Dare + 1 WHERE Causale = 96 AND Data = '2025-01-01' "
                           "AND ContoSottoconto = '10-1-C2'");
         },
         true, 4660},
    };
    // Dare less Avere of each account on the registrations of a causal and
    // date, the closing's balancing lines (92-) left out, in cents.
    const auto held = [](StatementsFixture &f, int causale, const QString &date, int sign) {
        std::map<QString, qint64> out;
        engine::Statement st = f.ws->db.prepare("SELECT ContoSottoconto, COALESCE(Dare, 0), COALESCE(Avere, 0) "
                                                "FROM Registrazioni WHERE Causale = ?1 AND Data = ?2");
        st.bind(1, causale);
        st.bind(2, date);
        while (st.next())
            if (!st.textValue(0).startsWith("92-"))
                out[st.textValue(0).trimmed()] += sign * (qRound64(st.doubleValue(1) * 100) - qRound64(st.doubleValue(2) * 100));
        // Accounts that net to zero are dropped, so a receipt followed by its return compares
        // equal to no movement at all.
        std::erase_if(out, [](const auto &a) { return a.second == 0; });
        return out;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StatementsFixture f;
        YearEnd end(*f.ws->dm, f.conti, 2024);
        ASSERT_EQ(end.Epilogue(), "");
        ASSERT_EQ(end.Close(true), "");
        // While the opening stands, booking the year takes deleting both.
        const QString refusal = accounting::ClosedYearRefusal(f.ws->dm->books(), QDate(2024, 12, 20));
        EXPECT_TRUE(refusal.endsWith("Per registrare nel 2024 cancellare prima la registrazione di chiusura e l'apertura "
                                     "dei conti del 2025 (registrazione n° 1 del 01/01/2025), poi eseguire di nuovo la "
                                     "\"Chiusura / Riapertura Conti\" con la riapertura."))
            << refusal.toStdString();
        // Only the closing, number 14 of 2024, is deleted; the opening stays.
        f.ws->dm->registrations().remove({14, QDate(2024, 12, 31)});
        if (c.change)
            c.change(f);
        // Only the part of the snapshot before the first "PDC:" is compared, which leaves the
        // chart's totals out of the comparison.
        const QString before = snapshot(f.ws->db).section("PDC:", 0, 0);
        const QString said = end.Close(false);
        if (c.refused) {
            EXPECT_EQ(said, "L'esercizio 2025 ha già la sua apertura dei conti (registrazione n° 1 del 01/01/2025), che "
                            "non riapre i saldi che questa chiusura chiude. Cancellare prima questa registrazione, poi "
                            "eseguire la \"Chiusura / Riapertura Conti\" con la riapertura.");
            EXPECT_EQ(snapshot(f.ws->db).section("PDC:", 0, 0), before) << "nothing written";
            // After the refusal the opening is deleted too, and the closing runs again with the
            // reopening.
            f.ws->dm->registrations().remove({1, QDate(2025, 1, 1)});
            ASSERT_EQ(end.Close(true), "");
        } else {
            ASSERT_EQ(said, "");
        }
        // One closing and one opening, the opening what the closing closed.
        EXPECT_EQ(count(f.ws->db, "SELECT COUNT(DISTINCT NReg) FROM Registrazioni WHERE Causale = 99"), 1);
        EXPECT_EQ(count(f.ws->db, "SELECT COUNT(DISTINCT NReg) FROM Registrazioni WHERE Causale = 96 AND Data >= '2025-01-01'"), 1);
        const std::map<QString, qint64> closed = held(f, 99, "2024-12-31", -1);
        EXPECT_EQ(closed.count("10-1-C1") ? closed.at("10-1-C1") : 0, c.rossi);
        // The opening, taken with a positive sign, must hold exactly what the closing closed.
        EXPECT_EQ(held(f, 96, "2025-01-01", 1), closed);
    }
}

TEST(YearEnd, LinesOnASottocontoWithPartitariAreClosedOnceWithTheRest)
{
    StatementsFixture f;
    // Posted by older data on the customers' sottoconto itself, beside its partitari.
    storeAsFound(f.ws->db, 1, QDate(2024, 6, 1), {line(1, "10-1", 300, 0, "Fattura"), line(2, "40-1", 0, 300, "Fattura")});
    YearEnd end(*f.ws->dm, f.conti, 2024);
    ASSERT_EQ(end.Epilogue(), "");
    ASSERT_EQ(end.Close(false), "");
    EXPECT_TRUE(f.lines(2024, 99).contains("10-1 0 300 chiusura del conto")) << f.lines(2024, 99).toStdString();
    // After the closing every account but the closing one is level.
    ASSERT_TRUE(f.ws->dm->TotalizzaPDC(0, QDate(2024, 1, 1), QDate(2024, 12, 31)));
    // Every account except the 92 accounts must end level after the closing.
    engine::Statement st = f.ws->db.prepare("SELECT CSP, COALESCE(TotDare, 0), COALESCE(TotAvere, 0) FROM PDC "
                                            "WHERE Conto <> '92'");
    int accounts = 0, moved = 0;
    while (st.next()) {
        EXPECT_NEAR(st.doubleValue(1), st.doubleValue(2), 0.001) << st.textValue(0).toStdString();
        ++accounts;
        if (st.doubleValue(1) != 0)
            ++moved;
    }
    EXPECT_GT(accounts, 0);
    // At least one account with a non-zero debit proves that the totals were recomputed rather
    // than left empty.
    EXPECT_GT(moved, 0) << "the totals were computed";
}

TEST(YearEnd, AFailureHalfWayLeavesBothYearsAsTheyWere)
{
    StatementsFixture f;
    YearEnd end(*f.ws->dm, f.conti, 2024);
    ASSERT_EQ(end.Epilogue(), "");
    const QString before = snapshot(f.ws->db);
    int commits = 0;
    // Close is let through its first commit and fails at the second.
    f.ws->dm->registrations().faultInjection = [&](const QString &step) {
        if (step == "commit" && ++commits == 2)
            throw accounting::BooksError("disco pieno");
    };
    EXPECT_THROW(end.Close(true), accounting::BooksError);
    f.ws->dm->registrations().faultInjection = nullptr;
    // The chart's totals are recomputed; the registrations are as they were.
    EXPECT_EQ(snapshot(f.ws->db).section("PDC:", 0, 0), before.section("PDC:", 0, 0));
    // Neither a closing nor any 2025 registration remains.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE Causale = 99 OR Data >= '2025-01-01'"), 0);
}

TEST(YearEnd, ClosingALireYearReopensInEuro)
{
    Fixture f;
    // A minimal chart: the bank and the closing and opening accounts 92-1 and 92-2.
    f.ws->db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr) VALUES "
                  "('30', NULL, NULL, '30', 'P', 'Liquidità'), ('30', '1', NULL, '30-1', NULL, 'Banca'),"
                  "('92', NULL, NULL, '92', 'P', 'Stato patrimoniale'), ('92', '1', NULL, '92-1', NULL, 'Finale'),"
                  "('92', '2', NULL, '92-2', NULL, 'Iniziale')");
    accounting::Registration reg = BooksYear::journal(QDate(2001, 6, 1), 0, {{"30-1", 1936270, 0, "Versamento"}, {"10-10", 0, 1936270, "Versamento"}});
    for (accounting::Row &r : reg.lines)
        r.insert("VALUTA", "LIT");
    f.ws->dm->registrations().save(reg, std::nullopt);
    accounting::PostingAccounts conti;
    conti.setAccount("Stato_Patrimoniale_Finale", "92-1");
    conti.setAccount("Stato_Patrimoniale_Iniziale", "92-2");
    ASSERT_EQ(YearEnd(*f.ws->dm, conti, 2001).Close(true), "");
    EXPECT_EQ(f.ws->db.scalar("SELECT Valuta || ' ' || CAST(Avere AS INTEGER) FROM Registrazioni WHERE Causale = 99 AND NRiga = 1").toString(), "LIT 1936270");
    // 1,936,270 lire at the fixed rate of 1,936.27 to the euro reopen as 1000 euro.
    EXPECT_EQ(f.ws->db.scalar("SELECT Valuta || ' ' || CAST(Dare AS INTEGER) FROM Registrazioni WHERE Causale = 96 AND NRiga = 1").toString(), "EUR 1000");
    // The reopening is the first registration of 2002.
    EXPECT_EQ(f.ws->db.scalar("SELECT NReg FROM Registrazioni WHERE Causale = 96 LIMIT 1").toInt(), 1);
}

TEST(BalanceSheets, InServerModeTheServerComputesTheColumnsAndAFaultIsShown)
{
    StatementsFixture f;
    accounting::TDM &dm = *f.ws->dm;
    const Period year("2024", "01", "12");
    BalanceSheets local(dm, year, QDate(2002, 1, 1));
    local.CreaBilancioCivile(f.report, 'P', true);
    const QString expected = reportText(f.report);

    // The server answers with the same columns, as rows of the Bilancio table.
    std::vector<std::vector<QVariant>> rows;
    // Rows pair the Left and Right entries by position; the shorter side leaves its three columns
    // empty.
    for (qsizetype i = 0; i < std::max(local.Left.size(), local.Right.size()); ++i) {
        std::vector<QVariant> row(6);
        if (i < local.Left.size())
            row[0] = local.Left[i].Description, row[1] = local.Left[i].Currency, row[2] = local.Left[i].Amount;
        if (i < local.Right.size())
            row[3] = local.Right[i].Description, row[4] = local.Right[i].Currency, row[5] = local.Right[i].Amount;
        rows.push_back(row);
    }
    platform::XmlRpcValue reply = platform::XmlRpcValue::emptyStruct();
    // Posizione1 and Posizione2 give how many entries each side holds.
    reply.setMember("Posizione1", platform::XmlRpcValue::fromInt(int(local.Left.size())));
    reply.setMember("Posizione2", platform::XmlRpcValue::fromInt(int(local.Right.size())));
    reply.setMember("Bilancio", platform::XmlRpcValue::fromString(
                                    QString::fromUtf8(engine::CsvStream::write(dm.Bilancio->fieldDefs(), {}, rows))));
    // The test server is given the fixture's own SQLite file.
    testsupport::TestDataServer server(QDir(f.dataFolder()).filePath("tarvello.sqlite"));
    server.answerMethod("TotalizzaPDC", platform::XmlRpcValue::fromBool(true));
    server.answerMethod("CreaBilancioCivile", reply);
    // true switches the data module to server mode, on the test server's port.
    dm.ConfigureServer(true, "127.0.0.1", QString::number(server.port()), false);
    dm.gateway().client().setTimeout(3000);

    TextReport remote;
    BooksYear::layout(remote);
    BalanceSheets sheets(dm, year, QDate(2002, 1, 1));
    EXPECT_EQ(sheets.CreaBilancioCivile(remote, 'P', true), "SITUAZIONE PATRIMONIALE");
    // The statement built from the server's columns must print the same text as the local one.
    EXPECT_EQ(reportText(remote), expected);
    const QByteArray call = server.requests().last().body;
    EXPECT_TRUE(call.contains("<methodName>CreaBilancioCivile</methodName>"));
    // The request carries the 'P' statement and the analytic flag.
    EXPECT_TRUE(call.contains("<string>P</string>"));
    EXPECT_TRUE(call.contains("<boolean>1</boolean>"));
    EXPECT_TRUE(f.ws->warnings().isEmpty()) << f.ws->warnings().join('|').toStdString();

    // A fault: said as the server gave it; the statement has no lines and zero totals.
    server.answerFault(7, "bilancio non disponibile");
    TextReport empty;
    BooksYear::layout(empty);
    sheets.CreaBilancioCivile(empty, 'E', false);
    // The fault is shown as "Error: (code) message".
    EXPECT_EQ(f.ws->warnings().last(), "Error: (7) bilancio non disponibile");
    const QString text = reportText(empty);
    EXPECT_TRUE(text.contains("SITUAZIONE ECONOMICA"));
    EXPECT_FALSE(text.contains("Vendite"));
    // With no rows, the statement still prints its title and a total of zero.
    EXPECT_TRUE(text.contains(QString("TOTALE").leftJustified(46) + " EUR           0,00"));
}
