#pragma once

// Walks every number field of a window as a person would: for each field it
// finds (bound line edits of numeric fields, line edits that carry a number
// validator or are named as number edits, spin boxes and any box with a
// numeric "value" property, the number cells of the data grids and the named
// number columns of plain tables) it types the texts of one table (focus,
// select all, keys, Tab away; Return in a cell) and reads back what the field
// shows and what it holds. Each case starts from 7 (or the middle of a
// narrow range) typed first, so that a refused text has a value to keep. Every number typed anywhere in the suite
// must read the same way:
//   - a comma is the decimal mark, points before it group thousands;
//   - with no comma, one point is the decimal mark, several group thousands;
//   - a sign, spaces and a trailing "%" or "€" are allowed;
//   - a field holds what it shows, rounded to the decimals it shows;
//   - anything else is refused with a message, and the field keeps its value;
//     a number too large for the field is refused as too large; the message
//     names the field by a text the person reads in the window (its label,
//     the column's title), never by nothing or the stored name.
// A refused text is typed three times over: left with Tab, with Return, and
// with a click on the window's default button. Return and the click must be
// held back: one message, the window still open, the keyboard back in the
// field, nothing posted.
// Each case that a field gets wrong becomes one line of `failures`, naming
// the window, the field, the text typed, what is shown and what is held.

#include "engine/Dataset.h"
#include "engine/Field.h"
#include "platform/ScriptedUserInteraction.h"
#include "ui/DBEdit.h"
#include "ui/DatasetGrid.h"
#include "ui/DatasetModel.h"
#include "ui/TextInput.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace testsupport {

class NumberFieldWalker {
public:
    // What a field admits, where the walker cannot read it off the widget.
    struct Limits {
        std::optional<double> min, max;
        std::optional<int> decimals; // 0: a whole number
        std::optional<bool> negatives;
    };

    // Limits by object name (of the edit, the spin box, or "grid.FIELD").
    std::map<QString, Limits> limits;
    // Object names (or "grid.FIELD") that are not number fields to walk.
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
    // The texts shown to the person since the last call (warnings and
    // messages); when set, a refused text must have said why.
    std::function<QStringList()> takeMessages;
    // Failures already known, each "field|typed text", a whole "field" (by
    // object name or "grid.FIELD"), or "*|typed text" for every field; they
    // are listed in `knownGapsSeen` in place of `failures`. A known gap that
    // no longer fails is listed by staleGaps(), to be taken off the list.
    QStringList knownGaps;
    // A number too large for any field: seventeen digits.
    static QString tooLarge() { return QStringLiteral("12345678901234567"); }
    // The texts that a field must refuse: "12a", "1,2,3" and a number too large.
    static QStringList refusedTexts(const QStringList &fields)
    {
        QStringList out;
        for (const QString &f : fields)
            out << f + QStringLiteral("|12a") << f + QStringLiteral("|1,2,3") << f + QLatin1Char('|') + tooLarge();
        return out;
    }

    // Takes the warnings and messages that the scripted interaction records.
    void readMessagesFrom(platform::ScriptedUserInteraction &ui)
    {
        takeMessages = [&ui] {
            using Shown = platform::ScriptedUserInteraction::Shown;
            const QStringList out = ui.texts(Shown::Warning) + ui.texts(Shown::Message);
            ui.clear();
            return out;
        };
    }

    QStringList failures;
    QStringList knownGapsSeen;
    // "title: field (kind)" of every field walked, in order.
    QStringList walked;

