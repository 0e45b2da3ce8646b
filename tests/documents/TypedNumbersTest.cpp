// Numbers typed into the document windows as a person types them: the line
// discounts tool, the recalculation's general discount and the header's
// amounts read "1,5", "1.5" and "1.000.000" alike, show them in Italian, hold
// them as they show them, and refuse what is no number (or too large a one)
// with a message that names the field, keeping the window open.

#include "DocumentsFixture.h"

#include "documents/TFIns.h"
#include "documents/TFRiga.h"
#include "engine/Field.h"
#include "documents/TFTDoc.h"
#include "ui/DBEdit.h"
#include "ui/NumberBox.h"

#include <QToolButton>
#include <QTabBar>
#include <QTabWidget>

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

namespace {

// Fixture for the numbers typed into the document windows; each test makes a document, adds lines
// with line() and drives the window it triggers with queued drivers.
class TypedNumbersTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        // Queued before start() so the dialog that start() brings up is driven by a click on
        // "BitBtn2".
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
    }
    // Adds one warehouse line at the given quantity and returns riga as the insert left it; the
    // tests use this value as the RIGA key in storedLine.
    double line(const QString &code, double quantity)
    {
        double riga = -1;
        EXPECT_TRUE(commands->InsertWarehouseLine(code, riga, quantity));
        return riga;
    }
    // Types over a number box and leaves it with Tab.
    static void typeBox(ui::NumberBox *box, const QString &text)
    {
        ASSERT_NE(box, nullptr);
        // A disabled box would take no keys, so the typing would test nothing.
        ASSERT_TRUE(box->isEnabled());
        box->setFocus();
        QApplication::processEvents();
        // Selecting all first makes the typed text replace the box's content instead of adding to
        // it.
        box->selectAll();
        QTest::keyClicks(box, text);
        // Tab leaves the box; the checks after typeBox expect the text to have been read, or
        // refused, by then.
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
    }
    QVariant storedLine(qint64 numero, double riga, const char *field)
    {
        // The field name is put into the text of the query, while the document number and line
        // number are bound as ?1 and ?2; it reads what was saved, not what the window shows.
        return scalar(QStringLiteral("SELECT %1 FROM docd00 WHERE NUMERO = ?1 AND RIGA = ?2").arg(QLatin1String(field)),
                      {numero, riga});
    }
};

TEST_F(TypedNumbersTest, LineDiscountsTypedWithACommaAreStoredAsTyped)
{
    const qint64 numero = newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    const double riga = line(QStringLiteral("PRESA16"), 3);
    QString shownDiscount;
    drivers.push_back([&](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Fissa sconti e ricarichi di riga"));
        auto *discount = child<ui::NumberBox>(form, "EditSconto");
        auto *markup = child<ui::NumberBox>(form, "EditRicarico");
        // Before any typing the box already shows two decimals and a "%".
        EXPECT_EQ(discount->text(), QStringLiteral("0,00 %")); // shown as every other number
        // "1,5" with a comma is shown as "1,50 %" and stored as 1.5.
        typeBox(discount, QStringLiteral("1,5"));
        shownDiscount = discount->text();
        typeBox(markup, QStringLiteral("1,2,3")); // no number: refused, the box keeps 0
        EXPECT_EQ(warnings(), QStringList{QStringLiteral("«% Ricarico di riga»: «1,2,3» non è un numero valido.")});
        EXPECT_EQ(markup->text(), QStringLiteral("0,00 %"));
        // "BitBtn1" closes the form with the discount kept and the refused markup left at 0.
        click(form, "BitBtn1");
    });
    trigger("DocumentoFissaScontiRicarichiRiga");
    EXPECT_EQ(shownDiscount, QStringLiteral("1,50 %"));
    // Saved first, so storedLine reads the database rows and not the window.
    trigger("FileSalva");
    EXPECT_DOUBLE_EQ(storedLine(numero, riga, "SCONTO1").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(storedLine(numero, riga, "RICARICO").toDouble(), 0);
}

TEST_F(TypedNumbersTest, TheRecalculationReadsTheKeypadPointAsTheDecimalMark)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("2"));
    line(QStringLiteral("PRESA16"), 1);
    QString shown;
    drivers.push_back([&](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ricalcolo documento"));
        auto *general = child<ui::NumberBox>(dialog, "ScontoGenerale");
        // A point with one digit after it is read here as the decimal mark: "1.5" gives 1,5, while
        // "1.000.000" in the header gives a million.
        typeBox(general, QStringLiteral("1.5"));
        shown = general->text();
        // Refused, so RICEXT stays 0 below.
        typeBox(child<ui::NumberBox>(dialog, "RicaricoGenerale"), QStringLiteral("12a"));
        EXPECT_EQ(warnings(), QStringList{QStringLiteral("«Ricarico generale»: «12a» non è un numero valido.")});
        click(dialog, "BitBtn1");
    });
    trigger("CalcoliDocumento");
    EXPECT_EQ(shown, QStringLiteral("1,50 %"));
    engine::Table &lines = *tmp().Documento;
    // The document has one line; last() moves to it.
    lines.last();
    EXPECT_DOUBLE_EQ(lines.fieldByName(QStringLiteral("SCOEXT")).asFloat(), 1.5);
    EXPECT_DOUBLE_EQ(lines.fieldByName(QStringLiteral("RICEXT")).asFloat(), 0);
    // 4,90 less 1,5 %
    EXPECT_NEAR(lines.fieldByName(QStringLiteral("PREZZO1")).asFloat(), 4.8265, 0.0051);
}

