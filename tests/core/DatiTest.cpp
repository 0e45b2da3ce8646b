/*
 * Exercises core::TDati, which opens the catalogue's tables, memory tables and queries on one
 * database. The tests cover lookups by name, counters that number headers and lines, handlers that
 * refuse a delete or post with a warning, removal of an article's links, code generation, a
 * computed memory-table field, the work-site filter driven by the property list, and the local and
 * server SQL paths. Fixture gives each test a fresh data folder, a scripted interaction whose
 * warnings are read back and a fixed clock; ServerFixture adds a local data server.
 */
#include "core/Dati.h"

#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/ScriptedUserInteraction.h"
#include "platform/XmlRpcClient.h"
#include "schema/Schema.h"
#include "tests/platform/TestDataServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace engine;
using platform::ScriptedUserInteraction;
using testsupport::TestDataServer;

namespace {

struct Fixture {
    testsupport::TempDir dir;
    Database db{schema::catalogue()};
    ScriptedUserInteraction ui;
    platform::FixedClock clock{QDate(2005, 6, 15)};
    std::unique_ptr<core::TDati> dati;
    Fixture()
    {
        platform::setClock(&clock);
        Database::createDataFolder(schema::catalogue(), dir.file("Doc"));
        db.openDataFolder(dir.file("Doc"), dir.file("Tmp"));
        dati = std::make_unique<core::TDati>(db, &ui);
        dati->OpenTables();
    }
    // Releases TDati before clearing the clock, the reverse of construction, so the global clock
    // stays set for as long as TDati exists.
    ~Fixture()
    {
        dati.reset();
        platform::setClock(nullptr);
    }
    QStringList warnings() const { return ui.texts(ScriptedUserInteraction::Shown::Warning); }
};

// Lookups ignore case ("docT00", "querymag") and are split by kind, so GetTable misses the memory
// table QueryMag. The property list starts with defaults, and OpenTables leaves the chart table
// TPDC closed while DocT00 is open.
TEST(Dati, RegistriesFindComponentsByNameOfTheirKind)
{
    Fixture f;
    EXPECT_EQ(f.dati->GetTable("docT00"), f.dati->DocT00);
    EXPECT_EQ(f.dati->GetTable("QueryMag"), nullptr);
    EXPECT_EQ(f.dati->GetMemTable("querymag"), f.dati->QueryMag);
    EXPECT_EQ(f.dati->GetDataSource("DataSource2"), f.dati->DataSource2);
    EXPECT_EQ(f.dati->GetTable("nothing"), nullptr);
    EXPECT_TRUE(f.dati->GetPropertyList()->getBool("_CBStatoAPE"));
    EXPECT_EQ(f.dati->GetPropertyList()->getInt("_CBMeseCantiere"), -1);
    EXPECT_TRUE(f.dati->GetCalcEvents()->GetEvent("magazzinocalcfields") != nullptr);
    EXPECT_FALSE(f.dati->TPDC->isActive());
    EXPECT_TRUE(f.dati->DocT00->isActive());
}

// A header takes NUMERO from its counter at append, so a cancelled append still uses its number
// (1, then 2), and defaults such as TRASP_CURA are filled in. A detail line takes AUTOINC from its
// counter only when none is given: an explicit 77 is kept.
TEST(Dati, HeaderAndLineNumbersComeFromTheCounters)
{
    Fixture f;
    Table &h = *f.dati->DocT00;
    h.append();
    EXPECT_EQ(h.fieldByName("NUMERO").asInteger(), 1);
    EXPECT_EQ(h.fieldByName("TRASP_CURA").asString(), "Cedente");
    h.cancel(); // the number is used up
    h.append();
    EXPECT_EQ(h.fieldByName("NUMERO").asInteger(), 2);
    h.fieldByName("ANNO").setValue("2005");
    h.post();
    Table &d = *f.dati->DocD00;
    d.append();
    d.fieldByName("NUMERO").setValue(2);
    d.post();
    EXPECT_EQ(d.fieldByName("AUTOINC").asInteger(), 1);
    d.append();
    d.fieldByName("NUMERO").setValue(2);
    d.fieldByName("AUTOINC").setValue(77);
    d.post();
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM docd00 WHERE AUTOINC=77").toInt(), 1);
    EXPECT_EQ(d.recordCount(), 2); // the detail follows the header on NUMERO
}

// A refusal shows one warning, throws AbortException and leaves the dataset as it was. Price type
// AC cannot be removed and is still found afterwards; a site with a blank code stays in Insert
// state until it gets one. A new site defaults to state A and the clock's date, and gets its
// NUMERO at post.
TEST(Dati, RefusingHandlersWarnAndAbortSilently)
{
    Fixture f;
    Table &types = *f.dati->TipoListini;
    ASSERT_TRUE(types.findKey({"AC"}));
    EXPECT_EQ(types.fieldByName("_TipoPRZ").asString(), "Acquisto");
    EXPECT_THROW(types.remove(), AbortException);
    EXPECT_EQ(f.warnings(), QStringList{"Impossibile cancellare questo record."});
    EXPECT_TRUE(types.findKey({"AC"}));

    Table &sites = *f.dati->TCantieri;
    sites.append();
    EXPECT_EQ(sites.fieldByName("STATO").asString(), "A");
    EXPECT_EQ(sites.fieldByName("DATAAPE").asDate(), QDate(2005, 6, 15));
    sites.fieldByName("CCOMMESSA").setValue("   ");
    EXPECT_THROW(sites.post(), AbortException);
    EXPECT_EQ(f.warnings().last(), "Non posso confermare una commessa senza codice.");
    EXPECT_EQ(sites.state(), Dataset::State::Insert);
    sites.fieldByName("CCOMMESSA").setValue("C1");
    sites.post();
    EXPECT_EQ(sites.fieldByName("NUMERO").asInteger(), 1);

    // ACCORPA is kept only while the rate is zero; setting IVA to 22 clears it at the next post.
    Table &vat = *f.dati->T_IVA;
    vat.append();
    vat.fieldByName("CODICEIVA").setValue("0");
    vat.fieldByName("ACCORPA").setValue(true);
    vat.post();
    EXPECT_TRUE(vat.fieldByName("ACCORPA").asBoolean()); // zero rate keeps it
    vat.edit();
    vat.fieldByName("IVA").setValue(22);
    vat.post();
    EXPECT_FALSE(vat.fieldByName("ACCORPA").asBoolean());
}

// The links table is opened and refreshed first, so the test also checks that a removal leaves it
// active with its rows reloaded. After A2 goes too, only the lower-case link Y is left.
TEST(Dati, DeletingAnArticleDeletesItsLinks)
{
    Fixture f;
    f.db.exec("INSERT INTO Listino (CODICE) VALUES ('A1'), ('A2')");
    f.db.exec("INSERT INTO Conness (CODICE, CODICEINT) VALUES ('A1','X'), ('a1','Y'), ('A2','Z')");
    Table &art = *f.dati->Listini;
    art.refresh();
    Table &links = *f.dati->Connessioni; // open, as the links grid keeps it
    links.refresh();
    ASSERT_EQ(links.recordCount(), 3);
    ASSERT_TRUE(art.locate("CODICE", {"A1"}));
    art.remove();
    EXPECT_TRUE(links.isActive());
    EXPECT_EQ(links.recordCount(), 2); // it shows what is left
    // Deleting stops at the first link of another code in index order: "a1"
    // sorts after "A2", so its link stays.
    EXPECT_EQ(f.db.scalar("SELECT GROUP_CONCAT(CODICEINT) FROM (SELECT CODICEINT FROM Conness ORDER BY CODICEINT)").toString(), "Y,Z");
    ASSERT_TRUE(art.locate("CODICE", {"A2"}));
    art.remove();
    EXPECT_EQ(f.db.scalar("SELECT GROUP_CONCAT(CODICEINT) FROM Conness").toString(), "Y");
}

// NextCodeByPattern takes the highest stored code matching a LIKE pattern and adds one to its
// digits, keeping their width and the fixed text: A0099 gives A0100, and 0041/B gives 0042/B. With
// no match it gives "1". GetDocCSP prefers the customer's CSP and falls back to the document
// type's, trimmed: C2 has none, so ' 40-1 ' gives 40-1.
TEST(Dati, NextCodeByPatternAndCounterAccount)
{
    Fixture f;
    EXPECT_EQ(f.dati->NextCodeByPattern("CODICE", "Listino.dbf", "A%"), "1");
    f.db.exec("INSERT INTO Listino (CODICE) VALUES ('A0099'), ('A0012'), ('0041/B'), ('B7')");
    EXPECT_EQ(f.dati->NextCodeByPattern("CODICE", "Listino.dbf", "A%"), "A0100");
    EXPECT_EQ(f.dati->NextCodeByPattern("CODICE", "Listino.dbf", "ABC"), "1");
    EXPECT_EQ(f.dati->NextCodeByPattern("CODICE", "Listino.dbf", "%/B"), "0042/B");

    f.db.exec("INSERT INTO DOC00 (DOC, CSP) VALUES ('FA', ' 40-1 ')");
    f.db.exec("INSERT INTO CLI00 (CODICE, CSP) VALUES ('C1', '50-2'), ('C2', NULL)");
    EXPECT_EQ(f.dati->GetDocCSP("FA", "C1"), "50-2");
    EXPECT_EQ(f.dati->GetDocCSP("FA", "C2"), "40-1");
    EXPECT_TRUE(f.warnings().isEmpty());
}

// The first OpenSql runs before any article exists and yields no rows; the second reads the two
// inserted articles in code order, so A comes first.
TEST(Dati, MemoryTableCalculationsAndSiteFilter)
{
    Fixture f;
    ASSERT_TRUE(f.dati->OpenSql("SELECT CATEGORIA, CODICE, DESCRIZION, VALUTA, NPEZZI, IVA, UM, QUANT, SCORTA, "
                                "SCORTA_OTT, INVENTARIO, ORDINATO, IMPEGNATO, COSTO FROM Listino",
                                f.dati->QSottoScorta, false));
    f.db.exec("INSERT INTO Listino (CODICE, QUANT, IMPEGNATO, ORDINATO, SCORTA, SCORTA_OTT) VALUES "
              "('A', 10, 2, 0, 5, 12), ('B', 10, 2, 0, 0, 0)");
    ASSERT_TRUE(f.dati->OpenSql("SELECT CODICE, QUANT, IMPEGNATO, ORDINATO, SCORTA, SCORTA_OTT FROM Listino ORDER BY CODICE",
                                f.dati->QSottoScorta, false));
    MemTable &q = *f.dati->QSottoScorta;
    q.first();
    EXPECT_EQ(q.fieldByName("ordinare").asFloat(), 4);
    q.next();
    EXPECT_EQ(q.fieldByName("ordinare").asFloat(), 1);

    f.db.exec("INSERT INTO DOC00 (DOC, COMMESSE) VALUES ('BL', 'Buono lavoro'), ('FA', 'Fattura')");
    f.db.exec("INSERT INTO doct00 (NUMERO, TIPODOC, CCOMMESSA, DATA) VALUES "
              "(1, 'BL', 'S1', '2005-03-10'), (2, 'BL', 'S1', '2005-05-02'), (3, 'FA', 'S2', '2005-03-01')");
    f.db.exec("INSERT INTO Cantieri (NUMERO, CCOMMESSA, STATO) VALUES (1, 'S1', 'A'), (2, 'S2', 'C'), (3, 'S3', NULL)");
    core::TPropertyList &p = *f.dati->GetPropertyList();
    Table &sites = *f.dati->TCantieri;
    // With the filter on, each refresh reapplies the property list. Months count from zero (March
    // 2, May 4). _CBStatoCHIU false drops closed S2, leaving S1 and S3. Year 2005 with month 4
    // keeps S1, whose last voucher is in May, but month 2 keeps none. The second year and month
    // pair keeps any site with a voucher in March, which is S1. Then _CBStatoAPE false drops S1.
    sites.setFiltered(true);
    EXPECT_EQ(sites.recordCount(), 3);
    p.setBool("_CBStatoCHIU", false);
    sites.refresh();
    EXPECT_EQ(sites.recordCount(), 2);
    p.setInt("_RxSpinAnnoCantiere", 2005);
    p.setInt("_CBMeseCantiere", 4); // May: S1's last voucher
    sites.refresh();
    EXPECT_EQ(sites.recordCount(), 1);
    p.setInt("_CBMeseCantiere", 2); // March is not S1's last voucher month
    p.setInt("_RxSpinAnnoCantiere2", 0);
    sites.refresh();
    EXPECT_EQ(sites.recordCount(), 0);
    p.setInt("_RxSpinAnnoCantiere", 0);
    p.setInt("_RxSpinAnnoCantiere2", 2005);
    p.setInt("_CBMeseCantiere2", 2); // any voucher in March
    sites.refresh();
    EXPECT_EQ(sites.recordCount(), 1);
    p.setBool("_CBStatoAPE", false);
    sites.refresh();
    EXPECT_EQ(sites.recordCount(), 0);
}

// Query1 lists each line of each work voucher of each site once, with the
// article's category when the article exists.
TEST(Dati, WorkSiteMaterialsQuery)
{
    Fixture f;
    f.db.exec("INSERT INTO DOC00 (DOC, COMMESSE) VALUES ('BL', 'Buono lavoro'), ('FA', 'Fattura')");
    f.db.exec("INSERT INTO Cantieri (NUMERO, CCOMMESSA, RAGSOC1, DATAAPE) VALUES (1, 'S1', 'Rossi', '2005-01-10'), "
              "(2, 'S2', 'Bianchi', '2005-02-01')");
    f.db.exec("INSERT INTO doct00 (NUMERO, TIPODOC, CCOMMESSA, DATA) VALUES (10, 'BL', 'S1', '2005-03-10'), "
              "(11, 'FA', 'S1', '2005-03-11'), (12, 'BL', 'S2', '2005-04-01')");
    // Voucher 10 has two A1 lines yet gives one row. ZZ, missing from Listino, comes back with an
    // empty category, and invoice 11 of site S1 does not appear.
    f.db.exec("INSERT INTO docd00 (NUMERO, RIGA, CODART, DESCRIZION, QTA, PREZZO2) VALUES "
              "(10, 100, 'A1', 'Cavo', 2, 10), (10, 200, 'A1', 'Cavo', 2, 10), (10, 300, 'ZZ', 'Altro', 1, 5), "
              "(11, 100, 'A1', 'Cavo', 9, 90), (12, 100, 'A1', 'Cavo', 1, 5)");
    f.db.exec("INSERT INTO Listino (CODICE, CATEGORIA) VALUES ('A1', 'Cavi')");
    engine::Query &q = *f.dati->Query1;
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next())
        rows << QStringList{q.fieldByName("CCOMMESSA").asString(), q.fieldByName("NUMERO1").asString(),
                            q.fieldByName("CODART").asString(), q.fieldByName("CATEGORIA").asString(),
                            q.fieldByName("COMMESSE").asString()}
                    .join('|');
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"S1|10|A1|Cavi|Buono lavoro", "S1|10|ZZ||Buono lavoro", "S2|12|A1|Cavi|Buono lavoro"}));
    EXPECT_FALSE(f.dati->GetTable("Query1")); // queries are not registered
    EXPECT_TRUE(f.warnings().isEmpty());
}

