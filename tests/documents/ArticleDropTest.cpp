// Articles dragged onto the open document's lines: from the catalogue tree
// (a warehouse or a supplier article node) and from the two article grids;
// a supplier article with a connection offers the warehouse article.

#include "tests/catalog/ArticleDrops.h"
#include "tests/catalog/WindowFixture.h"

#include "catalog/CatalogTree.h"

#include <QComboBox>

namespace {

// Tests compare the recorded questions with this exact text, so any change to the message must
// also be made here.
const QString kConnectionQuestion = QStringLiteral(
    "Trovata CONNESSIONE associata al codice articolo.\n Vuoi modificare il seguente inserimento con la CONNESSIONE?");

class ArticleDrop : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        startCatalog();
        // These answers create the document for customer C0002: "1" goes to the input prompt, type
        // PR is chosen, and "Fine" is clicked on the next form. The answers are then cleared, so
        // each test counts only its own questions.
        answers.inputAnswers.push_back(QStringLiteral("1"));
        drivers.push_back(chooseType(QStringLiteral("PR")));
        drivers.push_back([](QDialog &form) { click(form, "Fine"); });
        ASSERT_TRUE(commands->NewDocumentDialog({}, QStringLiteral("C0002")));
        answers.clear();
        // Two supplier articles connected to warehouse articles.
        db().exec(QStringLiteral("INSERT INTO Conness (CODICE, LISTINO, CODICEINT, SIGF, CODF) VALUES "
                                 "('MAGN16', 'ELN', 'BTI-N4301', 'BTI', 'N4301'), "
                                 "('INTER1P', 'ELN', 'VIM-20201', 'VIM', '20201')"));
    }
    QTreeWidget *tree() { return window->TreeView1; }
    // Opens the nodes of a path from a root and clicks the last one, as a drag begins.
    void pressNode(int root, const QStringList &path)
    {
        // A node that has no children yet is double-clicked so that they load. The search then
        // takes the last child whose text contains the step. An ASSERT failure here leaves only
        // this helper, so callers continue.
        QTreeWidgetItem *item = window->CatalogRoot(root);
        for (const QString &text : path) {
            if (item->childCount() == 0) {
                tree()->scrollToItem(item);
                tree()->setCurrentItem(item);
                cattest::doubleClickAt(tree()->viewport(), tree()->visualItemRect(item).center());
            }
            QTreeWidgetItem *next = nullptr;
            for (int i = 0; i < item->childCount(); ++i)
                if (item->child(i)->text(0).contains(text))
                    next = item->child(i);
            ASSERT_NE(next, nullptr) << text.toStdString();
            item = next;
        }
        tree()->scrollToItem(item);
        // A single click makes the node current. dragNode starts its drag from the current item,
        // and the ASSERT checks that this is so.
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(item).center());
        ASSERT_EQ(tree()->currentItem(), item);
    }
    void showList(const QString &list)
    {
        // The combo is set by text and its change handler is then called directly, so that the
        // grids show that list.
        catalog::CatalogTree &t = *catalogue->tree();
        t.ComboBox1->setCurrentIndex(t.ComboBox1->findText(list));
        t.ComboBox1Change();
    }
    bool dropOnLines(const QString &source) { return cattest::dropArticle(window->DBGrid1->viewport(), source); }
    // Drags the tree's current node onto the lines as the mouse does; the source the drag named.
    QString dragNode()
    {
        return cattest::dragArticle(tree()->viewport(), tree()->visualItemRect(tree()->currentItem()).center(),
                                    window->DBGrid1->viewport());
    }
    // CODART is read from the current row of the document's lines and trimmed of padding. After a
    // drop, that row is the new line.
    QString lastCode() { return tmp().Documento->fieldByName(QStringLiteral("CODART")).asString().trimmed(); }
    QStringList questions() const { return answers.texts(platform::ScriptedUserInteraction::Shown::Question); }
    void editorOk()
    {
        // BitBtn1 is clicked on the next dialog that opens, which is the line editor shown by the
        // drop.
        drivers.push_back([](QDialog &editor) { click(editor, "BitBtn1"); });
    }
};

