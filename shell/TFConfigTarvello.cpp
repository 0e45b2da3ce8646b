/*
 * A settings dialog built from a single control table. Each entry gives the page, the control's
 * name and kind, its caption and the session key it edits. The constructor builds the pages and
 * controls from the table. FormShow, on the first show, loads the controls from the session. OK
 * runs btnOkClick, which first validates the ports, then stores the values in the session. It
 * restores the earlier values if Tarvello.ini cannot be written. Finally it calls the Host
 * callbacks that are set, in this order: server client, server-mode change, assistant.
 */
#include "shell/TFConfigTarvello.h"

#include "core/PropertyList.h"
#include "platform/NumberText.h"
#include "shell/Session.h"
#include "ui/NumberBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace shell {

namespace {

// A Port is a text field that takes a network port number only.
enum class ControlKind { Check, Text, Password, Number, VatCode, Port };

// One row of kControls. The order of the rows gives the order of the tabs and of the rows within
// each page, and the order in which ports are checked.
struct ControlSpec {
    const char *page;
    // The control's object name and its key in m_controls, as Control() looks it up.
    const char *name;
    ControlKind kind;
    const char *caption;
    // The property-list key. For the Number row the value goes through Session::MaxRiga/SetMaxRiga
    // instead, though the key is still saved and restored with the others.
    const char *key; // session value
};

// The controls, page by page, with the session value each one edits.
const ControlSpec kControls[] = {
    {"Tarvello", "CBSalvataggioConfigurazione", ControlKind::Check,
     "Salvataggio automatico della configurazione di TARVELLO alla chiusura", "cSaveTarvello"},
    {"Tarvello", "CBUltimoDocumento", ControlKind::Check, "Apertura automatica ultimo documento", "cUltimoDocumento"},
    {"BDE", "CBDbiUseIdleTime", ControlKind::Check, "DbiUseIdleTime (consigliato per WINDOWS 95)", "cDbiUseIdleTime"},
    {"BDE", "CBConvertInUnc", ControlKind::Check,
     "Converte in UNC l'alias TARVELLO (consigliato per installazioni di rete)", "cConvertInUnc"},
    {"Documento", "RxSECommentoLungo", ControlKind::Number, "Caratteri per COMMENTO LUNGO", "MaxRiga"},
    {"Documento", "CEIvaDefault", ControlKind::VatCode, "IVA di default per il documento", "cIvaDefault"},
    {"Documento", "CBAlertSottoScorta", ControlKind::Check,
     "Segnala quando l'articolo inserito nel documento crea un sottoscorta", "cAlertSottoScorta"},
    {"Documento", "CBAlertPrezzoSup", ControlKind::Check,
     "Segnala quando il prezzo dell'articolo è superiore a quello di listino", "cAlertPrezzoSup"},
    {"Documento", "CBCalcRAEE", ControlKind::Check, "Calcolo del RAEE", "cCalcRAEE"},
    {"Documento", "CBBloccoDoc", ControlKind::Check,
     "Blocco documento dopo importazione in scadenziario e/o partita doppia", "cBloccoDoc"},
    {"Documento", "CBCodiceFornitore", ControlKind::Check, "Visualizza sempre codice fornitore",
     "cVisualizzaCodiceFornitore"},
    {"Documento", "CBEsportaPDF", ControlKind::Check, "Esporta documento in PDF ogni volta che stampo", "cEsportaPDF"},
    {"Magazzino", "EListinoVenditaMagazzino", ControlKind::Text, "Listino di vendita magazzino",
     "ListinoVenditaMagazzino"},
    {"Magazzino", "CBAssociazioneAutomatica", ControlKind::Check,
     "Associazione automatica degli articoli di listino ad articoli di magazzino", "cAssArt"},
    {"Magazzino", "CBRiferimentoListino", ControlKind::Check,
     "Mantenere riferimento ad articolo di listino in associazione automatica", "cSaveArt"},
    {"Magazzino", "CBCreazioneArticoli", ControlKind::Check, "Creazione automatica articoli di listino", "cCreateArt"},
    {"Magazzino", "CBNoWarningMagazzino", ControlKind::Check, "Non avvertire in caso di anomalie magazzino",
     "cNoWarningMagazzino"},
    {"Server", "CBAttivaServer", ControlKind::Check, "Attiva il SERVER", "IfServer"},
    {"Server", "ENomeServer", ControlKind::Text, "Nome del SERVER", "ServerName"},
    {"Server", "EPortaServer", ControlKind::Port, "Porta del SERVER", "PortNumber"},
    {"Server", "CBCompress", ControlKind::Check, "Transazioni compresse", "Compress"},
    {"Cantieri", "CBCantieriInterno", ControlKind::Check, "Modulo cantieri interno", "cCantieriInterno"},
    {"Assistente", "CBViewAssistant", ControlKind::Check, "Visualizza assistente", "cViewAssistant"},
    {"Assistente", "CBLO2000", ControlKind::Check, "Look Office 2000", "cLookOffice2000"},
    {"Mail", "EServerSMTP", ControlKind::Text, "Nome del SERVER SMTP", "ServerSMTP"},
    {"Mail", "EPortaSMTP", ControlKind::Port, "Porta del SERVER SMTP", "PortaSMTP"},
    {"Mail", "EUserMail", ControlKind::Text, "Utente", "UserMail"},
    {"Mail", "EPasswordMail", ControlKind::Password, "Password", "PassWordMail"},
    {"Mail", "EEmailMittente", ControlKind::Text, "EMail mittente", "EMailMittente"},
    {"Mail", "EDittaMittente", ControlKind::Text, "Ditta mittente", "DittaMittente"},
};

} // namespace

