#include "AccountingFixture.h"

#include "accounting/TDM.h"
#include "accounting/TWSingolaReg.h"
#include "shell/MessageDialog.h"
#include "tests/support/ModalScripts.h"
#include "engine/MemTable.h"
#include "ui/DBEdit.h"
#include "ui/DBNavigator.h"
#include "ui/DatasetGrid.h"
#include "ui/DatasetModel.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace acctfixture;
using accounting::TWSingolaReg;

namespace {

enum EditorColumn { ColConto = 2, ColDare = 9, ColAvere = 10 };

// A new registration of a plain causal on 20 May 2024, after `stored`
// registrations of the year.
struct EditorFixture : Fixture {
    std::unique_ptr<TWSingolaReg> editor;

    explicit EditorFixture(int stored)
    {
        for (int n = 1; n <= stored; ++n)
            ws->db.exec("INSERT INTO Registrazioni (NReg, NRiga, Data, ContoSottoconto, Dare) VALUES (?1, 1, '2024-01-10', "
                        "'40-1', 1)",
                        {n});
        ws->dm->NewRegistration();
        editor = std::make_unique<TWSingolaReg>(*ws->dm, &ws->ui);
        editor->NReg = 0;
        editor->Causale = 10;
        editor->DataReg = QDate(2024, 5, 20);
        editor->AnnoReg = "2024";
        editor->show();
    }
    engine::MemTable &lines() { return *ws->dm->TUnaReg; }
    void type(int column, const QVariant &value)
    {
        QAbstractItemModel *m = editor->Grid->model();
        ASSERT_TRUE(m->setData(m->index(editor->Grid->currentIndex().row(), column), value, Qt::EditRole));
    }
    // A first line, 50-1 Dare 80, stored by "Salva" (Yes to its question),
    // which starts the second line.
    void saveFirstLine()
    {
        type(ColConto, "50-1");
        type(ColDare, "80");
        ws->ui.yesNoAnswers = {true};
        QTest::mouseClick(editor->BS, Qt::LeftButton);
    }
};

} // namespace

TEST(FormRegistrationEditor, TotalsFollowTypingAndANewLineGoesAtTheEnd)
{
    EditorFixture f(1);
    TWSingolaReg &e = *f.editor;
    ASSERT_EQ(f.lines().state(), engine::Dataset::State::Insert);
    EXPECT_EQ(f.lines().fieldByName("NReg").asInteger(), 2);
    // Adding a line: save and cancel on, the rest off.
    EXPECT_TRUE(e.BS->isEnabled());
    EXPECT_TRUE(e.BA->isEnabled());
    EXPECT_FALSE(e.BN->isEnabled());
    EXPECT_FALSE(e.BM->isEnabled());
    EXPECT_FALSE(e.Navigator->isEnabled());
    EXPECT_FALSE(e.ENRegBol->isEnabled()) << "not the first registration of the year";
    EXPECT_FALSE(e.EData->isEnabled());
    // 150,25 typed in Dare shows in the totals before the line is saved.
    f.type(ColConto, "50-1");
    f.type(ColDare, "150,25");
    EXPECT_EQ(e.LTotDare->text(), "150,25");
    EXPECT_EQ(e.LTotAvere->text(), "0,00");
    f.ws->ui.yesNoAnswers = {true};
    QTest::mouseClick(e.BS, Qt::LeftButton);
    // The balancing line, Avere 150,25, is drawn below the saved one.
    ASSERT_EQ(f.lines().state(), engine::Dataset::State::Insert);
    EXPECT_DOUBLE_EQ(f.lines().fieldByName("Avere").asFloat(), 150.25);
    EXPECT_EQ(e.Grid->datasetModel()->newRow(), 1);
    EXPECT_EQ(e.Grid->model()->rowCount(), 2);
    EXPECT_EQ(e.Grid->model()->index(0, ColDare).data().toString(), "150,25");
    f.type(ColAvere, "100,25");
    EXPECT_EQ(e.LTotAvere->text(), "100,25");
    f.type(ColAvere, "150,25");
    f.type(ColConto, "10-1-C1");
    f.ws->ui.yesNoAnswers = {false};
    QTest::mouseClick(e.BS, Qt::LeftButton);
    EXPECT_FALSE(e.isVisible()) << "no other line: the window closes";
}

TEST(FormRegistrationEditor, SalvaStoresTheRegistrationOnceItsLinesBalance)
{
    EditorFixture f(0);
    TWSingolaReg &e = *f.editor;
    auto stored = [&f] {
        return f.ws->db.scalar("SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1").toInt();
    };
    f.saveFirstLine();
    EXPECT_EQ(stored(), 0) << "not balanced yet";
    f.type(ColAvere, "80");
    f.type(ColConto, "10-1-C1");
    f.ws->ui.yesNoAnswers = {true};
    QTest::mouseClick(e.BS, Qt::LeftButton);
    EXPECT_EQ(stored(), 2) << "balanced: saved by Salva";
    EXPECT_TRUE(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Warning).isEmpty());
    // "Esci senza salvare" leaves the books as before the window: what Salva
    // stored of this new registration goes.
    QTest::mouseClick(e.BA, Qt::LeftButton);
    f.ws->ui.yesNoAnswers = {true};
    QTest::mouseClick(e.BEsci, Qt::LeftButton);
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(stored(), 0);
}

