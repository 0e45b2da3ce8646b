// The VAT document of a new sales invoice and the VAT period's settlement
// typed into by hand through the window system, with the program's own
// message boxes: each number and date field entered by a click inside its
// text, a value typed whole, a refused one left each way and its message
// answered with Return, then the next value typed once the window has the
// keyboard back. Runs on an X server with a window manager
// (tests/xcb/run-with-wm.sh).

#include "FormNumberFieldsWindows.h"

#include "shell/MessageDialog.h"
#include "tests/support/RealInput.h"

using namespace acctfixture;

namespace {

TEST(XcbFormNumberFields, TheVatDocumentAndTheVatPeriodTakeWhatIsTypedByHand)
{
    testsupport::RealInput hands;
    REQUIRE_REAL_INPUT(hands);
    shell::PlainDialogs dialogs;
    AcctNumberWindow f(&dialogs);
    f.walker.useHands(hands);
    f.runTheVatDocument();
    QTest::mouseClick(f.window->BNuova, Qt::LeftButton);
    EXPECT_TRUE(f.vatDocumentSeen);
    f.expectWalked({"Grid.Imponibile", "Grid.% IVA", "Grid.IVA", "Grid.% Non ded."});
    f.runTheVatPeriod();
    f.window->findChild<QMenu *>("AnteprimaIVA1")->findChild<QAction *>("IVAVendite1")->trigger();
    EXPECT_TRUE(f.periodSeen);
    f.expectWalked({"RxCredito"});
    EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
    f.expectNoFailures();
}

// Each window in a test of its own: what the walker is told of one
// window's cells (how to read them) is not for the next.
struct ByHand {
    testsupport::RealInput hands;
    shell::PlainDialogs dialogs;
    AcctNumberWindow f{&dialogs};
    ByHand() { f.walker.useHands(hands); }
    void expectNoFailures()
    {
        EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
        f.expectNoFailures();
    }
};

TEST(XcbFormNumberFields, TheGuidedEntryTakesWhatIsTypedByHand)
{
    ByHand t;
    REQUIRE_REAL_INPUT(t.hands);
    t.f.runTheGuidedEntry();
    QTest::mouseClick(t.f.window->BNuova, Qt::LeftButton);
    EXPECT_TRUE(t.f.guidedEntrySeen);
    t.f.expectWalked({"Grid.Dare"});
    t.expectNoFailures();
}

TEST(XcbFormNumberFields, TheCausalsTakeWhatIsTypedByHand)
{
    ByHand t;
    REQUIRE_REAL_INPUT(t.hands);
    t.f.runTheCausals();
    t.f.window->Causalicontabili1->trigger();
    EXPECT_TRUE(t.f.causalsSeen);
    t.f.expectWalked({"DBGrid1.Causale"});
    t.expectNoFailures();
}

TEST(XcbFormNumberFields, ThePaymentsToRegisterTakeWhatIsTypedByHand)
{
    ByHand t;
    REQUIRE_REAL_INPUT(t.hands);
    t.f.runThePayments();
    t.f.window->Importazionepagamenti1->trigger();
    EXPECT_TRUE(t.f.paymentsSeen);
    t.f.expectWalked({"Grid.Importo"});
    t.expectNoFailures();
}

// "Nuova": "Scelta CAUSALE", its registration and document dates.
TEST(XcbFormNumberFields, TheCausalChoiceTakesItsDatesTypedByHand)
{
    ByHand t;
    REQUIRE_REAL_INPUT(t.hands);
    t.f.runTheCausalChoice();
    QTest::mouseClick(t.f.window->BNuova, Qt::LeftButton);
    EXPECT_TRUE(t.f.causalChoiceSeen);
    t.f.expectWalked({"DateEdit1", "DateEdit2"});
    t.expectNoFailures();
}

// The registration editor: the cells of its amounts, and the line's date.
TEST(XcbFormNumberFields, TheRegistrationEditorTakesWhatIsTypedByHand)
{
    ByHand t;
    REQUIRE_REAL_INPUT(t.hands);
    const auto editor = t.f.registrationEditor();
    t.f.walker.walk(*editor);
    t.f.expectWalked({"Grid.Dare", "Grid.Avere", "EData"});
    t.expectNoFailures();
}

// The registration editor of a registration after the year's first: its
// number and date are grey, and a click on one while an amount's cell is
// open leaves the keys typed next out of the cell.
TEST(XcbFormNumberFields, TheRegistrationEditorsGreyFieldsTakeNoKeysForTheCell)
{
    ByHand t;
    REQUIRE_REAL_INPUT(t.hands);
    const auto editor = t.f.registrationEditor(true);
    ASSERT_FALSE(editor->EData->isEnabled());
    t.f.walker.walk(*editor);
    t.f.expectWalked({"Grid.Dare", "Grid.Avere"});
    EXPECT_TRUE(t.f.walker.greysWalked.filter(QStringLiteral("EData")).size() == 1)
        << t.f.walker.greysWalked.join(u'\n').toStdString();
    t.expectNoFailures();
}

} // namespace
