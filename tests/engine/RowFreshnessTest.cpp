// A row read inside a transaction, with nothing changed since, is not read
// again when its edit starts; after any change (by a statement, by text, by
// another dataset, a rolled-back savepoint, another connection's commit
// between transactions) the edit starts from what is stored now.

#include "EngineFixture.h"

#include "engine/Table.h"

#include <gtest/gtest.h>

#include <functional>

using namespace enginetest;

namespace {

// A table that counts its reads of single rows.
class RowFreshnessTable : public Table {
public:
    using Table::Table;
    // Incremented by each fetchRow call; tests read it before and after a step to tell whether
    // that step read the row from the store.
    int rowReads = 0;

protected:
    // Counts the call and then defers to Table, so the rows returned are those of the base class.
    std::optional<Record> fetchRow(qint64 rowid) override
    {
        ++rowReads;
        return Table::fetchRow(rowid);
    }
};

// A data folder whose mag00 has three L1 rows, C0 to C2 priced 0, 1 and 2, a counting table on the
// CODICE index, and a bookmark to C1.
struct RowFreshnessFolder {
    DataFolder f;
    RowFreshnessTable t{f.db};
    Bookmark second;

    RowFreshnessFolder()
    {
        for (int i = 0; i < 3; ++i)
            f.db.exec("INSERT INTO mag00 (LISTINO, CODICE, DESCRIZION, PREZZO) VALUES ('L1', ?1, ?2, ?3)",
                      {QString("C%1").arg(i), QString("Articolo %1").arg(i), double(i)});
        t.setTableName("mag00.dbf");
        t.setIndexName("CODICE");
        t.open();
        // next then first leaves the cursor on C0 with a bookmark to C1, so a later gotoBookmark
        // is a jump to another row.
        t.next();
        second = t.bookmark();
        t.first();
    }

    // Jumps to the second row, runs `between`, starts its edit: the price the edit starts from.
    double editAfter(const std::function<void()> &between)
    {
        t.gotoBookmark(second);
        between();
        // The edit is where a stale row would be read again; cancel then leaves no pending change
        // for the next call.
        t.edit();
        const double price = t.fieldByName("PREZZO").asFloat();
        t.cancel();
        return price;
    }
};

} // namespace

TEST(RowFreshness, AJumpThenAnEditInOneTransactionReadsTheRowOnce)
{
    RowFreshnessFolder r;
    // The transaction is what lets the row read by the jump be trusted when the edit starts.
    Transaction tx(r.f.db);
    const int before = r.t.rowReads;
    EXPECT_EQ(r.editAfter([] {}), 1.0);
    EXPECT_EQ(r.t.rowReads, before + 1); // the jump's read only
    // Posting the edit reads the written row again; the next edit starts from it.
    r.t.gotoBookmark(r.second);
    r.t.edit();
    r.t.fieldByName("PREZZO").setValue(5.0);
    r.t.post();
    const int afterPost = r.t.rowReads;
    r.t.edit();
    // No read here: the row kept after the post already holds 5.0.
    EXPECT_EQ(r.t.rowReads, afterPost);
    EXPECT_EQ(r.t.fieldByName("PREZZO").asFloat(), 5.0);
    r.t.cancel();
    tx.commit();
}

TEST(RowFreshness, AnyChangeBetweenTheReadAndTheEditIsSeen)
{
    // Each case changes C1 in another way between the jump and the edit; the distinct prices 42 to
    // 45 show which value the edit started from.
    const struct {
        const char *what;
        bool inTransaction;
        std::function<void(RowFreshnessFolder &)> change;
        double expected;
    } cases[] = {
        {"a statement's write", true,
         [](RowFreshnessFolder &r) {
             Statement st = r.f.db.prepare("UPDATE mag00 SET PREZZO = 42 WHERE CODICE = 'C1'");
             st.execute();
         },
         42},
        {"a write by text", true,
         [](RowFreshnessFolder &r) { r.f.db.exec("UPDATE mag00 SET PREZZO = 43 WHERE CODICE = 'C1'"); }, 43},
        {"another dataset's post", true,
         [](RowFreshnessFolder &r) {
             Table other(r.f.db);
             other.setTableName("mag00.dbf");
             other.setIndexName("CODICE");
             other.open();
             ASSERT_TRUE(other.findKey({"L1", "C1"}));
             other.edit();
             other.fieldByName("PREZZO").setValue(44.0);
             other.post();
         },
         44},
        {"another connection's commit, outside a transaction", false,
         [](RowFreshnessFolder &r) {
             // A second Database on the same data and temp folders stands for another connection
             // writing the stored table.
             Database other(smallCatalogue());
             other.openDataFolder(r.f.data, r.f.temp);
             other.exec("UPDATE mag00 SET PREZZO = 45 WHERE CODICE = 'C1'");
         },
         45},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture per case, so one case's price never reaches the next.
        RowFreshnessFolder r;
        // Left empty for the case run outside a transaction; otherwise opened before the change
        // and committed after the check.
        std::optional<Transaction> tx;
        if (c.inTransaction)
            tx.emplace(r.f.db);
        EXPECT_EQ(r.editAfter([&] { c.change(r); }), c.expected);
        if (tx)
            tx->commit();
    }
}

