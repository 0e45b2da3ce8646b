/*
 * Drives PriceListImport end to end against a temporary database folder. Each test writes a
 * fixed-width list file with the fixture's helpers and runs an import with options built by
 * options(). It then reads mag00, categ, lis00 and sqlite_master back to check rows, prices,
 * categories, registration and indexes. A fresh PriceListImport is built for every run, so only
 * the database carries over between imports. ScriptedUserInteraction records every shown text and
 * answers questions from a queued list, and an optional IImportMonitor receives statuses and
 * progress and can stop the run; the final two tests call static helpers directly.
 */
#include "ImportFixture.h"
#include "platform/IniFile.h"
#include "platform/ScriptedUserInteraction.h"
#include "pricelistimport/PriceListImport.h"

#include <gtest/gtest.h>

using namespace pricelistimport;
using namespace pltest;

namespace {

// Stops the run after a number of progress reports.
class StoppingMonitor : public IImportMonitor {
public:
    explicit StoppingMonitor(int stopAfter = -1) : m_stopAfter(stopAfter) {}
    void status(const QString &text) override { statuses << text; }
    void progress(qint64 done, qint64) override { last = done; }
    // The default stopAfter of -1 never asks to cancel. With 20, the first 20 polls return false
    // and the 21st, when the counter reaches 21, returns true.
    bool cancelRequested() override { return m_stopAfter >= 0 && ++m_calls > m_stopAfter; }
    // Read by the tests after a run: statuses keeps every status text in order, while last holds
    // only the most recent done count and ignores the total.
    QStringList statuses;
    qint64 last = 0;

private:
    int m_stopAfter;
    int m_calls = 0;
};

// Each test gets its own DataFolder, so tables start as the fixture creates them and files written
// by one test are not seen by another.
struct ImportTest : ::testing::Test {
    DataFolder folder;
    platform::ScriptedUserInteraction ui;
    // Declared after folder, so folder is already constructed when this initialiser reads
    // folder.dir.
    QString dataFile = folder.dir.file(QStringLiteral("listino.txt"));

    ImportOptions options(bool deletePrevious = true)
    {
        ImportOptions o;
        o.supplier = QStringLiteral("ABCD");
        o.dataFile = dataFile;
        o.startLine = 2;
        o.deletePrevious = deletePrevious;
        return o;
    }

    // A list of n articles ABC0..ABCn-1 with prices that follow i.
    void writeList(int n, qint64 priceOffset = 0)
    {
        QStringList lines{metelHeader()};
        for (int i = 0; i < n; ++i) {
            MetelArticle a;
            // Odd i gets sigla ABC and even i gets XYZ. So n=10 gives XYZ0, ABC1, XYZ2 … ABC9, and
            // the list uses two siglas.
            a.sigla = i % 2 ? QStringLiteral("ABC") : QStringLiteral("XYZ");
            a.code = QString::number(i);
            a.description = QStringLiteral("Articolo %1").arg(i);
            // Prices are written as whole numbers and read back with two decimals. For example,
            // i=7 gives list price 2007, read as 20.07, and priceOffset 500 with i=5 gives 2505,
            // read as 25.05.
            a.trade = 1000 + i + priceOffset;
            a.list = 2000 + i + priceOffset;
            lines << metelLine(a);
        }
        writeLines(dataFile, lines);
    }

    ImportResult import(const ImportOptions &o, IImportMonitor *monitor = nullptr)
    {
        // Built anew for each call, so an import starts with no state from an earlier run.
        PriceListImport imp(folder.db, ui, monitor);
        return imp.run(metelFields(), o);
    }

    qint64 articles(const QString &list = QStringLiteral("ABCD"))
    {
        // Counts every row of the list, whether imported or entered by hand.
        return folder.count(QStringLiteral("SELECT COUNT(*) FROM mag00 WHERE LISTINO = ?1"), {list});
    }
    double price(const QString &code)
    {
        return folder.value(QStringLiteral("SELECT PREZZOL FROM mag00 WHERE LISTINO='ABCD' AND CODICE=?1"), {code})
            .toDouble();
    }
    qint64 indexes()
    {
        // SQLite stores NULL sql for the indexes it creates itself for UNIQUE and PRIMARY KEY
        // constraints, so this counts only indexes made with CREATE INDEX.
        return folder.count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND "
                                           "tbl_name='mag00' AND sql IS NOT NULL"));
    }
    // MANUALE is an ABCD article with IMP 0, X1 sits in the list ALTRO, and OLD is an ABCD
    // category with IMP 1. The second-import test uses them to show which rows a deleting import
    // removes.
    void handMadeRows()
    {
        folder.db.exec(QStringLiteral("INSERT INTO mag00 (LISTINO, CODICE, PREZZOL, IMP) VALUES "
                                      "('ABCD', 'MANUALE', 5, 0), ('ALTRO', 'X1', 7, 1)"));
        folder.db.exec(QStringLiteral("INSERT INTO categ (LISTINO, CODICE, CATEGORIA, IMP) VALUES "
                                      "('ABCD', 'OLD', 'OLD', 1)"));
    }
};

