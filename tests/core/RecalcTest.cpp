/*
 * Tests the document recalculation in two layers. CalculateDocument and its helpers work on a
 * RecalcInput built in memory and return repriced lines, totals, up to six instalments, warnings
 * and refusals. Recalc::RecalcDocument reads the same values from real tables in a temporary data
 * folder and writes back the lines and the working header totals, where RecalcFixture provides the
 * tables, a scripted user interface and a fixed clock. These tables check that repricing is
 * written only when every line posts, that the stored header waits for the document's save, and
 * that the user is asked about closing due dates outside any transaction.
 */
#include "core/Recalc.h"

#include "core/Currency.h"
#include "core/Dati.h"
#include "core/PriceSettings.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace core;
using engine::Database;
using engine::Table;
using platform::ScriptedUserInteraction;

namespace {

// Serves as "today" both for RecalcInput and for the fixture's clock. Discount rows ending on this
// day or earlier are treated as expired.
const QDate kRecalcDay(2005, 6, 15);

// --- The pure calculation ----------------------------------------------------------

DocumentLine freeLine(double riga, double price, double qty, const QString &vat)
{
    // The list name marks the line as off-list, so the calculation keeps the given price and
    // applies only the markup and discounts to it.
    DocumentLine l;
    l.riga = riga;
    l.listino = l.listest = l.codartf = "Fuori listino";
    l.prezzo = price;
    l.qta = qty;
    l.iva = vat;
    return l;
}

// articles is resized to match the lines, since every line has a LineArticle at the same index,
// empty for off-list lines. toRiga 999999 puts every line in the repricing range. E0 is a 0 % rate
// that still counts as a code.
RecalcInput document(std::vector<DocumentLine> lines)
{
    RecalcInput in;
    in.header.valuta = "EUR";
    in.header.data = QDate(2005, 3, 10);
    in.lines = std::move(lines);
    in.articles.resize(in.lines.size());
    in.options.toRiga = 999999;
    in.options.precisione = true;
    in.vatRates.insert("22", {22, "22%", true});
    in.vatRates.insert("10", {10, "10%", true});
    in.vatRates.insert("4", {4, "4%", true});
    in.vatRates.insert("E0", {0, "Es.", true});
    in.today = kRecalcDay;
    return in;
}

// One expected split: the payment terms (nullopt for a missing code), currency, document date,
// amount due and VAT, then the expected amounts and dates in order, and whether more instalments
// than six were folded together.
struct InstalmentCase {
    const char *name;
    std::optional<PaymentTerms> terms;
    const char *currency;
    QDate date;
    double due, vat;
    std::vector<double> amounts;
    std::vector<QDate> dates;
    bool folded;
};

// The amount is divided evenly, rounded to the currency's unit, with the remainder going to the
// last share: 100 / 3 gives 33.33, 33.33 and 33.34. When the first instalment carries the VAT, 18
// goes to it and 82 is split, giving 18 + 27.33 = 45.33.
TEST(Recalc, InstalmentsByPaymentTerms)
{
    const QDate march10(2005, 3, 10);
    const InstalmentCase cases[] = {
        {"three at month ends", PaymentTerms{30, 30, 3, true, false}, "EUR", march10, 100, 0,
         {33.33, 33.33, 33.34}, {QDate(2005, 4, 30), QDate(2005, 5, 31), QDate(2005, 6, 30)}, false},
        {"the first with the VAT", PaymentTerms{30, 30, 3, true, true}, "EUR", march10, 100, 18,
         {45.33, 27.33, 27.34}, {QDate(2005, 4, 30), QDate(2005, 5, 31), QDate(2005, 6, 30)}, false},
        {"one payment at month end", PaymentTerms{0, 30, 3, true, false}, "EUR", march10, 100, 0,
         {100}, {QDate(2005, 3, 31)}, false},
        {"one payment at the date", PaymentTerms{0, 30, 3, false, false}, "EUR", march10, 100, 0,
         {100}, {march10}, false},
        {"missing payment code", std::nullopt, "EUR", march10, 100, 0, {100}, {march10}, false},
        {"plain days", PaymentTerms{30, 30, 2, false, false}, "EUR", QDate(2005, 1, 31), 100, 0,
         {50, 50}, {QDate(2005, 3, 2), QDate(2005, 4, 1)}, false},
        {"45 days to month end", PaymentTerms{45, 30, 1, true, false}, "EUR", march10, 100, 0,
         {100}, {QDate(2005, 5, 15)}, false},
        {"no count is one", PaymentTerms{30, 30, 0, false, false}, "EUR", march10, 100, 0, {100},
         {QDate(2005, 4, 9)}, false},
        {"lire", PaymentTerms{30, 30, 3, true, false}, "LIT", march10, 100000, 0,
         {33333, 33333, 33334}, {QDate(2005, 4, 30), QDate(2005, 5, 31), QDate(2005, 6, 30)}, false},
        {"eight folded into six", PaymentTerms{30, 30, 8, true, false}, "EUR", march10, 800, 0,
         {100, 100, 100, 100, 100, 300},
         {QDate(2005, 4, 30), QDate(2005, 5, 31), QDate(2005, 6, 30), QDate(2005, 7, 31),
          QDate(2005, 8, 31), QDate(2005, 9, 30)},
         true},
    };
    for (const InstalmentCase &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList warnings;
        const Instalments r = SplitInstalments(c.terms, c.currency, c.date, c.due, c.vat, &warnings);
        EXPECT_TRUE(warnings.isEmpty());
        EXPECT_EQ(r.count, int(c.amounts.size()));
        EXPECT_EQ(r.folded, c.folded);
        double sum = 0;
        // The result always has six slots. Those past the count hold 0 and a null date, and the
        // sum of all six equals the amount due.
        for (size_t k = 0; k < 6; ++k) {
            EXPECT_DOUBLE_EQ(r.amounts[k], k < c.amounts.size() ? c.amounts[k] : 0.0) << "instalment " << k + 1;
            EXPECT_EQ(r.dates[k], k < c.dates.size() ? c.dates[k] : QDate()) << "instalment " << k + 1;
            sum += r.amounts[k];
        }
        EXPECT_NEAR(sum, c.due, 1e-9);
    }
}

// With no conversion rate for the currency, the split reports the warning instead of failing.
TEST(Recalc, InstalmentsInAnUnknownCurrencyWarn)
{
    QStringList warnings;
    const Instalments r = SplitInstalments(PaymentTerms{30, 30, 2, false, false}, "", QDate(2005, 1, 1),
                                           100, 0, &warnings);
    EXPECT_EQ(warnings, QStringList{"Tasso di conversione non trovato."});
    EXPECT_EQ(r.amounts[0], 0);
    EXPECT_EQ(r.amounts[1], 100);
}

// The most specific live row wins: customer prefix with family, then the prefix alone, then the
// row with empty prefix and family. A row ends on its date, so a row dated today no longer
// applies, while a row with no date stays in force. An expired specific row yields nothing instead
// of falling back to a broader row.
TEST(Recalc, CustomerDiscountRowsAndTheirExpiry)
{
    const std::vector<CustomerDiscount> rows{
        {"ABC", "F1", 10, 0, 0, 0, kRecalcDay.addDays(1)},
        {"ABC", "", 5, 0, 0, 0, kRecalcDay.addDays(1)},
        {"OLD", "F1", 7, 0, 0, 0, kRecalcDay.addDays(-1)},
        {"OLD", "", 8, 0, 0, 0, kRecalcDay.addDays(1)},
        {"TOD", "", 9, 0, 0, 0, kRecalcDay},
        {"NOD", "", 6, 0, 0, 0, QDate()},
        {"", "", 3, 0, 0, 2, kRecalcDay.addDays(1)},
    };
    const struct {
        const char *sigla, *family;
        double discount, markup;
    } cases[] = {
        {"ABC", "F1", 10, 0},
        {"ABC", "F9", 5, 0},   // the prefix without family
        {"XYZ", "F1", 3, 2},   // the customer's general row
        {"OLD", "F1", 0, 0},   // expired: no fall-back to the broader rows
        {"TOD", "", 0, 0},     // dated today: no longer applies
        {"NOD", "", 6, 0},     // no end date: applies until one is set
        {"ABC   ", "F1", 10, 0}, // compared as the table stores keys
    };
    // Keys are compared with trailing blanks trimmed, as the last case shows.
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1/%2").arg(c.sigla, c.family).toStdString());
        const ExtraDiscounts d = FindCustomerDiscount(rows, c.sigla, c.family, kRecalcDay);
        EXPECT_EQ(d.discount1, c.discount);
        EXPECT_EQ(d.markup, c.markup);
    }
}

