#pragma once

// Waits for the state a test needs from the window system, never for a
// fixed time: a busy machine only makes them take longer.

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>
#include <QTest>
#include <QWidget>

namespace testsupport {

// Hands on what the window system and the program have queued (geometry
// changes, layouts, fits, deferred shares of a grid's width), and what that
// queues in turn, a few rounds over: for checking that nothing more happens.
inline void settle()
{
    for (int round = 0; round < 4; ++round) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}

// A grid laid out on screen: its window shown, the columns sized and no
// longer changing. False when that does not come about within the time limit.
inline bool waitSettled(QAbstractItemView *view, int timeoutMs = 10000)
{
    if (!QTest::qWaitForWindowExposed(view->window(), timeoutMs))
        return false;
    const auto shape = [view] {
        const QHeaderView *h = nullptr;
        if (auto *table = qobject_cast<QTableView *>(view))
            h = table->horizontalHeader();
        else if (auto *tree = qobject_cast<QTreeView *>(view))
            h = tree->header();
        return QList<int>{view->viewport()->width(), view->viewport()->height(), h ? h->length() : 0};
    };
    QList<int> last;
    return QTest::qWaitFor(
        [&] {
            settle();
            const QList<int> now = shape();
            const bool same = now == last && now.value(0) > 0;
            last = now;
            return same;
        },
        timeoutMs);
}

// A grid as a person finds it before clicking in it: laid out, and its
// window holding the keyboard.
inline bool waitLaidOut(QAbstractItemView *view, int timeoutMs = 10000)
{
    QWidget *window = view->window();
    if (!QTest::qWaitForWindowExposed(window, timeoutMs))
        return false;
    if (!window->isActiveWindow()) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, timeoutMs))
            return false;
    }
    return waitSettled(view, timeoutMs);
}

} // namespace testsupport
