// Every number and date field of the work-site window, on every tab, walked
// with one table of typed texts; the window is opened from the main window's
// menu, then opened again and left each way with a refused text in a field.

#include "WorkSitesFixture.h"

#include "tests/support/FieldWalker.h"
#include "worksites/TWNewCantieri.h"

#include <QPushButton>

namespace {

class WorkSiteNumberFields : public WorkSitesFixture {
protected:
    WorkSiteNumberFields() { sampleWorkSite = true; }
};

TEST_F(WorkSiteNumberFields, TheWorkSiteWindowReadsEveryTypedNumberAndDateAlike)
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
