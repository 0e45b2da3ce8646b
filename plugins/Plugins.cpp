/*
 * Wires the command and module plug-in managers to the main window. The constructor gives each
 * manager its extension, a handler that places its commands through MenuMerge and registers named
 * items, and a handler that collects one line per skipped file. LoadPlugins then hands both
 * managers the folder, host and data modules and shows what was skipped.
 */
#include "plugins/Plugins.h"

#include "core/Dati.h"
#include "core/Util.h"
#include "core/WorkingCopy.h"
#include "plugins/HostApplication.h"
#include "plugins/MenuMerge.h"
#include "plugins/TTRPluginManager.h"
#include "shell/TFTarvello.h"

#include <QAction>
#include <QLabel>

namespace plugins {

Plugins::Plugins(shell::TFTarvello &window, documents::DocumentCommands &documents,
                 catalog::CatalogCommands &catalogue)
    : m_window(window),
      m_host(std::make_unique<HostApplication>(window, documents, catalogue)),
      m_merge(std::make_unique<MenuMerge>(window)),
      m_commands(std::make_unique<TTRPluginManager>()),
      m_modules(std::make_unique<TTRPluginManager>())
{
    setObjectName(QStringLiteral("Plugins"));
    // Errors raised by plug-in commands become warnings of the window.
    m_merge->reportError = [&window](const QString &text) { window.ShowWarning(text); };
    // SetExtension throws on an empty value or one over 3 characters; "tr" and "trm" both pass.
    m_commands->SetExtension(QStringLiteral("tr"));
    m_modules->SetExtension(QStringLiteral("trm"));
    // The item is null when the caption placed nothing.
    const auto placed = [&window](QAction *item) {
        // A named item is found by name like the window's own commands.
        if (item && !item->objectName().isEmpty())
            window.RegisterAction(item);
    };
    // Hint, data and icon are dropped; only caption, name and handler reach the menus.
    m_commands->OnNewCommand = [this, placed](TTRPluginManager *, const QString &caption, const QString &,
                                              const QString &, const QString &name, const QIcon &,
                                              const TNotifyEvent &event) {
        placed(m_merge->PlugInManagerNewCommand(caption, name, event));
    };
    m_modules->OnNewCommand = [this, placed](TTRPluginManager *, const QString &caption, const QString &,
                                             const QString &, const QString &name, const QIcon &,
                                             const TNotifyEvent &event) {
        placed(m_merge->PlugInManagerNewCommandModule(caption, name, event));
    };
    // Both managers append to one list, so the lines come out in loading order: commands, then
    // modules.
    for (TTRPluginManager *manager : {m_commands.get(), m_modules.get()})
        manager->OnLoadFailure = [this](TTRPluginManager *, const QString &file, const QString &reason) {
            m_skipped << QStringLiteral("Plug-in %1 ignorato: %2.").arg(file, reason);
        };
}

// The command manager goes first, then the module manager; each deletes its
// plug-ins from the last loaded to the first.
Plugins::~Plugins()
{
    // Left to member order, m_modules would go first. The host and merge objects, declared
    // earlier, still exist while plug-ins are deleted.
    m_commands.reset();
    m_modules.reset();
}

void Plugins::LoadPlugins()
{
    // Skipped then lists only this load.
    m_skipped.clear();
    // The program folder as a local path, whatever share it is on.
    const QString folder = core::UncToLocalPath(m_window.session().DirPrg());
    // These values are set before each LoadPlugins because every plug-in's Initialize receives
    // them.
    for (TTRPluginManager *manager : {m_commands.get(), m_modules.get()}) {
        manager->Folder = folder;
        manager->Host = m_host.get();
        manager->Data = m_window.Dati();
        manager->TempData = m_window.DatiTmp();
        manager->LoadPlugins();
    }
    // A load with nothing skipped leaves the status line alone.
    if (!m_skipped.isEmpty()) {
        // The panel is narrow: its tip holds every line.
        m_window.SetStatusPanelText(0, m_skipped.join(QLatin1Char(' ')));
        // Without a panel of that name, only the tooltip is skipped.
        if (auto *panel = m_window.findChild<QLabel *>(QStringLiteral("StatusLinePanel0")))
            panel->setToolTip(m_skipped.join(QLatin1Char('\n')));
        for (const QString &line : m_skipped)
            qWarning("%s", qPrintable(line));
    }
}

Plugins &InstallPlugins(shell::TFTarvello &window, documents::DocumentCommands &documents,
                        catalog::CatalogCommands &catalogue)
{
    // The window takes ownership. p stays valid while the window keeps the object, and loading
    // waits until the window calls the callback.
    auto plugins = std::make_unique<Plugins>(window, documents, catalogue);
    Plugins *p = plugins.get();
    window.SetPlugins(std::move(plugins), [p] { p->LoadPlugins(); });
    return *p;
}

} // namespace plugins
