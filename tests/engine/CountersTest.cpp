/*
 * Tests the per-table, per-field number counters kept in the Tarvello table. It covers the first
 * number handed out, finding rows regardless of case, re-creating a dropped table, the retry
 * question when another connection holds the write lock, and rollback with the caller's
 * transaction. The last test relaunches this test binary with --child takeCounters, so the child
 * body below must print one number per line and exit with 0. The two children then check
 * uniqueness across processes.
 */
#include "EngineFixture.h"

#include "engine/Counters.h"
#include "engine/TableStore.h"
#include "platform/ScriptedUserInteraction.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>
#include <QTextStream>

using namespace enginetest;

// Takes `count` numbers of doct00.DBF/NUMERO from the data folder and prints them.
TARVELLO_CHILD(takeCounters)
{
    Database db(smallCatalogue());
    db.openDataFolder(args.at(0), {});
    // A short busy timeout with retry always answered yes lets this child wait out the other
    // process rather than throw.
    db.setBusyTimeout(20);
    platform::ScriptedUserInteraction ui;
    ui.defaultRetry = true; // wait as a patient user would
    Counters counters(db, &ui);
    QTextStream out(stdout);
    const int n = args.at(1).toInt();
    for (int i = 0; i < n; ++i)
        out << counters.next("doct00.DBF", "NUMERO") << '\n';
    return 0;
}

namespace {

TEST(Counters, FirstNumberIsStartAndTheRowHoldsTheNext)
{
    DataFolder f;
    platform::ScriptedUserInteraction ui;
    Counters counters(f.db, &ui);
    // The call returns the stored number and leaves NUM one higher, so the row always holds the
    // number the next call will give: here 1 is returned and NUM becomes 2.
    EXPECT_EQ(counters.next("doct00.DBF", "NUMERO"), 1);
    EXPECT_EQ(f.db.scalar("SELECT NUM FROM Tarvello WHERE \"TABLE\"='doct00.DBF' AND FIELD='NUMERO'")
                  .toInt(),
              2);
    EXPECT_EQ(counters.next("doct00.DBF", "NUMERO"), 2);
    // This counter has no row yet, so the last argument is where it starts, and the first number
    // is 100.
    EXPECT_EQ(counters.next("docd00.DBF", "AUTOINC", 1, 100), 100);
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST(Counters, RowsAreFoundWithoutRegardToCase)
{
    DataFolder f;
    // The row is stored with the table and field names in another case; next must use it rather
    // than insert a second row, which the count of 1 checks.
    f.db.exec("INSERT INTO Tarvello (\"TABLE\", FIELD, NUM) VALUES ('DOCT00.DBF', 'numero', 41)");
    Counters counters(f.db, nullptr);
    EXPECT_EQ(counters.next("doct00.DBF", "NUMERO"), 41);
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM Tarvello").toInt(), 1);
}

TEST(Counters, MissingCountersTableIsCreated)
{
    DataFolder f;
    f.db.tables().drop("Tarvello.dbf");
    Counters counters(f.db, nullptr);
    EXPECT_EQ(counters.next("doct00.DBF", "NUMERO"), 1);
}

TEST(Counters, BusyTableAsksAndCanBeAbandoned)
{
    DataFolder f;
    // A second connection to the same folder acts as the other workstation that finds the lock
    // taken.
    Database other(smallCatalogue());
    other.openDataFolder(f.data, {});
    other.setBusyTimeout(10);
    platform::ScriptedUserInteraction ui;
    // Two yes answers and then a no: the question is shown three times and the third answer
    // abandons, so next throws.
    ui.retryAnswers = {true, true, false};
    Counters counters(other, &ui);
    {
        Transaction hold(f.db); // another workstation holds the write lock
        EXPECT_THROW(counters.next("doct00.DBF", "NUMERO"), EngineError);
    }
    EXPECT_EQ(ui.texts(platform::ScriptedUserInteraction::Shown::Retry),
              QStringList(3, "Tabella autoincrementali LOCCATA. Attendere."));
    // Nothing was taken: the next number is still the first.
    EXPECT_EQ(counters.next("doct00.DBF", "NUMERO"), 1);
}

TEST(Counters, CountersInsideTheCallersTransactionRollBackWithIt)
{
    DataFolder f;
    Counters counters(f.db, nullptr);
    {
        Transaction tx(f.db);
        EXPECT_EQ(counters.next("doct00.DBF", "NUMERO"), 1);
    }
    // The transaction ends without a commit, so the increment is undone and 1 is handed out again.
    EXPECT_EQ(counters.next("doct00.DBF", "NUMERO"), 1);
}

TEST(Counters, TwoProcessesNeverGetTheSameNumber)
{
    DataFolder f;
    // Closing the parent's connection leaves the two children as the only ones contending for the
    // counter.
    f.db.close();
    constexpr int PerProcess = 150;
    QProcess a, b;
    for (QProcess *p : {&a, &b})
        p->start(testsupport::selfPath(),
                 {"--child", "takeCounters", f.data, QString::number(PerProcess)});
    QSet<qint64> seen;
    for (QProcess *p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        const auto lines = QString::fromLatin1(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), PerProcess);
        for (const QString &l : lines) {
            EXPECT_FALSE(seen.contains(l.toLongLong())) << "duplicate " << l.toStdString();
            seen.insert(l.toLongLong());
        }
    }
    // Two processes each take 150 numbers, so 1 to 300 must all appear. With 300 lines and no
    // duplicates, each number was taken exactly once.
    for (qint64 n = 1; n <= 2 * PerProcess; ++n)
        EXPECT_TRUE(seen.contains(n)) << n;
}

} // namespace
