/*
 * Drives the main window's service commands the way a user would, through Qt Test: each test
 * builds the window, triggers a named action, types into and clicks the dialog it opens, then
 * checks the session, the workstation and program ini files and the database. startWith installs a
 * runModal hook that records each dialog's object name in dialogs and passes the dialog to the
 * test's script, whose return value stands in for exec()'s result. restart closes and rebuilds the
 * window so a test can check what the next start reads back. A few tests instead let the program's
 * own exec() run under ModalScripts, and others build a dialog or the alias editor on their own.
 */
#include "MainWindowFixture.h"

#include "shell/AliasEditor.h"
#include "shell/FirstRun.h"
#include "shell/ServiceCommands.h"
#include "shell/TFConfigTarvello.h"
#include "shell/TFImpEuro.h"
#include "shell/WorkingYear.h"
#include "engine/Database.h"
#include "engine/RowWriter.h"
#include "platform/IniFile.h"
#include "schema/Schema.h"
#include "tests/support/ModalScripts.h"

#include <QAction>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <functional>

using shell::TfrmConfigTarvello;

// The main window's settings commands, run as a person does: the command
// from the menu, the dialog typed into and clicked.
class ServiceCommandsTest : public MainWindowFixture {
protected:
    // Clears the recorded dialog names, points the window at the fixture's workstation and program
    // folders, sends messages to answers and every modal run through the hook, then returns
    // whatever start() returns.
    shell::TFTarvello &startWith(std::function<int(QDialog &)> modal)
    {
        dialogs.clear();
        shell::TFTarvelloOptions options;
        options.workstationFolder = ws;
        options.programFolder = prg;
        options.executableFolder = prg;
        options.interaction = &answers;
        options.registryFile = registryFile();
        options.runModal = [this, modal](QDialog &dialog) {
            dialogs << dialog.objectName();
            // An empty std::function gives Rejected for every dialog, which is how startWith({})
            // and restart() with no script decline whatever appears, the startup dialogs included.
            return modal ? modal(dialog) : int(QDialog::Rejected);
        };
        // Assigning a new window destroys the previous one only after the new one is built, which
        // is why the loops below call window.reset() first.
        window = std::make_unique<shell::TFTarvello>(options);
        return start();
    }
    void restart(std::function<int(QDialog &)> modal = {})
    {
        // ASSERT_TRUE needs a void function, and on failure it returns only from restart; the
        // calling test goes on with the old window.
        ASSERT_TRUE(closeWindow());
        window.reset();
        startWith(std::move(modal));
    }
    // The name must be an existing action of the window, because the returned action is triggered
    // directly.
    void run(const char *action) { window->Action(QString::fromLatin1(action))->trigger(); }

    // Reset by each startWith, so it holds only the dialogs run since the last start, startup
    // dialogs included.
    QStringList dialogs; // object names of the dialogs run, in order
};

// ---- Configurazione Tarvello ----------------------------------------------------------------

TEST_F(ServiceCommandsTest, TheSettingsDialogChangesKeysAndTheNextStartReadsThem)
{
    // Any dialog other than the settings dialog is rejected, so startup dialogs do not reach the
    // typing below.
    startWith([](QDialog &dialog) {
        auto *config = qobject_cast<TfrmConfigTarvello *>(&dialog);
        if (!config)
            return int(QDialog::Rejected);
        config->show();
        EXPECT_EQ(config->windowTitle(), "Configurazione Tarvello");
        // Clicks near the top-left corner, where a QCheckBox draws its indicator, instead of at
        // the centre that QTest uses by default.
        QTest::mouseClick(config->CheckBox("CBUltimoDocumento"), Qt::LeftButton, {}, QPoint(4, 4));
        config->PageControl1->setCurrentIndex(config->PageControl1->count() - 1); // "Mail"
        QTest::keyClicks(config->Edit("EServerSMTP"), "smtp.ditta.it");
        QTest::keyClicks(config->Edit("EPasswordMail"), "segreta");
        config->Edit("EPortaServer")->clear();
        // The spaces around the number check that the stored port is trimmed: the ini must hold
        // "8080".
        QTest::keyClicks(config->Edit("EPortaServer"), " 8080 ");
        config->RxSECommentoLungo->selectAll();
        QTest::keyClicks(config->RxSECommentoLungo, "80");
        QTest::mouseClick(config->btnOk, Qt::LeftButton);
        // Returns the result the dialog set on itself when OK accepted it, just as exec() would.
        return config->result();
    });
    // Off before the command, so the true value read later can only come from the click.
    EXPECT_FALSE(window->session().cUltimoDocumento());
    run("ServiziConfigurazioneTarvello");
    EXPECT_EQ(dialogs, QStringList{"frmConfigTarvello"});
    EXPECT_TRUE(window->session().cUltimoDocumento());
    EXPECT_EQ(value(localIni(), "Config", "UltimoDocumento"), "S");
    EXPECT_EQ(value(localIni(), "Mail", "ServerSMTP"), "smtp.ditta.it");
    EXPECT_EQ(value(localIni(), "Tarvello", "MaxRiga"), "80");
    // The port as the plain number it is; the password never in clear.
    EXPECT_EQ(value(localIni(), "Server", "PortNumber"), "8080");
    // Searches the raw bytes of the file; after restart the session still gives back the password
    // as it was typed.
    EXPECT_FALSE(readFile(localIni()).contains("segreta"));

    // With no script, restart rejects every startup dialog, so the values checked next come only
    // from what the ini file holds.
    restart();
    shell::Session &s = window->session();
    EXPECT_TRUE(s.cUltimoDocumento());
    EXPECT_EQ(s.ServerSMTP(), "smtp.ditta.it");
    EXPECT_EQ(s.PassWordMail(), "segreta");
    EXPECT_EQ(s.PortNumber(), "8080");
    EXPECT_EQ(s.ServerPort(), 8080);
    EXPECT_EQ(s.MaxRiga(), 80);
}