// A 10 % markup on 99.50 gives 109.45 with precision, and 110 once rounded to whole euro. prezzo2
// is the quantity 2 times that price.
TEST(Recalc, FreeLineWithAndWithoutPrecision)
{
    for (const bool precision : {true, false}) {
        SCOPED_TRACE(precision ? "precision" : "whole euro");
        DocumentLine l = freeLine(100, 99.50, 2, "22");
        l.ricarico = 10;
        RecalcInput in = document({l});
        in.options.precisione = precision;
        const RecalcResult r = CalculateDocument(in);
        EXPECT_DOUBLE_EQ(r.lines[0].prezzo, 99.5);
        EXPECT_DOUBLE_EQ(r.lines[0].prezzo1, precision ? 109.45 : 110);
        EXPECT_DOUBLE_EQ(r.lines[0].prezzo2, precision ? 218.90 : 220);
        EXPECT_TRUE(r.warnings.isEmpty());
    }
}

TEST(Recalc, VatExtractedFromPricesThatIncludeIt)
{
    const struct {
        const char *currency;
        double gross;
        double taxable, vat, totMerce, totIpo;
    } cases[] = {
        {"EUR", 122, 100, 22, 100, 122},
        {"EUR", 100, 81.97, 18.03, 81.97, 100},
        {"LIT", 1000, 819, 181, 819, 1000}, // lire: taxable down, VAT up
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.currency).arg(c.gross).toStdString());
        RecalcInput in = document({freeLine(100, c.gross, 1, "22")});
        in.header.valuta = c.currency;
        in.scorporoIVA = true;
        const RecalcResult r = CalculateDocument(in);
        const DocumentTotals &t = r.totals;
        EXPECT_DOUBLE_EQ(t.imponibile, c.taxable);
        EXPECT_DOUBLE_EQ(t.iva, c.vat);
        EXPECT_DOUBLE_EQ(t.totMerce, c.totMerce);
        EXPECT_DOUBLE_EQ(t.totIpo, c.totIpo);
        EXPECT_EQ(t.slots[0].shortName, "22%");
        EXPECT_DOUBLE_EQ(t.slots[0].taxable, c.taxable);
        EXPECT_DOUBLE_EQ(t.slots[0].vat, c.vat);
    }
}

TEST(Recalc, BankChargesWithholdingAndAmountDue)
{
    const struct {
        const char *name;
        const char *chargeVat;
        bool fixedWithholding;
        double imponibile, iva, withholding, totSpDoc, totale, due;
    } cases[] = {
        // 100 at 22 %, payment discount 10 %, bank charges 5, stamps 2, expenses 3, advance 10.
        {"taxable charges", "22", false, 95, 20.9, 19, 5, 101.9, 91.9},
        {"exempt charges", "E0", false, 90, 19.8, 18, 10, 101.8, 91.8},
        {"withholding fixed by the user", "22", true, 95, 20.9, 7, 5, 113.9, 103.9},
    };
    // Taxable charges: 90 of net goods plus 5 of bank charges is 95 taxable, with 20.9 of VAT and
    // 20 % withholding of 19. Totale is 95 + 20.9 + 5 (stamps and expenses) - 19 = 101.9, and the
    // due is 101.9 less the 10 advance. With an exempt charge, the 5 moves to the expenses
    // (totSpDoc 10) and out of the taxable and withholding.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecalcInput in = document({freeLine(100, 100, 1, "22")});
        DocumentHeader &h = in.header;
        h.scpag = 10;
        h.speseBanca = 5;
        h.ivaSpBanca = c.chargeVat;
        h.alRit = 20;
        h.fixRit = c.fixedWithholding;
        h.impRit = 7;
        h.bolli = 2;
        h.speseDoc = 3;
        h.acconto = 10;
        const DocumentTotals t = CalculateDocument(in).totals;
        EXPECT_DOUBLE_EQ(t.totMerce, 100);
        EXPECT_DOUBLE_EQ(t.nettoMerce, 90);
        EXPECT_DOUBLE_EQ(t.imponibile, c.imponibile);
        EXPECT_DOUBLE_EQ(t.iva, c.iva);
        EXPECT_DOUBLE_EQ(t.withholding, c.withholding);
        EXPECT_EQ(t.clearWithholdingRate, c.fixedWithholding);
        EXPECT_DOUBLE_EQ(t.totSpDoc, c.totSpDoc);
        EXPECT_NEAR(t.totPriRit, c.totale + c.withholding, 1e-9);
        EXPECT_NEAR(t.totale, c.totale, 1e-9);
        EXPECT_NEAR(t.totaleEuro, c.totale, 1e-9);
        ASSERT_TRUE(t.instalments);
        EXPECT_NEAR(t.instalments->amounts[0], c.due, 1e-9);
        EXPECT_EQ(t.instalments->dates[0], QDate(2005, 3, 10));
    }
}

// With instalments fixed by the user, the calculation leaves instalments empty, so the header's
// own values are kept.
TEST(Recalc, FixedInstalmentsAreNotComputed)
{
    RecalcInput in = document({freeLine(100, 100, 1, "22")});
    in.header.fixPag = true;
    EXPECT_FALSE(CalculateDocument(in).totals.instalments.has_value());
}

