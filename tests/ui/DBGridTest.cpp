#include "DataFormFixture.h"

#include "platform/ScriptedUserInteraction.h"
#include "tests/support/QtPrinters.h"
#include "ui/DatasetGrid.h"
#include "ui/DatasetModel.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>

#include <algorithm>
#include <functional>

using namespace uitest;
using ui::DBGrid;
using State = engine::Dataset::State;

namespace {

// A grid over the customers, shown and focused.
struct GridForm {
    FormData d;
    Table t{d.db};
    DataSource src{&t};
    platform::ScriptedUserInteraction ui;
    DBGrid grid;

    GridForm()
    {
        t.setTableName("clienti.DBF");
        t.setIndexName("CODICE");
        t.open();
        t.fieldByName("RAGSOC").setDisplayLabel("Ragione sociale");
        t.fieldByName("NOTE").setVisible(false);
        grid.setUserInteraction(&ui);
        grid.setDataSource(&src);
        grid.resize(760, 260);
        showActive(grid);
        grid.setFocus();
    }

    ui::DatasetModel &model() { return *grid.datasetModel(); }
    QModelIndex cell(int row, const char *field)
    {
        return model().index(row, model().columnOf(QString::fromLatin1(field)));
    }
    QString text(int row, const char *field) { return cell(row, field).data().toString(); }
    void click(int row, const char *field)
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell(row, field)).center());
    }
    QString code() { return t.fieldByName("CODICE").asString(); }
};

} // namespace

