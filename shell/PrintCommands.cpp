/*
 * Connects the main window's print and report commands to the printing module. The constructor
 * wires each command name to a handler through WireCommand. The document handlers first check that
 * a document is open and positioned. Each handler then builds a fresh PrintServices from
 * services(), which packs the window's current data modules, session, folders and hooks. Report
 * commands go through showReport: it offers recalculation, asks for a document type and runs the
 * report form through m_dialogs, which defaults to the owned Qt dialogs. ReportWizardContext gives
 * the report wizard a similar context, borrowing the dialogs and mail form of a PrintCommands
 * child of the window when there is one.
 */
#include "shell/PrintCommands.h"

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/ProgramFolders.h"
#include "core/WorkingCopy.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Table.h"
#include "printing/CustomerReports.h"
#include "printing/DocumentPrinting.h"
#include "reports/ReportDialogs.h"
#include "reports/TFWizReport.h"
#include "shell/Session.h"
#include "shell/TFTarvello.h"
#include "ui/TFMail.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace shell {

PrintCommands::PrintCommands(TFTarvello &window)
    : QObject(&window), m_window(window), m_qtDialogs(std::make_unique<reports::QtReportDialogs>()),
      m_dialogs(m_qtDialogs.get())
{
    setObjectName(QStringLiteral("PrintCommands"));
    // Each command name of the window is paired with the member to run. The lambda copies the
    // member pointer, so each connection keeps working after the loop ends.
    const std::pair<const char *, void (PrintCommands::*)()> commands[] = {
        {"FileStampaDocumento", &PrintCommands::FileStampaDocumentoExecute},
        {"FileStampaNotaMateriale", &PrintCommands::FileStampaNotaMaterialeExecute},
        {"ReportTotaliCliente", &PrintCommands::ReportTotaliClienteExecute},
        {"ReportConsegnatoCliente", &PrintCommands::ReportConsegnatoClienteExecute},
        {"ReportProvvigioni", &PrintCommands::ReportProvvigioniExecute},
    };
    for (const auto &[name, handler] : commands)
        window.WireCommand(name, this, [this, handler = handler] { (this->*handler)(); });
    // The print action joins the toolbar only when both the action and the toolbar exist. It is
    // placed before the "Circa" action, and Qt appends it at the end when that action is missing.
    if (QAction *print = window.Action(QStringLiteral("FileStampaDocumento")); print && window.ToolBar1) {
        print->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
        window.ToolBar1->insertAction(window.Action(QStringLiteral("Circa")), print);
    }
}

PrintCommands::~PrintCommands() = default;

// The services are built on each call, so a document or data module opened after construction is
// seen; nothing is cached between calls.
printing::PrintServices PrintCommands::services()
{
    printing::PrintServices s;
    s.dati = m_window.Dati();
    s.tmp = m_window.DatiTmp();
    s.store = m_window.Store();
    s.session = &m_window.GetProperties();
    s.ui = &m_window;
    s.dialogs = m_dialogs;
    s.parent = &m_window;
    s.shippedFolder = m_window.ExecutableFolder();
    // The year is read when the function is called, not when the services are built, so a year
    // changed later is still current.
    s.workingYear = [this] { return m_window.GetWorkingYear(); };
    s.editHeader = editHeader;
    s.recalcDialog = recalcDialog;
    s.composeMail = [this](const QString &attachment) { composeMail(attachment); };
    s.isDocumentReadOnly = isDocumentReadOnly;
    // A document's PDF goes to the customer without a compose form: through
    // the SMTP server of the settings, else the desktop's mail program.
    s.sendMail = [this](const QString &address, const QString &subject, const QString &body,
                        const QString &attachment) {
        const ui::MailSettings settings = m_window.session().MailSettings();
        platform::MailMessage message;
        message.from = settings.sender;
        QString bad;
        // bad receives the part of the address that failed to parse. An address that parses to no
        // recipient at all is refused as well.
        const auto recipients = platform::ParseRecipients(address, &bad);
        if (!recipients || recipients->isEmpty()) {
            // The warning names the failing part when the parser reported one, otherwise the whole
            // address as typed.
            m_window.ShowWarning(QStringLiteral("Indirizzo e-mail non valido: %1").arg(bad.isEmpty() ? address : bad));
            return false;
        }
        message.recipients = *recipients;
        message.subject = subject;
        message.body = body;
        message.attachments = {attachment};
        QString error;
        if (!ui::SendMail(settings, message, &error)) {
            m_window.ShowWarning(QStringLiteral("Impossibile inviare il documento: %1").arg(error));
            return false;
        }
        return true;
    };
    return s;
}

