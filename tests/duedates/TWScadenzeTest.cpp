/*
 * Tests of the due-date register window TWScadenze, worked as a user would: the list filters, the
 * entry forms for due dates and payments, withholding due dates, batches and their CBI file,
 * totals by currency, merging marked rows and importing documents. Each test fills the fixture's
 * store, opens the window and reads the list through listed(). Dialogs run under the fixture's
 * driver: scripts queued in driver.scripts are run on the dialogs in the order they open, and
 * their names are kept in driver.seen. Messages shown to the user are read from `ui`, file dialogs
 * answer with `saveAs`, and the fixture's clock and `year` decide today's date and the working
 * year of new keys.
 */
#include "RegisterFixture.h"

#include "duedates/DueDateWidgets.h"
#include "duedates/TFDatiRiba.h"
#include "duedates/TWInsePagRisc.h"
#include "duedates/TWInseScad.h"
#include "duedates/TWTotaliScadenze.h"
#include "engine/MemTable.h"
#include "shell/TFListaTab.h"
#include "ui/DBNavigator.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

using namespace duedates;
using regtest::click;
using regtest::typeInto;

namespace {

class RegisterTest : public RegisterFixture {
protected:
    // Stores a due date from the fixture's due(), with customer C0001, channel "RI. BA." and
    // payment state "N" unless given, and returns its key.
    QString add(const char *type, double amount, const QDate &date, const char *customer = "C0001",
                const char *channel = "RI. BA.", const char *state = "N")
    {
        Row r = due(type, amount, date, customer, channel);
        r.insert("STATOPAG", QString::fromLatin1(state));
        return store->InsertDueDate(r);
    }
};

TEST_F(RegisterTest, FilterTheRegister)
{
    // `year` is moved to 2005 only while `next` is added, so `next` gets a 2005 key; the register
    // opens on 2004 and lists a, p and t, though t falls due in 2005.
    const QString a = add("A", 100, QDate(2004, 4, 1));
    const QString p = add("P", 200, QDate(2004, 5, 1), "F0001", "N");
    const QString t = add("A", 300, QDate(2005, 1, 10), "C0002", "BONIFICO", "T");
    year = "2005";
    const QString next = add("A", 50, QDate(2005, 2, 1));
    year = "2004";
    TWScadenze &w = open();
    EXPECT_EQ(w.windowTitle(), "Scadenzario");
    // With "Competenza": the due dates whose key belongs to the working year.
    EXPECT_EQ(listed(), (QStringList{a, p, t}));

    // Toggling CTP drops t, the only due date in state "T"; toggling it again further down brings
    // it back.
    regtest::tick(w.CTP);
    click(w.BitBtn1);
    EXPECT_EQ(listed(), (QStringList{a, p}));

    // Only the passive due dates: p.
    regtest::tick(w.RGAPPassive);
    click(w.BitBtn1);
    EXPECT_EQ(listed(), QStringList{p});

    regtest::tick(w.RGAPTutti);
    regtest::tick(w.CTP);
    // A lower-case code is shown upper case, and the customer's name is looked up beside it.
    typeInto(w.EDSOGG, "c0002");
    EXPECT_EQ(w.EDSOGG->text(), "C0002");
    EXPECT_EQ(w.LabelSogg->text(), "VERDI ANNA");
    click(w.BitBtn1);
    EXPECT_EQ(listed(), QStringList{t});

    // Dates instead of the working year; a channel other than RiBa lists "N" too.
    QTest::mouseDClick(w.EDSOGG, Qt::LeftButton);
    EXPECT_EQ(w.EDSOGG->text(), "");
    // CBCompetenza swaps the working year for the date range and enables the date boxes.
    regtest::tick(w.CBCompetenza);
    EXPECT_TRUE(w.EDaData->isEnabled());
    w.EDaData->setDate(QDate(2004, 1, 1));
    w.EAData->setDate(QDate(2005, 12, 31));
    // BONIFICO lists t by its channel and also p, whose channel is "N".
    w.CBTipoPag->setCurrentText("BONIFICO");
    click(w.BitBtn1);
    EXPECT_EQ(listed(), (QStringList{p, t}));
    w.CBTipoPag->setCurrentText("Tutte");
    click(w.BitBtn1);
    // "Tutte" over 2004–2005 lists all four, `next` too.
    EXPECT_EQ(listed(), (QStringList{a, p, t, next}));

    // Amounts.
    regtest::tick(w.CBTuttiPrezzi);
    EXPECT_TRUE(w.DaEuro->isEnabled());
    typeInto(w.DaEuro, "150");
    typeInto(w.AEuro, "300.5"); // the keypad's point: typed as it is
    EXPECT_EQ(w.AEuro->text(), "300.5");
    click(w.BitBtn1);
    EXPECT_EQ(w.AEuro->text(), "300,50"); // left: shown as every amount
    EXPECT_EQ(listed(), (QStringList{p, t}));
}

// The filter's dates are typed as every date: whole, from the first key,
// over the date shown; a day the month lacks is refused once, naming the box,
// and the keyboard stays in it.
TEST_F(RegisterTest, TheFilterDatesAreTypedWholeOrRefusedOnce)
{
    add("A", 100, QDate(2004, 4, 1));
    TWScadenze &w = open();
    regtest::tick(w.CBCompetenza);
    ASSERT_TRUE(w.EDaData->isEnabled());
    w.EDaData->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(w.EDaData->hasFocus());
    ui.clear();
    // 31 November is no date; it is typed over the date the box showed.
    QTest::keyClicks(w.EDaData, QStringLiteral("31/11/2026"));
    // Tab is what leaves the box and has the date checked.
    QTest::keyClick(w.EDaData, Qt::Key_Tab);
    ASSERT_EQ(ui.texts().size(), 1);
    EXPECT_TRUE(ui.texts().front().contains(QStringLiteral("«31/11/2026» non è una data valida"))) << ui.texts().front().toStdString();
    // After the refusal the keyboard is still in the date box.
    EXPECT_TRUE(w.EDaData->hasFocus());
    ui.clear();
    // Typed with no separators, the digits read as day, month and year.
    QTest::keyClicks(w.EDaData, QStringLiteral("30112026"));
    QTest::keyClick(w.EDaData, Qt::Key_Tab);
    EXPECT_TRUE(ui.texts().isEmpty());
    EXPECT_EQ(w.EDaData->date(), QDate(2026, 11, 30));
    EXPECT_EQ(w.EDaData->text(), QStringLiteral("30/11/2026"));
}

TEST_F(RegisterTest, AddADueDateThroughTheEntryForm)
{
    TWScadenze &w = open();
    EXPECT_TRUE(listed().isEmpty());
    driver.scripts.push_back([](QDialog &d) {
        auto &f = static_cast<TWInseScad &>(d);
        EXPECT_EQ(f.windowTitle(), "Inserimento/Modifica scadenza");
        // Defaults of a new due date.
        EXPECT_TRUE(f.RGTipo->button(1)->isChecked());
        EXPECT_TRUE(f.RGStato->button(0)->isChecked());
        EXPECT_EQ(f.DBComboBox3->currentText(), "N");
        EXPECT_EQ(f.DBComboBox1->currentText(), "E");
        f.EditData->setDate(QDate(2004, 6, 30));
        typeInto(f.EditIMPORTO, "1234.5");
        EXPECT_EQ(f.EditIMPORTO->text(), "1234.5"); // typed as it is, read on leaving
        // Button 0 is the type stored as "A".
        regtest::tick(f.RGTipo->button(0));
        typeInto(f.EditDESC1, "acconto lavori");
        typeInto(f.RxDBComboEdit1, "C0001");
        // The customer's code fills the VAT number box from the customers' data.
        EXPECT_EQ(f.EditLookPIVA->text(), "09876543210");
        f.DBComboBox3->setCurrentText("RI. BA.");
        click(f.BRegistra);
    });
    click(w.BInserisci);
    EXPECT_EQ(driver.seen, QStringList{"TWInseScad"});
    // The first due date of working year 2004 gets key "1-2004".
    ASSERT_EQ(listed(), QStringList{"1-2004"});
    const Row stored = *store->DueDate("1-2004");
    EXPECT_EQ(stored.value("TIPOSCAD").toString(), "A");
    EXPECT_DOUBLE_EQ(stored.value("IMPORTO").toDouble(), 1234.5);
    // The description is stored upper case.
    EXPECT_EQ(stored.value("DESC1").toString(), "ACCONTO LAVORI");
    EXPECT_EQ(stored.value("PAGCONRIBA").toString(), "RI. BA.");
    EXPECT_EQ(stored.value("DATA").toDate(), QDate(2004, 6, 30));
    EXPECT_EQ(w.CurrentKey(), "1-2004");

    // Changing it.
    driver.scripts.push_back([](QDialog &d) {
        auto &f = static_cast<TWInseScad &>(d);
        // Reopened, the stored amount is shown with dot thousands and comma decimals.
        EXPECT_EQ(f.EditIMPORTO->text(), "1.234,50");
        // No number: refused naming the field, the amount stays.
        typeInto(f.EditIMPORTO, "1,2,3");
        QTest::keyClick(f.EditIMPORTO, Qt::Key_Return);
        // The refused text is replaced by the amount the field had.
        EXPECT_EQ(f.EditIMPORTO->text(), "1.234,50");
        // Dots read as thousands separators: "1.000.000" is one million.
        typeInto(f.EditIMPORTO, "1.000.000");
        click(f.BRegistra);
    });
    EXPECT_EQ(w.Modifica1->shortcut(), QKeySequence(Qt::Key_F3));
    w.Modifica1->trigger();
    // The refusal names the field and repeats the text typed.
    EXPECT_EQ(ui.texts(), QStringList{"«Importo»: «1,2,3» non è un numero valido."});
    EXPECT_DOUBLE_EQ(store->DueDate("1-2004")->value("IMPORTO").toDouble(), 1000000);

    // Cancelled: nothing written.
    driver.scripts.push_back([](QDialog &d) { click(static_cast<TWInseScad &>(d).BEsci); });
    click(w.BInserisci);
    EXPECT_EQ(listed().size(), 1);
}

// A refused amount in the entry forms: Return or "Registra e esci" gives one
// refusal, the form stays open with the keyboard in "Importo", and nothing is
// registered; an amount of more decimals is registered as it is shown.
TEST_F(RegisterTest, TheEntryFormsRegisterNothingOnARefusedAmount)
{
    // One passive due date, the one the payment forms are opened on.
    const QString key = add("P", 77, QDate(2004, 4, 30), "F0001", "N");
    TWScadenze &w = open();
    struct Outcome {
        QStringList said;
        bool open = false, keyboardInField = false;
    };
    // The entry form's script: the refused text, then "0,005" registered.
    const auto refuseThenRegister = [this](Outcome &o, const QString &typed, bool byClick) {
        driver.scripts.push_back([this, &o, typed, byClick](QDialog &d) {
            auto *amount = d.findChild<AmountEdit *>(QStringLiteral("EditIMPORTO"));
            auto *registra = d.findChild<QPushButton *>(QStringLiteral("BRegistra"));
            ASSERT_TRUE(amount && registra);
            typeInto(amount, typed);
            ui.clear();
            if (byClick)
                click(registra);
            else
                QTest::keyClick(amount, Qt::Key_Return);
            QApplication::processEvents();
            o.said = ui.texts();
            o.open = d.isVisible() && d.result() != QDialog::Accepted;
            o.keyboardInField = amount->hasFocus();
            // "0,005" is shown with two decimals as 0,01 and registered as that, which the checks
            // below expect.
            typeInto(amount, QStringLiteral("0,005"));
            click(registra);
        });
    };
    const auto expectHeld = [](const Outcome &o, const QString &typed) {
        EXPECT_EQ(o.said.size(), 1) << o.said.join(u'|').toStdString();
        EXPECT_TRUE(!o.said.isEmpty() && o.said.first().startsWith(QStringLiteral("«Importo»: «%1»").arg(typed)));
        EXPECT_TRUE(o.open);
        EXPECT_TRUE(o.keyboardInField);
    };
    // Two refused amounts, each by Return and by click: four rounds, each opening both forms once,
    // hence the counts of 4 at the end.
    for (const QString &typed : {QStringLiteral("12a"), QStringLiteral("12345678901234567")}) {
        for (const bool byClick : {false, true}) {
            SCOPED_TRACE(testing::Message() << typed.toStdString() << (byClick ? ", clic" : ", Invio"));
            // A new due date: none is registered with the amount it had.
            const QStringList before = listed();
            Outcome newDue;
            refuseThenRegister(newDue, typed, byClick);
            click(w.BInserisci);
            expectHeld(newDue, typed);
            // The new key is found as the list after, less every key listed before.
            QStringList added = listed();
            for (const QString &k : before)
                added.removeOne(k);
            ASSERT_EQ(added.size(), 1);
            EXPECT_DOUBLE_EQ(store->DueDate(added.first())->value("IMPORTO").toDouble(), 0.01);
            // A payment of the first due date.
            clickRow(key);
            w.PageControl1->setCurrentIndex(1);
            QApplication::processEvents();
            const qsizetype payments = store->Payments(key).size();
            Outcome payment;
            refuseThenRegister(payment, typed, byClick);
            click(w.BInserisci);
            expectHeld(payment, typed);
            const QList<Row> now = store->Payments(key);
            ASSERT_EQ(now.size(), payments + 1);
            EXPECT_DOUBLE_EQ(now.last().value("IMPORTO").toDouble(), 0.01);
            w.PageControl1->setCurrentIndex(0);
            QApplication::processEvents();
        }
    }
    EXPECT_EQ(driver.seen.count(QStringLiteral("TWInseScad")), 4);
    EXPECT_EQ(driver.seen.count(QStringLiteral("TWInsePagRisc")), 4);
}

TEST_F(RegisterTest, RegisterAPaymentAndItsWithholding)
{
    Row r = due("P", 1000, QDate(2004, 4, 30), "F0001", "N");
    // A withholding of 200 on a due date of 1.000.
    r.insert("IMP_RIT", 200);
    const QString key = store->InsertDueDate(r);
    TWScadenze &w = open();
    clickRow(key);
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    driver.scripts.push_back([](QDialog &d) {
        auto &f = static_cast<TWInsePagRisc &>(d);
        // The proposal: what is left, on the due date, as a payment.
        EXPECT_EQ(f.EditIMPORTO->text(), "1.000,00");
        EXPECT_EQ(f.EditData->date(), QDate(2004, 4, 30));
        EXPECT_TRUE(f.RGTipo->button(0)->isChecked());
        EXPECT_FALSE(f.RGTipo->button(1)->isEnabled());
        EXPECT_EQ(f.EditDESCROP->text(), "Pagamento");
        // Paying 500 of 1.000 offers a withholding due date of 100, half of the 200.
        typeInto(f.EditIMPORTO, "500");
        f.EditData->setDate(QDate(2004, 5, 3));
        click(f.BRegistra);
    });
    // The withholding due date is offered at once.
    driver.scripts.push_back([](QDialog &d) {
        auto &f = static_cast<TWInseScad &>(d);
        EXPECT_EQ(f.EditDESC1->text(), "Ritenuta di acconto");
        EXPECT_EQ(f.EditIMPORTO->text(), "100,00");
        EXPECT_EQ(f.EditData->date(), QDate(2004, 6, 16));
        click(f.BRegistra);
    });
    click(w.BInserisci);
    EXPECT_EQ(driver.seen, (QStringList{"TWInsePagRisc", "TWInseScad"}));
    // Half paid, the due date's state becomes "P".
    EXPECT_EQ(store->DueDate(key)->value("STATOPAG").toString(), "P");
    const QList<Row> payments = store->Payments(key);
    ASSERT_EQ(payments.size(), 1);
    EXPECT_DOUBLE_EQ(payments[0].value("IMP_RIT").toDouble(), 100);
    // The withholding due date points back to the payment through key + "/1", the first payment of
    // `key`.
    const std::optional<Row> tax = store->scadenze().first("CHIAVEPAG = ?", {QVariant(QString(key + "/1"))});
    ASSERT_TRUE(tax);
    EXPECT_TRUE(tax->value("IFRIT").toBool());

    // The payment that made a withholding due date cannot go.
    w.PageControl1->setCurrentIndex(1);
    clickRow(key);
    ASSERT_TRUE(w.QPR->isActive());
    EXPECT_EQ(w.QPR->recordCount(), 1);
    ui.clear();
    // The refusal names the withholding due date linked to the payment.
    click(w.BCancella);
    EXPECT_EQ(ui.texts(), QStringList{QString("Esiste la scadenza %1 associata al pagamento.\nCancellazione non riuscita.")
                                          .arg(tax->value("CHIAVE").toString())});

    // A due date with payments cannot be deleted.
    w.PageControl1->setCurrentIndex(0);
    clickRow(key);
    ui.clear();
    click(w.BCancella);
    EXPECT_EQ(ui.texts(), QStringList{"Non è consentito cancellare una scadenza se vi sono in archivio "
                                      "pagamenti/riscossioni a questa collegati!"});
    // The due date is still there after the refusal.
    EXPECT_TRUE(store->DueDate(key));
}

TEST_F(RegisterTest, SetABatchAndWriteItsCbiFile)
{
    Row d = due("A", 1234.56, QDate(2004, 3, 31));
    // An explicit key and number, so the steps below can select and check it as "12-2004".
    d.insert("CHIAVE", "12-2004");
    d.insert("PROGR", 12);
    store->InsertDueDate(d);
    const QString passive = add("P", 10, QDate(2004, 4, 1), "F0001", "N");
    TWScadenze &w = open();
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();

    // A new batch: today's first code, presented today, in euro, on a chosen account.
    w.DBNavigator2->clickButton(ui::DBNavigator::Insert);
    ASSERT_TRUE(w.QRiba->isEditing());
    // A new batch is coded from today's date, read from the fixture's clock, and numbered 1 as the
    // day's first.
    EXPECT_EQ(w.QRiba->fieldByName("CODICEUNIC").asString(), "2004-03-05/1");
    EXPECT_EQ(w.QRiba->fieldByName("VALUTAEI").asString(), "E");
    // The bank list opened by BContoRiba: B1 is located and confirmed, which fills the batch's
    // account.
    driver.scripts.push_back([](QDialog &d) {
        auto &list = static_cast<shell::TFListaTab &>(d);
        EXPECT_EQ(list.ListCaption, "Lista banche");
        ASSERT_TRUE(list.Table->locate("CODBANCA", {"B1"}));
        click(list.BitBtn1);
    });
    click(w.BContoRiba);
    EXPECT_EQ(w.QRiba->fieldByName("CCINTERESS").asString(), "B1");
    // Leaving the panel while the batch is being entered is refused.
    ui.clear();
    w.PageControl1->setCurrentIndex(0);
    // The change of page is refused: the register stays on the batch page until the batch is
    // posted.
    EXPECT_EQ(w.PageControl1->currentIndex(), 1);
    EXPECT_EQ(ui.texts(), QStringList{"Confermare inserimenti/modifiche prima di disattivare il pannello delle R.Ba.!"});
    w.DBNavigator2->clickButton(ui::DBNavigator::Post);
    ASSERT_FALSE(w.QRiba->isEditing());
    ASSERT_TRUE(store->Batch("2004-03-05/1"));
    EXPECT_EQ(store->Batch("2004-03-05/1")->value("CCINTERESS").toString(), "B1");

    // Into the batch from the list's pop-up menu.
    w.PageControl1->setCurrentIndex(0);
    clickRow(passive);
    ui.clear();
    w.Inseriscinelladistinta1->trigger();
    // Passive due dates cannot go into a batch.
    EXPECT_EQ(ui.texts(), QStringList{"Impossibile eseguire questa operazione su una scadenza passiva!"});
    clickRow("12-2004");
    // The command's text names the batch the due date would go into.
    EXPECT_EQ(w.Inseriscinelladistinta1->text(), "Includi nella distinta: «2004-03-05/1»");
    w.Inseriscinelladistinta1->trigger();
    EXPECT_EQ(store->DueDate("12-2004")->value("PAGCONRIBA").toString(), "2004-03-05/1");
    // Including also copies the batch's account into the due date.
    EXPECT_EQ(store->DueDate("12-2004")->value("CCINTERESS").toString(), "B1");

    // The CBI file.
    saveAs = dir.file("flusso");
    driver.scripts.push_back([](QDialog &d) {
        auto &f = static_cast<TFDatiRiba &>(d);
        EXPECT_EQ(f.EditABI->text(), "03069");
        EXPECT_EQ(f.EditCC->text(), "000012345678");
        typeInto(f.EditSIA, "A1B2C");
        typeInto(f.EditRagSoc, "ELETTRICA ROSSI SRL");
        typeInto(f.EditPartitaIVA, "01234567890");
        click(f.BOK);
    });
    ui.clear();
    // The clock moves to the next day; the header below still carries 05 03 04, the batch's date,
    // not the clock's.
    clock.set(QDateTime(QDate(2004, 3, 6), QTime(9, 0)));
    click(w.ToolbarButton972);
    EXPECT_EQ(asked, QStringList{"SELEZIONE DESTINAZIONE DEL FLUSSO"});
    EXPECT_EQ(ui.texts(), QStringList{"Flusso creato regolarmente."});
    QFile f(dir.file("flusso.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 10);
    // The header record holds the SIA code typed, the ABI code and the batch's code.
    EXPECT_TRUE(lines[0].startsWith(" IBA1B2C03069050304InvioRb-2004-03-05/1"));
    // 1.234,56 written as thirteen digits of cents at column 33.
    EXPECT_EQ(lines[1].mid(33, 13), "0000000123456");
    // The SIA code typed in the form is saved in the parameters for the next time.
    EXPECT_EQ(store->Parametri().value("CODSIA").toString(), "A1B2C");

    // Cancelling the file dialog writes nothing and says nothing.
    saveAs.clear();
    ui.clear();
    driver.scripts.push_back([](QDialog &d) { click(static_cast<TFDatiRiba &>(d).BOK); });
    click(w.ToolbarButton972);
    EXPECT_TRUE(ui.texts().isEmpty());

    // The batch print goes to the templates with the batch's data.
    click(w.ToolbarButton971);
    EXPECT_EQ(printed, QStringList{"DISTINTARIBA"});
    EXPECT_EQ(w.LastBatchPrint.pages, 1);
    EXPECT_EQ(w.LastBatchPrint.rows[0][3], "BIANCHI MARIO");
}

TEST_F(RegisterTest, IncludingWithoutABatchSaysToMakeOneFirst)
{
    Row d = due("A", 100, QDate(2004, 3, 31));
    d.insert("CHIAVE", "13-2004");
    d.insert("PROGR", 13);
    store->InsertDueDate(d);
    TWScadenze &w = open();
    clickRow("13-2004");
    // Both the single and the "include all" command refuse alike when no batch exists.
    for (QAction *command : {w.Inseriscinelladistinta1, w.Includitutte1}) {
        ui.clear();
        command->trigger();
        ASSERT_EQ(ui.texts().size(), 1) << command->objectName().toStdString();
        EXPECT_TRUE(ui.texts()[0].startsWith("Nessuna distinta in cui includere la scadenza: crearne prima una"))
            << ui.texts()[0].toStdString();
    }
    EXPECT_TRUE(store->DueDate("13-2004")->value("PAGCONRIBA").toString() != "2004-03-05/1");
}

TEST_F(RegisterTest, TotalsByCurrency)
{
    // An active 1.000 and a passive 300 in euro, with 100 paid on the passive, and a passive of
    // 50.000 lire.
    add("A", 1000, QDate(2004, 4, 1));
    const QString p = add("P", 300, QDate(2004, 4, 2), "F0001", "N");
    Row lire = due("P", 50000, QDate(2004, 4, 3), "F0001", "N");
    lire.insert("VALUTA", "L");
    store->InsertDueDate(lire);
    Row pay;
    pay.insert("RIFSCADENZ", p);
    pay.insert("IMPORTO", 100);
    pay.insert("DATAPAGRIS", QDate(2004, 4, 2));
    store->InsertPayment(pay);
    TWScadenze &w = open();
    driver.scripts.push_back([](QDialog &d) {
        auto &t = static_cast<TWTotaliScadenze &>(d);
        EXPECT_EQ(t.DrawGrid1->item(0, 1)->text(), "E");
        EXPECT_EQ(t.DrawGrid1->item(1, 1)->text(), "E 1.000,00 ");
        EXPECT_EQ(t.DrawGrid1->item(2, 1)->text(), "E 300,00 ");
        // 700 is the active 1.000 less the passive 300.
        EXPECT_EQ(t.DrawGrid1->item(4, 1)->text(), "E 700,00 ");
        EXPECT_EQ(t.DrawGrid2->item(2, 1)->text(), "E 100,00 ");
        EXPECT_EQ(t.DrawGrid3->item(4, 1)->text(), "E 800,00 ");
        EXPECT_EQ(t.DrawGrid1->item(0, 2)->text(), "L");
        EXPECT_EQ(t.DrawGrid1->item(2, 2)->text(), "L 50.000,00 ");
        // Only passive lire: no difference without an active code... but slot 2 is "L" for both.
        EXPECT_EQ(t.DrawGrid1->item(1, 3)->text(), " 0,00 ");
    });
    click(w.BCalcolaTotali);
    EXPECT_EQ(driver.seen, QStringList{"TWTotaliScadenze"});

    // The print row follows the order the currencies appear in.
    w.Stampascadenze1->trigger();
    EXPECT_EQ(printed, QStringList{"SCADENZE"});
    // The print row has 64 entries; the currencies take slots in the order they first appear, E
    // then L, and entry 60 states the date range.
    ASSERT_EQ(w.TotalsRow.size(), 64);
    EXPECT_EQ(w.TotalsRow[1], "E");
    EXPECT_EQ(w.TotalsRow[2], "L");
    EXPECT_EQ(w.TotalsRow[6], "1.000,00");
    EXPECT_EQ(w.TotalsRow[7], "");
    EXPECT_EQ(w.TotalsRow[12], "50.000,00");
    EXPECT_EQ(w.TotalsRow[32], "0,00");
    EXPECT_EQ(w.TotalsRow[60], "dal " + w.EDaData->text() + " al " + w.EAData->text());
}

TEST_F(RegisterTest, SelectAndMerge)
{
    const QString a = add("A", 1000, QDate(2004, 4, 1));
    // A passive due date with document number 16; the description expected below lists the merged
    // ones' documents, "Doc. 15,16".
    Row pr = due("P", 300, QDate(2004, 4, 5));
    pr.insert("CODDOC", "16");
    const QString p = store->InsertDueDate(pr);
    const QString other = add("A", 10, QDate(2004, 4, 6), "C0002");
    TWScadenze &w = open();
    // A click in column "A" marks a row.
    clickRow(a);
    ui::DBGrid *grid = w.RxDBGrid1;
    // A click in column 0 of the row marks it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    QApplication::processEvents();
    EXPECT_TRUE(w.Selected().contains(a));
    clickRow(p);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
    clickRow(other);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 0)).center());
    ui.clear();
    w.Accorpaselezionati1->trigger();
    // The three marked rows have two different customers, so the merge is refused.
    EXPECT_EQ(ui.texts(), QStringList{"Tra i selezionati sono presenti scadenze con soggetti diversi."});
    clickRow(other);
    // A second click on the same row unmarks it, leaving the two of one customer.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 0)).center());
    EXPECT_EQ(w.Selected().size(), 2);
    driver.scripts.push_back([](QDialog &d) {
        auto &f = static_cast<TWInseScad &>(d);
        EXPECT_TRUE(f.RGTipo->button(0)->isChecked());
        // The active 1.000 less the passive 300 gives an active due date of 700, dated today by
        // the fixture's clock.
        EXPECT_EQ(f.EditIMPORTO->text(), "700,00");
        EXPECT_EQ(f.EditDESC1->text(), "Doc. 15,16");
        EXPECT_EQ(f.EditData->date(), QDate(2004, 3, 5));
        click(f.BRegistra);
    });
    w.Accorpaselezionati1->trigger();
    // The merged ones leave the list; the new one takes their place.
    EXPECT_EQ(listed().size(), 2);
    EXPECT_FALSE(listed().contains(a));
    // Each merged due date keeps the key of the new one in CHIAVEACC.
    const QString merged = store->DueDate(a)->value("CHIAVEACC").toString();
    EXPECT_TRUE(listed().contains(merged));
    // CA lists the merged due dates too: the two merged, the new one and `other`.
    regtest::tick(w.CA);
    click(w.BitBtn1);
    EXPECT_EQ(listed().size(), 4);
}

