// "Nota materiali" from the print menu, through the program's own dialogs: a
// quantity typed in its grid keeps the line's own unit price, and the line
// and the supplier's total follow the quantity, on screen and on paper; a
// quantity refused keeps the keyboard in its cell.

#include "DocumentsFixture.h"

#include "documents/TFRiga.h"
#include "printing/TFRNotaMateriale.h"
#include "reports/TFPreview.h"
#include "shell/MessageDialog.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/SwitchedInteraction.h"
#include "ui/DBEdit.h"

#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Fixture for the material note's tests. Each test makes a document with newDocument, then
// triggers "FileStampaNotaMateriale" with ModalScripts queued in the order their dialogs open: the
// note first, then the print preview, and in the messages variant a question and a message box.
class TFRNotaMaterialeTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        // Queued before start(), so the dialog that start() brings up finds a driver waiting for
        // it; the driver only clicks "BitBtn2".
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        // Cleared after start(), so the answers that start() recorded do not count in a test's own
        // checks.
        answers.clear();
    }
    // The grid cell of the merged line with that description.
    static QModelIndex cell(ui::DBGrid *grid, const QString &description, const char *field)
    {
        // Rows are matched on the DESCRIZION column, and the value is taken from the column of the
        // field asked for; both columns are looked up by name, so column order does not matter.
        const int described = grid->datasetModel()->columnOf(QStringLiteral("DESCRIZION"));
        const int column = grid->datasetModel()->columnOf(QLatin1String(field));
        // A linear scan in which the first matching row wins; the description is compared trimmed
        // because callers pass descriptions already trimmed.
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, described).data().toString().trimmed() == description)
                return grid->model()->index(row, column);
        // No row matched: the index is invalid. typeInCell fails on it, while data() on it gives
        // an empty QVariant, so a read records "" instead of failing.
        return {};
    }
    // A person clicks the cell, presses F2, types and presses Enter.
    static void typeInCell(ui::DBGrid *grid, const QModelIndex &index, const QString &text)
    {
        // A fatal assertion in a void helper returns from the helper only; the test goes on and
        // reports the failure.
        ASSERT_TRUE(index.isValid());
        // Scrolled first so visualRect is inside the viewport; a cell off screen would make the
        // click miss.
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        // Focus is set on the grid so that F2 reaches it and not whichever widget held the
        // keyboard before.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F2);
        // Lets the cell editor opened by F2 be created and shown before it is searched for.
        QApplication::processEvents();
        QLineEdit *editor = nullptr;
        // The loop keeps the last visible QLineEdit under the viewport, which is taken to be the
        // cell's editor.
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr) << "the cell opens for typing";
        // The old value is selected and deleted so that the typed text replaces it; without this
        // "20" would be added to "10".
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets the Return take effect before the caller reads the cell again.
        QApplication::processEvents();
    }
    // A line of the article whose unit price is typed in the line editor; its description.
    QString pricedLine(const QString &code, double quantity, const QString &price)
    {
        // Passed in as -1; pricedLine makes no further use of it.
        double riga = -1;
        // EXPECT rather than ASSERT: a failed insert is reported, but the helper still goes on to
        // edit the current line.
        EXPECT_TRUE(commands->InsertWarehouseLine(code, riga, quantity));
        // Queued before the trigger so the line editor that "DocumentoModificaRiga" opens is
        // driven: the price goes into PREZZO and then BitBtn1 is clicked.
        drivers.push_back([price](QDialog &editor) {
            type(static_cast<documents::TFRiga &>(editor).Edit(QStringLiteral("PREZZO")), price);
            click(editor, "BitBtn1");
        });
        trigger("DocumentoModificaRiga");
        // The description of the current line, trimmed, so that cell() can find the same line in
        // the note's grid.
        return tmp().Documento->fieldByName(QStringLiteral("DESCRIZION")).asString().trimmed();
    }
    // The note printed with prices, from its own "Stampa" button; the page model shown.
    static void printWithPrices(printing::TFRNotaMateriale *note, testsupport::ModalScripts &modal,
                                reports::PageModel &model)
    {
        // Queued before the clicks because the preview opens modally inside the "Stampa" click.
        // The lambda captures model by reference, so the caller's model must outlive the click.
        modal.scripts.push_back([&model](QDialog &d) {
            auto *preview = qobject_cast<reports::TFPreview *>(&d);
            ASSERT_NE(preview, nullptr) << d.objectName().toStdString();
            model = preview->model();
            d.reject();
        });
        // ConPrezzi is clicked at x = 8, on its indicator, so that the prices are printed.
        QTest::mouseClick(note->ConPrezzi, Qt::LeftButton, {}, QPoint(8, note->ConPrezzi->height() / 2));
        QTest::mouseClick(note->Stampa, Qt::LeftButton);
    }
};

