// The register's rules worked through its own commands: the customer typed
// into the entry form, the amounts as the forms show them, payments on due
// dates in a batch, "Includi tutte", the batch print against the bank file,
// and the filter of merged due dates.

#include "CbiFileReader.h"
#include "RegisterFixture.h"

#include "duedates/TFDatiRiba.h"
#include "duedates/TWInsePagRisc.h"
#include "duedates/TWInseScad.h"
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

const QString PaymentQuestion = QStringLiteral(
    "La scadenza %1 è nella distinta Ri.Ba. %2, che chiede alla banca l'intero importo: con un pagamento registrato "
    "il flusso della distinta non verrà creato finché la scadenza non ne viene esclusa. Registrare comunque il "
    "pagamento?");

class RegisterRulesTest : public RegisterFixture {
protected:
    QString batch()
    {
        Row b;
        b.insert("CCINTERESS", "B1");
        return store->InsertBatch(b);
    }

    QString add(const char *type, double amount, const char *channel = "RI. BA.", const char *customer = "C0001")
    {
        return store->InsertDueDate(due(type, amount, QDate(2004, 4, 30), customer, channel));
    }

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

    cbireader::File readFile(const QString &name)
    {
        QFile f(dir.file(name) + ".txt");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return cbireader::readCbiFile(f.readAll());
    }
};

TEST_F(RegisterRulesTest, ATypedCustomerCodeFillsTheCustomerAndAnUnknownOneIsSaid)
{
    struct Case {
        bool active;
        const char *typed;
        Qt::Key leaveBy;     // Tab, or Return straight into the default button
        const char *name;    // stored CLIENTE
        const char *bank;    // stored BANCACLI
        const char *warning; // said on leaving the code; empty: nothing
    };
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
        driver.scripts.push_back([&](QDialog &d) {
            auto &f = static_cast<TWInseScad &>(d);
            regtest::tick(f.RGTipo->button(c.active ? 0 : 1));
            typeInto(f.EditIMPORTO, "100");
            typeInto(f.RxDBComboEdit1, QString::fromLatin1(c.typed));
            if (c.leaveBy == Qt::Key_Return) {
                QTest::keyClick(f.RxDBComboEdit1, Qt::Key_Return);
                QApplication::processEvents();
                return;
            }
            QTest::keyClick(f.RxDBComboEdit1, Qt::Key_Tab);
            QApplication::processEvents();
            saidOnLeaving = ui.texts();
            shownName = f.EditCLIENTE->text();
            click(f.BRegistra);
        });
        click(w.BInserisci);
        const QString key = w.CurrentKey();
        ASSERT_FALSE(key.isEmpty());
        const Row stored = *store->DueDate(key);
        EXPECT_EQ(stored.value("RIFSOGG").toString(), QString::fromLatin1(c.typed).toUpper());
        EXPECT_EQ(stored.value("CLIENTE").toString(), QLatin1String(c.name));
        EXPECT_EQ(stored.value("BANCACLI").toString(), QLatin1String(c.bank));
        const QStringList warning = *c.warning ? QStringList{QString::fromUtf8(c.warning)} : QStringList{};
        if (c.leaveBy == Qt::Key_Tab) {
            EXPECT_EQ(shownName, QLatin1String(c.name));
            EXPECT_EQ(saidOnLeaving, warning);
        }
        EXPECT_EQ(ui.texts(), warning) << "said once";
    }
}

TEST_F(RegisterRulesTest, ADueDateWithoutItsCustomersNameKeepsTheBankFileUnwrittenUntilNamed)
{
    const QString code = batch();
    const QString named = add("A", 100);
    // Entered before a typed code filled the name.
    Row nameless = due("A", 250, QDate(2004, 5, 31));
    nameless.remove("CLIENTE");
    nameless.insert("BANCACLI", "B1");
    const QString blank = store->InsertDueDate(nameless);
    store->IncludeInBatch(named, code, "B1");
    store->IncludeInBatch(blank, code, "B1");
    TWScadenze &w = open();
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();

    EXPECT_EQ(writeFile("flusso"),
              QStringList{QString("Flusso non creato. Codice errore: 10\nManca il nome del cliente nella scadenza %1: "
                                  "indicare il cliente nella scadenza e creare di nuovo il flusso.")
                              .arg(blank)});
    EXPECT_FALSE(QFile::exists(saveAs + ".txt"));

    // Confirmed again in the entry form, the due date takes its customer's name.
    w.PageControl1->setCurrentIndex(0);
    QApplication::processEvents();
    clickRow(blank);
    driver.scripts.push_back([](QDialog &d) { click(static_cast<TWInseScad &>(d).BRegistra); });
    click(w.BVaria);
    EXPECT_EQ(store->DueDate(blank)->value("CLIENTE").toString(), "BIANCHI MARIO");

    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(writeFile("flusso2"), QStringList{"Flusso creato regolarmente."});
    const cbireader::File file = readFile("flusso2");
    EXPECT_TRUE(file.errors.isEmpty()) << file.errors.join('\n').toStdString();
    ASSERT_EQ(file.receipts.size(), 2);
    EXPECT_EQ(file.receipts[1].debtorName, "BIANCHI MARIO");
}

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
    ui.yesNoAnswers = {false};
    w.Impostacomepagata1->trigger();
    EXPECT_EQ(ui.texts(), QStringList{question});
    EXPECT_TRUE(store->Payments(inBatch).isEmpty());

    // "... tutte le scadenze filtrate": the due date in the batch is asked
    // about on its own; No leaves it unpaid, the others are paid.
    ui.clear();
    ui.yesNoAnswers = {true, false};
    w.Impostacomepagatatuttelescadenzefiltrate1->trigger();
    EXPECT_EQ(ui.texts(), (QStringList{"Confermi che tutte le scadenze filtrate sia considerate come pagate?", question}));
    EXPECT_TRUE(store->Payments(inBatch).isEmpty());
    EXPECT_DOUBLE_EQ(store->PaidAmount(waiting), 300);

    // Yes records it.
    clickRow(inBatch);
    ui.clear();
    ui.yesNoAnswers = {true};
    w.Impostacomepagata1->trigger();
    EXPECT_EQ(ui.texts(), QStringList{question});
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
            EXPECT_EQ(keptAmount, "250,00");
            EXPECT_EQ(listed(), before);
            continue;
        }
        const QString key = w.CurrentKey();
        ASSERT_FALSE(before.contains(key));
        EXPECT_DOUBLE_EQ(store->PaidAmount(key), 250);
    }
}

