#include "ShellFixture.h"

#include "engine/Database.h"
#include "engine/RowWriter.h"
#include "schema/Schema.h"
#include "shell/WorkingYear.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <stdexcept>

// A data folder made by code with document types, numerators and document
// headers, as the working-year change finds them.
class WorkingYearTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        const QString data = dir.file("Doc");
        engine::Database::createDataFolder(schema::catalogue(), data);
        db = std::make_unique<engine::Database>(schema::catalogue());
        db->openDataFolder(data, dir.file("Tmp"));
        db->exec("DELETE FROM DOC00");
        db->exec("DELETE FROM Num00");
        db->exec("DELETE FROM doct00");
    }
    void TearDown() override
    {
        db.reset();
        ShellFixture::TearDown();
    }

    void type(const char *doc, const char *codnum)
    {
        engine::RowWriter w(*db, db->table("DOC00.DBF"), {"DOC", "DESCRIZION", "CODNUM"});
        w.set(0, doc);
        w.set(1, doc);
        w.set(2, codnum);
        w.insert();
    }
    void counter(const char *codnum, int num)
    {
        engine::RowWriter w(*db, db->table("Num00.dbf"), {"CODNUM", "NUM"});
        w.set(0, codnum);
        w.set(1, num);
        w.insert();
    }
    void document(const char *year, const char *type, const QString &number)
    {
        engine::RowWriter w(*db, db->table("doct00.DBF"), {"ANNO", "TIPODOC", "NUMDOC"});
        w.set(0, year);
        w.set(1, type);
        w.set(2, number);
        w.insert();
    }
    // The numerators and the types' codes, as one text to compare.
    QString tables()
    {
        QStringList rows;
        engine::Statement t = db->prepare("SELECT DOC, CODNUM FROM DOC00 ORDER BY rowid");
        while (t.next())
            rows << t.textValue(0) + "=" + t.textValue(1);
        engine::Statement n = db->prepare("SELECT CODNUM, NUM FROM Num00 ORDER BY CODNUM");
        while (n.next())
            rows << n.textValue(0) + ":" + QString::number(n.intValue(1));
        return rows.join(" ");
    }
    // The example: types FA and DD of 2005, invoices 1 to 7 of 2006.
    void example()
    {
        type("FA", "2005FA");
        type("DD", "2005DD");
        counter("2005FA", 31);
        for (int n = 1; n <= 7; ++n)
            document("2006", "FA", QString::number(n));
        document("2005", "FA", "31");
        document("2005", "DD", "4");
    }

    std::unique_ptr<engine::Database> db;
};

TEST_F(WorkingYearTest, TheNumberingMovesToTheNewYearWithEachSeriesLastNumber)
{
    example();
    shell::ChangeWorkingYear(*db, "2006");
    EXPECT_EQ(tables(), "FA=2006FA DD=2006DD 2005FA:31 2006DD:0 2006FA:7");

    // A second run finds everything in place: nothing doubles.
    shell::ChangeWorkingYear(*db, "2006");
    EXPECT_EQ(tables(), "FA=2006FA DD=2006DD 2005FA:31 2006DD:0 2006FA:7");

    // An existing numerator of the new year is set, not added again.
    document("2006", "DD", "2");
    shell::ChangeWorkingYear(*db, "2006");
    EXPECT_EQ(tables(), "FA=2006FA DD=2006DD 2005FA:31 2006DD:2 2006FA:7");
}

TEST_F(WorkingYearTest, ASeriesSharedByTypesTakesTheHighestNumberOfAnyOfThem)
{
    type("FA", "2005FA");
    type("FD", "2005FA"); // deferred invoices and credit notes number as invoices
    type("NC", "2005FA");
    type("BO", "2005BO");
    document("2006", "FA", "1");
    document("2006", "FD", "2");
    document("2006", "BO", "9");
    shell::ChangeWorkingYear(*db, "2006");
    EXPECT_EQ(tables(), "FA=2006FA FD=2006FA NC=2006FA BO=2006BO 2006BO:9 2006FA:2");
    EXPECT_EQ(shell::MaxDocumentNumber(*db, "2006", "FA"), 2);
}

