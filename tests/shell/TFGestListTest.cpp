/*
 * Tests the price list manager window and RunAndWait. The data folder has two lists registered in
 * lis00, articles in mag00, and a shell script as import program that writes its working folder
 * and then each argument, one per line, to a record file. The window lists each lis00 row. Update
 * (BitBtn1) and new (BitBtnNuovo) start the import program with the program folder, list file and
 * workstation folder, or else run a library's Go or an outside updater. Delete (BitBtn3) removes a
 * list's imported rows all together or not at all. The BeforeUpdate and AfterUpdate callbacks
 * bracket each action and are counted here. The last tests open the same manager from the main
 * window.
 */
#include "MainWindowFixture.h"
#include "core/Dati.h"
#include "core/PriceSettings.h"
#include "core/ProgramFolders.h"
#include "engine/Table.h"
#include "engine/Database.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"
#include "shell/TFGestList.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QImage>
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
    // program and record are built from dir, which is declared before them, so it already exists
    // when they are initialised.
    QString program = dir.file("Orvetta");
    QString record = dir.file("argomenti.txt");

    void SetUp() override
    {
        engine::Database::createDataFolder(schema::catalogue(), dir.file("Doc"));
        db.openDataFolder(dir.file("Doc"), QString());
        // DESCRIZION is the list's name, DESCEXT the shown text and DLL its file; the .lis
        // extension leads to the import program, the .dll one to a library.
        db.exec("INSERT INTO lis00 (CODICE, DESCRIZION, DESCEXT, DLL) VALUES "
                "('1', 'ACME', 'Acme spa', 'acme.lis'), ('2', 'BETA', 'Beta srl', 'beta.dll')");
        // IMP 1 marks rows imported from a list; A2 has IMP 0 and must survive ACME's deletion.
        db.exec("INSERT INTO mag00 (LISTINO, CODICE, IMP) VALUES ('ACME', 'A1', 1), ('ACME', 'A2', 0), "
                "('BETA', 'B1', 1)");
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // pwd comes first, so the record's first line is the working folder; each quoted argument
        // follows on its own line, so "/postazione uno" stays one line.
        f.write("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '" + record.toUtf8() + "'\n");
        f.close();
        // Owner execute permission is needed for the script to be started as a program.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QStringList recorded()
    {
        QFile f(record);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece after the final newline; a missing file gives an
        // empty list.
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // The callbacks capture the pointers, so passing null counts nothing while still giving the
    // window callable functions.
    std::unique_ptr<shell::TFGestList> window(int *before = nullptr, int *after = nullptr)
    {
        auto w = std::make_unique<shell::TFGestList>(db, ui);
        w->DirPrg = dir.path();
        // The workstation folder has a blank so the test shows it reaches the program as a single
        // argument.
        w->DirPrgLoc = "/postazione uno";
        w->ImportProgram = program;
        w->BeforeUpdate = [before] { if (before) ++*before; };
        w->AfterUpdate = [after] { if (after) ++*after; };
        return w;
    }
};

TEST_F(GestListFixture, ListsTheRegisteredPriceLists)
{
    auto w = window();
    // Columns are DESCEXT, DLL and DESCRIZION, in lis00 order.
    ASSERT_EQ(w->ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(w->ListView1->topLevelItem(0)->text(0), "Acme spa");
    EXPECT_EQ(w->ListView1->topLevelItem(0)->text(1), "acme.lis");
    EXPECT_EQ(w->ListView1->topLevelItem(1)->text(2), "BETA");
    // Update and delete stay disabled until a row is selected.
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
    // The working folder equals DirPrg, and the arguments are the list's file and the workstation
    // folder.
    EXPECT_EQ(recorded(), QStringList({dir.path(), "acme.lis", "/postazione uno"}));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);

    QTest::mouseClick(w->BitBtnNuovo, Qt::LeftButton);
    // New passes the fixed file name "METEL.LIS" in place of a list's own file.
    EXPECT_EQ(recorded(), QStringList({dir.path(), "METEL.LIS", "/postazione uno"}));

    // A list kept by a library starts nothing here.
    QFile::remove(record);
    // Row 1 is beta.dll, and no libbeta.so is in the program folder here.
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
    // The first answer is no: all three rows remain, and the question names the list by
    // DESCRIZION.
    ui.yesNoAnswers = {false};
    QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM mag00").toInt(), 3);
    EXPECT_EQ(ui.texts().last(), "Vuoi veramente eliminare il listino ACME?");
    ui.yesNoAnswers = {true};
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
    QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
    // Only A1, ACME's row with IMP 1, is gone; A2 and B1 remain.
    EXPECT_EQ(db.scalar("SELECT group_concat(CODICE) FROM (SELECT CODICE FROM mag00 ORDER BY CODICE)").toString(),
              "A2,B1");
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 2); // the list stays registered
}

