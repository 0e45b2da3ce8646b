/*
 * Exercises RowWriter and IndexSeek on mag00, with rows written through the table's write rules
 * and then found by index. Four rows are inserted with a cleared writer each time, so no value
 * carries over from the row before. DESCRIZION is cut to 45 characters, and "B   " is stored
 * right-trimmed, which lets an exact seek on "B" find it. nearest on "AZ" lands on B, the next
 * key, and a seek on the leading field alone gives the first key in order.
 */
#include "EngineFixture.h"

#include "engine/RowWriter.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

TEST(RowWriter, WritesThroughTheRulesAndSeeksByIndex)
{
    DataFolder f;
    const TableDef &mag = f.db.table("mag00.dbf");
    RowWriter w(f.db, mag);
    const QList<QStringList> rows = {{"L2", "B"}, {"L1", "C"}, {"L1", "A"}, {"L1", "B   "}};
    for (const auto &r : rows) {
        w.clear();
        w.set("LISTINO", r[0]);
        w.set("CODICE", r[1]);
        w.set("DESCRIZION", QString(60, 'x')); // cut to 45
        w.insert();
    }
    EXPECT_EQ(f.db.scalar("SELECT MAX(LENGTH(DESCRIZION)) FROM mag00").toInt(), 45);
    IndexSeek seek(f.db, mag, "codice");
    const auto b = seek.exact({"L1", "B"}); // the stored key was right-trimmed
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(f.db.scalar("SELECT CODICE FROM mag00 WHERE rowid=?1", {*b}).toString(), "B");
    EXPECT_FALSE(seek.exact({"L1", "Z"}).has_value());
    const auto near = seek.nearest({"L1", "AZ"});
    ASSERT_TRUE(near.has_value());
    EXPECT_EQ(*near, *b);
    const auto first = seek.exact({"L1"}); // leading field only: first in key order
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(f.db.scalar("SELECT CODICE FROM mag00 WHERE rowid=?1", {*first}).toString(), "A");

    w.clear();
    w.set("LISTINO", "L1");
    w.set("CODICE", "B2");
    EXPECT_TRUE(w.update(*b));
    EXPECT_TRUE(w.remove(*first));
    // A second remove of the same rowid reports false.
    EXPECT_FALSE(w.remove(*first));
    EXPECT_EQ(f.db.scalar("SELECT GROUP_CONCAT(CODICE) FROM (SELECT CODICE FROM mag00 WHERE LISTINO='L1' ORDER BY CODICE)").toString(),
              "B2,C");
    // Unknown index and field names both throw.
    EXPECT_THROW(IndexSeek(f.db, mag, "NOPE"), EngineError);
    EXPECT_THROW(w.set("NOPE", 1), EngineError);
}

} // namespace
