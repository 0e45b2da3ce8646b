/*
 * Tests the archive's dialogs with their texts switched to Italian: the overwrite and error
 * questions, the input and password prompts, and the message boxes. The tests check the texts each
 * dialog shows, which button ends it with which result, and which buttons a requested set becomes.
 * Every test first calls italianTexts, because the expected strings are the Italian ones.
 */
#include "ui/ArchiveDialogs.h"

#include "archive/TArchiver.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace archive;
using namespace ui;

namespace {

// The texts of a component switched to Italian, as MarbenoBackup's are.
void italianTexts()
{
    // Static, so a single TArchiver lives for the whole run; calling italianTexts again repeats
    // the same switch on that same object.
    static TArchiver italian;
    italian.setLanguage(TLanguage::lgItalian);
    italian.messages().updateDialogTexts();
}

} // namespace

TEST(ArchiveDialogsTest, TheOverwriteQuestionShowsBothFilesAndReturnsTheButtonsId)
{
    italianTexts();
    struct Case {
        const char *button;
        int result;
    };
    // A fresh dialog is built for each case because the click closes it, as the isVisible check
    // below confirms.
    for (const Case &c : {Case{"Yes", idYes}, Case{"YesToAll", idYesToAll}, Case{"No", idNo},
                          Case{"Cancel", idCancel}}) {
        TOverwriteDialog dialog("/dati/NOTE.TXT", "4 bytes  01/02/2024 10:00:00", "NOTE.TXT",
                                "5 bytes  01/01/2024 09:00:00");
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Confermare la sovrascrittura del File"));
        EXPECT_EQ(dialog.DestName->text(), QStringLiteral("/dati/NOTE.TXT"));
        EXPECT_EQ(dialog.EntryInfo->text(), QStringLiteral("5 bytes  01/01/2024 09:00:00"));
        EXPECT_EQ(dialog.YesToAll->text(), QStringLiteral("Si a &Tutti"));
        // The button is found by its object name, which must match the strings in the cases.
        QTest::mouseClick(dialog.findChild<QPushButton *>(QString::fromLatin1(c.button)), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), c.result) << c.button;
        EXPECT_FALSE(dialog.isVisible());
    }
    // reject() ends with idClosed, a result distinct from the idCancel of the Cancel button.
    TOverwriteDialog closed("a", "b", "c", "d");
    closed.show();
    closed.reject();
    EXPECT_EQ(closed.result(), idClosed);
}

TEST(ArchiveDialogsTest, TheErrorQuestionOffersSkipSkipAllAndStop)
{
    italianTexts();
    // Here the "No" button ends with idCancel, not idNo as in the overwrite dialog.
    for (auto [button, result] : {std::pair{"Yes", int(idYes)}, std::pair{"YesToAll", int(idYesToAll)},
                                  std::pair{"No", int(idCancel)}}) {
        TErrorDialog dialog("CRC non valido", "SUB\\A.DB", "10 bytes  01/01/2024 09:00:00");
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Conferma"));
        EXPECT_EQ(dialog.Message->text(), QStringLiteral("CRC non valido"));
        EXPECT_EQ(dialog.EntryName->text(), QStringLiteral("SUB\\A.DB"));
        EXPECT_EQ(dialog.No->text(), QStringLiteral("&No"));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), result) << button;
    }
}

TEST(ArchiveDialogsTest, InputAndPasswordPromptsGiveWhatWasTyped)
{
    italianTexts();
    TArchiveInputDialog input("Messaggio di sistema", "Inserire il disco", "A:", false);
    input.show();
    EXPECT_EQ(input.Prompt->text(), QStringLiteral("Inserire il disco"));
    EXPECT_EQ(input.Cancel->text(), QStringLiteral("Annulla"));
    // The prompt starts with "A:" passed in, so the field is cleared first; otherwise the typed
    // path would be appended to it.
    input.Edit->clear();
    QTest::keyClicks(input.Edit, "/media/usb");
    QTest::mouseClick(input.OK, Qt::LeftButton);
    EXPECT_EQ(input.result(), QDialog::Accepted);
    EXPECT_EQ(input.value(), QStringLiteral("/media/usb"));

    // The final true gives the password form: masked echo and at most 511 characters.
    TArchiveInputDialog password("Messaggio di sistema", "Digitare la encrypt key:", "", true);
    password.show();
    EXPECT_EQ(password.Edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password.Edit->maxLength(), 511);
    QTest::keyClicks(password.Edit, "segretissima");
    QTest::mouseClick(password.Cancel, Qt::LeftButton);
    EXPECT_EQ(password.result(), QDialog::Rejected);
}

TEST(ArchiveDialogsTest, MessageBoxesTakeCaptionAndButtonsByTypeAndSet)
{
    italianTexts();
    struct Case {
        unsigned requested, offered;
    };
    // offeredButtons narrows a request to the set a box shows. With Yes present, OK is dropped:
    // Yes|No|Cancel|OK becomes Yes|No|Cancel. With Abort present, Yes is dropped. Yes alone or 0
    // becomes OK.
    const Case cases[] = {
        {mbYes | mbNo | mbCancel | mbOK, mbYes | mbNo | mbCancel},
        {mbYes | mbNo | mbOK, mbYes | mbNo},
        {mbOK | mbCancel, mbOK | mbCancel},
        {mbRetry | mbCancel | mbOK, mbRetry | mbCancel},
        {mbAbort | mbRetry | mbIgnore | mbYes, mbAbort | mbRetry | mbIgnore},
        {mbYes, mbOK},
        {0, mbOK},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ArchiveDialogs::offeredButtons(c.requested), c.offered) << c.requested;

    std::unique_ptr<QMessageBox> box(
        ArchiveDialogs::buildMessageBox("Vuoi sovrascrivere il file di backup?", TMsgDlgType::mtConfirmation,
                                        mbYes | mbNo));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Conferma"));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    QStringList texts;
    QList<int> results;
    // Each button carries its result in the "modalResult" property. Texts and results are sorted
    // because the test does not fix the box's button order.
    for (QAbstractButton *b : box->buttons()) {
        texts << b->text();
        results << b->property("modalResult").toInt();
    }
    texts.sort();
    std::sort(results.begin(), results.end());
    EXPECT_EQ(texts, QStringList({"&No", "&Si"}));
    EXPECT_EQ(results, QList<int>({mrYes, mrNo}));
    box->show();
    QAbstractButton *no = nullptr;
    for (QAbstractButton *b : box->buttons())
        if (b->property("modalResult").toInt() == mrNo)
            no = b;
    // The No button is found by its modal result, not its text, then clicked; clickedButton
    // confirms the box registered the click.
    QTest::mouseClick(no, Qt::LeftButton);
    EXPECT_EQ(box->clickedButton(), no);

    std::unique_ptr<QMessageBox> warning(
        ArchiveDialogs::buildMessageBox("Spazio insufficiente", TMsgDlgType::mtWarning, mbOK));
    EXPECT_EQ(warning->windowTitle(), QStringLiteral("Attenzione"));
    EXPECT_EQ(warning->buttons().size(), 1);
}
