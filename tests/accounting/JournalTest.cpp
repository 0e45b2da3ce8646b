/*
 * Tests the journal print over the BooksYear fixture's registrations. A preview leaves the
 * database unchanged, while a final print writes each printed line's journal number into NREGBOL.
 * A later final print keeps the numbers already written and goes on from the year's highest. If
 * any number fails to write, none are kept. The tests also cover carry-forward totals, the short
 * document descriptions and how lire lines print.
 */
#include "BooksYearFixture.h"

#include "accounting/Journal.h"

using namespace acctfixture;
using accounting::Journal;
using accounting::Period;
using accounting::TextReport;

namespace {

// Each test builds a fresh year, so numbering never carries over from another test.
struct JournalFixture : BooksYear {
    TextReport report;
    JournalFixture() { layout(report); }
    // The same call previews or, when final is true, also writes NREGBOL.
    void print(const QString &m1, const QString &m2, bool final)
    {
        Journal(*ws->dm).Print(report, Period("2024", m1, m2), QDate(2002, 1, 1), final);
    }
    // The order matches the journal's own date order, so index i is the (i+1)th printed line. An
    // unnumbered line reads 0 through COALESCE.
    QList<qint64> numbers()
    {
        QList<qint64> out;
        engine::Statement st = ws->db.prepare("SELECT COALESCE(NREGBOL, 0) FROM Registrazioni ORDER BY Data, NReg, NRiga");
        while (st.next())
            out << st.value(0).toLongLong();
        return out;
    }
};

} // namespace

TEST(Journal, PreviewOfTheFirstQuarterListsEveryLineAndWritesNothing)
{
    JournalFixture f;
    const QString before = snapshot(f.ws->db);
    f.print("01", "03", false);
    expectGolden(f.report, "journal_q1.txt");
    EXPECT_EQ(snapshot(f.ws->db), before);
    // The line on an account missing from the chart is there, with a blank title.
    EXPECT_TRUE(reportText(f.report).contains(QRegularExpression("20/03/2024 99-9 {17} {35}Arrotondamento")));
}

TEST(Journal, FinalPrintNumbersOpeningFirstThenByDateAndAReprintChangesNoNumber)
{
    JournalFixture f;
    f.print("01", "03", true);
    const QString finalText = reportText(f.report);
    f.print("01", "03", false);
    EXPECT_EQ(finalText, reportText(f.report)); // the same pages as the preview
    // Opening lines 1 and 2, then every line of the quarter in order; April on not numbered.
    const QList<qint64> n = f.numbers();
    // The year has 29 lines: 24 fall up to March and 5 fall after it.
    ASSERT_EQ(n.size(), 29);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(n[i], i + 1) << i;
    for (int i = 24; i < 29; ++i)
        EXPECT_EQ(n[i], 0) << i;

    // A second final print of the quarter finds nothing new and changes nothing.
    const QString numbered = snapshot(f.ws->db);
    f.print("01", "03", true);
    EXPECT_EQ(snapshot(f.ws->db), numbered);
    // No dated line is printed the second time, only the totals block.
    EXPECT_FALSE(reportText(f.report).contains(QRegularExpression("^\\d\\d/\\d\\d/2024", QRegularExpression::MultilineOption)));
    EXPECT_TRUE(reportText(f.report).contains("TOTALE ..."));

    // A line added to March later takes the year's next numbers.
    f.save(BooksYear::journal(QDate(2024, 3, 25), 0, {{"30-1", 5, 0, "Interessi"}, {"40-1", 0, 5, "Interessi"}}));
    f.print("01", "03", true);
    // The added registration has two lines, so numbering goes from 24 to 26.
    EXPECT_EQ(count(f.ws->db, "SELECT MAX(NREGBOL) FROM Registrazioni"), 26);
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE Data = '2024-03-25' AND NREGBOL IN (25, 26)"), 2);
}

