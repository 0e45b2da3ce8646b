/*
 * Tests ledger cards printed from the BooksYear fixture's registrations. It covers a partitario
 * card, a sottoconto card that gathers its partitari, the open-items list, lire lines and the
 * chart listing. The card calls leave the card's debit and credit totals in d and a, and the whole
 * text is compared against golden files.
 */
#include "BooksYearFixture.h"

#include "accounting/Ledger.h"

using namespace acctfixture;
using accounting::Ledger;
using accounting::Period;
using accounting::TextReport;

namespace {

struct LedgerFixture : BooksYear {
    TextReport report;
    LedgerFixture() { layout(report); }
};

} // namespace

TEST(Ledger, APartitarioCardFromMarchCarriesJanuaryAndFebruaryForward)
{
    LedgerFixture f;
    const Period p("2024", "03", "05");
    Ledger ledger(*f.ws->dm, p, QDate(2002, 1, 1));
    double d = 0, a = 0;
    f.report.BeginReport();
    // The card starts with the March–May period, so January and February come in as a
    // carried-forward amount.
    ledger.PrintPartitarioLedger(f.report, "10", "1", "C1", "Rossi", p.PeriodStart(), p.PeriodEnd(), d, a, false);
    f.report.EndReport();
    expectGolden(f.report, "ledger_partitario.txt");
    // 183 carried from January, then the credit note, the rounding and the payment.
    EXPECT_DOUBLE_EQ(d, 193);
    EXPECT_DOUBLE_EQ(a, 146.4);

    TextReport withBalance;
    BooksYear::layout(withBalance);
    withBalance.BeginReport();
    // The last argument adds a balance column. The loop below checks that no line then grows past
    // the report's width.
    ledger.PrintPartitarioLedger(withBalance, "10", "1", "C1", "Rossi", p.PeriodStart(), p.PeriodEnd(), d, a, true);
    withBalance.EndReport();
    expectGolden(withBalance, "ledger_partitario_saldi.txt");
    for (const QString &l : withBalance.lines())
        EXPECT_LE(l.size(), TextReport::Width) << l.toStdString();
}

TEST(Ledger, APeriodFromJanuaryHasNoCarryForward)
{
    LedgerFixture f;
    const Period p("2024", "01", "03");
    double d = 0, a = 0;
    f.report.BeginReport();
    // From January there is nothing to carry. The credit total is 24.4 here against 146.4 for
    // March–May.
    Ledger(*f.ws->dm, p, QDate(2002, 1, 1)).PrintPartitarioLedger(f.report, "10", "1", "C1", "Rossi", p.PeriodStart(), p.PeriodEnd(), d, a, false);
    EXPECT_FALSE(reportText(f.report).contains("Riporto"));
    EXPECT_DOUBLE_EQ(d, 193);
    EXPECT_DOUBLE_EQ(a, 24.4);
}

TEST(Ledger, ASottocontoCardTakesItsPartitariButNotALongerCode)
{
    LedgerFixture f;
    const Period p("2024", "01", "12");
    double d = 0, a = 0;
    f.report.BeginReport();
    // Partitari of 10-1 such as 10-1-C1 are taken. 10-10 is not, even though its code starts with
    // the same characters.
    Ledger(*f.ws->dm, p, QDate(2002, 1, 1)).PrintSottocontoLedger(f.report, "10", "1", "Clienti", p.PeriodStart(), p.PeriodEnd(), d, a, true);
    f.report.EndReport();
    expectGolden(f.report, "ledger_sottoconto.txt");
    // 10-10 (the opening entry) is another sottoconto.
    EXPECT_FALSE(reportText(f.report).contains("Apertura"));
    EXPECT_DOUBLE_EQ(d, 122 + 294 + 61 + 10 + 1220);
    EXPECT_DOUBLE_EQ(a, 24.4 + 122);

    TextReport plain;
    BooksYear::layout(plain);
    plain.BeginReport();
    // d already held the earlier total, and it comes back unchanged. The call sets d rather than
    // adding to it.
    Ledger(*f.ws->dm, p, QDate(2002, 1, 1)).PrintSottocontoLedger(plain, "10", "1", "Clienti", p.PeriodStart(), p.PeriodEnd(), d, a, false);
    plain.EndReport();
    expectGolden(plain, "ledger_sottoconto_senza_saldi.txt");
    EXPECT_DOUBLE_EQ(d, 122 + 294 + 61 + 10 + 1220);
}

TEST(Ledger, OpenItemsListThePartitariWithABalance)
{
    LedgerFixture f;
    // Bianchi paid in full: no open item.
    f.save(BooksYear::journal(QDate(2024, 5, 3), 0, {{"30-1", 1514, 0, "Incasso Bianchi"}, {"10-1-C2", 0, 1514, "Incasso Bianchi"}}));
    // Only partitari of 10-1 whose balance is not zero are listed.
    Ledger(*f.ws->dm, Period("2024", "01", "12"), QDate(2002, 1, 1)).PrintOpenItems(f.report, "10", "1");
    expectGolden(f.report, "open_items.txt");
    EXPECT_FALSE(reportText(f.report).contains("Bianchi"));
    EXPECT_TRUE(reportText(f.report).contains("10-1-C1"));
}

TEST(Ledger, ALineInLireShowsItsOwnAmountAndAddsTheConvertedOne)
{
    LedgerFixture f;
    accounting::Registration reg = BooksYear::journal(QDate(2024, 2, 1), 0, {{"10-1-C1", 193627, 0, "Vecchio credito"}, {"10-10", 0, 193627, "Vecchio credito"}});
    for (accounting::Row &r : reg.lines)
        r.insert("VALUTA", "LIT");
    f.save(reg);
    const Period p("2024", "02", "02");
    double d = 0, a = 0;
    f.report.BeginReport();
    Ledger(*f.ws->dm, p, QDate(2002, 1, 1)).PrintPartitarioLedger(f.report, "10", "1", "C1", "Rossi", p.PeriodStart(), p.PeriodEnd(), d, a, false);
    const QString text = reportText(f.report);
    // The lire line shows its own amount with an L marker. Its converted value goes into the
    // totals: 193,627 lire at 1936.27 per euro is 100 euro, added to the 183 already there.
    EXPECT_TRUE(text.contains("|L|       193.627      |")) << text.toStdString();
    EXPECT_DOUBLE_EQ(d, 183 + 100);
}

TEST(Ledger, TheChartIsListedByKey)
{
    LedgerFixture f;
    // Each level of the chart is indented further than the one above it. Keys are compared as
    // text, so sottoconto 1 comes before conto 10's neighbour 10-10.
    Ledger(*f.ws->dm, Period("2024", "01", "12"), QDate(2002, 1, 1)).PrintChart(f.report, "Rossi Impianti srl");
    const QString text = reportText(f.report);
    EXPECT_TRUE(text.contains("DITTA : Rossi Impianti srl"));
    EXPECT_TRUE(text.contains("\n     [   10 ] Crediti\n          [    1 ] Clienti\n               [ C1              ] Rossi\n"));
    EXPECT_LT(text.indexOf("[    1 ] Clienti"), text.indexOf("[   10 ] Crediti diversi"));
}
