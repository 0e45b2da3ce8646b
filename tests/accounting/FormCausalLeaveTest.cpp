// The causals window left without OK (Escape, the close box) leaves every
// stored table as it was, the causal's template lines included, whatever was
// typed over its number; kept by OK, the causal and its lines are all stored.

#include "AccountingFixture.h"

#include "accounting/ReportOutput.h"
#include "accounting/TFCausali.h"
#include "accounting/TWPrincipale.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "tests/support/DatabaseDump.h"
#include "tests/support/ModalScripts.h"
#include "ui/DBNavigator.h"
#include "ui/DatasetGrid.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace acctfixture;

namespace {

// A main window on a fixed date over a database holding accounts 15 and 30 with subaccounts 15-1
// and 30-1, causals 21 and 22, and three template lines: two for 21 and one for 22.
struct CausalLeaveFixture : Fixture {
    platform::FixedClock clock{QDate(2024, 5, 20)};
    accounting::ScriptedReportDialogs dialogs;
    std::unique_ptr<accounting::TWPrincipale> window;

    CausalLeaveFixture()
    {
        // The clock is set before the window exists, and the destructor clears it only after the
        // window is destroyed.
        platform::setClock(&clock);
        QDir().mkpath(dir.file("Locale"));
        QDir().mkpath(dir.file("Prg"));
        ws->db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr) VALUES "
                    "('15', NULL, NULL, '15', 'P', 'Banche'), ('15', '1', NULL, '15-1', 'P', 'Banca Popolare'),"
                    "('30', NULL, NULL, '30', 'P', 'Fornitori'), ('30', '1', NULL, '30-1', 'P', 'Fornitori Italia')");
        ws->db.exec("INSERT INTO TutteCausali (Causale, Descr) VALUES (21, 'Pagamento fornitore'), "
                    "(22, 'Incasso cliente')");
        // Causal 21 has a Dare line on 30-1 (ID 1) and an Avere line on 15-1 (ID 2); causal 22 has
        // one Dare line on 15-1 (ID 3).
        ws->db.exec("INSERT INTO Causale (ID, Causale, Dare, Avere, Flag) VALUES (1, 21, '30-1', NULL, '+'),"
                    "(2, 21, NULL, '15-1', 'T'), (3, 22, '15-1', NULL, '+')");
        accounting::StartFolders folders{dir.file("Locale"), dir.file("Prg"), "/opt/suite/Semprulo"};
        window = std::make_unique<accounting::TWPrincipale>(ws->db, folders, &ws->ui, &dialogs);
        window->show();
    }
    ~CausalLeaveFixture()
    {
        // The window goes before the clock is cleared, so nothing it runs while closing reads a
        // missing clock.
        window.reset();
        platform::setClock(nullptr);
    }
};

// Types into the current cell of a grid and ends with Enter, as a person does.
void typeInCausalCell(ui::DBGrid *grid, int row, int column, const QString &text)
{
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
    // F2 opens the cell's editor, and that editor, not the grid, must then hold focus.
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid) << "the cell opens for typing";
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
    QTest::keyClicks(editor, text);
    // Return commits the cell, and `processEvents` lets the grid finish before the next action.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

enum class CausalLeaveBy { Escape, CloseBox, Ok };

} // namespace

