/*
 * Tests for printing, numbering and settling the VAT registers on a fixture year of books. Each
 * test builds a VatFixture and calls PrintVatRegister, PrintVatSettlement or PrintAnnualVatReport.
 * It then compares the report with a golden text, or looks for single amount lines in it. Tests of
 * a final print also read back from Registrazioni the register number and protocol the print
 * wrote. VatSummary is tested on its own for how it merges codes and rounds amounts to cents.
 */
#include "BooksYearFixture.h"

#include "accounting/VatRegisters.h"

using namespace acctfixture;
using accounting::Period;
using accounting::TextReport;
using accounting::VatRegisters;
using accounting::VatSummary;

namespace {

// Lays out the report once in the constructor, so every print in a test writes into the same
// TextReport.
struct VatFixture : BooksYear {
    TextReport report;
    VatRegisters vat{*ws->dm, Period("2024", "01", "12"), QDate(2002, 1, 1)};
    VatFixture() { layout(report); }
    // Returns one "NFATT=IVAREG/NPROT" string for each invoice row of register libro, ordered by
    // date and then registration number. For example, "10=3/00003" means that invoice 10 got
    // register number 3 and protocol 00003.
    QStringList numbers(int libro)
    {
        QStringList out;
        // COALESCE is needed because a NULL in SQL string concatenation would make the whole
        // string NULL. With it, an unnumbered document reads "9=0/".
        engine::Statement st = ws->db.prepare("SELECT NFATT || '=' || COALESCE(IVAREG, 0) || '/' || COALESCE(NPROT, '') FROM "
                                              "Registrazioni WHERE LIBROIVA = ? AND FATTURA = 1 ORDER BY Data, NReg");
        st.bind(1, libro);
        while (st.next())
            out << st.value(0).toString();
        return out;
    }
};

} // namespace

TEST(VatRegisters, TheSalesRegisterOfJanuaryListsNineBeforeTenAndWritesNoNumber)
{
    VatFixture f;
    // The fifth argument is false, so the print is not final and writes no numbers. Every IVAREG
    // below stays 0. The golden file shows the register order, 9 before 10, even though numbers()
    // lists 10 first by date.
    f.vat.PrintVatRegister(f.report, 10, 'M', 1, false, false);
    expectGolden(f.report, "vat_sales_jan.txt");
    EXPECT_EQ(f.numbers(10), QStringList({"1=0/", "10=0/", "9=0/", "NC1=0/", "11=0/"}));
    // The sort key of the month's documents is the number right-aligned.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NFATTTEMP = '                   9'"), 1);
}

TEST(VatRegisters, AFinalQuarterNumbersOnceAndAReprintWritesNothing)
{
    VatFixture f;
    // A final print of the first quarter numbers 1, 9, 10 and NC1 in printed order, so 9 gets 2
    // before 10 gets 3. Document 11 lies outside the quarter and stays unnumbered until April.
    f.vat.PrintVatRegister(f.report, 10, 'T', 1, true, false);
    expectGolden(f.report, "vat_sales_q1.txt");
    EXPECT_EQ(f.numbers(10), QStringList({"1=1/00001", "10=3/00003", "9=2/00002", "NC1=4/00004", "11=0/"}));
    // Every line of a numbered registration carries the number.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE IVAREG = 3 AND NPROT = '00003'"), 3);
    const QString numbered = snapshot(f.ws->db);
    const QString printed = reportText(f.report);
    // A second final print of the same quarter changes no row and produces the same report text.
    f.vat.PrintVatRegister(f.report, 10, 'T', 1, true, false);
    EXPECT_EQ(snapshot(f.ws->db), numbered);
    EXPECT_EQ(reportText(f.report), printed);

    // A document added to March afterwards takes the next free number.
    f.save(BooksYear::document(QDate(2024, 3, 28), 1, 10, "12", "10-1-C2", "Bianchi Srl", "Fattura di vendita", {{"22", 22, 10, 2.2}}));
    // The March document saved after the quarter was closed gets 5, one past the highest number
    // already written. NC1 keeps 4.
    f.vat.PrintVatRegister(f.report, 10, 'M', 3, true, false);
    EXPECT_EQ(f.numbers(10).mid(3), QStringList({"NC1=4/00004", "12=5/00005", "11=0/"}));
    // April goes on from there.
    f.vat.PrintVatRegister(f.report, 10, 'M', 4, true, false);
    EXPECT_EQ(f.numbers(10).last(), "11=6/00006");
}

