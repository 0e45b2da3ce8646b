// A stored invoice that is booked in the due dates, booked in the books or
// set read-only is deleted by no path: "Cancella documento" of the File menu
// (the document list) and of the catalogue tree's pop-up both refuse it,
// naming what holds it, and leave every row of the data folder as it was,
// the stock included. Once free, the same invoice is deleted and its stock
// comes back.

#include "tests/catalog/WindowFixture.h"

#include "duedates/DueDateImport.h"
#include "duedates/TDMTabelleScad.h"
#include "platform/Progress.h"
#include "tests/support/DatabaseDump.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace {

class HeldDocumentDeleteTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        startCatalog();
        // Invoice n. 1 to Rossi (RiBa in three instalments), calculated and saved.
        ledBefore = stock(QStringLiteral("LED18"));
        invoice = newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0001"));
        double riga = -1;
        ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("LED18"), riga, 3));
        riga = -1;
        ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 2));
        drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
        trigger("CalcoliDocumento");
        trigger("FileSalva");
        ASSERT_FALSE(session().Modificato());
        ASSERT_EQ(stock(QStringLiteral("LED18")), ledBefore - 3);
        answers.clear();
    }

    // Another document open, so that the invoice is not the current one.
    void leaveTheInvoice() { newDocument(QStringLiteral("PR"), QStringLiteral("1"), QStringLiteral("C0002")); }

    // "Cancella documento" of the File menu: the invoice chosen in the list, "Sì".
    void deleteFromTheList()
    {
        drivers.push_back(chooseType(QStringLiteral("FA")));
        drivers.push_back([](QDialog &list) {
            EXPECT_TRUE(clickRow(child<ui::DBGrid>(list, "DBGrid1"), QStringLiteral("NUMDOC"), QStringLiteral("1")));
            click(list, "BitBtn1");
            if (list.isVisible())
                click(list, "BitBtn2");
        });
        answers.yesNoAnswers = {true};
        trigger("FileCancella");
    }
    // "Cancella documento" of the tree's pop-up on the invoice's node, "Sì".
    void deleteFromTheTree()
    {
        QTreeWidget *tree = window->TreeView1;
        QTreeWidgetItem *item = window->CatalogRoot(2);
        for (const QString &text : {QStringLiteral("Fattura"), QStringLiteral("2024"), QStringLiteral("ROSSI"),
                                    QStringLiteral("n. 1 ")}) {
            if (item->childCount() == 0) {
                tree->scrollToItem(item);
                tree->setCurrentItem(item);
                cattest::doubleClickAt(tree->viewport(), tree->visualItemRect(item).center());
            }
            QTreeWidgetItem *next = nullptr;
            for (int i = 0; i < item->childCount() && !next; ++i)
                if (item->child(i)->text(0) == text)
                    next = item->child(i);
            for (int i = 0; i < item->childCount() && !next; ++i)
                if (item->child(i)->text(0).contains(text))
                    next = item->child(i);
            ASSERT_NE(next, nullptr) << text.toStdString();
            item = next;
        }
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &menuEvent);
        QApplication::processEvents();
        QMenu *popup = window->Menu(QStringLiteral("PopupMenu2"));
        ASSERT_TRUE(popup->isVisible());
        answers.yesNoAnswers = {true};
        for (QAction *a : popup->actions())
            if (a->isVisible() && a->text() == QLatin1String("Cancella documento"))
                QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(a).center());
        QApplication::processEvents();
    }
    int headers() { return scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE NUMERO = ?1"), {invoice}).toInt(); }

    double ledBefore = 0;
    qint64 invoice = -1;
};

TEST_F(HeldDocumentDeleteTest, ABookedOrReadOnlyInvoiceIsDeletedByNoPathAndAFreeOneIs)
{
    const QString doc = QStringLiteral("Non posso cancellare il documento Fattura 1 del 15/03/2024:\r");
    struct Hold {
        const char *name;
        std::function<void()> set, free;
        QString refusal;
    };
    const Hold holds[] = {
        {"sola lettura",
         [&] {
             // Set by its command while the invoice is open; then another document is opened.
             trigger("FileSolaLettura");
             leaveTheInvoice();
         },
         [&] { db().exec(QStringLiteral("UPDATE doct00 SET DOC_RO = 0 WHERE NUMERO = ?1"), {invoice}); },
         doc + QStringLiteral("è impostato a sola lettura.\rPer cancellarlo togliere tale impostazione.")},
        {"scadenziario",
         [&] {
             duedates::TDMTabelleScad store(db(), [this] { return window->GetWorkingYear(); });
             platform::ScriptedUserInteraction ui;
             platform::NullProgress progress;
             ASSERT_EQ(duedates::DueDateImport(store, &ui, &progress).ImportDueDates().written, 3);
         },
         [&] { db().exec(QStringLiteral("DELETE FROM SCADENZE WHERE NUMERO = ?1"), {invoice}); },
         doc + QStringLiteral("è importato in scadenziario (scadenza 1-2024).\r"
                              "Per cancellarlo cancellare prima le scadenze relative al documento.")},
        {"contabilità",
         [&] {
             // The customer's line and the VAT line as the books' import writes them.
             for (const auto &[riga, account, partitario] :
                  {std::tuple{1, "1200-0001-C0001", "C0001"}, std::tuple{2, "2100-0001", ""}})
                 db().exec(QStringLiteral("INSERT INTO Registrazioni (Codice, NReg, NRiga, Data, ContoSottoconto, "
                                          "Partitario, Causale, Fattura, CodiceInt, NFatt) VALUES (?1, 7, ?2, "
                                          "'2024-03-20', ?3, ?4, 1, 1, ?5, '1')"),
                           {100 + riga, riga, QLatin1String(account), QLatin1String(partitario),
                            QStringLiteral("2024FA%1").arg(QStringLiteral("1"), 15)});
         },
         [&] { db().exec(QStringLiteral("DELETE FROM Registrazioni WHERE NReg = 7")); },
         doc + QStringLiteral("è registrato in contabilità (registrazione N. 7/2024).\r"
                              "Per cancellarlo cancellare prima la scrittura contabile.")},
    };
    const QString folder = db().dataFolder();
    for (const Hold &hold : holds) {
        SCOPED_TRACE(hold.name);
        hold.set();
        ASSERT_NE(session().NrInt(), invoice);
        const testsupport::DatabaseDump before = testsupport::dumpDatabase(folder);
        for (const auto &[path, run] : {std::pair<const char *, std::function<void()>>{"elenco", [&] { deleteFromTheList(); }},
                                        {"albero", [&] { deleteFromTheTree(); }}}) {
            SCOPED_TRACE(path);
            answers.clear();
            run();
            EXPECT_EQ(warnings(), QStringList{hold.refusal});
            EXPECT_EQ(headers(), 1);
            EXPECT_EQ(stock(QStringLiteral("LED18")), ledBefore - 3);
            EXPECT_EQ(testsupport::dumpDifference(before, testsupport::dumpDatabase(folder)), QString());
        }
        hold.free();
    }

    // Free again: deleted, its stock back.
    answers.clear();
    deleteFromTheList();
    EXPECT_EQ(warnings(), QStringList());
    EXPECT_EQ(headers(), 0);
    EXPECT_EQ(stock(QStringLiteral("LED18")), ledBefore);
}

} // namespace
