#pragma once

// The due-date register and its entry forms opened for the field walker:
// the register with the amounts of its filter shown, the entry form of a due
// date and the entry form of a payment, each opened with the register's own
// buttons and walked. Shared by the walk of the program's own calls and the
// walk by hand through the window system.

#include "RegisterFixture.h"

#include "duedates/DueDateWidgets.h"
#include "duedates/TWInsePagRisc.h"
#include "duedates/TWInseScad.h"
#include "tests/support/FieldWalker.h"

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

    // Walks the register, a new due date's form and a payment's form of the
    // due date it lists; the register is left on its payments' page.
    duedates::TWScadenze &walkTheRegisterAndItsForms()
    {
        duedates::Row r = due("P", 1000, QDate(2004, 4, 30), "F0001", "N");
        const QString key = store->InsertDueDate(r);
        duedates::TWScadenze &w = open();
        // The amounts of the filter, with "Tutti gli importi" unticked.
        regtest::tick(w.CBTuttiPrezzi);
        EXPECT_TRUE(w.DaEuro->isEnabled());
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
        return w;
    }

    testsupport::FieldWalker walker;
};
