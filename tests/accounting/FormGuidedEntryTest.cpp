/*
 * Drives the accounting program's account pickers, guided entry wizard and causal template window
 * with simulated keys and clicks, then checks what the shared test database holds afterwards.
 * GuidedFixture seeds a few accounts and causal 30 with two template lines, fixes the global clock
 * and builds the main window. Tests replace its runPicker, execDialog and runChart hooks so each
 * dialog the window would run modally is handed to a test lambda instead. A new registration flows
 * from BNuova through TFTipoRegistro, any partitario picker, TFWizard and TWSingolaReg, and each
 * lambda branches on the dialog's type.
 */
#include "AccountingFixture.h"

#include "accounting/ReportOutput.h"
#include "accounting/TFCausali.h"
#include "accounting/TFSelConto.h"
#include "accounting/TFTipoRegistro.h"
#include "accounting/TFWizard.h"
#include "accounting/TWPrincipale.h"
#include "accounting/TWSingolaReg.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "ui/DBNavigator.h"
#include "ui/DatasetGrid.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/Settle.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

using namespace acctfixture;
using accounting::TFSelConto;
using accounting::TFWizard;

namespace {

// Returns the picker's key for its current row; the tests compare it against CSP codes.
QString currentKey(TFSelConto &p)
{
    return p.currentKey();
}

} // namespace

// The picker lists only the partitari under SelCSP and searches typed digits under the key order.
// Digits typed within a short pause build one search buffer, and a two-second gap clears it. For
// example, "0" then "5" find 10-01-05; after the gap, "7" alone finds 10-01-7 rather than
// extending the buffer to "057".
TEST(FormAccountPickers, ThePartitarioPickerSearchesTheTypedCodeUnderItsKey)
{
    Fixture f;
    // A fixed clock lets the test decide how much time Timer1Timer sees as elapsed, independent of
    // wall time.
    platform::FixedClock clock{QDateTime(QDate(2024, 5, 20), QTime(10, 0, 0))};
    platform::setClock(&clock);
    // The 10-01 row with a NULL Partitario is the parent account. The expected count of 5 shows
    // that the parent is left out of the list.
    f.ws->db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr) VALUES "
                  "('10', '01', NULL, '10-01', 'P', 'Clienti esteri'),"
                  "('10', '01', '03', '10-01-03', 'P', 'Alfa'), ('10', '01', '05', '10-01-05', 'P', 'Beta'),"
                  "('10', '01', '06', '10-01-06', 'P', 'Gamma'), ('10', '01', '7', '10-01-7', 'P', 'Delta'),"
                  "('10', '01', '8', '10-01-8', 'P', 'Epsilon')");
    // SelCSP and SelDescr are set before show; the LConto assertion shows that they feed the
    // heading.
    accounting::TFSelPart picker(*f.ws->dm);
    picker.SelCSP = "10-01";
    picker.SelDescr = "Clienti esteri";
    picker.show();
    EXPECT_EQ(picker.windowTitle(), "Selezione del PARTITARIO");
    EXPECT_EQ(picker.LConto->text(), "CONTO : [10-01] Clienti esteri");
    EXPECT_EQ(picker.Query->recordCount(), 5) << "only the partitari of 10-01";
    EXPECT_EQ(picker.order(), TFSelConto::Order::Key);
    // No clock advance between the two keys, so they form one buffer "05", found under the key
    // order.
    QTest::keyClick(picker.Grid, Qt::Key_0);
    QTest::keyClick(picker.Grid, Qt::Key_5);
    EXPECT_EQ(currentKey(picker), "10-01-05");
    // Two seconds later the timer tick empties the buffer, so the next key starts a fresh search.
    clock.set(clock.now().addSecs(2));
    picker.Timer1Timer();
    EXPECT_EQ(picker.buffer(), "");
    QTest::keyClick(picker.Grid, Qt::Key_7);
    EXPECT_EQ(currentKey(picker), "10-01-7");
    // One second is not a pause.
    clock.set(clock.now().addSecs(1));
    // One second is not enough, so the tick keeps "7" in the buffer.
    picker.Timer1Timer();
    EXPECT_EQ(picker.buffer(), "7");
    // Return accepts the dialog and copies the current row's CSP and description into SelCSP and
    // SelDescr.
    QTest::keyClick(picker.Grid, Qt::Key_Return);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.SelCSP, "10-01-7");
    EXPECT_EQ(picker.SelDescr, "Delta");
    // Cleared before the local clock goes out of scope, so the global does not keep pointing at
    // it.
    platform::setClock(nullptr);
}

