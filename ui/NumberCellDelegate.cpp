#include "ui/NumberCellDelegate.h"

#include "platform/NumberText.h"
#include "ui/DBSupport.h"
#include "ui/TextInput.h"

#include <QLineEdit>

namespace ui {

NumberCellDelegate::NumberCellDelegate(platform::IUserInteraction *ui, QObject *parent)
    : QStyledItemDelegate(parent), m_ui(ui)
{
}

QWidget *NumberCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        makeNumberEdit(edit);
    return editor;
}

void NumberCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    if (m_refusing)
        return;
    const QString text = edit->text();
    const QString refusal =
        platform::TypedNumberRefusal(fieldCaption(*model, index.column()), text);
    if (!refusal.isEmpty()) {
        m_refusing = true;
        edit->setText(model->data(index, Qt::EditRole).toString());
        showError(m_ui, refusal);
        m_refusing = false;
        return;
    }
    model->setData(index, text.trimmed(), Qt::EditRole);
}

} // namespace ui