TEST_F(ImportTest, ImportsEveryArticlePriceAndCategoryAndRegistersTheList)
{
    writeList(10);
    const ImportResult r = import(options());
    ASSERT_EQ(r.outcome, ImportResult::Outcome::Imported) << r.error.toStdString();
    EXPECT_EQ(r.articles, 10);
    EXPECT_EQ(articles(), 10);
    // ABC7 is i=7, so list price 2000+7 gives 20.07. XYZ4's trade price 1000+4 gives 10.04 and
    // lands in PREZZO.
    EXPECT_DOUBLE_EQ(price("ABC7"), 20.07);
    EXPECT_DOUBLE_EQ(folder.value("SELECT PREZZO FROM mag00 WHERE CODICE='XYZ4'").toDouble(), 10.04);
    EXPECT_EQ(folder.value("SELECT DESCRIZION FROM mag00 WHERE CODICE='XYZ4'").toString(), "Articolo 4");
    // CODFSS holds the whole code, sigla and number together.
    EXPECT_EQ(folder.value("SELECT CODFSS FROM mag00 WHERE CODICE='XYZ4'").toString(), "XYZ4");
    EXPECT_EQ(folder.value("SELECT IMP FROM mag00 WHERE CODICE='XYZ4'").toInt(), 1);
    // Ten articles over the two siglas ABC and XYZ give two category rows, both marked as
    // imported.
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM categ WHERE LISTINO='ABCD' AND IMP=1"), 2);
    // lis00 was empty, so the new list takes code 1.
    EXPECT_EQ(folder.value("SELECT CODICE || '|' || DESCEXT || '|' || DLL FROM lis00 WHERE DESCRIZION='ABCD'")
                  .toString(),
              "1|ABCD (orvt.)|ABCD.lis");
    EXPECT_TRUE(r.registered);
    // Registering a new list ends with the message about rebuilding the tree.
    EXPECT_TRUE(ui.texts().last().contains(QLatin1String("Ricrea albero")));
}

TEST_F(ImportTest, ASecondImportReplacesTheImportedListOnly)
{
    writeList(10);
    ASSERT_EQ(import(options()).outcome, ImportResult::Outcome::Imported);
    handMadeRows();
    // Six articles with offset 500 are written. ABC5 becomes 2505, read as 25.05, and ABC7 is no
    // longer in the file.
    writeList(6, 500);
    ui.clear();
    const ImportResult r = import(options());
    ASSERT_EQ(r.outcome, ImportResult::Outcome::Imported) << r.error.toStdString();
    EXPECT_EQ(articles(), 6 + 1); // the new list and the row made by hand
    EXPECT_DOUBLE_EQ(price("ABC5"), 25.05);
    // The deleting import removed imported ABCD rows that the new file lacks. MANUALE, with IMP 0,
    // and the ALTRO row stay.
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM mag00 WHERE CODICE='ABC7'"), 0);
    EXPECT_EQ(articles(QStringLiteral("ALTRO")), 1);
    // OLD goes although the new file never names it, because it carries IMP 1 in list ABCD.
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM categ WHERE CODICE='OLD'"), 0);
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM lis00"), 1); // registered once
    // The list is already registered, so there is no second lis00 row and no rebuild message.
    // ui.clear() above keeps the first run's messages out of this check.
    EXPECT_FALSE(r.registered);
    for (const QString &t : ui.texts())
        EXPECT_FALSE(t.contains(QLatin1String("Ricrea albero")));
}