TfrmConfigTarvello::TfrmConfigTarvello(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("frmConfigTarvello"));
    setWindowTitle(QStringLiteral("Configurazione Tarvello"));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    // A page is made when its name first appears in kControls. The tabs therefore come in
    // first-appearance order: Tarvello, BDE, Documento, Magazzino, Server, Cantieri, Assistente,
    // Mail.
    QHash<QString, QFormLayout *> pages;
    for (const ControlSpec &c : kControls) {
        const QString pageName = QString::fromLatin1(c.page);
        QFormLayout *form = pages.value(pageName);
        if (!form) {
            auto *page = new QWidget(PageControl1);
            page->setObjectName(QStringLiteral("TabSheet") + pageName);
            form = new QFormLayout(page);
            form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
            PageControl1->addTab(page, pageName);
            pages.insert(pageName, form);
        }
        // The form layout was created on its page, so its parent widget is the page that the new
        // control belongs to.
        QWidget *page = form->parentWidget();
        const QString caption = QString::fromUtf8(c.caption);
        QWidget *control = nullptr;
        switch (c.kind) {
        case ControlKind::Check: {
            auto *box = new QCheckBox(caption, page);
            form->addRow(box);
            control = box;
            break;
        }
        case ControlKind::Number: {
            // The single Number row is kept in RxSECommentoLungo, which FormShow and btnOkClick
            // use directly instead of going through m_controls.
            RxSECommentoLungo = new ::ui::IntegerBox(page, nullptr);
            RxSECommentoLungo->setRange(0, 9999);
            form->addRow(caption, RxSECommentoLungo);
            control = RxSECommentoLungo;
            break;
        }
        case ControlKind::VatCode: {
            auto *row = new QWidget(page);
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            CEIvaDefault = new QLineEdit(row);
            // The filter lets F2 in this field open the VAT code list, as eventFilter shows.
            CEIvaDefault->installEventFilter(this);
            CEIvaDefault->setToolTip(QStringLiteral("F2: lista dei codici IVA"));
            CEIvaDefaultButton = new QToolButton(row);
            CEIvaDefaultButton->setObjectName(QStringLiteral("CEIvaDefaultButton"));
            CEIvaDefaultButton->setText(QStringLiteral("..."));
            connect(CEIvaDefaultButton, &QToolButton::clicked, this, &TfrmConfigTarvello::CEIvaDefaultButtonClick);
            // Codes are upper case as typed.
            connect(CEIvaDefault, &QLineEdit::textEdited, this, [this](const QString &text) {
                const int at = CEIvaDefault->cursorPosition();
                CEIvaDefault->setText(text.toUpper());
                CEIvaDefault->setCursorPosition(at);
            });
            h->addWidget(CEIvaDefault, 1);
            h->addWidget(CEIvaDefaultButton);
            form->addRow(caption, row);
            control = CEIvaDefault;
            break;
        }
        // Ports are plain text fields here; acceptPorts checks them only when OK is pressed.
        case ControlKind::Text:
        case ControlKind::Port:
        case ControlKind::Password: {
            auto *edit = new QLineEdit(page);
            if (c.kind == ControlKind::Password)
                edit->setEchoMode(QLineEdit::Password);
            form->addRow(caption, edit);
            control = edit;
            break;
        }
        }
        // For the VatCode row the registered control is the line edit itself, so
        // Edit("CEIvaDefault") finds it.
        control->setObjectName(QString::fromLatin1(c.name));
        m_controls.insert(QString::fromLatin1(c.name), control);
    }

    // Every page's tab in sight, as on a page control of several rows.
    PageControl1->setUsesScrollButtons(false);
    // Without scroll buttons, the minimum width makes room for the whole tab bar plus a small
    // margin, so every tab stays visible.
    PageControl1->setMinimumWidth(PageControl1->tabBar()->sizeHint().width() + 8);

    auto *panel = new QHBoxLayout;
    panel->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Annulla"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    panel->addWidget(btnOk);
    panel->addWidget(BtnCancel);
    layout->addLayout(panel);
    // On failure the dialog stays open with what was typed. The reason goes to reportError when
    // that is set; otherwise it is dropped.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        QString error;
        if (btnOkClick(&error))
            accept();
        else if (reportError)
            reportError(error);
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QCheckBox *TfrmConfigTarvello::CheckBox(const QString &name) const
{
    return qobject_cast<QCheckBox *>(Control(name));
}

