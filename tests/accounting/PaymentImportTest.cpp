/*
 * Exercises the payment import against a seeded workspace. It loads a year's unregistered payments
 * and RiBa batches, turns them into registration lines, and registers them or marks them never to
 * register. It checks that each booking is recorded on its source row and that a refused call
 * leaves nothing. A final part follows those bookings through renumbering and deletion of
 * registrations. Each test builds its own ImportFixture, so the registration numbers below always
 * start from 1.
 */
#include "ImportFixture.h"

#include "../duedates/CbiFileReader.h"

#include "accounting/PaymentImport.h"
#include "core/Rounding.h"
#include "duedates/CbiRibaFlow.h"
#include "duedates/TDMTabelleScad.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace acctfixture;
namespace PI = accounting::PaymentImport;
using accounting::rowNumber;
using accounting::rowText;

TEST(PaymentImport, AmountsAreRoundedToTheCentHalvesAwayFromZero)
{
    // Each pair is an input and the cent value RoundCents must return for it.
    struct Case {
        double in, out;
    } cases[] = {{0.125, 0.13},  {0.375, 0.38}, {100.125, 100.13},       {2.5, 2.5},
                 {-0.125, -0.13}, {1.005, 1.01}, {1.015, 1.02},           {0.124, 0.12},
                 {1.7 * 0.85, 1.45}}; // 1.4449999999999998 is the half 1.445
    // 1.005 and 1.015 are stored in binary just below their halves, yet they must still round up.
    // A plain multiply-and-round would give 1.00 and 1.01 for them.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(PI::RoundCents(c.in), c.out) << c.in;
}

TEST(PaymentImport, TheYearsUnregisteredPaymentsAreListed)
{
    ImportFixture f;
    seedDueDates(f.ws->db);
    // Only the 2024 rows qualify. The order of the list is the order of the keys asserted below.
    const QList<PI::Payment> list = PI::LoadPayments(f.ws->dm->books(), 2024);
    QStringList keys;
    for (const PI::Payment &p : list)
        keys << p.chiave.trimmed();
    EXPECT_EQ(keys, (QStringList{"1-2024/1", "2-2024/1", "3-2024/1", "4-2024/1"}))
        << "no RiBa due dates, no types without a causal, no other year";
    // The seeded second payment is an outgoing 30, listed as a positive registered amount.
    EXPECT_DOUBLE_EQ(list[1].importoReg, 30) << "the amount without its sign";
    EXPECT_EQ(list[1].dataReg, QDate(2024, 6, 10));
    EXPECT_EQ(list[0].bancaCsp, "15-1");
    EXPECT_EQ(list[0].causCont, "01");
}

