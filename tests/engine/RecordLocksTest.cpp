/*
 * Checks per-record locks kept in a shared folder: two RecordLocks on one temporary folder act as
 * two owners, and a child run from this same test binary acts as another process. The child takes
 * one lock, prints "locked" and sleeps until killed, so the parent waits for that line before
 * probing. Table names match in any letter case, a held record is refused without waiting, and a
 * killed holder's lock is free once that process has finished.
 */
#include "engine/EngineError.h"
#include "engine/RecordLocks.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTextStream>
#include <QThread>

using engine::RecordLocks;

// Takes a lock, says so, and waits to be killed.
TARVELLO_CHILD(holdLock)
{
    RecordLocks locks(args.at(0));
    // A refused lock exits with 2 before printing anything, so the parent's readLine check fails.
    if (!locks.tryLock(args.at(1), args.at(2)))
        return 2;
    QTextStream(stdout) << "locked" << Qt::endl;
    for (;;)
        QThread::sleep(1);
}

namespace {

TEST(RecordLocks, SecondOwnerIsRefusedAtOnce)
{
    testsupport::TempDir dir;
    RecordLocks first(dir.path()), second(dir.path());
    EXPECT_TRUE(first.tryLock("doct00.DBF", "17"));
    EXPECT_TRUE(first.tryLock("DOCT00.dbf", "17")); // the owner may take it again
    EXPECT_TRUE(first.holds("doct00.DBF", "17"));
    EXPECT_FALSE(second.tryLock("doct00.DBF", "17"));
    EXPECT_THROW(second.lock("doct00.DBF", "17"), engine::EngineError);
    EXPECT_TRUE(second.isLockedByOther("doct00.DBF", "17"));
    EXPECT_FALSE(first.isLockedByOther("doct00.DBF", "17"));
    EXPECT_TRUE(second.tryLock("doct00.DBF", "18")); // another record is free
    first.unlock("doct00.DBF", "17");
    EXPECT_FALSE(second.isLockedByOther("doct00.DBF", "17"));
    EXPECT_TRUE(second.tryLock("doct00.DBF", "17"));
}

TEST(RecordLocks, UnlockAllOfOneTable)
{
    testsupport::TempDir dir;
    RecordLocks first(dir.path()), second(dir.path());
    first.lock("doct00.DBF", "1");
    first.lock("doct00.DBF", "2");
    first.lock("cli00.DBF", "C1");
    // Only the doct00 locks are released, though the name is given in another case; the cli00 lock
    // stays held.
    first.unlockAll("doct00.dbf");
    EXPECT_TRUE(second.tryLock("doct00.DBF", "1"));
    EXPECT_TRUE(second.tryLock("doct00.DBF", "2"));
    EXPECT_FALSE(second.tryLock("cli00.DBF", "C1"));
}

TEST(RecordLocks, LockOfAKilledProcessIsFreeAtOnce)
{
    testsupport::TempDir dir;
    QProcess child;
    child.start(testsupport::selfPath(), {"--child", "holdLock", dir.path(), "doct00.DBF", "42"});
    ASSERT_TRUE(child.waitForReadyRead(30000));
    ASSERT_EQ(child.readLine().trimmed(), "locked");
    RecordLocks mine(dir.path());
    EXPECT_TRUE(mine.isLockedByOther("doct00.DBF", "42"));
    EXPECT_FALSE(mine.tryLock("doct00.DBF", "42"));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_FALSE(mine.isLockedByOther("doct00.DBF", "42"));
    EXPECT_TRUE(mine.tryLock("doct00.DBF", "42"));
}

} // namespace