TEST_F(GestListFixture, UpdatingOrDeletingShowsPlainPricesMeanwhileAndPutsTheSwitchesBack)
{
    core::PriceSettings settings; // every switch on
    settings.SetPromozioni(false);
    QStringList during;
    int refreshed = 0;
    auto w = window();
    w->Settings = &settings;
    w->RefreshGrids = [&] { ++refreshed; };
    w->BeforeUpdate = [&] {
        // Each action records the five switches as digits; "00001" means everything is off except
        // Precisione.
        during << QStringLiteral("%1%2%3%4%5")
                      .arg(settings.ScontiBase())
                      .arg(settings.ScontiExtra())
                      .arg(settings.RicarichiExtra())
                      .arg(settings.Promozioni())
                      .arg(settings.Precisione());
    };
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    ui.yesNoAnswers = {true};
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(1));
    QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
    // A library that is missing: nothing runs, nothing is said, the switches come back.
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(1));
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    // Three actions ran: update ACME, delete BETA, and update BETA with its library missing.
    EXPECT_EQ(during, (QStringList{"00001", "00001", "00001"}));
    EXPECT_TRUE(settings.ScontiBase());
    EXPECT_TRUE(settings.ScontiExtra());
    EXPECT_TRUE(settings.RicarichiExtra());
    // Promozioni was off before and is off again, so the switches go back to their earlier values,
    // not simply on.
    EXPECT_FALSE(settings.Promozioni());
    EXPECT_TRUE(settings.Precisione());
    EXPECT_EQ(refreshed, 6); // forced and put back, three times
    // The missing library adds no message; only the delete question was shown.
    EXPECT_EQ(ui.texts(), QStringList{"Vuoi veramente eliminare il listino BETA?"});
}

TEST_F(GestListFixture, AnUpdateLibraryRunsItsGoFromTheProgramFolderOnly)
{
    const QString log = dir.file("go.txt");
    const testsupport::EnvironmentGuard logged("TARVELLO_LIST_UPDATE_LOG", log.toUtf8());
    // The list update module is copied as libbeta.so, the name the window is expected to load for
    // beta.dll on this platform.
    ASSERT_TRUE(QFile::copy(QStringLiteral(LIST_UPDATE_MODULE), dir.file("libbeta.so")));
    // The same name given with a folder is still taken from the program folder.
    db.exec("INSERT INTO lis00 (CODICE, DESCRIZION, DESCEXT, DLL) VALUES ('3', 'GAMMA', 'Gamma', '../altrove/beta.dll')");
    int before = 0, after = 0;
    auto w = window(&before, &after);
    // Rows 1 and 2 are BETA and GAMMA, and both resolve to the same libbeta.so.
    for (int row : {1, 2}) {
        w->ListView1->setCurrentItem(w->ListView1->topLevelItem(row));
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    }
    // One "Go" line per run, written to the log named in TARVELLO_LIST_UPDATE_LOG.
    EXPECT_EQ(QString::fromUtf8(readFile(log)), "Go\nGo\n");
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 2);
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_FALSE(QFile::exists(record)); // the import program was not started
}

