// The rules on what is made from a document, on the sample company with a
// batch whose bank file was written, a merged due date paid, and the site's
// work reports: nothing is named there, and each break is named by its rule.

#include "documents/SampleData.h"
#include "duedates/TDMTabelleScad.h"
#include "engine/Database.h"
#include "platform/Clock.h"
#include "schema/Schema.h"
#include "tests/support/DataRules.h"
#include "tests/support/TempDir.h"

#include <QDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Fixture for the rules that must remember what they saw: each test starts from a sample folder
// built by make, and check lets one checker look at the same folder again after more statements,
// so what a checker keeps between calls can be tested.
class DataRulesFollowOnceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is fixed before make so every routine it calls reads 17/12/2026 as today, the
        // day the batch file is recorded on; TearDown clears it again.
        platform::setClock(&today);
        make(QStringLiteral("Doc"));
    }
    // The folder of that name, made anew.
    void make(const QString &name)
    {
        // Each name gives its own folder under the temporary directory, so make can be called
        // again within a test to start a break from an untouched copy of the same state.
        folder = dir.file(name);
        // An ASSERT here ends only make; the failure still marks the running test as failed.
        ASSERT_TRUE(documents::MakeSampleDataFolder(folder, QStringLiteral("2026"), true));
        engine::Database db(schema::catalogue());
        db.openDataFolder(folder, dir.file(QStringLiteral("Tmp")));
        duedates::TDMTabelleScad store(db, [] { return QStringLiteral("2026"); });
        // Each call inserts one due date of 131.54 for the given customer and invoice number, on
        // bank B01, unpaid ("N") and waiting for a RiBa batch, and returns the key InsertDueDate
        // gives it.
        const auto due = [&](const char *customer, const char *name, const char *number, const QDate &date) {
            duedates::Row r;
            r.insert("TIPOSCAD", "A");
            r.insert("DATA", date);
            r.insert("RIFSOGG", QString::fromLatin1(customer));
            r.insert("CLIENTE", QString::fromLatin1(name));
            r.insert("BANCACLI", "B01");
            r.insert("TIPODOC", "FA");
            r.insert("CODDOC", QString::fromLatin1(number));
            r.insert("VALUTA", "E");
            r.insert("IMPORTO", 131.54);
            r.insert("STATOPAG", "N");
            r.insert("PAGCONRIBA", duedates::RibaWaiting);
            return store.InsertDueDate(r);
        };
        // Batch /1 with two receipts, its file written asking 263,08; batch /2 written, empty of them.
        const QString one = due("C0001", "ROSSI IMPIANTI SRL", "1", QDate(2026, 12, 31));
        // Due date 3 is kept in a member because the breaks take it out of batch /1, or put it in
        // batch /2, by its key.
        three = due("C0001", "ROSSI IMPIANTI SRL", "3", QDate(2027, 1, 31));
        duedates::Row batch;
        batch.insert("CCINTERESS", "B01");
        batch.insert("VALUTAEI", "E");
        // Both batches are made from the same row; the second is filled only by the "two written
        // files" break.
        first = store.InsertBatch(batch);
        second = store.InsertBatch(batch);
        store.IncludeInBatch(one, first, "B01");
        store.IncludeInBatch(three, first, "B01");
        // The amount recorded is both receipts together, 131.54 + 131.54 = 263.08; taking due date
        // 3 out leaves 131.54, the pair of figures the first break expects.
        store.RecordBatchFile(first, QDate(2026, 12, 17), 263.08);
        // Two due dates of C0002 merged and paid.
        const QStringList keys = {due("C0002", "BIANCHI COSTRUZIONI SPA", "4", QDate(2026, 11, 30)),
                                  due("C0002", "BIANCHI COSTRUZIONI SPA", "6", QDate(2026, 12, 31))};
        // The two C0002 due dates are taken off the RiBa wait straight in the table before they
        // are merged, while the C0001 ones stay in their batch.
        db.exec("UPDATE SCADENZE SET PAGCONRIBA = 'N' WHERE RIFSOGG = 'C0002'");
        // The merged key is kept so the breaks can change its type or customer; its due dates
        // share type "FA" and customer C0002, which the expected lines quote.
        merged = store.MergeDueDates(store.MergePresets(keys), keys);
        store.SetPaid({merged});
        // Closed before any check, so the checker reads the folder as left on disk.
        db.close();
    }
    void TearDown() override { platform::setClock(nullptr); }

    // Runs the statements in a session of their own, closes it, then hands the folder to the
    // caller's checker; taking the checker by reference lets one instance check several times and
    // keep what it saw. With no statements it only checks.
    QStringList check(testsupport::DataRules &rules, const QStringList &statements = {})
    {
        engine::Database db(schema::catalogue());
        db.openDataFolder(folder, dir.file(QStringLiteral("Tmp")));
        for (const QString &sql : statements)
            db.exec(sql);
        db.close();
        return rules.check(folder);
    }

    // 17/12/2026 is also the date the breaks give invoice 900 and the second batch's file.
    platform::FixedClock today{QDate(2026, 12, 17)};
    testsupport::TempDir dir;
    QString folder;
    // Keys of the last make; the breaks read them through lambdas, so each break sees the keys of
    // its own folder.
    QString first, second, three, merged;
};

