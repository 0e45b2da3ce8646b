#include "shell/WindowReturn.h"

#include "ui/AskingWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace shell {

WindowReturn::WindowReturn(QWidget *mainWindow) : QObject(mainWindow), m_main(mainWindow)
{
    setObjectName(QStringLiteral("WindowReturn"));
    qApp->installEventFilter(this);
    ui::FollowWorkingWindow();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &WindowReturn::focusChanged);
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
        // A window that held the keyboard as it closed; menus and tips never
        // take it.
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && w->windowHandle() && type != Qt::Popup && type != Qt::ToolTip
            && type != Qt::SplashScreen) {
            const QWindow *focus = QGuiApplication::focusWindow();
            if (w->windowHandle() == focus) {
                giveBack(w);
            } else if (w->isModal()) {
                // A dialog answered before the window system told it that it
                // had the keyboard: should the system now hand the keyboard to
                // that closed dialog, or to no window, it goes back all the same.
                m_lateOwner = ownerOf(w);
                m_lateUntil = QDateTime::currentMSecsSinceEpoch() + 1000;
                if (!focus || !focus->isVisible())
                    focusChanged(nullptr);
            }
        }
        if (w->isWindow())
            m_cameFrom.remove(w);
    }
    return QObject::eventFilter(watched, event);
}

QWidget *WindowReturn::ownerOf(QWidget *closed)
{
    QWidget *owner = m_cameFrom.value(closed);
    if (!ui::IsWorkingWindow(owner) || owner == closed)
        owner = closed->parentWidget() ? closed->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        owner = m_main;
    return owner == closed ? nullptr : owner;
}

void WindowReturn::focusChanged(QWindow *focus)
{
    if ((focus && focus->isVisible()) || !m_lateOwner || QDateTime::currentMSecsSinceEpoch() > m_lateUntil)
        return;
    QWidget *owner = m_lateOwner;
    m_lateOwner = nullptr;
    returnLater(owner);
}

void WindowReturn::giveBack(QWidget *closed)
{
    QWidget *owner = ownerOf(closed);
    m_cameFrom.remove(closed);
    if (owner)
        returnLater(owner);
}

void WindowReturn::returnLater(QWidget *owner)
{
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