TEST(PaymentImport, ASelectionBecomesOneRegistrationWithItsBankAndWithholdingLines)
{
    ImportFixture f;
    seedDueDates(f.ws->db);
    engine::Database &db = f.ws->db;
    auto &dm = *f.ws->dm;
    QList<PI::Payment> list = PI::LoadPayments(dm.books(), 2024);
    ASSERT_EQ(list.size(), 4);

    // A collection of 100 and a payment of 30 through the same bank.
    QList<PI::Payment> two = {list[0], list[1]};
    // Each payment gets its own counterpart line, and the money is summed into one bank line. Here
    // 100 is collected and 30 paid, so the bank takes 100 − 30 = 70 in Dare.
    const QList<accounting::Row> lines = PI::PaymentLines(two, f.conti);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(rowText(lines[0], "CONTOSOTTOCONTO"), "10-1-C1");
    EXPECT_DOUBLE_EQ(rowNumber(lines[0], "AVERE"), 100);
    EXPECT_EQ(rowText(lines[0], "DESCRIZIONE"), "Risc. fatt. C1 n. 1 del 02/05/2024");
    EXPECT_EQ(rowText(lines[1], "CONTOSOTTOCONTO"), "30-1-F1");
    EXPECT_DOUBLE_EQ(rowNumber(lines[1], "DARE"), 30);
    EXPECT_EQ(rowText(lines[2], "CONTOSOTTOCONTO"), "15-1");
    EXPECT_DOUBLE_EQ(rowNumber(lines[2], "DARE"), 70);
    EXPECT_EQ(rowText(lines[2], "DESCRIZIONE"), "Versamento");
    EXPECT_EQ(rowText(lines[2], "NFATT"), "sn");

    // A supplier payment of 800 with 200 withheld.
    const QList<accounting::Row> rit = PI::PaymentLines({list[2]}, f.conti);
    ASSERT_EQ(rit.size(), 3);
    EXPECT_DOUBLE_EQ(rowNumber(rit[0], "DARE"), 1000);
    EXPECT_DOUBLE_EQ(rowNumber(rit[1], "AVERE"), 800);
    EXPECT_EQ(rowText(rit[1], "DESCRIZIONE"), "Prelievo");
    EXPECT_EQ(rowText(rit[2], "CONTOSOTTOCONTO"), "20-4");
    EXPECT_DOUBLE_EQ(rowNumber(rit[2], "AVERE"), 200);
    EXPECT_EQ(rowText(rit[2], "DESCRIZIONE"), "Ritenuta da versare");

    // Without a bank: the cash account.
    const QList<accounting::Row> cash = PI::PaymentLines({list[3]}, f.conti);
    // The second line is the money line, and with no bank it falls to the configured cash account.
    EXPECT_EQ(rowText(cash[1], "CONTOSOTTOCONTO"), "15-2");
    // An overpayment given back (a payment below zero): the customer's line
    // in Dare and the bank's money out; the listed amount is without sign.
    {
        QList<PI::Payment> back = {list[0]};
        // Flipping the sign swaps the sides of both lines, but the amounts are still booked as
        // 100.
        back[0].importo = -back[0].importo;
        const QList<accounting::Row> l = PI::PaymentLines(back, f.conti);
        ASSERT_EQ(l.size(), 2);
        EXPECT_DOUBLE_EQ(rowNumber(l[0], "DARE"), 100);
        EXPECT_DOUBLE_EQ(rowNumber(l[0], "AVERE"), 0);
        EXPECT_DOUBLE_EQ(rowNumber(l[1], "AVERE"), 100);
        EXPECT_EQ(rowText(l[1], "DESCRIZIONE"), "Prelievo");
        // With a collection of 100 through the same bank, they cancel out.
        QList<PI::Payment> both = {list[0], back[0]};
        const QList<accounting::Row> b = PI::PaymentLines(both, f.conti);
        // The two customer lines stay. Their money sums to 100 − 100 = 0, so no bank line is
        // written.
        EXPECT_EQ(b.size(), 2) << "no bank line for a sum of 0";
    }
    // With no account for the money (the cash account cleared in the
    // configuration, a bank without one and no default) nothing is
    // registered: the registration would not balance.
    {
        accounting::PostingAccounts noCash = f.conti;
        // An account made only of blanks counts as no account, the same as an empty one.
        noCash.setAccount(QStringLiteral("Cassa"), QStringLiteral("  "));
        noCash.setAccount(QStringLiteral("Banca_Default"), QString());
        try {
            PI::PaymentLines({list[3]}, noCash);
            ADD_FAILURE() << "a payment without an account for its money was registered";
        } catch (const accounting::BooksError &e) {
            // The error names the configuration entry that is missing.
            EXPECT_TRUE(e.text().contains(QStringLiteral("«Cassa»"))) << e.text().toStdString();
        }
        QList<PI::Payment> blankBank = {list[0]};
        blankBank[0].bancaCsp = QStringLiteral("   ");
        EXPECT_THROW(PI::PaymentLines(blankBank, noCash), accounting::BooksError);
        noCash.setAccount(QStringLiteral("Banca_Default"), QStringLiteral("15-1"));
        EXPECT_EQ(rowText(PI::PaymentLines(blankBank, noCash).last(), "CONTOSOTTOCONTO"), "15-1")
            << "a bank account of blanks is no account: the default takes its place";
        QList<PI::Payment> none = {list[3]};
        // A refused registration is all-or-nothing: no row in Registrazioni and no payment marked
        // with a number.
        EXPECT_THROW(PI::RegisterPayments(dm.books(), dm.registrations(), none, noCash), accounting::BooksError);
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni"), 0);
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM PAGRISC WHERE COALESCE(NREG, 0) <> 0"), 0);
    }

    // Two registration dates are refused; the same date is accepted.
    QList<PI::Payment> mixed = {list[0], list[2]};
    // CheckPayments returns an empty string when the selection can be registered, otherwise the
    // message to show.
    EXPECT_EQ(PI::CheckPayments(mixed), "Esistono dei pagamenti con data registrazione diversa nella selezione.");
    mixed[1].dataReg = mixed[0].dataReg;
    EXPECT_EQ(PI::CheckPayments(mixed), "");

    // The return value is the new registration number, and it is also written back into the passed
    // list.
    const int n = PI::RegisterPayments(dm.books(), dm.registrations(), two, f.conti);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(two[0].nReg, 1);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1 AND Data = '2024-06-10' AND Causale = 0"), 3);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM PAGRISC WHERE NREG = 1"), 2);
    // The bank account "15-1" is stored with only "15" in the Conto column of the third line.
    EXPECT_EQ(db.scalar("SELECT Conto FROM Registrazioni WHERE NRiga = 3").toString(), "15");

    // Registered: refused again, and gone from the list.
    EXPECT_THROW(PI::RegisterPayments(dm.books(), dm.registrations(), two, f.conti), accounting::BooksError);
    QList<PI::Payment> stale = {list[0]};
    stale[0].nReg = 0; // a list read before the registration
    // The "already registered" check reads the database, not the nReg carried by the caller's
    // copy.
    EXPECT_THROW(PI::RegisterPayments(dm.books(), dm.registrations(), stale, f.conti), accounting::BooksError);
    EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT NReg) FROM Registrazioni"), 1) << "the refused one left nothing";
    // Of the four payments, the two just registered are no longer offered.
    EXPECT_EQ(PI::LoadPayments(dm.books(), 2024).size(), 2);

    // Never to register.
    QList<PI::Payment> never = {list[3]};
    PI::NeverRegisterPayments(dm.books(), never);
    // Marking a payment never to register stores −1 as its NREG.
    EXPECT_EQ(db.scalar("SELECT NREG FROM PAGRISC WHERE CHIAVE = '4-2024/1'").toInt(), -1);
    // A payment already carrying a registration number cannot be marked.
    EXPECT_THROW(PI::NeverRegisterPayments(dm.books(), two), accounting::BooksError);
    EXPECT_EQ(PI::LoadPayments(dm.books(), 2024).size(), 1);
}

