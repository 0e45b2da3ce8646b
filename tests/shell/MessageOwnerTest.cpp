// The main window's messages and the windows that pass over a working window
// (a progress window, a dialog) give the keyboard back to the window the
// person works in, not to the main window.

#include "MainWindowFixture.h"
#include "tests/support/ModalScripts.h"

#include "shell/MessageDialog.h"

#include <QMessageBox>
#include <QTest>

namespace {

void activate(QWidget &w)
{
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(&w);
    QApplication::processEvents();
}

class MessageOwnerTest : public MainWindowFixture {};

TEST_F(MessageOwnerTest, WhatPassesOverAListGivesTheKeyboardBackToTheList)
{
    plainDialogs = true;
    shell::TFTarvello &w = makeWindow();
    activate(w);
    // A list window of the program, opened from the main window.
    QWidget list(&w, Qt::Window);
    list.setWindowTitle(QStringLiteral("Lista"));

    struct Case {
        const char *name;
        std::function<void()> pass; // shows something over the list and closes it
        QString owner;              // the window the message showed over, if any
    };
    QWidget *seenOwner = nullptr;
    const auto okBox = [&](QDialog &d) {
        seenOwner = d.parentWidget();
        auto *box = qobject_cast<QMessageBox *>(&d);
        ASSERT_TRUE(box) << d.metaObject()->className();
        QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
    };
    const Case cases[] = {
        {"the main window's warning",
         [&] {
             testsupport::ModalScripts modal;
             modal.scripts.push_back(okBox);
             w.ShowWarning(QStringLiteral("Codice inesistente."));
             EXPECT_TRUE(modal.unexpected.isEmpty());
         },
         QStringLiteral("Lista")},
        {"the main window's input",
         [&] {
             testsupport::ModalScripts modal;
             modal.scripts.push_back([&](QDialog &d) {
                 seenOwner = d.parentWidget();
                 d.accept();
             });
             QString value = QStringLiteral("1");
             EXPECT_TRUE(w.AskInput(QStringLiteral("Numero Fattura"), QStringLiteral("Numero"), value));
         },
         QStringLiteral("Lista")},
        {"a progress window kept on top",
         [&] {
             QWidget progress(&w, Qt::Window | Qt::WindowStaysOnTopHint);
             activate(progress);
             ASSERT_EQ(QApplication::activeWindow(), &progress);
             progress.hide();
         },
         QString()},
    };
    for (const Case &c : cases) {
        activate(w);
        activate(list);
        ASSERT_EQ(QApplication::activeWindow(), &list) << c.name;
        seenOwner = nullptr;
        c.pass();
        QTest::qWait(30);
        if (!c.owner.isEmpty()) {
            ASSERT_TRUE(seenOwner) << c.name;
            EXPECT_EQ(seenOwner->windowTitle(), c.owner) << c.name;
        }
        EXPECT_EQ(QApplication::activeWindow(), &list) << c.name;
    }
}

} // namespace
