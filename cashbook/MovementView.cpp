/*
 * Keeps and applies the main window's period. setDate fixes the year, month, day and
 * Monday-to-Sunday week around a date, and zoomIn and zoomOut move the mode one step. accepts,
 * range and caption then read the same fields for filtering, for bounds and for the title. The
 * zoom steps rely on the mode values being ordered All, Year, Month, Week, Day.
 */
#include "cashbook/MovementView.h"

#include "cashbook/CashUtil.h"
#include "core/Util.h"

namespace cashbook {

QDate MondayOf(const QDate &date)
{
    // Qt numbers Monday 1 to Sunday 7. A Thursday (4) therefore goes back 3 days and a Sunday (7)
    // back 6, and an invalid date stays invalid.
    return date.isValid() ? date.addDays(1 - date.dayOfWeek()) : QDate();
}

void MovementView::setDate(const QDate &date)
{
    if (!date.isValid())
        return; // no date to take: the view keeps its period
    FilterYear = quint16(date.year());
    FilterMonth = quint16(date.month());
    FilterDay = quint16(date.day());
    WeekStart = MondayOf(date);
    // WeekEnd is always six days after WeekStart, so the week is Monday to Sunday inclusive.
    WeekEnd = WeekStart.addDays(6);
}

void MovementView::zoomIn()
{
    // From All, zooming in goes to Year, Month, Week and then Day, where it stops.
    if (FilterMode < Day)
        ++FilterMode;
}

void MovementView::zoomOut()
{
    if (FilterMode > All)
        --FilterMode;
}

bool MovementView::accepts(const QDate &dtem) const
{
    if (FilterMode == All)
        return true;
    // An undated movement falls outside every limited view.
    if (!dtem.isValid())
        return false;
    switch (FilterMode) {
    case Year:
        return dtem.year() == FilterYear;
    case Month:
        return dtem.year() == FilterYear && dtem.month() == FilterMonth;
    case Week:
        return WeekStart <= dtem && dtem <= WeekEnd;
    case Day:
        return dtem.year() == FilterYear && dtem.month() == FilterMonth && dtem.day() == FilterDay;
    // A mode outside the five values shows every movement.
    default:
        return true;
    }
}

std::optional<std::pair<QDate, QDate>> MovementView::range() const
{
    switch (FilterMode) {
    case Year:
        return std::make_pair(QDate(FilterYear, 1, 1), QDate(FilterYear, 12, 31));
    case Month:
        // The last day comes from DaysPerMonth, so a 30-day month ends on the 30th.
        return std::make_pair(QDate(FilterYear, FilterMonth, 1),
                              QDate(FilterYear, FilterMonth, core::DaysPerMonth(FilterYear, FilterMonth)));
    case Week:
        return std::make_pair(WeekStart, WeekEnd);
    case Day: {
        const QDate d(FilterYear, FilterMonth, FilterDay);
        return std::make_pair(d, d);
    }
    default:
        return std::nullopt;
    }
}

QString MovementView::caption() const
{
    switch (FilterMode) {
    case Year:
        return QStringLiteral("Movimenti dell'anno ") + QString::number(FilterYear);
    case Month:
        return QStringLiteral("Movimenti del mese di ") + MonthName(FilterMonth) + QLatin1Char(' ')
               + QString::number(FilterYear);
    case Week:
        return QStringLiteral("Movimenti della settimana dal ") + ShortDate(WeekStart)
               + QStringLiteral(" al ") + ShortDate(WeekEnd);
    case Day:
        return QStringLiteral("Movimenti del giorno ") + QString::number(FilterDay) + QLatin1Char(' ')
               + MonthName(FilterMonth) + QLatin1Char(' ') + QString::number(FilterYear);
    default:
        return QStringLiteral("Tutti i movimenti");
    }
}

} // namespace cashbook
