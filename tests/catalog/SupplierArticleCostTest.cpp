// A warehouse article made from a supplier's article costs the supplier's
// buying price for the same price unit (a box of 50 at 17,50, a cable at
// 812,50 per 1000 m), whatever made it: "Associa a connessioni", a supplier
// row dragged onto the document with "Creazione automatica articoli di
// listino" on, or a supplier row dropped on a warehouse category of the
// tree. The pricing is the program's own ("AC" as the data folder has it).
// An answer No or a cancelled line makes no article.

#include "tests/catalog/ArticleDrops.h"
#include "tests/catalog/WindowFixture.h"

#include "catalog/CatalogTree.h"
#include "catalog/TFNProdotto.h"
#include "documents/TFIns.h"
#include "documents/TFRiga.h"
#include "shell/Session.h"

#include <QComboBox>
#include <QTreeWidget>

namespace {

// A supplier row per path and unit; the warehouse code made is SIGF + CODF.
struct SupplierRow {
    const char *codf;
    const char *unit;
    int pieces;
    double price; // the supplier's buying price for its unit
};
constexpr SupplierRow kBox{"M50", "NR", 50, 17.50};
constexpr SupplierRow kCable{"C1K", "MT", 1000, 812.50};

class SupplierArticleCostTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        startCatalog();
        for (const char *path : {"A", "B", "C"})
            for (const SupplierRow &r : {kBox, kCable})
                db().exec(QStringLiteral("INSERT INTO mag00 (LISTINO, CODICE, SIGF, CODF, DESCRIZION, UM, IVA, PREZZOL, "
                                         "PREZZO, VALUTA, NPEZZI) VALUES ('ELN', ?1, 'XX', ?2, ?3, ?4, '22', ?5, ?6, "
                                         "'EUR', ?7)"),
                          {supplierCode(r, path), codf(r, path), QStringLiteral("ARTICOLO %1").arg(codf(r, path)),
                           QLatin1String(r.unit), 2 * r.price, r.price, r.pieces});
        window->session().SetcCreateArt(true);
        window->session().SetcAssArt(false);
        showSupplierList();
    }

    static QString codf(const SupplierRow &r, const char *path) { return QLatin1String(r.codf) + QLatin1String(path); }
    static QString supplierCode(const SupplierRow &r, const char *path) { return QStringLiteral("XX-") + codf(r, path); }
    static QString madeCode(const SupplierRow &r, const char *path) { return QStringLiteral("XX") + codf(r, path); }

    void showSupplierList()
    {
        catalog::CatalogTree &t = *catalogue->tree();
        t.ComboBox1->setCurrentIndex(t.ComboBox1->findText(QStringLiteral("ELN")));
        t.ComboBox1Change();
    }

    // The supplier row dragged onto the lines: the connection question
    // answered, the line editor confirmed or cancelled.
    void drag(const SupplierRow &r, const char *path, bool yes, bool keepLine)
    {
        ui::DBGrid *grid = window->DBGrid2;
        ASSERT_TRUE(clickRow(grid, QStringLiteral("CODICE"), supplierCode(r, path)));
        answers.yesNoAnswers.push_back(yes);
        drivers.push_back([keepLine](QDialog &d) { click(d, keepLine ? "BitBtn1" : "BitBtn2"); });
        ASSERT_EQ(cattest::dragArticle(grid->viewport(), grid->visualRect(grid->currentIndex()).center(),
                                       window->DBGrid1->viewport()),
                  grid->objectName());
    }

    int articles(const QString &code)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM Listino WHERE CODICE = ?1"), {code}).toInt();
    }
    // The made article's unit and cost, as "NPEZZI COSTO".
    QString made(const SupplierRow &r, const char *path)
    {
        return scalar(QStringLiteral("SELECT NPEZZI || ' ' || printf('%.2f', COSTO) FROM Listino WHERE CODICE = ?1"),
                      {madeCode(r, path)})
            .toString();
    }
    static QString expected(const SupplierRow &r) { return QStringLiteral("%1 %2").arg(r.pieces).arg(r.price, 0, 'f', 2); }
};

