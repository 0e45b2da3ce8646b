// The work-site window typed into by hand through the window system, with
// the program's own message boxes: each number and date field entered by a
// click inside its text, a value typed whole, a refused one left each way
// and its message answered with Return, then the next value typed once the
// window has the keyboard back. Runs on an X server with a window manager
// (tests/xcb/run-with-wm.sh).

#include "NumberFieldsWindows.h"

#include "tests/documents/XcbWindows.h"
#include "tests/support/RealInput.h"

namespace {

class XcbWorkSiteNumberFields : public WorkSiteNumberFields {
protected:
    void SetUp() override
    {
        REQUIRE_REAL_INPUT(hands);
        interaction = &boxes;
        WorkSiteNumberFields::SetUp();
        walker.useHands(hands);
    }
    ProgramBoxes boxes{answers};
    testsupport::RealInput hands;
};

TEST_F(XcbWorkSiteNumberFields, TheWorkSiteWindowTakesWhatIsTypedByHand)
{
    startWithReportTypes();
    EXPECT_TRUE(walkTheWorkSiteWindow());
    EXPECT_FALSE(walker.walked.isEmpty());
    EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
    testsupport::expectEveryFieldReadsAlike(walker);
}

} // namespace
