// A batch that the accounts have registered (NREG set) keeps what it asks of
// the bank, prints and had booked: every command of the register that would
// change any of it (the receipts, their amounts, debtors, banks, due dates and
// descriptions, the batch's presentation date, account and currency) is
// refused with the message that deleting the batch gives, and nothing is
// stored; what later happens to its due dates (a payment, paid in full) is
// still recorded.

#include "RegisterFixture.h"

#include "duedates/TWInsePagRisc.h"
#include "duedates/TWInseScad.h"
#include "engine/MemTable.h"
#include "ui/DBNavigator.h"
#include "ui/DatasetGrid.h"
#include "ui/DatasetModel.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

using namespace duedates;
using platform::ScriptedUserInteraction;
using regtest::click;
using regtest::typeInto;

namespace {

const QString Refused = QStringLiteral("La distinta 2004-03-05/1 è registrata in contabilità (registrazione n. 12): "
                                       "ciò che chiede alla banca (le sue scadenze con importi, clienti, banche, date e "
                                       "descrizioni, la data di presentazione e il conto) non può più cambiare, né la "
                                       "distinta essere cancellata.");

class RegisteredBatchTest : public RegisterFixture {
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        Row b;
        b.insert("CCINTERESS", "B1");
        code = store->InsertBatch(b);
        other = store->InsertBatch(b);
        first = store->InsertDueDate(due("A", 100, QDate(2004, 4, 30)));
        second = store->InsertDueDate(due("A", 200, QDate(2004, 5, 31)));
        waiting = store->InsertDueDate(due("A", 300, QDate(2004, 6, 30), "C0002"));
        store->IncludeInBatch(first, code, "B1");
        store->IncludeInBatch(second, code, "B1");
        // Semprulo registers the batch as registration 12.
        db.exec("UPDATE RIBAT SET NREG = 12 WHERE CODICEUNIC = ?", {code});
    }

    // What the batches ask of the bank, print and book, as stored: of each
    // due date and of each batch row.
    QString stored()
    {
        return db
            .scalar("SELECT group_concat(x, ';') FROM (SELECT CHIAVE || '|' || IFNULL(PAGCONRIBA, '') || '|' || IMPORTO "
                    "|| '|' || IFNULL(VALUTA, '') || '|' || IFNULL(CCINTERESS, '') || '|' || IFNULL(CHIAVEACC, '') "
                    "|| '|' || IFNULL(DATA, '') || '|' || IFNULL(RIFSOGG, '') || '|' || IFNULL(CLIENTE, '') || '|' "
                    "|| IFNULL(BANCACLI, '') || '|' || IFNULL(DESC1, '') || '|' || IFNULL(DESC2, '') || '|' "
                    "|| IFNULL(CODDOC, '') || '|' || IFNULL(TIPOSCAD, '') AS x FROM SCADENZE "
                    "UNION ALL SELECT CODICEUNIC || '|' || VALUTAEI || '|' || IFNULL(NREG, '') || '|' "
                    "|| IFNULL(DATAPRES, '') || '|' || IFNULL(CCINTERESS, '') FROM RIBAT ORDER BY 1)")
            .toString();
    }