// The income and balance pickers open ordered by description, so typed letters search
// descriptions. The rows they list come from the base Fixture's chart of accounts.
TEST(FormAccountPickers, IncomeAndBalanceAccountsAreFoundByDescription)
{
    Fixture f;
    accounting::TFSelContoEconomico income(*f.ws->dm);
    income.show();
    EXPECT_EQ(income.windowTitle(), "Selezione del CONTO ECONOMICO");
    EXPECT_EQ(income.Query->recordCount(), 4) << "40, 40-1, 50, 50-1";
    EXPECT_EQ(income.order(), TFSelConto::Order::Description);
    QTest::keyClicks(income.Grid, "ve");
    EXPECT_EQ(currentKey(income), "40-1");
    // Switching to key order through PKey must keep the current row, as the next assertion
    // requires.
    QTest::mouseClick(income.PKey, Qt::LeftButton);
    EXPECT_EQ(income.order(), TFSelConto::Order::Key);
    EXPECT_EQ(currentKey(income), "40-1") << "the row stays when the order changes";

    accounting::TFSelContoPatrimoniale balance(*f.ws->dm);
    balance.show();
    EXPECT_EQ(balance.Query->recordCount(), 7);
    QTest::keyClicks(balance.Grid, "bia");
    EXPECT_EQ(currentKey(balance), "10-1-C2");
    // BOk, like Return in the first test, stores the current row's key in SelCSP.
    QTest::mouseClick(balance.BOk, Qt::LeftButton);
    EXPECT_EQ(balance.SelCSP, "10-1-C2");
}

namespace {

// Seeds the data the guided entry tests share and builds the main window on it. The clock is
// declared before the window, so it outlives the window. The destructor also resets the window
// explicitly before clearing the global clock.
struct GuidedFixture : Fixture {
    platform::FixedClock clock{QDate(2024, 5, 20)};
    accounting::ScriptedReportDialogs dialogs;
    std::unique_ptr<accounting::TWPrincipale> window;
    // Two folders under the fixture's directory, passed to the window as its workstation and
    // program folders.
    QString workstation = dir.file("Locale");
    QString program = dir.file("Prg");

    GuidedFixture()
    {
        platform::setClock(&clock);
        // Created before the window is built, because the StartFolders given to it name them.
        QDir().mkpath(workstation);
        QDir().mkpath(program);
        // 30-1 has a partitario, 30-1-F1, and 15-1 has none. Using causal 30 therefore opens
        // exactly one partitario picker, for 30-1.
        ws->db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr) VALUES "
                    "('15', NULL, NULL, '15', 'P', 'Banche'), ('15', '1', NULL, '15-1', 'P', 'Banca Popolare'),"
                    "('30', NULL, NULL, '30', 'P', 'Fornitori'), ('30', '1', NULL, '30-1', 'P', 'Fornitori Italia'),"
                    "('30', '1', 'F1', '30-1-F1', 'P', 'Verdi Forniture')");
        ws->db.exec("INSERT INTO TutteCausali (Causale, Descr) VALUES (30, 'Pagamento fornitore')");
        ws->db.exec("INSERT INTO Causale (ID, Causale, Dare, Avere, Flag) VALUES (1, 30, '30-1', NULL, '+'),"
                    "(2, 30, NULL, '15-1', 'T')");
        accounting::StartFolders folders{workstation, program, "/opt/suite/Semprulo"};
        // Built with the fixture's ui and scripted report dialogs. Tests set the window's hooks
        // after construction and before clicking anything.
        window = std::make_unique<accounting::TWPrincipale>(ws->db, folders, &ws->ui, &dialogs);
        window->show();
    }
    // The window goes first, while the fixed clock is still installed; then the global clock is
    // cleared.
    ~GuidedFixture()
    {
        window.reset();
        platform::setClock(nullptr);
    }
};

// The causals window shown, active, on its page of template lines.
void showTemplateLines(accounting::TFCausali &c)
{
    c.show();
    QApplication::setActiveWindow(&c);
    c.Pages->setCurrentIndex(1);
}

} // namespace