TEST_F(GestListFixture, ADescriptorListStartsTheOutsideUpdaterAndAnyOtherRunsNothing)
{
    db.exec("INSERT INTO lis00 (CODICE, DESCRIZION, DESCEXT, DLL) VALUES ('3', 'GAMMA', 'Gamma', 'gamma.trl'), "
            "('4', 'DELTA', 'Delta', 'delta.txt')");
    int after = 0;
    auto w = window(nullptr, &after);
    // ImportProgram points at a file that does not exist, so any call to it would fail; the .trl
    // list must reach UpdaterProgram instead.
    w->ImportProgram = dir.file("manca");
    w->UpdaterProgram = program;
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(2));
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(recorded(), QStringList({dir.path(), "gamma.trl", "/postazione uno"}));
    QFile::remove(record);
    // Row 3 is delta.txt, an extension that starts no program or library, and no message is shown.
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(3));
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(record));
    EXPECT_EQ(after, 2); // the tables are opened again either way
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(GestListFixture, ADeletionThatFailsHalfWayRemovesNothing)
{
    // ACME gets one imported row in each of the other three tables, so all four deletions have
    // work to do.
    db.exec("INSERT INTO scoric (LISTINO, SIGLA, IMP) VALUES ('ACME', 'AC', 1)");
    db.exec("INSERT INTO promo00 (LISTINO, CODF, IMP) VALUES ('ACME', 'A1', 1)");
    db.exec("INSERT INTO categ (LISTINO, CODICE, CATEGORIA, IMP) VALUES ('ACME', 'C1', 'CAVI', 1)");
    // The last of the four deletions fails.
    db.exec("CREATE TRIGGER guasto BEFORE DELETE ON categ BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
    const auto counts = [this] {
        return QStringList{db.scalar("SELECT COUNT(*) FROM mag00").toString(),
                           db.scalar("SELECT COUNT(*) FROM scoric").toString(),
                           db.scalar("SELECT COUNT(*) FROM promo00").toString(),
                           db.scalar("SELECT COUNT(*) FROM categ").toString()};
    };
    const QStringList before = counts();
    int after = 0;
    auto w = window(nullptr, &after);
    ui.yesNoAnswers = {true};
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
    QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
    // The three deletions before the failing one are undone as well.
    EXPECT_EQ(counts(), before);
    // Two messages: the question, then the error carrying the trigger's text.
    ASSERT_EQ(ui.texts().size(), 2);
    EXPECT_TRUE(ui.texts().last().contains("disco pieno")) << ui.texts().last().toStdString();
    EXPECT_EQ(after, 1); // the supplier tables are open again
    db.exec("DROP TRIGGER guasto");
    ui.yesNoAnswers = {true};
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
    QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
    // With the trigger gone, the same deletion succeeds: mag00 keeps A2 and B1, and ACME's
    // imported rows leave the other tables.
    EXPECT_EQ(counts(), (QStringList{"2", "0", "0", "0"}));
}

TEST_F(GestListFixture, ListsShowTheirIcons)
{
    // The .lis list is expected to show Factory.ico, and the library list the .ico named after its
    // library; both are written to DirPrg.
    QImage factory(16, 16, QImage::Format_ARGB32);
    factory.fill(Qt::red);
    ASSERT_TRUE(factory.save(dir.file("Factory.ico"), "ICO"));
    QImage library(16, 16, QImage::Format_ARGB32);
    library.fill(Qt::green);
    ASSERT_TRUE(library.save(dir.file("beta.ico"), "ICO"));
    auto w = window();
    w->show();
    // The window is shown and pending events run before the icons are read.
    QApplication::processEvents();
    const auto colour = [&](int row) {
        return w->ListView1->topLevelItem(row)->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8);
    };
    EXPECT_EQ(colour(0), QColor(Qt::red));
    EXPECT_EQ(colour(1), QColor(Qt::green));
}

TEST(RunAndWait, GivesTheExitCode)
{
    int code = -1;
    // The program is started and waited for, and the exit code is stored through the pointer; a
    // program that cannot be started returns false.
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
    // The trigger is expected to run the manager modally, so this zero timer fires inside its
    // loop; the timer reads the fields and closes the dialog with BitBtn2 so the trigger returns.
    QTimer::singleShot(0, &w, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dlg = qobject_cast<shell::TFGestList *>(top)) {
                program = dlg->ImportProgram;
                workstation = dlg->DirPrgLoc;
                dlg->BitBtn2->click();
            }
    });
    w.Action("ServiziGestioneListini")->trigger();
    // executableName gives Orvetta's file name for this platform.
    EXPECT_EQ(QFileInfo(program).fileName(), core::ProgramFolders::executableName("Orvetta"));
    EXPECT_EQ(workstation, ws);
}

