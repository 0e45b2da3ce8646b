/*
 * Tests the core routines that work on a Table or a Database over a real data folder: searching
 * and looking up values, counters and maximum-plus-step numbering, record locks, and the private
 * folder, alias and index maintenance. Each test builds its own Folder, so no data or lock carries
 * over from one test to the next.
 */
#include "core/EngineRoutines.h"

#include "engine/Database.h"
#include "engine/RecordLocks.h"
#include "engine/Table.h"
#include "engine/TableStore.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Members are built in declaration order, so the temporary directory exists before the Database
// opens it. createDataFolder has to run before openDataFolder.
struct Folder {
    testsupport::TempDir dir;
    Database db{schema::catalogue()};
    Folder()
    {
        Database::createDataFolder(schema::catalogue(), dir.file("Doc"));
        db.openDataFolder(dir.file("Doc"), dir.file("Tmp"));
    }
};

// C2 has a NULL CITTA, so a lookup can show how an empty field is read. C1 and C3 both have ROMA,
// so a search can tell a match behind the cursor from one ahead.
void addCustomers(Database &db)
{
    db.exec("INSERT INTO CLI00 (CODICE, RAGIONE, CITTA) VALUES ('C1','Rossi','ROMA'),('C2','Bianchi',NULL),"
            "('C3','Verdi','ROMA')");
}

TEST(EngineRoutines, LocateFromCurrentSearchesOnwardAndReturnsWhenMissing)
{
    Folder f;
    addCustomers(f.db);
    Table t(f.db);
    t.setTableName("CLI00.DBF");
    t.setIndexName("CODICE");
    t.open();
    t.next(); // on C2
    // With the cursor on C2 in CODICE order, the search moves only forward, so it stops at C3 and
    // never wraps back to C1.
    EXPECT_TRUE(core::LocateFromCurrent(t, "CITTA", {"ROMA"}));
    EXPECT_EQ(t.fieldByName("CODICE").asString(), "C3"); // C1 lies behind
    t.first();
    t.next();
    EXPECT_FALSE(core::LocateFromCurrent(t, "CITTA", {"MILANO"}));
    EXPECT_EQ(t.fieldByName("CODICE").asString(), "C2"); // back where it started
    EXPECT_FALSE(core::LocateFromCurrent(t, "", {}));
}

TEST(EngineRoutines, LookupValuesReadsEmptyFieldsByType)
{
    Folder f;
    addCustomers(f.db);
    Table t(f.db);
    t.setTableName("CLI00.DBF");
    QVariantList values;
    for (bool scan : {false, true}) {
        ASSERT_TRUE(core::LookupValues(t, "CODICE", "CODICE", {"C2"}, false, scan,
                                       {"RAGIONE", "CITTA", "PROVV"}, values));
        // Each empty field comes back in the form of its type: the NULL CITTA as an empty string
        // and the unset PROVV as 0.
        EXPECT_EQ(values, QVariantList({"Bianchi", QString(), 0}));
        EXPECT_FALSE(t.isActive());
    }
    // With the fifth argument true, the table stays open after the call even though C9 is not
    // found.
    EXPECT_FALSE(core::LookupValues(t, "CODICE", "CODICE", {"C9"}, true, false, {"RAGIONE"}, values));
    EXPECT_TRUE(t.isActive());
}

TEST(EngineRoutines, CountersNumberHeadersAndMaxValuesNumberWorkSites)
{
    Folder f;
    platform::ScriptedUserInteraction ui;
    Table docs(f.db);
    docs.setTableName("doct00.DBF");
    docs.open();
    // Each appended record takes the next counter from Tarvello, first 1 and then 2, and the
    // stored NUM is left at 3.
    for (int expected : {1, 2}) {
        docs.append();
        core::AssignAutoIncrement(docs, &ui, "Tarvello", "NUMERO");
        docs.post();
        EXPECT_EQ(docs.fieldByName("NUMERO").asInteger(), expected);
    }
    EXPECT_EQ(f.db.scalar("SELECT NUM FROM Tarvello WHERE \"TABLE\"='doct00.DBF' AND FIELD='NUMERO'").toInt(), 3);

    Table sites(f.db);
    sites.setTableName("Cantieri.DB");
    // On an empty Cantieri the result is 1. With rows 7 and 3 it is 7 + 1 = 8. Filtered to
    // CCOMMESSA B, the maximum is 3, so 3 + 10 = 13.
    EXPECT_EQ(core::NextMaxValue(sites, "NUMERO", "", 1, 0), 1);
    f.db.exec("INSERT INTO Cantieri (NUMERO, CCOMMESSA) VALUES (7, 'A'), (3, 'B')");
    EXPECT_EQ(core::NextMaxValue(sites, "NUMERO", "", 1, 0), 8);
    EXPECT_EQ(core::NextMaxValue(sites, "NUMERO", "CCOMMESSA = \"B\"", 10, 0), 13);
}

