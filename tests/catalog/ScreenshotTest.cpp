// Pictures of the catalogue for a person to look at: the tree with an open
// supplier list beside its grid, the warehouse article card and the customer
// card. Runs only when TARVELLO_SCREENSHOT_DIR names a folder
// (tests/catalog/screenshot.sh does it under Xvfb); skipped otherwise.

#include "WindowFixture.h"

#include "catalog/CatalogTree.h"

#include <QComboBox>
#include <QTreeWidget>

namespace {

class CatalogScreenshots : public WindowFixture {
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("TARVELLO_SCREENSHOT_DIR");
        if (folder.isEmpty())
            GTEST_SKIP() << "TARVELLO_SCREENSHOT_DIR not set";
        WindowFixture::SetUp();
    }
    static void save(QWidget &w, const QString &file)
    {
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(file, "PNG")) << file.toStdString();
    }
    QString folder;
};

TEST_F(CatalogScreenshots, TreeWithAnOpenListArticleCardAndCustomerCard)
{
    shell::TFTarvello &w = startCatalog();
    QTreeWidget *tree = w.TreeView1;
    const auto open = [tree](QTreeWidgetItem *item) {
        tree->setCurrentItem(item);
        cattest::doubleClickAt(tree->viewport(), tree->visualItemRect(item).center());
    };
    open(w.CatalogRoot(0));
    open(w.CatalogRoot(0)->child(0));
    open(w.CatalogRoot(1));
    open(w.CatalogRoot(1)->child(0));
    QTreeWidgetItem *prot = w.CatalogRoot(1)->child(0)->child(1);
    open(prot);
    tree->setCurrentItem(prot->child(0));
    catalogue->tree()->TreeView1Click();
    save(w, folder + QStringLiteral("/catalogo-listino.png"));

    // The card of a warehouse article, from the article grid.
    auto *t = catalogue->tree();
    t->ComboBox1->setCurrentIndex(t->ComboBox1->findText(QStringLiteral("MAGAZZINO")));
    t->ComboBox1Change();
    dati().Listini->setIndexName(QStringLiteral("CODICE"));
    dati().Listini->findKey({QStringLiteral("MAGN16")});
    const QString dir = folder;
    drivers.push_back([dir](QDialog &card) {
        card.resize(1000, 640);
        save(card, dir + QStringLiteral("/articolo-magazzino.png"));
        click(card, "BitBtn2");
    });
    t->DBGrid3DblClick();

    // The customer card, from "Tabelle", "Clienti".
    drivers.push_back([this, dir](QDialog &list) {
        save(list, dir + QStringLiteral("/lista-clienti.png"));
        clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICE"), QStringLiteral("C0001"));
        drivers.push_back([dir](QDialog &card) {
            save(card, dir + QStringLiteral("/scheda-cliente.png"));
            click(card, "BitBtn2");
        });
        click(list, "BitBtn4");
        click(list, "BitBtn2");
    });
    trigger("TabellaClienti");
}

} // namespace