TEST_F(RegisterRulesTest, IncludeAllSaysWhatItLeftOutAndThePrintAsksWhatTheFileAsks)
{
    const QString code = batch();
    const QString open1 = add("A", 100);
    const QString open2 = add("A", 200);
    const QString partly = add("A", 300);
    pay(partly, 50);
    const QString paid = add("A", 400);
    pay(paid, 400);
    add("P", 500, "RI. BA.", "F0001");
    add("A", 600, "BONIFICO");
    TWScadenze &w = open();

    // Passive due dates and other channels are no receipts: only the paid ones are told.
    clickRow(open1);
    ui.clear();
    ui.yesNoAnswers = {true};
    w.Includitutte1->trigger();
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
    ASSERT_DOUBLE_EQ(store->PaidAmount(open1), 100);
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    ui.clear();
    click(w.ToolbarButton971);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(ui.texts(), QStringList{QString("Distinta non stampata.\nLa scadenza %1 ha già pagamenti registrati per "
                                              "100,00 (importo 100,00): la ricevuta chiederebbe alla banca l'intero "
                                              "importo. Escludere la scadenza dalla distinta e stampare di nuovo la "
                                              "distinta.")
                                          .arg(open1)});
    const QStringList refused = writeFile("flusso");
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].startsWith("Flusso non creato. Codice errore: 8\n")) << refused[0].toStdString();

    // Out of the batch, the print's total is the file's.
    w.PageControl1->setCurrentIndex(0);
    QApplication::processEvents();
    clickRow(open1);
    w.Estraidalladistinta1->trigger();
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    click(w.ToolbarButton971);
    EXPECT_EQ(printed, QStringList{"DISTINTARIBA"});
    EXPECT_EQ(w.LastBatchPrint.header.value(5), "E 200,00");
    EXPECT_EQ(writeFile("flusso2"), QStringList{"Flusso creato regolarmente."});
    EXPECT_EQ(readFile("flusso2").trailerTotal, 20000);
}

TEST_F(RegisterRulesTest, AmountsShowTheirThousandsAndReadBackAsShown)
{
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
    EXPECT_EQ(driver.seen, (QStringList{"TWInseScad", "TWInsePagRisc"}));
    EXPECT_DOUBLE_EQ(store->PaidAmount(key), 1234.5);
}

TEST_F(RegisterRulesTest, MergedDueDatesAreHiddenWhetherTheMergeKeyIsNullOrEmptyText)
{
    const QString plain = add("A", 100);
    const QString emptyText = add("A", 200);
    const QString merged = add("A", 300);
    db.exec("UPDATE SCADENZE SET CHIAVEACC = '' WHERE CHIAVE = ?", {emptyText});
    db.exec("UPDATE SCADENZE SET CHIAVEACC = ? WHERE CHIAVE = ?", {plain, merged});
    ASSERT_EQ(db.scalar("SELECT typeof(CHIAVEACC) FROM SCADENZE WHERE CHIAVE = ?", {emptyText}).toString(), "text");
    TWScadenze &w = open();
    EXPECT_EQ(listed(), (QStringList{plain, emptyText}));
    regtest::tick(w.CA);
    click(w.BitBtn1);
    EXPECT_EQ(listed(), (QStringList{plain, emptyText, merged}));
}

TEST_F(RegisterRulesTest, TheCustomerFilterListsTheKindOfEachCard)
{
    TWScadenze &w = open();
    QStringList titles;
    driver.scripts.push_back([&](QDialog &d) {
        auto &list = static_cast<shell::TFListaTab &>(d);
        QHeaderView *header = list.DBGrid1->horizontalHeader();
        for (int c = 0; c < header->count(); ++c)
            titles << header->model()->headerData(c, Qt::Horizontal).toString();
        ASSERT_TRUE(list.Table->locate("CODICE", {"F0001"}));
        click(list.BitBtn1);
    });
    click(w.findChild<QPushButton *>("EDSOGGButton"));
    EXPECT_EQ(titles, (QStringList{"Tipo", "Codice cliente", "Ragione sociale"}));
    EXPECT_EQ(w.EDSOGG->text(), "F0001");
}

} // namespace
