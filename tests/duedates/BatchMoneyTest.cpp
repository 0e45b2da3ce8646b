// The money of a bank-receipt batch, worked in the register as a bookkeeper
// does: due dates taken from invoices, merged, put into a batch and sent to
// the bank as a CBI file that the tests read back record by record. Every
// file must ask the bank exactly the batch's total.

#include "BatchRegisterFixture.h"

#include "duedates/TFDatiRiba.h"
#include "duedates/TWInsePagRisc.h"
#include "duedates/TWInseScad.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using namespace duedates;
using regtest::click;
using regtest::typeInto;

namespace {

class BatchMoneyTest : public BatchRegisterFixture {
protected:
    // An invoice of BIANCHI MARIO on the bank B2.
    void invoice(int numero, const char *type, const char *number, const QDate &date,
                 const QList<QPair<QDate, double>> &instalments)
    {
        bankReceiptInvoice(numero, type, number, date, "C0001", "BIANCHI MARIO", "B2", instalments);
    }

    // The total of the batch print.
    QString printedTotal()
    {
        click(reg->ToolbarButton971);
        return reg->LastBatchPrint.header.value(5);
    }
};

TEST_F(BatchMoneyTest, MergedDueDatesAreCollectedOnceAndTheFileAddsUpToTheBatch)
{
    const QString code = batch("E");
    const QString a = add(131.54, QDate(2004, 4, 30), "15");
    const QString b = add(131.54, QDate(2004, 5, 31), "16");
    TWScadenze &w = open();
    clickRow(a);
    w.Inseriscinelladistinta1->trigger();
    clickRow(b);
    w.Inseriscinelladistinta1->trigger();
    ASSERT_EQ(store->BatchDueDates(code).size(), 2);

    // Merging due dates that are in the batch is refused: the bank would be
    // asked 263,08 and 2 x 131,54 of one customer.
    mark(a);
    mark(b);
    ui.clear();
    w.Accorpaselezionati1->trigger();
    EXPECT_EQ(ui.texts(), QStringList{"Tra i selezionati sono presenti scadenze incluse nella distinta Ri.Ba. "
                                      "«2004-03-05/1»: escluderle dalla distinta prima di accorparle."});
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SCADENZE").toInt(), 2);
    EXPECT_TRUE(driver.seen.isEmpty());

    // Out of the batch, merged, and every filtered due date (the merged ones
    // shown too) put in: only the merged one, 131,54 + 131,54 = 263,08, joins.
    ui.yesNoAnswers = {true, true};
    w.Escluditutte1->trigger();
    mark(a);
    mark(b);
    driver.scripts.push_back([](QDialog &d) {
        auto &f = static_cast<TWInseScad &>(d);
        EXPECT_EQ(f.EditIMPORTO->text(), "263,08");
        click(f.BRegistra);
    });
    w.Accorpaselezionati1->trigger();
    const QString merged = store->DueDate(a)->value("CHIAVEACC").toString();
    ASSERT_FALSE(merged.isEmpty());
    regtest::tick(w.CA);
    click(w.BitBtn1);
    ASSERT_EQ(listed().size(), 3);
    clickRow(merged);
    w.Includitutte1->trigger();
    EXPECT_EQ(store->DueDate(merged)->value("PAGCONRIBA").toString(), code);
    EXPECT_EQ(store->DueDate(a)->value("PAGCONRIBA").toString(), "RI. BA.");

    // The file: one receipt of 263,08. Three due dates have a bank-receipt
    // channel, so the first receipt is number 3 + 2 = 5; the progress moved once.
    const cbireader::File file = writeFile("flusso");
    ASSERT_EQ(file.receipts.size(), 1);
    EXPECT_EQ(file.receipts[0].amount, 26308);
    EXPECT_EQ(file.trailerTotal, 26308);
    EXPECT_EQ(file.receipts[0].receiptNumber, "0000000005");
    EXPECT_EQ(progress.maximum, 1);
    EXPECT_EQ(progress.steps, 1);
    EXPECT_EQ(printedTotal(), "E 263,08");

    // Data left by an older version, the merged originals still carrying the
    // batch's code: they are still not asked of the bank.
    db.exec("UPDATE SCADENZE SET PAGCONRIBA = ?, CCINTERESS = 'B1' WHERE CHIAVEACC IS NOT NULL", {code});
    const cbireader::File again = writeFile("flusso2");
    ASSERT_EQ(again.receipts.size(), 1);
    EXPECT_EQ(again.trailerTotal, 26308);
    EXPECT_EQ(printedTotal(), "E 263,08");
}

TEST_F(BatchMoneyTest, AnImportedInvoiceInALireBatchKeepsItsYearAndNamesLire)
{
    db.exec("INSERT INTO DOC00 (DOC, DESCRIZION, SCADENZE) VALUES ('FD', 'Fattura differita', '+1')");
    invoice(1, "FD", "9", QDate(2004, 12, 14), {{QDate(2005, 1, 31), 1269.36}, {QDate(2005, 2, 28), 300}});
    const QString code = batch("I");
    TWScadenze &w = open();
    click(w.BImporta);
    ASSERT_EQ(listed(), (QStringList{"1-2004", "2-2004"}));
    EXPECT_EQ(store->DueDate("1-2004")->value("DESC1").toString(), "Fattura differita n. 9 del 14/12/2004");
    clickRow("1-2004");
    w.Inseriscinelladistinta1->trigger();
    clickRow("2-2004");
    w.Inseriscinelladistinta1->trigger();

    // 1.269,36 EUR x 1.936,27 = 2.457.823,69 -> 2457824 lire; 300,00 x 1.936,27 = 580881 lire.
    const cbireader::File file = writeFile("lire");
    ASSERT_EQ(file.receipts.size(), 2);
    EXPECT_EQ(file.receipts[0].amount, 2457824);
    EXPECT_EQ(file.receipts[1].amount, 580881);
    EXPECT_EQ(file.trailerTotal, 2457824 + 580881);
    EXPECT_EQ(file.headerCurrency, "I");
    EXPECT_EQ(file.receipts[0].currency, "I");
    EXPECT_EQ(file.receipts[1].currency, "I");
    EXPECT_EQ(file.trailerCurrency, "I");
    // Record 50 holds the whole description, the year included.
    EXPECT_EQ(file.receipts[0].desc1, "Fattura differita n. 9 del 14/12/2004");
    EXPECT_EQ(file.receipts[0].receiptNumber, "0000000004");
    EXPECT_EQ(file.receipts[1].receiptNumber, "0000000005");
    EXPECT_EQ(progress.maximum, 2);
    EXPECT_EQ(progress.steps, 2);
}

TEST_F(BatchMoneyTest, ADeferredInvoiceFromTheImportKeepsItsNumberAndWholeDateInTheReceiptsReference)
{
    db.exec("INSERT INTO DOC00 (DOC, DESCRIZION, SCADENZE) VALUES ('FD', 'Fattura differita da DDT', '+1')");
    invoice(1, "FD", "1", QDate(2004, 12, 15), {{QDate(2005, 1, 31), 610}});
    batch("E");
    TWScadenze &w = open();
    click(w.BImporta);
    ASSERT_EQ(listed(), QStringList{"1-2004"});
    clickRow("1-2004");
    w.Inseriscinelladistinta1->trigger();

    const cbireader::File file = writeFile("differita");
    ASSERT_EQ(file.receipts.size(), 1);
    EXPECT_EQ(file.receipts[0].desc1, "Fattura differita n. 1 del 15/12/2004");
    // Record 50 as the bank reads it: columns 11-50 the reference, 51-90 the
    // second description, the creditor's VAT number from column 101.
    QFile f(saveAs + ".txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> records = f.readAll().split('\n');
    ASSERT_EQ(records.size(), 10);
    EXPECT_EQ(records[5], QByteArray(" 500000001") + QByteArray("Fattura differita n. 1 del 15/12/2004").leftJustified(40)
                              + QByteArray("Cliente/Fornitore: BIANCHI MARIO").leftJustified(50)
                              + QByteArray("01234567890").leftJustified(20) + "\r");
}

TEST_F(BatchMoneyTest, ChangedInstalmentsFollowTheirInvoiceUntilPaidMergedOrInABatch)
{
    const QString code = batch("E");
    invoice(1, "FA", "9", QDate(2004, 3, 1),
            {{QDate(2004, 4, 30), 131.54}, {QDate(2004, 5, 31), 131.54}, {QDate(2004, 6, 30), 131.54}});
    TWScadenze &w = open();
    click(w.BImporta);
    ASSERT_EQ(listed(), (QStringList{"1-2004", "2-2004", "3-2004"}));
    // The second goes into the batch, the third is paid in part.
    clickRow("2-2004");
    w.Inseriscinelladistinta1->trigger();
    Row pay;
    pay.insert("RIFSCADENZ", "3-2004");
    pay.insert("IMPORTO", 50);
    pay.insert("DATAPAGRIS", QDate(2004, 3, 5));
    store->InsertPayment(pay);

    // The invoice's instalments move on by half a month; the first one also
    // takes a cent more.
    db.exec("UPDATE doct00 SET SCAD1 = '2004-05-15', IMP1 = 131.55, SCAD2 = '2004-06-15', SCAD3 = '2004-07-15' "
            "WHERE NUMERO = 1");
    ui.clear();
    click(w.BImporta);
    EXPECT_EQ(listed(), (QStringList{"1-2004", "2-2004", "3-2004"}));
    EXPECT_EQ(store->DueDate("1-2004")->value("DATA").toDate(), QDate(2004, 5, 15));
    EXPECT_DOUBLE_EQ(store->DueDate("1-2004")->value("IMPORTO").toDouble(), 131.55);
    EXPECT_EQ(store->DueDate("2-2004")->value("DATA").toDate(), QDate(2004, 5, 31));
    EXPECT_EQ(store->DueDate("3-2004")->value("DATA").toDate(), QDate(2004, 6, 30));
    EXPECT_EQ(ui.texts(),
              QStringList{"Le rate di alcuni documenti sono cambiate, ma queste scadenze sono già pagate, accorpate o "
                          "incluse in una distinta Ri.Ba. e restano come sono:\n"
                          "2-2004 (Fattura n. 9 del 01/03/2004): resta al 31/05/2004 per 131,54, il documento indica "
                          "il 15/06/2004 per 131,54.\n"
                          "3-2004 (Fattura n. 9 del 01/03/2004): resta al 30/06/2004 per 131,54, il documento indica "
                          "il 15/07/2004 per 131,54."});

    // The bank is asked the date the batch holds, once.
    const cbireader::File file = writeFile("flusso");
    ASSERT_EQ(file.receipts.size(), 1);
    EXPECT_EQ(file.receipts[0].date, "310504");
    EXPECT_EQ(file.trailerTotal, 13154);
}

} // namespace

namespace {

TEST_F(BatchMoneyTest, ADueDatePaidInPartIsNotAskedOfTheBankUntilItLeavesTheBatch)
{
    const QString code = batch("E");
    const QString a = add(1000, QDate(2004, 4, 30), "15");
    const QString b = add(200, QDate(2004, 5, 31), "16");
    TWScadenze &w = open();
    for (const QString &key : {a, b}) {
        clickRow(key);
        w.Inseriscinelladistinta1->trigger();
    }
    ASSERT_EQ(store->BatchDueDates(code).size(), 2);

    // A payment on a due date in the batch is asked about first; No opens nothing.
    const QString asked = QString("La scadenza %1 è nella distinta Ri.Ba. %2, che chiede alla banca l'intero importo: "
                                  "con un pagamento registrato il flusso della distinta non verrà creato finché la "
                                  "scadenza non ne viene esclusa. Registrare comunque il pagamento?")
                              .arg(a, code);
    clickRow(a);
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    ui.clear();
    ui.yesNoAnswers = {false};
    click(w.BInserisci);
    EXPECT_EQ(ui.texts(), QStringList{asked});
    EXPECT_TRUE(driver.seen.isEmpty());
    // Yes: 400,00 recorded.
    ui.yesNoAnswers = {true};
    driver.scripts.push_back([](QDialog &d) {
        auto &f = static_cast<TWInsePagRisc &>(d);
        typeInto(f.EditIMPORTO, "400");
        click(f.BRegistra);
    });
    click(w.BInserisci);
    EXPECT_EQ(driver.seen, QStringList{"TWInsePagRisc"});
    EXPECT_DOUBLE_EQ(store->PaidAmount(a), 400);

    // The file is refused, naming the due date, and nothing is written.
    saveAs = dir.file("flusso");
    driver.scripts.push_back([](QDialog &d) {
        auto &f = static_cast<TFDatiRiba &>(d);
        typeInto(f.EditSIA, "A1B2C");
        typeInto(f.EditRagSoc, "ELETTRICA ROSSI SRL");
        typeInto(f.EditPartitaIVA, "01234567897");
        click(f.BOK);
    });
    ui.clear();
    click(w.ToolbarButton972);
    EXPECT_EQ(ui.texts(), QStringList{QString("Flusso non creato. Codice errore: 8\nLa scadenza %1 non può essere "
                                              "chiesta alla banca con la distinta %2.\nLa scadenza risulta già pagata "
                                              "in parte (400,00 su 1.000,00): la ricevuta chiederebbe alla banca "
                                              "l'intero importo.\nEscluderla dalla distinta, o correggerla, e riprovare.")
                                          .arg(a, code)});
    EXPECT_FALSE(QFile::exists(saveAs + ".txt"));

    // Out of the batch, the file asks the bank for the other due date only,
    // as the books will take it from the batch.
    w.PageControl1->setCurrentIndex(0);
    QApplication::processEvents();
    clickRow(a);
    w.Estraidalladistinta1->trigger();
    EXPECT_EQ(store->DueDate(a)->value("PAGCONRIBA").toString(), "RI. BA.");
    // Nor can it be put back in.
    ui.clear();
    w.Inseriscinelladistinta1->trigger();
    EXPECT_EQ(ui.texts(), QStringList{"La scadenza risulta già pagata in parte (400,00 su 1.000,00): la ricevuta "
                                      "chiederebbe alla banca l'intero importo."});
    EXPECT_EQ(store->DueDate(a)->value("PAGCONRIBA").toString(), "RI. BA.");
    const cbireader::File file = writeFile("flusso");
    ASSERT_EQ(file.receipts.size(), 1);
    EXPECT_EQ(file.receipts[0].amount, 20000);
    EXPECT_EQ(file.trailerTotal, 20000);
}

} // namespace
