/*
 * Exercises the import form TFImpList and its limits dialog TWScegliLimiti through simulated
 * clicks and direct widget edits, with FormFixture supplying a settings file, a data file and a
 * database. The form loads the supplier's settings into its edit fields and the DBGrid1 field
 * grid, and tracks edits through FirstChangedSetting. On BitBtn1 it asks whether to save changed
 * settings before running the import, whose result lastResult keeps. Double-clicking a grid row
 * opens the limits dialog, whose LimitsRuler markers set the field's first and last column;
 * closing the dialog writes them back to the row. Questions are answered from ui.yesNoAnswers, and
 * every shown text is recorded.
 */
#include "FormFixture.h"
#include "tests/support/CancelledFileDialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using namespace pricelistimport;
using namespace pltest;

using Shown = platform::ScriptedUserInteraction::Shown;

TEST_F(FormFixture, ShowsTheSettingsOfTheFile)
{
    auto form = showForm();
    EXPECT_EQ(form->windowTitle(), "Importazione: Listino ABCD");
    EXPECT_EQ(form->EditFornitore->text(), "ABCD");
    EXPECT_EQ(form->SpinRiga->value(), 2);
    EXPECT_EQ(form->EditFile->text(), dataFile);
    EXPECT_EQ(form->ComboMigliaia->currentText(), "No");
    // The grid has one row per field definition of the METEL template.
    EXPECT_EQ(form->DBGrid1->rowCount(), LisSettingsFile::fromData(metelTemplate()).fields().size());
    const int row = rowOf(*form, "CODPRODUTTORE");
    EXPECT_EQ(form->DBGrid1->item(row, 0)->text(), "Codice prodotto del produttore");
    // Columns 1 and 2 hold the first and last character of the field, so CODPRODUTTORE spans 4 to
    // 19.
    EXPECT_EQ(form->DBGrid1->item(row, 1)->text(), "4");
    EXPECT_EQ(form->DBGrid1->item(row, 2)->text(), "19");
    EXPECT_FALSE(form->detailsShown()); // the data file exists
    EXPECT_EQ(form->Button1->text(), "Visualizza dettagli importazione >>");
    EXPECT_FALSE(form->CheckBoxConnessioni->isEnabled());
    // Nothing has been edited yet, so the value is 0.
    EXPECT_EQ(form->FirstChangedSetting(), 0);
    // A data file that exists raises no message when the form shows.
    EXPECT_TRUE(ui.shown.isEmpty());

    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_TRUE(form->detailsShown());
    EXPECT_EQ(form->Button1->text(), "<< Nascondi dettagli importazione");
}

TEST_F(FormFixture, AskesForADataFileWhenTheFileHasNone)
{
    // The settings name "a:\\" as the data file, which is no file. So the form opens with its
    // details shown and says so.
    writeSettings(QStringLiteral("a:\\"));
    auto form = showForm();
    EXPECT_TRUE(form->detailsShown());
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].text, "Selezionare un file valido per l'importazione da:\nPRELEVA DATI DAL FILE:\n"
                                "nei dettagli di configurazione del listino.");
    // Importing anyway ends at the missing-file message, and the form stays open.
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(ui.texts().last(), "Non trovo il file del listino.");
    EXPECT_TRUE(form->isVisible());
}

// "Preleva dati dal file" of a supplier whose settings name no data file
// proposes the home folder, then the folder of the data file chosen last;
// the browse starts there, the program's own file dialog too.
TEST_F(FormFixture, WithoutADataFileTheLastFolderOrTheHomeFolderIsProposed)
{
    writeSettings(QStringLiteral("a:\\"));
    const QString home = QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/"));
    const QString last = QDir::toNativeSeparators(QFileInfo(dataFile).absolutePath() + QStringLiteral("/"));
    // Records the folder the browse starts from and returns a fixed file, so no real dialog opens.
    struct Chooser : IFileChooser {
        QString file, start;
        QString chooseFile(QWidget *, const QString &, const QString &from) override
        {
            start = from;
            return file;
        }
    } chooser;
    chooser.file = dataFile;
    {
        auto form = showForm();
        EXPECT_TRUE(form->detailsShown());
        EXPECT_EQ(form->EditFile->text(), home);
        EXPECT_EQ(form->FirstChangedSetting(), 0); // a proposal is no change
        form->setFileChooser(&chooser);
        QTest::mouseClick(form->BrowseButton, Qt::LeftButton);
        EXPECT_EQ(chooser.start, home);
        EXPECT_EQ(form->EditFile->text(), dataFile);
        // Picking a file does count as a change, unlike the proposal.
        EXPECT_EQ(form->FirstChangedSetting(), 250);
        // BitBtn2 closes without saving, so the settings file keeps "a:\\", as checked once the
        // form is gone.
        QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
    }
    EXPECT_EQ(LisSettingsFile(settingsFile).dataFile(), QStringLiteral("a:\\"));

    // Another day: the folder of that file. The program's file dialog opens
    // there; cancelled, it changes nothing.
    auto form = showForm();
    // The folder of the file picked earlier is proposed, although the settings were never saved.
    EXPECT_EQ(form->EditFile->text(), last);
    testsupport::CancelledFileDialog fileDialog;
    QTest::mouseClick(form->BrowseButton, Qt::LeftButton);
    EXPECT_EQ(QDir::toNativeSeparators(fileDialog.folder + QStringLiteral("/")), last);
    EXPECT_EQ(form->EditFile->text(), last);
    EXPECT_EQ(form->FirstChangedSetting(), 0);
}

