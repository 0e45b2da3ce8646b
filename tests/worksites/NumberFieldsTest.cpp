// Every number and date field of the work-site window, on every tab, walked
// with one table of typed texts; the window is opened from the main window's
// menu, then opened again and left each way with a refused text in a field.

#include "NumberFieldsWindows.h"

namespace {

TEST_F(WorkSiteNumberFields, TheWorkSiteWindowReadsEveryTypedNumberAndDateAlike)
{
    startWithReportTypes();
    walker.readMessagesFrom(answers);
    EXPECT_TRUE(walkTheWorkSiteWindow());
    for (const auto exit : testsupport::FieldWalker::exits) {
        bool left = false;
        drivers.push_back([&](QDialog &d) {
            left = true;
            walker.leave(d, exit);
        });
        trigger("GestioneCANTIERI1");
        EXPECT_TRUE(left);
    }
    EXPECT_FALSE(walker.walked.isEmpty());
    testsupport::expectEveryFieldReadsAlike(walker);
}

} // namespace
