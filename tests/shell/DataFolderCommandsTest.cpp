/*
 * Runs the main window's data-folder commands end to end, with every modal dialog handed to a
 * callback rather than running its own loop. startWith builds the window from the fixture's
 * folders and scripted answers. The callback acts as the user for each dialog type it recognizes
 * and rejects any other. Each test then triggers menu actions by name and checks the outcome on
 * disk, in the local and database settings files, and in the status panel. The scripted yes/no
 * answers are set just before the click whose question they answer.
 */
#include "MainWindowFixture.h"

#include "archive/ScriptedArchiveDialogs.h"
#include "core/Dati.h"
#include "engine/Table.h"
#include "datafolders/DataBaseIni.h"
#include "datafolders/TFConfig.h"
#include "datafolders/TFDataBase.h"
#include "datafolders/TFRestoreDoc.h"
#include "datafolders/TReindexForm.h"
#include "engine/Database.h"
#include "shell/TFWelcome.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

using platform::ScriptedUserInteraction;

namespace {

class DataFolderCommandsTest : public MainWindowFixture {
protected:
    // Builds a new window whose modal dialogs all go through modal. When programs is given, the
    // suite's other programs are looked up there; otherwise they are looked up in the program
    // folder.
    shell::TFTarvello &startWith(std::function<int(QDialog &)> modal, const QString &programs = QString())
    {
        shell::TFTarvelloOptions options;
        options.workstationFolder = ws;
        options.programFolder = prg;
        options.executableFolder = programs.isEmpty() ? prg : programs;
        options.interaction = &answers;
        options.registryFile = registryFile();
        options.archiveDialogs = &archiveDialogs;
        options.runModal = std::move(modal);
        // Assigning to window destroys any window left from an earlier start.
        window = std::make_unique<shell::TFTarvello>(options);
        return start();
    }
    archive::ScriptedArchiveDialogs archiveDialogs;
};

// The callback handles two dialogs. In the data-folder form it adds a folder through the
// configuration dialog and selects it. It then accepts the welcome dialog shown after the switch
// with its first choice.
TEST_F(DataFolderCommandsTest, GestioneArchiviMakesAndSwitchesToAnotherDataFolder)
{
    const QString second = dir.file("seconda");
    int welcomes = 0;
    shell::TFTarvello &w = startWith([&](QDialog &dialog) {
        if (auto *form = qobject_cast<datafolders::TFDataBase *>(&dialog)) {
            form->show();
            // Takes the place of the form's own run of the configuration dialog. It fills in a
            // description and the new folder, confirms, and hands the dialog's result back to the
            // form.
            form->runConfig = [&](datafolders::TFConfig &config) {
                config.show();
                QTest::keyClicks(config.Edit1, "Seconda ditta");
                QTest::keyClicks(config.DirectoryEdit1, second);
                QTest::mouseClick(config.OK, Qt::LeftButton);
                return config.result();
            };
            // After BitBtn3 the new entry is in ListView1 under its description, and it is found
            // and selected by its column 0 text.
            QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
            for (int i = 0; i < form->ListView1->topLevelItemCount(); ++i)
                if (form->ListView1->topLevelItem(i)->text(0) == "Seconda ditta")
                    form->ListView1->setCurrentItem(form->ListView1->topLevelItem(i));
            answers.yesNoAnswers = {true}; // make the empty tables
            QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
            return form->result();
        }
        if (auto *welcome = qobject_cast<shell::TFWelcome *>(&dialog)) {
            ++welcomes;
            welcome->show();
            EXPECT_TRUE(welcome->RadioButton1->isChecked());
            EXPECT_FALSE(welcome->RadioButton2->isEnabled());
            QTest::mouseClick(welcome->BitBtn1, Qt::LeftButton);
            return welcome->result();
        }
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(w.StartupDone());
    QAction *command = w.Action("ServiziGestioneArchivi");
    ASSERT_TRUE(command->isEnabled());
    // Reset after startup so the count covers only welcome dialogs shown by the command.
    welcomes = 0;
    command->trigger();
    EXPECT_EQ(welcomes, 1);
    // The expected folder is cleaned, so a doubled or trailing separator in second does not affect
    // the match.
    EXPECT_EQ(w.database().dataFolder(), QDir::cleanPath(second));
    EXPECT_TRUE(engine::Database::hasDatabase(second));
    EXPECT_TRUE(w.StatusPanelText(1).contains(second)) << w.StatusPanelText(1).toStdString();
    EXPECT_TRUE(w.StatusPanelText(1).contains("Seconda ditta"));
    const platform::IniFile local(localIni());
    EXPECT_EQ(local.readString("Tarvello", "DirDBase"), second);
    // The added folder becomes the second entry in the database list. It is therefore DataBase2 in
    // the local settings and carries its description in the database settings.
    EXPECT_EQ(local.readString("Tarvello", "CurrentDB"), QStringLiteral("DataBase2"));
    EXPECT_EQ(datafolders::DataBaseIni(dataBaseIni()).entry("DataBase2").description, QStringLiteral("Seconda ditta"));
}

TEST_F(DataFolderCommandsTest, DocumentBackupRestoreAndIndexRebuildFromTheMenu)
{
    QStringList shown;
    shell::TFTarvello &w = startWith([&](QDialog &dialog) {
        // Records each modal dialog's object name in order, including those rejected unseen, so
        // the final list also shows that the backup command opened none.
        shown << dialog.objectName();
        if (auto *restore = qobject_cast<datafolders::TFRestoreDoc *>(&dialog)) {
            restore->show();
            EXPECT_EQ(restore->ListView1->topLevelItemCount(), 1);
            if (restore->ListView1->topLevelItemCount() == 1) {
                EXPECT_EQ(restore->ListView1->topLevelItem(0)->text(1), QStringLiteral("Backup in data 15-03-2024"));
            }
            return int(QDialog::Rejected);
        }
        if (auto *reindex = qobject_cast<datafolders::TReindexForm *>(&dialog)) {
            reindex->show();
            // Its warning comes once the window stands at its size.
            EXPECT_TRUE(answers.texts(ScriptedUserInteraction::Shown::Warning).isEmpty());
            EXPECT_GE(reindex->height(), reindex->sizeHint().height());
            QCoreApplication::processEvents();
            EXPECT_EQ(answers.texts(ScriptedUserInteraction::Shown::Warning),
                      QStringList{QStringLiteral("Chiudere il programma Tarvello su tutti gli altri computer.")});
            // Whatever the form's own result, the callback returns Accepted after these two
            // clicks.
            QTest::mouseClick(reindex->BitBtn1, Qt::LeftButton);
            QTest::mouseClick(reindex->BitBtn3, Qt::LeftButton);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(w.StartupDone());
    const QString data = w.database().dataFolder();
    w.Action("ServiziBackupDocumenti")->trigger();
    EXPECT_TRUE(QFileInfo::exists(data + "/BackupDoc/20240315.mmm"));
    w.Action("ServiziRestoreDocumenti")->trigger();
    // Cleared so the check that no warning precedes the reindex form's events holds, and so last()
    // sees only the rebuild's messages.
    answers.clear();
    w.Action("ServiziIndicizzazione")->trigger();
    EXPECT_EQ(shown, QStringList({"FRestoreDoc", "ReindexForm"}));
    EXPECT_EQ(answers.texts(ScriptedUserInteraction::Shown::Warning).last(),
              QStringLiteral("Ricostruzione indici completata !"));
    // The tables are open again after the rebuild.
    EXPECT_TRUE(w.Dati()->DocT00->isActive());
}

// "Backup dati" looks MarbenoBackup up where the suite's programs are (the
// build's folder here, laid out as an installation) and starts it, waiting
// for it: the real look-up and the real start. Given a data-folder alias that
// does not exist, the program ends at once with its exit code 1. Where the
// program is not, the start fails and says so.
TEST_F(DataFolderCommandsTest, BackupDatiFindsAndStartsMarbenoBackup)
{
    // The folder holding the built main program is where the first case looks up the real backup
    // program. The second case uses the program folder, where that program is absent.
    const QString suite = QFileInfo(QStringLiteral(TARVELLO_BINARY)).absolutePath();
    struct Case {
        QString programs;
        int exitCode;
        bool failed;
    };
    // In the first case the program runs, exits with 1 on the unknown alias and raises no start
    // warning. In the second case it cannot start: the exit code reads -1 and the failure warning
    // is shown.
    for (const Case &c : {Case{suite, 1, false}, Case{prg, -1, true}}) {
        // Matches neither expected value, so it only passes if the callback ran and read the
        // form's exit code.
        int exitCode = -2;
        QString program;
        shell::TFTarvello &w = startWith(
            [&](QDialog &dialog) {
                auto *form = qobject_cast<datafolders::TFDataBase *>(&dialog);
                if (!form)
                    return int(QDialog::Rejected);
                form->show();
                // An entry whose alias does not exist. FormShow is called again so this entry,
                // added after show(), appears in ListView1 and can be selected.
                form->list().add(QStringLiteral("Sconosciuto"), QStringLiteral("ALIASSCONOSCIUTO"));
                form->FormShow();
                for (int i = 0; i < form->ListView1->topLevelItemCount(); ++i)
                    if (form->ListView1->topLevelItem(i)->text(0) == "Sconosciuto")
                        form->ListView1->setCurrentItem(form->ListView1->topLevelItem(i));
                // BitBtn8 starts the backup and waits. The form's last exit code and the program
                // path it used are read back before the callback returns.
                answers.yesNoAnswers = {false}; // without the warehouse
                QTest::mouseClick(form->BitBtn8, Qt::LeftButton);
                exitCode = form->LastExitCode();
                program = form->backupProgram();
                return int(QDialog::Rejected);
            },
            c.programs);
        ASSERT_TRUE(w.StartupDone());
        answers.clear();
        w.Action("ServiziGestioneArchivi")->trigger();
        // In both cases the program looked up is in the executable folder passed to startWith.
        EXPECT_EQ(program, c.programs + "/MarbenoBackup");
        EXPECT_EQ(exitCode, c.exitCode) << program.toStdString();
        EXPECT_EQ(answers.texts(ScriptedUserInteraction::Shown::Warning).contains("Errore avviando il programma!!!"),
                  c.failed);
        // Dropped at the end of each case, before the next startWith builds another window.
        window.reset();
    }
}

} // namespace
