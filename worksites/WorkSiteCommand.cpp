/*
 * Connects the site-management window to the main window's "GestioneCANTIERI1" command. Each time
 * the command runs, it builds a modal TWNewCantieri. While that window is being constructed, it
 * briefly installs a factory for the hidden TWRichEdit. When an interaction service is available,
 * it connects the printout hooks, which share one SitePrintouts object. Optional members can
 * replace the report dialogs, the RTF opener, a preparation step and the modal loop.
 */
#include "worksites/WorkSiteCommand.h"

#include "core/Dati.h"
#include "core/ProgramFolders.h"
#include "documents/DocumentCommands.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "reports/ReportDialogs.h"
#include "reports/RtfOpener.h"
#include "shell/Session.h"
#include "shell/TFTarvello.h"
#include "worksites/SitePrintouts.h"
#include "worksites/TWNewCantieri.h"
#include "worksites/TWRichEdit.h"

#include <QScopeGuard>

namespace worksites {

// The shared pointer is captured by each hook. The printout tables therefore last as long as any
// hook does, which is as long as the window keeps its hooks.
void ConnectSitePrintouts(TWNewCantieri &window, platform::IUserInteraction &ui, reports::IRtfOpener &opener,
                          const QString &workstationFolder, const QString &programFolder)
{
    // One set of printout tables for the window's life, shared by its hooks.
    auto printouts = std::make_shared<SitePrintouts>(window.dati(), ui, opener, workstationFolder, programFolder);
    printouts->shippedFolder = window.ShippedFolder;
    // The report list is walked with its grid held still, and left on its first row.
    using Print = bool (SitePrintouts::*)(engine::Dataset &, engine::Dataset &, const SitePrintouts::ReportOptions &);
    const auto reportPrintout = [printouts](Print print) {
        return [printouts, print](TWNewCantieri &w) {
            engine::Table &sites = *w.dati().TCantieri;
            engine::MemTable *reports = w.Verbali();
            if (!sites.isActive() || !reports)
                return;
            reports->disableControls();
            // The guard runs even when printing throws, so the report list is always re-enabled.
            // It returns to the first row only if the list is still open.
            const auto release = qScopeGuard([reports] {
                if (reports->isActive())
                    reports->first();
                reports->enableControls();
            });
            (printouts.get()->*print)(sites, *reports, w.reportOptions());
        };
    };
    window.printDetailed = reportPrintout(&SitePrintouts::printDetailed);
    window.printMerged = reportPrintout(&SitePrintouts::printMerged);
    window.runSearch = [printouts](TWNewCantieri &w) { printouts->printSearch(w.searchOptions()); };
}

// The main window becomes this object's QObject parent, so the main window owns it.
WorkSiteCommand::WorkSiteCommand(shell::TFTarvello &window, documents::DocumentCommands &commands)
    : QObject(&window), m_window(window), m_commands(commands), m_qtDialogs(std::make_unique<reports::QtReportDialogs>()),
      m_desktopOpener(std::make_unique<reports::DesktopRtfOpener>())
{
    setObjectName(QStringLiteral("WorkSiteCommand"));
    shippedFolder = core::ProgramFolders::executableFolder();
    window.WireCommand("GestioneCANTIERI1", this, [this] { GestioneCANTIERI1Click(); });
}

WorkSiteCommand::~WorkSiteCommand() = default;

void WorkSiteCommand::GestioneCANTIERI1Click()
{
    // With no data, a closed database or no sites table, the command does nothing.
    if (!m_window.Dati() || !m_window.database().isOpen() || !m_window.Dati()->TCantieri)
        return;
    reports::IReportDialogs &dialogs = reportDialogs ? *reportDialogs : *m_qtDialogs;
    platform::IUserInteraction *ui = m_commands.host().ui();
    // The window keeps a rich-text editor of its own, hidden; the factory is
    // set only while this window is made.
    auto &richEdit = TWNewCantieri::richEditFactory();
    const auto previousFactory = richEdit;
    // A factory already installed is kept. Without an interaction service no factory is set,
    // because TWRichEdit needs a reference to one.
    if (!richEdit && ui)
        richEdit = [&dialogs, ui](QWidget *owner) -> QWidget * { return new TWRichEdit(dialogs, *ui, owner); };
    // The guard puts the earlier factory back if the window's constructor throws. On success, the
    // guard is dismissed and the factory is restored directly.
    auto restoreFactory = qScopeGuard([&richEdit, &previousFactory] { richEdit = previousFactory; });
    TWNewCantieri sites(m_commands, dialogs, &m_window);
    restoreFactory.dismiss();
    richEdit = previousFactory;
    sites.ShippedFolder = shippedFolder;
    // Without an interaction service the printout hooks stay unset.
    if (ui) {
        shell::Session &session = m_window.session();
        ConnectSitePrintouts(sites, *ui, rtfOpener ? *rtfOpener : *m_desktopOpener, session.DirPrgLoc(),
                             session.DirPrg());
    }
    if (prepare)
        prepare(sites);
    // FormShow is called before the modal loop. Any prepare step therefore runs before the window
    // loads its data.
    sites.FormShow();
    if (runModal)
        runModal(sites);
    else
        sites.exec();
}

} // namespace worksites
