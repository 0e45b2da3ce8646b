/*
 * Tests the start-up routines against a real data folder built from the schema catalogue. They
 * cover moving document numbering to the working year, opening the supplier articles table mag00
 * with its recovery steps, rebuilding every index, and exporting index definitions to the program
 * INI. recover() wires the recovery's open callback to throw EngineError a chosen number of times
 * before opening for real, and it counts listino index rebuilds. This lets each outcome of
 * OpenSupplierArticles be reached.
 */
#include "ShellFixture.h"

#include "engine/Database.h"
#include "engine/Table.h"
#include "engine/TableStore.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"
#include "shell/Startup.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

using platform::ScriptedUserInteraction;
using shell::SupplierArticlesRecovery;
using shell::SupplierArticlesState;

// A data folder made by code, opened with a temporary folder.
class StartupRoutinesTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        data = dir.file("Doc");
        engine::Database::createDataFolder(schema::catalogue(), data);
        db = std::make_unique<engine::Database>(schema::catalogue());
        db->openDataFolder(data, dir.file("Tmp"));
    }
    void TearDown() override
    {
        // The table was made on *db, so it is released before the database, and both before the
        // base teardown clears the clock.
        mag00.reset();
        db.reset();
        ShellFixture::TearDown();
    }

    engine::Table &supplierArticles()
    {
        // The table is made once and reused, so the test body and the recovery callback see the
        // same open state.
        if (!mag00) {
            mag00 = std::make_unique<engine::Table>(*db);
            mag00->setTableName("mag00.dbf");
            mag00->setIndexName("CODICE");
        }
        return *mag00;
    }

    void addArticles(int count)
    {
        engine::Table &t = supplierArticles();
        t.open();
        for (int i = 1; i <= count; ++i)
            t.appendRecord({"LIS1", QString("ART%1").arg(i)});
        t.close();
    }

    int rows(const QString &table)
    {
        return db->scalar("SELECT count(*) FROM " + table).toInt();
    }

    int indexes(const QString &table)
    {
        // Only indexes with non-null sql are counted, that is, those made by CREATE INDEX and not
        // the automatic ones SQLite makes for constraints; NOCASE matches the table name in any
        // case.
        return db->scalar("SELECT count(*) FROM sqlite_master WHERE type='index' AND sql IS NOT NULL AND "
                          "tbl_name=?1 COLLATE NOCASE",
                          {table})
            .toInt();
    }

    // The recovery over the table component, its opening failing `failures` times.
    SupplierArticlesState recover(int failures)
    {
        // The recovery is cleared so that a backupFile left by an earlier call cannot pass the
        // later checks.
        recovery = {};
        recovery.open = [this, failures]() mutable {
            // opens is a fixture member that is not reset here, so tests set it to 0 before a
            // second recover; with failures 1 the first call throws and the second opens the
            // table.
            if (opens++ < failures)
                throw engine::EngineError("tabella danneggiata");
            supplierArticles().open();
        };
        recovery.rebuildListinoIndexes = [this] { ++listinoRebuilds; };
        return shell::OpenSupplierArticles(*db, recovery, answers);
    }

    QString data;
    std::unique_ptr<engine::Database> db;
    std::unique_ptr<engine::Table> mag00;
    ScriptedUserInteraction answers;
    SupplierArticlesRecovery recovery;
    int opens = 0;
    int listinoRebuilds = 0;
};

TEST_F(StartupRoutinesTest, NumberingMovesToTheWorkingYear)
{
    engine::Table doc00(*db);
    doc00.setTableName("DOC00.DBF");
    doc00.open();
    // The third value is CODNUM; only its leading year is expected to change, e.g. "1999DD"
    // becomes "2004DD" and "2003 X" becomes "2004 X".
    doc00.appendRecord({"Z1", "Fattura", "1999DD"});
    doc00.appendRecord({"Z2", "Bolla", "1999"});
    doc00.appendRecord({"Z3", "Ordine", "2003 X"});
    doc00.close();

    shell::MoveNumberingToWorkingYear(doc00, "2004");
    // The routine opens the table itself and leaves it closed.
    EXPECT_FALSE(doc00.isActive());
    const auto codnum = [&](const char *doc) {
        return db->scalar("SELECT CODNUM FROM DOC00 WHERE DOC=?1", {QString::fromLatin1(doc)}).toString();
    };
    EXPECT_EQ(codnum("Z1"), "2004DD");
    EXPECT_EQ(codnum("Z2"), "2004"); // two blanks, cut off as stored text always is
    EXPECT_EQ(codnum("Z3"), "2004 X");
}

