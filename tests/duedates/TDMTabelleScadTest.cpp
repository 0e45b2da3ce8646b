/*
 * Tests the due-date store on its own, with no window: key numbering per working year, payment
 * states and withholding due dates, merging and deleting due dates, Ri.Ba. batch codes, membership
 * and printout, the single Parametri record, and two processes inserting into the same data
 * folder. Each test builds rows with the fixture's due() helper or the payment() helper below,
 * calls the store, then checks either what it returns or the stored columns via field() and
 * db.scalar(). Dates such as 2004-03-05 in the expectations are the day the fixture's clock
 * reports, not the due dates' own dates.
 */
#include "DueDateFixture.h"

#include "tests/support/ChildProcess.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTextStream>
#include <QThread>

using duedates::PaymentResult;
using duedates::Row;

namespace {

class StoreTest : public DueDateFixture {
protected:
    // Builds a PAGRISC row for the due date with this key, with PRP "P" and VALUTA "E"; the store
    // assigns the payment key itself, as key + "/n".
    Row payment(const QString &key, double amount, const QDate &date)
    {
        Row p;
        p.insert("RIFSCADENZ", key);
        p.insert("IMPORTO", amount);
        p.insert("DATAPAGRIS", date);
        p.insert("PRP", QStringLiteral("P"));
        p.insert("VALUTA", QStringLiteral("E"));
        return p;
    }
};

TEST_F(StoreTest, KeysRestartForEachWorkingYear)
{
    Row r = due("A", 100, QDate(2004, 4, 1));
    // A key and PROGR given by the caller are kept, and numbering goes on from them, so the next
    // insert gets 58-2004.
    r.insert("CHIAVE", "57-2004");
    r.insert("PROGR", 57);
    EXPECT_EQ(store->InsertDueDate(r), "57-2004");
    EXPECT_EQ(store->InsertDueDate(due("A", 100, QDate(2004, 4, 1))), "58-2004");
    // Switching the fixture's working year restarts PROGR at 1 with a new suffix; the creation
    // date still comes from the clock, not from the due date.
    year = "2005";
    const QString key = store->InsertDueDate(due("A", 100, QDate(2005, 1, 10)));
    EXPECT_EQ(key, "1-2005");
    EXPECT_EQ(field("SCADENZE", key, "PROGR").toInt(), 1);
    EXPECT_EQ(field("SCADENZE", key, "DATACREAZI").toString(), "2004-03-05");
    EXPECT_EQ(store->LastDueDateProgr("2004"), 58);
    // A year with no due dates reports 0.
    EXPECT_EQ(store->LastDueDateProgr("2006"), 0);
}

TEST_F(StoreTest, PaymentStates)
{
    struct Case {
        double amount;
        // The due date is always 100: a payment of 150 still reads "T", and 99.995 counts as paid
        // in full, not partly paid.
        const char *state;
    } cases[] = {{100, "T"}, {0, "N"}, {150, "T"}, {40, "P"}, {99.995, "T"}};
    for (const Case &c : cases) {
        const QString key = store->InsertDueDate(due("A", 100, QDate(2004, 4, 1)));
        const PaymentResult r = store->InsertPayment(payment(key, c.amount, QDate(2004, 4, 2)));
        EXPECT_EQ(r.key, key + "/1");
        EXPECT_EQ(r.state, c.state) << c.amount;
        EXPECT_EQ(field("SCADENZE", key, "STATOPAG").toString(), c.state);
        // Only passive due dates with IMP_RIT produce a withholding due date.
        EXPECT_FALSE(r.withholdingDueDate) << "an active due date carries no withholding";
    }
}

TEST_F(StoreTest, WithholdingFollowsEachPayment)
{
    Row r = due("P", 1000, QDate(2004, 4, 30), "F0001", "N");
    r.insert("IMP_RIT", 200);
    const QString key = store->InsertDueDate(r);

    const PaymentResult first = store->InsertPayment(payment(key, 500, QDate(2004, 5, 3)));
    EXPECT_EQ(first.state, "P");
    // The withholding is split in proportion to what is paid: 200 * 500 / 1000 = 100.
    EXPECT_DOUBLE_EQ(first.withholding, 100);
    EXPECT_DOUBLE_EQ(field("PAGRISC", key + "/1", "IMP_RIT").toDouble(), 100);
    ASSERT_TRUE(first.withholdingDueDate);
    const Row &tax = *first.withholdingDueDate;
    // Dated the 16th of the month after the payment: paid 2004-05-03 gives 2004-06-16, and paid
    // 2004-12-20 rolls into the next year, 2005-01-16.
    EXPECT_EQ(tax.value("DATA").toDate(), QDate(2004, 6, 16));
    EXPECT_EQ(tax.value("DESC1").toString(), "Ritenuta di acconto");
    EXPECT_EQ(tax.value("TIPOSCAD").toString(), "P");
    EXPECT_EQ(tax.value("CHIAVEPAG").toString(), key + "/1");
    EXPECT_EQ(tax.value("TIPODOC").toString(), "FA");
    EXPECT_TRUE(tax.value("IFRIT").toBool());
    EXPECT_DOUBLE_EQ(tax.value("IMPORTO").toDouble(), 100);

    const PaymentResult second = store->InsertPayment(payment(key, 500, QDate(2004, 12, 20)));
    EXPECT_EQ(second.key, key + "/2");
    EXPECT_EQ(second.state, "T");
    EXPECT_DOUBLE_EQ(second.withholding, 100);
    ASSERT_TRUE(second.withholdingDueDate);
    EXPECT_EQ(second.withholdingDueDate->value("DATA").toDate(), QDate(2005, 1, 16));

    // Changing a payment runs the same follow-up.
    Row change;
    change.insert("IMPORTO", 400);
    const PaymentResult changed = store->UpdatePayment(key + "/2", change);
    // Now 500 + 400 = 900 out of 1000, so the due date drops back from "T" to "P".
    EXPECT_EQ(changed.state, "P");
    EXPECT_EQ(field("SCADENZE", key, "STATOPAG").toString(), "P");
}

TEST_F(StoreTest, PaymentLinkedToAWithholdingDueDateIsKept)
{
    Row r = due("P", 1000, QDate(2004, 4, 30), "F0001", "N");
    r.insert("IMP_RIT", 200);
    const QString key = store->InsertDueDate(r);
    const PaymentResult paid = store->InsertPayment(payment(key, 1000, QDate(2004, 5, 3)));
    const QString taxKey = store->InsertDueDate(*paid.withholdingDueDate);
    // While the withholding due date exists, deletion returns its key and the payment stays; once
    // that due date is gone, deletion returns nothing, the payment is removed and the state goes
    // back to "N".
    EXPECT_EQ(store->DeletePayment(paid.key), taxKey);
    EXPECT_TRUE(store->Payment(paid.key));
    store->DeleteDueDate(taxKey);
    EXPECT_FALSE(store->DeletePayment(paid.key));
    EXPECT_FALSE(store->Payment(paid.key));
    EXPECT_EQ(field("SCADENZE", key, "STATOPAG").toString(), "N");
}

TEST_F(StoreTest, DueDateEnteredAsPaidGetsItsPayment)
{
    // Inserting a due date already marked "T" makes the store write a full-amount collection
    // payment for it, as row 1.
    Row r = due("A", 250, QDate(2004, 4, 1));
    r.insert("STATOPAG", "T");
    const QString key = store->InsertDueDate(r);
    const QList<Row> payments = store->Payments(key);
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments[0].value("CHIAVE").toString(), key + "/1");
    EXPECT_EQ(payments[0].value("NRIGA").toInt(), 1);
    EXPECT_EQ(payments[0].value("PRP").toString(), "R");
    EXPECT_EQ(payments[0].value("DESCROP").toString(), "RISCOSSIONE");
    EXPECT_DOUBLE_EQ(payments[0].value("IMPORTO").toDouble(), 250);
}

