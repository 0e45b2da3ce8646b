/*
 * Table-driven GoogleTest checks of WriteRules. toStorage turns a value into what a field stores:
 * it cuts and right-trims text, rounds numbers, stores booleans as 1 or 0 and dates and times as
 * ISO text, and stores blank or invalid input as NULL. It throws EngineError when a value does not
 * fit the field. fromStorage gives a stored value back in the field's type. roundDecimals and the
 * ISO date helpers have their own tests, and each row of the parameterised table goes through one
 * shared comparison.
 */
#include "engine/EngineError.h"
#include "engine/WriteRules.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

using namespace engine;

namespace {

// One table row: a label printed on failure, the field definition, the input, and the expected
// stored value, where a null QVariant means the result must be NULL.
struct WriteCase {
    const char *what;
    FieldDef field;
    QVariant in;
    QVariant stored;
};

class WriteRulesCases : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteRulesCases, StoresAsTheOldEngine)
{
    // Nullness must agree first. Only then are values compared: doubles within a few ulps, and
    // anything else as text, so the int 1 expected for a Boolean matches whatever integer type
    // comes out.
    const WriteCase &c = GetParam();
    const QVariant out = WriteRules::toStorage(c.field, c.in);
    EXPECT_EQ(out.isNull(), c.stored.isNull()) << c.what;
    if (!c.stored.isNull()) {
        if (c.stored.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(out.toDouble(), c.stored.toDouble()) << c.what;
        else
            EXPECT_EQ(out.toString(), c.stored.toString()) << c.what;
    }
}

// Size 5 counts characters, not UTF-8 bytes, so "àèìòùx" keeps its five accented letters. "ab
// xyz" shows the order of steps: cutting first gives "ab   ", and trimming then gives "ab".
const FieldDef Text5{"T", FieldType::Char, 5};

INSTANTIATE_TEST_SUITE_P(
    Table, WriteRulesCases,
    ::testing::Values(
        WriteCase{"text cut to its size", Text5, QString("abcdefgh"), QString("abcde")},
        WriteCase{"text right-trimmed", Text5, QString("ab   "), QString("ab")},
        WriteCase{"cut then trimmed", Text5, QString("ab   xyz"), QString("ab")},
        WriteCase{"leading blanks kept", Text5, QString("  ab"), QString("  ab")},
        WriteCase{"blank text is NULL", Text5, QString("    "), QVariant()},
        WriteCase{"empty text is NULL", Text5, QString(""), QVariant()},
        WriteCase{"null stays null", Text5, QVariant(), QVariant()},
        WriteCase{"accented letters count as one", Text5, QString("àèìòùx"), QString("àèìòù")},
        WriteCase{"numeric rounded half away", FieldDef{"N", FieldType::Numeric, 6, 2}, 2.675, 2.68},
        WriteCase{"negative rounded away", FieldDef{"N", FieldType::Numeric, 6, 2}, -1.005, -1.01},
        WriteCase{"float without decimals kept", FieldDef{"F", FieldType::Float}, 1.23456789, 1.23456789},
        WriteCase{"float 17.4 rounded", FieldDef{"F", FieldType::Float, 17, 4}, 1.23456, 1.2346},
        WriteCase{"numeric text with comma", FieldDef{"F", FieldType::Float}, QString("1,5"), 1.5},
        WriteCase{"blank number text is NULL", FieldDef{"F", FieldType::Float}, QString(" "), QVariant()},
        WriteCase{"zero stays zero", FieldDef{"F", FieldType::Float}, 0.0, 0.0},
        WriteCase{"integer rounds", FieldDef{"I", FieldType::Integer}, 2.6, qint64(3)},
        WriteCase{"numeric product at the half", FieldDef{"N", FieldType::Numeric, 6, 2}, 1.7 * 0.85, 1.45},
        WriteCase{"integer at the half of a product", FieldDef{"I", FieldType::Integer}, 4.1 * 0.85 * 1000 / 10,
                  qint64(349)},
        WriteCase{"Boolean true", FieldDef{"B", FieldType::Boolean}, true, 1},
        WriteCase{"Boolean false is not NULL", FieldDef{"B", FieldType::Boolean}, false, 0},
        WriteCase{"Boolean from S", FieldDef{"B", FieldType::Boolean}, QString("S"), 1},
        WriteCase{"date as ISO", FieldDef{"D", FieldType::Date}, QDate(2004, 3, 5), QString("2004-03-05")},
        WriteCase{"date from ISO text", FieldDef{"D", FieldType::Date}, QString("2004-03-05"),
             QString("2004-03-05")},
        WriteCase{"invalid QDate is NULL", FieldDef{"D", FieldType::Date}, QDate(), QVariant()},
        WriteCase{"time", FieldDef{"H", FieldType::Time}, QTime(7, 5, 3), QString("07:05:03")}));

// Each call passes a value its field refuses: a number too large for SmallInt or Integer, text
// that is no number, and a day that does not exist (31 February).
TEST(WriteRules, RefusesWhatTheFieldCannotHold)
{
    EXPECT_THROW(WriteRules::toStorage({"S", FieldType::SmallInt}, 40000), EngineError);
    EXPECT_THROW(WriteRules::toStorage({"I", FieldType::Integer}, 3e10), EngineError);
    EXPECT_THROW(WriteRules::toStorage({"F", FieldType::Float}, QString("abc")), EngineError);
    EXPECT_THROW(WriteRules::toStorage({"D", FieldType::Date}, QString("31/02/2004")), EngineError);
}

TEST(WriteRules, RoundsTheDecimalsAPersonReads)
{
    const struct {
        double in;
        int decimals;
        double out;
    } cases[] = {{2.675, 2, 2.68},   {1.005, 2, 1.01},     {-1.005, 2, -1.01}, {0.125, 2, 0.13},
                 {1e13, 2, 1e13},    {123456789012.345, 2, 123456789012.35}, {5.55, 1, 5.6},
                 {9.995, 2, 10.0},   {0.0, 2, 0.0},        {1.23449999, 4, 1.2345}, {7.5, 0, 8.0},
                 // Products whose binary number falls just below the half.
                 {1.7 * 0.85, 2, 1.45}, {-(1.7 * 0.85), 2, -1.45}, {98.5 + 3.475, 2, 101.98},
                 {1.001 * 0.85, 4, 0.8509}, {0.1 + 0.2, 4, 0.3}};
    for (const auto &c : cases)
        EXPECT_EQ(WriteRules::roundDecimals(c.in, c.decimals), c.out) << c.in << " to " << c.decimals;
}

// A Date field turns ISO text into a QDate, a Boolean turns 1 into true, NULL stays null, and a
// Float field returns a double even when the stored value is an integer.
TEST(WriteRules, ReadsBackTheFieldsType)
{
    EXPECT_EQ(WriteRules::fromStorage({"D", FieldType::Date}, QString("2004-03-05")),
              QVariant(QDate(2004, 3, 5)));
    EXPECT_EQ(WriteRules::fromStorage({"B", FieldType::Boolean}, qint64(1)), QVariant(true));
    EXPECT_TRUE(WriteRules::fromStorage({"T", FieldType::Char, 5}, QVariant()).isNull());
    EXPECT_EQ(WriteRules::fromStorage({"F", FieldType::Float}, qint64(3)).typeId(),
              QMetaType::Double);
}

TEST(WriteRules, WritesAndReadsIsoDatesAsTheGeneralFormatDoes)
{
    for (const QDate &d : {QDate(2004, 3, 5), QDate(1999, 12, 31), QDate(9999, 1, 1), QDate(1000, 10, 10),
                           QDate(999, 2, 3), QDate(1, 1, 1), QDate(-44, 3, 15), QDate(12000, 5, 6), QDate()}) {
        EXPECT_EQ(WriteRules::isoDate(d), d.toString(Qt::ISODate)) << d.toString().toStdString();
        // The round trip is checked only for four-digit years, since the reference read below
        // takes exactly ten characters as yyyy-MM-dd.
        if (d.isValid() && d.year() >= 1000 && d.year() <= 9999) {
            EXPECT_EQ(WriteRules::parseIsoDate(WriteRules::isoDate(d)), d);
        }
    }
    // Read as the engine's format read them: a time part after the date, blanks
    // around it, impossible days and other texts.
    const struct {
        const char *text;
        QDate date;
    } reads[] = {{"2024-02-29", QDate(2024, 2, 29)}, {"2023-02-29", QDate()},
                 {"2024-01-05T10:11:12", QDate(2024, 1, 5)}, {"2024-01-05 10:11", QDate(2024, 1, 5)},
                 {"  2024-01-05  ", QDate(2024, 1, 5)}, {"2024-01-05xyz", QDate(2024, 1, 5)},
                 {"2024-1-05", QDate()}, {"05/01/2024", QDate()}, {"", QDate()}, {"2024-13-01", QDate()}};
    // Each text is checked against its listed date and against the reference read: trim, keep the
    // first ten characters, and parse them as yyyy-MM-dd. So "2024-01-05xyz" gives 5 January 2024,
    // and "2024-1-05", only nine characters long, gives an invalid date.
    for (const auto &r : reads) {
        EXPECT_EQ(WriteRules::parseIsoDate(QString::fromLatin1(r.text)), r.date) << r.text;
        const QString t = QString::fromLatin1(r.text).trimmed();
        const QDate general = t.size() >= 10 ? QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")) : QDate();
        EXPECT_EQ(WriteRules::parseIsoDate(QString::fromLatin1(r.text)), general) << r.text;
    }
}

} // namespace
