/*
 * Exercises TDati on a fixture data folder: the currency rule, what posting a movement fills in,
 * the TS flag, the week filter, the instalment filter, the refusal of instalments that have no
 * document, and the area, object and means vocabularies. Each test builds its own CashData, so
 * rows never pass from one test to another. TContab and Scadenze are read only after openContab or
 * openInstalments has opened them.
 */
#include "cashbook/Dati.h"
#include "tests/cashbook/CashFixture.h"

#include "engine/EngineError.h"
#include "engine/Table.h"

#include <gtest/gtest.h>

using namespace cashbook;
using cashtest::CashData;

TEST(CashDati, CurrencyRule)
{
    const QDate euro(2002, 1, 1);
    EXPECT_EQ(CurrencyFor({2001, 12, 31}, euro), "LIT");
    EXPECT_EQ(CurrencyFor({2002, 1, 1}, euro), "EUR");
    // An invalid date counts as before the changeover and gives LIT.
    EXPECT_EQ(CurrencyFor({}, euro), "LIT");
}

TEST(CashDati, PostingFillsOnlyAnEmptyCurrency)
{
    CashData d;
    TDati dati(d.db);
    dati.openContab();
    struct Case {
        QDate dtem;
        QString valuta;
        QString stored;
    } cases[] = {
        {{2001, 12, 31}, "", "LIT"}, {{2002, 1, 1}, "", "EUR"}, {{}, "", "LIT"}, {{1999, 1, 1}, "EUR", "EUR"},
        {{2024, 1, 1}, "LIT", "LIT"},
    };
    // Each case appends and posts one movement on the same open table. Only an empty VALUTA is
    // filled from the date; a given one is kept even against the date, as with EUR in 1999.
    for (const Case &c : cases) {
        dati.TContab->append();
        if (c.dtem.isValid())
            dati.TContab->fieldByName("DTEM").setValue(c.dtem);
        dati.TContab->fieldByName("VALUTA").setValue(c.valuta);
        dati.TContab->post();
        EXPECT_EQ(dati.TContab->fieldByName("VALUTA").asString(), c.stored);
        // SOSPESO is false on every posted row, since no case sets it.
        EXPECT_FALSE(dati.TContab->fieldByName("SOSPESO").asBoolean());
    }
}

TEST(CashDati, SuspendedFlagShowsAsS)
{
    CashData d;
    d.addMovement({2024, 1, 1}, 10, "a", {}, {}, true);
    d.addMovement({2024, 1, 2}, 10, "b", {}, {}, false);
    TDati dati(d.db);
    dati.openContab();
    dati.TContab->first();
    // TS shows "S" for a suspended movement and empty text otherwise.
    EXPECT_EQ(dati.TContab->fieldByName("TS").asString(), "S");
    dati.TContab->next();
    EXPECT_EQ(dati.TContab->fieldByName("TS").asString(), "");
}

TEST(CashDati, WeekViewShowsTheSundayNotTheNextMonday)
{
    CashData d;
    d.addMovement({2006, 3, 12}, 1, "domenica prima");
    d.addMovement({2006, 3, 13}, 2, "lunedì");
    d.addMovement({2006, 3, 19}, 3, "domenica");
    d.addMovement({2006, 3, 20}, 4, "lunedì dopo");
    TDati dati(d.db);
    // Date and mode are set before openContab, so the week filter applies as the rows are read.
    dati.View.setDate({2006, 3, 15});
    dati.View.FilterMode = MovementView::Week;
    dati.openContab();
    QStringList shown;
    for (dati.TContab->first(); !dati.TContab->eof(); dati.TContab->next())
        shown << dati.TContab->fieldByName("SPEC").asString();
    // The week of Wednesday 15 March 2006 runs from Monday 13 to Sunday 19, so Sunday 12 and
    // Monday 20 stay out.
    EXPECT_EQ(shown, QStringList({"lunedì", "domenica"}));
}

