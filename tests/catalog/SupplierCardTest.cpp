// The supplier article card, opened by a double-click on the supplier grid
// of the main window and worked as a person would.

#include "WindowFixture.h"

#include "catalog/CatalogTree.h"
#include "catalog/TFormArt.h"
#include "core/Dati.h"
#include "engine/MemTable.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

class SupplierCard : public WindowFixture {
protected:
    // Starts the catalogue and sets the list's web template. It changes the BTI-N4316 row, adds an
    // extra discount and a promotion, sends opened addresses into a list, sets the switches and
    // shows the list's grid.
    void prepare(const QString &web)
    {
        startCatalog();
        // The template is bound as a parameter, so quotes and other marks in it reach the column
        // unchanged.
        db().exec(QStringLiteral("UPDATE lis00 SET WEB = ? WHERE DESCRIZION = 'ELN'"), {web});
        db().exec(QStringLiteral("UPDATE mag00 SET STATO = 2, CONFMIN = 10, SCONTO2 = 5, SENZASCON = 1 "
                                 "WHERE CODICE = 'BTI-N4316'"));
        // Extra discounts 10 and 10 for the prefix and family, no mark-up;
        // a promotion of 100 in date, before the extra discounts.
        db().exec(QStringLiteral("INSERT INTO scoric (LISTINO, SIGLA, FAMIGLIA, SCONTO1, SCONTO2, SCONTO3, RICARICO, "
                                 "DATA) VALUES ('ELN', 'BTI', 'PROT', 10, 10, 0, 0, '2024-12-31')"));
        db().exec(QStringLiteral("INSERT INTO promo00 (TIPOLIST, LISTINO, CODF, VALUTA, QTA, PREZZOQTA, DATAINI, "
                                 "DATAFINE, SENZASCON) VALUES (NULL, 'ELN', 'BTI-N4316', 'EUR', 5, 100, "
                                 "'2024-03-01', '2024-03-31', 1)"));
        // Addresses asked to open are only recorded, so a test can check what would have been
        // opened.
        catalogue->host().openUrl = [this](const QString &url) { opened << url; };
        // The main window's switches start off, precision on.
        for (const char *name : {"VisualizzaScontiBase", "VisualizzaScontiExtra", "VisualizzaRicarichiExtra",
                                 "VisualizzaPromozioni", "VisualizzaPrecisione"}) {
            QAction *a = window->Action(QString::fromLatin1(name));
            // The wanted state is checked only for VisualizzaPrecisione. For example, an unchecked
            // VisualizzaPrecisione is triggered on and a checked VisualizzaPromozioni is triggered
            // off; actions already as wanted are left alone.
            if (a->isChecked() != (QByteArray(name) == "VisualizzaPrecisione"))
                a->trigger();
        }
        catalog::CatalogTree &t = *catalogue->tree();
        t.ComboBox1->setCurrentIndex(t.ComboBox1->findText(QStringLiteral("ELN")));
        t.ComboBox1Change();
    }
    // Double-clicks the supplier grid's row of a code.
    void openCard(const QString &code)
    {
        // An ASSERT here ends only this helper, so a missing row leaves the card unopened and the
        // caller's checks fail.
        ui::DBGrid *grid = window->DBGrid2;
        ASSERT_TRUE(clickRow(grid, QStringLiteral("CODICE"), code));
        const QModelIndex index = grid->currentIndex();
        cattest::doubleClickAt(grid->viewport(), grid->visualRect(index).center());
    }
    static QString text(QWidget &card, const char *name) { return child<QLineEdit>(card, name)->text(); }
    static void doubleClickLink(catalog::TFormArt &card)
    {
        cattest::doubleClickAt(card.InWeb, card.InWeb->rect().center());
    }
    QStringList opened;
};

