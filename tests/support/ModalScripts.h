#pragma once

// Works the dialogs that the program itself runs with exec(), as a person
// would: each modal dialog that comes up is handed to the next script, which
// types and clicks in it. A dialog that no script is left for is closed at
// once and noted, one that its script left open is cancelled, and after a time limit every modal dialog is closed, so a
// test never waits on one.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

namespace testsupport {

class ModalScripts : public QObject {
public:
    std::deque<std::function<void(QDialog &)>> scripts;
    QStringList seen;       // object names of the modal dialogs met, in order
    QStringList unexpected; // those closed for want of a script, or at the time limit
    // Message boxes are left to whoever answers them (a person's hands).
    bool messageBoxesAnswered = false;

    explicit ModalScripts(int limitMs = 30000) : m_limitMs(limitMs)
    {
        m_clock.start();
        schedule();
    }

private:
    // A new single shot for each look, so that a look also happens inside the
    // nested event loop of a dialog that a script has just opened.
    void schedule() { QTimer::singleShot(15, this, [this] { look(); }); }

    void look()
    {
        schedule();
        std::erase_if(m_working, [](const QPointer<QDialog> &d) { return !d || !d->isVisible(); });
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || (messageBoxesAnswered && qobject_cast<QMessageBox *>(dialog)))
            return;
        if (m_clock.elapsed() > m_limitMs) {
            unexpected << dialog->objectName() + QStringLiteral(" (tempo scaduto)");
            dialog->reject();
            return;
        }
        for (const QPointer<QDialog> &d : m_working)
            if (d == dialog)
                return;
        seen << dialog->objectName();
        if (scripts.empty()) {
            unexpected << dialog->objectName();
            dialog->reject();
            return;
        }
        m_working.emplace_back(dialog);
        connect(dialog, &QDialog::finished, this, [this, dialog] {
            std::erase_if(m_working, [dialog](const QPointer<QDialog> &d) { return !d || d == dialog; });
        }, Qt::SingleShotConnection);
        auto script = std::move(scripts.front());
        scripts.pop_front();
        QPointer<QDialog> guard(dialog);
        script(*dialog);
        // What the script left open is closed with Cancel.
        if (guard && guard->isVisible())
            guard->reject();
    }

    int m_limitMs;
    QElapsedTimer m_clock;
    std::vector<QPointer<QDialog>> m_working; // dialogs whose script is running or has run
};

} // namespace testsupport