TEST_F(StoreTest, DeleteRefusedWithPaymentsAndUnmergesOtherwise)
{
    const QString a = store->InsertDueDate(due("A", 1000, QDate(2004, 4, 1)));
    Row pr = due("P", 300, QDate(2004, 3, 20));
    pr.insert("CODDOC", "16");
    const QString p = store->InsertDueDate(pr);
    const Row presets = store->MergePresets({a, p});
    EXPECT_EQ(presets.value("TIPOSCAD").toString(), "A");
    // An active 1000 merged with a passive 300 gives one active due date for the difference, 1000
    // - 300 = 700.
    EXPECT_DOUBLE_EQ(presets.value("IMPORTO").toDouble(), 700);
    EXPECT_EQ(presets.value("DESC1").toString(), "Doc. 16,15");
    EXPECT_EQ(presets.value("DATA").toDate(), QDate(2004, 3, 5));
    const QString merged = store->MergeDueDates(presets, {a, p});
    // Each source points at the merged due date through CHIAVEACC, which is what MergeRefusal
    // reads to refuse a second merge.
    EXPECT_EQ(field("SCADENZE", a, "CHIAVEACC").toString(), merged);
    EXPECT_EQ(store->MergeRefusal({a}), "Tra i selezionati sono presenti scadenze già accorpate.");

    // Deleting the merged due date clears CHIAVEACC on both sources instead of deleting them.
    EXPECT_TRUE(store->DeleteDueDate(merged));
    EXPECT_TRUE(field("SCADENZE", a, "CHIAVEACC").isNull());
    EXPECT_TRUE(field("SCADENZE", p, "CHIAVEACC").isNull());

    store->InsertPayment(payment(a, 10, QDate(2004, 4, 1)));
    // With a payment recorded, deletion is refused and returns false, and the row stays.
    EXPECT_FALSE(store->DeleteDueDate(a));
    EXPECT_TRUE(store->DueDate(a));
    EXPECT_EQ(store->MergeRefusal({a, p}), "Tra i selezionati sono presenti scadenze con pagamenti.");
    const QString other = store->InsertDueDate(due("A", 5, QDate(2004, 4, 1), "C0002"));
    EXPECT_EQ(store->MergeRefusal({p, other}), "Tra i selezionati sono presenti scadenze con soggetti diversi.");
}