// An account the chart does not hold, typed into a line, is refused by every
// way the window stores the registration ("Salva" on balanced lines, closing
// the window), naming the account and its line; nothing is stored, and the
// account mended, the registration is stored.
TEST(FormRegistrationEditor, AnAccountNotInTheChartIsRefusedOnStoreAndNothingIsStored)
{
    EditorFixture f(0);
    TWSingolaReg &e = *f.editor;
    const QString before = snapshot(f.ws->db);
    const QString refusal = QString::fromUtf8("Il conto \"9999-9999\" della riga 2 non è nel piano dei conti: "
                                              "la registrazione non è stata salvata.");
    f.saveFirstLine();
    f.type(ColAvere, "80");
    f.type(ColConto, "9999-9999");
    f.ws->ui.yesNoAnswers = {true};
    QTest::mouseClick(e.BS, Qt::LeftButton);
    EXPECT_EQ(f.ws->warnings().value(0).toStdString(), refusal.toStdString());
    EXPECT_EQ(snapshot(f.ws->db), before) << "Salva stored nothing";
    e.close();
    EXPECT_TRUE(e.isVisible()) << "the window holds the registration";
    EXPECT_EQ(f.ws->warnings().value(1).toStdString(), refusal.toStdString());
    EXPECT_EQ(snapshot(f.ws->db), before) << "closing stored nothing";

    QAbstractItemModel *m = e.Grid->model();
    if (f.lines().state() == engine::Dataset::State::Browse)
        QTest::mouseClick(e.BM, Qt::LeftButton);
    ASSERT_TRUE(m->setData(m->index(1, ColConto), "10-1-C1", Qt::EditRole));
    QTest::mouseClick(e.BS, Qt::LeftButton);
    e.close();
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE ContoSottoconto = '10-1-C1' AND Avere = 80"), 1);
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE ContoSottoconto = '9999-9999'"), 0);
    EXPECT_EQ(f.ws->warnings().size(), 2) << f.ws->warnings().join("|").toStdString();
}

// An account typed with a blank before it or in another case (as a paste
// brings it) names the chart's account: the line is stored on the chart's
// key with its parts, so its amount reaches the ledger and the books balance.
TEST(FormRegistrationEditor, AnAccountTypedInAnotherFormIsStoredAsTheChartWritesIt)
{
    const struct {
        const char *typed, *stored, *parts;
    } cases[] = {
        {" 4000-0001", "4000-0001", "4000|0001|"},
        {"4000-0001 ", "4000-0001", "4000|0001|"},
        {" 10-1-c1", "10-1-C1", "10|1|C1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EditorFixture f(0);
        f.ws->db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr) VALUES "
                      "('4000', NULL, NULL, '4000', 'E', 'Ricavi vari'), ('4000', '0001', NULL, '4000-0001', 'E', 'Servizi')");
        TWSingolaReg &e = *f.editor;
        f.saveFirstLine();
        f.type(ColAvere, "80");
        f.type(ColConto, c.typed);
        f.ws->ui.yesNoAnswers = {true};
        QTest::mouseClick(e.BS, Qt::LeftButton);
        e.close();
        EXPECT_FALSE(e.isVisible());
        EXPECT_EQ(f.ws->warnings().join('\n').toStdString(), "");
        EXPECT_EQ(f.ws->db
                      .scalar("SELECT ContoSottoconto || '|' || COALESCE(Conto, '') || '|' || COALESCE(Sottoconto, '') || '|' || "
                              "COALESCE(Partitario, '') FROM Registrazioni WHERE NReg = 1 AND NRiga = 2")
                      .toString()
                      .toStdString(),
                  QString("%1|%2").arg(c.stored, c.parts).toStdString());
        // The trial balance of the conti: Dare and Avere agree.
        ASSERT_TRUE(f.ws->dm->TotalizzaPDC(0, QDate(2024, 1, 1), QDate(2024, 12, 31)));
        EXPECT_EQ(f.ws->db.scalar("SELECT printf('%.2f/%.2f', SUM(TotDare), SUM(TotAvere)) FROM PDC WHERE Sottoconto IS NULL")
                      .toString()
                      .toStdString(),
                  "80.00/80.00");
    }
}

TEST(FormRegistrationEditor, EscapeOnANewLineAsksBeforeDroppingIt)
{
    EditorFixture f(0);
    TWSingolaReg &e = *f.editor;
    EXPECT_TRUE(e.ENRegBol->isEnabled()) << "the year's first registration may set its number";
    EXPECT_TRUE(e.EData->isEnabled());
    f.type(ColConto, "50-1");
    f.type(ColDare, "10");
    f.ws->ui.yesNoAnswers = {false};
    QTest::keyClick(e.Grid, Qt::Key_Escape);
    EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Question).last(),
              "Annullare la riga che si sta inserendo?");
    ASSERT_EQ(f.lines().state(), engine::Dataset::State::Insert) << "kept";
    EXPECT_DOUBLE_EQ(f.lines().fieldByName("Dare").asFloat(), 10);
    f.ws->ui.yesNoAnswers = {true};
    QTest::keyClick(e.Grid, Qt::Key_Escape);
    EXPECT_EQ(f.lines().state(), engine::Dataset::State::Browse);
    EXPECT_TRUE(e.BN->isEnabled());
    EXPECT_FALSE(e.BS->isEnabled());
    EXPECT_FALSE(e.ENRegBol->isEnabled());
}

// Lines are added by "Nuova riga", which numbers them and balances them, and
// stored by "Salva": the grid's keys neither start nor post a line.
TEST(FormRegistrationEditor, LinesAreAddedByNuovaRigaNotByTheGridsKeys)
{
    EditorFixture f(0);
    TWSingolaReg &e = *f.editor;
    f.saveFirstLine();
    QTest::mouseClick(e.BA, Qt::LeftButton); // no second line after all
    ASSERT_EQ(f.lines().state(), engine::Dataset::State::Browse);
    ASSERT_EQ(e.Grid->model()->rowCount(), 1);
    EXPECT_TRUE(e.Navigator->button(ui::DBNavigator::Insert)->isHidden());
    e.Grid->setFocus();
    for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Down}) {
        QTest::keyClick(e.Grid, key);
        EXPECT_EQ(f.lines().state(), engine::Dataset::State::Browse) << "after key " << key;
        EXPECT_EQ(e.Grid->model()->rowCount(), 1) << "after key " << key;
    }
    QTest::mouseClick(e.BN, Qt::LeftButton);
    ASSERT_EQ(f.lines().state(), engine::Dataset::State::Insert);
    EXPECT_EQ(f.lines().fieldByName("NRiga").asInteger(), 2);
    EXPECT_DOUBLE_EQ(f.lines().fieldByName("Avere").asFloat(), 80);
    f.type(ColConto, "10-1-C1");
    // Down on the line being typed saves it as "Salva" does and starts the
    // next one as "Nuova riga" does, without asking.
    f.ws->ui.clear();
    QTest::keyClick(e.Grid, Qt::Key_Down);
    EXPECT_EQ(f.ws->db.scalar("SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1").toInt(), 2) << "balanced: stored";
    ASSERT_EQ(f.lines().state(), engine::Dataset::State::Insert);
    EXPECT_EQ(f.lines().fieldByName("NRiga").asInteger(), 3);
    EXPECT_TRUE(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Question).isEmpty());
    QTest::mouseClick(e.BA, Qt::LeftButton);
    e.close();
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(f.ws->db.scalar("SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1").toInt(), 2);
    EXPECT_TRUE(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Warning).isEmpty())
        << f.ws->ui.texts().join(" | ").toStdString();
}

