// Every number and date field of the cash book, walked with one table of
// typed texts: the movement's detail ("Importo", its dates), its instalments
// and the movements grid, opened as a person opens them and run modally as
// the program runs them; the detail and the instalments are then opened
// again and left each way with a refused text in a field.

#include "NumberFieldsWindows.h"

using namespace cashbook;
using namespace cashtest;

namespace {

TEST(CashNumberFields, TheMovementAndItsInstalmentsReadEveryTypedNumberAndDateAlike)
{
    CashWindow t;
    testsupport::ModalScripts modal;
    t.walkTheMovementAndItsInstalments(modal);
    for (const auto exit : testsupport::FieldWalker::exits) {
        modal.scripts.push_back([&t, exit](QDialog &dialog) { t.walker.leave(dialog, exit); });
        t.w->RxDBGrid1DblClick();
        modal.scripts.push_back([](QDialog &dialog) {
            auto &detail = static_cast<TFDettMov &>(dialog);
            detail.BitBtn3->click();
            detail.BitBtn2->click();
        });
        modal.scripts.push_back([&t, exit](QDialog &dialog) { t.walker.leave(dialog, exit); });
        t.w->RxDBGrid1DblClick();
    }
    EXPECT_EQ(modal.seen, QStringList({"FDettMov", "FScad", "FDettMov", "FDettMov", "FScad", "FDettMov", "FDettMov",
                                       "FScad", "FDettMov", "FDettMov", "FScad"}));
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    t.walker.walk(*t.w);
    EXPECT_TRUE(t.walker.walkedNames().contains("RxDBCalcEdit1")) << t.walker.walked.join(u'\n').toStdString();
    t.expectNoFailures();
}

} // namespace
