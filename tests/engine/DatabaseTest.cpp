/*
 * Tests Database and TableStore against a fresh data folder made by the DataFolder fixture. They
 * check what creating a data folder lays down, and that creating or opening in the wrong place is
 * refused. They also cover transactions that nest and span the main and QUIRATMP databases, busy
 * reporting between two connections, and SQL dialect rules for quoting, LIKE and rounding. The
 * remaining tests cover TableStore's field changes, index rebuilds, export, import and snapshots.
 * Each test builds its own DataFolder, and count() reads row counts through Database::scalar.
 */
#include "EngineFixture.h"

#include "engine/TableStore.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace enginetest;

namespace {

// The table name is spliced into the SQL as text, not bound, so it may carry a schema prefix such
// as "main." or "QUIRATMP.".
qint64 count(Database &db, const QString &table)
{
    return db.scalar("SELECT COUNT(*) FROM " + table).toLongLong();
}

// Every data-folder table of the small catalogue must exist after creation, along with the
// temporary working table, but no program-folder table.
TEST(Database, EmptyDataFolderHasEveryTableIndexAndDeliveredRow)
{
    DataFolder f;
    TableStore store = f.db.tables();
    for (const TableDef *t : smallCatalogue().tables(TableLocation::DataFolder))
        EXPECT_TRUE(store.exists(*t)) << t->fileName.toStdString();
    EXPECT_TRUE(store.exists("dett00.DBF")); // working table in the temporary folder
    EXPECT_FALSE(store.exists("INDICI"));     // program-folder table
    // Listini already holds two delivered rows in a new data folder.
    EXPECT_EQ(count(f.db, "main.Listini"), 2);
    // A catalogue index appears in sqlite_master under the table name, an underscore and the index
    // name.
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM main.sqlite_master WHERE name='doct00_NUMDOC'")
                  .toInt(),
              1);
    // The temporary database is a separate file in the temp folder, and aliasPath maps both
    // aliases to cleaned folder paths.
    EXPECT_TRUE(QFile::exists(f.temp + "/tarvello-tmp.sqlite"));
    EXPECT_EQ(f.db.aliasPath("tarvello"), QDir::cleanPath(f.data));
    EXPECT_EQ(f.db.aliasPath("QUIRATMP"), QDir::cleanPath(f.temp));
}

TEST(Database, CreatingOverAnExistingDatabaseIsRefused)
{
    DataFolder f;
    EXPECT_THROW(Database::createDataFolder(smallCatalogue(), f.data), EngineError);
    EXPECT_EQ(count(f.db, "main.Listini"), 2);
}

TEST(Database, OpeningAFolderWithoutDatabaseFails)
{
    testsupport::TempDir dir;
    Database db(smallCatalogue());
    // An empty folder holds no database, so opening it throws and leaves the Database closed.
    EXPECT_THROW(db.openDataFolder(dir.path(), {}), EngineError);
    EXPECT_FALSE(db.isOpen());
}

TEST(Database, NestedTransactionRollsBackAlone)
{
    DataFolder f;
    {
        Transaction outer(f.db);
        f.db.exec("INSERT INTO doct00 (NUMERO) VALUES (1)");
        {
            // The inner transaction is destroyed without commit, so only the insert of 2 is undone
            // and the outer transaction carries on.
            Transaction inner(f.db);
            f.db.exec("INSERT INTO doct00 (NUMERO) VALUES (2)");
        } // not committed: only the inner insert is undone
        // The outer transaction also covers the attached QUIRATMP database, so this insert commits
        // together with the insert of 1.
        f.db.exec("INSERT INTO QUIRATMP.dett00 (NUMERO) VALUES (3)");
        outer.commit();
    }
    EXPECT_EQ(count(f.db, "doct00"), 1);
    EXPECT_EQ(count(f.db, "QUIRATMP.dett00"), 1);
    {
        // Both deletes are rolled back when tx leaves scope uncommitted, so each table still has
        // its single row.
        Transaction tx(f.db);
        f.db.exec("DELETE FROM doct00");
        f.db.exec("DELETE FROM QUIRATMP.dett00");
    } // an exception or early return undoes both databases' changes
    EXPECT_EQ(count(f.db, "doct00"), 1);
    EXPECT_EQ(count(f.db, "QUIRATMP.dett00"), 1);
}

