/*
 * Checks that the grid's item model over a dataset reads rows lazily and follows the dataset's
 * changes. CountingTable passes Table's two page reads through unchanged and tallies their rows,
 * so the large-table test can bound what opening a grid and jumping to its end cost. The other
 * tests drive a DatasetModel with no view. Edits through setData move the dataset's cursor and are
 * posted on leaving the row, and inserts and appends show as rows. Calculated fields add columns,
 * and disabled controls hold notifications back. A query gives a read-only model, and column looks
 * change only the shown text and alignment, not the edit value.
 */
#include "DataFormFixture.h"

#include "engine/Query.h"
#include "platform/ScriptedUserInteraction.h"
#include "ui/DatasetGrid.h"
#include "ui/DatasetModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace uitest;
using State = engine::Dataset::State;

namespace {

// A table that counts the rows it reads from its store.
class CountingTable : public Table {
public:
    using Table::Table;
    // Rows returned by either page read, summed; the test resets it to zero to measure one step.
    qint64 rowsRead = 0;

protected:
    // Both read paths are counted, by a starting record in either direction and by offset, so no
    // way of filling the grid escapes the tally.
    std::vector<Record> fetchPage(const Record *from, bool forward, int limit) override
    {
        auto rows = Table::fetchPage(from, forward, limit);
        rowsRead += qint64(rows.size());
        return rows;
    }
    std::vector<Record> fetchAt(int offset, int limit) override
    {
        auto rows = Table::fetchAt(offset, limit);
        rowsRead += qint64(rows.size());
        return rows;
    }
};

// Generates `count` articles in one statement with a recursive CTE: codes A000001 onward, price i
// × 0.5, all in list L1, with count bound to ?1.
void fillArticles(Database &db, int count)
{
    db.exec("INSERT INTO mag00 (LISTINO, CODICE, DESCRIZION, PREZZO) "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
            "SELECT 'L1', printf('A%06d', i), 'Articolo ' || i, i * 0.5 FROM n",
            {count});
}

} // namespace

TEST(DatasetModel, ALargeTableOpensInTheGridReadingOnlyAWindow)
{
    FormData d;
    // With 100000 rows, a full read shows up at once against the 1000-row bound below.
    fillArticles(d.db, 100000);
    CountingTable t(d.db);
    t.setTableName("mag00.dbf");
    t.setIndexName("CODICE");
    t.open();
    DataSource src(&t);
    ui::DBGrid grid;
    grid.resize(600, 400);
    grid.setDataSource(&src);
    showActive(grid);
    grid.setFocus();
    QApplication::processEvents();

    auto &m = *grid.datasetModel();
    EXPECT_EQ(m.rowCount(), 100000);
    EXPECT_LT(t.rowsRead, 1000) << "opening read " << t.rowsRead << " rows";
    EXPECT_EQ(m.index(0, m.columnOf("CODICE")).data().toString(), "A000001");

    // To the end and back: each jump reads a window around the rows shown.
    t.rowsRead = 0;
    // Ctrl+End goes to the last row, A100000 at row 99999, and the tally checked later shows the
    // rows between are not all read.
    pressKey(&grid, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(t.fieldByName("CODICE").asString(), "A100000");
    EXPECT_EQ(grid.currentIndex().row(), 99999);
    EXPECT_EQ(m.index(99999, m.columnOf("DESCRIZION")).data().toString(), "Articolo 100000");
    pressKey(&grid, Qt::Key_PageUp);
    QApplication::processEvents();
    EXPECT_LT(t.fieldByName("CODICE").asString(), "A100000");
    // Moving the dataset itself, not the view, still moves the grid's current row back to 0.
    t.first();
    QApplication::processEvents();
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_LT(t.rowsRead, 2000) << "moving read " << t.rowsRead << " rows";
}

TEST(DatasetModel, FollowsEditsInsertsAndStructureWithoutAView)
{
    FormData d;
    Table t(d.db);
    t.setTableName("clienti.DBF");
    t.setIndexName("CODICE");
    t.open();
    platform::ScriptedUserInteraction ui;
    ui::DatasetModel m;
    m.setUserInteraction(&ui);
    m.setDataset(&t);
    QSignalSpy rows(&m, &ui::DatasetModel::currentRowChanged);
    const int ragsoc = m.columnOf("RAGSOC");
    ASSERT_GE(ragsoc, 0);
    // Seven columns, one per clienti field.
    EXPECT_EQ(m.columnCount(), 7);

    // Setting data moves to the row and edits it; moving away posts.
    ASSERT_TRUE(m.setData(m.index(1, ragsoc), QStringLiteral("Beta Due")));
    // setData on row 1 (C2) left the table in Edit: the new name shows in the model but is stored
    // only when moving away posts it.
    EXPECT_EQ(t.state(), State::Edit);
    EXPECT_EQ(m.currentRow(), 1);
    EXPECT_EQ(m.index(1, ragsoc).data().toString(), "Beta Due");
    EXPECT_EQ(d.stored("C2", "RAGSOC").toString(), "Beta Elettrica");
    ASSERT_TRUE(m.moveToRow(0));
    EXPECT_EQ(d.stored("C2", "RAGSOC").toString(), "Beta Due");
    EXPECT_EQ(t.fieldByName("CODICE").asString(), "C1");
    EXPECT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.last().first().toInt(), 0);

    // Typed text is read by the field's type; bad text is refused and shown.
    const int fido = m.columnOf("FIDO");
    // Typed text is read with "." grouping and "," decimals, so this is 1000.5.
    EXPECT_TRUE(m.setData(m.index(0, fido), QStringLiteral("1.000,5")));
    EXPECT_EQ(t.fieldByName("FIDO").asFloat(), 1000.5);
    EXPECT_FALSE(m.setData(m.index(0, fido), QStringLiteral("mille")));
    EXPECT_EQ(ui.texts(), QStringList{"«FIDO»: «mille» non è un numero valido."});
    // revert cancels the edit, so 1000.5 is never stored and C1 keeps FIDO 1234.5, which the
    // DOPPIO check below relies on.
    m.revert();
    EXPECT_EQ(t.state(), State::Browse);

    // A record inserted from code shows at the current row, appended ones at the end.
    t.insert();
    EXPECT_EQ(m.rowCount(), 4);
    // A record inserted from code sits at the current row, 0, and cancel removes it again.
    EXPECT_EQ(m.newRow(), 0);
    t.cancel();
    EXPECT_EQ(m.rowCount(), 3);
    ASSERT_TRUE(m.appendRow());
    EXPECT_EQ(m.newRow(), 3);
    t.fieldByName("CODICE").setValue("C0");
    EXPECT_EQ(m.index(3, 0).data().toString(), "C0");
    t.post();
    EXPECT_EQ(m.newRow(), -1);
    EXPECT_EQ(m.rowCount(), 4);
    // Once posted, C0 sorts before C1 under the CODICE index, so the appended row moves from 3 to
    // 0.
    EXPECT_EQ(m.index(0, 0).data().toString(), "C0"); // placed by the index once posted
    EXPECT_EQ(m.currentRow(), 0);

    // Calculated fields are columns too; display labels are read again on reload.
    t.close();
    t.addCalculatedField("DOPPIO", FieldType::Float, 0, 2);
    t.onCalcFields = [](Dataset &ds) {
        ds.fieldByName("DOPPIO").setValue(ds.fieldByName("FIDO").asFloat() * 2);
    };
    t.open();
    EXPECT_EQ(m.columnCount(), 8);
    // Row 1 is C1 now that C0 holds row 0: FIDO 1234.5 doubled is 2469, shown with two decimals
    // and "." grouping.
    EXPECT_EQ(m.index(1, m.columnOf("DOPPIO")).data().toString(), "2.469,00");
    EXPECT_FALSE(m.flags(m.index(1, m.columnOf("DOPPIO"))) & Qt::ItemIsEditable);

    // Controls disabled: nothing is told until they are enabled again.
    t.disableControls();
    t.appendRecord({"C5", "Epsilon"});
    EXPECT_EQ(m.rowCount(), 4);
    t.enableControls();
    EXPECT_EQ(m.rowCount(), 5);
}

