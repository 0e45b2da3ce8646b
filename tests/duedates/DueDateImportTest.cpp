/*
 * Tests of DueDateImport, which turns calculated document headers in doct00 into rows of the
 * due-date store. `document` inserts one header, with its instalments in SCADn and IMPn column
 * pairs. `run` builds a new import over the fixture's store, the scripted UI and a null progress,
 * and returns its Result. The tests cover single import and later updates, which types and years
 * yield due dates, the split of withholding with its rounding, rejected working years,
 * all-or-nothing on failure and the 40-character reference text.
 */
#include "DueDateFixture.h"

#include "duedates/DueDateImport.h"
#include "platform/Progress.h"

using namespace duedates;

namespace {

class ImportTest : public DueDateFixture {
protected:
    // A calculated document header of the working year with up to six instalments.
    void document(int numero, const char *type, const char *number, const QList<QPair<QDate, double>> &instalments,
                  double total = 0, double withholding = 0, const char *currency = "EUR", const char *payment = "R1",
                  const char *year = "2004")
    {
        // CALCOLATO is 1 on every header made here, matching the "calculated" headers the tests
        // describe.
        QStringList cols = {"NUMERO", "ANNO", "TIPODOC", "NUMDOC", "DATA", "CODCLI", "RAGSOC", "RAGSOC2", "CODPAG",
                            "DESPAG", "CODBANCA", "VALUTA", "TOTALE", "IMP_RIT", "CALCOLATO"};
        QVariantList values = {numero, year, type, number, "2004-03-01", "C0001", "BIANCHI MARIO", "SNC",
                               payment, "Ricevuta bancaria 30/60", "B2", currency, total, withholding, 1};
        // Instalment i adds the columns SCAD(i+1) and IMP(i+1), with the date written as an ISO
        // string.
        for (int i = 0; i < instalments.size(); ++i) {
            cols << QString("SCAD%1").arg(i + 1) << QString("IMP%1").arg(i + 1);
            values << instalments[i].first.toString(Qt::ISODate) << instalments[i].second;
        }
        QStringList marks;
        // One placeholder per value keeps the column list and the bound values paired.
        for (int i = 0; i < values.size(); ++i)
            marks << "?";
        db.exec(QString("INSERT INTO doct00 (%1) VALUES (%2)").arg(cols.join(','), marks.join(',')), values);
    }

    DueDateImport::Result run()
    {
        // A new import on each call, so only the store and the database carry anything from one
        // run to the next.
        DueDateImport import(*store, &ui, &progress);
        return import.ImportDueDates();
    }

    QList<Row> rows() { return store->scadenze().select({}, {}, "CHIAVE"); }