// End to end, a payment goes from BNuova through the type chooser, the partitario picker and the
// wizard into the editor, and ends as two Registrazioni rows.
TEST(FormGuidedEntry, APaymentFromATemplateIsEnteredAndStored)
{
    GuidedFixture f;
    QStringList pickers;
    // Replaces the modal partitario picker: it types F1, clicks OK and reports acceptance. Titles
    // are collected so the test can require exactly one picker.
    f.window->runPicker = [&](TFSelConto &p) {
        p.show();
        pickers << p.windowTitle();
        QTest::keyClicks(p.Grid, "F1");
        QTest::mouseClick(p.BOk, Qt::LeftButton);
        return p.result() == QDialog::Accepted;
    };
    // Called with each dialog the window would run modally. A dialog no branch matches is only
    // shown and closed. The close at the end makes the returned result final, so the window's flow
    // can go on.
    f.window->execDialog = [&](QDialog &d) {
        d.show();
        if (auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d)) {
            // Entries read "NN) description". The two comparisons require causal 30 to sit between
            // the 09 and 95 entries, so the list is in number order.
            const int i = c->ComboBox1->findText("30) Pagamento fornitore");
            EXPECT_GT(i, c->ComboBox1->findText("09) Costo CONT. SEMPL."));
            EXPECT_LT(i, c->ComboBox1->findText("95) Risultato ECONOMICO"));
            c->ComboBox1->setCurrentIndex(i);
            // Edit1 holds the invoice number. The final query finds "A/77" in NFatt on both stored
            // lines.
            c->Edit1->setText("A/77");
            QTest::mouseClick(c->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        } else if (auto *w = qobject_cast<TFWizard *>(&d)) {
            EXPECT_EQ(f.ws->warnings().last(),
                      "Il CONTO 30-1 è un conto che contiene partitari. Selezionare il partitario.");
            EXPECT_EQ(w->lines().size(), 2);
            EXPECT_EQ(w->lines()[0].csp, "30-1-F1");
            EXPECT_TRUE(w->isHighlighted(0, TFWizard::ColDare));
            EXPECT_FALSE(w->isHighlighted(0, TFWizard::ColAvere));
            EXPECT_FALSE(w->BFine->isEnabled());
            QTest::keyClicks(w->Edit3, "Saldo fattura A/77");
            w->setAmount(0, TFWizard::ColDare, "1.220,00");
            EXPECT_DOUBLE_EQ(w->lines()[1].avere.value_or(0), 1220) << "the total line follows";
            EXPECT_EQ(w->Grid->item(1, TFWizard::ColAvere)->text(), "1.220,00");
            QTest::mouseClick(w->BAvanti, Qt::LeftButton);
            EXPECT_TRUE(w->BFine->isEnabled());
            EXPECT_FALSE(w->BAvanti->isEnabled());
            QTest::mouseClick(w->BFine, Qt::LeftButton);
        } else if (auto *e = qobject_cast<accounting::TWSingolaReg *>(&d)) {
            engine::MemTable &r = *f.window->dm().TUnaReg;
            EXPECT_EQ(r.recordCount(), 2);
            EXPECT_EQ(r.state(), engine::Dataset::State::Browse) << "balanced: no line to add";
            e->close();
        }
        // Closing anything the branch left open lets d.result() report how the dialog ended.
        if (d.isVisible())
            d.close();
        return d.result();
    };
    QTest::mouseClick(f.window->BNuova, Qt::LeftButton);
    EXPECT_EQ(pickers, QStringList{"Selezione del PARTITARIO"});
    engine::Database &db = f.ws->db;
    // ASSERT stops the test here if the two rows are missing, before the scalar reads below.
    ASSERT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1 AND Causale = 30"), 2);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Dare FROM Registrazioni WHERE ContoSottoconto = '30-1-F1'").toDouble(), 1220);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '15-1'").toDouble(), 1220);
    EXPECT_EQ(db.scalar("SELECT Partitario FROM Registrazioni WHERE NRiga = 1").toString(), "F1");
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE Descrizione = 'Saldo fattura A/77' AND NFatt = 'A/77'"), 2);
}

// Amounts typed into the guided entry's lines with Down between them: the
// last line's amount is written by Down too, though Down leads nowhere
// there, and the registration takes both.
TEST(FormGuidedEntry, AmountsTypedWithDownBetweenThemAreAllTaken)
{
    // Causal 31 has two "+" lines and no "T" line, so both amounts must be typed. 50-1 comes from
    // the base Fixture's accounts.
    GuidedFixture f;
    f.ws->db.exec("INSERT INTO TutteCausali (Causale, Descr) VALUES (31, 'Giroconto')");
    f.ws->db.exec("INSERT INTO Causale (ID, Causale, Dare, Avere, Flag) VALUES (3, 31, '15-1', NULL, '+'),"
                  "(4, 31, NULL, '50-1', '+')");
    f.window->execDialog = [&](QDialog &d) {
        d.show();
        if (auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d)) {
            c->ComboBox1->setCurrentIndex(c->ComboBox1->findText("31) Giroconto"));
            QTest::mouseClick(c->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        } else if (auto *w = qobject_cast<TFWizard *>(&d)) {
            // Made active so that QTest key events reach the focused widget.
            QApplication::setActiveWindow(w);
            QTest::keyClicks(w->Edit3, "Giroconto");
            w->Grid->setFocus();
            // For each cell, the first character opens its editor and moves focus away from the
            // grid. The rest go into the editor, and Down commits it. On row 1 there is no row
            // below, yet the value must still be written, as the check on lines()[1] requires.
            for (const auto &[row, column, text] : {std::tuple{0, int(TFWizard::ColDare), "250,50"},
                                                    std::tuple{1, int(TFWizard::ColAvere), "250,50"}}) {
                w->Grid->setCurrentCell(row, column);
                QTest::keyClicks(w->Grid, QString(text).left(1));
                QWidget *cell = QApplication::focusWidget();
                EXPECT_NE(cell, w->Grid) << "the cell opened";
                QTest::keyClicks(cell, QString(text).mid(1));
                QTest::keyClick(cell, Qt::Key_Down);
                // Lets the editor's commit and close settle before the next cell is made current.
                QApplication::processEvents();
            }
            // Focus back on the grid shows the last Down closed its editor too.
            EXPECT_EQ(QApplication::focusWidget(), w->Grid) << "no cell left open";
            EXPECT_DOUBLE_EQ(w->lines()[0].dare.value_or(0), 250.5);
            EXPECT_DOUBLE_EQ(w->lines()[1].avere.value_or(0), 250.5) << "written by Down on the last line";
            EXPECT_EQ(w->Grid->item(1, TFWizard::ColAvere)->text(), "250,50");
            QTest::mouseClick(w->BAvanti, Qt::LeftButton);
            QTest::mouseClick(w->BFine, Qt::LeftButton);
        } else if (auto *e = qobject_cast<accounting::TWSingolaReg *>(&d)) {
            e->close();
        }
        if (d.isVisible())
            d.close();
        return d.result();
    };
    QTest::mouseClick(f.window->BNuova, Qt::LeftButton);
    engine::Database &db = f.ws->db;
    ASSERT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE Causale = 31"), 2);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Dare FROM Registrazioni WHERE ContoSottoconto = '15-1'").toDouble(), 250.5);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '50-1'").toDouble(), 250.5);
    // An empty warnings list shows that neither commit raised a complaint.
    EXPECT_TRUE(f.ws->warnings().isEmpty()) << f.ws->warnings().join('|').toStdString();
}

