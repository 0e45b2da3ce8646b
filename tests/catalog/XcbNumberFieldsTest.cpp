// The article card, the price tools and the customer card typed into by
// hand through the window system, with the program's own message boxes:
// each number field entered by a click in the middle of its text, a value
// typed over it, a refused one left each way and its message answered with
// Return, then the next value typed once the window has the keyboard back.
// Runs on an X server with a window manager (tests/xcb/run-with-wm.sh).

#include "NumberFieldsWindows.h"

#include "tests/documents/XcbWindows.h"
#include "tests/support/RealInput.h"

namespace {

class XcbCatalogNumberFields : public CatalogNumberFields {
protected:
    void SetUp() override
    {
        CatalogNumberFields::SetUp();
        REQUIRE_REAL_INPUT(hands);
        interaction = &boxes;
        walker.useHands(hands);
    }
    void expectByHand()
    {
        EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
        expectNoFailures();
    }
    ProgramBoxes boxes{answers};
    testsupport::RealInput hands;
};

TEST_F(XcbCatalogNumberFields, TheArticleCardAndThePriceToolsTakeWhatIsTypedByHand)
{
    startCatalog();
    EXPECT_TRUE(walkTheWarehouseListItsCardAndItsPriceTools());
    for (const char *name : {"Edit3", "VR"})
        EXPECT_TRUE(walker.walkedNames().contains(QLatin1String(name))) << name;
    expectByHand();
}

TEST_F(XcbCatalogNumberFields, TheCustomerCardTakesWhatIsTypedByHand)
{
    startCatalog();
    EXPECT_TRUE(walkTheCustomerCard());
    expectByHand();
}

TEST_F(XcbCatalogNumberFields, TheCardsOfTheTablesTakeWhatIsTypedByHand)
{
    startCatalog();
    EXPECT_EQ(walkTheCardsOfTheTables(), (QStringList{"Dettaglio cliente / fornitore : F0001", "Scheda pagamenti",
                                                      "Scheda agente", "Scheda Codice Iva", "Scheda listini",
                                                      "Scheda banca"}));
    for (const char *name : {"Edit_SPESEINC", "Edit_IVA", "Edit_RICGEN", "Edit_FIDO"})
        EXPECT_TRUE(walker.walkedNames().contains(QLatin1String(name))) << name;
    expectByHand();
}

} // namespace
