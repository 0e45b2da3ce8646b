/*
 * Finds and orders the items of one page, returning pointers into the page's item list that stay
 * valid only while that list is unchanged.
 */
#include "reports/PageModel.h"

#include <algorithm>

namespace reports {

QStringList Page::texts() const
{
    QList<const PageItem *> sorted;
    for (const PageItem &i : items)
        if (i.kind == PageItem::Text)
            sorted << &i;
    // Sorting by top, then by left, gives reading order; the stable sort keeps items at the same
    // place in list order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const PageItem *a, const PageItem *b) {
        if (a->rect.top() != b->rect.top())
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList out;
    for (const PageItem *i : sorted)
        out << i->text;
    return out;
}

const PageItem *Page::item(const QString &name) const
{
    for (const PageItem &i : items)
        if (i.name == name)
            return &i;
    return nullptr;
}

QList<const PageItem *> Page::itemsNamed(const QString &name) const
{
    QList<const PageItem *> out;
    for (const PageItem &i : items)
        if (i.name == name)
            out << &i;
    // Items with the same top keep their order in the list.
    std::stable_sort(out.begin(), out.end(),
                     [](const PageItem *a, const PageItem *b) { return a->rect.top() < b->rect.top(); });
    return out;
}

} // namespace reports
