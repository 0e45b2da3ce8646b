#pragma once

// Where a person clicks to put the caret at a place of the text a line edit
// shows: found through the line edit's own reading of a point
// (cursorPositionAt), so the click lands on that place whatever the style's
// margins, the alignment or the font.

#include <QApplication>
#include <QLineEdit>
#include <QPoint>
#include <QTest>

#include <algorithm>
#include <optional>

namespace testsupport {

// A line edit's text with its caret ("|") or its selection ("[...]").
inline QString textWithCaret(const QLineEdit &box)
{
    QString t = box.text();
    if (box.hasSelectedText()) {
        const int start = box.selectionStart();
        t.insert(start + int(box.selectedText().size()), u']');
        t.insert(start, u'[');
    } else {
        t.insert(std::clamp(box.cursorPosition(), 0, int(t.size())), u'|');
    }
    return t;
}

// The middle of the stretch of points whose click puts the caret at
// `position` of the text shown now; nothing when no point does (the place
// is scrolled out of sight).
inline std::optional<QPoint> pointOfPlace(QLineEdit &edit, int position)
{
    // As the person sees it: the line edit lays its text out when it paints.
    edit.repaint();
    const int y = edit.height() / 2;
    int first = -1, last = -1;
    for (int x = 0; x < edit.width(); ++x) {
        if (edit.cursorPositionAt(QPoint(x, y)) != position)
            continue;
        if (first < 0)
            first = x;
        last = x;
    }
    if (first < 0)
        return std::nullopt;
    return QPoint((first + last) / 2, y);
}

// Clicks the line edit (its window active, as a person's click makes it) so
// that the caret goes to `position` of the text shown. False when no point
// of the line edit puts it there.
inline bool clickAtPlace(QLineEdit &edit, int position)
{
    const std::optional<QPoint> at = pointOfPlace(edit, position);
    if (!at)
        return false;
    QApplication::setActiveWindow(edit.window());
    QTest::mouseClick(&edit, Qt::LeftButton, {}, *at);
    QApplication::processEvents();
    return true;
}

} // namespace testsupport