    platform::ScriptedUserInteraction ui;
    platform::NullProgress progress;
};

TEST_F(ImportTest, InstalmentsBecomeDueDatesOnce)
{
    // Document 1 has a total of 1000 with 100 withheld over two instalments; document 2 has 1200
    // with 100 withheld over three.
    document(1, "FA", "15", {{QDate(2004, 4, 30), 500}, {QDate(2004, 5, 31), 500}}, 1000, 100);
    document(2, "FA", "16", {{QDate(2004, 4, 30), 400}, {QDate(2004, 5, 31), 400}, {QDate(2004, 6, 30), 400}},
             1200, 100);
    const DueDateImport::Result first = run();
    EXPECT_TRUE(first.ok);
    // Two instalments plus three give five due dates.
    EXPECT_EQ(first.written, 5);
    const QList<Row> r = store->scadenze().select({}, {}, "PROGR");
    ASSERT_EQ(r.size(), 5);
    // Keys are numbered across the year's rows: the first row is "1-2004", and the second
    // instalment of document 1 is "2-2004".
    EXPECT_EQ(r[0].value("CHIAVE").toString(), "1-2004");
    EXPECT_EQ(r[0].value("RATA").toString(), "1");
    EXPECT_EQ(r[1].value("RATA").toString(), "2");
    // The withholding is split over the instalments: 100 over two gives 50 each. Over three it
    // gives 33.33 twice, and the last takes the remainder, 100 − 66.66 = 33.34.
    EXPECT_DOUBLE_EQ(r[0].value("IMP_RIT").toDouble(), 50);
    EXPECT_DOUBLE_EQ(r[1].value("IMP_RIT").toDouble(), 50);
    EXPECT_DOUBLE_EQ(r[2].value("IMP_RIT").toDouble(), 33.33);
    EXPECT_DOUBLE_EQ(r[3].value("IMP_RIT").toDouble(), 33.33);
    EXPECT_DOUBLE_EQ(r[4].value("IMP_RIT").toDouble(), 33.34);
    EXPECT_EQ(r[0].value("TIPOSCAD").toString(), "A");
    EXPECT_EQ(r[0].value("DATA").toDate(), QDate(2004, 4, 30));
    EXPECT_DOUBLE_EQ(r[0].value("IMPORTO").toDouble(), 500);
    // CLIENTE joins RAGSOC and RAGSOC2 with a space.
    EXPECT_EQ(r[0].value("CLIENTE").toString(), "BIANCHI MARIO SNC");
    EXPECT_EQ(r[0].value("DESC1").toString(), "Fattura n. 15 del 01/03/2004");
    EXPECT_EQ(r[0].value("DESC2").toString(), "Cliente/Fornitore: BIANCHI MARIO");
    // PAGCONRIBA comes from the payment term's TIPO, and MODOPAG from the header's DESPAG.
    EXPECT_EQ(r[0].value("PAGCONRIBA").toString(), "RI. BA.");
    EXPECT_EQ(r[0].value("MODOPAG").toString(), "Ricevuta bancaria 30/60");
    EXPECT_EQ(r[0].value("VALUTA").toString(), "E");
    EXPECT_EQ(r[0].value("STATOPAG").toString(), "N");
    EXPECT_EQ(r[0].value("BANCACLI").toString(), "B2");
    EXPECT_EQ(r[0].value("NUMERO").toInt(), 1);

    // A second run finds every instalment already imported and writes nothing.
    EXPECT_EQ(run().written, 0);
    EXPECT_EQ(rows().size(), 5);

    // A changed date of an instalment not yet paid: its due date follows it.
    db.exec("UPDATE doct00 SET SCAD2 = '2004-06-15' WHERE NUMERO = 1");
    const DueDateImport::Result moved = run();
    EXPECT_EQ(moved.written, 0);
    EXPECT_EQ(moved.updated, 1);
    EXPECT_TRUE(moved.kept.isEmpty());
    EXPECT_EQ(store->DueDate("2-2004")->value("DATA").toDate(), QDate(2004, 6, 15));
    EXPECT_EQ(rows().size(), 5);
    // Run again after the update, nothing differs and nothing is updated.
    EXPECT_EQ(run().updated, 0);
    // A new instalment on the document is added.
    db.exec("UPDATE doct00 SET SCAD3 = '2004-07-15', IMP3 = 10 WHERE NUMERO = 1");
    EXPECT_EQ(run().written, 1);
}

TEST_F(ImportTest, TypesYearsAndTotals)
{
    document(1, "BO", "1", {{QDate(2004, 4, 30), 500}});               // type without due dates
    document(2, "PR", "2", {{QDate(2004, 4, 30), 500}});               // blank flag: none
    document(3, "FF", "A-7", {{QDate(2004, 4, 30), 300}}, 300, 0, "EUR", "BB"); // passive
    document(4, "FA", "17", {}, 1200);                                 // no instalments: the total
    document(5, "FA", "18", {}, 0);                                    // nothing at all
    document(6, "FA", "19", {{QDate(2005, 4, 30), 10}}, 10, 0, "EUR", "R1", "2005"); // another year
    document(7, "NC", "20", {{QDate(2004, 4, 30), 1500000}}, 1500000, 0, "LIT");
    const DueDateImport::Result result = run();
    EXPECT_TRUE(result.ok);
    const QList<Row> r = store->scadenze().select({}, {}, "NUMERO");
    // Of the seven headers only 3, 4 and 7 give rows. BO and PR have no due dates, 5 has neither
    // instalments nor total, and 6 belongs to another year.
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].value("NUMERO").toInt(), 3);
    EXPECT_EQ(r[0].value("TIPOSCAD").toString(), "P");
    EXPECT_EQ(r[0].value("PAGCONRIBA").toString(), "BONIFICO");
    EXPECT_EQ(r[1].value("NUMERO").toInt(), 4);
    // With no instalments, the total becomes a single instalment "1" on the document's own date.
    EXPECT_EQ(r[1].value("DATA").toDate(), QDate(2004, 3, 1));
    EXPECT_DOUBLE_EQ(r[1].value("IMPORTO").toDouble(), 1200);
    EXPECT_EQ(r[1].value("RATA").toString(), "1");
    // The currency "LIT" is stored as "L", and NC's flag '1' gives an active due date like '+1'.
    EXPECT_EQ(r[2].value("VALUTA").toString(), "L");
    EXPECT_EQ(r[2].value("TIPOSCAD").toString(), "A");
    EXPECT_EQ(run().written, 0);
}

