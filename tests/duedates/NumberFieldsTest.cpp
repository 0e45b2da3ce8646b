// Every number and date field of the due-date register, walked with one
// table of typed texts: the register, the entry form of a due date and the
// entry form of a payment, each opened with the register's own buttons, then
// each form opened again and left with a refused text in a field.

#include "RegisterFixture.h"

#include "duedates/DueDateWidgets.h"
#include "duedates/TWInsePagRisc.h"
#include "duedates/TWInseScad.h"
#include "tests/support/FieldWalker.h"

#include <QTabWidget>

namespace {

class DueDateNumberFields : public RegisterFixture {
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        walker.readMessagesFrom(ui);
        // The amount fields: money, with what they hold apart from the text.
        for (const char *name : {"EditIMPORTO", "DaEuro", "AEuro"}) {
            walker.plainNumberEdits << QLatin1String(name);
            walker.limits[QLatin1String(name)].decimals = 2;
        }
        walker.valueOf = [](QWidget *w) -> std::optional<double> {
            if (auto *amount = qobject_cast<duedates::AmountEdit *>(w))
                return amount->value();
            return std::nullopt;
        };
        // A refused text, and leaving a form, registers nothing.
        walker.storedState = [this] {
            return db.scalar("SELECT COUNT(*) || '|' || IFNULL(GROUP_CONCAT(CHIAVE || '=' || IFNULL(DATA, ''), ';'), '') "
                             "FROM SCADENZE")
                .toString();
        };
    }
    testsupport::FieldWalker walker;
};

TEST_F(DueDateNumberFields, TheRegisterAndItsEntryFormsReadEveryTypedNumberAndDateAlike)
{
    duedates::Row r = due("P", 1000, QDate(2004, 4, 30), "F0001", "N");
    const QString key = store->InsertDueDate(r);
    duedates::TWScadenze &w = open();
    // The amounts of the filter, with "Tutti gli importi" unticked.
    regtest::tick(w.CBTuttiPrezzi);
    ASSERT_TRUE(w.DaEuro->isEnabled());
    walker.walk(w);
    // A new due date.
    driver.scripts.push_back([&](QDialog &d) {
        auto &f = static_cast<duedates::TWInseScad &>(d);
        walker.walk(d);
        regtest::click(f.BEsci);
    });
    regtest::click(w.BInserisci);
    // A payment of the due date.
    clickRow(key);
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    driver.scripts.push_back([&](QDialog &d) {
        auto &f = static_cast<duedates::TWInsePagRisc &>(d);
        walker.walk(d);
        regtest::click(f.BEsci);
    });
    regtest::click(w.BInserisci);
    // Each form left with Escape, "Annulla" and the close box.
    for (const int page : {0, 1}) {
        w.PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        for (const auto exit : testsupport::FieldWalker::exits) {
            driver.scripts.push_back([&](QDialog &d) { walker.leave(d, exit); });
            regtest::click(w.BInserisci);
        }
    }
    EXPECT_EQ(driver.seen, (QStringList{"TWInseScad", "TWInsePagRisc", "TWInseScad", "TWInseScad", "TWInseScad",
                                        "TWInsePagRisc", "TWInsePagRisc", "TWInsePagRisc"}));
    EXPECT_EQ(walker.walkedNames().count(QStringLiteral("EditIMPORTO")), 2) << walker.walked.join(u'\n').toStdString();
    EXPECT_EQ(walker.walkedNames().count(QStringLiteral("EditData")), 2) << walker.walked.join(u'\n').toStdString();
    for (const char *name : {"DaEuro", "AEuro"})
        EXPECT_TRUE(walker.walkedNames().contains(QLatin1String(name))) << name;
    testsupport::expectEveryFieldReadsAlike(walker);
}

} // namespace
