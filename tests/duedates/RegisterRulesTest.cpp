// The register's rules worked through its own commands: the customer typed
// into the entry form, the amounts as the forms show them, payments on due
// dates in a batch, "Includi tutte", the batch print against the bank file,
// and the filter of merged due dates.

#include "CbiFileReader.h"
#include "RegisterFixture.h"

#include "duedates/TFDatiRiba.h"
#include "duedates/TWInsePagRisc.h"
#include "duedates/TWInseScad.h"
#include "engine/Table.h"
#include "shell/TFListaTab.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace duedates;
using regtest::click;
using regtest::typeInto;

namespace {

// Checks the due-date register's rules by driving its forms, menu actions and toolbar buttons as a
// user would, then reading back the store, the texts shown to the user, the batch printout and the
// CBI file written for the bank. Each test builds due dates, batches and payments through the
// fixture's store, and uses direct SQL where a row needs a state the forms would refuse. It opens
// the register with open(), and queues on driver one script per dialog that the next click is
// expected to open. ui gathers every shown message and answers yes/no questions from yesNoAnswers
// in order, so each step clears it and sets its answers before acting. The printout and the file
// are held to each other: the header total printed in euros must match the file's trailer total,
// which is counted in cents.
const QString PaymentQuestion = QStringLiteral(
    "La scadenza %1 è nella distinta Ri.Ba. %2, che chiede alla banca l'intero importo: con un pagamento registrato "
    "il flusso della distinta non verrà creato finché la scadenza non ne viene esclusa. Registrare comunque il "
    "pagamento?");

class RegisterRulesTest : public RegisterFixture {
protected:
    // Inserts a Ri.Ba. batch whose interest account CCINTERESS is "B1" and returns the code the
    // store gives it. The tests pass that code to IncludeInBatch and to the entry form's batch
    // field.
    QString batch()
    {
        Row b;
        b.insert("CCINTERESS", "B1");
        return store->InsertBatch(b);
    }

    // Stores an active ("A") or passive ("P") due date falling on 30 April 2004 and returns its
    // key. By default it is a Ri.Ba. receipt ("RI. BA.") for customer C0001, and a call can name
    // another channel, such as "BONIFICO" or "N", or another customer.
    QString add(const char *type, double amount, const char *channel = "RI. BA.", const char *customer = "C0001")
    {
        return store->InsertDueDate(due(type, amount, QDate(2004, 4, 30), customer, channel));
    }

    // Records a payment of amount against the due date with this key, dated 5 March 2004. Calling
    // it with the full amount, as with 400 on 400, leaves the due date fully paid; a smaller
    // amount leaves it partly paid.
    void pay(const QString &key, double amount)
    {
        Row p;
        p.insert("RIFSCADENZ", key);
        p.insert("IMPORTO", amount);
        p.insert("DATAPAGRIS", QDate(2004, 3, 5));
        store->InsertPayment(p);
    }

    // "Flusso CBI" with the creditor typed into its form; the texts said.
    QStringList writeFile(const QString &name) { return writeCbiFile(dir.file(name)); }