// A failing local statement shows one warning and leaves the memory table with the rows of the
// last good load. ExecSql reports failure as false, and the double-quoted "Rossi" is stored as
// text.
TEST(Dati, LocalSqlFailureIsShownAndReportedAndKeepsTheRows)
{
    Fixture f;
    f.db.exec("INSERT INTO CLI00 (CODICE) VALUES ('C1'), ('C2')");
    MemTable &t = *f.dati->QImportazione;
    ASSERT_TRUE(f.dati->OpenSql("select CODICE from CLI00", &t, true));
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_FALSE(f.dati->OpenSql("select NOPE from CLI00", &t, true));
    EXPECT_EQ(f.warnings().size(), 1);
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_FALSE(f.dati->ExecSql("update NOTABLE set X = 1"));
    EXPECT_TRUE(f.dati->ExecSql("update CLI00 set RAGIONE = \"Rossi\" where CODICE = \"C1\""));
    EXPECT_EQ(f.db.scalar("SELECT RAGIONE FROM CLI00 WHERE CODICE='C1'").toString(), "Rossi");
}

// The server-side table has a NOTE with a percent sign and CR LF, plus a row with a NULL and an
// empty text, so transport and null handling are both tested. TDati is then pointed at the local
// server with a timeout of 3000.
struct ServerFixture : Fixture {
    QString serverDb = dir.file("server.sqlite");
    std::unique_ptr<TestDataServer> server;
    ServerFixture()
    {
        QString error;
        TestDataServer::execSql(serverDb,
                                "CREATE TABLE cli (CODICE TEXT, RAGIONE TEXT, NOTE TEXT);"
                                "INSERT INTO cli VALUES ('C1', 'Rossi', 'a%b\r\nc'), ('C2', NULL, '')",
                                &error);
        server = std::make_unique<TestDataServer>(serverDb);
        server->setAlias("/srv/dati");
        dati->ConfigureServer(true, "127.0.0.1", QString::number(server->port()), false);
        dati->Client().setTimeout(3000);
    }
};

