#pragma once

#include "catalog/Connections.h"
#include "shell/TFListaTab.h"

#include <QString>

#include <functional>
#include <optional>

namespace engine {
class Table;
}
namespace core {
class Pricing;
class TDati;
} // namespace core
namespace platform {
class IniFile;
class IUserInteraction;
} // namespace platform
namespace shell {
class TFTarvello;
}

namespace catalog {

// What the catalogue's cards and lists work with: the shared data module,
// the message routines, how modal windows are run (so that a test drives
// every window without a modal loop) and the outside services the cards call.
struct CatalogHost {
    // The host of the main window: its data module, message routines,
    // pricing and prefix file, the chart of accounts of the data folder.
    explicit CatalogHost(shell::TFTarvello &window);
    // A host over a data module alone (no pricing, no prefix file, no chart).
    CatalogHost(core::TDati &dati, platform::IUserInteraction *ui);
    // The services refer to the host itself: it is not copied.
    CatalogHost(const CatalogHost &) = delete;
    CatalogHost &operator=(const CatalogHost &) = delete;

    shell::TFTarvello *main = nullptr;
    core::TDati *dati = nullptr;
    platform::IUserInteraction *ui = nullptr;
    core::Pricing *pricing = nullptr;
    platform::IniFile *assArt = nullptr;
    // Runs a dialog modally; exec() unless a test replaces it.
    shell::ModalRunner runModal;
    // The chart-of-accounts picker, starting on a text; the chosen account
    // key, none when cancelled. Offered only while hasChart() is true.
    std::function<std::optional<QString>(const QString &start, QWidget *parent)> pickAccount;
    // Whether the accounting program's chart of accounts is in the data folder.
    std::function<bool()> hasChart;
    // What the connections read of the session (counter-account, whether a
    // missing warehouse article is made, the price list of sale prices).
    std::function<ConnectionSettings()> connectionSettings;
    // The report wizard behind a list's "Stampa" (table, report name).
    std::function<void(engine::Table &, const QString &)> reportWizard;
    // Opens a web address with the desktop's browser.
    std::function<void(const QString &url)> openUrl;

    int run(QDialog &dialog) const { return runModal ? runModal(dialog) : dialog.exec(); }
    bool chartAvailable() const { return hasChart && pickAccount && hasChart(); }
};

} // namespace catalog