    // Reads back the file that writeFile produced under the same name with ".txt" added, and
    // parses it into receipts, trailer count and total, and format errors. If the file cannot be
    // opened, the check fails here and an empty byte array is parsed.
    cbireader::File readFile(const QString &name)
    {
        QFile f(dir.file(name) + ".txt");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return cbireader::readCbiFile(f.readAll());
    }
};

// Typing a customer code into the entry form, then leaving it by Tab or confirming with Return. A
// known code is stored in upper case, with that card's name and bank. An unknown one is reported
// on leaving the field and refused on saving, so the form stays open and no due date is added.
TEST_F(RegisterRulesTest, ATypedCustomerCodeFillsTheCustomerAndAnUnknownOneIsSaidAndNotStored)
{
    // One row per attempt. active picks button 0 of RGTipo (customer) or button 1 (supplier), and
    // that choice decides whether an unknown code is reported as "Cliente" or "Fornitore".
    struct Case {
        bool active;
        const char *typed;
        Qt::Key leaveBy;     // Tab, or Return straight into the default button
        const char *name;    // stored CLIENTE
        const char *bank;    // stored BANCACLI
        const char *warning; // said on leaving the code; empty: nothing
    };
    // The lowercase "c0001" checks that the stored RIFSOGG is upper-cased. The supplier row checks
    // that a supplier card stores no customer bank.
    const Case cases[] = {
        {true, "c0001", Qt::Key_Tab, "BIANCHI MARIO", "B2", ""},
        {true, "C0002", Qt::Key_Return, "VERDI ANNA", "B2", ""},
        {false, "F0001", Qt::Key_Tab, "FORNITORE SPA", "", ""},
        {true, "X9", Qt::Key_Tab, "", "", "Cliente inesistente: X9.\nScegliere il codice dalla lista."},
        {false, "X9", Qt::Key_Tab, "", "", "Fornitore inesistente: X9.\nScegliere il codice dalla lista."},
    };
    TWScadenze &w = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ui.clear();
        QStringList saidOnLeaving;
        QString shownName;
        bool keptOpen = false;
        // Count of stored due dates before this attempt, so a refused attempt can be shown to add
        // none.
        const int before = int(store->scadenze().select().size());
        driver.scripts.push_back([&](QDialog &d) {
            auto &f = static_cast<TWInseScad &>(d);
            regtest::tick(f.RGTipo->button(c.active ? 0 : 1));
            typeInto(f.EditIMPORTO, "100");
            typeInto(f.RxDBComboEdit1, QString::fromLatin1(c.typed));
            // With Return, the form is saved straight away by its default button, so the script
            // has no shown name or leaving message to capture.
            if (c.leaveBy == Qt::Key_Return) {
                QTest::keyClick(f.RxDBComboEdit1, Qt::Key_Return);
                QApplication::processEvents();
                return;
            }
            QTest::keyClick(f.RxDBComboEdit1, Qt::Key_Tab);
            QApplication::processEvents();
            // Captured right after the Tab, before BRegistra, so the leaving warning is kept apart
            // from anything the save itself shows.
            saidOnLeaving = ui.texts();
            shownName = f.EditCLIENTE->text();
            click(f.BRegistra);
            // A refused save leaves the form visible. It must then be closed with BEsci, or the
            // click on BInserisci would not return.
            keptOpen = f.isVisible();
            if (keptOpen)
                click(f.BEsci);
        });
        click(w.BInserisci);
        // An unknown code keeps the form open, refused naming its field:
        // nothing is stored.
        const bool unknown = *c.warning != 0;
        EXPECT_EQ(keptOpen, unknown);
        if (unknown) {
            EXPECT_EQ(int(store->scadenze().select().size()), before);
            EXPECT_EQ(ui.texts(), (QStringList{QString::fromUtf8(c.warning),
                                               QStringLiteral("«Cliente/Fornitore»: «X9» non è nella «Lista "
                                                              "clienti/fornitori».")}));
            continue;
        }
        const QString key = w.CurrentKey();
        ASSERT_FALSE(key.isEmpty());
        const Row stored = *store->DueDate(key);
        // For "c0001" the stored code is "C0001".
        EXPECT_EQ(stored.value("RIFSOGG").toString(), QString::fromLatin1(c.typed).toUpper());
        EXPECT_EQ(stored.value("CLIENTE").toString(), QLatin1String(c.name));
        EXPECT_EQ(stored.value("BANCACLI").toString(), QLatin1String(c.bank));
        const QStringList warning = *c.warning ? QStringList{QString::fromUtf8(c.warning)} : QStringList{};
        if (c.leaveBy == Qt::Key_Tab) {
            EXPECT_EQ(shownName, QLatin1String(c.name));
            EXPECT_EQ(saidOnLeaving, warning);
        }
        // Both exits, Tab then BRegistra and Return alone, must leave the warning list shown
        // exactly once. For known codes that list is empty.
        EXPECT_EQ(ui.texts(), warning) << "said once";
    }
}

// A due date in a batch without the customer's name stops the file (error code 10), and no file is
// left behind. Saving it once through "Varia" fills the name from its customer, and the same batch
// then writes a valid file with both receipts.
TEST_F(RegisterRulesTest, ADueDateWithoutItsCustomersNameKeepsTheBankFileUnwrittenUntilNamed)
{
    const QString code = batch();
    const QString named = add("A", 100);
    // Entered before a typed code filled the name.
    Row nameless = due("A", 250, QDate(2004, 5, 31));
    // With CLIENTE removed, the row stands for one entered before a typed code filled in the name.
    nameless.remove("CLIENTE");
    nameless.insert("BANCACLI", "B1");
    const QString blank = store->InsertDueDate(nameless);
    store->IncludeInBatch(named, code, "B1");
    // Put into the batch before the batch asked for a name.
    db.exec("UPDATE SCADENZE SET PAGCONRIBA = ?, CCINTERESS = 'B1' WHERE CHIAVE = ?", {code, blank});
    TWScadenze &w = open();
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();

    EXPECT_EQ(writeFile("flusso"),
              QStringList{QString("Flusso non creato. Codice errore: 10\nLa scadenza %1 non può essere chiesta alla "
                                  "banca con la distinta %2.\nManca il nome del cliente nella scadenza: indicare il "
                                  "cliente nella scadenza.\nEscluderla dalla distinta, o correggerla, e riprovare.")
                              .arg(blank, code)});
    // saveAs is the path the save dialog is given; no file may exist there after the refusal.
    EXPECT_FALSE(QFile::exists(saveAs + ".txt"));

    // Confirmed again in the entry form, the due date takes its customer's name.
    w.PageControl1->setCurrentIndex(0);
    QApplication::processEvents();
    clickRow(blank);
    // Pressing BRegistra with nothing changed is enough to fill the missing name from the customer
    // code.
    driver.scripts.push_back([](QDialog &d) { click(static_cast<TWInseScad &>(d).BRegistra); });
    click(w.BVaria);
    EXPECT_EQ(store->DueDate(blank)->value("CLIENTE").toString(), "BIANCHI MARIO");

    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(writeFile("flusso2"), QStringList{"Flusso creato regolarmente."});
    const cbireader::File file = readFile("flusso2");
    EXPECT_TRUE(file.errors.isEmpty()) << file.errors.join('\n').toStdString();
    // One receipt for named and one for the former blank. Both belong to customer C0001, so the
    // checked receipt must carry BIANCHI MARIO.
    ASSERT_EQ(file.receipts.size(), 2);
    EXPECT_EQ(file.receipts[1].debtorName, "BIANCHI MARIO");
}