namespace {

// Keys into the editor's grid as a person types them: a click on the cell,
// the first key opens it, the rest goes into it; the cell is left open.
void typeIntoCell(TWSingolaReg &e, int column, const QString &text)
{
    ui::DBGrid *grid = e.Grid;
    const QModelIndex index = grid->model()->index(grid->datasetModel()->currentRow(), column);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    QTest::keyClicks(grid, text.left(1));
    QWidget *cell = QApplication::focusWidget();
    ASSERT_TRUE(cell && cell != grid) << "the cell opened";
    QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(cell, text);
}

// The key goes to the open cell, or to the grid when none is open.
void press(TWSingolaReg &e, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : e.Grid;
    QTest::keyClick(target, key, modifiers);
    QApplication::processEvents();
}

} // namespace

// A registration typed with the keyboard: account, amount, Down, for three
// lines. Each Down saves the line with the amount still in its cell and
// starts the next, balanced; no line is overwritten and the registration is
// stored once it balances.
TEST(FormRegistrationEditor, LinesTypedWithDownBetweenThemAreAllStored)
{
    EditorFixture f(0);
    TWSingolaReg &e = *f.editor;
    QApplication::setActiveWindow(&e);
    const struct {
        const char *account;
        int column;
        const char *amount;
    } typed[] = {{"50-1", ColDare, "100"}, {"10-1-C1", ColAvere, "60"}, {"10-10", ColAvere, "40"}};
    for (const auto &t : typed) {
        SCOPED_TRACE(t.account);
        typeIntoCell(e, ColConto, t.account);
        press(e, Qt::Key_Return);
        typeIntoCell(e, t.column, t.amount);
        press(e, Qt::Key_Down);
        EXPECT_TRUE(f.ws->warnings().isEmpty()) << f.ws->warnings().join('|').toStdString();
    }
    // The fourth line waits, with nothing left to balance.
    ASSERT_EQ(f.lines().state(), engine::Dataset::State::Insert);
    EXPECT_EQ(f.lines().fieldByName("NRiga").asInteger(), 4);
    EXPECT_EQ(e.LTotDare->text(), "100,00");
    EXPECT_EQ(e.LTotAvere->text(), "100,00");
    EXPECT_EQ(f.ws->db.scalar("SELECT GROUP_CONCAT(printf('%d:%s:%.2f:%.2f', NRiga, ContoSottoconto, COALESCE(Dare, 0), "
                              "COALESCE(Avere, 0)), ' ') FROM (SELECT * FROM Registrazioni WHERE NReg = 1 ORDER BY NRiga)")
                  .toString()
                  .toStdString(),
              "1:50-1:100.00:0.00 2:10-1-C1:0.00:60.00 3:10-10:0.00:40.00");
    EXPECT_TRUE(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Question).isEmpty())
        << "Down asks nothing";

    // Escape inside an open cell of the new line puts back that cell only.
    typeIntoCell(e, ColConto, "50-1");
    press(e, Qt::Key_Return);
    typeIntoCell(e, ColDare, "7");
    press(e, Qt::Key_Escape);
    ASSERT_EQ(f.lines().state(), engine::Dataset::State::Insert) << "the line stays";
    EXPECT_EQ(f.lines().fieldByName("ContoSottoconto").asString(), "50-1");
    EXPECT_TRUE(f.lines().fieldByName("Dare").isNull() || f.lines().fieldByName("Dare").asFloat() == 0);
    EXPECT_TRUE(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Question).isEmpty());
    // Escape on the grid asks first; Yes drops the line.
    f.ws->ui.yesNoAnswers = {true};
    press(e, Qt::Key_Escape);
    EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Question).value(0),
              "Annullare la riga che si sta inserendo?");
    EXPECT_EQ(f.lines().state(), engine::Dataset::State::Browse);
    EXPECT_EQ(f.lines().recordCount(), 3);
    e.close();
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1"), 3);
}

// After Down stores a balanced registration, the empty line it opened does
// not hold the window: closing drops it and keeps what was stored. A line
// with something typed in it (written or still in its cell) holds the
// window until "Annulla".
TEST(FormRegistrationEditor, AnEmptyLineLeftByDownDoesNotHoldTheWindow)
{
    for (const bool typedIntoIt : {false, true}) {
        SCOPED_TRACE(typedIntoIt ? "typed into" : "empty");
        EditorFixture f(0);
        TWSingolaReg &e = *f.editor;
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        EXPECT_EQ(e.Grid->currentIndex().column(), ColConto) << "a new line starts at its account";
        typeIntoCell(e, ColConto, "50-1");
        press(e, Qt::Key_Return);
        typeIntoCell(e, ColDare, "100");
        press(e, Qt::Key_Down);
        typeIntoCell(e, ColConto, "10-1-C1");
        press(e, Qt::Key_Down);
        ASSERT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1"), 2) << "balanced: stored";
        ASSERT_EQ(f.lines().state(), engine::Dataset::State::Insert);
        EXPECT_EQ(f.lines().fieldByName("NRiga").asInteger(), 3);
        EXPECT_EQ(e.Grid->currentIndex().column(), ColConto);
        if (typedIntoIt) {
            // A description typed, still in its open cell.
            typeIntoCell(e, 3, "Saldo");
            e.close();
            EXPECT_TRUE(e.isVisible());
            EXPECT_EQ(f.ws->warnings().value(0), "Impossibile chiudere la finestra finché non si dà "
                                                 "conferma/annullamento degli inserimenti/modifiche.");
            EXPECT_EQ(f.lines().fieldByName("Descrizione").asString(), "Saldo") << "what was typed is kept";
            QTest::mouseClick(e.BA, Qt::LeftButton);
            f.ws->ui.clear();
        }
        e.close();
        EXPECT_FALSE(e.isVisible());
        EXPECT_TRUE(e.saved());
        EXPECT_TRUE(f.ws->ui.texts().isEmpty()) << f.ws->ui.texts().join('|').toStdString();
        EXPECT_EQ(f.lines().recordCount(), 2);
        EXPECT_EQ(f.ws->db.scalar("SELECT GROUP_CONCAT(printf('%d:%s', NRiga, ContoSottoconto), ' ') FROM (SELECT * "
                                  "FROM Registrazioni WHERE NReg = 1 ORDER BY NRiga)")
                      .toString()
                      .toStdString(),
                  "1:50-1 2:10-1-C1");
    }
}

