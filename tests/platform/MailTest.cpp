/*
 * Tests the SMTP sender against a local test server that records each session. It covers reading
 * the recipient list and the port, a full authenticated send with an attachment, refusals from the
 * server, and failures before any message goes out. settingsFor and invoice build the inputs. Each
 * test starts its own server and reads back what that server recorded, so sessions never mix.
 */
#include "platform/Mail.h"

#include "TestSmtpServer.h"
#include "tests/support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

using platform::MailMessage;
using platform::SmtpSettings;
using testsupport::TestSmtpServer;

namespace {

// Points at the test server on localhost with a fixed login; the password argument lets a case log
// in with the wrong one.
SmtpSettings settingsFor(const TestSmtpServer &server, const QString &password = "segreta")
{
    SmtpSettings s;
    s.host = "127.0.0.1";
    s.port = server.port();
    s.user = "ufficio";
    s.password = password;
    s.timeoutSeconds = 10;
    return s;
}

// Two recipients, a subject with a non-ASCII dash, and a body line holding a lone dot, which in
// SMTP data would otherwise end the message.
MailMessage invoice(const QString &attachment)
{
    MailMessage m;
    m.from = "ufficio@ditta.it";
    m.recipients = {"cliente@esempio.it", "contabile@esempio.it"};
    m.subject = "Fattura n. 12 – Ditta Rossi";
    m.body = "Gentile cliente,\nin allegato la fattura.\n.\nSaluti";
    m.attachments = {attachment};
    return m;
}

} // namespace

TEST(MailTest, RecipientsAreTrimmedAndChecked)
{
    // Entries are split on semicolons and trimmed, and empty entries are dropped; empty input is
    // an empty list, not a failure.
    EXPECT_EQ(*platform::ParseRecipients(" a@b.it; c@d.com ;;"), (QStringList{"a@b.it", "c@d.com"}));
    EXPECT_EQ(*platform::ParseRecipients(""), QStringList{});
    QString bad;
    // On a bad entry the result is empty and the trimmed offending text is handed back.
    EXPECT_FALSE(platform::ParseRecipients("a@b.it; non un indirizzo", &bad));
    EXPECT_EQ(bad, "non un indirizzo");
    // A line break inside the list is refused, so no extra header can ride in with an address.
    EXPECT_FALSE(platform::ParseRecipients("a@b.it\r\nBcc: x@y.it"));
    EXPECT_EQ(platform::SmtpPort("587"), 587);
    EXPECT_EQ(platform::SmtpPort("x"), 25);
    EXPECT_EQ(platform::SmtpPort(""), 25);
    // Read as every typed number is, and only a port is one.
    EXPECT_EQ(platform::SmtpPort(" 2525 "), 2525);
    EXPECT_EQ(platform::SmtpPort("587a"), 25);
    // Zero and anything above 65535 are not ports, so they give the default 25.
    EXPECT_EQ(platform::SmtpPort("0"), 25);
    EXPECT_EQ(platform::SmtpPort("70000"), 25);
}

TEST(MailTest, TheServerReceivesAnAuthenticatedMessageWithItsAttachment)
{
    testsupport::TempDir dir;
    const QString pdf = dir.file("Documento.pdf");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A header followed by enough binary bytes to span several encoded lines.
    file.write(QByteArray("%PDF-1.4\n") + QByteArray(3000, '\x07'));
    file.close();

    TestSmtpServer server("ufficio", "segreta");
    QString error;
    ASSERT_TRUE(platform::SendSmtpMail(settingsFor(server), invoice(pdf), &error)) << error.toStdString();

    const auto sessions = server.sessions();
    ASSERT_EQ(sessions.size(), 1);
    const auto &s = sessions.first();
    EXPECT_TRUE(s.accepted);
    EXPECT_EQ(s.authUser, "ufficio");
    EXPECT_EQ(s.authPassword, "segreta");
    EXPECT_EQ(s.mailFrom, "<ufficio@ditta.it>");
    EXPECT_EQ(s.recipients, (QList<QByteArray>{"<cliente@esempio.it>", "<contabile@esempio.it>"}));
    EXPECT_TRUE(s.data.contains("From: ufficio@ditta.it\r\n"));
    EXPECT_TRUE(s.data.contains("Reply-To: ufficio@ditta.it\r\n"));
    EXPECT_TRUE(s.data.contains("To: cliente@esempio.it, contabile@esempio.it\r\n"));
    // The subject goes out as a UTF-8 encoded word in base64.
    EXPECT_TRUE(s.data.contains(QByteArray(QByteArray("Subject: =?UTF-8?B?") + QString("Fattura n. 12 – Ditta Rossi").toUtf8().toBase64())));
    EXPECT_TRUE(s.data.contains("filename=\"Documento.pdf\""));
    EXPECT_TRUE(s.data.contains("in allegato la fattura.\r\n.\r\nSaluti")); // a lone dot survives
    // The attachment comes back byte for byte.
    const qsizetype start = s.data.indexOf("filename=\"Documento.pdf\"\r\n\r\n") + 28;
    const qsizetype end = s.data.indexOf("\r\n--", start);
    QByteArray encoded = s.data.mid(start, end - start);
    // Encoded lines are joined again before decoding.
    encoded.replace("\r\n", "");
    QFile original(pdf);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray::fromBase64(encoded), original.readAll());
}

// Each case has the server refuse one step, and every time the send must report failure with a
// message.
TEST(MailTest, RefusalsAreReportedNeverTakenForSuccess)
{
    testsupport::TempDir dir;
    struct Case {
        const char *name;
        QString password;
        QByteArray refusedPrefix;
        bool refuseData;
    };
    const Case cases[] = {
        {"wrong password", "sbagliata", "", false},
        {"recipient refused", "segreta", "cliente", false},
        {"message refused", "segreta", "", true},
    };
    for (const Case &c : cases) {
        TestSmtpServer server("ufficio", "segreta");
        server.refuseRecipientsStartingWith(c.refusedPrefix);
        server.refuseData(c.refuseData);
        MailMessage m = invoice(dir.file("non-esiste.pdf"));
        m.recipients = {"cliente@esempio.it"};
        QString error;
        QStringList skipped;
        EXPECT_FALSE(platform::SendSmtpMail(settingsFor(server, c.password), m, &error, &skipped)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_FALSE(error.contains("sbagliata")) << c.name; // the password never shows
        // The missing attachment is listed as skipped whatever the server refused.
        EXPECT_EQ(skipped, QStringList{dir.file("non-esiste.pdf")}) << c.name;
    }
}

TEST(MailTest, NoServerOrNoRecipientFailsAtOnce)
{
    MailMessage m = invoice("");
    QString error;
    SmtpSettings none;
    // Default settings have no host, so the send fails with its own message.
    EXPECT_FALSE(platform::SendSmtpMail(none, m, &error));
    EXPECT_EQ(error, "Server SMTP non impostato.");
    SmtpSettings closed;
    closed.host = "127.0.0.1";
    closed.port = 1; // nothing listens there
    closed.timeoutSeconds = 5;
    EXPECT_FALSE(platform::SendSmtpMail(closed, m, &error));
    m.recipients.clear();
    closed.port = 25;
    // The recipient check gives its message here, not a connection error, even though the port has
    // changed.
    EXPECT_FALSE(platform::SendSmtpMail(closed, m, &error));
    EXPECT_EQ(error, "Nessun destinatario.");
}
