#pragma once

#include <QObject>

class QApplication;
class QWidget;

namespace ui {

// Keeps every window of the program inside the available area of its screen
// (the screen without its panels): when a window is shown, and whenever it is
// resized while shown (forms that size themselves to their columns after the
// first showing), it is made no larger than that area and moved inside it,
// so its buttons stay within reach. Menus, tool tips and maximized windows
// are left alone.
class ScreenFit : public QObject {
    Q_OBJECT
public:
    // Watches every window of the application from now on (until the
    // object returned, a child of the application, is deleted).
    static ScreenFit *install(QApplication &app);
    // Fits one window now.
    static void fit(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    void fitLater(QWidget *window);
};

} // namespace ui
