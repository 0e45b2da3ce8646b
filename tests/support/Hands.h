#pragma once

// What acts on the windows in a test as a person's hands do: a click at a
// point of a widget, keys, text typed into whatever holds the keyboard, and
// the answer to the message boxes that come up. The field walker takes one
// (RealInput: through the window system) in place of its own calls.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <Qt>

class QWidget;

namespace testsupport {

class Hands {
public:
    virtual ~Hands() = default;

    // A click of the left button at a point of the widget (`clicks` 2: a
    // double click). False when it did not reach the program in time.
    virtual bool click(QWidget *widget, QPoint at, int clicks = 1) = 0;
    // A key pressed and released with its modifiers held (Qt::Key_Backtab is
    // Shift+Tab; a letter with Alt is a mnemonic).
    virtual bool key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) = 0;
    // The characters of the text, each pressed and released (with Shift
    // where the keyboard needs it).
    virtual bool type(const QString &text) = 0;
    // The texts of the message boxes answered since the last call.
    virtual QStringList takeMessages() = 0;
    // Whether a message box is open or being answered.
    virtual bool answering() const = 0;
    // Whether the window holds the keyboard: the program has it as its
    // active window, and the window manager has given it the keyboard.
    virtual bool holdsKeyboard(QWidget *window) = 0;
    // Waits until the window holds the keyboard.
    virtual bool waitActive(QWidget *window, int timeoutMs = 10000) = 0;
};

} // namespace testsupport
