#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace ui {

// Gives the keyboard back to the window beneath when a window of the program
// that held it closes. Nothing else does so where no window manager is at
// work: the keys, Ctrl+S among them, then reach no window at all, although
// the main window still shows its focus where the person left it. Where one
// is at work, it may hand the keyboard to another program's window just
// after ours closed: the keyboard is taken back then too. A window goes back
// to the window the person worked in when it took the keyboard (the register
// a message was asked from, a list under a progress window), else to its
// owner, else to the main window.
// Every program installs it once, on its main window; the message routines
// rely on it.
class WindowReturn : public QObject {
    Q_OBJECT
public:
    // Installs it for the program's main window (once: a second call for
    // the same window does nothing).
    static WindowReturn *install(QWidget *mainWindow);
    ~WindowReturn() override;

    // How long after a window closed the keyboard taken by another program
    // is taken back (ms).
    static constexpr int ReturnTime = 1000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowReturn(QWidget *mainWindow);
    void giveBack(QWidget *closed);
    // The window a closed window hands the keyboard back to.
    QWidget *ownerOf(QWidget *closed);
    // Gives the keyboard to the window once the closing is over, unless a
    // shown window, or a message opened meanwhile, holds it.
    void returnLater(QWidget *owner);
    void focusChanged(QWindow *focus);

    QPointer<QWidget> m_main;
    QPointer<QWidget> m_active;                          // the window that holds the keyboard
    QHash<const QWidget *, QPointer<QWidget>> m_cameFrom; // window -> working window it took the keyboard from
    // A window just closed: where the keyboard goes back should the system
    // then hand it to that closed window, or to none (another program), and
    // until when (ms since the epoch).
    QPointer<QWidget> m_lateOwner;
    qint64 m_lateUntil = 0;
    // Counts the windows shown: one shown after a window closed takes the
    // keyboard itself, and nothing is given back over it.
    quint64 m_shown = 0;
};

} // namespace ui
