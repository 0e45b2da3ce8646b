#pragma once

// Another program's windows, reached through the X server as a person's
// hands reach them: found by the process and the title, brought to the
// front, closed by asking the window manager (as its close box does), and
// keys pressed (XTest). Kept apart from Qt's headers: the X headers' names
// clash with them.

#include <string>

typedef struct _XDisplay Display;

namespace xprog {

class Screen {
public:
    Screen();
    ~Screen();
    Screen(const Screen &) = delete;
    Screen &operator=(const Screen &) = delete;

    bool available() const { return m_display != nullptr; }
    // The managed window of the process whose title is `title`; 0: none.
    unsigned long window(long pid, const std::string &title);
    // Whether the process has a managed window mapped on the screen.
    bool anyWindow(long pid);
    // The menus the process shows (its mapped override-redirect windows).
    int menusShown(long pid);
    // Asks the window manager to close the window (_NET_CLOSE_WINDOW).
    void closeBox(unsigned long window);
    // Asks the window manager to make the window the active one.
    void activate(unsigned long window);
    // The window holding the keyboard focus (0: none).
    unsigned long focused();
    // A key by its X name ("s", "Down", "Return"), with Alt held when asked.
    void key(const std::string &name, bool alt = false);

private:
    Display *m_display = nullptr;
};

} // namespace xprog