TEST_F(ImportTest, WithoutDeletingTheSameFileUpdatesTheSameRows)
{
    writeList(8);
    ASSERT_EQ(import(options(false)).outcome, ImportResult::Outcome::Imported);
    // The same eight codes get prices raised by 100, so ABC3 goes from 20.03 to 2103, read as
    // 21.03. Rows are updated in place rather than added, which leaves eight.
    writeList(8, 100);
    ASSERT_EQ(import(options(false)).outcome, ImportResult::Outcome::Imported);
    EXPECT_EQ(articles(), 8);
    EXPECT_DOUBLE_EQ(price("ABC3"), 21.03);
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM categ WHERE LISTINO='ABCD'"), 2);
}

TEST_F(ImportTest, TheStartingLineSkipsTheLinesBeforeIt)
{
    writeList(5);
    ImportOptions o = options();
    o.startLine = 4; // header and the first two articles
    ASSERT_EQ(import(o).outcome, ImportResult::Outcome::Imported);
    EXPECT_EQ(articles(), 3);
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM mag00 WHERE CODICE IN ('XYZ0', 'ABC1')"), 0);
}

TEST_F(ImportTest, ACancelledRunLeavesTheOldList)
{
    writeList(50);
    ASSERT_EQ(import(options()).outcome, ImportResult::Outcome::Imported);
    writeList(3000, 100);
    // The first pass reports about 11 times; stop half-way through the writing.
    StoppingMonitor stop(20);
    ui.clear();
    const ImportResult r = import(options(), &stop);
    EXPECT_EQ(r.outcome, ImportResult::Outcome::Cancelled);
    // The cancelled run left the 50 rows of the first import with their old prices, and mag00
    // still has its 5 indexes.
    EXPECT_EQ(articles(), 50);
    EXPECT_DOUBLE_EQ(price("ABC7"), 20.07);
    EXPECT_EQ(indexes(), 5);
    EXPECT_TRUE(ui.texts().contains(QStringLiteral("Importazione abortita dall'utente")));
}

TEST_F(ImportTest, AFullDiskLeavesTheOldList)
{
    writeList(20);
    ASSERT_EQ(import(options()).outcome, ImportResult::Outcome::Imported);
    writeList(4000, 100);
    const qint64 pages = folder.count("PRAGMA page_count");
    // The database may grow by only 20 more pages, far too few for 4000 rows, so the write fails
    // part way.
    folder.db.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 20));
    ui.clear();
    const ImportResult r = import(options());
    EXPECT_EQ(r.outcome, ImportResult::Outcome::Failed);
    // The cap is lifted before the checks so the database is not left limited.
    folder.db.exec(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    EXPECT_EQ(articles(), 20);
    EXPECT_DOUBLE_EQ(price("ABC7"), 20.07);
    EXPECT_EQ(indexes(), 5);
    ASSERT_FALSE(ui.texts().isEmpty());
    // The last message tells that the list was left as it was.
    EXPECT_TRUE(ui.texts().last().contains(QLatin1String("rimasto com'era")));
}

TEST_F(ImportTest, UnreadableLinesAreReportedByNumberAndTheUserDecides)
{
    QStringList lines{metelHeader()};
    for (int i = 0; i < 6; ++i) {
        MetelArticle a;
        a.code = QString::number(i);
        lines << metelLine(a);
    }
    lines[3].replace(92, 11, QStringLiteral("00000x00000")); // line 4
    lines[5] = lines[5].left(60);                              // line 6
    writeLines(dataFile, lines);

    // Answering No ends the run Declined before anything is written, not even the lis00
    // registration.
    ui.yesNoAnswers = {false};
    ImportResult r = import(options());
    EXPECT_EQ(r.outcome, ImportResult::Outcome::Declined);
    EXPECT_EQ(r.badLines, 2);
    ASSERT_EQ(r.firstBadLines.size(), 2);
    // Bad lines are numbered as in the file, counting the header.
    EXPECT_EQ(r.firstBadLines[0].number, 4);
    EXPECT_EQ(r.firstBadLines[1].number, 6);
    EXPECT_EQ(articles(), 0);
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM lis00"), 0);
    const QString question = ui.texts(platform::ScriptedUserInteraction::Shown::Question).value(0);
    EXPECT_TRUE(question.contains(QLatin1String("riga 4: numero non valido nel campo PRZGROS")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QLatin1String("riga 6: riga troppo corta"))) << question.toStdString();
    // Six articles less two unreadable ones leave four to offer.
    EXPECT_TRUE(question.contains(QLatin1String("Importare le altre 4 righe?")));

    // Answering Yes imports the four readable lines and skips ABC2 and ABC4.
    ui.yesNoAnswers = {true};
    r = import(options());
    EXPECT_EQ(r.outcome, ImportResult::Outcome::Imported);
    EXPECT_EQ(articles(), 4);
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM mag00 WHERE CODICE IN ('ABC2', 'ABC4')"), 0);
}

