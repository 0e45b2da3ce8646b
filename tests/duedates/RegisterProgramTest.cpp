// The due-date register opened by the program's own command, its forms and
// the file dialog run by the program itself (exec()) and worked as a person
// would: a customer code typed into the entry form, the amounts the forms
// show, the CBI file of a batch written and read back, and a batch due date
// set as paid answered in the program's own question box.

#include "CbiFileReader.h"
#include "RegisterFixture.h"
#include "tests/shell/MainWindowFixture.h"
#include "tests/support/ModalScripts.h"

#include "duedates/DueDateCommand.h"
#include "duedates/TFDatiRiba.h"
#include "duedates/TWInsePagRisc.h"
#include "duedates/TWInseScad.h"
#include "duedates/TWPreStampeSca.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using duedates::TWScadenze;
using regtest::click;
using regtest::typeInto;

namespace {

// Unlike RegisterFixture, no DialogDriver is installed here, so the program runs each form and box
// itself. Each block queues scripts on a testsupport::ModalScripts, clicks, then reads its seen
// list for the dialogs that came up and its unexpected list, which must stay empty.
class RegisterProgramTest : public MainWindowFixture {
protected:
    // The creditor typed into "Dati per flusso RIBA", then the file named in
    // the save dialog; the texts said.
    QStringList writeFile(TWScadenze &reg, const QString &path)
    {
        // The two scripts are used in order: first the creditor form, then the save dialog. The
        // order must match what ToolbarButton972 opens, or the cast and ASSERT in the first script
        // fail on the wrong dialog.
        testsupport::ModalScripts modal;
        modal.scripts.push_back([](QDialog &d) {
            // qobject_cast rather than static_cast, so a different dialog arriving first fails
            // with its object name instead of being worked as the wrong form.
            auto *f = qobject_cast<duedates::TFDatiRiba *>(&d);
            ASSERT_TRUE(f) << d.objectName().toStdString();
            typeInto(f->EditSIA, "A1B2C");
            typeInto(f->EditRagSoc, "ELETTRICA ROSSI SRL");
            typeInto(f->EditPartitaIVA, "01234567890");
            click(f->BOK);
        });
        modal.scripts.push_back([path](QDialog &d) {
            // The file name edit and the button box are found by the object names "fileNameEdit"
            // and "buttonBox", which only Qt's widget-based QFileDialog carries. With any other
            // dialog, name stays null and the ASSERT stops the script.
            auto *name = qobject_cast<QFileDialog *>(&d) ? d.findChild<QLineEdit *>("fileNameEdit") : nullptr;
            ASSERT_TRUE(name) << d.metaObject()->className();
            name->setText(path);
            auto *buttons = d.findChild<QDialogButtonBox *>("buttonBox");
            ASSERT_TRUE(buttons);
            click(buttons->button(QDialogButtonBox::Save));
        });
        // Cleared first, so the returned list holds only what this write said.
        answers.clear();
        click(reg.ToolbarButton972);
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
        // An empty queue proves that both dialogs came up. If the flow stopped after the creditor
        // form, the save-dialog script is left over and the names seen are printed.
        EXPECT_TRUE(modal.scripts.empty()) << modal.seen.join(", ").toStdString();
        return answers.texts();
    }
};

TEST_F(RegisterProgramTest, ATypedCustomerReachesTheBankFileAndAmountsShowTheirThousands)
{
    shell::TFTarvello &w = makeWindow();
    duedates::InstallDueDateCommand(w);
    start();
    ASSERT_TRUE(w.StartupDone());
    // B1 is the bank the batch is drawn on; B2 is the customer's own bank, which the due date must
    // take from CLI00 through the customer code.
    w.database().exec("INSERT INTO Banca (CODBANCA, DESCRIZION, ABI, CAB, CC) VALUES "
                      "('B1', 'Banca Nostra', '03069', '09400', '000012345678'), "
                      "('B2', 'Banca del Cliente', '05034', '11701', '99')");
    w.database().exec("INSERT INTO CLI00 (CODICE, TIPO, RAGIONE, CODBANCA) VALUES ('C0001', 'C', 'BIANCHI MARIO', 'B2')");
    w.Action("GestioneSCADENZE1")->trigger();
    QApplication::processEvents();
    TWScadenze *reg = duedates::DueDateRegister(w);
    ASSERT_TRUE(reg);
    answers.clear();

    // A due date with its customer typed, not chosen from the list.
    QString shownName;
    {
        testsupport::ModalScripts modal;
        modal.scripts.push_back([&](QDialog &d) {
            auto &f = static_cast<duedates::TWInseScad &>(d);
            f.EditData->setDate(QDate(2024, 4, 30));
            regtest::tick(f.RGTipo->button(0));
            // Typed with the dot for thousands and the comma for decimals. It must be read as
            // 1234.5 (checked below) and is proposed back as "1.234,50" by the payment form.
            typeInto(f.EditIMPORTO, "1.234,50");
            // Typed in lower case and left with Tab, so the form has to find C0001 from the typed
            // text and fill in the name. shownName captures that name before registering.
            typeInto(f.RxDBComboEdit1, "c0001");
            QTest::keyClick(f.RxDBComboEdit1, Qt::Key_Tab);
            QApplication::processEvents();
            shownName = f.EditCLIENTE->text();
            f.DBComboBox3->setCurrentText("RI. BA.");
            click(f.BRegistra);
        });
        click(reg->BInserisci);
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
        EXPECT_EQ(modal.seen, QStringList{"TWInseScad"});
    }
    EXPECT_EQ(shownName, "BIANCHI MARIO");
    // After "Registra" the register's current row is taken to be the new due date.
    const QString key = reg->CurrentKey();
    ASSERT_FALSE(key.isEmpty());
    const duedates::Row stored = *reg->store().DueDate(key);
    EXPECT_EQ(stored.value("CLIENTE").toString(), "BIANCHI MARIO");
    // "B2" was never typed: it must come from the customer's record.
    EXPECT_EQ(stored.value("BANCACLI").toString(), "B2");
    EXPECT_DOUBLE_EQ(stored.value("IMPORTO").toDouble(), 1234.5);
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(" | ").toStdString();

    // The payment form proposes it as the entry form shows it.
    reg->PageControl1->setCurrentIndex(1);
    // Lets the switch to page 1 take effect, so BInserisci opens the payment form (TWInsePagRisc)
    // instead of a new due date.
    QApplication::processEvents();
    QString proposed;
    {
        testsupport::ModalScripts modal;
        modal.scripts.push_back([&](QDialog &d) {
            auto &f = static_cast<duedates::TWInsePagRisc &>(d);
            proposed = f.EditIMPORTO->text();
            click(f.BEsci);
        });
        click(reg->BInserisci);
        EXPECT_EQ(modal.seen, QStringList{"TWInsePagRisc"});
    }
    EXPECT_EQ(proposed, "1.234,50");
    // Leaving the payment form with BEsci must store no payment.
    EXPECT_TRUE(reg->store().Payments(key).isEmpty());

    // In a batch with a due date left without its customer's name.
    duedates::Row b;
    b.insert("CCINTERESS", "B1");
    const QString code = reg->store().InsertBatch(b);
    // A copy of the stored due date without its key fields, so the store gives it new ones, and
    // without CLIENTE, so the bank file must refuse it. Its IMPORTO of 100.0 and PAGCONRIBA set to
    // the batch code are what place it in the batch.
    duedates::Row nameless = stored;
    for (const char *f : {"CHIAVE", "PROGR", "DATACREAZI", "CLIENTE"})
        nameless.remove(f);
    nameless.insert("IMPORTO", 100.0);
    nameless.insert("PAGCONRIBA", code);
    nameless.insert("CCINTERESS", "B1");
    const QString blank = reg->store().InsertDueDate(nameless);
    click(reg->SpeedButton1);
    reg->PageControl1->setCurrentIndex(0);
    QApplication::processEvents();
    click(reg->BitBtn1);
    // The typed due date is made current, so the single include takes it. The batch then holds 2
    // due dates: this one and the nameless one that already carried the code.
    ASSERT_TRUE(reg->QScad->locate("CHIAVE", {key}));
    reg->Inseriscinelladistinta1->trigger();
    ASSERT_EQ(reg->store().BatchDueDates(code).size(), 2);

    reg->PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    const QString refusedPath = dir.file("rifiutato.txt");
    // The refusal (error code 10) names the nameless due date and the batch, and no file may be
    // written at the chosen path.
    EXPECT_EQ(writeFile(*reg, refusedPath),
              QStringList{QString("Flusso non creato. Codice errore: 10\nLa scadenza %1 non può essere chiesta alla "
                                  "banca con la distinta %2.\nManca il nome del cliente nella scadenza: indicare il "
                                  "cliente nella scadenza.\nEscluderla dalla distinta, o correggerla, e riprovare.")
                              .arg(blank, code)});
    EXPECT_FALSE(QFile::exists(refusedPath));

    // "Varia" and confirm: the due date takes its customer's name.
    reg->PageControl1->setCurrentIndex(0);
    QApplication::processEvents();
    ASSERT_TRUE(reg->QScad->locate("CHIAVE", {blank}));
    {
        testsupport::ModalScripts modal;
        // Only "Registra" is clicked: confirming the unchanged form must give the nameless due
        // date its customer's name, taken from the customer data the copy kept.
        modal.scripts.push_back([](QDialog &d) { click(static_cast<duedates::TWInseScad &>(d).BRegistra); });
        click(reg->BVaria);
        EXPECT_EQ(modal.seen, QStringList{"TWInseScad"});
    }
    EXPECT_EQ(reg->store().DueDate(blank)->value("CLIENTE").toString(), "BIANCHI MARIO");

    reg->PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    const QString path = dir.file("flusso.txt");
    EXPECT_EQ(writeFile(*reg, path), QStringList{"Flusso creato regolarmente."});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reads the written CBI file back with the test reader: no format errors, one receipt per due
    // date, and each debtor name filled in.
    const cbireader::File read = cbireader::readCbiFile(file.readAll());
    EXPECT_TRUE(read.errors.isEmpty()) << read.errors.join('\n').toStdString();
    ASSERT_EQ(read.receipts.size(), 2);
    for (const cbireader::Receipt &r : read.receipts)
        EXPECT_EQ(r.debtorName, "BIANCHI MARIO");
    // The trailer totals the amounts in cents: 1234.50 gives 123450, and 100.00 gives 10000, so
    // 133450 in all.
    EXPECT_EQ(read.trailerTotal, 123450 + 10000);
}

// The program's own message boxes, not scripted answers.
TEST_F(RegisterProgramTest, ABatchDueDateSetAsPaidThroughVariaAsksInTheProgramsQuestionBoxAndTheBatchStaysIn)
{
    // Built directly from options rather than through makeWindow. The scripts below then meet real
    // QMessageBox questions, which the qobject_cast checks require.
    shell::TFTarvelloOptions options;
    options.workstationFolder = ws;
    options.programFolder = prg;
    options.executableFolder = prg;
    options.registryFile = registryFile();
    window = std::make_unique<shell::TFTarvello>(options);
    shell::TFTarvello &w = *window;
    duedates::InstallDueDateCommand(w);
    {
        // Start-up runs with no scripts queued, so any dialog it shows lands in unexpected and
        // fails the check.
        testsupport::ModalScripts modal;
        start();
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    }
    ASSERT_TRUE(w.StartupDone());
    w.database().exec("INSERT INTO Banca (CODBANCA, DESCRIZION, ABI, CAB, CC) VALUES "
                      "('B1', 'Banca Nostra', '03069', '09400', '000012345678'), "
                      "('B2', 'Banca del Cliente', '05034', '11701', '99')");
    w.database().exec("INSERT INTO CLI00 (CODICE, TIPO, RAGIONE, CODBANCA) VALUES ('C0001', 'C', 'BIANCHI MARIO', 'B2')");
    w.Action("GestioneSCADENZE1")->trigger();
    QApplication::processEvents();
    TWScadenze *reg = duedates::DueDateRegister(w);
    ASSERT_TRUE(reg);
    duedates::TDMTabelleScad &store = reg->store();
    duedates::Row b;
    b.insert("CCINTERESS", "B1");
    const QString code = store.InsertBatch(b);
    duedates::Row d;
    d.insert("TIPOSCAD", "A");
    d.insert("DATA", QDate::currentDate());
    d.insert("IMPORTO", 1234.5);
    d.insert("RIFSOGG", "C0001");
    d.insert("CLIENTE", "BIANCHI MARIO");
    d.insert("BANCACLI", "B2");
    d.insert("VALUTA", "E");
    d.insert("STATOPAG", "N");
    d.insert("PAGCONRIBA", "RI. BA.");
    const QString key = store.InsertDueDate(d);
    // Both due dates are put in the same batch on B1. The second reuses the row with 500.0 and
    // gets its own key.
    store.IncludeInBatch(key, code, "B1");
    d.insert("IMPORTO", 500.0);
    const QString other = store.InsertDueDate(d);
    store.IncludeInBatch(other, code, "B1");
    click(reg->BitBtn1);
    ASSERT_TRUE(reg->QScad->locate("CHIAVE", {key}));

    // "TOTALM." and "Registra e esci": the question box; No keeps the form
    // open with what was typed, Yes stores the due date paid.
    QStringList questions;
    bool keptOpen = false;
    QString keptState;
    // Builds a script that clicks the button whose text matches exactly, mnemonic ampersand
    // included ("&No", "&Sì"), and records the box text in questions.
    const auto answer = [&](const char *button) {
        return [&questions, button](QDialog &box) {
            auto *message = qobject_cast<QMessageBox *>(&box);
            ASSERT_TRUE(message) << box.metaObject()->className();
            questions << message->text();
            for (QAbstractButton *b : message->buttons())
                if (b->text() == QString::fromUtf8(button))
                    return click(b);
            // Reached only when no button of the box has that text.
            ADD_FAILURE() << "no button " << button;
        };
    };
    {
        testsupport::ModalScripts modal;
        // One script clicks "Registra" twice. The first click raises the question answered "&No",
        // so the form must still be open with TOTALM. checked. The second click raises it again,
        // answered "&Sì". The two boxes open from inside this script, which is why seen counts 3
        // dialogs.
        modal.scripts.push_back([&](QDialog &dialog) {
            auto &f = static_cast<duedates::TWInseScad &>(dialog);
            regtest::tick(f.RGStato->button(2));
            click(f.BRegistra);
            keptOpen = f.isVisible();
            keptState = f.RGStato->checkedButton() ? f.RGStato->checkedButton()->text() : QString();
            click(f.BRegistra);
        });
        modal.scripts.push_back(answer("&No"));
        modal.scripts.push_back(answer("&Sì"));
        click(reg->BVaria);
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
        EXPECT_EQ(modal.seen.value(0), "TWInseScad");
        EXPECT_EQ(modal.seen.size(), 3);
    }
    const QString question = QString("La scadenza %1 è nella distinta Ri.Ba. %2, che chiede alla banca l'intero importo: "
                                     "con un pagamento registrato il flusso della distinta non verrà creato finché la "
                                     "scadenza non ne viene esclusa. Registrare comunque il pagamento?")
                                 .arg(key, code);
    // The same question is asked on both attempts, naming the due date and the batch that asks the
    // bank for the whole amount.
    EXPECT_EQ(questions, (QStringList{question, question}));
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(keptState, "&TOTALM.");
    // After "Sì" the due date is stored as "T", with a single payment of the full 1234.5.
    EXPECT_EQ(store.DueDate(key)->value("STATOPAG").toString(), "T");
    ASSERT_EQ(store.Payments(key).size(), 1);
    EXPECT_DOUBLE_EQ(store.PaidAmount(key), 1234.5);

    // "Stampa distinta" refuses the batch in the program's warning box.
    const auto refusal = [&code](const QString &dueDate, const QString &reason) {
        return QString("La scadenza %1 non può essere chiesta alla banca con la distinta %2.\n%3\nEscluderla dalla "
                       "distinta, o correggerla, e riprovare.")
            .arg(dueDate, code, reason);
    };
    reg->PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    click(reg->SpeedButton1);
    questions.clear();
    {
        testsupport::ModalScripts modal;
        modal.scripts.push_back(answer("OK"));
        click(reg->ToolbarButton971);
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
        EXPECT_EQ(modal.seen.size(), 1);
    }
    // The refusal shows the paid and total amounts in Italian format, 1.234,50 out of 1.234,50.
    EXPECT_EQ(questions, QStringList{refusal(key, "La scadenza risulta già pagata (1.234,50 su 1.234,50): la banca non "
                                                 "deve riscuoterla.")});

    // Out of the batch, the print opens; a name cleared meanwhile on another
    // workstation: "Email" refuses in the warning box and no mail form opens.
    reg->PageControl1->setCurrentIndex(0);
    QApplication::processEvents();
    ASSERT_TRUE(reg->QScad->locate("CHIAVE", {key}));
    // Takes the paid due date out of the batch, leaving only the 500.0 one, which still has its
    // customer's name when the print form opens.
    reg->Estraidalladistinta1->trigger();
    reg->PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    questions.clear();
    // The file "Email" would produce in the program folder; it must not exist afterwards.
    const QString pdf = w.session().DirPrgLoc() + "/Documento.pdf";
    {
        testsupport::ModalScripts modal;
        modal.scripts.push_back([&](QDialog &dialog) {
            auto *print = qobject_cast<duedates::TWPreStampeSca *>(&dialog);
            ASSERT_TRUE(print) << dialog.metaObject()->className();
            // The customer name is cleared straight in the database while the print form is open.
            // "Email" must check the data again and refuse, and keptOpen records that the print
            // form survived the refusal.
            w.database().exec("UPDATE SCADENZE SET CLIENTE = NULL WHERE CHIAVE = ?", {other});
            click(print->BEmail);
            keptOpen = print->isVisible();
            click(print->BEsci);
        });
        modal.scripts.push_back(answer("OK"));
        click(reg->ToolbarButton971);
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
        EXPECT_EQ(modal.seen.value(0), "TWPreStampeSca");
        // Two dialogs: the print form and the warning box, with no mail form in between.
        EXPECT_EQ(modal.seen.size(), 2);
    }
    EXPECT_EQ(questions, QStringList{refusal(other, "Manca il nome del cliente nella scadenza: indicare il cliente "
                                                    "nella scadenza.")});
    EXPECT_TRUE(keptOpen);
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