// Cancelling the partitario picker for 30-1 must end the guided entry with no editor and no stored
// rows.
TEST(FormGuidedEntry, CancellingTheWizardWritesNothing)
{
    GuidedFixture f;
    // Returning false stands for the user cancelling the picker without a choice.
    f.window->runPicker = [](TFSelConto &) { return false; };
    f.window->execDialog = [&](QDialog &d) {
        d.show();
        if (auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d)) {
            c->ComboBox1->setCurrentIndex(c->ComboBox1->findText("30) Pagamento fornitore"));
            QTest::mouseClick(c->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        } else {
            // Any dialog after the type chooser must not be the editor.
            EXPECT_FALSE(qobject_cast<accounting::TWSingolaReg *>(&d)) << "no editor after a cancelled guided entry";
        }
        if (d.isVisible())
            d.close();
        return d.result();
    };
    QTest::mouseClick(f.window->BNuova, Qt::LeftButton);
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni"), 0);
}

// The causals window opened from the menu validates the causal number, and keeps each template
// line to a single side.
TEST(FormGuidedEntry, TemplatesAreKeptWithTheirAccounts)
{
    GuidedFixture f;
    QAction *menu = f.window->Causalicontabili1;
    EXPECT_TRUE(menu->isEnabled());
    // Keeps any chart-of-accounts window from running; it reports a cancel.
    f.window->runChart = [](accounting::TFPDC &) { return false; };
    f.window->execDialog = [&](QDialog &d) {
        auto *c = qobject_cast<accounting::TFCausali *>(&d);
        EXPECT_TRUE(c);
        d.show();
        engine::Table &list = *f.window->dm().TTutteCausali;
        engine::Table &detail = *f.window->dm().TCausali;
        // The fixture has one causal, 30, with two lines. LookDare shows the Dare account and its
        // description, separated by two spaces.
        EXPECT_EQ(list.recordCount(), 1);
        EXPECT_EQ(detail.recordCount(), 2);
        EXPECT_EQ(detail.fieldByName("LookDare").asString(), "30-1  Fornitori Italia");
        // A number out of range is refused and stays in edit.
        list.append();
        list.fieldByName("Causale").setValue(12);
        list.fieldByName("Descr").setValue("Giroconto");
        QTest::mouseClick(c->BOk, Qt::LeftButton);
        EXPECT_EQ(f.ws->warnings().last(), "La CAUSALE deve essere un numero compreso tra 20 e 80.");
        EXPECT_TRUE(list.isEditing());
        list.fieldByName("Causale").setValue(40);
        QTest::mouseClick(c->BOk, Qt::LeftButton);
        EXPECT_FALSE(list.isEditing());
        // The new causal's first line: an account picked for the Avere side.
        c->pickAccount = [](const QString &) { return std::optional<QString>("15-1"); };
        c->PickSide(false);
        EXPECT_EQ(detail.recordCount(), 1);
        EXPECT_EQ(detail.fieldByName("Avere").asString(), "15-1");
        EXPECT_TRUE(detail.fieldByName("Dare").isNull());
        // Picking for the Dare side on the same line sets Dare and clears Avere.
        c->pickAccount = [](const QString &) { return std::optional<QString>("50-1"); };
        c->PickSide(true);
        EXPECT_EQ(detail.fieldByName("Dare").asString(), "50-1");
        EXPECT_TRUE(detail.fieldByName("Avere").isNull()) << "one side only";
        QTest::mouseClick(c->BOk, Qt::LeftButton);
        return d.result();
    };
    // The hooked dialog runs inside trigger(), so the database can be checked right after it.
    menu->trigger();
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM TutteCausali WHERE Causale = 40"), 1);
    EXPECT_EQ(f.ws->db.scalar("SELECT Dare FROM Causale WHERE Causale = 40").toString(), "50-1");
}

