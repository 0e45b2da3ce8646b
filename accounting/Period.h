#pragma once

#include <QDate>
#include <QString>

namespace accounting {

// The working period of the accounting program: the year and the first and
// last month as the main window's fields hold them (texts), turned into dates
// and date texts for every selection of registrations by period.
// Each text is read as every typed number is; a year that is no whole number
// counts as 2002, a first month that is none as 1, a last month that is none
// as the first month.
class Period {
public:
    Period() = default;
    Period(const QString &year, const QString &firstMonth, const QString &lastMonth)
        : m_year(year), m_firstMonth(firstMonth), m_lastMonth(lastMonth)
    {
    }

    void setYearText(const QString &t) { m_year = t; }
    void setFirstMonthText(const QString &t) { m_firstMonth = t; }
    void setLastMonthText(const QString &t) { m_lastMonth = t; }
    const QString &yearText() const { return m_year; }
    const QString &firstMonthText() const { return m_firstMonth; }
    const QString &lastMonthText() const { return m_lastMonth; }

    int Year() const;
    int FirstMonth() const;
    int LastMonth() const;

    QDate YearStart() const;
    QDate YearEnd() const;
    QDate NextYearStart() const;
    QDate PeriodStart() const;
    // The last day of the last month. The number of days comes from the
    // Gregorian rule (see the note in Period.cpp).
    QDate PeriodEnd() const;
    // Month "/" day "/" year without leading zeros.
    QString PeriodStartText() const;
    QString PeriodEndText() const;

    static QString YearStartSqlText(const QString &yearText);
    static QString YearEndSqlText(const QString &yearText);

private:
    QString m_year;
    QString m_firstMonth;
    QString m_lastMonth;
};

// Days of a month with the Gregorian leap-year rule; 0 outside 1..12.
int DaysOfMonth(int year, int month);
// The data module's simpler rule: February has 29 days in every year
// divisible by 4; 1 for a month outside 1..12.
int DaysInMonth(int month, int year);
// Month "/" day "/" year, numbers without leading zeros.
QString SqlDateText(int day, int month, int year);

} // namespace accounting
