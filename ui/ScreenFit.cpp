#include "ui/ScreenFit.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

constexpr const char *FitPending = "screenFitPending";
// Until when, after a showing, the window manager's placement is followed.
constexpr const char *PlacedUntil = "screenFitPlacedUntil";
// Shown, and not yet placed by the window manager.
constexpr const char *AwaitingPlace = "screenFitAwaitingPlace";
constexpr qint64 PlacingTime = 1000; // ms

bool isFittedWindow(const QWidget *w)
{
    if (!w || !w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
        return false;
    return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

QScreen *screenOf(const QWidget *w)
{
    if (QScreen *s = QGuiApplication::screenAt(w->frameGeometry().center()))
        return s;
    if (QScreen *s = w->screen())
        return s;
    return QGuiApplication::primaryScreen();
}

} // namespace

ScreenFit *ScreenFit::install(QApplication &app)
{
    if (auto *installed = app.findChild<ScreenFit *>(QString(), Qt::FindDirectChildrenOnly))
        return installed;
    auto *fit = new ScreenFit(&app);
    app.installEventFilter(fit);
    return fit;
}

int ScreenFit::titleWidth(const QWidget *window)
{
    QString title = window->windowTitle();
    if (title.isEmpty())
        return 0;
    title.remove(QStringLiteral("[*]"));
    // On X11 the window system adds the program's name after the title.
    const QString program = QGuiApplication::applicationDisplayName();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !program.isEmpty() && program != title)
        title += QStringLiteral(" \u2014 ") + program;
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + TitleBarRoom;
}

void ScreenFit::fit(QWidget *window)
{
    if (!isFittedWindow(window))
        return;
    const QScreen *screen = screenOf(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame the window manager adds (none before the first showing).
    QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const int frameW = frame.width() - inner.width();
    const int frameH = frame.height() - inner.height();

    const QSize limit(std::max(1, area.width() - frameW), std::max(1, area.height() - frameH));
    // As wide as the title needs, kept as the least width so that the
    // window's own layout does not narrow it again.
    const int titled = std::min(titleWidth(window), limit.width());
    if (window->minimumWidth() < titled) {
        if (window->maximumWidth() < titled)
            window->setMaximumWidth(titled);
        window->setMinimumWidth(titled);
    }
    const QSize wanted(std::max(std::min(inner.width(), limit.width()), window->minimumWidth()),
                       std::max(std::min(inner.height(), limit.height()), window->minimumHeight()));
    if (wanted != inner.size()) {
        window->resize(wanted);
        frame = QRect(frame.topLeft(), QSize(wanted.width() + frameW, wanted.height() + frameH));
    }
    // The frame moved inside the area; a window still larger than it keeps
    // its top left corner (title bar and first buttons) on screen.
    const int x = std::max(area.left(), std::min(frame.left(), area.left() + area.width() - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.top() + area.height() - frame.height()));
    if (QPoint(x, y) != frame.topLeft())
        window->move(x, y);
}

void ScreenFit::fitLater(QWidget *window)
{
    if (window->property(FitPending).toBool())
        return;
    window->setProperty(FitPending, true);
    QTimer::singleShot(0, window, [w = QPointer<QWidget>(window)] {
        if (!w)
            return;
        w->setProperty(FitPending, QVariant());
        if (w->isVisible())
            fit(w);
    });
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Hide && watched->isWidgetType()) {
        // A dialog shown again opens centred over its window again (the
        // dialog's own placement on showing), not where it was last left:
        // only a place set before the showing is kept.
        auto *w = static_cast<QWidget *>(watched);
        if (isFittedWindow(w) && w->windowType() == Qt::Dialog)
            w->setAttribute(Qt::WA_Moved, false);
        return QObject::eventFilter(watched, event);
    }
    if (type == QEvent::ShowToParent && watched->isWidgetType()) {
        // Once the window's own showing is over: neither the fit's move nor
        // the dialog's own centring is the window manager's placement.
        auto *w = static_cast<QWidget *>(watched);
        if (isFittedWindow(w))
            w->setProperty(AwaitingPlace, true);
        return QObject::eventFilter(watched, event);
    }
    if ((type == QEvent::Show || type == QEvent::Resize || type == QEvent::Move || type == QEvent::WindowTitleChange)
        && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (!isFittedWindow(w) || (type != QEvent::Show && !w->isVisible()))
            return QObject::eventFilter(watched, event);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (type == QEvent::Show) {
            w->setProperty(PlacedUntil, now + PlacingTime);
            // The fit's own move is no place set for the window: a dialog is
            // still centred over its window as it shows, after this.
            const bool placed = w->testAttribute(Qt::WA_Moved);
            fit(w);
            w->setAttribute(Qt::WA_Moved, placed);
        } else if (type == QEvent::Move && w->property(AwaitingPlace).toBool()) {
            // The first move after a showing is the window manager's
            // placement, however long the window's own show handler took
            // (a form that loads its data there): the time for placing
            // starts again from it.
            w->setProperty(AwaitingPlace, QVariant());
            w->setProperty(PlacedUntil, std::max(w->property(PlacedUntil).toLongLong(), now + PlacingTime));
        }
        // Forms that size themselves in their own show handler, after this
        // one, are fitted again once they are done; so are windows that the
        // window manager frames and places just after their showing. A move
        // made later by the user is left as it is.
        if (type != QEvent::Move || now < w->property(PlacedUntil).toLongLong())
            fitLater(w);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
