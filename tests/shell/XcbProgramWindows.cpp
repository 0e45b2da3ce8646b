/*
 * Finds another process's windows through the properties an EWMH window manager keeps, and acts on
 * them as a person would: close and activate requests go to the window manager as client messages
 * on the root, and keys are faked with XTest. Screen holds one display connection, kept only when
 * the server has XTest, so each method first checks it and returns 0, false or nothing without
 * one. The helpers read one property each, copy it out and free Xlib's buffer.
 */
#include "XcbProgramWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <vector>

namespace xprog {

namespace {

// The windows the window manager manages, read from the root's _NET_CLIENT_LIST; empty when no
// window manager sets it. Xlib hands format-32 data back as an array of long, one Window per
// element.
std::vector<Window> clientList(Display *d)
{
    std::vector<Window> out;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_CLIENT_LIST", False), 0, 4096, False,
                           XA_WINDOW, &type, &format, &count, &after, &data)
            == Success
        && data) {
        const Window *w = reinterpret_cast<const Window *>(data);
        out.assign(w, w + count);
    }
    if (data)
        XFree(data);
    return out;
}

// 0 when the window has no _NET_WM_PID or it is not a single value.
long pidOf(Display *d, Window w)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data)
            == Success
        && data && count == 1)
        pid = long(*reinterpret_cast<const unsigned long *>(data));
    if (data)
        XFree(data);
    return pid;
}

// The title as UTF-8 bytes from _NET_WM_NAME, at most 1024 units of 32 bits; empty for a window
// that does not set it.
std::string titleOf(Display *d, Window w)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::string title;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after, &data)
            == Success
        && data)
        title.assign(reinterpret_cast<const char *>(data), count);
    if (data)
        XFree(data);
    return title;
}

// Sent to the root with the substructure masks, where the window manager listens for such
// requests; XSync makes the request reach the server before the caller starts waiting.
void clientMessage(Display *d, Window w, const char *message, long a, long b)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(d, message, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = a;
    event.xclient.data.l[1] = b;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(d, False);
}

} // namespace

// XOpenDisplay(nullptr) takes the display from DISPLAY.
Screen::Screen() : m_display(XOpenDisplay(nullptr))
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (m_display && !XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
}

Screen::~Screen()
{
    if (m_display)
        XCloseDisplay(m_display);
}

unsigned long Screen::window(long pid, const std::string &title)
{
    if (!m_display)
        return 0;
    for (Window w : clientList(m_display))
        if (pidOf(m_display, w) == pid && titleOf(m_display, w) == title)
            return w;
    return 0;
}

// Only a viewable window counts, so one still in the client list but unmapped does not.
bool Screen::anyWindow(long pid)
{
    if (!m_display)
        return false;
    for (Window w : clientList(m_display)) {
        XWindowAttributes a{};
        if (pidOf(m_display, w) == pid && XGetWindowAttributes(m_display, w, &a) && a.map_state == IsViewable)
            return true;
    }
    return false;
}

// Menus and popups are override-redirect, so the window manager leaves them out of its client
// list; the root's own children are walked instead, and each must carry the process's _NET_WM_PID.
int Screen::menusShown(long pid)
{
    if (!m_display)
        return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int shown = 0;
    if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(m_display, children[i], &a) && a.override_redirect && a.map_state == IsViewable
                && pidOf(m_display, children[i]) == pid)
                ++shown;
        }
    }
    if (children)
        XFree(children);
    return shown;
}

void Screen::closeBox(unsigned long window)
{
    if (m_display)
        clientMessage(m_display, Window(window), "_NET_CLOSE_WINDOW", CurrentTime, 2);
}

void Screen::activate(unsigned long window)
{
    if (m_display)
        clientMessage(m_display, Window(window), "_NET_ACTIVE_WINDOW", 2, CurrentTime);
}

unsigned long Screen::focused()
{
    if (!m_display)
        return 0;
    Window w = 0;
    int revert = 0;
    // May return None or PointerRoot instead of a window.
    XGetInputFocus(m_display, &w, &revert);
    return w;
}

void Screen::key(const std::string &name, bool alt)
{
    if (!m_display)
        return;
    const KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(name.c_str()));
    const KeyCode altCode = XKeysymToKeycode(m_display, XK_Alt_L);
    if (alt)
        XTestFakeKeyEvent(m_display, altCode, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    if (alt)
        XTestFakeKeyEvent(m_display, altCode, False, CurrentTime);
    // The faked presses reach the server before the call returns.
    XSync(m_display, False);
}

} // namespace xprog