TEST_F(TFRNotaMaterialeTest, AQuantityTypedKeepsTheUnitPriceAndTheTotalsFollowIt)
{
    // Document type "FA", number "3", customer "C0001"; the third test sets up the same document.
    newDocument(QStringLiteral("FA"), QStringLiteral("3"), QStringLiteral("C0001"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 10));
    drivers.push_back([](QDialog &editor) {
        // Typed with a comma as the decimal mark, as a person types it.
        type(static_cast<documents::TFRiga &>(editor).Edit(QStringLiteral("PREZZO")), QStringLiteral("4,825"));
        click(editor, "BitBtn1");
    });
    trigger("DocumentoModificaRiga");
    // 10 × 4,825 = 48,25: the line's amount before the note is opened.
    ASSERT_NEAR(tmp().Documento->fieldByName(QStringLiteral("PREZZO2")).asFloat(), 48.25, 1e-9);
    const QString description = tmp().Documento->fieldByName(QStringLiteral("DESCRIZION")).asString().trimmed();

    QStringList shown; // quantity and unit price, before and after the typing
    reports::PageModel model;
    testsupport::ModalScripts modal;
    modal.scripts.push_back([&](QDialog &d) {
        auto *note = qobject_cast<printing::TFRNotaMateriale *>(&d);
        ASSERT_NE(note, nullptr) << d.objectName().toStdString();
        // Each read adds two strings, the quantity and the unit price, so the two reads fill the
        // four entries checked further down.
        const auto read = [&] {
            shown << cell(note->Grid, description, "QTA").data().toString()
                  << cell(note->Grid, description, "PREZZO3").data().toString();
        };
        read();
        typeInCell(note->Grid, cell(note->Grid, description, "QTA"), QStringLiteral("20"));
        read();
        // On the button's circle, where a person clicks it.
        QTest::mouseClick(note->ConPrezzi, Qt::LeftButton, {}, QPoint(8, note->ConPrezzi->height() / 2));
        EXPECT_TRUE(note->ConPrezzi->isChecked());
        // The preview opens inside this click and is handled by the second script, which is next
        // in the queue.
        QTest::mouseClick(note->Stampa, Qt::LeftButton);
        // "Esci" closes the note, so the trigger can return.
        QTest::mouseClick(note->Esci, Qt::LeftButton);
    });
    modal.scripts.push_back([&](QDialog &d) {
        auto *preview = qobject_cast<reports::TFPreview *>(&d);
        ASSERT_NE(preview, nullptr) << d.objectName().toStdString();
        model = preview->model();
        d.reject();
    });
    trigger("FileStampaNotaMateriale");
    // Any dialog that no script was waiting for is listed in unexpected.
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(u'|').toStdString();
    // Empty only if both the note and the preview opened and each used its script.
    EXPECT_TRUE(modal.scripts.empty());

    EXPECT_EQ(shown, (QStringList{QStringLiteral("10"), QStringLiteral("4,8250"), QStringLiteral("20"),
                                  QStringLiteral("4,8250")}));
    ASSERT_EQ(model.pageCount(), 1);
    const reports::Page &page = model.pages[0];
    ASSERT_NE(page.item(QStringLiteral("PREZZO2")), nullptr);
    // The paper shows the quantity with two decimals, "20,00", while the grid shows "20".
    EXPECT_EQ(page.item(QStringLiteral("QTA"))->text, QStringLiteral("20,00"));
    EXPECT_EQ(page.item(QStringLiteral("PREZZO3"))->text, QStringLiteral("4,8250"));
    // 20 × 4,8250 = 96,50: the line amount follows the typed quantity at the same unit price.
    EXPECT_EQ(page.item(QStringLiteral("PREZZO2"))->text, QStringLiteral("96,50"));
    // The document has one line, so the supplier's total equals that line's amount.
    EXPECT_EQ(page.item(QStringLiteral("TotaleFornitore"))->text, QStringLiteral("96,50"));
    // The note is its own: the document's line is as it was.
    EXPECT_NEAR(tmp().Documento->fieldByName(QStringLiteral("QTA")).asFloat(), 10, 1e-9);
}