// Succeeds only when the data modules exist, the session names a document (NrInt not negative),
// and the header table is open and positioned on that document's row.
bool PrintCommands::haveOpenDocument()
{
    core::TDati *dati = m_window.Dati();
    const int nrInt = m_window.GetProperties().getInt(QStringLiteral("NrInt"));
    if (!dati || !m_window.DatiTmp() || nrInt < 0 || !dati->DocT00->isActive()) {
        m_window.ShowWarning(QStringLiteral("Nessun documento aperto."));
        return false;
    }
    engine::Table &header = *dati->DocT00;
    // Locate runs only when the header is empty or sits on another row, so a header already on the
    // document keeps its position.
    if (header.isEmpty() || header.fieldByName(QStringLiteral("NUMERO")).asInteger() != nrInt) {
        if (!header.locate(QStringLiteral("NUMERO"), {nrInt})) {
            m_window.ShowWarning(QStringLiteral("Documento non trovato."));
            return false;
        }
    }
    return true;
}

void PrintCommands::FileStampaDocumentoExecute()
{
    if (!haveOpenDocument())
        return;
    printing::DocumentPrinting(services()).FileStampaDocumentoExecute();
}

void PrintCommands::FileStampaNotaMaterialeExecute()
{
    if (!haveOpenDocument())
        return;
    printing::DocumentPrinting(services()).FileStampaNotaMaterialeExecute();
}

void PrintCommands::offerRecalculation()
{
    const printing::PrintServices s = services();
    // Without a document number there is nothing to recalculate, so no question is asked.
    if (m_window.GetProperties().getInt(QStringLiteral("NrInt")) < 0)
        return;
    printing::AskRecalculation(s.ui, s.flag("Calcolato"), s.isDocumentReadOnly, s.recalcDialog);
}

QString PrintCommands::askType(const QString &caption, QString *description)
{
    // A chooseType hook replaces the chooser entirely, and the Qt dialog below is built only when
    // no hook is set.
    if (chooseType)
        return chooseType(caption, description);
    core::TDati *dati = m_window.Dati();
    if (!dati)
        return {};
    // The document types, by description.
    QDialog dialog(&m_window);
    dialog.setWindowTitle(caption);
    auto *types = new QComboBox(&dialog);
    types->setObjectName(QStringLiteral("Tipi"));
    engine::Database &db = dati->database();
    // Each type's code is kept as the item data and its description as the item text, sorted by
    // description.
    engine::Statement st = db.prepare(QStringLiteral("SELECT DOC, DESCRIZION FROM %1 ORDER BY DESCRIZION")
                                          .arg(db.qualifiedName(db.table(QStringLiteral("DOC00.DBF")))));
    while (st.next())
        types->addItem(st.value(1).toString(), st.value(0).toString());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Scegliere il tipo di documento"), &dialog));
    layout->addWidget(types);
    layout->addWidget(buttons);
    // An empty type list leaves currentIndex at -1, which is treated like a cancel.
    if (m_dialogs->runModal(dialog) != QDialog::Accepted || types->currentIndex() < 0)
        return {};
    if (description)
        *description = types->currentText();
    return types->currentData().toString();
}

template <class Form> void PrintCommands::showReport(const QString &caption)
{
    // The recalculation question comes before the type chooser, and a cancelled or empty type
    // shows no form.
    offerRecalculation();
    QString description;
    const QString type = askType(caption, &description);
    if (type.isEmpty())
        return;
    // The services are taken again after the recalculation, so the form sees the state that
    // recalculation left.
    Form form(services(), type, description);
    m_dialogs->runModal(form);
}

void PrintCommands::ReportTotaliClienteExecute()
{
    showReport<printing::TFTotCli>(QStringLiteral("Totale al cliente"));
}

void PrintCommands::ReportConsegnatoClienteExecute()
{
    showReport<printing::TFConsCli>(QStringLiteral("Scelta documento"));
}

void PrintCommands::ReportProvvigioniExecute()
{
    showReport<printing::TFRepProvv>(QStringLiteral("Report delle provvigioni"));
}

void PrintCommands::composeMail(const QString &attachment)
{
    // The main window serves as both the user interaction and the parent of the mail form.
    ui::TFMail mail(m_window.session().MailSettings(), &m_window, &m_window);
    mail.addAttachment(attachment);
    m_dialogs->runModal(mail);
}

reports::WizardContext ReportWizardContext(TFTarvello &window)
{
    Session &s = window.session();
    reports::WizardContext c;
    c.db = &window.database();
    c.dataFolder = s.TarvelloDir();
    c.programFolder = s.DirPrg();
    c.shippedFolder = window.ExecutableFolder();
    // The shared settings file lives in the program folder, not in the workstation folder.
    c.programSettingsFile = QDir(c.programFolder).filePath(QStringLiteral("Tarvello.ini"));
    c.workstationFolder = s.DirPrgLoc();
    c.ui = &window;
    // Without a PrintCommands child, the context's dialogs and mail stay unset.
    if (auto *print = window.findChild<PrintCommands *>()) {
        c.dialogs = print->services().dialogs;
        // Captures the raw pointer of the commands object, which is a child of the window and is
        // deleted with it.
        c.mail = [print](const QString &attachment) { print->composeMail(attachment); };
    }
    c.parent = &window;
    return c;
}

} // namespace shell