TEST(PaymentImport, ARibaBatchMovesItsReceivablesToTheBillsPresented)
{
    ImportFixture f;
    seedDueDates(f.ws->db);
    engine::Database &db = f.ws->db;
    auto &dm = *f.ws->dm;
    QList<PI::Batch> batches = PI::LoadBatches(dm.books(), 2024);
    ASSERT_EQ(batches.size(), 2);
    EXPECT_EQ(batches[0].dataReg, QDate(2024, 6, 3));

    // One line is written per due date, then a bank line for the batch total.
    const QList<accounting::Row> lines = PI::BatchLines(dm.books(), batches[0], f.conti);
    ASSERT_EQ(lines.size(), 4) << "the customer without a row of its own is not dropped";
    // 100,125 is booked as the bank file asks it: 100,13.
    EXPECT_DOUBLE_EQ(rowNumber(lines[0], "AVERE"), 100.13);
    EXPECT_EQ(rowText(lines[0], "DESCRIZIONE"), "Pres. RIBA C1 fatt. n. 4");
    EXPECT_EQ(rowText(lines[2], "CONTOSOTTOCONTO"), "10-1-CX");
    EXPECT_EQ(rowText(lines[3], "CONTOSOTTOCONTO"), "15-3");
    // The bank line holds the sum of the receipts as booked. It uses 100.13, not the raw 100.125,
    // so the total is 350.13.
    EXPECT_DOUBLE_EQ(rowNumber(lines[3], "DARE"), 350.13);
    EXPECT_EQ(rowText(lines[3], "DESCRIZIONE"), "Pres. RIBA 20240601/1");

    // The registration date can be changed before registering, and the registration uses the
    // changed date.
    batches[0].dataReg = QDate(2024, 6, 5);
    EXPECT_EQ(PI::RegisterBatch(dm.books(), dm.registrations(), batches[0], f.conti), 1);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1 AND Data = '2024-06-05'"), 4);
    // The batch records the number of the registration that booked it.
    EXPECT_EQ(db.scalar("SELECT NREG FROM RIBAT WHERE CODICEUNIC = '20240601/1'").toInt(), 1);
    // Registered once only.
    PI::Batch again = batches[0];
    // The refusal again comes from the stored NREG, not the copy's.
    again.nReg = 0;
    EXPECT_THROW(PI::RegisterBatch(dm.books(), dm.registrations(), again, f.conti), accounting::BooksError);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni"), 4);

    // A batch without due dates writes nothing.
    EXPECT_EQ(PI::RegisterBatch(dm.books(), dm.registrations(), batches[1], f.conti), 0);
    EXPECT_TRUE(db.scalar("SELECT NREG FROM RIBAT WHERE CODICEUNIC = '20240601/2'").isNull());
    // A batch that was not registered can be excluded, after which no 2024 batch is left to offer.
    PI::NeverRegisterBatch(dm.books(), batches[1]);
    EXPECT_EQ(PI::LoadBatches(dm.books(), 2024).size(), 0);
    EXPECT_THROW(PI::NeverRegisterBatch(dm.books(), again), accounting::BooksError) << "a registered batch stays";
}

