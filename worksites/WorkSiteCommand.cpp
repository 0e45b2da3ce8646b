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

void ConnectSitePrintouts(TWNewCantieri &window, platform::IUserInteraction &ui, reports::IRtfOpener &opener,
                          const QString &workstationFolder, const QString &programFolder)
{
    // One set of printout tables for the window's life, shared by its hooks.
    auto printouts = std::make_shared<SitePrintouts>(window.dati(), ui, opener, workstationFolder, programFolder);
    printouts->shippedFolder = window.ShippedFolder;
    window.printDetailed = [printouts](TWNewCantieri &w) {
        engine::Table &sites = *w.dati().TCantieri;
        if (sites.isActive() && w.Verbali())
            printouts->printDetailed(sites, *w.Verbali(), w.reportOptions());
    };
    window.printMerged = [printouts](TWNewCantieri &w) {
        engine::Table &sites = *w.dati().TCantieri;
        if (sites.isActive() && w.Verbali())
            printouts->printMerged(sites, *w.Verbali(), w.reportOptions());
    };
    window.runSearch = [printouts](TWNewCantieri &w) { printouts->printSearch(w.searchOptions()); };
}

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
    if (!m_window.Dati() || !m_window.database().isOpen() || !m_window.Dati()->TCantieri)
        return;
    reports::IReportDialogs &dialogs = reportDialogs ? *reportDialogs : *m_qtDialogs;
    platform::IUserInteraction *ui = m_commands.host().ui();
    // The window keeps a rich-text editor of its own, hidden; the factory is
    // set only while this window is made.
    auto &richEdit = TWNewCantieri::richEditFactory();
    const auto previousFactory = richEdit;
    if (!richEdit && ui)
        richEdit = [&dialogs, ui](QWidget *owner) -> QWidget * { return new TWRichEdit(dialogs, *ui, owner); };
    auto restoreFactory = qScopeGuard([&richEdit, &previousFactory] { richEdit = previousFactory; });
    TWNewCantieri sites(m_commands, dialogs, &m_window);
    restoreFactory.dismiss();
    richEdit = previousFactory;
    sites.ShippedFolder = shippedFolder;
    if (ui) {
        shell::Session &session = m_window.session();
        ConnectSitePrintouts(sites, *ui, rtfOpener ? *rtfOpener : *m_desktopOpener, session.DirPrgLoc(),
                             session.DirPrg());
    }
    if (prepare)
        prepare(sites);
    sites.FormShow();
    if (runModal)
        runModal(sites);
    else
        sites.exec();
}

} // namespace worksites