QLineEdit *TfrmConfigTarvello::Edit(const QString &name) const
{
    return qobject_cast<QLineEdit *>(Control(name));
}

void TfrmConfigTarvello::showEvent(QShowEvent *event)
{
    // The controls are loaded only once. If the dialog is shown again after a failed OK, the
    // user's edits are kept.
    if (!m_loaded)
        FormShow();
    QDialog::showEvent(event);
}

void TfrmConfigTarvello::FormShow()
{
    m_loaded = true;
    core::TPropertyList &p = m_session.GetProperties();
    for (const ControlSpec &c : kControls) {
        QWidget *control = Control(QString::fromLatin1(c.name));
        const QString key = QString::fromLatin1(c.key);
        switch (c.kind) {
        case ControlKind::Check: static_cast<QCheckBox *>(control)->setChecked(p.getBool(key)); break;
        case ControlKind::Number: RxSECommentoLungo->setValue(m_session.MaxRiga()); break;
        // The default case covers Text, Port, Password and VatCode rows, all of which are
        // QLineEdit controls.
        default: static_cast<QLineEdit *>(control)->setText(p.getString(key)); break;
        }
    }
    // The server switch as loaded, compared in btnOkClick to tell whether server mode changed.
    m_serverAtShow = CheckBox(QStringLiteral("CBAttivaServer"))->isChecked();
    adjustSize();
}

bool TfrmConfigTarvello::btnOkClick(QString *error)
{
    // Loading first when the dialog was never shown means that a direct call stores the session's
    // own values, not empty controls.
    if (!m_loaded)
        FormShow();
    // The ports are checked before anything is stored, so a refused port changes nothing in the
    // session.
    if (!acceptPorts(error))
        return false;
    core::TPropertyList &p = m_session.GetProperties();
    // 1. The session values, kept aside so that a file that cannot be
    //    written leaves the session as it was.
    QHash<QString, QVariant> before;
    // Every key is recorded, including MaxRiga, which is set through the session below.
    for (const ControlSpec &c : kControls)
        before.insert(QString::fromLatin1(c.key), p.GetVarObject(QString::fromLatin1(c.key))->GetValue());
    for (const ControlSpec &c : kControls) {
        QWidget *control = Control(QString::fromLatin1(c.name));
        const QString key = QString::fromLatin1(c.key);
        switch (c.kind) {
        case ControlKind::Check: p.setBool(key, static_cast<QCheckBox *>(control)->isChecked()); break;
        case ControlKind::Number:
            // Text still being typed in the spin box is turned into its value before it is read.
            RxSECommentoLungo->interpretText();
            m_session.SetMaxRiga(RxSECommentoLungo->value());
            break;
        default: p.setString(key, static_cast<QLineEdit *>(control)->text()); break;
        }
    }
    // 2. The local Tarvello.ini.
    try {
        m_session.WriteConfiguration();
    } catch (const std::exception &e) {
        // Only the session values are put back; the controls keep what was entered, so OK can be
        // tried again.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            p.SetValue(it.key(), it.value());
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    // 3. The server client.
    if (host.configureServer)
        host.configureServer();
    // 4. Server mode switched on or off: the data folder follows.
    if (m_session.IfServer() != m_serverAtShow && host.serverModeChanged)
        host.serverModeChanged();
    // 5. The assistant.
    if (host.showAssistant)
        host.showAssistant(m_session.cViewAssistant());
    return true;
}

bool TfrmConfigTarvello::acceptPorts(QString *error)
{
    for (const ControlSpec &c : kControls) {
        if (c.kind != ControlKind::Port)
            continue;
        QLineEdit *edit = Edit(QString::fromLatin1(c.name));
        const QString caption = QString::fromUtf8(c.caption);
        // Each port must read as a whole number from 1 to 65535. "0" and "70000" are refused, and
        // an accepted value is rewritten as the number read.
        if (const std::optional<qint64> port = platform::ReadWholeNumber(edit->text(), 1, 65535)) {
            // Stored as the plain number the server client and the mail read.
            edit->setText(QString::number(*port));
            continue;
        }
        if (error)
            *error = platform::WholeNumberRefusal(caption, edit->text(), 1, 65535);
        // The person is taken to the field, the text as typed, to mend it.
        PageControl1->setCurrentWidget(edit->parentWidget());
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    return true;
}

void TfrmConfigTarvello::CEIvaDefaultButtonClick()
{
    // Without a chooser the button and F2 do nothing.
    if (!host.chooseVatCode)
        return;
    // An empty result, meaning nothing was chosen, leaves the field as it was. A chosen code
    // replaces the text and gives the focus back to the field.
    if (const std::optional<QString> code = host.chooseVatCode()) {
        CEIvaDefault->setText(*code);
        CEIvaDefault->setFocus();
    }
}

bool TfrmConfigTarvello::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CEIvaDefault && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2) {
        CEIvaDefaultButtonClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace shell