// A new registration whose first line nobody typed into closes and stores nothing.
TEST(FormRegistrationEditor, ANewRegistrationLeftEmptyClosesAndStoresNothing)
{
    EditorFixture f(1);
    TWSingolaReg &e = *f.editor;
    ASSERT_EQ(f.lines().state(), engine::Dataset::State::Insert);
    e.close();
    EXPECT_FALSE(e.isVisible());
    EXPECT_TRUE(f.ws->ui.texts().isEmpty()) << f.ws->ui.texts().join('|').toStdString();
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni"), 1) << "only the one stored before";
}

// The two ways of leaving without keeping the registration, "Esci senza
// salvare" and deleting every line, leave the books alike: as they were
// when the window opened, also after "Salva" stored the registration.
TEST(FormRegistrationEditor, EsciSenzaSalvareAndDeletingEveryLineLeaveTheBooksAlike)
{
    const struct {
        const char *way;
        std::function<void(Fixture &, TWSingolaReg &)> leave;
    } ways[] = {
        {"Esci senza salvare",
         [](Fixture &f, TWSingolaReg &e) {
             f.ws->ui.yesNoAnswers = {true};
             QTest::mouseClick(e.BEsci, Qt::LeftButton);
         }},
        {"Cancella riga on every line",
         [](Fixture &f, TWSingolaReg &e) {
             while (e.isVisible() && e.Grid->model()->rowCount() > 0) {
                 f.ws->ui.yesNoAnswers = {true};
                 QTest::mouseClick(e.BC, Qt::LeftButton);
             }
         }},
        {"the Delete key on every line",
         [](Fixture &f, TWSingolaReg &e) {
             e.Grid->setFocus();
             while (e.isVisible() && e.Grid->model()->rowCount() > 0) {
                 f.ws->ui.yesNoAnswers = {true};
                 QTest::keyClick(e.Grid, Qt::Key_Delete);
             }
         }},
    };
    for (const bool stored : {false, true}) {
        for (const auto &w : ways) {
            SCOPED_TRACE(std::string(w.way) + (stored ? ", a stored registration" : ", a new registration"));
            Fixture f;
            if (stored) {
                accounting::Registration reg;
                reg.data = QDate(2024, 4, 2);
                reg.lines << line(1, "50-1", 80, 0, "Acquisto") << line(2, "10-10", 0, 80, "Acquisto");
                f.ws->dm->registrations().save(reg, std::nullopt);
                ASSERT_TRUE(f.ws->dm->LoadRegistration(1, QDate(2024, 4, 2)));
            } else {
                f.ws->dm->NewRegistration();
            }
            const QString before = snapshot(f.ws->db);
            TWSingolaReg e(*f.ws->dm, &f.ws->ui);
            e.NReg = stored ? 1 : 0;
            e.Causale = 10;
            e.DataReg = QDate(2024, 4, 2);
            e.AnnoReg = "2024";
            e.show();
            QAbstractItemModel *m = e.Grid->model();
            if (stored) {
                // Both amounts changed to 90 and saved: "Salva" stores them.
                for (int row : {0, 1}) {
                    e.Grid->setCurrentIndex(m->index(row, ColDare));
                    QTest::mouseClick(e.BM, Qt::LeftButton);
                    ASSERT_TRUE(m->setData(m->index(row, row == 0 ? ColDare : ColAvere), "90", Qt::EditRole));
                    QTest::mouseClick(e.BS, Qt::LeftButton);
                }
            } else {
                ASSERT_TRUE(m->setData(m->index(0, ColConto), "50-1", Qt::EditRole));
                ASSERT_TRUE(m->setData(m->index(0, ColDare), "80", Qt::EditRole));
                f.ws->ui.yesNoAnswers = {true};
                QTest::mouseClick(e.BS, Qt::LeftButton);
                ASSERT_TRUE(m->setData(m->index(1, ColConto), "10-10", Qt::EditRole));
                f.ws->ui.yesNoAnswers = {true};
                QTest::mouseClick(e.BS, Qt::LeftButton);
                QTest::mouseClick(e.BA, Qt::LeftButton); // no third line after all
                ASSERT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni"), 2);
            }
            ASSERT_NE(snapshot(f.ws->db), before) << "Salva stored the registration";
            w.leave(f, e);
            EXPECT_FALSE(e.isVisible());
            EXPECT_EQ(snapshot(f.ws->db), before) << "as stored when the window opened";
            EXPECT_TRUE(f.ws->warnings().isEmpty()) << f.ws->warnings().join('|').toStdString();
        }
    }
}

namespace {

// A sales invoice of 100,00 + 22,00 stored on 15 March 2024, opened in the
// editor as the main window opens a stored registration.
struct StoredInvoiceFixture : Fixture {
    std::unique_ptr<TWSingolaReg> editor;

