// A receipt waiting for a RiBa batch that is paid before any batch took it
// may no longer join one: "Imposta come pagata" (alone or on every filtered
// due date) asks first, saying that it leaves the receipts and that the
// accounts' payment import will offer it; the batch commands then leave it
// out, the not-RiBa command says it is already out, and the register ranks it
// as no longer waiting, as the accounts' payment import does.

#include "RegisterFixture.h"

#include "duedates/TWInsePagRisc.h"
#include "duedates/TWInseScad.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>

#include <QAction>

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

using namespace duedates;

namespace {

QString paidOutQuestion(const QString &which)
{
    return QStringLiteral("%1 è una Ri.Ba. in attesa di distinta: con un pagamento registrato esce dalle ricevute "
                          "Ri.Ba., non verrà inclusa in nessuna distinta e il pagamento verrà proposto "
                          "dall'«Importazione pagamenti» della contabilità. Registrare comunque il pagamento?")
        .arg(which);
}

class PaidRibaReceiptTest : public RegisterFixture {
protected:
    QString add(double amount, const char *channel = "RI. BA.")
    {
        return store->InsertDueDate(due("A", amount, QDate(2004, 4, 30), "C0001", channel));
    }
    QStringList inBatch(const QString &code)
    {
        QStringList keys;
        for (const Row &r : store->BatchDueDates(code))
            keys << r.value("CHIAVE").toString();
        return keys;
    }
};

TEST_F(PaidRibaReceiptTest, PayingAWaitingReceiptAsksAndTakesItOutOfTheBatches)
{
    Row b;
    b.insert("CCINTERESS", "B1");
    const QString code = store->InsertBatch(b);
    const QString paid = add(300);
    const QString marked = add(150, "S"); // "S" on money to collect waits too
    const QString open1 = add(200);
    const QString part = add(500);
    TWScadenze &w = open();

    // A payment typed into the payment form asks as it is registered: No
    // stores nothing, Yes stores it.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        w.PageControl1->setCurrentIndex(0);
        clickRow(part);
        w.PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        ui.clear();
        ui.yesNoAnswers = {yes};
        driver.scripts.push_back([](QDialog &d) {
            auto &f = static_cast<TWInsePagRisc &>(d);
            regtest::typeInto(f.EditIMPORTO, "100");
            regtest::click(f.BRegistra);
        });
        w.Inserimento1->trigger();
        EXPECT_EQ(ui.texts(), QStringList{paidOutQuestion("La scadenza " + part)});
        EXPECT_DOUBLE_EQ(store->PaidAmount(part), yes ? 100 : 0);
    }
    w.PageControl1->setCurrentIndex(0);
    QApplication::processEvents();

    // "Imposta come pagata": No records nothing and it stays waiting.
    clickRow(paid);
    ui.clear();
    ui.yesNoAnswers = {false};
    w.Impostacomepagata1->trigger();
    EXPECT_EQ(ui.texts(), QStringList{paidOutQuestion("La scadenza " + paid)});
    EXPECT_TRUE(store->Payments(paid).isEmpty());
    EXPECT_EQ(store->Standing(*store->DueDate(paid)), core::RibaStanding::Waiting);

    // Yes records it: the receipt is no longer waiting for a batch.
    clickRow(paid);
    ui.clear();
    ui.yesNoAnswers = {true};
    w.Impostacomepagata1->trigger();
    EXPECT_EQ(ui.texts(), QStringList{paidOutQuestion("La scadenza " + paid)});
    EXPECT_DOUBLE_EQ(store->PaidAmount(paid), 300);
    EXPECT_EQ(store->Standing(*store->DueDate(paid)), core::RibaStanding::PaidBeforeBatch);
    EXPECT_FALSE(core::IsRiba(store->Standing(*store->DueDate(paid))));
    EXPECT_EQ(field("SCADENZE", paid, "PAGCONRIBA").toString(), "RI. BA.");

    // "Includi tutte le scadenze filtrate" takes the open receipts only and
    // names the paid one.
    clickRow(open1);
    ui.clear();
    ui.yesNoAnswers = {true};
    w.Includitutte1->trigger();
    ASSERT_EQ(ui.texts().size(), 2);
    EXPECT_TRUE(ui.texts()[1].contains("una già pagata in parte")) << ui.texts()[1].toStdString();
    EXPECT_TRUE(ui.texts()[1].contains("una già pagata.")) << ui.texts()[1].toStdString();
    QStringList expected{marked, open1};
    expected.sort();
    QStringList got = inBatch(code);
    got.sort();
    EXPECT_EQ(got, expected);

