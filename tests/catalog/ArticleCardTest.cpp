// The warehouse article card: reached from the tree's drops, the article
// grid and the "Magazzino" list, worked as a person would.

#include "WindowFixture.h"

#include "catalog/CatalogTree.h"
#include "catalog/TFNProdotto.h"
#include "core/Dati.h"
#include "engine/TableStore.h"
#include "ui/DBNavigator.h"

#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// True only for a 13-character all-digit string whose last digit equals the check digit of its
// first 12; e.g. 4006381333931 passes, since EanCheckDigit of 400638133393 is 1.
bool validEan13(const QString &code)
{
    if (code.size() != 13)
        return false;
    for (QChar c : code)
        if (!c.isDigit())
            return false;
    return catalog::EanCheckDigit(code.left(12)) == code.at(12).digitValue();
}

// EanCheckDigit works on the 12 leading digits; PadZeros pads on the left up to the width and
// leaves a longer string whole, so "123456" stays six digits at width 5.
TEST(Ean13, CheckDigits)
{
    EXPECT_EQ(catalog::EanCheckDigit(QStringLiteral("400638133393")), 1);
    EXPECT_EQ(catalog::EanCheckDigit(QStringLiteral("800123456789")), 7);
    EXPECT_EQ(catalog::EanCheckDigit(QStringLiteral("000000000000")), 0);
    EXPECT_EQ(catalog::PadZeros(QStringLiteral("42"), 5), "00042");
    EXPECT_EQ(catalog::PadZeros(QStringLiteral("123456"), 5), "123456");
}

// Fixture for the catalogue tree tests; it drives the main window's tree and grids directly, with
// the questions answered from answers.yesNoAnswers.
class ArticleCard : public WindowFixture {
protected:
    void addCatalogue() {}
    catalog::CatalogTree &catalogTree() { return *catalogue->tree(); }
    QTreeWidget *tree() { return window->TreeView1; }
    // Only children present now are searched; the tests double-click a node first so its children
    // are there.
    QTreeWidgetItem *node(QTreeWidgetItem *parent, const QString &text)
    {
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == text)
                return parent->child(i);
        return nullptr;
    }
    // scrollToItem comes first so that visualItemRect gives the item's on-screen rectangle; the
    // double click then lands at its centre, as a mouse would.
    void doubleClick(QTreeWidgetItem *item)
    {
        ASSERT_NE(item, nullptr);
        tree()->scrollToItem(item);
        tree()->setCurrentItem(item);
        cattest::doubleClickAt(tree()->viewport(), tree()->visualItemRect(item).center());
    }
    // Drops the supplier grid's current row onto a node, as the mouse does at its end.
    void dropOn(QTreeWidgetItem *item)
    {
        ASSERT_NE(item, nullptr);
        const QPoint at = tree()->visualItemRect(item).center();
        // The drag must be accepted from the supplier grid DBGrid2; on failure the message gives
        // the node kind, the item actually under the point and the grid's dataset, to tell why.
        ASSERT_TRUE(catalogTree().TreeView1DragOver(at, window->DBGrid2))
            << "kind " << catalog::CatalogTree::nodeData(tree()->itemAt(at)).kind << " item " << item->text(0).toStdString()
            << " at " << (tree()->itemAt(at) ? tree()->itemAt(at)->text(0).toStdString() : std::string("none"))
            << " source " << (window->DBGrid2->dataSource() ? window->DBGrid2->dataSource()->dataset()->objectName().toStdString() : "null");
        // The same point refuses the article grid DBGrid3, so only supplier rows can be dropped
        // there.
        EXPECT_FALSE(catalogTree().TreeView1DragOver(at, window->DBGrid3));
        catalogTree().TreeView1DragDrop(item);
        // Events posted during the drop are handled before the caller checks its results.
        QApplication::processEvents();
    }
    void showSupplierList()
    {
        catalog::CatalogTree &t = catalogTree();
        // Picks the "ELN" supplier list and runs its change handler directly, after which the
        // tests find that list's codes in DBGrid2.
        t.ComboBox1->setCurrentIndex(t.ComboBox1->findText(QStringLiteral("ELN")));
        t.ComboBox1Change();
    }
    // scalar's result read as an int, for COUNT queries.
    int count(const QString &sql) { return scalar(sql).toInt(); }
};

