#pragma once

// Drops an article onto a widget as the end of a drag does: the data the
// drag source makes, then enter, move and drop at a point of the widget.

#include "catalog/ArticleDrag.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <memory>

namespace cattest {

// True when the widget took the drop.
inline bool dropArticle(QWidget *target, const QString &source, QPoint at = {})
{
    std::unique_ptr<QMimeData> data(catalog::ArticleDrag::MakeData(source));
    if (at.isNull())
        at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    move.ignore();
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(target, &drop);
    // What the drop starts runs once the drag has ended.
    QApplication::processEvents();
    return move.isAccepted() && drop.isAccepted();
}

} // namespace cattest
