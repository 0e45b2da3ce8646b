// What the register takes from the documents and from the person, worked
// through its own commands: "Importa scadenze" leaves out a document whose
// figures are not those of its lines, a credit note's due dates are never
// receipts to collect, the paid state set by "Varia" follows the payments
// and the amount, and a code typed in the entry form is taken only from its
// list.

#include "RegisterFixture.h"

#include "duedates/DueDateImport.h"
#include "duedates/TWInseScad.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace duedates;
using regtest::click;
using regtest::typeInto;

namespace {

class DocumentFiguresAndStatesTest : public RegisterFixture {
protected:
    // An invoice (or credit note) of 2004 paid by RiBa with one instalment of
    // `amount`, as its last calculation left it, marked calculated or not.
    void document(int numero, const char *type, double amount, bool calculated)
    {
        db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, CODCLI, RAGSOC, CODPAG, DESPAG, CODBANCA, "
                "VALUTA, TOTALE, SCAD1, IMP1, CALCOLATO) VALUES (?, '2004', ?, ?, '2004-03-01', 'C0001', "
                "'BIANCHI MARIO', 'R1', 'Ricevuta bancaria', 'B2', 'EUR', ?, '2004-04-30', ?, ?)",
                {numero, type, QString::number(numero).rightJustified(15, ' '), amount, amount, calculated ? 1 : 0});
    }

    QString add(const char *type, double amount, const char *channel = "N")
    {
        return store->InsertDueDate(due(type, amount, QDate(2004, 4, 30), "C0001", channel));
    }

    static std::function<void(TWInseScad &)> state(int button)
    {
        return [button](TWInseScad &f) { regtest::tick(f.RGStato->button(button)); };
    }

    QStringList warnings() const { return ui.texts(platform::ScriptedUserInteraction::Shown::Warning); }
};

// Calculated at 128,10, then given one more line and saved without the
// calculation: the header still holds 128,10. The import names the invoice
// and writes nothing of it, neither a new due date nor a move of one it has.
TEST_F(DocumentFiguresAndStatesTest, ImportaScadenzeNamesADocumentNotCalculatedAndTakesNothingOfIt)
{
    document(1, "FA", 128.10, false);
    document(2, "FA", 50, true);
    TWScadenze &w = open();
    click(w.BImporta);
    EXPECT_EQ(listed(), QStringList{"1-2004"});
    EXPECT_DOUBLE_EQ(store->DueDate("1-2004")->value("IMPORTO").toDouble(), 50);
    const QString named = QStringLiteral("Fattura n. 1 del 01/03/2004: documento non calcolato");
    ASSERT_EQ(warnings().size(), 1) << warnings().join('|').toStdString();
    EXPECT_TRUE(warnings().first().contains(named)) << warnings().first().toStdString();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SCADENZE WHERE NUMERO = 1").toInt(), 0);

    // Calculated again, it goes in; then changed and left uncalculated, its
    // due date keeps what the register holds.
    db.exec("UPDATE doct00 SET CALCOLATO = 1 WHERE NUMERO = 1");
    ui.clear();
    click(w.BImporta);
    ASSERT_EQ(db.scalar("SELECT COUNT(*) FROM SCADENZE WHERE NUMERO = 1").toInt(), 1);
    db.exec("UPDATE doct00 SET CALCOLATO = 0, IMP1 = 140, SCAD1 = '2004-05-31' WHERE NUMERO = 1");
    click(w.BImporta);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT IMPORTO FROM SCADENZE WHERE NUMERO = 1").toDouble(), 128.10);
    EXPECT_EQ(db.scalar("SELECT DATA FROM SCADENZE WHERE NUMERO = 1").toString(), "2004-04-30");
    EXPECT_TRUE(warnings().last().contains(named));
}

// A credit note for a customer paying by RiBa: its due dates are money to
// pay back, never receipts waiting for a batch. "Includi tutte" takes none,
// and one that older data marked "RI. BA." is no receipt either.
TEST_F(DocumentFiguresAndStatesTest, ACreditNotesDueDatesAreNeverReceiptsToCollect)
{
    db.exec("INSERT INTO DOC00 (DOC, DESCRIZION, SCADENZE) VALUES ('NA', 'Nota di accredito', '-1')");
    document(1, "NA", 54.88, true);
    document(2, "FA", 100, true);
    const QString older = add("P", 54.87, "RI. BA.");
    Row b;
    b.insert("CCINTERESS", "B1");
    const QString code = store->InsertBatch(b);
    TWScadenze &w = open();
    click(w.BImporta);
    const Row credit = store->scadenze().first("NUMERO = 1", {}).value_or(Row());
    EXPECT_EQ(credit.value("TIPOSCAD").toString(), "P");
    EXPECT_EQ(credit.value("PAGCONRIBA").toString(), "N");
    EXPECT_EQ(store->Standing(credit), core::RibaStanding::NotRiba);
    EXPECT_EQ(store->Standing(*store->DueDate(older)), core::RibaStanding::NotRiba);

    // "Includi tutte" over the whole register: only the invoice's receipt.
    w.RGAPTutti->setChecked(true);
    w.RunFilter();
    ASSERT_EQ(w.CurrentBatchCode(), code);
    clickRow(older);
    ui.yesNoAnswers = {true};
    w.Includitutte1->trigger();
    QApplication::processEvents();
    EXPECT_EQ(store->BatchDueDates(code).size(), 1);
    EXPECT_EQ(store->BatchDueDates(code).value(0).value("NUMERO").toInt(), 2);
}