TEST(DatasetModel, ShowsAReadOnlyQuery)
{
    FormData d;
    Query q(d.db);
    q.setSql("SELECT CODICE, RAGSOC FROM clienti WHERE FIDO > 50 ORDER BY CODICE");
    q.open();
    ui::DatasetModel m;
    m.setDataset(&q);
    // FIDO > 50 keeps C1 (1234.5) and C3 (99.9) and leaves out C2 (0).
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.index(1, 1).data().toString(), "Gamma Srl");
    EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.appendRow());
}

// A column can read as an amount of money, as a unit price, or only align
// right; a cell without a value stays empty.
TEST(DatasetModel, ColumnLooksShowMoneyAndPricesAsPeopleReadThem)
{
    FormData d;
    fillArticles(d.db, 2);
    d.db.exec("UPDATE mag00 SET PREZZO = 1234.5678 WHERE CODICE = 'A000001'");
    d.db.exec("UPDATE mag00 SET PREZZO = NULL WHERE CODICE = 'A000002'");
    Table t(d.db);
    t.setTableName("mag00.dbf");
    t.setIndexName("CODICE");
    t.open();
    ui::DatasetModel m;
    m.setDataset(&t);
    m.setColumns({"CODICE", "PREZZO"});
    using Look = ui::DatasetModel::ColumnLook;
    struct Case {
        Look look;
        const char *first, *second;
    };
    // Money rounds 1234.5678 to two decimals while Price keeps all four; the NULL price shows
    // empty in both, and the edit role keeps the raw number.
    for (const Case &c : {Case{Look::Money, "1.234,57", ""}, Case{Look::Price, "1.234,5678", ""}}) {
        // The column is named in lower case and still found.
        m.setColumnLook("prezzo", c.look);
        EXPECT_EQ(m.index(0, 1).data().toString(), c.first);
        EXPECT_EQ(m.index(1, 1).data().toString(), c.second);
        EXPECT_EQ(m.index(0, 1).data(Qt::EditRole).toDouble(), 1234.5678);
    }
    // CODICE is not right-aligned until it is given Look::Right, which changes its alignment but
    // not its text.
    EXPECT_FALSE(m.index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    m.setColumnLook("CODICE", Look::Right);
    EXPECT_TRUE(m.index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_EQ(m.index(0, 0).data().toString(), "A000001");
}