TEST_F(FormFixture, AMissingSettingsFileIsReportedAndTheFormCloses)
{
    QFile::remove(settingsFile);
    // Built by hand instead of with showForm so the settings file can be removed first.
    auto form = std::make_unique<TFImpList>(folder.db, ui);
    form->SupplierAbbreviation = QStringLiteral("ABCD");
    form->SettingsFile = settingsFile;
    QSignalSpy finished(form.get(), &QDialog::finished);
    form->show();
    // The missing file is handled after show through the event loop. Two rounds of events let the
    // message and the close happen before finished is counted.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(finished.size(), 1);
    ASSERT_FALSE(ui.shown.isEmpty());
    EXPECT_EQ(ui.shown[0].text, "File " + settingsFile
                                    + " non trovato. Questo file è indispensabile per eseguire l'importazione "
                                      "del listino. Impossibile proseguire.");
}

TEST_F(FormFixture, TheLimitsDialogOpensOnTheRowAndWritesItBack)
{
    auto form = showForm();
    const int row = rowOf(*form, "CODPRODUTTORE");
    doubleClickRow(*form, row);
    TWScegliLimiti *dlg = form->limitsDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Definizione degli estremi del campo");
    // Marker positions are pixel edges of cells 7 pixels wide starting at x 2. Column 4's left
    // edge is 2 + 3 × 7 = 23, and column 19's right edge is 2 + 19 × 7 = 135.
    EXPECT_EQ(dlg->PTesta->blueLeft(), 23);
    EXPECT_EQ(dlg->PTesta->blackLeft(), 135);
    EXPECT_EQ(dlg->EditDal->text(), "4");
    EXPECT_EQ(dlg->EditAl->text(), "19");
    // The width counts both ends: 19 − 4 + 1 = 16.
    EXPECT_EQ(dlg->EditTot->text(), "16");
    EXPECT_EQ(dlg->EditCampo->text(), "Codice prodotto del produttore");
    EXPECT_TRUE(dlg->PBlu->isChecked());
    EXPECT_TRUE(dlg->PNero->isChecked());
    EXPECT_FALSE(dlg->CBDecimali->isVisible());
    EXPECT_EQ(dlg->PTesta->lines().size(), LimitsRuler::Lines);
    // Line index 1 of the ruler is the first data line of the file, the fixture's article with
    // code 0 and list price 10000.
    EXPECT_EQ(dlg->PTesta->lines().at(1), metelLine(MetelArticle{.code = "0", .list = 10000}));

    // Both markers one column right, then the first one back.
    QTest::mouseClick(dlg->UpDownRight, Qt::LeftButton);
    // Both markers are checked, so both step: 4 to 5 and 19 to 20.
    EXPECT_EQ(dlg->EditDal->text(), "5");
    EXPECT_EQ(dlg->EditAl->text(), "20");
    QTest::mouseClick(dlg->PNero, Qt::LeftButton); // only the blue marker now
    QTest::mouseClick(dlg->UpDownLeft, Qt::LeftButton);
    EXPECT_EQ(dlg->EditDal->text(), "4");
    EXPECT_EQ(dlg->EditAl->text(), "20");
    // Only Dal moved back, so the width is 20 − 4 + 1 = 17.
    EXPECT_EQ(dlg->EditTot->text(), "17");
    dlg->close();
    QApplication::processEvents();
    // Closing the dialog clears the form's pointer to it.
    EXPECT_EQ(form->limitsDialog(), nullptr);
    EXPECT_EQ(form->fieldRows()[row].Dal, 4);
    EXPECT_EQ(form->fieldRows()[row].Al, 20);
    EXPECT_EQ(form->fieldRows()[row].Tipo, "A");
    EXPECT_EQ(form->DBGrid1->item(row, 2)->text(), "20");
    // FirstChangedSetting reports the changed field's row counted from one.
    EXPECT_EQ(form->FirstChangedSetting(), row + 1);
}

