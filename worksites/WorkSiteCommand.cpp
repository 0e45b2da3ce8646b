#include "worksites/WorkSiteCommand.h"

#include "core/Dati.h"
#include "core/ProgramFolders.h"
#include "documents/DocumentCommands.h"
#include "engine/Database.h"
#include "reports/ReportDialogs.h"
#include "shell/TFTarvello.h"
#include "worksites/TWNewCantieri.h"

namespace worksites {

WorkSiteCommand::WorkSiteCommand(shell::TFTarvello &window, documents::DocumentCommands &commands)
    : QObject(&window), m_window(window), m_commands(commands), m_qtDialogs(std::make_unique<reports::QtReportDialogs>())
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
    TWNewCantieri sites(m_commands, dialogs, &m_window);
    sites.ShippedFolder = shippedFolder;
    if (prepare)
        prepare(sites);
    sites.FormShow();
    if (runModal)
        runModal(sites);
    else
        sites.exec();
}

} // namespace worksites