TEST(FormGuidedEntry, AThreeLineTemplateIsMadeInTheWindowAndUsed)
{
    // Template 40: "+" Dare bank 15-1, "+" Dare costs 50-1, "T" Avere customer 10-1-C1.
    // Used with 1.217,00 and 3,00: the customer's line is Avere 1.220,00.
    GuidedFixture f;
    // The explicit int return type is needed because one branch returns the literal 0.
    f.window->execDialog = [&](QDialog &d) -> int {
        d.show();
        auto *c = qobject_cast<accounting::TFCausali *>(&d);
        EXPECT_TRUE(c);
        engine::Table &list = *f.window->dm().TTutteCausali;
        engine::Table &detail = *f.window->dm().TCausali;
        // The causal is posted before any line is made, so the lines take its number.
        list.append();
        list.fieldByName("Causale").setValue(40);
        list.fieldByName("Descr").setValue("Incasso con spese");
        list.post();
        c->Pages->setCurrentIndex(1);
        QAbstractItemModel *grid = c->DBGrid2->model();
        const struct {
            const char *account;
            bool dare;
            const char *flag;
        } lines[] = {{"15-1", true, "+"}, {"50-1", true, "+"}, {"10-1-C1", false, "T"}};
        for (const auto &l : lines) {
            // Each line is started with the navigator's Insert, then given an account through
            // BDare or BAvere, which posts it.
            c->Navigator2->button(ui::DBNavigator::Insert)->click();
            EXPECT_EQ(detail.state(), engine::Dataset::State::Insert);
            // The lambda captures l by reference; it runs only inside this iteration, while l
            // still refers to the current entry.
            c->pickAccount = [&l](const QString &) { return std::optional<QString>(l.account); };
            QTest::mouseClick(l.dare ? c->BDare : c->BAvere, Qt::LeftButton);
            EXPECT_FALSE(detail.isEditing()) << "the picked account posts the line";
            // The flag is chosen in its column.
            const int row = c->DBGrid2->currentIndex().row();
            // The flag is set through the grid's model with EditRole, as an edit in its column
            // would set it; column 2 is the flag column. The line is posted afterwards.
            EXPECT_TRUE(grid->setData(grid->index(row, 2), QString::fromLatin1(l.flag), Qt::EditRole));
            detail.post();
        }
        EXPECT_EQ(detail.recordCount(), 3) << "each line stays with its causal";
        QTest::mouseClick(c->BOk, Qt::LeftButton);
        return d.result();
    };
    f.window->Causalicontabili1->trigger();
    engine::Database &db = f.ws->db;
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Causale WHERE Causale = 40"), 3);
    // No line was left without a causal number.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Causale WHERE Causale IS NULL"), 0) << "no orphan lines";
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Causale WHERE Causale = 40 AND Flag = 'T' AND Avere = '10-1-C1'"), 1);

    f.window->execDialog = [&](QDialog &d) -> int {
        d.show();
        if (auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d)) {
            c->ComboBox1->setCurrentIndex(c->ComboBox1->findText("40) Incasso con spese"));
            c->Edit1->setText("17");
            QTest::mouseClick(c->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        } else if (auto *w = qobject_cast<TFWizard *>(&d)) {
            EXPECT_EQ(w->lines().size(), 3);
            // Returning 0 early avoids reading lines()[2] when the template did not yield three
            // lines.
            if (w->lines().size() != 3)
                return 0;
            QTest::keyClicks(w->Edit3, "Incasso fattura 17");
            w->setAmount(0, TFWizard::ColDare, "1.217,00");
            w->setAmount(1, TFWizard::ColDare, "3,00");
            // The "T" line totals the two "+" lines: 1217 + 3 = 1220.
            EXPECT_DOUBLE_EQ(w->lines()[2].avere.value_or(0), 1220);
            QTest::mouseClick(w->BAvanti, Qt::LeftButton);
            QTest::mouseClick(w->BFine, Qt::LeftButton);
        } else if (auto *e = qobject_cast<accounting::TWSingolaReg *>(&d)) {
            e->close();
        }
        if (d.isVisible())
            d.close();
        return d.result();
    };
    QTest::mouseClick(f.window->BNuova, Qt::LeftButton);
    ASSERT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE Causale = 40"), 3);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Dare FROM Registrazioni WHERE ContoSottoconto = '15-1'").toDouble(), 1217);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Dare FROM Registrazioni WHERE ContoSottoconto = '50-1'").toDouble(), 3);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '10-1-C1'").toDouble(), 1220);
}

