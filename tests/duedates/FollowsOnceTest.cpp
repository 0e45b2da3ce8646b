// What is made from a document follows it once, worked through the
// register's commands: a due date whose batch's bank file was written is
// asked of the bank once; a merged due date keeps the document its due dates
// share, and takes no other type; importing due dates again makes the untouched ones say what the
// invoice says.

#include "BatchRegisterFixture.h"

#include "duedates/TWInseScad.h"

#include <QAction>

using namespace duedates;
using platform::ScriptedUserInteraction;
using regtest::click;

namespace {

class FollowsOnceTest : public BatchRegisterFixture {
protected:
    // The invoice FA 2 of 01/03/2004 of that customer, on that bank.
    void invoice(int numero, const char *customer, const char *name, const char *bank,
                 const QList<QPair<QDate, double>> &instalments)
    {
        bankReceiptInvoice(numero, "FA", "2", QDate(2004, 3, 1), customer, name, bank, instalments);
    }

    // The current batch of the register's batch list.
    void chooseBatch(const QString &code)
    {
        ASSERT_TRUE(reg->QRiba->locate("CODICEUNIC", {code}));
        QApplication::processEvents();
        ASSERT_EQ(reg->CurrentBatchCode(), code);
    }

    QString channel(const QString &key) { return field("SCADENZE", key, "PAGCONRIBA").toString(); }
};

const QString Question1 = QStringLiteral(
    "Il flusso CBI della distinta «2004-03-05/1» è stato scritto il 05/03/2004 e chiede alla banca Euro 263,08.\n"
    "Se il flusso è già stato presentato, la banca ha già chiesto quelle scadenze: cambiandole, una scadenza può "
    "esserle chiesta due volte o non essere più nella distinta che la contabilità registra. Il flusso della distinta "
    "andrà scritto di nuovo. Procedere comunque?");

TEST_F(FollowsOnceTest, ADueDateOfABatchWhoseFileWasWrittenMovesOnlyAfterTheQuestionNamingIt)
{
    const QString first = batch();
    const QString second = batch();
    const QString a = add(131.54, QDate(2004, 4, 30), "1");
    const QString b = add(131.54, QDate(2004, 5, 31), "3");
    TWScadenze &w = open();
    chooseBatch(first);
    for (const QString &k : {a, b}) {
        clickRow(k);
        w.Inseriscinelladistinta1->trigger();
    }
    const cbireader::File file = writeFile("flusso1");
    EXPECT_EQ(file.trailerTotal, 26308);
    EXPECT_EQ(field("RIBAT", first, "DATAFLUSSO").toDate(), QDate(2004, 3, 5));
    EXPECT_DOUBLE_EQ(field("RIBAT", first, "IMPFLUSSO").toDouble(), 263.08);

    chooseBatch(second);

    // Each command asks, naming the batch, the day and the amount; No changes nothing.
    struct Command {
        const char *name;
        std::deque<bool> answers; // a command's own question comes first
        std::function<void()> run;
    };
    const Command commands[] = {
        {"Includi nell'altra distinta", {false}, [&] { clickRow(b), w.Inseriscinelladistinta1->trigger(); }},
        {"Escludi", {false}, [&] { clickRow(b), w.Estraidalladistinta1->trigger(); }},
        {"Escludi tutte", {true, false},
         [&] { chooseBatch(first), clickRow(b), w.Escluditutte1->trigger(), chooseBatch(second); }},
        {"Varia: altra distinta", {false},
         [&] {
             varia(b, [&](TWInseScad &f) { regtest::typeInto(f.DBComboBox3->lineEdit(), second); });
         }},
        {"Cancella la distinta", {true, false},
         [&] {
             chooseBatch(first);
             w.PageControl1->setCurrentIndex(1);
             QApplication::processEvents();
             w.DBNavigator2->clickButton(ui::DBNavigator::Delete);
             w.PageControl1->setCurrentIndex(0);
             QApplication::processEvents();
             chooseBatch(second);
         }},
    };
    for (const Command &c : commands) {
        SCOPED_TRACE(c.name);
        ui.clear();
        ui.yesNoAnswers = c.answers;
        c.run();
        EXPECT_TRUE(ui.texts().contains(Question1)) << ui.texts().join('|').toStdString();
        EXPECT_EQ(channel(a), first);
        EXPECT_EQ(channel(b), first);
        EXPECT_TRUE(store->Batch(first).has_value());
        EXPECT_DOUBLE_EQ(field("RIBAT", first, "IMPFLUSSO").toDouble(), 263.08);
    }

    // Yes moves it: the first batch's file is to be written again, and each
    // file asks what its batch holds.
    ui.clear();
    ui.yesNoAnswers = {true};
    clickRow(b);
    w.Inseriscinelladistinta1->trigger();
    EXPECT_EQ(ui.texts(), QStringList{Question1});
    EXPECT_EQ(channel(b), second);
    EXPECT_TRUE(field("RIBAT", first, "DATAFLUSSO").isNull());
    EXPECT_EQ(writeFile("flusso2").trailerTotal, 13154);
    chooseBatch(first);
    EXPECT_EQ(writeFile("flusso1bis").trailerTotal, 13154);
    EXPECT_DOUBLE_EQ(field("RIBAT", first, "IMPFLUSSO").toDouble(), 131.54);
}

TEST_F(FollowsOnceTest, AMergedDueDateKeepsTheCustomerAndTheDocumentTypeItsDueDatesShare)
{
    const QString a = add(263.08, QDate(2004, 4, 30), "4");
    const QString b = add(263.08, QDate(2004, 5, 31), "6");
    TWScadenze &w = open();
    mark(a);
    mark(b);
    driver.scripts.push_back([](QDialog &d) { click(static_cast<TWInseScad &>(d).BRegistra); });
    w.Accorpaselezionati1->trigger();
    const QString merged = field("SCADENZE", a, "CHIAVEACC").toString();
    ASSERT_FALSE(merged.isEmpty());
    EXPECT_EQ(field("SCADENZE", merged, "RIFSOGG").toString(), "C0001");
    EXPECT_EQ(field("SCADENZE", merged, "TIPODOC").toString(), "FA");
    // Two documents: no number of its own.
    EXPECT_EQ(field("SCADENZE", merged, "CODDOC").toString().trimmed(), "");
    EXPECT_DOUBLE_EQ(field("SCADENZE", merged, "IMPORTO").toDouble(), 526.16);

    regtest::tick(w.CA);
    click(w.BitBtn1);
    clickRow(merged);
    ui.clear();
    ui.yesNoAnswers = {true};
    w.Impostacomepagata1->trigger();
    EXPECT_TRUE(ui.texts().first().contains("verrà proposto dall'«Importazione pagamenti»"));
    EXPECT_DOUBLE_EQ(store->PaidAmount(merged), 526.16);
}

// A merged due date stands for its due dates: the payment import books it
// by the document type they share. Another type chosen in the entry form
// (an estimate's, whose payments are never booked), merging or on "Varia",
// is refused with its message, the form still open, and nothing is stored.
TEST_F(FollowsOnceTest, AMergedDueDateTakesNoOtherDocumentTypeThanItsDueDatesShare)
{
    const QString a = add(263.08, QDate(2004, 4, 30), "4");
    const QString b = add(263.08, QDate(2004, 5, 31), "6");
    TWScadenze &w = open();
    const auto estimate = [](TWInseScad &f) {
        f.LookTipoDoc->setFocus();
        for (int i = 0; i < 10 && f.LookTipoDoc->currentData().toString() != "PR"; ++i)
            QTest::keyClick(f.LookTipoDoc, Qt::Key_Down);
        EXPECT_EQ(f.LookTipoDoc->currentText(), "Preventivo");
    };
    const auto dueDates = [&] {
        engine::Statement st = db.prepare("SELECT COUNT(*) FROM SCADENZE");
        return st.next() ? st.value(0).toInt() : -1;
    };
    const QStringList refusal{"Le scadenze accorpate sono di documenti di tipo «FA»: la scadenza che le accorpa "
                              "resta di quel tipo documento."};
    const int before = dueDates();
    mark(a);
    mark(b);
    bool keptOpen = false;
    driver.scripts.push_back([&](QDialog &d) {
        auto &f = static_cast<TWInseScad &>(d);
        estimate(f);
        click(f.BRegistra);
        keptOpen = f.isVisible();
        if (keptOpen)
            click(f.BEsci);
    });
    ui.clear();
    w.Accorpaselezionati1->trigger();
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(ui.texts(), refusal);
    EXPECT_EQ(field("SCADENZE", a, "CHIAVEACC").toString(), "");
    EXPECT_EQ(dueDates(), before);

    // Merged as they share it; "Varia" to an estimate then keeps it.
    driver.scripts.push_back([](QDialog &d) { click(static_cast<TWInseScad &>(d).BRegistra); });
    w.Accorpaselezionati1->trigger();
    const QString merged = field("SCADENZE", a, "CHIAVEACC").toString();
    ASSERT_FALSE(merged.isEmpty());
    EXPECT_EQ(field("SCADENZE", merged, "TIPODOC").toString(), "FA");
    regtest::tick(w.CA);
    click(w.BitBtn1);
    ui.clear();
    EXPECT_TRUE(varia(merged, estimate));
    EXPECT_EQ(ui.texts(), refusal);
    EXPECT_EQ(field("SCADENZE", merged, "TIPODOC").toString(), "FA");
}

TEST_F(FollowsOnceTest, AnInvoiceChangedAfterItsImportTakesItsUntouchedDueDatesToTheNewCustomerAndBank)
{
    invoice(1, "C0001", "BIANCHI MARIO", "B2",
            {{QDate(2004, 4, 30), 131.54}, {QDate(2004, 5, 31), 131.54}, {QDate(2004, 6, 30), 131.54}});
    TWScadenze &w = open();
    click(w.BImporta);
    ASSERT_EQ(listed(), (QStringList{"1-2004", "2-2004", "3-2004"}));

    // Now VERDI ANNA's, one instalment of 394,62 on her bank B1.
    invoice(1, "C0002", "VERDI ANNA", "B1", {{QDate(2004, 4, 4), 394.62}});
    ui.clear();
    click(w.BImporta);
    EXPECT_EQ(listed(), QStringList{"1-2004"});
    const Row one = *store->DueDate("1-2004");
    EXPECT_EQ(one.value("RIFSOGG").toString(), "C0002");
    EXPECT_EQ(one.value("CLIENTE").toString().trimmed(), "VERDI ANNA");
    EXPECT_EQ(one.value("BANCACLI").toString(), "B1");
    EXPECT_EQ(one.value("DATA").toDate(), QDate(2004, 4, 4));
    EXPECT_DOUBLE_EQ(one.value("IMPORTO").toDouble(), 394.62);
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('|').toStdString();
}

TEST_F(FollowsOnceTest, ADueDatePaidOrInABatchStaysOnTheOldCustomerAndIsNamed)
{
    const QString code = batch();
    invoice(1, "C0001", "BIANCHI MARIO", "B2",
            {{QDate(2004, 4, 30), 131.54}, {QDate(2004, 5, 31), 131.54}, {QDate(2004, 6, 30), 131.54}});
    TWScadenze &w = open();
    click(w.BImporta);
    chooseBatch(code);
    clickRow("2-2004");
    w.Inseriscinelladistinta1->trigger();
    ASSERT_EQ(channel("2-2004"), code);
    Row pay;
    pay.insert("RIFSCADENZ", "3-2004");
    pay.insert("IMPORTO", 50);
    pay.insert("DATAPAGRIS", QDate(2004, 3, 5));
    store->InsertPayment(pay);

    invoice(1, "C0002", "VERDI ANNA", "B1", {{QDate(2004, 4, 4), 394.62}});
    ui.clear();
    click(w.BImporta);
    EXPECT_EQ(listed(), (QStringList{"1-2004", "2-2004", "3-2004"}));
    EXPECT_EQ(field("SCADENZE", "1-2004", "RIFSOGG").toString(), "C0002");
    EXPECT_EQ(field("SCADENZE", "2-2004", "RIFSOGG").toString(), "C0001");
    EXPECT_EQ(field("SCADENZE", "3-2004", "RIFSOGG").toString(), "C0001");
    EXPECT_EQ(ui.texts(),
              QStringList{"Le rate di alcuni documenti sono cambiate, ma queste scadenze sono già pagate, accorpate o "
                          "incluse in una distinta Ri.Ba. e restano come sono:\n"
                          "2-2004 (Fattura n. 2 del 01/03/2004): il documento non ha più questa rata; resta al "
                          "31/05/2004 per 131,54.\n"
                          "3-2004 (Fattura n. 2 del 01/03/2004): il documento non ha più questa rata; resta al "
                          "30/06/2004 per 131,54."});
}

} // namespace

namespace {

// A data folder brought up to date before the batches recorded their files:
// the file is written and recorded all the same.
TEST_F(FollowsOnceTest, AFolderWithoutTheFileFieldsGetsThemWhenAFileIsWritten)
{
    const QString code = batch();
    const QString a = add(131.54, QDate(2004, 4, 30), "1");
    db.exec("ALTER TABLE RIBAT DROP COLUMN DATAFLUSSO");
    db.exec("ALTER TABLE RIBAT DROP COLUMN IMPFLUSSO");
    TWScadenze &w = open();
    chooseBatch(code);
    clickRow(a);
    w.Inseriscinelladistinta1->trigger();
    EXPECT_EQ(writeFile("flusso").trailerTotal, 13154);
    EXPECT_DOUBLE_EQ(field("RIBAT", code, "IMPFLUSSO").toDouble(), 131.54);
    ui.clear();
    ui.yesNoAnswers = {false};
    clickRow(a);
    w.Estraidalladistinta1->trigger();
    EXPECT_EQ(ui.texts().size(), 1);
    EXPECT_EQ(channel(a), code);
}

} // namespace
