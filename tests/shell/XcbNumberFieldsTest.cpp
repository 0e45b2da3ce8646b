// The main window's settings dialogs typed into by hand through the window
// system, with the program's own message boxes: each number field entered
// by a click in the middle of its text, a value typed over it, a refused one
// left each way and its message answered with Return, then the next value
// typed once the window has the keyboard back. Runs on an X server with a
// window manager (tests/xcb/run-with-wm.sh).

#include "NumberFieldsWindows.h"

#include "tests/support/RealInput.h"

namespace {

class XcbShellNumberFields : public ShellNumberFields {};

TEST_F(XcbShellNumberFields, TheSettingsAndTheWorkingYearTakeWhatIsTypedByHand)
{
    testsupport::RealInput hands;
    REQUIRE_REAL_INPUT(hands);
    plainDialogs = true;
    start();
    walker.useHands(hands);
    // The walk by hand takes longer than a script's usual time limit.
    testsupport::ModalScripts modal(600000);
    modal.messageBoxesAnswered = true;
    walkTheSettings(modal);
    EXPECT_EQ(modal.seen, QStringList({"frmConfigTarvello", "FGestAnno"}));
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(u'|').toStdString();
    for (const char *name : {"RxSECommentoLungo", "EAnno"})
        EXPECT_TRUE(walker.walkedNames().contains(QLatin1String(name))) << name << "\n"
                                                                       << walker.walked.join(u'\n').toStdString();
    EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
    testsupport::expectEveryFieldReadsAlike(walker);
}

} // namespace
