// A document line's unit cost is the cost of one piece, whichever way the
// line gets it, also for articles priced and costed per 100 or per 1000
// pieces: every way a person adds a line, for the three price units, then
// "Calcola documento", then the save. The line's total cost is then what its
// pieces cost, and the margins the lines grid and the header's totals page
// show follow.

#include "tests/catalog/ArticleDrops.h"
#include "tests/catalog/WindowFixture.h"
#include "tests/documents/LineCosts.h"

#include "catalog/CatalogTree.h"
#include "documents/TFIns.h"
#include "documents/TFImpSel.h"
#include "documents/TFLTDoc.h"
#include "documents/TFRiga.h"
#include "documents/TFTDoc.h"
#include "ui/DBEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

namespace {

using linecosts::Figures;
using linecosts::kUnits;

class LineCostTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        startCatalog();
        linecosts::addCables(db());
    }

    int m_number = 0; // the invoices' numbers, one after another
    qint64 newInvoice(const QString &customer = QStringLiteral("C0002"))
    {
        return newDocument(QStringLiteral("FA"), QString::number(++m_number), customer);
    }

    // The line editor opened on a new line: the cost it shows, then the
    // quantity typed (when given) and OK.
    void editorTakes(const QString &quantity)
    {
        drivers.push_back([this, quantity](QDialog &d) {
            auto &editor = static_cast<documents::TFRiga &>(d);
            editorCosts << editor.Edit(QStringLiteral("COSTUNI"))->text();
            if (!quantity.isEmpty())
                type(editor.Edit(QStringLiteral("QTA")), quantity);
            click(d, "BitBtn1");
        });
    }
    QStringList editorCosts;

    // "Inserimento veloce": a code of the warehouse or of a supplier list, 120 pieces, Enter.
    void fastEntry(bool warehouse)
    {
        drivers.push_back([warehouse](QDialog &d) {
            auto &form = static_cast<documents::TFIns &>(d);
            for (const linecosts::Unit &u : kUnits) {
                form.ComboBox1->setCurrentText(warehouse ? QStringLiteral("MAGAZZINO") : QStringLiteral("ORV"));
                if (!warehouse)
                    type(form.Edit2, QStringLiteral("orv"));
                type(form.Edit1, QString::fromLatin1(warehouse ? u.warehouseCode : u.codf).toLower());
                type(form.Edit3, QStringLiteral("120"));
                QTest::keyClick(form.Edit3, Qt::Key_Return);
            }
            click(d, "BitBtn2");
        });
        if (!warehouse) // a supplier code opens the line editor on its line
            for (int i = 0; i < 3; ++i)
                editorTakes({});
        trigger("DocumentoInserimentoVeloce");
    }

    // A row of an article grid dragged onto the lines, as the mouse does it; the line editor takes 120.
    void dragFromGrid(bool warehouse)
    {
        catalog::CatalogTree &t = *catalogue->tree();
        t.ComboBox1->setCurrentIndex(t.ComboBox1->findText(warehouse ? QStringLiteral("MAGAZZINO") : QStringLiteral("ORV")));
        t.ComboBox1Change();
        ui::DBGrid *grid = warehouse ? window->DBGrid3 : window->DBGrid2;
        for (const linecosts::Unit &u : kUnits) {
            ASSERT_TRUE(clickRow(grid, QStringLiteral("CODICE"),
                                 QString::fromLatin1(warehouse ? u.warehouseCode : u.supplierCode)));
            editorTakes(QStringLiteral("120"));
            ASSERT_EQ(cattest::dragArticle(grid->viewport(), grid->visualRect(grid->currentIndex()).center(),
                                           window->DBGrid1->viewport()),
                      grid->objectName());
        }
    }

    // A stored estimate with the three supplier lines, dragged in; its internal number.
    qint64 storedEstimate(const QString &number)
    {
        const qint64 numero = newDocument(QStringLiteral("PR"), number);
        dragFromGrid(false);
        EXPECT_TRUE(commands->SaveDocument());
        editorCosts.clear();
        return numero;
    }

    // "Inserisci documento" from an estimate: all its lines, or (selective) those picked.
    void importEstimate(const QString &number, bool selective)
    {
        drivers.push_back(chooseType(QStringLiteral("PR")));
        drivers.push_back([number, selective](QDialog &d) {
            auto &list = static_cast<documents::TFLTDoc &>(d);
            list.CheckSelettiva->setChecked(selective);
            EXPECT_TRUE(clickRow(list.DBGrid1, QStringLiteral("NUMDOC"), number));
            click(d, "BtnImporta");
        });
        if (selective)
            drivers.push_back([](QDialog &d) {
                static_cast<documents::TFImpSel &>(d).SelezionaTutto->trigger();
                click(d, "BtnImporta");
            });
        trigger("InserisciDocumento");
    }

    // "Copia righe" of every line of the open document, in selection mode.
    void copyAllLines()
    {
        trigger("DocumentoBloccaSblocca");
        window->DBGrid1->selectAll();
        QApplication::processEvents();
        trigger("DocumentoCopiaRighe");
        trigger("DocumentoBloccaSblocca");
    }

    // A promotion for every price list (an empty TIPOLIST, stored as NULL):
    // from 100 pieces on, this price for the article's price unit.
    void promotion(const QString &list, const QString &code, double price)
    {
        db().exec(QStringLiteral("INSERT INTO promo00 (TIPOLIST, LISTINO, CODF, VALUTA, NPEZZI, QTA, PREZZOQTA, "
                                 "SCONTOQTA, DATAINI, DATAFINE, SENZASCON) "
                                 "VALUES (NULL, ?1, ?2, 'EUR', 1, 100, ?3, 0, '2024-03-01', '2024-03-31', 0)"),
                  {list, code, price});
    }

    // "Calcola documento" with the dialog's choices as they come.
    // "Calcola documento", OK; lines whose price it changes (a promotion's)
    // are repriced when it names them.
    void calculate()
    {
        answers.yesNoCancelAnswers = {true};
        drivers.push_back([](QDialog &d) { click(d, "BitBtn1"); });
        trigger("CalcoliDocumento");
        answers.yesNoCancelAnswers.clear();
    }

    // The header form's totals page, as "T&otali" shows it: costs and margin.
    QString totalsPage()
    {
        QString shown;
        drivers.push_back([&shown](QDialog &d) {
            auto &form = static_cast<documents::TFTDoc &>(d);
            QTabBar *tabs = form.PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(form.PageControl1->indexOf(form.TabSheet1)).center());
            QApplication::processEvents();
            shown = QStringLiteral("costi %1, margine %2").arg(form.LabelCosti->text(), form.LabelMargine->text());
            click(d, "Annulla");
        });
        trigger("FileTestata");
        return shown;
    }
};

