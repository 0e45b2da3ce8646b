#include "ui/FormUtil.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace ui {

QTreeWidgetItem *FindTreeNode(QTreeWidget *tree, const QString &text, bool makeVisible)
{
    if (!tree)
        return nullptr;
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
    int bottom = -1;
    const QList<QWidget *> children = form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (const QWidget *child : children) {
        if (child->isWindow())
            continue;
        bottom = std::max(bottom, child->y() + child->height());
    }
    if (bottom < 0)
        return;
    const int wanted = bottom + 5;
    if (form->height() < wanted)
        form->resize(form->width(), wanted);
}

} // namespace ui