// The lines of the rules of this file.
QStringList ours(const QStringList &found)
{
    // Keeps only the lines carrying one of four phrases of this file's rules, so lines of other
    // rules on the sample folder do not fail these tests.
    QStringList out;
    for (const QString &l : found)
        if (l.contains("asked the bank") || l.contains("written files") || l.contains("merged due date")
            || l.contains("moves again the material"))
            out << l;
    return out;
}

TEST_F(DataRulesFollowOnceTest, TheFolderBreaksNoneOfTheseRules)
{
    testsupport::DataRules rules;
    // The joined lines are compared with an empty string, so a failure prints every line found.
    EXPECT_EQ(ours(check(rules)).join('\n').toStdString(), "");
}

TEST_F(DataRulesFollowOnceTest, EachBreakIsNamedByItsRule)
{
    struct Break {
        const char *name;
        // A function rather than a list, so the statements are built after make with the keys of
        // that break's folder.
        std::function<QStringList()> sql;
        QString expected;
        // When set, the checker first sees the unbroken folder and must find nothing of these
        // rules there, then sees the break.
        bool remembered = false;
    };
    const Break breaks[] = {
        {"a written batch loses a due date",
         [&] { return QStringList{"UPDATE SCADENZE SET PAGCONRIBA = 'RI. BA.' WHERE CHIAVE = '" + three + "'"}; },
         "batch " + first + ": its file, written on 17/12/2026, asked the bank 263.08, but the batch holds 131.54"},
        {"a due date asked by two written files",
         [&] {
             // Due date 3 is marked as in batch /2 and batch /2 is given a written file of its
             // amount, while the file of batch /1 already asked for it; the checker must have seen
             // batch /1 written first, hence remembered.
             return QStringList{"UPDATE SCADENZE SET PAGCONRIBA = '" + second + "' WHERE CHIAVE = '" + three + "'",
                                "UPDATE RIBAT SET DATAFLUSSO = '2026-12-17', IMPFLUSSO = 131.54 WHERE CODICEUNIC = '" + second + "'"};
         },
         "due date " + three + " is asked of the bank by the written files of batches " + first + ", " + second, true},
        {"a merged due date without the type its due dates share",
         [&] { return QStringList{"UPDATE SCADENZE SET TIPODOC = NULL WHERE CHIAVE = '" + merged + "'"}; },
         "merged due date " + merged + " has document type \"\" where its due dates share \"FA\""},
        {"a merged due date given an estimate's type, whose payments are never booked",
         [&] { return QStringList{"UPDATE SCADENZE SET TIPODOC = 'PR' WHERE CHIAVE = '" + merged + "'"}; },
         "merged due date " + merged + " has document type \"PR\" where its due dates share \"FA\""},
        {"a merged due date on another customer",
         [&] { return QStringList{"UPDATE SCADENZE SET RIFSOGG = 'C0001' WHERE CHIAVE = '" + merged + "'"}; },
         "merged due date " + merged + " is on customer \"C0001\" where its due dates are on \"C0002\""},
        {"an invoice moving a work report's material again",
         [&] {
             // Invoice 900 for C0002 gets a comment line quoting work report 1 as "RIF. BUONO DI
             // LAVORO N° n DEL dd/mm/yyyy", built from the sample's own VL document, then a
             // warehouse line of 100 CAVO3G15; the expected text stops before the date, which
             // comes from the data.
             return QStringList{
                 "INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, CODCLI, COD_CAUS, VALUTA) VALUES "
                 "(900, '2026', 'FA', '            900', '2026-12-17', 'C0002', 'VE', 'EUR')",
                 "INSERT INTO docd00 (NUMERO, RIGA, LISTINO, DESCRIZION, QTA) SELECT 900, 100, 'Commento', "
                 "'RIF. BUONO DI LAVORO N° ' || TRIM(NUMDOC) || ' DEL ' || strftime('%d/%m/%Y', DATA), 0 "
                 "FROM doct00 WHERE TIPODOC = 'VL' AND TRIM(NUMDOC) = '1'",
                 "INSERT INTO docd00 (NUMERO, RIGA, LISTINO, CODART, DESCRIZION, QTA) VALUES "
                 "(900, 200, 'Magazzino', 'CAVO3G15', 'CAVO', 100)"};
         },
         "document FA n. 900 del 17/12/2026 (causal VE) moves again the material its work reports moved "
         "(RIF. BUONO DI LAVORO N° 1 DEL"},
        {"an untouched instalment not following its invoice while another is paid",
         [&] {
             // Invoice 901 has two instalments of 100: due date 1 is paid in full ("T" with a
             // payment of 100), due date 2 is untouched but holds 90, so only the second is named.
             return QStringList{
                 "INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, CODCLI, VALUTA, CALCOLATO, TOTALE, SCAD1, IMP1, "
                 "SCAD2, IMP2) VALUES (901, '2026', 'FA', '            901', '2026-12-01', 'C0001', 'EUR', 1, 200, "
                 "'2026-12-31', 100, '2027-01-31', 100)",
                 "INSERT INTO SCADENZE (CHIAVE, TIPOSCAD, DATA, RIFSOGG, TIPODOC, CODDOC, RATA, IMPORTO, STATOPAG, NUMERO) "
                 "VALUES ('901-2026', 'A', '2026-12-31', 'C0001', 'FA', '901', '1', 100, 'T', 901), "
                 "('902-2026', 'A', '2027-01-31', 'C0001', 'FA', '901', '2', 90, 'N', 901)",
                 "INSERT INTO PAGRISC (CHIAVE, RIFSCADENZ, NRIGA, DATAPAGRIS, IMPORTO) VALUES "
                 "('901-2026/1', '901-2026', 1, '2026-12-31', 100)"};
         },
         "due date 902-2026 of FA 901/2026 (NUMERO 901) holds 90.00 where its instalment 2 is 100.00"},
    };
    int n = 0;
    for (const Break &b : breaks) {
        SCOPED_TRACE(b.name);
        // A new folder per break, Break1, Break2 and so on, and a new checker, so no break sees
        // another's statements or memory.
        make(QStringLiteral("Break%1").arg(++n));
        testsupport::DataRules rules;
        if (b.remembered) {
            ASSERT_EQ(ours(check(rules)).join('\n').toStdString(), "");
        }
        // b.sql() is called only now, after make, so its statements carry this folder's keys.
        const QStringList found = check(rules, b.sql());
        EXPECT_TRUE(found.join('\n').contains(b.expected))
            << "expected a line with: " << b.expected.toStdString() << "\nfound:\n" << found.join('\n').toStdString();
    }
}

