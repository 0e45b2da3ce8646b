// Ctrl+S saves the open document wherever the focus is in the main window,
// also right after a window that the program opened has closed, and the
// status line says that the document was saved.

#include "tests/catalog/ArticleDrops.h"
#include "tests/catalog/WindowFixture.h"

#include "catalog/CatalogTree.h"

#include <QComboBox>

namespace {

class SaveKeyTest : public WindowFixture {};

TEST_F(SaveKeyTest, CtrlSSavesTheLinesAndTheStockWhereverTheFocusIs)
{
    startCatalog();
    const qint64 numero = newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0001"));
    ASSERT_GE(numero, 0);
    trigger("FileSalva"); // the lines the customer's notes brought in
    catalog::CatalogTree &t = *catalogue->tree();
    const QString article = QStringLiteral("PRESA16");
    const double before = stock(article);
    const auto stored = [&] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {numero}).toInt();
    };
    const int first = stored();

    // Where the person's focus is, and what is typed there first.
    const std::pair<QWidget *, QString> places[] = {
        {t.ComboBox2->lineEdit(), QStringLiteral("PRE")}, // the article search box
        {t.ComboEdit1, QStringLiteral("PRESA")},          // the tree search
        {window->TreeView1, QString()},
        {window->DBGrid3, QString()},
        {window->DBGrid1, QString()},
    };
    int saved = 0;
    for (const auto &[place, typed] : places) {
        const std::string name = place->objectName().toStdString();
        ASSERT_TRUE(clickRow(window->DBGrid3, QStringLiteral("CODICE"), article)) << name;
        // A click into the place, which brings the window forward as the mouse does.
        window->activateWindow();
        QApplication::processEvents();
        QTest::mouseClick(place, Qt::LeftButton, {}, QPoint(4, 4));
        if (!typed.isEmpty())
            QTest::keyClicks(place, typed);
        // The article dropped on the lines; its line editor opens and closes with OK.
        drivers.push_back([](QDialog &editor) { click(editor, "BitBtn1"); });
        ASSERT_TRUE(cattest::dropArticle(window->DBGrid1->viewport(), QStringLiteral("DBGrid3"))) << name;
        ASSERT_TRUE(session().Modificato()) << name;
        ++saved;
        window->SetStatusPanelText(0, QString());

        QTest::keyClick(place, Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_FALSE(session().Modificato()) << name;
        EXPECT_EQ(stored(), first + saved) << name;
        EXPECT_EQ(stock(article), before - saved) << name;
        EXPECT_EQ(window->StatusPanelText(0), QStringLiteral("Documento salvato: Fattura 1")) << name;
    }
}

} // namespace