TEST(PaymentImport, TheBooksTakeEachReceiptAsTheBankFileAsksIt)
{
    // A euro batch with due dates in euro (halves included) and in lire, and
    // a lire batch with due dates in euro: the main program's bank file and
    // the batch's registration carry the same amount for every receipt.
    ImportFixture f;
    engine::Database &db = f.ws->db;
    // One batch has currency 'E' and the other 'I'. The due dates below mix 'E' and 'L' inside
    // each batch.
    db.exec("INSERT INTO RIBAT (CODICEUNIC, DATACREAZ, DATAPRES, CCINTERESS, VALUTAEI) VALUES "
            "('20240701/1', '2024-07-01', '2024-07-02', 'B1', 'E'), ('20010701/1', '2001-07-01', '2001-07-02', 'B1', 'I')");
    db.exec("INSERT INTO SCADENZE (CHIAVE, TIPOSCAD, DATA, RIFSOGG, CLIENTE, BANCACLI, TIPODOC, CODDOC, PAGCONRIBA, "
            "VALUTA, IMPORTO, IFRIT) VALUES "
            "('1-2024', 'A', '2024-07-10', 'C1', 'Rossi', 'B2', 'FT', '1', '20240701/1', 'E', 100.125, 0),"
            "('2-2024', 'A', '2024-07-11', 'C1', 'Rossi', 'B2', 'FT', '2', '20240701/1', 'L', 1000000, 0),"
            "('3-2024', 'A', '2024-07-12', 'C7', 'Bianchi srl', 'B2', 'FT', '3', '20240701/1', 'E', 4640.35, 0),"
            "('1-2001', 'A', '2001-07-10', 'C1', 'Rossi', 'B2', 'FT', '4', '20010701/1', 'E', 1269.36, 0),"
            "('2-2001', 'A', '2001-07-11', 'C7', 'Bianchi srl', 'B2', 'FT', '5', '20010701/1', 'L', 580881, 0)");
    duedates::TDMTabelleScad store(db, [] { return QStringLiteral("2024"); });
    const duedates::CbiCreditor creditor{"A1B2C", "05034", "11701", "000000012345", "ELETTRICA ROSSI SRL", "01234567890"};
    struct Expected {
        const char *code;
        int year;
        QList<qint64> receipts;
    };
    // Receipts are in the smallest unit of the batch currency, cents for the euro batch and whole
    // lire for the lire batch. So 100.125 euro is asked as 10013, and the lire due date of the
    // euro batch as 51646.
    for (const Expected &e : {Expected{"20240701/1", 2024, {10013, 51646, 464035}},
                              Expected{"20010701/1", 2001, {2457824, 580881}}}) {
        SCOPED_TRACE(e.code);
        const QString path = f.dir.file(QString("riba-%1.txt").arg(e.year));
        const duedates::CbiResult written =
            duedates::CbiRibaFlow::WriteRibaFlow(store, creditor, QString::fromLatin1(e.code), path, QDate(2024, 7, 2));
        ASSERT_EQ(written.code, 0) << written.message.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const cbireader::File read = cbireader::readCbiFile(file.readAll());
        QList<qint64> asked;
        for (const cbireader::Receipt &r : read.receipts)
            asked << r.amount;
        EXPECT_EQ(asked, e.receipts);

        QList<PI::Batch> batches = PI::LoadBatches(f.ws->dm->books(), e.year);
        ASSERT_EQ(batches.size(), 1);
        EXPECT_FALSE(PI::BatchRefusal(f.ws->dm->books(), batches[0]).refused());
        const QList<accounting::Row> lines = PI::BatchLines(f.ws->dm->books(), batches[0], f.conti);
        // One line per receipt, and the last line is the bank line.
        ASSERT_EQ(lines.size(), e.receipts.size() + 1);
        // Converting the booked amounts back to the file's units gives the same numbers, with 0
        // decimals for lire and 2 for euro.
        const int decimals = e.year == 2001 ? 0 : 2;
        QList<qint64> booked;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            booked << core::ToUnits(rowNumber(lines[i], "AVERE"), decimals, core::RoundRule::HalfAway);
        EXPECT_EQ(booked, e.receipts);
        // The bank line matches the total in the file's trailer record.
        EXPECT_EQ(core::ToUnits(rowNumber(lines.last(), "DARE"), decimals, core::RoundRule::HalfAway), read.trailerTotal);
        EXPECT_EQ(rowText(lines.last(), "VALUTA"), e.year == 2001 ? "LIT" : "EUR");
        ASSERT_GT(PI::RegisterBatch(f.ws->dm->books(), f.ws->dm->registrations(), batches[0], f.conti), 0);
        // The saved registration's Dare column sums to that same trailer total.
        EXPECT_EQ(core::ToUnits(db.scalar("SELECT SUM(Dare) FROM Registrazioni WHERE NReg = ?1 AND Data = ?2",
                                          {batches[0].nReg, batches[0].dataReg})
                                    .toDouble(),
                                decimals, core::RoundRule::HalfAway),
                  read.trailerTotal);
    }
}