// A due date kept as it was while in a batch, then freed: it is not named
// while it holds the amount it was kept with; changed since, or never seen
// kept, it is held to its instalment.
TEST_F(DataRulesFollowOnceTest, AFreedDueDateHoldsWhatItWasKeptWithUntilItChanges)
{
    const QString expected = "due dates 901-2026 of FA 901/2026 (NUMERO 901) add up to %1 where its instalments are 100.00";
    // Invoice 901 with one instalment of 100, whose due date holds 90 and sits in batch /1, its
    // PAGCONRIBA holding the batch's key.
    const QStringList setUp = {
        "INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, CODCLI, VALUTA, CALCOLATO, TOTALE, SCAD1, IMP1) VALUES "
        "(901, '2026', 'FA', '            901', '2026-12-01', 'C0001', 'EUR', 1, 100, '2027-01-31', 100)",
        "INSERT INTO SCADENZE (CHIAVE, TIPOSCAD, DATA, RIFSOGG, TIPODOC, CODDOC, RATA, IMPORTO, STATOPAG, PAGCONRIBA, NUMERO) "
        "VALUES ('901-2026', 'A', '2027-01-31', 'C0001', 'FA', '901', '1', 90, 'N', '" + first + "', 901)"};
    // Frees the due date by putting it back to waiting for RiBa.
    const QString freed = "UPDATE SCADENZE SET PAGCONRIBA = '" + duedates::RibaWaiting + "' WHERE CHIAVE = '901-2026'";
    const auto named = [&](const QStringList &found, const char *amount) {
        return found.join('\n').contains(expected.arg(QString::fromLatin1(amount)));
    };
    testsupport::DataRules rules;
    // The three checks run on the same folder with one checker, each adding its statements to
    // those before: in the batch, 90 is not named; freed, it still holds the 90 it was kept with
    // and is not named; changed to 80, it is named with 80.00.
    EXPECT_FALSE(named(check(rules, setUp), "90.00"));
    EXPECT_FALSE(named(check(rules, {freed}), "90.00"));
    EXPECT_TRUE(named(check(rules, {"UPDATE SCADENZE SET IMPORTO = 80 WHERE CHIAVE = '901-2026'"}), "80.00"));
    // A checker that never saw it kept names the freed due date at once.
    make(QStringLiteral("Fresh"));
    testsupport::DataRules fresh;
    QStringList all = setUp;
    // Set-up and freeing run in a single call, so this checker never sees the due date while it is
    // in a batch.
    all << freed;
    EXPECT_TRUE(named(check(fresh, all), "90.00"));
}

} // namespace