// A document may use three VAT codes, one per header column. The line that would bring a fourth is
// named in the refusal, together with the codes already in use.
TEST(Recalc, OnlyThreeVatCodesAndPrintedLinesMustAgree)
{
    RecalcInput in = document({freeLine(100, 10, 1, "22"), freeLine(200, 10, 1, "10"),
                               freeLine(300, 10, 1, "4"), freeLine(400, 10, 1, "E0"),
                               freeLine(500, 10, 1, "22")});
    RecalcResult r = CalculateDocument(in);
    // The fourth code's line fits no column of the header: the document is refused on it.
    EXPECT_EQ(r.refusals, QStringList{"Riga 400: il codice IVA \"E0\" (0%) sarebbe la quarta aliquota del documento, "
                                      "che ne può avere tre; sono già in uso \"22\" (22%), \"10\" (10%), \"4\" (4%)."});

    in = document({freeLine(100, 10, 1, "22"), freeLine(200, 5, 1, "22")});
    // A line that is counted but not printed makes the printed total differ, so a warning is
    // given. RAEE is 1 per piece on the first line, adding 1 to the 15 of goods.
    in.lines[1].noprint = true;
    in.lines[0].raee = 1;
    in.lines[0].nocalc = false;
    r = CalculateDocument(in);
    EXPECT_EQ(r.warnings, QStringList{"Il Totale documento calcolato è diverso da quello che verrà stampato."});
    EXPECT_DOUBLE_EQ(r.totals.imponibile, 16); // 15 of goods and 1 of RAEE

    in.lines[1].noprint = false;
    in.lines[1].nocalc = true; // out of the totals altogether
    r = CalculateDocument(in);
    EXPECT_TRUE(r.warnings.isEmpty());
    EXPECT_DOUBLE_EQ(r.totals.imponibile, 11);
}

// Lines with no VAT code share a 0 % column named "F.C.I.". It takes the first slot here because
// those lines come first, and it sums 10 + 5.
TEST(Recalc, LinesWithoutVatCodeKeepTheirOwnColumn)
{
    RecalcInput in = document({freeLine(100, 10, 1, ""), freeLine(200, 20, 1, "22"),
                               freeLine(300, 5, 1, "")});
    const DocumentTotals t = CalculateDocument(in).totals;
    EXPECT_EQ(t.slots[0].shortName, "F.C.I.");
    EXPECT_DOUBLE_EQ(t.slots[0].taxable, 15);
    EXPECT_DOUBLE_EQ(t.slots[0].vat, 0);
    EXPECT_DOUBLE_EQ(t.slots[1].taxable, 20);
    EXPECT_DOUBLE_EQ(t.imponibile, 35);
}

// Only lines with riga from fromRiga to toRiga are repriced. The line outside keeps its prezzo1 of
// 9 and still counts in the totals, giving 11 + 9 = 20.
TEST(Recalc, LinesOutOfTheRangeKeepTheirPrices)
{
    DocumentLine out = freeLine(300, 10, 1, "22");
    out.prezzo1 = 9;
    out.prezzo2 = 9;
    RecalcInput in = document({freeLine(100, 10, 1, "22"), out});
    in.options.fromRiga = 0;
    in.options.toRiga = 200;
    in.options.ricaricoGenerale = 10;
    const RecalcResult r = CalculateDocument(in);
    EXPECT_EQ(r.repriced, (std::vector<bool>{true, false}));
    EXPECT_DOUBLE_EQ(r.lines[0].prezzo1, 11);
    EXPECT_DOUBLE_EQ(r.lines[0].ricext, 10);
    EXPECT_DOUBLE_EQ(r.lines[1].prezzo1, 9);
    EXPECT_DOUBLE_EQ(r.totals.imponibile, 20);
}

// prezzo2 is qta * prezzo1 / npezzi, with 0 pieces taken as 1, giving 3 * 10 / 1 = 30.
TEST(Recalc, ZeroPiecesCountAsOne)
{
    DocumentLine l = freeLine(100, 10, 3, "22");
    l.npezzi = 0;
    EXPECT_DOUBLE_EQ(CalculateDocument(document({l})).lines[0].prezzo2, 30);
}

// A fixed line keeps its price. Its customer discount comes from the general row (10 %), not the
// ABC row (20 %), and the general discount of 50 % follows it: 100 * 0.9 * 0.5 = 45.
TEST(Recalc, CustomerDiscountsOfAFixedLineUseTheGeneralRow)
{
    DocumentLine l = freeLine(100, 100, 1, "22");
    l.listino = "FOR";
    l.fix = true;
    RecalcInput in = document({l});
    LineArticle supplier;
    supplier.kind = LineArticle::Kind::Supplier;
    ArticleRow a;
    a.code = "A1";
    a.sigla = "ABC";
    a.supplierCode = "X-1";
    supplier.article = a;
    in.articles[0] = supplier;
    in.options.scontiCliente = true;
    in.options.scontoGenerale = 50;
    in.customerDiscounts = {{"ABC", "", 20, 0, 0, 0, kRecalcDay.addDays(1)}, {"", "", 10, 0, 0, 0, kRecalcDay.addDays(1)}};
    const RecalcResult r = CalculateDocument(in);
    EXPECT_DOUBLE_EQ(r.lines[0].prezzo, 100);  // fixed
    EXPECT_EQ(r.lines[0].codforn, "ABC X-1");  // the link refreshed
    EXPECT_DOUBLE_EQ(r.lines[0].prezzo1, 45);  // 100 less 10 % less 50 %
}

// The supplier's price is converted from lire to the document's euro and applied per the article's
// 5 pieces: prezzo2 is 10 * 110 / 5 = 220. The line was given price 0, so the article's price,
// being higher, triggers the warning only while alertPrezzoSup is on.
TEST(Recalc, SupplierLinesTakeTheArticlePriceAndPromotion)
{
    ArticleRow a;
    a.list = "FOR";
    a.code = "A1";
    a.sigla = "ABC";
    a.family = "F1";
    a.supplierCode = "X-1";
    a.listPrice = 100;
    a.currency = "LIT";
    a.vatCode = "22";
    a.pieces = 5;
    a.raee = 0.25;
    LineArticle found;
    found.kind = LineArticle::Kind::Supplier;
    found.article = a;
    found.prz = 193627; // 100 euro in lire
    found.cost = 80;

    DocumentLine l = freeLine(100, 0, 10, "22");
    l.listino = "FOR";
    l.codart = "A1";
    l.npezzi = 1;
    l.ricarico = 10;
    RecalcInput in = document({l});
    in.articles[0] = found;
    in.alertPrezzoSup = true;
    RecalcResult r = CalculateDocument(in);
    EXPECT_DOUBLE_EQ(r.lines[0].prezzo, 100);
    EXPECT_EQ(r.lines[0].npezzi, 5);
    EXPECT_DOUBLE_EQ(r.lines[0].prezzo1, 110);
    EXPECT_DOUBLE_EQ(r.lines[0].prezzo2, 220); // 10 * 110 / 5
    EXPECT_DOUBLE_EQ(r.lines[0].costuni, 16); // 80 for the article's 5 pieces
    EXPECT_DOUBLE_EQ(r.lines[0].raee, 0.25);
    EXPECT_EQ(r.lines[0].codartf, "A1");
    EXPECT_EQ(r.lines[0].codforn, "ABC X-1");
    EXPECT_EQ(r.warnings, QStringList{"Attenzione. Alla riga 100 il prezzo imposto è superiore a quello di listino..."});
    in.alertPrezzoSup = false;
    EXPECT_TRUE(CalculateDocument(in).warnings.isEmpty());

    // A promotion from ten pieces: its price, less its discount, per the article's pieces.
    found.promotion = PromotionRow{"EUR", 10, 50, 10};
    // With VAT-inclusive prices the promotion's 50 becomes 61, and its 10 % discount brings it to
    // 54.9. Below the promotion's quantity, the article's 100 with VAT gives 122, and the line's
    // own piece count is left alone.
    in.articles[0] = found;
    in.scorporoIVA = true;
    r = CalculateDocument(in);
    EXPECT_DOUBLE_EQ(r.lines[0].prezzo, 54.9); // 50 with VAT is 61, less 10 %
    EXPECT_EQ(r.lines[0].npezzi, 5);
    in.lines[0].qta = 5; // below the promotion's quantity: the article price, pieces kept
    r = CalculateDocument(in);
    EXPECT_DOUBLE_EQ(r.lines[0].prezzo, 122);
    EXPECT_EQ(r.lines[0].npezzi, 1);
    EXPECT_DOUBLE_EQ(r.lines[0].costuni, 16); // still the cost of one piece
}

