/*
 * Collects the editable number and date fields of a window as Target records, then reads back what
 * each one shows and holds. findTargets visits every descendant widget once and sorts each usable
 * one into a Kind by testing its class in a fixed order. It takes decimals and bounds from the
 * bound field, the box's properties or the validator, and then lays the caller's limits over them
 * by name. labelOf, shown and stored work from a Target alone and reach its widget through a
 * guarded pointer, so a destroyed widget reads as empty. m_window must point at the window before
 * findTargets runs, because labelOf searches it for buddy labels.
 */
#pragma once

// Finds the number and date fields of a window for the field walker, as a
// person sees them: bound line edits of numeric and date fields, line edits
// that carry a number validator or are named as number edits, spin boxes and
// any box with a numeric "value" property, date boxes, the number cells of
// the data grids and the named number columns of plain tables; the label
// the person reads beside each, and what each shows and holds.

#include "FieldWalkerTexts.h"

#include "engine/Dataset.h"
#include "engine/Field.h"
#include "ui/DBEdit.h"
#include "ui/DatasetGrid.h"
#include "ui/DatasetModel.h"
#include "ui/DateLineEdit.h"
#include "ui/TextInput.h"

#include <QAbstractSpinBox>
#include <QDateTimeEdit>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPointer>
#include <QRegularExpression>
#include <QTableWidget>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace testsupport::walking {

class FieldDiscovery {
public:
    // What a field admits, where the walker cannot read it off the widget.
    struct Limits {
        // Each bound that is set replaces the one read off the widget; an unset bound keeps it.
        std::optional<double> min, max;
        std::optional<int> decimals; // 0: a whole number
        // Only false has an effect: it raises the minimum to at least zero after the other
        // overrides. True and unset change nothing.
        std::optional<bool> negatives;
    };

    // Limits by object name (of the edit, the spin box, or "grid.FIELD").
    std::map<QString, Limits> limits;
    // Object names (or "grid.FIELD") that are not fields to walk.
    QStringList skip;
    // Plain line edits without a number validator that hold numbers.
    QStringList plainNumberEdits;
    // What a plain number edit holds, where the window keeps it apart from
    // the text (none: the text as the rule reads it).
    std::function<std::optional<double>(QWidget *)> valueOf;
    // The number columns of plain tables (QTableWidget), by the table's
    // object name and the column's title; their editable cells are walked.
    std::map<QString, QStringList> tableColumns;
    // What a cell of such a table holds (none: its text as the rule reads it).
    std::function<std::optional<double>(QTableWidget *, int row, int column)> cellValueOf;

protected:
    // Bound and BoundDate come from bound edits, Date from date boxes of either class, Box from
    // spin boxes and line edits with a numeric value property, Validated from validators, Plain
    // from plainNumberEdits, Cell from grid columns including date ones, and TableCell from listed
    // table columns.
    enum class Kind { Bound, Validated, Plain, Box, Cell, TableCell, Date, BoundDate };

    struct Target {
        Kind kind;
        QPointer<QWidget> widget;
        QString name;  // object name, or "grid.FIELD"
        QString label; // what the person reads beside it
        // -1 leaves the number of decimals open; 0 admits whole numbers only.
        int decimals = -1;
        // Infinite bounds mean that no bound was found, so nothing is checked on that side.
        double min = -std::numeric_limits<double>::infinity();
        double max = std::numeric_limits<double>::infinity();
        // A grid cell has no row of its own; shown and stored use the model's current row, or the
        // field's current value, at the time they are called.
        int column = -1; // grid and table cells
        int row = -1;    // table cells
        bool dateCell = false; // a grid's cell of a date, walked by hand only
    };

    // A grid's date column keeps Kind::Cell, so the dateCell flag must be checked as well as the
    // two date kinds.
    static bool isDate(const Target &t) { return t.kind == Kind::Date || t.kind == Kind::BoundDate || t.dateCell; }

    // The return after the switch is reached only by a value that matches none of the eight
    // enumerators.
    static QString kindName(Kind k)
    {
        switch (k) {
        case Kind::Bound: return QStringLiteral("campo legato");
        case Kind::Validated: return QStringLiteral("casella numerica");
        case Kind::Plain: return QStringLiteral("casella di testo");
        case Kind::Box: return QStringLiteral("casella a rotella");
        case Kind::Cell: return QStringLiteral("cella di griglia");
        case Kind::TableCell: return QStringLiteral("cella di tabella");
        case Kind::Date: return QStringLiteral("casella di data");
        case Kind::BoundDate: return QStringLiteral("data legata");
        }
        return {};
    }

