#pragma once

#include "duedates/TWScadenze.h"

namespace shell {
class TFTarvello;
}

namespace duedates {

// Wires the main window's "Gestione SCADENZE" command to the due-date
// register: one register at a time, beside the main window, closed before
// the main window's data modules go. `adjust` may change the services the
// register gets (tests script the dialogs through it).
void InstallDueDateCommand(shell::TFTarvello &window,
                           std::function<void(DueDateServices &)> adjust = {});

// The register of the main window: shown (made first when there is none).
// None while the data folder is not open.
TWScadenze *OpenDueDateRegister(shell::TFTarvello &window);
// The register now open, if any.
TWScadenze *DueDateRegister(shell::TFTarvello &window);

} // namespace duedates
