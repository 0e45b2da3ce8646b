#include "accounting/Period.h"

#include "core/Util.h"
#include "platform/NumberText.h"

#include <limits>

namespace accounting {

namespace {

// The text read as every typed number is; the fallback when it is no whole number.
int numberOr(const QString &text, int fallback)
{
    return int(platform::ReadWholeNumber(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
                   .value_or(fallback));
}

int clampMonth(int m)
{
    return m < 1 ? 1 : (m > 12 ? 12 : m);
}

} // namespace

int DaysOfMonth(int year, int month)
{
    return core::DaysPerMonth(year, month);
}

int DaysInMonth(int month, int year)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        return year % 4 == 0 ? 29 : 28;
    default:
        return 1;
    }
}

QString SqlDateText(int day, int month, int year)
{
    return QStringLiteral("%1/%2/%3").arg(month).arg(day).arg(year);
}

int Period::Year() const
{
    return numberOr(m_year, 2002);
}

int Period::FirstMonth() const
{
    return numberOr(m_firstMonth, 1);
}

int Period::LastMonth() const
{
    return numberOr(m_lastMonth, FirstMonth());
}

QDate Period::YearStart() const
{
    return QDate(Year(), 1, 1);
}

QDate Period::YearEnd() const
{
    return QDate(Year(), 12, 31);
}

QDate Period::NextYearStart() const
{
    return QDate(Year() + 1, 1, 1);
}

QDate Period::PeriodStart() const
{
    return QDate(Year(), clampMonth(FirstMonth()), 1);
}

// The period's end uses the Gregorian rule: the data module's simpler rule
// gives 29 February in 2100, a day that does not exist, and no selection may
// end on an invalid date. In every year from 1901 to 2099 both agree.
QDate Period::PeriodEnd() const
{
    const int m = clampMonth(LastMonth());
    return QDate(Year(), m, DaysOfMonth(Year(), m));
}

QString Period::PeriodStartText() const
{
    const QDate d = PeriodStart();
    return SqlDateText(d.day(), d.month(), d.year());
}

QString Period::PeriodEndText() const
{
    const QDate d = PeriodEnd();
    return SqlDateText(d.day(), d.month(), d.year());
}

QString Period::YearStartSqlText(const QString &yearText)
{
    return QStringLiteral("01/01/") + yearText;
}

QString Period::YearEndSqlText(const QString &yearText)
{
    return QStringLiteral("12/31/") + yearText;
}

} // namespace accounting
