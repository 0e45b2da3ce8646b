#include "MainWindowFixture.h"
#include "core/ProgramFolders.h"
#include "engine/Database.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"
#include "shell/TFGestList.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A data folder with two lists and a stand-in import program that writes
// its arguments and working folder to a file.
struct GestListFixture : ::testing::Test {
    testsupport::TempDir dir;
    engine::Database db{schema::catalogue()};
    platform::ScriptedUserInteraction ui;
    QString program = dir.file("Orvetta");
    QString record = dir.file("argomenti.txt");

    void SetUp() override
    {
        engine::Database::createDataFolder(schema::catalogue(), dir.file("Doc"));
        db.openDataFolder(dir.file("Doc"), QString());
        db.exec("INSERT INTO lis00 (CODICE, DESCRIZION, DESCEXT, DLL) VALUES "
                "('1', 'ACME', 'Acme spa', 'acme.lis'), ('2', 'BETA', 'Beta srl', 'beta.dll')");
        db.exec("INSERT INTO mag00 (LISTINO, CODICE, IMP) VALUES ('ACME', 'A1', 1), ('ACME', 'A2', 0), "
                "('BETA', 'B1', 1)");
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '" + record.toUtf8() + "'\n");
        f.close();
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QStringList recorded()
    {
        QFile f(record);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    std::unique_ptr<shell::TFGestList> window(int *before = nullptr, int *after = nullptr)
    {
        auto w = std::make_unique<shell::TFGestList>(db, ui);
        w->DirPrg = dir.path();
        w->DirPrgLoc = "/postazione uno";
        w->ImportProgram = program;
        w->BeforeUpdate = [before] { if (before) ++*before; };
        w->AfterUpdate = [after] { if (after) ++*after; };
        return w;
    }
};

} // namespace

TEST_F(GestListFixture, ListsTheRegisteredPriceLists)
{
    auto w = window();
    ASSERT_EQ(w->ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(w->ListView1->topLevelItem(0)->text(0), "Acme spa");
    EXPECT_EQ(w->ListView1->topLevelItem(0)->text(1), "acme.lis");
    EXPECT_EQ(w->ListView1->topLevelItem(1)->text(2), "BETA");
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    EXPECT_FALSE(w->BitBtn3->isEnabled());
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
    EXPECT_TRUE(w->BitBtn1->isEnabled());
    EXPECT_TRUE(w->BitBtn3->isEnabled());
}

TEST_F(GestListFixture, UpdatingAListStartsTheImportProgramAndWaits)
{
    int before = 0, after = 0;
    auto w = window(&before, &after);
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(recorded(), QStringList({dir.path(), "acme.lis", "/postazione uno"}));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);

    QTest::mouseClick(w->BitBtnNuovo, Qt::LeftButton);
    EXPECT_EQ(recorded(), QStringList({dir.path(), "METEL.LIS", "/postazione uno"}));

    // A list kept by a library starts nothing here.
    QFile::remove(record);
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(1));
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(record));
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(GestListFixture, AProgramThatCannotStartIsReported)
{
    auto w = window();
    w->ImportProgram = dir.file("manca");
    QTest::mouseClick(w->BitBtnNuovo, Qt::LeftButton);
    EXPECT_EQ(ui.texts(), QStringList{"Errore avviando il programma!!!"});
}

TEST_F(GestListFixture, DeletingAListRemovesItsImportedRowsOnly)
{
    auto w = window();
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
    ui.yesNoAnswers = {false};
    QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM mag00").toInt(), 3);
    EXPECT_EQ(ui.texts().last(), "Vuoi veramente eliminare il listino ACME?");
    ui.yesNoAnswers = {true};
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
    QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
    EXPECT_EQ(db.scalar("SELECT group_concat(CODICE) FROM (SELECT CODICE FROM mag00 ORDER BY CODICE)").toString(),
              "A2,B1");
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 2); // the list stays registered
}

TEST(RunAndWait, GivesTheExitCode)
{
    int code = -1;
    EXPECT_TRUE(shell::RunAndWait("/bin/sh", {"-c", "exit 3"}, QString(), &code));
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(shell::RunAndWait("/nessun/programma", {}, QString()));
}

// "Gestione listini" of the main window opens the manager on Orvetta, the
// program beside Tarvello, with the workstation folder to pass on.
TEST_F(MainWindowFixture, GestioneListiniOpensThePriceListManagerOnOrvetta)
{
    shell::TFTarvello &w = start();
    QString program, workstation;
    QTimer::singleShot(0, &w, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dlg = qobject_cast<shell::TFGestList *>(top)) {
                program = dlg->ImportProgram;
                workstation = dlg->DirPrgLoc;
                dlg->BitBtn2->click();
            }
    });
    w.Action("ServiziGestioneListini")->trigger();
    EXPECT_EQ(QFileInfo(program).fileName(), core::ProgramFolders::executableName("Orvetta"));
    EXPECT_EQ(workstation, ws);
}