TEST_F(ArticleCard, TwoSupplierArticlesDroppedOnANewCategoryBecomeArticlesWithConnectionsAndOneIsChangedOnItsCard)
{
    addCatalogue();
    startCatalog();
    // A new category, from an article's card: the navigator works on the categories grid.
    drivers.push_back([this](QDialog &list) {
        // The card is opened on MAGN16 only to reach its categories grid; the new category is
        // stored through the navigator, not with the article.
        ASSERT_TRUE(clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICE"),
                             QStringLiteral("MAGN16")));
        drivers.push_back([this](QDialog &card) {
            // The card is made the active window and the categories grid is focused, so the
            // navigator follows that grid; the assertion below checks it is on Categorie.
            auto *categories = child<ui::DBGrid>(card, "DBGrid3");
            card.activateWindow();
            QApplication::setActiveWindow(&card);
            categories->setFocus();
            QApplication::processEvents();
            auto *navigator = child<ui::DBNavigator>(card, "DBNavigator1");
            ASSERT_EQ(navigator->dataSource()->dataset(), dati().Categorie);
            // Insert, set CATEGORIA, then Post: the row is written with no other field set, so its
            // LISTINO stays null, as the check after trigger expects.
            click(card, "nbInsert");
            dati().Categorie->fieldByName(QStringLiteral("CATEGORIA")).setValue(QStringLiteral("MODULARI"));
            click(card, "nbPost");
            click(card, "BitBtn1");
        });
        click(list, "BitBtn4");
        click(list, "BitBtn2");
    });
    trigger("TabellaMagazzino");
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM categ WHERE CATEGORIA = 'MODULARI' AND LISTINO IS NULL")), 1);

    // A double-click on the warehouse root loads its categories, so node() can then find MODULARI.
    QTreeWidgetItem *warehouse = window->CatalogRoot(0);
    doubleClick(warehouse);
    QTreeWidgetItem *category = node(warehouse, QStringLiteral("MODULARI"));
    ASSERT_NE(category, nullptr);
    showSupplierList();
    // For each code: picked in the supplier grid, its question answered yes, and a driver queued
    // for the card the drop opens; that driver checks a BTI code and a pending ELN connection,
    // then presses OK.
    for (const char *code : {"BTI-N4301", "BTI-N4316"}) {
        ASSERT_TRUE(clickRow(window->DBGrid2, QStringLiteral("CODICE"), QString::fromLatin1(code))) << code;
        answers.yesNoAnswers.push_back(true);
        drivers.push_back([](QDialog &card) {
            EXPECT_EQ(card.windowTitle(), "Articolo magazzino");
            EXPECT_EQ(child<QLineEdit>(card, "CodiceProdotto")->text().left(3), "BTI");
            EXPECT_TRUE(child<QLabel>(card, "PendingLabel")->text().contains(QStringLiteral("ELN BTI")));
            click(card, "BitBtn1");
        });
        dropOn(category);
    }
    // One of the two questions asked; the supplier code BTI-N4301 shows up as the article code
    // BTIN4301, without its dash.
    EXPECT_TRUE(answers.texts().contains(QStringLiteral("Conferma aggiunta prodotto ELN BTIN4301-> MODULARI ?")))
        << answers.texts().join(" | ").toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Listino WHERE CATEGORIA = 'MODULARI'")), 2);
    // Each new article keeps a connection to the supplier code it came from, listed in
    // article-code order.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(CODICE || '>' || CODICEINT, ',') FROM "
                                    "(SELECT * FROM Conness ORDER BY CODICE)"))
                  .toString(),
              "BTIN4301>BTI-N4301,BTIN4316>BTI-N4316");
    // The category lists them at the next double-click.
    doubleClick(category);
    // Both articles are now children of the category.
    ASSERT_EQ(category->childCount(), 2);

    // The card of one, from the article grid: new price and barcode.
    tree()->setCurrentItem(category->child(1));
    // Clicking the second child moves Listini onto that article, BTIN4316, which DBGrid3DblClick
    // then opens.
    catalogTree().TreeView1Click();
    EXPECT_EQ(dati().Listini->fieldByName(QStringLiteral("CODICE")).asString(), "BTIN4316");
    drivers.push_back([](QDialog &card) {
        EXPECT_TRUE(child<QLineEdit>(card, "Edit_CODICE")->isReadOnly());
        // With 31,40 and a discount of 10 typed, the stored price is 31.4 less 10 per cent: 31.4 ×
        // 0.9 = 28.26, as checked below.
        type(child<QLineEdit>(card, "Edit_PR_LISTINO"), QStringLiteral("31,40"));
        type(child<QLineEdit>(card, "Edit_SCONTO"), QStringLiteral("10"));
        // SpeedButton1 produces the barcode, which must already be a valid EAN-13 before OK.
        click(card, "SpeedButton1");
        EXPECT_TRUE(validEan13(child<QLineEdit>(card, "Edit_BARCODE")->text()));
        click(card, "BitBtn1");
        EXPECT_FALSE(card.isVisible());
    });
    catalogTree().DBGrid3DblClick();
    const QString barcode = scalar(QStringLiteral("SELECT BARCODE FROM Listino WHERE CODICE = 'BTIN4316'")).toString();
    EXPECT_TRUE(validEan13(barcode)) << barcode.toStdString();
    // The stored code starts with 8, is a valid EAN-13 and belongs to one article only.
    EXPECT_TRUE(barcode.startsWith(QLatin1Char('8')));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Listino WHERE BARCODE = '%1'").arg(barcode)), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT PR_LISTINO || '|' || PREZZO FROM Listino WHERE CODICE = 'BTIN4316'")).toString(),
              "31.4|28.26");
}