TEST_F(WorkingYearTest, AShortCodeGetsABlankSeries)
{
    type("BO", "2005");
    type("OR", "2005 X");
    shell::ChangeWorkingYear(*db, "2006");
    // Trailing blanks are not kept in stored text.
    EXPECT_EQ(tables(), "BO=2006 OR=2006 X 2006:0 2006 X:0");
}

TEST_F(WorkingYearTest, AFailureHalfWayChangesNothing)
{
    example();
    type("OF", "2005OF");
    const QString before = tables();
    for (int failAt : {1, 2, 3}) {
        shell::WorkingYearChange hooks;
        hooks.afterRow = [failAt](int row) {
            if (row == failAt)
                throw std::runtime_error("disco pieno");
        };
        EXPECT_THROW(shell::ChangeWorkingYear(*db, "2006", hooks), std::runtime_error) << failAt;
        EXPECT_EQ(tables(), before) << failAt;
    }
    // A settings file that cannot take the year: the tables stay as they were.
    shell::WorkingYearChange hooks;
    hooks.beforeCommit = [] { throw std::runtime_error("file in sola lettura"); };
    EXPECT_THROW(shell::ChangeWorkingYear(*db, "2006", hooks), std::runtime_error);
    EXPECT_EQ(tables(), before);
}

TEST_F(WorkingYearTest, TheLastNumberComparesNumbers)
{
    struct Case {
        QStringList numbers;
        qint64 expected;
    };
    const Case cases[] = {
        {{}, 0},
        {{"9", "10", "2"}, 10},     // not the text order
        {{"12/A", "3"}, 12},        // a suffix is not part of the number
        {{"A1", " 5 "}, 5},         // no leading number counts as none
    };
    for (const Case &c : cases) {
        db->exec("DELETE FROM doct00");
        for (const QString &n : c.numbers)
            document("2024", "FA", n);
        document("2023", "FA", "99");
        document("2024", "NC", "77");
        EXPECT_EQ(shell::MaxDocumentNumber(*db, "2024", "FA"), c.expected) << c.numbers.join(",").toStdString();
    }
}

TEST_F(WorkingYearTest, TheDialogShowsTheStoredYearAndOkStoresTheNewOne)
{
    example();
    // No year kept yet: the dialog starts from 1000.
    {
        shell::TFGestAnno dialog(*session, *db);
        ASSERT_TRUE(dialog.FormShow());
        EXPECT_EQ(dialog.EAnno->value(), 1000);
    }
    writeFile(programIni(), "[Tarvello]\r\nAnno=2005\r\n");
    shell::TFGestAnno dialog(*session, *db);
    ASSERT_TRUE(dialog.FormShow());
    EXPECT_EQ(dialog.EAnno->value(), 2005);
    dialog.show();
    // Typed as a person does: select the year, type the new one, click OK.
    dialog.EAnno->selectAll();
    QTest::keyClicks(dialog.EAnno, "2006");
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(value(programIni(), "Tarvello", "Anno"), "2006");
    EXPECT_EQ(session->GetWorkingYear(), "2006");
    EXPECT_EQ(tables(), "FA=2006FA DD=2006DD 2005FA:31 2006DD:0 2006FA:7");
}

TEST_F(WorkingYearTest, AYearThatIsNoNumberIsReportedAndAFailedChangeKeepsTheOldYear)
{
    writeFile(programIni(), "[Tarvello]\r\nAnno=duemila\r\n");
    {
        shell::TFGestAnno dialog(*session, *db);
        QString error;
        EXPECT_FALSE(dialog.FormShow(&error));
        EXPECT_TRUE(error.contains("duemila"));
    }
    writeFile(programIni(), "[Tarvello]\r\nAnno=2005\r\n");
    example();
    const QString before = tables();
    shell::TFGestAnno dialog(*session, *db);
    ASSERT_TRUE(dialog.FormShow());
    QStringList reported;
    dialog.reportError = [&](const QString &text) { reported << text; };
    dialog.hooks.afterRow = [](int row) {
        if (row == 2)
            throw std::runtime_error("record bloccato");
    };
    dialog.show();
    dialog.EAnno->selectAll();
    QTest::keyClicks(dialog.EAnno, "2006");
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible()); // the dialog stays open with the message
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains("record bloccato"));
    EXPECT_EQ(value(programIni(), "Tarvello", "Anno"), "2005");
    EXPECT_EQ(tables(), before);
}
