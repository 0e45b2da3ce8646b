/*
 * Tests the Table, Query and Dataset classes over a fresh DataFolder. They cover walking and
 * paging in index order across NULL and duplicate keys, seeks, ranges and master/detail links,
 * including detail rows held while the master record is new or in edit. They also cover event
 * order, aborts in handlers, calculated fields, locate, lookup, filters, batching of control
 * notices, and Query's typed fields and update table. Expected orders come from separate SQL ORDER
 * BY queries that break ties by rowid, and these are compared with what the dataset walks. fillMag
 * and keyTable build the data, and PositionCountingTable counts reads by position.
 */
#include "EngineFixture.h"

#include "engine/Query.h"
#include "engine/Table.h"
#include "engine/TableStore.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <utility>

using namespace enginetest;

namespace {

// Supplier articles with NULL keys mixed in, so that paging crosses them.
void fillMag(Database &db, int lists, int perList)
{
    // All the inserts share one transaction, so they commit once.
    Transaction tx(db);
    // List 0 has a NULL LISTINO and every seventh code (i = 0, 7, 14, ...) is NULL. Codes are
    // zero-padded to four digits, so text order matches number order, for example C0005 before
    // C0010. PREZZO equals i.
    for (int l = 0; l < lists; ++l)
        for (int i = 0; i < perList; ++i)
            db.exec("INSERT INTO mag00 (LISTINO, CODICE, PREZZO) VALUES (?1, ?2, ?3)",
                    {l == 0 ? QVariant() : QVariant(QString("L%1").arg(l)),
                     i % 7 == 0 ? QVariant() : QVariant(QString("C%1").arg(i, 4, 10, QChar('0'))),
                     double(i)});
    tx.commit();
}

// Each row becomes "LISTINO/CODICE", to match SQL that turns NULL into an empty string.
QStringList keysForward(Table &t)
{
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.fieldByName("LISTINO").asString() + "/" + t.fieldByName("CODICE").asString();
    return out;
}

// Walks from the end but prepends, so the list comes out in forward order and compares directly
// with the forward walk.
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
    // 3 lists of 300 rows give 900 rows, which crosses page boundaries and the NULL-key rows
    // inside each list.
    fillMag(f.db, 3, 300); // more than one page per list
    Table t(f.db);
    t.setTableName("mag00.dbf");
    t.setIndexName("CODICE");
    t.open();
    const QStringList fwd = keysForward(t);
    ASSERT_EQ(fwd.size(), 900);
    QStringList sorted;
    {
        // rowid breaks ties between equal keys, such as the several NULL codes in each list, in
        // the same way the index walk does.
        Statement st = f.db.prepare("SELECT IFNULL(LISTINO,'') || '/' || IFNULL(CODICE,'') FROM mag00 ORDER BY LISTINO, CODICE, rowid");
        while (st.next())
            sorted << st.textValue(0);
    }
    EXPECT_EQ(fwd, sorted);
    const QStringList bwd = keysBackward(t);
    EXPECT_EQ(bwd.size(), sorted.size());
    // Reports only the first mismatch instead of hundreds of failures.
    for (int i = 0; i < std::min(bwd.size(), sorted.size()); ++i)
        if (bwd[i] != sorted[i]) {
            ADD_FAILURE() << "backward differs at " << i << ": " << bwd[i].toStdString() << " vs "
                          << sorted[i].toStdString();
            break;
        }
    EXPECT_EQ(t.recordCount(), 900);
    t.last();
    // recNo counts from 1, so the last of 900 rows is 900, and setRecNo(450) lands on sorted[449].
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
    // 3 lists of 20 rows give 60 rows.
    fillMag(f.db, 3, 20);
    Table t(f.db);
    t.setTableName("mag00.dbf");
    t.setIndexName("CODICE");
    t.open();
    EXPECT_TRUE(t.findKey({"L2", "C0005"}));
    EXPECT_EQ(t.fieldByName("PREZZO").asFloat(), 5.0);
    EXPECT_FALSE(t.findKey({"L2", "ZZZ"}));
    // A failed findKey leaves the current record where it was.
    EXPECT_EQ(t.fieldByName("CODICE").asString(), "C0005"); // unchanged on a miss
    // 'C0010A' sorts after C0010 and before C0011, so the nearest record at or after it is C0011.
    t.findNearest({"L1", "C0010A"});
    EXPECT_EQ(t.fieldByName("CODICE").asString(), "C0011");
    // L9 sorts after every list, so no record qualifies and the dataset ends at eof.
    t.findNearest({"L9"});
    EXPECT_TRUE(t.eof());

    // A range from L1 to L1 holds that list's 20 rows, and cancelling it brings back all 60.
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
    // The detail shows only rows whose LISTINO equals the master's current LISTINO.
    detail.setMasterSource(&src, "LISTINO");
    detail.open();
    EXPECT_EQ(detail.recordCount(), 20);
    EXPECT_EQ(detail.fieldByName("LISTINO").asString(), "L2");
    // NULL sorts first, so the master moves to the NULL list, and the detail then shows that
    // list's 20 rows, with a NULL master key matching NULL rows.
    lists.first(); // the NULL list
    EXPECT_EQ(detail.recordCount(), 20);
    EXPECT_TRUE(detail.fieldByName("LISTINO").isNull());
}

