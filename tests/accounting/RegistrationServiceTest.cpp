/*
 * Exercises the registration service against a fresh fixture database in each test. Saving numbers
 * a registration within its own year and gives it a protocol, loading returns the stored lines and
 * VAT rows, changing the date moves a registration rather than copying it, and any failure leaves
 * a snapshot of the database unchanged. Each test reaches the service through
 * f.ws->dm->registrations() and checks the Registrazioni and Fatt tables with plain SQL. The
 * service's faultInjection hook receives a step name, so a test can make one step throw and then
 * clear the hook before it saves again. A child-process entry point lets the last test run two
 * workstations on one data folder at the same moment.
 */
#include "AccountingFixture.h"

#include "tests/support/ChildProcess.h"

#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <gtest/gtest.h>

using namespace acctfixture;
using accounting::BooksError;
using accounting::Registration;
using accounting::RegistrationKey;

namespace {

// Returns the first column of every row the query yields, as text and in query order; a query with
// no rows gives an empty list.
QStringList column(engine::Database &db, const QString &sql)
{
    QStringList out;
    engine::Statement st = db.prepare(sql);
    while (st.next())
        out << st.value(0).toString();
    return out;
}

} // namespace

TEST(RegistrationService, ANewRegistrationIsNumberedInItsYearAndLoadsBack)
{
    Fixture f;
    auto &svc = f.ws->dm->registrations();
    Registration a = salesInvoice(QDate(2024, 3, 5), "9", 1000, 220);
    svc.save(a, std::nullopt);
    // save writes the assigned number back into the Registration it was given, so the caller reads
    // it from a.nReg.
    EXPECT_EQ(a.nReg, 1);
    Registration b = salesInvoice(QDate(2024, 3, 6), "10", 100, 22);
    svc.save(b, std::nullopt);
    EXPECT_EQ(b.nReg, 2);
    Registration c = salesInvoice(QDate(2025, 1, 2), "1", 100, 22);
    svc.save(c, std::nullopt);
    EXPECT_EQ(c.nReg, 1) << "numbers follow the registration's own year";

    // Three registrations of three lines each make nine rows. Codice counts rows across every
    // year, so it runs from 1 to 9 even though NReg restarts in 2025.
    EXPECT_EQ(column(f.ws->db, "SELECT Codice FROM Registrazioni ORDER BY Codice"),
              QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    // All lines of registration 2 share one protocol value, and the test expects it to be 00002.
    EXPECT_EQ(column(f.ws->db, "SELECT DISTINCT NProt FROM Registrazioni WHERE NReg = 2 AND Data = '2024-03-06'"),
              QStringList({"00002"}));
    // The line's CONTOSOTTOCONTO "10-1-C1" is stored split into the Conto, Sottoconto and
    // Partitario columns.
    EXPECT_EQ(column(f.ws->db, "SELECT Conto || '|' || Sottoconto || '|' || Partitario FROM Registrazioni WHERE NRiga = 1 AND NReg = 1 AND Data = '2024-03-05'"),
              QStringList({"10|1|C1"}));

    const Registration loaded = svc.load(1, QDate(2024, 3, 5));
    ASSERT_EQ(loaded.lines.size(), 3);
    EXPECT_EQ(accounting::rowText(loaded.lines[0], "CONTOSOTTOCONTO"), "10-1-C1");
    // The customer line carries the invoice total: 1000 taxable plus 220 VAT gives 1220.
    EXPECT_DOUBLE_EQ(accounting::rowNumber(loaded.lines[0], "DARE"), 1220);
    EXPECT_TRUE(accounting::rowValue(loaded.lines[0], "AVERE").isNull()) << "0 is stored as null";
    EXPECT_EQ(accounting::rowText(loaded.lines[2], "DESCRIZIONE"), "IVA");
    ASSERT_EQ(loaded.vat.size(), 1);
    EXPECT_EQ(accounting::rowText(loaded.vat[0], "CODIVA"), "22");
    EXPECT_DOUBLE_EQ(accounting::rowNumber(loaded.vat[0], "IMPONIBILE"), 1000);
    EXPECT_EQ(accounting::rowText(loaded.vat[0], "ANNOREG"), "2024");
}

TEST(RegistrationService, ChangingTheDateMovesTheRegistrationAndNeverDuplicatesIt)
{
    Fixture f;
    auto &svc = f.ws->dm->registrations();
    Registration a = salesInvoice(QDate(2024, 3, 5), "1", 1000, 220);
    svc.save(a, std::nullopt);
    Registration other = salesInvoice(QDate(2024, 4, 1), "2", 10, 2.2);
    svc.save(other, std::nullopt);

    // Within the year: same number, new date.
    Registration moved = svc.load(1, QDate(2024, 3, 5));
    moved.data = QDate(2024, 3, 20);
    // The old key names the stored registration this save replaces; the earlier saves pass nullopt
    // and get a new number.
    svc.save(moved, RegistrationKey{1, QDate(2024, 3, 5)});
    EXPECT_EQ(moved.nReg, 1);
    // Exactly three rows carry number 1, and all of them have the new date, so the rows on the old
    // date were removed rather than kept beside the new ones.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1"), 3);
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1 AND Data = '2024-03-20'"), 3);
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Fatt WHERE NReg = 1 AND AnnoReg = '2024'"), 1);
    EXPECT_EQ(column(f.ws->db, "SELECT DISTINCT NProt FROM Registrazioni WHERE NReg = 1"), QStringList({"00001"}));

    // Into the next year: the next number of that year, the VAT rows follow.
    Registration nextYear = svc.load(1, QDate(2024, 3, 20));
    nextYear.data = QDate(2025, 1, 10);
    svc.save(nextYear, RegistrationKey{1, QDate(2024, 3, 20)});
    EXPECT_EQ(nextYear.nReg, 1);
    // Only the three rows of the 2024-04-01 registration are left in 2024.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE Data LIKE '2024%'"), 3) << "only the other one stays";
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE Data = '2025-01-10'"), 3);
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Fatt WHERE AnnoReg = '2024'"), 1);
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Fatt WHERE NReg = 1 AND AnnoReg = '2025'"), 1);
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni"), 6);
}

TEST(RegistrationService, ANumberTypedByHandMustBeFree)
{
    Fixture f;
    auto &svc = f.ws->dm->registrations();
    Registration a = salesInvoice(QDate(2024, 3, 5), "1", 10, 2.2);
    svc.save(a, std::nullopt);
    Registration b = salesInvoice(QDate(2024, 3, 6), "2", 10, 2.2);
    svc.save(b, std::nullopt);
    const QString before = snapshot(f.ws->db);
    Registration edited = svc.load(2, QDate(2024, 3, 6));
    // Number 1 is already held by the registration of 2024-03-05, so saving under it has to be
    // refused.
    edited.nReg = 1;
    try {
        svc.save(edited, RegistrationKey{2, QDate(2024, 3, 6)});
        FAIL() << "saved over another registration";
    } catch (const BooksError &e) {
        EXPECT_EQ(e.text(), "Il numero di registrazione 1 è già usato nell'anno 2024.");
    }
    // The refusal writes nothing: the snapshot matches the one taken before the attempt.
    EXPECT_EQ(snapshot(f.ws->db), before);
}

TEST(RegistrationService, AFailureAtAnyStepOfASaveLeavesTheBooksAsTheyWere)
{
    // The loop makes twelve runs, one for each step name paired with a new or an existing
    // registration, and each run uses its own fixture.
    for (const char *failAt : {"delete", "number", "protocol", "line", "vat", "commit"}) {
        for (bool existing : {false, true}) {
            Fixture f;
            auto &svc = f.ws->dm->registrations();
            Registration first = salesInvoice(QDate(2024, 3, 5), "1", 1000, 220);
            svc.save(first, std::nullopt);
            const QString before = snapshot(f.ws->db);
            // The hook throws a plain std::runtime_error at the chosen step, yet the test expects
            // save to report a BooksError.
            svc.faultInjection = [&](const QString &step) {
                if (step == QLatin1String(failAt))
                    throw std::runtime_error("guasto simulato");
            };
            // The existing registration is also moved into 2025, so its save has to delete the
            // 2024 rows and draw a number in the new year.
            Registration reg = existing ? svc.load(1, QDate(2024, 3, 5)) : salesInvoice(QDate(2024, 3, 8), "2", 50, 11);
            if (existing)
                reg.data = QDate(2025, 2, 1);
            EXPECT_THROW(svc.save(reg, existing ? std::optional(RegistrationKey{1, QDate(2024, 3, 5)}) : std::nullopt),
                         BooksError)
                << failAt;
            EXPECT_EQ(snapshot(f.ws->db), before) << failAt << (existing ? " existing" : " new");
            // A failed save must not leave the database inside a transaction.
            EXPECT_FALSE(f.ws->db.inTransaction()) << failAt;
            svc.faultInjection = nullptr;
            // With the hook cleared, the same save must succeed, which shows that the failed
            // attempt left nothing in the way of a retry.
            EXPECT_NO_THROW(svc.save(reg, existing ? std::optional(RegistrationKey{1, QDate(2024, 3, 5)}) : std::nullopt)) << failAt;
        }
    }
}

TEST(RegistrationService, ValidationGivesTheEditorsMessagesInOrder)
{
    Fixture f;
    auto &svc = f.ws->dm->registrations();
    Registration reg;
    // An empty registration gets both messages, the missing lines first and the missing date
    // second.
    EXPECT_EQ(svc.validate(reg), QStringList({"La registrazione non ha righe.", "E' necessario inserire la data di registrazione!"}));
    reg.data = QDate(2024, 1, 1);
    reg.lines << line(0, "", 10, 0);
    // Line number 0 and a blank account each give a message, in that order.
    EXPECT_EQ(svc.validate(reg), QStringList({"E' necessario inserire il numero di riga!", "E' necessario inserire conto/sottoconto!"}));
    reg.lines = {line(1, "10-1-C1", 10.004, 0), line(2, "40-1", 0, 10)};
    // 10.004 rounds to 10.00, which balances the 10 on the credit side.
    EXPECT_TRUE(svc.validate(reg, true).isEmpty()) << "each line counts rounded to cents";
    reg.lines[1] = line(2, "40-1", 0, 9.99);
    // 10.00 against 9.99 does not balance. With false as the second argument the balance check is
    // skipped, so the same lines pass.
    EXPECT_EQ(svc.validate(reg, true), QStringList({"Attenzione. Scritture non a pareggio."}));
    EXPECT_TRUE(svc.validate(reg, false).isEmpty());
    // save runs the same validation and throws on an empty registration.
    EXPECT_THROW(svc.save(reg = Registration{}, std::nullopt), BooksError);
}

TEST(RegistrationService, LinesAreNormalisedAsTheyAreStored)
{
    Fixture f;
    auto &svc = f.ws->dm->registrations();
    Registration reg;
    reg.data = QDate(2001, 6, 1);
    // A lire line with an amount of 1000.5, an IVAREG of 0 and a DFATT of 1899-12-30, which the
    // test expects to be stored as 1001, null and null.
    accounting::Row lire = line(1, "10-1-C1", 1000.5, 0);
    lire.insert("VALUTA", "LIT");
    lire.insert("IVAREG", 0);
    lire.insert("DFATT", QDate(1899, 12, 30));
    reg.lines << lire;
    // The account is padded with spaces and the currency is null, to check trimming and the
    // currency default.
    accounting::Row sales = line(2, " 40-1 ", 0, 2.5);
    sales.insert("VALUTA", QVariant());
    reg.lines << sales;
    // A line on an account the chart lacks is never stored: the whole
    // registration is refused, naming the account.
    Registration unknown = reg;
    // Replacing only the second line's account is enough to refuse the whole registration.
    unknown.lines[1].insert("CONTOSOTTOCONTO", "99-9");
    try {
        svc.save(unknown, std::nullopt);
        ADD_FAILURE() << "a line on an account the chart lacks was stored";
    } catch (const accounting::UnknownAccountError &e) {
        EXPECT_EQ(e.account(), "99-9");
        EXPECT_EQ(e.text(), "Il conto \"99-9\" non è nel piano dei conti.");
    }
    // The refusal stores none of the lines, including the valid first one.
    EXPECT_EQ(f.ws->db.scalar("SELECT COUNT(*) FROM Registrazioni").toInt(), 0);
    // Nor one on a conto, or on a sottoconto whose ledger accounts hold its postings.
    for (const auto &[account, text] :
         {std::pair{"40", "«Riga 2»: «40» è un conto e non accetta registrazioni: indicare un suo sottoconto."},
          std::pair{" 10-1", "«Riga 2»: il sottoconto «10-1» ha dei partitari e non accetta registrazioni: indicare un suo partitario."}}) {
        Registration refused = reg;
        // " 10-1" is refused once trimmed, because 10-1 has partitari; "40" is refused as a conto.
        refused.lines[1].insert("CONTOSOTTOCONTO", account);
        try {
            svc.save(refused, std::nullopt);
            ADD_FAILURE() << "a line on " << account << " was stored";
        } catch (const accounting::NotPostingAccountError &e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(text));
        }
        EXPECT_EQ(f.ws->db.scalar("SELECT COUNT(*) FROM Registrazioni").toInt(), 0);
    }
    svc.save(reg, std::nullopt);
    engine::Statement st = f.ws->db.prepare("SELECT Dare, IVAReg, DFatt, Conto, Avere, Valuta FROM Registrazioni ORDER BY NRiga");
    ASSERT_TRUE(st.next());
    // In lire, 1000.5 is rounded to a whole 1001.
    EXPECT_DOUBLE_EQ(st.value(0).toDouble(), 1001) << "lire are whole";
    EXPECT_TRUE(st.isNull(1));
    EXPECT_TRUE(st.isNull(2));
    EXPECT_EQ(st.value(3).toString(), "10");
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.value(3).toString(), "40") << "the account as the chart writes it, with its parts";
    // The credit of 2.5 lire is rounded up to 3.
    EXPECT_DOUBLE_EQ(st.value(4).toDouble(), 3) << "in lire, to the whole lira";
    // The line was saved with a null currency; on a 2001 date it is stored as LIT.
    EXPECT_EQ(st.value(5).toString(), "LIT") << "a blank currency follows the date";
}