TEST(EngineRoutines, RecordLocksFollowTheCurrentRecord)
{
    Folder f;
    addCustomers(f.db);
    RecordLocks mine(f.dir.file("Doc")), theirs(f.dir.file("Doc"));
    Table t(f.db);
    t.setTableName("CLI00.DBF");
    t.setIndexName("CODICE");
    t.open();
    // Two RecordLocks objects on one folder see each other's locks, so mine finds C1 locked, and
    // LockRecord on it throws EngineError.
    core::LockRecord(theirs, t);
    EXPECT_TRUE(core::IsRecordLocked(mine, t));
    EXPECT_THROW(core::LockRecord(mine, t), EngineError);
    t.next();
    EXPECT_FALSE(core::IsRecordLocked(mine, t));
    t.first();
    core::UnlockRecord(theirs, t, false);
    EXPECT_FALSE(core::IsRecordLocked(mine, t));
}

// A record that this process cannot put in edit mode counts as locked, not
// only one whose lock another owner holds.
TEST(EngineRoutines, IsRecordLockedAsksWhetherTheRecordCanBeEdited)
{
    Folder f;
    addCustomers(f.db);
    RecordLocks mine(f.dir.file("Doc"));
    Table t(f.db);
    t.setTableName("CLI00.DBF");
    t.setIndexName("CODICE");
    t.open();
    // The counters show that the check puts the record in edit and cancels at once, which leaves
    // the table in Browse.
    int edits = 0, cancels = 0;
    t.afterEdit = [&](Dataset &) { ++edits; };
    t.afterCancel = [&](Dataset &) { ++cancels; };
    EXPECT_FALSE(core::IsRecordLocked(mine, t));
    EXPECT_EQ(t.state(), Dataset::State::Browse);
    EXPECT_EQ(edits, 1); // tried, and cancelled at once
    EXPECT_EQ(cancels, 1);

    t.setReadOnly(true);
    EXPECT_TRUE(core::IsRecordLocked(mine, t));
    t.setReadOnly(false);

    t.beforeEdit = [](Dataset &) { engine::Abort(); };
    EXPECT_TRUE(core::IsRecordLocked(mine, t));
    EXPECT_EQ(t.state(), Dataset::State::Browse);
    t.beforeEdit = nullptr;

    // Deleted by another workstation while this one still shows it.
    Database other(schema::catalogue());
    other.openDataFolder(f.dir.file("Doc"), QString());
    other.exec("DELETE FROM CLI00 WHERE CODICE = 'C1'");
    // C1 was deleted through another connection while t still shows it, so it cannot be edited and
    // counts as locked.
    EXPECT_TRUE(core::IsRecordLocked(mine, t));
    t.refresh();

    // A record being edited here stays in edit with what was typed.
    t.edit();
    t.fieldByName("CITTA").setValue("PISA");
    // A table already in edit is not cancelled by the check, so the state and the typed PISA
    // survive.
    EXPECT_FALSE(core::IsRecordLocked(mine, t));
    EXPECT_EQ(t.state(), Dataset::State::Edit);
    EXPECT_EQ(t.fieldByName("CITTA").asString(), "PISA");
    t.cancel();

    t.close();
    EXPECT_TRUE(core::IsRecordLocked(mine, t));
}

TEST(EngineRoutines, PrivateFolderAliasesAndIndexes)
{
    Folder f;
    const QString tmp = f.db.tempFolder();
    // Asking for the folder already in force leaves the temp folder as it was. A new name creates
    // that folder, and the tables stay reachable.
    core::SetPrivateDir(f.db, f.dir.path(), "Tmp"); // already in force: nothing changes
    EXPECT_EQ(f.db.tempFolder(), tmp);
    core::SetPrivateDir(f.db, f.dir.path(), "Tmp2");
    EXPECT_TRUE(QDir(f.dir.file("Tmp2")).exists());
    EXPECT_TRUE(f.db.tables().exists("dett00.DBF"));
    EXPECT_EQ(core::AliasToPath(f.db, "TARVELLO"), QDir::cleanPath(f.dir.file("Doc")));
    EXPECT_EQ(core::AliasToPath(f.db, "/some/folder"), "/some/folder");

    // After the drop, mag00 has no index at all, and the two rebuilds add one each.
    core::DropProductionIndex(f.db, "TARVELLO", "mag00");
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND tbl_name='mag00'").toInt(), 0);
    core::RebuildIndex(f.db, "TARVELLO", "mag00", "CODICE", true, false, "LISTINO+CODICE");
    core::RebuildIndex(f.db, "TARVELLO", "mag00", "EXTRA", false, true, "LISTINO+DESCRIZION");
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND tbl_name='mag00'").toInt(), 2);
}