// A row started in a detail takes its master's key: posted, it belongs to
// the master's record and stays in sight; left untouched, it is dropped.
TEST(Table, ANewDetailRowTakesItsMastersKey)
{
    DataFolder f;
    // 3 lists of 5 rows give 5 rows per list.
    fillMag(f.db, 3, 5);
    Table lists(f.db);
    lists.setTableName("mag00.dbf");
    lists.setIndexName("CODICE");
    lists.open();
    ASSERT_TRUE(lists.findKey({"L2", "C0001"}));
    DataSource src(&lists);
    Table detail(f.db);
    detail.setTableName("mag00.dbf");
    detail.setIndexName("CODICE");
    detail.setMasterSource(&src, "LISTINO");
    detail.open();
    ASSERT_EQ(detail.recordCount(), 5);
    // The key is set also in a field the program shows only.
    detail.fieldByName("LISTINO").setReadOnly(true);
    // Both append and insert fill in the master's key without marking the row modified, so
    // checkBrowseMode drops it and the count stays 5.
    for (const bool append : {true, false}) {
        append ? detail.append() : detail.insert();
        EXPECT_EQ(detail.fieldByName("LISTINO").asString(), "L2");
        EXPECT_FALSE(detail.isModified()) << "the master's key is no change";
        detail.checkBrowseMode();
        EXPECT_EQ(detail.recordCount(), 5) << "an untouched row is dropped";
    }
    detail.append();
    detail.fieldByName("CODICE").setValue("NUOVO");
    // Once posted, the row is stored under L2, counted in the detail and left current.
    detail.post();
    EXPECT_EQ(detail.recordCount(), 6);
    EXPECT_EQ(detail.fieldByName("CODICE").asString(), "NUOVO");
    EXPECT_EQ(f.db.scalar("SELECT LISTINO FROM mag00 WHERE CODICE = 'NUOVO'").toString(), "L2");

    // A master being inserted gives the key typed so far.
    lists.append();
    lists.fieldByName("LISTINO").setValue("L9");
    EXPECT_EQ(detail.recordCount(), 0);
    detail.append();
    EXPECT_EQ(detail.fieldByName("LISTINO").asString(), "L9");
    detail.cancel();
    lists.cancel();
}

// The articles of list L9 (the master's new record and its rows) as stored.
QStringList storedL9(Database &db)
{
    // Selects by code whatever the list, so a row stored without a list would show as "-/code".
    QStringList out;
    Statement st = db.prepare("SELECT IFNULL(LISTINO,'-') || '/' || CODICE FROM mag00 "
                              "WHERE CODICE IN ('M','R1','R2','R3') ORDER BY CODICE");
    while (st.next())
        out << st.textValue(0);
    return out;
}

// Rows typed in a detail while its master is a new record are held until the
// record is stored, then written with its key, whatever was typed first; a
// cancelled record leaves none. Each held row's beforePost runs when it is
// written, once, with the master already stored.
TEST(Table, RowsOfANewMasterRecordAreHeldUntilItIsStored)
{
    DataFolder f;
    fillMag(f.db, 3, 5);
    Table lists(f.db);
    lists.setTableName("mag00.dbf");
    lists.setIndexName("CODICE");
    lists.open();
    DataSource src(&lists);
    Table rows(f.db);
    rows.setTableName("mag00.dbf");
    rows.setIndexName("CODICE");
    rows.setMasterSource(&src, "LISTINO");
    rows.open();
    // written counts beforePost calls on held rows, and masterStored records whether the master
    // row M was already in the table at each call.
    int written = 0;
    QList<int> masterStored;
    rows.beforePost = [&](Dataset &) {
        ++written;
        masterStored << f.db.scalar("SELECT COUNT(*) FROM mag00 WHERE CODICE = 'M'").toInt();
    };
    // With post false, the row is left being typed.
    const auto type = [&](const char *code, bool post) {
        rows.append();
        rows.fieldByName("CODICE").setValue(code);
        if (post)
            rows.post();
    };
    struct Case {
        const char *name;
        bool store;
    };
    for (const Case c : {Case{"cancelled", false}, Case{"stored", true}}) {
        written = 0;
        masterStored.clear();
        // Appending a master record puts the detail into holding mode with nothing to show.
        lists.append();
        EXPECT_TRUE(rows.isHoldingRows()) << c.name;
        EXPECT_EQ(rows.recordCount(), 0) << c.name;
        // Rows first, the key after; the last row is still being typed.
        type("R1", true);
        type("R2", true);
        type("R3", false);
        // The two posted rows are held and counted, and the row still being typed is not.
        EXPECT_EQ(rows.recordCount(), 2) << c.name;
        EXPECT_EQ(storedL9(f.db), QStringList()) << c.name << ": nothing is written yet";
        // Typing the master's key does not disturb the detail row being typed.
        lists.fieldByName("LISTINO").setValue("L9");
        lists.fieldByName("CODICE").setValue("M");
        EXPECT_TRUE(rows.isEditing()) << c.name << ": typing the key keeps the row being typed";
        EXPECT_EQ(rows.recordCount(), 2) << c.name;
        // Moving off R3, whose code was typed, keeps it among the held rows, which is why three
        // rows are written later. The first held row shows L9, the key typed after it.
        rows.first();
        EXPECT_EQ(rows.fieldByName("LISTINO").asString(), "L9") << c.name;
        // Held rows run no beforePost until they are actually written.
        EXPECT_EQ(written, 0) << c.name;
        if (!c.store) {
            // Cancelling the master ends holding and writes nothing.
            lists.cancel();
            EXPECT_FALSE(rows.isHoldingRows()) << c.name;
            EXPECT_EQ(storedL9(f.db), QStringList()) << c.name;
            continue;
        }
        // The post stores M, then writes R1, R2 and R3 with L9. masterStored is {1, 1, 1} because
        // M is already stored at each row's beforePost, and the detail now counts M and the three
        // rows.
        lists.post();
        EXPECT_FALSE(rows.isHoldingRows()) << c.name;
        EXPECT_EQ(storedL9(f.db), (QStringList{"L9/M", "L9/R1", "L9/R2", "L9/R3"})) << c.name;
        EXPECT_EQ(rows.recordCount(), 4) << c.name;
        EXPECT_EQ(written, 3) << c.name;
        EXPECT_EQ(masterStored, (QList<int>{1, 1, 1})) << c.name;
    }
}

