// Every number and date field of the due-date register, walked with one
// table of typed texts: the register, the entry form of a due date and the
// entry form of a payment, each opened with the register's own buttons, then
// each form opened again and left with a refused text in a field.

#include "NumberFieldsWindows.h"

#include <QTabWidget>

namespace {

TEST_F(DueDateNumberFields, TheRegisterAndItsEntryFormsReadEveryTypedNumberAndDateAlike)
{
    duedates::TWScadenze &w = walkTheRegisterAndItsForms();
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