    // A value typed into a cell of the registered batch's row in the batch
    // grid, then the navigator's post; a refused row is cancelled.
    void typeInBatchRow(const char *field, const QString &text)
    {
        TWScadenze &w = *reg;
        // The person is back in the register's window after the forms.
        regtest::showActive(w);
        w.PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        ASSERT_EQ(w.CurrentBatchCode(), code);
        ui::DBGrid *grid = w.DBGridRiba;
        const QModelIndex cell =
            grid->model()->index(0, grid->datasetModel()->columnOf(QString::fromLatin1(field)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QApplication::processEvents();
        for (const QChar ch : text) {
            QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : grid->viewport(), QString(ch));
            QApplication::processEvents();
        }
        ASSERT_TRUE(w.QRiba->isEditing());
        w.DBNavigator2->clickButton(ui::DBNavigator::Post);
        if (w.QRiba->isEditing())
            w.DBNavigator2->clickButton(ui::DBNavigator::Cancel);
        w.PageControl1->setCurrentIndex(0);
        QApplication::processEvents();
    }

    QStringList warnings() const { return ui.texts(ScriptedUserInteraction::Shown::Warning); }

    QString code, other, first, second, waiting;
};

TEST_F(RegisteredBatchTest, EveryCommandThatChangesWhatItAsksOfTheBankIsRefusedAsItsDeletion)
{
    TWScadenze &w = open();
    ASSERT_EQ(w.CurrentBatchCode(), code);
    const QString before = stored();
    ui.yesNoAnswers = {true};

    // Deleting the batch with its navigator: the message every command below gives.
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    w.DBNavigator2->clickButton(ui::DBNavigator::Delete);
    EXPECT_EQ(warnings(), QStringList{Refused});
    w.PageControl1->setCurrentIndex(0);
    QApplication::processEvents();

    struct Command {
        const char *name;
        std::function<void()> run;
    };
    const auto typeCode = [](const QString &text) {
        return [text](TWInseScad &f) { typeInto(f.DBComboBox3->lineEdit(), text); };
    };
    const Command commands[] = {
        {"Includi", [&] { clickRow(waiting), w.Inseriscinelladistinta1->trigger(); }},
        {"Includi in un'altra distinta",
         [&] {
             w.QRiba->next();
             ASSERT_EQ(w.CurrentBatchCode(), other);
             clickRow(first);
             w.Inseriscinelladistinta1->trigger();
             w.QRiba->first();
         }},
        {"Includi tutte", [&] { clickRow(waiting), w.Includitutte1->trigger(); }},
        {"Escludi", [&] { clickRow(first), w.Estraidalladistinta1->trigger(); }},
        {"Escludi tutte", [&] { w.Escluditutte1->trigger(); }},
        {"Pagamento diverso da Ri.Ba.",
         [&] { clickRow(second), w.ImpostacomescadenzaconpagamentodiversodaRiBa1->trigger(); }},
        {"Cancella", [&] { clickRow(second), click(w.BCancella); }},
        {"Varia: importo",
         [&] { EXPECT_TRUE(varia(first, [](TWInseScad &f) { typeInto(f.EditIMPORTO, "150"); })); }},
        {"Varia: valuta",
         [&] {
             EXPECT_TRUE(varia(first, [](TWInseScad &f) {
                 f.DBComboBox1->setFocus();
                 QTest::keyClick(f.DBComboBox1, Qt::Key_Up);
                 EXPECT_EQ(f.DBComboBox1->currentText(), "L");
             }));
         }},
        // The debtor the file and the printout ask and the journal charges.
        {"Varia: cliente",
         [&] { EXPECT_TRUE(varia(first, [](TWInseScad &f) { typeInto(f.RxDBComboEdit1, "C0002"); })); }},
        {"Varia: banca del cliente",
         [&] { EXPECT_TRUE(varia(first, [](TWInseScad &f) { typeInto(f.RxDBComboEdit2, "B1"); })); }},
        {"Varia: data di scadenza",
         [&] {
             EXPECT_TRUE(varia(first, [](TWInseScad &f) {
                 QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.EditData));
                 QTest::keyClicks(f.EditData, QStringLiteral("20/04/2004"));
             }));
         }},
        // Record 50 of the file, the printout's description, the journal's invoice number.
        {"Varia: descrizione",
         [&] { EXPECT_TRUE(varia(first, [](TWInseScad &f) { typeInto(f.EditDESC1, "FATTURA 15 RIVISTA"); })); }},
        {"Varia: seconda descrizione",
         [&] { EXPECT_TRUE(varia(first, [](TWInseScad &f) { typeInto(f.EditDESC2, "ALTRO"); })); }},
        {"Varia: numero del documento",
         [&] { EXPECT_TRUE(varia(first, [](TWInseScad &f) { typeInto(f.EditCODDOC, "16"); })); }},
        {"Varia: passiva",
         [&] { EXPECT_TRUE(varia(second, [](TWInseScad &f) { regtest::tick(f.RGTipo->button(1)); })); }},
        {"Varia: fuori dalla distinta", [&] { EXPECT_TRUE(varia(second, typeCode(QStringLiteral("RI. BA.")))); }},
        {"Varia: nella distinta", [&] { EXPECT_TRUE(varia(waiting, typeCode(code))); }},
        {"Inserisci nella distinta",
         [&] {
             bool keptOpen = false;
             driver.scripts.push_back([&](QDialog &d) {
                 auto &f = static_cast<TWInseScad &>(d);
                 typeInto(f.EditIMPORTO, "50");
                 typeInto(f.RxDBComboEdit1, "C0002");
                 regtest::tick(f.RGTipo->button(0));
                 typeInto(f.DBComboBox3->lineEdit(), code);
                 click(f.BRegistra);
                 keptOpen = f.isVisible();
             });
             click(w.BInserisci);
             EXPECT_TRUE(keptOpen);
         }},
        {"Valuta della distinta",
         [&] {
             w.PageControl1->setCurrentIndex(1);
             QApplication::processEvents();
             w.DBNavigator2->clickButton(ui::DBNavigator::Edit);
             w.QRiba->fieldByName("VALUTAEI").setValue("I");
             w.DBNavigator2->clickButton(ui::DBNavigator::Post);
             if (w.QRiba->isEditing())
                 w.DBNavigator2->clickButton(ui::DBNavigator::Cancel);
             w.PageControl1->setCurrentIndex(0);
             QApplication::processEvents();
         }},
        // The batch row: the file's presentation date, the account it is presented on.
        {"Data di presentazione della distinta", [&] { typeInBatchRow("DATAPRES", "20/03/2004"); }},
        {"Conto della distinta", [&] { typeInBatchRow("CCINTERESS", "B2"); }},
        {"Conto della distinta: Conto...",
         [&] {
             w.PageControl1->setCurrentIndex(1);
             QApplication::processEvents();
             click(w.BContoRiba);
             if (w.QRiba->isEditing())
                 w.DBNavigator2->clickButton(ui::DBNavigator::Cancel);
             w.PageControl1->setCurrentIndex(0);
             QApplication::processEvents();
         }},
    };
    for (const Command &c : commands) {
        SCOPED_TRACE(c.name);
        ui.clear();
        ui.yesNoAnswers = {true, true};
        c.run();
        EXPECT_EQ(warnings(), QStringList{Refused});
        // Refused before any question: nothing to confirm for a change that cannot be made.
        EXPECT_TRUE(ui.texts(ScriptedUserInteraction::Shown::Question).isEmpty());
        EXPECT_EQ(stored(), before);
    }

    // What neither the bank nor the books read may still change: the type of
    // the document, and the batch's creation date.
    ui.clear();
    EXPECT_FALSE(varia(first, [](TWInseScad &f) {
        f.LookTipoDoc->setFocus();
        QTest::keyClick(f.LookTipoDoc, Qt::Key_Down);
        EXPECT_EQ(f.LookTipoDoc->currentText(), "Fattura fornitore");
    }));
    EXPECT_TRUE(warnings().isEmpty());
    EXPECT_EQ(store->DueDate(first)->value("TIPODOC").toString(), "FF");
    typeInBatchRow("DATACREAZ", "04/03/2004");
    EXPECT_TRUE(warnings().isEmpty());
    EXPECT_EQ(store->Batch(code)->value("DATACREAZ").toDate(), QDate(2004, 3, 4));
    EXPECT_EQ(stored(), before);
}

