#include "ui/AskingWindow.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

// Notes the window that last took the keyboard, with the windows under it
// (its owner, the owner's owner...), so that a message asked once it has
// closed, and before the window system hands the keyboard to another one,
// still finds the window the person was in.
class LastWorkingWindow : public QObject {
public:
    explicit LastWorkingWindow(QApplication *app) : QObject(app)
    {
        setObjectName(QStringLiteral("LastWorkingWindow"));
        app->installEventFilter(this);
        note(QApplication::activeWindow());
    }

    // The first of the noted windows still worked in.
    QWidget *window() const
    {
        for (const QPointer<QWidget> &w : m_chain)
            if (IsWorkingWindow(w))
                return w;
        return nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow())
                note(w);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void note(QWidget *activated)
    {
        if (!activated)
            return;
        const Qt::WindowType type = activated->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip)
            return;
        m_chain.clear();
        for (QWidget *w = activated; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
            m_chain << w;
    }

    QList<QPointer<QWidget>> m_chain;
};

QPointer<LastWorkingWindow> &follower()
{
    static QPointer<LastWorkingWindow> instance;
    return instance;
}

// The working window from a window up through its owners; null when there is
// none, or when a modal dialog is open that it is not, nor is over.
QWidget *workingFrom(QWidget *start, const QWidget *modal)
{
    for (QWidget *w = start; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (!IsWorkingWindow(w))
            continue;
        if (!modal || w == modal)
            return w;
        for (const QWidget *up = w; up; up = up->parentWidget())
            if (up == modal)
                return w;
        return nullptr;
    }
    return nullptr;
}

} // namespace

bool IsWorkingWindow(const QWidget *window)
{
    if (!window || !window->isWindow() || !window->isVisible())
        return false;
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        break;
    }
    return !(window->windowFlags() & Qt::WindowStaysOnTopHint);
}

void FollowWorkingWindow()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (app && !follower())
        follower() = new LastWorkingWindow(app);
}

QWidget *AskingWindow(QWidget *fallback)
{
    FollowWorkingWindow();
    // While a modal dialog is open the person works in it, or in a window
    // opened over it: never in a window beneath it.
    QWidget *modal = QApplication::activeModalWidget();
    if (!IsWorkingWindow(modal))
        modal = nullptr;
    if (QWidget *w = workingFrom(QApplication::activeWindow(), modal))
        return w;
    if (QWidget *w = follower() ? workingFrom(follower()->window(), modal) : nullptr)
        return w;
    return modal ? modal : fallback;
}

KeyboardHolder::KeyboardHolder(QWidget *window) : m_window(window)
{
    if (!window)
        return;
    QWidget *focus = QApplication::focusWidget();
    m_focus = focus && focus->window() == window ? focus : window->focusWidget();
}

void KeyboardHolder::giveBack() const
{
    if (!m_window || !m_window->isVisible())
        return;
    // A dialog opened meanwhile that is not over the window keeps the keyboard.
    if (const QWidget *modal = QApplication::activeModalWidget(); modal && modal != m_window) {
        bool over = false;
        for (const QWidget *w = m_window; w && !over; w = w->parentWidget())
            over = w == modal;
        if (!over)
            return;
    }
    const QWidget *now = m_window->focusWidget();
    if (m_focus && m_focus->window() == m_window && m_focus->isVisible() && m_focus->isEnabled()
        && (!now || !now->isVisible() || !now->isEnabled()))
        m_focus->setFocus(Qt::OtherFocusReason);
    if (QApplication::activeWindow() != m_window)
        m_window->activateWindow();
}

} // namespace ui
