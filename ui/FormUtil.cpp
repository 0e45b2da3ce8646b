/*
 * Helpers for form windows: finding a tree node by its text, growing a form to fit its child
 * widgets or its grid's columns, and adding an OK/Annulla row to a dialog. Each works alone on the
 * widgets passed to it, and FindTreeNode, FitFormHeight and FitFormWidthToGrid do nothing on a
 * null argument.
 */
#include "ui/FormUtil.h"

#include "ui/DatasetGrid.h"

#include <QBoxLayout>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace ui {

QTreeWidgetItem *FindTreeNode(QTreeWidget *tree, const QString &text, bool makeVisible)
{
    if (!tree)
        return nullptr;
    // Upper-casing both sides makes the match ignore case, and a part of the column-0 text is
    // enough: "ban" finds "Lista banche". The first match in the iterator's order, each parent
    // before its children, wins.
    const QString wanted = text.toUpper();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (!item->text(0).toUpper().contains(wanted))
            continue;
        if (makeVisible) {
            for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
                parent->setExpanded(true);
            tree->scrollToItem(item);
        }
        return item;
    }
    return nullptr;
}

void FitFormHeight(QWidget *form)
{
    if (!form)
        return;
    // Staying at -1 means no child was found, so a form without children keeps its height.
    int bottom = -1;
    const QList<QWidget *> children = form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (const QWidget *child : children) {
        // A child that is a window of its own is not placed inside the form, so it does not count.
        if (child->isWindow())
            continue;
        bottom = std::max(bottom, child->y() + child->height());
    }
    if (bottom < 0)
        return;
    // This leaves a 5-pixel margin below the lowest child; the form only grows here and never
    // shrinks.
    const int wanted = bottom + 5;
    if (form->height() < wanted)
        form->resize(form->width(), wanted);
}

void FitFormWidthToGrid(QWidget *form, QTableView *grid)
{
    if (!form || !grid)
        return;
    // What the columns need beyond what the grid's viewport has now.
    // A data grid's columns share its width: what they ask for counts.
    const auto *data = qobject_cast<const DBGrid *>(grid);
    const int columns = data ? data->naturalWidth() : grid->horizontalHeader()->length();
    // Room for a vertical scroll bar is kept: columns 600, viewport 500 and a scroll bar 16 wide
    // give 116 missing.
    const int missing = columns - grid->viewport()->width() + grid->verticalScrollBar()->sizeHint().width();
    if (missing <= 0)
        return;
    int width = form->width() + missing;
    const QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    // The width is capped by the screen's available width less the frame, so the window and its
    // borders stay on screen.
    if (screen)
        width = std::min(width, screen->availableGeometry().width() - (form->frameGeometry().width() - form->width()));
    if (width > form->width())
        form->resize(width, form->height());
}

void AddOkCancelRow(QDialog *dialog, QBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel)
{
    auto *buttons = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("BOK"));
    // Enter presses OK; only Annulla is wired here, so OK's click is left to the caller through
    // the returned pointer.
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Annulla"), dialog);
    cancel->setObjectName(QStringLiteral("BAnnulla"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace ui
