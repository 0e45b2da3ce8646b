/*
 * Builds mail messages in MIME form and sends them either over SMTP through libcurl or by handing
 * them to the desktop's xdg-email. ComposeMessage assembles the headers and a multipart/mixed body
 * from a MailMessage; SendSmtpMail validates the settings, notes the attachments that are gone,
 * composes the message without them, and streams the bytes to curl through readUpload and an
 * Upload buffer. ParseRecipients and SmtpPort turn the text of the settings into a recipient list
 * and a port. The libcurl global initialisation runs once per process, through a function-local
 * static.
 */
#include "platform/Mail.h"

#include "platform/NumberText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include <curl/curl.h>

#include <cstring>

namespace platform {

namespace {

// No header may carry a line break of its own.
QString oneLine(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Trimming also drops the blanks left where a line break stood at either end.
    return out.trimmed();
}

// A header value goes in as it is when every character is ASCII up to '~'; otherwise the whole
// line becomes one encoded word holding the base64 of its UTF-8, so "Fattura" stays as typed while
// "Città" is encoded.
QByteArray headerText(const QString &text)
{
    const QString line = oneLine(text);
    bool ascii = true;
    for (const QChar c : line)
        if (c.unicode() > 0x7E) {
            ascii = false;
            break;
        }
    if (ascii)
        return line.toLatin1();
    return "=?UTF-8?B?" + line.toUtf8().toBase64() + "?=";
}

// Base64 in lines of 76 characters, each ending in CR LF. The reserve allows two bytes per full
// line plus two for the last one: 100 bytes give 136 characters, written as lines of 76 and 60,
// which makes 140 bytes out.
QByteArray wrapped64(const QByteArray &data)
{
    const QByteArray text = data.toBase64();
    QByteArray out;
    out.reserve(text.size() + text.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < text.size(); i += 76)
        out += text.mid(i, 76) + "\r\n";
    return out;
}

// Lines of a body end in CR LF; a line made of a dot alone cannot end the data
// early because curl doubles leading dots on the wire.
QByteArray bodyText(const QString &text)
{
    // The order matters: CR LF first becomes LF, then a lone CR becomes LF, and only then does
    // every LF become CR LF. Done the other way round, CR LF would turn into two line breaks.
    // "a\r\nb\rc" ends as "a\r\nb\r\nc".
    QByteArray utf8 = text.toUtf8();
    utf8.replace("\r\n", "\n");
    utf8.replace('\r', '\n');
    utf8.replace("\n", "\r\n");
    return utf8;
}

// The composed message and how much of it curl has already taken.
struct Upload {
    QByteArray data;
    qsizetype pos = 0;
};

// curl's read callback: copies at most size*count bytes from pos onward and advances pos. Once
// everything is handed over it returns 0, which curl takes as the end of the upload.
size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    const size_t room = size * count;
    const size_t left = size_t(upload->data.size() - upload->pos);
    const size_t n = qMin(room, left);
    std::memcpy(buffer, upload->data.constData() + upload->pos, n);
    upload->pos += qsizetype(n);
    return n;
}

} // namespace

std::optional<QStringList> ParseRecipients(const QString &text, QString *bad)
{
    // An address has exactly one '@' with text before it and a dot after it, and no blanks, angle
    // brackets, commas, semicolons, quotes or parentheses. An empty text gives an empty list, not
    // nullopt, and only the first bad address is reported.
    static const QRegularExpression address(
        QStringLiteral("^[^@\\s<>,;\"()]+@[^@\\s<>,;\"()]+\\.[^@\\s<>,;\"()]+$"));
    QStringList out;
    for (const QString &part : text.split(QLatin1Char(';'))) {
        const QString one = part.trimmed();
        if (one.isEmpty())
            continue;
        if (!address.match(one).hasMatch()) {
            if (bad)
                *bad = one;
            return std::nullopt;
        }
        out << one;
    }
    return out;
}

int SmtpPort(const QString &text)
{
    return int(ReadWholeNumber(text, 1, 65535).value_or(25));
}