// Registration numbers start again every year, while a batch or a payment
// keeps only the number of the registration that booked it. Deleting a
// registration frees what it booked and nothing that a registration of
// another year with the same number booked; a registration given another
// number takes its bookings with it.
TEST(PaymentImport, ADeletedRegistrationFreesWhatItBookedAndNothingElse)
{
    ImportFixture f;
    seedDueDates(f.ws->db);
    engine::Database &db = f.ws->db;
    auto &dm = *f.ws->dm;
    accounting::RegistrationService &service = dm.registrations();
    // Registration 1 of 2023 booked the 2023 batch and a payment of December 2023.
    accounting::Registration old = salesInvoice(QDate(2023, 6, 3), "90", 100, 22);
    // Saving with no previous key creates a new registration, the first one, numbered 1.
    service.save(old, std::nullopt);
    ASSERT_EQ(old.nReg, 1);
    // These bookings are set by hand to registration 1 of 2023, so the same number appears in two
    // years.
    db.exec("UPDATE RIBAT SET NREG = 1, ANNOREG = 2023 WHERE CODICEUNIC = '20230601/1'");
    db.exec("UPDATE PAGRISC SET NREG = 1, ANNOREG = 2023 WHERE CHIAVE = '1-2024/2'");

    // Registration 1 of 2024 books the 2024 batch, registration 2 a payment.
    QList<PI::Batch> batches = PI::LoadBatches(dm.books(), 2024);
    // Numbering restarts in 2024, so the batch takes number 1 again.
    ASSERT_EQ(PI::RegisterBatch(dm.books(), service, batches[0], f.conti), 1);
    QList<PI::Payment> payments = PI::LoadPayments(dm.books(), 2024);
    QList<PI::Payment> first = {payments[0]};
    ASSERT_EQ(PI::RegisterPayments(dm.books(), service, first, f.conti), 2);
    const auto number = [&db](const char *sql) { return db.scalar(QString::fromLatin1(sql)); };

    // Given another number in the editor, the payment's registration keeps
    // its booking; put back as it was, the booking goes back with it.
    const accounting::RegistrationKey two{2, QDate(2024, 6, 10)}, five{5, QDate(2024, 6, 10)};
    // This snapshot lets restore put the registration back exactly as it was before the
    // renumbering.
    const accounting::RegistrationService::Stored before = service.stored(two);
    accounting::Registration moved = service.load(2, QDate(2024, 6, 10));
    moved.nReg = 5;
    // Saving under the old key with a new number moves the payment's booking from 2 to 5.
    service.save(moved, two);
    EXPECT_EQ(number("SELECT NREG FROM PAGRISC WHERE CHIAVE = '1-2024/1'").toInt(), 5);
    service.restore(before, five);
    EXPECT_EQ(number("SELECT NREG FROM PAGRISC WHERE CHIAVE = '1-2024/1'").toInt(), 2);
    service.save(moved, two);
    EXPECT_EQ(number("SELECT NREG FROM PAGRISC WHERE CHIAVE = '1-2024/1'").toInt(), 5);
    // Removing the registration clears the booking to null, not to −1, so the payment is offered
    // again.
    service.remove(five);
    EXPECT_TRUE(number("SELECT NREG FROM PAGRISC WHERE CHIAVE = '1-2024/1'").isNull());

    // Only the lines of another causal gone: the registration stands, and its booking.
    db.exec("UPDATE Registrazioni SET Causale = 9 WHERE NReg = 1 AND Data = '2024-06-03' AND NRiga = 1");
    // The second argument limits removal to the lines of causal 0. Because a line survives, the
    // booking is kept.
    service.remove({1, QDate(2024, 6, 3)}, 0);
    EXPECT_EQ(number("SELECT NREG FROM RIBAT WHERE CODICEUNIC = '20240601/1'").toInt(), 1);
    service.remove({1, QDate(2024, 6, 3)});
    EXPECT_TRUE(number("SELECT NREG FROM RIBAT WHERE CODICEUNIC = '20240601/1'").isNull());
    // What registration 1 of 2023 booked stays booked.
    EXPECT_EQ(number("SELECT NREG FROM RIBAT WHERE CODICEUNIC = '20230601/1'").toInt(), 1);
    EXPECT_EQ(number("SELECT NREG FROM PAGRISC WHERE CHIAVE = '1-2024/2'").toInt(), 1);
    // The three lines of the 2023 registration are untouched.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE Data < '2024-01-01'"), 3);
    EXPECT_EQ(PI::LoadBatches(dm.books(), 2024).size(), 2) << "offered again";
}
