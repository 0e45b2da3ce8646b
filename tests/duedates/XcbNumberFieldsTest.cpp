// The due-date register and its entry forms typed into by hand through the
// window system, with the program's own message boxes: each number and date
// field entered by a click inside its text, a value typed whole, a refused
// one left each way and its message answered with Return, then the next
// value typed once the window has the keyboard back. Runs on an X server
// with a window manager (tests/xcb/run-with-wm.sh).

#include "NumberFieldsWindows.h"

#include "shell/MessageDialog.h"
#include "tests/support/RealInput.h"

namespace {

class XcbDueDateNumberFields : public DueDateNumberFields {
protected:
    XcbDueDateNumberFields() { asks = &dialogs; }
    void SetUp() override
    {
        DueDateNumberFields::SetUp();
        REQUIRE_REAL_INPUT(hands);
        walker.useHands(hands);
    }
    shell::PlainDialogs dialogs;
    testsupport::RealInput hands;
};

TEST_F(XcbDueDateNumberFields, TheRegisterAndItsEntryFormsTakeWhatIsTypedByHand)
{
    walkTheRegisterAndItsForms();
    EXPECT_EQ(driver.seen, (QStringList{"TWInseScad", "TWInsePagRisc"}));
    EXPECT_EQ(walker.walkedNames().count(QStringLiteral("EditIMPORTO")), 2) << walker.walked.join(u'\n').toStdString();
    EXPECT_EQ(walker.walkedNames().count(QStringLiteral("EditData")), 2) << walker.walked.join(u'\n').toStdString();
    EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
    // The entry forms' grey boxes were found.
    for (const char *form : {"Inserimento/Modifica scadenza", "Inserimento/Modifica pagamenti/riscossioni su scadenze"})
        EXPECT_FALSE(walker.greysWalked.filter(QLatin1String(form)).isEmpty())
            << form << ": no grey box clicked; clicked:\n" << walker.greysWalked.join(u'\n').toStdString();
    testsupport::expectEveryFieldReadsAlike(walker);
}

} // namespace
