#include "ui/TypedCellDelegate.h"

#include "ui/TypedInput.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>

namespace ui {

// The typed input of a cell editor: takes the text through its delegate.
class TypedCell : public QObject, public TypedInput {
public:
    TypedCell(QLineEdit *editor, const TypedCellDelegate *delegate, const QModelIndex &index)
        : QObject(editor), m_editor(editor), m_delegate(delegate), m_index(index)
    {
        watch(editor);
        // Only what the person typed is read: the text the cell was given is
        // its own value.
        connect(editor, &QLineEdit::textEdited, this, [this] { m_typed = true; });
    }

    bool takeTyped() override
    {
        if (!m_editor || !m_delegate || !m_index.isValid())
            return true;
        // Nothing typed since the text was taken, or since the cell was
        // given its value.
        if (!m_typed && m_editor->text() == (m_taken.isNull() ? m_delegate->keptText(m_index) : m_taken))
            return true;
        // A refusal being shown: the text is not read again meanwhile.
        if (m_taking)
            return false;
        m_taking = true;
        auto *model = const_cast<QAbstractItemModel *>(m_index.model());
        const bool taken = m_delegate->writeTyped(m_editor, model, m_index);
        m_taking = false;
        m_typed = false;
        if (taken && m_editor)
            m_taken = m_editor->text();
        if (!taken && m_editor && m_index.isValid()) {
            m_editor->setText(m_delegate->keptText(m_index));
            m_editor->selectAll();
        }
        return taken;
    }

    // Gate of the delegate's own key and focus handling. True when the event
    // goes no further: the cell refused what was typed and stays open.
    bool refuses(QEvent *event)
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0)
                return false;
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                return refusesEnter(key);
            if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
                return false;
            if (takeTyped())
                return false;
            comeBack(Qt::TabFocusReason);
            return true;
        }
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (keyboardLeaves(reason))
                return false;
            comeBack(reason);
            return true;
        }
        default:
            return false;
        }
    }

protected:
    QWidget *typedWidget() override { return m_editor; }

private:
    QPointer<QLineEdit> m_editor;
    QPointer<const TypedCellDelegate> m_delegate;
    QPersistentModelIndex m_index;
    QString m_taken; // the text last taken
    bool m_typed = false;
    bool m_taking = false;
};

namespace {

TypedCell *typedCellOf(QObject *object)
{
    auto *editor = qobject_cast<QLineEdit *>(object);
    return editor ? dynamic_cast<TypedCell *>(TypedInput::of(editor)) : nullptr;
}

} // namespace

void TypedCellDelegate::watchEditor(QLineEdit *editor, const QModelIndex &index) const
{
    if (editor)
        new TypedCell(editor, this, index);
}

void TypedCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (TypedCell *cell = typedCellOf(editor))
        cell->takeTyped();
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

QString TypedCellDelegate::keptText(const QModelIndex &index) const
{
    return index.data(Qt::EditRole).toString();
}

bool TypedCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    TypedCell *cell = typedCellOf(object);
    if (!cell)
        return QStyledItemDelegate::eventFilter(object, event);
    // The keyboard going to a message or a pop-up is no leaving: the cell
    // stays open with what was typed.
    if (isNoLeaving(event))
        return false;
    if (cell->refuses(event))
        return true;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Taken: the cell closes at once, before what its writing left
            // to do once it is closed (a line posted and read anew).
            auto *editor = static_cast<QWidget *>(object);
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace ui
