/*
 * Checks an alias list stored in an ini file. A second list opened on the same file reads a stored
 * path back, and names match in any case and with surrounding spaces.
 */
#include "core/AliasList.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

TEST(AliasListTest, NamesIgnoreCaseAndFoldersResolveAsThemselves)
{
    testsupport::TempDir dir;
    core::AliasList aliases(dir.file("alias.ini"));
    aliases.setPath("Tarvello", "/srv/dati/Doc");
    aliases.setPath("QUIRATMP", "/home/u/ws/Tmp");

    EXPECT_EQ(core::AliasList(dir.file("alias.ini")).path("tarvello"), "/srv/dati/Doc");
    EXPECT_EQ(aliases.resolve(" TARVELLO "), "/srv/dati/Doc");
    // A text shaped like a folder, Unix or Windows, resolves to itself, while an unknown plain
    // name resolves to an empty text.
    EXPECT_EQ(aliases.resolve("/altro/Doc"), "/altro/Doc");
    EXPECT_EQ(aliases.resolve("C:\\Dati"), "C:\\Dati");
    EXPECT_EQ(aliases.resolve("SCONOSCIUTO"), "");
    EXPECT_EQ(aliases.names().size(), 2);

    aliases.remove("quiratmp");
    EXPECT_FALSE(aliases.contains("QUIRATMP"));
    EXPECT_TRUE(aliases.contains("TARVELLO"));
}