// Whatever the article, its price unit, the line's own pieces and the
// promotion in force, a repriced line's unit cost is what one piece costs:
// the article's cost over the pieces it is given for (none counts as one),
// so that the line's quantity times it is what its pieces cost.
TEST(Recalc, ARepricedLinesUnitCostIsTheCostOfOnePieceAgainstAModel)
{
    // The seed is fixed, so a failure repeats with the same 200 lines. Piece counts include 0, and
    // promotions come with and without a price of their own.
    const unsigned seed = 20240315;
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    const int units[] = {0, 1, 2, 3, 7, 12, 100, 250, 1000};
    std::vector<DocumentLine> lines;
    std::vector<LineArticle> articles;
    for (int i = 0; i < 200; ++i) {
        ArticleRow a;
        a.warehouse = pick(0, 1) == 1;
        a.list = a.warehouse ? QString() : QStringLiteral("FOR");
        a.code = QStringLiteral("A%1").arg(i);
        a.currency = "EUR";
        a.vatCode = "22";
        a.pieces = units[pick(0, int(std::size(units)) - 1)];
        LineArticle found;
        found.kind = a.warehouse ? LineArticle::Kind::Warehouse : LineArticle::Kind::Supplier;
        found.article = a;
        found.prz = pick(1, 500000) / 100.0;
        found.cost = pick(0, 400000) / 100.0;
        if (pick(0, 2) == 0) // a promotion, with or without a price of its own
            found.promotion = PromotionRow{"EUR", double(pick(0, 50)), pick(0, 1) ? pick(1, 90000) / 100.0 : 0.0,
                                           double(pick(0, 30))};
        DocumentLine l = freeLine(100.0 * (i + 1), 0, pick(1, 5000) / 10.0, "22");
        l.listino = a.warehouse ? QStringLiteral("Magazzino") : QStringLiteral("FOR");
        l.listest = l.listino;
        l.codart = a.code;
        l.npezzi = pick(1, 1000); // whatever the line held before
        lines.push_back(l);
        articles.push_back(found);
    }
    RecalcInput in = document(lines);
    in.articles = articles;
    const RecalcResult r = CalculateDocument(in);
    ASSERT_EQ(r.lines.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const LineArticle &found = articles[i];
        // The model: cost over pieces, with 0 pieces counting as one. For example, 80 for 5 pieces
        // is 16. The tolerance grows with the cost.
        const double onePiece = found.cost / std::max(found.article->pieces, 1);
        EXPECT_NEAR(r.lines[i].costuni, onePiece, 1e-12 * std::max(1.0, found.cost))
            << "line " << i << ": cost " << found.cost << " for " << found.article->pieces << " pieces"
            << (found.promotion ? ", promotion" : "");
        EXPECT_NEAR(r.lines[i].qta * r.lines[i].costuni, lines[i].qta * onePiece, 1e-9 * std::max(1.0, found.cost))
            << "line " << i;
    }
}

// A warehouse line whose article is missing keeps its price and warns. A document currency missing
// from the table is refused rather than warned about.
TEST(Recalc, MissingArticlesAndCurrencies)
{
    DocumentLine l = freeLine(100, 10, 1, "22");
    l.listino = "Magazzino";
    RecalcInput in = document({l, freeLine(200, 5, 1, "22")});
    in.articles[0].kind = LineArticle::Kind::Warehouse;
    RecalcResult r = CalculateDocument(in);
    EXPECT_EQ(r.warnings, QStringList{"Articolo non trovato"});
    EXPECT_DOUBLE_EQ(r.lines[0].prezzo2, 10);

    in.articles[0].kind = LineArticle::Kind::Supplier; // a missing supplier article says nothing
    EXPECT_TRUE(CalculateDocument(in).warnings.isEmpty());

    in.header.valuta = "";
    r = CalculateDocument(in);
    EXPECT_TRUE(r.warnings.isEmpty());
    EXPECT_EQ(r.refusals, QStringList{"La valuta \"\" del documento non è nella tabella delle valute."});
}

// A code the calculation cannot find is refused, named with its line; the
// codes it knows, and an empty one (a column of its own at 0 %), pass.
TEST(Recalc, UnknownCodesAndAFourthRateAreRefused)
{
    // Each case sets 5 of bank charges with its own VAT code, payment code and currency. Only the
    // refusal list is checked, and it must match exactly, empty included.
    const auto line = [](double riga, const char *vat) { return freeLine(riga, 10, 1, vat); };
    const struct {
        const char *name;
        std::vector<DocumentLine> lines;
        const char *chargeVat;
        const char *payment;
        const char *currency;
        QStringList refusals;
    } cases[] = {
        {"known codes", {line(100, "22"), line(200, "10"), line(300, "")}, "22", "", "EUR", {}},
        {"a line's code missing", {line(100, "22"), line(200, "XX")}, "", "", "EUR",
         {"Riga 200: il codice IVA \"XX\" non esiste nella tabella dei codici IVA."}},
        {"the bank charge's code missing", {line(100, "22")}, "XX", "", "EUR",
         {"Spese bancarie: il codice IVA \"XX\" non esiste nella tabella dei codici IVA."}},
        {"the bank charge brings a fourth rate", {line(100, "22"), line(200, "10"), line(300, "4")}, "E0", "", "EUR",
         {}}, // exempt: it takes no column
        {"a taxable bank charge brings a fourth rate", {line(100, "22"), line(200, "10"), line(300, "E0")}, "4", "",
         "EUR",
         {"Spese bancarie: il codice IVA \"4\" (4%) sarebbe la quarta aliquota del documento, che ne può avere tre; "
          "sono già in uso \"22\" (22%), \"10\" (10%), \"E0\" (0%)."}},
        {"a fourth rate on a line", {line(100, "22"), line(200, "10"), line(300, "22"), line(400, "4"), line(500, "E0")},
         "", "", "EUR",
         {"Riga 500: il codice IVA \"E0\" (0%) sarebbe la quarta aliquota del documento, che ne può avere tre; "
          "sono già in uso \"22\" (22%), \"10\" (10%), \"4\" (4%)."}},
        {"a payment code missing", {line(100, "22")}, "", "ZZ", "EUR",
         {"Il codice di pagamento \"ZZ\" non esiste nella tabella dei pagamenti."}},
        {"a currency missing", {line(100, "22")}, "", "", "XYZ",
         {"La valuta \"XYZ\" del documento non è nella tabella delle valute."}},
    };
    // The bank charge's VAT code is checked like a line's. An exempt charge takes no column, while
    // a taxable one at a fourth rate is refused.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecalcInput in = document(c.lines);
        in.header.speseBanca = 5;
        in.header.ivaSpBanca = c.chargeVat;
        in.header.codPag = c.payment;
        in.header.valuta = c.currency;
        EXPECT_EQ(CalculateDocument(in).refusals, c.refusals);
    }
}