TEST(Database, BusyDatabaseIsReportedNotWaitedOnForever)
{
    DataFolder f;
    Database other(smallCatalogue());
    other.openDataFolder(f.data, {});
    // The second connection gets a short busy timeout so that it fails quickly instead of blocking
    // while f.db holds the write lock.
    other.setBusyTimeout(50);
    Transaction tx(f.db);
    f.db.exec("INSERT INTO doct00 (NUMERO) VALUES (1)");
    try {
        // f.db's open transaction has already written, so starting a writing transaction on other
        // throws with kind Busy and a non-empty message.
        Transaction tx2(other);
        FAIL() << "a second writer must not get the write lock";
    } catch (const EngineError &e) {
        EXPECT_EQ(e.kind(), EngineError::Kind::Busy);
        EXPECT_FALSE(e.message().isEmpty());
    }
    tx.commit();
    // Once f.db commits, the second connection sees the row.
    EXPECT_EQ(count(other, "doct00"), 1);
}

TEST(Database, DoubleQuotedStringsAreIdentifiersOnly)
{
    DataFolder f;
    // No column is named FA, and double quotes are not allowed to fall back to a string literal,
    // so the statement fails.
    EXPECT_THROW(f.db.exec("SELECT * FROM doct00 WHERE TIPODOC = \"FA\""), EngineError);
}

TEST(Database, LikeComparesWithRegardToCase)
{
    DataFolder f;
    f.db.exec("INSERT INTO mag00 (CODICE) VALUES ('Abc')");
    // LIKE here is case-sensitive: 'a%' does not match 'Abc', while 'A%' does.
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM mag00 WHERE CODICE LIKE 'a%'").toInt(), 0);
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM mag00 WHERE CODICE LIKE 'A%'").toInt(), 1);
}

TEST(Database, ProgramFolderHoldsItsOwnTables)
{
    testsupport::TempDir dir;
    Database db(smallCatalogue());
    // A program folder holds only its own tables, such as INDICI, and none of the data tables.
    db.openProgramFolder(dir.path());
    EXPECT_TRUE(db.tables().exists("INDICI"));
    EXPECT_FALSE(db.tables().exists("doct00"));
    db.close();
    db.openProgramFolder(dir.path()); // a second opening keeps what is there
    EXPECT_TRUE(db.tables().exists("INDICI"));
}

TEST(TableStore, AddFieldKeepsRowsAndAlterFieldConverts)
{
    DataFolder f;
    TableStore store = f.db.tables();
    f.db.exec("INSERT INTO mag00 (LISTINO, CODICE, DESCRIZION, PREZZO) VALUES ('L1','A','Vite lunga',1.23456)");
    f.db.exec("INSERT INTO mag00 (LISTINO, CODICE) VALUES ('L1','B')");
    store.addField("mag00.dbf", {"RAEE", FieldType::Float, 17, 4});
    // addField is idempotent, so a second call with the same definition neither throws nor adds a
    // column.
    store.addField("mag00.dbf", {"RAEE", FieldType::Float, 17, 4}); // second run changes nothing
    // hasField matches the table and field names whatever their case.
    EXPECT_TRUE(store.hasField("MAG00", "raee"));
    EXPECT_EQ(count(f.db, "mag00"), 2);

    // Narrowing DESCRIZION to 4 characters truncates 'Vite lunga' to 'Vite', and two decimals
    // round PREZZO from 1.23456 to 1.23, with both rows kept.
    store.alterField("mag00.dbf", {"DESCRIZION", FieldType::Char, 4});
    store.alterField("mag00.dbf", {"PREZZO", FieldType::Float, 17, 2});
    EXPECT_EQ(count(f.db, "mag00"), 2);
    EXPECT_EQ(f.db.scalar("SELECT DESCRIZION FROM mag00 WHERE CODICE='A'").toString(), "Vite");
    EXPECT_DOUBLE_EQ(f.db.scalar("SELECT PREZZO FROM mag00 WHERE CODICE='A'").toDouble(), 1.23);
    // The index mag00_CODICE still exists after the table has been altered.
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name='mag00_CODICE'").toInt(), 1);
    // Altering a field the table lacks throws.
    EXPECT_THROW(store.alterField("mag00.dbf", {"NOPE", FieldType::Char, 4}), EngineError);
}

TEST(TableStore, RebuildIndexesRestoresTheCataloguesIndexes)
{
    DataFolder f;
    TableStore store = f.db.tables();
    store.dropIndexes("doct00");
    f.db.exec("CREATE INDEX stray ON doct00 (DATA)");
    // After the indexes are dropped and a stray one is added, rebuilding leaves exactly two
    // indexes on doct00, and the integrity check passes.
    store.rebuildIndexes("doct00");
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND tbl_name='doct00'")
                  .toInt(),
              2);
    QString report;
    EXPECT_TRUE(store.checkIntegrity(&report)) << report.toStdString();
}

