// The catalogue tree, the search bar and the drops onto the tree, in the
// main window on the sample company.

#include "WindowFixture.h"

#include "catalog/CatalogTree.h"
#include "catalog/TFNProdotto.h"
#include "core/Dati.h"
#include "engine/MemTable.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using catalog::CatalogTree;

// Tree items are found by their first-column text and worked with real mouse events on the
// viewport, so the tree's own handlers run rather than being called directly.
class CatalogTreeTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
    }
    // Of the three cables added, the test of the warehouse branch expects only C06 and C07: C05
    // sits at exactly 0.5 pieces and stays out, C06 at 0.6 passes, and C07 shows despite its stock
    // of -3 because its STATO is 2.
    void addCatalogue()
    {
        // Stock rules of the tree: STATO 0 and less than half a piece stays out.
        db().exec(QStringLiteral("INSERT INTO Listino (CODICE, DESCRIZION, CATEGORIA, STATO, QUANT, VALUTA) VALUES "
                                 "('C05', 'CAVO MEZZO', 'CAVI', 0, 0.5, 'EUR'), ('C06', 'CAVO SEI', 'CAVI', 0, 0.6, 'EUR'), "
                                 "('C07', 'CAVO NEGATIVO', 'CAVI', 2, -3, 'EUR')"));
        // With CAVO3G25 at STATO 0 and no stock, CAVO3G15 is the one sample cable left in the CAVI
        // branch.
        db().exec(QStringLiteral("UPDATE Listino SET STATO = 0, QUANT = 0 WHERE CODICE = 'CAVO3G25'"));
    }
    QTreeWidget *tree() { return window->TreeView1; }
    // Looks at direct children only and returns the first exact text match, or nullptr when none
    // matches.
    QTreeWidgetItem *child(QTreeWidgetItem *parent, const QString &text)
    {
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == text)
                return parent->child(i);
        return nullptr;
    }
    // Keeps the tree's order, so comparing against a list also checks how the branch is sorted.
    QStringList texts(QTreeWidgetItem *parent)
    {
        QStringList out;
        for (int i = 0; i < parent->childCount(); ++i)
            out << parent->child(i)->text(0);
        return out;
    }
    // The item is scrolled into view first so that its rect lies inside the viewport where the
    // double-click lands. A failed ASSERT here only leaves this helper; the test goes on.
    void doubleClick(QTreeWidgetItem *item)
    {
        ASSERT_NE(item, nullptr);
        tree()->scrollToItem(item);
        tree()->setCurrentItem(item);
        cattest::doubleClickAt(tree()->viewport(), tree()->visualItemRect(item).center());
    }
    // There is no null check, unlike doubleClick, so callers pass items they know exist.
    void clickItem(QTreeWidgetItem *item)
    {
        tree()->scrollToItem(item);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(item).center());
        QApplication::processEvents();
    }
    CatalogTree &catalogTree() { return *catalogue->tree(); }
    // Reads the dataset's current record and trims it, so padded stored values compare equal to
    // plain strings.
    QString current(engine::Dataset *ds, const char *field)
    {
        return ds->fieldByName(QString::fromLatin1(field)).asString().trimmed();
    }
};

TEST_F(CatalogTreeTest, TheWarehouseBranchListsCategoriesAndTheArticlesInStock)
{
    startCatalog();
    addCatalogue();
    // CatalogRoot(0) is the warehouse root. Its children appear only after the double-click
    // expands it.
    QTreeWidgetItem *warehouse = window->CatalogRoot(0);
    doubleClick(warehouse);
    EXPECT_EQ(texts(warehouse), (QStringList{"CAVI", "FRUTTI", "ILLUMINAZIONE", "PROTEZIONI", "SERVIZI"})); // none of a price list
    QTreeWidgetItem *cables = child(warehouse, QStringLiteral("CAVI"));
    doubleClick(cables);
    // Ordered by description: description and code in brackets.
    EXPECT_EQ(texts(cables), (QStringList{"CAVO FG16OR16 3G1,5 MMQ [CAVO3G15]", "CAVO NEGATIVO [C07]", "CAVO SEI [C06]"}));
    doubleClick(cables); // a second double-click adds nothing
    EXPECT_EQ(cables->childCount(), 3);

    // A click on an article shows it in the warehouse grid.
    clickItem(cables->child(2));
    // child(2) is the third child in description order, "CAVO SEI [C06]". The click must show the
    // warehouse grid, hide the supplier grid, move Listini onto C06 and set the branch drop-down
    // to MAGAZZINO.
    EXPECT_TRUE(window->DBGrid3->isVisible());
    EXPECT_FALSE(window->DBGrid2->isVisible());
    EXPECT_EQ(current(dati().Listini, "CODICE"), "C06");
    EXPECT_EQ(catalogTree().ComboBox1->currentText(), "MAGAZZINO");
}

