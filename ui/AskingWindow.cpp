#include "ui/AskingWindow.h"

#include <QApplication>
#include <QWidget>

namespace ui {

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

QWidget *AskingWindow(QWidget *fallback)
{
    for (QWidget *w = QApplication::activeWindow(); w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (IsWorkingWindow(w))
            return w;
    if (QWidget *modal = QApplication::activeModalWidget(); IsWorkingWindow(modal))
        return modal;
    return fallback;
}

} // namespace ui