TEST_F(StoreTest, SetPaidPaysWhatIsLeft)
{
    const QString a = store->InsertDueDate(due("A", 100, QDate(2004, 4, 1)));
    const QString b = store->InsertDueDate(due("A", 80, QDate(2004, 4, 2)));
    // Of the 100 due, 30 is already paid, so SetPaid adds payment /2 for the remaining 70; b, with
    // no payments, is paid in full.
    store->InsertPayment(payment(a, 30, QDate(2004, 4, 1)));
    store->SetPaid({a, b});
    EXPECT_EQ(field("SCADENZE", a, "STATOPAG").toString(), "T");
    EXPECT_EQ(field("SCADENZE", b, "STATOPAG").toString(), "T");
    EXPECT_DOUBLE_EQ(field("PAGRISC", a + "/2", "IMPORTO").toDouble(), 70);
    // Nothing left to pay: no payment of zero.
    store->SetPaid({a});
    EXPECT_EQ(store->Payments(a).size(), 2);
}

TEST_F(StoreTest, BatchCodesOfADay)
{
    // Batch codes are the day plus a counter: eight batches on 2004-03-05 get /1 to /8.
    for (int i = 1; i <= 8; ++i) {
        Row b;
        b.insert("CCINTERESS", "B1");
        EXPECT_EQ(store->InsertBatch(b), QString("2004-03-05/%1").arg(i));
    }
    // No ninth code is offered for the day, and inserting one more throws.
    EXPECT_EQ(store->NewRibaBatchCode(), "");
    EXPECT_THROW(store->InsertBatch(Row()), engine::EngineError);
    // A batch inserted without currency or presentation date gets "E" and the clock's day.
    EXPECT_EQ(field("RIBAT", "2004-03-05/2", "VALUTAEI").toString(), "E");
    EXPECT_EQ(field("RIBAT", "2004-03-05/2", "DATAPRES").toString(), "2004-03-05");
    // On a new day the counter starts again at /1.
    clock.set(QDateTime(QDate(2004, 3, 6), QTime(9, 0)));
    EXPECT_EQ(store->NewRibaBatchCode(), "2004-03-06/1");
}

