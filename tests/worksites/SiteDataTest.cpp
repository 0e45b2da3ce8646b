// The site list's filter, the numbering of new sites, the report and
// document lists with their flags, and the deletion of a site.

#include "WorkSitesFixture.h"

#include "core/DocumentStore.h"
#include "engine/EngineError.h"
#include "engine/MemTable.h"
#include "worksites/SiteData.h"

using namespace worksites;

namespace {

// Fixture with four sites and four documents: three reports of types BL and BR, and one FA
// document for S1 that the filters and the deletion must treat as no report. The r1, r2, r3 and
// other fields keep their NUMERO values for the tests.
class SiteDataTest : public WorkSitesFixture {
protected:
    void SetUp() override
    {
        WorkSitesFixture::SetUp();
        // The report types are set up first, because the documents below are added through them.
        startWithReportTypes();
        // S1: reports in January and in March (latest); S2 closed, one
        // report on 29 February; S3 open without reports; S4 blank state.
        addSite(1, QStringLiteral("S1"), QStringLiteral("C0002"));
        // State "C" makes S2 the only closed site.
        addSite(2, QStringLiteral("S2"), QStringLiteral("C0001"), QStringLiteral("C"));
        addSite(3, QStringLiteral("S3"), QStringLiteral("C0002"));
        // An empty state string gives the "blank state" case that the open filter must count as
        // open.
        addSite(4, QStringLiteral("S4"), QStringLiteral("C0003"), QString());
        r1 = addReport("BL", "1", "S1", {2024, 1, 31}, {{"PRESA16", 2}});
        r2 = addReport("BR", "2", "S1", {2024, 3, 1}, {{"PRESA16", 1}});
        r3 = addReport("BL", "3", "S2", {2024, 2, 29}, {{"CAVO3G15", 10}});
        other = addReport("FA", "9", "S1", {2024, 4, 2}, {{"INTER1P", 1}});
    }

    // The sites that the filter lets through, by code in NUMERO order.
    QStringList listed(const SiteFilter &filter, bool recordFilter)
    {
        // The filter is written into the data module first, because both paths below read it from
        // there.
        WriteSiteFilter(dati(), filter);
        engine::Table &sites = *dati().TCantieri;
        // The table is closed while its index and filter change and is reopened at the end, so the
        // listing reads them fresh.
        sites.close();
        sites.setIndexName(QStringLiteral("PRIMARY"));
        // Either a per-record filter, with the written filter cleared, or the data module's own
        // ApplySiteFilter. The test expects both to list the same sites.
        if (recordFilter) {
            ClearSiteFilter(dati());
            sites.setFiltered(true);
        } else {
            ApplySiteFilter(dati());
        }
        sites.open();
        QStringList out;
        for (sites.first(); !sites.eof(); sites.next())
            out << sites.fieldByName(QStringLiteral("CCOMMESSA")).asString();
        // Both filters are reset so the next call, and the next case, starts from an unfiltered
        // table.
        sites.setFiltered(false);
        ClearSiteFilter(dati());
        return out;
    }

    // Returns the NUMDOC of each row in table order, trimmed, so the values compare with plain
    // strings like "12/A".
    QStringList listedNumbers(engine::MemTable &list)
    {
        QStringList out;
        for (list.first(); !list.eof(); list.next())
            out << list.fieldByName(QStringLiteral("NUMDOC")).asString().trimmed();
        return out;
    }