TEST(TableStore, ExportAndImportReplaceRowsInOneGo)
{
    DataFolder f;
    TableStore store = f.db.tables();
    f.db.exec("INSERT INTO doct00 (NUMERO, ANNO) VALUES (1,'2004'), (2,'2004')");
    const QString file = f.dir.file("docs.sqlite");
    // Table names are accepted with or without the .DBF suffix and in any case.
    store.exportTables(file, {"doct00.DBF", "mag00"});
    f.db.exec("DELETE FROM doct00 WHERE NUMERO=1");
    f.db.exec("INSERT INTO doct00 (NUMERO) VALUES (3)");
    // Import replaces doct00 whole: row 1 returns, row 3 disappears, and NUMERO reads back as a
    // real, hence "1.0,2.0".
    store.importTables(file, {"doct00.DBF"});
    EXPECT_EQ(f.db.scalar("SELECT GROUP_CONCAT(NUMERO) FROM (SELECT NUMERO FROM doct00 ORDER BY NUMERO)")
                  .toString(),
              "1.0,2.0");
    // A file without one of the tables changes nothing at all.
    f.db.exec("DELETE FROM doct00 WHERE NUMERO=2");
    // The file has no Listini, so the import throws before changing anything, and doct00 keeps
    // only the row left after the delete.
    EXPECT_THROW(store.importTables(file, {"doct00.DBF", "Listini"}), EngineError);
    EXPECT_EQ(count(f.db, "doct00"), 1);
    // A file that does not exist also throws.
    EXPECT_THROW(store.importTables(f.dir.file("missing.sqlite"), {"doct00"}), EngineError);
}

TEST(TableStore, SnapshotIsAWholeReadableCopy)
{
    DataFolder f;
    f.db.exec("INSERT INTO doct00 (NUMERO) VALUES (7)");
    const QString copyFolder = f.dir.file("Copia");
    QDir().mkpath(copyFolder);
    f.db.tables().snapshot(copyFolder + "/tarvello.sqlite");
    f.db.tables().snapshot(copyFolder + "/tarvello.sqlite"); // replaces an older copy
    Database copy(smallCatalogue());
    // The copy opens as an ordinary data folder and holds the row with NUMERO 7.
    copy.openDataFolder(copyFolder, {});
    EXPECT_EQ(copy.scalar("SELECT NUMERO FROM doct00").toInt(), 7);
    EXPECT_FALSE(QFile::exists(copyFolder + "/tarvello.sqlite.new"));
}

} // namespace

namespace {

// ROUND in SQL rounds as every amount: halves away from zero on the decimal
// the value stands for, also where the binary number falls below the half.
TEST(Database, SqlRoundGoesAwayFromZeroAtTheHalf)
{
    // In binary, 1.7 * 0.85 falls just below 1.445, yet the expected result is 1.45. Likewise 98.5
    // + 3.475 must give 101.98, 2500.5 with no decimals gives 2501, and 1.44 gives 1.4.
    enginetest::DataFolder f;
    const struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {{1.7 * 0.85, 2, 1.45}, {-(1.7 * 0.85), 2, -1.45}, {98.5 + 3.475, 2, 101.98},
                 {0.42345, 4, 0.4235},  {2500.5, 0, 2501},          {1.44, 1, 1.4}};
    for (const auto &c : cases)
        EXPECT_EQ(f.db.scalar("SELECT round(?1, ?2)", {c.value, c.decimals}).toDouble(), c.expected) << c.value;
    // With the decimals left out, round rounds to a whole number and takes -2.5 away from zero, to
    // -3.
    EXPECT_EQ(f.db.scalar("SELECT round(?1)", {-2.5}).toDouble(), -3.0);
    // A NULL value rounds to NULL.
    EXPECT_TRUE(f.db.scalar("SELECT round(NULL, 2)").isNull());
    // A sum of stored amounts rounds the same way.
    f.db.exec("INSERT INTO doct00 (NUMERO, TOTALE) VALUES (1, 98.5), (2, 3.475)");
    EXPECT_EQ(f.db.scalar("SELECT round(SUM(TOTALE), 2) FROM doct00").toDouble(), 101.98);
}

} // namespace
