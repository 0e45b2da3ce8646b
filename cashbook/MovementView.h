#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <utility>

namespace cashbook {

// Which movements the main window shows: all of them, one year, one month,
// one week (Monday to Sunday) or one day, around the date of the movement the
// user zoomed on.
struct MovementView {
    enum Mode { All = 0, Year = 1, Month = 2, Week = 3, Day = 4 };

    int FilterMode = All;
    quint16 FilterYear = 0;
    quint16 FilterMonth = 0;
    quint16 FilterDay = 0;
    QDate WeekStart; // Monday of the week view
    QDate WeekEnd;   // Sunday of the week view

    // Takes the year, month and day of a date and the week that holds it.
    void setDate(const QDate &date);
    // One step towards the day view (not beyond it) or towards all movements.
    void zoomIn();
    void zoomOut();

    // Whether a movement dated `dtem` is shown. A movement without a date is
    // shown only with all movements.
    bool accepts(const QDate &dtem) const;
    // The first and last day shown; none for all movements.
    std::optional<std::pair<QDate, QDate>> range() const;
    // The caption of the view, which the main window shows as its own.
    QString caption() const;
};

// The Monday on or before a date (a Sunday belongs to the week that ends on it).
QDate MondayOf(const QDate &date);

} // namespace cashbook