TEST_F(ArticleDrop, TreeArticleNodesBecomeLinesOfTheNodesArticle)
{
    // The warehouse grid stands on another article: the node decides.
    showList(QStringLiteral("MAGAZZINO"));
    // A different article is selected in the warehouse grid. This shows that a drop from the tree
    // uses the node's article, not the grid's selection.
    ASSERT_TRUE(clickRow(window->DBGrid3, QStringLiteral("CODICE"), QStringLiteral("CAVO3G15")));
    pressNode(0, {QStringLiteral("FRUTTI"), QStringLiteral("PRESA16")});
    editorOk();
    EXPECT_EQ(dragNode(), QStringLiteral("TreeView1"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("100 Magazzino PRESA BIPASSO 10/16A BIANCA 1 4.9")});
    EXPECT_TRUE(session().Modificato());

    // A supplier article node with a connection: Yes makes it the warehouse article's line.
    pressNode(1, {QStringLiteral("ELN"), QStringLiteral("PROTEZIONI"), QStringLiteral("BTIN4301")});
    // The Yes answer and the editor's OK are queued before the drop, because the question and the
    // editor both come up during the drop.
    answers.yesNoAnswers.push_back(true);
    editorOk();
    EXPECT_TRUE(dropOnLines(QStringLiteral("TreeView1")));
    EXPECT_EQ(questions(), QStringList{kConnectionQuestion});
    ASSERT_EQ(lines().size(), 2);
    EXPECT_TRUE(lines().last().startsWith(QLatin1String("200 Magazzino MAGNETOTERMICO 1P+N C10"))) << lines().last().toStdString();
    EXPECT_EQ(lastCode(), QStringLiteral("MAGN16"));

    // Cancel in the editor takes the dropped line away again.
    pressNode(1, {QStringLiteral("ELN"), QStringLiteral("PROTEZIONI"), QStringLiteral("BTIN4316")});
    drivers.push_back([](QDialog &editor) { click(editor, "BitBtn2"); });
    EXPECT_TRUE(dropOnLines(QStringLiteral("TreeView1")));
    // BitBtn2 in the editor removes the line again, so there are still 2 lines. BTIN4316 has no
    // row in Conness, so the question count stays at 1.
    EXPECT_EQ(lines().size(), 2);
    EXPECT_EQ(questions().size(), 1) << "no connection, no question";
}

TEST_F(ArticleDrop, GridRowsBecomeLinesAndASupplierRowOffersItsConnection)
{
    struct Case {
        const char *list, *code;
        bool answer; // to the connection question, when it comes
        const char *listino, *codart;
        int questions;
    };
    // Expected results by case: VIM-20201 with Yes becomes warehouse article INTER1P; BTI-N4301
    // with No keeps the supplier row; VIM-20203 has no connection, so it gets no question even
    // though Yes is queued; a warehouse row is never asked.
    const Case cases[] = {
        {"ELN", "VIM-20201", true, "Magazzino", "INTER1P", 1},
        {"ELN", "BTI-N4301", false, "ELN", "BTI-N4301", 1},
        {"ELN", "VIM-20203", true, "ELN", "VIM-20203", 0},
        {"MAGAZZINO", "CAVO3G15", true, "Magazzino", "CAVO3G15", 0},
    };
    for (const Case &c : cases) {
        // Answers are cleared for each case, so questions() counts only the current drop.
        answers.clear();
        showList(QString::fromLatin1(c.list));
        ui::DBGrid *grid = QLatin1String(c.list) == QLatin1String("MAGAZZINO") ? window->DBGrid3 : window->DBGrid2;
        ASSERT_TRUE(clickRow(grid, QStringLiteral("CODICE"), QString::fromLatin1(c.code))) << c.code;
        answers.yesNoAnswers.push_back(c.answer);
        editorOk();
        const int before = lines().size();
        // The drag reports the source grid's objectName, which shows that the drop came from that
        // grid.
        EXPECT_EQ(cattest::dragArticle(grid->viewport(), grid->visualRect(grid->currentIndex()).center(),
                                       window->DBGrid1->viewport()),
                  grid->objectName())
            << c.code;
        ASSERT_EQ(lines().size(), before + 1) << c.code;
        EXPECT_EQ(tmp().Documento->fieldByName(QStringLiteral("LISTINO")).asString().trimmed(),
                  QString::fromLatin1(c.listino))
            << c.code;
        EXPECT_EQ(lastCode(), QString::fromLatin1(c.codart)) << c.code;
        EXPECT_EQ(questions().size(), c.questions) << c.code;
        if (c.questions) {
            EXPECT_EQ(questions().first(), kConnectionQuestion);
        }
    }
    EXPECT_TRUE(session().Modificato());
}

TEST_F(ArticleDrop, ACategoryNodeIsNotDraggedAndAddsNothing)
{
    pressNode(0, {QStringLiteral("FRUTTI")});
    // A category node starts no drag, so the source is empty. The drop that follows adds no line
    // and leaves the document unmodified.
    EXPECT_EQ(dragNode(), QString());
    dropOnLines(QStringLiteral("TreeView1"));
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_FALSE(session().Modificato());
}

} // namespace
