// A new or changed batch of the register left without posting it (the
// navigator's cancel, the window's close box) leaves every stored table as it
// was, and no due date can be put into a batch not yet stored; posted, the
// batch is stored.

#include "RegisterFixture.h"

#include "engine/MemTable.h"
#include "shell/TFListaTab.h"
#include "tests/support/DatabaseDump.h"
#include "ui/DBNavigator.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>

using namespace duedates;
using regtest::click;

namespace {

class BatchLeaveTest : public RegisterFixture {};

enum class BatchLeaveBy { Cancel, CloseBox, Post };

TEST_F(BatchLeaveTest, LeavingABatchStoresNothingAndPostingItStoresIt)
{
    Row d = due("A", 1234.56, QDate(2004, 3, 31));
    d.insert("CHIAVE", "12-2004");
    d.insert("PROGR", 12);
    store->InsertDueDate(d);
    const struct {
        BatchLeaveBy how;
        const char *name;
    } cases[] = {{BatchLeaveBy::Cancel, "cancel"}, {BatchLeaveBy::CloseBox, "close box"}, {BatchLeaveBy::Post, "post"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::DatabaseDump before = testsupport::dumpDatabase(data);
        TWScadenze &w = open();
        w.PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        w.DBNavigator2->clickButton(ui::DBNavigator::Insert);
        ASSERT_TRUE(w.QRiba->isEditing());
        driver.scripts.push_back([](QDialog &dlg) {
            auto &list = static_cast<shell::TFListaTab &>(dlg);
            ASSERT_TRUE(list.Table->locate("CODBANCA", {"B1"}));
            click(list.BitBtn1);
        });
        click(w.BContoRiba);
        // The batch being entered takes no due date.
        w.PageControl1->setCurrentIndex(0);
        w.Inseriscinelladistinta1->trigger();
        EXPECT_EQ(store->DueDate("12-2004")->value("PAGCONRIBA").toString(), "RI. BA.");
        w.PageControl1->setCurrentIndex(1);
        switch (c.how) {
        case BatchLeaveBy::Cancel:
            w.DBNavigator2->clickButton(ui::DBNavigator::Cancel);
            w.close();
            break;
        case BatchLeaveBy::CloseBox:
            w.close();
            break;
        case BatchLeaveBy::Post:
            w.DBNavigator2->clickButton(ui::DBNavigator::Post);
            w.close();
            break;
        }
        reg.reset();
        if (c.how == BatchLeaveBy::Post) {
            ASSERT_TRUE(store->Batch("2004-03-05/1"));
            EXPECT_EQ(store->Batch("2004-03-05/1")->value("CCINTERESS").toString(), "B1");
            continue;
        }
        EXPECT_EQ(testsupport::dumpDifference(before, testsupport::dumpDatabase(data)), QString());
    }
}

} // namespace
