#pragma once

#include "platform/Mail.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace platform {
class IUserInteraction;
}

namespace ui {

// What sending needs of the [Mail] settings.
struct MailSettings {
    platform::SmtpSettings smtp; // host empty: the desktop's mail program
    QString sender;              // EMailMittente
};

// Sends a message the way the settings ask: through the desktop's mail
// program when no SMTP server is set, else through the server. True when the
// message was accepted; *error says why not.
bool SendMail(const MailSettings &settings, const platform::MailMessage &message, QString *error);

// The compose form "Mail": subject, recipients separated by ";",
// attachments and body. "Invia" sends; the form closes with OK only when the
// message was accepted, and keeps everything typed when it was not.
class TFMail : public QDialog {
    Q_OBJECT
public:
    TFMail(const MailSettings &settings, platform::IUserInteraction *ui, QWidget *parent = nullptr);

    void addAttachment(const QString &path);
    QStringList attachments() const;

    // How a file to attach is chosen; a Qt file dialog unless a test sets it.
    std::function<QString()> chooseAttachment;
    // How the message is sent; SendMail unless a test sets it.
    std::function<bool(const MailSettings &, const platform::MailMessage &, QString *)> send;

    QLineEdit *Edit1 = nullptr;     // subject
    QLineEdit *Edit2 = nullptr;     // recipients
    QListWidget *ListBox1 = nullptr;
    QTextEdit *Editor = nullptr;
    QPushButton *btnInvia = nullptr;
    QPushButton *btnEsci = nullptr;
    QPushButton *btnAggiungi = nullptr;
    QPushButton *btnCancella = nullptr;

public Q_SLOTS:
    void InviaClick();
    void AggiungiClick();
    void CancellaClick();

private:
    MailSettings m_settings;
    platform::IUserInteraction *m_ui;
};

} // namespace ui
