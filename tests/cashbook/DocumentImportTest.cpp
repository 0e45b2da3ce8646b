/*
 * Runs ImportDocumentsToCashBook on headers written by addDocument and reads MOVIMENT.DBF and
 * scadenze.DBF back through their IMPORT index, so rows are checked in that index's order. Each
 * imported document gives a movement for its taxable amount followed by one for its VAT.
 * Instalment rows and the due date DTRS come from the IMPn and SCADn columns. Further tests cover
 * repeat runs, a document without amounts, the currency of an empty VALUTA, and a write failing
 * part way.
 */
#include "cashbook/DocumentImport.h"
#include "tests/cashbook/CashFixture.h"

#include "engine/Table.h"

#include <gtest/gtest.h>

using namespace cashbook;
using namespace cashtest;

namespace {

// The changeover date passed to every import; documents dated before it get LIT.
const QDate Euro(2002, 1, 1);

struct Row {
    QString rata, area, ogge, spec, valuta;
    double cifr;
    QDate dtem, dtrs;
    bool sospeso;
    QString nmro, tipodoc;
};

// Opens MOVIMENT.DBF on the IMPORT index and copies each row into a Row; the values are listed in
// the order of Row's members, which the brace initialisation needs.
std::vector<Row> movements(CashData &d)
{
    engine::Table t(d.db);
    t.setTableName("MOVIMENT.DBF");
    t.setIndexName("IMPORT");
    t.open();
    std::vector<Row> rows;
    for (t.first(); !t.eof(); t.next()) {
        auto f = [&t](const char *n) -> engine::Field & { return t.fieldByName(n); };
        rows.push_back({f("RATA").asString(), f("AREA").asString(), f("OGGE").asString(), f("SPEC").asString(),
                        f("VALUTA").asString(), f("CIFR").asFloat(), f("DTEM").asDate(), f("DTRS").asDate(),
                        f("SOSPESO").asBoolean(), f("NMRO").asString(), f("TIPODOC").asString()});
    }
    return rows;
}

// The RATA of each instalment row, in IMPORT order, so tests compare both which rates exist and
// their order.
QStringList instalmentRates(CashData &d)
{
    engine::Table t(d.db);
    t.setTableName("scadenze.DBF");
    t.setIndexName("IMPORT");
    t.open();
    QStringList list;
    for (t.first(); !t.eof(); t.next())
        list << t.fieldByName("RATA").asString();
    return list;
}

} // namespace

TEST(CashImport, SignAndOfferedTypes)
{
    EXPECT_EQ(ParseSign("1"), 1);
    EXPECT_EQ(ParseSign("+1"), 1);
    EXPECT_EQ(ParseSign(" -1 "), -1);
    // Only a whole number with an optional sign and surrounding blanks is read; "1.5" and "S" give
    // nothing.
    EXPECT_FALSE(ParseSign("1.5"));
    EXPECT_FALSE(ParseSign("S"));
    EXPECT_FALSE(OffersDueDates("0"));
    EXPECT_FALSE(OffersDueDates(""));
    EXPECT_TRUE(OffersDueDates("-1"));
    // Only "0" and empty text are not offered; any other text is, even one that is no sign.
    EXPECT_TRUE(OffersDueDates("x")); // offered; the import refuses its sign
}

TEST(CashImport, Descriptions)
{
    EXPECT_EQ(MovementDescription("Fattura", "   12", {2024, 3, 15}), "Fattura n. 12 del 15/03/2024");
    // The document name is lowercased in the VAT text while the number keeps its own form.
    EXPECT_EQ(VatDescription("Fattura ACCOMPAGNATORIA", "12/A", {2024, 3, 15}),
              "IVA della fattura accompagnatoria n. 12/A del 15/03/2024");
}

