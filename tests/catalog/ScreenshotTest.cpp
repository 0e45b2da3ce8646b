// Pictures of the catalogue for a person to look at: the tree with an open
// supplier list beside its grid, the warehouse article card and the customer
// card. Runs only when TARVELLO_SCREENSHOT_DIR names a folder
// (tests/catalog/screenshot.sh does it under Xvfb); skipped otherwise.

#include "WindowFixture.h"

#include "catalog/CatalogTree.h"
#include "catalog/PriceToolForms.h"
#include "catalog/TFStampaLis.h"
#include "reports/ReportDialogs.h"
#include "reports/TFPreview.h"
#include "reports/TFWizReport.h"
#include "shell/PrintCommands.h"
#include "shell/TFGestList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QTreeWidget>

namespace {

class CatalogScreenshots : public WindowFixture {
protected:
    // GTEST_SKIP returns from SetUp at once, so with no folder set the base SetUp never runs and
    // no window is built.
    void SetUp() override
    {
        folder = qEnvironmentVariable("TARVELLO_SCREENSHOT_DIR");
        if (folder.isEmpty())
            GTEST_SKIP() << "TARVELLO_SCREENSHOT_DIR not set";
        WindowFixture::SetUp();
    }
    static void save(QWidget &w, const QString &file)
    {
        // Pending events are processed first so that layout and painting are finished before the
        // grab; a failed save reports the file's path.
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(file, "PNG")) << file.toStdString();
    }
    QString folder;
};

