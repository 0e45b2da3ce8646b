// The plain message boxes of the small programs belong to the window the
// person is in, else to their owner, the program's main window: never to no
// window, which puts them at the centre of the screen, over other programs.

#include "shell/MessageDialog.h"
#include "tests/support/ModalScripts.h"
#include "ui/AskingWindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void giveKeyboard(QWidget &w)
{
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(&w);
}

TEST(PlainDialogsTest, AMessageBelongsToTheWindowThePersonIsInElseToTheOwner)
{
    shell::PlainDialogs dialogs;
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Principale"));
    QWidget list(&main, Qt::Window);
    list.setWindowTitle(QStringLiteral("Lista"));
    dialogs.setOwner(&main);
    giveKeyboard(main);

    struct Case {
        const char *name;
        std::function<void()> before; // where the person is when the message comes
        QString owner;                // the title of the window the box shows over
    };
    const Case cases[] = {
        {"in the list", [&] { giveKeyboard(list); }, QStringLiteral("Lista")},
        {"a window of its own just closed, no window with the keyboard",
         [&] {
             list.hide();
             auto form = std::make_unique<QDialog>();
             giveKeyboard(*form);
             form.reset();
             QApplication::setActiveWindow(nullptr);
         },
         QStringLiteral("Principale")},
    };
    for (const Case &c : cases) {
        c.before();
        QString seen = QStringLiteral("(nessuna)");
        testsupport::ModalScripts modal;
        modal.scripts.push_back([&](QDialog &d) {
            auto *box = qobject_cast<QMessageBox *>(&d);
            ASSERT_TRUE(box) << d.metaObject()->className();
            if (box->parentWidget())
                seen = box->parentWidget()->windowTitle();
            QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
        });
        dialogs.showMessage(QStringLiteral("Importazione completata."));
        EXPECT_TRUE(modal.unexpected.isEmpty()) << c.name;
        EXPECT_EQ(seen, c.owner) << c.name;
    }
}

} // namespace
