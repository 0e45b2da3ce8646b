/*
 * Checks how Period turns typed year and month fields into period and year boundaries. Unreadable
 * input falls back to year 2002 and month 1, and an unreadable end month takes the start month.
 * Dates are rendered as month/day/year. Two month-length helpers are checked separately, and they
 * disagree on 1900.
 */
#include "accounting/Period.h"

#include <gtest/gtest.h>

using accounting::Period;

TEST(Period, FieldsBecomeDatesWithTheirFallbacks)
{
    // Each case gives the year field, the start and end month fields, and the expected dates and
    // texts.
    struct Case {
        const char *year, *m1, *m2;
        QDate start, end;
        const char *startText, *endText;
    } cases[] = {
        {"2024", "2", "2", QDate(2024, 2, 1), QDate(2024, 2, 29), "2/1/2024", "2/29/2024"},
        {"2023", "1", "12", QDate(2023, 1, 1), QDate(2023, 12, 31), "1/1/2023", "12/31/2023"},
        {"", "3", "", QDate(2002, 3, 1), QDate(2002, 3, 31), "3/1/2002", "3/31/2002"},
        {"abc", "x", "x", QDate(2002, 1, 1), QDate(2002, 1, 31), "1/1/2002", "1/31/2002"},
        {"1900", "2", "2", QDate(1900, 2, 1), QDate(1900, 2, 28), "2/1/1900", "2/28/1900"},
        // Read as every typed number is: "1,5" and "12a" are no month, not 15 and 12.
        {"2024", "1,5", "12a", QDate(2024, 1, 1), QDate(2024, 1, 31), "1/1/2024", "1/31/2024"},
        {"2.024", "04", "4,0", QDate(2002, 4, 1), QDate(2002, 4, 30), "4/1/2002", "4/30/2002"},
    };
    for (const Case &c : cases) {
        const Period p(c.year, c.m1, c.m2);
        EXPECT_EQ(p.PeriodStart(), c.start) << c.year;
        EXPECT_EQ(p.PeriodEnd(), c.end) << c.year;
        EXPECT_EQ(p.PeriodStartText(), c.startText);
        EXPECT_EQ(p.PeriodEndText(), c.endText);
    }
    const Period p("2024", "4", "6");
    EXPECT_EQ(p.YearStart(), QDate(2024, 1, 1));
    EXPECT_EQ(p.YearEnd(), QDate(2024, 12, 31));
    EXPECT_EQ(p.NextYearStart(), QDate(2025, 1, 1));
    // Unlike the period texts, these pad the day and month to two digits.
    EXPECT_EQ(Period::YearStartSqlText("2024"), "01/01/2024");
    EXPECT_EQ(Period::YearEndSqlText("2024"), "12/31/2024");
    // The arguments are day, month, year, and the text puts the month first.
    EXPECT_EQ(accounting::SqlDateText(5, 3, 2024), "3/5/2024");
}

TEST(Period, TheTwoMonthLengthRules)
{
    // DaysOfMonth takes year then month and follows the Gregorian rule, so 1900 is not a leap
    // year.
    EXPECT_EQ(accounting::DaysOfMonth(1900, 2), 28);
    // DaysInMonth takes month then year. It counts 1900 as a leap year and returns 1 for month 13.
    EXPECT_EQ(accounting::DaysInMonth(2, 1900), 29);
    EXPECT_EQ(accounting::DaysOfMonth(2000, 2), 29);
    EXPECT_EQ(accounting::DaysInMonth(2, 2023), 28);
    EXPECT_EQ(accounting::DaysInMonth(13, 2023), 1);
    EXPECT_EQ(accounting::DaysInMonth(4, 2023), 30);
    EXPECT_EQ(accounting::DaysInMonth(12, 2023), 31);
}