TEST_F(TFRNotaMaterialeTest, AQuantityOfZeroKeepsTheLinesOwnPriceForTheNextQuantity)
{
    newDocument(QStringLiteral("FA"), QStringLiteral("3"), QStringLiteral("C0001"));
    // 10 x 0,4235 = 4,235: the line holds 4,24, its own price stays 0,4235.
    const QString description = pricedLine(QStringLiteral("PRESA16"), 10, QStringLiteral("0,4235"));
    // 4,235 is held rounded to 4,24, as the comment above traces.
    ASSERT_NEAR(tmp().Documento->fieldByName(QStringLiteral("PREZZO2")).asFloat(), 4.24, 1e-9);

    QStringList shown; // quantity and unit price after each typing
    reports::PageModel model;
    testsupport::ModalScripts modal;
    modal.scripts.push_back([&](QDialog &d) {
        auto *note = qobject_cast<printing::TFRNotaMateriale *>(&d);
        ASSERT_NE(note, nullptr) << d.objectName().toStdString();
        const auto read = [&] {
            // Here each read adds one string, quantity and unit price joined by a space, so three
            // reads give three entries.
            shown << cell(note->Grid, description, "QTA").data().toString() + QLatin1Char(' ')
                         + cell(note->Grid, description, "PREZZO3").data().toString();
        };
        read();
        // Zero first: the unit price must survive a zero amount, since it is not worked back from
        // the line amount, which would then be 0.
        typeInCell(note->Grid, cell(note->Grid, description, "QTA"), QStringLiteral("0"));
        read();
        typeInCell(note->Grid, cell(note->Grid, description, "QTA"), QStringLiteral("20"));
        read();
        // printWithPrices adds the preview script to the same queue from inside this script, so it
        // is next when "Stampa" opens the preview.
        printWithPrices(note, modal, model);
        QTest::mouseClick(note->Esci, Qt::LeftButton);
    });
    trigger("FileStampaNotaMateriale");
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(u'|').toStdString();

    EXPECT_EQ(shown, (QStringList{QStringLiteral("10 0,4235"), QStringLiteral("0 0,4235"), QStringLiteral("20 0,4235")}));
    ASSERT_EQ(model.pageCount(), 1);
    const reports::Page &page = model.pages[0];
    ASSERT_NE(page.item(QStringLiteral("PREZZO2")), nullptr);
    // The printed unit price is the line's own, 0,4235, and not 4,24 / 10.
    EXPECT_EQ(page.item(QStringLiteral("PREZZO3"))->text, QStringLiteral("0,4235"));
    // 20 x 0,4235 = 8,47, not 20 x 0,4240 = 8,48 nor 0,00.
    EXPECT_EQ(page.item(QStringLiteral("PREZZO2"))->text, QStringLiteral("8,47"));
    EXPECT_EQ(page.item(QStringLiteral("TotaleFornitore"))->text, QStringLiteral("8,47"));
    // The note's quantities do not reach the document: the line still holds 10.
    EXPECT_NEAR(tmp().Documento->fieldByName(QStringLiteral("QTA")).asFloat(), 10, 1e-9);
}

using testsupport::SwitchedInteraction;