TEST_F(RegisteredBatchTest, WhatHappensLaterToItsDueDatesIsStillRecorded)
{
    TWScadenze &w = open();
    const QString before = stored();

    // The question before a payment tells what can be done with a batch that
    // keeps its receipts: not the exclusion it refuses.
    const auto question = [&](const QString &key) {
        return QStringLiteral("La scadenza %1 è nella distinta Ri.Ba. %2, registrata in contabilità (registrazione n. "
                              "12), che chiede alla banca l'intero importo: la scadenza non può esserne esclusa, e con "
                              "un pagamento registrato il flusso della distinta non verrà creato finché il pagamento "
                              "non viene cancellato. Se il flusso va ancora presentato in banca, crearlo prima di "
                              "registrare il pagamento. Registrare comunque il pagamento?")
            .arg(key, code);
    };

    // "Imposta come pagata": No records nothing, Yes records it.
    clickRow(first);
    ui.clear();
    ui.yesNoAnswers = {false};
    w.Impostacomepagata1->trigger();
    EXPECT_EQ(ui.texts(), QStringList{question(first)});
    EXPECT_DOUBLE_EQ(store->PaidAmount(first), 0);
    ui.clear();
    ui.yesNoAnswers = {true};
    w.Impostacomepagata1->trigger();
    EXPECT_EQ(ui.texts(), QStringList{question(first)});
    EXPECT_TRUE(warnings().isEmpty());
    EXPECT_DOUBLE_EQ(store->PaidAmount(first), 100);
    EXPECT_EQ(store->DueDate(first)->value("STATOPAG").toString(), "T");

    // A payment typed on the second page, then removed: unpaid again.
    clickRow(second);
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    ui.clear();
    ui.yesNoAnswers = {true};
    driver.scripts.push_back([](QDialog &d) {
        auto &f = static_cast<TWInsePagRisc &>(d);
        typeInto(f.EditIMPORTO, "80");
        click(f.BRegistra);
    });
    click(w.BInserisci);
    EXPECT_EQ(ui.texts(), QStringList{question(second)});
    EXPECT_DOUBLE_EQ(store->PaidAmount(second), 80);
    EXPECT_EQ(store->DueDate(second)->value("STATOPAG").toString(), "P");
    ui.yesNoAnswers = {true};
    click(w.BCancella);
    EXPECT_DOUBLE_EQ(store->PaidAmount(second), 0);
    EXPECT_EQ(store->DueDate(second)->value("STATOPAG").toString(), "N");
    EXPECT_TRUE(warnings().isEmpty());
    // The batch asks the bank for what it asked.
    EXPECT_EQ(store->BatchDueDates(code).size(), 2);
    EXPECT_EQ(stored(), before);
}

} // namespace
