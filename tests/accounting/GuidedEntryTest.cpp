/*
 * Tests guided entry. A Line holds an account code, a flag and optional debit and credit amounts,
 * and either side can be read-only. Totalize fills each total line with the running sum of its
 * group. SimplifiedLines and TemplateLines produce the starting lines for a causal. BuildLines
 * turns the lines and a Header into registration rows that the registration service can save. The
 * tests run that chain: build lines, enter amounts, total, build rows, and in one case save.
 */
#include "AccountingFixture.h"

#include "accounting/GuidedEntry.h"

#include <gtest/gtest.h>

using namespace acctfixture;
namespace GE = accounting::GuidedEntry;
using accounting::rowNumber;
using accounting::rowText;

namespace {

// Debit line with its credit side locked. The amount defaults to 0.0, not empty; pass nullopt to
// leave it unset.
GE::Line dareLine(const QString &csp, const QString &flag, std::optional<double> amount = 0.0)
{
    GE::Line l;
    l.csp = csp;
    l.flag = flag;
    l.dare = amount;
    l.avereRO = true;
    return l;
}

// Credit line with its debit side locked, with the same amount default as dareLine.
GE::Line avereLine(const QString &csp, const QString &flag, std::optional<double> amount = 0.0)
{
    GE::Line l;
    l.csp = csp;
    l.flag = flag;
    l.avere = amount;
    l.dareRO = true;
    return l;
}

} // namespace

TEST(GuidedEntry, TotalLinesTakeTheRunningSumOfTheirGroup)
{
    struct Case {
        const char *name;
        QList<GE::Line> lines;
        int totalLine;
        bool inDare;
        double expected;
    } cases[] = {
        {"two debits into a credit total",
         {dareLine("A", "+", 100), dareLine("B", "+", 50), avereLine("C", "T")}, 2, false, 150},
        {"a debit total of credits",
         {avereLine("A", "+", 80), avereLine("B", "+", 20), dareLine("C", "T")}, 2, true, 100},
        {"mixed sides give the absolute difference",
         {dareLine("A", "+", 100), avereLine("B", "+", 130), avereLine("C", "t")}, 2, false, 30},
        {"a group after a total starts from zero",
         {dareLine("A", "+", 100), avereLine("B", "T"), dareLine("D", "+", 7), avereLine("E", "T")}, 3, false, 7},
        {"an empty group totals zero",
         {avereLine("B", "T"), dareLine("D", "+", 7)}, 0, false, 0},
    };
    for (Case &c : cases) {
        GE::Totalize(c.lines);
        const GE::Line &t = c.lines[c.totalLine];
        // value_or(-1) makes an unfilled side fail against every expected sum, since none is
        // negative.
        EXPECT_DOUBLE_EQ(c.inDare ? t.dare.value_or(-1) : t.avere.value_or(-1), c.expected) << c.name;
    }
    // The first group's total stays when a later group changes.
    QList<GE::Line> lines = {dareLine("A", "+", 100), avereLine("B", "T"), dareLine("D", "+", 7), avereLine("E", "T")};
    GE::Totalize(lines);
    lines[2].dare = 9.0;
    GE::Totalize(lines);
    EXPECT_DOUBLE_EQ(*lines[1].avere, 100);
    EXPECT_DOUBLE_EQ(*lines[3].avere, 9);
}