    // Nor does the single include take it.
    clickRow(paid);
    ui.clear();
    w.Inseriscinelladistinta1->trigger();
    EXPECT_EQ(ui.texts(), QStringList{"La scadenza risulta già pagata (300,00 su 300,00): la banca non deve "
                                      "riscuoterla."});
    EXPECT_FALSE(inBatch(code).contains(paid));

    // The not-RiBa command leaves its mark and says it is already out.
    ui.clear();
    w.ImpostacomescadenzaconpagamentodiversodaRiBa1->trigger();
    EXPECT_EQ(field("SCADENZE", paid, "PAGCONRIBA").toString(), "RI. BA.");
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("La scadenza %1 è una Ri.Ba. già pagata: è già fuori dalle "
                                                     "ricevute Ri.Ba. e il pagamento viene proposto "
                                                     "dall'«Importazione pagamenti» della contabilità.")
                                          .arg(paid)});
}

TEST_F(PaidRibaReceiptTest, PayingEveryFilteredDueDateAsksOnceForTheWaitingReceipts)
{
    const QString first = add(100);
    const QString other = add(200, "BONIFICO");
    const QString second = add(300, "S");
    TWScadenze &w = open();
    const QString question = paidOutQuestion(QStringLiteral("Ciascuna delle 2 scadenze %1, %2").arg(first, second));

    // No pays the others and leaves the receipts waiting.
    ui.clear();
    ui.yesNoAnswers = {true, false};
    w.Impostacomepagatatuttelescadenzefiltrate1->trigger();
    EXPECT_EQ(ui.texts(), (QStringList{"Confermi che tutte le scadenze filtrate sia considerate come pagate?", question}));
    EXPECT_DOUBLE_EQ(store->PaidAmount(other), 200);
    EXPECT_TRUE(store->Payments(first).isEmpty());
    EXPECT_TRUE(store->Payments(second).isEmpty());

    // Yes pays them, out of the receipts.
    ui.clear();
    ui.yesNoAnswers = {true, true};
    w.Impostacomepagatatuttelescadenzefiltrate1->trigger();
    EXPECT_EQ(ui.texts(), (QStringList{"Confermi che tutte le scadenze filtrate sia considerate come pagate?", question}));
    for (const QString &key : {first, second}) {
        EXPECT_TRUE(store->PaidAmount(key) > 0) << key.toStdString();
        EXPECT_EQ(store->Standing(*store->DueDate(key)), core::RibaStanding::PaidBeforeBatch) << key.toStdString();
    }
}

TEST_F(PaidRibaReceiptTest, ANewRibaReceiptEnteredAsPaidAsksFirst)
{
    TWScadenze &w = open();
    // No keeps the form open with what was typed and stores nothing; Yes
    // stores it paid, out of the receipts.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        ui.clear();
        ui.yesNoAnswers = {yes};
        bool keptOpen = false;
        driver.scripts.push_back([&](QDialog &d) {
            auto &f = static_cast<TWInseScad &>(d);
            regtest::tick(f.RGTipo->button(0));
            regtest::tick(f.RGStato->button(2));
            regtest::typeInto(f.EditIMPORTO, "250");
            regtest::typeInto(f.RxDBComboEdit1, "C0001");
            regtest::typeInto(f.DBComboBox3->lineEdit(), "RI. BA.");
            regtest::click(f.BRegistra);
            keptOpen = f.isVisible();
            if (keptOpen)
                regtest::click(f.BEsci);
        });
        const QStringList before = listed();
        regtest::click(w.BInserisci);
        EXPECT_EQ(ui.texts(), QStringList{paidOutQuestion("La nuova scadenza")});
        EXPECT_EQ(keptOpen, !yes);
        if (!yes) {
            EXPECT_EQ(listed(), before);
            continue;
        }
        const QString key = w.CurrentKey();
        ASSERT_FALSE(before.contains(key));
        EXPECT_DOUBLE_EQ(store->PaidAmount(key), 250);
        EXPECT_EQ(store->Standing(*store->DueDate(key)), core::RibaStanding::PaidBeforeBatch);
    }
}

} // namespace
