// The payment entry form's date typed with the keyboard, from the register's
// own button: taken as typed from the first key, or refused naming the field
// with nothing registered.

#include "RegisterFixture.h"

#include "duedates/TWInsePagRisc.h"

#include <QDateEdit>

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

namespace {

class PaymentDateTest : public RegisterFixture {
protected:
    // A payment of a new due date of 28/11/2025 (invoice `invoice`), worked
    // by `script` in its form.
    void pay(const char *invoice, const std::function<void(duedates::TWInsePagRisc &)> &script)
    {
        key = store->InsertDueDate(due("P", 1000, QDate(2025, 11, 28), invoice, "N"));
        duedates::TWScadenze &w = open();
        clickRow(key);
        w.PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        driver.seen.clear();
        ui.clear();
        driver.scripts.push_back([script](QDialog &d) { script(static_cast<duedates::TWInsePagRisc &>(d)); });
        regtest::click(w.BInserisci);
        EXPECT_EQ(driver.seen, QStringList{"TWInsePagRisc"});
    }
    // The keys typed where the form puts the keyboard when it opens.
    static void typeAtOnce(duedates::TWInsePagRisc &f, const QString &keys)
    {
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.EditData));
        QTest::keyClicks(QApplication::focusWidget(), keys);
    }
    QString key;
};

TEST_F(PaymentDateTest, TheDateTypedAtOnceIsTheDateRegistered)
{
    const struct {
        const char *invoice;
        const char *typed;
        QDate registered;
    } cases[] = {
        {"F0001", "15/12/2026", QDate(2026, 12, 15)},
        {"F0002", "15122026", QDate(2026, 12, 15)},
        {"F0003", "31/12/2026", QDate(2026, 12, 31)}, // over a November: not cut to the 30th
    };
    for (const auto &c : cases) {
        pay(c.invoice, [&](duedates::TWInsePagRisc &f) {
            typeAtOnce(f, QString::fromLatin1(c.typed));
            regtest::click(f.BRegistra);
        });
        const QList<duedates::Row> payments = store->Payments(key);
        ASSERT_EQ(payments.size(), 1) << c.typed;
        EXPECT_EQ(payments[0].value("DATAPAGRIS").toDate(), c.registered) << c.typed;
        EXPECT_TRUE(ui.texts().isEmpty()) << c.typed << ": " << ui.texts().join('|').toStdString();
    }
}

// Return on a date that is no date: one refusal naming the field, the form
// stays open with the date it had, and nothing is registered; the date
// mended, Return registers it.
TEST_F(PaymentDateTest, ADateThatIsNoDateIsRefusedAndNothingIsRegistered)
{
    QStringList refusals;
    bool stayed = false;
    QString shown;
    pay("F0001", [&](duedates::TWInsePagRisc &f) {
        typeAtOnce(f, QStringLiteral("31/02/2026"));
        QTest::keyClick(f.EditData, Qt::Key_Return);
        refusals = ui.texts();
        stayed = f.isVisible() && f.result() != QDialog::Accepted;
        shown = f.EditData->text();
        QTest::keyClicks(f.EditData, QStringLiteral("01/03/2026"));
        QTest::keyClick(f.EditData, Qt::Key_Return);
    });
    EXPECT_EQ(refusals, QStringList{"«Data operazione»: «31/02/2026» non è una data valida."});
    EXPECT_TRUE(stayed);
    EXPECT_EQ(shown.toStdString(), "28/11/2025");
    const QList<duedates::Row> payments = store->Payments(key);
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments[0].value("DATAPAGRIS").toDate(), QDate(2026, 3, 1));
}

} // namespace