TEST_F(CatalogScreenshots, TreeWithAnOpenListArticleCardAndCustomerCard)
{
    shell::TFTarvello &w = startCatalog();
    QTreeWidget *tree = w.TreeView1;
    // Selects an item and double-clicks the centre of its rectangle in the viewport, the way a
    // person opens a node.
    const auto open = [tree](QTreeWidgetItem *item) {
        tree->setCurrentItem(item);
        cattest::doubleClickAt(tree->viewport(), tree->visualItemRect(item).center());
    };
    // Walks down the tree one node at a time, with each node opened before its children are used;
    // prot is the second child of the second root's first child.
    open(w.CatalogRoot(0));
    open(w.CatalogRoot(0)->child(0));
    open(w.CatalogRoot(1));
    open(w.CatalogRoot(1)->child(0));
    QTreeWidgetItem *prot = w.CatalogRoot(1)->child(0)->child(1);
    open(prot);
    tree->setCurrentItem(prot->child(0));
    // setCurrentItem does not run the click handler, so TreeView1Click is called here directly to
    // fill the grid beside the tree.
    catalogue->tree()->TreeView1Click();
    save(w, folder + QStringLiteral("/catalogo-listino.png"));

    // The card of a warehouse article, from the article grid.
    auto *t = catalogue->tree();
    t->ComboBox1->setCurrentIndex(t->ComboBox1->findText(QStringLiteral("MAGAZZINO")));
    // The change handler is called directly after the index is set in code.
    t->ComboBox1Change();
    dati().Listini->setIndexName(QStringLiteral("CODICE"));
    // Moves the Listini table onto MAGN16 by its CODICE index, so the grid's double-click below
    // opens that article's card.
    dati().Listini->findKey({QStringLiteral("MAGN16")});
    // The folder is copied so that the drivers capture a plain string instead of the fixture.
    const QString dir = folder;
    drivers.push_back([dir](QDialog &card) {
        // A fixed size of 1000 by 640 gives every run the same picture.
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

TEST_F(CatalogScreenshots, SupplierCardPriceListPrintPriceToolsAndListManager)
{
    shell::TFTarvello &w = startCatalog();
    const QString dir = folder;
    // Gives the list a web template and a DLL name, then adds an extra-discount row and a
    // promotion for BTI-N4316, so that the cards and print have these to show.
    db().exec(QStringLiteral("UPDATE lis00 SET WEB = 'https://www.eln.example/cerca?codice=<<CODF>>' WHERE DESCRIZION = 'ELN'"));
    db().exec(QStringLiteral("UPDATE lis00 SET DLL = 'eln.lis' WHERE DESCRIZION = 'ELN'"));
    db().exec(QStringLiteral("INSERT INTO scoric (LISTINO, SIGLA, FAMIGLIA, SCONTO1, SCONTO2, RICARICO, DATA) "
                             "VALUES ('ELN', 'BTI', 'PROT', 10, 5, 0, '2024-12-31')"));
    db().exec(QStringLiteral("INSERT INTO promo00 (LISTINO, CODF, VALUTA, QTA, PREZZOQTA, DATAINI, DATAFINE, SENZASCON) "
                             "VALUES ('ELN', 'BTI-N4316', 'EUR', 5, 100, '2024-03-01', '2024-03-31', 1)"));
    // The supplier article card, from a double-click on the supplier grid.
    auto *t = catalogue->tree();
    t->ComboBox1->setCurrentIndex(t->ComboBox1->findText(QStringLiteral("ELN")));
    t->ComboBox1Change();
    dati().Magazzino->setIndexName(QStringLiteral("CODICE"));
    // Magazzino's CODICE index takes a two-part key, list and code, to reach the row that
    // DBGrid2DblClick opens.
    dati().Magazzino->findKey({QStringLiteral("ELN"), QStringLiteral("BTI-N4316")});
    drivers.push_back([dir](QDialog &card) {
        save(card, dir + QStringLiteral("/dettaglio-articolo.png"));
        click(card, "BitBtn1");
    });
    t->DBGrid2DblClick();

    // The price-list print and its preview.
    reports::ScriptedReportDialogs dialogs;
    // The scripted dialogs stand in for the report dialogs and must live until the print ends;
    // being local, they last to the end of the test.
    w.findChild<shell::PrintCommands *>()->setDialogs(&dialogs);
    // Every report dialog passes through here. The wizard's Anteprima opens the preview through
    // the same hook, which saves it at 900 by 1000; each dialog then returns Rejected.
    dialogs.onModal = [dir](QDialog &d) {
        d.show();
        QApplication::processEvents();
        if (auto *wizard = qobject_cast<reports::TFWizReport *>(&d))
            wizard->Anteprima->click();
        if (qobject_cast<reports::TFPreview *>(&d)) {
            d.resize(900, 1000);
            save(d, dir + QStringLiteral("/anteprima-listino.png"));
        }
        return int(QDialog::Rejected);
    };
    drivers.push_back([dir](QDialog &d) {
        // The cast assumes the next modal dialog is the print form.
        auto &form = static_cast<catalog::TFStampaLis &>(d);
        form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(QStringLiteral("ELN")));
        form.Edit1->setText(QStringLiteral("BTI"));
        save(form, dir + QStringLiteral("/stampa-listino.png"));
        // BitBtn1 starts the print, which runs the wizard and preview hook above, and BitBtn2 then
        // closes the form.
        click(form, "BitBtn1");
        click(form, "BitBtn2");
    });
    trigger("FileStampaListino");

    // The two price tools of the warehouse list.
    drivers.push_back([this, dir](QDialog &d) {
        auto &list = static_cast<catalog::TFListaTab1 &>(d);
        drivers.push_back([dir](QDialog &form) {
            // Edit3 is set to 5 before the grab, so the picture shows a filled value.
            static_cast<catalog::TFVarList &>(form).Edit3->setText(QStringLiteral("5"));
            save(form, dir + QStringLiteral("/variazione-listino.png"));
            click(form, "BitBtn2");
        });
        list.Variaprezzilistino1->trigger();
        drivers.push_back([dir](QDialog &form) {
            save(form, dir + QStringLiteral("/ricalcolo-prezzi.png"));
            click(form, "BitBtn2");
        });
        list.Ricalcoloprezzidilistino1->trigger();
        click(list, "BitBtn2");
    });
    trigger("TabellaMagazzino");

    // "Gestione listini".
    drivers.push_back([dir](QDialog &d) {
        auto &manager = static_cast<shell::TFGestList &>(d);
        // The first row is selected so that the picture shows a current item.
        manager.ListView1->setCurrentItem(manager.ListView1->topLevelItem(0));
        save(manager, dir + QStringLiteral("/gestione-listini.png"));
        manager.BitBtn2->click();
    });
    trigger("ServiziGestioneListini");
}

} // namespace
