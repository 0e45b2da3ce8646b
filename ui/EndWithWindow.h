#pragma once

class QWidget;

namespace ui {

// A program ends when its main window has closed, whatever other windows
// are left behind (hidden, on no screen, or a module's that the window
// system still holds): its close accepted, by its own exit command or by
// its close box, the application's event loop is told to quit once the
// close is over. A close the window refused (a question answered "No")
// leaves the program running.
void EndWithWindow(QWidget &mainWindow);

} // namespace ui