TEST_F(FormFixture, ClosingTheLimitsDialogUnchangedChangesNothing)
{
    auto form = showForm();
    // Opening and closing the dialog without touching anything leaves each of the four fields
    // unchanged.
    for (const char *name : {"SIGLA", "QTACARTONE", "PRZPUB", "DATAVAR"}) {
        doubleClickRow(*form, rowOf(*form, name));
        ASSERT_NE(form->limitsDialog(), nullptr);
        form->limitsDialog()->close();
        QApplication::processEvents();
    }
    EXPECT_EQ(form->FirstChangedSetting(), 0);
}

TEST_F(FormFixture, TheLimitsDialogStoresTheChosenType)
{
    const struct {
        const char *field;
        const char *type;
        int decimals; // -1: leave the list alone
        const char *stored;
    } cases[] = {{"SIGLA", "N", -1, "N0"}, {"SIGLA", "N", 2, "N2"}, {"SIGLA", "D", -1, "D"},
                 {"PRZPUB", "N", 3, "N3"}, {"PRZPUB", "A", -1, "A"}};
    for (const auto &c : cases) {
        auto form = showForm();
        const int row = rowOf(*form, c.field);
        doubleClickRow(*form, row);
        TWScegliLimiti *dlg = form->limitsDialog();
        ASSERT_NE(dlg, nullptr);
        dlg->CBTipo->setCurrentText(c.type);
        // The decimals combo is offered only for type N.
        EXPECT_EQ(dlg->CBDecimali->isVisible(), QString(c.type) == "N");
        if (c.decimals >= 0)
            dlg->CBDecimali->setCurrentIndex(c.decimals);
        dlg->close();
        QApplication::processEvents();
        EXPECT_EQ(form->fieldRows()[row].Tipo, c.stored) << c.field << " " << c.type;
    }
}

TEST(LimitsRuler, PlacesAndSnapsMarkersOnCharacterCells)
{
    // These values fit cells 7 pixels wide starting at x 2. blueLeftOf(c) is 2 + 7(c − 1) and
    // blackLeftOf(c) is 2 + 7c.
    EXPECT_EQ(LimitsRuler::blueLeftOf(4), 23);
    EXPECT_EQ(LimitsRuler::blackLeftOf(19), 135);
    EXPECT_EQ(LimitsRuler::firstColumnOf(23), 4);
    EXPECT_EQ(LimitsRuler::lastColumnOf(135), 19);
    // snap rounds to the nearest cell edge. Three pixels past 23 goes back to 23, four past goes
    // on to 30, and 0 goes to the first edge, 2.
    EXPECT_EQ(LimitsRuler::snap(23 + 3), 23);
    EXPECT_EQ(LimitsRuler::snap(23 + 4), 30);
    EXPECT_EQ(LimitsRuler::snap(23), 23);
    EXPECT_EQ(LimitsRuler::snap(0), 2);
}

TEST_F(FormFixture, AMarkerIsDraggedWithTheMouse)
{
    auto form = showForm();
    doubleClickRow(*form, rowOf(*form, "CODPRODUTTORE"));
    TWScegliLimiti *dlg = form->limitsDialog();
    ASSERT_NE(dlg, nullptr);
    LimitsRuler *ruler = dlg->PTesta;
    // Pressed on the black marker's line under the ruler, dropped 4 pixels
    // past column 25's boundary: the next boundary.
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(135 + 2, 200));
    // A move with the left button held is sent between press and release, as a real drag would
    // send.
    QMouseEvent move(QEvent::MouseMove, QPointF(170, 200), ruler->mapToGlobal(QPointF(170, 200)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ruler, &move);
    // blackLeftOf(25) + 4 = 177 + 4 = 181, which is nearer 184, blackLeftOf(26), than 177.
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(LimitsRuler::blackLeftOf(25) + 4, 10));
    EXPECT_EQ(ruler->blackLeft(), LimitsRuler::blackLeftOf(26));
    EXPECT_EQ(dlg->EditAl->text(), "26");
    // The blue marker is dropped 3 pixels past a boundary: back onto it.
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(23 + 3, 5));
    // blueLeftOf(10) + 3 = 65 + 3 = 68, which snaps back to 65, column 10.
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(LimitsRuler::blueLeftOf(10) + 3, 10));
    EXPECT_EQ(dlg->EditDal->text(), "10");
    // Not past the last column.
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(LimitsRuler::blueLeftOf(10) + 3, 5));
    // blueLeftOf(40) = 275 lies beyond the black marker at column 26 (184), so Dal stays 10.
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(LimitsRuler::blueLeftOf(40), 10));
    EXPECT_EQ(dlg->EditDal->text(), "10");
    // Closed here so the dialog does not outlive the form.
    dlg->close();
}