// The same rows must load with and without compression, with NOTE intact and NULL still distinct
// from empty text. While the server answers, ServerDataPath gives the server's alias.
TEST(DatiServer, ResultsLoadWithAndWithoutCompression)
{
    ServerFixture f;
    MemTable &t = *f.dati->QImportazione;
    for (bool compress : {false, true}) {
        f.dati->ConfigureServer(true, "127.0.0.1", QString::number(f.server->port()), compress);
        ASSERT_TRUE(f.dati->OpenSql("select * from cli order by CODICE", &t, true)) << f.warnings().join("|").toStdString();
        ASSERT_EQ(t.recordCount(), 2);
        t.first();
        EXPECT_EQ(t.fieldByName("NOTE").asString(), "a%b\r\nc");
        t.next();
        EXPECT_TRUE(t.fieldByName("RAGIONE").isNull());
        EXPECT_FALSE(t.fieldByName("NOTE").isNull());
    }
    EXPECT_TRUE(f.dati->ExecSql("update cli set RAGIONE = 'Bianchi' where CODICE = 'C2'"));
    EXPECT_TRUE(f.warnings().isEmpty());
    EXPECT_EQ(f.dati->ServerDataPath(f.dir.path(), f.dir.path()), "/srv/dati");
}

// The work-site filter's voucher statement asks for the headers' columns only.
TEST(DatiServer, TheVoucherStatementSelectsTheHeadersColumns)
{
    ServerFixture f;
    QString error;
    // Both tables have an IVA column, so the check decodes the base64 SQL in the last request body
    // and requires a select of T.* only.
    ASSERT_TRUE(TestDataServer::execSql(f.serverDb,
                                        "CREATE TABLE DOCT00 (NUMERO, TIPODOC, CCOMMESSA, DATA, IVA);"
                                        "CREATE TABLE DOC00 (DOC, COMMESSE, IVA);"
                                        "INSERT INTO DOCT00 VALUES (1, 'BL', 'S1', '2005-05-02', '22');"
                                        "INSERT INTO DOC00 VALUES ('BL', 'Buono lavoro', 'X')",
                                        &error))
        << error.toStdString();
    f.dati->GetPropertyList()->setInt("_RxSpinAnnoCantiere", 2005);
    f.dati->GetPropertyList()->setInt("_CBMeseCantiere", 4);
    EXPECT_TRUE(f.dati->LastVoucherInMonth("S1"));
    ASSERT_FALSE(f.server->requests().isEmpty());
    const QByteArray body = f.server->requests().last().body;
    const int start = body.indexOf("<base64>") + 8;
    const QByteArray sql = QByteArray::fromBase64(body.mid(start, body.indexOf("</base64>") - start));
    EXPECT_TRUE(sql.startsWith("Select T.* from DOCT00 T, DOC00 D")) << sql.toStdString();
    EXPECT_TRUE(f.warnings().isEmpty()) << f.warnings().join('|').toStdString();
}

