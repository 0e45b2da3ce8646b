// A click between the two zeros of the cents of a money field, a "5", OK:
// the cents change, in the line editor's "Prezzo" and in the header's
// "Spese incasso" on its "Totali" page, read back from the saved document.

#include "DocumentsFixture.h"

#include "documents/TFRiga.h"
#include "documents/TFTDoc.h"
#include "tests/support/PlaceInText.h"
#include "ui/DBEdit.h"
#include "ui/DatasetGrid.h"

#include <QTabBar>
#include <QTabWidget>

namespace centsclick {

class CentsClickTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        // The chooser driver is queued before start(), since start() is what brings that dialog
        // up; each test then begins with the documents window running.
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
    }
    // Types a value over a field entered by Tab, and leaves it by Tab.
    static void retype(QLineEdit *edit, const QString &text)
    {
        ASSERT_NE(edit, nullptr);
        // The window is made active and focus is given with a Tab reason, which makes a QLineEdit
        // select all its text, so the keys typed next replace the value instead of adding to it.
        QApplication::setActiveWindow(edit->window());
        edit->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QTest::keyClicks(edit, text);
        // Leaving by Tab commits the value to the field before the dialog's OK button is pressed.
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // A click between the two zeros of the cents shown, then a 5: what the
    // field shows then.
    static QString fiveInTheCents(QLineEdit *edit, const QString &shown)
    {
        EXPECT_EQ(edit->text(), shown);
        // Place size - 1 lies between the two final zeros. For "250,00" (6 characters) that is
        // place 5, "250,0|0"; for "3,00" it is place 3, "3,0|0".
        EXPECT_TRUE(testsupport::clickAtPlace(*edit, int(shown.size()) - 1));
        // The digit goes to whichever widget holds focus after the click, as a person's typing
        // would.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
        return edit->text();
    }
    static void showTotals(documents::TFTDoc &header)
    {
        QTabBar *tabs = header.PageControl1->tabBar();
        // The Totali page is reached by clicking the centre of TabSheet1's tab in the tab bar, not
        // by setting the current index.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(header.PageControl1->indexOf(header.TabSheet1)).center());
        QApplication::processEvents();
    }
};

TEST_F(CentsClickTest, TheLineEditorsPriceTakesTheDigitWhereItWasClicked)
{
    const qint64 numero = newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    // riga starts at -1 and is read after the insert as the key of the new line in the final
    // query.
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 1));
    // The first pass sets the price to 250, so the second pass starts from a known "250,00".
    drivers.push_back([](QDialog &form) {
        retype(static_cast<documents::TFRiga &>(form).Edit(QStringLiteral("PREZZO")), QStringLiteral("250"));
        click(form, "BitBtn1");
    });
    trigger("DocumentoModificaRiga");
    QString typed;
    // typed is captured by reference because the driver runs inside trigger(), after this lambda
    // is queued.
    drivers.push_back([&](QDialog &form) {
        typed = fiveInTheCents(static_cast<documents::TFRiga &>(form).Edit(QStringLiteral("PREZZO")),
                               QStringLiteral("250,00"));
        click(form, "BitBtn1");
    });
    trigger("DocumentoModificaRiga");
    trigger("FileSalva");
    // A 5 typed at "250,0|0" gives "250,050", and the saved price reads it as 250.05, so the digit
    // landed in the cents.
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
        // The charges are first set to 3 and saved. The ASSERT below stops the test if they did
        // not save, since the second pass relies on starting from "3,00".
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
    // A 5 typed at "3,0|0" gives "3,050", which is stored as 3.05.
    EXPECT_EQ(typed, QStringLiteral("3,050"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT SPESEBANCA FROM doct00 WHERE NUMERO = ?1"), {numero}).toDouble(),
                     3.05);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
}