    explicit StoredInvoiceFixture(bool inVatRegister)
    {
        accounting::Registration reg = salesInvoice(QDate(2024, 3, 15), "7", 100, 22);
        ws->dm->registrations().save(reg, std::nullopt);
        if (inVatRegister)
            ws->db.exec("UPDATE Registrazioni SET IVAReg = 1, NProt = '00001'");
        EXPECT_TRUE(ws->dm->LoadRegistration(1, QDate(2024, 3, 15)));
        editor = std::make_unique<TWSingolaReg>(*ws->dm, &ws->ui);
        editor->NReg = 1;
        editor->Causale = 1;
        editor->LibroIVA = 10;
        editor->DataReg = QDate(2024, 3, 15);
        editor->AnnoReg = "2024";
        editor->show();
        QApplication::setActiveWindow(editor.get());
    }
    engine::MemTable &lines() { return *ws->dm->TUnaReg; }
    // Where the keys go: the open cell, else the grid.
    QWidget *focused() const { return QApplication::focusWidget() ? QApplication::focusWidget() : editor->Grid; }
    // Types into the current cell as a person does: the first key opens it,
    // the rest goes into it, Enter closes it.
    void typeInCell(const QString &text)
    {
        QTest::keyClicks(editor->Grid, text.left(1));
        QTest::keyClicks(focused(), text.mid(1));
        QTest::keyClick(focused(), Qt::Key_Return);
        QApplication::processEvents(); // the cell closes once the key is handled
    }
    QModelIndex cell(int row, int column) const { return editor->Grid->model()->index(row, column); }
    void select(int row, int column)
    {
        editor->Grid->setFocus();
        editor->Grid->setCurrentIndex(cell(row, column));
    }
    QString amounts() const
    {
        QStringList out;
        for (int row = 0; row < editor->Grid->model()->rowCount(); ++row)
            out << cell(row, ColDare).data().toString() + "/" + cell(row, ColAvere).data().toString();
        return out.join(' ');
    }
};

} // namespace

TEST(FormRegistrationEditor, ALineInTheVatRegisterCannotBeChangedInAnyWay)
{
    const QString locked = "Questa scrittura non è modificabile in quanto stampata sul bollato.";
    const struct {
        const char *way;
        int row;
        std::function<void(StoredInvoiceFixture &)> act;
        const char *message;
    } cases[] = {
        {"typing into the customer's Dare", 0, [](StoredInvoiceFixture &f) { f.typeInCell("9999"); },
         "bollato"},
        {"typing into the sales line's Avere", 1,
         [](StoredInvoiceFixture &f) {
             f.select(1, ColAvere);
             f.typeInCell("5");
         },
         "bollato"},
        {"F2 and paste", 0,
         [](StoredInvoiceFixture &f) {
             QGuiApplication::clipboard()->setText("9999");
             QTest::keyClick(f.editor->Grid, Qt::Key_F2);
             QTest::keyClick(f.focused(), Qt::Key_V, Qt::ControlModifier);
             QTest::keyClick(f.focused(), Qt::Key_Return);
         },
         "bollato"},
        {"a double click on the cell", 2,
         [](StoredInvoiceFixture &f) {
             QWidget *vp = f.editor->Grid->viewport();
             const QPoint at = f.editor->Grid->visualRect(f.cell(2, ColAvere)).center();
             QTest::mouseClick(vp, Qt::LeftButton, {}, at);
             QTest::mouseDClick(vp, Qt::LeftButton, {}, at);
             QTest::keyClicks(f.focused(), "1");
             QTest::keyClick(f.focused(), Qt::Key_Return);
         },
         "bollato"},
        {"the Delete key, as Cancella riga", 0,
         [](StoredInvoiceFixture &f) {
             f.ws->ui.yesNoAnswers = {true};
             QTest::keyClick(f.editor->Grid, Qt::Key_Delete);
         },
         "Non posso cancellare questa scrittura in quanto stampata sul bollato."},
        {"Modifica riga", 1, [](StoredInvoiceFixture &f) { QTest::mouseClick(f.editor->BM, Qt::LeftButton); }, "bollato"},
        {"Ctrl+Delete, as Cancella riga", 0,
         [](StoredInvoiceFixture &f) {
             f.ws->ui.yesNoAnswers = {true};
             QTest::keyClick(f.editor->Grid, Qt::Key_Delete, Qt::ControlModifier);
         },
         "Non posso cancellare questa scrittura in quanto stampata sul bollato."},
        {"Cancella riga", 0,
         [](StoredInvoiceFixture &f) {
             f.ws->ui.yesNoAnswers = {true};
             QTest::mouseClick(f.editor->BC, Qt::LeftButton);
         },
         "Non posso cancellare questa scrittura in quanto stampata sul bollato."},
        {"the journal number and date beside the grid", 0,
         [](StoredInvoiceFixture &f) {
             QTest::keyClicks(f.editor->ENRegBol, "5");
             QTest::keyClicks(f.editor->EData, "01/01/2024");
             QTest::mouseClick(f.editor->BConto, Qt::LeftButton);
         },
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        StoredInvoiceFixture f(true);
        f.editor->pickAccount = [](const QString &) { return std::optional<QString>("50-1"); };
        const QString before = f.amounts();
        EXPECT_EQ(before, "122,00/ /100,00 /22,00");
        f.select(c.row, ColDare);
        c.act(f);
        QApplication::processEvents();
        EXPECT_EQ(f.amounts(), before);
        EXPECT_EQ(f.lines().state(), engine::Dataset::State::Browse);
        EXPECT_FALSE(f.editor->BS->isEnabled());
        EXPECT_EQ(f.lines().recordCount(), 3);
        const QStringList warnings = f.ws->warnings();
        if (QString(c.message) == "bollato")
            EXPECT_EQ(warnings.value(0), locked);
        else if (*c.message)
            EXPECT_EQ(warnings.value(0), c.message);
        else
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join('|').toStdString();
        // Closing stores the registration as it was.
        f.editor->close();
        EXPECT_FALSE(f.editor->isVisible());
        EXPECT_DOUBLE_EQ(f.ws->db.scalar("SELECT Dare FROM Registrazioni WHERE NRiga = 1").toDouble(), 122);
        EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE IVAReg = 1"), 3);
    }
}

TEST(FormRegistrationEditor, TypingIntoADocumentsVatLineOpensTheVatDocument)
{
    StoredInvoiceFixture f(false);
    int opened = 0;
    f.editor->editVatDocument = [&](int nReg, int causale, const QDate &data, const QString &) {
        ++opened;
        EXPECT_EQ(nReg, 1);
        EXPECT_EQ(causale, 1);
        EXPECT_EQ(data, QDate(2024, 3, 15));
    };
    f.select(0, ColDare);
    f.typeInCell("9999");
    QApplication::processEvents();
    EXPECT_EQ(opened, 1) << "once, however many keys";
    EXPECT_EQ(f.cell(0, ColDare).data().toString(), "122,00");
    EXPECT_EQ(f.lines().state(), engine::Dataset::State::Browse);
    // The other lines of the document are changed in place.
    f.select(1, ColAvere);
    f.typeInCell("90");
    EXPECT_EQ(f.lines().state(), engine::Dataset::State::Edit);
    EXPECT_EQ(f.cell(1, ColAvere).data().toString(), "90,00");
    EXPECT_TRUE(f.ws->warnings().isEmpty());
}

TEST(FormRegistrationEditor, AnUnbalancedRegistrationIsSavedOnceThePersonConfirms)
{
    EditorFixture f(0);
    TWSingolaReg &e = *f.editor;
    auto stored = [&f] { return count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1"); };
    f.type(ColConto, "50-1");
    f.type(ColDare, "1220,5");
    // The amount as the totals show it.
    EXPECT_EQ(e.Grid->model()->index(0, ColDare).data().toString(), "1.220,50");
    EXPECT_EQ(e.LTotDare->text(), "1.220,50");
    // No other line: the window closes, and asks first.
    f.ws->ui.yesNoAnswers = {false, false};
    QTest::mouseClick(e.BS, Qt::LeftButton);
    EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Question).last(),
              "Attenzione. Scritture non a pareggio.\nTotale Dare 1.220,50, totale Avere 0,00: differenza 1.220,50.\n"
              "Salvare comunque la registrazione?");
    EXPECT_EQ(f.ws->ui.lastButtons(), platform::ScriptedUserInteraction::Shown::WarningYesNo);
    EXPECT_TRUE(e.isVisible()) << "No: the window stays with what was typed";
    EXPECT_EQ(stored(), 0);
    EXPECT_EQ(f.lines().recordCount(), 1);
    // The close icon asks again; Yes stores the registration as it is.
    f.ws->ui.yesNoAnswers = {true};
    e.close();
    EXPECT_FALSE(e.isVisible());
    EXPECT_TRUE(e.saved());
    ASSERT_EQ(stored(), 1);
    EXPECT_DOUBLE_EQ(f.ws->db.scalar("SELECT Dare FROM Registrazioni WHERE NReg = 1").toDouble(), 1220.5);
    EXPECT_TRUE(f.ws->warnings().isEmpty());
}

