// The line editor's price chain and its small rules, and the price a new
// article line gets, as tables of cases.

#include "DocumentsFixture.h"

#include "core/VatInclusion.h"
#include "documents/NoteLines.h"
#include "documents/TFRiga.h"

namespace {

using documents::ComputeLinePrice;
using documents::LinePriceInput;

class LinePriceTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        // Queued before start() so that the chooser it opens is answered by clicking BitBtn2 and
        // the fixture can come up without a person.
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
    }
    // Runs ComputeLinePrice with the session's own ConvertPrice and ConvertAmount, so each case is
    // priced by the same currency rules the program uses.
    documents::LinePriceResult price(const LinePriceInput &in)
    {
        core::TDatiTmp &t = tmp();
        return ComputeLinePrice(
            in, [&t](const QString &a, const QString &b, double v, const QString &m, double s) { return t.ConvertPrice(a, b, v, m, s); },
            [&t](const QString &a, const QString &b, double v, const QString &m, double s) { return t.ConvertAmount(a, b, v, m, s); });
    }
};

TEST_F(LinePriceTest, UnitPriceAndTotalFollowMarkUpsDiscountsAndRounding)
{
    struct Case {
        const char *name;
        LinePriceInput in;
        bool dueDecimali;
        double unit;
        double total;
    };
    // Fields in order: list price, extra mark-up, extra discount, mark-up, discount, quantity,
    // pieces, currency, precision flag. For the first case, 100 × 1,10 = 110, × 0,95 = 104,5, ×
    // 1,20 = 125,40.
    const Case cases[] = {
        // list price 100, extra mark-up 10 %, extra discount 5 %, mark-up 20 %: 125,40
        {"precise euro", {100, 10, 5, 20, 0, 1, 1, "EUR", true}, false, 125.40, 125.40},
        {"rounded up to the euro", {100, 10, 5, 20, 0, 1, 1, "EUR", false}, false, 126.00, 126.00},
        {"two more decimals", {10.12346, 0, 0, 0, 0, 1, 1, "EUR", true}, true, 10.1235, 10.12},
        // 10,00 less 10 % for 3 pieces priced per 2: 13,50
        {"discount and pieces", {10, 0, 0, 0, 10, 3, 2, "EUR", true}, false, 10.00, 13.50},
        {"no pieces: undivided", {10, 0, 0, 0, 0, 3, 0, "EUR", true}, false, 10.00, 30.00},
        {"lire round to the lira", {1000.4, 0, 0, 0, 0, 2, 1, "LIT", true}, false, 1000.0, 2000.0},
        {"lire up to hundreds", {1001, 0, 0, 0, 0, 1, 1, "LIT", false}, false, 1100.0, 1100.0},
    };
    for (const Case &c : cases) {
        // The session keeps this setting between cases, so each case sets its own.
        session().SetDueDecimali(c.dueDecimali);
        const documents::LinePriceResult r = price(c.in);
        EXPECT_NEAR(r.prezzo1, c.unit, 1e-9) << c.name;
        EXPECT_NEAR(r.prezzo2, c.total, 1e-9) << c.name;
    }
    // The precise case rounds nothing, so the value before rounding equals the final unit price.
    EXPECT_NEAR(price({100, 10, 5, 20, 0, 1, 1, "EUR", true}).unitBeforeRounding, 125.40, 1e-9);
}

TEST_F(LinePriceTest, ArticleLinePriceConvertsCurrencyAndVatForm)
{
    // A warehouse article priced in lire goes into a euro document; a
    // VAT-inclusive document takes the price with its VAT.
    struct Case {
        const char *name;
        double prz;
        const char *currency;
        const char *vat;
        bool inclusive;
        bool precision;
        double expected;
    };
    // Going by the cases, 19400 lire are a little over the 10,00 euro of the case before, so
    // rounding up to the euro gives 11,00.
    const Case cases[] = {
        {"euro as is", 12.34, "EUR", "22", false, true, 12.34},
        {"VAT added for an inclusive document", 100, "EUR", "22", true, true, 122.00},
        {"a code without rate adds nothing", 100, "EUR", "XX", true, true, 100.00},
        {"lire to euro, to the cent", 19362.70, "LIT", "22", false, true, 10.00},
        {"lire to euro, up to the euro", 19400, "LIT", "22", false, false, 11.00},
    };
    engine::Table &h = *dati().DocT00;
    h.open();
    // Two more decimals stay off for every case, so only the VAT form and the precision vary.
    session().SetDueDecimali(false);
    for (const Case &c : cases) {
        session().SetScorporoIVA(c.inclusive);
        session().SetPrecisione(c.precision);
        EXPECT_NEAR(commands->ArticleLinePrice(c.prz, QString::fromLatin1(c.currency), QString::fromLatin1(c.vat)),
                    c.expected, 1e-6)
            << c.name;
    }
}

