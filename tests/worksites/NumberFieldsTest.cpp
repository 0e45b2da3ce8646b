// Every number field of the work-site window, on every tab, walked with one
// table of typed texts; the window is opened from the main window's menu.

#include "WorkSitesFixture.h"

#include "tests/support/FieldWalker.h"
#include "worksites/TWNewCantieri.h"

#include <QPushButton>

namespace {

class WorkSiteNumberFields : public WorkSitesFixture {
protected:
    WorkSiteNumberFields() { sampleWorkSite = true; }
};

TEST_F(WorkSiteNumberFields, TheWorkSiteWindowReadsEveryTypedNumberAlike)
{
    startWithReportTypes();
    auto *command = new worksites::WorkSiteCommand(*window, *commands);
    command->runModal = [this](QDialog &d) { return runDialog(d); };
    testsupport::FieldWalker walker;
    walker.readMessagesFrom(answers);
    bool seen = false;
    drivers.push_back([&](QDialog &d) {
        seen = true;
        walker.walk(d);
        static_cast<worksites::TWNewCantieri &>(d).BUscita->click();
    });
    trigger("GestioneCANTIERI1");
    EXPECT_TRUE(seen);
    EXPECT_FALSE(walker.walked.isEmpty());
    testsupport::expectEveryFieldReadsAlike(walker);
}

} // namespace
