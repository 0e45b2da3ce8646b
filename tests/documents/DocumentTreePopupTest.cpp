// The pop-up of the catalogue tree's "Documenti" branch, right-clicked on
// each kind of node: the commands act on the node pointed at (the type, the
// year, the customer, the one stored document), not on the open document.

#include "tests/catalog/WindowFixture.h"

#include "documents/TFLTDoc.h"
#include "reports/ReportDialogs.h"
#include "shell/PrintCommands.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QSpinBox>

namespace {

// Each test starts with two saved quotations in the catalogue. The helpers reach tree nodes by
// their text, right-click them and pick a pop-up caption, so the tests work the tree only through
// mouse events, as a person would.
class DocumentTreePopup : public WindowFixture {
protected:
    // The base SetUp must run before startCatalog. The second quotation is made last so that it
    // stays the open document, which ADocumentNodeOpensPrintsAndDeletesThatDocument asserts before
    // it does anything else.
    void SetUp() override
    {
        WindowFixture::SetUp();
        startCatalog();
        // Two quotations: n. 1 for Bianchi (a socket), n. 2 for Rossi (cable), both saved; n. 2 stays open.
        first = newDocument(QStringLiteral("1"), QStringLiteral("C0002"), QStringLiteral("PRESA16"));
        second = newDocument(QStringLiteral("2"), QStringLiteral("C0001"), QStringLiteral("CAVO3G15"));
    }
    // The queued items are used in the order the windows open: the number answer, then the type
    // chooser (picking PR), then the header form closed with "Fine". The answers are cleared after
    // the save so that each test starts with none. The value returned is the session's internal
    // number, which headers() matches against NUMERO.
    qint64 newDocument(const QString &number, const QString &customer, const QString &article)
    {
        answers.inputAnswers.push_back(number);
        drivers.push_back(chooseType(QStringLiteral("PR")));
        drivers.push_back([](QDialog &form) { click(form, "Fine"); });
        EXPECT_TRUE(commands->NewDocumentDialog({}, customer));
        double riga = -1;
        EXPECT_TRUE(commands->InsertWarehouseLine(article, riga, 1));
        trigger("FileSalva");
        answers.clear();
        return session().NrInt();
    }
    QTreeWidget *tree() { return window->TreeView1; }
    // The node reached through these texts from the "Documenti" root, each level opened by a double-click.
    QTreeWidgetItem *node(const QStringList &path)
    {
        // A level's children are filled only when it is opened. So a node that has no children yet
        // is double-clicked first, and then its children are searched.
        QTreeWidgetItem *item = window->CatalogRoot(2);
        for (const QString &text : path) {
            if (item->childCount() == 0)
                open(item);
            QTreeWidgetItem *next = nullptr;
            // A child matches when its text contains the searched text, and the last match wins.
            // The trailing space in "n. 1 " keeps it from matching a node such as "n. 12 ",
            // because there "1" is followed by "2" and not by a space.
            for (int i = 0; i < item->childCount(); ++i)
                if (item->child(i)->text(0).contains(text))
                    next = item->child(i);
            // A missing level records a failure and returns null. choose() then stops on its
            // ASSERT_NE.
            if (!next) {
                ADD_FAILURE() << "no node " << text.toStdString();
                return nullptr;
            }
            item = next;
        }
        return item;
    }
    void open(QTreeWidgetItem *item)
    {
        // The item is scrolled into view first, so that its visual rectangle lies inside the
        // viewport where the double-click lands.
        tree()->scrollToItem(item);
        tree()->setCurrentItem(item);
        cattest::doubleClickAt(tree()->viewport(), tree()->visualItemRect(item).center());
    }
    // Right-clicks the node and returns the captions the pop-up shows for documents.
    QStringList rightClick(QTreeWidgetItem *item)
    {
        tree()->scrollToItem(item);
        const QPoint at = tree()->visualItemRect(item).center();
        // The right-button click selects the node under the pointer. The pop-up is then asked for
        // with an explicit context-menu event at the same point, carrying both the viewport
        // position and the global position.
        QTest::mouseClick(tree()->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, tree()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree()->viewport(), &menuEvent);
        QApplication::processEvents();
        // Only visible actions whose caption ends in " documento" are kept, in the menu's own
        // order. EachKindOfNodeShowsItsCommands compares that order exactly.
        QStringList shown;
        for (QAction *a : popup()->actions())
            if (a->isVisible() && a->text().endsWith(QLatin1String(" documento")))
                shown << a->text();
        return shown;
    }
    QMenu *popup() { return window->Menu(QStringLiteral("PopupMenu2")); }
    // Right-clicks the node and clicks the item of the pop-up.
    void choose(QTreeWidgetItem *item, const QString &caption)
    {
        // The caption must be among the visible ones. Afterwards the pop-up must be hidden, which
        // shows that the click on the action's centre reached the menu.
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(rightClick(item).contains(caption)) << caption.toStdString();
        ASSERT_TRUE(popup()->isVisible());
        for (QAction *a : popup()->actions())
            if (a->isVisible() && a->text() == caption) {
                QTest::mouseClick(popup(), Qt::LeftButton, {}, popup()->actionGeometry(a).center());
                break;
            }
        QApplication::processEvents();
        EXPECT_FALSE(popup()->isVisible());
    }
    int headers(qint64 numero)
    {
        // 1 means the stored header of that internal number still exists; 0 means it was deleted.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE NUMERO = ?1"), {numero}).toInt();
    }
    // The path to the customer node of quotation n. 1. The tests extend it with "n. 1 " to reach
    // the document itself.
    const QStringList bianchi{QStringLiteral("Preventivo"), QStringLiteral("2024"), QStringLiteral("BIANCHI")};
    qint64 first = -1, second = -1;
};

TEST_F(DocumentTreePopup, EachKindOfNodeShowsItsCommands)
{
    // The root, the type and the customer nodes share these three captions. The document node
    // drops "Nuovo documento" and adds "Stampa documento". Each pop-up is hidden before the next
    // right-click.
    const QStringList branch{"Nuovo documento", "Apri documento", "Cancella documento"};
    EXPECT_EQ(rightClick(window->CatalogRoot(2)), branch);
    popup()->hide();
    EXPECT_EQ(rightClick(node({QStringLiteral("Preventivo")})), branch);
    popup()->hide();
    EXPECT_EQ(rightClick(node(bianchi)), branch);
    popup()->hide();
    EXPECT_EQ(rightClick(node(QStringList(bianchi) << QStringLiteral("n. 1 "))),
              (QStringList{"Apri documento", "Cancella documento", "Stampa documento"}));
    popup()->hide();
}

// A stored document whose type reaches the due dates and whose figures are
// not those of its lines (saved without the calculation) is named and not
// printed from the tree: its header's totals are an old calculation's.
// Calculated, it prints.
TEST_F(DocumentTreePopup, AStoredInvoiceNotCalculatedIsNamedAndNotPrinted)
{
    // A minimal print layout is written into the program folder. The next line ties it to the PR
    // type and turns on that type's due dates.
    QFile layout(prg + QStringLiteral("/Preventivo.prn"));
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    layout.write("[Options]\r\nPageSize=10\r\nHeaderLine=2\r\nFooterLine=1\r\n"
                 "[Header]\r\nRAGSOC=1,1,C,30\r\n[Detail]\r\nDESCRIZION=1,1,C,28\r\n");
    layout.close();
    db().exec(QStringLiteral("UPDATE DOC00 SET DLLSTAMPA = 'Preventivo.prn', SCADENZE = '1' WHERE DOC = 'PR'"));
    // Document n. 1 is marked as not calculated and given a total that is not its lines' figure.
    db().exec(QStringLiteral("UPDATE doct00 SET CALCOLATO = 0, TOTALE = 128.10 WHERE NUMERO = ?1"), {first});
    // The scripted dialogs send printer output to a file. Whether that file exists is how the test
    // tells that something was printed.
    reports::ScriptedReportDialogs dialogs;
    dialogs.printerOutput = dir.file(QStringLiteral("stampante.txt"));
    window->findChild<shell::PrintCommands *>()->setDialogs(&dialogs);
    // Answers are cleared so that warnings() holds only what the print shows.
    answers.clear();
    choose(node(QStringList(bianchi) << QStringLiteral("n. 1 ")), QStringLiteral("Stampa documento"));
    EXPECT_FALSE(QFile::exists(dialogs.printerOutput));
    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings().first().startsWith(QStringLiteral("Preventivo n. 1 del ")));
    EXPECT_TRUE(warnings().first().contains(QStringLiteral("documento non calcolato"))) << warnings().first().toStdString();

