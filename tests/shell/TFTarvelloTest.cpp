/*
 * Tests the main window by starting it over the fixture's workstation and program folders, with
 * message boxes answered from the scripted queues in answers. Each test drives menu actions,
 * session setters or callbacks assigned on documents(), then closes the window and reads back the
 * local, database and program INI files, the registry file and database tables. Several tests call
 * window.reset() and start again to check that what a close wrote is read back by the next start.
 * Callbacks on documents() let a test choose whether a save or new-document step succeeds and
 * count how often it runs.
 */
#include "MainWindowFixture.h"

#include "core/Dati.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "shell/Assistant.h"
#include "shell/MessageDialog.h"
#include "shell/TFPausa.h"
#include "tests/support/ModalScripts.h"

#include <QFile>
#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using platform::ScriptedUserInteraction;

namespace {

// Lists a menu's entries by object name, with a separator as "-", so a whole menu can be compared
// with one QStringList; the File menu, for instance, gives "FileSolaLettura", "-", "FileImporta"
// in that stretch.
QStringList actionNames(const QMenu *menu)
{
    QStringList names;
    for (QAction *a : menu->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return names;
}

} // namespace

TEST_F(MainWindowFixture, FirstStartOnAFreshWorkstationShowsTheMainWindowOverAnEmptyDataFolder)
{
    shell::TFTarvello &w = start();
    // On failure, prints the failed start-up step and every shown message text.
    ASSERT_TRUE(w.StartupDone()) << w.StartupFailedStep() << answers.texts().join(" | ").toStdString();
    EXPECT_TRUE(w.isVisible());
    // A first run must show no message box of any kind.
    EXPECT_TRUE(answers.shown.isEmpty()) << answers.texts().join(" | ").toStdString();

    // The three settings files and the data folder of a first run.
    EXPECT_EQ(value(localIni(), "Tarvello", "Installato"), "S");
    EXPECT_EQ(value(dataBaseIni(), "DataBase", "Database1"), "Default");
    EXPECT_EQ(value(programIni(), "Moduli", "Cassolva"), "Cassolva");
    // The data folder is made under the program folder prg, not under the workstation folder ws.
    EXPECT_TRUE(engine::Database::hasDatabase(prg + "/Doc"));
    EXPECT_EQ(value(localIni(), "Tarvello", "DataNotifica"), "29032024"); // today + 14 days

    EXPECT_EQ(w.windowTitle(), "Tarvello"); // no document yet
    // Panel 1 holds the database name and path; panel 0 is left for hints.
    EXPECT_EQ(w.StatusPanelText(1), "Database : [Default]  Path : [" + prg + "/Doc]");
    EXPECT_EQ(w.session().DirPrgLoc(), ws);
    EXPECT_EQ(w.session().QuiraTmpDir(), ws + "/Tmp");

    // The tables the start-up opens, and the catalogue's three roots.
    core::TDati &d = *w.Dati();
    // Each of these tables must be open after start-up; Doc00 is checked below to be still closed.
    for (engine::Table *t : {d.ScoRic, d.Promo00, d.Magazzino, d.Listini, d.DocT00, d.T_IVA})
        EXPECT_TRUE(t->isActive()) << t->name().toStdString();
    EXPECT_FALSE(d.Doc00->isActive());
    // ASSERT rather than EXPECT, so topLevelItem(2) is never read from a shorter tree.
    ASSERT_EQ(w.TreeView1->topLevelItemCount(), 3);
    EXPECT_EQ(w.TreeView1->topLevelItem(2)->text(0), "Documenti");

    // The external modules' items are made before the first run enters the
    // cash-book program: its item comes with the next start.
    EXPECT_EQ(w.Moduliesterni1->actions().size(), 2);
    // The close must succeed so the settings are written back before the window is dropped and
    // built again.
    ASSERT_TRUE(closeWindow());
    window.reset();
    shell::TFTarvello &next = start();
    const QList<QAction *> modules = next.Moduliesterni1->actions();
    // The Cassolva item only appears once the program INI lists it, so a second start is needed to
    // see three items.
    ASSERT_EQ(modules.size(), 3);
    EXPECT_EQ(modules.at(2)->text(), "Cassolva");
    EXPECT_TRUE(modules.at(2)->objectName().startsWith("Cassolva"));
    // ModuleExecutable maps the item's object name to the program it runs; here it is the bare
    // name, unlike the accounting program's full path in the last test.
    EXPECT_EQ(next.session().ModuleExecutable(modules.at(2)->objectName()), "Cassolva");

    // The view switches show the session's values.
    EXPECT_TRUE(next.Action("VisualizzaScontiBase")->isChecked());
    EXPECT_TRUE(next.Action("VisualizzaOrdineAlbero")->isChecked());
}

// The menu bar and its menus hold their commands by name, in order. On the
// main window alone, its own commands are enabled; those that a module wires
// when it is attached (documents, catalogue, warehouse, work sites, due
// dates) stay disabled.
TEST_F(MainWindowFixture, MenusHoldTheirCommandsInOrderAndCommandsOfModulesNotAttachedAreDisabled)
{
    // Checks the menu bar's order and, through w.Menu, each menu's entries; submenus such as
    // Stampa1 and Calcoli1 show as one entry in their parent and are listed again on their own.
    shell::TFTarvello &w = start();
    QStringList top;
    for (QAction *a : w.menuBar()->actions())
        top << a->objectName();
    EXPECT_EQ(top, QStringList({"File1", "Tabelle1", "Visualizza1", "Inserisci1", "Calcoliereport1", "Magazzino1",
                                "Servizi1", "N16"}));

    // Each pair is a menu's object name and its expected entries in order, separators as "-".
    const std::pair<const char *, QStringList> menus[] = {
        {"File1", {"FileNuovo", "FileApri", "FileSalva", "FileSalvaBlocco", "FileCancella", "FileTestata",
                   "DocumentoTrasforma", "FileSolaLettura", "-", "FileImporta", "FileEsporta", "-", "Stampa1",
                   "FileEsci"}},
        {"Stampa1", {"FileStampaDocumento", "FileStampaNotaMateriale", "FileStampaListino"}},
        {"Tabelle1", {"TabellaMagazzino", "TabellaClienti", "TabellaFornitori", "TabellaPagamenti",
                      "TabellaPromozioni", "TabellaScontiRicarichiExtra", "TabellaAgenti", "TabellaBanche",
                      "TabellaCodiciIva", "TabellaAssociazioni", "TabellaListini"}},
        {"Visualizza1", {"VisualizzaScontiBase", "VisualizzaScontiExtra", "VisualizzaRicarichiExtra",
                         "VisualizzaPromozioni", "VisualizzaPrecisione", "VisualizzaAggiungi2Decimali",
                         "VisualizzaOrdineAlbero", "VisualizzaCodiceFornitore"}},
        {"Inserisci1", {"InserisciDocumento", "InserisciTuttiDocumenti", "-", "InserisciBlocco", "-",
                        "InserisciFilePR4"}},
        {"Calcoliereport1", {"CalcoliDocumento", "CalcoliTotalizzaRighe", "CalcoliAccorpaDocumento", "-",
                             "ReportTotaliCliente", "ReportConsegnatoCliente", "ReportProvvigioni"}},
        {"Magazzino1", {"MagazzinoAzzeramenti", "Calcoli1", "MagazzinoGestioneSottoscorte",
                        "MagazzinoVerificaEsistenzeDocumento"}},
        {"Calcoli1", {"MagazzinoCalcoloInventario", "MagazzinoCalcoloStorico", "MagazzinoCalcoloEsistenze",
                      "MagazzinoCalcoloEsistenzeAnnoCorrente"}},
        {"N16", {"Circa", "Aggiornamento", "AssistenzaRemota"}},
    };
    for (const auto &[name, expected] : menus) {
        QMenu *menu = w.Menu(QString::fromLatin1(name));
        // A missing menu stops the test here instead of passing null to actionNames.
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_EQ(actionNames(menu), expected) << name;
    }
    // Servizi1 is checked only in part: its first three entries, its last one and its count of six
    // separators.
    const QStringList services = actionNames(w.Menu("Servizi1"));
    // The company's own data head the menu, before the external modules.
    EXPECT_EQ(services.mid(0, 3), (QStringList{"ServiziDatiAzienda", "-", "Moduliesterni1"}));
    EXPECT_EQ(services.last(), "ServiziConfigurazioneTarvello");
    EXPECT_EQ(services.count("-"), 6);
    for (const char *popup : {"PopupMenu1", "PopupMenu2", "PopupMenu3"})
        EXPECT_NE(w.Menu(QString::fromLatin1(popup)), nullptr) << popup;
    EXPECT_EQ(w.Menu("servizi1"), w.Menu("Servizi1")); // menus are found without regard to case

    // Every name here and in the list below is dereferenced without a null check, so each must
    // resolve through Action.
    const char *enabled[] = {"FileEsci", "VisualizzaScontiBase", "VisualizzaScontiExtra", "VisualizzaRicarichiExtra",
                             "VisualizzaPromozioni", "VisualizzaPrecisione", "VisualizzaAggiungi2Decimali",
                             "VisualizzaOrdineAlbero", "ServiziGestioneListini", "ServiziEliminaListini", "ServiziVerificaConnessioni",
                             "ServiziForzaVerificaTracciato", "ServiziRicreaAlbero", "Circa", "Aggiornamento",
                             "AssistenzaRemota", "ServiziIndicizzazione", "ServiziGestioneArchivi",
                             "ServiziBackupDocumenti", "ServiziRestoreDocumenti", "FileStampaDocumento",
                             "FileStampaNotaMateriale", "ReportTotaliCliente", "ReportConsegnatoCliente",
                             "ReportProvvigioni", "ServiziGestioneAnnoContabile", "ServiziImpostazioneEuro",
                             "ServiziPersonalizzaToolbar", "ServiziConfigurazioneTarvello"};
    // GestioneCANTIERI1 and GestioneSCADENZE1 are found by Action although they are in none of the
    // menus listed above.
    const char *disabled[] = {"FileNuovo", "FileApri", "FileSalva", "TabellaClienti",
                              "TabellaMagazzino", "VisualizzaCodiceFornitore", "InserisciFilePR4",
                              "CalcoliDocumento", "MagazzinoAzzeramenti",
                              "MagazzinoCalcoloInventario", "GestioneCANTIERI1", "GestioneSCADENZE1"};
    for (const char *name : enabled)
        EXPECT_TRUE(w.Action(QString::fromLatin1(name))->isEnabled()) << name;
    for (const char *name : disabled)
        EXPECT_FALSE(w.Action(QString::fromLatin1(name))->isEnabled()) << name;
}

TEST_F(MainWindowFixture, ClosingWritesTheSessionAndThePlacementBack)
{
    shell::TFTarvello &w = start();
    // Both switches start checked, so one trigger each turns them off and the close must store N.
    w.Action("VisualizzaScontiBase")->trigger();   // S -> N
    w.Action("VisualizzaOrdineAlbero")->trigger(); // S -> N
    EXPECT_FALSE(w.Action("VisualizzaScontiBase")->isChecked());
    // A size that differs from the start-up size, so the stored 900 and 600 can only come from the
    // close.
    w.setGeometry(40, 50, 900, 600);
    ASSERT_TRUE(closeWindow());
    // The document was never changed, so closing asks nothing.
    EXPECT_TRUE(answers.shown.isEmpty()) << answers.texts().join(" | ").toStdString(); // no save question

    EXPECT_EQ(value(localIni(), "Tarvello", "ScontiBase"), "N");
    // OrdineXDesc is the key that VisualizzaOrdineAlbero is stored under.
    EXPECT_EQ(value(localIni(), "Tarvello", "OrdineXDesc"), "N");
    EXPECT_EQ(value(localIni(), "Tarvello", "Modificato"), "N");
    EXPECT_EQ(value(localIni(), "Tarvello", "Attivo"), "N");
    EXPECT_EQ(value(localIni(), "Tarvello", "NomeFile"), "SenzaNome");
    EXPECT_EQ(value(localIni(), "FormMain", "Width"), "900");
    EXPECT_EQ(value(localIni(), "FormMain", "Height"), "600");
    EXPECT_TRUE(QFileInfo::exists(ws + "/ToolBar.str"));
    // The registry file is read as an INI file; it gets the desktop width and the program path as
    // well as the local INI.
    QSettings registry(registryFile(), QSettings::IniFormat);
    EXPECT_EQ(registry.value("Desktop/Width").toString(), "900");
    EXPECT_EQ(registry.value("Programma/Path").toString(), prg);

    // The tables are closed; the next start reads the values back.
    EXPECT_FALSE(w.Dati()->Magazzino->isActive());
    window.reset();
    shell::TFTarvello &again = start();
    EXPECT_FALSE(again.Action("VisualizzaScontiBase")->isChecked());
    // Only the size is compared, not the position.
    EXPECT_EQ(again.geometry().size(), QSize(900, 600));
}

TEST_F(MainWindowFixture, WithoutSavingTheViewTheFlagsAndToolbarStayAsTheyWere)
{
    // The setting is written before start, so it is in force for the whole run.
    writeFile(localIni(), "[Config]\nSalvaTarvello=N\n");
    shell::TFTarvello &w = start();
    w.Action("VisualizzaPromozioni")->trigger();
    ASSERT_TRUE(closeWindow());
    // "<missing>" shows that no view flag was written; the trigger above would otherwise have
    // stored a value.
    EXPECT_EQ(value(localIni(), "Tarvello", "Promozioni"), "<missing>");
    EXPECT_FALSE(QFileInfo::exists(ws + "/ToolBar.str"));
    EXPECT_NE(value(localIni(), "FormMain", "Width"), "<missing>"); // the placement is always kept
    // Attivo is still written N when the view is not saved.
    EXPECT_EQ(value(localIni(), "Tarvello", "Attivo"), "N");
}

TEST_F(MainWindowFixture, AChangedDocumentIsSavedOnRequestAndAFailedSaveKeepsTheProgramRunning)
{
    shell::TFTarvello &w = start();
    int saves = 0;
    bool saveWorks = false;
    // Counts each save and clears Modificato only when the save works, so a close after a working
    // save finds the document saved.
    w.documents().saveDocument = [&] {
        ++saves;
        if (saveWorks)
            w.session().SetModificato(false);
        return saveWorks;
    };
    const QString question = "Documento modificato. Vuoi salvare le modifiche?";

    // Yes, and the save fails: the close is refused and nothing is closed.
    w.session().SetModificato(true);
    // One queued Yes per question; the scripted interaction consumes answers in order.
    answers.yesNoAnswers = {true};
    // A refused close returns false and leaves the window and its tables as they were.
    EXPECT_FALSE(closeWindow());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(answers.texts(ScriptedUserInteraction::Shown::Question), QStringList{question});
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Dati()->Magazzino->isActive());
    EXPECT_EQ(value(localIni(), "Tarvello", "Attivo"), "<missing>"); // nothing written back