TEST_F(TypedNumbersTest, TheHeaderReadsAMillionWithItsThousandsPoints)
{
    // The answer to the program's first input request on the way to the new document.
    answers.inputAnswers.push_back(QStringLiteral("3"));
    drivers.push_back(chooseType(QStringLiteral("PR")));
    QString shown;
    drivers.push_back([&](QDialog &form) {
        auto &header = static_cast<documents::TFTDoc &>(form);
        ui::DBEdit *transport = header.Edit(QStringLiteral("SPESEDOC"));
        type(transport, QStringLiteral("12a"));
        EXPECT_EQ(warnings(), QStringList{QStringLiteral(
                                  "«Trasporto / Imballo (non imp. art. 15)»: «12a» non è un numero valido.")});
        // The refused text is not left in the field.
        EXPECT_EQ(transport->text(), QString()); // what it had, not the text refused
        // Points every three digits are read as thousands points: 1000000.
        type(transport, QStringLiteral("1.000.000"));
        // The refusal kept the keyboard in the field: a person leaves it by Tab.
        QTest::keyClick(transport, Qt::Key_Tab);
        // QTRY_VERIFY keeps polling until the focus has gone, since the move is not immediate.
        QTRY_VERIFY(!transport->hasFocus());
        shown = transport->text();
        click(form, "Fine");
    });
    // Opens the new document for customer "C0002" and runs the two drivers queued above in order.
    ASSERT_TRUE(commands->NewDocumentDialog({}, QStringLiteral("C0002")));
    EXPECT_EQ(shown, QStringLiteral("1.000.000,00"));
    // The number of the document just made, used as the key of the stored header.
    const qint64 numero = session().NrInt();
    trigger("FileSalva");
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT SPESEDOC FROM doct00 WHERE NUMERO = ?1"), {numero}).toDouble(),
                     1000000);
}

// Return or "&Fine" on a refused amount: one refusal, the header stays open
// with the keyboard in the amount, and nothing typed in it is stored.
TEST_F(TypedNumbersTest, ARefusedAmountKeepsTheHeaderOpenAndStoresNothing)
{
    const qint64 numero = newDocument(QStringLiteral("FA"), QStringLiteral("5"), QStringLiteral("C0001"));
    const auto stored = [&](const char *field) {
        return scalar(QStringLiteral("SELECT %1 FROM doct00 WHERE NUMERO = ?1").arg(QLatin1String(field)), {numero});
    };
    // Read before the loop: both iterations compare against the values stored before any typing.
    const QVariant city = stored("CITTA"), bank = stored("SPESEBANCA");
    // Once with Return, once with "Fine"; both must give the same single refusal.
    for (const bool byClick : {false, true}) {
        SCOPED_TRACE(byClick ? "clic su Fine" : "Invio");
        QStringList said;
        bool open = false, keyboardInField = false;
        drivers.push_back([&](QDialog &form) {
            auto &header = static_cast<documents::TFTDoc &>(form);
            // Made active so that the keys and clicks below reach the form.
            QApplication::setActiveWindow(&form);
            // A change to another field: if the refused header were saved anyway, "Lecco" would
            // show up as stored.
            type(header.Edit(QStringLiteral("CITTA")), QStringLiteral("Lecco"));
            QTabBar *tabs = header.PageControl1->tabBar();
            // The tab of TabSheet1 is clicked as a person would before reaching the amount.
            QTest::mouseClick(tabs, Qt::LeftButton, {},
                              tabs->tabRect(header.PageControl1->indexOf(header.TabSheet1)).center());
            ui::DBEdit *amount = header.Edit(QStringLiteral("SPESEBANCA"));
            amount->setFocus();
            amount->selectAll();
            // Cleared just before typing, so warnings() holds only what this typing and its Return
            // or click cause.
            answers.clear();
            QTest::keyClicks(amount, QStringLiteral("12a"));
            if (byClick)
                click(form, "Fine");
            else
                QTest::keyClick(amount, Qt::Key_Return);
            QApplication::processEvents();
            said = warnings();
            // Still shown and not accepted: neither the Return nor "Fine" closed the form.
            open = form.isVisible() && form.result() != QDialog::Accepted;
            keyboardInField = amount->hasFocus();
            // "Annulla" closes the header so the trigger returns and the next iteration can open
            // it again.
            click(form, "Annulla");
        });
        trigger("FileTestata");
        EXPECT_EQ(said, QStringList{QStringLiteral("«Spese incasso»: «12a» non è un numero valido.")});
        EXPECT_TRUE(open);
        EXPECT_TRUE(keyboardInField);
        EXPECT_EQ(stored("CITTA"), city); // the header was not saved with the other fields
        EXPECT_EQ(stored("SPESEBANCA"), bank);
    }
}

