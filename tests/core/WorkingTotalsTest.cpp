/*
 * Tests WorkingTotals, which keeps header field values that were computed but not yet saved, and
 * WorkingTotalsShown, which shows them in a header row being edited. On post, WorkingTotalsShown
 * stores only what the user typed over those values. The Headers fixture gives an in-memory table
 * with headers 7 and 8, whose TOTALE and IMP1 hold their stored amounts 3 and 4.
 */
#include "core/WorkingTotals.h"

#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/MemTable.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using core::WorkingTotals;
using core::WorkingTotalsShown;

namespace {

// Two headers, 7 and 8, with a few of their fields.
struct Headers {
    testsupport::TempDir dir;
    engine::Database db{schema::catalogue()};
    std::unique_ptr<engine::MemTable> t;

    Headers()
    {
        engine::Database::createDataFolder(schema::catalogue(), dir.file("Doc"));
        db.openDataFolder(dir.file("Doc"), dir.file("Tmp"));
        t = std::make_unique<engine::MemTable>(db);
        t->addFieldDef("NUMERO", engine::FieldType::Float);
        t->addFieldDef("TOTALE", engine::FieldType::Float);
        t->addFieldDef("IMP1", engine::FieldType::Float);
        t->addFieldDef("NOTE", engine::FieldType::Char, 20);
        t->open();
        t->appendRecord({7.0, 3.0, 3.0, QVariant()});
        t->appendRecord({8.0, 4.0, 4.0, QVariant()});
    }
    void on(double numero) { ASSERT_TRUE(t->locate("NUMERO", {numero})); }
    double field(const char *name) { return t->fieldByName(QLatin1String(name)).asFloat(); }
};

} // namespace

TEST(WorkingTotals, ARecalculationReplacesWhatAnEarlierOneComputedForTheSameHeaderOnly)
{
    WorkingTotals w;
    // A second Set for the same header merges field by field: TOTALE becomes 12 and IMP1 keeps 10.
    w.Set(7, {{"TOTALE", 10.0}, {"IMP1", 10.0}});
    w.Set(7, {{"TOTALE", 12.0}});
    EXPECT_EQ(w.For(7), (WorkingTotals::Values{{"TOTALE", 12.0}, {"IMP1", 10.0}}));
    // Drop matches field names ignoring case.
    w.Drop(7, {"imp1"});
    EXPECT_EQ(w.For(7), (WorkingTotals::Values{{"TOTALE", 12.0}}));
    // Only one header's values are kept: Set for header 8 discards everything held for 7.
    w.Set(8, {{"TOTALE", 1.0}}); // another document's: the first one's are gone
    EXPECT_TRUE(w.For(7).isEmpty());
    EXPECT_EQ(w.For(8), (WorkingTotals::Values{{"TOTALE", 1.0}}));
    w.Clear();
    EXPECT_TRUE(w.For(8).isEmpty());
}

TEST(WorkingTotals, AFieldReadsTheWaitingValueOfItsOwnHeaderElseTheRows)
{
    Headers h;
    WorkingTotals w;
    w.Set(7, {{"TOTALE", 12.0}});
    h.on(7);
    // For the header under the cursor a waiting value wins, and the name is matched ignoring case.
    // Fields without one, and other headers, read the row's stored value, such as IMP1 3 and
    // TOTALE 4.
    EXPECT_EQ(w.Value(*h.t, "totale").toDouble(), 12);
    EXPECT_EQ(w.Value(*h.t, "IMP1").toDouble(), 3);
    h.on(8);
    EXPECT_EQ(w.Value(*h.t, "TOTALE").toDouble(), 4);
    EXPECT_TRUE(w.For(*h.t).isEmpty());
}

// The header form shows the waiting values; its post stores what the user
// typed over them and leaves the rest waiting; a refused post leaves the
// row as it was shown and the values waiting.
TEST(WorkingTotalsShown, ThePostStoresOnlyWhatWasTypedOverTheWaitingValues)
{
    Headers h;
    WorkingTotals w;
    w.Set(7, {{"TOTALE", 12.0}, {"IMP1", 12.0}});
    h.on(7);
    h.t->edit();
    // Constructing the shown helper on a row being edited writes the waiting 12s into it.
    WorkingTotalsShown shown(w, *h.t);
    EXPECT_EQ(h.field("TOTALE"), 12);
    EXPECT_EQ(h.field("IMP1"), 12);
    h.t->fieldByName("IMP1").setValue(5.0);
    h.t->fieldByName("NOTE").setValue("a mano");

    // A failing beforePost makes Post rethrow. The row stays in edit with the values as shown and
    // typed, and both values are still waiting.
    h.t->beforePost = [](engine::Dataset &) { throw engine::EngineError("Disco pieno."); };
    EXPECT_THROW(shown.Post(), engine::EngineError);
    ASSERT_TRUE(h.t->isEditing());
    EXPECT_EQ(h.field("TOTALE"), 12);
    EXPECT_EQ(h.field("IMP1"), 5);
    EXPECT_EQ(w.For(7).size(), 2);

    h.t->beforePost = nullptr;
    // A successful post stores IMP1 5, which was typed over, and drops it from the waiting values.
    // TOTALE was not typed over, so its row keeps the stored 3 and 12 stays waiting.
    shown.Post();
    h.on(7);
    EXPECT_EQ(h.field("TOTALE"), 3); // still waiting for the save
    EXPECT_EQ(h.field("IMP1"), 5);
    EXPECT_EQ(h.t->fieldByName("NOTE").asString(), "a mano");
    EXPECT_EQ(w.For(7), (WorkingTotals::Values{{"TOTALE", 12.0}}));
}
