#pragma once

#include <QApplication>
#include <QStringList>

namespace platform {
class IUserInteraction;
}

namespace ui {

// The programs' application object. An error that escapes an event handler
// (a command, a button's click, a timer, a queued call) is told to the person
// through the program's message routines and the program goes on, as with
// the class library's default error dialog: Qt's own dispatch never sees it.
// A silent abort (engine::AbortException) ends its operation unreported.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    ~Application() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // The program's message routines, set by its main window while it lives;
    // none: the text is logged.
    static void setMessages(platform::IUserInteraction *messages);
    static platform::IUserInteraction *messages();
    // The errors caught so far, forgotten once taken.
    static QStringList takeEscapedErrors();
};

} // namespace ui