    // Walks the window's number fields on every tab of its tab widgets.
    void walk(QWidget &window)
    {
        m_window = &window;
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
        // A dialog that ends while a refused text is typed has let it through.
        QMetaObject::Connection ending;
        if (auto *dialog = qobject_cast<QDialog *>(&window))
            ending = QObject::connect(dialog, &QDialog::finished, dialog, [this] { ++m_endings; });
        const auto disconnect = qScopeGuard([&ending] { QObject::disconnect(ending); });
        std::set<QObject *> done;
        walkVisible(window, done);
        for (QTabWidget *tabs : window.findChildren<QTabWidget *>()) {
            if (!tabs->isVisible() || !window.isVisible())
                continue;
            const int before = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabEnabled(i) || i == before)
                    continue;
                QTabBar *bar = tabs->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                QApplication::processEvents();
                if (tabs->currentIndex() == i)
                    walkVisible(window, done);
            }
            if (tabs->currentIndex() != before && before >= 0) {
                QTabBar *bar = tabs->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(before).center());
                QApplication::processEvents();
            }
        }
    }

    // The failures.
    QStringList report() const { return failures; }

    // The known gaps that did not fail on any field walked.
    QStringList staleGaps() const
    {
        QStringList out;
        for (const QString &gap : knownGaps)
            if (!m_gapsHit.contains(gap)
                && (gap.startsWith(QLatin1String("*|")) ? m_textsTyped.contains(gap.section(u'|', 1))
                                                         : m_gapsWalked.contains(gap.section(u'|', 0, 0))))
                out << gap;
        return out;
    }

    // The names of the fields walked in a window ("kind name"), for a test to
    // check that the fields it expects were found.
    QStringList walkedNames() const { return m_names; }

    // Reads a number as a person types it (the rule above); `whole` reads a
    // single point followed by three digits as thousands ("1.000").
    static std::optional<double> read(QString t, bool whole = false)
    {
        t.remove(QLatin1Char(' '));
        t.remove(QChar(0x00A0));
        t.remove(QChar(0x202F));
        if (t.endsWith(QLatin1Char('%')) || t.endsWith(QChar(0x20AC)))
            t.chop(1);
        static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(\\.\\d{3})+$"));
        static const QRegularExpression plain(QStringLiteral("^[+-]?\\d+$"));
        static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d*)\\.(\\d+)$"));
        QString digits;
        const qsizetype comma = t.indexOf(QLatin1Char(','));
        if (comma >= 0) {
            const QString integral = t.left(comma), fraction = t.mid(comma + 1);
            static const QRegularExpression fractionShape(QStringLiteral("^\\d*$"));
            if (!fractionShape.match(fraction).hasMatch())
                return std::nullopt;
            if (!plain.match(integral).hasMatch() && !grouped.match(integral).hasMatch()
                && !(fraction.size() > 0 && (integral.isEmpty() || integral == u"-" || integral == u"+")))
                return std::nullopt;
            QString w = integral;
            w.remove(QLatin1Char('.'));
            digits = w + QLatin1Char('.') + fraction;
        } else if (grouped.match(t).hasMatch() && (t.count(QLatin1Char('.')) > 1 || whole)) {
            digits = t;
            digits.remove(QLatin1Char('.'));
        } else if (plain.match(t).hasMatch() || decimal.match(t).hasMatch()) {
            digits = t;
        } else {
            return std::nullopt;
        }
        bool ok = false;
        const double d = digits.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        return d;
    }

