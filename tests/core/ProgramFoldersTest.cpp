/*
 * Checks how the program derives its folders and settings files from an override, the user data
 * folder and a workstation argument. A blank override falls back to the user data folder, and
 * trailing slashes are dropped. Every file is its folder joined with a fixed name, and an empty or
 * blank folder gives an empty path rather than a path at the root.
 */
#include "core/ProgramFolders.h"

#include <gtest/gtest.h>

using core::ProgramFolders;

TEST(ProgramFoldersTest, ProgramFolderIsTheOverrideElseTheUserDataFolder)
{
    struct Case {
        const char *name;
        QString override;
        QString expected;
    };
    const Case cases[] = {
        {"no override", "", "/home/u/.local/share/Tarvello"},
        {"blank override", "  ", "/home/u/.local/share/Tarvello"},
        {"override", "/srv/prg/", "/srv/prg"},
    };
    // The override wins only when it has non-blank text, and both paths come back without their
    // trailing slash.
    for (const Case &c : cases)
        EXPECT_EQ(ProgramFolders::chooseProgramFolder(c.override, "/home/u/.local/share/Tarvello/"),
                  c.expected)
            << c.name;
    EXPECT_TRUE(ProgramFolders::userDataFolder().endsWith("/Tarvello"));
}

TEST(ProgramFoldersTest, FilesAndFolders)
{
    // The workstation folder is the second entry of the argument list. With only the program's
    // name there is none, and the result is empty.
    EXPECT_EQ(ProgramFolders::workstationFolder({"Tarvello", "/home/u/ws", "x"}), "/home/u/ws");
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
