#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace ui {

// The first item, in tree order, whose text contains the given text without
// regard to case; scrolled into view (parents expanded) when makeVisible is
// set. Null when no item matches.
QTreeWidgetItem *FindTreeNode(QTreeWidget *tree, const QString &text, bool makeVisible);

// Grows the form's height to the lowest bottom edge of its direct child
// widgets plus 5 pixels; never shrinks it.
void FitFormHeight(QWidget *form);

// Widens the form so that every column of the grid shows without scrolling,
// as far as the free area of its screen allows (past that the grid scrolls);
// never narrows it.
void FitFormWidthToGrid(QWidget *form, QTableView *grid);

// The dialog's closing row, right-aligned under its fields: "OK", the
// default button, and "Annulla", which rejects the dialog. The caller
// connects "OK" to what it confirms.
void AddOkCancelRow(QDialog *dialog, QBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel);

} // namespace ui
