#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

namespace catalog {
class CatalogCommands;
}
namespace documents {
class DocumentCommands;
}
namespace shell {
class TFTarvello;
}

namespace plugins {

class HostApplication;
class MenuMerge;
class TTRPluginManager;

// The main window's two plug-in managers: the command manager (files ".tr")
// and the module manager (files ".trm") over the program folder, their
// commands placed in the window's menus. Made once for the main window
// after its document and catalogue commands; the window loads the plug-ins
// at the start of its start-up and frees them after its data modules.
class Plugins : public QObject {
    Q_OBJECT
public:
    Plugins(shell::TFTarvello &window, documents::DocumentCommands &documents, catalog::CatalogCommands &catalogue);
    ~Plugins() override;

    // Loads the command manager's plug-ins, then the module manager's. Files
    // skipped are named in the first panel of the status line.
    void LoadPlugins();

    TTRPluginManager &CommandManager() { return *m_commands; }
    TTRPluginManager &ModuleManager() { return *m_modules; }
    HostApplication &Host() { return *m_host; }
    MenuMerge &Merge() { return *m_merge; }
    // What was skipped at the last loading, one line per file.
    QStringList Skipped() const { return m_skipped; }

private:
    shell::TFTarvello &m_window;
    std::unique_ptr<HostApplication> m_host;
    std::unique_ptr<MenuMerge> m_merge;
    std::unique_ptr<TTRPluginManager> m_commands;
    std::unique_ptr<TTRPluginManager> m_modules;
    QStringList m_skipped;
};

// Makes the window's plug-in managers and hands them to the window.
Plugins &InstallPlugins(shell::TFTarvello &window, documents::DocumentCommands &documents,
                        catalog::CatalogCommands &catalogue);

} // namespace plugins