TEST_F(ArticleCard, ADropCancelledOnTheCardLeavesNeitherArticleNorConnection)
{
    addCatalogue();
    startCatalog();
    doubleClick(window->CatalogRoot(0));
    showSupplierList();
    ASSERT_TRUE(clickRow(window->DBGrid2, QStringLiteral("CODICE"), QStringLiteral("VIM-20201")));
    answers.yesNoAnswers.push_back(true);
    const int articles = count(QStringLiteral("SELECT COUNT(*) FROM Listino"));
    // The card's BitBtn2 leaves it without storing, even though the drop's question was answered
    // yes.
    drivers.push_back([](QDialog &card) { click(card, "BitBtn2"); });
    dropOn(node(window->CatalogRoot(0), QStringLiteral("CAVI")));
    // Neither count moves and Listini is not left in edit, so the cancel undoes everything the
    // drop began.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Listino")), articles);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Conness")), 0);
    EXPECT_FALSE(dati().Listini->isEditing());
}

TEST_F(ArticleCard, ADropOnAnArticleAddsOnlyTheConnection)
{
    addCatalogue();
    startCatalog();
    doubleClick(window->CatalogRoot(0));
    doubleClick(node(window->CatalogRoot(0), QStringLiteral("CAVI")));
    // The first child of the root's first category, once both have been double-clicked.
    QTreeWidgetItem *article = window->CatalogRoot(0)->child(0)->child(0);
    ASSERT_NE(article, nullptr);
    showSupplierList();
    ASSERT_TRUE(clickRow(window->DBGrid2, QStringLiteral("CODICE"), QStringLiteral("VIM-20203")));
    answers.yesNoAnswers.push_back(true);
    // No driver is queued here: the drop on an article needs only the one yes.
    dropOn(article);
    // SIGF and CODF joined give the supplier code without its dash: VIM and 20203 for VIM-20203.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CODICE || '|' || LISTINO || '|' || CODICEINT || '|' || SIGF || CODF FROM Conness"))
                  .toString(),
              catalog::CatalogTree::nodeData(article).code + QStringLiteral("|ELN|VIM-20203|VIM20203"));
}

TEST_F(ArticleCard, ABlankOrTakenCodeIsRefusedOnANewArticle)
{
    startCatalog();
    drivers.push_back([this](QDialog &list) {
        drivers.push_back([this](QDialog &card) {
            // On a new article the code field can be typed into.
            EXPECT_FALSE(child<QLineEdit>(card, "Edit_CODICE")->isReadOnly());
            type(child<QLineEdit>(card, "Edit_DESCRIZION"), QStringLiteral("nuovo articolo"));
            // OK is pressed first with a blank code, then with the taken code PRESA16; each is
            // refused with the same warning, and the card stays open.
            click(card, "BitBtn1");
            EXPECT_TRUE(card.isVisible());
            type(child<QLineEdit>(card, "Edit_CODICE"), QStringLiteral("PRESA16"));
            click(card, "BitBtn1");
            EXPECT_TRUE(card.isVisible());
            EXPECT_EQ(warnings(), (QStringList{"Codice prodotto non valido o già esistente.",
                                               "Codice prodotto non valido o già esistente."}));
            // The description typed in lower case reads back in upper case.
            EXPECT_EQ(child<QLineEdit>(card, "Edit_DESCRIZION")->text(), "NUOVO ARTICOLO");
            // The lower-case code is stored as PRESA17, with STATO and NPEZZI both 1, as the query
            // after trigger shows.
            type(child<QLineEdit>(card, "Edit_CODICE"), QStringLiteral("presa17"));
            click(card, "BitBtn1");
            EXPECT_FALSE(card.isVisible());
        });
        click(list, "BitBtn3");
        click(list, "BitBtn2");
    });
    trigger("TabellaMagazzino");
    EXPECT_EQ(scalar(QStringLiteral("SELECT DESCRIZION || '|' || STATO || '|' || NPEZZI FROM Listino WHERE CODICE = 'PRESA17'"))
                  .toString(),
              "NUOVO ARTICOLO|1|1");
}