// A held row that cannot be written leaves the master's new record unstored
// and its rows held: nothing half-happens, nothing typed is lost.
TEST(Table, AFailedWriteOfHeldRowsStoresNeitherTheRecordNorItsRows)
{
    DataFolder f;
    Table lists(f.db);
    lists.setTableName("mag00.dbf");
    lists.setIndexName("CODICE");
    lists.open();
    DataSource src(&lists);
    Table rows(f.db);
    rows.setTableName("mag00.dbf");
    rows.setIndexName("CODICE");
    rows.setMasterSource(&src, "LISTINO");
    rows.open();
    bool fail = true;
    // Throws for R2 only while fail is set, so the first master post fails part-way through the
    // held rows.
    rows.beforePost = [&](Dataset &d) {
        if (fail && d.fieldByName("CODICE").asString() == "R2")
            throw EngineError("Disco pieno.");
    };
    lists.append();
    for (const char *code : {"R1", "R2"}) {
        rows.append();
        rows.fieldByName("CODICE").setValue(code);
        rows.post();
    }
    lists.fieldByName("LISTINO").setValue("L9");
    lists.fieldByName("CODICE").setValue("M");
    EXPECT_THROW(lists.post(), EngineError);
    EXPECT_EQ(storedL9(f.db), QStringList());
    EXPECT_EQ(lists.state(), Dataset::State::Insert);
    EXPECT_EQ(rows.recordCount(), 2);
    fail = false;
    lists.post();
    EXPECT_EQ(storedL9(f.db), (QStringList{"L9/M", "L9/R1", "L9/R2"}));
}

