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
    // While a modal dialog is open the person works in it, or in a window
    // opened over it: never in a window beneath it.
    QWidget *modal = QApplication::activeModalWidget();
    if (!IsWorkingWindow(modal))
        modal = nullptr;
    for (QWidget *w = QApplication::activeWindow(); w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (!IsWorkingWindow(w))
            continue;
        if (!modal || w == modal)
            return w;
        for (const QWidget *up = w; up; up = up->parentWidget())
            if (up == modal)
                return w;
        break;
    }
    return modal ? modal : fallback;
}

} // namespace ui
