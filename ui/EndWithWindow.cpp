#include "ui/EndWithWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ui {

namespace {

class WindowEnd : public QObject {
public:
    explicit WindowEnd(QWidget &window) : QObject(&window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            // Whether the close was accepted shows once it is over: the
            // window is then hidden (or gone).
            QTimer::singleShot(0, QCoreApplication::instance(), [w = QPointer<QWidget>(static_cast<QWidget *>(watched))] {
                if (!w || !w->isVisible())
                    QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void EndWithWindow(QWidget &mainWindow)
{
    new WindowEnd(mainWindow);
}

} // namespace ui
