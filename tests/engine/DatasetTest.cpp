#include "EngineFixture.h"

#include "engine/Query.h"
#include "engine/Table.h"
#include "engine/TableStore.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace enginetest;

namespace {

// Supplier articles with NULL keys mixed in, so that paging crosses them.
void fillMag(Database &db, int lists, int perList)
{
    Transaction tx(db);
    for (int l = 0; l < lists; ++l)
        for (int i = 0; i < perList; ++i)
            db.exec("INSERT INTO mag00 (LISTINO, CODICE, PREZZO) VALUES (?1, ?2, ?3)",
                    {l == 0 ? QVariant() : QVariant(QString("L%1").arg(l)),
                     i % 7 == 0 ? QVariant() : QVariant(QString("C%1").arg(i, 4, 10, QChar('0'))),
                     double(i)});
    tx.commit();
}

QStringList keysForward(Table &t)
{
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.fieldByName("LISTINO").asString() + "/" + t.fieldByName("CODICE").asString();
    return out;
}

QStringList keysBackward(Table &t)
{
    QStringList out;
    for (t.last(); !t.bof(); t.prior())
        out.prepend(t.fieldByName("LISTINO").asString() + "/" + t.fieldByName("CODICE").asString());
    return out;
}

TEST(Table, WalksTheIndexOrderBothWaysAcrossPagesAndNullKeys)
{
    DataFolder f;
    fillMag(f.db, 3, 300); // more than one page per list
    Table t(f.db);
    t.setTableName("mag00.dbf");
    t.setIndexName("CODICE");
    t.open();
    const QStringList fwd = keysForward(t);
    ASSERT_EQ(fwd.size(), 900);
    QStringList sorted;
    {
        Statement st = f.db.prepare("SELECT IFNULL(LISTINO,'') || '/' || IFNULL(CODICE,'') FROM mag00 ORDER BY LISTINO, CODICE, rowid");
        while (st.next())
            sorted << st.textValue(0);
    }
    EXPECT_EQ(fwd, sorted);
    const QStringList bwd = keysBackward(t);
    EXPECT_EQ(bwd.size(), sorted.size());
    for (int i = 0; i < std::min(bwd.size(), sorted.size()); ++i)
        if (bwd[i] != sorted[i]) {
            ADD_FAILURE() << "backward differs at " << i << ": " << bwd[i].toStdString() << " vs "
                          << sorted[i].toStdString();
            break;
        }
    EXPECT_EQ(t.recordCount(), 900);
    t.last();
    EXPECT_EQ(t.recNo(), 900);
    t.setRecNo(450);
    EXPECT_EQ(t.recNo(), 450);
    EXPECT_EQ(t.fieldByName("LISTINO").asString() + "/" + t.fieldByName("CODICE").asString(), sorted[449]);
    t.prior();
    EXPECT_EQ(t.recNo(), 449);
}

TEST(Table, SeeksRangesAndMasterDetail)
{
    DataFolder f;
    fillMag(f.db, 3, 20);
    Table t(f.db);
    t.setTableName("mag00.dbf");
    t.setIndexName("CODICE");
    t.open();
    EXPECT_TRUE(t.findKey({"L2", "C0005"}));
    EXPECT_EQ(t.fieldByName("PREZZO").asFloat(), 5.0);
    EXPECT_FALSE(t.findKey({"L2", "ZZZ"}));
    EXPECT_EQ(t.fieldByName("CODICE").asString(), "C0005"); // unchanged on a miss
    t.findNearest({"L1", "C0010A"});
    EXPECT_EQ(t.fieldByName("CODICE").asString(), "C0011");
    t.findNearest({"L9"});
    EXPECT_TRUE(t.eof());

    t.setRange({"L1"}, {"L1"});
    EXPECT_EQ(t.recordCount(), 20);
    t.cancelRange();
    EXPECT_EQ(t.recordCount(), 60);

    // Detail: the articles of the list that the master stands on.
    Table lists(f.db);
    lists.setTableName("mag00.dbf");
    lists.setIndexName("CODICE");
    lists.open();
    lists.findKey({"L2", "C0001"});
    DataSource src(&lists);
    Table detail(f.db);
    detail.setTableName("mag00.dbf");
    detail.setIndexName("CODICE");
    detail.setMasterSource(&src, "LISTINO");
    detail.open();
    EXPECT_EQ(detail.recordCount(), 20);
    EXPECT_EQ(detail.fieldByName("LISTINO").asString(), "L2");
    lists.first(); // the NULL list
    EXPECT_EQ(detail.recordCount(), 20);
    EXPECT_TRUE(detail.fieldByName("LISTINO").isNull());
}

TEST(Dataset, EventsRunInTheClassLibrarysOrder)
{
    DataFolder f;
    Table t(f.db);
    t.setTableName("doct00.DBF");
    QStringList log;
    auto rec = [&log](const char *name) { return [&log, name](Dataset &) { log << name; }; };
    t.beforeOpen = rec("BeforeOpen");
    t.afterOpen = rec("AfterOpen");
    t.beforeInsert = rec("BeforeInsert");
    t.onNewRecord = rec("OnNewRecord");
    t.afterInsert = rec("AfterInsert");
    t.beforeEdit = rec("BeforeEdit");
    t.afterEdit = rec("AfterEdit");
    t.beforePost = rec("BeforePost");
    t.afterPost = rec("AfterPost");
    t.beforeCancel = rec("BeforeCancel");
    t.afterCancel = rec("AfterCancel");
    t.beforeDelete = rec("BeforeDelete");
    t.afterDelete = rec("AfterDelete");
    t.beforeScroll = rec("BeforeScroll");
    t.afterScroll = rec("AfterScroll");
    t.open();
    EXPECT_EQ(log, QStringList({"BeforeOpen", "AfterOpen", "AfterScroll"}));
    log.clear();
    t.append();
    t.fieldByName("NUMERO").setValue(1);
    t.post();
    EXPECT_EQ(log, QStringList({"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                                "AfterScroll", "BeforePost", "AfterPost"}));
    log.clear();
    t.edit();
    t.fieldByName("ANNO").setValue("2004");
    t.cancel();
    EXPECT_EQ(log, QStringList({"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}));
    log.clear();
    t.remove();
    EXPECT_EQ(log, QStringList({"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
    EXPECT_TRUE(t.isEmpty());
}

TEST(Dataset, AbortInBeforePostKeepsTheEditAndWritesNothing)
{
    DataFolder f;
    Table t(f.db);
    t.setTableName("doct00.DBF");
    bool refuse = true;
    t.beforePost = [&refuse](Dataset &d) {
        if (refuse && d.fieldByName("ANNO").asString().isEmpty())
            Abort();
    };
    t.open();
    t.append();
    t.fieldByName("NUMERO").setValue(1);
    EXPECT_THROW(t.post(), AbortException);
    EXPECT_EQ(t.state(), Dataset::State::Insert);
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM doct00").toInt(), 0);
    EXPECT_EQ(t.fieldByName("NUMERO").asInteger(), 1); // the typed value is still there

    // An ordinary exception reaches the caller the same way and writes nothing.
    t.beforePost = [](Dataset &) { throw std::runtime_error("rifiutato"); };
    EXPECT_THROW(t.post(), std::runtime_error);
    EXPECT_EQ(t.state(), Dataset::State::Insert);
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM doct00").toInt(), 0);

    t.beforePost = nullptr;
    t.fieldByName("ANNO").setValue("2004");
    t.post();
    EXPECT_EQ(t.state(), Dataset::State::Browse);
    EXPECT_EQ(f.db.scalar("SELECT ANNO FROM doct00").toString(), "2004");
}

TEST(Dataset, CalculatedFieldsAreComputedPerRowAndNeverStored)
{
    DataFolder f;
    fillMag(f.db, 2, 5);
    Table t(f.db);
    t.setTableName("mag00.dbf");
    t.setIndexName("CODICE");
    t.addCalculatedField("PRZ", FieldType::Float, 0, 2);
    int calls = 0;
    t.onCalcFields = [&calls](Dataset &d) {
        ++calls;
        d.fieldByName("PRZ").setValue(d.fieldByName("PREZZO").asFloat() * 1.22);
    };
    t.open();
    for (t.first(); !t.eof(); t.next())
        EXPECT_DOUBLE_EQ(t.fieldByName("PRZ").asFloat(),
                         std::round(t.fieldByName("PREZZO").asFloat() * 122) / 100);
    EXPECT_GE(calls, 10);
    t.first();
    t.edit();
    t.fieldByName("PREZZO").setValue(10.0);
    EXPECT_DOUBLE_EQ(t.fieldByName("PRZ").asFloat(), 12.2); // follows the edit
    t.post();
    EXPECT_FALSE(f.db.tables().hasField("mag00", "PRZ"));
    EXPECT_THROW(t.fieldByName("PRZ").setValue(1.0), EngineError); // browse state
}

TEST(Dataset, LocateLookupBookmarksAndFilter)
{
    DataFolder f;
    fillMag(f.db, 3, 10);
    Table t(f.db);
    t.setTableName("mag00.dbf");
    t.setIndexName("CODICE");
    t.open();
    EXPECT_TRUE(t.locate("LISTINO;CODICE", {"L1", "c0003"}, Dataset::CaseInsensitive));
    EXPECT_EQ(t.fieldByName("PREZZO").asFloat(), 3.0);
    const Bookmark here = t.bookmark();
    EXPECT_FALSE(t.locate("CODICE", {"nothing"}));
    EXPECT_EQ(t.lookup("LISTINO;CODICE", {"L2", "C0004"}, "PREZZO").toDouble(), 4.0);
    EXPECT_TRUE(t.lookup("CODICE", {"none"}, "PREZZO").isNull());
    t.last();
    t.gotoBookmark(here);
    EXPECT_EQ(t.fieldByName("LISTINO").asString(), "L1");
    EXPECT_EQ(t.fieldByName("CODICE").asString(), "C0003");

    t.onFilterRecord = [](Dataset &d) { return d.fieldByName("PREZZO").asFloat() >= 8; };
    t.setFiltered(true);
    EXPECT_EQ(t.recordCount(), 6);
    int seen = 0;
    for (t.first(); !t.eof(); t.next()) {
        ++seen;
        EXPECT_GE(t.fieldByName("PREZZO").asFloat(), 8);
    }
    EXPECT_EQ(seen, 6);
    EXPECT_FALSE(t.bookmarkValid(here)); // hidden by the filter
    t.setFiltered(false);
    EXPECT_EQ(t.recordCount(), 30);
}

TEST(Dataset, DisabledControlsHearOnceAtTheEnd)
{
    DataFolder f;
    fillMag(f.db, 1, 5);
    Table t(f.db);
    t.setTableName("mag00.dbf");
    t.open();
    DataSource src(&t);
    QSignalSpy changed(&src, &DataSource::dataSetChanged);
    QSignalSpy moved(&src, &DataSource::currentChanged);
    t.disableControls();
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        t.fieldByName("PREZZO").setValue(1.0);
        t.post();
    }
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    t.enableControls();
    EXPECT_EQ(changed.count(), 1);
}

TEST(Dataset, DeleteMovesToTheNextRecordAndRequiredFieldsAreChecked)
{
    DataFolder f;
    fillMag(f.db, 2, 3);
    Table t(f.db);
    t.setTableName("mag00.dbf");
    t.setIndexName("CODICE");
    t.open();
    t.findKey({"L1", "C0001"});
    t.remove();
    EXPECT_EQ(t.fieldByName("CODICE").asString(), "C0002");
    t.last();
    t.remove();
    // The last one: the one before takes its place.
    EXPECT_EQ(t.fieldByName("LISTINO").asString(), "L1");
    EXPECT_TRUE(t.fieldByName("CODICE").isNull());
    EXPECT_TRUE(t.eof());

    t.fieldByName("CODICE").setRequired(true);
    t.append();
    EXPECT_THROW(t.post(), EngineError);
    EXPECT_EQ(t.state(), Dataset::State::Insert);
    t.cancel();
}

TEST(Query, ReadsTypedFieldsAndUpdatesItsTable)
{
    DataFolder f;
    f.db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, DATA, TOTALE, DOC_RO) VALUES (1,'2004','FA','2004-03-05',12.5,1)");
    f.db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC) VALUES (2,'2004','BO')");
    Query q(f.db);
    q.setSqliteSql("SELECT d.*, TOTALE * 2 AS DOPPIO FROM doct00 d WHERE ANNO = :anno ORDER BY NUMERO");
    q.setParam("anno", "2004");
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName("DATA").type(), FieldType::Date);
    EXPECT_EQ(q.fieldByName("DATA").asDate(), QDate(2004, 3, 5));
    EXPECT_EQ(q.fieldByName("TIPODOC").size(), 2);
    EXPECT_TRUE(q.fieldByName("DOC_RO").asBoolean());
    EXPECT_EQ(q.fieldByName("DOPPIO").asFloat(), 25.0);
    EXPECT_FALSE(q.canModify());
    EXPECT_THROW(q.edit(), EngineError);

    Query live(f.db);
    live.setUpdateTable("doct00.DBF");
    live.setSqliteSql("SELECT * FROM doct00 WHERE TIPODOC = 'BO'");
    live.open();
    live.edit();
    live.fieldByName("TOTALE").setValue(7.777);
    live.post();
    EXPECT_DOUBLE_EQ(f.db.scalar("SELECT TOTALE FROM doct00 WHERE NUMERO=2").toDouble(), 7.78);
    live.remove();
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM doct00").toInt(), 1);

    Query missing(f.db);
    missing.setSqliteSql("SELECT * FROM doct00 WHERE ANNO = :anno");
    EXPECT_THROW(missing.open(), EngineError);
    EXPECT_FALSE(missing.isActive());
}

} // namespace
