#pragma once

#include <QPointer>

class QWidget;

namespace ui {

// Whether a window is one a person works in: a visible top-level window that
// is not a menu, a tip, a splash, nor a window kept on top of the others
// (progress windows, the assistant and its balloons).
bool IsWorkingWindow(const QWidget *window);

// The window a message asked now belongs to: the window the person works in
// (the application's active window, or the owner of a progress window that
// took the keyboard; while a modal dialog is open, that dialog or a window
// over it). While no window has the keyboard (a message just closed and the
// next one of the same command is asked, or a dialog just closed), the window
// the person was last in, or the nearest window under it still open; else
// the given window.
// A message parented to it stays over it, and the keyboard goes back to it
// when the message closes, so the main window never comes to the front in
// place of the window that asked.
QWidget *AskingWindow(QWidget *fallback);

// Starts noting which window the person is in, for AskingWindow. The message
// routines call it once the application object exists; more calls do nothing.
void FollowWorkingWindow();

// The window a message is asked over, with the widget that has the keyboard
// in it, noted before the message shows; once it has closed, giveBack()
// hands the keyboard back to them: the window is activated again and the
// focus goes back to that widget, should it have lost it. Nothing is done
// when the window has closed meanwhile (the window under it gets the
// keyboard then, see WindowReturn) or another dialog has opened over it.
class KeyboardHolder {
public:
    explicit KeyboardHolder(QWidget *window);
    void giveBack() const;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};

} // namespace ui