// "Flusso CBI" on a batch with no receipt asks the bank for nothing: no
// file, and the message says why before the creditor's data or the file are
// asked for; with a receipt in it the file is written.
TEST_F(RegisterRulesTest, ABatchWithoutReceiptsWritesNoFileAndSaysWhy)
{
    // A batch that holds no due date, whether just created or emptied with "Escludi tutte". For
    // both, "Flusso CBI" shows only the reason, opens no dialog, asks for no file name and writes
    // nothing. Once the receipt is back, the file is written with it.
    const QString code = batch();
    const QString key = add("A", 100);
    TWScadenze &w = open();
    const QString why = QStringLiteral("La distinta %1 non contiene scadenze: non c'è nulla da chiedere alla banca e "
                                       "il flusso non viene creato. Includere prima nella distinta le scadenze da "
                                       "presentare.")
                            .arg(code);
    struct Case {
        const char *name;
        std::function<void()> emptyIt;
    };
    // The first case needs no setup. The second includes key and then empties the batch through
    // the register's own command.
    const Case cases[] = {
        {"appena creata", [] {}},
        {"svuotata con \"Escludi tutte\"",
         [&] {
             store->IncludeInBatch(key, code, "B1");
             w.PageControl1->setCurrentIndex(0);
             QApplication::processEvents();
             // Applies the register's filter before the row is picked on the first page.
             click(w.BitBtn1);
             clickRow(key);
             // Answers yes to the confirmation that "Escludi tutte" asks.
             ui.yesNoAnswers = {true};
             w.Escluditutte1->trigger();
             ASSERT_TRUE(store->BatchDueDates(code).isEmpty());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.emptyIt();
        w.PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        ASSERT_EQ(w.CurrentBatchCode(), code);
        // Gives the save dialog a target, so a file written despite the empty batch would be found
        // by the checks below.
        saveAs = dir.file("vuota");
        ui.clear();
        // seen, asked and the shown texts are cleared before each case, so each case is checked on
        // its own.
        driver.seen.clear();
        asked.clear();
        // The creditor's data as a person would type them, were they asked.
        driver.scripts.push_back([](QDialog &d) {
            auto &f = static_cast<duedates::TFDatiRiba &>(d);
            typeInto(f.EditSIA, "A1B2C");
            typeInto(f.EditRagSoc, "ELETTRICA ROSSI SRL");
            click(f.BOK);
        });
        click(w.ToolbarButton972);
        EXPECT_EQ(ui.texts(), QStringList{why});
        EXPECT_TRUE(driver.seen.isEmpty()) << driver.seen.join(", ").toStdString();
        driver.scripts.clear();
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_FALSE(QFile::exists(saveAs));
        EXPECT_FALSE(QFile::exists(saveAs + ".txt"));
    }

    // With its receipt back in the batch, the file asks the bank for it.
    store->IncludeInBatch(key, code, "B1");
    EXPECT_EQ(writeFile("flusso"), QStringList{"Flusso creato regolarmente."});
    const cbireader::File file = readFile("flusso");
    EXPECT_TRUE(file.errors.isEmpty()) << file.errors.join('\n').toStdString();
    ASSERT_EQ(file.receipts.size(), 1);
    // One receipt gives a trailer count of 1.
    EXPECT_EQ(file.trailerCount, 1);
}

// Each command that pays a due date in a batch asks PaymentQuestion first: "Imposta come pagata",
// its variant for every filtered due date, and a new due date entered as totally paid. No stores
// nothing and Yes stores the payment.
TEST_F(RegisterRulesTest, EveryWayOfPayingADueDateInABatchAsksFirst)
{
    const QString code = batch();
    const QString inBatch = add("A", 1000);
    const QString waiting = add("A", 300);
    store->IncludeInBatch(inBatch, code, "B1");
    TWScadenze &w = open();
    const QString question = PaymentQuestion.arg(inBatch, code);

    // "Imposta come pagata": No records nothing.
    clickRow(inBatch);
    ui.clear();
    // No as the only answer: the question is shown and no payment is recorded.
    ui.yesNoAnswers = {false};
    w.Impostacomepagata1->trigger();
    EXPECT_EQ(ui.texts(), QStringList{question});
    EXPECT_TRUE(store->Payments(inBatch).isEmpty());

    // "... tutte le scadenze filtrate": the due date in the batch is asked
    // about on its own; No leaves it unpaid, the others are paid (the
    // receipt waiting for a batch after its own question).
    ui.clear();
    // Answers in the order asked: yes to the general confirmation, no for inBatch, yes for
    // waiting. waiting is paid in full (300) and inBatch stays unpaid.
    ui.yesNoAnswers = {true, false, true};
    w.Impostacomepagatatuttelescadenzefiltrate1->trigger();
    EXPECT_EQ(ui.texts(), (QStringList{"Confermi che tutte le scadenze filtrate sia considerate come pagate?", question,
                                       "La scadenza " + waiting + " è una Ri.Ba. in attesa di distinta: con un "
                                       "pagamento registrato esce dalle ricevute Ri.Ba., non verrà inclusa in nessuna "
                                       "distinta e il pagamento verrà proposto dall'«Importazione pagamenti» della "
                                       "contabilità. Registrare comunque il pagamento?"}));
    EXPECT_TRUE(store->Payments(inBatch).isEmpty());
    EXPECT_DOUBLE_EQ(store->PaidAmount(waiting), 300);

    // Yes records it.
    clickRow(inBatch);
    ui.clear();
    ui.yesNoAnswers = {true};
    w.Impostacomepagata1->trigger();
    EXPECT_EQ(ui.texts(), QStringList{question});
    // Yes records a payment of the whole 1000.
    EXPECT_DOUBLE_EQ(store->PaidAmount(inBatch), 1000);

    // A new due date entered into the batch as totally paid gets its payment
    // at once: No keeps the form open with what was typed and stores
    // nothing; Yes stores it paid.
    const QString newQuestion = QString(PaymentQuestion).replace("La scadenza %1", "La nuova scadenza").arg(code);
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        ui.clear();
        ui.yesNoAnswers = {yes};
        bool keptOpen = false;
        QString keptAmount;
        driver.scripts.push_back([&](QDialog &d) {
            auto &f = static_cast<TWInseScad &>(d);
            // Button 0 of RGTipo is active and button 2 of RGStato is totally paid. Together with
            // the batch code typed in DBComboBox3, they make the save ask the question.
            regtest::tick(f.RGTipo->button(0));
            regtest::tick(f.RGStato->button(2));
            typeInto(f.EditIMPORTO, "250");
            typeInto(f.RxDBComboEdit1, "C0001");
            typeInto(f.DBComboBox3->lineEdit(), code);
            click(f.BRegistra);
            keptOpen = f.isVisible();
            keptAmount = f.EditIMPORTO->text();
            if (keptOpen)
                click(f.BEsci);
        });
        const QStringList before = listed();
        click(w.BInserisci);
        EXPECT_EQ(ui.texts(), QStringList{newQuestion});
        EXPECT_EQ(keptOpen, !yes);
        if (!yes) {
            // The typed "250" is shown back as "250,00", which shows the form kept what was typed;
            // listed() is unchanged, so nothing was stored.
            EXPECT_EQ(keptAmount, "250,00");
            EXPECT_EQ(listed(), before);
            continue;
        }
        const QString key = w.CurrentKey();
        // The new due date must be a row that was not listed before the insert, and paid in full.
        ASSERT_FALSE(before.contains(key));
        EXPECT_DOUBLE_EQ(store->PaidAmount(key), 250);
    }
}

// "Includi tutte" leaves out due dates it cannot send to the bank and lists why. Once a due date
// in the batch is paid, the printout and the file refuse the batch with the same text (error code
// 8). After it is taken out, the printed total and the file total agree.
TEST_F(RegisterRulesTest, IncludeAllSaysWhatItLeftOutAndThePrintAsksWhatTheFileAsks)
{
    const QString code = batch();
    const QString open1 = add("A", 100);
    const QString open2 = add("A", 200);
    const QString partly = add("A", 300);
    pay(partly, 50);
    const QString paid = add("A", 400);
    pay(paid, 400);
    // A passive due date and one on "BONIFICO" are not Ri.Ba. receipts, so the summary must not
    // count them.
    add("P", 500, "RI. BA.", "F0001");
    add("A", 600, "BONIFICO");
    TWScadenze &w = open();

    // Passive due dates and other channels are no receipts: only the paid ones are told.
    clickRow(open1);
    ui.clear();
    ui.yesNoAnswers = {true};
    w.Includitutte1->trigger();
    // Two texts: the first answers the confirmation and the second is the summary. Only partly
    // (300 with 50 paid) and paid (400 on 400) are counted, which gives the "2" in it.
    ASSERT_EQ(ui.texts().size(), 2);
    EXPECT_EQ(ui.texts()[1], QString("2 scadenze in attesa di Ri.Ba. non sono state incluse nella distinta «%1»:\n"
                                     "- una già pagata in parte (la ricevuta chiederebbe alla banca l'intero importo);\n"
                                     "- una già pagata.")
                                 .arg(code));
    QStringList inBatch;
    for (const Row &r : store->BatchDueDates(code))
        inBatch << r.value("CHIAVE").toString();
    EXPECT_EQ(inBatch, (QStringList{open1, open2}));

    // A due date of the batch paid: neither the print nor the file asks the bank.
    clickRow(open1);
    ui.yesNoAnswers = {true};
    w.Impostacomepagata1->trigger();
    // Setting open1 as paid after it joined the batch; its PaymentQuestion is answered yes.
    ASSERT_DOUBLE_EQ(store->PaidAmount(open1), 100);
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    ui.clear();
    click(w.ToolbarButton971);
    // A refused batch prints nothing, and the message names the paid amount as "100,00 su 100,00".
    EXPECT_TRUE(printed.isEmpty());
    const QString refusal = QString("La scadenza %1 non può essere chiesta alla banca con la distinta %2.\nLa scadenza "
                                    "risulta già pagata (100,00 su 100,00): la banca non deve riscuoterla.\nEscluderla "
                                    "dalla distinta, o correggerla, e riprovare.")
                                .arg(open1, code);
    EXPECT_EQ(ui.texts(), QStringList{refusal});
    EXPECT_EQ(writeFile("flusso"), QStringList{"Flusso non creato. Codice errore: 8\n" + refusal});

    // Out of the batch, the print's total is the file's.
    w.PageControl1->setCurrentIndex(0);
    QApplication::processEvents();
    clickRow(open1);
    w.Estraidalladistinta1->trigger();
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    click(w.ToolbarButton971);
    EXPECT_EQ(printed, QStringList{"DISTINTARIBA"});
    // Only open2 (200) is left, shown as "E 200,00"; the trailer total 20000 is the same 200,00 in
    // cents.
    EXPECT_EQ(w.LastBatchPrint.header.value(5), "E 200,00");
    EXPECT_EQ(writeFile("flusso2"), QStringList{"Flusso creato regolarmente."});
    EXPECT_EQ(readFile("flusso2").trailerTotal, 20000);
}

// The rule for joining a batch is checked the same way through "Includi nella distinta" and
// through "Varia" with the batch code typed. Both give the same reason for each kind of due date
// that cannot join. The following paths are checked too: a new due date typed in, a sound due date
// changed, and "Includi tutte". What joins by any path is then printed and written with matching
// totals.
TEST_F(RegisterRulesTest, EveryWayIntoABatchAsksTheOneRule)
{
    const QString code = batch();
    const QString sound = add("A", 100);
    const QString passive = add("P", 200);
    const QString paidByState = add("A", 300);
    // STATOPAG 'T' marks a due date paid by its state alone, without a payment row.
    db.exec("UPDATE SCADENZE SET STATOPAG = 'T' WHERE CHIAVE = ?", {paidByState});
    const QString partly = add("A", 400);
    pay(partly, 50);
    const QString merged = add("A", 500);
    // CHIAVEACC set to another due date's key merges this one into sound.
    db.exec("UPDATE SCADENZE SET CHIAVEACC = ? WHERE CHIAVE = ?", {sound, merged});
    const QString nameless = add("A", 600);
    // Both CLIENTE and RIFSOGG are cleared, so the name cannot be filled from the code.
    db.exec("UPDATE SCADENZE SET CLIENTE = NULL, RIFSOGG = NULL WHERE CHIAVE = ?", {nameless});
    const QString bankless = add("A", 700);
    db.exec("UPDATE SCADENZE SET BANCACLI = NULL WHERE CHIAVE = ?", {bankless});
    // An amount of 0 is refused as not greater than zero.
    const QString zero = add("A", 0);
    struct Case {
        QString key;
        QString reason;
    };
    const Case cases[] = {
        {passive, "Impossibile eseguire questa operazione su una scadenza passiva!"},
        {paidByState, "La scadenza risulta già pagata: la banca non deve riscuoterla."},
        {partly, "La scadenza risulta già pagata in parte (50,00 su 400,00): la ricevuta chiederebbe alla banca "
                 "l'intero importo."},
        {merged, QString("La scadenza è accorpata nella scadenza %1: includere quella.").arg(sound)},
        {nameless, "Manca il nome del cliente nella scadenza: indicare il cliente nella scadenza."},
        {bankless, "Mancano ABI e CAB della banca del cliente nella scadenza: indicare la banca del cliente nella "
                   "scadenza."},
        {zero, "L'importo della scadenza deve essere maggiore di zero."},
    };
    TWScadenze &w = open();
    // Ticking CA and applying the filter also lists merged due dates, which are otherwise hidden,
    // so merged can be clicked.
    regtest::tick(w.CA);
    click(w.BitBtn1);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        // "Includi nella distinta".
        clickRow(c.key);
        ui.clear();
        w.Inseriscinelladistinta1->trigger();
        EXPECT_EQ(ui.texts(), QStringList{c.reason});
        // After each refusal, PAGCONRIBA still holds the waiting value "RI. BA.", so nothing
        // joined the batch.
        EXPECT_EQ(store->DueDate(c.key)->value("PAGCONRIBA").toString(), "RI. BA.");

        // "Varia" with the batch code typed in "Pag. con Ri.Ba.": the form stays open.
        ui.clear();
        bool keptOpen = false;
        driver.scripts.push_back([&](QDialog &d) {
            auto &f = static_cast<TWInseScad &>(d);
            typeInto(f.DBComboBox3->lineEdit(), code);
            click(f.BRegistra);
            keptOpen = f.isVisible();
            if (keptOpen)
                click(f.BEsci);
        });
        click(w.BVaria);
        EXPECT_EQ(ui.texts(), QStringList{c.reason});
        // A refused "Varia" keeps the form open. The script then closes it with BEsci.
        EXPECT_TRUE(keptOpen);
        EXPECT_EQ(store->DueDate(c.key)->value("PAGCONRIBA").toString(), "RI. BA.");
    }

    // A new due date typed into the batch: passive as the form proposes it,
    // refused and kept as typed; made active, it joins with the batch's account.
    ui.clear();
    QStringList saidOnFirstTry;
    QString keptAmount;
    // The first BRegistra happens while the form still proposes a passive due date, and is
    // refused. Ticking RGTipo button 0 makes it active, and the second BRegistra stores it with
    // the code and account B1.
    driver.scripts.push_back([&](QDialog &d) {
        auto &f = static_cast<TWInseScad &>(d);
        typeInto(f.EditIMPORTO, "250");
        typeInto(f.RxDBComboEdit1, "C0002");
        typeInto(f.DBComboBox3->lineEdit(), code);
        click(f.BRegistra);
        saidOnFirstTry = ui.texts();
        keptAmount = f.EditIMPORTO->text();
        regtest::tick(f.RGTipo->button(0));
        click(f.BRegistra);
    });
    click(w.BInserisci);
    EXPECT_EQ(saidOnFirstTry, QStringList{"Impossibile eseguire questa operazione su una scadenza passiva!"});
    EXPECT_EQ(keptAmount, "250,00");
    const QString typedIn = w.CurrentKey();
    ASSERT_FALSE(typedIn.isEmpty());
    EXPECT_EQ(store->DueDate(typedIn)->value("PAGCONRIBA").toString(), code);
    EXPECT_EQ(store->DueDate(typedIn)->value("CCINTERESS").toString(), "B1");

    // "Varia" of a sound due date with the code typed: in, with the account.
    const QString changed = add("A", 150, "RI. BA.", "C0002");
    // Refreshes the list so that changed, added after the window opened, can be clicked.
    click(w.BitBtn1);
    clickRow(changed);
    driver.scripts.push_back([&](QDialog &d) {
        auto &f = static_cast<TWInseScad &>(d);
        typeInto(f.DBComboBox3->lineEdit(), code);
        click(f.BRegistra);
    });
    click(w.BVaria);
    EXPECT_EQ(store->DueDate(changed)->value("PAGCONRIBA").toString(), code);
    EXPECT_EQ(store->DueDate(changed)->value("CCINTERESS").toString(), "B1");

    // "Includi tutte": the sound one joins, every other waiting one is told.
    clickRow(sound);
    ui.clear();
    // The summary counts 6: the six refused active due dates. The passive one is left out of the
    // count, as in the previous test.
    ui.yesNoAnswers = {true};
    w.Includitutte1->trigger();
    ASSERT_EQ(ui.texts().size(), 2);
    EXPECT_EQ(ui.texts()[1], QString("6 scadenze in attesa di Ri.Ba. non sono state incluse nella distinta «%1»:\n"
                                     "- una già pagata in parte (la ricevuta chiederebbe alla banca l'intero importo);\n"
                                     "- una già pagata;\n"
                                     "- una accorpata in un'altra scadenza, da includere al suo posto;\n"
                                     "- una senza il nome del cliente;\n"
                                     "- una senza ABI e CAB della banca del cliente;\n"
                                     "- una con importo non maggiore di zero.")
                                 .arg(code));
    QStringList inBatch;
    for (const Row &r : store->BatchDueDates(code))
        inBatch << r.value("CHIAVE").toString();
    // typedIn (250), sound (100) and changed (150) make the printed "E 500,00" and the trailer
    // total 50000 cents.
    EXPECT_EQ(inBatch, (QStringList{typedIn, sound, changed}));
    EXPECT_FALSE(store->BatchRefusal(code).refused());

    // What came in by every way goes out: the printout's total is the file's.
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    click(w.ToolbarButton971);
    EXPECT_EQ(printed, QStringList{"DISTINTARIBA"});
    EXPECT_EQ(w.LastBatchPrint.header.value(5), "E 500,00");
    EXPECT_EQ(writeFile("flusso"), QStringList{"Flusso creato regolarmente."});
    const cbireader::File file = readFile("flusso");
    EXPECT_TRUE(file.errors.isEmpty()) << file.errors.join('\n').toStdString();
    EXPECT_EQ(file.trailerTotal, 50000);
}

