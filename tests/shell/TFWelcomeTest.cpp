/*
 * Tests the welcome dialog and its three choices: open an existing document, reopen the last one,
 * or create a new one. Actions feeds the dialog's WelcomeActions callbacks from queues of results,
 * counts the dialog calls and records each document opened, while WelcomeFixture supplies a
 * session whose last document is 2024, FT, Fattura, number 12, internal 345, and a scripted user
 * interaction. Tests press OK or call ConfirmChoice directly, then check which callbacks ran, the
 * retry and warning texts and whether the dialog closed.
 */
#include "shell/TFWelcome.h"

#include "platform/ScriptedUserInteraction.h"
#include "shell/Session.h"
#include "shell/WelcomeActions.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::ScriptedUserInteraction;
using shell::TFWelcome;
using Kind = ScriptedUserInteraction::Shown::Kind;

namespace {

// Actions that answer from queues and count their calls.
struct Actions {
    // Results for the open and new-document dialogs, consumed front first by next.
    std::deque<bool> openDialog, newDialog;
    bool openDocument = true;
    int openDialogCalls = 0, newDialogCalls = 0;
    QStringList opened;
    shell::WelcomeActions wired;

    Actions()
    {
        wired.openDocumentDialog = [this] { return next(openDialog, openDialogCalls); };
        wired.newDocumentDialog = [this] { return next(newDialog, newDialogCalls); };
        // Records each open as "number type description vat", with the bool written as 0 or 1, so
        // the last document gives "345 FT Fattura 0".
        wired.openDocument = [this](int nr, const QString &type, const QString &desc, bool vat) {
            opened << QStringLiteral("%1 %2 %3 %4").arg(nr).arg(type, desc).arg(vat);
            return openDocument;
        };
    }
    // Counts every call and returns false once the queue is empty, so a retry loop that runs out
    // of answers ends instead of waiting.
    static bool next(std::deque<bool> &answers, int &calls)
    {
        ++calls;
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

struct WelcomeFixture {
    shell::Session session;
    ScriptedUserInteraction ui;
    Actions actions;
    // Declared after session, ui and actions so those are built before the dialog that takes them.
    TFWelcome dialog{session, actions.wired, &ui};

    WelcomeFixture()
    {
        session.SetAnnoDoc(QStringLiteral("2024"));
        session.SetTipoDoc(QStringLiteral("FT"));
        session.SetDescDoc(QStringLiteral("Fattura"));
        session.SetNrDoc(QStringLiteral("12"));
        session.SetNrInt(345);
    }
    void show()
    {
        dialog.show();
        // The result is ignored; waiting lets clicks reach a visible dialog.
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(&dialog);
    }
    void ok()
    {
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        // Processes events so the effects of the click are done before the checks.
        QApplication::processEvents();
    }
};

} // namespace

TEST(TFWelcome, ShowsTheThreeChoicesWithTheLastDocumentChosen)
{
    WelcomeFixture f;
    f.show();
    EXPECT_EQ(f.dialog.windowTitle(), "Benvenuti a Tarvello");
    EXPECT_EQ(f.dialog.RadioButton1->text(), "Aprire un documento esistente");
    EXPECT_EQ(f.dialog.RadioButton2->text(), "Aprire l'ultimo documento");
    EXPECT_EQ(f.dialog.RadioButton3->text(), "Creare un nuovo documento");
    EXPECT_TRUE(f.dialog.RadioButton2->isChecked());
    EXPECT_TRUE(f.dialog.RadioButton2->isEnabled());

    // OK reopens the last document of the session and closes the dialog.
    f.ok();
    EXPECT_EQ(f.actions.opened, QStringList{"345 FT Fattura 0"});
    EXPECT_FALSE(f.dialog.isVisible());
    EXPECT_EQ(f.dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(f.ui.shown.isEmpty());
}

TEST(TFWelcome, WithoutALastDocumentOpenIsChosenAndLastCannotBe)
{
    struct Case {
        const char *year, *type, *number;
        bool lastAvailable;
    };
    // In these cases the last-document choice is offered when year, type or number holds more than
    // spaces; only when all three are blank is it disabled, and then the open choice is checked
    // instead.
    for (const Case c : {Case{"", " ", "", false}, Case{"2024", "FT", " ", true}, Case{"", "", "7", true}}) {
        SCOPED_TRACE(std::string(c.year) + "/" + c.type + "/" + c.number);
        WelcomeFixture f;
        f.session.SetAnnoDoc(QString::fromLatin1(c.year));
        f.session.SetTipoDoc(QString::fromLatin1(c.type));
        f.session.SetNrDoc(QString::fromLatin1(c.number));
        f.show();
        EXPECT_EQ(f.dialog.RadioButton2->isEnabled(), c.lastAvailable);
        EXPECT_EQ(f.dialog.RadioButton2->isChecked(), c.lastAvailable);
        EXPECT_EQ(f.dialog.RadioButton1->isChecked(), !c.lastAvailable);
    }
}

TEST(TFWelcome, ALastDocumentThatCannotBeOpenedWarnsAndCloses)
{
    WelcomeFixture f;
    f.actions.openDocument = false;
    f.show();
    f.ok();
    EXPECT_EQ(f.ui.texts(Kind::Warning), QStringList{"Il documento selezionato non può essere aperto."});
    EXPECT_FALSE(f.dialog.isVisible());
}

TEST(TFWelcome, OpenAndCreateTryAgainUntilADocumentOrTheUserGivesUp)
{
    {
        // Open: two attempts that open nothing, each followed by the message; the third opens.
        WelcomeFixture f;
        f.actions.openDialog = {false, false, true};
        // Two Yes answers to the retry message lead to the third open dialog, which succeeds.
        f.ui.retryAnswers = {true, true};
        f.show();
        QTest::mouseClick(f.dialog.RadioButton1, Qt::LeftButton);
        ASSERT_TRUE(f.dialog.RadioButton1->isChecked());
        f.ok();
        EXPECT_EQ(f.actions.openDialogCalls, 3);
        EXPECT_EQ(f.ui.texts(Kind::Retry),
                  QStringList({"Bisogna selezionare un documento ...", "Bisogna selezionare un documento ..."}));
        EXPECT_FALSE(f.dialog.isVisible());
        EXPECT_EQ(f.actions.newDialogCalls, 0);
        // A document opened through the open dialog does not pass through openDocument.
        EXPECT_TRUE(f.actions.opened.isEmpty());
    }
    {
        // Create: the user gives up after the first attempt; the program goes on without a document.
        WelcomeFixture f;
        // No to the retry message after the first failed attempt gives up.
        f.ui.retryAnswers = {false};
        f.dialog.RadioButton3->setChecked(true);
        EXPECT_FALSE(f.dialog.ConfirmChoice());
        EXPECT_EQ(f.actions.newDialogCalls, 1);
        EXPECT_EQ(f.ui.texts(Kind::Retry), QStringList{"Bisogna selezionare un documento ..."});
    }
    {
        // Nothing wired: every choice opens nothing, and nothing hangs.
        shell::Session session;
        ScriptedUserInteraction ui;
        // With no callback set, every choice reports that nothing was opened.
        shell::WelcomeActions none;
        TFWelcome dialog(session, none, &ui);
        for (QRadioButton *b : {dialog.RadioButton1, dialog.RadioButton2, dialog.RadioButton3}) {
            b->setChecked(true);
            EXPECT_FALSE(dialog.ConfirmChoice());
        }
    }
}

TEST(TFWelcome, TheStartUpConfirmsWithoutShowingAndEscapeDoesNotClose)
{
    WelcomeFixture f;
    f.dialog.RadioButton2->setChecked(true);
    // ConfirmChoice works without the dialog being shown and leaves it hidden.
    EXPECT_TRUE(f.dialog.ConfirmChoice());
    EXPECT_EQ(f.actions.opened, QStringList{"345 FT Fattura 0"});
    EXPECT_FALSE(f.dialog.isVisible());

    f.show();
    // Neither Escape nor close() hides the dialog; only OK does.
    QTest::keyClick(&f.dialog, Qt::Key_Escape);
    f.dialog.close();
    QApplication::processEvents();
    EXPECT_TRUE(f.dialog.isVisible());
    f.ok();
    EXPECT_FALSE(f.dialog.isVisible());
}
