#pragma once

#include "catalog/Connections.h"
#include "shell/TFListaTab.h"

#include <QString>

#include <functional>
#include <optional>

namespace engine {
class Dataset;
class Table;
} // namespace engine
namespace core {
class Currency;
class PriceSettings;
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
    // The report wizard over rows a window has loaded (rows, field-alias
    // map name, report name).
    std::function<void(engine::Dataset &, const QString &, const QString &)> showMemTableReport;
    // Opens a web address with the desktop's browser.
    std::function<void(const QString &url)> openUrl;
    // The main window's price view switches, by the name of their command
    // ("VisualizzaScontiBase", ...): whether one is on, and running the
    // command that inverts it and refreshes the article grids.
    std::function<bool(const QString &action)> viewSwitch;
    std::function<void(const QString &action)> runViewCommand;
    // The session's price switches (the main window's, or a test's).
    core::PriceSettings *priceSettings = nullptr;
    // The currency conversions of the session.
    const core::Currency *currency = nullptr;
    // The session option CalcRAEE: price recalculation also sets RAEE.
    std::function<bool()> calcRaee;
    // The program folder (DirPrg): pictures, templates, settings.
    std::function<QString()> programFolder;

    int run(QDialog &dialog) const { return runModal ? runModal(dialog) : dialog.exec(); }
    bool chartAvailable() const { return hasChart && pickAccount && hasChart(); }
};

} // namespace catalog