TEST_F(ServiceCommandsTest, CancelOrClosingTheSettingsDialogChangesNothing)
{
    // Each pass runs a full start; one pass closes the window and the other presses Cancel, and
    // both must leave the ini byte for byte as it was.
    for (bool viaClose : {false, true}) {
        startWith([viaClose](QDialog &dialog) {
            auto *config = qobject_cast<TfrmConfigTarvello *>(&dialog);
            config->show();
            QTest::mouseClick(config->CheckBox("CBUltimoDocumento"), Qt::LeftButton, {}, QPoint(4, 4));
            QTest::keyClicks(config->Edit("EServerSMTP"), "altro");
            if (viaClose)
                config->close();
            else
                QTest::mouseClick(config->BtnCancel, Qt::LeftButton);
            return config->result();
        });
        // Taken after startup, so only the command's own effect on the file is compared.
        const QByteArray before = readFile(localIni());
        run("ServiziConfigurazioneTarvello");
        EXPECT_EQ(readFile(localIni()), before);
        EXPECT_FALSE(window->session().cUltimoDocumento());
        EXPECT_EQ(window->session().ServerSMTP(), "");
        // Destroys this pass's window before the next startWith builds another, so two windows
        // never exist at once.
        window.reset();
    }
}

TEST_F(ServiceCommandsTest, TheDefaultVatCodeIsChosenFromTheListWithTheButtonOrF2)
{
    startWith([](QDialog &dialog) {
        auto *config = qobject_cast<TfrmConfigTarvello *>(&dialog);
        config->show();
        config->PageControl1->setCurrentIndex(2); // "Documento"
        config->CEIvaDefault->clear();
        // Typed in lower case; the field turns it to upper case.
        QTest::keyClicks(config->CEIvaDefault, "n22");
        EXPECT_EQ(config->CEIvaDefault->text(), "N22"); // codes are upper case
        // F2 calls the chooseVatCode hook set below, which answers IVA10 and replaces the text
        // typed before.
        QTest::keyClick(config->CEIvaDefault, Qt::Key_F2);
        EXPECT_EQ(config->CEIvaDefault->text(), "IVA10");
        QTest::mouseClick(config->btnOk, Qt::LeftButton);
        return config->result();
    });
    auto *commands = window->findChild<shell::ServiceCommands *>();
    ASSERT_NE(commands, nullptr);
    int asked = 0;
    // Replaces the chooser so that no list dialog runs; the counter proves the one F2 press asked
    // exactly once.
    commands->chooseVatCode = [&]() -> std::optional<QString> {
        ++asked;
        return QStringLiteral("IVA10");
    };
    run("ServiziConfigurazioneTarvello");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(window->session().cIvaDefault(), "IVA10");
    EXPECT_EQ(value(localIni(), "Config", "IvaDefault"), "IVA10");
}