// "Varia", "TOTALM." writes the payment of what is left; set back to "NO"
// the payment goes with it (67,71 was left behind and booked). A booked
// payment keeps the state, naming its registration; an amount raised above
// what was paid (25,48 to 30,00) leaves the due date partly paid, and
// "PARZIALM." needs payments below the amount.
TEST_F(DocumentFiguresAndStatesTest, ThePaidStateSetByVariaFollowsThePaymentsAndTheAmount)
{
    const QString key = add("A", 67.71);
    TWScadenze &w = open();
    EXPECT_FALSE(varia(key, state(2)));
    EXPECT_DOUBLE_EQ(store->PaidAmount(key), 67.71);
    EXPECT_FALSE(varia(key, state(0)));
    EXPECT_EQ(store->DueDate(key)->value("STATOPAG").toString(), "N");
    EXPECT_TRUE(store->Payments(key).isEmpty());

    // Booked by the accounts: "NO" keeps the form open, naming the registration.
    EXPECT_FALSE(varia(key, state(2)));
    db.exec("UPDATE PAGRISC SET NREG = 12, ANNOREG = 2004 WHERE RIFSCADENZ = ?", {key});
    ui.clear();
    EXPECT_TRUE(varia(key, state(0)));
    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings().first().contains("registrazione n. 12 del 2004")) << warnings().first().toStdString();
    EXPECT_EQ(store->DueDate(key)->value("STATOPAG").toString(), "T");
    EXPECT_DOUBLE_EQ(store->PaidAmount(key), 67.71);

    // Totally paid at 25,48, raised to 30,00: partly paid, 4,52 still due.
    const QString raised = add("A", 25.48);
    w.RunFilter();
    EXPECT_FALSE(varia(raised, state(2)));
    EXPECT_FALSE(varia(raised, [](TWInseScad &f) { typeInto(f.EditIMPORTO, "30"); }));
    EXPECT_EQ(store->DueDate(raised)->value("STATOPAG").toString(), "P");
    EXPECT_DOUBLE_EQ(store->PaidAmount(raised), 25.48);
    ASSERT_TRUE(store->RemainderPayment(raised));
    EXPECT_NEAR(store->RemainderPayment(raised)->value("IMPORTO").toDouble(), 4.52, 0.001);

    // "PARZIALM." without payments below the amount: the form stays open.
    const QString unpaid = add("A", 10);
    w.RunFilter();
    for (const QString &k : {unpaid, key}) {
        SCOPED_TRACE(k.toStdString());
        ui.clear();
        const QString was = store->DueDate(k)->value("STATOPAG").toString();
        EXPECT_TRUE(varia(k, state(1)));
        EXPECT_EQ(warnings().size(), 1);
        EXPECT_EQ(store->DueDate(k)->value("STATOPAG").toString(), was);
    }
}