TEST(FormRegistrationEditor, MovingOffANewLineWithoutAnAccountLeavesItUnpostedWithTheFocusOnTheAccount)
{
    EditorFixture f(0);
    TWSingolaReg &e = *f.editor;
    f.saveFirstLine();
    // The second line, Avere 80 and no account: a click on the first line.
    ASSERT_EQ(f.lines().state(), engine::Dataset::State::Insert);
    e.Grid->setCurrentIndex(e.Grid->model()->index(1, ColAvere));
    QTest::mouseClick(e.Grid->viewport(), Qt::LeftButton, {},
                      e.Grid->visualRect(e.Grid->model()->index(0, ColDare)).center());
    QApplication::processEvents();
    EXPECT_EQ(f.ws->warnings().value(0), "E' necessario inserire conto/sottoconto!");
    EXPECT_EQ(f.lines().state(), engine::Dataset::State::Insert) << "not posted";
    EXPECT_EQ(e.Grid->currentIndex().row(), 1);
    EXPECT_EQ(e.Grid->currentIndex().column(), ColConto);
    // Given its account, the line is saved.
    f.type(ColConto, "10-1-C1");
    f.ws->ui.yesNoAnswers = {false};
    QTest::mouseClick(e.BS, Qt::LeftButton);
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1 AND ContoSottoconto IS NOT NULL"), 2);
}

TEST(FormRegistrationEditor, TabOutOfTheAvereCellPressesSalva)
{
    EditorFixture f(0);
    TWSingolaReg &e = *f.editor;
    QApplication::setActiveWindow(&e);
    f.saveFirstLine();
    f.type(ColConto, "10-1-C1");
    // 75 typed in the second line's Avere cell, then Tab.
    const QModelIndex avere = e.Grid->model()->index(1, ColAvere);
    e.Grid->setFocus();
    e.Grid->setCurrentIndex(avere);
    e.Grid->edit(avere);
    QWidget *cell = QApplication::focusWidget();
    ASSERT_TRUE(cell && cell != e.Grid);
    QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(cell, "75");
    f.ws->ui.yesNoAnswers = {true};
    QTest::keyClick(cell, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Question).last(),
              "Vuoi inserire un'altra riga di partita doppia");
    // The line was saved with its amount and a third one started, balancing.
    EXPECT_EQ(e.Grid->model()->index(1, ColAvere).data().toString(), "75,00");
    ASSERT_EQ(f.lines().state(), engine::Dataset::State::Insert);
    EXPECT_EQ(f.lines().fieldByName("NRiga").asInteger(), 3);
    EXPECT_DOUBLE_EQ(f.lines().fieldByName("Avere").asFloat(), 5);
    EXPECT_EQ(e.Grid->model()->rowCount(), 3);
    // Tab on a line without its account: Salva's check, nothing posted.
    e.Grid->setFocus();
    e.Grid->setCurrentIndex(e.Grid->model()->index(2, ColAvere));
    QTest::keyClick(e.Grid, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(f.ws->warnings().value(0), "E' necessario inserire conto/sottoconto!");
    EXPECT_EQ(f.lines().state(), engine::Dataset::State::Insert);
    EXPECT_EQ(e.Grid->currentIndex().row(), 2) << "not wrapped to the first line";
}

