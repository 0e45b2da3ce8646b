// The alias editor's configuration mode: persistent changes reach the list
// that every program of the suite reads; session changes stay in the editor.

#include "core/AliasList.h"
#include "shell/AliasEditor.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

TEST(AliasEditorMode, PersistentChangesAreSharedSessionChangesStayInTheEditor)
{
    testsupport::TempDir dir;
    const QString file = dir.file("alias.ini");
    shell::TAliasEditor editor(file);
    EXPECT_EQ(editor.ConfigMode, shell::TAliasEditor::Mode::Persistent);
    editor.SetAliasPath("TARVELLO", "/dati/Doc");
    editor.SetAliasPath("QUIRATMP", "/tmp/ws");

    struct Case {
        shell::TAliasEditor::Mode mode;
        const char *path;
        const char *seenByEditor;
        const char *seenByOthers;
    } cases[] = {
        {shell::TAliasEditor::Mode::Session, "/prova/Doc", "/prova/Doc", "/dati/Doc"},
        {shell::TAliasEditor::Mode::Persistent, "/altri/Doc", "/altri/Doc", "/altri/Doc"},
    };
    for (const Case &c : cases) {
        shell::TAliasEditor e(file);
        e.ConfigMode = c.mode;
        e.ModifyAlias("tarvello", {QStringLiteral("PATH=") + c.path});
        EXPECT_EQ(e.GetAliasParams("TARVELLO"), QStringList{QStringLiteral("PATH=") + c.seenByEditor}) << c.path;
        EXPECT_EQ(core::AliasList(file).path("TARVELLO"), c.seenByOthers) << c.path;
        // Unknown aliases are refused in either mode; the others are untouched.
        EXPECT_THROW(e.ModifyAlias("ALTRO", {"PATH=/x"}), shell::AliasError);
        EXPECT_EQ(e.GetAliasParams("QUIRATMP"), QStringList{"PATH=/tmp/ws"});
    }
    // A session change of a new folder through SetAliasPath is not written either.
    shell::TAliasEditor session(file);
    session.ConfigMode = shell::TAliasEditor::Mode::Session;
    session.SetAliasPath("NUOVO", "/nuovo");
    EXPECT_EQ(session.GetAliasParams("NUOVO"), QStringList{"PATH=/nuovo"});
    EXPECT_FALSE(core::AliasList(file).contains("NUOVO"));
}