TEST(VatRegisters, AFailureHalfWayThroughTheFinalPrintNumbersNoDocument)
{
    VatFixture f;
    // The trigger aborts the update that would give register number 3, the third document in print
    // order. The numbers already given to 1 and 9 must not survive, which shows that one print's
    // numbering either all lands or none does.
    f.ws->db.exec("CREATE TRIGGER fail_vat BEFORE UPDATE OF IVAREG ON Registrazioni WHEN NEW.IVAREG = 3 "
                  "BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
    EXPECT_THROW(f.vat.PrintVatRegister(f.report, 10, 'T', 1, true, false), accounting::BooksError);
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE IVAREG IS NOT NULL"), 0);
}

TEST(VatRegisters, ThePurchasesRegisterShowsTheNonDeductiblePart)
{
    VatFixture f;
    f.vat.PrintVatRegister(f.report, 30, 'M', 2, false, false);
    expectGolden(f.report, "vat_purchases_feb.txt");
}

TEST(VatRegisters, AMonthWithoutDocumentsIsEmpty)
{
    VatFixture f;
    f.vat.PrintVatRegister(f.report, 30, 'M', 6, false, false);
    // A month with no documents produces no lines at all, not even a header.
    EXPECT_TRUE(f.report.lines().isEmpty());
}

TEST(VatRegisters, TheMonthlySettlementFollowsTheRegisterWithoutInterest)
{
    VatFixture f;
    // The sixth argument adds the settlement after the register.
    f.vat.PrintVatRegister(f.report, 10, 'M', 1, false, true);
    expectGolden(f.report, "vat_sales_jan_settlement.txt");
    const QString text = reportText(f.report);
    EXPECT_TRUE(text.contains("Liquidazione dell'IVA di Gennaio"));
    // Each amount line is the label padded to 50 characters and then the amount right-aligned in
    // 15 characters, with a decimal comma.
    EXPECT_TRUE(text.contains(QString("RISULTATO").leftJustified(50) + "          77,00"));
    EXPECT_TRUE(text.contains(QString("INTERESSI").leftJustified(50) + "           0,00"));
}

TEST(VatRegisters, TheQuarterlySettlementCarriesTheCreditAndAddsInterest)
{
    VatFixture f;
    f.vat.CreditoPrecedente = 20;
    f.vat.PrintVatRegister(f.report, 30, 'T', 1, false, true);
    expectGolden(f.report, "vat_purchases_q1_settlement.txt");
    // Sales 77 - 4.40, receipts 22, purchases 76 less 5 not deductible, credit 20: 3.60 owed, plus 1%.
    const QString text = reportText(f.report);
    // The interest is 1% of 3.60, which is 0.036 and rounds to 0.04, giving a total of 3.64.
    EXPECT_TRUE(text.contains(QString("RISULTATO").leftJustified(50) + "           3,60"));
    EXPECT_TRUE(text.contains(QString("INTERESSI").leftJustified(50) + "           0,04"));
    EXPECT_TRUE(text.contains(QString("TOTALE IVA DA VERSARE").leftJustified(50) + "           3,64"));

    // A larger credit leaves a credit, shown as a negative result.
    f.vat.CreditoPrecedente = 50;
    // With a credit of 50, 23.60 - 50 = -26.40. A credit result prints no interest line.
    f.vat.PrintVatRegister(f.report, 30, 'T', 1, false, true);
    EXPECT_TRUE(reportText(f.report).contains(QString("TOTALE IVA A CREDITO").leftJustified(50) + "         -26,40"));
    EXPECT_FALSE(reportText(f.report).contains("INTERESSI"));
}

TEST(VatRegisters, DeferredVatIsSubtractedAndItsTransferAddedBack)
{
    VatFixture f;
    f.save(BooksYear::document(QDate(2024, 2, 5), 6, 10, "D1", "10-1-C2", "Bianchi Srl", "Fattura di vendita", {{"22", 22, 100, 22}}));
    f.save(BooksYear::journal(QDate(2024, 2, 20), 7, {{"20-1", 10, 0, "Storno IVA differita"}, {"20-1", 0, 10, "Storno"}}));
    // Each journal posts the same amount to 20-1 in Dare and in Avere, yet the paid line shows 15.
    // So only the Dare sides, 10 + 5, are counted, and the two sides do not cancel.
    f.save(BooksYear::journal(QDate(2024, 2, 25), 7, {{"20-1", 5, 0, "Storno IVA differita"}, {"20-1", 0, 5, "Storno"}}));
    // Names 20-1 as the deferred VAT account before the settlement is printed on its own, without
    // a register.
    f.vat.IvaDifferita = "20-1";
    f.vat.PrintVatSettlement(f.report, 10, 'M', 2);
    const QString text = reportText(f.report);
    // The paid amount must come directly before the deferred amount line.
    EXPECT_TRUE(text.contains(QString("IVA a esigibilità differita pagata").leftJustified(50) + "          15,00 "
                              + QString("IVA a esigibilità differita").leftJustified(50) + "          22,00"))
        << text.toStdString();
    // 22 owed less 22 deferred less 76 - 5 purchases plus 15 paid.
    EXPECT_TRUE(text.contains(QString("TOTALE IVA A CREDITO").leftJustified(50) + "         -56,00")) << text.toStdString();
}

TEST(VatRegisters, TheSummaryMergesZeroRateCodesAndHasRoomForEveryCode)
{
    VatSummary s;
    // The fourth argument set to true sends N1 and E10 to one merged "FCI" slot: 50 + 25.01 =
    // 75.01, kept as 7501 cents. Z0 has it false, so it keeps its own slot.
    s.AddToVatSummary("N1", "Non imponibile", true, false, 0, 0, 50, 0);
    s.AddToVatSummary("E10", "Esente", true, false, 0, 0, 25.005, 0);
    s.AddToVatSummary("Z0", "Zero non accorpato", false, false, 0, 0, 10, 0);
    for (int i = 1; i <= 11; ++i)
        s.AddToVatSummary(QString::number(i), "Aliquota", false, i == 2, 0, -0.125 * i, 10, i);
    // Thirteen slots: the merged one, Z0, and the eleven numbered codes in the order they were
    // added.
    ASSERT_EQ(s.slots().size(), 13);
    EXPECT_EQ(s.slots()[0].Code, "FCI");
    EXPECT_EQ(s.slots()[0].Description, "NS %");
    EXPECT_EQ(s.slots()[0].Taxable, 7501); // halves away from zero: 25.005 -> 25.01
    EXPECT_EQ(s.slots()[1].Code, "Z0");
    EXPECT_EQ(s.slots()[3].Tax, -25);       // -0.25
    EXPECT_EQ(s.slots()[3].DeferredTax, -25);
    EXPECT_EQ(s.slots()[4].Tax, -38);       // -0.375 -> -0.38
    EXPECT_EQ(s.slots()[12].Code, "11");
}

TEST(VatRegisters, TheAnnualReportSubtractsPurchases)
{
    VatFixture f;
    f.vat.PrintAnnualVatReport(f.report);
    expectGolden(f.report, "vat_annual.txt");
    // Tax: sales 77 - 4.40 + 220, receipts 22, less purchases 76.
    EXPECT_TRUE(reportText(f.report).contains(QRegularExpression("TOTALI GENERALI +EUR +[0-9.,]+ +238,60")));
}

TEST(VatRegisters, ProtocolModeListsByProtocolAndNumbersWithIt)
{
    VatFixture f;
    f.vat.ProtocolloAutomatico = true;
    // Gives 10 a lower protocol than 9. In protocol mode the register then follows the protocols,
    // not the right-aligned document numbers.
    f.ws->db.exec("UPDATE Registrazioni SET NPROT = CASE NFATT WHEN '1' THEN '00001' WHEN '9' THEN '00003' "
                  "WHEN '10' THEN '00002' WHEN 'NC1' THEN '00004' ELSE NPROT END WHERE LIBROIVA = 10");
    f.vat.PrintVatRegister(f.report, 10, 'M', 1, true, false);
    EXPECT_EQ(f.numbers(10).mid(0, 3), QStringList({"1=1/00001", "10=2/00002", "9=3/00003"}));
    // Protocol mode leaves the right-aligned sort key unwritten.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NFATTTEMP IS NOT NULL"), 0);
}