TEST_F(CatalogTreeTest, TheSupplierBranchAndItsArticles)
{
    startCatalog();
    addCatalogue();
    // CatalogRoot(1) holds the supplier lists, and the sample company has only ELN. Its branch
    // goes list, then category, then article, and each level is filled by a double-click.
    QTreeWidgetItem *lists = window->CatalogRoot(1);
    doubleClick(lists);
    ASSERT_EQ(texts(lists), QStringList{"ELN"});
    doubleClick(lists->child(0));
    EXPECT_EQ(texts(lists->child(0)), (QStringList{"FRUTTI SERIE CIVILE", "PROTEZIONI MODULARI"}));
    QTreeWidgetItem *prot = child(lists->child(0), QStringLiteral("PROTEZIONI MODULARI"));
    doubleClick(prot);
    ASSERT_EQ(prot->childCount(), 2);
    EXPECT_EQ(prot->child(0)->text(0), "MAGNETOTERMICO 1P+N C10 4,5KA [BTIN4301]");
    // A click on an article of a supplier list shows the supplier grid DBGrid2 instead of DBGrid3,
    // moves Magazzino onto that article, and selects the list in the drop-down.
    clickItem(prot->child(1));
    EXPECT_TRUE(window->DBGrid2->isVisible());
    EXPECT_EQ(current(dati().Magazzino, "CODICE"), "BTI-N4316");
    EXPECT_EQ(catalogTree().ComboBox1->currentText(), "ELN");
}

TEST_F(CatalogTreeTest, TheTreeSearchFindsOnlyWhatIsExpanded)
{
    startCatalog();
    addCatalogue();
    // The lower-case text still matches "CAVO SEI [C06]" once the branch is open, so the search
    // ignores case. Here nothing is expanded yet, so it must fail with a single warning.
    catalogTree().ComboEdit1->setText(QStringLiteral("cavo sei"));
    catalogTree().ComboEdit1ButtonClick();
    EXPECT_EQ(warnings(), QStringList{"Non trovato!"});
    doubleClick(window->CatalogRoot(0));
    doubleClick(child(window->CatalogRoot(0), QStringLiteral("CAVI")));
    // Enter repeats the search with the same text; now the item exists and becomes current, and no
    // second warning is added.
    QTest::keyClick(catalogTree().ComboEdit1, Qt::Key_Return);
    ASSERT_NE(tree()->currentItem(), nullptr);
    EXPECT_EQ(tree()->currentItem()->text(0), "CAVO SEI [C06]");
    EXPECT_EQ(warnings().size(), 1);
}