// "0,005" shows as "0,01" in an amount of two decimals: what is held is 0,01,
// in the header's "Acconto" and in a line's "RAEE" alike.
TEST_F(TypedNumbersTest, AnAmountHoldsWhatItShows)
{
    const qint64 numero = newDocument(QStringLiteral("PR"), QStringLiteral("6"));
    const double riga = line(QStringLiteral("PRESA16"), 1);
    QString deposit, raee;
    drivers.push_back([&](QDialog &form) {
        auto &header = static_cast<documents::TFTDoc &>(form);
        QTabBar *tabs = header.PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(header.PageControl1->indexOf(header.TabSheet1)).center());
        // 0,005 shown with two decimals is "0,01".
        type(header.Edit(QStringLiteral("ACCONTO")), QStringLiteral("0,005"));
        deposit = header.Edit(QStringLiteral("ACCONTO"))->text();
        click(form, "Fine");
    });
    trigger("FileTestata");
    drivers.push_back([&](QDialog &form) {
        auto &editor = static_cast<documents::TFRiga &>(form);
        QApplication::setActiveWindow(&form);
        ui::DBEdit *edit = editor.Edit(QStringLiteral("RAEE"));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("0,005"));
        QTest::keyClick(edit, Qt::Key_Tab);
        // Tab left the field, so "0,005" was accepted and not refused.
        EXPECT_FALSE(edit->hasFocus());
        raee = edit->text();
        click(form, "BitBtn1");
    });
    trigger("DocumentoModificaRiga");
    trigger("FileSalva");
    EXPECT_EQ(deposit, QStringLiteral("0,01"));
    EXPECT_EQ(raee, QStringLiteral("0,01"));
    // What is stored is the rounded 0,01 that was shown, not 0,005.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ACCONTO FROM doct00 WHERE NUMERO = ?1"), {numero}).toDouble(), 0.01);
    EXPECT_DOUBLE_EQ(storedLine(numero, riga, "RAEE").toDouble(), 0.01);
}

// A quantity of seventeen digits cannot be held: refused as too large,
// naming the field, and the line stays as it was.
TEST_F(TypedNumbersTest, TheLineEditorRefusesAQuantityTooLargeNamingIt)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("7"));
    line(QStringLiteral("PRESA16"), 3);
    const QStringList before = lines();
    bool open = false;
    drivers.push_back([&](QDialog &form) {
        auto &editor = static_cast<documents::TFRiga &>(form);
        ui::DBEdit *quantity = editor.Edit(QStringLiteral("QTA"));
        quantity->setFocus();
        quantity->selectAll();
        // Seventeen digits: the message calls this too large, not "not a number".
        QTest::keyClicks(quantity, QStringLiteral("12345678901234567"));
        click(form, "BitBtn1");
        // Checked right after BitBtn1: the form must be open, not accepted, and the keyboard still
        // in the quantity.
        open = form.isVisible() && form.result() != QDialog::Accepted && quantity->hasFocus();
        // "BitBtn2" closes the editor, so the line is left as it was.
        click(form, "BitBtn2");
    });
    trigger("DocumentoModificaRiga");
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("«Quantità»: «12345678901234567» è troppo grande.")});
    EXPECT_TRUE(open);
    EXPECT_EQ(lines(), before);
}

