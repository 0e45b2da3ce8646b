#include "ui/WindowReturn.h"

#include "ui/AskingWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace ui {

WindowReturn *WindowReturn::install(QWidget *mainWindow)
{
    if (auto *installed = mainWindow->findChild<WindowReturn *>(QString(), Qt::FindDirectChildrenOnly))
        return installed;
    return new WindowReturn(mainWindow);
}

WindowReturn::WindowReturn(QWidget *mainWindow) : QObject(mainWindow), m_main(mainWindow)
{
    setObjectName(QStringLiteral("WindowReturn"));
    qApp->installEventFilter(this);
    FollowWorkingWindow();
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
            if (IsWorkingWindow(m_active))
                m_cameFrom.insert(w, m_active);
            m_active = w;
        }
    }
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (IsWorkingWindow(w) || (w->isWindow() && w->isModal()))
            ++m_shown;
    }
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // A window that held the keyboard as it closed; menus and tips never
        // take it.
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && w->windowHandle() && type != Qt::Popup && type != Qt::ToolTip
            && type != Qt::SplashScreen) {
            const QWindow *focus = QGuiApplication::focusWindow();
            const bool held = w->windowHandle() == focus;
            if (held || w->isModal()) {
                // Should the window system, once the window has gone, hand the
                // keyboard to another program or to no window (a dialog
                // answered before the system told it it had the keyboard),
                // it goes back all the same, once.
                m_lateOwner = ownerOf(w);
                m_lateUntil = QDateTime::currentMSecsSinceEpoch() + ReturnTime;
            }
            if (held)
                giveBack(w);
            else if (w->isModal() && (!focus || !focus->isVisible()))
                focusChanged(nullptr);
        }
        if (w->isWindow())
            m_cameFrom.remove(w);
    }
    return QObject::eventFilter(watched, event);
}

QWidget *WindowReturn::ownerOf(QWidget *closed)
{
    QWidget *owner = m_cameFrom.value(closed);
    if (!IsWorkingWindow(owner) || owner == closed)
        owner = closed->parentWidget() ? closed->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        owner = m_main;
    return owner == closed ? nullptr : owner;
}

void WindowReturn::focusChanged(QWindow *focus)
{
    if (focus && focus->isVisible()) {
        // A window of the program has the keyboard: what comes later is the
        // person's own doing.
        m_lateOwner = nullptr;
        return;
    }
    if (!m_lateOwner || QDateTime::currentMSecsSinceEpoch() > m_lateUntil)
        return;
    returnLater(m_lateOwner);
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
        [this, target, shown = m_shown] {
            const QWindow *focus = QGuiApplication::focusWindow();
            if (!target || !target->isVisible() || (focus && focus->isVisible()))
                return;
            // A window shown meanwhile (a preview opened once its options
            // were confirmed) is about to get the keyboard.
            if (m_shown != shown)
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

} // namespace ui