TEST(GuidedEntry, ASimplifiedRevenueIsADocumentOnItsIncomeAccount)
{
    Fixture f;
    // Two lines: the first has its credit side locked, and the second leaves its debit side open.
    QList<GE::Line> lines = GE::SimplifiedLines(8, "10-1-C1", "Rossi", "40-1", "Vendite");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].avereRO);
    EXPECT_FALSE(lines[1].dareRO);
    lines[0].dare = 1000.0;
    // 1000 entered on the first line's debit becomes 1000 on the second line's credit, so the
    // second line totals the first.
    GE::Totalize(lines);
    EXPECT_DOUBLE_EQ(*lines[1].avere, 1000);
    GE::Header h;
    h.causale = 8;
    h.libroIva = 10;
    h.nReg = 4;
    h.data = QDate(2024, 5, 20);
    h.valuta = "EUR";
    h.descrizione = "Incasso";
    auto &dm = *f.ws->dm;
    // The callback tells BuildLines which accounts are income accounts. Only the row on 40-1 gets
    // FATTURA, with TFATT 1000, RAGSOC "Vendite" and CONTO "40".
    const QList<accounting::Row> rows =
        GE::BuildLines(dm.books(), lines, h, [&dm](const QString &csp) { return dm.IsContoEconomico(csp); });
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(accounting::rowFlag(rows[0], "FATTURA"));
    EXPECT_TRUE(accounting::rowFlag(rows[1], "FATTURA"));
    EXPECT_DOUBLE_EQ(rowNumber(rows[1], "TFATT"), 1000);
    EXPECT_EQ(rowText(rows[1], "RAGSOC"), "Vendite");
    EXPECT_EQ(rowText(rows[1], "CONTO"), "40");
    // The header has no document number or date, so every row gets "sn" and the registration date.
    for (const accounting::Row &r : rows) {
        EXPECT_EQ(rowText(r, "NFATT"), "sn") << "no document number";
        EXPECT_EQ(accounting::rowDate(r, "DFATT"), QDate(2024, 5, 20)) << "no document date: the registration's";
        EXPECT_EQ(rowText(r, "DESCRIZIONE"), "Incasso");
    }
    // Save as the registration service would: the simplified document gets its one VAT row.
    accounting::Registration reg;
    reg.data = h.data;
    reg.lines = rows;
    // Saved with no previous key, the registration writes one Fatt row with CodIva "FCI".
    dm.registrations().save(reg, std::nullopt);
    EXPECT_EQ(f.ws->db.scalar("SELECT CodIva FROM Fatt").toString(), "FCI");
}

TEST(GuidedEntry, TemplateLinesComeInTheirOrderAndZeroLinesAreSkipped)
{
    Fixture f;
    // Rows 1 to 3 belong to causal 30. Row 4 belongs to 31, which has no TutteCausali row, so 31
    // yields no lines.
    f.ws->db.exec("INSERT INTO TutteCausali (Causale, Descr) VALUES (30, 'Pagamento')");
    f.ws->db.exec("INSERT INTO Causale (ID, Causale, Dare, Avere, Flag) VALUES (1, 30, '50-1', NULL, '+'),"
                  "(2, 30, '20-1', NULL, '+'), (3, 30, NULL, '10-1-C1', 'T'), (4, 31, '40-1', NULL, '+')");
    auto &dm = *f.ws->dm;
    // Lines come in ID order: 50-1 and 20-1 on debit, then 10-1-C1 as a credit total. Descriptions
    // come from the chart, so 50-1 reads "Acquisti".
    QList<GE::Line> lines = GE::TemplateLines(dm.books(), 30);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].csp, "50-1");
    EXPECT_EQ(lines[0].descr, "Acquisti");
    EXPECT_TRUE(lines[0].avereRO);
    EXPECT_EQ(lines[2].csp, "10-1-C1");
    EXPECT_TRUE(lines[2].dareRO);
    EXPECT_TRUE(GE::TemplateLines(dm.books(), 31).isEmpty()) << "no causal row, no lines";
    // Only 50-1 gets an amount, 100. 20-1 stays at zero, and the total puts 100 on the credit of
    // 10-1-C1.
    lines[0].dare = 100.0;
    GE::Totalize(lines);
    GE::Header h;
    h.causale = 30;
    h.nReg = 1;
    h.data = QDate(2024, 5, 20);
    h.nFatt = "7";
    // An empty callback marks no account as income.
    const QList<accounting::Row> rows = GE::BuildLines(dm.books(), lines, h, {});
    ASSERT_EQ(rows.size(), 2) << "the line left at zero is skipped";
    // The skipped zero line leaves no gap: the second row is numbered 2, carries credit 100 and
    // takes the header's document number "7".
    EXPECT_EQ(accounting::rowWhole(rows[1], "NRIGA"), 2);
    EXPECT_DOUBLE_EQ(rowNumber(rows[1], "AVERE"), 100);
    EXPECT_EQ(rowText(rows[1], "NFATT"), "7");
}
