#pragma once

// The work-site window opened for the field walker from the main window's
// menu on the sample work site, and walked on every tab. Shared by the walk
// of the program's own calls and the walk by hand through the window system.

#include "WorkSitesFixture.h"

#include "tests/support/FieldWalker.h"
#include "worksites/TWNewCantieri.h"

#include <QPushButton>

class WorkSiteNumberFields : public WorkSitesFixture {
protected:
    WorkSiteNumberFields() { sampleWorkSite = true; }

    // Opens the window with "Gestione cantieri", walks it and leaves it with
    // "Uscita"; true when it was opened. Later openings run through `drivers`.
    bool walkTheWorkSiteWindow()
    {
        auto *command = new worksites::WorkSiteCommand(*window, *commands);
        command->runModal = [this](QDialog &d) { return runDialog(d); };
        bool seen = false;
        drivers.push_back([&](QDialog &d) {
            seen = true;
            walker.walk(d);
            static_cast<worksites::TWNewCantieri &>(d).BUscita->click();
        });
        trigger("GestioneCANTIERI1");
        return seen;
    }

    testsupport::FieldWalker walker;
};
