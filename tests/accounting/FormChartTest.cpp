/*
 * These tests drive the chart-of-accounts window TFPDC through its tree, its buttons, pick mode
 * and right-click menu, and check both what the tree shows and what ends up in the PDC table. Each
 * test builds a ChartFixture, which opens the tables, shows the window and replaces its
 * editAccount hook with a function that opens a real TFDettConto, types typedCode and typedDescr
 * into it and presses its OK button. A test sets those two strings before clicking the window's
 * new or edit button. Confirmations are answered through the workspace's scripted UI, and its
 * recorded texts and warnings are what the tests read back.
 */
#include "AccountingFixture.h"

#include "accounting/TFPDC.h"
#include "engine/Table.h"

#include <QLineEdit>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace acctfixture;
using accounting::Account;
using accounting::TFDettConto;
using accounting::TFPDC;

namespace {

// The chart window shown without a modal loop, its detail dialogs driven by
// typing into them and pressing OK.
struct ChartFixture : Fixture {
    // Built in the constructor from the data module after OpenTables, and owned here so the window
    // lives as long as the fixture.
    std::unique_ptr<TFPDC> pdc;
    // A null string leaves that field as the dialog filled it. An empty but non-null one selects
    // the field and types nothing, which also leaves it unchanged.
    QString typedCode, typedDescr;
    ChartFixture()
    {
        ws->dm->OpenTables();
        pdc = std::make_unique<TFPDC>(*ws->dm, &ws->ui);
        // The hook returns false when the dialog was not accepted. It writes the dialog's account
        // back only on acceptance, so a refused save leaves the caller's Account as it was.
        pdc->editAccount = [this](int level, Account &account, bool isNew) {
            TFDettConto dialog(*ws->dm, &ws->ui, level, account, isNew);
            dialog.show();
            if (!typedCode.isNull()) {
                // The field's text is selected first, so the typed code replaces the prefilled one
                // instead of being appended to it.
                dialog.DBEdit1->selectAll();
                QTest::keyClicks(dialog.DBEdit1, typedCode);
            }
            if (!typedDescr.isNull()) {
                dialog.EDescr->selectAll();
                QTest::keyClicks(dialog.EDescr, typedDescr);
            }
            // The dialog may refuse the press and stay open, as with a duplicate code. Its result
            // is then not Accepted and the hook reports failure.
            QTest::mouseClick(dialog.findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
            if (dialog.result() != QDialog::Accepted)
                return false;
            account = dialog.accountResult;
            return true;
        };
        pdc->show();
    }
    QTreeWidgetItem *node(const QString &csp)
    {
        // The account is found by CSP through a ChartOfAccounts built over the books, then mapped
        // to its tree item. Null when no account has that CSP.
        auto found = accounting::ChartOfAccounts(ws->dm->books()).find(csp);
        return found ? pdc->nodeOf(*found) : nullptr;
    }
    QStringList childTexts(QTreeWidgetItem *item)
    {
        // Column-0 texts of the direct children only, in tree order.
        QStringList out;
        for (int i = 0; i < item->childCount(); ++i)
            out << item->child(i)->text(0);
        return out;
    }
};

} // namespace

TEST(FormChart, BranchesLoadTheirAccountsWhenOpened)
{
    ChartFixture f;
    QTreeWidgetItem *root = f.pdc->TreeView1->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    QTreeWidgetItem *sp = root->child(0);
    EXPECT_EQ(sp->text(0), "STATO PATRIMONIALE");
    // Children are loaded only on expansion. Here the two conti of the first branch appear, and
    // then the sottoconti of conto 10.
    sp->setExpanded(true);
    EXPECT_EQ(f.childTexts(sp), QStringList({"[  10] Crediti", "[  20] Debiti"}));
    sp->child(0)->setExpanded(true);
    EXPECT_EQ(f.childTexts(sp->child(0)), QStringList({"[  10-   1] Clienti", "[  10-  10] Crediti diversi"}));
    // Collapsing forgets the rows; opening again shows what changed meanwhile.
    sp->setExpanded(false);
    EXPECT_EQ(sp->childCount(), 0);
    // The row is written straight to the table, bypassing the window, so only reopening the branch
    // can show it: 10, 15 and 20 give three children.
    f.ws->db.exec("INSERT INTO PDC (Conto, CSP, CEPP, Descr) VALUES ('15', '15', 'P', 'Banche')");
    sp->setExpanded(true);
    EXPECT_EQ(sp->childCount(), 3);
}

TEST(FormChart, AddingAndRenamingASottoconto)
{
    ChartFixture f;
    QTreeWidgetItem *conto = f.node("20");
    ASSERT_TRUE(conto);
    f.pdc->TreeView1->setCurrentItem(conto);
    f.typedCode = "9";
    f.typedDescr = "Altri debiti";
    // BitBtn1 adds under the current item. Conto 20 was never expanded, so it gets no child node
    // yet; expanding shows 20-1 and the new 20-9.
    QTest::mouseClick(f.pdc->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(conto->childCount(), 0) << "a conto never opened gets no node; opening it shows the row";
    conto->setExpanded(true);
    EXPECT_EQ(conto->childCount(), 2);
    f.typedCode = "2";
    f.typedDescr = "Fornitori";
    // The second insert is placed by code, not by order of insertion: 20-1, 20-2, 20-9.
    QTest::mouseClick(f.pdc->BitBtn1, Qt::LeftButton);
    // Only the code and the description were typed, so the new row's Eccedenza 'V' comes from the
    // window's new-account path.
    EXPECT_EQ(f.ws->db.scalar("SELECT Descr || '|' || Eccedenza FROM PDC WHERE CSP = '20-2'").toString(), "Fornitori|V");
    // Codes are right-aligned four characters wide in the node text, for example "[  20-   2]".
    EXPECT_EQ(f.childTexts(conto),
              QStringList({"[  20-   1] Erario c/IVA", "[  20-   2] Fornitori", "[  20-   9] Altri debiti"}));

    // The same code again is refused and the dialog stays.
    f.pdc->TreeView1->setCurrentItem(conto);
    // typedCode is still "2", so this tries to insert 20-2 a second time.
    QTest::mouseClick(f.pdc->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(f.ws->warnings().last(), "Codice sottoconto già esistente.");

    // Rename it: the key follows.
    f.pdc->TreeView1->setCurrentItem(f.node("20-2"));
    f.typedCode = "3";
    f.typedDescr = "Fornitori Italia";
    // BitBtn2 edits the current node. Changing the code moves both CSP and Sottoconto to 3, and
    // the selected node's text follows.
    QTest::mouseClick(f.pdc->BitBtn2, Qt::LeftButton);
    EXPECT_EQ(f.ws->db.scalar("SELECT COUNT(*) FROM PDC WHERE CSP = '20-2'").toInt(), 0);
    EXPECT_EQ(f.ws->db.scalar("SELECT Descr FROM PDC WHERE CSP = '20-3' AND Sottoconto = '3'").toString(), "Fornitori Italia");
    EXPECT_EQ(f.pdc->TreeView1->currentItem()->text(0), "[  20-   3] Fornitori Italia");
}

TEST(FormChart, AUsedAccountCannotBeDeletedOrRenamed)
{
    ChartFixture f;
    accounting::Registration reg;
    reg.data = QDate(2024, 1, 10);
    reg.lines = {line(1, "10-1-C1", 10, 0), line(2, "40-1", 0, 10)};
    f.ws->dm->registrations().save(reg, std::nullopt);

    // Every confirmation is answered yes, so any refusal below comes from the usage check and not
    // from the user.
    f.ws->ui.defaultYesNo = true;
    f.pdc->TreeView1->setCurrentItem(f.node("10-1"));
    QTest::mouseClick(f.pdc->BitBtn3, Qt::LeftButton);
    EXPECT_EQ(f.ws->ui.texts().last(), accounting::ChartOfAccounts::UsedMessage());
    EXPECT_EQ(f.ws->db.scalar("SELECT COUNT(*) FROM PDC WHERE CSP LIKE '10-1%'").toInt(), 4)
        << "10-1, its partitari and 10-10 stay";

    // Conto 10 itself is unused, but renaming it is refused because the partitario 10-1-C1 below
    // it carries a saved registration.
    f.pdc->TreeView1->setCurrentItem(f.node("10"));
    f.typedCode = "11";
    QTest::mouseClick(f.pdc->BitBtn2, Qt::LeftButton);
    EXPECT_EQ(f.ws->warnings().last(), accounting::ChartOfAccounts::UsedMessage());
    // Conto 10 keeps all five of its rows after the refused rename.
    EXPECT_EQ(f.ws->db.scalar("SELECT COUNT(*) FROM PDC WHERE Conto = '10'").toInt(), 5);

    // An unused one goes with everything below it; "10-10" is not below "10-1".
    f.pdc->TreeView1->setCurrentItem(f.node("20"));
    QTest::mouseClick(f.pdc->BitBtn3, Qt::LeftButton);
    // After the confirmation, conto 20 goes with all its sottoconti.
    EXPECT_EQ(f.ws->db.scalar("SELECT COUNT(*) FROM PDC WHERE Conto = '20'").toInt(), 0);
    EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Question).last(),
              "Vuoi veramente cancellare la voce selezionata?");

    // On the top-level root, both delete and insert are refused.
    f.pdc->TreeView1->setCurrentItem(f.pdc->TreeView1->topLevelItem(0));
    QTest::mouseClick(f.pdc->BitBtn3, Qt::LeftButton);
    EXPECT_EQ(f.ws->ui.texts().last(), "Impossibile cancellare questa voce.");
    QTest::mouseClick(f.pdc->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(f.ws->ui.texts().last(), "Impossibile inserire una nuova voce.");
}

TEST(FormChart, PickModeSearchesAndAnswersASottocontoOrPartitario)
{
    ChartFixture f;
    f.pdc->hide();
    // The pick settings are changed while the window is hidden and then shown again. On showing,
    // the search text appears uppercased and the tree jumps to the single match.
    f.pdc->PickMode = true;
    f.pdc->SearchText = "rossi";
    f.pdc->show();
    EXPECT_FALSE(f.pdc->BitBtn4->isHidden());
    EXPECT_EQ(f.pdc->ComboEdit1->text(), "ROSSI");
    ASSERT_EQ(f.pdc->ListBox1->count(), 1);
    // The list row begins with the CSP padded to a fixed width, followed by the description.
    EXPECT_TRUE(f.pdc->ListBox1->item(0)->text().startsWith("10-1-C1                   Rossi"));
    ASSERT_TRUE(f.pdc->TreeView1->currentItem());
    EXPECT_EQ(f.pdc->TreeView1->currentItem()->text(0), "[  10-   1-C1] Rossi");
    f.pdc->TreeView1->setFocus();
    QTest::mouseClick(f.pdc->BitBtn4, Qt::LeftButton);
    EXPECT_EQ(f.pdc->result(), QDialog::Accepted);
    EXPECT_EQ(f.pdc->SelCSP, "10-1-C1");
    EXPECT_EQ(f.pdc->SelDescr, "Rossi");

    // A conto cannot be chosen.
    ChartFixture g;
    // Here the window stays shown and no search is set; only the current tree item is chosen.
    g.pdc->PickMode = true;
    g.pdc->TreeView1->setCurrentItem(g.node("40"));
    g.pdc->TreeView1->setFocus();
    QTest::mouseClick(g.pdc->BitBtn4, Qt::LeftButton);
    EXPECT_EQ(g.ws->ui.texts().last(), "Non posso selezionare questa voce.");
    g.pdc->TreeView1->setCurrentItem(g.node("40-1"));
    QTest::mouseClick(g.pdc->BitBtn4, Qt::LeftButton);
    EXPECT_EQ(g.pdc->SelCSP, "40-1");
    // Choosing a sottoconto answers its CSP and leaves the partitario empty.
    EXPECT_TRUE(g.pdc->SelPartitario.isEmpty());
}

TEST(FormChart, TheRightClickMenuActsOnTheNodeUnderTheMouse)
{
    ChartFixture f;
    QTreeWidgetItem *debiti = f.node("20");
    ASSERT_TRUE(debiti);
    // Node 10 is current, so the test can check that the menu moves the current item to the node
    // that was clicked.
    f.pdc->TreeView1->setCurrentItem(f.node("10"));
    QWidget *viewport = f.pdc->TreeView1->viewport();
    // The click point is in viewport coordinates; the event also carries the same point mapped to
    // global coordinates.
    const QPoint at = f.pdc->TreeView1->visualItemRect(debiti).center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &rightClick);
    QMenu *menu = f.pdc->findChild<QMenu *>("PopupMenu1");
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu->isVisible());
    QStringList captions;
    for (QAction *a : menu->actions())
        captions << a->text();
    EXPECT_EQ(captions, QStringList({"Nuovo", "Modifica", "Cancella"}));
    EXPECT_EQ(f.pdc->TreeView1->currentItem(), debiti);

