#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace shell {

// Gives the keyboard back to the window beneath when a window of the program
// that held it closes. Nothing else does so where no window manager is at
// work: the keys, Ctrl+S among them, then reach no window at all, although
// the main window still shows its focus where the person left it. A window
// goes back to its owner, or to the main window when it has none.
class WindowReturn : public QObject {
    Q_OBJECT
public:
    explicit WindowReturn(QWidget *mainWindow);
    ~WindowReturn() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void giveBack(QWidget *closed);

    QPointer<QWidget> m_main;
};

} // namespace shell
