// Every number field of the catalogue's windows, walked with one table of
// typed texts: the warehouse list and its article card, the price tools of
// its pop-up menu, the customer card and the cards of the other "Tabelle"
// lists, each opened from the main window's commands on the sample company;
// each card is then opened again and left each way with a refused text in a
// field.

#include "WindowFixture.h"

#include "catalog/PriceToolForms.h"
#include "tests/support/FieldWalker.h"

namespace {

class CatalogNumberFields : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        walker.readMessagesFrom(answers);
    }
    // A driver that walks the window and closes it without keeping anything.
    Driver walkAndLeave(bool *seen)
    {
        return [this, seen](QDialog &d) {
            *seen = true;
            walker.walk(d);
            d.reject();
        };
    }
    // Opens the card of a row of a list (its first row, or the one with that
    // code) once for each way of leaving it with a refused text in a field.
    void leaveCardEveryWay(const char *action, const QString &code = {})
    {
        for (const auto exit : testsupport::FieldWalker::exits) {
            bool left = false;
            drivers.push_back([&, exit](QDialog &list) {
                auto *grid = list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1"));
                if (!grid || grid->model()->rowCount() == 0) {
                    click(list, "BitBtn2");
                    return;
                }
                if (code.isEmpty())
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                      grid->visualRect(grid->model()->index(0, 0)).center());
                else
                    EXPECT_TRUE(clickRow(grid, QStringLiteral("CODICE"), code));
                drivers.push_back([&, exit](QDialog &card) {
                    left = true;
                    walker.leave(card, exit);
                });
                click(list, "BitBtn4");
                click(list, "BitBtn2");
            });
            trigger(action);
            EXPECT_TRUE(left) << action;
        }
    }
    void expectNoFailures()
    {
        testsupport::expectEveryFieldReadsAlike(walker);
    }
    testsupport::FieldWalker walker;
};

TEST_F(CatalogNumberFields, TheWarehouseListItsCardAndItsPriceToolsReadEveryTypedNumberAlike)
{
    startCatalog();
    bool card = false, vary = false, recalc = false;
    drivers.push_back([&](QDialog &list) {
        auto &l = static_cast<catalog::TFListaTab1 &>(list);
        walker.walk(list);
        ASSERT_TRUE(clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICE"),
                             QStringLiteral("MAGN16")));
        drivers.push_back(walkAndLeave(&card));
        click(list, "BitBtn4");
        drivers.push_back(walkAndLeave(&vary));
        l.Variaprezzilistino1->trigger();
        QApplication::processEvents();
        drivers.push_back(walkAndLeave(&recalc));
        l.Ricalcoloprezzidilistino1->trigger();
        QApplication::processEvents();
        click(list, "BitBtn2");
    });
    walker.plainNumberEdits << QStringLiteral("Edit3"); // "% variazione"
    trigger("TabellaMagazzino");
    EXPECT_TRUE(card && vary && recalc);
    leaveCardEveryWay("TabellaMagazzino", QStringLiteral("MAGN16"));
    for (const char *name : {"Edit3", "VR"})
        EXPECT_TRUE(walker.walkedNames().contains(QLatin1String(name))) << name;
    expectNoFailures();
}

TEST_F(CatalogNumberFields, TheCustomerCardReadsEveryTypedNumberAlike)
{
    startCatalog();
    bool card = false;
    drivers.push_back([&](QDialog &list) {
        walker.walk(list);
        ASSERT_TRUE(clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICE"),
                             QStringLiteral("C0001")));
        drivers.push_back(walkAndLeave(&card));
        click(list, "BitBtn4");
        click(list, "BitBtn2");
    });
    trigger("TabellaClienti");
    EXPECT_TRUE(card);
    leaveCardEveryWay("TabellaClienti", QStringLiteral("C0001"));
    expectNoFailures();
}

// The cards of the other "Tabelle" lists, each opened on its first row.
TEST_F(CatalogNumberFields, TheCardsOfTheTablesReadEveryTypedNumberAlike)
{
    startCatalog();
    QStringList cards;
    for (const char *action : {"TabellaFornitori", "TabellaPagamenti", "TabellaAgenti", "TabellaCodiciIva",
                               "TabellaListini", "TabellaBanche", "TabellaScontiRicarichiExtra",
                               "TabellaPromozioni"}) {
        SCOPED_TRACE(action);
        drivers.push_back([&](QDialog &list) {
            auto *grid = list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1"));
            if (grid && grid->model()->rowCount() > 0) {
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(grid->model()->index(0, 0)).center());
                drivers.push_back([&](QDialog &card) {
                    cards << card.windowTitle();
                    walker.walk(card);
                    card.reject();
                });
                click(list, "BitBtn4");
            }
            click(list, "BitBtn2");
        });
        trigger(action);
    }
    for (const char *action : {"TabellaFornitori", "TabellaPagamenti", "TabellaAgenti", "TabellaCodiciIva",
                               "TabellaListini", "TabellaBanche"})
        leaveCardEveryWay(action);
    // The sample company has no extra discounts nor promotions to open.
    EXPECT_EQ(cards, (QStringList{"Dettaglio cliente / fornitore : F0001", "Scheda pagamenti", "Scheda agente",
                                  "Scheda Codice Iva", "Scheda listini", "Scheda banca"}));
    for (const char *name : {"Edit_SPESEINC", "Edit_IVA", "Edit_RICGEN", "Edit_FIDO"})
        EXPECT_TRUE(walker.walkedNames().contains(QLatin1String(name))) << name;
    expectNoFailures();
}

} // namespace