// Three equal receipts in one batch. One of them is set as totally paid in "Varia": No keeps what
// was typed and stores nothing. Yes stores the state, the description and one payment of the full
// 1234.5. A later change asks nothing. The batch is then refused until that due date is taken out.
// After that, the printout and the file agree on the total and on the order of the receipts.
TEST_F(RegisterRulesTest, ABatchDueDateSetAsPaidInTheEntryFormIsAskedAboutAndLeavesTheBanksShare)
{
    const QString code = batch();
    // Inserted out of the customers' order, all due on one day.
    const QStringList keys = {add("A", 1234.5, "RI. BA.", "C0002"), add("A", 1234.5), add("A", 1234.5)};
    for (const QString &k : keys)
        store->IncludeInBatch(k, code, "B1");
    TWScadenze &w = open();
    const QString question = PaymentQuestion.arg(keys[1], code);

    // "Varia", "TOTALM.": No keeps the form open with what was typed and
    // stores nothing; Yes stores the state and the payment of the rest.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        clickRow(keys[1]);
        ui.clear();
        ui.yesNoAnswers = {yes};
        bool keptOpen = false;
        QString keptDesc;
        driver.scripts.push_back([&](QDialog &d) {
            auto &f = static_cast<TWInseScad &>(d);
            // Button 2 of RGStato is "TOTALM.", the totally paid state.
            regtest::tick(f.RGStato->button(2));
            typeInto(f.EditDESC2, "SALDATA IN CONTANTI");
            click(f.BRegistra);
            keptOpen = f.isVisible();
            keptDesc = f.EditDESC2->text();
            if (keptOpen)
                click(f.BEsci);
        });
        click(w.BVaria);
        EXPECT_EQ(ui.texts(), QStringList{question});
        EXPECT_EQ(keptOpen, !yes);
        if (!yes) {
            EXPECT_EQ(keptDesc, "SALDATA IN CONTANTI");
            // After No, the state is still "N" and no payment exists.
            EXPECT_EQ(store->DueDate(keys[1])->value("STATOPAG").toString(), "N");
            EXPECT_TRUE(store->Payments(keys[1]).isEmpty());
        }
    }
    const Row paid = *store->DueDate(keys[1]);
    EXPECT_EQ(paid.value("STATOPAG").toString(), "T");
    EXPECT_EQ(paid.value("DESC2").toString(), "SALDATA IN CONTANTI");
    const QList<Row> payments = store->Payments(keys[1]);
    ASSERT_EQ(payments.size(), 1);
    EXPECT_DOUBLE_EQ(payments[0].value("IMPORTO").toDouble(), 1234.5);
    // The payment stored by the form carries PRP "R".
    EXPECT_EQ(payments[0].value("PRP").toString(), "R");

    // A later change that leaves it as it was asks nothing.
    ui.clear();
    // Only DESC1 changes and the state stays totally paid, so no question is asked and no second
    // payment is added.
    driver.scripts.push_back([](QDialog &d) {
        auto &f = static_cast<TWInseScad &>(d);
        typeInto(f.EditDESC1, "FATTURA 15");
        click(f.BRegistra);
    });
    click(w.BVaria);
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
    EXPECT_EQ(store->DueDate(keys[1])->value("DESC1").toString(), "FATTURA 15");
    EXPECT_EQ(store->Payments(keys[1]).size(), 1);

    // The printout and the file refuse the batch with one message.
    const QString refusal = QString("La scadenza %1 non può essere chiesta alla banca con la distinta %2.\nLa scadenza "
                                    "risulta già pagata (1.234,50 su 1.234,50): la banca non deve riscuoterla.\n"
                                    "Escluderla dalla distinta, o correggerla, e riprovare.")
                                .arg(keys[1], code);
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    ui.clear();
    click(w.ToolbarButton971);
    EXPECT_EQ(ui.texts(), QStringList{refusal});
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(writeFile("flusso"), QStringList{"Flusso non creato. Codice errore: 8\n" + refusal});
    EXPECT_FALSE(QFile::exists(saveAs + ".txt"));

    // Out of the batch, the printout asks the bank for what is left, as the
    // file does, and both list the receipts in one order.
    w.PageControl1->setCurrentIndex(0);
    QApplication::processEvents();
    clickRow(keys[1]);
    w.Estraidalladistinta1->trigger();
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    click(w.ToolbarButton971);
    EXPECT_EQ(printed, QStringList{"DISTINTARIBA"});
    // The two receipts left, 2 × 1234.5, show as "E 2.469,00" and are written as 246900 cents.
    EXPECT_EQ(w.LastBatchPrint.header.value(5), "E 2.469,00");
    EXPECT_EQ(writeFile("flusso2"), QStringList{"Flusso creato regolarmente."});
    const cbireader::File file = readFile("flusso2");
    EXPECT_TRUE(file.errors.isEmpty()) << file.errors.join('\n').toStdString();
    EXPECT_EQ(file.trailerTotal, 246900);
    QStringList printedNames, fileNames;
    // Rows whose fourth column is empty are skipped, so only rows that name a debtor are compared
    // with the file's receipts.
    for (const QStringList &row : w.LastBatchPrint.rows)
        if (!row.value(3).isEmpty())
            printedNames << row.value(3);
    for (const cbireader::Receipt &r : file.receipts)
        fileNames << r.debtorName;
    EXPECT_EQ(printedNames, (QStringList{"BIANCHI MARIO", "VERDI ANNA"}));
    EXPECT_EQ(fileNames, printedNames);
}

