// What a dataset keeps between calls (fields found by name, a table's
// writers, the row a bookmark was read at) follows the fields and the rows.

#include "EngineFixture.h"

#include "engine/Table.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

void fillArticles(Database &db, int count)
{
    Transaction tx(db);
    for (int i = 0; i < count; ++i)
        db.exec("INSERT INTO mag00 (LISTINO, CODICE, DESCRIZION, PREZZO) VALUES ('L1', ?1, ?2, ?3)",
                {QString("C%1").arg(i), QString("Articolo %1").arg(i), double(i)});
    tx.commit();
}

// The articles in code order, opened.
void openArticles(Table &t)
{
    t.setTableName("mag00.dbf");
    t.setIndexName("CODICE");
    t.open();
}

} // namespace

TEST(DatasetReuse, FieldsAreFoundByAnySpellingAndFollowTheFieldList)
{
    DataFolder f;
    fillArticles(f.db, 2);
    Table t(f.db);
    t.setTableName("mag00.dbf");
    EXPECT_EQ(t.findField("PRZ"), nullptr); // asked before it exists
    t.addCalculatedField("PRZ", FieldType::Float, 0, 2);
    ASSERT_NE(t.findField("PRZ"), nullptr);
    t.open();
    for (const char *name : {"PREZZO", "prezzo", "Prezzo"})
        EXPECT_EQ(t.findField(name), &t.fieldByName("PREZZO")) << name;
    EXPECT_EQ(t.findField("prz")->index(), t.fieldCount() - 1);
    EXPECT_EQ(t.findField("NONE"), nullptr);
    t.close();
    t.removeCalculatedFields();
    EXPECT_EQ(t.findField("PRZ"), nullptr);
    t.addCalculatedField("TOT", FieldType::Float);
    t.open();
    EXPECT_EQ(t.findField("tot"), &t.field(t.fieldCount() - 1));
    EXPECT_EQ(t.fieldByName("CODICE").asString(), "C0");
}

TEST(DatasetReuse, PostsOfDifferentFieldsEachWriteTheirOwn)
{
    DataFolder f;
    fillArticles(f.db, 3);
    Table t(f.db);
    openArticles(t);
    // Price, then description, then price again, then a new row, then a delete.
    const struct {
        const char *code, *field;
        QVariant value;
    } edits[] = {{"C0", "PREZZO", 10.5}, {"C1", "DESCRIZION", "Nuova"}, {"C2", "PREZZO", 7.0},
                 {"C0", "DESCRIZION", "Altra"}};
    for (const auto &e : edits) {
        ASSERT_TRUE(t.findKey({"L1", e.code}));
        t.edit();
        t.fieldByName(e.field).setValue(e.value);
        t.post();
    }
    t.append();
    t.fieldByName("LISTINO").setValue("L2");
    t.fieldByName("CODICE").setValue("N1");
    t.fieldByName("PREZZO").setValue(3.0);
    t.post();
    ASSERT_TRUE(t.findKey({"L1", "C1"}));
    t.remove();
    const auto row = [&f](const char *code) {
        return f.db.scalar("SELECT COALESCE(DESCRIZION, '') || '/' || PREZZO FROM mag00 WHERE CODICE = ?1",
                           {QString(code)}).toString();
    };
    EXPECT_EQ(row("C0"), "Altra/10.5");
    EXPECT_EQ(row("C1"), "");
    EXPECT_EQ(row("C2"), "Articolo 2/7.0");
    EXPECT_EQ(row("N1"), "/3.0");
    // Reopened on another table, the writers are that table's.
    t.close();
    t.setTableName("doct00.DBF");
    t.setIndexName("NUMERO");
    t.open();
    t.append();
    t.fieldByName("NUMERO").setValue(5);
    t.fieldByName("ANNO").setValue("2024");
    t.post();
    EXPECT_EQ(f.db.scalar("SELECT ANNO FROM doct00 WHERE NUMERO = 5").toString(), "2024");
}

TEST(DatasetReuse, ABookmarkLandsOnTheRowAsStored)
{
    DataFolder f;
    fillArticles(f.db, 3);
    Table t(f.db);
    openArticles(t);
    ASSERT_TRUE(t.findKey({"L1", "C1"}));
    const Bookmark c1 = t.bookmark();
    t.first();
    f.db.exec("UPDATE mag00 SET PREZZO = 99 WHERE CODICE = 'C1'"); // written meanwhile
    t.gotoBookmark(c1);
    EXPECT_EQ(t.fieldByName("PREZZO").asFloat(), 99.0);

    // A pending edit of the same row is posted first; the landing shows it stored.
    t.edit();
    t.fieldByName("PREZZO").setValue(42.0);
    t.gotoBookmark(c1);
    EXPECT_EQ(t.state(), Dataset::State::Browse);
    EXPECT_EQ(t.fieldByName("PREZZO").asFloat(), 42.0);

    // A handler that runs before the move sees its write landed on.
    t.beforeScroll = [&f](Dataset &) { f.db.exec("UPDATE mag00 SET PREZZO = 7 WHERE CODICE = 'C1'"); };
    t.first();
    t.gotoBookmark(c1);
    EXPECT_EQ(t.fieldByName("PREZZO").asFloat(), 7.0);
    t.beforeScroll = nullptr;

    f.db.exec("DELETE FROM mag00 WHERE CODICE = 'C1'");
    EXPECT_THROW(t.gotoBookmark(c1), EngineError);
}
