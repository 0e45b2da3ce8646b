#pragma once

#include "ui/TypedCellDelegate.h"

#include <functional>
#include <optional>

namespace platform {
class IUserInteraction;
}

namespace ui {

// The editor of a number cell in a table of plain items: typed freely as a
// number field, and written into the cell only when platform::ReadTypedNumber
// reads it (or it is empty). A text that is no number, or a number too large
// to be held, is refused with the message naming the column, and the cell
// keeps what it had; the cell is left as every typed field is (see
// TypedCellDelegate).
class NumberCellDelegate : public TypedCellDelegate {
    Q_OBJECT
public:
    explicit NumberCellDelegate(platform::IUserInteraction *ui, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

    // The column's own bounds for a text that is a number, or empty (no
    // value): the refusal's message, or empty when it may be written. None:
    // every number read and the empty text may.
    std::function<QString(const QModelIndex &index, std::optional<double> value, const QString &text)> refusalOf;

protected:
    bool writeTyped(QLineEdit *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    platform::IUserInteraction *m_ui;
};

} // namespace ui