    f.ws->ui.defaultYesNo = true;
    // Clicking at the centre of the Cancella action deletes conto 20, the node under the mouse,
    // and leaves conto 10 whole.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(f.pdc->Cancella1).center());
    EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Question).last(),
              "Vuoi veramente cancellare la voce selezionata?");
    EXPECT_EQ(f.ws->db.scalar("SELECT COUNT(*) FROM PDC WHERE Conto = '20'").toInt(), 0);
    EXPECT_EQ(f.ws->db.scalar("SELECT COUNT(*) FROM PDC WHERE Conto = '10'").toInt(), 5);

    // A right click beside every node shows nothing.
    menu->hide();
    // A point near the viewport's bottom edge. The assertion makes sure the tree's rows end above
    // it.
    const QPoint empty(5, viewport->height() - 3);
    ASSERT_EQ(f.pdc->TreeView1->itemAt(empty), nullptr);
    QContextMenuEvent beside(QContextMenuEvent::Mouse, empty, viewport->mapToGlobal(empty));
    QApplication::sendEvent(viewport, &beside);
    EXPECT_FALSE(menu->isVisible());
}

// "Cancella" keeps an account the main program's data name, saying where:
// a customer's or supplier's card, an article's card, a line of a document
// the import will register. Once nothing names it, it goes.
TEST(FormChart, AnAccountNamedOnACardOrAnUnregisteredDocumentIsNotDeleted)
{
    const struct {
        const char *setup, *account, *refusal;
    } cases[] = {
        {"INSERT INTO CLI00 (CODICE, TIPO, RAGIONE, CONTO) VALUES ('C1', 'C', 'Rossi', '10-1-C1')", "10-1-C1",
         "Impossibile: il conto 10-1-C1 è indicato nell'anagrafica del cliente C1 (Rossi), campo «Contropartita»."},
        {"INSERT INTO CLI00 (CODICE, TIPO, RAGIONE, CSP) VALUES ('F1', 'F', 'Verdi', '50-1')", "50",
         "Impossibile: il conto 50-1 è indicato nell'anagrafica del fornitore F1 (Verdi), campo «Sottoconto contabile»."},
        {"INSERT INTO LISTINO (CODICE, DESCRIZION, CSP) VALUES ('LED18', 'Lampada', '40-1')", "40-1",
         "Impossibile: il conto 40-1 è indicato nella scheda dell'articolo LED18 (Lampada)."},
        {"INSERT INTO docd00 (NUMERO, RIGA, CSP, PREZZO2, QTA) VALUES (5, 100, '40-1', 10, 1)", "40-1",
         "Impossibile: il conto 40-1 è indicato su una riga del documento FT 12 del 03/06/2024, non ancora registrato."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.account);
        ChartFixture f;
        // Type FT has accounting causal '01' and DD has none. Document 5 is FT 12 of 2024-06-03,
        // the document that the docd00 line with NUMERO 5 belongs to.
        f.ws->db.exec("INSERT INTO DOC00 (DOC, DESCRIZION, CAUS_CONT) VALUES ('FT', 'Fattura', '01'), ('DD', 'DDT', NULL)");
        f.ws->db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA) VALUES (5, '2024', 'FT', '12', '2024-06-03')");
        // In the supplier case the card names 50-1 while conto 50 is selected. The refusal names
        // 50-1, so a used account below the selected one also blocks it.
        f.ws->db.exec(c.setup);
        f.ws->ui.defaultYesNo = true;
        f.pdc->TreeView1->setCurrentItem(f.node(c.account));
        QTest::mouseClick(f.pdc->BitBtn3, Qt::LeftButton);
        EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Message), QStringList{c.refusal});
        EXPECT_EQ(f.ws->db.scalar("SELECT COUNT(*) FROM PDC WHERE CSP = ?1", QVariantList{c.account}).toInt(), 1);
        // Renaming it is refused as deleting is, naming where it is used; the chart is as it was.
        const QString chartBefore = f.ws->db.scalar("SELECT GROUP_CONCAT(CSP, ' ') FROM (SELECT CSP FROM PDC ORDER BY CSP)").toString();
        // Cleared so that the warnings compared next come only from the rename.
        f.ws->ui.clear();
        f.pdc->TreeView1->setCurrentItem(f.node(c.account));
        f.typedCode = "77";
        QTest::mouseClick(f.pdc->BitBtn2, Qt::LeftButton);
        EXPECT_EQ(f.ws->warnings(), QStringList{c.refusal});
        EXPECT_EQ(f.ws->db.scalar("SELECT GROUP_CONCAT(CSP, ' ') FROM (SELECT CSP FROM PDC ORDER BY CSP)").toString(), chartBefore);
        f.typedCode = QString();
    }
    // A document the accounts never register (no accounting causal), or one
    // registered already, names the account no more.
    for (const char *registered : {"UPDATE doct00 SET TIPODOC = 'DD'", "INSERT INTO Registrazioni (Codice, NReg, NRiga, "
                                                                       "Data, ContoSottoconto, CodiceInt) VALUES (1, 1, 1, "
                                                                       "'2024-06-03', '10-1-C1', '2024FT12')"}) {
        SCOPED_TRACE(registered);
        ChartFixture f;
        f.ws->db.exec("INSERT INTO DOC00 (DOC, DESCRIZION, CAUS_CONT) VALUES ('FT', 'Fattura', '01'), ('DD', 'DDT', NULL)");
        f.ws->db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA) VALUES (5, '2024', 'FT', '12', '2024-06-03')");
        f.ws->db.exec("INSERT INTO docd00 (NUMERO, RIGA, CSP, PREZZO2, QTA) VALUES (5, 100, '40-1', 10, 1)");
        // The document either becomes type DD, which has no causal, or gets a registration whose
        // CodiceInt joins its year, type and number (2024, FT, 12). In both cases 40-1 is free to
        // delete.
        f.ws->db.exec(registered);
        f.ws->ui.defaultYesNo = true;
        f.pdc->TreeView1->setCurrentItem(f.node("40-1"));
        QTest::mouseClick(f.pdc->BitBtn3, Qt::LeftButton);
        EXPECT_EQ(f.ws->db.scalar("SELECT COUNT(*) FROM PDC WHERE CSP = '40-1'").toInt(), 0);
    }
    // A registration of another customer's document of the same type, number
    // and year (the one it names) does not register this one: its line still
    // names the account.
    {
        ChartFixture f;
        f.ws->db.exec("INSERT INTO DOC00 (DOC, DESCRIZION, CAUS_CONT) VALUES ('FT', 'Fattura', '01')");
        f.ws->db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA) VALUES (5, '2024', 'FT', '12', '2024-06-03'), "
                      "(6, '2024', 'FT', '12', '2024-06-03')");
        f.ws->db.exec("INSERT INTO docd00 (NUMERO, RIGA, CSP, PREZZO2, QTA) VALUES (5, 100, '40-1', 10, 1)");
        // NumeroDoc 6 ties this registration to the other FT 12 of 2024. Document 5 therefore
        // still counts as unregistered, and its line keeps 40-1.
        f.ws->db.exec("INSERT INTO Registrazioni (Codice, NReg, NRiga, Data, ContoSottoconto, CodiceInt, NumeroDoc) VALUES "
                      "(1, 1, 1, '2024-06-03', '10-1-C1', '2024FT12', 6)");
        f.ws->ui.defaultYesNo = true;
        f.pdc->TreeView1->setCurrentItem(f.node("40-1"));
        QTest::mouseClick(f.pdc->BitBtn3, Qt::LeftButton);
        EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Message),
                  QStringList{"Impossibile: il conto 40-1 è indicato su una riga del documento FT 12 del 03/06/2024, non ancora registrato."});
        EXPECT_EQ(f.ws->db.scalar("SELECT COUNT(*) FROM PDC WHERE CSP = '40-1'").toInt(), 1);
    }
}
