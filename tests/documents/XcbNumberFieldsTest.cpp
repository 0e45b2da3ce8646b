// The document header, the line editor and the line tools typed into by
// hand through the window system, with the program's own message boxes:
// each number and date field entered by a click inside its text, a value
// typed whole, a refused one left each way and its message answered with
// Return, then the next value typed once the window has the keyboard back.
// Runs on an X server with a window manager (tests/xcb/run-with-wm.sh).

#include "NumberFieldsWindows.h"
#include "XcbWindows.h"

#include "tests/support/RealInput.h"

namespace {

class XcbDocumentNumberFields : public DocumentNumberFieldsTest {
protected:
    void SetUp() override
    {
        REQUIRE_REAL_INPUT(hands);
        interaction = &boxes;
        DocumentNumberFieldsTest::SetUp();
        walker.useHands(hands);
    }
    void expectByHand()
    {
        EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
        expectNoFailures();
    }
    ProgramBoxes boxes{answers};
    testsupport::RealInput hands;
};

TEST_F(XcbDocumentNumberFields, TheHeaderAndTheLineEditorTakeWhatIsTypedByHand)
{
    newDocumentWithLines();
    walkCommand("FileTestata", "Annulla");
    walkCommand("DocumentoModificaRiga", "BitBtn2");
    // The header's grey boxes were found: the currency of a stored header.
    EXPECT_FALSE(walker.greysWalked.filter(QStringLiteral("ComboValuta")).isEmpty())
        << "clicked:\n" << walker.greysWalked.join(u'\n').toStdString();
    expectByHand();
}

TEST_F(XcbDocumentNumberFields, TheLineToolsTakeWhatIsTypedByHand)
{
    newDocumentWithLines();
    walkCommand("DocumentoFissaScontiRicarichiRiga", "BitBtn2");
    walkCommand("DocumentoFissaPrezzi", "BitBtn2");
    walkCommand("DocumentoFissaIva", "BitBtn2");
    walkCommand("CalcoliDocumento", "BitBtn2");
    expectWalked({QStringLiteral("EditSconto"), QStringLiteral("EditRicarico"), QStringLiteral("SpinEdit1"),
                  QStringLiteral("SpinEdit2"), QStringLiteral("RicaricoGenerale"), QStringLiteral("ScontoGenerale")});
    expectByHand();
}

TEST_F(XcbDocumentNumberFields, TheLinesGridTakesWhatIsTypedByHand)
{
    newDocumentWithLines();
    walker.walk(*window);
    EXPECT_FALSE(walker.walked.isEmpty());
    expectByHand();
}

TEST_F(XcbDocumentNumberFields, TheCustomerReportsTakeTheirYearTypedByHand)
{
    // The walk by hand takes longer than a script's usual time limit.
    testsupport::ModalScripts modal(600000);
    modal.messageBoxesAnswered = true;
    walkTheCustomerReports(modal);
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(u'|').toStdString();
    expectWalked({QStringLiteral("Anno")});
    expectByHand();
}

TEST_F(XcbDocumentNumberFields, TheReportWizardAndTheDesignerTakeWhatIsTypedByHand)
{
    auto *print = window->findChild<shell::PrintCommands *>(QStringLiteral("PrintCommands"));
    ASSERT_NE(print, nullptr);
    reports::ScriptedReportDialogs dialogs;
    print->setDialogs(&dialogs);
    EXPECT_EQ(walkTheReportWizardAndTheDesigner(dialogs), (QStringList{"TFTotCli", "TFWizReport", "TFDesigner"}));
    expectWalked({QStringLiteral("BandHeight"), QStringLiteral("ItemX"), QStringLiteral("ItemY"),
                  QStringLiteral("ItemWidth"), QStringLiteral("ItemHeight"), QStringLiteral("FontSize")});
    expectByHand();
}

TEST_F(XcbDocumentNumberFields, ThePrintFormAndThePreviewTakeWhatIsTypedByHand)
{
    newDocumentWithLines();
    drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); }); // "Ricalcolo documento"
    trigger("CalcoliDocumento");
    auto *print = window->findChild<shell::PrintCommands *>(QStringLiteral("PrintCommands"));
    ASSERT_NE(print, nullptr);
    reports::ScriptedReportDialogs dialogs;
    print->setDialogs(&dialogs);
    EXPECT_EQ(walkThePrintFormAndThePreview(dialogs).size(), 2);
    expectWalked({QStringLiteral("RxSpinEdit1"), QStringLiteral("PageNumber")});
    expectByHand();
}

} // namespace
