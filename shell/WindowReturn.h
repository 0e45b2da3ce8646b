#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace shell {

// Gives the keyboard back to the window beneath when a window of the program
// that held it closes. Nothing else does so where no window manager is at
// work: the keys, Ctrl+S among them, then reach no window at all, although
// the main window still shows its focus where the person left it. A window
// goes back to the window the person worked in when it took the keyboard
// (the register a message was asked from, a list under a progress window),
// else to its owner, else to the main window.
class WindowReturn : public QObject {
    Q_OBJECT
public:
    explicit WindowReturn(QWidget *mainWindow);
    ~WindowReturn() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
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
    // A window closed before the window system told it it had the keyboard:
    // where the keyboard goes back should the system then hand it to that
    // closed window, or to none, and until when (ms since the epoch).
    QPointer<QWidget> m_lateOwner;
    qint64 m_lateUntil = 0;
};

} // namespace shell