TEST(Journal, APeriodFromAprilCarriesTheFirstQuarterForward)
{
    JournalFixture f;
    f.print("04", "05", false);
    expectGolden(f.report, "journal_apr_may.txt");
    double d = 0, a = 0;
    // Carry-forward sums the lines before the period's first month. From April that is January to
    // March: 2585.4 on each side, equal because every registration balances.
    Journal(*f.ws->dm).ComputeCarryForward(Period("2024", "04", "05"), d, a);
    EXPECT_DOUBLE_EQ(d, 2585.4);
    EXPECT_DOUBLE_EQ(a, 2585.4);
    d = a = 0;
    // A period starting in January has nothing before it, so both totals stay zero.
    Journal(*f.ws->dm).ComputeCarryForward(Period("2024", "01", "05"), d, a);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(a, 0);
}

TEST(Journal, AFailureHalfWayThroughTheFinalPrintWritesNoNumber)
{
    JournalFixture f;
    // The trigger aborts on the fifth number, after four have been written in the same print. The
    // unchanged snapshot shows those four were undone too.
    f.ws->db.exec("CREATE TRIGGER fail_journal BEFORE UPDATE OF NREGBOL ON Registrazioni WHEN NEW.NREGBOL = 5 "
                  "BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
    const QString before = snapshot(f.ws->db);
    EXPECT_THROW(f.print("01", "03", true), accounting::BooksError);
    EXPECT_EQ(snapshot(f.ws->db), before);
    f.ws->db.exec("DROP TRIGGER fail_journal");
    // Once the trigger is dropped, the same print numbers all 24 lines.
    f.print("01", "03", true);
    EXPECT_EQ(count(f.ws->db, "SELECT MAX(NREGBOL) FROM Registrazioni"), 24);
}

TEST(Journal, DocumentLinesNameTheirDocument)
{
    const QDate d(2024, 3, 5);
    // Only a known description with a number is abbreviated, and matching ignores case. An empty
    // number or an unknown kind such as "Giroconto" keeps the text as given.
    struct Case {
        const char *descr, *number, *expected;
    } cases[] = {
        {"Fattura di vendita", "12", "Fatt.Vend. N.12 del 05/03/2024"},
        {"FATTURA DI VENDITA", "12", "Fatt.Vend. N.12 del 05/03/2024"},
        {"Fattura di vendita", "", "Fattura di vendita"},
        {"Corrispettivi", "3", "Corr. N.3 del 05/03/2024"},
        {"Fattura di acquisto", "A-1", "Fatt.Acq. N.A-1 del 05/03/2024"},
        {"Nota di credito", "NC1", "Nota cred. N.NC1 del 05/03/2024"},
        {"Nota di addebito", "7", "Nota add. N.7 del 05/03/2024"},
        {"Giroconto", "7", "Giroconto"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Journal::DescriptionOf(c.descr, c.number, d), c.expected) << c.descr;
}

TEST(Journal, AYearBeforeTheEuroPrintsLinesInLireAndTotalsWithCents)
{
    // A bare fixture is used, with only 30-1 in the chart, so the 2001 registration is the only
    // data.
    Fixture f;
    chartHolds(f.ws->db, {"30-1"});
    accounting::Registration reg = BooksYear::journal(QDate(2001, 6, 1), 0, {{"30-1", 1500000, 0, "Versamento"}, {"10-10", 0, 1500000, "Versamento"}});
    for (accounting::Row &r : reg.lines)
        r.insert("VALUTA", "LIT");
    f.ws->dm->registrations().save(reg, std::nullopt);
    TextReport r;
    BooksYear::layout(r);
    Journal(*f.ws->dm).Print(r, Period("2001", "06", "06"), QDate(2002, 1, 1), false);
    const QString text = reportText(r);
    EXPECT_TRUE(text.contains("     1.500.000              0\n")) << text.toStdString();
    // A lire line prints 1.500.000 with no decimals, while the totals print with two decimals.
    EXPECT_TRUE(text.contains(QString("TOTALE ...").leftJustified(34) + "   1.500.000,00   1.500.000,00")) << text.toStdString();
}