// --- Against the tables -------------------------------------------------------------

struct RecalcFixture {
    // Fields are declared so that the database, clock, settings and currency exist before the
    // unique_ptr members built on them in the constructor.
    testsupport::TempDir dir;
    Database db{schema::catalogue()};
    ScriptedUserInteraction ui;
    platform::FixedClock clock{kRecalcDay};
    PriceSettings settings;
    Currency currency{&ui, &settings};
    std::unique_ptr<TDati> dati;
    std::unique_ptr<Pricing> pricing;
    std::unique_ptr<Recalc> recalc;
    std::unique_ptr<Table> lines;

    // The clock is installed first, so every date the tables compute uses kRecalcDay. TDati opens
    // its tables before Pricing and Recalc are built on them. The rows inserted give VAT codes 22
    // and 10, payment R2 (two instalments at month end) and R9 (nine at the invoice date),
    // supplier article A1 and warehouse article W1. withUi false passes no user interface to
    // TDati.
    explicit RecalcFixture(bool withUi = true)
    {
        platform::setClock(&clock);
        Database::createDataFolder(schema::catalogue(), dir.file("Doc"));
        db.openDataFolder(dir.file("Doc"), dir.file("Tmp"));
        dati = std::make_unique<TDati>(db, withUi ? &ui : nullptr);
        dati->OpenTables();
        pricing = std::make_unique<Pricing>(*dati, currency, settings);
        recalc = std::make_unique<Recalc>(*dati, *pricing, settings, currency);
        settings.SetDueDecimali(false);
        db.exec("INSERT INTO IVA (CODICEIVA, DESCBREVE, IVA) VALUES ('22', '22%', 22), ('10', '10%', 10)");
        db.exec("INSERT INTO PAG00 (CODICE, INIZIO, PERIODO, NRATE, TIPOSCAD, TEST1RATA) VALUES "
                "('R2', 30, 30, 2, 'FINE MESE', 'NORMALE'), ('R9', 30, 30, 9, 'DATA FATTURA', 'NORMALE')");
        db.exec("INSERT INTO mag00 (LISTINO, CODICE, SIGF, CODF, PREZZOL, PREZZO, VALUTA, NPEZZI, IVA, RAEE) "
                "VALUES ('FOR', 'A1', 'ABC', 'X-1', 100, 80, 'EUR', 1, '22', 0.5)");
        db.exec("INSERT INTO Listino (CODICE, CARSIGLA, PR_LISTINO, PREZZO, COSTO, VALUTA, NPEZZI, IVA) "
                "VALUES ('W1', 0, 50, 45, 30, 'EUR', 1, '10')");
        // The working lines, as the working copy keeps them: deleted lines hidden.
        lines = std::make_unique<Table>(db);
        lines->setTableName("dett00.DBF");
        lines->setIndexName("RIGA");
        // The filter hides lines whose STATO is "C", so a deleted line is not shown.
        lines->onFilterRecord = [](engine::Dataset &d) {
            return d.fieldByName("STATO").asString() != "C";
        };
        lines->setFiltered(true);
        lines->open();
    }
    // The owned objects are released in reverse order of building, lines first and the tables'
    // owner last. The clock set in the constructor is then cleared.
    ~RecalcFixture()
    {
        lines.reset();
        recalc.reset();
        pricing.reset();
        dati.reset();
        platform::setClock(nullptr);
    }

    // A header for one document in euro, with 2 of bank charges at 22 %, so the charges add to the
    // taxable of the 22 % column.
    void addHeader(const QDate &date, const QString &payment)
    {
        Table &h = *dati->DocT00;
        h.append();
        h.fieldByName("ANNO").setValue("2005");
        h.fieldByName("TIPODOC").setValue("FT");
        h.fieldByName("NUMDOC").setValue("1");
        h.fieldByName("VALUTA").setValue("EUR");
        h.fieldByName("DATA").setValue(date);
        h.fieldByName("CODPAG").setValue(payment);
        h.fieldByName("SPESEBANCA").setValue(2);
        h.fieldByName("IVASPBANCA").setValue("22");
        h.post();
    }
    // Every line has one piece. The price and the first discount matter only for off-list lines,
    // and a state of "C" marks the line deleted.
    void addLine(double riga, const QString &list, const QString &code, double qty, const QString &vat,
                 double price = 0, double discount = 0, const QString &state = QString())
    {
        lines->append();
        lines->fieldByName("AUTOINC").setValue(-1);
        lines->fieldByName("RIGA").setValue(riga);
        lines->fieldByName("LISTINO").setValue(list);
        lines->fieldByName("CODART").setValue(code);
        lines->fieldByName("QTA").setValue(qty);
        lines->fieldByName("NPEZZI").setValue(1);
        lines->fieldByName("IVA").setValue(vat);
        lines->fieldByName("PREZZO").setValue(price);
        lines->fieldByName("SCONTO1").setValue(discount);
        lines->fieldByName("STATO").setValue(state);
        lines->post();
    }
    void addDocument()
    {
        addHeader(QDate(2005, 10, 15), "R2");
        addLine(100, "FOR", "A1", 2, "22");
        addLine(200, "Magazzino", "W1", 1, "10");
        addLine(300, "Fuori listino", "", 3, "22", 20, 50);
        addLine(400, "Commento", "", 0, "22");
        addLine(500, "Fuori listino", "", 1, "22", 1000, 0, "C"); // deleted: out of everything
    }
    // Precision on, and every line number in range.
    RecalcOptions allLines() const
    {
        RecalcOptions o;
        o.precisione = true;
        o.toRiga = 999999;
        return o;
    }
    // Reads the database directly, so it shows only what has been written, unlike working(), which
    // reads the open document's totals.
    QVariant stored(const QString &sql) { return db.scalar(sql); }
    // A header field as the open document holds it until its save.
    QVariant working(const QString &field) { return dati->workingTotals().Value(*dati->DocT00, field); }
};