TEST(RegistrationService, ASimplifiedAccountingDocumentGetsOneVatRowForItsTotal)
{
    Fixture f;
    auto &svc = f.ws->dm->registrations();
    Registration reg;
    reg.data = QDate(2024, 5, 2);
    accounting::Row doc = line(1, "50-1", 150, 0);
    // The test expects this combination of CAUSALE, LIBROIVA and FATTURA to produce exactly one
    // Fatt row, coded FCI, whose taxable amount is the document's total of 150.
    doc.insert("CAUSALE", 9);
    doc.insert("LIBROIVA", 30);
    doc.insert("FATTURA", true);
    reg.lines << doc << line(2, "20-1", 0, 150);
    svc.save(reg, std::nullopt);
    engine::Statement st = f.ws->db.prepare("SELECT CodIva, Valuta, Imponibile, IVA, AnnoReg FROM Fatt");
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.value(0).toString(), "FCI");
    EXPECT_DOUBLE_EQ(st.value(2).toDouble(), 150);
    EXPECT_EQ(st.value(4).toString(), "2024");
    EXPECT_FALSE(st.next());
    EXPECT_DOUBLE_EQ(f.ws->db.scalar("SELECT TFatt FROM Registrazioni WHERE NRiga = 1").toDouble(), 150);
}