// A fault reply is shown as "Error: (code) text", and a server-side SQL error and a non-XML reply
// fail too. In every case QImportazione keeps its two earlier rows.
TEST(DatiServer, FaultsAndFailuresAreShownAndLeaveTheTableAsItWas)
{
    ServerFixture f;
    MemTable &t = *f.dati->QImportazione;
    ASSERT_TRUE(f.dati->OpenSql("select * from cli", &t, true));
    f.server->answerFault(3, "x");
    EXPECT_FALSE(f.dati->OpenSql("select * from cli where 0", &t, true));
    EXPECT_EQ(f.warnings().last(), "Error: (3) x");
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_FALSE(f.dati->ExecSql("delete from cli"));
    f.server->answerNormally();
    EXPECT_FALSE(f.dati->OpenSql("select * from missing_table", &t, true)); // fails on the server
    EXPECT_EQ(t.recordCount(), 2);
    f.server->answerGarbage("<html>nope</html>");
    EXPECT_FALSE(f.dati->OpenSql("select * from cli", &t, true));
    EXPECT_EQ(t.recordCount(), 2);
}

// With nobody listening, ServerDataPath falls back to Doc under the second folder given, warns,
// leaves server mode and writes "N" to Server/Attivo in the ini under the first folder, which was
// set true beforehand so the change shows.
TEST(DatiServer, UnreachableServerFallsBackToTheLocalFolder)
{
    ServerFixture f;
    const quint16 port = f.server->port();
    f.server.reset(); // nobody listens any more
    f.dati->ConfigureServer(true, "127.0.0.1", QString::number(port), false);
    platform::IniFile::writeBoolTo(f.dir.file("Tarvello.ini"), "Server", "Attivo", true);
    const QString folder = f.dati->ServerDataPath(f.dir.path(), "/opt/tarvello");
    EXPECT_EQ(folder, QDir("/opt/tarvello").filePath("Doc"));
    EXPECT_EQ(f.warnings().last(), "Impossibile contattare il SERVER.");
    EXPECT_FALSE(f.dati->ServerMode());
    platform::IniFile ini(f.dir.file("Tarvello.ini"));
    EXPECT_EQ(ini.readString("Server", "Attivo", ""), "N");
}

} // namespace
