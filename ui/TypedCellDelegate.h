#pragma once

#include <QStyledItemDelegate>

class QLineEdit;

namespace ui {

// The delegate of cells a person types a value into: each cell editor is a
// typed input (see TypedInput), so that a cell follows the rule of every
// field. Tab, Shift+Tab, Return, a click elsewhere in the window, a shortcut
// or a button's mnemonic take what was typed into the cell; a refusal shows
// its message once, the cell stays open with the keyboard and shows the
// value it keeps, selected whole, and what the person did to go on is not
// acted on. Escape, a leaving command and the window closing drop a text
// that cannot be taken without a word; the keyboard going to another window
// (a message, a pop-up) leaves the cell open as it is.
class TypedCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Writes the editor's text into the cell, once: a text already taken or
    // refused is not read again.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const final;

protected:
    // Makes a line edit made for the cell at `index` a typed input. Called
    // by createEditor for each editor it makes.
    void watchEditor(QLineEdit *editor, const QModelIndex &index) const;

    // Writes the text typed into the cell; false when it is refused, the
    // message shown (through showError, so that a leaving command keeps it
    // unsaid).
    virtual bool writeTyped(QLineEdit *editor, QAbstractItemModel *model, const QModelIndex &index) const = 0;
    // The text of the value the cell keeps, shown again after a refusal.
    virtual QString keptText(const QModelIndex &index) const;

    bool eventFilter(QObject *object, QEvent *event) override;

private:
    friend class TypedCell;
};

} // namespace ui