    // Yes, and the save works: the program ends.
    answers.clear();
    saveWorks = true;
    answers.yesNoAnswers = {true};
    EXPECT_TRUE(closeWindow());
    // The second close asks again and saves again, so the count reaches 2.
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(w.Dati()->Magazzino->isActive());
    EXPECT_EQ(value(localIni(), "Tarvello", "Modificato"), "N");
}

// Nothing unsaved reaches the stored document, a recalculation included:
// there is nothing to warn about.
TEST_F(MainWindowFixture, AnsweringNoToTheSaveQuestionClosesWithoutSaving)
{
    shell::TFTarvello &w = start();
    bool saved = false;
    // The assignment both records the call and returns true, so a save, if it ran, would succeed.
    w.documents().saveDocument = [&] { return saved = true; };
    w.session().SetModificato(true);
    answers.yesNoAnswers = {false};
    EXPECT_TRUE(closeWindow());
    EXPECT_FALSE(saved);
    EXPECT_TRUE(answers.texts(ScriptedUserInteraction::Shown::Warning).isEmpty());
    // Modificato is stored as N even though the document was not saved.
    EXPECT_EQ(value(localIni(), "Tarvello", "Modificato"), "N");
}

// The save question left unanswered (Escape, the box's close button) keeps
// the program running with the document unsaved and still changed; "No"
// keeps its meaning and closes without saving. The program's own box.
TEST_F(MainWindowFixture, LeavingTheSaveQuestionKeepsTheProgramRunningWithTheDocument)
{
    // Set before makeWindow so the window built with it shows real message boxes, which
    // ModalScripts drives below.
    plainDialogs = true;
    shell::TFTarvello &w = makeWindow();
    {
        // Its own scope, so any dialog of the start-up is handled by a ModalScripts that is gone
        // before the cases begin.
        testsupport::ModalScripts startup;
        start();
    }
    int saves = 0;
    // The comma expression counts the call and returns false; every case expects the count to stay
    // 0.
    w.documents().saveDocument = [&] { return ++saves, false; };
    // Wraps each case's action into a ModalScripts script that first checks the box: a QMessageBox
    // with the save question and only Sì and No visible.
    const auto onTheBox = [](const std::function<void(QMessageBox &)> &act) {
        return [act](QDialog &d) {
            auto *box = qobject_cast<QMessageBox *>(&d);
            // ASSERT inside the lambda returns from the script only, not from the test.
            ASSERT_TRUE(box) << d.metaObject()->className();
            EXPECT_EQ(box->text(), "Documento modificato. Vuoi salvare le modifiche?");
            QStringList shown;
            for (QAbstractButton *b : box->buttons())
                if (!b->isHidden())
                    shown << b->text();
            EXPECT_EQ(shown, (QStringList{"&Sì", "&No"}));
            // The result is ignored; waiting lets the box become the active window so the Escape
            // key press reaches it.
            [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(box);
            act(*box);
        };
    };
    // "No" comes last because it is the only case that closes the window; the first two need the
    // window still open.
    const struct {
        const char *name;
        std::function<void(QMessageBox &)> act;
        bool closes;
    } cases[] = {
        {"Escape", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"close button", [](QMessageBox &box) { box.close(); }, false},
        {"No",
         [](QMessageBox &box) {
             for (QAbstractButton *b : box.buttons())
                 if (b->text() == "&No")
                     QTest::mouseClick(b, Qt::LeftButton);
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set again on each pass, since a left question must leave it true and the next case needs
        // a changed document too.
        w.session().SetModificato(true);
        // A fresh ModalScripts per case with one script; seen holding exactly one dialog shows the
        // question came once.
        testsupport::ModalScripts modal;
        modal.scripts.push_back(onTheBox(c.act));
        EXPECT_EQ(closeWindow(), c.closes);
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
        EXPECT_EQ(modal.seen.size(), 1);
        EXPECT_EQ(saves, 0);
        EXPECT_EQ(w.isVisible(), !c.closes);
        EXPECT_EQ(w.Dati()->Magazzino->isActive(), !c.closes);
        if (!c.closes) {
            EXPECT_TRUE(w.session().Modificato()) << "the document is still the changed one";
            EXPECT_EQ(value(localIni(), "Tarvello", "Attivo"), "<missing>"); // nothing written back
        }
    }
    // After the No case the close writes Modificato back as N.
    EXPECT_EQ(value(localIni(), "Tarvello", "Modificato"), "N");
}

TEST_F(MainWindowFixture, ARecordLeftInEditIsStoredAtClose)
{
    shell::TFTarvello &w = start();
    engine::Table &banks = *w.Dati()->Banca;
    banks.open();
    // The row is appended and its fields set but never posted; the close has to store it.
    banks.append();
    banks.fieldByName("CODBANCA").setValue("B1");
    banks.fieldByName("DESCRIZION").setValue("Banca di prova");
    ASSERT_TRUE(closeWindow());
    // A second Table over the same database reads the file again, apart from w's tables, which the
    // close has shut.
    engine::Table check(w.database());
    check.setTableName("Banca.DBF");
    check.open();
    EXPECT_EQ(check.recordCount(), 1);
    EXPECT_EQ(check.fieldByName("DESCRIZION").asString(), "Banca di prova");
}

TEST_F(MainWindowFixture, TheFirstDocumentIsAskedForUntilOneExistsOrTheUserLeavesTheDialog)
{
    // The new-document command is asked straight away, with no warning first.
    {
        // The user leaves the new-document dialog: the program goes on without a document.
        shell::TFTarvello &w = makeWindow();
        int calls = 0;
        // Returning false means the user left the dialog; it must be asked exactly once and
        // start-up still completes.
        w.documents().newDocument = [&] {
            ++calls;
            return false;
        };
        start();
        EXPECT_TRUE(w.StartupDone());
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(answers.texts(ScriptedUserInteraction::Shown::Warning).isEmpty());
        // The window is dropped so makeWindow can build a new one for the second block.
        window.reset();
    }
    answers.clear();
    {
        // A document on the second attempt.
        shell::TFTarvello &w = makeWindow();
        int calls = 0;
        // Both calls return true, but only the second sets a file name; the second call shows that
        // a true result with no document asks again, and the count of 2 shows it stops once
        // NomeFile is set.
        w.documents().newDocument = [&] {
            if (++calls == 2)
                w.session().SetNomeFile("Fattura n. 1");
            return true;
        };
        start();
        EXPECT_EQ(calls, 2);
        EXPECT_TRUE(answers.texts(ScriptedUserInteraction::Shown::Warning).isEmpty());
    }
}

TEST_F(MainWindowFixture, AStartUpThatCannotOpenTheDataFolderReportsAndKeepsTheWindowOpen)
{
    // DirDBase points at a folder that does not exist; ScontiExtra=N is there to check below that
    // the values read are written back.
    writeFile(localIni(), "[Tarvello]\nInstallato=S\nDirDBase=" + (dir.file("nowhere")).toUtf8()
                              + "\nScontiExtra=N\n");
    shell::TFTarvello &w = start();
    EXPECT_FALSE(w.StartupDone());
    // Start-up stops at a recorded step number instead of completing.
    EXPECT_EQ(w.StartupFailedStep(), 22);
    // Exactly one message reports the failure.
    EXPECT_EQ(answers.texts().size(), 1);
    EXPECT_TRUE(w.isVisible());
    // Even a failed start-up can be closed normally.
    ASSERT_TRUE(closeWindow());
    EXPECT_EQ(value(localIni(), "Tarvello", "ScontiExtra"), "N"); // the values read are written back unchanged
}

TEST_F(MainWindowFixture, MessageRoutinesAnswerThroughTheUserInteraction)
{
    // makeWindow without start: the message routines answer before any start-up.
    shell::TFTarvello &w = makeWindow();
    // Consumed in order: the first question gets Yes, the second No.
    answers.yesNoAnswers = {true, false};
    EXPECT_EQ(w.AskQuestion("Procedo?", shell::mtConfirmation, shell::mbYesNo), shell::mrYes);
    EXPECT_EQ(w.AskQuestion("Procedo?", shell::mtConfirmation, shell::mbYesNo), shell::mrNo);
    w.ShowWarning("Attenzione!");
    // std::nullopt answers the second input as cancelled.
    answers.inputAnswers = {QString("42"), std::nullopt};
    QString value = "1";
    EXPECT_TRUE(w.AskInput("Quantità", "Pezzi:", value));
    EXPECT_EQ(value, "42");
    EXPECT_FALSE(w.AskInput("Quantità", "Pezzi:", value));
    // A cancelled input leaves the value as it was, here the 42 of the first answer.
    EXPECT_EQ(value, "42");
    EXPECT_EQ(answers.texts(ScriptedUserInteraction::Shown::Warning), QStringList{"Attenzione!"});
}

TEST_F(MainWindowFixture, WithTheAssistantOnTheMessagesSpeakThroughItsBalloon)
{
    // With the character file in the program folder and ViewAssistant=S the assistant comes up;
    // the next test shows it stays off without the file.
    writeFile(prg + "/Rana.aal", "character");
    writeFile(localIni(), "[Config]\nViewAssistant=S\n");
    shell::TFTarvello &w = start();
    shell::TAssistant &a = *w.Assistant1;
    ASSERT_TRUE(a.IsOnScreen());

    // A person answers the balloon: Yes is 6, No is 7, as with the plain dialog.
    const auto answerWith = [&](int result) {
        // The zero-delay timer runs once AskQuestion's modal wait spins the event loop, when the
        // balloon exists; clicking before the call would find no balloon.
        QTimer::singleShot(0, &w, [&a, result] {
            ASSERT_NE(a.Balloon(), nullptr);
            EXPECT_EQ(a.BalloonKind(), shell::TAssistant::bkMessage);
            // The button name carries the result, BalloonButton6 for Yes and BalloonButton7 for
            // No.
            a.Balloon()->findChild<QPushButton *>(QStringLiteral("BalloonButton%1").arg(result))->click();
        });
    };
    answerWith(shell::mrYes);
    EXPECT_EQ(w.AskQuestion("Procedo?", shell::mtConfirmation, shell::mbYesNo), shell::mrYes);
    answerWith(shell::mrNo);
    // askYesNo turns the No button's 7 into false.
    EXPECT_FALSE(w.askYesNo("Procedo?"));
    EXPECT_TRUE(answers.shown.isEmpty()); // not through the plain dialogs
    // The character speaks (65) and turns to the balloon above it (16).
    EXPECT_TRUE(a.Played().contains(65));
    EXPECT_TRUE(a.Played().contains(16));

    // The input balloon gives the typed text.
    QTimer::singleShot(0, &w, [&a] {
        // In the input balloon, BalloonButton1 confirms the text typed into BalloonEdit.
        a.Balloon()->findChild<QLineEdit *>(QStringLiteral("BalloonEdit"))->setText("7");
        a.Balloon()->findChild<QPushButton *>(QStringLiteral("BalloonButton1"))->click();
    });
    QString value = "1";
    EXPECT_TRUE(w.AskInput("Quantità", "Pezzi:", value));
    EXPECT_EQ(value, "7");

    // Two clicks on the character: its own balloon opens, then closes.
    w.Assistant1Click();
    EXPECT_EQ(a.BalloonKind(), shell::TAssistant::bkOwn);
    w.Assistant1Click();
    EXPECT_EQ(a.BalloonKind(), shell::TAssistant::bkNone);

    // Closing the program stops it.
    ASSERT_TRUE(closeWindow());
    EXPECT_FALSE(a.IsOnScreen());
}

TEST_F(MainWindowFixture, WithoutTheCharacterFileTheAssistantStaysOff)
{
    writeFile(localIni(), "[Config]\nViewAssistant=S\n");
    shell::TFTarvello &w = start();
    EXPECT_FALSE(w.Assistant1->IsOnScreen());
    // With the assistant off, the warning goes through the plain interaction instead.
    w.ShowWarning("Attenzione!");
    EXPECT_EQ(answers.texts(ScriptedUserInteraction::Shown::Warning), QStringList{"Attenzione!"});
}

TEST_F(MainWindowFixture, HintsGoToTheFirstPanelAndTheIdleHandlerRefreshesAStaleTotal)
{
    shell::TFTarvello &w = start();
    // A hint sent as a status tip lands in panel 0 and leaves panel 1 with the database text.
    QStatusTipEvent tip("Salva il documento");
    QApplication::sendEvent(&w, &tip);
    EXPECT_EQ(w.StatusPanelText(0), "Salva il documento");
    EXPECT_TRUE(w.StatusPanelText(1).startsWith("Database : [Default]"));

    bool stale = true;
    int shown = 0;
    // The window's idle work runs once the event queue is empty: waited for
    // in an event loop that waits for events, until the total is shown.
    QEventLoop loop;
    w.documents().runningTotalStale = [&] { return stale; };
    w.documents().recomputeRunningTotal = [&] {
        stale = false;
        return 125.5;
    };
    w.documents().showHypotheticalTotal = [&] {
        ++shown;
        loop.quit();
    };
    // Ends the wait after 30 seconds if the idle work never shows the total, so the test cannot
    // hang.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit); // the limit of the wait
    loop.exec();
    EXPECT_FALSE(stale);
    // The recomputed value is stored in the session as TotIpo.
    EXPECT_DOUBLE_EQ(w.session().TotIpo(), 125.5);
    EXPECT_EQ(shown, 1);
    // Called directly: with stale now false, no recompute runs and no second show follows.
    w.AppIdle(); // nothing stale: nothing recomputed
    EXPECT_EQ(shown, 1);
    // The callbacks above hold what ends with this test.
    w.documents().runningTotalStale = nullptr;
    w.documents().recomputeRunningTotal = nullptr;
    w.documents().showHypotheticalTotal = nullptr;
}

TEST_F(MainWindowFixture, ViewSwitchesChangeTheSession)
{
    shell::TFTarvello &w = start();
    // Turns Precisione off first, so turning DueDecimali back on below has something to switch on.
    w.Action("VisualizzaPrecisione")->trigger();        // Precisione off
    w.Action("VisualizzaAggiungi2Decimali")->trigger(); // DueDecimali S -> N
    EXPECT_FALSE(w.session().DueDecimali());
    EXPECT_FALSE(w.session().Precisione());
    // Cleared so that Modificato being true after the next trigger can only come from that
    // trigger.
    w.session().SetModificato(false);
    w.Action("VisualizzaAggiungi2Decimali")->trigger(); // on again: Precisione follows
    EXPECT_TRUE(w.session().DueDecimali());
    EXPECT_TRUE(w.session().Precisione());
    EXPECT_TRUE(w.Action("VisualizzaPrecisione")->isChecked());
    EXPECT_TRUE(w.session().Modificato());
    // Turning the decimals on also marks the document as not calculated.
    EXPECT_FALSE(w.session().Calcolato());
    // Switching the decimals off does not turn Precisione off again.
    w.Action("VisualizzaAggiungi2Decimali")->trigger(); // off: Precisione stays on
    EXPECT_TRUE(w.session().Precisione());
}

TEST_F(MainWindowFixture, ForcingTheStructureCheckDeletesTheMarkerAndCloses)
{
    shell::TFTarvello &w = start();
    // The marker is the program version with dots made underscores plus ".txt" in the data folder;
    // a version 1.2.3 would give Doc/1_2_3.txt.
    const QString marker = prg + "/Doc/" + w.session().VersioneTarvello().replace('.', '_') + ".txt";
    ASSERT_TRUE(QFileInfo::exists(marker));
    w.Action("ServiziForzaVerificaTracciato")->trigger();
    // Events are processed so the window's close has taken effect before visibility is checked.
    QApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_EQ(answers.texts(ScriptedUserInteraction::Shown::Warning),
              QStringList{"Il programma verrà chiuso. Riavviare manualmente."});
    EXPECT_FALSE(w.isVisible());

    // Without the marker the command does nothing.
    answers.clear();
    window.reset();
    // Removed before the new window is built as well as after its start-up below.
    QFile::remove(marker);
    shell::TFTarvello &again = makeWindow();
    // show and FormShow run the start-up here instead of start().
    again.show();
    again.FormShow();
    QFile::remove(marker); // written again by the start-up's structure check
    // With no marker the command shows nothing and the window stays open.
    again.Action("ServiziForzaVerificaTracciato")->trigger();
    EXPECT_TRUE(again.isVisible());
    EXPECT_TRUE(answers.shown.isEmpty());
}

TEST_F(MainWindowFixture, AnExternalModuleStartsWithTheProgramPathAndTheWorkstationFolder)
{
    const QString script = prg + "/Modulo";
    const QString out = dir.file("args.txt");
    // The script writes its working folder and then each argument on its own line to the output
    // file.
    writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > '" + out.toUtf8() + "'\n");
    // Without the execute bit the module could not be started.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Two modules: Modulo is installed, Spento has Installato=N and must get no menu item.
    writeFile(programIni(), "[Moduli]\nModulo=Modulo di prova\nSpento=Non installato\n"
                            "[Modulo]\nInstallato=S\nEseguibile=Modulo\n"
                            "[Spento]\nInstallato=N\nEseguibile=Spento\n");
    shell::TFTarvello &w = start();
    QAction *item = nullptr;
    for (QAction *a : w.Moduliesterni1->actions())
        if (a->text() == "Modulo di prova")
            item = a;
    ASSERT_NE(item, nullptr);
    for (QAction *a : w.Moduliesterni1->actions())
        EXPECT_NE(a->text(), "Non installato");
    item->trigger();
    // The module started writes its folder and its two arguments down.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(out).count('\n') >= 3; }, 30000));
    const QStringList lines = QString::fromUtf8(readFile(out)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // Canonical paths are compared because the shell's $PWD may name the program folder by another
    // path to the same place.
    EXPECT_EQ(QFileInfo(lines.at(0)).canonicalFilePath(), QFileInfo(prg).canonicalFilePath());
    // The first argument is the running program's own path, the second the workstation folder.
    EXPECT_EQ(lines.at(1), QCoreApplication::applicationFilePath());
    EXPECT_EQ(lines.at(2), ws);
}

// A stored document (internal number 5, an invoice of 2024) named in the
// workstation's settings as the one open at the last close.
class LastDocumentTest : public MainWindowFixture {
protected:
    // Starts once so the tables exist, stores header row 5 and closes; the last-document keys are
    // written only after the close, since the close writes the Tarvello section itself and would
    // overwrite them.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        start();
        // NUMDOC is stored right-aligned with spaces, while the INI below holds the plain number
        // 1.
        window->database().exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, CODCLI) "
                                "VALUES (5, '2024', 'FA', '              1', 'C1')");
        ASSERT_TRUE(closeWindow());
        window.reset();
        platform::IniFile::update(localIni(), [](platform::IniFile &ini) {
            ini.writeString("Tarvello", "NomeFile", "Fattura 1");
            ini.writeString("Tarvello", "AnnoDoc", "2024");
            ini.writeString("Tarvello", "TipoDoc", "FA");
            ini.writeString("Tarvello", "DescDoc", "Fattura");
            ini.writeString("Tarvello", "NrDoc", "1");
            ini.writeString("Tarvello", "NrInt", "5");
        });
        answers.clear();
    }

    // Builds a fresh window, since SetUp has dropped its own, and starts it.
    shell::TFTarvello &restart()
    {
        makeWindow();
        return start();
    }
};

TEST_F(LastDocumentTest, TheWelcomeDialogOffersTheLastDocument)
{
    int shown = 0;
    bool lastAvailable = false;
    shell::TFTarvelloOptions options;
    options.workstationFolder = ws;
    options.programFolder = prg;
    options.executableFolder = prg;
    options.interaction = &answers;
    options.registryFile = registryFile();
    // Instead of a real modal run, counts the welcome dialog, records whether the last-document
    // choice is enabled, and rejects it.
    options.runModal = [&](QDialog &dialog) {
        ++shown;
        lastAvailable = dialog.findChild<QRadioButton *>("RadioButton2")->isEnabled();
        return int(QDialog::Rejected);
    };
    // The window built from these options replaces the fixture's one, so start() uses runModal
    // above.
    window = std::make_unique<shell::TFTarvello>(options);
    start();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(lastAvailable);
}

TEST_F(LastDocumentTest, WithTheLastDocumentOptionItOpensWithoutAsking)
{
    // With this option the last document opens at start-up without the welcome dialog.
    platform::IniFile::writeStringTo(localIni(), "Config", "UltimoDocumento", "S");
    shell::TFTarvello &w = restart();
    EXPECT_TRUE(answers.shown.isEmpty()) << answers.texts().join(" | ").toStdString();
    EXPECT_EQ(w.session().NrInt(), 5);
    EXPECT_EQ(w.session().NomeFile(), "Fattura 1");
    // An open document puts its name in brackets after the program name.
    EXPECT_EQ(w.windowTitle(), "Tarvello [Fattura 1]");

    // A changed document is saved through the document store at close.
    w.session().SetModificato(true);
    answers.yesNoAnswers = {true};
    EXPECT_TRUE(closeWindow()) << answers.texts().join(" | ").toStdString();
    EXPECT_EQ(value(localIni(), "Tarvello", "Modificato"), "N");
    // The close keeps the internal number of the open document for the next start.
    EXPECT_EQ(value(localIni(), "Tarvello", "NrInt"), "5");
}

TEST_F(LastDocumentTest, ALastDocumentThatIsGoneIsReportedAndNoneIsOpen)
{
    platform::IniFile::writeStringTo(localIni(), "Config", "UltimoDocumento", "S");
    // No header row has internal number 77, so opening it fails.
    platform::IniFile::writeStringTo(localIni(), "Tarvello", "NrInt", "77");
    shell::TFTarvello &w = restart();
    EXPECT_TRUE(w.StartupDone());
    EXPECT_EQ(answers.texts(ScriptedUserInteraction::Shown::Warning),
              QStringList{"Il documento selezionato non può essere aperto."});
    // The failed open leaves no document, with -1 as the internal number.
    EXPECT_EQ(w.session().NrInt(), -1);
}

TEST_F(MainWindowFixture, DeletingAllPriceListsEmptiesTheSupplierArticlesAndTheImportedRows)
{
    shell::TFTarvello &w = start();
    engine::Database &db = w.database();
    // Each table gets one row with IMP 0 and one with IMP 1 in the same price list L1.
    db.exec("INSERT INTO mag00 (LISTINO, CODICE, IMP) VALUES ('L1', 'A1', 0), ('L1', 'A2', 1)");
    db.exec("INSERT INTO scoric (LISTINO, SIGLA, IMP) VALUES ('L1', 'S1', 1), ('L1', 'S2', 0)");
    db.exec("INSERT INTO promo00 (LISTINO, CODF, IMP) VALUES ('L1', 'P1', 1), ('L1', 'P2', 0)");
    db.exec("INSERT INTO categ (LISTINO, CODICE, IMP) VALUES ('L1', 'C1', 1), ('L1', 'C2', 0)");
    const auto count = [&](const char *table) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM ") + QString::fromLatin1(table)).toInt();
    };

    // Answering No first must delete nothing.
    answers.yesNoAnswers = {false};
    w.Action("ServiziEliminaListini")->trigger();
    EXPECT_EQ(answers.texts(ScriptedUserInteraction::Shown::Question),
              QStringList{"Vuoi veramente cancellare tutti i listini?"});
    EXPECT_EQ(count("mag00"), 2);

    answers.yesNoAnswers = {true};
    w.Action("ServiziEliminaListini")->trigger();
    // mag00 loses both its rows; the other three tables lose one of their two.
    EXPECT_EQ(count("mag00"), 0);
    EXPECT_EQ(count("scoric"), 1);
    EXPECT_EQ(count("promo00"), 1);
    EXPECT_EQ(count("categ"), 1);
    // The warehouse table stays open after the delete.
    EXPECT_TRUE(w.Dati()->Magazzino->isActive());
    EXPECT_EQ(answers.texts(ScriptedUserInteraction::Shown::Warning), QStringList{}); // no message follows
}