QByteArray ComposeMessage(const MailMessage &message, const QStringList &skippedAttachments)
{
    // A fresh UUID each call, prefixed by "=_", separates the parts.
    const QByteArray boundary = "=_" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QByteArray out;
    // Sender and recipients go in as plain text with line breaks removed; only the subject and the
    // attachment names can become encoded words.
    const QByteArray from = oneLine(message.from).toLatin1();
    out += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    out += "From: " + from + "\r\n";
    out += "Reply-To: " + from + "\r\n";
    out += "Disposition-Notification-To: " + from + "\r\n";
    QStringList to;
    for (const QString &r : message.recipients)
        to << oneLine(r);
    out += "To: " + to.join(QStringLiteral(", ")).toLatin1() + "\r\n";
    out += "Subject: " + headerText(message.subject) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    // The CR LF after the body puts the next boundary on a line of its own.
    out += bodyText(message.body) + "\r\n";
    // Attachments in the skipped list, and any that cannot be opened now, produce no part and no
    // error.
    for (const QString &path : message.attachments) {
        if (skippedAttachments.contains(path))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = headerText(QFileInfo(path).fileName());
        out += "--" + boundary + "\r\n";
        out += "Content-Type: application/octet-stream; name=\"" + name + "\"\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
        out += wrapped64(file.readAll());
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

bool SendSmtpMail(const SmtpSettings &settings, const MailMessage &message, QString *error,
                  QStringList *skipped)
{
    auto failWith = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (settings.host.trimmed().isEmpty())
        return failWith(QStringLiteral("Server SMTP non impostato."));
    if (message.recipients.isEmpty())
        return failWith(QStringLiteral("Nessun destinatario."));
    if (message.from.trimmed().isEmpty())
        return failWith(QStringLiteral("Indirizzo del mittente non impostato."));

    // Missing files are found before sending and passed to ComposeMessage, so the list reported in
    // *skipped matches what the message leaves out.
    QStringList missing;
    for (const QString &path : message.attachments)
        if (!QFileInfo(path).isFile())
            missing << path;
    if (skipped)
        *skipped = missing;

    // The static runs curl_global_init once and keeps its result; a failed initialisation is never
    // retried.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        return failWith(QStringLiteral("Impossibile inizializzare la posta."));
    CURL *curl = curl_easy_init();
    if (!curl)
        return failWith(QStringLiteral("Impossibile inizializzare la posta."));

    const bool implicitTls = settings.port == 465;
    const QByteArray url = (implicitTls ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://"))
        + settings.host.trimmed().toUtf8() + ':' + QByteArray::number(settings.port);
    const QByteArray from = '<' + message.from.trimmed().toUtf8() + '>';
    curl_slist *recipients = nullptr;
    for (const QString &r : message.recipients)
        recipients = curl_slist_append(recipients, QByteArray("<" + r.trimmed().toUtf8() + ">").constData());
    Upload upload{ComposeMessage(message, missing)};
    const QByteArray user = settings.user.toUtf8();
    QByteArray password = settings.password.toUtf8();
    // curl writes its detailed message here; zero-filled, so a first byte of 0 means it wrote
    // nothing.
    char curlError[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(implicitTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    // With no user name, no login is attempted.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    // upload lives on this stack frame, which is enough because curl_easy_perform runs the whole
    // transfer before returning.
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // The connection phase is capped at 30 seconds, the whole exchange at timeoutSeconds: 60 gives
    // 30 and 60, 10 gives 10 and 10.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(qMin(settings.timeoutSeconds, 30)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(settings.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);

    const CURLcode result = curl_easy_perform(curl);
    long response = 0;
    // The server's last reply code is read before the handle is freed.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    password.fill('\0');

    if (result == CURLE_OK)
        return true;
    // Message precedence: a refused login gets its own sentence; a reply of 400 or more adds the
    // code to curl's text; otherwise curl's buffer, or the generic text of the result code, is
    // used as it is.
    QString text = QString::fromUtf8(curlError[0] ? curlError : curl_easy_strerror(result));
    if (result == CURLE_LOGIN_DENIED)
        text = QStringLiteral("Nome utente o password della posta non accettati dal server.");
    else if (response >= 400)
        text = QStringLiteral("Il server ha rifiutato il messaggio (%1): %2").arg(response).arg(text);
    return failWith(text);
}

bool SendDesktopMail(const MailMessage &message)
{
    // Success here means only that xdg-email started; attachments that are not files are dropped
    // without notice, and recipients go last as plain arguments.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        return false;
    QStringList arguments{QStringLiteral("--utf8")};
    if (!message.subject.isEmpty())
        arguments << QStringLiteral("--subject") << oneLine(message.subject);
    if (!message.body.isEmpty())
        arguments << QStringLiteral("--body") << message.body;
    for (const QString &path : message.attachments)
        if (QFileInfo(path).isFile())
            arguments << QStringLiteral("--attach") << path;
    arguments << message.recipients;
    return QProcess::startDetached(program, arguments);
}

} // namespace platform
