/*
 * Checks MovementView, which keeps a filter mode and the period around a chosen date and gives a
 * caption and an accepts() test for dates. range() gives the interval used to read rows, and it
 * must agree with accepts(). The modes run from 0, all movements, through year, month and week to
 * 4, a single day; zoomIn steps to a finer mode and zoomOut to a coarser one.
 */
#include "tests/cashbook/CashFixture.h"
#include "cashbook/MovementView.h"

#include <gtest/gtest.h>

using namespace cashbook;

TEST(MovementView, ZoomingInFourTimesReachesTheDay)
{
    MovementView v;
    EXPECT_EQ(v.caption(), "Tutti i movimenti");
    const QDate wednesday(2006, 3, 15);
    const char *captions[] = {"Movimenti dell'anno 2006", "Movimenti del mese di Marzo 2006",
                              "Movimenti della settimana dal 13/03/2006 al 19/03/2006",
                              "Movimenti del giorno 15 Marzo 2006", "Movimenti del giorno 15 Marzo 2006"};
    // Each step sets the Wednesday again and zooms one step; the fifth zoom stays at Day, so its
    // caption repeats.
    for (const char *caption : captions) {
        v.setDate(wednesday);
        v.zoomIn();
        EXPECT_EQ(v.caption(), QString::fromUtf8(caption));
    }
    EXPECT_EQ(v.FilterMode, MovementView::Day);
}

TEST(MovementView, ASundayBelongsToTheWeekItEnds)
{
    MovementView v;
    v.setDate(QDate(2006, 3, 19));
    // Weeks run Monday to Sunday, so Sunday 19 ends the week that began on 13.
    EXPECT_EQ(v.WeekStart, QDate(2006, 3, 13));
    EXPECT_EQ(v.WeekEnd, QDate(2006, 3, 19));
    v.setDate(QDate(2006, 3, 13));
    EXPECT_EQ(v.WeekStart, QDate(2006, 3, 13));
}

TEST(MovementView, ZoomingOutFromAllKeepsAll)
{
    MovementView v;
    v.setDate(QDate(2006, 3, 15));
    v.zoomOut();
    EXPECT_EQ(v.FilterMode, MovementView::All);
    EXPECT_EQ(v.caption(), "Tutti i movimenti");
}

TEST(MovementView, ZoomingWithoutADateKeepsThePeriod)
{
    MovementView v;
    v.setDate(QDate(2006, 3, 15));
    v.zoomIn();
    v.setDate(QDate());
    v.zoomIn();
    // An invalid date leaves the earlier date's period in use, so zooming goes from the year 2006
    // to March 2006.
    EXPECT_EQ(v.caption(), "Movimenti del mese di Marzo 2006");
}

TEST(MovementView, FilterByMode)
{
    MovementView v;
    v.setDate(QDate(2006, 3, 15));
    struct Case {
        int mode;
        QDate date;
        bool shown;
    } cases[] = {
        {0, QDate(), true},
        {0, QDate(1999, 1, 1), true},
        {1, QDate(2006, 12, 31), true},
        {1, QDate(2007, 1, 1), false},
        {1, QDate(), false},
        {2, QDate(2006, 3, 31), true},
        {2, QDate(2005, 3, 15), false},
        {3, QDate(2006, 3, 13), true},
        {3, QDate(2006, 3, 19), true},
        {3, QDate(2006, 3, 20), false},
        {3, QDate(2006, 3, 12), false},
        {4, QDate(2006, 3, 15), true},
        {4, QDate(2006, 3, 16), false},
    };
    for (const Case &c : cases) {
        v.FilterMode = c.mode;
        EXPECT_EQ(v.accepts(c.date), c.shown) << c.mode << " " << c.date.toString().toStdString();
        // The date range used to read the rows keeps the same ones.
        const auto r = v.range();
        // No range stands for no bounds, as in mode 0; otherwise a valid date must lie between
        // both bounds, inclusive, to count as in range.
        const bool inRange = !r || (c.date.isValid() && r->first <= c.date && c.date <= r->second);
        EXPECT_EQ(inRange, c.shown) << c.mode;
    }
}