// A1's 100 at 2 pieces gives 200, at a cost of 80; W1 gives 50, at a cost of 30. Goods are 200 +
// 30 + 1 of RAEE (0.5 * 2) at 22 %, plus 50 at 10 %, for 281. The taxable is 283 with the bank
// charges. VAT is 22 % of 233 plus 10 % of 50, or 56.26, and the total of 339.26 split by R2 gives
// 169.63 twice.
TEST(RecalcDocument, RepricesTotalsAndKeepsTheHeaderValuesForTheSave)
{
    RecalcFixture f;
    f.addDocument();
    ASSERT_TRUE(f.recalc->RecalcDocument(f.allLines(), *f.lines));

    struct Expected {
        int riga;
        double prezzo, prezzo1, prezzo2, costuni;
        const char *codforn;
    };
    for (const Expected &e : {Expected{100, 100, 100, 200, 80, "ABC X-1"}, Expected{200, 50, 50, 50, 30, "W1"},
                              Expected{300, 20, 20, 30, 0, ""}, Expected{400, 0, 0, 0, 0, ""}}) {
        SCOPED_TRACE(e.riga);
        ASSERT_TRUE(f.lines->locate("RIGA", {e.riga}));
        EXPECT_DOUBLE_EQ(f.lines->fieldByName("PREZZO").asFloat(), e.prezzo);
        EXPECT_DOUBLE_EQ(f.lines->fieldByName("PREZZO1").asFloat(), e.prezzo1);
        EXPECT_DOUBLE_EQ(f.lines->fieldByName("PREZZO2").asFloat(), e.prezzo2);
        EXPECT_DOUBLE_EQ(f.lines->fieldByName("COSTUNI").asFloat(), e.costuni);
        EXPECT_EQ(f.lines->fieldByName("CODFORN").asString(), e.codforn);
    }
    // The deleted line keeps the stored 0, since repricing skips it.
    EXPECT_DOUBLE_EQ(f.stored("SELECT PREZZO2 FROM dett00 WHERE RIGA=500").toDouble(), 0);

    // The stored header is written only by the document's save.
    EXPECT_EQ(f.stored("SELECT COUNT(*) FROM doct00 WHERE TOTALE IS NULL AND IMP1 IS NULL AND TOTIPO IS NULL"), 1);
    // Goods 230 + RAEE 1 at 22 %, 50 at 10 %; bank charges 2 at 22 %.
    const auto value = [&f](const char *field) { return f.working(QLatin1String(field)); };
    EXPECT_DOUBLE_EQ(value("TOTMERCE").toDouble(), 281);
    EXPECT_DOUBLE_EQ(value("NETTOMERCE").toDouble(), 281);
    EXPECT_DOUBLE_EQ(value("IMPONIBILE").toDouble(), 283);
    EXPECT_DOUBLE_EQ(value("IVA").toDouble(), 56.26);
    EXPECT_DOUBLE_EQ(value("TOTALE").toDouble(), 339.26);
    EXPECT_DOUBLE_EQ(value("TOTALEEURO").toDouble(), 339.26);
    EXPECT_DOUBLE_EQ(value("TOTIPO").toDouble(), 281);
    EXPECT_DOUBLE_EQ(value("IMPONIB1").toDouble(), 233);
    EXPECT_DOUBLE_EQ(value("IVA1").toDouble(), 51.26);
    EXPECT_EQ(value("ALIVA1").toString(), "22%");
    EXPECT_DOUBLE_EQ(value("IMPONIB2").toDouble(), 50);
    EXPECT_DOUBLE_EQ(value("IVA2").toDouble(), 5);
    EXPECT_EQ(value("ALIVA2").toString(), "10%");
    EXPECT_DOUBLE_EQ(value("IMPONIB3").toDouble(), 0);
    EXPECT_TRUE(value("ALIVA3").toString().isEmpty());
    EXPECT_DOUBLE_EQ(value("IMP1").toDouble(), 169.63);
    EXPECT_EQ(value("SCAD1").toDate(), QDate(2005, 11, 30));
    EXPECT_DOUBLE_EQ(value("IMP2").toDouble(), 169.63);
    EXPECT_EQ(value("SCAD2").toDate(), QDate(2005, 12, 31)); // asked about, kept
    EXPECT_DOUBLE_EQ(value("IMP3").toDouble(), 0);
    EXPECT_TRUE(value("SCAD3").isNull());

    EXPECT_EQ(f.ui.texts(ScriptedUserInteraction::Shown::Warning), QStringList());
    EXPECT_EQ(f.ui.texts(ScriptedUserInteraction::Shown::Input), QStringList{"Data scadenza"});
    EXPECT_DOUBLE_EQ(f.settings.TotIpo(), 281);
    EXPECT_TRUE(f.settings.Modificato());
    EXPECT_TRUE(f.settings.Calcolato());
    EXPECT_TRUE(f.settings.Precisione());
    EXPECT_FALSE(f.settings.ScontiBase());
}

// The lines' prices after a recalculation of addDocument()'s lines.
void expectRepricedLines(RecalcFixture &f)
{
    for (const auto &[riga, prezzo2] : {std::pair{100, 200.0}, {200, 50.0}, {300, 30.0}, {400, 0.0}, {500, 0.0}})
        EXPECT_DOUBLE_EQ(f.stored(QString("SELECT PREZZO2 FROM dett00 WHERE RIGA=%1").arg(riga)).toDouble(), prezzo2)
            << riga;
}

TEST(RecalcDocument, TheUserAnswersWhileNothingHoldsTheDataFolder)
{
    RecalcFixture f;
    f.addDocument(); // its second instalment falls on 31 December
    std::optional<bool> heldWhileAsked;
    TDati::Host host;
    // The callback records whether the database holds a transaction while the user is being asked.
    // It must not, so the data folder is never locked while the answer is awaited. The date it
    // returns replaces the second due date.
    host.fixDueDate = [&](const QDate &) -> std::optional<QDate> {
        heldWhileAsked = f.db.inTransaction();
        return QDate(2006, 1, 10);
    };
    f.dati->setHost(host);
    ASSERT_TRUE(f.recalc->RecalcDocument(f.allLines(), *f.lines));
    EXPECT_EQ(heldWhileAsked, std::optional<bool>(false));
    EXPECT_EQ(f.working("SCAD2").toDate(), QDate(2006, 1, 10));
    expectRepricedLines(f);
    EXPECT_FALSE(f.db.inTransaction());
}

// Neither due date needs asking about, so the user sees nothing. The lines are still written, and
// no transaction is left open.
TEST(RecalcDocument, WithNothingToAskTheLinesAreWrittenInTheTransactionThatReadThem)
{
    RecalcFixture f;
    f.addHeader(QDate(2005, 9, 15), "R2"); // instalments on 31 October and 30 November
    f.addLine(100, "FOR", "A1", 2, "22");
    f.addLine(200, "Magazzino", "W1", 1, "10");
    f.addLine(300, "Fuori listino", "", 3, "22", 20, 50);
    f.addLine(400, "Commento", "", 0, "22");
    f.addLine(500, "Fuori listino", "", 1, "22", 1000, 0, "C");
    ASSERT_TRUE(f.recalc->RecalcDocument(f.allLines(), *f.lines));
    expectRepricedLines(f);
    EXPECT_EQ(f.working("SCAD2").toDate(), QDate(2005, 11, 30));
    EXPECT_DOUBLE_EQ(f.working("TOTALE").toDouble(), 339.26);
    EXPECT_TRUE(f.ui.shown.isEmpty());
    EXPECT_FALSE(f.db.inTransaction());
}