    // Only the flag changes; TOTALE keeps the same figure. Now the same command prints with no
    // warning, so the flag alone decides here.
    db().exec(QStringLiteral("UPDATE doct00 SET CALCOLATO = 1 WHERE NUMERO = ?1"), {first});
    answers.clear();
    choose(node(QStringList(bianchi) << QStringLiteral("n. 1 ")), QStringLiteral("Stampa documento"));
    EXPECT_TRUE(warnings().isEmpty());
    EXPECT_TRUE(QFile::exists(dialogs.printerOutput));
}

TEST_F(DocumentTreePopup, ADocumentNodeOpensPrintsAndDeletesThatDocument)
{
    ASSERT_EQ(session().NrInt(), second);
    // Printed as stored, while another document is open.
    QFile layout(prg + QStringLiteral("/Preventivo.prn"));
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    layout.write("[Options]\r\nPageSize=10\r\nHeaderLine=2\r\nFooterLine=1\r\n"
                 "[Header]\r\nRAGSOC=1,1,C,30\r\n[Detail]\r\nDESCRIZION=1,1,C,28\r\n");
    layout.close();
    db().exec(QStringLiteral("UPDATE DOC00 SET DLLSTAMPA = 'Preventivo.prn' WHERE DOC = 'PR'"));
    reports::ScriptedReportDialogs dialogs;
    dialogs.printerOutput = dir.file(QStringLiteral("stampante.txt"));
    window->findChild<shell::PrintCommands *>()->setDialogs(&dialogs);
    choose(node(QStringList(bianchi) << QStringLiteral("n. 1 ")), QStringLiteral("Stampa documento"));
    QFile printed(dialogs.printerOutput);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QByteArray out = printed.readAll();
    // Bianchi's name and the socket's description must be there and the cable must be missing,
    // which shows the stored n. 1 was printed and not the open n. 2. The open document is
    // unchanged.
    EXPECT_TRUE(out.contains("BIANCHI COSTRUZIONI SPA")) << out.toStdString();
    EXPECT_TRUE(out.contains("PRESA BIPASSO"));
    EXPECT_FALSE(out.contains("CAVO")) << "the open document printed instead";
    EXPECT_EQ(session().NrInt(), second);

    // Opened: n. 1 becomes the open document.
    choose(node(QStringList(bianchi) << QStringLiteral("n. 1 ")), QStringLiteral("Apri documento"));
    EXPECT_EQ(session().NrInt(), first);
    EXPECT_EQ(session().NrDoc(), QStringLiteral("1"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("100 Magazzino PRESA BIPASSO 10/16A BIANCA 1 4.9")});

    // The open document is not deleted; another one is, after the question.
    answers.yesNoAnswers = {true};
    choose(node(QStringList(bianchi) << QStringLiteral("n. 1 ")), QStringLiteral("Cancella documento"));
    EXPECT_EQ(warnings(), QStringList{"Non posso cancellare il documento corrente."});
    EXPECT_EQ(headers(first), 1);
    answers.clear();
    // Answering No leaves n. 2 stored. Then a Yes deletes it; the question's text is checked and
    // the open document is still n. 1.
    answers.yesNoAnswers = {false};
    choose(node({QStringLiteral("Preventivo"), QStringLiteral("2024"), QStringLiteral("ROSSI"), QStringLiteral("n. 2 ")}),
           QStringLiteral("Cancella documento"));
    EXPECT_EQ(headers(second), 1) << "answered No";
    answers.yesNoAnswers = {true};
    choose(node({QStringLiteral("Preventivo"), QStringLiteral("2024"), QStringLiteral("ROSSI"), QStringLiteral("n. 2 ")}),
           QStringLiteral("Cancella documento"));
    EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question).value(0),
              QStringLiteral("Vuoi veramente cancellare il documento?"));
    EXPECT_EQ(headers(second), 0);
    EXPECT_EQ(headers(first), 1);
    EXPECT_EQ(session().NrInt(), first);
    // After the deletion the branch has no children, so node() opens it again on its next use.
    EXPECT_EQ(window->CatalogRoot(2)->childCount(), 0) << "the branch is read again";
}