TEST_F(ServiceCommandsTest, TheAssistantFollowsItsSetting)
{
    // Without its character file the assistant cannot come on screen; the
    // setting is stored all the same and the window goes on.
    startWith([](QDialog &dialog) {
        auto *config = qobject_cast<TfrmConfigTarvello *>(&dialog);
        config->show();
        // Index 6 is the "Assistente" page.
        config->PageControl1->setCurrentIndex(6); // "Assistente"
        QTest::mouseClick(config->CheckBox("CBViewAssistant"), Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseClick(config->btnOk, Qt::LeftButton);
        return config->result();
    });
    run("ServiziConfigurazioneTarvello");
    EXPECT_TRUE(window->session().cViewAssistant());
    EXPECT_EQ(value(localIni(), "Config", "ViewAssistant"), "S");
    // answers collects the text of every message shown; empty means the missing assistant raised
    // none.
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join("|").toStdString();
}

// ---- Impostazione EURO -------------------------------------------------------------------

TEST_F(ServiceCommandsTest, TheEuroDateIsStoredOnOkAndLeftOnCancel)
{
    // Chooses what the one shared script does on each run; captured by reference, so setting it
    // between runs changes the next run.
    enum { Cancel, OkUntouched, TypeAndOk } step = Cancel;
    QString shown;
    startWith([&](QDialog &dialog) {
        auto *euro = qobject_cast<shell::TFImpEuro *>(&dialog);
        euro->show();
        // Records what the field held on opening, before anything is typed.
        shown = euro->DateEdit1->text().trimmed();
        if (step == TypeAndOk) {
            euro->DateEdit1->setFocus();
            QTest::keyClicks(euro->DateEdit1, "01/01/2002");
        }
        // BitBtn2 is pressed for Cancel, BitBtn1 for both OK steps.
        QTest::mouseClick(step == Cancel ? euro->BitBtn2 : euro->BitBtn1, Qt::LeftButton);
        return euro->result();
    });
    // None stored: the dialog offers no date, and neither Cancel nor OK stores one.
    for (auto s : {Cancel, OkUntouched}) {
        step = s;
        run("ServiziImpostazioneEuro");
        EXPECT_EQ(shown, QString());
        // With no DataEuro key the session falls back to 01/01/2001, while value() reports the key
        // as "<missing>".
        EXPECT_EQ(window->session().DataEuro(), "01/01/2001"); // the default the program goes by
        EXPECT_EQ(value(localIni(), "Tarvello", "DataEuro"), "<missing>");
    }
    step = TypeAndOk;
    run("ServiziImpostazioneEuro");
    EXPECT_EQ(window->session().DataEuro(), "01/01/2002");
    EXPECT_EQ(value(localIni(), "Tarvello", "DataEuro"), "01/01/2002");
    // Stored, it is what the dialog shows next time.
    step = Cancel;
    run("ServiziImpostazioneEuro");
    EXPECT_EQ(shown, QStringLiteral("01/01/2002"));
}

TEST_F(ServiceCommandsTest, AEuroDateTypedIsTakenAndOneThatIsNoDateIsSaid)
{
    // One typed entry per case: what must end up stored, and whether OK must be refused with a
    // message.
    struct Case {
        const char *typed;
        const char *stored; // "" when nothing may be stored
        bool said;          // a message, the dialog left open
    };
    // None is stored before: what is refused leaves none.
    const Case cases[] = {
        {"31/02/2002", "", true},
        {"2002", "", true},
        {"01/01/2002", "01/01/2002", false},
        {"1/3/2002", "01/03/2002", false},
        {"15012002", "15/01/2002", false},
    };
    // Points at the case being run; set before each run, so the script reads the current one.
    const Case *current = nullptr;
    bool openAfterOk = false;
    startWith([&](QDialog &dialog) {
        auto *euro = qobject_cast<shell::TFImpEuro *>(&dialog);
        euro->show();
        euro->DateEdit1->setFocus();
        euro->DateEdit1->selectAll();
        QTest::keyClicks(euro->DateEdit1, current->typed);
        QTest::mouseClick(euro->BitBtn1, Qt::LeftButton);
        // Still visible after OK means the entry was refused; Cancel then closes the dialog so
        // that run returns.
        openAfterOk = euro->isVisible();
        if (openAfterOk)
            QTest::mouseClick(euro->BitBtn2, Qt::LeftButton);
        return euro->result();
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        current = &c;
        answers.clear();
        run("ServiziImpostazioneEuro");
        EXPECT_EQ(openAfterOk, c.said);
        EXPECT_EQ(answers.texts().size(), c.said ? 1 : 0) << answers.texts().join("|").toStdString();
        if (c.said) {
            EXPECT_TRUE(answers.texts().value(0).contains("«Data inizio EURO»")) << answers.texts().join("|").toStdString();
        }
        // An empty stored string means nothing was taken, so the default stays. Entries that are
        // taken are normalised: "1/3/2002" becomes 01/03/2002, and "15012002" is split into
        // 15/01/2002.
        EXPECT_EQ(window->session().DataEuro(), *c.stored ? c.stored : "01/01/2001");
        EXPECT_EQ(value(localIni(), "Tarvello", "DataEuro"), *c.stored ? c.stored : "<missing>");
    }
}

TEST_F(ServiceCommandsTest, AClearedEuroDateIsTakenAndShownEmptyNextTime)
{
    QString typed = QStringLiteral("01/01/2002"), shown;
    startWith([&](QDialog &dialog) {
        auto *euro = qobject_cast<shell::TFImpEuro *>(&dialog);
        euro->show();
        shown = euro->DateEdit1->text().trimmed();
        euro->DateEdit1->setFocus();
        euro->DateEdit1->selectAll();
        // Delete after selectAll empties the field; on the second run typed is empty, so the field
        // stays empty on OK.
        QTest::keyClick(euro->DateEdit1, Qt::Key_Delete);
        QTest::keyClicks(euro->DateEdit1, typed);
        QTest::mouseClick(euro->BitBtn1, Qt::LeftButton);
        return euro->result();
    });
    run("ServiziImpostazioneEuro");
    ASSERT_EQ(value(localIni(), "Tarvello", "DataEuro"), "01/01/2002");
    typed.clear();
    run("ServiziImpostazioneEuro");
    EXPECT_EQ(shown, "01/01/2002");
    // A cleared date is stored as an empty value, unlike a missing key, which gives the 01/01/2001
    // default.
    EXPECT_EQ(window->session().DataEuro(), QString());
    EXPECT_EQ(value(localIni(), "Tarvello", "DataEuro"), QString());
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join("|").toStdString();
    // The dialog shows what is set: none, also after closing and starting again.
    run("ServiziImpostazioneEuro");
    EXPECT_EQ(shown, QString());
    const auto look = [&](QDialog &dialog) {
        auto *euro = qobject_cast<shell::TFImpEuro *>(&dialog);
        euro->show();
        shown = euro->DateEdit1->text().trimmed();
        return int(QDialog::Rejected);
    };
    // Two restarts check that the empty value survives closing and starting again rather than
    // falling back to the default.
    restart(look);
    restart(look);
    EXPECT_EQ(value(localIni(), "Tarvello", "DataEuro"), QString());
    // A marker the script must overwrite, so an empty result proves the dialog ran and showed
    // nothing.
    shown = QStringLiteral("?");
    run("ServiziImpostazioneEuro");
    EXPECT_EQ(shown, QString());
}

// The same, with the dialog run by the program's own exec().
TEST_F(MainWindowFixture, AClearedEuroDateIsTakenThroughTheRealDialog)
{
    // Written before start so that the session reads this date on starting.
    writeFile(localIni(), "[Tarvello]\r\nDataEuro=01/01/2002\r\n");
    start();
    ASSERT_EQ(window->session().DataEuro(), "01/01/2002");
    // Each script in scripts handles one dialog run by exec(); seen and unexpected are checked
    // afterwards.
    testsupport::ModalScripts modal;
    modal.scripts.push_back([](QDialog &dialog) {
        auto *euro = qobject_cast<shell::TFImpEuro *>(&dialog);
        ASSERT_NE(euro, nullptr);
        euro->DateEdit1->setFocus();
        euro->DateEdit1->selectAll();
        QTest::keyClick(euro->DateEdit1, Qt::Key_Delete);
        // Returns nothing: the dialog's own OK button ends exec().
        QTest::mouseClick(euro->BitBtn1, Qt::LeftButton);
    });
    window->Action("ServiziImpostazioneEuro")->trigger();
    EXPECT_EQ(modal.seen, QStringList{"FImpEuro"});
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    EXPECT_EQ(window->session().DataEuro(), QString());
    EXPECT_EQ(value(localIni(), "Tarvello", "DataEuro"), QString());
}

TEST_F(ServiceCommandsTest, TheEuroCalendarOpensAtTodayAndADayPickedIsStored)
{
    QDate opened;
    startWith([&](QDialog &dialog) {
        auto *euro = qobject_cast<shell::TFImpEuro *>(&dialog);
        euro->show();
        // The button at the end of the field.
        QAction *calendar = euro->DateEdit1->findChild<QAction *>("Calendario");
        EXPECT_NE(calendar, nullptr);
        if (calendar)
            calendar->trigger();
        QCalendarWidget *popup = euro->calendarPopup();
        EXPECT_NE(popup, nullptr);
        if (popup) {
            // Month and year come from the page the popup shows, and the day from its selected
            // date, so the check covers where the calendar opened.
            opened = QDate(popup->yearShown(), popup->monthShown(), popup->selectedDate().day());
            // Enter on the day the calendar offers.
            QTest::keyClick(popup->findChild<QAbstractItemView *>(), Qt::Key_Return);
        }
        QTest::mouseClick(euro->BitBtn1, Qt::LeftButton);
        return euro->result();
    });
    run("ServiziImpostazioneEuro");
    // 15 March 2024 is the fixture's today, so the picked day is stored as 15/03/2024.
    EXPECT_EQ(opened, QDate(2024, 3, 15)); // the program's today
    EXPECT_EQ(window->session().DataEuro(), "15/03/2024");
    EXPECT_EQ(value(localIni(), "Tarvello", "DataEuro"), "15/03/2024");
}

// ---- Gestione anno contabile ------------------------------------------------------------------

TEST_F(ServiceCommandsTest, TheYearCommandMovesTheNumberingOfTheOpenDataFolder)
{
    startWith([](QDialog &dialog) {
        auto *year = qobject_cast<shell::TFGestAnno *>(&dialog);
        if (!year)
            return int(QDialog::Rejected);
        year->show();
        year->EAnno->selectAll();
        QTest::keyClicks(year->EAnno, "2031");
        QTest::mouseClick(year->BitBtn1, Qt::LeftButton);
        return year->result();
    });
    engine::Database &db = window->database();
    run("ServiziGestioneAnnoContabile");
    EXPECT_EQ(dialogs, QStringList{"FGestAnno"});
    EXPECT_EQ(value(programIni(), "Tarvello", "Anno"), "2031");
    EXPECT_EQ(window->GetWorkingYear(), "2031");
    // Every document type in DOC00 must now point to a series that starts with 2031.
    const int types = db.scalar("SELECT count(*) FROM DOC00").toInt();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM DOC00 WHERE CODNUM LIKE '2031%'").toInt(), types);
    // One numerator per series of the new year, made once.
    const int series = db.scalar("SELECT count(DISTINCT CODNUM) FROM DOC00").toInt();
    // Distinct series counted against numerators: one each. The second run leaves the count
    // unchanged, so numerators are not added twice.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Num00 WHERE CODNUM LIKE '2031%'").toInt(), series);
    run("ServiziGestioneAnnoContabile");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Num00 WHERE CODNUM LIKE '2031%'").toInt(), series);
}

// The year confirmed in the program's own dialog, run by exec(): a series
// that several types share keeps the highest number any of them holds.
TEST_F(MainWindowFixture, TheYearConfirmedInTheRealDialogKeepsASharedSeriesCounter)
{
    start();
    engine::Database &db = window->database();
    // Emptied so that only the two types added below exist, both on series 2024FA.
    db.exec("DELETE FROM DOC00");
    db.exec("DELETE FROM Num00");
    db.exec("INSERT INTO DOC00 (DOC, DESCRIZION, CODNUM) VALUES ('FA', 'Fattura', '2024FA'), "
            "('FD', 'Fattura differita', '2024FA')");
    // FA has reached 1 and FD has reached 2 in 2024; the shared counter must end at the higher
    // one, 2.
    db.exec("INSERT INTO doct00 (ANNO, TIPODOC, NUMDOC) VALUES ('2024', 'FA', '1'), ('2024', 'FD', '2')");
    testsupport::ModalScripts modal;
    modal.scripts.push_back([](QDialog &dialog) {
        auto *year = qobject_cast<shell::TFGestAnno *>(&dialog);
        ASSERT_NE(year, nullptr);
        year->EAnno->selectAll();
        QTest::keyClicks(year->EAnno, "2024");
        QTest::mouseClick(year->BitBtn1, Qt::LeftButton);
    });
    // Answers No to the yes/no question the command asks.
    answers.defaultYesNo = false; // the stock recomputation is declined
    window->Action("ServiziGestioneAnnoContabile")->trigger();
    EXPECT_EQ(modal.seen.value(0), "FGestAnno");
    EXPECT_EQ(db.scalar("SELECT NUM FROM Num00 WHERE CODNUM = '2024FA'").toInt(), 2);
}

// ---- Update reminder at start-up -------------------------------------------------------------

TEST_F(ServiceCommandsTest, TheUpdateReminderIsShownWhenDueAndPostponedOnlyByPosponi)
{
    // Today is 15 March 2024.
    struct Case {
        const char *stored;
        const char *button; // pressed in the reminder; none when it must not show
        const char *expected;
    };
    // Today is 15 March, so "in fourteen days" is 15 + 14 = 29 March, stored as 29032024.
    const Case cases[] = {
        {"", nullptr, "29032024"},              // no date yet: in fourteen days
        {"20032024", nullptr, "20032024"},      // not due
        {"15032024", "Button1", "29032024"},    // due today, "Posponi"
        {"01032024", "Button2", "01032024"},    // due, "Chiudi": due again next time
        {"xx03zzzz", "Button1", "29032024"},    // 1 March 2002
        {"31022024", nullptr, "29032024"},      // no calendar date: from today
    };
    for (const Case &c : cases) {
        // Each case starts from an ini holding only these keys, so earlier cases leave nothing
        // behind.
        writeFile(localIni(), QByteArray("[Tarvello]\r\nInstallato=S\r\nDataNotifica=") + c.stored + "\r\n");
        QStringList texts;
        startWith([&](QDialog &dialog) {
            auto *reminder = qobject_cast<shell::TFRicAgg *>(&dialog);
            if (!reminder)
                return int(QDialog::Rejected);
            reminder->show();
            texts << reminder->Label1->text() << reminder->Label2->text();
            // The button pressed comes from the case by object name; Button1 is "Posponi" and
            // Button2 is "Chiudi".
            QTest::mouseClick(reminder->findChild<QPushButton *>(QString::fromLatin1(c.button)), Qt::LeftButton);
            return reminder->result();
        });
        // The reminder must appear exactly in the cases that name a button.
        EXPECT_EQ(dialogs.contains("FRicAgg"), c.button != nullptr) << c.stored;
        EXPECT_EQ(value(localIni(), "Tarvello", "DataNotifica"), c.expected) << c.stored;
        if (c.button) {
            EXPECT_TRUE(texts.value(0).startsWith("Vi informiamo che ci potrebbero essere degli aggiornamenti"));
        }
        window.reset();
    }
}

TEST(UpdateReminderTest, EscapeClosesAndTheAddressOpensInTheBrowser)
{
    shell::TFRicAgg reminder;
    QStringList opened;
    // Replaced so that the double click records the address instead of opening a browser.
    reminder.openUrl = [&](const QString &url) { opened << url; };
    reminder.show();
    QTest::mouseDClick(reminder.Label2, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"http://" + shell::TFRicAgg::Address});
    EXPECT_TRUE(reminder.isVisible());
    // Escape rejects the dialog; Button2 must be the default button.
    QTest::keyClick(&reminder, Qt::Key_Escape);
    EXPECT_EQ(reminder.result(), QDialog::Rejected);
    EXPECT_TRUE(reminder.Button2->isDefault());
}

// ---- Personalizza Toolbar ---------------------------------------------------------------

TEST_F(ServiceCommandsTest, TheToolbarTakesTheChosenCommandsAndKeepsThemAtTheNextStart)
{
    const auto customise = [](QDialog &dialog) {
        auto *dlg = qobject_cast<shell::TCustomizeDlg *>(&dialog);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->show();
        const QList<QListWidgetItem *> found =
            dlg->Commands->findItems("Servizi > Configurazione Tarvello", Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1);
        if (found.isEmpty())
            return int(QDialog::Rejected);
        // Row 0 is current, so Aggiungi inserts after it: with before [A, B, …] the list becomes
        // [A, Cfg, …].
        dlg->Toolbar->setCurrentRow(0);
        dlg->Commands->setCurrentItem(found[0]);
        QTest::mouseClick(dlg->BAggiungi, Qt::LeftButton);
        // The second press must add nothing, because the command is already on the toolbar.
        QTest::mouseClick(dlg->BAggiungi, Qt::LeftButton); // once only
        // The separator goes in after the command just added: [A, Cfg, -, B, …].
        QTest::mouseClick(dlg->BSeparatore, Qt::LeftButton);
        // The first command goes.
        dlg->Toolbar->setCurrentRow(0);
        // Removing row 0 takes out A and leaves [Cfg, -, B, …], which is the expected list built
        // below.
        QTest::mouseClick(dlg->BRimuovi, Qt::LeftButton);
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
        return dlg->result();
    };
    startWith(customise);
    const QStringList before = shell::ToolbarActionNames(*window->ToolBar1);
    ASSERT_GE(before.size(), 2);
    run("ServiziPersonalizzaToolbar");
    QStringList expected = before;
    expected.insert(1, "ServiziConfigurazioneTarvello");
    expected.insert(2, "-");
    expected.removeFirst();
    EXPECT_EQ(shell::ToolbarActionNames(*window->ToolBar1), expected);

    // After restart the toolbar must be rebuilt from what was saved.
    restart();
    EXPECT_EQ(shell::ToolbarActionNames(*window->ToolBar1), expected);
}

// ---- Alias editor -------------------------------------------------------------------------

TEST(AliasEditorTest, ParametersAreReadAndChangedOnlyForKnownAliases)
{
    testsupport::TempDir dir;
    shell::TAliasEditor editor(dir.file("alias.ini"));
    // An alias not yet in the file is refused for both reading and changing.
    EXPECT_THROW(editor.GetAliasParams("TARVELLO"), shell::AliasError);
    EXPECT_THROW(editor.ModifyAlias("TARVELLO", {"PATH=/dati"}), shell::AliasError);

    // Alias names are matched without regard to case; reading back gives PATH with an upper-case
    // key.
    editor.SetAliasPath("tarvello", "/dati/Doc");
    EXPECT_EQ(editor.GetAliasParams("TARVELLO"), QStringList{"PATH=/dati/Doc"});
    // Only PATH is kept, with its key in upper case; the other key and the line with no equals
    // sign leave no entry.
    editor.ModifyAlias("Tarvello", {"ENABLE BCD=FALSE", "path=/altri/Doc", "senza uguale"});
    EXPECT_EQ(editor.GetAliasParams("TARVELLO"), QStringList{"PATH=/altri/Doc"});
    // An empty PATH is refused and the path already stored is kept.
    EXPECT_THROW(editor.ModifyAlias("TARVELLO", {"PATH="}), shell::AliasError);
    EXPECT_EQ(editor.GetAliasParams("TARVELLO"), QStringList{"PATH=/altri/Doc"});
    // The other programs read the same list.
    EXPECT_EQ(core::AliasList(dir.file("alias.ini")).resolve("TARVELLO"), "/altri/Doc");
}

// A port field takes a port number, read as every typed number is: anything
// else is refused by OK with a message naming the field, the dialog stays on
// that field's page with the keyboard in it, and nothing is stored.
TEST_F(ServiceCommandsTest, ThePortFieldsRefuseWhatIsNoPortNumberAndStoreNothing)
{
    const struct {
        const char *field;
        const char *page;
        const char *typed;
        const char *refusal;
    } cases[] = {
        {"EPortaServer", "Server", "porta", "«Porta del SERVER»: «porta» non è un numero valido."},
        {"EPortaServer", "Server", "2106a", "«Porta del SERVER»: «2106a» non è un numero valido."},
        {"EPortaServer", "Server", "21,5", "«Porta del SERVER»: «21,5» non è un numero intero."},
        {"EPortaSMTP", "Mail", "0", "«Porta del SERVER SMTP»: 0 è fuori dall'intervallo ammesso (da 1 a 65535)."},
        {"EPortaSMTP", "Mail", "70000",
         "«Porta del SERVER SMTP»: 70000 è fuori dall'intervallo ammesso (da 1 a 65535)."},
        {"EPortaSMTP", "Mail", "", "«Porta del SERVER SMTP»: manca il numero."},
    };
    // The hook calls whatever script holds, since startWith captures its modal once and each case
    // assigns a new one.
    std::function<int(QDialog &)> script;
    startWith([&](QDialog &dialog) { return script(dialog); });
    for (const auto &c : cases) {
        bool stayed = false;
        QString page;
        QWidget *keyboard = nullptr;
        QLineEdit *field = nullptr;
        script = [&](QDialog &dialog) {
            auto *config = qobject_cast<TfrmConfigTarvello *>(&dialog);
            if (!config)
                return int(QDialog::Rejected);
            config->show();
            // Toggled so that, if anything were stored, cUltimoDocumento would come back on.
            QTest::mouseClick(config->CheckBox("CBUltimoDocumento"), Qt::LeftButton, {}, QPoint(4, 4));
            field = config->Edit(c.field);
            field->selectAll();
            // selectAll then Backspace empties the field, so only the case's text is in it.
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, QString::fromUtf8(c.typed));
            // Moves to the first page before OK, so any return to the field's page has to come
            // from the dialog.
            config->PageControl1->setCurrentIndex(0);
            QTest::mouseClick(config->btnOk, Qt::LeftButton);
            // Refused means still shown and not accepted.
            stayed = config->isVisible() && config->result() != QDialog::Accepted;
            page = config->PageControl1->tabText(config->PageControl1->currentIndex());
            keyboard = config->focusWidget();
            EXPECT_EQ(field->text(), QString::fromUtf8(c.typed)) << "what was typed stays to be mended";
            // Rejects once the checks are done, so the run ends with nothing stored.
            return int(QDialog::Rejected);
        };
        const QByteArray before = readFile(localIni());
        answers.clear();
        run("ServiziConfigurazioneTarvello");
        EXPECT_EQ(answers.texts(), QStringList{QString::fromUtf8(c.refusal)}) << c.typed;
        EXPECT_TRUE(stayed) << c.typed;
        EXPECT_EQ(page, QLatin1String(c.page)) << c.typed;
        EXPECT_EQ(keyboard, field) << c.typed;
        EXPECT_EQ(readFile(localIni()), before) << c.typed;
        EXPECT_FALSE(window->session().cUltimoDocumento()) << c.typed;
    }
}