TEST(FormCausalLeave, LeavingTheCausalsWindowStoresNothingAndOkStoresItAll)
{
    enum class Change {
        NumberAndLine, // 24 typed over 21's number, a Dare line added
        LinesOnly,     // a line of 21 deleted, a line added, nothing typed in the causal
        Description,   // 22's description typed, its line deleted
    };
    struct Case {
        Change change;
        CausalLeaveBy how;
        const char *name;
        bool realExec = false; // the window run by the program's own exec()
    };
    // Each change is left by each of the three ways; two more run the number change through the
    // program's own `exec()` rather than the replaced `execDialog`.
    const Case cases[] = {
        {Change::NumberAndLine, CausalLeaveBy::Escape, "number and line, Escape"},
        {Change::NumberAndLine, CausalLeaveBy::CloseBox, "number and line, close box"},
        {Change::NumberAndLine, CausalLeaveBy::Ok, "number and line, OK"},
        {Change::LinesOnly, CausalLeaveBy::Escape, "lines only, Escape"},
        {Change::LinesOnly, CausalLeaveBy::CloseBox, "lines only, close box"},
        {Change::LinesOnly, CausalLeaveBy::Ok, "lines only, OK"},
        {Change::Description, CausalLeaveBy::Escape, "description, Escape"},
        {Change::Description, CausalLeaveBy::CloseBox, "description, close box"},
        {Change::Description, CausalLeaveBy::Ok, "description, OK"},
        {Change::NumberAndLine, CausalLeaveBy::Escape, "number and line, Escape, exec()", true},
        {Change::NumberAndLine, CausalLeaveBy::Ok, "number and line, OK, exec()", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, so every case starts from the same stored tables.
        CausalLeaveFixture f;
        // The stored tables are dumped before the window opens, so leaving without OK can be
        // compared against them byte for byte.
        const testsupport::DatabaseDump before = testsupport::dumpDatabase(f.dataFolder());
        f.ws->ui.yesNoAnswers = {true}; // "Cancellare il record?"
        const auto drive = [&](QDialog &d) {
            auto *w = qobject_cast<accounting::TFCausali *>(&d);
            EXPECT_TRUE(w);
            if (!w)
                return;
            // Shown and made active so that key clicks such as Escape reach the dialog.
            d.show();
            QApplication::setActiveWindow(&d);
            engine::Table &list = *f.window->dm().TTutteCausali;
            // Any account chooser answers 15-1, so BDare adds a Dare line on 15-1 without another
            // dialog.
            w->pickAccount = [](const QString &) { return std::optional<QString>("15-1"); };
            switch (c.change) {
            case Change::NumberAndLine:
                // 24 is typed over the first causal's number, and the line is added on the next
                // page.
                typeInCausalCell(w->DBGrid1, 0, 0, "24");
                w->Pages->setCurrentIndex(1);
                w->Navigator2->button(ui::DBNavigator::Insert)->click();
                QTest::mouseClick(w->BDare, Qt::LeftButton);
                break;
            case Change::LinesOnly:
                w->Pages->setCurrentIndex(1);
                w->DBGrid2->setCurrentIndex(w->DBGrid2->model()->index(0, 0));
                w->Navigator2->button(ui::DBNavigator::Delete)->click();
                w->Navigator2->button(ui::DBNavigator::Insert)->click();
                QTest::mouseClick(w->BDare, Qt::LeftButton);
                break;
            case Change::Description:
                // The second row must be causal 22 before its description is typed.
                w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(1, 0));
                EXPECT_EQ(list.fieldByName("Causale").asInteger(), 22);
                typeInCausalCell(w->DBGrid1, 1, 1, "Incasso con bonifico");
                w->Pages->setCurrentIndex(1);
                w->DBGrid2->setCurrentIndex(w->DBGrid2->model()->index(0, 0));
                w->Navigator2->button(ui::DBNavigator::Delete)->click();
                break;
            }
            switch (c.how) {
            case CausalLeaveBy::Escape:
                QTest::keyClick(&d, Qt::Key_Escape);
                break;
            case CausalLeaveBy::CloseBox:
                d.close();
                break;
            case CausalLeaveBy::Ok:
                QTest::mouseClick(w->BOk, Qt::LeftButton);
                break;
            }
            // Each of the three ways must close the dialog.
            EXPECT_FALSE(d.isVisible()) << "the window is gone";
        };
        testsupport::ModalScripts modals;
        // On the `exec()` path the script runs inside the program's modal loop; on the other,
        // `execDialog` is replaced and returns the dialog's result.
        if (c.realExec) {
            modals.scripts.push_back(drive);
        } else {
            f.window->execDialog = [&](QDialog &d) {
                drive(d);
                return d.result();
            };
        }
        f.window->Causalicontabili1->trigger();
        EXPECT_TRUE(modals.unexpected.isEmpty()) << modals.unexpected.join('|').toStdString();
        // Only the `exec()` path goes through the modal scripts, so only there is FCausali seen.
        EXPECT_EQ(modals.seen, c.realExec ? QStringList{"FCausali"} : QStringList());
        EXPECT_TRUE(f.ws->warnings().isEmpty()) << f.ws->warnings().join('|').toStdString();
        engine::Database &db = f.ws->db;
        // Any way out but OK must leave every stored table exactly as dumped before.
        if (c.how != CausalLeaveBy::Ok) {
            EXPECT_EQ(testsupport::dumpDifference(before, testsupport::dumpDatabase(f.dataFolder())), QString());
            continue;
        }
        switch (c.change) {
        case Change::NumberAndLine:
            // After OK, causal 21 is gone from both tables, and 24 holds the two renumbered lines
            // plus the added Dare '+' line on 15-1: three in all.
            EXPECT_EQ(count(db, "SELECT COUNT(*) FROM TutteCausali WHERE Causale = 21"), 0);
            EXPECT_EQ(count(db, "SELECT COUNT(*) FROM TutteCausali WHERE Causale = 24"), 1);
            EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Causale WHERE Causale = 21"), 0) << "no line left behind";
            EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Causale WHERE Causale = 24"), 3);
            EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Causale WHERE Causale = 24 AND Dare = '15-1' AND Flag = '+'"), 1);
            break;
        case Change::LinesOnly:
            // Line ID 1 was deleted and a Dare line on 15-1 added, so 21 again has two lines.
            EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Causale WHERE Causale = 21"), 2);
            EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Causale WHERE ID = 1"), 0);
            EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Causale WHERE Causale = 21 AND Dare = '15-1'"), 1);
            break;
        case Change::Description:
            EXPECT_EQ(db.scalar("SELECT Descr FROM TutteCausali WHERE Causale = 22").toString(), "Incasso con bonifico");
            EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Causale WHERE Causale = 22"), 0);
            break;
        }
        // No case may leave template lines whose causal is no longer listed.
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Causale WHERE Causale NOT IN (SELECT Causale FROM TutteCausali)"), 0);
    }
}