// Rows held for a master's edit: what is added, changed and removed in them
// is written with the master's post, under the key it is stored with, in one
// transaction; the master's cancel, or a failed post, writes nothing.
TEST(Table, RowsOfAMasterRecordInEditWaitForItsPost)
{
    struct Case {
        const char *name;
        bool rowsFirst; // a row changed while the record is shown puts it in edit
        bool failFirst; // the record's first post fails
        bool store;
    };
    const Case cases[] = {
        {"cancelled", false, false, false},
        {"rows first, cancelled", true, false, false},
        {"stored", false, false, true},
        {"rows first, stored", true, false, true},
        {"failed, then stored", false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder f;
        // List 01 holds A, B and C, and list 02 holds Z, which must never be touched.
        f.db.exec("INSERT INTO mag00 (LISTINO, CODICE, PREZZO) VALUES ('01', 'A', 1), ('01', 'B', 2), "
                  "('01', 'C', 3), ('02', 'Z', 9)");
        // Turns the whole of mag00 into "list/code/price" strings in key order, so one comparison
        // checks the entire table.
        const auto stored = [&] {
            QStringList out;
            Statement st = f.db.prepare("SELECT LISTINO, CODICE, PREZZO FROM mag00 ORDER BY LISTINO, CODICE");
            while (st.next())
                out << st.value(0).toString().trimmed() + "/" + st.value(1).toString().trimmed() + "/"
                           + QString::number(st.value(2).toDouble());
            return out;
        };
        const QStringList before = stored();
        Table lists(f.db);
        lists.setTableName("Listini.DBF");
        lists.open();
        DataSource src(&lists);
        Table rows(f.db);
        rows.setTableName("mag00.dbf");
        rows.setIndexName("CODICE");
        rows.setMasterSource(&src, "LISTINO");
        // With holding on, changes to the detail while the master is in edit wait for the master's
        // post.
        rows.setHoldRowsWhileMasterEdits(true);
        rows.setMasterEditedForRows(c.rowsFirst);
        rows.open();
        bool fail = c.failFirst;
        // std::exchange clears fail on the first call, so only the first post throws.
        lists.beforePost = [&](Dataset &) {
            if (std::exchange(fail, false))
                throw EngineError("Disco pieno.");
        };
        ASSERT_EQ(lists.fieldByName("LISTINO").asString(), "01");
        ASSERT_EQ(rows.recordCount(), 3);
        if (!c.rowsFirst) {
            lists.edit();
            lists.fieldByName("LISTINO").setValue("09");
        }
        // B removed, C changed, D added.
        ASSERT_TRUE(rows.locate("CODICE", {"B"}));
        rows.remove();
        EXPECT_EQ(lists.state(), Dataset::State::Edit);
        EXPECT_TRUE(rows.isHoldingRows());
        ASSERT_TRUE(rows.locate("CODICE", {"C"}));
        rows.edit();
        rows.fieldByName("PREZZO").setValue(30.0);
        rows.post();
        rows.append();
        rows.fieldByName("CODICE").setValue("D");
        rows.post();
        // B is removed and D added, so the detail shows A, C and D.
        EXPECT_EQ(rows.recordCount(), 3);
        EXPECT_EQ(stored(), before) << "nothing is written yet";
        if (c.rowsFirst)
            lists.fieldByName("LISTINO").setValue("09");
        if (!c.store) {
            lists.cancel();
            EXPECT_FALSE(rows.isHoldingRows());
            EXPECT_EQ(stored(), before);
            // After cancel, the detail shows the record's stored rows again, A, B and C.
            EXPECT_EQ(rows.recordCount(), 3) << "the record's rows as stored";
            continue;
        }
        if (c.failFirst) {
            EXPECT_THROW(lists.post(), EngineError);
            EXPECT_EQ(stored(), before);
            EXPECT_EQ(lists.state(), Dataset::State::Edit);
            EXPECT_EQ(rows.recordCount(), 3) << "nothing typed is lost";
        }
        lists.post();
        EXPECT_FALSE(rows.isHoldingRows());
        // One post moves A, C and D to key 09, with C's new price and a price of 0 for D, whose
        // price was never set. B is gone and 02/Z is unchanged.
        EXPECT_EQ(stored(), (QStringList{"02/Z/9", "09/A/1", "09/C/30", "09/D/0"}));
        EXPECT_EQ(rows.recordCount(), 3);
    }
}

// No detail row is written without its master's key: not a new one on a
// master record whose key is empty, not an old one whose key is emptied.
TEST(Table, ADetailRowWithoutItsMastersKeyIsRefused)
{
    DataFolder f;
    // 2 lists of 3 rows give 6 rows, 3 of them in the NULL list.
    fillMag(f.db, 2, 3);
    Table lists(f.db);
    lists.setTableName("mag00.dbf");
    lists.setIndexName("CODICE");
    lists.open();
    DataSource src(&lists);
    Table rows(f.db);
    rows.setTableName("mag00.dbf");
    rows.setIndexName("CODICE");
    rows.setMasterSource(&src, "LISTINO");
    rows.open();
    const int before = f.db.scalar("SELECT COUNT(*) FROM mag00").toInt();
    lists.first(); // a stored article with no list
    ASSERT_TRUE(lists.fieldByName("LISTINO").isNull());
    rows.append();
    rows.fieldByName("CODICE").setValue("ORFANO");
    // The master's key is NULL, so a new detail row cannot be written.
    EXPECT_THROW(rows.post(), EngineError);
    rows.cancel();
    // The master moves to the last record, in list L1, and clearing the key of an existing detail
    // row is refused as well.
    lists.last(); // list L1
    rows.first();
    rows.edit();
    rows.fieldByName("LISTINO").clear();
    EXPECT_THROW(rows.post(), EngineError);
    rows.cancel();
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM mag00").toInt(), before);
    // Only the original three rows are still without a list.
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM mag00 WHERE LISTINO IS NULL").toInt(), 3);
}

// A table with duplicate keys, keys differing only by case and NULL keys,
// stored in scrambled order, with an index of every kind on (GRUPPO, CODICE).
std::shared_ptr<const TableDef> keyTable(Database &db)
{
    auto def = std::make_shared<TableDef>();
    def->fileName = "chiavi.dbf";
    def->sqlName = "chiavi";
    def->fields = {{"GRUPPO", FieldType::Char, 3}, {"CODICE", FieldType::Char, 10}, {"N", FieldType::Integer}};
    // NOCASE and DESC use the same fields as PLAIN and differ only in which trailing flag is set.
    def->indexes = {{"PLAIN", {"GRUPPO", "CODICE"}},
                    {"NOCASE", {"GRUPPO", "CODICE"}, {}, false, true},
                    {"DESC", {"GRUPPO", "CODICE"}, {}, false, false, true}};
    db.tables().create(*def);
    const char *groups[] = {nullptr, "a", "B", "b"};
    const char *codes[] = {"x", "X", "y", "Y", "z"};
    Transaction tx(db);
    // 37 and 400 share no factor, so i takes each value from 0 to 399 once, in scrambled order.
    // For example, k = 3 gives i = 111, group "a" (111 / 100 = 1), and code "x" ((111 / 7) % 5 =
    // 0). N = i, so every row can be identified.
    for (int k = 0; k < 400; ++k) {
        const int i = (k * 37) % 400;
        db.exec("INSERT INTO chiavi (GRUPPO, CODICE, N) VALUES (?1, ?2, ?3)",
                {groups[i / 100] ? QVariant(groups[i / 100]) : QVariant(),
                 i % 9 == 0 ? QVariant() : QVariant(codes[(i / 7) % 5]), i});
    }
    tx.commit();
    return def;
}

// The key of the current record and whether it sorts before a sought key,
// in the index's own order (NULL first, by case or not, reversed when descending).
int compareKey(Table &t, const QVariantList &sought, bool nocase)
{
    const QStringList names{"GRUPPO", "CODICE"};
    // Compares only as many key parts as were sought.
    for (int i = 0; i < sought.size(); ++i) {
        const Field &f = t.fieldByName(names[i]);
        // An empty sought part counts as NULL, and NULL sorts before any value.
        const bool an = f.isNull(), bn = sought[i].isNull() || sought[i].toString().isEmpty();
        if (an || bn) {
            if (an != bn)
                return an ? -1 : 1;
            continue;
        }
        // Case is ignored only for the NOCASE index, and the result is never reversed here,
        // because the caller handles descending order.
        const int c = f.asString().compare(sought[i].toString(), nocase ? Qt::CaseInsensitive : Qt::CaseSensitive);
        if (c != 0)
            return c;
    }
    return 0;
}

TEST(Table, PagesAndSeeksEveryKindOfIndexAcrossDuplicateAndNullKeys)
{
    DataFolder f;
    const auto def = keyTable(f.db);
    struct Case {
        const char *index;
        const char *order; // the same order in SQL
        bool nocase;
        bool descending;
    } cases[] = {
        {"PLAIN", "GRUPPO, CODICE, rowid", false, false},
        {"NOCASE", "GRUPPO COLLATE NOCASE, CODICE COLLATE NOCASE, rowid", true, false},
        {"DESC", "GRUPPO DESC, CODICE DESC, rowid", false, true},
    };
    // The keys sought include a two-part key with an empty second part, one-part keys, a key past
    // the end of its group and a group that does not exist.
    const QList<QVariantList> sought = {{"a", "y"}, {"B", ""}, {"b", "X"}, {"a"}, {"b", "zz"}, {"", "y"}, {"C"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        QList<int> expected;
        Statement st = f.db.prepare(QString("SELECT N FROM chiavi ORDER BY %1").arg(c.order));
        while (st.next())
            expected << int(st.intValue(0));

        Table t(f.db);
        t.setTableDef(def);
        t.setIndexName(c.index);
        t.open();
        QList<int> forward, backward;
        for (t.first(); !t.eof(); t.next())
            forward << t.fieldByName("N").asInteger();
        for (t.last(); !t.bof(); t.prior())
            backward.prepend(t.fieldByName("N").asInteger());
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(backward, expected);

        // Nearest: the first record in index order that is not before the key.
        for (const QVariantList &key : sought) {
            SCOPED_TRACE(key.first().toString().toStdString() + "/" + key.last().toString().toStdString());
            // Finds the expected landing record by a linear scan, as a reference for findNearest.
            int want = -1;
            for (t.first(); !t.eof(); t.next()) {
                const int cmp = compareKey(t, key, c.nocase);
                // In a descending index, the first record not before the key is the first whose
                // key compares at or below it.
                if (c.descending ? cmp <= 0 : cmp >= 0) {
                    want = t.fieldByName("N").asInteger();
                    break;
                }
            }
            t.findNearest(key);
            if (want < 0) {
                EXPECT_TRUE(t.eof());
                continue;
            }
            EXPECT_EQ(t.fieldByName("N").asInteger(), want);
            // Positions count from 1, so recNo is one more than the index in expected.
            EXPECT_EQ(t.recNo(), expected.indexOf(want) + 1);
            // Moving on from a seek: the rows that follow and precede it, in order.
            const int at = expected.indexOf(want);
            QList<int> next, prior;
            for (int i = 0; i < 60 && !t.eof(); ++i, t.next())
                next << t.fieldByName("N").asInteger();
            EXPECT_EQ(next, expected.mid(at, next.size()));
            EXPECT_EQ(next.size(), std::min(60, int(expected.size()) - at));
            // Seeks again, because the forward walk moved off the landing record.
            t.findNearest(key);
            for (int i = 0; i < 60 && !t.bof(); ++i, t.prior())
                prior.prepend(t.fieldByName("N").asInteger());
            // prior ends at the landing record. For example, with at = 10 and 11 rows gathered, it
            // must equal expected.mid(0, 11).
            EXPECT_EQ(prior, expected.mid(at - prior.size() + 1, prior.size()));
        }
    }
}

// A table that counts its reads by position.
class PositionCountingTable : public Table {
public:
    using Table::Table;
    int readsByPosition = 0;

protected:
    // Counts each read by offset, then delegates to Table.
    std::vector<Record> fetchAt(int offset, int limit) override
    {
        ++readsByPosition;
        return Table::fetchAt(offset, limit);
    }
};

TEST(Table, AGridWindowAroundTheCurrentRecordIsReadByKey)
{
    DataFolder f;
    fillMag(f.db, 3, 300);
    // order holds every rowid in index order, and even holds only the rows whose PREZZO is even,
    // which is what the filter keeps.
    QList<qint64> order, even;
    {
        Statement st = f.db.prepare("SELECT rowid, PREZZO FROM mag00 ORDER BY LISTINO, CODICE, rowid");
        while (st.next()) {
            order << st.intValue(0);
            if (int(st.doubleValue(1)) % 2 == 0)
                even << st.intValue(0);
        }
    }
    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "filtered" : "all rows");
        const QList<qint64> &rows = filtered ? even : order;
        PositionCountingTable t(f.db);
        t.setTableName("mag00.dbf");
        t.setIndexName("CODICE");
        t.onFilterRecord = [](Dataset &d) { return int(d.fieldByName("PREZZO").asFloat()) % 2 == 0; };
        t.setFiltered(filtered);
        t.open();
        t.findNearest({"L2", "C0150"});
        const int here = t.recNo();
        // recNo counts rows after the filter, so it indexes the matching rowid list.
        ASSERT_EQ(rows.at(here - 1), t.bookmark().rowid);
        // The rows a grid shows around the current one.
        for (int r = std::max(1, here - 60); r <= std::min(int(rows.size()), here + 60); ++r) {
            const Record *rec = t.recordAt(r);
            ASSERT_NE(rec, nullptr) << r;
            EXPECT_EQ(rec->rowid, rows.at(r - 1)) << r;
        }
        // The whole window around the current record was served without reading by position.
        EXPECT_EQ(t.readsByPosition, 0);
        // Far from the current record: by position, as before.
        EXPECT_EQ(t.recordAt(1)->rowid, rows.first());
        EXPECT_EQ(t.recordAt(int(rows.size()))->rowid, rows.last());
        // One past the last position gives no record.
        EXPECT_EQ(t.recordAt(int(rows.size()) + 1), nullptr);
        // At the end: the last page is read back from the last record.
        const int readsBefore = t.readsByPosition;
        t.refresh();
        t.last();
        EXPECT_EQ(t.recNo(), int(rows.size()));
        EXPECT_EQ(t.recordAt(int(rows.size()) - 5)->rowid, rows.at(rows.size() - 6));
        // After refresh and last, a row 5 back from the end comes from the page read back from the
        // last record, without any read by position.
        EXPECT_EQ(t.readsByPosition, readsBefore);
    }
}

