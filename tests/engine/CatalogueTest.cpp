/*
 * Checks catalogue lookups: a bare name shared by two files resolves to the dBase entry, while
 * file names in any case or the SQL name pick one entry, and an unknown name gives null.
 */
#include "engine/Catalogue.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Catalogue, BareNameResolvesDbaseBeforeParadox)
{
    Catalogue c;
    c.add({.fileName = "SCADENZE.DB", .sqlName = "SCADENZE", .format = TableFormat::Paradox});
    c.add({.fileName = "scadenze.DBF", .sqlName = "ScadenzeCassa", .format = TableFormat::Dbase});
    ASSERT_NE(c.find("scadenze"), nullptr);
    EXPECT_EQ(c.find("scadenze")->sqlName, "ScadenzeCassa");
    EXPECT_EQ(c.find("Scadenze.db")->sqlName, "SCADENZE");
    EXPECT_EQ(c.find("SCADENZE.DBF")->sqlName, "ScadenzeCassa");
    EXPECT_EQ(c.find("scadenzecassa")->sqlName, "ScadenzeCassa");
    EXPECT_EQ(c.find("nothing"), nullptr);
}
