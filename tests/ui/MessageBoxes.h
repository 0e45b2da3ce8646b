#pragma once

#include "platform/ScriptedUserInteraction.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace uitest {

// A warning shown as the program shows it: a modal message box over the
// window in use (answered by the test's modal scripts), which gives the
// keyboard back to that window when it closes, as the program does where no
// window manager is at work; recorded as well.
struct MessageBoxes : platform::ScriptedUserInteraction {
    void showWarning(const QString &text) override
    {
        ScriptedUserInteraction::showWarning(text);
        const QPointer<QWidget> owner = QApplication::activeWindow();
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione"), text, QMessageBox::Ok, owner);
        box.setObjectName(QStringLiteral("Avviso"));
        box.exec();
        if (owner)
            owner->activateWindow();
    }
};

} // namespace uitest
