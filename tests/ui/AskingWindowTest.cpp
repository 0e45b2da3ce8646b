#include "ui/ArchiveDialogs.h"
#include "ui/AskingWindow.h"

#include "tests/support/ModalScripts.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void activate(QWidget &w)
{
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(&w);
    QApplication::processEvents();
}

} // namespace

// A message belongs to the window the person works in: the active one, or
// the working window under a progress window that took the keyboard; the
// window given is only the last resort.
TEST(AskingWindowTest, AMessageBelongsToTheWindowThePersonWorksIn)
{
    QMainWindow main;
    QWidget list(&main, Qt::Window);
    list.setWindowTitle(QStringLiteral("Lista"));
    // A progress window of the list, kept on top of it.
    QWidget progress(&list, Qt::Window | Qt::WindowStaysOnTopHint);
    activate(main);
    activate(list);

    struct Case {
        const char *name;
        QWidget *active;
        QWidget *expected;
    } cases[] = {
        {"the main window", &main, &main},
        {"a list window", &list, &list},
        {"a progress window over the list", &progress, &list},
    };
    for (const Case &c : cases) {
        activate(*c.active);
        ASSERT_EQ(QApplication::activeWindow(), c.active) << c.name;
        EXPECT_EQ(ui::AskingWindow(&main), c.expected) << c.name;
    }
    EXPECT_FALSE(ui::IsWorkingWindow(&progress));

    // A modal dialog open over the main window: the person works in it,
    // even before the window system has told the program it is active.
    QDialog modal(&main);
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    QApplication::setActiveWindow(&main);
    ASSERT_EQ(QApplication::activeWindow(), &main);
    EXPECT_EQ(ui::AskingWindow(&main), &modal);
    modal.hide();

    progress.hide();
    list.hide();
    main.hide();
    QApplication::setActiveWindow(nullptr);
    QApplication::processEvents();
    EXPECT_EQ(ui::AskingWindow(&main), &main) << "nobody works: the window given";
}

// Between two messages of one command, and just after a dialog closes, no
// window has the keyboard: a message then belongs to the window the person
// was last in, or to the nearest window under it still open; the window
// given only when none is.
TEST(AskingWindowTest, WhileNoWindowHasTheKeyboardTheWindowThePersonWasInKeepsTheMessages)
{
    ui::FollowWorkingWindow();
    QMainWindow main;
    QWidget list(&main, Qt::Window);
    activate(main);
    activate(list);
    {
        // The first message of a command, over the list, answered.
        QDialog first(&list);
        activate(first);
        ASSERT_EQ(QApplication::activeWindow(), &first);
        first.hide();
    }
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(ui::AskingWindow(&main), &list);

    list.hide();
    EXPECT_EQ(ui::AskingWindow(&main), &main) << "the list closed: the window under it";

    // A window of its own, closed: nothing noted is open, the window given.
    QWidget other;
    activate(other);
    other.hide();
    main.hide();
    QApplication::setActiveWindow(nullptr);
    QWidget given;
    EXPECT_EQ(ui::AskingWindow(&given), &given);
}

// The archive's questions (a restore run from a dialog over the main window)
// show over the dialog, not over the main window they were given.
TEST(AskingWindowTest, TheArchiveQuestionShowsOverTheDialogThatRunsTheArchive)
{
    QMainWindow main;
    QDialog restore(&main);
    restore.setWindowTitle(QStringLiteral("Restore DOCUMENTI"));
    activate(main);
    activate(restore);
    ui::ArchiveDialogs dialogs(&main);
    QWidget *owner = nullptr;
    testsupport::ModalScripts modal;
    modal.scripts.push_back([&](QDialog &d) {
        owner = d.parentWidget();
        auto *box = qobject_cast<QMessageBox *>(&d);
        ASSERT_TRUE(box);
        QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
    });
    const int result = dialogs.messageDlg(QStringLiteral("Archivio non valido"), archive::TMsgDlgType::mtWarning,
                                          archive::mbOK);
    EXPECT_EQ(result, archive::mrOk);
    EXPECT_EQ(owner, &restore);
    EXPECT_TRUE(modal.unexpected.isEmpty());
}