// ---- Server mode ------------------------------------------------------------------------------

TEST_F(ServiceCommandsTest, ServerModeThatCannotReachTheServerIsReportedAndSwitchedOffAgain)
{
    startWith([](QDialog &dialog) {
        auto *config = qobject_cast<TfrmConfigTarvello *>(&dialog);
        if (!config)
            return int(QDialog::Rejected);
        config->show();
        config->PageControl1->setCurrentIndex(4); // "Server"
        QTest::mouseClick(config->CheckBox("CBAttivaServer"), Qt::LeftButton, {}, QPoint(4, 4));
        config->Edit("ENomeServer")->clear();
        QTest::keyClicks(config->Edit("ENomeServer"), "127.0.0.1");
        config->Edit("EPortaServer")->clear();
        QTest::keyClicks(config->Edit("EPortaServer"), "1");
        QTest::mouseClick(config->btnOk, Qt::LeftButton);
        return config->result();
    });
    const QString folder = window->session().TarvelloDir();
    answers.clear();
    run("ServiziConfigurazioneTarvello");
    EXPECT_EQ(answers.texts(), QStringList{"Impossibile contattare il SERVER."});
    EXPECT_FALSE(window->session().IfServer());
    EXPECT_EQ(value(localIni(), "Server", "Attivo"), "N");
    EXPECT_EQ(value(localIni(), "Server", "ServerName"), "127.0.0.1");
    EXPECT_EQ(window->session().TarvelloDir(), folder);
    // Only the settings dialog ran; no welcome followed, because the data folder did not change.
    EXPECT_EQ(dialogs, QStringList{"frmConfigTarvello"}); // no welcome: the folder stayed
    EXPECT_TRUE(window->database().isOpen());
}

