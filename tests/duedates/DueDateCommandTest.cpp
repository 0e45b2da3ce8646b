#include "tests/shell/MainWindowFixture.h"

#include "duedates/DueDateCommand.h"
#include "engine/Query.h"

#include <QAction>
#include <QPointer>

namespace {

class DueDateCommandTest : public MainWindowFixture {};

TEST_F(DueDateCommandTest, MenuCommandOpensOneRegister)
{
    shell::TFTarvello &w = makeWindow();
    duedates::InstallDueDateCommand(w, [](duedates::DueDateServices &s) {
        s.runModal = [](QDialog &) { return 0; };
    });
    start();
    ASSERT_TRUE(w.StartupDone());
    QAction *command = w.Action("GestioneSCADENZE1");
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->isEnabled());
    command->trigger();
    QApplication::processEvents();
    QPointer<duedates::TWScadenze> reg = duedates::DueDateRegister(w);
    ASSERT_TRUE(reg);
    EXPECT_TRUE(reg->isVisible());
    EXPECT_EQ(reg->windowTitle(), "Scadenzario");
    EXPECT_TRUE(reg->QScad->isActive());
    // One register at a time.
    command->trigger();
    EXPECT_EQ(duedates::DueDateRegister(w), reg.data());
    // The register goes before the main window's data modules.
    window.reset();
    EXPECT_FALSE(reg);
}

} // namespace
