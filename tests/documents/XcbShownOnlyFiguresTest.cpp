// A figure the line editor shows only, clicked by hand through the window
// system: it takes the keyboard, so the keys typed after the click change
// nothing, and the price typed before it is stored as typed. Runs on an X
// server with a window manager (tests/xcb/run-with-wm.sh).

#include "DocumentsFixture.h"
#include "XcbWindows.h"

#include "documents/TFRiga.h"
#include "engine/Field.h"
#include "tests/support/RealInput.h"
#include "ui/DBEdit.h"

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

namespace {

class XcbShownOnlyFigures : public DocumentsFixture {
protected:
    void SetUp() override
    {
        REQUIRE_REAL_INPUT(hands);
        interaction = &boxes;
        DocumentsFixture::SetUp();
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        answers.clear();
    }
    ProgramBoxes boxes{answers};
    testsupport::RealInput hands;
};

// "Riga di dettaglio": "Prezzo" 250, a click on "Costo totale", "9", OK:
// the price stored is 250.
TEST_F(XcbShownOnlyFigures, TheKeysTypedAfterAClickOnTheLineEditorsCostChangeNothing)
{
    const qint64 numero = newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 2));
    bool held = false;
    QString costBefore, costAfter;
    drivers.push_back([&](QDialog &form) {
        ASSERT_TRUE(hands.waitActive(&form));
        auto &editor = static_cast<documents::TFRiga &>(form);
        ui::DBEdit *price = editor.Edit(QStringLiteral("PREZZO"));
        ui::DBEdit *cost = editor.Edit(QStringLiteral("COSTTOT"));
        costBefore = cost->text();
        ASSERT_TRUE(hands.click(price, price->rect().center()));
        ASSERT_TRUE(hands.key(Qt::Key_Home));
        ASSERT_TRUE(hands.key(Qt::Key_End, Qt::ShiftModifier));
        ASSERT_TRUE(hands.type(QStringLiteral("250")));
        ASSERT_TRUE(hands.click(cost, cost->rect().center()));
        held = QApplication::focusWidget() == cost;
        ASSERT_TRUE(hands.type(QStringLiteral("9")));
        costAfter = cost->text();
        auto *ok = child<QAbstractButton>(form, "BitBtn1");
        ASSERT_TRUE(hands.click(ok, ok->rect().center()));
        QTRY_VERIFY(!form.isVisible());
    });
    trigger("DocumentoModificaRiga");
    trigger("FileSalva");
    EXPECT_TRUE(held) << "the click gives the figure the keyboard";
    EXPECT_EQ(costAfter, costBefore);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT PREZZO FROM docd00 WHERE NUMERO = ?1 AND RIGA = ?2"), {numero, riga})
                         .toDouble(),
                     250);
    EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
}

} // namespace