TEST_F(StartupRoutinesTest, SupplierArticlesOpenAtOnceOrAfterTheirIndexesAreRebuilt)
{
    addArticles(3);
    EXPECT_EQ(recover(0), SupplierArticlesState::Opened);
    EXPECT_EQ(listinoRebuilds, 0);
    supplierArticles().close();

    // Damaged: the indexes are rebuilt and the rows are all still there.
    db->exec("DROP INDEX IF EXISTS " + engine::Database::quoteId("mag00_CODICE"));
    // The count is taken after the CODICE index is dropped, so a rebuild must add at least that
    // one back.
    const int before = indexes("mag00");
    opens = 0;
    // One injected failure: the open throws once, the listino indexes are rebuilt, and the next
    // open succeeds, with no question asked and no backup made.
    EXPECT_EQ(recover(1), SupplierArticlesState::OpenedAfterRepair);
    EXPECT_EQ(listinoRebuilds, 1);
    EXPECT_GT(indexes("mag00"), before);
    EXPECT_TRUE(supplierArticles().isActive());
    EXPECT_EQ(rows("mag00"), 3);
    EXPECT_TRUE(answers.shown.isEmpty());
    EXPECT_TRUE(recovery.backupFile.isEmpty());
}

TEST_F(StartupRoutinesTest, AnUnusableSupplierTableIsEmptiedOnlyOnRequestAndAfterACopy)
{
    addArticles(2);
    const QString question = "Errore caricando il file LISTINO. Devo azzerare questo files?";

    // No: nothing changes and the table stays closed.
    answers.yesNoAnswers = {false};
    // With 100 failures every open throws; answering no gives LeftClosed, and no recovery folder
    // is made.
    EXPECT_EQ(recover(100), SupplierArticlesState::LeftClosed);
    EXPECT_EQ(answers.texts(ScriptedUserInteraction::Shown::Question), QStringList{question});
    EXPECT_EQ(rows("mag00"), 2);
    EXPECT_FALSE(QFileInfo::exists(shell::RecoveryFolder(data)));

    // Yes: the whole data folder is copied first, then the table is made again.
    answers.clear();
    opens = 0;
    answers.yesNoAnswers = {true};
    // Two failing opens are enough to reach the question; yes leads to a copy first, then an
    // empty, open table.
    EXPECT_EQ(recover(2), SupplierArticlesState::Emptied);
    ASSERT_FALSE(recovery.backupFile.isEmpty());
    EXPECT_TRUE(recovery.backupFile.startsWith(shell::RecoveryFolder(data)));
    EXPECT_EQ(rows("mag00"), 0);
    EXPECT_TRUE(supplierArticles().isActive());
    {
        engine::Database copy(schema::catalogue());
        QDir().mkpath(dir.file("copy"));
        // The backup is a single file; placed as the data file of a new folder, it opens with the
        // two rows it had.
        QFile::copy(recovery.backupFile, dir.file("copy") + "/" + engine::Database::DataFileName);
        copy.openDataFolder(dir.file("copy"), QString());
        EXPECT_EQ(copy.scalar("SELECT count(*) FROM mag00").toInt(), 2);
    }
    const QStringList warnings = answers.texts(ScriptedUserInteraction::Shown::Warning);
    ASSERT_EQ(warnings.size(), 1);
    // The warning names the backup path in native separators.
    EXPECT_TRUE(warnings.first().contains(QDir::toNativeSeparators(recovery.backupFile)));
}

TEST_F(StartupRoutinesTest, WithoutACopyNothingIsEmptied)
{
    addArticles(2);
    // The copy's folder cannot be made: a file stands in its place.
    writeFile(shell::RecoveryFolder(data), "not a folder");
    answers.yesNoAnswers = {true};
    // Yes was answered, but the copy could not be made, so the table is neither emptied nor
    // opened.
    EXPECT_EQ(recover(100), SupplierArticlesState::LeftClosed);
    EXPECT_EQ(answers.texts(ScriptedUserInteraction::Shown::Warning), QStringList{"Errore irreversibile."});
    EXPECT_EQ(rows("mag00"), 2);
}

