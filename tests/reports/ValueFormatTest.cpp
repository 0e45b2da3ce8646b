/*
 * Checks the value formatter against Italian output: numbers under format strings with up to three
 * sections for positive, negative and zero values, dates and times under their own letters, and
 * values shown with no format.
 */
#include "reports/ValueFormat.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace reports;

// One case: the value, the format string and the text it must produce.
struct NumberCase {
    double value;
    const char *format;
    const char *expected;
};

// Runs FormatsInItalian once for each NumberCase listed below.
class NumberFormatTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormatTest, FormatsInItalian)
{
    const NumberCase &c = GetParam();
    EXPECT_EQ(formatNumber(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
        << c.value << " " << c.format;
}

// -0.004 rounds to zero and takes the positive section with no sign. 2.675 is stored in binary
// slightly below itself, yet must give 2,68. 999.995 carries into a new thousands group. "#.##"
// prints 0.5 with no leading zero, and quoted text is copied as it stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberFormatTest,
    ::testing::Values(NumberCase{1234.5, "#,0.00;-#,0.00", "1.234,50"},
                      NumberCase{-1234.5, "#,0.00;-#,0.00", "-1.234,50"},
                      NumberCase{0, "#,0.00;-#,0.00", "0,00"},
                      NumberCase{-0.004, "#,0.00;-#,0.00", "0,00"},
                      NumberCase{2.675, "#,0.00", "2,68"},
                      NumberCase{1234567.891, "#,0.0000;-#,0.0000", "1.234.567,8910"},
                      NumberCase{999.995, "#,0.00", "1.000,00"},
                      NumberCase{1234.5, "0.00", "1234,50"},
                      NumberCase{0.5, "#.##", ",5"},
                      NumberCase{12, "#,##0.##", "12"},
                      NumberCase{12.3, "#,##0.##", "12,3"},
                      NumberCase{-5, "#,0.00", "-5,00"},
                      NumberCase{-5, "#,0.00;(#,0.00)", "(5,00)"},
                      NumberCase{0, "#,0.00;-#,0.00;\"zero\"", "zero"},
                      NumberCase{7, "000", "007"},
                      NumberCase{1500, "#,0 \"pz\"", "1.500 pz"},
                      NumberCase{22, "0\"%\"", "22%"}));

// mm is the month and nn the minutes; mmmm spells the month out.
TEST(ValueFormatTest, DatesUseTheClassLibraryLetters)
{
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 7, 3));
    EXPECT_EQ(formatDateTime(at, QStringLiteral("dd/mm/yyyy")), QStringLiteral("05/03/2024"));
    EXPECT_EQ(formatDateTime(at, QStringLiteral("d/m/yy")), QStringLiteral("5/3/24"));
    EXPECT_EQ(formatDateTime(at, QStringLiteral("d mmmm yyyy")), QStringLiteral("5 marzo 2024"));
    EXPECT_EQ(formatDateTime(at, QStringLiteral("hh:nn:ss")), QStringLiteral("09:07:03"));
}

TEST(ValueFormatTest, ValuesWithoutFormat)
{
    EXPECT_EQ(formatValue(QVariant(), QString()), QString());
    // The third argument fixes two decimals for a number with no format. Booleans print as Sì, and
    // text ignores a number format.
    EXPECT_EQ(formatValue(1234.5, QString(), 2), QStringLiteral("1.234,50"));
    EXPECT_EQ(formatValue(0.1, QString()), QStringLiteral("0,1"));
    EXPECT_EQ(formatValue(qint64(42), QString()), QStringLiteral("42"));
    EXPECT_EQ(formatValue(QDate(2005, 12, 31), QString()), QStringLiteral("31/12/2005"));
    EXPECT_EQ(formatValue(true, QString()), QStringLiteral("Sì"));
    EXPECT_EQ(formatValue(QStringLiteral("testo"), QStringLiteral("#,0.00")), QStringLiteral("testo"));
}