    // Date and every other type count as not numeric; findTargets handles dates on their own.
    static bool isNumeric(engine::FieldType t)
    {
        using engine::FieldType;
        return t == FieldType::Numeric || t == FieldType::Float || t == FieldType::SmallInt
            || t == FieldType::Integer;
    }
    // Integer types give 0, and Numeric gives its declared decimals even when that is 0. Float
    // gives its decimals only when positive, and otherwise -1, which leaves the count open.
    static int fieldDecimals(const engine::Field &f)
    {
        using engine::FieldType;
        if (f.type() == FieldType::SmallInt || f.type() == FieldType::Integer)
            return 0;
        if (f.type() == FieldType::Numeric)
            return f.decimals();
        return f.decimals() > 0 ? f.decimals() : -1;
    }
    // Numeric with size 10 and decimals 2 gives 10-2 = 8 digits, so 99999999. Float with size 10
    // and decimals 2 loses one more place for the mark, giving 7 digits and 9999999. Size 0 keeps
    // 15 digits, giving 1e15-1.
    static double fieldMax(const engine::Field &f)
    {
        using engine::FieldType;
        if (f.type() == FieldType::SmallInt)
            return 32767;
        if (f.type() == FieldType::Integer)
            return 2147483647;
        // Fifteen whole digits at most; a fixed-point number counts its
        // digits, a decimal one of a given width keeps a place for its mark.
        int digits = 15;
        if (f.size() > 0) {
            const int decimals = std::max(0, f.decimals());
            digits = std::min(digits, f.size() - decimals - (f.type() == FieldType::Numeric || decimals == 0 ? 0 : 1));
        }
        return std::pow(10.0, digits) - 1;
    }

    // Every ampersand is dropped, then one trailing colon, so "&Importo:" becomes "Importo".
    static QString cleanLabel(QString s)
    {
        s.remove(QLatin1Char('&'));
        s = s.trimmed();
        if (s.endsWith(QLatin1Char(':')))
            s.chop(1);
        return s.trimmed();
    }

    // Depth first: the layout itself is checked before its nested layouts, and the first layout
    // that directly holds w is returned. Widgets that carry their own layouts are not entered.
    static QLayout *layoutHolding(QLayout *layout, QWidget *w)
    {
        if (!layout)
            return nullptr;
        if (layout->indexOf(w) >= 0)
            return layout;
        for (int i = 0; i < layout->count(); ++i)
            if (QLayout *inner = layout->itemAt(i)->layout())
                if (QLayout *found = layoutHolding(inner, w))
                    return found;
        return nullptr;
    }