    qint64 r1 = 0, r2 = 0, r3 = 0, other = 0;
};

// Each case runs through both filter paths, with the case name on any failure.
TEST_F(SiteDataTest, TheFilterListsTheSitesItAcceptsWithBoundValuesAsTheDataModuleDoes)
{
    struct Case {
        const char *name;
        SiteFilter filter;
        QStringList expected;
    };
    // Month -1 and year 0 mean no test. Months count from 0, so 2 is March. month/year test the
    // site's latest report and month2/year2 test any of its reports. For example, S1's latest
    // report is in March, so month 0 lists nothing, while month2 0 lists S1.
    auto f = [](bool open, bool closed, QString customer = {}, int month = -1, int year = 0, int month2 = -1,
                int year2 = 0) {
        SiteFilter x;
        x.open = open;
        x.closed = closed;
        x.customer = std::move(customer);
        x.month = month;
        x.year = year;
        x.month2 = month2;
        x.year2 = year2;
        return x;
    };
    // The "invoices" case picks month 3, the month of the FA document. No site is listed, because
    // only reports count.
    const QList<Case> cases = {
        {"open, blank state counts as open", f(true, false), {"S1", "S3", "S4"}},
        {"closed", f(false, true), {"S2"}},
        {"neither", f(false, false), {}},
        {"both", f(true, true), {"S1", "S2", "S3", "S4"}},
        {"addressee in lower case", f(true, true, QStringLiteral(" c0002 ")), {"S1", "S3"}},
        {"hostile addressee finds nothing", f(true, true, QStringLiteral("x' OR '1'='1")), {}},
        {"latest report in March", f(true, true, {}, 2, 2024), {"S1"}},
        {"January is not S1's latest", f(true, true, {}, 0, 2024), {}},
        {"leap day in February", f(true, true, {}, 1, 2024), {"S2"}},
        {"any report in January", f(true, true, {}, -1, 0, 0, 2024), {"S1"}},
        {"any report in February of another year", f(true, true, {}, -1, 0, 1, 2023), {}},
        {"both month tests", f(true, true, {}, 2, 2024, 0, 2024), {"S1"}},
        {"invoices are not reports", f(true, true, {}, 3, 2024), {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(listed(c.filter, false), c.expected) << c.name;
        // The data module's record filter agrees.
        EXPECT_EQ(listed(c.filter, true), c.expected) << c.name << " (record filter)";
    }
    // Nothing was changed by the hostile text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Cantieri")).toInt(), 4);
}

// The row comes from append(), and PostSite is called on it twice: first refused, then accepted.
TEST_F(SiteDataTest, ANewSiteTakesTheNextNumberInsideItsWriteTransactionAndAnEditKeepsIt)
{
    engine::Table &sites = *dati().TCantieri;
    ClearSiteFilter(dati());
    sites.refresh();
    sites.append();
    // A new site starts in state "A" and is dated on the fixture clock's day.
    EXPECT_EQ(sites.fieldByName(QStringLiteral("STATO")).asString(), QStringLiteral("A"));
    EXPECT_EQ(sites.fieldByName(QStringLiteral("DATAAPE")).asDate(), QDate(2024, 3, 15));
    // A blank code is refused and the row stays to be completed.
    sites.fieldByName(QStringLiteral("CCOMMESSA")).setValue(QStringLiteral("  "));
    // A blank code throws AbortException, warns once, leaves the row in Insert and leaves no
    // transaction open.
    EXPECT_THROW(PostSite(dati(), &answers), engine::AbortException);
    EXPECT_EQ(warnings().last(), QStringLiteral("Non posso confermare una commessa senza codice."));
    EXPECT_EQ(sites.state(), engine::Dataset::State::Insert);
    EXPECT_FALSE(db().inTransaction());
    sites.fieldByName(QStringLiteral("CCOMMESSA")).setValue(QStringLiteral("S5"));
    PostSite(dati(), &answers);
    // Four sites already exist, so the new one takes NUMERO 5.
    EXPECT_EQ(sites.fieldByName(QStringLiteral("NUMERO")).asInteger(), 5);
    EXPECT_FALSE(db().inTransaction());

    // Editing an older site keeps its number.
    ASSERT_TRUE(sites.locate(QStringLiteral("CCOMMESSA"), {QStringLiteral("S2")}));
    sites.edit();
    sites.fieldByName(QStringLiteral("DCOMMESSA")).setValue(QStringLiteral("Nuova descrizione"));
    PostSite(dati(), &answers);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NUMERO FROM Cantieri WHERE CCOMMESSA = 'S2'")).toInt(), 2);
    // Five distinct numbers after the edit means that no number was reused or taken twice.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT NUMERO) FROM Cantieri")).toInt(), 5);
}

// Three more S1 reports whose numbers contain "12" give each flag state its own row. a has both
// flags NULL, b is delivered, and c is invoiced and then reset.
TEST_F(SiteDataTest, TheReportListFiltersByNumberAndByTheTriStateFlags)
{
    // Numbers that hold "12", and flags: never set (NULL), set, reset.
    const qint64 a = addReport("BL", "12", "S1", {2024, 5, 2}, {{"PRESA16", 1}});
    const qint64 b = addReport("BL", "112", "S1", {2024, 5, 3}, {{"PRESA16", 1}});
    const qint64 c = addReport("BL", "12/A", "S1", {2024, 5, 4}, {{"PRESA16", 1}});
    db().exec(QStringLiteral("UPDATE doct00 SET BOLLATO = NULL, FATTURATO = NULL WHERE NUMERO = ?1"), {double(a)});
    ASSERT_TRUE(SetDocumentFlag(dati(), b, QStringLiteral("BOLLATO"), true));
    ASSERT_TRUE(SetDocumentFlag(dati(), c, QStringLiteral("FATTURATO"), true));
    ASSERT_TRUE(SetDocumentFlag(dati(), c, QStringLiteral("FATTURATO"), false));
    // SetDocumentFlag returns false for any column other than BOLLATO and FATTURATO.
    EXPECT_FALSE(SetDocumentFlag(dati(), c, QStringLiteral("TOTALE"), true)); // only the two flags

    // An in-memory list laid out by DefineSiteDocumentList. It is filled again by
    // LoadSiteDocuments for each case.
    engine::MemTable list(db());
    list.setName(QStringLiteral("QVerbaliTest"));
    DefineSiteDocumentList(list);
    list.open();
    list.setIndexName(QStringLiteral("NUM_IDX"));
    SiteDocumentsFilter f;
    f.site = QStringLiteral("S1");
    f.from = {2024, 1, 1};
    f.to = {2024, 12, 31};
    struct Case {
        const char *name;
        QString number;
        bool delivered, toDeliver, invoiced, toInvoice;
        QStringList expected;
    };
    // Traced for "delivered": among the "12" rows only b has BOLLATO true, so only "112" is
    // listed. "To deliver" takes a (NULL) and c (never set). "Invoiced" finds nothing, because c's
    // flag was reset.
    const QList<Case> cases = {
        {"every report of the site", {}, true, true, true, true, {"1", "2", "12", "112", "12/A"}},
        {"a part of the number", QStringLiteral(" 12 "), true, true, true, true, {"12", "112", "12/A"}},
        {"both delivery boxes off filters nothing", QStringLiteral("12"), false, false, true, true, {"12", "112", "12/A"}},
        {"delivered", QStringLiteral("12"), true, false, true, true, {"112"}},
        {"to deliver: never set counts as not set", QStringLiteral("12"), false, true, true, true, {"12", "12/A"}},
        {"to invoice: reset counts as not set", QStringLiteral("12"), true, true, false, true, {"12", "112", "12/A"}},
        {"invoiced", QStringLiteral("12"), true, true, true, false, {}},
        {"hostile number finds nothing", QStringLiteral("\" OR 1=1 --"), true, true, true, true, {}},
    };
    // The same filter is reused, so every case sets all five fields again.
    for (const Case &c : cases) {
        f.number = c.number;
        f.delivered = c.delivered;
        f.toDeliver = c.toDeliver;
        f.invoiced = c.invoiced;
        f.toInvoice = c.toInvoice;
        EXPECT_TRUE(LoadSiteDocuments(dati(), list, f)) << c.name;
        EXPECT_EQ(listedNumbers(list), c.expected) << c.name;
    }
    // The document list takes every document of the site in the range, the invoice included.
    f.reportsOnly = false;
    f.from = {2024, 3, 1};
    f.to = {2024, 4, 30};
    ASSERT_TRUE(LoadSiteDocuments(dati(), list, f));
    EXPECT_EQ(listedNumbers(list), (QStringList{"2", "9"}));
    // Without a site nothing is listed.
    f.site.clear();
    ASSERT_TRUE(LoadSiteDocuments(dati(), list, f));
    EXPECT_TRUE(list.isEmpty());
    list.close();
}

// S1's reports can go only if none of them is the document open in the session. The site goes with
// them.
TEST_F(SiteDataTest, DeletingASiteTakesItsReportsAndTheirStockOrNothing)
{
    engine::Table &sites = *dati().TCantieri;
    ClearSiteFilter(dati());
    sites.refresh();
    // SiteReports holds only BL and BR documents; the FA document comes back from
    // SiteOtherDocuments.
    EXPECT_EQ(SiteReports(dati(), QStringLiteral("S1")), (QList<qint64>{r1, r2}));
    EXPECT_EQ(SiteOtherDocuments(dati(), QStringLiteral("S1")), (QList<qint64>{other}));
    const double stockBefore = stock(QStringLiteral("PRESA16"));

    // S1's last report is the open document: the site and both reports stay.
    const qint64 open = session().NrInt();
    ASSERT_EQ(open, other);
    answers.clear();
    ASSERT_TRUE(commands->host().store().OpenDocument(open, r2, QStringLiteral("BR"), QStringLiteral("Buono di rientro"),
                                                      false));
    ASSERT_TRUE(sites.locate(QStringLiteral("CCOMMESSA"), {QStringLiteral("S1")}));
    // DeleteSite is given r2 as the current document. It refuses, returns ReportsLeft and warns
    // once, and the counts below show that nothing was removed.
    EXPECT_EQ(DeleteSite(dati(), commands->host().store(), r2, &answers), SiteDeletion::ReportsLeft);
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("Non posso cancellare il documento corrente.")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE NUMERO IN (?1, ?2)"), {double(r1), double(r2)})
                  .toInt(),
              2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Cantieri WHERE CCOMMESSA = 'S1'")).toInt(), 1);

    // With another document open the site goes with its reports; their stock comes back.
    ASSERT_TRUE(commands->host().store().OpenDocument(r2, other, QStringLiteral("FA"), QStringLiteral("Fattura"), false));
    ASSERT_TRUE(sites.locate(QStringLiteral("CCOMMESSA"), {QStringLiteral("S1")}));
    EXPECT_EQ(DeleteSite(dati(), commands->host().store(), other, &answers), SiteDeletion::Deleted);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE NUMERO IN (?1, ?2)"), {double(r1), double(r2)})
                  .toInt(),
              0);
    // The report lines in docd00 go as well as their heads in doct00.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO IN (?1, ?2)"), {double(r1), double(r2)})
                  .toInt(),
              0);
    // The stock expected below is traced as follows: r1 took 2 PRESA16 out and r2 returned 1.
    // Undoing both leaves stockBefore + 2 - 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Cantieri WHERE CCOMMESSA = 'S1'")).toInt(), 0);
    // The work report took 2 out, the return brought 1 back: both undone.
    EXPECT_EQ(stock(QStringLiteral("PRESA16")), stockBefore + 2 - 1);
    // The invoice stays, with the site's code.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CCOMMESSA FROM doct00 WHERE NUMERO = ?1"), {double(other)}).toString(),
              QStringLiteral("S1"));
}

} // namespace