// Amounts show thousands separators and a decimal comma. A value typed with a dot, "2345.6", is
// shown again as "2.345,60" on Tab and stored as 2345.6. In the payment form, an entry with a
// letter is refused on leaving and the last valid amount comes back.
TEST_F(RegisterRulesTest, AmountsShowTheirThousandsAndReadBackAsShown)
{
    // Channel "N", so the change of amount does not depend on batch rules.
    const QString key = add("A", 1234.5, "N");
    TWScadenze &w = open();
    clickRow(key);
    QString shownAfterTab;
    driver.scripts.push_back([&](QDialog &d) {
        auto &f = static_cast<TWInseScad &>(d);
        EXPECT_EQ(f.EditIMPORTO->text(), "1.234,50");
        typeInto(f.EditIMPORTO, "2345.6");
        QTest::keyClick(f.EditIMPORTO, Qt::Key_Tab);
        QApplication::processEvents();
        shownAfterTab = f.EditIMPORTO->text();
        typeInto(f.EditIMPORTO, "2.345,60");
        click(f.BRegistra);
    });
    click(w.BVaria);
    EXPECT_EQ(shownAfterTab, "2.345,60");
    EXPECT_DOUBLE_EQ(store->DueDate(key)->value("IMPORTO").toDouble(), 2345.6);

    // With the second page selected, BInserisci opens the payment form (TWInsePagRisc) for the
    // selected due date, filled with its amount.
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    driver.scripts.push_back([](QDialog &d) {
        auto &f = static_cast<TWInsePagRisc &>(d);
        EXPECT_EQ(f.EditIMPORTO->text(), "2.345,60");
        // A letter typed by mistake: refused when leaving, the amount stays.
        typeInto(f.EditIMPORTO, "1.2x34,50");
        QTest::keyClick(f.EditIMPORTO, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(f.EditIMPORTO->text(), "2.345,60");
        typeInto(f.EditIMPORTO, "1.234,50");
        click(f.BRegistra);
    });
    ui.clear();
    click(w.BInserisci);
    EXPECT_EQ(ui.texts(), QStringList{"«Importo»: «1.2x34,50» non è un numero valido."});
    // driver.seen is not cleared between the two clicks, so it lists both forms in the order they
    // opened.
    EXPECT_EQ(driver.seen, (QStringList{"TWInseScad", "TWInsePagRisc"}));
    EXPECT_DOUBLE_EQ(store->PaidAmount(key), 1234.5);
}

// The default list shows due dates whose CHIAVEACC is NULL or the empty string, and hides only the
// one whose CHIAVEACC names another due date. Ticking CA and applying the filter shows all three.
TEST_F(RegisterRulesTest, MergedDueDatesAreHiddenWhetherTheMergeKeyIsNullOrEmptyText)
{
    const QString plain = add("A", 100);
    const QString emptyText = add("A", 200);
    const QString merged = add("A", 300);
    db.exec("UPDATE SCADENZE SET CHIAVEACC = '' WHERE CHIAVE = ?", {emptyText});
    db.exec("UPDATE SCADENZE SET CHIAVEACC = ? WHERE CHIAVE = ?", {plain, merged});
    // Checks that SQLite stored the empty string as text and not NULL, so this row really tests
    // the empty-text case.
    ASSERT_EQ(db.scalar("SELECT typeof(CHIAVEACC) FROM SCADENZE WHERE CHIAVE = ?", {emptyText}).toString(), "text");
    TWScadenze &w = open();
    EXPECT_EQ(listed(), (QStringList{plain, emptyText}));
    regtest::tick(w.CA);
    click(w.BitBtn1);
    EXPECT_EQ(listed(), (QStringList{plain, emptyText, merged}));
}

// The customer filter's list shows a "Tipo" column next to code and name. Picking the supplier
// F0001 puts its code into EDSOGG.
TEST_F(RegisterRulesTest, TheCustomerFilterListsTheKindOfEachCard)
{
    TWScadenze &w = open();
    QStringList titles;
    driver.scripts.push_back([&](QDialog &d) {
        auto &list = static_cast<shell::TFListaTab &>(d);
        QHeaderView *header = list.DBGrid1->horizontalHeader();
        for (int c = 0; c < header->count(); ++c)
            titles << header->model()->headerData(c, Qt::Horizontal).toString();
        // Moves the list to the F0001 card before BitBtn1 confirms the choice.
        ASSERT_TRUE(list.Table->locate("CODICE", {"F0001"}));
        click(list.BitBtn1);
    });
    click(w.findChild<QPushButton *>("EDSOGGButton"));
    EXPECT_EQ(titles, (QStringList{"Tipo", "Codice cliente", "Ragione sociale"}));
    EXPECT_EQ(w.EDSOGG->text(), "F0001");
}


// A due date set as totally paid through "Varia (F3)" gets the payment of
// what is left, whatever its channel, so that the books have a receipt to
// book; a RiBa receipt still waiting for a batch is asked about first.
TEST_F(RegisterRulesTest, ADueDateSetAsTotallyPaidByVariaGetsThePaymentOfWhatIsLeft)
{
    struct Case {
        const char *channel;
        double paidBefore;
        bool asked;
    };
    // channel, amount paid before, and whether a question is expected.
    const Case cases[] = {{"N", 0, false}, {"RIMESSA DIRETTA", 0, false}, {"", 40, false}, {"RI. BA.", 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.channel);
        const QString key = add("A", 150, c.channel);
        if (c.paidBefore > 0)
            pay(key, c.paidBefore);
        TWScadenze &w = open();
        clickRow(key);
        ui.clear();
        ui.yesNoAnswers = {true};
        driver.scripts.push_back([&](QDialog &d) {
            auto &f = static_cast<TWInseScad &>(d);
            regtest::tick(f.RGStato->button(2));
            click(f.BRegistra);
        });
        click(w.BVaria);
        // Whether any text was shown must match asked. Since yesNoAnswers holds yes, the Ri.Ba.
        // case goes on to store the payment.
        EXPECT_EQ(!ui.texts().isEmpty(), c.asked) << ui.texts().join(u'|').toStdString();
        EXPECT_DOUBLE_EQ(store->PaidAmount(key), 150);
        // trimmed() makes the check hold whether or not STATOPAG is padded with spaces.
        EXPECT_EQ(store->DueDate(key)->value("STATOPAG").toString().trimmed(), "T");
        EXPECT_EQ(store->Payments(key).size(), c.paidBefore > 0 ? 2 : 1);
    }
}

} // namespace
