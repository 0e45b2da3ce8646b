/*
 * Binds a combo box to a field through DBFieldLink. showValue and setItems change the box with its
 * signals blocked and m_showing set, so their changes are not taken as edits. Typing marks the
 * link as editing, choosing an item starts editing and writes at once, and leaving the box writes
 * any pending change. The value written is always the current text, through pendingValue.
 */
#include "ui/DBComboBox.h"

#include "engine/Dataset.h"
#include "engine/Field.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace ui {

DBComboBox::DBComboBox(QWidget *parent) : QComboBox(parent)
{
    // Typed text is never added to the list of items.
    setInsertPolicy(QComboBox::NoInsert);
    m_link.onRefresh = [this] { showValue(); };
    m_link.onReadOnlyChanged = [this](bool readOnly) { setEnabled(!readOnly); };
    m_link.pendingValue = [this] { return QVariant(currentText()); };
    connect(this, &QComboBox::editTextChanged, this, [this] {
        // isModified is set only by typing in the line edit; showValue clears it.
        if (!m_showing && lineEdit() && lineEdit()->isModified())
            m_link.userStartsEditing();
    });
    connect(this, &QComboBox::activated, this, [this](int) {
        if (m_showing)
            return;
        if (m_link.userStartsEditing())
            m_link.writePending();
    });
    m_link.reset();
}

void DBComboBox::setItems(const QStringList &items, bool sorted)
{
    QStringList list = items;
    if (sorted)
        list.sort(Qt::CaseInsensitive);
    // The shown text survives the new items. In a non-editable box a text missing from the new
    // list gives index -1, so no item is current.
    const QString shown = currentText();
    m_showing = true;
    {
        const QSignalBlocker block(this);
        clear();
        addItems(list);
        if (isEditable())
            setEditText(shown);
        else
            setCurrentIndex(findText(shown));
    }
    m_showing = false;
}

void DBComboBox::showValue()
{
    const engine::Field *f = m_link.field();
    const QString value = f ? f->asString() : QString();
    m_showing = true;
    {
        const QSignalBlocker block(this);
        if (isEditable()) {
            // A Char field with a positive size limits typing; a size of 10 allows 10 characters.
            if (lineEdit() && f && f->type() == engine::FieldType::Char && f->size() > 0)
                lineEdit()->setMaxLength(f->size());
            setEditText(value);
            if (lineEdit())
                lineEdit()->setModified(false);
        } else {
            setCurrentIndex(findText(value));
        }
    }
    m_showing = false;
}

void DBComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // A change typed but not yet written reaches the field when the box loses focus.
    if (m_link.isModified())
        m_link.writePending();
}

} // namespace ui
