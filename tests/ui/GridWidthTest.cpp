// The grid's columns share its width: the widest text column takes what the
// others leave, and on a narrow grid the widest text columns give up width
// alike so that the figures stay in sight; a wider grid gives it back.

#include "DataFormFixture.h"

#include "ui/DatasetGrid.h"
#include "ui/DatasetModel.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>

#include <cstdlib>

using namespace uitest;

namespace {

struct WidthForm {
    FormData d;
    Table t{d.db};
    DataSource src{&t};
    ui::DBGrid grid;

    WidthForm()
    {
        t.setTableName("clienti.DBF");
        t.setIndexName("CODICE");
        t.open();
        grid.setDataSource(&src);
        grid.setColumns({"CODICE", "RAGSOC", "LISTINO", "FIDO", "DATAINS", "NOTE"},
                        {"Codice", "Ragione sociale", "Listino", "Fido", "Inserito", "Note"});
    }
    void show(int width)
    {
        grid.resize(width, 200);
        showActive(grid);
        QApplication::processEvents();
    }
    int column(const char *field) { return grid.datasetModel()->columnOf(QString::fromLatin1(field)); }
    int width(const char *field) { return grid.columnWidth(column(field)); }
    int viewport() { return grid.viewport()->width(); }
    bool inSight(const char *field)
    {
        const int c = column(field);
        return grid.columnViewportPosition(c) >= 0
               && grid.columnViewportPosition(c) + grid.columnWidth(c) <= viewport();
    }
};

} // namespace

TEST(GridWidth, TheWidestTextColumnTakesOrGivesTheSpareWidth)
{
    WidthForm f;
    f.show(1100);
    const int fittedCode = f.width("CODICE");
    EXPECT_EQ(f.grid.horizontalHeader()->length(), f.viewport());
    EXPECT_GT(f.width("RAGSOC"), 2 * fittedCode) << "the name takes the spare width";
    const auto widths = [&f] {
        return QList<int>{f.width("CODICE"), f.width("RAGSOC"), f.width("LISTINO"),
                          f.width("FIDO"),   f.width("DATAINS"), f.width("NOTE")};
    };
    const QList<int> wide = widths();

    // Narrow: the name and the notes give up width; the figures stay whole.
    f.grid.resize(620, 200);
    QApplication::processEvents();
    EXPECT_EQ(f.grid.horizontalHeader()->length(), f.viewport());
    EXPECT_EQ(f.grid.horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(f.inSight("FIDO"));
    EXPECT_TRUE(f.inSight("DATAINS"));
    EXPECT_EQ(f.width("FIDO"), wide[3]);
    EXPECT_LT(f.width("NOTE"), wide[5]) << "the notes give as well";
    EXPECT_LE(std::abs(f.width("RAGSOC") - f.width("NOTE")), 1) << "the wide text columns end up alike";
    EXPECT_EQ(f.width("CODICE"), fittedCode) << "a code never narrower than it fits";

    // Narrower still: no text column goes below its title.
    f.grid.resize(480, 200);
    QApplication::processEvents();
    EXPECT_GE(f.width("RAGSOC"), f.grid.horizontalHeader()->fontMetrics().horizontalAdvance("Ragione sociale"));
    EXPECT_EQ(f.width("FIDO"), wide[3]);

    // Too narrow for the columns even at their floors: the grid scrolls
    // sideways anyway, so no text column is cut down for nothing.
    WidthForm plain;
    plain.grid.setFillsWidth(false);
    plain.show(300);
    f.grid.resize(300, 200);
    QApplication::processEvents();
    EXPECT_GT(f.grid.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(f.width("RAGSOC"), plain.width("RAGSOC"));
    EXPECT_EQ(f.width("NOTE"), plain.width("NOTE"));

    // Wide again: every column as it was.
    f.grid.resize(1100, 200);
    QApplication::processEvents();
    EXPECT_EQ(widths(), wide);

    // A width the window sets is shared out again: the name gives up what the code takes.
    f.grid.setColumnWidth(f.column("CODICE"), fittedCode + 40);
    QApplication::processEvents();
    EXPECT_EQ(f.width("RAGSOC"), wide[1] - 40);
    EXPECT_EQ(f.grid.horizontalHeader()->length(), f.viewport());
}

TEST(GridWidth, AHeaderThatStretchesItselfOrAGridThatDoesNotShareIsLeftAsSet)
{
    for (const bool stretchLast : {true, false}) {
        WidthForm f;
        if (stretchLast)
            f.grid.horizontalHeader()->setStretchLastSection(true);
        else
            f.grid.setFillsWidth(false);
        f.grid.fitColumns();
        const int name = f.width("RAGSOC");
        f.show(900);
        EXPECT_EQ(f.width("RAGSOC"), name) << stretchLast;
    }
}

TEST(GridWidth, ACodeColumnFitsItsCodesAndNeverGivesWidth)
{
    FormData d;
    d.db.exec("INSERT INTO mag00 (LISTINO, CODICE, DESCRIZION, PREZZO) VALUES "
              "('ELN', 'N4301', 'MAGNETOTERMICO 1P+N C10 4,5KA', 24.6), "
              "('ELN', '20201', 'INTERRUTTORE 1P 16AX PLANA BIANCO', 6.3)");
    Table t{d.db};
    t.setTableName("mag00.dbf");
    t.setIndexName("CODICE");
    DataSource src{&t};
    ui::DBGrid grid;
    grid.setDataSource(&src);
    grid.setColumns({"LISTINO", "CODICE", "DESCRIZION", "PREZZO"}, {"Listino", "Codice", "Descrizione", "Prezzo"});
    grid.setCodeColumn("CODICE", 0);
    t.open();
    grid.resize(700, 200);
    showActive(grid);
    QApplication::processEvents();
    const int code = grid.datasetModel()->columnOf("CODICE");
    const int description = grid.datasetModel()->columnOf("DESCRIZION");
    const auto needed = [&grid, code] {
        int widest = grid.titleWidth(code);
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            widest = std::max(widest,
                              grid.fontMetrics().horizontalAdvance(grid.model()->index(row, code).data().toString()) + 12);
        return widest;
    };
    // Its codes and title, not the 23 characters of its field; the description takes the rest.
    EXPECT_EQ(grid.columnWidth(code), needed());
    EXPECT_EQ(grid.stretchColumn(), description);
    EXPECT_EQ(grid.horizontalHeader()->length(), grid.viewport()->width());

    // Narrow: the description gives, the code does not.
    grid.resize(440, 200);
    QApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(code), needed());
    EXPECT_LT(grid.columnWidth(description), 200);
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);

    // Rows read anew with a longer code: the column fits it.
    d.db.exec("INSERT INTO mag00 (LISTINO, CODICE, DESCRIZION) VALUES ('ELN', 'FG16OR16-3G1,5-MMQ', 'CAVO')");
    t.refresh();
    QApplication::processEvents();
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.columnWidth(code), needed());
    EXPECT_GE(grid.columnWidth(code), grid.fontMetrics().horizontalAdvance("FG16OR16-3G1,5-MMQ") + 6);

    // Given a length instead: codes of that many characters fit, whatever the rows.
    grid.setCodeColumn("CODICE", 20);
    EXPECT_EQ(grid.columnWidth(code), grid.fontMetrics().horizontalAdvance(QLatin1Char('0')) * 20 + 12);
}