// The calculation only reads the data folder: another workstation writing
// there does not hold it up, and it writes nothing there.
TEST(RecalcDocument, AnotherWorkstationWritingDoesNotHoldTheCalculationUp)
{
    // The second connection holds a write transaction on the same data folder. The short busy
    // timeout would fail any write the calculation tried, yet it succeeds without warnings. The
    // stored header total stays null because only the save writes it.
    RecalcFixture f;
    f.addDocument();
    Database other(schema::catalogue());
    other.openDataFolder(f.dir.file("Doc"), QString());
    engine::Transaction held(other); // another workstation writing
    f.db.setBusyTimeout(50);
    ASSERT_TRUE(f.recalc->RecalcDocument(f.allLines(), *f.lines));
    EXPECT_TRUE(f.ui.texts(ScriptedUserInteraction::Shown::Warning).isEmpty());
    held.rollback();
    expectRepricedLines(f);
    EXPECT_DOUBLE_EQ(f.working("TOTALE").toDouble(), 339.26);
    EXPECT_TRUE(f.stored("SELECT TOTALE FROM doct00").isNull());
    EXPECT_FALSE(f.db.inTransaction());
}

TEST(RecalcDocument, DeletedLinesCountForNothingEvenWhenShown)
{
    RecalcFixture f;
    f.addDocument();
    f.lines->setFiltered(false);
    ASSERT_TRUE(f.recalc->RecalcDocument(f.allLines(), *f.lines));
    EXPECT_DOUBLE_EQ(f.working("TOTMERCE").toDouble(), 281);
    EXPECT_DOUBLE_EQ(f.stored("SELECT PREZZO2 FROM dett00 WHERE RIGA=500").toDouble(), 0);
}

TEST(RecalcDocument, AFailedWriteChangesNothingStored)
{
    RecalcFixture f;
    f.addDocument();
    f.settings.SetTotIpo(12);
    Table &header = *f.dati->DocT00;
    int posted = 0; // the second working line fails
    // The throw comes on the second line's post, after the first has been posted, so the test sees
    // whether the first write is undone.
    f.lines->beforePost = [&posted](engine::Dataset &) {
        if (++posted == 2)
            throw engine::EngineError("Disco pieno.");
    };
    EXPECT_FALSE(f.recalc->RecalcDocument(f.allLines(), *f.lines));
    f.lines->beforePost = nullptr;

    EXPECT_DOUBLE_EQ(f.stored("SELECT SUM(PREZZO2) FROM dett00").toDouble(), 0);
    EXPECT_DOUBLE_EQ(f.stored("SELECT PREZZO FROM dett00 WHERE RIGA=100").toDouble(), 0);
    EXPECT_TRUE(f.stored("SELECT TOTALE FROM doct00").isNull());
    EXPECT_TRUE(f.stored("SELECT SCAD1 FROM doct00").isNull());
    // After the failure everything goes back: stored prices, header values, working totals and
    // settings, including TotIpo's earlier 12. The datasets are reread, and the header is left in
    // browse state.
    EXPECT_TRUE(f.dati->workingTotals().For(header).isEmpty());
    EXPECT_EQ(f.ui.texts(ScriptedUserInteraction::Shown::Warning),
              QStringList{"Il ricalcolo del documento non è stato salvato: Disco pieno."});
    EXPECT_DOUBLE_EQ(f.settings.TotIpo(), 12);
    EXPECT_FALSE(f.settings.Calcolato());
    // The datasets show the stored rows again.
    ASSERT_TRUE(f.lines->locate("RIGA", {100}));
    EXPECT_DOUBLE_EQ(f.lines->fieldByName("PREZZO2").asFloat(), 0);
    EXPECT_EQ(header.state(), engine::Dataset::State::Browse);
    EXPECT_TRUE(header.fieldByName("TOTALE").isNull());
}

// With FIXPAG set, the user's first due date and amount pass through untouched, and no due date is
// asked about.
TEST(RecalcDocument, FixedInstalmentsStayAsTheUserSetThem)
{
    RecalcFixture f;
    f.addDocument();
    Table &header = *f.dati->DocT00;
    header.edit();
    header.fieldByName("FIXPAG").setValue(true);
    header.fieldByName("SCAD1").setValue(QDate(2006, 1, 10));
    header.fieldByName("IMP1").setValue(5);
    header.post();
    ASSERT_TRUE(f.recalc->RecalcDocument(f.allLines(), *f.lines));
    EXPECT_EQ(f.working("SCAD1").toDate(), QDate(2006, 1, 10));
    EXPECT_DOUBLE_EQ(f.working("IMP1").toDouble(), 5);
    EXPECT_TRUE(f.ui.texts(ScriptedUserInteraction::Shown::Input).isEmpty());
}

// R9 splits 900 + 198 of VAT into nine shares of 122, with due dates 30 days apart from the 30th
// day. Only six slots exist, so the sixth holds the last four shares, 4 * 122 = 488, at 30 + 5 *
// 30 = 180 days, and a warning says so. The bank charges are set to 0 so the due is goods plus VAT
// alone.
TEST(RecalcDocument, MoreThanSixInstalmentsAreFoldedIntoTheSixth)
{
    RecalcFixture f;
    f.addHeader(QDate(2005, 1, 10), "R9");
    f.addLine(100, "Fuori listino", "", 1, "22", 900);
    f.dati->DocT00->edit();
    f.dati->DocT00->fieldByName("SPESEBANCA").setValue(0);
    f.dati->DocT00->fieldByName("IVASPBANCA").setValue("10");
    f.dati->DocT00->post();
    RecalcOptions o = f.allLines();
    ASSERT_TRUE(f.recalc->RecalcDocument(o, *f.lines));
    // 900 + 198 of VAT in nine shares of 122; the last four in the sixth.
    for (int n = 1; n <= 5; ++n)
        EXPECT_DOUBLE_EQ(f.working(QString("IMP%1").arg(n)).toDouble(), 122) << n;
    EXPECT_DOUBLE_EQ(f.working("IMP6").toDouble(), 488);
    EXPECT_EQ(f.working("SCAD6").toDate(), QDate(2005, 7, 9)); // 180 days
    EXPECT_EQ(f.ui.texts(ScriptedUserInteraction::Shown::Warning),
              QStringList{"Il pagamento R9 prevede più di 6 rate: le rate dalla sesta in poi sono riunite nella sesta."});
}

// The second run finds every line already at its computed values and posts none of them.
TEST(RecalcDocument, RecalculatingAgainWritesNoLine)
{
    RecalcFixture f;
    f.addDocument();
    ASSERT_TRUE(f.recalc->RecalcDocument(f.allLines(), *f.lines));
    int posts = 0;
    f.lines->afterPost = [&posts](engine::Dataset &) { ++posts; };
    ASSERT_TRUE(f.recalc->RecalcDocument(f.allLines(), *f.lines));
    EXPECT_EQ(posts, 0);
}

