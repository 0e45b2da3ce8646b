/*
 * Runs XmlRpcClient against a local TestDataServer that answers from a SQLite file in a temporary
 * directory. The fixture creates the ART table with two rows, points the server at that file and
 * the client at the server's port, so each test starts from the same data. Tests then switch the
 * server between normal answers, faults, garbage, hangs and closed connections. They check the
 * client's results, its Italian failure texts, its timing, and that it stays usable after each
 * failure.
 */
#include "platform/XmlRpcClient.h"

#include "platform/UclBlocks.h"
#include "tests/platform/TestDataServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

using platform::UclBlocks;
using platform::XmlRpcClient;
using platform::XmlRpcResult;
using platform::XmlRpcValue;
using testsupport::TestDataServer;

namespace {

class XmlRpcClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        // Row A1 holds a quoted description, a memo with CR LF and a percent sign, and a blob; row
        // B2 holds NULLs and an empty memo, which the CSV test expects to be written differently.
        ASSERT_TRUE(TestDataServer::execSql(database(), QStringLiteral(
            "CREATE TABLE ART (CODICE CHAR(10), DESCRIZ CHAR(40), PREZZO NUMERIC(17,4), QTA INTEGER,"
            " ATTIVO BOOLEAN, DATA DATE, NOTE MEMO, FOTO BLOB);"
            "INSERT INTO ART VALUES ('A1', 'Vite \"M4\"', 1.5, 10, 1, '2024-03-05',"
            " 'riga1' || char(13, 10) || 'riga2 100%', X'00FF10');"
            "INSERT INTO ART VALUES ('B2', NULL, 0.1, NULL, 0, NULL, '', NULL);"), &error))
            << error.toStdString();
        server.setDatabasePath(database());
        // The Alias call answers this path back.
        server.setAlias(QStringLiteral("/srv/tarvello/Doc"));
        client.setHost(QStringLiteral("127.0.0.1"));
        client.setPort(server.port());
    }

    QString database() const { return dir.file(QStringLiteral("server.sqlite")); }

    XmlRpcResult query(const QByteArray &sql, bool compress)
    {
        // MetaSqlThread takes the SQL as base64 and a flag asking for a compressed result.
        return client.call(QStringLiteral("MetaSqlThread"),
                           {XmlRpcValue::fromBase64(sql), XmlRpcValue::fromBool(compress)});
    }

    testsupport::TempDir dir;
    TestDataServer server;
    XmlRpcClient client;
};

TEST_F(XmlRpcClientTest, AliasIsPostedWithTheExpectedHeaders)
{
    const XmlRpcResult result = client.call(QStringLiteral("Alias"));
    ASSERT_TRUE(result.isValue()) << result.message().toStdString();
    EXPECT_EQ(result.value().toString(), QStringLiteral("/srv/tarvello/Doc"));

    // Exactly one request shows that the client made no extra round trip.
    ASSERT_EQ(server.requests().size(), 1);
    const TestDataServer::Request &request = server.requests().constFirst();
    EXPECT_EQ(request.verb, "POST");
    EXPECT_EQ(request.path, "/");
    EXPECT_EQ(request.headers.value("content-type"), "text/xml");
    EXPECT_EQ(request.headers.value("accept"), "*/*");
    // toLower lets the check accept keep-alive in any letter case.
    EXPECT_EQ(request.headers.value("connection").toLower(), "keep-alive");
    // The declared length must equal the body actually sent.
    EXPECT_EQ(request.headers.value("content-length").toLongLong(), request.body.size());
    EXPECT_EQ(request.headers.value("host"), "127.0.0.1:" + QByteArray::number(server.port()));
}

