#pragma once

#include "printing/PrintServices.h"

#include <QObject>

#include <memory>

namespace reports {
class IReportDialogs;
struct WizardContext;
} // namespace reports

namespace shell {

class TFTarvello;

// The main window's print and report commands: "Stampa documento" (menu and
// toolbar), "Stampa nota materiale", and the reports of the "Calcoli e
// report" menu. Lives as a child of the main window.
class PrintCommands : public QObject {
    Q_OBJECT
public:
    explicit PrintCommands(TFTarvello &window);
    ~PrintCommands() override;

    // The services over the main window's modules as they stand now.
    printing::PrintServices services();
    // Where the dialogs of printing go (Qt's dialogs unless a test sets others).
    void setDialogs(reports::IReportDialogs *dialogs) { m_dialogs = dialogs; }
    // The document type the reports ask for, through a chooser with the given
    // caption; empty when the user cancels. The type's description comes back
    // through the second argument.
    std::function<QString(const QString &caption, QString *description)> chooseType;
    // Opens the mail form with one attachment (the report wizard's "E-Mail").
    void composeMail(const QString &attachment);
    // What the open document's commands lend to printing: the header form in
    // its edit mode (true on OK), the recalculation dialog, and whether the
    // document may not be changed. Unset, printing goes on without them.
    std::function<bool()> editHeader;
    std::function<void()> recalcDialog;
    std::function<bool()> isDocumentReadOnly;

public Q_SLOTS:
    void FileStampaDocumentoExecute();
    void FileStampaNotaMaterialeExecute();
    void ReportTotaliClienteExecute();
    void ReportConsegnatoClienteExecute();
    void ReportProvvigioniExecute();

private:
    bool haveOpenDocument();
    void offerRecalculation();
    QString askType(const QString &caption, QString *description);
    template <class Form> void showReport(const QString &caption);

    TFTarvello &m_window;
    std::unique_ptr<reports::IReportDialogs> m_qtDialogs;
    reports::IReportDialogs *m_dialogs = nullptr;
};

// The report wizard's context over the main window as it stands: its data,
// program and workstation folders and messages, with the print commands'
// dialogs where the window has them.
reports::WizardContext ReportWizardContext(TFTarvello &window);

} // namespace shell
