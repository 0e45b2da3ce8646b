#include "ui/FieldCaption.h"

#include "engine/Field.h"
#include "ui/DBEdit.h"

#include <QAbstractItemModel>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>

namespace ui {

namespace {

// A label's text as a name: no accelerator, no trailing colon.
QString captionText(QString text)
{
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// The text of a label that an item of a layout is, when it is one.
QString labelTextOf(QLayoutItem *item)
{
    const auto *label = item ? qobject_cast<const QLabel *>(item->widget()) : nullptr;
    return label ? captionText(label->text()) : QString();
}

bool isInputItem(QLayoutItem *item)
{
    return item && (item->layout() || (item->widget() && !qobject_cast<const QLabel *>(item->widget())));
}

QString gridCaption(const QGridLayout &grid, int index)
{
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid.getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    // The nearest label before the item on its row.
    auto rowLabel = [&](int r) {
        for (int c = column - 1; c >= 0; --c)
            if (const QString text = labelTextOf(grid.itemAtPosition(r, c)); !text.isEmpty())
                return text;
        return QString();
    };
    if (const QString text = rowLabel(row); !text.isEmpty())
        return text;
    if (row > 0)
        if (const QString text = labelTextOf(grid.itemAtPosition(row - 1, column)); !text.isEmpty())
            return text;
    // The label of the rows it continues: up its column of inputs.
    for (int r = row - 1; r >= 0 && isInputItem(grid.itemAtPosition(r, column)); --r)
        if (const QString text = rowLabel(r); !text.isEmpty())
            return text;
    return {};
}

// The label that names the item at `index` of a layout.
QString captionIn(const QLayout &layout, int index)
{
    if (index < 0)
        return {};
    if (const auto *form = qobject_cast<const QFormLayout *>(&layout)) {
        int row = 0;
        QFormLayout::ItemRole role = QFormLayout::LabelRole;
        form->getItemPosition(index, &row, &role);
        return role == QFormLayout::FieldRole ? labelTextOf(form->itemAt(row, QFormLayout::LabelRole)) : QString();
    }
    if (const auto *grid = qobject_cast<const QGridLayout *>(&layout))
        return gridCaption(*grid, index);
    for (int i = index - 1; i >= 0; --i)
        if (const QString text = labelTextOf(layout.itemAt(i)); !text.isEmpty())
            return text;
    return {};
}

// The layouts from `layout` down to the one that holds `widget`, outermost first.
bool layoutPathTo(QLayout *layout, const QWidget *widget, QList<QLayout *> &path)
{
    if (!layout)
        return false;
    path << layout;
    if (layout->indexOf(const_cast<QWidget *>(widget)) >= 0)
        return true;
    for (int i = 0; i < layout->count(); ++i)
        if (layoutPathTo(layout->itemAt(i)->layout(), widget, path))
            return true;
    path.removeLast();
    return false;
}

// The label beside the widget in the layouts that place it, from the
// innermost out; then beside the plain container that holds it.
QString layoutCaption(const QWidget *widget)
{
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        QList<QLayout *> path;
        if (!parent || !layoutPathTo(parent->layout(), w, path))
            return {};
        int index = path.last()->indexOf(const_cast<QWidget *>(w));
        for (qsizetype i = path.size() - 1; i >= 0; --i) {
            if (const QString text = captionIn(*path[i], index); !text.isEmpty())
                return text;
            if (i > 0)
                index = path[i - 1]->indexOf(path[i]);
        }
        // Only a bare container stands for the fields it holds.
        if (parent->isWindow() || parent->metaObject() != &QWidget::staticMetaObject)
            return {};
    }
    return {};
}

} // namespace

QString fieldCaption(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("Valore");
    const QWidget *window = widget->window();
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy() == widget)
            if (const QString text = captionText(label->text()); !text.isEmpty())
                return text;
    // A name given to the field itself tells apart two fields that share one
    // label ("Filtra mesi dal/al"), so it comes before the label beside it.
    if (const QString text = captionText(widget->accessibleName()); !text.isEmpty())
        return text;
    if (const QString text = layoutCaption(widget); !text.isEmpty())
        return text;
    if (const auto *edit = qobject_cast<const DBEdit *>(widget))
        if (const engine::Field *f = edit->field(); f && f->displayLabel() != f->name())
            return f->displayLabel();
    if (const QString text = captionText(widget->toolTip()); !text.isEmpty())
        return text;
    for (const QWidget *w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        if (const auto *group = qobject_cast<const QGroupBox *>(w))
            if (const QString text = captionText(group->title()); !text.isEmpty())
                return text;
    if (const QString text = captionText(window->windowTitle()); !text.isEmpty())
        return text;
    return QStringLiteral("Valore");
}

QString fieldCaption(const QAbstractItemModel &model, int column)
{
    const QString text = captionText(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    return text.isEmpty() ? QStringLiteral("Colonna %1").arg(column + 1) : text;
}

QString unlistedCodeText(const QString &field, const QString &code, const QString &listCaption)
{
    return QStringLiteral("«%1»: «%2» non è nella «%3».").arg(field, code, listCaption);
}

} // namespace ui
