#pragma once

// Where a person clicks in a line of text: at the caret's place before a
// character (a click there puts the caret there), or on the middle of a
// character (a double click there selects its word). The line's caret and
// selection are left as they were.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPoint>

#include <algorithm>

namespace testsupport {

// The line a box shows its text in: a line edit, or a spin box's own.
inline QLineEdit *textLineOf(QWidget *box)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        return line;
    return box ? box->findChild<QLineEdit *>() : nullptr;
}

inline QPoint caretPoint(QLineEdit *line, int position)
{
    const int cursor = line->cursorPosition();
    const int start = line->selectionStart();
    const int length = int(line->selectedText().size());
    const QSignalBlocker quiet(line);
    line->setCursorPosition(position);
    const QRect r = line->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    if (start >= 0)
        line->setSelection(start == cursor ? start + length : start, start == cursor ? -length : length);
    else
        line->setCursorPosition(cursor);
    return QPoint(r.center().x(), line->height() / 2);
}

inline QPoint charPoint(QLineEdit *line, int position)
{
    const QPoint left = caretPoint(line, position);
    const QPoint right = caretPoint(line, std::min(position + 1, int(line->text().size())));
    return QPoint((left.x() + right.x()) / 2, left.y());
}

// While it lives, a click is never taken for the third click of a double
// click made a moment before near it (which selects the whole text): the
// clicks of a test come faster than a person's, whatever the machine's speed.
class NoTripleClicks {
public:
    NoTripleClicks() : m_distance(QApplication::startDragDistance()) { QApplication::setStartDragDistance(0); }
    ~NoTripleClicks() { QApplication::setStartDragDistance(m_distance); }
    NoTripleClicks(const NoTripleClicks &) = delete;
    NoTripleClicks &operator=(const NoTripleClicks &) = delete;

private:
    int m_distance;
};

} // namespace testsupport