TEST_F(StartupRoutinesTest, AMissingSupplierTableIsMadeAgainOnRequest)
{
    db->tables().drop("mag00.dbf");
    answers.yesNoAnswers = {true};
    // No open failure is injected here; the missing table alone leads to the question, and yes
    // makes it again, reported as Emptied.
    EXPECT_EQ(recover(0), SupplierArticlesState::Emptied);
    EXPECT_TRUE(db->tables().exists("mag00.dbf"));
    EXPECT_TRUE(supplierArticles().isActive());
}

TEST_F(StartupRoutinesTest, TheForcedRebuildMakesEveryIndexAgain)
{
    const int before = indexes("doct00");
    ASSERT_GT(before, 0);
    db->tables().dropIndexes("doct00.DBF");
    ASSERT_EQ(indexes("doct00"), 0);
    // The second argument is passed as null, and every index of doct00 comes back to its earlier
    // count.
    shell::RebuildAllIndexes(*db, nullptr);
    EXPECT_EQ(indexes("doct00"), before);
}

TEST_F(StartupRoutinesTest, IndexDefinitionsAreExportedForInstalledModulesOnly)
{
    engine::Database program(schema::catalogue());
    program.openProgramFolder(prg);
    const auto row = [&](int id, const char *module, const char *kind, const char *title, const char *table,
                         const char *index, const char *fields, bool expression, bool first) {
        program.exec("INSERT INTO INDICI (ID, PRG, SEZIONE, TITOLO, DATABASE, TABELLA, TIPO, INDICE, CAMPI, "
                     "EXPRESSION, FIRST) VALUES (?1, ?2, 'Sezione', ?3, 'TARVELLO', ?4, ?5, ?6, ?7, ?8, ?9)",
                     {id, QString::fromLatin1(module), QString::fromLatin1(title), QString::fromLatin1(table),
                      QString::fromLatin1(kind), QString::fromLatin1(index), QString::fromLatin1(fields),
                      expression, first});
    };
    // Module "" rows are exported with no INI check; Semprulo's Installato=N excludes row 2;
    // Cassolva's lower-case "s" and kind "dbf" are both accepted; kind "DB" excludes row 4.
    row(1, "", "DBF", "Documenti", "doct00", "NUMDOC", "NUMDOC", false, true);
    row(2, "Semprulo", "DBF", "Contabilita", "PDC", "CSP", "CSP", false, false);
    row(3, "Cassolva", "dbf", "Cassa", "scadenze", "DATA", "DTOS(DATA)+CODICE", true, false);
    row(4, "", "DB", "Paradox", "SCADENZE", "DATA", "DATA", false, false);
    writeFile(programIni(), "; shared by the suite\n[Cassolva]\nInstallato=s\n[Semprulo]\nInstallato=N\n");

    shell::ExportIndexDefinitions(program, programIni());
    EXPECT_EQ(value(programIni(), "Indici", "Documenti"), "Sezione");
    // The section is the title, and its key is table_index; the value is database, table, index,
    // fields, then the expression and first flags as T or F.
    EXPECT_EQ(value(programIni(), "Documenti", "doct00_NUMDOC"), "TARVELLO,doct00,NUMDOC,NUMDOC,F,T");
    EXPECT_EQ(value(programIni(), "Cassa", "scadenze_DATA"), "TARVELLO,scadenze,DATA,DTOS(DATA)+CODICE,T,F");
    EXPECT_EQ(value(programIni(), "Indici", "Contabilita"), "<missing>");
    EXPECT_EQ(value(programIni(), "Indici", "Paradox"), "<missing>");
    // The existing file is updated in place, so its leading comment line is kept.
    EXPECT_TRUE(readFile(programIni()).startsWith("; shared by the suite"));

    // A file that cannot be written is no failure.
    EXPECT_NO_THROW(shell::ExportIndexDefinitions(program, dir.file("missing/folder/Tarvello.ini")));
}