QList<int> storedOrder(Database &db)
{
    QList<int> out;
    Statement st = db.prepare("SELECT N FROM chiavi ORDER BY GRUPPO, CODICE, rowid");
    while (st.next())
        out << int(st.intValue(0));
    return out;
}

TEST(Table, PagingAfterASeekFollowsRowsWrittenMeanwhile)
{
    DataFolder f;
    const auto def = keyTable(f.db);
    // other is a second connection to the same folder, standing for another workstation.
    Database other(smallCatalogue());
    other.openDataFolder(f.data, {});
    Table t(f.db);
    t.setTableDef(def);
    t.setIndexName("PLAIN");
    t.open();
    EXPECT_EQ(t.recordCount(), 400);

    // A seek reads the row it lands on and the screenful after it (40 rows);
    // another workstation then deletes the row after that screenful, adds one
    // and moves one further on: the walk shows the screenful as read, then
    // the table as it is now.
    constexpr int Screen = 40;
    t.findNearest({"a", "y"});
    int here = t.fieldByName("N").asInteger();
    QList<int> before = storedOrder(other);
    int pos = before.indexOf(here);
    // before[pos + 1] to before[pos + 40] are the rows read after the landing row, so pos + 41 is
    // the first row past that screenful.
    other.exec("DELETE FROM chiavi WHERE N = ?1", {before[pos + Screen + 1]});
    other.exec("INSERT INTO chiavi (GRUPPO, CODICE, N) VALUES ('b', 'X', 1000)");
    // Setting CODICE to 'X' moves the row at pos + 80 to another place in the order.
    other.exec("UPDATE chiavi SET CODICE = 'X' WHERE N = ?1", {before[pos + Screen + 40]});
    QList<int> now = storedOrder(other);
    QList<int> expected = before.mid(pos + 1, Screen);
    // After the 40 rows as read, the walk continues from where the last of them now stands, for
    // the remaining 60.
    expected += now.mid(now.indexOf(expected.last()) + 1, 100 - Screen);
    QList<int> seen;
    for (t.next(); !t.eof() && seen.size() < 100; t.next())
        seen << t.fieldByName("N").asInteger();
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(seen.contains(1000));
    EXPECT_FALSE(seen.contains(before[pos + Screen + 1]));

    // Inside a page already read: changes beyond it show when the walk gets there.
    t.findNearest({"B"});
    for (int i = 0; i < 5; ++i)
        t.next();
    here = t.fieldByName("N").asInteger();
    before = storedOrder(other);
    pos = before.indexOf(here);
    // The deleted row and the inserted row 1001 both lie past the page in hand, so the rest of the
    // walk must match the table as it is now.
    other.exec("DELETE FROM chiavi WHERE N = ?1", {before[pos + 90]});
    other.exec("INSERT INTO chiavi (GRUPPO, CODICE, N) VALUES ('B', 'z', 1001)");
    now = storedOrder(other);
    seen.clear();
    for (t.next(); !t.eof(); t.next())
        seen << t.fieldByName("N").asInteger();
    EXPECT_EQ(seen, now.mid(now.indexOf(here) + 1));

    // The count follows the other workstation's rows once the table is read again.
    other.exec("INSERT INTO chiavi (GRUPPO, CODICE, N) VALUES ('b', 'x', 1002)");
    t.refresh();
    // 400 − 1 + 1 − 1 + 1 + 1 = 401 rows, and the count shows this only after refresh.
    EXPECT_EQ(t.recordCount(), 401);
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
    // Opening scrolls onto the first position, so AfterScroll follows AfterOpen.
    EXPECT_EQ(log, QStringList({"BeforeOpen", "AfterOpen", "AfterScroll"}));
    log.clear();
    t.append();
    t.fieldByName("NUMERO").setValue(1);
    t.post();
    // On append, BeforeScroll comes before OnNewRecord and AfterScroll after AfterInsert, and
    // posting adds only BeforePost and AfterPost.
    EXPECT_EQ(log, QStringList({"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                                "AfterScroll", "BeforePost", "AfterPost"}));
    log.clear();
    t.edit();
    t.fieldByName("ANNO").setValue("2004");
    t.cancel();
    // Editing and cancelling on the same row raise no scroll events.
    EXPECT_EQ(log, QStringList({"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}));
    log.clear();
    t.remove();
    // Removing the only row scrolls, and the dataset is then empty.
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
    // Abort leaves the dataset in Insert with the typed value kept and nothing written.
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

// The values onNewRecord gives a new record are not a change: a new record
// left with only them is dropped when the dataset moves on, one changed
// afterwards is posted.
TEST(Dataset, ANewRecordWithOnlyItsStartingValuesIsDroppedWhenLeft)
{
    DataFolder f;
    Table t(f.db);
    t.setTableName("doct00.DBF");
    t.onNewRecord = [](Dataset &d) { d.fieldByName("ANNO").setValue("2024"); };
    t.open();
    t.append();
    EXPECT_EQ(t.fieldByName("ANNO").asString(), "2024");
    // A value set in onNewRecord does not mark the record modified, so checkBrowseMode drops it
    // without writing.
    EXPECT_FALSE(t.isModified());
    t.checkBrowseMode();
    EXPECT_EQ(t.state(), Dataset::State::Browse);
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM doct00").toInt(), 0);

    t.append();
    t.fieldByName("NUMERO").setValue(7);
    EXPECT_TRUE(t.isModified());
    // Once a value has been typed, checkBrowseMode posts the record, together with the ANNO value
    // given by onNewRecord.
    t.checkBrowseMode();
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM doct00 WHERE NUMERO = 7 AND ANNO = '2024'").toInt(), 1);
    // An explicit post stores a record however it started.
    t.append();
    // An explicit post stores even an unchanged new record, so there are two rows.
    t.post();
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM doct00").toInt(), 2);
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
    // Counts calls, to show the handler runs for rows as they are read.
    t.onCalcFields = [&calls](Dataset &d) {
        ++calls;
        d.fieldByName("PRZ").setValue(d.fieldByName("PREZZO").asFloat() * 1.22);
    };
    t.open();
    for (t.first(); !t.eof(); t.next())
        EXPECT_DOUBLE_EQ(t.fieldByName("PRZ").asFloat(),
                         std::round(t.fieldByName("PREZZO").asFloat() * 122) / 100);
    // 2 lists of 5 rows give 10 rows, so the handler ran at least once per row.
    EXPECT_GE(calls, 10);
    t.first();
    t.edit();
    t.fieldByName("PREZZO").setValue(10.0);
    // The value is recalculated during the edit: 10.0 × 1.22 = 12.2.
    EXPECT_DOUBLE_EQ(t.fieldByName("PRZ").asFloat(), 12.2); // follows the edit
    t.post();
    EXPECT_FALSE(f.db.tables().hasField("mag00", "PRZ"));
    // A calculated field cannot be set in browse state.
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
    // Fields are joined with ';' and values matched case-insensitively, so "c0003" finds C0003.
    EXPECT_TRUE(t.locate("LISTINO;CODICE", {"L1", "c0003"}, Dataset::CaseInsensitive));
    EXPECT_EQ(t.fieldByName("PREZZO").asFloat(), 3.0);
    const Bookmark here = t.bookmark();
    EXPECT_FALSE(t.locate("CODICE", {"nothing"}));
    EXPECT_EQ(t.lookup("LISTINO;CODICE", {"L2", "C0004"}, "PREZZO").toDouble(), 4.0);
    // A lookup with no match returns a null value.
    EXPECT_TRUE(t.lookup("CODICE", {"none"}, "PREZZO").isNull());
    t.last();
    t.gotoBookmark(here);
    EXPECT_EQ(t.fieldByName("LISTINO").asString(), "L1");
    EXPECT_EQ(t.fieldByName("CODICE").asString(), "C0003");

    t.onFilterRecord = [](Dataset &d) { return d.fieldByName("PREZZO").asFloat() >= 8; };
    t.setFiltered(true);
    // Each of the 3 lists has i = 8 and 9 with PREZZO ≥ 8, so 6 rows pass the filter out of 30.
    EXPECT_EQ(t.recordCount(), 6);
    int seen = 0;
    for (t.first(); !t.eof(); t.next()) {
        ++seen;
        EXPECT_GE(t.fieldByName("PREZZO").asFloat(), 8);
    }
    EXPECT_EQ(seen, 6);
    // The bookmarked row has PREZZO 3, which the filter hides.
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
    // While controls are disabled, neither signal is sent, and enabling them sends a single
    // dataSetChanged.
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    t.enableControls();
    EXPECT_EQ(changed.count(), 1);
}

TEST(Dataset, DeleteMovesToTheNextRecordAndRequiredFieldsAreChecked)
{
    DataFolder f;
    // The NULL list sorts first, so the order is NULL/NULL, NULL/C0001, NULL/C0002, L1/NULL,
    // L1/C0001, L1/C0002.
    fillMag(f.db, 2, 3);
    Table t(f.db);
    t.setTableName("mag00.dbf");
    t.setIndexName("CODICE");
    t.open();
    t.findKey({"L1", "C0001"});
    // Removing L1/C0001 moves to the next row, L1/C0002.
    t.remove();
    EXPECT_EQ(t.fieldByName("CODICE").asString(), "C0002");
    t.last();
    // Removing the last row, L1/C0002, moves to L1/NULL before it and sets eof.
    t.remove();
    // The last one: the one before takes its place.
    EXPECT_EQ(t.fieldByName("LISTINO").asString(), "L1");
    EXPECT_TRUE(t.fieldByName("CODICE").isNull());
    EXPECT_TRUE(t.eof());

    t.fieldByName("CODICE").setRequired(true);
    t.append();
    // A required field left empty makes the post throw, and the record stays in Insert.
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
    // Fields taken from d.* keep doct00's types, so DATA reads as a date, TIPODOC has size 2 and
    // DOC_RO reads as a boolean. DOPPIO is 12.5 × 2.
    EXPECT_EQ(q.fieldByName("DATA").type(), FieldType::Date);
    EXPECT_EQ(q.fieldByName("DATA").asDate(), QDate(2004, 3, 5));
    EXPECT_EQ(q.fieldByName("TIPODOC").size(), 2);
    EXPECT_TRUE(q.fieldByName("DOC_RO").asBoolean());
    EXPECT_EQ(q.fieldByName("DOPPIO").asFloat(), 25.0);
    // Without an update table, the query cannot be edited.
    EXPECT_FALSE(q.canModify());
    EXPECT_THROW(q.edit(), EngineError);

    Query live(f.db);
    // Naming an update table lets edits and deletes reach doct00.
    live.setUpdateTable("doct00.DBF");
    live.setSqliteSql("SELECT * FROM doct00 WHERE TIPODOC = 'BO'");
    live.open();
    live.edit();
    live.fieldByName("TOTALE").setValue(7.777);
    live.post();
    // TOTALE is stored rounded to two decimals, so 7.777 becomes 7.78.
    EXPECT_DOUBLE_EQ(f.db.scalar("SELECT TOTALE FROM doct00 WHERE NUMERO=2").toDouble(), 7.78);
    // Removes the 'BO' row, which leaves one row.
    live.remove();
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM doct00").toInt(), 1);

    Query missing(f.db);
    missing.setSqliteSql("SELECT * FROM doct00 WHERE ANNO = :anno");
    EXPECT_THROW(missing.open(), EngineError);
    // A failed open leaves the query inactive.
    EXPECT_FALSE(missing.isActive());
}

} // namespace
