/*
 * Checks how DocumentSession reads its values through the TPropertyList it was built on. Missing
 * or unparsable entries read as defaults, and names match whatever their letter case. Nothing is
 * cached: a cleared list is seen at once. PriceSettings is the same session seen through a base
 * reference, so it shares the same values and window callbacks.
 */
#include "core/DocumentSession.h"

#include "core/PropertyList.h"

#include <gtest/gtest.h>

namespace {

TEST(DocumentSession, EmptyOrBadValuesReadAsTheirDefaults)
{
    core::TPropertyList values;
    core::DocumentSession s(values);
    // Read from an empty list: no document open (-1), no total, not modified, two decimals,
    // price-above alert on.
    EXPECT_EQ(s.NrInt(), -1);
    EXPECT_EQ(s.TotIpo(), 0);
    EXPECT_FALSE(s.Modificato());
    EXPECT_TRUE(s.DueDecimali());
    EXPECT_TRUE(s.cAlertPrezzoSup());
    // Text that does not parse as the expected type reads as the default, not as zero or false.
    values.setString("NrInt", "abc");
    values.setString("DueDecimali", "forse");
    EXPECT_EQ(s.NrInt(), -1);
    EXPECT_TRUE(s.DueDecimali());
    values.setString("DataEuro", "01/01/2002");
    EXPECT_EQ(s.EuroStartDate(), QDate(2002, 1, 1));
    values.setString("DataEuro", "xx");
    EXPECT_FALSE(s.EuroStartDate().isValid());
}

TEST(DocumentSession, ValuesAreReadAgainAfterTheStoreIsEmptied)
{
    core::TPropertyList values;
    core::DocumentSession s(values);
    // Written as "NrInt" and read back as "nrint": the names do not depend on letter case.
    s.SetNrInt(7);
    EXPECT_EQ(values.getInt("nrint"), 7);
    values.Clear(); // the values the session read are gone
    EXPECT_EQ(s.NrInt(), -1);
    // After Clear, a value set again under any spelling is picked up by the very next call.
    values.setInt("NRINT", 9);
    EXPECT_EQ(s.NrInt(), 9);
    s.SetNrInt(3);
    EXPECT_EQ(values.getInt("NrInt"), 3);
}

TEST(DocumentSession, PriceSettingsShareTheSessionsNamedValues)
{
    core::TPropertyList values;
    core::DocumentSession s(values);
    // The same object through its PriceSettings base; everything it sets lands in the session's
    // value list.
    core::PriceSettings &settings = s;
    settings.SetTotIpo(12.5);
    settings.SetCalcolato(true);
    settings.SetScontiBase(false);
    settings.SetScorporoIVA(true);
    EXPECT_EQ(values.getDouble("totipo"), 12.5);
    EXPECT_TRUE(values.getBool("Calcolato"));
    EXPECT_FALSE(values.getBool("ScontiBase"));
    EXPECT_TRUE(s.ScorporoIVA());
    values.setString("CliDoc", "C7");
    EXPECT_EQ(settings.CliDoc(), "C7");

    QString caption;
    int effective = 0;
    s.window.setCaption = [&](const QString &c) { caption = c; };
    s.window.showEffectiveTotal = [&] { ++effective; };
    // The caption carries the file name in brackets only when ShowCaption is given true.
    s.SetNomeFile("Fattura 12");
    s.ShowCaption(true);
    EXPECT_EQ(caption, "Tarvello [Fattura 12]");
    s.ShowCaption(false);
    EXPECT_EQ(caption, "Tarvello");
    settings.ShowEffectiveTotal();
    EXPECT_EQ(effective, 1);
}

} // namespace
