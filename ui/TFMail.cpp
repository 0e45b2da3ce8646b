/*
 * Lets a person compose a mail (subject, recipients separated by ";", attachment paths and a
 * plain-text body) and sends it through the transport the settings select. SendMail uses the
 * desktop's mail program when no SMTP host is set, and the SMTP server otherwise. TFMail builds
 * its form in the constructor and sets two replaceable hooks: chooseAttachment, which picks a
 * file, and send, which defaults to SendMail. InviaClick checks the recipients, builds a
 * platform::MailMessage from the fields and the attachment list, and calls send. The dialog closes
 * with accept only when send reports success.
 */
#include "ui/TFMail.h"

#include "platform/UserInteraction.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace ui {

bool SendMail(const MailSettings &settings, const platform::MailMessage &message, QString *error)
{
    // The host is trimmed, so a host of only spaces also counts as unset and falls back to the
    // desktop mail program.
    if (settings.smtp.host.trimmed().isEmpty()) {
        if (platform::SendDesktopMail(message))
            return true;
        // error may be null; the reason is then simply not reported.
        if (error)
            *error = QStringLiteral("Nessun programma di posta disponibile e server SMTP non impostato. "
                                    "Il server di posta si imposta in Tarvello: menu Servizi, "
                                    "\"Configurazione Tarvello\", pagina \"Mail\", "
                                    "\"Nome del SERVER SMTP\".");
        return false;
    }
    // With a host set, the desktop program is never tried; the result and any error text come from
    // SendSmtpMail.
    return platform::SendSmtpMail(settings.smtp, message, error);
}

TFMail::TFMail(const MailSettings &settings, platform::IUserInteraction *ui, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_ui(ui)
{
    setObjectName(QStringLiteral("FMail"));
    setWindowTitle(QStringLiteral("Mail"));
    resize(620, 480);

    auto *toolbar = new QHBoxLayout;
    btnInvia = new QPushButton(QStringLiteral("Invia"), this);
    btnInvia->setObjectName(QStringLiteral("btnInvia"));
    btnEsci = new QPushButton(QStringLiteral("Esci"), this);
    btnEsci->setObjectName(QStringLiteral("btnEsci"));
    toolbar->addWidget(btnInvia);
    toolbar->addWidget(btnEsci);
    toolbar->addStretch();

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setPlaceholderText(QStringLiteral("indirizzi separati da ;"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setMaximumHeight(90);
    btnAggiungi = new QPushButton(QStringLiteral("Aggiungi"), this);
    btnAggiungi->setObjectName(QStringLiteral("btnAggiungi"));
    btnCancella = new QPushButton(QStringLiteral("Cancella"), this);
    btnCancella->setObjectName(QStringLiteral("btnCancella"));
    auto *attachmentButtons = new QVBoxLayout;
    attachmentButtons->addWidget(btnAggiungi);
    attachmentButtons->addWidget(btnCancella);
    attachmentButtons->addStretch();
    auto *attachments = new QHBoxLayout;
    attachments->addWidget(ListBox1, 1);
    attachments->addLayout(attachmentButtons);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Oggetto :"), Edit1);
    form->addRow(QStringLiteral("Destinatari :"), Edit2);
    form->addRow(QStringLiteral("Allegati :"), attachments);

    Editor = new QTextEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setAcceptRichText(false);
    Editor->document()->setDocumentMargin(6);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(form);
    layout->addWidget(Editor, 1);

    // Both hooks are set only after the widgets exist, and a test may overwrite them after
    // construction.
    chooseAttachment = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Scelta allegato"), QString(),
                                            QStringLiteral("Tutti i file (*)"));
    };
    send = SendMail;

    connect(btnInvia, &QPushButton::clicked, this, &TFMail::InviaClick);
    // Esci rejects the dialog without sending anything.
    connect(btnEsci, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAggiungi, &QPushButton::clicked, this, &TFMail::AggiungiClick);
    connect(btnCancella, &QPushButton::clicked, this, &TFMail::CancellaClick);
}

void TFMail::addAttachment(const QString &path)
{
    // A cancelled file dialog returns an empty path, so nothing is added. The same path chosen
    // twice is listed twice.
    if (!path.isEmpty())
        ListBox1->addItem(path);
}

QStringList TFMail::attachments() const
{
    QStringList out;
    // Attachments keep the order in which they were added to the list.
    for (int i = 0; i < ListBox1->count(); ++i)
        out << ListBox1->item(i)->text();
    return out;
}

void TFMail::AggiungiClick()
{
    // With no chooser set, the empty string makes this a no-op.
    addAttachment(chooseAttachment ? chooseAttachment() : QString());
}

void TFMail::CancellaClick()
{
    // currentItem is null when nothing is selected, and deleting null does nothing. Deleting an
    // item removes it from the list.
    delete ListBox1->currentItem();
}

void TFMail::InviaClick()
{
    QString bad;
    // An unset result means some address could not be read, and bad names it. A set but empty
    // result means no address was typed at all.
    const auto recipients = platform::ParseRecipients(Edit2->text(), &bad);
    if (!recipients) {
        m_ui->showWarning(QStringLiteral("Indirizzo di posta non valido: %1").arg(bad));
        return;
    }
    if (recipients->isEmpty()) {
        m_ui->showWarning(QStringLiteral("Indicare almeno un destinatario."));
        return;
    }
    platform::MailMessage message;
    message.from = m_settings.sender;
    message.recipients = *recipients;
    message.subject = Edit1->text();
    message.body = Editor->toPlainText();
    message.attachments = attachments();
    QString error;
    // Sending can block. unsetCursor runs before any warning, so the message box is shown with the
    // normal cursor.
    setCursor(Qt::WaitCursor);
    const bool sent = send(m_settings, message, &error);
    unsetCursor();
    // On failure the dialog stays open and everything typed is kept, so the person can correct it
    // and retry.
    if (!sent) {
        m_ui->showWarning(QStringLiteral("ERROR: ") + error);
        return;
    }
    accept();
}

} // namespace ui