// One of each other kind in the document windows: the line editor's "Costo
// unitario" (a number with a display format), the lines grid's cell of
// "Costo totale" (opened with F2, clicked before its comma), the line
// tool's "% Sconto di riga" (a number box).
TEST_F(CentsClickTest, EachKindOfNumberFieldTakesTheDigitWhereItWasClicked)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("3"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 1));
    engine::Table &lines = *tmp().Documento;
    // lineValue walks the document table for the row whose RIGA matches the inserted line and
    // returns -1.0 when no row matches.
    const auto lineValue = [&](const char *field) {
        for (lines.first(); !lines.eof(); lines.next())
            if (lines.fieldByName(QStringLiteral("RIGA")).asFloat() == riga)
                return lines.fieldByName(QLatin1String(field)).asFloat();
        return -1.0;
    };
    QString typed;
    drivers.push_back([](QDialog &form) {
        // "2,5" typed is shown formatted as "2,50"; a 5 at place 3 then gives "2,550", read as
        // 2.55.
        retype(static_cast<documents::TFRiga &>(form).Edit(QStringLiteral("COSTUNI")), QStringLiteral("2,5"));
        click(form, "BitBtn1");
    });
    trigger("DocumentoModificaRiga");
    drivers.push_back([&](QDialog &form) {
        typed = fiveInTheCents(static_cast<documents::TFRiga &>(form).Edit(QStringLiteral("COSTUNI")),
                               QStringLiteral("2,50"));
        click(form, "BitBtn1");
    });
    trigger("DocumentoModificaRiga");
    EXPECT_EQ(typed, QStringLiteral("2,550"));
    EXPECT_DOUBLE_EQ(lineValue("COSTUNI"), 2.55);

    // The grid's cell opens with the text it shows.
    ui::DBGrid *grid = window->DBGrid1;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const int rigaColumn = grid->datasetModel()->columnOf(QStringLiteral("RIGA"));
    const int costColumn = grid->datasetModel()->columnOf(QStringLiteral("COSTTOT"));
    QModelIndex cost;
    // The grid row is found by the RIGA value in its edit role; if several rows match, the last
    // one wins.
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (grid->model()->index(row, rigaColumn).data(Qt::EditRole).toDouble() == riga)
            cost = grid->model()->index(row, costColumn);
    ASSERT_TRUE(cost.isValid());
    const QString shown = cost.data().toString();
    // The expected total cost equals the unit cost of 2,55 set above, for the one piece inserted.
    EXPECT_EQ(shown, QStringLiteral("2,55"));
    const QPoint at = grid->visualRect(cost).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    // The click selects the cell and F2 opens its editor.
    QTest::keyClick(grid, Qt::Key_F2);
    QApplication::processEvents();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    // The editor is taken from the focus and must sit inside the grid, so keys typed later reach
    // the cell's editor.
    ASSERT_TRUE(editor && grid->isAncestorOf(editor));
    EXPECT_EQ(editor->text(), shown);
    // Place 1 is just before the comma, so a 1 there turns "2,55" into "21,55".
    EXPECT_TRUE(testsupport::clickAtPlace(*editor, 1)); // "2|,55"
    QTest::keyClicks(editor, QStringLiteral("1"));
    typed = editor->text();
    // Return commits the editor's text to the line.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(typed, QStringLiteral("21,55"));
    // The tolerance allows for any rounding in the stored total cost.
    EXPECT_NEAR(lineValue("COSTTOT"), 21.55, 1e-9);

    // The line tool's number box.
    drivers.push_back([&](QDialog &form) {
        auto *discount = form.findChild<QLineEdit *>(QStringLiteral("EditSconto"));
        // If EditSconto is a container widget rather than a line edit, the line edit inside it
        // takes the keys.
        if (!discount) // the box's own line edit
            discount = form.findChild<QWidget *>(QStringLiteral("EditSconto"))->findChild<QLineEdit *>();
        ASSERT_NE(discount, nullptr);
        EXPECT_EQ(discount->text(), QStringLiteral("0,00 %"));
        // Place 3 in "0,00 %" lies between the two zeros of the cents; a 5 there gives "0,050 %",
        // stored as 0.05.
        EXPECT_TRUE(testsupport::clickAtPlace(*discount, 3)); // "0,0|0 %"
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
        typed = discount->text();
        click(form, "BitBtn1");
    });
    trigger("DocumentoFissaScontiRicarichiRiga");
    EXPECT_EQ(typed, QStringLiteral("0,050 %"));
    EXPECT_DOUBLE_EQ(lineValue("SCONTO1"), 0.05);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
}

} // namespace centsclick
