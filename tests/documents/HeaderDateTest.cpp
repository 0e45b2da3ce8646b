// The header's "Data documento" edited as a person edits a text box: a click
// places the caret, BackSpace takes back the characters before it and the
// keys typed go there, so that the date stored is the one the text reads.

#include "HeaderFormFixture.h"

#include "documents/TFTDoc.h"
#include "tests/support/CaretPoint.h"
#include "ui/DBEdit.h"

namespace {

using HeaderDateTest = HeaderFormFixture;

TEST_F(HeaderDateTest, TheDocumentDateStoresThePartEdited)
{
    enum class Act { Click, DoubleClick, BackSpace };
    const struct {
        const char *name;
        std::vector<std::pair<Act, int>> acts; // with the place in "30/06/2026"
        const char *typed;
        const char *stored;
    } cases[] = {
        {"a click after the month, BackSpace twice, 07", {{Act::Click, 5}, {Act::BackSpace, 0}, {Act::BackSpace, 0}},
         "07", "2026-07-30"},
        {"a double click on the year, 2027", {{Act::DoubleClick, 7}}, "2027", "2027-06-30"},
        {"a click inside the day, a whole date", {{Act::Click, 1}}, "15/08/2026", "2026-08-15"},
    };
    const testsupport::NoTripleClicks noTripleClicks;
    // A delivery note: an invoice is dated in its own year only.
    newDocument(QStringLiteral("BO"), QStringLiteral("5"), QStringLiteral("C0001"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        engine::Table &h = *dati().DocT00;
        ASSERT_TRUE(commands->PositionHeader());
        h.edit();
        h.fieldByName(QStringLiteral("DATA")).setValue(QDate(2026, 6, 30));
        h.post();
        answers.clear();
        QString shown;
        drivers.push_back([&](QDialog &form) {
            auto &f = static_cast<documents::TFTDoc &>(form);
            QLineEdit *date = f.Edit(QStringLiteral("DATA"));
            ASSERT_NE(date, nullptr);
            QApplication::setActiveWindow(&form);
            shown = date->text();
            for (const auto &[act, at] : c.acts) {
                if (act == Act::Click)
                    QTest::mouseClick(date, Qt::LeftButton, {}, testsupport::caretPoint(date, at));
                else if (act == Act::DoubleClick)
                    QTest::mouseDClick(date, Qt::LeftButton, {}, testsupport::charPoint(date, at));
                else
                    QTest::keyClick(date, Qt::Key_Backspace);
            }
            ASSERT_TRUE(date->hasFocus());
            QTest::keyClicks(date, QString::fromLatin1(c.typed));
            QTest::keyClick(date, Qt::Key_Tab);
            click(form, "Fine");
        });
        trigger("FileTestata");
        EXPECT_EQ(shown, QStringLiteral("30/06/2026"));
        EXPECT_EQ(stored("DATA"), QLatin1String(c.stored));
        EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(u'|').toStdString();
    }
}

} // namespace