    // Tries, in order: a buddy label anywhere in m_window, then the layout around w, then a bound
    // field's display label, then the accessible name. The first non-empty answer wins; with none
    // of them the result is empty.
    QString labelOf(QWidget *w) const
    {
        for (QLabel *l : m_window->findChildren<QLabel *>())
            if (l->buddy() == w)
                return cleanLabel(l->text());
        if (QWidget *parent = w->parentWidget()) {
            QLayout *layout = layoutHolding(parent->layout(), w);
            if (auto *form = qobject_cast<QFormLayout *>(layout)) {
                // If a form row's label is not a QLabel, no other layout rule is tried and the
                // search moves on to the field label.
                if (auto *l = qobject_cast<QLabel *>(form->labelForField(w)))
                    return cleanLabel(l->text());
            } else if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
                int row = 0, col = 0, rs = 0, cs = 0;
                grid->getItemPosition(grid->indexOf(w), &row, &col, &rs, &cs);
                // Walks left from w's column and takes the nearest non-empty label in the same
                // row.
                for (int c = col - 1; c >= 0; --c)
                    if (QLayoutItem *item = grid->itemAtPosition(row, c))
                        if (auto *l = qobject_cast<QLabel *>(item->widget()); l && !cleanLabel(l->text()).isEmpty())
                            return cleanLabel(l->text());
                // Failing that, only the cell directly above w in the same column is tried.
                if (row > 0)
                    if (QLayoutItem *item = grid->itemAtPosition(row - 1, col))
                        if (auto *l = qobject_cast<QLabel *>(item->widget()); l && !cleanLabel(l->text()).isEmpty())
                            return cleanLabel(l->text());
            } else if (layout) {
                // In box layouts and any other layout, the nearest non-empty label placed before w
                // wins.
                for (int i = layout->indexOf(w) - 1; i >= 0; --i)
                    if (auto *l = qobject_cast<QLabel *>(layout->itemAt(i)->widget());
                        l && !cleanLabel(l->text()).isEmpty())
                        return cleanLabel(l->text());
            }
        }
        // A display label that equals the field's name is treated as no label at all.
        if (auto *edit = qobject_cast<ui::DBEdit *>(w))
            if (edit->field() && edit->field()->displayLabel() != edit->field()->name())
                return edit->field()->displayLabel();
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
        return {};
    }

    // Only a "value" property of double, int, long long or float type counts; a value property of
    // any other type does not.
    static bool hasValue(QWidget *w)
    {
        const int i = w->metaObject()->indexOfProperty("value");
        if (i < 0)
            return false;
        const QMetaType t = w->metaObject()->property(i).metaType();
        return t.id() == QMetaType::Double || t.id() == QMetaType::Int || t.id() == QMetaType::LongLong
            || t.id() == QMetaType::Float;
    }
    // A missing property gives an invalid variant and a value that does not convert to double
    // gives none, so callers fall back to the bound already in the Target.
    static std::optional<double> numberProperty(QObject *o, const char *name)
    {
        const QVariant v = o->property(name);
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!v.isValid() || !ok)
            return std::nullopt;
        return d;
    }

    // isVisible is false while any ancestor is hidden. Only the object name is checked against
    // skip here; grid cells check their "grid.FIELD" names separately.
    bool usable(QWidget *w) const
    {
        return w->isVisible() && w->isEnabled() && !skip.contains(w->objectName());
    }

    // The class tests run in order. QDateTimeEdit is itself a QAbstractSpinBox, so it must be
    // tested before the spin-box branch or date boxes would become Box targets.
    std::vector<Target> findTargets(QWidget &window) const
    {
        std::vector<Target> out;
        for (QWidget *w : window.findChildren<QWidget *>()) {
            if (!usable(w))
                continue;
            Target t;
            t.widget = w;
            t.name = w->objectName();
            if (auto *edit = qobject_cast<ui::DBEdit *>(w)) {
                const engine::Field *f = edit->field();
                const bool date = f && f->type() == engine::FieldType::Date;
                // Skips an edit with no field, a field that is neither a number nor a date, and
                // any edit or field that is read-only or calculated.
                if (!f || !(date || isNumeric(f->type())) || edit->isReadOnly() || f->isReadOnly()
                    || f->isCalculated())
                    continue;
                if (date) {
                    t.kind = Kind::BoundDate;
                    // Dates are walked as whole day numbers.
                    t.decimals = 0;
                } else {
                    t.kind = Kind::Bound;
                    t.decimals = fieldDecimals(*f);
                    t.max = fieldMax(*f);
                    // The range is symmetric, so SmallInt walks from -32767 to 32767.
                    t.min = -t.max;
                }
                // An unnamed edit takes its field's name, so limits can reach it by that name.
                if (t.name.isEmpty())
                    t.name = f->name();
            } else if (auto *box = qobject_cast<QDateTimeEdit *>(w)) {
                // A box of dates alone: a date and time, or a time, is not walked.
                const auto sections = box->displayedSections();
                // The display format must show a date part and no time part: "dd/MM/yyyy" is
                // walked, "dd/MM/yyyy HH:mm" and "HH:mm" are not.
                if (box->isReadOnly() || !(sections & QDateTimeEdit::DateSections_Mask)
                    || (sections & QDateTimeEdit::TimeSections_Mask))
                    continue;
                t.kind = Kind::Date;
                t.decimals = 0;
            } else if (auto *dateLine = qobject_cast<ui::DateLineEdit *>(w)) {
                // A date box that may stay empty.
                if (dateLine->isReadOnly())
                    continue;
                t.kind = Kind::Date;
                t.decimals = 0;
            } else if (auto *box = qobject_cast<QAbstractSpinBox *>(w)) {
                if (!hasValue(w) || box->isReadOnly())
                    continue;
                t.kind = Kind::Box;
                // A spin box with no decimals property, such as an integer box, counts as whole
                // numbers.
                t.decimals = w->property("decimals").isValid() ? w->property("decimals").toInt() : 0;
                t.min = numberProperty(w, "minimum").value_or(t.min);
                t.max = numberProperty(w, "maximum").value_or(t.max);
            } else if (auto *line = qobject_cast<QLineEdit *>(w)) {
                // Skips the editor inside a spin box, and any line edit whose grandparent is an
                // item view (a cell editor in the view's viewport), so these fields are not walked
                // twice.
                if (line->isReadOnly() || qobject_cast<QAbstractSpinBox *>(line->parentWidget())
                    || qobject_cast<QAbstractItemView *>(line->parentWidget() ? line->parentWidget()->parentWidget()
                                                                              : nullptr))
                    continue;
                const QValidator *v = line->validator();
                if (hasValue(w)) {
                    t.kind = Kind::Box;
                    // Unlike a spin box, a line edit with a value property but no decimals
                    // property leaves the count open.
                    t.decimals = w->property("decimals").isValid() ? w->property("decimals").toInt() : -1;
                    t.min = numberProperty(w, "minimum").value_or(t.min);
                    t.max = numberProperty(w, "maximum").value_or(t.max);
                } else if (auto *dv = qobject_cast<const QDoubleValidator *>(v)) {
                    t.kind = Kind::Validated;
                    // A count of 100 or more is read as no limit on decimals.
                    t.decimals = dv->decimals() < 100 ? dv->decimals() : -1;
                    t.min = dv->bottom();
                    t.max = dv->top();
                } else if (auto *iv = qobject_cast<const QIntValidator *>(v)) {
                    t.kind = Kind::Validated;
                    t.decimals = 0;
                    t.min = iv->bottom();
                    t.max = iv->top();
                } else if (v && !qobject_cast<const ui::UpperCaseValidator *>(v)
                           && !qobject_cast<const QRegularExpressionValidator *>(v)) {
                    t.kind = Kind::Validated;
                } else if (plainNumberEdits.contains(t.name)) {
                    t.kind = Kind::Plain;
                } else {
                    continue;
                }
            } else if (auto *table = qobject_cast<QTableWidget *>(w)) {
                // A table is walked only when listed in tableColumns, and its columns must match a
                // header title exactly.
                const auto it = tableColumns.find(t.name);
                if (it == tableColumns.end())
                    continue;
                for (int c = 0; c < table->columnCount(); ++c) {
                    const QTableWidgetItem *header = table->horizontalHeaderItem(c);
                    if (!header || !it->second.contains(header->text()) || table->isColumnHidden(c))
                        continue;
                    // The first row whose cell of the column may be typed in.
                    for (int r = 0; r < table->rowCount(); ++r) {
                        // Gives one target per column: the first row whose item exists and is both
                        // editable and enabled. Rows without an item are passed over.
                        const QTableWidgetItem *item = table->item(r, c);
                        if (!item || !(item->flags() & Qt::ItemIsEditable) || !(item->flags() & Qt::ItemIsEnabled))
                            continue;
                        Target cell;
                        cell.kind = Kind::TableCell;
                        cell.widget = table;
                        cell.column = c;
                        cell.row = r;
                        // The name joins table and title, such as "righe.Prezzo", which is the key
                        // limits must use.
                        cell.name = t.name + QLatin1Char('.') + header->text();
                        cell.label = header->text();
                        out.push_back(cell);
                        break;
                    }
                }
                // The table itself never becomes a target, so labelOf is not asked about it.
                continue;
            } else if (auto *grid = qobject_cast<ui::DBGrid *>(w)) {
                // A read-only grid or one with no rows is skipped.
                if (grid->isReadOnly() || grid->model()->rowCount() == 0)
                    continue;
                ui::DatasetModel *model = grid->datasetModel();
                for (int c = 0; c < model->columnCount(); ++c) {
                    const engine::Field *f = model->fieldAt(c);
                    if (!f || !(isNumeric(f->type()) || f->type() == engine::FieldType::Date) || grid->isColumnHidden(c))
                        continue;
                    Target cell;
                    cell.kind = Kind::Cell;
                    cell.dateCell = f->type() == engine::FieldType::Date;
                    cell.widget = grid;
                    cell.column = c;
                    // A grid without an object name is called "grid", giving names such as
                    // "grid.PREZZO".
                    cell.name = (grid->objectName().isEmpty() ? QStringLiteral("grid") : grid->objectName())
                        + QLatin1Char('.') + f->name();
                    if (skip.contains(cell.name))
                        continue;
                    // Editability is tested at the current row, or at row 0 when the current row
                    // is negative.
                    const int row = std::max(0, model->currentRow());
                    if (!(model->flags(model->index(row, c)) & Qt::ItemIsEditable))
                        continue;
                    cell.label = model->headerData(c, Qt::Horizontal).toString();
                    if (cell.dateCell) {
                        cell.decimals = 0;
                    } else {
                        cell.decimals = fieldDecimals(*f);
                        cell.max = fieldMax(*f);
                        cell.min = -cell.max;
                    }
                    out.push_back(cell);
                }
                continue;
            } else {
                continue;
            }
            // Only single-widget targets ask labelOf; cells already took their header text.
            t.label = labelOf(w);
            out.push_back(t);
        }
        // Overrides run after discovery, so they apply to cells and widgets alike. With negatives
        // false, a min override of -5 still ends at 0.
        for (Target &t : out) {
            const auto it = limits.find(t.name);
            if (it == limits.end())
                continue;
            if (it->second.min)
                t.min = *it->second.min;
            if (it->second.max)
                t.max = *it->second.max;
            if (it->second.decimals)
                t.decimals = *it->second.decimals;
            if (it->second.negatives && !*it->second.negatives)
                t.min = std::max(0.0, t.min);
        }
        return out;
    }

    // Returns the text the person sees: a grid cell's display text at the current row, a table
    // item's text, or the box's or edit's text. Anything else gives an empty string.
    QString shown(const Target &t) const
    {
        if (!t.widget)
            return {};
        if (t.kind == Kind::Cell) {
            auto *grid = static_cast<ui::DBGrid *>(t.widget.data());
            const int row = std::max(0, grid->datasetModel()->currentRow());
            return grid->model()->index(row, t.column).data(Qt::DisplayRole).toString();
        }
        if (t.kind == Kind::TableCell) {
            const QTableWidgetItem *item = static_cast<QTableWidget *>(t.widget.data())->item(t.row, t.column);
            return item ? item->text() : QString();
        }
        if (auto *box = qobject_cast<QAbstractSpinBox *>(t.widget))
            return box->text();
        if (auto *line = qobject_cast<QLineEdit *>(t.widget))
            return line->text();
        return {};
    }

    // What the field holds: the bound field's value, the box's value, or
    // (for a plain edit) its text read by the rule, a date as its day
    // number; none when empty or unread.
    std::optional<double> stored(const Target &t) const
    {
        if (!t.widget)
            return std::nullopt;
        if (t.kind == Kind::Date) {
            if (auto *box = qobject_cast<QDateTimeEdit *>(t.widget))
                return walking::dayNumber(box->date());
            // Date targets come only from QDateTimeEdit or DateLineEdit, so anything that is not
            // the first is taken as the second.
            const QDate d = static_cast<ui::DateLineEdit *>(t.widget.data())->date();
            return d.isValid() ? std::optional<double>(walking::dayNumber(d)) : std::nullopt;
        }
        if (t.kind == Kind::BoundDate) {
            const engine::Field *f = static_cast<ui::DBEdit *>(t.widget.data())->field();
            if (!f || f->isNull())
                return std::nullopt;
            return walking::dayNumber(f->asDate());
        }
        if (t.kind == Kind::Cell) {
            auto *grid = static_cast<ui::DBGrid *>(t.widget.data());
            // Reads the field, that is the dataset's current record, rather than a model row.
            const engine::Field *f = grid->datasetModel()->fieldAt(t.column);
            if (!f || f->isNull())
                return std::nullopt;
            return t.dateCell ? walking::dayNumber(f->asDate()) : f->asFloat();
        }
        if (t.kind == Kind::TableCell) {
            // When cellValueOf is set its answer is final, even if it is none. By contrast,
            // valueOf's none falls through to reading the text.
            if (cellValueOf)
                return cellValueOf(static_cast<QTableWidget *>(t.widget.data()), t.row, t.column);
            // A whole-number target asks readNumber to read the text as a whole number.
            return readNumber(shown(t), t.decimals == 0);
        }
        // Bound targets read the field itself, so the value is the one stored rather than the one
        // typed.
        if (auto *edit = qobject_cast<ui::DBEdit *>(t.widget)) {
            if (!edit->field() || edit->field()->isNull())
                return std::nullopt;
            return edit->field()->asFloat();
        }
        // Box targets read their value property directly, so prefixes and suffixes in the text do
        // not matter.
        if (hasValue(t.widget))
            return numberProperty(t.widget, "value");
        if (valueOf)
            if (const auto v = valueOf(t.widget))
                return v;
        return readNumber(shown(t), t.decimals == 0);
    }

    // Used only by labelOf when looking for buddy labels, so it must be set before findTargets.
    QWidget *m_window = nullptr; // the window being walked
};

} // namespace testsupport::walking