TEST_F(StoreTest, BatchMembership)
{
    Row b;
    b.insert("CCINTERESS", "B1");
    const QString code = store->InsertBatch(b);
    const QString waiting = store->InsertDueDate(due("A", 100, QDate(2004, 4, 1)));
    const QString yes = store->InsertDueDate(due("A", 100, QDate(2004, 4, 1), "C0001", "S"));
    const QString other = store->InsertDueDate(due("A", 100, QDate(2004, 4, 1), "C0001", "BONIFICO"));
    const QString passive = store->InsertDueDate(due("P", 100, QDate(2004, 4, 1)));
    Row paidRow = due("A", 100, QDate(2004, 4, 1));
    paidRow.insert("STATOPAG", "T");
    const QString paid = store->InsertDueDate(paidRow);

    // Of the five due dates only waiting and yes are included: the "BONIFICO" one keeps its
    // payment method, and the passive and paid ones are refused with the reasons checked below.
    EXPECT_EQ(store->IncludeAll({waiting, yes, other, passive, paid}, code, "B1"), 2);
    EXPECT_EQ(field("SCADENZE", waiting, "PAGCONRIBA").toString(), code);
    EXPECT_EQ(field("SCADENZE", waiting, "CCINTERESS").toString(), "B1");
    EXPECT_EQ(field("SCADENZE", yes, "PAGCONRIBA").toString(), code);
    EXPECT_EQ(field("SCADENZE", other, "PAGCONRIBA").toString(), "BONIFICO");
    EXPECT_EQ(store->RibaRefusal(*store->DueDate(passive)).reason,
              "Impossibile eseguire questa operazione su una scadenza passiva!");
    EXPECT_EQ(store->RibaRefusal(*store->DueDate(paid)).fault, duedates::BankFault::Paid);

    // Exclusion sets PAGCONRIBA back to "RI. BA." and clears the account, whatever method the due
    // date had before.
    EXPECT_TRUE(store->ExcludeFromBatch(yes));
    EXPECT_EQ(field("SCADENZE", yes, "PAGCONRIBA").toString(), "RI. BA.");
    EXPECT_TRUE(field("SCADENZE", yes, "CCINTERESS").isNull());
    EXPECT_TRUE(store->ExcludeFromBatch(other));
    EXPECT_EQ(field("SCADENZE", other, "PAGCONRIBA").toString(), "RI. BA.");
    // Waiting for a batch again, it stays a receipt; in a batch, it leaves it.
    EXPECT_FALSE(store->MarkNotRiba(other));
    EXPECT_EQ(field("SCADENZE", other, "PAGCONRIBA").toString(), "RI. BA.");
    store->IncludeInBatch(other, code, "B1");
    EXPECT_TRUE(store->MarkNotRiba(other));
    EXPECT_TRUE(field("SCADENZE", other, "PAGCONRIBA").isNull());

    EXPECT_EQ(store->ExcludeAll(code), 1);
    EXPECT_EQ(field("SCADENZE", waiting, "PAGCONRIBA").toString(), "RI. BA.");

    store->IncludeInBatch(waiting, code, "B1");
    // Deleting returns how many due dates it released, and they go back to waiting for a batch.
    EXPECT_EQ(store->DeleteBatch(code), 1);
    EXPECT_FALSE(store->Batch(code));
    EXPECT_EQ(field("SCADENZE", waiting, "PAGCONRIBA").toString(), "RI. BA.");

    // A batch registered by the accounting program stays.
    const QString registered = store->InsertBatch(b);
    // Sets NREG on every batch row, but the only one left at this point is the new one.
    db.exec("UPDATE RIBAT SET NREG = 7");
    EXPECT_THROW(store->DeleteBatch(registered), engine::EngineError);
    EXPECT_TRUE(store->Batch(registered));
}

TEST_F(StoreTest, BatchPrintFillsWholePages)
{
    Row b;
    b.insert("CCINTERESS", "B1");
    b.insert("DATAPRES", QDate(2004, 3, 8));
    const QString code = store->InsertBatch(b);
    // An empty batch still prints one page.
    EXPECT_EQ(store->FillRibaBatchPrint(code).pages, 1);
    EXPECT_EQ(store->FillRibaBatchPrint(code).header[10], "di 1");
    for (int i = 0; i < 10; ++i) {
        const QString k = store->InsertDueDate(due("A", 100.5 + i, QDate(2004, 4, 1 + i)));
        store->IncludeInBatch(k, code, "B1");
    }
    const duedates::BatchPrint print = store->FillRibaBatchPrint(code);
    // Ten due dates fill two pages of nine rows each, and the last rows of the second page stay
    // blank.
    EXPECT_EQ(print.rows.size(), 18);
    EXPECT_EQ(print.pages, 2);
    EXPECT_EQ(print.header[0], "Spett.le");
    EXPECT_EQ(print.header[1], "Banca Nostra");
    EXPECT_EQ(print.header[4], "20121 MI");
    EXPECT_EQ(print.header[6], "08/03/2004");
    EXPECT_EQ(print.header[7], code);
    EXPECT_EQ(print.header[10], "di 2");
    // The header total is 100.5 + 101.5 + ... + 109.5 = 1005 + 45 = 1050, written with Italian
    // separators.
    EXPECT_EQ(print.header[5], "E 1.050,00");
    EXPECT_EQ(print.rows[0][0], "E 100,50");
    EXPECT_EQ(print.rows[0][1], "01/04/2004");
    EXPECT_EQ(print.rows[0][4], "20100 MILANO (MI)");
    EXPECT_EQ(print.rows[0][6], "05034-11701 Banca del Cliente");
    EXPECT_EQ(print.rows[17][0], "");
}

