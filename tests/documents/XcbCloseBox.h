#pragma once

class QWidget;

// Asks the window manager to close a top-level window, as its close box
// does (_NET_CLOSE_WINDOW to the root window); false without an X server.
bool CloseThroughWindowManager(QWidget *window);
