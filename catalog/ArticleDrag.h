#pragma once

#include <QString>

#include <functional>

class QMimeData;
class QWidget;

namespace catalog {

// An article dragged in the program: the data names the widget the drag
// started from ("TreeView1", "DBGrid2", "DBGrid3" of the main window, or the
// article card's supplier grid); the article itself is where that widget
// stands (the tree's selected node, the grid's current row).
namespace ArticleDrag {

QString MimeType();
// The data of a drag from a source; the caller owns it.
QMimeData *MakeData(const QString &source);
// The source named by the data; empty when it is no article drag.
QString SourceOf(const QMimeData *data);
// Runs a copy drag of an article from a widget; returns when it has ended.
void Start(QWidget *from, const QString &source);
// What runs the drag: Qt's drag unless a test sets another, which gets the
// widget and the data and returns when its drag has ended.
std::function<void(QWidget *, const QMimeData &)> &Runner();

} // namespace ArticleDrag
} // namespace catalog