TEST_F(StoreTest, ParametriKeepsOneRecord)
{
    EXPECT_TRUE(store->Parametri().isEmpty());
    // Saving a second time overwrites the single record instead of adding a new one.
    store->SaveParametri("A1B2C", "ELETTRICA ROSSI SRL", "01234567890");
    store->SaveParametri("ZZZZZ", "ROSSI", "98765432109");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Parametri").toInt(), 1);
    EXPECT_EQ(store->Parametri().value("CODSIA").toString(), "ZZZZZ");
}

// A second workstation making due dates and batches on the same data folder.
TARVELLO_CHILD(makeDueDates)
{
    // Runs as a separate process: opens the same data folder, using its own temporary folder, with
    // the working year fixed at 2004.
    engine::Database db(schema::catalogue());
    db.openDataFolder(args.at(0), args.at(1));
    duedates::TDMTabelleScad store(db, [] { return QStringLiteral("2004"); });
    QTextStream out(stdout);
    // "ready" tells the parent this process is open; it then polls every 2 ms until the go file
    // appears, so both children start inserting together.
    out << "ready" << Qt::endl;
    while (!QFile::exists(args.at(2)))
        QThread::msleep(2);
    for (int i = 0; i < 40; ++i) {
        Row r;
        r.insert("TIPOSCAD", "A");
        r.insert("IMPORTO", 1);
        out << "D " << store.InsertDueDate(r) << Qt::endl;
        // A batch is made at i = 0, 10, 20 and 30, so each child reports 40 due-date keys and 4
        // batch codes.
        if (i % 10 == 0) {
            Row b;
            b.insert("CCINTERESS", "B1");
            out << "B " << store.InsertBatch(b) << Qt::endl;
        }
    }
    return 0;
}

TEST_F(StoreTest, TwoWorkstationsNeverShareAKey)
{
    const QString go = dir.file("go");
    QList<QProcess *> children;
    for (int c = 0; c < 2; ++c) {
        QDir().mkpath(dir.file(QString("tmp%1").arg(c)));
        auto *p = new QProcess;
        p->start(testsupport::selfPath(),
                 {"--child", "makeDueDates", data, dir.file(QString("tmp%1").arg(c)), go});
        // Waiting for "ready" before starting the next child makes sure both have opened the
        // folder before the go file is created.
        ASSERT_TRUE(p->waitForReadyRead(10000));
        children << p;
    }
    // Opening the file for writing creates it, and that is the go signal.
    QFile(go).open(QIODevice::WriteOnly);
    QStringList lines;
    for (QProcess *p : children) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        lines += QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        delete p;
    }
    QSet<QString> dues, batches;
    for (const QString &l : lines) {
        if (l.startsWith("D "))
            dues.insert(l.mid(2));
        else if (l.startsWith("B "))
            batches.insert(l.mid(2));
    }
    // Two children with 40 due dates each give 80 distinct keys and 2 * 4 = 8 distinct batch
    // codes; any key handed to both processes would shrink these sets.
    EXPECT_EQ(dues.size(), 80);
    EXPECT_EQ(batches.size(), 8);
    EXPECT_EQ(db.scalar("SELECT COUNT(DISTINCT CHIAVE) FROM SCADENZE").toInt(), 80);
    // The test's own store sees the counter both children advanced, so 80 is the last PROGR of
    // 2004.
    EXPECT_EQ(store->LastDueDateProgr("2004"), 80);
}

} // namespace