// The ways a person gives a document a line of an article, each for the
// three price units, 120 m each: what the grid shows once the lines are in,
// after "Calcola documento", on the totals page, and what the save stores.
TEST_F(LineCostTest, EveryWayALineGetsItsCostGivesTheCostOfOnePieceForEveryPriceUnit)
{
    // 120 m: 97,50 of cost; sold at 1,625 a metre 195,00 (100 % over the
    // cost), at the promotions' 1,50 a metre 180,00 (84,62 %).
    const Figures listed{"0,8125", "97,50", "195,00", "100,00"};
    const Figures promoted{"0,8125", "97,50", "180,00", "84,62"};
    const QString listedTotals = QStringLiteral("costi 292,50, margine 100,00 %");
    const QString promotedTotals = QStringLiteral("costi 292,50, margine 84,62 %");
    struct Way {
        const char *name;
        std::function<void()> add; // makes the document and puts the lines in
        Figures added, calculated;
        QString totals; // after "Calcola"
        int editorShown = 0; // lines whose editor showed the cost of one piece
        QList<int> units = linecosts::cableUnits(); // the lines' price units, in order
    };
    const std::vector<Way> ways = {
        {"fast entry of a warehouse code", [&] { newInvoice(); fastEntry(true); }, listed, listed, listedTotals},
        {"fast entry of a supplier code, through the line editor", [&] { newInvoice(); fastEntry(false); }, listed,
         listed, listedTotals, 3},
        {"a warehouse row dragged, through the line editor", [&] { newInvoice(); dragFromGrid(true); }, listed, listed,
         listedTotals, 3},
        {"a supplier row dragged, through the line editor", [&] { newInvoice(); dragFromGrid(false); }, listed, listed,
         listedTotals, 3},
        {"the customer's note rules",
         [&] {
             // A cost written in a rule is for the line's price unit (the
             // article's, or the one the rule names), as its price is.
             db().exec(QStringLiteral("UPDATE CLI00 SET NOTE = ?1 WHERE CODICE = 'C0003'"),
                       {QStringLiteral("*ADDRECORD* *,ORV,ORV-C1,,120,,\"0,8125\"\r\n"
                                       "*ADDRECORD* *,Magazzino,CAVO100,,120,,\"81,25\"\r\n"
                                       "*ADDRECORD* *,ORV,ORV-C1000,,120,,\"812,50\"\r\n"
                                       "*ADDRECORD* *,\"Fuori listino\",,\"CAVO SFUSO\",120,1625,\"812,50\",0,0,22,MT,1000")});
             newInvoice(QStringLiteral("C0003"));
         },
         listed, listed, QStringLiteral("costi 390,00, margine 100,00 %"), 0, {1, 100, 1000, 1000}},
        {"every line of a stored estimate", [&] {
             storedEstimate(QStringLiteral("1"));
             newInvoice();
             importEstimate(QStringLiteral("1"), false);
         }, listed,
         listed, listedTotals},
        {"the lines picked from a stored estimate", [&] {
             storedEstimate(QStringLiteral("2"));
             newInvoice();
             importEstimate(QStringLiteral("2"), true);
         },
         listed, listed, listedTotals},
        {"lines copied from another document and pasted",
         [&] {
             newDocument(QStringLiteral("PR"), QStringLiteral("3"));
             dragFromGrid(false);
             copyAllLines();
             newInvoice(); // the estimate left unsaved
             trigger("DocumentoIncollaRighe");
         },
         listed, listed, listedTotals, 3},
        {"a promotion of the supplier list, at the calculation",
         [&] {
             for (const linecosts::Unit &u : kUnits)
                 promotion(QStringLiteral("ORV"), QString::fromLatin1(u.supplierCode), 1.5 * u.pieces);
             newInvoice();
             fastEntry(false);
         },
         listed, promoted, promotedTotals, 3},
        {"a promotion of the warehouse, at the calculation",
         [&] {
             db().exec(QStringLiteral("DELETE FROM promo00"));
             for (const linecosts::Unit &u : kUnits)
                 promotion(QStringLiteral("MAGAZZINO"), QString::fromLatin1(u.warehouseCode), 1.5 * u.pieces);
             newInvoice();
             fastEntry(true);
         },
         listed, promoted, promotedTotals},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        editorCosts.clear();
        answers.clear();
        way.add();
        ASSERT_TRUE(drivers.empty()) << "windows left unopened: " << drivers.size();
        drivers.clear();
        const qint64 numero = session().NrInt();
        EXPECT_EQ(editorCosts, QStringList(way.editorShown, QStringLiteral("0,8125")));
        EXPECT_EQ(linecosts::shownCosts(window->DBGrid1, *tmp().Documento),
                  linecosts::expectedShown(way.added, way.units));
        calculate();
        EXPECT_EQ(linecosts::shownCosts(window->DBGrid1, *tmp().Documento),
                  linecosts::expectedShown(way.calculated, way.units));
        EXPECT_EQ(totalsPage(), way.totals);
        trigger("FileSalva");
        EXPECT_EQ(linecosts::storedCosts(db(), numero), linecosts::expectedStored(way.units));
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
    }
}