// A code typed in the entry form is taken as its list holds it; one that the
// list does not hold is refused naming the field, with nothing stored.
TEST_F(DocumentFiguresAndStatesTest, ACodeTypedInTheEntryFormIsTakenOnlyFromItsList)
{
    const QString key = add("A", 100);
    TWScadenze &w = open();
    struct Case {
        const char *name;
        std::function<void(TWInseScad &)> type;
        const char *said;
    };
    const Case cases[] = {
        {"banca", [](TWInseScad &f) { typeInto(f.RxDBComboEdit2, "B02B02"); },
         "«Banca cliente/fornitore»: «B02B02» non è nella «Lista banche»."},
        {"conto", [](TWInseScad &f) { typeInto(f.RxDBComboEdit3, "XX"); },
         "«Conto corrente interno»: «XX» non è nella «Lista banche»."},
        {"canale", [](TWInseScad &f) { typeInto(f.DBComboBox3->lineEdit(), "RIBAX"); },
         "«Pag. con Ri.Ba.»: «RIBAX» non è nella «lista dei canali»."},
    };
    const QString before = store->DueDate(key)->value("BANCACLI").toString();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        EXPECT_TRUE(varia(key, c.type));
        EXPECT_EQ(warnings(), QStringList{QString::fromUtf8(c.said)});
    }
    const Row stored = *store->DueDate(key);
    EXPECT_EQ(stored.value("BANCACLI").toString(), before);
    EXPECT_TRUE(stored.value("CCINTERESS").isNull());
    EXPECT_EQ(stored.value("PAGCONRIBA").toString(), "N");

    // A listed code is taken as the list holds it.
    ui.clear();
    EXPECT_FALSE(varia(key, [](TWInseScad &f) { typeInto(f.RxDBComboEdit2, " b1"); }));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join('|').toStdString();
    EXPECT_EQ(store->DueDate(key)->value("BANCACLI").toString(), "B1");

    // A new due date with an unknown bank is not stored.
    const int count = store->scadenze().select().size();
    ui.clear();
    driver.scripts.push_back([](QDialog &d) {
        auto &f = static_cast<TWInseScad &>(d);
        typeInto(f.EditIMPORTO, "10");
        typeInto(f.RxDBComboEdit1, "C0001");
        typeInto(f.RxDBComboEdit2, "B02B02");
        click(f.BRegistra);
        EXPECT_TRUE(f.isVisible());
        if (f.isVisible())
            click(f.BEsci);
    });
    click(w.BInserisci);
    EXPECT_EQ(store->scadenze().select().size(), count);
}

// "Cancella" on one instalment of a document takes all of its due dates with
// it, after saying so: the register holds all of a document's instalments or
// none. A due date of no document goes alone.
TEST_F(DocumentFiguresAndStatesTest, ADocumentsInstalmentsAreDeletedTogether)
{
    db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, CODCLI, RAGSOC, CODPAG, DESPAG, CODBANCA, "
            "VALUTA, TOTALE, SCAD1, IMP1, SCAD2, IMP2, CALCOLATO) VALUES (1, '2004', 'FA', '              1', "
            "'2004-03-01', 'C0001', 'BIANCHI MARIO', 'R1', 'Ricevuta bancaria', 'B2', 'EUR', 100, '2004-04-30', 50, "
            "'2004-05-31', 50, 1)");
    const QString alone = add("A", 30);
    TWScadenze &w = open();
    click(w.BImporta);
    const auto sorted = [this] {
        QStringList keys = listed();
        keys.sort();
        return keys;
    };
    ASSERT_EQ(sorted(), (QStringList{alone, "2-2004", "3-2004"}));

    // Asked, answered No: nothing goes.
    clickRow("3-2004");
    ui.clear();
    ui.yesNoAnswers = {false};
    click(w.BCancella);
    ASSERT_EQ(ui.texts().size(), 1);
    EXPECT_EQ(ui.texts().first(), QStringLiteral("La scadenza «3-2004» è una rata di un documento: con essa si cancellano "
                                                 "tutte le sue scadenze (2-2004, 3-2004). Confermi cancellazione?"));
    EXPECT_EQ(sorted(), (QStringList{alone, "2-2004", "3-2004"}));
    // Yes: both instalments go, the other due date stays.
    clickRow("3-2004");
    ui.yesNoAnswers = {true};
    click(w.BCancella);
    EXPECT_EQ(listed(), QStringList{alone});
    // One of no document: alone, asked as before.
    clickRow(alone);
    ui.clear();
    ui.yesNoAnswers = {true};
    click(w.BCancella);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Confermi cancellazione della scadenza: «%1»?").arg(alone)});
    EXPECT_TRUE(listed().isEmpty());
}

// "Varia" on a document's instalment: its amount is the document's, refused
// with the form open; its date may move. A due date of no document takes a
// new amount.
TEST_F(DocumentFiguresAndStatesTest, ADocumentsInstalmentKeepsItsAmount)
{
    document(1, "FA", 50, true);
    const QString alone = add("A", 30);
    TWScadenze &w = open();
    click(w.BImporta);
    const QString instalment = QStringLiteral("2-2004");
    ASSERT_TRUE(store->DueDate(instalment));
    ui.clear();
    EXPECT_TRUE(varia(instalment, [](TWInseScad &f) { typeInto(f.EditIMPORTO, "2026"); })) << "the form stays open";
    EXPECT_DOUBLE_EQ(store->DueDate(instalment)->value("IMPORTO").toDouble(), 50);
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("La scadenza 2-2004 è una rata di un documento: il suo importo "
                                                     "(50,00) è quello del documento e non si cambia qui. Per cambiarlo "
                                                     "cancellare le scadenze del documento, correggerlo, ricalcolarlo e "
                                                     "importarle di nuovo.")});
    EXPECT_FALSE(varia(alone, [](TWInseScad &f) { typeInto(f.EditIMPORTO, "35"); }));
    EXPECT_DOUBLE_EQ(store->DueDate(alone)->value("IMPORTO").toDouble(), 35);
}

} // namespace