TEST_F(DocumentTreePopup, TypeYearAndCustomerNodesListTheirDocumentsAndPresetTheNewOne)
{
    // The list, in open or delete mode, for the node's type, year and customer.
    struct Case {
        QStringList path;
        const char *command;
        const char *title;
        int year;
        const char *customer;
        int rows;
    };
    const QList<Case> cases = {
        {{"Preventivo"}, "Apri documento", "Apri documento : Preventivo", 2024, "", 2},
        {{"Preventivo", "2024"}, "Cancella documento", "Cancella documento : Preventivo", 2024, "", 2},
        {bianchi, "Apri documento", "Apri documento : Preventivo", 2024, "C0002", 1},
        {bianchi, "Cancella documento", "Cancella documento : Preventivo", 2024, "C0002", 1},
    };
    for (const Case &c : cases) {
        // The driver checks the list and closes it through BitBtn2.
        drivers.push_back([c](QDialog &d) {
            auto &list = static_cast<documents::TFLTDoc &>(d);
            EXPECT_EQ(list.windowTitle(), QString::fromUtf8(c.title)) << c.command;
            EXPECT_EQ(list.SpinEdit1->value(), c.year);
            EXPECT_EQ(list.EditCliente->text(), QString::fromLatin1(c.customer)) << c.title;
            EXPECT_EQ(list.Count(), c.rows) << c.title;
            click(list, "BitBtn2");
        });
        choose(node(c.path), QString::fromLatin1(c.command));
        // An empty queue proves the list opened once. Clearing it keeps a leftover driver from
        // being taken by the next case's window.
        EXPECT_TRUE(drivers.empty()) << c.command << " on " << c.path.join('/').toStdString();
        drivers.clear();
    }

    // "Nuovo documento" on a customer: the type chooser is skipped and the customer preset.
    answers.inputAnswers.push_back(QStringLiteral("3"));
    drivers.push_back([](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Preventivo 3"));
        click(form, "Fine");
    });
    choose(node(bianchi), QStringLiteral("Nuovo documento"));
    EXPECT_TRUE(drivers.empty());
    ASSERT_NE(session().NrInt(), second);
    // For the new document the stored type, year, customer and trimmed number are joined into one
    // string, here "PR/2024/C0002/3".
    EXPECT_EQ(scalar(QStringLiteral("SELECT TIPODOC || '/' || ANNO || '/' || CODCLI || '/' || TRIM(NUMDOC) FROM doct00 "
                                    "WHERE NUMERO = ?1"),
                     {session().NrInt()})
                  .toString(),
              QStringLiteral("PR/2024/C0002/3"));
    // On a type node: that type, nobody preset.
    answers.inputAnswers.push_back(QStringLiteral("4"));
    drivers.push_back([](QDialog &form) { click(form, "Fine"); });
    choose(node({QStringLiteral("Preventivo")}), QStringLiteral("Nuovo documento"));
    // COALESCE turns a null customer into "-", so "PR/-" means the new document has the type but
    // no customer.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TIPODOC || '/' || COALESCE(CODCLI, '-') FROM doct00 WHERE NUMERO = ?1"),
                     {session().NrInt()})
                  .toString(),
              QStringLiteral("PR/-"));
}

} // namespace
