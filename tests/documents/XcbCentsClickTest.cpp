// The line editor's "Prezzo" clicked between the two zeros of its cents by
// hand through the window system, a "5" typed, OK clicked: the cents
// change. Runs on an X server with a window manager (tests/xcb/run-with-wm.sh).

#include "DocumentsFixture.h"

#include "documents/TFRiga.h"
#include "tests/support/PlaceInText.h"
#include "tests/support/RealInput.h"
#include "ui/DBEdit.h"

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

namespace xcbcentsclick {

class XcbCentsClick : public DocumentsFixture {
protected:
    void SetUp() override
    {
        // Checked first, before the base fixture builds the main window.
        REQUIRE_REAL_INPUT(hands);
        DocumentsFixture::SetUp();
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
    }
    testsupport::RealInput hands;
};

TEST_F(XcbCentsClick, TheLineEditorsPriceTakesTheDigitWhereItWasClickedByHand)
{
    const qint64 numero = newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 1));
    drivers.push_back([this](QDialog &form) {
        ASSERT_TRUE(hands.waitActive(&form));
        ui::DBEdit *price = static_cast<documents::TFRiga &>(form).Edit(QStringLiteral("PREZZO"));
        // Clicking after the last character leaves the cursor at the end, so Shift+Home then
        // selects the whole price.
        const std::optional<QPoint> end = testsupport::pointOfPlace(*price, int(price->text().size()));
        ASSERT_TRUE(end.has_value());
        ASSERT_TRUE(hands.click(price, *end));
        ASSERT_TRUE(hands.key(Qt::Key_Home, Qt::ShiftModifier)); // the whole price, to type over it
        ASSERT_TRUE(hands.type(QStringLiteral("250")));
        ASSERT_TRUE(hands.key(Qt::Key_Tab));
        // Tab leaves the field, which is then formatted with a comma and two decimals; QTRY waits
        // for it.
        QTRY_COMPARE(price->text(), QStringLiteral("250,00"));
        auto *ok = form.findChild<QAbstractButton *>(QStringLiteral("BitBtn1"));
        ASSERT_TRUE(hands.click(ok, ok->rect().center()));
        QTRY_VERIFY(!form.isVisible() || form.result() == QDialog::Accepted);
    });
    trigger("DocumentoModificaRiga");
    QString typed;
    drivers.push_back([&](QDialog &form) {
        ASSERT_TRUE(hands.waitActive(&form));
        ui::DBEdit *price = static_cast<documents::TFRiga &>(form).Edit(QStringLiteral("PREZZO"));
        ASSERT_EQ(price->text(), QStringLiteral("250,00"));
        // "250," fills places 0 to 3 and the first zero is at 4, so place 5 lies between the two
        // zeros.
        const std::optional<QPoint> cents = testsupport::pointOfPlace(*price, 5); // "250,0|0"
        ASSERT_TRUE(cents.has_value());
        ASSERT_TRUE(hands.click(price, *cents));
        ASSERT_TRUE(hands.type(QStringLiteral("5")));
        // Read right after typing, before leaving the field can reformat it.
        typed = price->text();
        auto *ok = form.findChild<QAbstractButton *>(QStringLiteral("BitBtn1"));
        ASSERT_TRUE(hands.click(ok, ok->rect().center()));
        QTRY_VERIFY(!form.isVisible() || form.result() == QDialog::Accepted);
    });
    trigger("DocumentoModificaRiga");
    trigger("FileSalva");
    // The "5" went in between the zeros, giving "250,050", which is stored as 250.05.
    EXPECT_EQ(typed, QStringLiteral("250,050"));
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT PREZZO FROM docd00 WHERE NUMERO = ?1 AND RIGA = ?2"), {numero, riga}).toDouble(),
        250.05);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
}

} // namespace xcbcentsclick