// The review's cable: 812,50 for 1000 m in the supplier list, 120 m in an
// invoice cost 97,50 (0,8125 a metre), before and after "Calcola documento".
TEST_F(LineCostTest, ACablePricedPer1000MetresCosts97_50For120MetresAlsoAfterTheCalculation)
{
    const qint64 numero = newInvoice();
    catalog::CatalogTree &t = *catalogue->tree();
    t.ComboBox1->setCurrentIndex(t.ComboBox1->findText(QStringLiteral("ORV")));
    t.ComboBox1Change();
    ASSERT_TRUE(clickRow(window->DBGrid2, QStringLiteral("CODICE"), QStringLiteral("ORV-C1000")));
    editorTakes(QStringLiteral("120"));
    cattest::dragArticle(window->DBGrid2->viewport(),
                         window->DBGrid2->visualRect(window->DBGrid2->currentIndex()).center(),
                         window->DBGrid1->viewport());
    const QString line = linecosts::describe(QStringLiteral("1000"), {"0,8125", "97,50", "195,00", "100,00"});
    EXPECT_EQ(linecosts::shownCosts(window->DBGrid1, *tmp().Documento), QStringList{line});
    calculate();
    EXPECT_EQ(linecosts::shownCosts(window->DBGrid1, *tmp().Documento), QStringList{line});
    EXPECT_EQ(totalsPage(), QStringLiteral("costi 97,50, margine 100,00 %"));
    trigger("FileSalva");
    EXPECT_EQ(linecosts::storedCosts(db(), numero), QStringList{QStringLiteral("N. Pz. 1000: COSTUNI 0.8125, COSTTOT 97.5000")});
}

} // namespace