// The Flag cell of a template line is a fixed choice of "+" or "T", and the chosen value is stored
// by OK.
TEST(FormGuidedEntry, TheTemplateFlagIsChosenFromPlusAndT)
{
    GuidedFixture f;
    accounting::TFCausali c(f.window->dm(), &f.ws->ui);
    showTemplateLines(c);
    ui::DBGrid *grid = c.DBGrid2;
    // Reads the shown flag of a row from the ColFlag column of the grid's model.
    auto flag = [&](int row) { return grid->model()->index(row, accounting::TFCausali::ColFlag).data().toString(); };
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(flag(0), "+");
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, accounting::TFCausali::ColFlag));
    // A letter typed into the cell opens the choice and is no flag.
    QTest::keyClick(grid, Qt::Key_X);
    auto *choice = qobject_cast<QComboBox *>(QApplication::focusWidget());
    ASSERT_TRUE(choice) << "the Flag cell is a choice";
    EXPECT_FALSE(choice->isEditable());
    QStringList items;
    for (int i = 0; i < choice->count(); ++i)
        items << choice->itemText(i);
    EXPECT_EQ(items, QStringList({"+", "T"}));
    EXPECT_EQ(choice->currentText(), "+");
    // Down chooses "T"; Enter closes the cell; OK stores the line.
    QTest::keyClick(choice, Qt::Key_Down);
    QTest::keyClick(choice, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(flag(0), "T");
    QTest::mouseClick(c.BOk, Qt::LeftButton);
    EXPECT_EQ(f.ws->db.scalar("SELECT Flag FROM Causale WHERE ID = 1").toString(), "T");
    EXPECT_TRUE(f.ws->warnings().isEmpty());
}

// The list of causals from the menu, run as the program runs it: causals
// typed one after the other with Down between them are all stored, none
// written over the one before it.
TEST(FormGuidedEntry, CausalsTypedWithDownBetweenThemAreAllStored)
{
    // With execDialog cleared, the window runs TFCausali modally. ModalScripts drives it with the
    // queued script. Afterwards seen must hold only FCausali and unexpected must be empty.
    GuidedFixture f;
    f.window->execDialog = nullptr;
    testsupport::ModalScripts modal;
    modal.scripts.push_back([&](QDialog &d) {
        auto &c = static_cast<accounting::TFCausali &>(d);
        ui::DBGrid *grid = c.DBGrid1;
        QAbstractItemModel *m = grid->model();
        // Computed before the click; this is the row the click lands on.
        const int last = m->rowCount() - 1;
        // A person clicks once the window is up and the grid laid out.
        ASSERT_TRUE(testsupport::waitLaidOut(grid));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(m->index(last, 0)).center());
        // Each key goes where the focus is: the first one typed opens a cell.
        auto focused = [&]() -> QWidget * {
            (void)QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; });
            return QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        };
        auto key = [&](Qt::Key k) { QTest::keyClick(focused(), k); };
        // Characters go one at a time so that, once the first opens a cell editor, the rest follow
        // the focus into it.
        auto type = [&](const QString &text) {
            for (const QChar ch : text)
                QTest::keyClicks(focused(), QString(ch));
        };
        // Down on the last row starts a new row. In each pass, code, Tab, description and Down
        // store the row and start the next. The final Down leaves an empty row, which must not be
        // stored.
        key(Qt::Key_Down);
        for (const char *typed : {"24|ALTRA", "25|ALTRA2", "26|ALTRA3"}) {
            const QString text = QString::fromLatin1(typed);
            type(text.section('|', 0, 0));
            key(Qt::Key_Tab);
            type(text.section('|', 1, 1));
            key(Qt::Key_Down);
        }
        QTest::mouseClick(c.BOk, Qt::LeftButton);
    });
    f.window->Causalicontabili1->trigger();
    EXPECT_EQ(modal.seen, QStringList{"FCausali"});
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    engine::Database &db = f.ws->db;
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(Causale || ' ' || Descr, '|') FROM (SELECT * FROM TutteCausali WHERE "
                        "Causale BETWEEN 24 AND 26 ORDER BY Causale)")
                  .toString()
                  .toStdString(),
              "24 ALTRA|25 ALTRA2|26 ALTRA3");
    // The empty row started by the last Down was not stored with a NULL causal.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM TutteCausali WHERE Causale IS NULL"), 0) << "the empty row left last";
    EXPECT_TRUE(f.ws->warnings().isEmpty()) << f.ws->warnings().join('|').toStdString();
}