TEST_F(MainWindowFixture, TheUpdateCommandStartsTheUpdaterAndCloses)
{
    const QString out = dir.file("updater.txt");
    const QString updater = prg + "/AggiornaProgramma";
    // The updater script records its arguments, one per line, so the test can read what it was
    // started with.
    writeFile(updater, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out.toUtf8() + "'\n");
    QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    shell::TFTarvello &w = start();
    w.Action("Aggiornamento")->trigger();
    // The window closes right after starting the updater.
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(answers.shown.isEmpty()); // an unchanged document: no question
    // The updater runs on its own, so the test waits up to 30 seconds for its output.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(out).endsWith('\n'); }, 30000));
    // The only argument passed is the program name.
    EXPECT_EQ(readFile(out), "Tarvello\n");
    EXPECT_EQ(value(localIni(), "Tarvello", "Attivo"), "N"); // closed the usual way
}

// The price-list indexes are rebuilt under the index-wait window, which goes
// away also when a line fails.
TEST_F(MainWindowFixture, ThePriceListIndexesAreRebuiltUnderTheWaitWindow)
{
    shell::TFTarvello &w = start();
    ASSERT_TRUE(w.StartupDone()) << answers.texts().join(" | ").toStdString();
    shell::TFPausa *pausa = w.Pausa();
    ASSERT_TRUE(pausa);
    EXPECT_FALSE(pausa->isVisible());
    EXPECT_EQ(pausa->windowTitle(), "Indicizzazione");
    EXPECT_EQ(pausa->Label1->text(), "Indicizzazione in corso ....\nAttendere prego.");
    EXPECT_TRUE(pausa->windowFlags() & Qt::WindowStaysOnTopHint);

    // Records each Show and Hide event of the wait window in order, without stopping them.
    struct ShowsAndHides : QObject {
        QStringList seen;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Show)
                seen << "show";
            else if (e->type() == QEvent::Hide)
                seen << "hide";
            return false;
        }
    } watcher;
    pausa->installEventFilter(&watcher);
    // One index line for mag00 named DESCR on UPPER(DESCRIZION); the index made is named table,
    // underscore, name: mag00_DESCR.
    writeFile(programIni(), "[Listino]\n1=TARVELLO,mag00,DESCR,UPPER(DESCRIZION),T,F\n");
    w.RebuildListinoIndexes();
    EXPECT_EQ(watcher.seen, (QStringList{"show", "hide"}));
    EXPECT_EQ(w.database().scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'mag00_DESCR'").toInt(), 1);

    // A line on a field that does not exist makes the rebuild throw.
    writeFile(programIni(), "[Listino]\n1=TARVELLO,mag00,BAD,NOSUCHFIELD,F,F\n");
    EXPECT_THROW(w.RebuildListinoIndexes(), engine::EngineError);
    // The wait window is hidden again even though the rebuild threw.
    EXPECT_FALSE(pausa->isVisible());
    pausa->removeEventFilter(&watcher);
}

TEST_F(MainWindowFixture, TheAccountingProgramIsOfferedWhenItsTablesAndItsProgramAreThere)
{
    // An empty file with the program's name is enough for it to count as present here.
    QFile program(prg + "/Semprulo");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    shell::TFTarvello &w = start();
    ASSERT_TRUE(w.Dati()->IsSemprulo());
    QAction *item = nullptr;
    for (QAction *a : w.Moduliesterni1->actions())
        if (a->text() == "Gestione contabilità")
            item = a;
    ASSERT_TRUE(item);
    // Unlike Cassolva, this item runs the program by its full path in the program folder.
    EXPECT_EQ(w.session().ModuleExecutable(item->objectName()), prg + "/Semprulo");
}