TEST(FormRegistrationEditor, EsciSenzaSalvarePutsBackAStoredRegistrationChangedAndSaved)
{
    Fixture f;
    accounting::Registration reg;
    reg.data = QDate(2024, 4, 2);
    reg.lines << line(1, "50-1", 80, 0, "Acquisto") << line(2, "10-10", 0, 80, "Acquisto");
    f.ws->dm->registrations().save(reg, std::nullopt);
    const QString before = snapshot(f.ws->db);
    ASSERT_TRUE(f.ws->dm->LoadRegistration(1, QDate(2024, 4, 2)));
    TWSingolaReg e(*f.ws->dm, &f.ws->ui);
    e.NReg = 1;
    e.DataReg = QDate(2024, 4, 2);
    e.AnnoReg = "2024";
    e.show();
    // Both amounts changed to 90 and saved: Salva stores the balanced registration.
    for (int row : {0, 1}) {
        e.Grid->setCurrentIndex(e.Grid->model()->index(row, ColDare));
        QTest::mouseClick(e.BM, Qt::LeftButton);
        QAbstractItemModel *m = e.Grid->model();
        ASSERT_TRUE(m->setData(m->index(row, row == 0 ? ColDare : ColAvere), "90", Qt::EditRole));
        QTest::mouseClick(e.BS, Qt::LeftButton);
    }
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE Dare = 90 OR Avere = 90"), 2);
    f.ws->ui.yesNoAnswers = {true};
    QTest::mouseClick(e.BEsci, Qt::LeftButton);
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(snapshot(f.ws->db), before) << "as stored when the window opened";
    EXPECT_TRUE(f.ws->warnings().isEmpty()) << f.ws->warnings().join('|').toStdString();
}

TEST(FormRegistrationEditor, ClosingWithALineWithoutAccountShowsThatLine)
{
    Fixture f;
    f.ws->db.exec("INSERT INTO Registrazioni (Codice, NReg, NRiga, Data, ContoSottoconto, Dare, Avere, Valuta) VALUES "
                  "(1, 1, 1, '2024-04-02', '50-1', 80, NULL, 'EUR'), (2, 1, 2, '2024-04-02', NULL, NULL, 50, 'EUR'),"
                  "(3, 1, 3, '2024-04-02', '10-10', NULL, 30, 'EUR')");
    ASSERT_TRUE(f.ws->dm->LoadRegistration(1, QDate(2024, 4, 2)));
    TWSingolaReg e(*f.ws->dm, &f.ws->ui);
    e.NReg = 1;
    e.DataReg = QDate(2024, 4, 2);
    e.AnnoReg = "2024";
    e.show();
    e.Grid->setCurrentIndex(e.Grid->model()->index(0, ColDare));
    e.close();
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(f.ws->warnings().value(0), "E' necessario inserire conto/sottoconto!");
    EXPECT_EQ(e.Grid->currentIndex().row(), 1) << "the line without its account";
    EXPECT_EQ(e.Grid->currentIndex().column(), ColConto);
    // Given its account, the registration is stored at close.
    QTest::mouseClick(e.BM, Qt::LeftButton);
    QAbstractItemModel *m = e.Grid->model();
    ASSERT_TRUE(m->setData(m->index(1, ColConto), "10-1-C1", Qt::EditRole));
    QTest::mouseClick(e.BS, Qt::LeftButton);
    e.close();
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE ContoSottoconto = '10-1-C1' AND Avere = 50"), 1);
}

namespace {

// A line typed with the keys: its account, then its amount in a column, then Down.
struct TypedLine {
    const char *account;
    int column;
    const char *amount;
};

void typeLines(TWSingolaReg &e, const QList<TypedLine> &lines)
{
    for (const TypedLine &t : lines) {
        typeIntoCell(e, ColConto, QString::fromLatin1(t.account));
        press(e, Qt::Key_Return);
        typeIntoCell(e, t.column, QString::fromLatin1(t.amount));
        press(e, Qt::Key_Down);
    }
}

// The lines the window shows: "account:dare:avere" each.
QString shownLines(TWSingolaReg &e)
{
    const QAbstractItemModel *m = e.Grid->model();
    QStringList out;
    for (int row = 0; row < m->rowCount(); ++row)
        out << m->index(row, ColConto).data().toString() + ":" + m->index(row, ColDare).data().toString() + ":"
                   + m->index(row, ColAvere).data().toString();
    return out.join(' ');
}

// The stored lines of registration 1: "row:account:dare:avere" each.
QString storedRegistration(engine::Database &db)
{
    return db
        .scalar("SELECT GROUP_CONCAT(printf('%d:%s:%.2f:%.2f', NRiga, ContoSottoconto, COALESCE(Dare, 0), "
                "COALESCE(Avere, 0)), ' ') FROM (SELECT * FROM Registrazioni WHERE NReg = 1 ORDER BY NRiga)")
        .toString();
}

} // namespace