TEST(CashImport, IssuedDocumentWithoutInstalments)
{
    CashData d;
    // Members not named keep DocHeader's defaults: type FA, number "   12", date 15/03/2024,
    // currency EUR.
    addDocument(d, DocHeader{.numero = 5, .imponibile = 1000, .iva = 200});
    const ImportCounts counts = ImportDocumentsToCashBook(d.db, "FA", 1, "Fattura", Euro);
    EXPECT_EQ(counts.imported, 1);
    const auto rows = movements(d);
    ASSERT_EQ(rows.size(), 2u);
    // The taxable movement carries RATA " 0" and the VAT movement "IV".
    EXPECT_EQ(rows[0].rata, " 0");
    EXPECT_EQ(rows[0].area, "FATTURE");
    EXPECT_EQ(rows[0].ogge, "EMESSE");
    EXPECT_EQ(rows[0].cifr, 1000);
    EXPECT_EQ(rows[0].spec, "Fattura n. 12 del 15/03/2024");
    // NUMERO 5 is stored right-aligned in ten characters.
    EXPECT_EQ(rows[0].nmro, "         5");
    EXPECT_EQ(rows[0].valuta, "EUR");
    // With no instalments the due date is the document date.
    EXPECT_EQ(rows[0].dtrs, rows[0].dtem);
    EXPECT_FALSE(rows[0].sospeso);
    EXPECT_EQ(rows[1].rata, "IV");
    EXPECT_EQ(rows[1].area, "TASSE");
    EXPECT_EQ(rows[1].ogge, "IVA");
    EXPECT_EQ(rows[1].cifr, 200);
    EXPECT_EQ(rows[1].spec, "IVA della fattura n. 12 del 15/03/2024");
    EXPECT_TRUE(instalmentRates(d).isEmpty());
}

TEST(CashImport, ReceivedDocumentsAreExpenses)
{
    CashData d;
    addDocument(d, DocHeader{.tipodoc = "FF", .imponibile = 1000, .iva = 200});
    // A sign of -1 makes both amounts negative and the object RICEVUTE.
    ImportDocumentsToCashBook(d.db, "FF", -1, "Fattura fornitore", Euro);
    const auto rows = movements(d);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cifr, -1000);
    EXPECT_EQ(rows[0].ogge, "RICEVUTE");
    EXPECT_EQ(rows[1].cifr, -200);
}

TEST(CashImport, InstalmentsAndDueDates)
{
    // In the first case DTRS gets the last instalment's date, 30 June. A zero IMP1 gives no
    // instalment rows, yet DTRS moves to SCAD2. With six instalments only four rows are written
    // and DTRS takes SCAD4, 1 July.
    struct Case {
        std::vector<std::pair<double, QDate>> instalments;
        QStringList rates;
        QDate due;
    } cases[] = {
        {{{400, {2024, 4, 30}}, {400, {2024, 5, 31}}, {420, {2024, 6, 30}}}, {" 1", " 2", " 3"}, {2024, 6, 30}},
        // IMP1 = 0: no instalment row, but the due date moves to SCAD2.
        {{{0, {2024, 4, 30}}, {1220, {2024, 5, 31}}}, {}, {2024, 5, 31}},
        // Six instalments: four rows, due date SCAD4.
        {{{200, {2024, 4, 1}}, {200, {2024, 5, 1}}, {200, {2024, 6, 1}}, {200, {2024, 7, 1}}, {200, {2024, 8, 1}},
          {220, {2024, 9, 1}}},
         {" 1", " 2", " 3", " 4"},
         {2024, 7, 1}},
    };
    for (const Case &c : cases) {
        CashData d;
        addDocument(d, DocHeader{.instalments = c.instalments});
        ImportDocumentsToCashBook(d.db, "FA", 1, "Fattura", Euro);
        EXPECT_EQ(instalmentRates(d), c.rates);
        const auto rows = movements(d);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].dtrs, c.due);
        EXPECT_EQ(rows[1].dtrs, c.due);
        // With instalments the taxable movement is suspended.
        EXPECT_TRUE(rows[0].sospeso);
    }
}

TEST(CashImport, ASecondRunAddsNothing)
{
    CashData d;
    addDocument(d, DocHeader{.numero = 1, .instalments = {{600, {2024, 4, 30}}, {620, {2024, 5, 31}}}});
    addDocument(d, DocHeader{.numero = 2, .anno = "2023", .numdoc = "7", .data = {2023, 11, 2}});
    addDocument(d, DocHeader{.numero = 3, .tipodoc = "BO"}); // another type
    // The BO header is not taken, so two documents give four movements, and only the first one's
    // two instalments are written.
    EXPECT_EQ(ImportDocumentsToCashBook(d.db, "FA", 1, "Fattura", Euro).imported, 2);
    EXPECT_EQ(d.count("MOVIMENT.DBF"), 4);
    EXPECT_EQ(d.count("scadenze.DBF"), 2);
    const ImportCounts again = ImportDocumentsToCashBook(d.db, "FA", 1, "Fattura", Euro);
    EXPECT_EQ(again.imported, 0);
    // Both documents already in the cash book are counted as skipped, and no row is added.
    EXPECT_EQ(again.skipped, 2);
    EXPECT_EQ(d.count("MOVIMENT.DBF"), 4);
    EXPECT_EQ(d.count("scadenze.DBF"), 2);
}

