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

struct Folder {
    testsupport::TempDir dir;
    Database db{schema::catalogue()};
    Folder()
    {
        Database::createDataFolder(schema::catalogue(), dir.file("Doc"));
        db.openDataFolder(dir.file("Doc"), dir.file("Tmp"));
    }
};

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
        EXPECT_EQ(values, QVariantList({"Bianchi", QString(), 0}));
        EXPECT_FALSE(t.isActive());
    }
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
    for (int expected : {1, 2}) {
        docs.append();
        core::AssignAutoIncrement(docs, &ui, "Tarvello", "NUMERO");
        docs.post();
        EXPECT_EQ(docs.fieldByName("NUMERO").asInteger(), expected);
    }
    EXPECT_EQ(f.db.scalar("SELECT NUM FROM Tarvello WHERE \"TABLE\"='doct00.DBF' AND FIELD='NUMERO'").toInt(), 3);

    Table sites(f.db);
    sites.setTableName("Cantieri.DB");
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
    core::LockRecord(theirs, t);
    EXPECT_TRUE(core::IsRecordLocked(mine, t));
    EXPECT_THROW(core::LockRecord(mine, t), EngineError);
    t.next();
    EXPECT_FALSE(core::IsRecordLocked(mine, t));
    t.first();
    core::UnlockRecord(theirs, t, false);
    EXPECT_FALSE(core::IsRecordLocked(mine, t));
}

TEST(EngineRoutines, PrivateFolderAliasesAndIndexes)
{
    Folder f;
    const QString tmp = f.db.tempFolder();
    core::SetPrivateDir(f.db, f.dir.path(), "Tmp"); // already in force: nothing changes
    EXPECT_EQ(f.db.tempFolder(), tmp);
    core::SetPrivateDir(f.db, f.dir.path(), "Tmp2");
    EXPECT_TRUE(QDir(f.dir.file("Tmp2")).exists());
    EXPECT_TRUE(f.db.tables().exists("dett00.DBF"));
    EXPECT_EQ(core::AliasToPath(f.db, "TARVELLO"), QDir::cleanPath(f.dir.file("Doc")));
    EXPECT_EQ(core::AliasToPath(f.db, "/some/folder"), "/some/folder");

    core::DropProductionIndex(f.db, "TARVELLO", "mag00");
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND tbl_name='mag00'").toInt(), 0);
    core::RebuildIndex(f.db, "TARVELLO", "mag00", "CODICE", true, false, "LISTINO+CODICE");
    core::RebuildIndex(f.db, "TARVELLO", "mag00", "EXTRA", false, true, "LISTINO+DESCRIZION");
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND tbl_name='mag00'").toInt(), 2);
    EXPECT_THROW(core::RebuildIndex(f.db, "TARVELLO", "mag00", "BAD", false, true, "UPPER(DESCRIZION)"), EngineError);
}

} // namespace