TEST_F(FormFixture, ChangedSettingsAreWrittenBackAfterAskingThenTheListIsImported)
{
    auto form = showForm();
    const QByteArray before = settingsBytes();
    // Both separators change from No, and FirstChangedSetting turns nonzero.
    form->ComboMigliaia->setCurrentText(".");
    form->ComboDecimali->setCurrentText(",");
    EXPECT_EQ(form->FirstChangedSetting(), 248);
    // Yes means the settings are saved before the import runs.
    ui.yesNoAnswers = {true};
    QSignalSpy finished(form.get(), &QDialog::finished);
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(ui.texts(Shown::Question).value(0),
              "Le impostazioni sono cambiate. Salvare e applicare le nuove impostazioni. Se si sceglie \"No\" "
              "verranno ripristinate le configurazioni originali.");
    QByteArray expected = before;
    // Only the two separator lines differ from the file as it was, byte for byte.
    expected.replace("SEPARATOREM=No", "SEPARATOREM=.").replace("SEPARATORED=No", "SEPARATORED=,");
    EXPECT_EQ(settingsBytes(), expected);
    EXPECT_EQ(form->lastResult().outcome, ImportResult::Outcome::Imported);
    // The fixture's five articles are imported, and the form then finishes once.
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM mag00 WHERE LISTINO='ABCD'"), 5);
    EXPECT_EQ(finished.size(), 1);
}

TEST_F(FormFixture, DecliningTheChangedSettingsImportsWithTheFileOnes)
{
    auto form = showForm();
    const QByteArray before = settingsBytes();
    const int row = rowOf(*form, "PRZPUB");
    // Editing the grid cell updates the field row at once.
    form->DBGrid1->item(row, 3)->setText("N4"); // as typed in the grid
    EXPECT_EQ(form->fieldRows()[row].Tipo, "N4");
    ui.yesNoAnswers = {false};
    // No leaves the file untouched and returns the row to N2, so the prices are read with two
    // decimals.
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_EQ(form->fieldRows()[row].Tipo, "N2");
    EXPECT_DOUBLE_EQ(folder.value("SELECT PREZZOL FROM mag00 WHERE CODICE='ABC3'").toDouble(), 100.03);
}

TEST_F(FormFixture, AbortDuringTheImportLeavesTheTablesAsTheyWere)
{
    // 3000 articles keep the import running long enough for the progress bar to move.
    writeArticles(3000);
    auto form = showForm();
    // Deleting the previous list still leaves the tables empty, since they held nothing before.
    form->CheckBoxCancella->setChecked(true);
    QSignalSpy finished(form.get(), &QDialog::finished);
    bool wasBusy = false;
    QString caption;
    // "Interrompi" is pressed when the bar first moves.
    QObject::connect(form->ProgressBar1, &QProgressBar::valueChanged, form.get(), [&] {
        // Once a call has seen the form busy, later changes of the bar do nothing.
        if (wasBusy)
            return;
        wasBusy = form->Busy;
        caption = form->BitBtn2->text();
        // While busy, BitBtn2 reads Interrompi and stops the run instead of closing the form.
        QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
    });
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(wasBusy);
    EXPECT_EQ(caption, "Interrompi");
    EXPECT_EQ(form->lastResult().outcome, ImportResult::Outcome::Cancelled);
    // Neither mag00 nor lis00 keeps a row from the cancelled run.
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM mag00"), 0);
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM lis00"), 0);
    EXPECT_TRUE(ui.texts().contains("Importazione abortita dall'utente"));
    EXPECT_EQ(finished.size(), 1);
}

TEST_F(FormFixture, ADeclinedImportKeepsTheFormOpenToPutTheSettingsRight)
{
    // Prices written with separators the settings do not know.
    QStringList lines{metelHeader()};
    MetelArticle a;
    QString line = metelLine(a);
    // The PRZGROS field holds 60,00, with a comma the settings do not expect.
    line.replace(92, 11, QStringLiteral("0000060,00 "));
    lines << line;
    writeLines(dataFile, lines);
    auto form = showForm();
    // No answer is queued, and the question about importing the rest ends Declined.
    ui.yesNoAnswers = {};
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(form->lastResult().outcome, ImportResult::Outcome::Declined);
    // A declined import keeps the form open, with import enabled and BitBtn2 back to Annulla.
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->BitBtn1->isEnabled());
    EXPECT_EQ(form->BitBtn2->text(), "Annulla");
    EXPECT_TRUE(ui.texts().last().contains("riga 2: numero non valido nel campo PRZGROS"));
}