TEST_F(XmlRpcClientTest, DefaultsAndBadSettings)
{
    XmlRpcClient fresh;
    EXPECT_EQ(fresh.port(), 80);
    EXPECT_EQ(fresh.timeout(), XmlRpcClient::DefaultTimeoutMs);

    const XmlRpcResult noHost = fresh.call(QStringLiteral("Alias"));
    ASSERT_TRUE(noHost.isFailure());
    EXPECT_EQ(noHost.message(), QStringLiteral("Il nome del server non è impostato."));

    fresh.setHost(QStringLiteral("127.0.0.1"));
    fresh.setPort(0); // what a port text that is not a number becomes
    const XmlRpcResult noPort = fresh.call(QStringLiteral("Alias"));
    ASSERT_TRUE(noPort.isFailure());
    EXPECT_EQ(noPort.message(), QStringLiteral("Porta del server non valida: 0."));
}

TEST_F(XmlRpcClientTest, ExecSqlChangesWhatMetaSqlThreadReturns)
{
    const XmlRpcResult exec = client.call(
        QStringLiteral("ExecSql"),
        {XmlRpcValue::fromBase64("UPDATE ART SET QTA = 99 WHERE CODICE = 'B2'")});
    ASSERT_TRUE(exec.isValue()) << exec.message().toStdString();

    const XmlRpcResult result = query("SELECT CODICE, QTA FROM ART ORDER BY CODICE", false);
    ASSERT_TRUE(result.isValue()) << result.message().toStdString();
    // endsWith skips the header part of the CSV; the B2 row shows the update, while A1 keeps its
    // 10.
    EXPECT_TRUE(result.value().toBytes().endsWith("\"A1\",\"10\",\r\n\"B2\",\"99\",\r\n"));
}

TEST_F(XmlRpcClientTest, MetaSqlThreadAnswersTheCsvLayout)
{
    const XmlRpcResult result = query("SELECT * FROM ART ORDER BY CODICE", false);
    ASSERT_TRUE(result.isValue()) << result.message().toStdString();
    ASSERT_EQ(result.value().type(), XmlRpcValue::Type::Base64);
    // Each column gets a definition line in the header. The rows follow with a trailing comma,
    // NULL fields left empty and unquoted, the empty memo written as "", booleans as True and
    // False, the date as day/month/year, embedded quotes doubled, and the memo's CR LF written as
    // %c%n with its percent sign as %%.
    const QByteArray expected =
        "\"@@FILE VERSION@@\",\"251\"\r\n"
        "\"@@TABLEDEF START@@\"\r\n"
        "\"CODICE=String,10,\"\"CODICE\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"DESCRIZ=String,40,\"\"DESCRIZ\"\",\"\"\"\",40,Data,\"\"\"\"\"\r\n"
        "\"PREZZO=Float,0,\"\"PREZZO\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"QTA=Integer,0,\"\"QTA\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"ATTIVO=Boolean,0,\"\"ATTIVO\"\",\"\"\"\",5,Data,\"\"\"\"\"\r\n"
        "\"DATA=Date,0,\"\"DATA\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"NOTE=Memo,0,\"\"NOTE\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"FOTO=Blob,0,\"\"FOTO\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"@@TABLEDEF END@@\"\r\n"
        "\"CODICE\",\"DESCRIZ\",\"PREZZO\",\"QTA\",\"ATTIVO\",\"DATA\",\"NOTE\",\"FOTO\",\r\n"
        "\"A1\",\"Vite \"\"M4\"\"\",\"1.5\",\"10\",\"True\",\"05/03/2024\",\"riga1%c%nriga2 100%%\","
        "\" \\/$\",\r\n"
        "\"B2\",,\"0.1\",,\"False\",,\"\",,\r\n";
    EXPECT_EQ(result.value().toBytes(), expected);
}

