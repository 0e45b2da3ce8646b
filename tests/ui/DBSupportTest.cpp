// What a typed text becomes in a field of each kind: a number held with the
// decimals the field shows, and one too large for the field refused as such,
// naming the field.

#include "DataFormFixture.h"

#include "engine/EngineError.h"
#include "engine/MemTable.h"
#include "ui/DBSupport.h"

#include <gtest/gtest.h>

using namespace uitest;

namespace {

// One field of each number kind a form types into.
struct NumberFields {
    FormData d;
    MemTable t{d.db};

    NumberFields()
    {
        t.setName(QStringLiteral("Numeri"));
        t.addFieldDef("QTA", FieldType::Float);
        t.addFieldDef("RAEE", FieldType::Float, 17, 4);
        t.addFieldDef("AL_RIT", FieldType::Float, 6, 2);
        t.addFieldDef("IMPORTO", FieldType::Numeric, 10, 2);
        t.addFieldDef("NRIGA", FieldType::SmallInt);
        t.addFieldDef("NUMERO", FieldType::Integer);
        t.open();
        t.fieldByName("RAEE").setDisplayFormat(QStringLiteral("#,##0.00"));
    }
    // The value the text is read as, or the refusal's message.
    QString read(const char *field, const char *text)
    {
        try {
            const QVariant v = ui::parseInput(t.fieldByName(QLatin1String(field)), QString::fromUtf8(text),
                                              QStringLiteral("Campo"));
            return QString::number(v.toDouble(), 'g', 15);
        } catch (const engine::EngineError &e) {
            return e.message();
        }
    }
};

TEST(DBSupport, ANumberIsHeldWithTheDecimalsTheFieldShows)
{
    NumberFields f;
    EXPECT_EQ(ui::shownDecimals(f.t.fieldByName("QTA")), -1);
    EXPECT_EQ(ui::shownDecimals(f.t.fieldByName("RAEE")), 2);
    EXPECT_EQ(ui::shownDecimals(f.t.fieldByName("AL_RIT")), 2);
    EXPECT_EQ(ui::shownDecimals(f.t.fieldByName("NRIGA")), 0);
    f.t.fieldByName("RAEE").setDisplayFormat(QStringLiteral("#,##0.00##"));
    EXPECT_EQ(ui::shownDecimals(f.t.fieldByName("RAEE")), 4);
    f.t.fieldByName("RAEE").setDisplayFormat(QStringLiteral("#,##0"));
    EXPECT_EQ(ui::shownDecimals(f.t.fieldByName("RAEE")), 0);

    f.t.fieldByName("RAEE").setDisplayFormat(QStringLiteral("#,##0.00"));
    const struct {
        const char *field, *typed, *held;
    } cases[] = {
        {"RAEE", "0,005", "0.01"},  // shown 0,01: held 0,01
        {"RAEE", "1,005", "1.01"},  // half away from zero on the digits typed
        {"RAEE", "-0,005", "-0.01"},
        {"RAEE", "2,675", "2.68"},
        {"QTA", "0,005", "0.005"}, // shown with all its decimals
        {"IMPORTO", "1,235", "1.24"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(f.read(c.field, c.typed).toStdString(), c.held) << c.field << " " << c.typed;
    // A control showing fewer decimals than the field holds them so.
    EXPECT_DOUBLE_EQ(ui::parseInput(f.t.fieldByName("QTA"), QStringLiteral("0,005"), {}, 2).toDouble(), 0.01);
}

TEST(DBSupport, ANumberTooLargeForItsFieldIsRefusedAsTooLarge)
{
    NumberFields f;
    const struct {
        const char *field, *typed, *result;
    } cases[] = {
        {"QTA", "999.999.999.999.999", "999999999999999"},
        {"QTA", "12345678901234567", "«Campo»: «12345678901234567» è troppo grande."},
        {"QTA", "-1000000000000000", "«Campo»: «-1000000000000000» è troppo grande."},
        {"RAEE", "999.999.999.999,99", "999999999999.99"}, // 17 wide, 4 decimals: 12 whole digits
        {"RAEE", "1.000.000.000.000", "«Campo»: «1.000.000.000.000» è troppo grande."},
        {"AL_RIT", "999,99", "999.99"},
        {"AL_RIT", "1000", "«Campo»: «1000» è troppo grande."},
        {"IMPORTO", "99.999.999,99", "99999999.99"},
        {"IMPORTO", "100.000.000", "«Campo»: «100.000.000» è troppo grande."},
        {"NRIGA", "32767", "32767"},
        {"NRIGA", "32768", "«Campo»: «32768» è troppo grande."},
        {"NUMERO", "2147483648", "«Campo»: «2147483648» è troppo grande."},
        {"NUMERO", "12345678901234567", "«Campo»: «12345678901234567» è troppo grande."},
        {"NUMERO", "12345678901234567,5", "«Campo»: «12345678901234567,5» è troppo grande."},
        {"NUMERO", "1,5", "«Campo»: «1,5» non è un numero intero."},
        {"NUMERO", "12a", "«Campo»: «12a» non è un numero valido."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(f.read(c.field, c.typed).toStdString(), c.result) << c.field << " " << c.typed;
}

} // namespace