// Same fixture, but messages can be routed either to the scripted answers or to real dialogs that
// ModalScripts drives, through switched.
class TFRNotaMaterialeMessagesTest : public TFRNotaMaterialeTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so that start() in the base runs with the scripted answers.
        switched.to = &answers;
        interaction = &switched;
        TFRNotaMaterialeTest::SetUp();
        // Done after the base SetUp, which is where the window it is given already exists.
        dialogs.setOwner(window.get());
    }
    void TearDown() override
    {
        switched.to = &answers; // the window closes with the scripted answers
        TFRNotaMaterialeTest::TearDown();
    }
    // Routes each message to whatever "to" points at: answers or dialogs.
    SwitchedInteraction switched;
    shell::PlainDialogs dialogs;
};

TEST_F(TFRNotaMaterialeMessagesTest, ARefusedQuantityKeepsTheKeyboardInItsCell)
{
    newDocument(QStringLiteral("FA"), QStringLiteral("3"), QStringLiteral("C0001"));
    // 10 at 4,825; 20 at that price later prints 96,50.
    const QString description = pricedLine(QStringLiteral("PRESA16"), 10, QStringLiteral("4,825"));
    // From here on, messages open as real dialogs and are driven by the modal scripts.
    switched.to = &dialogs;
    testsupport::ModalScripts modal;

    QString refusal, heading, cellText;
    reports::PageModel model;
    // The document is not calculated: not now.
    modal.scripts.push_back([](QDialog &question) {
        // Only a button whose text is "&No" is clicked; the script does nothing else.
        for (QAbstractButton *b : question.findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("&No"))
                QTest::mouseClick(b, Qt::LeftButton);
    });
    modal.scripts.push_back([&](QDialog &d) {
        auto *note = qobject_cast<printing::TFRNotaMateriale *>(&d);
        ASSERT_NE(note, nullptr) << d.objectName().toStdString();
        // Pushed from inside the note's script, so it is queued behind the preview script only if
        // the preview is added later; it stores the box's text, or its objectName when it is not a
        // QMessageBox, and so records that a box opened.
        modal.scripts.push_back([&](QDialog &box) {
            auto *message = qobject_cast<QMessageBox *>(&box);
            refusal = message ? message->text() : box.objectName();
            QTest::keyClick(&box, Qt::Key_Return); // Enter on the box's OK
        });
        // The note must be the active window for the keys below to reach the grid.
        note->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(note));
        const QModelIndex quantity = cell(note->Grid, description, "QTA");
        note->Grid->scrollTo(quantity);
        QTest::mouseClick(note->Grid->viewport(), Qt::LeftButton, {}, note->Grid->visualRect(quantity).center());
        QTest::keyClick(note->Grid, Qt::Key_F2);
        // After F2 the cell editor holds the keyboard, so the keys go to the focus widget.
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("12a"));
        // Return on "12a" shows the refusal box, which the script above answers with Return.
        QTest::keyClick(editor, Qt::Key_Return);
        // The refusal is handled by the script asynchronously, so the test waits for it for up to
        // 5000 ms.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !refusal.isEmpty(); }, 5000));
        // The next keys go where the keyboard now is: they replace the refused text.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, 5000));
        QWidget *target = QApplication::focusWidget();
        QTest::keyClicks(target, QStringLiteral("20"));
        heading = note->Intestazione->text();
        // Read only if the focus widget is a QLineEdit; otherwise cellText stays empty and the
        // check on "20" fails.
        if (auto *line = qobject_cast<QLineEdit *>(target))
            cellText = line->text();
        // Return commits "20", so the print that follows uses it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        printWithPrices(note, modal, model);
        QTest::mouseClick(note->Esci, Qt::LeftButton);
    });
    trigger("FileStampaNotaMateriale");
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(u'|').toStdString();

    EXPECT_TRUE(refusal.contains(QStringLiteral("12a"))) << refusal.toStdString();
    // The note's heading is unchanged by the typing.
    EXPECT_EQ(heading, QStringLiteral("Nota materiali"));
    EXPECT_EQ(cellText, QStringLiteral("20"));
    ASSERT_EQ(model.pageCount(), 1);
    EXPECT_EQ(model.pages[0].item(QStringLiteral("QTA"))->text, QStringLiteral("20,00"));
    // 20 × 4,825 = 96,50, as in the first test.
    EXPECT_EQ(model.pages[0].item(QStringLiteral("PREZZO2"))->text, QStringLiteral("96,50"));
}

} // namespace
