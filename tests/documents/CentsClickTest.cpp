// A click between the two zeros of the cents of a money field, a "5", OK:
// the cents change, in the line editor's "Prezzo" and in the header's
// "Spese incasso" on its "Totali" page, read back from the saved document.

#include "DocumentsFixture.h"

#include "documents/TFRiga.h"
#include "documents/TFTDoc.h"
#include "tests/support/PlaceInText.h"
#include "ui/DBEdit.h"

#include <QTabBar>
#include <QTabWidget>

namespace centsclick {

class CentsClickTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
    }
    // Types a value over a field entered by Tab, and leaves it by Tab.
    static void retype(QLineEdit *edit, const QString &text)
    {
        ASSERT_NE(edit, nullptr);
        QApplication::setActiveWindow(edit->window());
        edit->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // A click between the two zeros of the cents shown, then a 5: what the
    // field shows then.
    static QString fiveInTheCents(QLineEdit *edit, const QString &shown)
    {
        EXPECT_EQ(edit->text(), shown);
        EXPECT_TRUE(testsupport::clickAtPlace(*edit, int(shown.size()) - 1));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
        return edit->text();
    }
    static void showTotals(documents::TFTDoc &header)
    {
        QTabBar *tabs = header.PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(header.PageControl1->indexOf(header.TabSheet1)).center());
        QApplication::processEvents();
    }
};

TEST_F(CentsClickTest, TheLineEditorsPriceTakesTheDigitWhereItWasClicked)
{
    const qint64 numero = newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 1));
    drivers.push_back([](QDialog &form) {
        retype(static_cast<documents::TFRiga &>(form).Edit(QStringLiteral("PREZZO")), QStringLiteral("250"));
        click(form, "BitBtn1");
    });
    trigger("DocumentoModificaRiga");
    QString typed;
    drivers.push_back([&](QDialog &form) {
        typed = fiveInTheCents(static_cast<documents::TFRiga &>(form).Edit(QStringLiteral("PREZZO")),
                               QStringLiteral("250,00"));
        click(form, "BitBtn1");
    });
    trigger("DocumentoModificaRiga");
    trigger("FileSalva");
    EXPECT_EQ(typed, QStringLiteral("250,050"));
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT PREZZO FROM docd00 WHERE NUMERO = ?1 AND RIGA = ?2"), {numero, riga}).toDouble(),
        250.05);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
}

TEST_F(CentsClickTest, TheHeadersCollectionChargesTakeTheDigitWhereItWasClicked)
{
    const qint64 numero = newDocument(QStringLiteral("FA"), QStringLiteral("2"), QStringLiteral("C0001"));
    drivers.push_back([](QDialog &form) {
        auto &header = static_cast<documents::TFTDoc &>(form);
        showTotals(header);
        retype(header.Edit(QStringLiteral("SPESEBANCA")), QStringLiteral("3"));
        click(form, "Fine");
    });
    trigger("FileTestata");
    trigger("FileSalva");
    ASSERT_DOUBLE_EQ(scalar(QStringLiteral("SELECT SPESEBANCA FROM doct00 WHERE NUMERO = ?1"), {numero}).toDouble(), 3);
    QString typed;
    drivers.push_back([&](QDialog &form) {
        auto &header = static_cast<documents::TFTDoc &>(form);
        showTotals(header);
        typed = fiveInTheCents(header.Edit(QStringLiteral("SPESEBANCA")), QStringLiteral("3,00"));
        click(form, "Fine");
    });
    trigger("FileTestata");
    trigger("FileSalva");
    EXPECT_EQ(typed, QStringLiteral("3,050"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT SPESEBANCA FROM doct00 WHERE NUMERO = ?1"), {numero}).toDouble(),
                     3.05);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
}

} // namespace centsclick