TEST(DBGrid, ShowsTheRowsWithLabelsFormatsAndCheckBoxes)
{
    GridForm f;
    auto &m = f.model();
    ASSERT_EQ(m.rowCount(), 3);
    ASSERT_EQ(m.columnCount(), 6); // NOTE is hidden
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "CODICE");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Ragione sociale");
    EXPECT_EQ(f.text(0, "RAGSOC"), "Alfa Impianti");
    EXPECT_EQ(f.text(0, "FIDO"), "1.234,50");
    EXPECT_EQ(f.text(1, "FIDO"), "0,00");
    EXPECT_EQ(f.text(0, "DATAINS"), "05/03/2024");
    EXPECT_EQ(f.text(1, "DATAINS"), "");
    EXPECT_EQ(f.cell(0, "FIDO").data(Qt::EditRole).toDouble(), 1234.5);
    EXPECT_TRUE(f.cell(0, "FIDO").data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_FALSE(f.cell(0, "RAGSOC").data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_EQ(f.text(0, "ATTIVO"), "");
    EXPECT_EQ(f.cell(0, "ATTIVO").data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(f.cell(1, "ATTIVO").data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(f.grid.currentIndex().row(), 0);
    EXPECT_EQ(m.headerData(0, Qt::Vertical).toString(), QString(QChar(0x25B8)));
    EXPECT_GT(f.grid.columnWidth(1), f.grid.columnWidth(0)); // 40 characters against 10

    // Chosen columns with their own titles, as the list window sets them.
    f.grid.setColumns({"CODICE", "RAGSOC", "NOSUCH"}, {"Codice", "Descrizione", "x"});
    ASSERT_EQ(m.columnCount(), 2);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Descrizione");
    EXPECT_EQ(f.text(2, "RAGSOC"), "Gamma Srl");

    // Closing empties the grid; opening fills it again.
    f.t.close();
    EXPECT_EQ(m.rowCount(), 0);
    f.t.open();
    EXPECT_EQ(m.rowCount(), 3);
}

TEST(DBGrid, EditingACellAndLeavingTheRowPostsIt)
{
    GridForm f;
    f.click(1, "RAGSOC");
    EXPECT_EQ(f.code(), "C2");
    typeText(&f.grid, "Beta Spa");
    EXPECT_EQ(f.t.state(), State::Edit);
    EXPECT_EQ(f.model().headerData(1, Qt::Vertical).toString(), "I");
    pressKey(&f.grid, Qt::Key_Down);
    EXPECT_EQ(f.t.state(), State::Browse);
    EXPECT_EQ(f.d.stored("C2", "RAGSOC").toString(), "Beta Spa");
    EXPECT_EQ(f.code(), "C3");
    EXPECT_EQ(f.grid.currentIndex().row(), 2);
    EXPECT_EQ(f.text(1, "RAGSOC"), "Beta Spa");

    // A number typed the Italian way; Enter closes the cell, the row stays in edit.
    f.click(0, "FIDO");
    typeText(&f.grid, "2.500,75");
    pressKey(&f.grid, Qt::Key_Return);
    EXPECT_EQ(f.t.state(), State::Edit);
    EXPECT_EQ(f.text(0, "FIDO"), "2.500,75");
    EXPECT_EQ(f.d.stored("C1", "FIDO").toDouble(), 1234.5);
    f.click(2, "RAGSOC");
    EXPECT_EQ(f.d.stored("C1", "FIDO").toDouble(), 2500.75);
    EXPECT_EQ(f.code(), "C3");

    // A date, and a date cleared.
    f.click(1, "DATAINS");
    typeText(&f.grid, "7/1/2025");
    pressKey(&f.grid, Qt::Key_Up);
    EXPECT_EQ(f.d.stored("C2", "DATAINS").toString(), "2025-01-07");
    EXPECT_TRUE(f.ui.shown.isEmpty());
}

TEST(DBGrid, EscapeCancelsTheRecordsEdit)
{
    GridForm f;
    f.click(0, "RAGSOC");
    typeText(&f.grid, "Zeta");
    pressKey(&f.grid, Qt::Key_Escape); // inside the cell editor
    EXPECT_EQ(f.t.state(), State::Browse);
    EXPECT_EQ(f.text(0, "RAGSOC"), "Alfa Impianti");

    typeText(&f.grid, "Zeta");
    pressKey(&f.grid, Qt::Key_Return);
    EXPECT_EQ(f.text(0, "RAGSOC"), "Zeta");
    pressKey(&f.grid, Qt::Key_Escape); // on the grid, the cell closed
    EXPECT_EQ(f.t.state(), State::Browse);
    EXPECT_EQ(f.text(0, "RAGSOC"), "Alfa Impianti");
    pressKey(&f.grid, Qt::Key_Down);
    EXPECT_EQ(f.d.stored("C1", "RAGSOC").toString(), "Alfa Impianti");
    EXPECT_EQ(f.code(), "C2");
}

TEST(DBGrid, RefusedInputAndPostsAreShownAndKeepTheRow)
{
    GridForm f;
    f.click(0, "FIDO");
    typeText(&f.grid, "12,3,4");
    pressKey(&f.grid, Qt::Key_Return);
    EXPECT_EQ(f.ui.texts(), QStringList{"«FIDO»: «12,3,4» non è un numero valido."});
    EXPECT_EQ(f.text(0, "FIDO"), "1.234,50");

    // A required field left blank: the post is refused and the row stays current.
    f.ui.clear();
    f.t.fieldByName("RAGSOC").setRequired(true);
    f.click(0, "RAGSOC");
    pressKey(&f.grid, Qt::Key_F2);
    pressKey(&f.grid, Qt::Key_A, Qt::ControlModifier);
    pressKey(&f.grid, Qt::Key_Delete);
    pressKey(&f.grid, Qt::Key_Return);
    pressKey(&f.grid, Qt::Key_Down);
    EXPECT_EQ(f.ui.texts(), QStringList{"Il campo Ragione sociale deve avere un valore."});
    EXPECT_EQ(f.t.state(), State::Edit);
    EXPECT_EQ(f.grid.currentIndex().row(), 0);
    EXPECT_EQ(f.code(), "C1");

    // An abort in a handler keeps the row too, and shows nothing.
    f.ui.clear();
    f.t.beforePost = [](Dataset &) { engine::Abort(); };
    f.click(2, "RAGSOC");
    EXPECT_TRUE(f.ui.shown.isEmpty());
    EXPECT_EQ(f.grid.currentIndex().row(), 0);
    EXPECT_EQ(f.t.state(), State::Edit);
    pressKey(&f.grid, Qt::Key_Escape);
    EXPECT_EQ(f.d.stored("C1", "RAGSOC").toString(), "Alfa Impianti");
}

TEST(DBGrid, TheCurrentRowFollowsTheDatasetBothWays)
{
    GridForm f;
    f.t.last();
    EXPECT_EQ(f.grid.currentIndex().row(), 2);
    f.t.first();
    EXPECT_EQ(f.grid.currentIndex().row(), 0);
    ASSERT_TRUE(f.t.locate("CODICE", {"C2"}));
    EXPECT_EQ(f.grid.currentIndex().row(), 1);
    EXPECT_TRUE(f.grid.selectionModel()->isRowSelected(1, {}));

    f.click(2, "RAGSOC");
    EXPECT_EQ(f.code(), "C3");
    pressKey(&f.grid, Qt::Key_Up);
    EXPECT_EQ(f.code(), "C2");
    pressKey(&f.grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(f.code(), "C1");
    EXPECT_EQ(f.model().currentRow(), 0);
}

TEST(DBGrid, NewRecordsFromTheKeyboard)
{
    GridForm f;
    // Down on the last row appends a record shown after it.
    f.click(2, "CODICE");
    pressKey(&f.grid, Qt::Key_Down);
    EXPECT_EQ(f.t.state(), State::Insert);
    EXPECT_EQ(f.model().rowCount(), 4);
    EXPECT_EQ(f.model().newRow(), 3);
    EXPECT_EQ(f.grid.currentIndex().row(), 3);
    EXPECT_EQ(f.model().headerData(3, Qt::Vertical).toString(), "*");
    typeText(&f.grid, "C9");
    pressKey(&f.grid, Qt::Key_Tab);
    typeText(&f.grid, "Nuovo cliente");
    pressKey(&f.grid, Qt::Key_Up);
    EXPECT_EQ(f.t.state(), State::Browse);
    EXPECT_EQ(f.d.stored("C9", "RAGSOC").toString(), "Nuovo cliente");
    EXPECT_EQ(f.model().rowCount(), 4);
    EXPECT_EQ(f.code(), "C3");

    // Insert starts a record at the current row; Escape drops it.
    f.click(1, "CODICE");
    pressKey(&f.grid, Qt::Key_Insert);
    EXPECT_EQ(f.t.state(), State::Insert);
    EXPECT_EQ(f.model().newRow(), 1);
    EXPECT_EQ(f.text(2, "CODICE"), "C2");
    pressKey(&f.grid, Qt::Key_Escape);
    EXPECT_EQ(f.model().rowCount(), 4);
    EXPECT_EQ(f.code(), "C2");
    EXPECT_EQ(f.grid.currentIndex().row(), 1);

    // A new record left untouched is dropped when the user moves away.
    pressKey(&f.grid, Qt::Key_End, Qt::ControlModifier);
    pressKey(&f.grid, Qt::Key_Down);
    EXPECT_EQ(f.t.state(), State::Insert);
    pressKey(&f.grid, Qt::Key_Up);
    EXPECT_EQ(f.t.state(), State::Browse);
    EXPECT_EQ(f.d.db.scalar("SELECT COUNT(*) FROM clienti").toInt(), 4);
    EXPECT_EQ(f.model().rowCount(), 4);
}

// A new record is entered at its first editable column, whatever key
// started it and whatever column the cursor was in.
TEST(DBGrid, ANewRecordStartsAtItsFirstEditableColumn)
{
    const struct {
        Qt::Key key;
        bool codeShownOnly;
        const char *first;
    } cases[] = {{Qt::Key_Down, false, "CODICE"},
                 {Qt::Key_Insert, false, "CODICE"},
                 {Qt::Key_Down, true, "RAGSOC"},
                 {Qt::Key_Insert, true, "RAGSOC"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << (c.codeShownOnly ? " code shown only" : ""));
        GridForm f;
        if (c.codeShownOnly)
            f.model().setReadOnlyFields({"CODICE"});
        f.click(2, "FIDO");
        pressKey(&f.grid, c.key);
        ASSERT_EQ(f.t.state(), State::Insert);
        EXPECT_EQ(f.grid.currentIndex().row(), f.model().newRow());
        EXPECT_EQ(f.grid.currentIndex().column(), f.model().columnOf(c.first));
    }
}

// Insert and Down pressed while a cell is still being typed in act on the
// record with that text, and what is typed next goes into the new record:
// three records typed one after the other are three records stored.
TEST(DBGrid, InsertAndDownWithACellOpenKeepWhatWasTyped)
{
    GridForm f;
    f.click(1, "CODICE");
    for (const char *code : {"C7", "C8", "C9"}) {
        pressKey(&f.grid, Qt::Key_Insert);
        pressKey(&f.grid, Qt::Key_Home);
        typeText(&f.grid, QString::fromLatin1(code));
        pressKey(&f.grid, Qt::Key_Tab);
        typeText(&f.grid, QStringLiteral("Cliente ") + QString::fromLatin1(code));
    }
    pressKey(&f.grid, Qt::Key_Up);
    EXPECT_EQ(f.t.state(), State::Browse);
    for (const char *code : {"C7", "C8", "C9"})
        EXPECT_EQ(f.d.stored(QString::fromLatin1(code), "RAGSOC").toString(), QStringLiteral("Cliente ") + code);
    EXPECT_EQ(f.model().rowCount(), 6);

    // Down on a new last record whose only text is still in its cell posts
    // it and starts the next one.
    pressKey(&f.grid, Qt::Key_End, Qt::ControlModifier);
    pressKey(&f.grid, Qt::Key_Down);
    pressKey(&f.grid, Qt::Key_Home);
    typeText(&f.grid, QStringLiteral("D1"));
    pressKey(&f.grid, Qt::Key_Down);
    EXPECT_EQ(f.d.db.scalar("SELECT COUNT(*) FROM clienti WHERE CODICE = 'D1'").toInt(), 1);
    EXPECT_EQ(f.t.state(), State::Insert);
    EXPECT_EQ(f.model().newRow(), f.model().rowCount() - 1);
    EXPECT_TRUE(f.ui.shown.isEmpty());
}

// Rows typed one after the other with Down between them: each Down posts
// the row just typed and starts an empty one at its first column, so the
// next keys never overwrite a row entered. The empty row left last is
// dropped, also when the table gives new rows values of its own.
TEST(DBGrid, RowsTypedWithDownBetweenThemAreAllStored)
{
    GridForm f;
    f.t.onNewRecord = [](Dataset &d) { d.fieldByName("LISTINO").setValue("01"); };
    f.click(2, "RAGSOC");
    pressKey(&f.grid, Qt::Key_Down);
    ASSERT_EQ(f.t.state(), State::Insert);
    pressKey(&f.grid, Qt::Key_Home);
    const QStringList rows = {"D1|Primo", "D2|Secondo", "D3|Terzo"};
    for (const QString &row : rows) {
        EXPECT_EQ(f.grid.currentIndex().column(), 0) << row.toStdString();
        typeText(&f.grid, row.section('|', 0, 0));
        pressKey(&f.grid, Qt::Key_Tab);
        typeText(&f.grid, row.section('|', 1, 1)); // its cell still open
        pressKey(&f.grid, Qt::Key_Down);
    }
    for (const QString &row : rows)
        EXPECT_EQ(f.d.stored(row.section('|', 0, 0), "RAGSOC").toString(), row.section('|', 1, 1));
    EXPECT_EQ(f.d.db.scalar("SELECT COUNT(*) FROM clienti").toInt(), 6);
    ASSERT_EQ(f.t.state(), State::Insert);
    EXPECT_EQ(f.model().rowCount(), 7);
    // Down again on the empty row does nothing; Up leaves it, and it goes.
    pressKey(&f.grid, Qt::Key_Down);
    EXPECT_EQ(f.model().rowCount(), 7);
    pressKey(&f.grid, Qt::Key_Up);
    EXPECT_EQ(f.t.state(), State::Browse);
    EXPECT_EQ(f.d.db.scalar("SELECT COUNT(*) FROM clienti").toInt(), 6);
    EXPECT_EQ(f.model().rowCount(), 6);
    EXPECT_TRUE(f.ui.shown.isEmpty()) << f.ui.texts().join('|').toStdString();

    // A row refused on post stays, with what was typed, and no other starts.
    f.t.fieldByName("RAGSOC").setRequired(true);
    pressKey(&f.grid, Qt::Key_End, Qt::ControlModifier);
    pressKey(&f.grid, Qt::Key_Down);
    pressKey(&f.grid, Qt::Key_Home);
    typeText(&f.grid, "D4");
    pressKey(&f.grid, Qt::Key_Down);
    EXPECT_EQ(f.ui.texts(), QStringList{"Il campo Ragione sociale deve avere un valore."});
    EXPECT_EQ(f.t.state(), State::Insert);
    EXPECT_EQ(f.t.fieldByName("CODICE").asString(), "D4");
    EXPECT_EQ(f.model().rowCount(), 7);
}

// Escape inside an open cell puts back that cell only: what the row had
// before (a new row above all) stays. Escape on the grid then drops the
// record's edit.
TEST(DBGrid, EscapeInACellPutsBackThatCellOnly)
{
    GridForm f;
    f.click(2, "CODICE");
    pressKey(&f.grid, Qt::Key_Down);
    pressKey(&f.grid, Qt::Key_Home);
    typeText(&f.grid, "D1");
    pressKey(&f.grid, Qt::Key_Tab);
    typeText(&f.grid, "Nome");
    pressKey(&f.grid, Qt::Key_Escape); // inside the cell
    EXPECT_EQ(f.t.state(), State::Insert);
    EXPECT_EQ(f.model().rowCount(), 4);
    EXPECT_EQ(f.t.fieldByName("CODICE").asString(), "D1");
    EXPECT_EQ(f.t.fieldByName("RAGSOC").asString(), "");
    EXPECT_EQ(QApplication::focusWidget(), &f.grid);
    pressKey(&f.grid, Qt::Key_Escape); // on the grid
    EXPECT_EQ(f.t.state(), State::Browse);
    EXPECT_EQ(f.model().rowCount(), 3);

    // A stored row: a cell written stays when another is put back.
    f.click(0, "FIDO");
    typeText(&f.grid, "10");
    pressKey(&f.grid, Qt::Key_Return);
    f.click(0, "RAGSOC");
    typeText(&f.grid, "Zeta");
    pressKey(&f.grid, Qt::Key_Escape);
    EXPECT_EQ(f.t.state(), State::Edit);
    EXPECT_EQ(f.text(0, "RAGSOC"), "Alfa Impianti");
    EXPECT_EQ(f.text(0, "FIDO"), "10,00");
    pressKey(&f.grid, Qt::Key_Down);
    EXPECT_EQ(f.d.stored("C1", "FIDO").toDouble(), 10);
    EXPECT_EQ(f.d.stored("C1", "RAGSOC").toString(), "Alfa Impianti");
}

// A grid that may not add rows still writes the open cell on every key that
// leaves it, also where the key leads nowhere: Down on the last row, Up on
// the first, Insert.
TEST(DBGrid, KeysThatLeadNowhereStillWriteTheOpenCell)
{
    GridForm f;
    f.grid.setAllowsNewRows(false);
    const struct {
        int row;
        Qt::Key key;
        const char *code;
    } cases[] = {{2, Qt::Key_Down, "C3"}, {0, Qt::Key_Up, "C1"}, {1, Qt::Key_Insert, "C2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        f.click(c.row, "RAGSOC");
        typeText(&f.grid, "Scritta");
        pressKey(&f.grid, c.key);
        EXPECT_EQ(f.text(c.row, "RAGSOC"), "Scritta");
        EXPECT_EQ(QApplication::focusWidget(), &f.grid) << "the cell closed";
        EXPECT_EQ(f.model().rowCount(), 3);
        EXPECT_EQ(f.t.state(), State::Edit);
        pressKey(&f.grid, c.row == 0 ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(f.d.stored(c.code, "RAGSOC").toString(), "Scritta");
    }
    EXPECT_TRUE(f.ui.shown.isEmpty());
}

TEST(DBGrid, ClickingABooleanCellInvertsIt)
{
    GridForm f;
    f.click(1, "ATTIVO");
    EXPECT_EQ(f.t.state(), State::Edit);
    EXPECT_EQ(f.cell(1, "ATTIVO").data(Qt::CheckStateRole).toInt(), Qt::Checked);
    f.click(0, "RAGSOC");
    EXPECT_EQ(f.d.stored("C2", "ATTIVO").toInt(), 1);

    // The list window's way: the click posts at once. Space does the same.
    f.grid.setBooleanClickPosts(true);
    f.click(2, "ATTIVO");
    EXPECT_EQ(f.t.state(), State::Browse);
    EXPECT_EQ(f.d.stored("C3", "ATTIVO").toInt(), 0);
    pressKey(&f.grid, Qt::Key_Space);
    EXPECT_EQ(f.d.stored("C3", "ATTIVO").toInt(), 1);
}

TEST(DBGrid, AReadOnlyGridOrDatasetChangesNothing)
{
    GridForm f;
    f.grid.setReadOnly(true);
    f.click(1, "RAGSOC");
    typeText(&f.grid, "x");
    f.click(1, "ATTIVO");
    pressKey(&f.grid, Qt::Key_End, Qt::ControlModifier);
    pressKey(&f.grid, Qt::Key_Down);
    pressKey(&f.grid, Qt::Key_Insert);
    EXPECT_EQ(f.t.state(), State::Browse);
    EXPECT_EQ(f.model().rowCount(), 3);
    EXPECT_EQ(f.code(), "C3"); // moving still works

    f.grid.setReadOnly(false);
    f.t.fieldByName("RAGSOC").setReadOnly(true);
    f.click(0, "RAGSOC");
    typeText(&f.grid, "x");
    EXPECT_EQ(f.t.state(), State::Browse);
    EXPECT_FALSE(f.model().flags(f.cell(0, "RAGSOC")) & Qt::ItemIsEditable);
    EXPECT_TRUE(f.model().flags(f.cell(0, "FIDO")) & Qt::ItemIsEditable);
    EXPECT_TRUE(f.ui.shown.isEmpty());
}

TEST(DBGrid, CtrlAndShiftClicksAddRowsToAMultipleSelectionWhileTheDatasetFollows)
{
    GridForm f;
    f.grid.setReadOnly(true);
    f.grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto selected = [&] {
        QList<int> rows;
        for (const QModelIndex &i : f.grid.selectionModel()->selectedRows())
            rows << i.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    f.click(0, "RAGSOC");
    EXPECT_EQ(selected(), QList<int>{0});
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      f.grid.visualRect(f.cell(2, "RAGSOC")).center());
    EXPECT_EQ(selected(), (QList<int>{0, 2}));
    EXPECT_EQ(f.code(), "C3");
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      f.grid.visualRect(f.cell(1, "RAGSOC")).center());
    EXPECT_EQ(f.code(), "C2");
    EXPECT_FALSE(selected().isEmpty());
    // A plain click starts again from one row; moving the dataset in code selects its row.
    f.click(1, "RAGSOC");
    EXPECT_EQ(selected(), QList<int>{1});
    f.t.first();
    EXPECT_EQ(selected(), QList<int>{0});
}

namespace {

int storedCustomers(GridForm &f)
{
    return f.d.db.scalar("SELECT COUNT(*) FROM clienti").toInt();
}

} // namespace

// Ctrl+Delete takes the current row away once "Cancellare il record?" is
// answered Yes; No keeps it, and a cell open with what was typed stays as
// it is. A new row not yet stored goes without a trace.
TEST(DBGrid, CtrlDeleteTakesTheCurrentRowAwayOnceAnsweredYes)
{
    using Shown = platform::ScriptedUserInteraction::Shown;
    GridForm f;
    f.click(1, "RAGSOC");
    ASSERT_EQ(f.code(), "C2");
    f.ui.yesNoAnswers = {false};
    pressKey(&f.grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(f.ui.texts(Shown::Question), QStringList{"Cancellare il record?"});
    EXPECT_EQ(storedCustomers(f), 3);
    EXPECT_EQ(f.model().rowCount(), 3);

    f.ui.clear();
    f.ui.yesNoAnswers = {true};
    pressKey(&f.grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(f.ui.texts(Shown::Question), QStringList{"Cancellare il record?"});
    EXPECT_EQ(storedCustomers(f), 2);
    EXPECT_FALSE(f.d.stored("C2", "RAGSOC").isValid());
    EXPECT_EQ(f.model().rowCount(), 2);
    EXPECT_EQ(f.code(), "C3") << "the row after it becomes the current one";
    EXPECT_EQ(f.grid.currentIndex().row(), 1);

    // Typed over, the cell still open: No leaves it open as typed; Yes
    // takes the row away with what was typed.
    f.click(0, "RAGSOC");
    typeText(&f.grid, "Sbagliato");
    ASSERT_TRUE(f.grid.isCellOpen());
    f.ui.clear();
    f.ui.yesNoAnswers = {false};
    pressKey(&f.grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(f.ui.texts(), QStringList{"Cancellare il record?"});
    EXPECT_TRUE(f.grid.isCellOpen());
    auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(), "Sbagliato");
    f.ui.yesNoAnswers = {true};
    pressKey(&f.grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(f.grid.isCellOpen());
    EXPECT_EQ(f.t.state(), State::Browse);
    EXPECT_EQ(storedCustomers(f), 1);
    EXPECT_EQ(f.d.db.scalar("SELECT COUNT(*) FROM clienti WHERE RAGSOC = 'Sbagliato'").toInt(), 0);
    EXPECT_EQ(f.model().rowCount(), 1);

    // A new row, typed into and not stored, goes with nothing stored.
    pressKey(&f.grid, Qt::Key_Insert);
    ASSERT_EQ(f.t.state(), State::Insert);
    typeText(&f.grid, "C9");
    f.ui.yesNoAnswers = {true};
    pressKey(&f.grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(f.t.state(), State::Browse);
    EXPECT_EQ(f.model().rowCount(), 1);
    EXPECT_EQ(storedCustomers(f), 1);
    EXPECT_EQ(f.code(), "C3");
    EXPECT_TRUE(f.ui.texts(Shown::Warning).isEmpty()) << f.ui.texts().join('|').toStdString();
}

// Where no row may be taken away, Ctrl+Delete asks nothing and changes
// nothing: a read-only grid, a dataset that cannot be changed, no one to
// ask, an empty list; Delete without Ctrl is not the key. Each grid, put
// back as it was, takes the key again.
TEST(DBGrid, CtrlDeleteIsIgnoredWhereNoRowMayBeTakenAway)
{
    const struct {
        const char *what;
        std::function<void(GridForm &)> set, undo;
        Qt::KeyboardModifiers modifiers = Qt::ControlModifier;
    } cases[] = {
        {"a read-only grid", [](GridForm &f) { f.grid.setReadOnly(true); }, [](GridForm &f) { f.grid.setReadOnly(false); }},
        {"a read-only dataset", [](GridForm &f) { f.t.setReadOnly(true); }, [](GridForm &f) { f.t.setReadOnly(false); }},
        {"no one to ask", [](GridForm &f) { f.grid.setUserInteraction(nullptr); },
         [](GridForm &f) { f.grid.setUserInteraction(&f.ui); }},
        {"an empty list",
         [](GridForm &f) {
             f.t.setCondition("CODICE = 'NESSUNO'");
             f.t.refresh();
         },
         [](GridForm &f) {
             f.t.clearCondition();
             f.t.refresh();
         }},
        {"Delete without Ctrl", [](GridForm &) {}, [](GridForm &) {}, Qt::NoModifier},
        {"Shift+Delete", [](GridForm &) {}, [](GridForm &) {}, Qt::ShiftModifier},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        GridForm f;
        f.click(1, "RAGSOC");
        c.set(f);
        f.ui.yesNoAnswers = {true};
        pressKey(&f.grid, Qt::Key_Delete, c.modifiers);
        EXPECT_TRUE(f.ui.texts().isEmpty()) << f.ui.texts().join('|').toStdString();
        EXPECT_EQ(storedCustomers(f), 3);
        c.undo(f);
        f.click(1, "RAGSOC");
        f.ui.yesNoAnswers = {true};
        pressKey(&f.grid, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(storedCustomers(f), 2);
        EXPECT_FALSE(f.d.stored("C2", "RAGSOC").isValid());
    }
}