TEST(CashDati, InstalmentFilterMatchesTheWholeDocumentKey)
{
    CashData d;
    auto add = [&](const char *tipo, const char *anno, const char *nmro, const char *rata) {
        d.db.exec("INSERT INTO " + d.table("scadenze.DBF") + " (TIPODOC, ANNO, NMRO, RATA, IMPORTO) VALUES (?, ?, ?, ?, 1)",
                  {tipo, anno, nmro, rata});
    };
    add("FA", "2024", "         5", " 1");
    add("FA", "2024", "         5", " 2");
    add("FA", "2024", "         6", " 1"); // another document of the same type and year
    add("FA", "2023", "         5", " 1"); // same number, another year
    add("fa", "2024", "         5", " 1"); // case counts
    TDati dati(d.db);
    dati.openInstalments("FA", "2024", "5");
    // "5" is right-aligned in ten characters to match the stored NMRO.
    EXPECT_EQ(dati.ScadNmro, "         5");
    // Of the five rows only the two with type "FA", year "2024" and number 5 remain; another
    // number, another year or a lowercase type each leave a row out.
    EXPECT_EQ(dati.Scadenze->recordCount(), 2);
    dati.closeInstalments();
    // A movement typed by hand shows no instalments.
    dati.openInstalments("", "", "");
    // An empty key gives no rows rather than the rows whose key is empty.
    EXPECT_EQ(dati.Scadenze->recordCount(), 0);
}

// Rows without a document were stored by a grid that added rows under a
// movement typed by hand: they show under no movement, and no new one is kept.
TEST(CashDati, AnInstalmentWithoutItsDocumentIsNeitherShownNorStored)
{
    CashData d;
    d.db.exec("INSERT INTO " + d.table("scadenze.DBF") + " (RATA, IMPORTO) VALUES (NULL, 70)");
    d.db.exec("INSERT INTO " + d.table("scadenze.DBF")
              + " (TIPODOC, ANNO, NMRO, RATA, IMPORTO) VALUES ('FA', '2024', '         5', ' 1', 100)");
    TDati dati(d.db);
    dati.openInstalments("", "", "");
    // The row with no document key stays hidden even when the empty key is asked for.
    EXPECT_EQ(dati.Scadenze->recordCount(), 0);

    dati.Scadenze->append();
    dati.Scadenze->fieldByName("IMPORTO").setValue(50.0);
    try {
        dati.Scadenze->post();
        ADD_FAILURE() << "an instalment without its document was stored";
    } catch (const engine::EngineError &e) {
        EXPECT_TRUE(e.message().startsWith("La scadenza non appartiene a nessun documento importato"))
            << e.message().toStdString();
    }
    // cancel drops the row the failed post left in append state before the table is closed.
    dati.Scadenze->cancel();
    dati.closeInstalments();
    // Both rows written before remain and nothing new was added.
    EXPECT_EQ(d.count("scadenze.DBF"), 2);

    // The document's own instalments are still changed as before.
    dati.openInstalments("FA", "2024", "5");
    ASSERT_EQ(dati.Scadenze->recordCount(), 1);
    dati.Scadenze->edit();
    dati.Scadenze->fieldByName("IMPPAG").setValue(40.0);
    dati.Scadenze->post();
    // The edit went to the document's own ' 1' row.
    EXPECT_EQ(d.count("scadenze.DBF", "IMPPAG = 40 AND RATA = ' 1'"), 1);
}

// Values are trimmed before being stored or looked up, and a value already present is not added
// again. An object with an empty area ("Orfano") and an empty means are not stored.
TEST(CashDati, VocabulariesGetNewTrimmedValuesOnce)
{
    CashData d;
    TDati dati(d.db);
    dati.addToVocabularies("Auto", "Carburante", "");
    dati.addToVocabularies("  Auto ", "Carburante", "Contanti");
    dati.addToVocabularies("Auto", "Gomme", " Contanti ");
    dati.addToVocabularies("", "Orfano", "");
    EXPECT_EQ(dati.areas(), QStringList({"Auto"}));
    EXPECT_EQ(dati.means(), QStringList({"Contanti"}));
    EXPECT_EQ(dati.objectsOf("Auto"), QStringList({"Carburante", "Gomme"}));
    EXPECT_EQ(dati.objectsOf(" Auto "), QStringList({"Carburante", "Gomme"}));
    EXPECT_TRUE(dati.objectsOf("Casa").isEmpty());
    // Only Carburante and Gomme under Auto reach OGGETTI.DBF.
    EXPECT_EQ(d.count("OGGETTI.DBF"), 2);
}
