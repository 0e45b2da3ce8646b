/*
 * Checks the ProgramFolders path rules. The program folder is the executable's own unless that
 * folder cannot be written and a non-blank override is given; then the override is used without
 * its trailing slash. Every other path joins a fixed name to a folder, and an empty or blank
 * folder gives an empty path.
 */
#include "shell/ProgramFolders.h"

#include <gtest/gtest.h>

using shell::ProgramFolders;

TEST(ProgramFoldersTest, ProgramFolderIsTheExecutableFolderUnlessItCannotBeWritten)
{
    struct Case {
        const char *name;
        QString exe;
        bool writable;
        QString override;
        QString expected;
    };
    // A blank override of two spaces counts as no override.
    const Case cases[] = {
        {"writable, no override", "/opt/tarvello", true, "", "/opt/tarvello"},
        {"writable, override ignored", "/opt/tarvello", true, "/srv/prg", "/opt/tarvello"},
        {"read-only, override", "/opt/tarvello", false, "/srv/prg/", "/srv/prg"},
        {"read-only, blank override", "/opt/tarvello", false, "  ", "/opt/tarvello"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProgramFolders::chooseProgramFolder(c.exe, c.writable, c.override), c.expected) << c.name;
}

TEST(ProgramFoldersTest, FilesAndFolders)
{
    EXPECT_EQ(ProgramFolders::workstationFolder({"Tarvello", "/home/u/ws", "x"}), "/home/u/ws");
    // With no second argument there is no workstation folder, so the result is empty.
    EXPECT_EQ(ProgramFolders::workstationFolder({"Tarvello"}), "");
    EXPECT_EQ(ProgramFolders::defaultDataFolder("/opt/t/"), "/opt/t/Doc");
    EXPECT_EQ(ProgramFolders::tempFolder("/ws"), "/ws/Tmp");
    EXPECT_EQ(ProgramFolders::localSettingsFile("/ws"), "/ws/Tarvello.ini");
    EXPECT_EQ(ProgramFolders::programSettingsFile("/opt/t"), "/opt/t/Tarvello.ini");
    EXPECT_EQ(ProgramFolders::dataBaseFile("/ws"), "/ws/DataBase.ini");
    EXPECT_EQ(ProgramFolders::toolBarFile("/ws"), "/ws/ToolBar.str");
    EXPECT_EQ(ProgramFolders::assArtFile("/opt/t"), "/opt/t/AssArt.ini");
    // No folder, no file: nothing is ever read from or written to the root.
    EXPECT_EQ(ProgramFolders::localSettingsFile(""), "");
    EXPECT_EQ(ProgramFolders::defaultDataFolder(" "), "");
}
