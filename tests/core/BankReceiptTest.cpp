// The amount a bank-receipt batch asks for each due date, and the rule that
// judges that amount rather than the due date's own.

#include "core/BankReceipt.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

TEST(BankReceiptTest, ADueDateIsAskedInTheBatchsCurrencyToItsUnitHalvesUp)
{
    struct Case {
        const char *due, *batch;
        double amount;
        qint64 units;
    };
    const Case cases[] = {
        {"E", "E", 1234.56, 123456},
        {"E", "E", 100.125, 10013},   // halves up, as the bank file writes them
        {"L", "E", 1000000, 51646},   // 516,4569 euro
        {"L", "E", 1, 0},             // 0,0005 euro: nothing
        {"L", "E", 10, 1},            // 0,0052 euro: one cent
        {"E", "I", 1269.36, 2457824}, // 2.457.823,69 lire
        {"E", "I", 300, 580881},
        {"L", "I", 1500000, 1500000},
        {"Lit", "E", 1936.27, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 -> %3").arg(QLatin1String(c.due)).arg(c.amount).arg(QLatin1String(c.batch)).toStdString());
        EXPECT_EQ(core::ReceiptUnits(QLatin1String(c.due), QLatin1String(c.batch), c.amount), c.units);
    }
    EXPECT_DOUBLE_EQ(core::ReceiptAmount("L", "E", 1000000), 516.46);
    EXPECT_DOUBLE_EQ(core::ReceiptAmount("E", "I", 300), 580881);
}

TEST(BankReceiptTest, TheRuleJudgesTheAmountTheBatchCarries)
{
    core::ReceiptFacts lira;
    lira.key = QStringLiteral("4-2004");
    lira.type = QStringLiteral("A");
    lira.state = QStringLiteral("N");
    lira.currency = QStringLiteral("L");
    lira.amount = 1;
    lira.debtorName = QStringLiteral("BIANCHI MARIO");
    lira.debtorAbi = QStringLiteral("05034");
    lira.debtorCab = QStringLiteral("11701");
    // A lira is a lira in a lire batch, and nothing in a euro one.
    EXPECT_FALSE(core::ReceiptRefusal(lira, QStringLiteral("I")).refused());
    const core::BankRefusal inEuro = core::ReceiptRefusal(lira, QStringLiteral("E"));
    EXPECT_EQ(inEuro.fault, core::BankFault::NotPositive);
    EXPECT_EQ(inEuro.fileCode(), 9);
    EXPECT_EQ(inEuro.dueDateKey, "4-2004");
    EXPECT_EQ(inEuro.reason, "L'importo della scadenza deve essere maggiore di zero.");
}

} // namespace