// Delete, and Ctrl+Delete as a data grid takes a row away, remove the line
// the person is on and that line only, as "Cancella riga" does: the empty
// line Down starts after the last, or a line in the middle. A registration
// the deletion leaves unbalanced is stored only once the person, shown its
// totals and their difference, says so; No keeps the window open.
TEST(FormRegistrationEditor, DeleteRemovesOnlyTheLineThePersonIsOn)
{
    const struct {
        const char *what;
        QList<TypedLine> typed; // each followed by Down, which starts the next line
        bool middle;            // then Up to the line before the last, and Delete on it
        const char *shown;      // the window's lines after the deletions
        const char *question;   // asked on closing; empty when none
        const char *stored;
    } cases[] = {
        {"the empty line after a balanced registration",
         {{"50-1", ColDare, "100"}, {"10-1-C1", ColAvere, "100"}},
         false,
         "50-1:100,00: 10-1-C1::100,00",
         "",
         "1:50-1:100.00:0.00 2:10-1-C1:0.00:100.00"},
        {"the line started after the first of a new registration",
         {{"50-1", ColDare, "100"}},
         false,
         "50-1:100,00:",
         "Attenzione. Scritture non a pareggio.\nTotale Dare 100,00, totale Avere 0,00: differenza 100,00.\n"
         "Salvare comunque la registrazione?",
         "1:50-1:100.00:0.00"},
        {"a line in the middle",
         {{"50-1", ColDare, "100"}, {"10-1-C1", ColAvere, "60"}, {"10-10", ColAvere, "40"}},
         true,
         "50-1:100,00: 10-10::40,00",
         "Attenzione. Scritture non a pareggio.\nTotale Dare 100,00, totale Avere 40,00: differenza 60,00.\n"
         "Salvare comunque la registrazione?",
         "1:50-1:100.00:0.00 3:10-10:0.00:40.00"},
    };
    using Shown = platform::ScriptedUserInteraction::Shown;
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)})
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.what) + (modifiers ? ", Ctrl+Delete" : ", Delete"));
        EditorFixture f(0);
        TWSingolaReg &e = *f.editor;
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        typeLines(e, c.typed);
        ASSERT_EQ(f.lines().state(), engine::Dataset::State::Insert) << "Down started the next line";
        ASSERT_EQ(f.lines().fieldByName("NRiga").asInteger(), c.typed.size() + 1);
        const QString storedBefore = storedRegistration(f.ws->db);

        f.ws->ui.yesNoAnswers = {true};
        press(e, Qt::Key_Delete, modifiers);
        EXPECT_EQ(f.ws->ui.texts(Shown::Question), QStringList{"Confermi cancellazione riga corrente?"});
        EXPECT_TRUE(e.isVisible());
        EXPECT_EQ(f.lines().state(), engine::Dataset::State::Browse);
        if (c.middle) {
            press(e, Qt::Key_Up);
            EXPECT_EQ(f.lines().fieldByName("ContoSottoconto").asString(), "10-1-C1");
            f.ws->ui.yesNoAnswers = {true};
            press(e, Qt::Key_Delete, modifiers);
        }
        EXPECT_EQ(shownLines(e).toStdString(), c.shown);
        EXPECT_EQ(storedRegistration(f.ws->db), storedBefore) << "nothing stored by the deletion";

        f.ws->ui.clear();
        f.ws->ui.yesNoAnswers = {false};
        e.close();
        if (*c.question) {
            EXPECT_EQ(f.ws->ui.texts(Shown::Question), QStringList{QString::fromUtf8(c.question)});
            EXPECT_EQ(f.ws->ui.lastButtons(), Shown::WarningYesNo);
            EXPECT_TRUE(e.isVisible()) << "No: the window stays";
            EXPECT_EQ(storedRegistration(f.ws->db), storedBefore);
            f.ws->ui.yesNoAnswers = {true};
            e.close();
        } else {
            EXPECT_TRUE(f.ws->ui.texts().isEmpty()) << f.ws->ui.texts().join('|').toStdString();
        }
        EXPECT_FALSE(e.isVisible());
        EXPECT_EQ(storedRegistration(f.ws->db).toStdString(), c.stored);
    }
}

// The same through the program's own message boxes: "Sì" deletes the line
// started after the first, and the warning on closing names the difference.
TEST(FormRegistrationEditor, DeleteAndTheUnbalancedWarningThroughTheRealBoxes)
{
    Fixture f;
    shell::PlainDialogs dialogs;
    f.ws->dm->NewRegistration();
    TWSingolaReg e(*f.ws->dm, &dialogs);
    e.Causale = 10;
    e.DataReg = QDate(2024, 5, 20);
    e.AnnoReg = "2024";
    e.show();
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    typeLines(e, {{"50-1", ColDare, "100"}});
    ASSERT_EQ(f.ws->dm->TUnaReg->state(), engine::Dataset::State::Insert);
    ASSERT_EQ(f.ws->dm->TUnaReg->fieldByName("NRiga").asInteger(), 2);

    QStringList said;
    auto answer = [&said](int result) {
        return [&said, result](QDialog &d) {
            auto *box = qobject_cast<QMessageBox *>(&d);
            ASSERT_TRUE(box) << d.metaObject()->className();
            said << box->text();
            for (QAbstractButton *b : box->buttons())
                if (b->text() == shell::ButtonCaption(result))
                    return QTest::mouseClick(b, Qt::LeftButton);
            ADD_FAILURE() << "no button " << result;
        };
    };
    {
        testsupport::ModalScripts modal;
        modal.scripts.push_back(answer(shell::mrYes));
        press(e, Qt::Key_Delete);
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join('|').toStdString();
    }
    EXPECT_EQ(said, QStringList{"Confermi cancellazione riga corrente?"});
    EXPECT_EQ(shownLines(e), "50-1:100,00:");
    {
        testsupport::ModalScripts modal;
        modal.scripts.push_back(answer(shell::mrNo));
        e.close();
        EXPECT_TRUE(e.isVisible());
        modal.scripts.push_back(answer(shell::mrYes));
        e.close();
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join('|').toStdString();
    }
    const QString warning = "Attenzione. Scritture non a pareggio.\nTotale Dare 100,00, totale Avere 0,00: differenza "
                            "100,00.\nSalvare comunque la registrazione?";
    EXPECT_EQ(said.mid(1), QStringList({warning, warning}));
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(storedRegistration(f.ws->db), "1:50-1:100.00:0.00");
}

// The account the chart lacks, typed with the keys, refused on the program's
// own box when the window is closed; the window stays and nothing is stored.
TEST(FormRegistrationEditor, AnAccountNotInTheChartIsRefusedOnARealBox)
{
    Fixture f;
    shell::PlainDialogs dialogs;
    f.ws->dm = std::make_unique<accounting::TDM>(f.ws->db, &dialogs, nullptr);
    f.ws->dm->NewRegistration();
    TWSingolaReg e(*f.ws->dm, &dialogs);
    e.Causale = 10;
    e.DataReg = QDate(2024, 5, 20);
    e.AnnoReg = "2024";
    e.show();
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    const QString before = snapshot(f.ws->db);
    QStringList said;
    auto ok = [&said](QDialog &d) {
        auto *box = qobject_cast<QMessageBox *>(&d);
        ASSERT_TRUE(box) << d.metaObject()->className();
        said << box->text();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
    };
    const QString refusal = QString::fromUtf8("Il conto \"9999-9999\" della riga 2 non è nel piano dei conti: "
                                              "la registrazione non è stata salvata.");
    {
        // The lines balanced, Down stores them: refused.
        testsupport::ModalScripts modal;
        modal.scripts.push_back(ok);
        typeLines(e, {{"50-1", ColDare, "100"}, {"9999-9999", ColAvere, "100"}});
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join('|').toStdString();
    }
    EXPECT_EQ(said.join('|').toStdString(), refusal.toStdString());
    {
        testsupport::ModalScripts modal;
        modal.scripts.push_back(ok);
        e.close();
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join('|').toStdString();
    }
    EXPECT_EQ(said.mid(1).join('|').toStdString(), refusal.toStdString()) << "closing the window";
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(snapshot(f.ws->db), before);
}
