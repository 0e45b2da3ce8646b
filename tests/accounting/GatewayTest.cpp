/*
 * Tests the accounting module in server mode. ServerFixture points the data module at a local test
 * data server that runs statements on the fixture's own database, so a change sent through the
 * gateway can be read back from the workstation database. Each test sends queries, statements,
 * numbering or totalling through the gateway. It checks the result and the request the server
 * recorded, across plain and compressed replies, a scripted fault, a garbage reply and a refused
 * connection. Every failure must come back as false, a warning or an exception, and PDC keeps its
 * 11 rows after each failed delete.
 */
#include "AccountingFixture.h"

#include "platform/XmlRpcClient.h"
#include "tests/platform/TestDataServer.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace acctfixture;
using testsupport::TestDataServer;

namespace {

// The accounting module in server mode, against a test data server that runs
// its statements on the fixture's own data folder.
struct ServerFixture : Fixture {
    // Held by the fixture so tests can script the server's next answer and read the requests it
    // recorded.
    std::unique_ptr<TestDataServer> server;
    ServerFixture()
    {
        server = std::make_unique<TestDataServer>(QDir(dataFolder()).filePath("tarvello.sqlite"));
        ws->dm->ConfigureServer(true, "127.0.0.1", QString::number(server->port()), false);
        ws->dm->gateway().client().setTimeout(3000);
    }
};

} // namespace

TEST(AccountingGateway, QueriesComePlainOrInCompressedBlocks)
{
    ServerFixture f;
    accounting::TDM &dm = *f.ws->dm;
    // The last ConfigureServer argument switches compression, so the same query runs once over
    // each reply form. Ordered by CSP, both forms must give 11 rows with "Crediti" first.
    for (bool compress : {false, true}) {
        dm.ConfigureServer(true, "127.0.0.1", QString::number(f.server->port()), compress);
        ASSERT_TRUE(dm.OpenSql("SELECT CSP, Descr FROM PDC ORDER BY CSP", dm.Query, true)) << f.ws->warnings().join("|").toStdString();
        EXPECT_EQ(dm.Query->recordCount(), 11) << compress;
        dm.Query->first();
        EXPECT_EQ(dm.Query->fieldByName("Descr").asString(), "Crediti");
    }
    // The update goes through the server but is checked in the local database, which shows the
    // server writes the fixture's own data.
    EXPECT_TRUE(dm.ExecSql("UPDATE PDC SET Descr = 'Ricavi vari' WHERE CSP = '40'"));
    EXPECT_EQ(f.ws->db.scalar("SELECT Descr FROM PDC WHERE CSP = '40'").toString(), "Ricavi vari");
    EXPECT_TRUE(f.ws->warnings().isEmpty());
    // The update was the last call, so the last recorded request body names the ExecSql method.
    const QByteArray body = f.server->requests().last().body;
    EXPECT_TRUE(body.contains("<methodName>ExecSql</methodName>"));
}

TEST(AccountingGateway, AFaultIsAClearErrorAndNothingStaleIsRead)
{
    ServerFixture f;
    accounting::TDM &dm = *f.ws->dm;
    ASSERT_TRUE(dm.OpenSql("SELECT CSP FROM PDC", dm.Query, true));
    // The query before the fault succeeds, so the false return after it shows the fault is
    // reported even while dm.Query already holds rows. The fault's code and text reach the warning
    // as "Error: (3) tabella bloccata".
    f.server->answerFault(3, "tabella bloccata");
    EXPECT_FALSE(dm.OpenSql("SELECT CSP FROM PDC WHERE CSP = '10'", dm.Query, true));
    EXPECT_EQ(f.ws->warnings().last(), "Error: (3) tabella bloccata");
    EXPECT_FALSE(dm.ExecSql("DELETE FROM PDC"));
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM PDC"), 11);
    // The numbering reads through the gateway and reports the failure as none.
    EXPECT_EQ(dm.LastRegistrationNumber("2024"), 0);
    // The books-level call raises BooksError for the same failure instead of returning 0.
    EXPECT_THROW(dm.registrations().lastRegistrationNumber(2024), accounting::BooksError);
    EXPECT_FALSE(dm.TotalizzaPDC(0, QDate(2024, 1, 1), QDate(2024, 12, 31)));
}

TEST(AccountingGateway, GarbageAndARefusedConnectionAreClearErrors)
{
    ServerFixture f;
    accounting::TDM &dm = *f.ws->dm;
    f.server->answerGarbage("<html>no</html>");
    EXPECT_FALSE(dm.OpenSql("SELECT CSP FROM PDC", dm.Query, true));
    EXPECT_FALSE(f.ws->warnings().isEmpty());

    // Opening the probe and letting it close at the end of the block leaves a port with no
    // listener, so the connection is refused.
    quint16 closedPort;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    dm.ConfigureServer(true, "127.0.0.1", QString::number(closedPort), false);
    const int before = int(f.ws->warnings().size());
    EXPECT_FALSE(dm.ExecSql("DELETE FROM PDC"));
    ASSERT_EQ(f.ws->warnings().size(), before + 1);
    // The refusal adds exactly one warning, and that warning holds no CRLF pair.
    EXPECT_FALSE(f.ws->warnings().last().contains("\r\n"));
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM PDC"), 11);
}

TEST(AccountingGateway, RemoteTotallingCallsTheServersMethod)
{
    ServerFixture f;
    accounting::TDM &dm = *f.ws->dm;
    // The return value is ignored; only the request is checked. The dates travel as day/month/year
    // text and the body carries LIT.
    dm.TotalizzaPDC(1, QDate(2001, 1, 1), QDate(2001, 12, 31));
    const QByteArray body = f.server->requests().last().body;
    EXPECT_TRUE(body.contains("<methodName>TotalizzaPDC</methodName>"));
    EXPECT_TRUE(body.contains("01/01/2001"));
    EXPECT_TRUE(body.contains("31/12/2001"));
    EXPECT_TRUE(body.contains("LIT"));
}