TEST_F(ArticleCard, PricesAndAmountsShowTwoDecimalsAtLeast)
{
    startCatalog();
    // Values chosen to test the padding: 4.9 to two decimals, 0 to two, and 2.1234 keeping its
    // four.
    db().exec(QStringLiteral("UPDATE Listino SET PR_LISTINO = 4.9, RAEE = 0, COSTO = 2.1234 WHERE CODICE = 'PRESA16'"));
    QStringList shown, supplierPrices;
    drivers.push_back([this, &shown, &supplierPrices](QDialog &list) {
        ASSERT_TRUE(clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICE"),
                             QStringLiteral("PRESA16")));
        drivers.push_back([&shown, &supplierPrices](QDialog &card) {
            // Focus goes to the description so that none of the three figure fields is being
            // edited when read.
            child<QLineEdit>(card, "Edit_DESCRIZION")->setFocus();
            QApplication::processEvents();
            for (const char *field : {"Edit_PR_LISTINO", "Edit_RAEE", "Edit_COSTO"})
                shown << child<QLineEdit>(card, field)->text();
            // The supplier articles beside the card show their prices as money too.
            auto *suppliers = card.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1"));
            // The price column is found by its field name PRZ, not by position.
            const int price = suppliers->datasetModel()->columnOf(QStringLiteral("PRZ"));
            ASSERT_GT(suppliers->model()->rowCount(), 0);
            for (int r = 0; r < suppliers->model()->rowCount(); ++r)
                supplierPrices << suppliers->model()->index(r, price).data().toString();
            click(card, "BitBtn2");
        });
        click(list, "BitBtn4");
        click(list, "BitBtn2");
    });
    trigger("TabellaMagazzino");
    // Not "4,9" and "0,0000"; a fourth decimal the price has stays.
    EXPECT_EQ(shown, (QStringList{"4,90", "0,00", "2,1234"}));
    ASSERT_FALSE(supplierPrices.isEmpty());
    // Each price must be in Italian money form: groups of three set off by dots, a comma, then two
    // to four decimals, e.g. 1.234,50.
    for (const QString &price : std::as_const(supplierPrices))
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,3}(\\.\\d{3})*,\\d{2,4}$")).match(price).hasMatch())
            << price.toStdString();
}

// The stock figures come from the documents: a figure such as "Giacenza
// iniziale" takes no typing and is shown on the window's colour, unlike a
// field the person types in.
TEST_F(ArticleCard, TheStockFiguresLookAndActShownOnly)
{
    startCatalog();
    QString typedInto;
    bool looksLikeCost = true;
    drivers.push_back([&](QDialog &list) {
        ASSERT_TRUE(clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICE"),
                             QStringLiteral("PRESA16")));
        drivers.push_back([&](QDialog &card) {
            auto *figure = child<QLineEdit>(card, "Edit_GIACENZA");
            auto *cost = child<QLineEdit>(card, "Edit_COSTO");
            // The figure's background must differ from that of the typed-in cost field.
            looksLikeCost = figure->palette().color(QPalette::Base) == cost->palette().color(QPalette::Base);
            const QString before = figure->text();
            figure->setFocus();
            QTest::keyClicks(figure, QStringLiteral("20"));
            // Empty when the keys left the text as it was, otherwise the changed text.
            typedInto = figure->text() == before ? QString() : figure->text();
            click(card, "BitBtn2");
        });
        click(list, "BitBtn4");
        click(list, "BitBtn2");
    });
    trigger("TabellaMagazzino");
    EXPECT_FALSE(looksLikeCost);
    EXPECT_EQ(typedInto, QString());
}