TEST_F(XmlRpcClientTest, CompressedAndPlainResultsGiveTheSameCsv)
{
    // Enough rows for several compressed blocks.
    QString error;
    // Adds 3000 rows whose descriptions vary with i, so the CSV is long and not one repeated line.
    ASSERT_TRUE(TestDataServer::execSql(database(), QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
        " INSERT INTO ART (CODICE, DESCRIZ, PREZZO, QTA) SELECT 'C' || i,"
        " 'Articolo numero ' || (i * 7919 % 10007), i / 8.0, i FROM n"), &error))
        << error.toStdString();
    const QByteArray sql = "SELECT * FROM ART ORDER BY QTA, CODICE";

    const XmlRpcResult plain = query(sql, false);
    ASSERT_TRUE(plain.isValue()) << plain.message().toStdString();
    const XmlRpcResult packed = query(sql, true);
    ASSERT_TRUE(packed.isValue()) << packed.message().toStdString();

    const QByteArray csv = plain.value().toBytes();
    // More than 2 × BlockSize bytes means the packed answer spans at least three blocks.
    EXPECT_GT(csv.size(), 2 * UclBlocks::BlockSize);
    const UclBlocks::Result unpacked = UclBlocks::decompress(packed.value().toBytes());
    EXPECT_TRUE(unpacked.complete);
    // The compressed answer, once decoded, must match the plain one byte for byte.
    EXPECT_EQ(unpacked.data, csv);
    EXPECT_LT(packed.value().toBytes().size(), csv.size());
    // The plain CSV also matches what the test server builds from the database directly.
    EXPECT_EQ(csv, TestDataServer::queryCsv(database(), QString::fromUtf8(sql), &error));

    // A server may answer the table as a string value: the same bytes.
    server.setResultsAsString(true);
    const XmlRpcResult asString = query(sql, false);
    ASSERT_TRUE(asString.isValue());
    // toBytes gives the same bytes whether the table came as base64 or as a string.
    EXPECT_EQ(asString.value().type(), XmlRpcValue::Type::String);
    EXPECT_EQ(asString.value().toBytes(), csv);
}

TEST_F(XmlRpcClientTest, FaultsCarryCodeAndText)
{
    server.answerFault(3, QStringLiteral("x"));
    const XmlRpcResult fault = client.call(QStringLiteral("Alias"));
    ASSERT_TRUE(fault.isFault());
    // A fault becomes the message "Error: (code) text".
    EXPECT_EQ(fault.message(), QStringLiteral("Error: (3) x"));

    server.answerNormally();
    const XmlRpcResult badSql = query("SELECT * FROM NESSUNA", false);
    ASSERT_TRUE(badSql.isFault());
    // A query on a missing table comes back as fault 1, with the table name in the text.
    EXPECT_EQ(badSql.faultCode(), 1);
    EXPECT_TRUE(badSql.faultString().contains(QStringLiteral("NESSUNA")));
}

TEST_F(XmlRpcClientTest, HangingServerTimesOutInBoundedTime)
{
    server.hang();
    // 300 ms; the expected message shows it as 0,3 seconds, with a comma.
    client.setTimeout(300);
    QElapsedTimer elapsed;
    elapsed.start();
    const XmlRpcResult result = client.call(QStringLiteral("Alias"));
    // 5000 ms leaves slack while still catching a call that ignores its timeout.
    EXPECT_LT(elapsed.elapsed(), 5000);
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.message(), QStringLiteral("Il server 127.0.0.1:%1 non ha risposto entro 0,3 secondi.")
                                    .arg(server.port()));
    // After the time-out the client is free again, and the next call succeeds once the server
    // answers.
    EXPECT_FALSE(client.isBusy());

    server.answerNormally();
    EXPECT_TRUE(client.call(QStringLiteral("Alias")).isValue());
}

