#pragma once

#include <QObject>

class QApplication;
class QWidget;

namespace ui {

// Keeps every window of the program inside the available area of its screen
// (the screen without its panels): when a window is shown, and whenever it is
// resized while shown (forms that size themselves to their columns after the
// first showing), it is made no larger than that area and moved inside it,
// so its buttons stay within reach. A window is also made at least as wide
// as its title needs (titleWidth), so the window manager does not cut it,
// as far as the area allows; a later change of title is followed. Menus,
// tool tips and maximized windows are left alone.
class ScreenFit : public QObject {
    Q_OBJECT
public:
    // Watches every window of the application from now on (until the
    // object returned, a child of the application, is deleted).
    static ScreenFit *install(QApplication &app);
    // Fits one window now.
    static void fit(QWidget *window);
    // The width a window needs to show its whole title in a title bar: the
    // title as the window system shows it, in the application's font made
    // bold, as title bars commonly are, plus the room of the icon and the
    // buttons of the bar.
    static int titleWidth(const QWidget *window);
    static constexpr int TitleBarRoom = 120;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    void fitLater(QWidget *window);
};

} // namespace ui