TEST_F(SupplierCard, ShowsTheArticleItsExtrasAndPromotionAndFollowsTheSwitches)
{
    prepare(QStringLiteral("https://www.eln.example/cerca?codice=<<CODF>>&lingua=it"));
    // Set inside the driver, so that a card which never opened fails the test.
    bool shown = false;
    drivers.push_back([&](QDialog &d) {
        auto &card = static_cast<catalog::TFormArt &>(d);
        shown = true;
        EXPECT_EQ(card.windowTitle(), "Dettaglio articolo");
        EXPECT_EQ(text(card, "DBEditSigf"), "BTI");
        EXPECT_EQ(text(card, "DBEditCodf"), "N4316");
        EXPECT_EQ(text(card, "DBEditDescrizion"), "MAGNETOTERMICO 1P+N C16 4,5KA");
        // The fields show comma decimals, such as 25,40 for 25.40.
        EXPECT_EQ(text(card, "DBEditPrezzoL"), "25,40");
        EXPECT_EQ(text(card, "DBEditSconto1"), "40,00");
        EXPECT_EQ(text(card, "DBEditSconto2"), "5,00");
        EXPECT_EQ(text(card, "DBEditConfMin"), "10,00");
        EXPECT_EQ(text(card, "DBEditPrz"), "25,40"); // the list price, every switch off
        EXPECT_TRUE(card.DBCheckSenzaScon->isChecked());
        EXPECT_FALSE(card.CheckGestito->isChecked());
        EXPECT_TRUE(card.CheckNuovo->isChecked());
        EXPECT_FALSE(card.CheckOrdinazione->isChecked());
        EXPECT_TRUE(card.Precisione->isChecked());
        EXPECT_FALSE(card.Extra->isChecked());
        // Extras off: zeros, and the promotion's price as it is.
        EXPECT_EQ(text(card, "EditExtra1"), "0,00");
        ASSERT_TRUE(card.HasPromotion());
        EXPECT_TRUE(card.EditPrezzoPromo->isVisible());
        EXPECT_EQ(text(card, "EditPrezzoPromo"), "100");
        EXPECT_EQ(text(card, "EditQtaPromo"), "5,00");
        EXPECT_EQ(text(card, "EditDal"), "01/03/2024");
        EXPECT_EQ(text(card, "EditAl"), "31/03/2024");

        // "Sconti Extra" runs the main window's command: 100 less 10% less 10% is 81.
        QTest::mouseClick(card.Extra, Qt::LeftButton);
        // The card's box and the main window's action share one state: clicking one checks the
        // other.
        EXPECT_TRUE(window->Action(QStringLiteral("VisualizzaScontiExtra"))->isChecked());
        EXPECT_EQ(text(card, "EditExtra1"), "10,00");
        EXPECT_EQ(text(card, "EditExtra2"), "10,00");
        EXPECT_EQ(text(card, "EditPrezzoPromo"), "81");
        EXPECT_EQ(text(card, "DBEditPrz"), "20,57"); // 25.40 less 10% less 10%
        // "Sconto base": the discounted price.
        QTest::mouseClick(card.Base, Qt::LeftButton);
        EXPECT_TRUE(window->Action(QStringLiteral("VisualizzaScontiBase"))->isChecked());

        // The supplier's page for the article, the code in its place.
        EXPECT_EQ(card.InWeb->text(), "https://www.eln.example/cerca?codice=N4316&lingua=it");
        doubleClickLink(card);
        EXPECT_EQ(opened, QStringList{"https://www.eln.example/cerca?codice=N4316&lingua=it"});
        click(card, "BitBtn1");
    });
    openCard(QStringLiteral("BTI-N4316"));
    EXPECT_TRUE(shown);
    // The switches stay as the card left them.
    EXPECT_TRUE(window->Action(QStringLiteral("VisualizzaScontiExtra"))->isChecked());
    // The session's value follows the action, so it stays on after the card closes.
    EXPECT_TRUE(window->session().ScontiExtra());
}

