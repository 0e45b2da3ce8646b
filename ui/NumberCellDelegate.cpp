/*
 * Makes each number cell's line editor a number field, and writes a typed text into the cell only
 * when platform::TypedNumberRefusal, and then the column's refusalOf if set, raise nothing;
 * otherwise the message is shown and the cell keeps its value.
 */
#include "ui/NumberCellDelegate.h"

#include "platform/NumberText.h"
#include "ui/DBSupport.h"
#include "ui/TextInput.h"

#include <QLineEdit>

namespace ui {

NumberCellDelegate::NumberCellDelegate(platform::IUserInteraction *ui, QObject *parent)
    : TypedCellDelegate(parent), m_ui(ui)
{
}

QWidget *NumberCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QWidget *editor = TypedCellDelegate::createEditor(parent, option, index);
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        makeNumberEdit(edit);
        watchEditor(edit, index);
    }
    return editor;
}

bool NumberCellDelegate::writeTyped(QLineEdit *edit, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QString text = edit->text();
    const QString caption = fieldCaption(*model, index.column());
    QString refusal = platform::TypedNumberRefusal(caption, text);
    // The column's bounds are asked only once the text reads as a number or is empty; an empty
    // text reaches refusalOf with no value.
    if (refusal.isEmpty() && refusalOf)
        refusal = refusalOf(index, platform::ReadTypedNumber(text), text);
    if (!refusal.isEmpty()) {
        showError(m_ui, refusal);
        return false;
    }
    // The cell stores the trimmed text as typed, not the number read from it.
    model->setData(index, text.trimmed(), Qt::EditRole);
    return true;
}

} // namespace ui
