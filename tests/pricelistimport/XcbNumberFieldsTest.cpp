// The price-list import window typed into by hand through the window
// system, with the program's own message boxes: each number field and cell
// entered by a click, a value typed over it, a refused one left each way and
// its message answered with Return, then the next value typed once the
// window has the keyboard back. Runs on an X server with a window manager
// (tests/xcb/run-with-wm.sh).

#include "NumberFieldsWindows.h"

#include "shell/MessageDialog.h"
#include "tests/support/RealInput.h"

namespace {

class XcbImportNumberFields : public ImportNumberFields {
protected:
    XcbImportNumberFields() { asks = &dialogs; }
    shell::PlainDialogs dialogs;
    testsupport::RealInput hands;
};

TEST_F(XcbImportNumberFields, TheImportWindowTakesWhatIsTypedByHand)
{
    REQUIRE_REAL_INPUT(hands);
    walker.useHands(hands);
    walkTheImportWindow();
    EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
    testsupport::expectEveryFieldReadsAlike(walker);
}

} // namespace