// CAVO3G25 (1 piece, cost 0,95): a new N. Pz. converts the cost left
// untouched; a cost typed, before or after the new N. Pz., is stored as
// typed. The card's note says what OK stores.
TEST_F(ArticleCard, ACostTypedForANewPriceUnitIsStoredAsTyped)
{
    startCatalog();
    // One case per order of typing; before each case CAVO3G25 is reset to 1 piece costing 0.95, so
    // with N. Pz. alone 0.95 × 10 = 9.50 is stored.
    struct Case {
        const char *what;
        QStringList steps; // "N" pieces or "C" cost, then the text typed
        double stored;     // COSTO after OK
        const char *note;  // the end of the card's note
    };
    const Case cases[] = {
        {"N. Pz. only", {"N10"}, 9.5, "da 0,95 a 9,50 (un pezzo costa sempre 0,95). I prezzi restano come scritti."},
        {"N. Pz., then the cost", {"N10", "C0,95"}, 0.95, "OK registra il costo 0,95 per 10 pezzi (un pezzo costa 0,095)."},
        {"the cost, then N. Pz.", {"C1,20", "N10"}, 1.2, "OK registra il costo 1,20 per 10 pezzi (un pezzo costa 0,12)."},
        // Read while the cost is still being typed, the field not left.
        {"N. Pz., then the cost still in its box", {"N10", "c0,95"}, 0.95,
         "OK registra il costo 0,95 per 10 pezzi (un pezzo costa 0,095)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The reset comes before each case, so no case depends on the one before.
        db().exec(QStringLiteral("UPDATE Listino SET NPEZZI = 1, COSTO = 0.95 WHERE CODICE = 'CAVO3G25'"));
        QString note;
        drivers.push_back([&](QDialog &list) {
            ASSERT_TRUE(clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICE"),
                                 QStringLiteral("CAVO3G25")));
            drivers.push_back([&](QDialog &card) {
                for (const QString &step : c.steps) {
                    // Steps starting with N go to Edit_NPEZZI; every other step goes to
                    // Edit_COSTO.
                    auto *box = child<QLineEdit>(card, step.startsWith(u'N') ? "Edit_NPEZZI" : "Edit_COSTO");
                    // A lower-case "c" step replaces the text by keys alone and never moves the
                    // focus away, so the note is read while the cost box still has the focus.
                    if (step.startsWith(u'c')) {
                        box->setFocus();
                        box->selectAll();
                        QTest::keyClick(box, Qt::Key_Delete);
                        QTest::keyClicks(box, step.mid(1));
                    } else {
                        type(box, step.mid(1));
                    }
                }
                auto *shown = child<QLabel>(card, "CostNote");
                // The note counts only when shown; a hidden label reads as empty and fails the
                // endsWith check.
                note = shown->isVisible() ? shown->text() : QString();
                click(card, "BitBtn1");
            });
            click(list, "BitBtn4");
            click(list, "BitBtn2");
        });
        trigger("TabellaMagazzino");
        EXPECT_TRUE(drivers.empty());
        // The stored cost is compared within 1e-9, and NPEZZI must be 10 in every case.
        EXPECT_NEAR(scalar(QStringLiteral("SELECT COSTO FROM Listino WHERE CODICE = 'CAVO3G25'")).toDouble(), c.stored,
                    1e-9);
        EXPECT_EQ(scalar(QStringLiteral("SELECT NPEZZI FROM Listino WHERE CODICE = 'CAVO3G25'")).toInt(), 10);
        EXPECT_TRUE(note.endsWith(QLatin1String(c.note))) << note.toStdString();
    }
}

TEST_F(ArticleCard, TechnicalSheetAndClosedGroupsOfAlternatives)
{
    startCatalog();
    // Two pairs chain PRESA16 to INTER1P and INTER1P to MAGN16; the button on the alternatives
    // page closes the group.
    db().exec(QStringLiteral("INSERT INTO Prod_Alt (CODICE, CODICEALT) VALUES ('PRESA16', 'INTER1P'), ('INTER1P', 'MAGN16')"));
    drivers.push_back([this](QDialog &list) {
        ASSERT_TRUE(clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICE"),
                             QStringLiteral("PRESA16")));
        drivers.push_back([](QDialog &card) {
            auto &c = static_cast<catalog::TFNProdotto &>(card);
            ASSERT_TRUE(c.HasOptionalPages());
            c.PageControl1->setCurrentWidget(c.TabTecnica);
            // The blank line is skipped, the trailing dot is dropped and the line with no colon is
            // stored with an empty class, giving three rows, as the query after trigger shows.
            c.TechnicalText->setPlainText(QStringLiteral("Peso: 3 kg.\n\nColore: bianco\nsenza classe\n"));
            // btnGo turns the text into rows of the technical sheet.
            click(card, "btnGo");
            c.PageControl1->setCurrentWidget(c.TabAlternativi);
            click(card, "BitBtn4");
            click(card, "BitBtn1");
        });
        click(list, "BitBtn4");
        click(list, "BitBtn2");
    });
    trigger("TabellaMagazzino");
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(RIGA || ':' || COALESCE(CLASSE, '') || '=' || DESCRIZION, '|') FROM "
                                    "(SELECT * FROM dtecnici WHERE CODICE = 'PRESA16' ORDER BY RIGA)"))
                  .toString(),
              "1:Peso=3 kg|2:Colore=bianco|3:=senza classe");
    // Once the group is closed, each of the three articles lists the other two.
    EXPECT_EQ(alternativesOf("PRESA16"), "INTER1P,MAGN16");
    EXPECT_EQ(alternativesOf("INTER1P"), "PRESA16,MAGN16");
    EXPECT_EQ(alternativesOf("MAGN16"), "PRESA16,INTER1P");
}