TEST_F(ImportTest, LireWithholdingInWholeLire)
{
    // In lire, the split is rounded to whole units. 100000 over three gives 33333 twice, and the
    // last takes 100000 − 66666 = 33334.
    document(1, "FF", "9", {{QDate(2004, 4, 30), 1000000}, {QDate(2004, 5, 30), 1000000}, {QDate(2004, 6, 30), 1000000}},
             3000000, 100000, "LIT");
    run();
    const QList<Row> r = store->scadenze().select({}, {}, "PROGR");
    ASSERT_EQ(r.size(), 3);
    EXPECT_DOUBLE_EQ(r[0].value("IMP_RIT").toDouble(), 33333);
    EXPECT_DOUBLE_EQ(r[2].value("IMP_RIT").toDouble(), 33334);
}

TEST_F(ImportTest, WorkingYearChecked)
{
    document(1, "FA", "15", {{QDate(2004, 4, 30), 500}});
    // Two-digit, too-early, non-numeric and empty years are each refused with the same single
    // message. ui.clear() keeps each run's messages apart.
    for (const char *y : {"79", "1979", "20x4", ""}) {
        year = y;
        ui.clear();
        EXPECT_FALSE(run().ok);
        EXPECT_EQ(ui.texts(), QStringList{"Verificare anno contabile."});
    }
    // None of the refused runs wrote a row.
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(ImportTest, AFailureWritesNothing)
{
    document(1, "FA", "15", {{QDate(2004, 4, 30), 500}});
    document(2, "FA", "16", {{QDate(2004, 4, 30), 500}});
    // The second key is taken already by a row that the import does not know.
    db.exec("INSERT INTO SCADENZE (CHIAVE, PROGR) VALUES ('2-2004', NULL)");
    EXPECT_FALSE(run().ok);
    EXPECT_TRUE(ui.texts().contains("Importazione fallita. Lo scadenzario non è correttamente aggiornato."));
    // The only row left is the one placed by hand, so the first document's due date was not kept
    // either.
    EXPECT_EQ(rows().size(), 1);
}

} // namespace

namespace {

// Reference builds "<type> n. <number> del <date>" in at most 40 characters, shortening only the
// type description.
TEST(DueDateReferenceTest, TheReferenceKeepsTheNumberAndTheWholeDateInFortyCharacters)
{
    struct Case {
        const char *type, *number;
        const char *reference;
    };
    const QDate date(2026, 12, 15);
    // The suffix counts 4 + number + 5 + 10 characters. With number "1" the type gets 20
    // characters: "Fattura differita da" fits exactly, but the hanging "da" is dropped. "2024/A/1"
    // leaves 13, so only "Fattura" stays. The spaced 15-digit number loses its leading spaces and
    // leaves 6, so the first word is cut to "Fattur". The 28-letter single word is cut to 20.
    const Case cases[] = {
        {"Fattura", "15", "Fattura n. 15 del 15/12/2026"},
        // 44 characters: the linking word left hanging goes with the cut one.
        {"Fattura differita da DDT", "1", "Fattura differita n. 1 del 15/12/2026"},
        {"Fattura accompagnatoria", "2024/A/1", "Fattura n. 2024/A/1 del 15/12/2026"},
        // No whole word fits: the description is cut where it must be.
        {"Fattura differita da DDT", "  123456789012345", "Fattur n. 123456789012345 del 15/12/2026"},
        {"Notadicreditoperresoparziale", "7", "Notadicreditoperreso n. 7 del 15/12/2026"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const QString reference = DueDateImport::Reference(QString::fromUtf8(c.type), QString::fromUtf8(c.number), date);
        // Every case must keep to 40 characters and end with the whole date.
        EXPECT_LE(reference.size(), 40);
        EXPECT_TRUE(reference.endsWith(" del 15/12/2026"));
        EXPECT_EQ(reference, QString::fromUtf8(c.reference));
    }
}

} // namespace
