#include "shell/WindowReturn.h"

#include "ui/AskingWindow.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace shell {

WindowReturn::WindowReturn(QWidget *mainWindow) : QObject(mainWindow), m_main(mainWindow)
{
    setObjectName(QStringLiteral("WindowReturn"));
    qApp->installEventFilter(this);
}

WindowReturn::~WindowReturn()
{
    qApp->removeEventFilter(this);
}

bool WindowReturn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (w->isWindow() && w != m_active) {
            // Coming back from a message or a progress window that has
            // gone, the window keeps where it came from first.
            if (ui::IsWorkingWindow(m_active))
                m_cameFrom.insert(w, m_active);
            m_active = w;
        }
    }
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // Only a window that held the keyboard as it closed; menus and tips
        // never take it.
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && w->windowHandle() && w->windowHandle() == QGuiApplication::focusWindow()
            && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen)
            giveBack(w);
        if (w->isWindow())
            m_cameFrom.remove(w);
    }
    return QObject::eventFilter(watched, event);
}

void WindowReturn::giveBack(QWidget *closed)
{
    QWidget *owner = m_cameFrom.take(closed);
    if (!ui::IsWorkingWindow(owner) || owner == closed)
        owner = closed->parentWidget() ? closed->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        owner = m_main;
    if (!owner || owner == closed)
        return;
    // Once the closing is over: a window that took the keyboard meanwhile
    // (through a window manager, or the next dialog) keeps it.
    const QPointer<QWidget> target(owner);
    QMetaObject::invokeMethod(
        this,
        [target] {
            const QWindow *focus = QGuiApplication::focusWindow();
            if (!target || !target->isVisible() || (focus && focus->isVisible()))
                return;
            // A message or dialog opened meanwhile, not yet told it has the
            // keyboard, keeps it: no window beneath it takes it away.
            if (const QWidget *modal = QApplication::activeModalWidget(); modal && modal != target) {
                bool over = false;
                for (const QWidget *w = target; w && !over; w = w->parentWidget())
                    over = w == modal;
                if (!over)
                    return;
            }
            target->activateWindow();
        },
        Qt::QueuedConnection);
}

} // namespace shell
