/*
 * Binds a plain text editor to a field through a DBFieldLink, whose callbacks show the field's
 * text, follow its read-only state and hand back the typed text. The first change the user makes
 * asks the link to start editing. Leaving the control writes the pending text, and Escape resets a
 * modified link.
 */
#include "ui/DBMemo.h"

#include "engine/Field.h"

#include <QKeyEvent>
#include <QTimer>

namespace ui {

DBMemo::DBMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    m_link.onRefresh = [this] { showValue(); };
    m_link.onReadOnlyChanged = [this](bool readOnly) { setReadOnly(readOnly); };
    m_link.pendingValue = [this] { return QVariant(toPlainText()); };
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::textChangedByUser);
    m_link.reset();
}

void DBMemo::showValue()
{
    const engine::Field *f = m_link.field();
    const QString text = f ? f->asString() : QString();
    // Equal text returns early, so no textChanged is raised and the cursor is not moved.
    if (text == toPlainText())
        return;
    // m_showing marks the change as programmatic, so the textChanged that setPlainText raises is
    // not taken as the user starting to edit.
    m_showing = true;
    setPlainText(text);
    m_showing = false;
}

void DBMemo::textChangedByUser()
{
    if (m_showing || m_link.isModified())
        return;
    if (!m_link.userStartsEditing()) {
        // Editing was refused: put the stored text back once this change is done.
        QTimer::singleShot(0, this, [this] { showValue(); });
    }
}

void DBMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    m_link.writePending();
}

void DBMemo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_link.isModified()) {
        m_link.reset();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace ui