TEST(RowFreshness, ARowReadInARolledBackSavepointIsReadAgain)
{
    RowFreshnessFolder r;
    Transaction outer(r.f.db);
    {
        Transaction inner(r.f.db);
        r.f.db.prepare("UPDATE mag00 SET PREZZO = 46 WHERE CODICE = 'C1'").execute();
        r.t.gotoBookmark(r.second);
        EXPECT_EQ(r.t.fieldByName("PREZZO").asFloat(), 46.0);
        // Rolling the inner transaction back undoes the 46 that the jump read.
        inner.rollback();
    }
    r.t.edit();
    // 1.0 is C1's first price, so the edit read the row again after the rollback.
    EXPECT_EQ(r.t.fieldByName("PREZZO").asFloat(), 1.0);
    r.t.cancel();
    outer.commit();
}

TEST(RowFreshness, ARowReadInAnEarlierTransactionIsReadAgain)
{
    RowFreshnessFolder r;
    {
        Transaction first(r.f.db);
        r.t.gotoBookmark(r.second);
        first.commit();
    }
    // Another workstation writes between the two transactions.
    {
        Database other(smallCatalogue());
        other.openDataFolder(r.f.data, r.f.temp);
        other.exec("UPDATE mag00 SET PREZZO = 47 WHERE CODICE = 'C1'");
    }
    Transaction second(r.f.db);
    const int before = r.t.rowReads;
    r.t.edit();
    // Exactly one read: a row from the earlier transaction is not trusted in this one.
    EXPECT_EQ(r.t.rowReads, before + 1);
    EXPECT_EQ(r.t.fieldByName("PREZZO").asFloat(), 47.0);
    r.t.cancel();
    second.commit();
}

TEST(RowFreshness, APostInATransactionKnowsTheRowItWroteWithoutReadingIt)
{
    DataFolder f;
    // One header, NUMERO 1, which the edit below rewrites.
    f.db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, TOTALE) VALUES (1, '2024', 'FA', '7', 10)");
    RowFreshnessTable t(f.db);
    t.setTableName("doct00.DBF");
    t.setIndexName("NUMERO");
    t.open();
    // Values that the write rules change: cut, trimmed, blank, rounded, typed.
    const struct {
        const char *field;
        QVariant value;
    } values[] = {
        {"ANNO", QString("2025  ")},     {"TIPODOC", QString("FAX")},     {"NUMDOC", QString("   ")},
        {"DATA", QDate(2024, 2, 29)},    {"TOTALE", 1.005},               {"PROVV", QString("2,675")},
        {"DOC_RO", 1},                   {"NOTE", QString("Nota  \n  ")},
    };
    Transaction tx(f.db);
    t.first();
    t.edit();
    for (const auto &v : values)
        t.fieldByName(v.field).setValue(v.value);
    const int reads = t.rowReads;
    t.post();
    // Same count after the post: it knows the stored values without reading the row back.
    EXPECT_EQ(t.rowReads, reads);

    Table fresh(f.db);
    fresh.setTableName("doct00.DBF");
    fresh.setIndexName("NUMERO");
    fresh.open();
    // Every field of a table newly opened on the store must match what t keeps after its post, in
    // type as well as value.
    for (const Field *field : fresh.fields()) {
        SCOPED_TRACE(field->name().toStdString());
        const QVariant known = t.fieldByName(field->name()).value(), stored = field->value();
        EXPECT_EQ(known.typeId(), stored.typeId());
        EXPECT_EQ(known, stored);
    }
    // The write cut "FAX" to "FA", made the blank NUMDOC null and turned 1.005 into 1.01, and t
    // holds those results.
    EXPECT_EQ(t.fieldByName("TIPODOC").asString(), "FA");
    EXPECT_TRUE(t.fieldByName("NUMDOC").isNull());
    EXPECT_EQ(t.fieldByName("TOTALE").asFloat(), 1.01);
    // The next edit starts from the row known, without reading it.
    t.edit();
    EXPECT_EQ(t.rowReads, reads);
    t.cancel();
    tx.commit();
}