TEST_F(CatalogTreeTest, SearchesByCodeByPatternAndOnASupplierList)
{
    startCatalog();
    addCatalogue();
    CatalogTree &t = catalogTree();
    // The drop-down picks which list the searches below run on, the warehouse here and ELN further
    // down.
    t.ComboBox1->setCurrentIndex(t.ComboBox1->findText(QStringLiteral("MAGAZZINO")));
    // A pattern with Enter: the description search, into a memory table.
    t.ComboBox2->setEditText(QStringLiteral("CAVO%"));
    // Enter on a text with "%" runs the description search. The grid is rebound to the memory
    // table QueryLis, which holds 5 rows.
    QTest::keyClick(t.ComboBox2->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(window->DBGrid3->dataSource()->dataset(), dati().QueryLis);
    EXPECT_EQ(dati().QueryLis->recordCount(), 5);
    // The code search with the same pattern.
    QTest::mouseClick(t.Button1, Qt::LeftButton);
    // Button1 runs the code search with the same pattern: of the same articles only 2 codes start
    // with CAVO, and the first is CAVO3G15.
    EXPECT_EQ(dati().QueryLis->recordCount(), 2);
    EXPECT_EQ(current(dati().QueryLis, "CODICE"), "CAVO3G15");
    // A pattern is a value, never SQL.
    t.ComboBox2->setEditText(QStringLiteral("X' OR '1'='1%"));
    QTest::mouseClick(t.Button1, Qt::LeftButton);
    // The quote characters are matched as text, so no code matches. After three searches the
    // history holds 2 entries, because "CAVO%" was entered twice.
    EXPECT_EQ(dati().QueryLis->recordCount(), 0);
    // The history holds each text once, sorted.
    EXPECT_EQ(t.ComboBox2->count(), 2);
    // Without "%": the nearest code, in the shared table.
    t.ComboBox2->setEditText(QStringLiteral("MAG"));
    // Without "%" the search positions the shared table Listini on the nearest code, MAGN16, and
    // the grid goes back to Listini.
    QTest::keyClick(t.ComboBox2->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(window->DBGrid3->dataSource()->dataset(), dati().Listini);
    EXPECT_EQ(current(dati().Listini, "CODICE"), "MAGN16");
    // On a supplier list a code with a dash is looked up without it.
    t.ComboBox1->setCurrentIndex(t.ComboBox1->findText(QStringLiteral("ELN")));
    t.ComboBox2->setEditText(QStringLiteral("BTI-N4316"));
    QTest::mouseClick(t.Button1, Qt::LeftButton);
    EXPECT_TRUE(window->DBGrid2->isVisible());
    EXPECT_EQ(current(dati().Magazzino, "CODICE"), "BTI-N4316");
    // None of the searches above may have raised a warning, including the one that returned no
    // rows.
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(" | ").toStdString();
}

TEST_F(CatalogTreeTest, ASearchResultShowsThePriceTheCardJustSaved)
{
    startCatalog();
    CatalogTree &t = catalogTree();
    t.ComboBox1->setCurrentIndex(t.ComboBox1->findText(QStringLiteral("MAGAZZINO")));
    t.ComboBox2->setEditText(QStringLiteral("CAVO3G15%"));
    QTest::mouseClick(t.Button1, Qt::LeftButton);
    ASSERT_EQ(window->DBGrid3->dataSource()->dataset(), dati().QueryLis);
    ASSERT_EQ(current(dati().QueryLis, "CODICE"), "CAVO3G15");
    // The driver types the price in Italian form, with a dot for thousands and a comma for
    // decimals, and confirms with BitBtn1; the row must then hold 1277.7.
    drivers.push_back([](QDialog &card) {
        type(card.findChild<QLineEdit *>(QStringLiteral("Edit_PR_LISTINO")), QStringLiteral("1.277,70"));
        click(card, "BitBtn1");
        EXPECT_FALSE(card.isVisible());
    });
    // A double-click on column 1 of the first row opens the article card modally, and the queued
    // driver works it before the call returns.
    cattest::doubleClickAt(window->DBGrid3->viewport(),
                           window->DBGrid3->visualRect(window->DBGrid3->model()->index(0, 1)).center());
    EXPECT_TRUE(drivers.empty());
    // PREZZO is read back from the table so the grid row can be checked against what was actually
    // stored.
    const double stored = scalar(QStringLiteral("SELECT PREZZO FROM Listino WHERE CODICE = 'CAVO3G15'")).toDouble();
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT PR_LISTINO FROM Listino WHERE CODICE = 'CAVO3G15'")).toDouble(), 1277.7);
    // The grid's row is the stored article's, price included.
    EXPECT_EQ(window->DBGrid3->dataSource()->dataset(), dati().QueryLis);
    EXPECT_DOUBLE_EQ(dati().QueryLis->fieldByName(QStringLiteral("PR_LISTINO")).asFloat(), 1277.7);
    EXPECT_DOUBLE_EQ(dati().QueryLis->fieldByName(QStringLiteral("PREZZO")).asFloat(), stored);
    // The grid's edit value for PRZ1 must equal Listini's, so the search result reflects the saved
    // card rather than the values from before the edit.
    const int priceColumn = window->DBGrid3->datasetModel()->columnOf(QStringLiteral("PRZ1"));
    ASSERT_GE(priceColumn, 0);
    EXPECT_DOUBLE_EQ(window->DBGrid3->model()->data(window->DBGrid3->model()->index(0, priceColumn), Qt::EditRole).toDouble(),
                     dati().Listini->fieldByName(QStringLiteral("PRZ1")).asFloat());
    // The price reads as money: two decimals and the thousands.
    const double price = dati().QueryLis->fieldByName(QStringLiteral("PRZ1")).asFloat();
    // A price of at least 1000 makes the thousands separator show. For example, 1277.7 must
    // display as "1.277,70" under the Italian locale with two decimals.
    ASSERT_GE(price, 1000.0);
    EXPECT_EQ(window->DBGrid3->model()->data(window->DBGrid3->model()->index(0, priceColumn), Qt::DisplayRole).toString(),
              QLocale(QLocale::Italian, QLocale::Italy).toString(price, 'f', 2));
}

TEST_F(CatalogTreeTest, AnAssociatedWarehouseArticleIsFoundFromTheSupplierCode)
{
    startCatalog();
    addCatalogue();
    // This row connects warehouse article MAGN16 to the ELN code BTI-N4316. Button3 follows it;
    // BTI-N4301 has no such row and gets the warning instead.
    db().exec(QStringLiteral("INSERT INTO Conness (CODICE, LISTINO, CODICEINT) VALUES ('MAGN16', 'ELN', 'BTI-N4316')"));
    CatalogTree &t = catalogTree();
    t.ComboBox1->setCurrentIndex(t.ComboBox1->findText(QStringLiteral("ELN")));
    t.ComboBox2->setEditText(QStringLiteral("BTI-N4316"));
    QTest::mouseClick(t.Button3, Qt::LeftButton);
    EXPECT_TRUE(window->DBGrid3->isVisible());
    EXPECT_EQ(current(dati().Listini, "CODICE"), "MAGN16");
    t.ComboBox2->setEditText(QStringLiteral("BTI-N4301"));
    QTest::mouseClick(t.Button3, Qt::LeftButton);
    EXPECT_EQ(warnings(), QStringList{"Connessione non trovata."});
}

TEST_F(CatalogTreeTest, TheDocumentCommandsOfThePopUpFollowTheNodeKind)
{
    startCatalog();
    addCatalogue();
    QMenu *popup = window->Menu(QStringLiteral("PopupMenu2"));
    // An action that is not in the menu counts as hidden, so a misspelt name would make the
    // EXPECT_FALSE checks pass.
    const auto visible = [popup](const char *name) {
        for (QAction *a : popup->actions())
            if (a->objectName() == QLatin1String(name))
                return a->isVisible();
        return false;
    };
    // CatalogRoot(2) is a document node: New and Open are shown there and Print is not.
    tree()->setCurrentItem(window->CatalogRoot(2));
    catalogTree().PopupMenu2Popup();
    EXPECT_TRUE(visible("Nuovodocumento1"));
    EXPECT_TRUE(visible("Apridocumento1"));
    EXPECT_FALSE(visible("Stampadocumento1"));
    // An article node after a document node: none of the four.
    doubleClick(window->CatalogRoot(0));
    tree()->setCurrentItem(window->CatalogRoot(0)->child(0));
    catalogTree().PopupMenu2Popup();
    for (const char *name : {"Nuovodocumento1", "Apridocumento1", "Cancelladocumento2", "Stampadocumento1"})
        EXPECT_FALSE(visible(name)) << name;
    // Hiding the pop-up's entries must leave the window's FileNuovo action visible.
    EXPECT_TRUE(window->Action(QStringLiteral("FileNuovo"))->isVisible()); // the menu's command stays
}

} // namespace
