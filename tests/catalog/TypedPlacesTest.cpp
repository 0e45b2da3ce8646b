// The cards of the catalogue typed into where a person points: the article's
// "Prezzo" clicked between the two zeros of its cents takes the digit there;
// a key with Alt that no button takes types nothing into the customer's
// "%Provv." nor into the article's "Costo". Each read back once stored.

#include "WindowFixture.h"

#include "tests/support/PlaceInText.h"

namespace typedplaces {

class TypedPlaces : public WindowFixture {
protected:
    // Opens the card of a row of a list window ("Modifica"), worked by `work`.
    void onCard(const char *command, const QString &code, std::function<void(QDialog &)> work)
    {
        drivers.push_back([this, code, work](QDialog &list) {
            ASSERT_TRUE(clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICE"), code));
            drivers.push_back(work);
            click(list, "BitBtn4");
            click(list, "BitBtn2");
        });
        trigger(command);
    }
    // A key with Alt, with its character, offered to the shortcuts first.
    static void altKey(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        QApplication::processEvents();
    }
};

TEST_F(TypedPlaces, TheArticlesPriceTakesTheDigitWhereItWasClicked)
{
    startCatalog();
    db().exec(QStringLiteral("UPDATE Listino SET PR_LISTINO = 32, SCONTO = 0 WHERE CODICE = 'PRESA16'"));
    QString shown, typed;
    onCard("TabellaMagazzino", QStringLiteral("PRESA16"), [&](QDialog &card) {
        auto *price = child<QLineEdit>(card, "Edit_PR_LISTINO");
        shown = price->text();
        EXPECT_TRUE(testsupport::clickAtPlace(*price, 4)); // "32,0|0"
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
        typed = price->text();
        click(card, "BitBtn1");
        EXPECT_FALSE(card.isVisible());
    });
    EXPECT_EQ(shown, QStringLiteral("32,00"));
    EXPECT_EQ(typed, QStringLiteral("32,050"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT PR_LISTINO FROM Listino WHERE CODICE = 'PRESA16'")).toDouble(), 32.05);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
}

TEST_F(TypedPlaces, AKeyWithAltTypesNothingIntoTheCustomersCommissionNorTheArticlesCost)
{
    startCatalog();
    db().exec(QStringLiteral("UPDATE CLI00 SET PROVV = 1.5 WHERE CODICE = 'C0002'"));
    db().exec(QStringLiteral("UPDATE Listino SET COSTO = 2.1 WHERE CODICE = 'PRESA16'"));
    QString commission, cost;
    onCard("TabellaClienti", QStringLiteral("C0002"), [&](QDialog &card) {
        auto *edit = child<QLineEdit>(card, "Edit_PROVV");
        ASSERT_TRUE(testsupport::clickAtPlace(*edit, int(edit->text().size())));
        QTest::keyClick(edit, Qt::Key_End);
        altKey(Qt::Key_5);
        altKey(Qt::Key_Q);
        commission = edit->text();
        click(card, "BitBtn1");
        EXPECT_FALSE(card.isVisible());
    });
    onCard("TabellaMagazzino", QStringLiteral("PRESA16"), [&](QDialog &card) {
        auto *edit = child<QLineEdit>(card, "Edit_COSTO");
        ASSERT_TRUE(testsupport::clickAtPlace(*edit, int(edit->text().size())));
        altKey(Qt::Key_Q);
        cost = edit->text();
        click(card, "BitBtn1");
        EXPECT_FALSE(card.isVisible());
    });
    EXPECT_EQ(commission, QStringLiteral("1,5"));
    EXPECT_EQ(cost, QStringLiteral("2,10"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT PROVV FROM CLI00 WHERE CODICE = 'C0002'")).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT COSTO FROM Listino WHERE CODICE = 'PRESA16'")).toDouble(), 2.1);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
}

} // namespace typedplaces