// Index lines of the price-list settings: plain fields, and expressions that
// become SQLite expression indexes.
TEST(EngineRoutines, RebuildIndexBuildsExpressionIndexes)
{
    Folder f;
    auto sqlOf = [&](const char *index) {
        return f.db.scalar("SELECT sql FROM sqlite_master WHERE type='index' AND name=?1",
                           QVariantList{QVariant(QString("mag00_") + QString::fromLatin1(index))}).toString();
    };
    // Field names become quoted upper case, and a top-level + separates key columns. A + inside a
    // function becomes || over COALESCE, so a NULL part counts as empty. LEFT becomes SUBSTR from
    // 1 and TRIM becomes RTRIM.
    const struct {
        const char *index;
        const char *text;
        const char *key; // the key as SQLite stores it
    } cases[] = {
        {"DESCR", "UPPER(DESCRIZION)", "(UPPER(\"DESCRIZION\"))"},
        {"LISDESC", "LISTINO+UPPER(descrizion)", "(\"LISTINO\", UPPER(\"DESCRIZION\"))"},
        {"PLAIN", "LISTINO+CODICE", "(\"LISTINO\", \"CODICE\")"},
        {"PART", "SUBSTR(CODICE,1,4)", "(SUBSTR(\"CODICE\",1,4))"},
        {"JOINED", "UPPER(SIGF+CODF)", "(UPPER(COALESCE(\"SIGF\",'') || COALESCE(\"CODF\",'')))"},
        {"LEFTTRIM", "LEFT(TRIM(CODICE),3)", "(SUBSTR(RTRIM(\"CODICE\"),1,3))"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        core::RebuildIndex(f.db, "TARVELLO", "mag00", c.index, false, true, c.text);
        EXPECT_TRUE(sqlOf(c.index).endsWith(c.key)) << sqlOf(c.index).toStdString();
    }
    // The expression index serves a statement that sorts by the same expression.
    f.db.exec("INSERT INTO mag00 (LISTINO, CODICE, DESCRIZION) VALUES ('L', 'b', 'beta'), ('L', 'a', 'Alfa')");
    // Alfa sorts before beta only when case is ignored, so the first row is a.
    EXPECT_EQ(f.db.scalar("SELECT CODICE FROM mag00 ORDER BY UPPER(DESCRIZION) LIMIT 1").toString(), "a");
    {
        Statement plan = f.db.prepare("EXPLAIN QUERY PLAN SELECT CODICE FROM mag00 ORDER BY UPPER(DESCRIZION)");
        QString details;
        while (plan.next())
            details += plan.textValue(3);
        EXPECT_TRUE(details.contains("mag00_DESCR")) << details.toStdString();
    }

    // The same name again replaces the index; a bad line drops nothing, even asked to.
    core::RebuildIndex(f.db, "TARVELLO", "mag00", "DESCR", false, true, "LOWER(DESCRIZION)");
    EXPECT_TRUE(sqlOf("DESCR").endsWith("(LOWER(\"DESCRIZION\"))"));
    const int before = f.db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND tbl_name='mag00'").toInt();
    // Each malformed line throws EngineError. The unchanged count shows that no index was dropped,
    // even with the fourth argument true.
    for (const char *bad : {"UPPER(NOSUCHFIELD)", "FOO(CODICE)", "UPPER(CODICE", "CODICE CODICE", "SUBSTR(CODICE,x)", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(core::RebuildIndex(f.db, "TARVELLO", "mag00", "BAD", true, true, bad), EngineError);
    }
    EXPECT_THROW(core::RebuildIndex(f.db, "TARVELLO", "mag00", "BAD", true, false, "CODICE+NOSUCH"), EngineError);
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND tbl_name='mag00'").toInt(), before);
}

} // namespace
