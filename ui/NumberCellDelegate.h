#pragma once

#include <QStyledItemDelegate>

namespace platform {
class IUserInteraction;
}

namespace ui {

// The editor of a number cell in a table of plain items: typed freely as a
// number field, and written into the cell only when platform::ReadTypedNumber
// reads it (or it is empty). A text that is no number, or a number too large
// to be held, is refused with the message naming the column, and the cell
// keeps what it had.
class NumberCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit NumberCellDelegate(platform::IUserInteraction *ui, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    platform::IUserInteraction *m_ui;
    // Set while a refusal is shown: the editor losing the focus to the
    // message must not be read again.
    mutable bool m_refusing = false;
};

} // namespace ui