// Rows typed in the card's detail grids (technical sheet, alternatives,
// accessories) are stored with the article's code and stay in the grid.
TEST_F(ArticleCard, RowsTypedInTheDetailGridsBelongToTheArticle)
{
    startCatalog();
    // Each grid is paired with its table and with a query that reads the article's rows back in
    // the order typed.
    const struct {
        const char *grid, *table;
        QList<QStringList> rows; // the cells typed, from the first editable one
        const char *stored;      // the article's rows as read back
    } grids[] = {
        {"GridTecnici", "dtecnici", {{"1", "COLORE", "BIANCO"}, {"2", "PESO", "3 KG"}},
         "SELECT group_concat(RIGA || ':' || CLASSE || '=' || DESCRIZION, '|') FROM (SELECT * FROM dtecnici "
         "WHERE CODICE = 'PRESA16' ORDER BY RIGA)"},
        {"GridAlternativi", "Prod_Alt", {{"INTER1P"}, {"MAGN16"}},
         "SELECT group_concat(CODICEALT, '|') FROM (SELECT * FROM Prod_Alt WHERE CODICE = 'PRESA16' ORDER BY rowid)"},
        {"GridAccessori", "Prod_Acc", {{"LED18"}, {"INTER1P"}},
         "SELECT group_concat(CODICEACC, '|') FROM (SELECT * FROM Prod_Acc WHERE CODICE = 'PRESA16' ORDER BY rowid)"},
    };
    drivers.push_back([&](QDialog &list) {
        ASSERT_TRUE(clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICE"),
                             QStringLiteral("PRESA16")));
        drivers.push_back([&](QDialog &card) {
            auto &c = static_cast<catalog::TFNProdotto &>(card);
            ASSERT_TRUE(c.HasOptionalPages());
            card.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
            // Keys go where the keyboard is: the first one typed opens a cell.
            const auto type = [](const QString &text) {
                for (const QChar ch : text)
                    QTest::keyClicks(QApplication::focusWidget(), QString(ch));
            };
            // processEvents after each key lets the grid finish moving or posting before the next
            // key arrives.
            const auto press = [](Qt::Key key) {
                QTest::keyClick(QApplication::focusWidget(), key);
                QApplication::processEvents();
            };
            for (const auto &g : grids) {
                SCOPED_TRACE(g.grid);
                auto *grid = card.findChild<ui::DBGrid *>(QLatin1String(g.grid));
                ASSERT_NE(grid, nullptr);
                // The grid's page is made current so that the grid is on screen when it takes the
                // focus.
                c.PageControl1->setCurrentWidget(grid->parentWidget());
                grid->setFocus();
                // Insert starts the first new row in the grid.
                press(Qt::Key_Insert);
                for (const QStringList &cells : g.rows) {
                    for (const QString &text : cells) {
                        // Compared by address: Tab moves on before every cell except the row's
                        // first.
                        if (&text != &cells.first())
                            press(Qt::Key_Tab);
                        type(text);
                    }
                    press(Qt::Key_Down); // the row is posted, the next one starts
                }
                // Posted, the rows stay in sight: the typed ones and the new empty one.
                EXPECT_EQ(grid->model()->rowCount(), g.rows.size() + 1);
                // The current row is the empty one after the typed rows, e.g. row 2 after two
                // typed rows.
                EXPECT_EQ(grid->datasetModel()->currentRow(), g.rows.size());
                // The typed cells are the grid's last columns, so the first typed one sits at the
                // column count minus the row's cell count; only that cell is checked on each row.
                const int firstTyped = grid->model()->columnCount() - g.rows.first().size();
                for (int r = 0; r < g.rows.size(); ++r)
                    EXPECT_EQ(grid->model()->index(r, firstTyped).data().toString(), g.rows[r].first()) << "row " << r;
            }
            click(card, "BitBtn1");
            EXPECT_FALSE(card.isVisible());
        });
        click(list, "BitBtn4");
        click(list, "BitBtn2");
    });
    trigger("TabellaMagazzino");
    // No warning at all, whether while typing or while storing.
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join('|').toStdString();
    for (const auto &g : grids) {
        SCOPED_TRACE(g.grid);
        QStringList expected;
        for (const QStringList &cells : g.rows)
            expected << (cells.size() == 3 ? cells[0] + ':' + cells[1] + '=' + cells[2] : cells[0]);
        EXPECT_EQ(scalar(QLatin1String(g.stored)).toString(), expected.join('|'));
        // No row was written before the article's code was known.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODICE IS NULL").arg(QLatin1String(g.table))), 0)
            << "no orphan rows";
    }
}