// A new causal is typed from its code, whatever started the row (Down on
// the last row, Insert, the navigator) and whatever column the cursor was in.
TEST(FormGuidedEntry, ANewCausalIsTypedFromItsCodeWhateverStartedIt)
{
    // Each way of starting a new causal row must put the cursor in the code column, and the three
    // typed causals must be stored alongside causal 30.
    GuidedFixture f;
    accounting::TFCausali c(f.window->dm(), &f.ws->ui);
    c.show();
    c.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c));
    ui::DBGrid *grid = c.DBGrid1;
    QAbstractItemModel *m = grid->model();
    const engine::Dataset &causals = *grid->dataSource()->dataset();
    // Keys go where the keyboard is: the first one typed opens a cell.
    auto type = [](const QString &text) {
        for (const QChar ch : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(ch));
    };
    auto press = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QApplication::processEvents();
    };
    enum class Start { Down, Insert, Navigator };
    const struct {
        Start start;
        const char *code, *description;
    } cases[] = {{Start::Down, "24", "ALTRA"}, {Start::Insert, "25", "ALTRA2"}, {Start::Navigator, "26", "ALTRA3"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.code);
        // The cursor on the last causal's description.
        const QModelIndex description = m->index(m->rowCount() - 1, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(description).center());
        grid->setFocus();
        ASSERT_EQ(grid->currentIndex(), description);
        switch (k.start) {
        case Start::Down: press(Qt::Key_Down); break;
        case Start::Insert: press(Qt::Key_Insert); break;
        case Start::Navigator: QTest::mouseClick(c.Navigator1->button(ui::DBNavigator::Insert), Qt::LeftButton); break;
        }
        ASSERT_EQ(causals.state(), engine::Dataset::State::Insert);
        // The new row starts in column 0 even though the cursor was in column 1.
        EXPECT_EQ(grid->currentIndex().column(), 0) << "the code's column";
        type(QString::fromLatin1(k.code));
        press(Qt::Key_Tab);
        type(QString::fromLatin1(k.description));
        // Return commits the typed row before the next case starts from the last row.
        press(Qt::Key_Return);
    }
    QTest::mouseClick(c.BOk, Qt::LeftButton);
    EXPECT_TRUE(f.ws->warnings().isEmpty()) << f.ws->warnings().join('|').toStdString();
    // 24 to 26 from the typing, and 30 from the fixture, in number order.
    EXPECT_EQ(f.ws->db.scalar("SELECT GROUP_CONCAT(Causale || ' ' || Descr, '|') FROM (SELECT * FROM TutteCausali "
                              "ORDER BY Causale)")
                  .toString()
                  .toStdString(),
              "24 ALTRA|25 ALTRA2|26 ALTRA3|30 Pagamento fornitore");
}

// A template line made for a new causal before its number is typed belongs
// to the causal once OK stores it; closing the window leaves neither.
TEST(FormGuidedEntry, ALineMadeForANewCausalIsStoredWithItOrNotAtAll)
{
    // Each pass uses its own fixture, so the OK pass's stored rows do not reach the closed pass.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "closed");
        GuidedFixture f;
        engine::Database &db = f.ws->db;
        // Baseline line count from the fixture, to measure what this pass adds.
        const int lines = count(db, "SELECT COUNT(*) FROM Causale");
        accounting::TFCausali c(f.window->dm(), &f.ws->ui);
        c.show();
        c.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&c));
        ui::DBGrid *grid = c.DBGrid1;
        // The causal row is started before its number exists; the line is then picked on page 1
        // for this unnumbered causal.
        QTest::mouseClick(c.Navigator1->button(ui::DBNavigator::Insert), Qt::LeftButton);
        // The line first: an account picked for the Dare side.
        c.Pages->setCurrentIndex(1);
        c.pickAccount = [](const QString &) { return std::optional<QString>("15-1"); };
        QTest::mouseClick(c.BDare, Qt::LeftButton);
        EXPECT_EQ(c.DBGrid2->model()->rowCount(), 1);
        // The line shows in DBGrid2 but is not yet in the database.
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Causale"), lines) << "nothing stored before the causal";
        // Then the causal's number and description.
        c.Pages->setCurrentIndex(0);
        grid->setFocus();
        // Waits for focus so the typed keys reach the grid rather than another widget.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == grid; }));
        // "45" fills the code, the tab character moves to the description column, and "NUOVA"
        // fills it.
        for (const QString &text : {QStringLiteral("45"), QStringLiteral("\t"), QStringLiteral("NUOVA")})
            for (const QChar ch : text)
                QTest::keyClicks(QApplication::focusWidget(), QString(ch));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // OK must store the causal and its one line; closing the window must store neither.
        if (ok)
            QTest::mouseClick(c.BOk, Qt::LeftButton);
        else
            c.close();
        EXPECT_FALSE(c.isVisible());
        EXPECT_TRUE(f.ws->warnings().isEmpty()) << f.ws->warnings().join('|').toStdString();
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM TutteCausali WHERE Causale = 45 AND Descr = 'NUOVA'"), ok ? 1 : 0);
        EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(Dare, '|') FROM Causale WHERE Causale = 45").toString(),
                  ok ? QStringLiteral("15-1") : QString());
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Causale"), lines + (ok ? 1 : 0));
        // In neither case is a line left without a causal number.
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Causale WHERE Causale IS NULL"), 0) << "no orphan lines";
    }
}