TEST_F(ImportTest, ALargeListIsWrittenWithoutIndexesThatAreBuiltAgain)
{
    platform::IniFile ini(folder.dir.file("Tarvello.ini"));
    // Two index definitions for mag00 are written into the program settings, and ROTTO is the one
    // expected to fail to build.
    ini.writeString("Listino", "mag00_CODICE", "TARVELLO,mag00,CODICE,LISTINO+CODICE,F,T");
    ini.writeString("Listino", "mag00_ROTTO", "TARVELLO,mag00,ROTTO,NONESISTE,F,F");
    ASSERT_TRUE(ini.save());
    writeList(300);
    ImportOptions o = options();
    // With 300 rows against a threshold of 100, the run drops the indexes while writing and builds
    // them again afterwards, reporting each build as a status.
    o.dropIndexesFrom = 100;
    o.programSettingsFile = ini.path();
    // Left at its default stopAfter, this monitor only collects statuses and never cancels.
    StoppingMonitor monitor;
    const ImportResult r = import(o, &monitor);
    ASSERT_EQ(r.outcome, ImportResult::Outcome::Imported) << r.error.toStdString();
    EXPECT_TRUE(r.indexesDropped);
    EXPECT_EQ(indexes(), 5);
    EXPECT_EQ(articles(), 300);
    EXPECT_TRUE(monitor.statuses.contains(QStringLiteral("Indicizzazione (CODICE) in corso ...")));
    // The definition that could not be built is reported after the import.
    EXPECT_TRUE(ui.texts().join('\n').contains(QLatin1String("ROTTO")));

    // A small list beside a larger one keeps the indexes while it goes in.
    o.supplier = QStringLiteral("EFGH");
    writeList(150);
    // EFGH's 150 rows are above dropIndexesFrom, yet indexesDropped stays false while mag00
    // already holds the 300 ABCD rows.
    const ImportResult small = import(o);
    EXPECT_FALSE(small.indexesDropped);
    EXPECT_EQ(indexes(), 5);
}

TEST_F(ImportTest, AMissingDataFileIsReported)
{
    // No writeList was called, so the data file does not exist and the not-found text is the only
    // message.
    const ImportResult r = import(options());
    EXPECT_EQ(r.outcome, ImportResult::Outcome::NoFile);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Non trovo il file del listino.")});
}

TEST(PriceListRegistry, TakesTheNextNumericCodeAndTellsTakenNames)
{
    DataFolder folder;
    // As text, '9' sorts after '10', so the next code comes from the numeric maximum: 10 + 1 = 11.
    folder.db.exec(QStringLiteral("INSERT INTO lis00 (CODICE, DESCRIZION) VALUES ('9', 'NOVE'), ('10', 'DIECI')"));
    // Taken names are matched against DESCRIZION.
    EXPECT_FALSE(PriceListImport::IsSupplierAbbreviationFree(folder.db, QStringLiteral("DIECI")));
    EXPECT_TRUE(PriceListImport::IsSupplierAbbreviationFree(folder.db, QStringLiteral("ABCD")));
    EXPECT_TRUE(PriceListImport::RegisterPriceList(folder.db, QStringLiteral("ABCD")));
    EXPECT_EQ(folder.value("SELECT CODICE FROM lis00 WHERE DESCRIZION='ABCD'").toString(), "11");
    // A second registration of the same name is refused.
    EXPECT_FALSE(PriceListImport::RegisterPriceList(folder.db, QStringLiteral("ABCD")));
}

TEST(PriceListImportEstimate, ScalesTheElapsedTime)
{
    // A first argument of 0 gives 0 instead of a division by zero.
    EXPECT_EQ(PriceListImport::EstimateTotalSeconds(0, 100, 10), 0);
    // The result is second × third / first, rounded: 100 × 10 / 50 = 20.
    EXPECT_EQ(PriceListImport::EstimateTotalSeconds(50, 100, 10), 20);
    EXPECT_EQ(PriceListImport::EstimateTotalSeconds(3, 10, 1), 3); // 3.33 rounds down
    EXPECT_EQ(PriceListImport::EstimateTotalSeconds(4, 10, 1), 3); // 2.5 rounds away from zero
}

} // namespace
