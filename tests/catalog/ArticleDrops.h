#pragma once

// Articles dragged as the mouse does it, in the offscreen tests: a drag that
// starts runs through the drag runner of the program, which here ends it on
// a target with the drag's own data (enter, move and drop at a point).

#include "catalog/ArticleDrag.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <memory>

namespace cattest {

// Ends a drag with this data on a point of the target (its middle when none
// is given); true when the target took the drop.
inline bool dropData(QWidget *target, const QMimeData &data, QPoint at = {})
{
    if (at.isNull())
        at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    move.ignore();
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(target, &drop);
    // What the drop starts runs once the drag has ended.
    QApplication::processEvents();
    return move.isAccepted() && drop.isAccepted();
}

// A drop of the data a drag from the named source carries.
inline bool dropArticle(QWidget *target, const QString &source, QPoint at = {})
{
    const std::unique_ptr<QMimeData> data(catalog::ArticleDrag::MakeData(source));
    return dropData(target, *data, at);
}

// Presses the left button on a point of a widget and moves the mouse with it
// held; a drag that starts ends on the target. Gives the source the drag
// named, empty when no drag started.
inline QString dragArticle(QWidget *from, QPoint at, QWidget *target)
{
    QString started;
    catalog::ArticleDrag::Runner() = [&](QWidget *, const QMimeData &data) {
        started = catalog::ArticleDrag::SourceOf(&data);
        dropData(target, data);
    };
    QTest::mousePress(from, Qt::LeftButton, {}, at);
    const QPoint to = at + QPoint(QApplication::startDragDistance() + 4, 0);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), from->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(from, &move);
    QTest::mouseRelease(from, Qt::LeftButton, {}, to);
    catalog::ArticleDrag::Runner() = nullptr;
    QApplication::processEvents();
    return started;
}

} // namespace cattest