// The template lines' grid may add rows (its navigator offers insert): Down
// on the last line starts one for the causal shown, Escape drops it.
TEST(FormGuidedEntry, DownOnTheLastTemplateLineStartsANewOne)
{
    // Down on the last template line starts a new line in Insert, and Escape cancels it.
    GuidedFixture f;
    accounting::TFCausali c(f.window->dm(), &f.ws->ui);
    showTemplateLines(c);
    ui::DBGrid *grid = c.DBGrid2;
    // The navigator's Insert button is shown, so the lines' grid is one that may add rows.
    EXPECT_FALSE(c.Navigator2->button(ui::DBNavigator::Insert)->isHidden());
    ASSERT_EQ(grid->model()->rowCount(), 2);
    grid->setFocus();
    // Row 1 is the last of causal 30's two lines; Down there adds a third row in Insert.
    grid->setCurrentIndex(grid->model()->index(1, accounting::TFCausali::ColFlag));
    QTest::keyClick(grid, Qt::Key_Down);
    const engine::Dataset &lines = *grid->dataSource()->dataset();
    EXPECT_EQ(lines.state(), engine::Dataset::State::Insert);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    // Escape cancels the insert: the dataset returns to Browse with two rows.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(lines.state(), engine::Dataset::State::Browse);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_TRUE(f.ws->warnings().isEmpty());
}

namespace {

// Types into the wizard's grid cell as a person does: the cell made current,
// the first key opens its editor, the others go into it, Return.
void typeCell(QTableWidget *grid, int row, int column, const QString &text)
{
    grid->setFocus();
    grid->setCurrentCell(row, column);
    QApplication::processEvents();
    QTest::keyClicks(grid, text.left(1));
    QApplication::processEvents();
    // The cell editor is looked up as a QLineEdit under the viewport. A failed ASSERT here returns
    // only from this helper, not from the calling test.
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

} // namespace

// An amount that is not a number is refused with a warning and leaves the line unchanged.
// "1.000.000" is read with dots as thousands, as 1000000, and shown as "1.000.000,00".
TEST(FormGuidedEntry, AmountsTypedInTheGridAreReadWithTheirThousandsAndRefusedWhenNoNumber)
{
    GuidedFixture f;
    // Picks 30-1-F1 for the partitario of 30-1, as in the first guided test.
    f.window->runPicker = [&](TFSelConto &p) {
        p.show();
        QTest::keyClicks(p.Grid, "F1");
        QTest::mouseClick(p.BOk, Qt::LeftButton);
        return p.result() == QDialog::Accepted;
    };
    QString shownDare, shownAvere;
    QStringList refusals;
    f.window->execDialog = [&](QDialog &d) {
        d.show();
        QApplication::setActiveWindow(&d);
        if (auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d)) {
            c->ComboBox1->setCurrentIndex(c->ComboBox1->findText("30) Pagamento fornitore"));
            c->Edit1->setText("A/78");
            QTest::mouseClick(c->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        } else if (auto *w = qobject_cast<TFWizard *>(&d)) {
            QTest::keyClicks(w->Edit3, "Saldo fattura A/78");
            // The warning count is taken first, so refusals holds only warnings raised by the
            // "12a" entry.
            const qsizetype before = f.ws->warnings().size();
            const std::optional<double> dareBefore = w->lines()[0].dare;
            const QString shownBefore = w->Grid->item(0, TFWizard::ColDare)->text();
            // "12a" is not a number: the Dare value and the shown text must stay as they were.
            typeCell(w->Grid, 0, TFWizard::ColDare, "12a");
            refusals = f.ws->warnings().mid(before);
            EXPECT_EQ(w->lines()[0].dare, dareBefore) << "no number: the line keeps its amount";
            EXPECT_EQ(w->Grid->item(0, TFWizard::ColDare)->text(), shownBefore);
            typeCell(w->Grid, 0, TFWizard::ColDare, "1.000.000");
            shownDare = w->Grid->item(0, TFWizard::ColDare)->text();
            shownAvere = w->Grid->item(1, TFWizard::ColAvere)->text();
            EXPECT_DOUBLE_EQ(w->lines()[1].avere.value_or(0), 1000000) << "the counter line follows";
            QTest::mouseClick(w->BAvanti, Qt::LeftButton);
            QTest::mouseClick(w->BFine, Qt::LeftButton);
        } else if (auto *e = qobject_cast<accounting::TWSingolaReg *>(&d)) {
            e->close();
        }
        if (d.isVisible())
            d.close();
        return d.result();
    };
    QTest::mouseClick(f.window->BNuova, Qt::LeftButton);
    // Exactly one refusal, naming the Dare column and the typed text.
    EXPECT_EQ(refusals, QStringList{"«Dare»: «12a» non è un numero valido."});
    EXPECT_EQ(shownDare, "1.000.000,00");
    EXPECT_EQ(shownAvere, "1.000.000,00");
    engine::Database &db = f.ws->db;
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Dare FROM Registrazioni WHERE ContoSottoconto = '30-1-F1'").toDouble(), 1000000);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '15-1'").toDouble(), 1000000);
}