// "Gestione listini" of the main window: Orvetta (here a stand-in) is
// started on the list's settings file and waited for; the supplier tables
// are open again afterwards and show what it imported, and the tree reads
// the lists again at the next expansion.
TEST_F(MainWindowFixture, GestioneListiniWaitsForOrvettaAndShowsWhatItImported)
{
    shell::TFTarvello &w = start();
    // The copy is placed in the program folder under Orvetta's executable name, where the main
    // window starts it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVETTA_STANDIN),
                            QDir(prg).filePath(core::ProgramFolders::executableName("Orvetta"))));
    const QString record = dir.file("argomenti.txt");
    const testsupport::EnvironmentGuard recorded("STANDIN_RECORD", record.toUtf8());
    const testsupport::EnvironmentGuard dataFolder("STANDIN_DATA_FOLDER", w.database().dataFolder().toUtf8());
    w.database().exec("INSERT INTO lis00 (CODICE, DESCRIZION, DESCEXT, DLL) VALUES ('1', 'ACME', 'Acme', 'acme.lis')");
    QTreeWidgetItem *lists = w.CatalogRoot(1);
    ASSERT_NE(lists, nullptr);
    // A child is placed under the lists node; none left afterwards shows the node was cleared,
    // ready to be read again.
    new QTreeWidgetItem(lists, QStringList{"ACME"});
    bool openDuring = true, found = false;
    QTimer::singleShot(0, &w, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dlg = qobject_cast<shell::TFGestList *>(top)) {
                // The window's own BeforeUpdate is copied into the lambda and called first, then
                // the lambda records whether Magazzino was still open.
                dlg->BeforeUpdate = [&, before = dlg->BeforeUpdate] {
                    before();
                    openDuring = w.Dati()->Magazzino->isActive();
                };
                dlg->ListView1->setCurrentItem(dlg->ListView1->topLevelItem(0));
                QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
                // After the update, Magazzino is open again and finds the key ACME and NUOVO-1.
                found = w.Dati()->Magazzino->isActive() && w.Dati()->Magazzino->findKey({"ACME", "NUOVO-1"});
                dlg->BitBtn2->click();
            }
    });
    w.Action("ServiziGestioneListini")->trigger();
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The working folder is prg, followed by the list's file and the workstation folder.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts), (QStringList{prg, "acme.lis", ws}));
    EXPECT_FALSE(openDuring);
    EXPECT_TRUE(found);
    EXPECT_EQ(lists->childCount(), 0);
    EXPECT_TRUE(answers.shown.isEmpty());
}

// "Cancella tutti i listini": the supplier articles and every list's imported
// rows go together, or nothing goes.
TEST_F(MainWindowFixture, CancellaTuttiIListiniIsAllOrNothing)
{
    shell::TFTarvello &w = start();
    engine::Database &db = w.database();
    db.exec("INSERT INTO mag00 (LISTINO, CODICE, VALUTA, IMP) VALUES ('ACME', 'A1', 'EUR', 1), ('ACME', 'A2', 'EUR', 0)");
    db.exec("INSERT INTO scoric (LISTINO, SIGLA, IMP) VALUES ('ACME', 'AC', 1), ('ACME', 'AD', 0)");
    db.exec("INSERT INTO promo00 (LISTINO, CODF, IMP) VALUES ('ACME', 'A1', 1)");
    db.exec("INSERT INTO categ (LISTINO, CODICE, CATEGORIA, IMP) VALUES ('ACME', 'C1', 'CAVI', 1)");
    const auto counts = [&db] {
        QStringList out;
        for (const char *t : {"mag00", "scoric", "promo00", "categ"})
            out << db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toString();
        return out;
    };
    const QStringList before = counts();
    db.exec("CREATE TRIGGER guasto BEFORE DELETE ON categ BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
    answers.shown.clear(); // what the start-up said
    answers.yesNoAnswers = {true};
    w.Action("ServiziEliminaListini")->trigger();
    // All four tables keep their counts and Magazzino is open again after the failure.
    EXPECT_EQ(counts(), before);
    EXPECT_TRUE(w.Dati()->Magazzino->isActive());
    ASSERT_EQ(answers.texts().size(), 2) << answers.texts().join(" | ").toStdString();
    EXPECT_EQ(answers.texts().first(), "Vuoi veramente cancellare tutti i listini?");
    EXPECT_TRUE(answers.texts().last().contains("disco pieno"));

    db.exec("DROP TRIGGER guasto");
    // Answering no removes nothing.
    answers.yesNoAnswers = {false};
    w.Action("ServiziEliminaListini")->trigger();
    EXPECT_EQ(counts(), before);
    answers.yesNoAnswers = {true};
    w.Action("ServiziEliminaListini")->trigger();
    // scoric keeps its IMP 0 row, promo00 is emptied, and categ loses only ACME's imported row,
    // keeping any rows that were already there.
    EXPECT_EQ(counts().mid(1), (QStringList{"1", "0", QString::number(before[3].toInt() - 1)}));
    // mag00 loses every row, imported or not.
    EXPECT_EQ(counts()[0], "0");
    EXPECT_TRUE(w.Dati()->Magazzino->isActive());
}

} // namespace