TEST_F(XmlRpcClientTest, GarbageAnswersAreFailures)
{
    client.setTimeout(5000);
    // Each entry sets one bad behaviour: text that is not XML, an empty body, cut-off XML, an int
    // that is not a number, a fault without a struct, a well-formed response given 500 as second
    // argument, a banner that is not HTTP, a body shorter than its Content-Length, and closed
    // connections.
    const std::function<void()> behaviours[] = {
        [&] { server.answerGarbage("this is not XML"); },
        [&] { server.answerGarbage(QByteArray()); },
        [&] { server.answerGarbage("<?xml version=\"1.0\"?><methodResponse><params><param><value><int>1"); },
        [&] { server.answerGarbage("<methodResponse><params><param><value><int>uno</int></value></param>"
                                   "</params></methodResponse>"); },
        [&] { server.answerGarbage("<methodResponse><fault><value><string>no</string></value></fault>"
                                   "</methodResponse>"); },
        [&] { server.answerGarbage(platform::XmlRpc::methodResponse(XmlRpcValue::fromInt(1)), 500); },
        [&] { server.answerRaw("SSH-2.0-OpenSSH_9.2\r\n"); },
        [&] { server.answerRaw("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n<methodResponse>"); },
        [&] { server.closeConnections(); },
    };
    int index = 0;
    for (const auto &behave : behaviours) {
        behave();
        const XmlRpcResult result = client.call(QStringLiteral("Alias"));
        // Every failure must carry a message, on one line with no CR LF left in it.
        EXPECT_TRUE(result.isFailure()) << "case " << index;
        EXPECT_FALSE(result.message().isEmpty()) << "case " << index;
        EXPECT_FALSE(result.message().contains(QStringLiteral("\r\n"))) << "case " << index;
        ++index;
    }
    server.answerNormally();
    // The client must recover once the server answers normally again.
    EXPECT_TRUE(client.call(QStringLiteral("Alias")).isValue());
}

TEST_F(XmlRpcClientTest, RepliesOverTheSizeLimitFail)
{
    // 200 bytes is less than the answer to SELECT * FROM ART, so the reply goes over the limit and
    // the message names it.
    client.setMaxReplySize(200);
    const XmlRpcResult result = query("SELECT * FROM ART", false);
    ASSERT_TRUE(result.isFailure());
    EXPECT_TRUE(result.message().contains(QStringLiteral("limite di 200 byte")))
        << result.message().toStdString();
}

TEST_F(XmlRpcClientTest, UnreachableServerFailsAtOnce)
{
    quint16 closedPort = 0;
    {
        // Listening on port 0 gets a free port; leaving the scope closes it, so the connection is
        // refused rather than left waiting.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    client.setPort(closedPort);
    QElapsedTimer elapsed;
    elapsed.start();
    const XmlRpcResult result = client.call(QStringLiteral("Alias"));
    EXPECT_LT(elapsed.elapsed(), 5000);
    ASSERT_TRUE(result.isFailure());
    // Only the prefix is fixed; the rest is the socket's own error text.
    EXPECT_TRUE(result.message().startsWith(
        QStringLiteral("Errore di comunicazione con il server 127.0.0.1:%1: ").arg(closedPort)))
        << result.message().toStdString();
}

TEST_F(XmlRpcClientTest, SecondCallDuringACallIsRefused)
{
    server.hang();
    client.setTimeout(300);
    // ProcessUserInput lets events run during the wait, so the zero-delay timer fires inside the
    // outer call.
    client.setWaitMode(XmlRpcClient::WaitMode::ProcessUserInput);
    bool wasBusy = false;
    XmlRpcResult nested;
    QTimer::singleShot(0, [&] {
        wasBusy = client.isBusy();
        // The nested call must be refused at once while the outer call is still waiting.
        nested = client.call(QStringLiteral("Alias"));
    });
    const XmlRpcResult outer = client.call(QStringLiteral("Alias"));
    EXPECT_TRUE(wasBusy);
    ASSERT_TRUE(nested.isFailure());
    EXPECT_EQ(nested.message(),
              QStringLiteral("È già in corso una chiamata al server: attendere che finisca."));
    EXPECT_TRUE(outer.isFailure()); // the hanging server's time-out
    // One request means the refused call never reached the server.
    EXPECT_EQ(server.requests().size(), 1);
}

} // namespace