// Only http and https addresses are opened. Other templates with the placeholder show a link that
// gives one warning on a double-click, and a template without the placeholder shows no link and
// gives no warning.
TEST_F(SupplierCard, OnlyAWebAddressFromTheDataIsOpened)
{
    struct Case {
        const char *web;
        const char *link; // what the card shows
        bool opens;
    } cases[] = {
        {"https://www.eln.example/p/<<CODF>>", "https://www.eln.example/p/N4301", true},
        {"http://eln.example/?c=<<CODF>>", "http://eln.example/?c=N4301", true},
        {"file:///etc/<<CODF>>", "file:///etc/N4301", false},
        {"/usr/bin/<<CODF>>", "/usr/bin/N4301", false},
        {"javascript:alert('<<CODF>>')", "javascript:alert('N4301')", false},
        {"https://www.eln.example/catalogo", "", false}, // no placeholder: no link
    };
    bool first = true;
    for (const Case &c : cases) {
        // Only the first case starts the catalogue; later cases just rewrite WEB and rely on each
        // card opening to read the current template.
        if (first)
            prepare(QString::fromLatin1(c.web));
        else
            db().exec(QStringLiteral("UPDATE lis00 SET WEB = ? WHERE DESCRIZION = 'ELN'"), {QString::fromLatin1(c.web)});
        first = false;
        opened.clear();
        // Shown messages are cleared so that the warning count below belongs to this case alone.
        answers.shown.clear();
        drivers.push_back([&](QDialog &d) {
            auto &card = static_cast<catalog::TFormArt &>(d);
            EXPECT_EQ(card.InWeb->text(), QString::fromLatin1(c.link)) << c.web;
            doubleClickLink(card);
            click(card, "BitBtn1");
        });
        openCard(QStringLiteral("BTI-N4301"));
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.web;
        // A warning is expected only when a link was shown but not opened.
        EXPECT_EQ(warnings().size(), (!c.opens && *c.link) ? 1 : 0) << c.web;
    }
}

TEST(FieldPlaceholders, ValuesArePercentEncodedInAnAddress)
{
    // Runs without the window fixture: a fresh data folder in a temporary directory, and a memory
    // table with one row holding CODF and SIGF.
    engine::Database db(schema::catalogue());
    testsupport::TempDir dir;
    engine::Database::createDataFolder(schema::catalogue(), dir.file(QStringLiteral("Doc")));
    db.openDataFolder(dir.file(QStringLiteral("Doc")), QString());
    engine::MemTable row(db);
    row.addFieldDef(QStringLiteral("CODF"), engine::FieldType::Char, 20);
    row.addFieldDef(QStringLiteral("SIGF"), engine::FieldType::Char, 3);
    row.createTable();
    row.open();
    row.append();
    row.fieldByName(QStringLiteral("CODF")).setValue(QStringLiteral("A B&x=1"));
    row.fieldByName(QStringLiteral("SIGF")).setValue(QStringLiteral("BT"));
    row.post();
    const QString tpl = QStringLiteral("https://s.example/?c=<<CODF>>&s=<<SIGF>>&again=<<CODF>>");
    // With encoding on, "A B&x=1" becomes A%20B%26x%3D1 and BT stays as it is. Each placeholder is
    // replaced only once, so the second <<CODF>> is left as written.
    EXPECT_EQ(catalog::ExpandFieldPlaceholders(tpl, row, true), "https://s.example/?c=A%20B%26x%3D1&s=BT&again=<<CODF>>");
    EXPECT_EQ(catalog::ExpandFieldPlaceholders(tpl, row), "https://s.example/?c=A B&x=1&s=BT&again=<<CODF>>");
    // Only http and https addresses with a host pass; an empty host or another scheme such as ftp
    // is rejected.
    EXPECT_TRUE(catalog::IsWebAddress(QStringLiteral("https://s.example/?c=A%20B")));
    EXPECT_FALSE(catalog::IsWebAddress(QStringLiteral("https:///senza-host")));
    EXPECT_FALSE(catalog::IsWebAddress(QStringLiteral("ftp://s.example/")));
}

} // namespace