// Only the current line is priced and written. With base discounts on, A1 takes its discounted 80
// as both price and unit cost.
TEST(RecalcDocument, PriceCurrentLine)
{
    RecalcFixture f;
    f.addDocument();
    ASSERT_TRUE(f.lines->locate("RIGA", {100}));
    const LinePricing p = f.recalc->PriceCurrentLine(*f.lines);
    EXPECT_EQ(p.sigla, "ABC");
    EXPECT_DOUBLE_EQ(p.listPrice, 100);
    EXPECT_TRUE(p.changed);
    // The session's switches: base discounts on, so the discounted price.
    EXPECT_DOUBLE_EQ(f.stored("SELECT PREZZO FROM dett00 WHERE RIGA=100").toDouble(), 80);
    EXPECT_DOUBLE_EQ(f.stored("SELECT COSTUNI FROM dett00 WHERE RIGA=100").toDouble(), 80);
    EXPECT_TRUE(f.settings.Modificato());

    // An unknown warehouse article warns, reports no change and leaves the line's own price of 7
    // in the table.
    f.addLine(600, "Magazzino", "NONE", 1, "22", 7);
    ASSERT_TRUE(f.lines->locate("RIGA", {600}));
    EXPECT_FALSE(f.recalc->PriceCurrentLine(*f.lines).changed);
    EXPECT_EQ(f.ui.texts(ScriptedUserInteraction::Shown::Warning), QStringList{"Articolo non trovato"});
    EXPECT_DOUBLE_EQ(f.stored("SELECT PREZZO FROM dett00 WHERE RIGA=600").toDouble(), 7);
}

// Only the due dates the cases mark as asked lead to an input. An empty answer keeps the date, and
// an answer that is not a real date warns and keeps it too. Another month end, or a day before the
// end, is returned with no question.
TEST(RecalcDocument, ClosingDueDatesAreAskedAbout)
{
    RecalcFixture f;
    const struct {
        QDate date;
        std::optional<QString> answer;
        QDate result;
        bool asked;
        bool warned;
    } cases[] = {
        {QDate(2005, 12, 31), QString("10/01/2006"), QDate(2006, 1, 10), true, false},
        {QDate(2005, 8, 31), std::nullopt, QDate(2005, 8, 31), true, false},
        {QDate(2005, 12, 31), QString("31/02/2006"), QDate(2005, 12, 31), true, true},
        {QDate(2005, 12, 30), QString("10/01/2006"), QDate(2005, 12, 30), false, false},
        {QDate(2005, 10, 31), QString("10/01/2006"), QDate(2005, 10, 31), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        f.ui.clear();
        f.ui.inputAnswers = {c.answer};
        EXPECT_EQ(f.recalc->FixClosingDueDate(c.date), c.result);
        EXPECT_EQ(f.ui.texts(ScriptedUserInteraction::Shown::Input).size(), c.asked ? 1 : 0);
        EXPECT_EQ(f.ui.texts(ScriptedUserInteraction::Shown::Warning).size(), c.warned ? 1 : 0);
    }

    // With no user interface, FixClosingDueDate cannot ask and returns the date unchanged.
    RecalcFixture silent(false); // no one to ask: the date is kept
    EXPECT_EQ(silent.recalc->FixClosingDueDate(QDate(2005, 12, 31)), QDate(2005, 12, 31));
}

// An unknown VAT code gives rate 0 and the "F.C.I." name. ConvertVatInclusion adds VAT when its
// flags go from excluded to included (100 becomes 122), removes it the other way, and leaves the
// amount alone when the code is unknown or both flags are the same.
TEST(RecalcDocument, LookUpsOfTheTables)
{
    RecalcFixture f;
    QString name;
    EXPECT_EQ(f.recalc->GetVatRate("22", &name), 22);
    EXPECT_EQ(name, "22%");
    EXPECT_EQ(f.recalc->GetVatRate("XX", &name), 0);
    EXPECT_EQ(name, "F.C.I.");
    EXPECT_DOUBLE_EQ(ConvertVatInclusion(f.db, "22", false, true, 100), 122);
    EXPECT_DOUBLE_EQ(ConvertVatInclusion(f.db, "22", true, false, 122), 100);
    EXPECT_DOUBLE_EQ(ConvertVatInclusion(f.db, "XX", false, true, 100), 100);
    EXPECT_DOUBLE_EQ(ConvertVatInclusion(20, false, true, 100), 120);
    EXPECT_DOUBLE_EQ(ConvertVatInclusion(20, true, false, 120), 100);
    EXPECT_DOUBLE_EQ(ConvertVatInclusion(20, true, true, 120), 120);

    // The ABC row is still in force. The general row of C1 ends today, so it no longer applies,
    // and C2 has no row at all.
    f.db.exec("INSERT INTO sco00 (CODCLI, SIGF, FAMIGLIA, SCONTO1, DATA) VALUES "
              "('C1', 'ABC', NULL, 10, ?1), ('C1', NULL, NULL, 5, ?2)",
              {kRecalcDay.addDays(1), kRecalcDay});
    EXPECT_EQ(f.recalc->GetCustomerDiscounts("C1", "ABC", "F1").discount1, 10);
    EXPECT_EQ(f.recalc->GetCustomerDiscounts("C1", "XYZ", "").discount1, 0); // expired today
    EXPECT_EQ(f.recalc->GetCustomerDiscounts("C2", "ABC", "").discount1, 0);

    f.ui.inputAnswers = {QString("02/01/2006")};
    // R2's first due date falls on a date the user is asked about, and the scripted answer moves
    // it. The second due date comes one month end later, and 100 splits into 50 and 50.
    const Instalments r = f.recalc->ComputeInstalments("R2", "EUR", QDate(2005, 11, 15), 100, 0);
    EXPECT_EQ(r.dates[0], QDate(2006, 1, 2)); // 31 December moved by the user
    EXPECT_EQ(r.dates[1], QDate(2006, 1, 31));
    EXPECT_DOUBLE_EQ(r.amounts[0], 50);
    EXPECT_DOUBLE_EQ(r.amounts[1], 50);
}

// A date before the euro date is not a euro date. A second date, when given, acts as a later
// start. FormatDocumentTotal rounds rather than cuts: with decimals, 987.654 gives "987,65", and
// without decimals it gives "988", with '.' as the thousands mark.
TEST(RunningTotal, EuroDateAndDisplay)
{
    EXPECT_FALSE(IsEuroDate(QDate(2000, 12, 31), QDate()));
    EXPECT_TRUE(IsEuroDate(QDate(2001, 1, 1), QDate()));
    EXPECT_FALSE(IsEuroDate(QDate(2002, 1, 1), QDate(2002, 3, 1)));
    EXPECT_EQ(FormatDocumentTotal(987.654, true), "987,65");
    EXPECT_EQ(FormatDocumentTotal(1234567.5, true), "1.234.567,50");
    EXPECT_EQ(FormatDocumentTotal(987.654, false), "988");
    EXPECT_EQ(FormatDocumentTotal(1234567.5, false), "1.234.568");
}

} // namespace