TEST(CashImport, DocumentWithoutAmountsKeepsComingBackForItsInstalments)
{
    CashData d;
    addDocument(d, DocHeader{.imponibile = 0, .iva = 0, .instalments = {{100, {2024, 4, 30}}}});
    ImportDocumentsToCashBook(d.db, "FA", 1, "Fattura", Euro);
    // Zero amounts give no movement, but the instalment row is still written.
    EXPECT_EQ(d.count("MOVIMENT.DBF"), 0);
    EXPECT_EQ(d.count("scadenze.DBF"), 1);
    // The user records a payment; a later import rewrites the document's
    // values and keeps what was paid.
    d.db.exec("UPDATE " + d.table("scadenze.DBF") + " SET IMPPAG = 40, PAGATO = 1, IMPORTO = 1");
    // The document counts as imported again: with no movement it is offered on every run.
    EXPECT_EQ(ImportDocumentsToCashBook(d.db, "FA", 1, "Fattura", Euro).imported, 1);
    EXPECT_EQ(d.count("scadenze.DBF"), 1);
    // IMPORTO is rewritten from the document, back to 100, while IMPPAG and PAGATO keep the
    // payment.
    EXPECT_EQ(d.db.scalar("SELECT IMPORTO FROM " + d.table("scadenze.DBF")).toDouble(), 100);
    EXPECT_EQ(d.db.scalar("SELECT IMPPAG FROM " + d.table("scadenze.DBF")).toDouble(), 40);
    EXPECT_EQ(d.db.scalar("SELECT PAGATO FROM " + d.table("scadenze.DBF")).toInt(), 1);
}

TEST(CashImport, EmptyCurrencyFollowsTheDate)
{
    CashData d;
    addDocument(d, DocHeader{.numero = 1, .data = {2001, 12, 31}, .valuta = ""});
    addDocument(d, DocHeader{.numero = 2, .data = {2002, 1, 1}, .valuta = ""});
    ImportDocumentsToCashBook(d.db, "FA", 1, "Fattura", Euro);
    const auto rows = movements(d);
    ASSERT_EQ(rows.size(), 4u);
    // rows[0] is the first document's taxable movement and rows[2] the second's, since each
    // document gives two rows in IMPORT order.
    EXPECT_EQ(rows[0].valuta, "LIT");
    EXPECT_EQ(rows[2].valuta, "EUR");
}

TEST(CashImport, AFailureHalfWayLeavesTheDocumentUnimported)
{
    CashData d;
    addDocument(d, DocHeader{.numero = 1, .numdoc = "1", .instalments = {{600, {2024, 4, 30}}}});
    addDocument(d, DocHeader{.numero = 2, .numdoc = "2", .instalments = {{600, {2024, 4, 30}}, {620, {2024, 5, 31}}}});
    // The second instalment of the second document cannot be written.
    d.db.exec("CREATE TEMP TRIGGER fail BEFORE INSERT ON " + d.table("scadenze.DBF")
              + " WHEN NEW.RATA = ' 2' BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
    try {
        ImportDocumentsToCashBook(d.db, "FA", 1, "Fattura", Euro);
        FAIL() << "the import should stop";
    } catch (const ImportError &e) {
        // The error names the document that failed by its description.
        EXPECT_TRUE(e.message().contains("Fattura n. 2 del 15/03/2024")) << e.message().toStdString();
    }
    // The first document is in, the second left out whole.
    EXPECT_EQ(d.count("MOVIMENT.DBF"), 2);
    EXPECT_EQ(d.count("MOVIMENT.DBF", "NMRO = ?", {"         2"}), 0);
    EXPECT_EQ(d.count("scadenze.DBF"), 1);

    // Offered again once the fault is gone.
    d.db.exec("DROP TRIGGER fail");
    // Only the second document is still to import; it adds two movements and two instalments.
    EXPECT_EQ(ImportDocumentsToCashBook(d.db, "FA", 1, "Fattura", Euro).imported, 1);
    EXPECT_EQ(d.count("MOVIMENT.DBF"), 4);
    EXPECT_EQ(d.count("scadenze.DBF"), 3);
}