TEST_F(SupplierArticleCostTest, TheArticleMadeFromASupplierRowCostsItsBuyingPriceForTheSameUnitByEveryPath)
{
    // The grid shows the supplier's buying price as the row's cost.
    ASSERT_TRUE(clickRow(window->DBGrid2, QStringLiteral("CODICE"), supplierCode(kBox, "A")));
    EXPECT_NEAR(dati().Magazzino->fieldByName(QStringLiteral("COSTO")).asFloat(), 17.50, 1e-9);

    newDocument(QStringLiteral("FA"), QStringLiteral("1"));
    // Dragged, answered No: the supplier's line, no article.
    for (const SupplierRow &r : {kBox, kCable})
        drag(r, "A", false, true);
    // Answered Yes, then the line cancelled: no article either.
    for (const SupplierRow &r : {kBox, kCable})
        drag(r, "B", true, false);
    for (const SupplierRow &r : {kBox, kCable})
        for (const char *path : {"A", "B"})
            EXPECT_EQ(articles(madeCode(r, path)), 0) << madeCode(r, path).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Conness")).toInt(), 0);

    // Answered Yes and kept: the article, costed for the supplier's unit.
    for (const SupplierRow &r : {kBox, kCable})
        drag(r, "B", true, true);
    // "Associa a connessioni" makes the articles of the lines kept by the No.
    answers.clear();
    trigger("DocumentoAssociaConnessioni");
    for (const SupplierRow &r : {kBox, kCable}) {
        EXPECT_EQ(made(r, "A"), expected(r)) << "\"Associa a connessioni\" " << r.codf;
        EXPECT_EQ(made(r, "B"), expected(r)) << "drag " << r.codf;
    }

    // Dropped on a warehouse category of the tree, kept by the card's OK.
    QTreeWidgetItem *warehouse = window->CatalogRoot(0);
    window->TreeView1->setCurrentItem(warehouse);
    cattest::doubleClickAt(window->TreeView1->viewport(), window->TreeView1->visualItemRect(warehouse).center());
    QTreeWidgetItem *category = nullptr;
    for (int i = 0; i < warehouse->childCount() && !category; ++i)
        if (warehouse->child(i)->text(0) == QLatin1String("CAVI"))
            category = warehouse->child(i);
    ASSERT_NE(category, nullptr);
    showSupplierList();
    for (const SupplierRow &r : {kBox, kCable}) {
        ASSERT_TRUE(clickRow(window->DBGrid2, QStringLiteral("CODICE"), supplierCode(r, "C")));
        answers.yesNoAnswers.push_back(true);
        drivers.push_back([](QDialog &card) { click(card, "BitBtn1"); });
        window->TreeView1->scrollToItem(category);
        ASSERT_TRUE(catalogue->tree()->TreeView1DragOver(window->TreeView1->visualItemRect(category).center(),
                                                          window->DBGrid2));
        catalogue->tree()->TreeView1DragDrop(category);
        QApplication::processEvents();
        EXPECT_EQ(made(r, "C"), expected(r)) << "category drop " << r.codf;
    }

    // A sale of the made articles costs a piece of each the supplier's price over its unit.
    trigger("FileSalva");
    newDocument(QStringLiteral("FA"), QStringLiteral("2"));
    drivers.push_back([](QDialog &d) {
        auto &form = static_cast<documents::TFIns &>(d);
        for (const char *code : {"xxm50b", "xxc1kb"}) {
            form.ComboBox1->setCurrentText(QStringLiteral("MAGAZZINO"));
            type(form.Edit1, QString::fromLatin1(code));
            type(form.Edit3, QStringLiteral("10"));
            QTest::keyClick(form.Edit3, Qt::Key_Return);
        }
        click(d, "BitBtn2");
    });
    trigger("DocumentoInserimentoVeloce");
    QStringList costs;
    engine::Table &d = *tmp().Documento;
    for (d.first(); !d.eof(); d.next()) {
        const double piece = d.fieldByName(QStringLiteral("COSTUNI")).asFloat();
        costs << d.fieldByName(QStringLiteral("CODART")).asString().trimmed() + QLatin1Char(' ')
                     + QString::number(piece, 'f', 4);
        EXPECT_NEAR(d.fieldByName(QStringLiteral("COSTTOT")).asFloat(), 10 * piece, 0.006);
    }
    EXPECT_EQ(costs, (QStringList{"XXM50B 0.3500", "XXC1KB 0.8125"}));
}

} // namespace
