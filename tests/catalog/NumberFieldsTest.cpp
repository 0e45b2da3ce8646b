// Every number field of the catalogue's windows, walked with one table of
// typed texts: the warehouse list and its article card, the price tools of
// its pop-up menu, the customer card and the cards of the other "Tabelle"
// lists, each opened from the main window's commands on the sample company;
// each card is then opened again and left each way with a refused text in a
// field.

#include "NumberFieldsWindows.h"

namespace {

TEST_F(CatalogNumberFields, TheWarehouseListItsCardAndItsPriceToolsReadEveryTypedNumberAlike)
{
    startCatalog();
    EXPECT_TRUE(walkTheWarehouseListItsCardAndItsPriceTools());
    leaveCardEveryWay("TabellaMagazzino", QStringLiteral("MAGN16"));
    for (const char *name : {"Edit3", "VR"})
        EXPECT_TRUE(walker.walkedNames().contains(QLatin1String(name))) << name;
    expectNoFailures();
}

TEST_F(CatalogNumberFields, TheCustomerCardReadsEveryTypedNumberAlike)
{
    startCatalog();
    EXPECT_TRUE(walkTheCustomerCard());
    leaveCardEveryWay("TabellaClienti", QStringLiteral("C0001"));
    expectNoFailures();
}

// The cards of the other "Tabelle" lists, each opened on its first row.
TEST_F(CatalogNumberFields, TheCardsOfTheTablesReadEveryTypedNumberAlike)
{
    startCatalog();
    const QStringList cards = walkTheCardsOfTheTables();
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
