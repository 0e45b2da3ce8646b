// The payment code of the header typed by hand through the window system,
// with the program's own message boxes: a code the list lacks, left by a
// click inside another field, is said in a real message box answered with
// Return; the keyboard comes back to the code with its value selected whole,
// and the code then typed over it and left with Tab fills the terms.
// Runs on an X server with a window manager (tests/xcb/run-with-wm.sh).

#include "HeaderFormFixture.h"
#include "XcbWindows.h"

#include "documents/TFTDoc.h"
#include "tests/support/RealInput.h"
#include "ui/DBEdit.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

class XcbHeaderCodes : public HeaderFormFixture {
protected:
    void SetUp() override
    {
        REQUIRE_REAL_INPUT(hands);
        interaction = &boxes;
        HeaderFormFixture::SetUp();
    }
    QString stored(const char *field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM doct00 WHERE NUMERO = ?1").arg(QLatin1String(field)),
                      {session().NrInt()})
            .toString()
            .trimmed();
    }
    ProgramBoxes boxes{answers};
    testsupport::RealInput hands;
};

TEST_F(XcbHeaderCodes, AnUnknownPaymentCodeIsSaidInARealBoxAndTheCodeTypedAfterFillsTheTerms)
{
    newDocument(QStringLiteral("NC"), QStringLiteral("1"), QStringLiteral("C0001"));
    ASSERT_EQ(stored("SPESEBANCA"), QStringLiteral("3"));
    QStringList heard;
    bool keyboardBack = false;
    QString selected, description;
    drivers.push_back([&](QDialog &form) {
        auto &f = static_cast<documents::TFTDoc &>(form);
        ASSERT_TRUE(hands.waitActive(&f));
        QTabBar *tabs = f.PageControl1->tabBar();
        hands.click(tabs, tabs->tabRect(f.PageControl1->indexOf(f.TabPag)).center());
        ui::DBEdit *code = f.Edit(QStringLiteral("CODPAG"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return code->isVisible(); }, 5000));
        hands.click(code, QPoint(6, code->height() / 2));
        hands.key(Qt::Key_Home);
        hands.key(Qt::Key_End, Qt::ShiftModifier);
        hands.type(QStringLiteral("ZZ9"));
        ui::DBEdit *other = f.Edit(QStringLiteral("SCPAG"));
        hands.click(other, other->rect().center());
        keyboardBack = QTest::qWaitFor([&] {
            heard += hands.takeMessages();
            return !heard.isEmpty() && !hands.answering() && hands.holdsKeyboard(&f) && code->hasFocus();
        }, 10000);
        // Its value selected whole once the window has the keyboard back; what
        // is selected is checked at the end.
        static_cast<void>(
            QTest::qWaitFor([&] { return !code->text().isEmpty() && code->selectedText() == code->text(); }, 5000));
        selected = code->selectedText().trimmed();
        // The next keys replace the value kept.
        hands.type(QStringLiteral("RD"));
        hands.key(Qt::Key_Tab);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !code->hasFocus(); }, 5000)) << "Tab leaves the payment code";
        description = f.Edit(QStringLiteral("DESPAG"))->text();
        heard += hands.takeMessages();
        hands.click(f.Fine, f.Fine->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f.isVisible(); }, 5000)) << "\"Fine\" closes the header";
    });
    // The credit note is left changed at the end and saved then, still
    // uncalculated: the question whether to calculate it first is answered in
    // a real box with Return, and its totals are worked
    // out from the lines as they stand, with no window.
    trigger("FileTestata");
    EXPECT_EQ(heard, QStringList{QStringLiteral("«Codice pagamento»: «ZZ9» non è nella «Lista pagamenti».")});
    EXPECT_TRUE(keyboardBack);
    EXPECT_EQ(selected, QStringLiteral("R39"));
    EXPECT_EQ(description, QStringLiteral("Rimessa diretta"));
    EXPECT_EQ(stored("CODPAG"), QStringLiteral("RD"));
    EXPECT_EQ(stored("SPESEBANCA"), QStringLiteral("0"));
    EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
}

} // namespace
