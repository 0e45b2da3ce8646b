#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// The SMTP server of the [Mail] settings.
struct SmtpSettings {
    QString host;
    int port = 25;  // 465 means TLS from the first byte; any other port upgrades with STARTTLS when offered
    QString user;   // empty: no authentication
    QString password;
    int timeoutSeconds = 60;
};

// One message: plain-text body and file attachments.
struct MailMessage {
    QString from;           // sender address: From, Reply-To and read receipt
    QStringList recipients;
    QString subject;
    QString body;
    QStringList attachments; // full paths
};

// The recipients of a text of addresses separated by ";": each trimmed,
// empty ones dropped. No value when one of them is not an address; the
// offending one is put in *bad.
std::optional<QStringList> ParseRecipients(const QString &text, QString *bad = nullptr);

// The port of the settings' text, read as every typed number is: 25 when it
// is no whole number from 1 to 65535.
int SmtpPort(const QString &text);

// The message as it travels: headers (non-ASCII in encoded words, line breaks
// removed) and a MIME body with the attachments in base64.
QByteArray ComposeMessage(const MailMessage &message, const QStringList &skippedAttachments = {});

// Sends through SMTP. True only when the server accepted the message;
// otherwise *error holds the reason. Attachments that no longer exist are
// left out and listed in *skipped. The password is never written anywhere.
bool SendSmtpMail(const SmtpSettings &settings, const MailMessage &message, QString *error,
                  QStringList *skipped = nullptr);

// Hands the message to the desktop's mail program (xdg-email), which shows it
// to the user. True when the program could be started.
bool SendDesktopMail(const MailMessage &message);

} // namespace platform
