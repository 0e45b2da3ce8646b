// In server mode the books are the data server's: the year of the
// registration that booked a payment or a batch (ANNOREG) is added to the
// server's tables, filled for what was booked before, and written and cleared
// there by the payment import and by deleting the registration. The server is
// the tests' data server speaking the programs' own dialect, on a copy of the
// data whose tables lack the field, as a server of an older installation.

#include "ImportFixture.h"

#include "accounting/PaymentImport.h"
#include "accounting/TDM.h"
#include "engine/MemTable.h"
#include "platform/XmlRpcClient.h"
#include "tests/platform/TestDataServer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

using namespace acctfixture;
using testsupport::TestDataServer;

namespace {

// The booking of a payment or batch as the server stores it: "NREG/ANNOREG".
QString serverBooking(accounting::TDM &dm, const QString &sql)
{
    if (!dm.OpenSql(sql, dm.Query, true))
        return QStringLiteral("<errore>");
    dm.Query->first();
    if (dm.Query->eof())
        return QStringLiteral("<nessuna riga>");
    return dm.Query->fieldByName("NREG").asString() + QLatin1Char('/') + dm.Query->fieldByName("ANNOREG").asString();
}

} // namespace

TEST(AccountingGatewayBookingYear, TheServersTablesGetTheYearAndThePaymentImportWritesAndFreesItThere)
{
    ImportFixture f;
    engine::Database &db = f.ws->db;
    seedDueDates(db);
    // Booked by an older version: the number alone.
    db.exec("UPDATE PAGRISC SET NREG = 3 WHERE CHIAVE = '4-2024/1'");
    db.exec("UPDATE RIBAT SET NREG = 2 WHERE CODICEUNIC = '20240601/2'");
    // The server's copy of the data, whose tables lack the year.
    const QString serverFile = f.dir.file("server.sqlite");
    db.exec(QStringLiteral("VACUUM INTO '%1'").arg(serverFile));
    QString error;
    ASSERT_TRUE(TestDataServer::execSql(serverFile,
                                        "ALTER TABLE PAGRISC DROP COLUMN ANNOREG; ALTER TABLE RIBAT DROP COLUMN ANNOREG",
                                        &error))
        << error.toStdString();
    TestDataServer server(serverFile);
    server.speakProgramDialect(&schema::catalogue());
    accounting::TDM &dm = *f.ws->dm;
    dm.ConfigureServer(true, "127.0.0.1", QString::number(server.port()), false);
    dm.gateway().client().setTimeout(5000);

    // A start in server mode, then another: no warning, the year is the server's.
    dm.UpgradeTables();
    EXPECT_EQ(f.ws->warnings(), QStringList());
    EXPECT_EQ(serverBooking(dm, "SELECT NREG, ANNOREG FROM PAGRISC.DB WHERE CHIAVE = \"4-2024/1\""), "3/2024");
    EXPECT_EQ(serverBooking(dm, "SELECT NREG, ANNOREG FROM RIBAT.DB WHERE CODICEUNIC = \"20240601/2\""), "2/2024");
    dm.UpgradeTables();
    EXPECT_EQ(f.ws->warnings(), QStringList());

    // "Importazione pagamenti" books a payment on the server, with its year.
    namespace PI = accounting::PaymentImport;
    QList<PI::Payment> listed = PI::LoadPayments(dm.books(), 2024);
    QList<PI::Payment> selected;
    for (const PI::Payment &p : listed)
        if (p.chiave.trimmed() == QLatin1String("1-2024/1"))
            selected << p;
    ASSERT_EQ(selected.size(), 1) << f.ws->warnings().join('|').toStdString();
    const int n = PI::RegisterPayments(dm.books(), dm.registrations(), selected, f.conti);
    EXPECT_GT(n, 0);
    EXPECT_EQ(serverBooking(dm, "SELECT NREG, ANNOREG FROM PAGRISC.DB WHERE CHIAVE = \"1-2024/1\""),
              QStringLiteral("%1/2024").arg(n));
    // Deleting the registration frees it, there.
    dm.registrations().remove({n, selected.first().dataReg});
    EXPECT_EQ(serverBooking(dm, "SELECT NREG, ANNOREG FROM PAGRISC.DB WHERE CHIAVE = \"1-2024/1\""), "/");
    EXPECT_EQ(f.ws->warnings(), QStringList());
    // The workstation's own folder was left alone.
    EXPECT_TRUE(db.scalar("SELECT NREG FROM PAGRISC WHERE CHIAVE = '1-2024/1'").isNull());
}
