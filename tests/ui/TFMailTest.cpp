/*
 * Drives the mail form the way a person would, against a local test SMTP server, with a scripted
 * user interaction that records each message instead of showing it. serverSettings points the form
 * at that server. Each test then types into the form's fields, clicks its buttons and checks three
 * things: the dialog's result, the recorded texts, and the sessions the server saw. The tests
 * cover a send with an attachment, an address refused before any connection, a login the server
 * refuses, and a form with no server configured.
 */
#include "ui/TFMail.h"

#include "platform/ScriptedUserInteraction.h"
#include "tests/platform/TestSmtpServer.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Uses the user and password that the first test's server accepts; the second test starts its
// server with a different password, so the same settings fail at login.
ui::MailSettings serverSettings(const testsupport::TestSmtpServer &server)
{
    ui::MailSettings s;
    s.smtp.host = "127.0.0.1";
    s.smtp.port = server.port();
    s.smtp.user = "ufficio";
    s.smtp.password = "segreta";
    s.smtp.timeoutSeconds = 10;
    s.sender = "ufficio@ditta.it";
    return s;
}

} // namespace

TEST(TFMail, APersonWritesAttachesAndSends)
{
    testsupport::TempDir dir;
    const QString report = dir.file("Documento.pdf");
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 prova");
    f.close();

    testsupport::TestSmtpServer server("ufficio", "segreta");
    platform::ScriptedUserInteraction ui;
    ui::TFMail form(serverSettings(server), &ui);
    // Replaces the file picker, so the click on btnAggiungi adds the report without opening a
    // dialog.
    form.chooseAttachment = [&] { return report; };
    form.show();

    QTest::keyClicks(form.Edit1, "Listino aggiornato");
    // The trailing separator and blank must not become a recipient: the server is expected to see
    // exactly one address.
    QTest::keyClicks(form.Edit2, "cliente@esempio.it ; ");
    QTest::mouseClick(form.btnAggiungi, Qt::LeftButton);
    QTest::keyClicks(form.Editor, "Buongiorno");
    ASSERT_EQ(form.ListBox1->count(), 1);
    QTest::mouseClick(form.btnInvia, Qt::LeftButton);

    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join("|").toStdString();
    const auto sessions = server.sessions();
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_TRUE(sessions.first().accepted);
    EXPECT_EQ(sessions.first().recipients, QList<QByteArray>{"<cliente@esempio.it>"});
    EXPECT_TRUE(sessions.first().data.contains("Subject: Listino aggiornato"));
    EXPECT_TRUE(sessions.first().data.contains("filename=\"Documento.pdf\""));
}

TEST(TFMail, AFailureIsShownAndKeepsWhatWasTyped)
{
    // The server wants "altra" while serverSettings sends "segreta", so the second send in this
    // test is refused at login.
    testsupport::TestSmtpServer server("ufficio", "altra");
    platform::ScriptedUserInteraction ui;
    ui::TFMail form(serverSettings(server), &ui);
    form.show();

    QTest::keyClicks(form.Edit2, "non-un-indirizzo");
    QTest::mouseClick(form.btnInvia, Qt::LeftButton);
    EXPECT_EQ(ui.texts(), QStringList{"Indirizzo di posta non valido: non-un-indirizzo"});
    // The bad address is refused by the form itself, before any connection to the server.
    EXPECT_TRUE(server.sessions().isEmpty()); // nothing was sent

    form.Edit2->clear();
    QTest::keyClicks(form.Edit2, "cliente@esempio.it");
    QTest::keyClicks(form.Editor, "Testo lungo da non perdere");
    // Cleared so that the size check below counts only the login failure.
    ui.clear();
    QTest::mouseClick(form.btnInvia, Qt::LeftButton); // the server refuses the password
    ASSERT_EQ(ui.texts().size(), 1);
    EXPECT_TRUE(ui.texts().first().startsWith("ERROR: "));
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Editor->toPlainText(), "Testo lungo da non perdere");

    // Added directly, not through the picker, so that btnCancella has a current row to remove.
    form.ListBox1->addItem("/tmp/a.pdf");
    form.ListBox1->setCurrentRow(0);
    QTest::mouseClick(form.btnCancella, Qt::LeftButton);
    EXPECT_EQ(form.ListBox1->count(), 0);
    QTest::mouseClick(form.btnEsci, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST(TFMail, WithoutAMailServerTheRefusalSaysWhereItIsSet)
{
    // No desktop mail program either.
    testsupport::TempDir dir;
    const testsupport::EnvironmentGuard path("PATH", dir.path().toLocal8Bit());
    platform::ScriptedUserInteraction ui;
    // Empty settings have no SMTP host, and with PATH pointing at an empty folder no other way of
    // sending is found; the refusal must name the place where the server is configured.
    ui::TFMail form(ui::MailSettings{}, &ui);
    form.show();
    QTest::keyClicks(form.Edit2, "cliente@esempio.it");
    QTest::mouseClick(form.btnInvia, Qt::LeftButton);
    ASSERT_EQ(ui.texts().size(), 1);
    EXPECT_TRUE(ui.texts().first().contains(
        "Servizi, \"Configurazione Tarvello\", pagina \"Mail\", \"Nome del SERVER SMTP\""))
        << ui.texts().first().toStdString();
    EXPECT_TRUE(form.isVisible());
}
