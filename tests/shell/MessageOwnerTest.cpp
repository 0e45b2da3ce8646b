// The main window's messages and the windows that pass over a working window
// (a message, a card, a progress window) give the keyboard back to the window
// the person works in, not to the main window.

#include "MainWindowFixture.h"
#include "tests/support/ModalScripts.h"

#include "datafolders/TFRestoreDoc.h"
#include "shell/MessageDialog.h"

#include <QAction>
#include <QTreeWidget>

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
    QString seenOwner; // the title of the window the message showed over
    const auto okBox = [&](QDialog &d) {
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&d);
        seenOwner = d.parentWidget() ? d.parentWidget()->windowTitle() : QStringLiteral("-");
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
                 [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&d);
                 seenOwner = d.parentWidget() ? d.parentWidget()->windowTitle() : QStringLiteral("-");
                 d.accept();
             });
             QString value = QStringLiteral("1");
             EXPECT_TRUE(w.AskInput(QStringLiteral("Numero Fattura"), QStringLiteral("Numero"), value));
         },
         QStringLiteral("Lista")},
        {"a card opened from the list, that warns and closes",
         [&] {
             QDialog card(&w);
             card.setWindowTitle(QStringLiteral("Scheda"));
             activate(card);
             testsupport::ModalScripts modal;
             modal.scripts.push_back(okBox);
             w.ShowWarning(QStringLiteral("Codice inesistente."));
             (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == &card; }, 2000);
             EXPECT_EQ(QApplication::activeWindow(), &card);
             card.hide();
         },
         QStringLiteral("Scheda")},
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
        seenOwner.clear();
        c.pass();
        // The keyboard comes back once the window system has had its turn.
        (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == &list; }, 2000);
        if (!c.owner.isEmpty()) {
            EXPECT_EQ(seenOwner, c.owner) << c.name;
        }
        EXPECT_EQ(QApplication::activeWindow(), &list) << c.name;
    }
}

// "Restore DOCUMENTI", opened from the main window's menu: its question
// shows over it, and it keeps the keyboard after the answer; the main
// window's own message shows over the main window.
TEST_F(MessageOwnerTest, TheRestoreDialogsQuestionShowsOverTheRestoreDialog)
{
    plainDialogs = true;
    shell::TFTarvello &w = makeWindow();
    {
        testsupport::ModalScripts startup;
        start();
    }
    ASSERT_TRUE(w.StartupDone());
    activate(w);

    QStringList owners;
    const auto answer = [&owners](const QString &button) {
        return [&owners, button](QDialog &d) {
            auto *box = qobject_cast<QMessageBox *>(&d);
            ASSERT_TRUE(box) << d.metaObject()->className();
            [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(box);
            owners << d.parentWidget()->objectName();
            for (QAbstractButton *b : box->buttons())
                if (b->text().remove(QLatin1Char('&')) == button)
                    QTest::mouseClick(b, Qt::LeftButton);
        };
    };
    bool activeAfter = false;
    {
        testsupport::ModalScripts modal;
        modal.scripts.push_back(answer(QStringLiteral("OK"))); // "Backup documenti eseguito ..."
        modal.scripts.push_back([&](QDialog &d) {
            auto *restore = qobject_cast<datafolders::TFRestoreDoc *>(&d);
            ASSERT_TRUE(restore) << d.metaObject()->className();
            [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(restore);
            ASSERT_EQ(restore->ListView1->topLevelItemCount(), 1);
            restore->ListView1->setCurrentItem(restore->ListView1->topLevelItem(0));
            QTest::mouseClick(restore->BitBtn3, Qt::LeftButton); // "Cancella": asks first
            activeAfter = QTest::qWaitFor([&] { return QApplication::activeWindow() == restore; }, 2000);
            d.reject();
        });
        modal.scripts.push_back(answer(QStringLiteral("No")));
        w.Action("ServiziBackupDocumenti")->trigger();
        w.Action("ServiziRestoreDocumenti")->trigger();
        (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }, 2000);
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
        EXPECT_EQ(modal.seen, QStringList({"MessageDlg", "FRestoreDoc", "MessageDlg"}));
    }
    EXPECT_EQ(owners, QStringList({w.objectName(), QStringLiteral("FRestoreDoc")}));
    EXPECT_TRUE(activeAfter) << "the restore dialog has the keyboard after the answer";
    EXPECT_EQ(QApplication::activeWindow(), &w) << "and the main window once it closes";
}

} // namespace
