/*
 * Tests TReindexForm, which lists reindex sections as checkable items and rebuilds indexes while a
 * progress bar advances. Without any INDICI rows the list holds a single all-tables section; with
 * rows, the sections come from their SEZIONE values, filtered by the module entries in
 * Tarvello.ini. The closing warnings appear only after events are processed, and a module marked
 * active adds a second warning and disables the run buttons.
 */
#include "datafolders/TReindexForm.h"

#include "platform/IniFile.h"
#include "tests/datafolders/DataFoldersFixture.h"

#include <QCheckBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace datafolders;
using namespace datafolderstest;
using Shown = platform::ScriptedUserInteraction::Shown;

TEST(TReindexFormTest, WithoutDefinitionsEveryTableIsRebuiltWithProgress)
{
    Workstation ws;
    TReindexForm form(ws.host);
    form.show();
    // The window stands at its full size, filled, before the warning comes.
    EXPECT_TRUE(ws.ui.texts(Shown::Warning).isEmpty());
    EXPECT_GE(form.height(), form.sizeHint().height());
    EXPECT_GE(form.width(), form.minimumSizeHint().width());
    // Processing events delivers the queued warning.
    QCoreApplication::processEvents();
    EXPECT_EQ(ws.ui.texts(Shown::Warning),
              QStringList({"Chiudere il programma Tarvello su tutti gli altri computer."}));
    ASSERT_EQ(form.CheckListBox1->count(), 1);
    EXPECT_EQ(form.CheckListBox1->item(0)->text(), TReindexForm::allTablesSection());
    // BitBtn1 checks every section, and BitBtn2 below clears them again.
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(form.CheckListBox1->item(0)->checkState(), Qt::Checked);
    form.CheckBox1->setChecked(true);
    QTest::mouseClick(form.BitBtn3, Qt::LeftButton);
    // The whole-database run advances the bar by more than five steps and ends full.
    EXPECT_GT(form.ProgressBar1->maximum(), 5);
    EXPECT_EQ(form.ProgressBar1->value(), form.ProgressBar1->maximum());
    EXPECT_EQ(ws.ui.texts(Shown::Warning).last(), QStringLiteral("Ricostruzione indici completata !"));
    // The database is closed for the rebuild and opened again.
    EXPECT_EQ(ws.calls, QStringList({"close", "open"}));
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    EXPECT_EQ(form.CheckListBox1->item(0)->checkState(), Qt::Unchecked);
}

TEST(TReindexFormTest, SectionsOfTheDefinitionsAndRunningModules)
{
    Workstation ws;
    // Three INDICI rows on doct00, one per section; ?5 fills both INDICE and CAMPI, and FIRST is
    // quoted as an identifier.
    for (const auto &[id, prg, section, table, index, first] :
         {std::tuple{1, "", "Documenti", "doct00", "NUMERO", true},
          std::tuple{2, "Cassolva", "Cassa", "doct00", "DATA", false},
          std::tuple{3, "Semprulo", "Contabilita", "doct00", "ANNO", false}})
        ws.prg.exec(QStringLiteral("INSERT INTO INDICI (ID, PRG, SEZIONE, TABELLA, DATABASE, TIPO, INDICE, CAMPI, "
                                   "EXPRESSION, \"FIRST\") VALUES (?1, ?2, ?3, ?4, 'TARVELLO', 'DBF', ?5, ?5, 0, ?6)"),
                    {id, QString::fromLatin1(prg), QString::fromLatin1(section), QString::fromLatin1(table),
                     QString::fromLatin1(index), first ? 1 : 0});
    const QString ini = ws.prgFolder() + "/Tarvello.ini";
    platform::IniFile::update(ini, [](platform::IniFile &f) {
        f.writeString("Moduli", "Cassolva", "Cassolva");
        f.writeString("Moduli", "Semprulo", "Semprulo");
        f.writeString("Cassolva", "Installato", "S");
        // Semprulo is marked not installed, so its Contabilita section does not appear.
        f.writeString("Semprulo", "Installato", "N");
    });
    {
        TReindexForm form(ws.host);
        form.show();
        QStringList sections;
        for (int i = 0; i < form.CheckListBox1->count(); ++i)
            sections << form.CheckListBox1->item(i)->text();
        EXPECT_EQ(sections, QStringList({"Documenti", "Cassa"})); // the module not installed is left out
        // Only the Documenti section is checked, so the run has a single step and builds one index
        // on doct00.
        form.CheckListBox1->item(0)->setCheckState(Qt::Checked);
        QTest::mouseClick(form.BitBtn3, Qt::LeftButton);
        EXPECT_EQ(form.ProgressBar1->maximum(), 1);
        EXPECT_EQ(ws.ui.texts(Shown::Warning).last(), QStringLiteral("Ricostruzione indici completata !"));
        EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'doct00'")
                      .toInt(),
                  1);
    }
    // A module at work: both warnings, and nothing can run.
    platform::IniFile::update(ini, [](platform::IniFile &f) { f.writeString("Cassolva", "Attivo", "S"); });
    // Cleared so that only the warnings of the new form are compared.
    ws.ui.clear();
    // A new form reads the ini again, now with Cassolva marked Attivo.
    TReindexForm busy(ws.host);
    busy.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(ws.ui.texts(Shown::Warning),
              QStringList({"Chiudere il programma Tarvello su tutti gli altri computer.",
                           "Chiudere tutti i moduli prima di effettuare l'indicizzazione"}));
    // Both the check-all button and the run button are disabled while a module is active.
    EXPECT_FALSE(busy.BitBtn1->isEnabled());
    EXPECT_FALSE(busy.BitBtn3->isEnabled());
}