// A new article from the "Magazzino" list, left with OK (true) or "&Annulla".
class NewArticleCard : public ArticleCard, public ::testing::WithParamInterface<bool> {};
// The name generator makes the two instances read "OK" and "Annulla".
INSTANTIATE_TEST_SUITE_P(OkOrAnnulla, NewArticleCard, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "OK" : "Annulla"; });

// Rows typed in a new article's pages before its code belong to it once OK
// stores it; "&Annulla" leaves neither the article nor any of its rows.
TEST_P(NewArticleCard, RowsTypedBeforeItsCodeAreStoredWithItOrNotAtAll)
{
    const struct {
        const char *grid, *table;
        QStringList cells; // typed from the first editable cell
        const char *stored;
    } grids[] = {
        {"GridTecnici", "dtecnici", {"1", "COLORE", "BIANCO"},
         "SELECT group_concat(RIGA || ':' || CLASSE || '=' || DESCRIZION, '|') FROM dtecnici WHERE CODICE = 'NUOVO1'"},
        {"GridAlternativi", "Prod_Alt", {"INTER1P"},
         "SELECT group_concat(CODICEALT, '|') FROM Prod_Alt WHERE CODICE = 'NUOVO1'"},
        {"GridAccessori", "Prod_Acc", {"LED18"},
         "SELECT group_concat(CODICEACC, '|') FROM Prod_Acc WHERE CODICE = 'NUOVO1'"},
    };
    const bool ok = GetParam();
    {
        startCatalog();
        // Total rows in the three detail tables before the card opens, so the end can check that
        // Annulla adds none.
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM dtecnici")) + count(QStringLiteral("SELECT COUNT(*) FROM Prod_Alt"))
                         + count(QStringLiteral("SELECT COUNT(*) FROM Prod_Acc"));
        drivers.push_back([&](QDialog &list) {
            drivers.push_back([&](QDialog &card) {
                auto &c = static_cast<catalog::TFNProdotto &>(card);
                ASSERT_TRUE(c.HasOptionalPages());
                card.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
                const auto press = [](Qt::Key key) {
                    QTest::keyClick(QApplication::focusWidget(), key);
                    QApplication::processEvents();
                };
                for (const auto &g : grids) {
                    SCOPED_TRACE(g.grid);
                    auto *grid = card.findChild<ui::DBGrid *>(QLatin1String(g.grid));
                    ASSERT_NE(grid, nullptr);
                    c.PageControl1->setCurrentWidget(grid->parentWidget());
                    grid->setFocus();
                    press(Qt::Key_Insert);
                    for (const QString &text : g.cells) {
                        if (&text != &g.cells.first())
                            press(Qt::Key_Tab);
                        for (const QChar ch : text)
                            QTest::keyClicks(QApplication::focusWidget(), QString(ch));
                    }
                    press(Qt::Key_Down); // the row is posted, the next one starts
                    // One typed row plus the new empty one, with the table still empty because the
                    // article has no code yet.
                    EXPECT_EQ(grid->model()->rowCount(), 2);
                    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(g.table))) , 0)
                        << "nothing is stored before the article";
                }
                // Back to the first page to type the code and the description.
                c.PageControl1->setCurrentIndex(0);
                type(child<QLineEdit>(card, "Edit_CODICE"), QStringLiteral("nuovo1"));
                type(child<QLineEdit>(card, "Edit_DESCRIZION"), QStringLiteral("articolo nuovo"));
                // The rows typed before the code must still show once it is typed.
                for (const auto &g : grids) {
                    auto *grid = card.findChild<ui::DBGrid *>(QLatin1String(g.grid));
                    const int firstTyped = grid->model()->columnCount() - g.cells.size();
                    EXPECT_EQ(grid->model()->index(0, firstTyped).data().toString(), g.cells.first())
                        << g.grid << ": the rows typed stay when the code is typed";
                }
                // BitBtn1 is OK and BitBtn2 is "&Annulla".
                click(card, ok ? "BitBtn1" : "BitBtn2");
                EXPECT_FALSE(card.isVisible());
            });
            click(list, "BitBtn3");
            click(list, "BitBtn2");
        });
        trigger("TabellaMagazzino");
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join('|').toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Listino WHERE CODICE = 'NUOVO1'")), ok ? 1 : 0);
        for (const auto &g : grids) {
            SCOPED_TRACE(g.grid);
            QStringList cells = g.cells;
            const QString expected = cells.size() == 3 ? cells[0] + ':' + cells[1] + '=' + cells[2] : cells[0];
            EXPECT_EQ(scalar(QLatin1String(g.stored)).toString(), ok ? expected : QString());
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODICE IS NULL").arg(QLatin1String(g.table))), 0);
        }
        // OK adds exactly one row to each detail table, three in all; Annulla adds none.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM dtecnici")) + count(QStringLiteral("SELECT COUNT(*) FROM Prod_Alt"))
                      + count(QStringLiteral("SELECT COUNT(*) FROM Prod_Acc")),
                  before + (ok ? 3 : 0));
    }
}