TEST_F(TypedNumbersTest, TheQuickInsertReadsTheQuantityAndRefusesWhatIsNoNumber)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("4"));
    const QStringList before = lines();
    QStringList afterRefusal, refusals;
    drivers.push_back([&](QDialog &d) {
        auto &form = static_cast<documents::TFIns &>(d);
        // Edit3 holds the quantity (the «Qtà» of the message) and Edit1 the article code.
        QTest::keyClicks(form.Edit3, QStringLiteral("1,2,3"));
        QTest::keyClicks(form.Edit1, QStringLiteral("PRESA16"));
        click(d, "BitBtn1");
        refusals = warnings();
        // Read right after the refusal: no line was added.
        afterRefusal = lines();
        form.Edit3->selectAll();
        // "2.5" is read with the point as the decimal mark.
        QTest::keyClicks(form.Edit3, QStringLiteral("2.5"));
        form.Edit1->selectAll();
        QTest::keyClicks(form.Edit1, QStringLiteral("PRESA16"));
        click(d, "BitBtn1");
        click(d, "BitBtn2");
    });
    trigger("DocumentoInserimentoVeloce");
    EXPECT_EQ(refusals, QStringList{QStringLiteral("«Qtà»: «1,2,3» non è un numero valido.")});
    EXPECT_EQ(afterRefusal, before);
    ASSERT_FALSE(lines().isEmpty());
    // The first token of the line is taken from the line itself, so only the rest is compared:
    // quantity 2.5 and amount 12.25 = 2.5 × 4,90.
    EXPECT_EQ(lines().last(), QStringLiteral("%1 Magazzino PRESA BIPASSO 10/16A BIANCA 2.5 12.25")
                                  .arg(lines().last().section(QLatin1Char(' '), 0, 0)));
}

// The quantity's up/down button in "Riga di dettaglio" reads what was typed
// as every number is read and steps from it; a text that is no number, or a
// quantity that is not whole, is refused naming the field and left as it is.
TEST_F(TypedNumbersTest, TheQuantityButtonStepsFromTheNumberReadAndRefusesTheRest)
{
    const qint64 numero = newDocument(QStringLiteral("PR"), QStringLiteral("5"));
    const double riga = line(QStringLiteral("PRESA16"), 3);
    // Each case gives what is typed, whether the up or the down button is clicked, the text then
    // shown, the value then held and the refusal expected, or none.
    const struct {
        const char *typed;
        bool up;
        const char *shown;
        double held;
        const char *refusal;
    } cases[] = {
        {"1.000.000", true, "1000001", 1000001, nullptr},
        {"1.000.000", false, "999999", 999999, nullptr},
        {"999", true, "1009", 1009, nullptr},
        {"", true, "1", 1, nullptr},
        {"-1", false, "-2", -2, nullptr},
        {"12a", true, "12a", -2, "«Quantità»: «12a» non è un numero valido."},
        {"2,5", false, "2,5", 2.5, "«Quantità»: «2,5» non è un numero intero."},
        {"1.000.000", true, "1000001", 1000001, nullptr},
    };
    // All the cases run in one opening of the line editor, so a refused case leaves the value held
    // from the case before: "12a" keeps the -2 of "-1" stepped down.
    drivers.push_back([&](QDialog &editor) {
        auto &e = static_cast<documents::TFRiga &>(editor);
        ui::DBEdit *qta = e.Edit(QStringLiteral("QTA"));
        // The field behind the quantity box; asFloat gives what the line holds, whatever the box
        // shows.
        engine::Field &held = *qta->field();
        for (const auto &c : cases) {
            // Cleared for each case, so warnings() holds that case's refusal only.
            answers.clear();
            qta->setFocus();
            qta->selectAll();
            // Delete empties the box, so the "" case really steps from empty: 0 + 1 = 1.
            QTest::keyClick(qta, Qt::Key_Delete);
            QTest::keyClicks(qta, QString::fromUtf8(c.typed));
            QTest::mouseClick(c.up ? e.QtaUp : e.QtaDown, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(qta->text(), QString::fromUtf8(c.shown)) << c.typed;
            EXPECT_DOUBLE_EQ(held.asFloat(), c.held) << c.typed;
            // With no refusal expected, warnings() must be empty.
            EXPECT_EQ(warnings(), c.refusal ? QStringList{QString::fromUtf8(c.refusal)} : QStringList()) << c.typed;
        }
        // With the keyboard in another field the button steps the quantity held.
        e.Edit(QStringLiteral("SCONTO1"))->setFocus();
        // The last case held 1000001; down steps it to 1000000 although the keyboard is in
        // "SCONTO1".
        QTest::mouseClick(e.QtaDown, Qt::LeftButton);
        EXPECT_EQ(qta->text(), QStringLiteral("1000000"));
        EXPECT_DOUBLE_EQ(held.asFloat(), 1000000);
        EXPECT_TRUE(warnings().isEmpty());
        click(editor, "BitBtn1");
    });
    trigger("DocumentoModificaRiga");
    trigger("FileSalva");
    // The stored quantity is the 1000000 left by that last step.
    EXPECT_DOUBLE_EQ(storedLine(numero, riga, "QTA").toDouble(), 1000000);
}

} // namespace