TEST(RowFreshness, KeptRowsAreLandedOnWithoutAReadUntilTheyOrTheStoreChange)
{
    RowFreshnessFolder r;
    Transaction tx(r.f.db);
    std::vector<Record> kept;
    for (r.t.first(); !r.t.eof(); r.t.next())
        kept.push_back(r.t.currentRow());
    ASSERT_EQ(kept.size(), 3u);
    const auto price = [&r](const Record &row, double value) {
        // Lands on a kept Record; the read count shows whether the landing read the store.
        r.t.gotoRow(row);
        r.t.edit();
        r.t.fieldByName("PREZZO").setValue(value);
        r.t.post();
    };
    const int reads = r.t.rowReads;
    // The dataset's own posts leave the other kept rows as they are stored.
    price(kept[0], 10);
    price(kept[2], 12);
    r.t.gotoRow(kept[1]);
    // No read: neither post wrote kept[1], which still shows price 1.
    EXPECT_EQ(r.t.rowReads, reads);
    EXPECT_EQ(r.t.fieldByName("PREZZO").asFloat(), 1.0);

    // A row written since it was kept is read again.
    r.t.gotoRow(kept[0]);
    // kept[0] was written by the first post, so landing on it reads it once.
    EXPECT_EQ(r.t.rowReads, reads + 1);
    EXPECT_EQ(r.t.fieldByName("PREZZO").asFloat(), 10.0);

    // So is every row after any other change.
    r.f.db.prepare("UPDATE mag00 SET PREZZO = 50 WHERE CODICE = 'C1'").execute();
    r.t.gotoRow(kept[1]);
    // The statement's write makes this landing read too, and it shows the new 50.
    EXPECT_EQ(r.t.rowReads, reads + 2);
    EXPECT_EQ(r.t.fieldByName("PREZZO").asFloat(), 50.0);
    tx.commit();

    // Outside a transaction nothing kept is trusted, and a row gone is reported.
    r.f.db.exec("DELETE FROM mag00 WHERE CODICE = 'C2'");
    // After the commit, landing on C2, now deleted, throws instead of showing the kept copy.
    EXPECT_THROW(r.t.gotoRow(kept[2]), EngineError);
}

TEST(RowFreshness, ARowPostedOutOfTheTablesConditionIsLeftInATransactionToo)
{
    RowFreshnessFolder r;
    // Below 10, so all three rows pass at first.
    r.t.setCondition("PREZZO < 10");
    Transaction tx(r.f.db);
    r.t.gotoBookmark(r.second);
    const Record kept = r.t.currentRow();
    r.t.edit();
    r.t.fieldByName("PREZZO").setValue(20.0);
    r.t.post();
    // At 20, C1 leaves the condition, and the cursor ends on C0.
    EXPECT_EQ(r.t.fieldByName("CODICE").asString(), "C0");
    // The kept C1 record no longer lands, although the transaction is still open.
    EXPECT_THROW(r.t.gotoRow(kept), EngineError);
    tx.commit();
}

TEST(RowFreshness, ARowKeptBeforeTheFieldsChangedIsReadAgain)
{
    RowFreshnessFolder r;
    Transaction tx(r.f.db);
    r.t.gotoBookmark(r.second);
    const Record kept = r.t.currentRow();
    // Closing, adding a calculated field and reopening changes the fields, so a Record kept before
    // cannot be trusted.
    r.t.close();
    r.t.addCalculatedField("DOPPIO", FieldType::Float);
    r.t.onCalcFields = [](Dataset &d) {
        d.fieldByName("DOPPIO").setValue(d.fieldByName("PREZZO").asFloat() * 2);
    };
    r.t.open();
    const int reads = r.t.rowReads;
    r.t.gotoRow(kept);
    EXPECT_EQ(r.t.rowReads, reads + 1);
    EXPECT_EQ(r.t.fieldByName("CODICE").asString(), "C1");
    // The calculated field is filled from the fresh read: twice the price 1.
    EXPECT_EQ(r.t.fieldByName("DOPPIO").asFloat(), 2.0);
    tx.commit();
}
