/*
 * Opens its own X display connection, sends the widget's top-level window a _NET_CLOSE_WINDOW
 * client message through the root window, flushes it and closes the connection; it returns false
 * only when no display opens.
 */
#include "XcbCloseBox.h"

#include <QWidget>

#include <X11/Xlib.h>

bool CloseThroughWindowManager(QWidget *window)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window->window()->winId());
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // asked by the person (a pager, a close box)
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}