TEST_F(ServiceCommandsTest, LeavingServerModeBringsBackTheLocalDataFolderAndAsksForADocument)
{
    startWith([](QDialog &dialog) {
        auto *config = qobject_cast<TfrmConfigTarvello *>(&dialog);
        if (!config)
            return int(QDialog::Rejected); // the welcome dialog, left
        config->show();
        config->PageControl1->setCurrentIndex(4); // "Server"
        EXPECT_TRUE(config->CheckBox("CBAttivaServer")->isChecked());
        QTest::mouseClick(config->CheckBox("CBAttivaServer"), Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseClick(config->btnOk, Qt::LeftButton);
        return config->result();
    });
    // As in server mode: the session works on the server's folder while this
    // workstation's own choice is another one.
    const QString local = dir.file("locale");
    // A real data folder on its own, recorded as this workstation's choice in the ini file.
    engine::Database::createDataFolder(schema::catalogue(), local);
    platform::IniFile ini(localIni());
    ini.writeString("Tarvello", "DirDBase", local);
    ini.save();
    // Only the session is switched to server mode; the ini keeps this workstation's folder, which
    // leaving server mode must bring back.
    window->session().SetIfServer(true);
    run("ServiziConfigurazioneTarvello");
    EXPECT_FALSE(window->session().IfServer());
    EXPECT_EQ(window->session().TarvelloDir(), local);
    EXPECT_EQ(window->database().dataFolder(), local);
    // After the folder changes the welcome dialog runs, and the script rejects it.
    EXPECT_EQ(dialogs, QStringList({"frmConfigTarvello", "FWelcome"}));
    EXPECT_TRUE(window->StatusPanelText(1).contains(local));
    // A default-built alias editor must show TARVELLO pointing at the local folder.
    EXPECT_EQ(shell::TAliasEditor().GetAliasParams("TARVELLO"), QStringList{"PATH=" + local});
}

// ---- Moduli esterni -----------------------------------------------------------------------

TEST_F(ServiceCommandsTest, TheCashBookIsOfferedWhenItsProgramIsInstalledEvenWithoutItsModuleEntry)
{
    for (bool installed : {false, true}) {
        // A workstation set up long ago, over a program folder that never
        // entered the cash book.
        writeFile(localIni(), "[Tarvello]\r\nInstallato=S\r\n");
        writeFile(programIni(), "[Tarvello]\r\nAnno=2024\r\n");
        // Ensures the data folder under the program folder, so that startup completes in both
        // passes.
        shell::EnsureDataFolder(prg + "/Doc");
        const QString program = prg + "/Cassolva";
        QFile::remove(program);
        if (installed) {
            // A small executable script stands in for the installed program; without it the entry
            // must not be offered.
            writeFile(program, "#!/bin/sh\n");
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        startWith({});
        ASSERT_TRUE(window->StartupDone());
        QStringList captions;
        // Only enabled entries of the external-modules menu count as offered.
        for (QAction *a : window->Moduliesterni1->actions())
            if (a->isEnabled())
                captions << a->text();
        EXPECT_EQ(captions.contains("Cassolva"), installed) << captions.join("|").toStdString();
        window.reset();
    }
}

TEST_F(ServiceCommandsTest, AProgramThatCannotBeStartedIsSaidAndTheUpdateKeepsTheProgramOpen)
{
    // One module with an empty executable, one with a path to a folder that does not exist.
    writeFile(programIni(), "[Moduli]\r\nVuoto=Modulo vuoto\r\nAssente=Modulo assente\r\n"
                            "[Vuoto]\r\nInstallato=S\r\nEseguibile=\r\n"
                            "[Assente]\r\nInstallato=S\r\nEseguibile=/nessuna/cartella/Modulo\r\n");
    startWith({});
    const auto item = [&](const char *caption) -> QAction * {
        for (QAction *a : window->Moduliesterni1->actions())
            if (a->text() == QLatin1String(caption))
                return a;
        return nullptr;
    };
    struct Case {
        std::function<QAction *()> command;
        const char *warning;
    };
    const Case cases[] = {
        {[&] { return item("Modulo vuoto"); }, "Impossibile avviare il modulo: programma non indicato."},
        {[&] { return item("Modulo assente"); }, "Impossibile avviare il programma \"/nessuna/cartella/Modulo\"."},
        {[&] { return window->Action("AssistenzaRemota"); }, "Impossibile avviare il programma"},
        {[&] { return window->Action("Aggiornamento"); }, "Impossibile avviare il programma"},
    };
    for (const Case &c : cases) {
        QAction *command = c.command();
        ASSERT_NE(command, nullptr) << c.warning;
        answers.clear();
        command->trigger();
        ASSERT_EQ(answers.texts().size(), 1) << c.warning;
        EXPECT_TRUE(answers.texts()[0].startsWith(QString::fromUtf8(c.warning))) << answers.texts()[0].toStdString();
        // Each failure leaves the window shown, the update included.
        EXPECT_TRUE(window->isVisible()); // nothing was updated: the program goes on
    }
}
