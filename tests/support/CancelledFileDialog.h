#pragma once

// Waits for the next modal file dialog the program opens, notes the folder it
// opened in and cancels it, as a person who changes their mind would.

#include <QApplication>
#include <QFileDialog>
#include <QObject>
#include <QString>
#include <QTimer>

namespace testsupport {

class CancelledFileDialog : public QObject {
public:
    QString folder; // absolute path of the folder the dialog opened in

    CancelledFileDialog() { QTimer::singleShot(0, this, [this] { look(); }); }

private:
    void look()
    {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, this, [this] { look(); });
            return;
        }
        folder = dialog->directory().absolutePath();
        dialog->reject();
    }
};

} // namespace testsupport
