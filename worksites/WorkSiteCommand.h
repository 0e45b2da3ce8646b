#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QDialog;

namespace documents {
class DocumentCommands;
}
namespace platform {
class IUserInteraction;
}
namespace reports {
class IReportDialogs;
class IRtfOpener;
} // namespace reports
namespace shell {
class TFTarvello;
}

namespace worksites {

class TWNewCantieri;

// Gives a work-site window its printouts: "Dettagliata" and "Accorpa" of the
// report page and the search of the search page, each with the options the
// page shows, written into the per-workstation folder and handed to `opener`.
void ConnectSitePrintouts(TWNewCantieri &window, platform::IUserInteraction &ui, reports::IRtfOpener &opener,
                          const QString &workstationFolder, const QString &programFolder);

// The main window's "Gestione CANTIERI": opens the work-site window modally.
// Lives as a child of the main window.
class WorkSiteCommand : public QObject {
    Q_OBJECT
public:
    WorkSiteCommand(shell::TFTarvello &window, documents::DocumentCommands &commands);
    ~WorkSiteCommand() override;

    // The report output's dialogs (Qt's unless a test sets its own).
    reports::IReportDialogs *reportDialogs = nullptr;
    // Where shipped templates are read (beside the programs unless set).
    QString shippedFolder;
    // Opens the printouts (the desktop's program for RTF unless a test sets its own).
    reports::IRtfOpener *rtfOpener = nullptr;
    // Runs the work-site window; exec() unless a test or the screenshot hook replaces it.
    std::function<int(QDialog &)> runModal;
    // Called with each work-site window made, before it is shown (the
    // printouts and the rich-text editor hook themselves in here).
    std::function<void(TWNewCantieri &)> prepare;

public Q_SLOTS:
    void GestioneCANTIERI1Click();

private:
    shell::TFTarvello &m_window;
    documents::DocumentCommands &m_commands;
    std::unique_ptr<reports::IReportDialogs> m_qtDialogs;
    std::unique_ptr<reports::IRtfOpener> m_desktopOpener;
};

} // namespace worksites