// A second workstation that saves registrations in one year.
// Arguments: data folder, temporary folder, registrations, start file.
TARVELLO_CHILD(saveRegistrations)
{
    // Runs against the shared data folder, with a temporary folder of its own.
    Workstation ws(args.at(0), args.at(1));
    QTextStream out(stdout);
    // Tells the parent that this workstation is open and waiting.
    out << "ready" << Qt::endl;
    // The child polls for the start file, so that both children begin saving together only once
    // the parent creates it.
    while (!QFile::exists(args.at(3)))
        QThread::msleep(2);
    for (int i = 0; i < args.at(2).toInt(); ++i) {
        // A day of 1 + i % 28 keeps every date within June 2024, so all numbers come from one
        // year.
        Registration reg = salesInvoice(QDate(2024, 6, 1 + i % 28), QString::number(i), 100, 22);
        try {
            ws.dm->registrations().save(reg, std::nullopt);
        } catch (const BooksError &e) {
            QTextStream(stderr) << e.text() << Qt::endl;
            // On a refused save the child prints the message to stderr and exits with code 3,
            // which the parent reports as a non-zero exit.
            return 3;
        }
        // Prints each number that is obtained, one per line.
        out << reg.nReg << Qt::endl;
    }
    return 0;
}

TEST(RegistrationService, TwoWorkstationsRegisteringAtOnceGetDistinctNumbers)
{
    Fixture f;
    const int each = 15;
    const QString go = f.dir.file("go");
    QProcess a, b;
    // Both children share one data folder but have separate temporary folders, TmpA and TmpB.
    for (auto [p, tmp] : {std::pair{&a, "TmpA"}, {&b, "TmpB"}})
        p->start(testsupport::selfPath(), {"--child", "saveRegistrations", f.dataFolder(), f.dir.file(tmp),
                                           QString::number(each), go});
    for (QProcess *p : {&a, &b}) {
        // Waits up to 30 s for each child's "ready" line before starting either one.
        ASSERT_TRUE(p->waitForReadyRead(30000)) << p->readAllStandardError().toStdString();
        ASSERT_EQ(p->readLine().trimmed(), "ready");
    }
    // Creating the start file releases both children at once.
    QFile(go).open(QIODevice::WriteOnly);
    for (QProcess *p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    engine::Database &db = f.ws->db;
    // Thirty saves, fifteen from each child, must produce the numbers 1 to 30 with no gap and no
    // duplicate.
    EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT NReg) FROM Registrazioni"), 2 * each);
    EXPECT_EQ(count(db, "SELECT MAX(NReg) FROM Registrazioni"), 2 * each);
    EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT NProt) FROM Registrazioni"), 2 * each);
    // Every number has exactly three lines, so no registration is split or mixed with another.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM (SELECT NReg FROM Registrazioni GROUP BY NReg HAVING COUNT(*) = 3)"), 2 * each);
    // 30 registrations of three lines each give 90 distinct Codice values.
    EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT Codice) FROM Registrazioni"), 6 * each);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Fatt"), 2 * each);
}
