/*
 * Tests the start window TWSelListino, which reads the program arguments, finds or creates the
 * supplier's settings file in the program folder and opens the TFImpList import form for it. When
 * the program folder lacks the template named by the argument, it is installed from
 * ShippedTemplate. A new supplier's abbreviation is then asked for, cleaned and checked against
 * lis00 before its settings file is written. Both windows share one database and one
 * user-interaction object. The start window presses "&Avvia" by itself once shown, and closing the
 * import form closes it too. The last tests check the file-name and abbreviation helpers and start
 * the built program as a separate process.
 */
#include "FormFixture.h"
#include "core/AliasList.h"
#include "pricelistimport/Supplier.h"
#include "pricelistimport/TWSelListino.h"
#include "shell/MessageDialog.h"
#include "shell/TFGestList.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/ProcessGuards.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace pricelistimport;
using namespace pltest;

namespace {

class StartFixture : public FormFixture {
protected:
    QString shipped = QStringLiteral(METEL_TEMPLATE);
    std::unique_ptr<TFImpList> form;
    // start is declared after form, so it is destroyed first.
    std::unique_ptr<TWSelListino> start;

    // Orvetta's start with these arguments; the start form shows and presses
    // "&Avvia" by itself.
    void run(const QStringList &arguments)
    {
        // A new form and start window are built each time, so one test can run the start again in
        // a loop.
        form = std::make_unique<TFImpList>(folder.db, ui);
        form->RegistryFile = registryFile;
        start = std::make_unique<TWSelListino>(arguments, programFolder, folder.db, ui, *form);
        start->ShippedTemplate = shipped;
        start->show();
        // Two rounds of events let the start window show and then press Avvia on its own.
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

TEST_F(StartFixture, ANewSupplierGetsItsSettingsFileFromTheTemplate)
{
    QFile::remove(programFolder + "/METEL.LIS"); // installed on first use
    // The answer "ab cd" is cleaned to ABCD.
    ui.inputAnswers = {QStringLiteral("ab cd")};
    QFile::remove(settingsFile);
    run({"Orvetta", "METEL.LIS", "/tmp/ws"});
    EXPECT_EQ(start->windowTitle(), "Seleziona il file delle impostazioni");
    // Two messages are shown: the prompt, then the note that the template names no data file.
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_EQ(ui.shown[0].text, "Abbreviativo del fornitore (maiusc. max 10 car.):");
    EXPECT_TRUE(ui.shown[1].text.startsWith("Selezionare un file valido")); // the template names none
    // For METEL.LIS, the prompt's default text is empty.
    EXPECT_EQ(ui.inputDefaults, QStringList{""});
    EXPECT_EQ(start->SupplierAbbreviation, "ABCD");
    EXPECT_EQ(start->SettingsFile, settingsFile);
    EXPECT_TRUE(QFile::exists(programFolder + "/METEL.LIS"));
    // The new settings file carries the supplier name ABCD.
    EXPECT_EQ(LisSettingsFile(settingsFile).supplierName(), "ABCD");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Importazione: Listino ABCD");
}

TEST_F(StartFixture, AbbreviationsAreCleanedOrRefused)
{
    // USATO is taken, so the answer "usato" is refused once uppercased.
    folder.db.exec("INSERT INTO lis00 (CODICE, DESCRIZION) VALUES ('1', 'USATO')");
    // Each case covers one answer. More than ten characters are cut to ten, and spaces are
    // removed. A lowercase argument makes the prompt default "metel". Whitespace only, a path such
    // as ../X, and a cancelled prompt (nullopt) are refused; the cancelled prompt is refused
    // silently, so the prompt is the last text shown.
    const struct {
        const char *argument;
        std::optional<QString> answer;
        const char *abbreviation; // empty: refused
        const char *shownLast;
        const char *promptStart;
    } cases[] = {
        {"METEL.LIS", QStringLiteral("abcdefghijkl"), "ABCDEFGHIJ", nullptr, ""},
        {"metel.lis", QStringLiteral("x y"), "XY", nullptr, "metel"},
        {"METEL.LIS", QStringLiteral("usato"), "", "Abbreviativo di fornitore non valido o già presente.", ""},
        {"METEL.LIS", QStringLiteral("   "), "", "Abbreviativo di fornitore non valido o già presente.", ""},
        {"METEL.LIS", QStringLiteral("../X"), "", "Abbreviativo di fornitore non valido o già presente.", ""},
        {"METEL.LIS", std::nullopt, "", "Abbreviativo del fornitore (maiusc. max 10 car.):", ""},
    };
    for (const auto &c : cases) {
        ui.clear();
        ui.inputDefaults.clear();
        ui.inputAnswers = {c.answer};
        run({"Orvetta", c.argument});
        EXPECT_EQ(ui.inputDefaults, QStringList{c.promptStart}) << c.argument;
        // A non-empty abbreviation means the answer was accepted, and its settings file is written
        // as the abbreviation plus .lis in the program folder.
        if (*c.abbreviation) {
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(QFile::exists(programFolder + "/" + c.abbreviation + ".lis")) << c.abbreviation;
            // Closed so the next case starts with no form showing.
            form->close();
        } else {
            EXPECT_FALSE(start->isVisible()) << c.shownLast;
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(ui.shown.last().text, c.shownLast);
        }
        QApplication::processEvents();
    }
    // No settings file appears for a refused name, and no X.lis lands in the fixture folder.
    EXPECT_FALSE(QFile::exists(programFolder + "/USATO.lis"));
    EXPECT_FALSE(QFile::exists(folder.dir.file("X.lis")));
}

// The program's own message boxes, owned by the start window as the program
// wires them: the refusal that follows the abbreviation's input box shows
// over the start window, not at the centre of the screen, although no window
// has the keyboard once the input box has closed.
TEST_F(StartFixture, TheRefusalAfterTheAbbreviationShowsOverTheStartWindow)
{
    folder.db.exec("INSERT INTO lis00 (CODICE, DESCRIZION) VALUES ('1', 'USATO')");
    // Real message boxes are used instead of scripted ones, so the box's parent can be checked.
    shell::PlainDialogs dialogs;
    form = std::make_unique<TFImpList>(folder.db, dialogs);
    form->RegistryFile = registryFile;
    start = std::make_unique<TWSelListino>(QStringList{"Orvetta", "METEL.LIS"}, programFolder, folder.db, dialogs,
                                           *form);
    start->ShippedTemplate = shipped;
    // Boxes shown through dialogs get the start window as owner.
    dialogs.setOwner(start.get());

    QWidget *owner = nullptr;
    QString said;
    // Each pushed script handles the next modal dialog that opens, in order.
    testsupport::ModalScripts modal;
    modal.scripts.push_back([](QDialog &d) {
        auto *input = qobject_cast<QInputDialog *>(&d);
        ASSERT_TRUE(input) << d.metaObject()->className();
        ASSERT_TRUE(QTest::qWaitForWindowActive(input));
        auto *edit = input->findChild<QLineEdit *>();
        ASSERT_TRUE(edit);
        QTest::keyClicks(edit, "usato");
        QTest::keyClick(edit, Qt::Key_Return);
        // As under a window manager: the input box gone, no window has the
        // keyboard until the next one takes it.
        QApplication::setActiveWindow(nullptr);
    });
    modal.scripts.push_back([&](QDialog &d) {
        auto *box = qobject_cast<QMessageBox *>(&d);
        ASSERT_TRUE(box) << d.metaObject()->className();
        // Recorded for the checks after the window has closed.
        owner = box->parentWidget();
        said = box->text();
        ASSERT_TRUE(QTest::qWaitForWindowActive(box));
        QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
    });
    start->show();
    // The start window presses "&Avvia" by itself, asks, refuses and closes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !start->isVisible(); }));
    // The input dialog is seen with an empty name and the message box as MessageDlg.
    EXPECT_EQ(modal.seen, QStringList({"", "MessageDlg"}));
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    EXPECT_EQ(said, "Abbreviativo di fornitore non valido o già presente.");
    EXPECT_EQ(owner, start.get());
}

TEST_F(StartFixture, AMissingTemplateEndsTheProgram)
{
    QFile::remove(programFolder + "/METEL.LIS");
    // With no template installed and none shipped, a new list cannot be made and the program ends.
    shipped.clear();
    ui.inputAnswers = {QStringLiteral("NUOVO")};
    run({"Orvetta", "METEL.LIS"});
    EXPECT_EQ(ui.shown.last().text,
              "Il file contenente le impostazioni base è stato cancellato. Impossibile creare un nuovo listino.");
    EXPECT_FALSE(start->isVisible());
    // The abbreviation was asked for, but no settings file was written.
    EXPECT_FALSE(QFile::exists(programFolder + "/NUOVO.lis"));
}

TEST_F(StartFixture, StartedByHandWithoutASettingsFileItSaysHowItIsStarted)
{
    // Without a settings-file argument, the message tells how the program is started from
    // "Gestione listini".
    run({"Orvetta"});
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].text.contains("\"Gestione listini\"")) << ui.shown[0].text.toStdString();
    EXPECT_TRUE(ui.shown[0].text.contains("Orvetta METEL.LIS"));
    EXPECT_FALSE(start->isVisible());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(StartFixture, AnExistingSupplierOpensItsSettingsWhateverTheirCase)
{
    // "abcd.LIS" matches ABCD.lis whatever the case. SupplierAbbreviation keeps the argument's
    // spelling while the form shows ABCD.
    run({"Orvetta", "abcd.LIS", "/tmp/ws"});
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(start->SupplierAbbreviation, "abcd");
    EXPECT_EQ(start->SettingsFile, settingsFile);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->EditFornitore->text(), "ABCD");
    // Closing the import form ends the program.
    form->close();
    QApplication::processEvents();
    EXPECT_FALSE(start->isVisible());
}

TEST_F(StartFixture, AnUnknownSettingsFileIsReported)
{
    run({"Orvetta", "NESSUNO.lis"});
    QApplication::processEvents();
    ASSERT_FALSE(ui.shown.isEmpty());
    // The reported path is the program folder plus the name as given.
    EXPECT_TRUE(ui.shown[0].text.startsWith("File " + programFolder + "/NESSUNO.lis non trovato."));
    EXPECT_FALSE(start->isVisible());
}

// The whole road as a person takes it: a new supplier from the template, a
// field's limits set in the dialog, the import, and the list then in
// Tarvello's "Gestione listini".
TEST_F(StartFixture, ANewSupplierIsSetUpImportedAndListed)
{
    // Neither the settings file nor the installed template exists, as on first use.
    QFile::remove(settingsFile);
    QFile::remove(programFolder + "/METEL.LIS");
    writeArticles(12);
    ui.inputAnswers = {QStringLiteral("ab cd")};
    run({"Orvetta", "METEL.LIS", "/tmp/ws"});
    ASSERT_TRUE(form->isVisible());
    // The template names no data file: the details are shown to pick one.
    EXPECT_TRUE(form->detailsShown());
    EXPECT_TRUE(ui.texts().last().startsWith("Selezionare un file valido"));

    struct Chooser : IFileChooser {
        QString file;
        // Returns the data file without opening a dialog.
        QString chooseFile(QWidget *, const QString &, const QString &) override { return file; }
    } chooser;
    chooser.file = dataFile;
    form->setFileChooser(&chooser);
    QTest::mouseClick(form->BrowseButton, Qt::LeftButton);
    EXPECT_EQ(form->EditFile->text(), dataFile);

    // The description is read one column shorter.
    const int row = rowOf(*form, "DESCRIZIONE");
    doubleClickRow(*form, row);
    TWScegliLimiti *dlg = form->limitsDialog();
    ASSERT_NE(dlg, nullptr);
    // Unchecking the blue marker leaves only the black one to move, so one step left gives 74.
    QTest::mouseClick(dlg->PBlu, Qt::LeftButton); // the black marker alone
    QTest::mouseClick(dlg->UpDownLeft, Qt::LeftButton);
    EXPECT_EQ(dlg->EditAl->text(), "74");
    dlg->close();
    QApplication::processEvents();

    ui.yesNoAnswers = {true}; // save the changed settings
    QSignalSpy startClosed(start.get(), &QObject::destroyed);
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(form->lastResult().outcome, ImportResult::Outcome::Imported);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(start->isVisible());
    // The list is newly registered, so the rebuild message ends the run.
    EXPECT_TRUE(ui.texts().last().contains("Ricrea albero"));

    const LisSettingsFile saved(settingsFile);
    EXPECT_EQ(saved.dataFile(), dataFile);
    EXPECT_EQ(saved.findFieldDefinition("DESCRIZIONE")->to, 74);
    EXPECT_EQ(saved.supplierName(), "ABCD");
    // All 12 rows are marked as imported.
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM mag00 WHERE LISTINO='ABCD' AND IMP=1"), 12);

    // Tarvello's price-list manager lists it, updated by this file.
    shell::TFGestList lists(folder.db, ui);
    ASSERT_EQ(lists.ListView1->topLevelItemCount(), 1);
    QTreeWidgetItem *item = lists.ListView1->topLevelItem(0);
    EXPECT_EQ(item->text(0), "ABCD (orvt.)");
    EXPECT_EQ(item->text(1), "ABCD.lis");
    EXPECT_EQ(item->text(2), "ABCD");
}

TEST(Supplier, FindsFilesWithoutRegardToCase)
{
    testsupport::TempDir dir;
    QFile f(dir.file("Abcd.LIS"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // An existing file is returned with its own case.
    EXPECT_EQ(FindFileNoCase(dir.path(), "ABCD.lis"), dir.file("Abcd.LIS"));
    // When no file matches, the name is joined to the folder as given.
    EXPECT_EQ(FindFileNoCase(dir.path(), "EFGH.lis"), dir.file("EFGH.lis"));
    EXPECT_EQ(CleanAbbreviation(" ab cd "), "ABCD");
    // à is left lowercase while b and c become uppercase.
    EXPECT_EQ(CleanAbbreviation("àbc"), "àBC");
    EXPECT_FALSE(IsUsableAbbreviation("A/B"));
    EXPECT_FALSE(IsUsableAbbreviation(".."));
    // Slashes and .. are refused, and & is accepted.
    EXPECT_TRUE(IsUsableAbbreviation("B&B"));
}

// The built program: it finds the data folder through Tarvello's alias,
// installs the template into the program folder and opens the supplier's
// settings in the import form.
TEST_F(FormFixture, TheProgramStartsOnTheAliasedDataFolder)
{
    testsupport::UserSettingsGuard settingsGuard; // the alias set here
    QFile::remove(programFolder + "/METEL.LIS");
    core::AliasList().setPath(QStringLiteral("TARVELLO"), folder.data);
    const QString picture = folder.dir.file("orvetta.png");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // TARVELLO_PRG points the program at the test's program folder, and TARVELLO_SCREENSHOT names
    // the picture it writes. The offscreen platform needs no display.
    env.insert("TARVELLO_PRG", programFolder);
    env.insert("TARVELLO_SCREENSHOT", picture);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ORVETTA_BINARY), {"ABCD.lis", folder.dir.file("ws")});
    // The program gets up to 60 seconds, and its standard error is printed on failure.
    ASSERT_TRUE(p.waitForFinished(60000)) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // A non-empty picture shows that the program got as far as showing its window.
    EXPECT_GT(QFileInfo(picture).size(), 0);
    EXPECT_TRUE(QFile::exists(programFolder + "/METEL.LIS"));
}

} // namespace