// Going by the cases, the value is rounded half to even, and only a result of zero makes a comment
// line. So 0,4 and 0,5 give "Commento", while 1,5 and -2 give "Fuori listino".
TEST(LineRules, KindOfALineWithoutArticle)
{
    EXPECT_EQ(documents::KindOfLineWithoutArticle(0.4), QStringLiteral("Commento"));
    EXPECT_EQ(documents::KindOfLineWithoutArticle(0.5), QStringLiteral("Commento")); // halves to even
    EXPECT_EQ(documents::KindOfLineWithoutArticle(1.5), QStringLiteral("Fuori listino"));
    EXPECT_EQ(documents::KindOfLineWithoutArticle(1), QStringLiteral("Fuori listino"));
    EXPECT_EQ(documents::KindOfLineWithoutArticle(-2), QStringLiteral("Fuori listino"));
}

TEST(LineRules, QuantityButtonSteps)
{
    struct Case {
        double value;
        bool up;
        std::optional<qint64> expected;
    };
    // Whole values step up or down by a size that depends on the value, as the pairs show.
    // Fractional values and 1e15 yield no step.
    const Case cases[] = {
        {99, true, 100},        {100, true, 110},      {9999, true, 10099},   {1000000, true, 1000001},
        {0, true, 1},           {0, false, -1},        {-5, true, -4},        {500, false, 490},
        {999999, true, 1009999}, {2.5, true, std::nullopt}, {-0.5, false, std::nullopt},
        {1e15, true, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(documents::StepQuantity(c.value, c.up), c.expected) << c.value;
}

TEST(NoteLines, CommaListWithQuotes)
{
    using documents::ParseNoteItems;
    // A leading blank is dropped, an empty item between commas is kept, and quotes are removed.
    // Inside quotes, a doubled quote becomes one.
    EXPECT_EQ(ParseNoteItems(QStringLiteral(" *,Commento,,\"Consegna in cantiere\"")),
              (QStringList{"*", "Commento", "", "Consegna in cantiere"}));
    EXPECT_EQ(ParseNoteItems(QStringLiteral("FA,Magazzino,PRESA16,\"Presa \"\"speciale\"\", bianca\",2")),
              (QStringList{"FA", "Magazzino", "PRESA16", "Presa \"speciale\", bianca", "2"}));
    // An unquoted value ends at the first blank.
    EXPECT_EQ(ParseNoteItems(QStringLiteral("*,Fuori listino,X")), (QStringList{"*", "Fuori", "listino", "X"}));
    // Blanks alone give no items.
    EXPECT_TRUE(ParseNoteItems(QStringLiteral("   ")).isEmpty());
}

TEST(Totals, VatInclusionEuroDateAndFormat)
{
    // Going by the cases, the second and third arguments give the form the value is in and the
    // form wanted. Inclusive to exclusive at 20 % turns 120 into 100, and the same form on both
    // sides leaves the value as it is.
    EXPECT_DOUBLE_EQ(core::ConvertVatInclusion(20, false, true, 100), 120);
    EXPECT_DOUBLE_EQ(core::ConvertVatInclusion(20, true, false, 120), 100);
    EXPECT_DOUBLE_EQ(core::ConvertVatInclusion(20, true, true, 120), 120);
    // With a null second date, the first day of 2001 is the first euro date.
    EXPECT_FALSE(core::IsEuroDate(QDate(2000, 12, 31), QDate()));
    EXPECT_TRUE(core::IsEuroDate(QDate(2001, 1, 1), QDate()));
    // True keeps two decimals with a decimal comma. False rounds to the unit, so 987,654 becomes
    // 988.
    EXPECT_EQ(core::FormatDocumentTotal(987.654, true), QStringLiteral("987,65"));
    EXPECT_EQ(core::FormatDocumentTotal(987.654, false), QStringLiteral("988"));
}

} // namespace