TEST_F(RegisterTest, ImportButtonTakesTheDocuments)
{
    // One invoice with one installment of 122 due 30 April 2004.
    db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, CODCLI, RAGSOC, CODPAG, VALUTA, SCAD1, IMP1, "
            "TOTALE, CALCOLATO) VALUES (1, '2004', 'FA', '7', '2004-03-01', 'C0001', 'BIANCHI MARIO', 'R1', 'EUR', "
            "'2004-04-30', 122, 122, 1)");
    TWScadenze &w = open();
    click(w.BImporta);
    EXPECT_EQ(listed(), QStringList{"1-2004"});
    // A second import adds nothing for a document already taken.
    click(w.BImporta);
    EXPECT_EQ(listed(), QStringList{"1-2004"});
}

} // namespace

namespace {

// The payment and batch grids of the second page: every column is as wide as
// its title ("DATA CREAZ/PRES.", not "DATA CREAZ/PR"), once their lists are
// open, though the grids were made before.
TEST_F(RegisterTest, ThePaymentAndBatchTitlesShowWhole)
{
    add("A", 100, QDate(2004, 4, 1));
    TWScadenze &w = open();
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    for (ui::DBGrid *grid : {w.DBGridPR, w.DBGridRiba}) {
        QHeaderView *header = grid->horizontalHeader();
        ASSERT_GT(header->count(), 3);
        for (int c = 0; c < header->count(); ++c) {
            const QString title = header->model()->headerData(c, Qt::Horizontal).toString();
            // Each column must be at least as wide as its title's text in the header's font.
            EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(title))
                << grid->objectName().toStdString() << ": " << title.toStdString();
        }
    }
}

} // namespace