// On a new article the navigator neither starts another article nor stores
// this one past OK's check; "Via" fills the new article's technical sheet,
// kept with it: stored by OK, dropped by "&Annulla".
TEST_P(NewArticleCard, IsStoredByOkAloneWithItsTechnicalSheet)
{
    const bool ok = GetParam();
    {
        startCatalog();
        const int articles = count(QStringLiteral("SELECT COUNT(*) FROM Listino"));
        drivers.push_back([&](QDialog &list) {
            drivers.push_back([&](QDialog &card) {
                auto &c = static_cast<catalog::TFNProdotto &>(card);
                auto *navigator = child<ui::DBNavigator>(card, "DBNavigator1");
                // The navigator works on Listini, the articles' dataset.
                ASSERT_EQ(navigator->dataSource()->dataset(), dati().Listini);
                type(child<QLineEdit>(card, "Edit_CODICE"), QStringLiteral("NUOVO2"));
                // Each button must be hidden, and clicking it anyway must neither store the
                // article nor start another, so the count below stays the same.
                for (const ui::DBNavigator::Button b : {ui::DBNavigator::Insert, ui::DBNavigator::Post,
                                                        ui::DBNavigator::First, ui::DBNavigator::Next}) {
                    EXPECT_FALSE(navigator->button(b)->isVisible()) << int(b);
                    navigator->clickButton(b);
                }
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Listino")), articles);
                EXPECT_FALSE(c.BitBtn4->isEnabled()) << "the group of alternatives waits for the stored article";
                c.PageControl1->setCurrentWidget(c.TabTecnica);
                c.TechnicalText->setPlainText(QStringLiteral("Peso: 3 kg.\nColore: bianco\n"));
                click(card, "btnGo");
                // Two rows show after btnGo, but none is stored yet.
                EXPECT_EQ(c.GridTecnici->model()->rowCount(), 2);
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM dtecnici")), 0);
                click(card, ok ? "BitBtn1" : "BitBtn2");
                EXPECT_FALSE(card.isVisible());
            });
            click(list, "BitBtn3");
            click(list, "BitBtn2");
        });
        trigger("TabellaMagazzino");
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Listino")), articles + (ok ? 1 : 0));
        // With OK the two rows are stored and belong to NUOVO2; with Annulla dtecnici has none, so
        // group_concat gives null, which reads as an empty string.
        EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(RIGA || ':' || CLASSE || '=' || DESCRIZION, '|') FROM "
                                        "(SELECT * FROM dtecnici ORDER BY RIGA)"))
                      .toString(),
                  ok ? QStringLiteral("1:Peso=3 kg|2:Colore=bianco") : QString());
        if (ok) {
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM dtecnici WHERE CODICE = 'NUOVO2'")), 2);
        }
    }
}

} // namespace
