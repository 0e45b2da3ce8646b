// The save question of a changed document, left unanswered (Escape, the
// box's close button) on the program's own message box, for every command
// that asks it: the command stops, the document stays open and changed, the
// data folder stays the one in use, and nothing stored changes.

#include "DocumentsFixture.h"

#include "datafolders/DataBaseIni.h"
#include "datafolders/TFDataBase.h"
#include "shell/MessageDialog.h"
#include "tests/support/DatabaseDump.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/SwitchedInteraction.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

const char *const SaveQuestion = "Documento modificato. Vuoi salvare le modifiche?";

class SaveQuestionLeftTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        switched.to = &answers;
        interaction = &switched;
        DocumentsFixture::SetUp();
    }
    void TearDown() override
    {
        switched.to = &answers; // the window closes with the scripted answers
        DocumentsFixture::TearDown();
    }

    // A saved quotation with one line, then a line more typed and not saved.
    void changedDocument()
    {
        drivers.push_back([](QDialog &welcome) { click(welcome, "BitBtn2"); });
        start();
        dialogs.setOwner(window.get());
        newDocument(QStringLiteral("PR"), QStringLiteral("7"));
        double riga = -1;
        ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 1));
        trigger("FileSalva");
        ASSERT_FALSE(session().Modificato());
        riga = -1;
        ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("CAVO3G15"), riga, 2));
        ASSERT_TRUE(session().Modificato());
    }

    testsupport::SwitchedInteraction switched;
    shell::PlainDialogs dialogs;
};

TEST_F(SaveQuestionLeftTest, EveryCommandThatAsksStopsWhenTheQuestionIsLeft)
{
    changedDocument();
    // Another data folder in the list, for "Gestione archivi" to switch to.
    const QString second = dir.file(QStringLiteral("seconda"));
    QDir().mkpath(second);
    datafolders::DataBaseIni(ws + QStringLiteral("/DataBase.ini")).add(QStringLiteral("Seconda ditta"), second);

    const qint64 numero = session().NrInt();
    const QStringList shown = lines();
    const QString folder = db().dataFolder();
    const QString title = window->windowTitle();
    const testsupport::DatabaseDump before = testsupport::dumpDatabase(folder);
    ASSERT_FALSE(before.contains(QStringLiteral("<error>")));

    struct Way {
        const char *name;
        std::function<void(QMessageBox &)> leave;
    };
    const Way ways[] = {
        {"Escape", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }},
        {"close button", [](QMessageBox &box) { box.close(); }},
    };
    // Each command, run as its menu item (or the window's close) runs it; true
    // when the command ended as it stopped.
    struct Command {
        const char *name;
        std::function<void()> run;
    };
    bool dataFolderFormStayed = false;
    const Command commandsToRun[] = {
        {"closing", [&] { EXPECT_FALSE(window->close()); }},
        {"Nuovo", [&] { trigger("FileNuovo"); }},
        {"Apri", [&] { trigger("FileApri"); }},
        {"Gestione archivi",
         [&] {
             dataFolderFormStayed = false;
             drivers.push_back([&](QDialog &d) {
                 auto *form = qobject_cast<datafolders::TFDataBase *>(&d);
                 ASSERT_NE(form, nullptr) << d.objectName().toStdString();
                 QTreeWidget *list = form->ListView1;
                 for (int i = 0; i < list->topLevelItemCount(); ++i)
                     if (list->topLevelItem(i)->text(0) == QLatin1String("Seconda ditta"))
                         list->setCurrentItem(list->topLevelItem(i));
                 QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
                 // The folder was not changed: the list is still there to choose from.
                 dataFolderFormStayed = form->isVisible() && form->result() != QDialog::Accepted;
                 click(*form, "BitBtn2");
             });
             trigger("ServiziGestioneArchivi");
             EXPECT_TRUE(dataFolderFormStayed);
         }},
        {"Aggiornamento", [&] { trigger("Aggiornamento"); }},
    };

    switched.to = &dialogs;
    for (const Command &command : commandsToRun) {
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(command.name) + " / " + way.name);
            answers.clear();
            testsupport::ModalScripts modal;
            modal.scripts.push_back([&](QDialog &d) {
                auto *box = qobject_cast<QMessageBox *>(&d);
                ASSERT_NE(box, nullptr) << d.metaObject()->className();
                EXPECT_EQ(box->text(), QString::fromLatin1(SaveQuestion));
                QStringList buttons;
                for (QAbstractButton *b : box->buttons())
                    if (!b->isHidden())
                        buttons << b->text();
                EXPECT_EQ(buttons, (QStringList{QStringLiteral("&Sì"), QStringLiteral("&No")}));
                [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(box);
                way.leave(*box);
            });
            command.run();
            EXPECT_EQ(modal.seen, QStringList{QStringLiteral("MessageDlg")}) << "asked once, on the real box";
            EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
            EXPECT_TRUE(answers.shown.isEmpty()) << answers.texts().join(" | ").toStdString();
            EXPECT_TRUE(drivers.empty()) << "no chooser or other window opened";
            drivers.clear();
            // The program goes on where it was, with the document as typed.
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(db().dataFolder(), folder);
            EXPECT_EQ(session().NrInt(), numero);
            EXPECT_TRUE(session().Modificato());
            EXPECT_EQ(lines(), shown);
            EXPECT_EQ(window->windowTitle(), title);
            EXPECT_EQ(testsupport::dumpDifference(before, testsupport::dumpDatabase(folder)), QString());
        }
    }
    switched.to = &answers;

    // Still the document it was: "Sì" on closing stores the line typed.
    answers.yesNoAnswers = {true};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question),
              QStringList{QString::fromLatin1(SaveQuestion)});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {numero}).toInt(), 2);
}

} // namespace