private:
    enum class Kind { Bound, Validated, Plain, Box, Cell, TableCell };

    struct Target {
        Kind kind;
        QPointer<QWidget> widget;
        QString name;  // object name, or "grid.FIELD"
        QString label; // what the person reads beside it
        int decimals = -1;
        double min = -std::numeric_limits<double>::infinity();
        double max = std::numeric_limits<double>::infinity();
        int column = -1; // grid and table cells
        int row = -1;    // table cells
    };

    struct Case {
        QString text;
        std::optional<double> value; // none: refused
        QString refusal = {};        // what the refusal says
    };

    // How a text is left.
    enum class Leave { Tab, Return, Ok };

    static QString kindName(Kind k)
    {
        switch (k) {
        case Kind::Bound: return QStringLiteral("campo legato");
        case Kind::Validated: return QStringLiteral("casella numerica");
        case Kind::Plain: return QStringLiteral("casella di testo");
        case Kind::Box: return QStringLiteral("casella a rotella");
        case Kind::Cell: return QStringLiteral("cella di griglia");
        case Kind::TableCell: return QStringLiteral("cella di tabella");
        }
        return {};
    }

    static bool isNumeric(engine::FieldType t)
    {
        using engine::FieldType;
        return t == FieldType::Numeric || t == FieldType::Float || t == FieldType::SmallInt
            || t == FieldType::Integer;
    }
    static int fieldDecimals(const engine::Field &f)
    {
        using engine::FieldType;
        if (f.type() == FieldType::SmallInt || f.type() == FieldType::Integer)
            return 0;
        if (f.type() == FieldType::Numeric)
            return f.decimals();
        return f.decimals() > 0 ? f.decimals() : -1;
    }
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

    static QString cleanLabel(QString s)
    {
        s.remove(QLatin1Char('&'));
        s = s.trimmed();
        if (s.endsWith(QLatin1Char(':')))
            s.chop(1);
        return s.trimmed();
    }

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

    QString labelOf(QWidget *w) const
    {
        for (QLabel *l : m_window->findChildren<QLabel *>())
            if (l->buddy() == w)
                return cleanLabel(l->text());
        if (QWidget *parent = w->parentWidget()) {
            QLayout *layout = layoutHolding(parent->layout(), w);
            if (auto *form = qobject_cast<QFormLayout *>(layout)) {
                if (auto *l = qobject_cast<QLabel *>(form->labelForField(w)))
                    return cleanLabel(l->text());
            } else if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
                int row = 0, col = 0, rs = 0, cs = 0;
                grid->getItemPosition(grid->indexOf(w), &row, &col, &rs, &cs);
                for (int c = col - 1; c >= 0; --c)
                    if (QLayoutItem *item = grid->itemAtPosition(row, c))
                        if (auto *l = qobject_cast<QLabel *>(item->widget()); l && !cleanLabel(l->text()).isEmpty())
                            return cleanLabel(l->text());
                if (row > 0)
                    if (QLayoutItem *item = grid->itemAtPosition(row - 1, col))
                        if (auto *l = qobject_cast<QLabel *>(item->widget()); l && !cleanLabel(l->text()).isEmpty())
                            return cleanLabel(l->text());
            } else if (layout) {
                for (int i = layout->indexOf(w) - 1; i >= 0; --i)
                    if (auto *l = qobject_cast<QLabel *>(layout->itemAt(i)->widget());
                        l && !cleanLabel(l->text()).isEmpty())
                        return cleanLabel(l->text());
            }
        }
        if (auto *edit = qobject_cast<ui::DBEdit *>(w))
            if (edit->field() && edit->field()->displayLabel() != edit->field()->name())
                return edit->field()->displayLabel();
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
        return {};
    }

    static bool hasValue(QWidget *w)
    {
        const int i = w->metaObject()->indexOfProperty("value");
        if (i < 0)
            return false;
        const QMetaType t = w->metaObject()->property(i).metaType();
        return t.id() == QMetaType::Double || t.id() == QMetaType::Int || t.id() == QMetaType::LongLong
            || t.id() == QMetaType::Float;
    }
    static std::optional<double> numberProperty(QObject *o, const char *name)
    {
        const QVariant v = o->property(name);
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!v.isValid() || !ok)
            return std::nullopt;
        return d;
    }

    bool usable(QWidget *w) const
    {
        return w->isVisible() && w->isEnabled() && !skip.contains(w->objectName());
    }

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
                if (!f || !isNumeric(f->type()) || edit->isReadOnly() || f->isReadOnly() || f->isCalculated())
                    continue;
                t.kind = Kind::Bound;
                t.decimals = fieldDecimals(*f);
                t.max = fieldMax(*f);
                t.min = -t.max;
                if (t.name.isEmpty())
                    t.name = f->name();
            } else if (qobject_cast<QDateTimeEdit *>(w)) {
                continue;
            } else if (auto *box = qobject_cast<QAbstractSpinBox *>(w)) {
                if (!hasValue(w) || box->isReadOnly())
                    continue;
                t.kind = Kind::Box;
                t.decimals = w->property("decimals").isValid() ? w->property("decimals").toInt() : 0;
                t.min = numberProperty(w, "minimum").value_or(t.min);
                t.max = numberProperty(w, "maximum").value_or(t.max);
            } else if (auto *line = qobject_cast<QLineEdit *>(w)) {
                if (line->isReadOnly() || qobject_cast<QAbstractSpinBox *>(line->parentWidget())
                    || qobject_cast<QAbstractItemView *>(line->parentWidget() ? line->parentWidget()->parentWidget()
                                                                              : nullptr))
                    continue;
                const QValidator *v = line->validator();
                if (hasValue(w)) {
                    t.kind = Kind::Box;
                    t.decimals = w->property("decimals").isValid() ? w->property("decimals").toInt() : -1;
                    t.min = numberProperty(w, "minimum").value_or(t.min);
                    t.max = numberProperty(w, "maximum").value_or(t.max);
                } else if (auto *dv = qobject_cast<const QDoubleValidator *>(v)) {
                    t.kind = Kind::Validated;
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
                const auto it = tableColumns.find(t.name);
                if (it == tableColumns.end())
                    continue;
                for (int c = 0; c < table->columnCount(); ++c) {
                    const QTableWidgetItem *header = table->horizontalHeaderItem(c);
                    if (!header || !it->second.contains(header->text()) || table->isColumnHidden(c))
                        continue;
                    // The first row whose cell of the column may be typed in.
                    for (int r = 0; r < table->rowCount(); ++r) {
                        const QTableWidgetItem *item = table->item(r, c);
                        if (!item || !(item->flags() & Qt::ItemIsEditable) || !(item->flags() & Qt::ItemIsEnabled))
                            continue;
                        Target cell;
                        cell.kind = Kind::TableCell;
                        cell.widget = table;
                        cell.column = c;
                        cell.row = r;
                        cell.name = t.name + QLatin1Char('.') + header->text();
                        cell.label = header->text();
                        out.push_back(cell);
                        break;
                    }
                }
                continue;
            } else if (auto *grid = qobject_cast<ui::DBGrid *>(w)) {
                if (grid->isReadOnly() || grid->model()->rowCount() == 0)
                    continue;
                ui::DatasetModel *model = grid->datasetModel();
                for (int c = 0; c < model->columnCount(); ++c) {
                    const engine::Field *f = model->fieldAt(c);
                    if (!f || !isNumeric(f->type()) || grid->isColumnHidden(c))
                        continue;
                    Target cell;
                    cell.kind = Kind::Cell;
                    cell.widget = grid;
                    cell.column = c;
                    cell.name = (grid->objectName().isEmpty() ? QStringLiteral("grid") : grid->objectName())
                        + QLatin1Char('.') + f->name();
                    if (skip.contains(cell.name))
                        continue;
                    const int row = std::max(0, model->currentRow());
                    if (!(model->flags(model->index(row, c)) & Qt::ItemIsEditable))
                        continue;
                    cell.label = model->headerData(c, Qt::Horizontal).toString();
                    cell.decimals = fieldDecimals(*f);
                    cell.max = fieldMax(*f);
                    cell.min = -cell.max;
                    out.push_back(cell);
                }
                continue;
            } else {
                continue;
            }
            t.label = labelOf(w);
            out.push_back(t);
        }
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

    void walkVisible(QWidget &window, std::set<QObject *> &done)
    {
        for (Target &t : findTargets(window)) {
            if (!window.isVisible())
                return;
            if (t.name.isEmpty())
                t.name = QStringLiteral("<%1 %2>").arg(QString::fromLatin1(t.widget->metaObject()->className()), t.label);
            // A grid's columns are told apart by name, other fields by widget.
            const bool cell = t.kind == Kind::Cell || t.kind == Kind::TableCell;
            if (cell ? m_ids.contains(t.name) : done.count(t.widget.data()) > 0)
                continue;
            done.insert(t.widget.data());
            m_ids.insert(t.name);
            walkField(window, t);
        }
    }

    std::vector<Case> casesFor(const Target &t) const
    {
        const bool whole = t.decimals == 0;
        std::vector<Case> all;
        if (whole) {
            all = {{QStringLiteral("1.000.000"), 1000000}, {QStringLiteral("1.000"), 1}, // the keypad's point: one
                   {QStringLiteral("1234"), 1234},          {QStringLiteral("-3"), -3},
                   {QStringLiteral("15 %"), 15},           {QStringLiteral("12"), 12}};
        } else {
            all = {{QStringLiteral("1,5"), 1.5},           {QStringLiteral("1.5"), 1.5},
                   {QStringLiteral("1.234,50"), 1234.5},   {QStringLiteral("1234.5"), 1234.5},
                   {QStringLiteral("1.000.000"), 1000000}, {QStringLiteral("1.000.000,00"), 1000000},
                   {QStringLiteral("-3,25"), -3.25},       {QStringLiteral("0,005"), 0.005},
                   {QStringLiteral("15 %"), 15}};
        }
        std::vector<Case> out;
        for (const Case &c : all)
            if (*c.value >= t.min && *c.value <= t.max)
                out.push_back(c);
        if (out.empty()) {
            // A narrow range (a year, a month): its middle, as typed.
            const double mid = std::round((std::max(t.min, -1e9) + std::min(t.max, 1e9)) / 2);
            out.push_back({QString::number(qint64(mid)), mid});
        }
        out.push_back({QStringLiteral("12a"), std::nullopt});
        out.push_back({QStringLiteral("1,2,3"), std::nullopt});
        out.push_back({tooLarge(), std::nullopt, QStringLiteral("troppo grande")});
        return out;
    }

    // The value typed before each case, so that a refused text has one to keep.
    double startValue(const Target &t) const
    {
        if (7 >= t.min && 7 <= t.max)
            return 7;
        return std::round((std::max(t.min, -1e9) + std::min(t.max, 1e9)) / 2);
    }

    QString shown(const Target &t) const
    {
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
    // (for a plain edit) its text read by the rule; none when empty or unread.
    std::optional<double> stored(const Target &t) const
    {
        if (t.kind == Kind::Cell) {
            auto *grid = static_cast<ui::DBGrid *>(t.widget.data());
            const engine::Field *f = grid->datasetModel()->fieldAt(t.column);
            if (!f || f->isNull())
                return std::nullopt;
            return f->asFloat();
        }
        if (t.kind == Kind::TableCell) {
            if (cellValueOf)
                return cellValueOf(static_cast<QTableWidget *>(t.widget.data()), t.row, t.column);
            return read(shown(t), t.decimals == 0);
        }
        if (auto *edit = qobject_cast<ui::DBEdit *>(t.widget)) {
            if (!edit->field() || edit->field()->isNull())
                return std::nullopt;
            return edit->field()->asFloat();
        }
        if (hasValue(t.widget))
            return numberProperty(t.widget, "value");
        if (valueOf)
            if (const auto v = valueOf(t.widget))
                return v;
        return read(shown(t), t.decimals == 0);
    }

    // Whether a message names the field: its label, or a name in «» that the
    // label holds ("Sconto di riga" for "% Sconto di riga").
    static bool namesField(const QString &message, const QString &label)
    {
        if (message.contains(label, Qt::CaseInsensitive))
            return true;
        static const QRegularExpression quoted(QStringLiteral("«([^»]+)»"));
        for (auto it = quoted.globalMatch(message); it.hasNext();) {
            const QString name = cleanLabel(it.next().captured(1));
            if (!name.isEmpty() && label.contains(name, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

    // The name a refusal gives the field: the «…» that opens it.
    static QString nameIn(const QString &message)
    {
        static const QRegularExpression opening(QStringLiteral("^«([^»]+)»:"));
        const QRegularExpressionMatch m = opening.match(message.trimmed());
        return m.hasMatch() ? cleanLabel(m.captured(1)) : QString();
    }

    // Whether a name is a text the person reads in the window: a label, a
    // group's or a tab's title, a column's title, the window's title, or the
    // field's own accessible name or tool tip.
    static bool readableIn(QWidget &window, const Target &t, const QString &name)
    {
        QStringList texts{window.windowTitle(), t.widget ? t.widget->accessibleName() : QString(),
                          t.widget ? t.widget->toolTip() : QString()};
        for (QLabel *l : window.findChildren<QLabel *>())
            texts << l->text();
        for (QGroupBox *g : window.findChildren<QGroupBox *>())
            texts << g->title();
        for (QTabWidget *tabs : window.findChildren<QTabWidget *>())
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        for (QAbstractItemView *view : window.findChildren<QAbstractItemView *>())
            if (QAbstractItemModel *m = view->model())
                for (int c = 0; c < m->columnCount(); ++c)
                    texts << m->headerData(c, Qt::Horizontal).toString();
        for (const QString &text : texts)
            if (cleanLabel(text) == name)
                return true;
        return false;
    }

    // The name of the field as it is stored, for a bound field or a grid cell.
    static QString storedName(const Target &t)
    {
        if (t.kind == Kind::Cell)
            return t.name.section(u'.', -1);
        if (auto *edit = qobject_cast<ui::DBEdit *>(t.widget); edit && edit->field())
            return edit->field()->name();
        return {};
    }

    // A refusal names the field by the label the person reads: never by
    // nothing, never by the stored field name or another text not shown.
    static void checkNaming(QWidget &window, const Target &t, const QStringList &said, QStringList &wrong)
    {
        const QString message = said.join(u' ');
        const QString name = nameIn(said.first());
        const QString quoted = said.join(QStringLiteral(" / "));
        if (name.isEmpty() && (t.label.isEmpty() || !namesField(message, t.label)))
            wrong << QStringLiteral("il messaggio \"%1\" non nomina il campo").arg(quoted);
        else if (!name.isEmpty() && !readableIn(window, t, name) && name == storedName(t))
            wrong << QStringLiteral("il messaggio \"%1\" nomina il campo registrato, non l'etichetta").arg(quoted);
        else if (!name.isEmpty() && !readableIn(window, t, name))
            wrong << QStringLiteral("il messaggio \"%1\" nomina «%2», che nella finestra non si legge").arg(quoted, name);
        else if (!t.label.isEmpty() && !namesField(message, t.label))
            wrong << QStringLiteral("il messaggio \"%1\" non nomina il campo").arg(quoted);
    }

    static QString number(std::optional<double> v)
    {
        return v ? QString::number(*v, 'g', 15) : QStringLiteral("(vuoto)");
    }

    // The window's default button: what Return presses, its "OK".
    static QPushButton *defaultButton(QWidget &window)
    {
        for (QPushButton *b : window.findChildren<QPushButton *>())
            if (b->isDefault() && b->isVisible() && b->isEnabled())
                return b;
        return nullptr;
    }

    // Types the text as a person does and leaves the field (a cell always
    // with Return).
    void type(const Target &t, const QString &text, Leave leave = Leave::Tab)
    {
        QWidget *w = t.widget;
        if (!w)
            return;
        if (t.kind == Kind::Cell) {
            auto *grid = static_cast<ui::DBGrid *>(w);
            const int row = std::max(0, grid->datasetModel()->currentRow());
            const QModelIndex index = grid->model()->index(row, t.column);
            grid->setFocus();
            grid->scrollTo(index);
            grid->setCurrentIndex(index);
            QApplication::processEvents();
            QTest::keyClick(grid, Qt::Key_F2);
            QApplication::processEvents();
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            if (!editor || !grid->isAncestorOf(editor)) {
                m_noEditor = true;
                return;
            }
            editor->selectAll();
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            return;
        }
        if (t.kind == Kind::TableCell) {
            auto *table = static_cast<QTableWidget *>(w);
            table->setFocus();
            table->setCurrentCell(t.row, t.column);
            QApplication::processEvents();
            QTest::keyClick(table, Qt::Key_F2);
            QApplication::processEvents();
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            if (!editor || !table->isAncestorOf(editor)) {
                m_noEditor = true;
                return;
            }
            editor->selectAll();
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            return;
        }
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QWidget *keys = w;
        if (auto *box = qobject_cast<QAbstractSpinBox *>(w)) {
            box->selectAll();
        } else if (auto *line = qobject_cast<QLineEdit *>(w)) {
            line->selectAll();
        }
        QTest::keyClick(keys, Qt::Key_Delete);
        QTest::keyClicks(keys, text);
        if (leave != Leave::Tab) {
            if (leave == Leave::Return)
                QTest::keyClick(keys, Qt::Key_Return);
            else if (QPushButton *ok = defaultButton(*m_window))
                QTest::mouseClick(ok, Qt::LeftButton);
            QApplication::processEvents();
            return;
        }
        QTest::keyClick(keys, Qt::Key_Tab);
        QApplication::processEvents();
        // Where Tab could not move the focus, leaving is told to the field.
        if (w->hasFocus()) {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(w, &out);
            if (auto *box = qobject_cast<QAbstractSpinBox *>(w))
                box->interpretText();
            QApplication::processEvents();
        }
    }

    void walkField(QWidget &window, const Target &t)
    {
        const QString title = window.windowTitle();
        const QString who = QStringLiteral("%1: %2 \"%3\" (%4)").arg(title, t.name, t.label, kindName(t.kind));
        walked << who;
        m_names << t.name;
        m_gapsWalked.insert(t.name);
        const double start = startValue(t);
        const double tol = t.decimals >= 0 ? 0.5 * std::pow(10.0, -t.decimals) + 1e-9 : 1e-9;
        for (const Case &c : casesFor(t)) {
            if (!t.widget)
                return;
            m_noEditor = false;
            type(t, QString::number(qint64(start)));
            if (m_noEditor) {
                failures << who + QStringLiteral(": la cella non si apre per scrivere");
                return;
            }
            const std::optional<double> before = stored(t);
            if (!before || std::fabs(*before - start) > 1e-9) {
                failures << who + QStringLiteral(": \"%1\" scritto per partire dà %2 (mostrato \"%3\")")
                                      .arg(QString::number(qint64(start)), number(before), shown(t));
                return;
            }
            if (takeMessages)
                takeMessages();
            type(t, c.text);
            m_textsTyped.insert(c.text);
            const QString now = shown(t);
            const std::optional<double> held = stored(t);
            const QStringList said = takeMessages ? takeMessages() : QStringList();
            QStringList wrong;
            if (c.value) {
                // What the field shows reads back as what it holds: an amount
                // shown with two decimals or more holds them, no more.
                const std::optional<double> back = read(now, t.decimals == 0);
                static const QRegularExpression decimalsShown(QStringLiteral(",(\\d+)"));
                const int shownDecimals = int(decimalsShown.match(now).captured(1).size());
                const double asShown = shownDecimals >= 2 ? 0.5 * std::pow(10.0, -shownDecimals) + 1e-9 : 0;
                if (!held || std::fabs(*held - *c.value) > std::max(tol, asShown))
                    wrong << QStringLiteral("atteso %1").arg(number(c.value));
                if (held && (!back || std::fabs(*back - *held) > 1e-9 * std::max(1.0, std::fabs(*held))))
                    wrong << QStringLiteral("il testo mostrato non si rilegge come il valore");
                // A field that writes the number again writes it the Italian way.
                static const QRegularExpression pointDecimal(QStringLiteral("^[^,]*\\d\\.\\d{1,2}(\\D*)$|^[^,]*\\d\\.\\d{4,}\\D*$"));
                if (now != c.text && t.decimals != 0 && pointDecimal.match(now).hasMatch())
                    wrong << QStringLiteral("mostrato col punto decimale");
                if (!said.isEmpty())
                    wrong << QStringLiteral("messaggio inatteso \"%1\"").arg(said.join(QStringLiteral(" / ")));
            } else {
                wrong << refusalFaults(window, t, c, start, held, said);
            }
            if (!wrong.isEmpty())
                note(t, c.text,
                     who + QStringLiteral(": scritto \"%1\", mostrato \"%2\", registrato %3: %4")
                               .arg(c.text, now, number(held), wrong.join(QStringLiteral("; "))));
            if (!c.value && t.kind != Kind::Cell && t.kind != Kind::TableCell)
                for (const Leave leave : {Leave::Return, Leave::Ok})
                    if (!goesOnAfterRefusal(window, t, c, start, leave, who))
                        return;
        }
    }

    // What is wrong with a refusal: the value not kept, no message, or one
    // that does not name the field or does not say why.
    QStringList refusalFaults(QWidget &window, const Target &t, const Case &c, double start,
                              const std::optional<double> &held, const QStringList &said) const
    {
        QStringList wrong;
        if (!held || std::fabs(*held - start) > 1e-9)
            wrong << QStringLiteral("rifiutato, doveva restare %1").arg(start);
        const QString message = said.join(QStringLiteral(" / "));
        if (takeMessages && said.isEmpty())
            wrong << QStringLiteral("nessun messaggio");
        else if (takeMessages && !message.contains(c.refusal))
            wrong << QStringLiteral("il messaggio \"%1\" non dice \"%2\"").arg(message, c.refusal);
        else if (takeMessages)
            checkNaming(window, t, said, wrong);
        return wrong;
    }

    // A refused text left with Return or a click on the window's default
    // button: one message, the window still open, the keyboard back in the
    // field, the value kept and nothing posted. False when the window went.
    bool goesOnAfterRefusal(QWidget &window, const Target &t, const Case &c, double start, Leave leave,
                            const QString &who)
    {
        if (leave == Leave::Ok && !defaultButton(window))
            return true;
        type(t, QString::number(qint64(start)));
        const std::optional<double> before = stored(t);
        if (!before || std::fabs(*before - start) > 1e-9)
            return true; // said by the case itself
        auto *bound = qobject_cast<ui::DBEdit *>(t.widget);
        const bool editing = bound && bound->field() && bound->field()->dataset().isEditing();
        const int endings = m_endings;
        if (takeMessages)
            takeMessages();
        // A command let through may open a window of its own: it is closed
        // at once and named, so that the walk never waits on it.
        QStringList opened;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&opened, &window] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == &window || modal->isAncestorOf(&window))
                return;
            opened << modal->windowTitle();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        closer.start();
        type(t, c.text, leave);
        closer.stop();
        const QString now = shown(t);
        const std::optional<double> held = stored(t);
        const QStringList said = takeMessages ? takeMessages() : QStringList();
        const bool gone = !window.isVisible() || m_endings != endings;
        QStringList wrong = refusalFaults(window, t, c, start, held, said);
        if (said.size() > 1)
            wrong << QStringLiteral("%1 messaggi invece di uno").arg(said.size());
        if (!opened.isEmpty())
            wrong << QStringLiteral("si è aperta la finestra \"%1\"").arg(opened.join(QStringLiteral("\", \"")));
        if (gone)
            wrong << QStringLiteral("la finestra si è chiusa");
        else if (t.widget && !t.widget->hasFocus())
            wrong << QStringLiteral("la tastiera non è tornata nel campo");
        if (editing && t.widget && !(bound->field() && bound->field()->dataset().isEditing()))
            wrong << QStringLiteral("i dati sono stati registrati");
        if (!wrong.isEmpty())
            note(t, c.text,
                 who + QStringLiteral(": scritto \"%1\" e %2, mostrato \"%3\", registrato %4: %5")
                           .arg(c.text,
                                leave == Leave::Return ? QStringLiteral("Invio")
                                                       : QStringLiteral("clic su \"%1\"")
                                                             .arg(defaultButton(window) ? defaultButton(window)->text()
                                                                                        : QString()),
                                now, number(held), wrong.join(QStringLiteral("; "))));
        return !gone;
    }

    // A case that a field gets wrong: a failure, or a known gap.
    void note(const Target &t, const QString &text, const QString &line)
    {
        const QString gap = t.name + QLatin1Char('|') + text;
        const QString any = QStringLiteral("*|") + text;
        const QString known = knownGaps.contains(gap) ? gap
                              : knownGaps.contains(t.name) ? t.name
                              : knownGaps.contains(any) ? any
                                                        : QString();
        if (!known.isEmpty()) {
            knownGapsSeen << line;
            m_gapsHit.insert(known);
        } else {
            failures << line;
        }
    }

    QWidget *m_window = nullptr;
    QSet<QString> m_ids;
    QStringList m_names;
    QSet<QString> m_gapsHit, m_gapsWalked, m_textsTyped;
    bool m_noEditor = false;
    int m_endings = 0; // of the dialog being walked
};

// Fails the test with one line for every case that a field read its own
// way, and notes the known gaps met and those that no longer fail.
inline void expectEveryFieldReadsAlike(const NumberFieldWalker &walker)
{
    const QStringList failures = walker.report();
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " casi letti a modo proprio:\n"
                                    << failures.join(u'\n').toStdString();
    if (!walker.knownGapsSeen.isEmpty())
        std::cout << "Lacune note (" << walker.knownGapsSeen.size() << "):\n"
                  << walker.knownGapsSeen.join(u'\n').toStdString() << "\n";
    if (!walker.staleGaps().isEmpty())
        std::cout << "Lacune note che non si presentano più, da togliere dall'elenco: "
                  << walker.staleGaps().join(QStringLiteral(", ")).toStdString() << "\n";
}

} // namespace testsupport
