#pragma once

// A click on a button, as a person's: a menu the button pops up is left
// again (as with Escape), so that the click returns instead of waiting in
// the menu's own loop for a choice nobody makes.

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

namespace testsupport {

inline void clickLeavingPopups(QAbstractButton *button)
{
    QTimer leave;
    leave.setInterval(50);
    QObject::connect(&leave, &QTimer::timeout, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    leave.start();
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace testsupport
