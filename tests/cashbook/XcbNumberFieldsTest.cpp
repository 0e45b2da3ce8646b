// The cash book's movement and its instalments typed into by hand through
// the window system, with the program's own message boxes: each number and
// date field entered by a click inside its text, a value typed whole, a
// refused one left each way and its message answered with Return, then the
// next value typed once the window has the keyboard back. Runs on an X
// server with a window manager (tests/xcb/run-with-wm.sh).

#include "NumberFieldsWindows.h"

#include "shell/MessageDialog.h"
#include "tests/support/RealInput.h"

namespace {

TEST(XcbCashNumberFields, TheMovementAndItsInstalmentsTakeWhatIsTypedByHand)
{
    testsupport::RealInput hands;
    REQUIRE_REAL_INPUT(hands);
    shell::PlainDialogs dialogs;
    cashtest::CashWindow t;
    t.asks = &dialogs;
    t.walker.useHands(hands);
    // The walk by hand takes longer than a script's usual time limit.
    testsupport::ModalScripts modal(600000);
    modal.messageBoxesAnswered = true;
    t.walkTheMovementAndItsInstalments(modal);
    EXPECT_EQ(modal.seen, QStringList({"FDettMov", "FScad"}));
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    // The movements grid of the window itself.
    t.walker.walk(*t.w);
    for (const char *name : {"RxDBCalcEdit1", "DBGrid1.IMPORTO", "DBGrid1.IMPPAG"})
        EXPECT_TRUE(t.walker.walkedNames().contains(QLatin1String(name))) << name << "\n"
                                                                         << t.walker.walked.join(u'\n').toStdString();
    EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
    t.expectNoFailures();
}

} // namespace
