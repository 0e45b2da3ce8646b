// Supplier articles dragged on the warehouse article card: onto the article
// they fill a new article, onto the connections grid they become a connection.

#include "ArticleDrops.h"
#include "WindowFixture.h"

#include "catalog/TFNProdotto.h"

#include <QComboBox>
#include <QLabel>

namespace {

// Fixture for the card's drag-and-drop tests; its one helper puts the card on a supplier article
// before any drag starts.
class ArticleCardDrop : public WindowFixture {
protected:
    // The supplier grid of the card put on an article by its list and code, as typed.
    static void findSupplier(catalog::TFNProdotto &card, const QString &code)
    {
        // The list is chosen by its shown text; findText gives -1 when "ELN" is absent, which
        // would leave the combo with no selection.
        card.Listini->setCurrentIndex(card.Listini->findText(QStringLiteral("ELN")));
        type(card.CodiceProdotto, code);
    }
};

TEST_F(ArticleCardDrop, ASupplierArticleDroppedOnANewArticleFillsItAndOnTheConnectionsConnectsIt)
{
    startCatalog();
    // The outer driver works the "Magazzino" list and queues the card's driver before its clicks,
    // so that driver is waiting when the card opens.
    drivers.push_back([this](QDialog &list) {
        drivers.push_back([this](QDialog &d) {
            auto &card = static_cast<catalog::TFNProdotto &>(d);
            findSupplier(card, QStringLiteral("BTIN4316"));
            // Dragged from the supplier grid onto the description: the whole article is filled.
            ASSERT_TRUE(clickRow(card.DBGrid1, QStringLiteral("CODF"), QStringLiteral("N4316")));
            // dragArticle returns the source name the drag carried, here the card's supplier grid;
            // dropArticle below is handed the same name to stand for that grid.
            EXPECT_EQ(cattest::dragArticle(card.DBGrid1->viewport(),
                                           card.DBGrid1->visualRect(card.DBGrid1->currentIndex()).center(),
                                           child<QLineEdit>(card, "Edit_DESCRIZION")),
                      QStringLiteral("TFNProdotto.DBGrid1"));
            // Code, description and Edit_CARSIGLA all come from the dragged supplier row; none of
            // them was typed.
            EXPECT_EQ(child<QLineEdit>(card, "Edit_CODICE")->text(), QStringLiteral("BTIN4316"));
            EXPECT_EQ(child<QLineEdit>(card, "Edit_DESCRIZION")->text(), QStringLiteral("MAGNETOTERMICO 1P+N C16 4,5KA"));
            EXPECT_EQ(child<QLineEdit>(card, "Edit_CARSIGLA")->text(), QStringLiteral("3"));
            // Dropped on the connections: asked, then kept for the article's save.
            answers.yesNoAnswers.push_back(true);
            EXPECT_TRUE(cattest::dropArticle(card.DBGrid2->viewport(), QStringLiteral("TFNProdotto.DBGrid1")));
            // The question names a connection from the card's code to the same code, since that
            // code was filled from the supplier article itself.
            EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question),
                      QStringList{"Conferma aggiunta connessione BTIN4316-> BTIN4316 ?"});
            // Until OK the connection is only shown on PendingLabel; the queries after trigger
            // prove that OK stored both the article and the connection.
            EXPECT_TRUE(card.PendingLabel->text().contains(QStringLiteral("ELN BTIN4316")));
            click(card, "BitBtn1");
            EXPECT_FALSE(card.isVisible());
        });
        // BitBtn3 opens the card of a new article, as in the new-article tests; BitBtn2 follows on
        // the list.
        click(list, "BitBtn3");
        click(list, "BitBtn2");
    });
    trigger("TabellaMagazzino");
    // Both queued drivers were used, so the list and the card did open.
    EXPECT_TRUE(drivers.empty());
    // The article reached Listino with category BTI and unit NR taken from the supplier data,
    // beside the filled description.
    EXPECT_EQ(scalar(QStringLiteral("SELECT DESCRIZION || '|' || CATEGORIA || '|' || UM FROM Listino WHERE CODICE = 'BTIN4316'"))
                  .toString(),
              QStringLiteral("MAGNETOTERMICO 1P+N C16 4,5KA|BTI|NR"));
    // One connection row: the article code, then the ELN list and the supplier's internal code
    // BTI-N4316.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CODICE || '>' || LISTINO || '/' || CODICEINT FROM Conness")).toString(),
              QStringLiteral("BTIN4316>ELN/BTI-N4316"));
}

TEST_F(ArticleCardDrop, ADropOnTheConnectionsOfAStoredArticleIsShownAtOnceAndStoredByOk)
{
    startCatalog();
    drivers.push_back([this](QDialog &list) {
        // BitBtn4 below opens the card on the row picked here, the stored article INTER1P.
        ASSERT_TRUE(clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICE"),
                             QStringLiteral("INTER1P")));
        drivers.push_back([this](QDialog &d) {
            auto &card = static_cast<catalog::TFNProdotto &>(d);
            findSupplier(card, QStringLiteral("VIM20201"));
            // On a stored article the fields are not overwritten.
            cattest::dropArticle(child<QLineEdit>(card, "Edit_DESCRIZION"), QStringLiteral("TFNProdotto.DBGrid1"));
            EXPECT_EQ(child<QLineEdit>(card, "Edit_DESCRIZION")->text(), QStringLiteral("INTERRUTTORE UNIPOLARE 16A"));
            answers.yesNoAnswers.push_back(true);
            EXPECT_TRUE(cattest::dropArticle(card.DBGrid2->viewport(), QStringLiteral("TFNProdotto.DBGrid1")));
            // The connection shows in the grid at once, while the table stays empty until OK.
            EXPECT_EQ(card.DBGrid2->model()->rowCount(), 1);
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Conness")).toInt(), 0) << "stored with the article";
            click(card, "BitBtn1");
        });
        click(list, "BitBtn4");
        click(list, "BitBtn2");
    });
    trigger("TabellaMagazzino");
    EXPECT_TRUE(drivers.empty());
    // After OK the connection links INTER1P to the supplier's VIM-20201 on the ELN list.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CODICE || '>' || LISTINO || '/' || CODICEINT FROM Conness")).toString(),
              QStringLiteral("INTER1P>ELN/VIM-20201"));
}

} // namespace
