#pragma once

// A field of each kind beside a plain text box (QLineEdit) holding the same
// text, in a test window on the window system. The same edits (clicks at
// a character, a double click, the arrows with and without Shift, Home,
// End, BackSpace, Delete, a paste, Alt with a key, typing) are made by the
// hands (XTest) first to the field, which is then left (Tab, Return, a
// click on another field) and its value read back from where it is kept,
// then to the plain box. The field must hold what a second field of its
// kind holds when given the plain box's final text whole (so the test never
// reads numbers or dates itself), or refuse with a message naming it where
// that second field refuses. A date may also take the whole date typed
// since the keyboard came in by a click or a Tab, when only digits and "/"
// were typed since and the plain text is no date. A click on a grey box
// beside the field (a disabled line edit, combo, date or text box, a check
// box, a box shown only) is made beside the plain box on a box shown only:
// the keys typed after it reach neither.

#include "engine/Catalogue.h"
#include "engine/Dataset.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "platform/ScriptedUserInteraction.h"
#include "tests/support/PlaceInText.h"
#include "tests/support/RealInput.h"
#include "tests/support/TempDir.h"
#include "ui/DBEdit.h"
#include "ui/DatasetGrid.h"
#include "ui/DateEdit.h"
#include "ui/DateLineEdit.h"
#include "ui/NumberBox.h"
#include "ui/TextInput.h"
#include "ui/TypedInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QClipboard>
#include <QElapsedTimer>
#include <QStyleHints>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace fieldsastext {

using engine::FieldType;

// The kinds of field a person types a value into.
enum class Kind { Money, Price, Quantity, Percent, NumberBox, DateEdit, DateLineEdit, BoundDate, GridNumber, GridDate };

inline bool isDate(Kind k)
{
    return k == Kind::DateEdit || k == Kind::DateLineEdit || k == Kind::BoundDate || k == Kind::GridDate;
}
inline bool isGrid(Kind k) { return k == Kind::GridNumber || k == Kind::GridDate; }
inline bool isBound(Kind k)
{
    return k == Kind::Money || k == Kind::Price || k == Kind::Quantity || k == Kind::Percent || k == Kind::BoundDate;
}

// The column of the fixture's table a kind is bound to, and its caption.
inline QString columnOf(Kind k)
{
    switch (k) {
    case Kind::Money:
    case Kind::GridNumber: return QStringLiteral("IMPORTO");
    case Kind::Price: return QStringLiteral("PREZZO");
    case Kind::Quantity: return QStringLiteral("QTA");
    case Kind::Percent: return QStringLiteral("PROVV");
    default: return QStringLiteral("DATA");
    }
}
inline QString captionOf(Kind k)
{
    switch (k) {
    case Kind::Money:
    case Kind::GridNumber: return QStringLiteral("Importo");
    case Kind::Price: return QStringLiteral("Prezzo");
    case Kind::Quantity: return QStringLiteral("Quantità");
    case Kind::Percent: return QStringLiteral("%Provv.");
    case Kind::NumberBox: return QStringLiteral("Sconto");
    default: return QStringLiteral("Data");
    }
}

// One thing a person does in a field.
struct Act {
    enum What {
        Click,       // at a character place
        DoubleClick, // at a character place
        TabIn,       // the keyboard comes in by Tab from the field before
        Left,
        Right,
        ShiftLeft,
        ShiftRight,
        Home,
        End,
        ShiftHome,
        ShiftEnd,
        BackSpace,
        Delete,
        Paste, // Ctrl+V with the text on the clipboard
        Alt,   // Alt with the key of the text's character
        Type,  // the text's characters
        ClickGrey, // a click on a grey box beside the field (`at`: which);
                   // beside the plain box, on a box shown only
    } type;
    int at = 0;
    QString text;
};
enum class Leave { Tab, Return, Click };

inline QString describe(const Act &a)
{
    static const char *const names[] = {"click", "double-click", "Tab in", "Left", "Right", "Shift+Left",
                                        "Shift+Right", "Home", "End", "Shift+Home", "Shift+End", "BackSpace",
                                        "Delete", "Ctrl+V", "Alt", "type", "click on a grey box"};
    QString out = QString::fromLatin1(names[a.type]);
    if (a.type == Act::Click || a.type == Act::DoubleClick || a.type == Act::ClickGrey)
        out += QStringLiteral(" at %1").arg(a.at);
    if (!a.text.isEmpty())
        out += QStringLiteral(" \"%1\"").arg(a.text);
    return out;
}

// A run: the value the field holds first, the edits, the way out.
struct Sequence {
    QVariant initial;
    QList<Act> acts;
    Leave leave = Leave::Tab;
};

inline QString describe(const Sequence &s)
{
    QStringList parts;
    for (const Act &a : s.acts)
        parts << describe(a);
    static const char *const leaves[] = {"Tab", "Return", "click elsewhere"};
    const QString initial = s.initial.typeId() == QMetaType::QDate ? s.initial.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                                                   : s.initial.toString();
    return QStringLiteral("from %1: %2, %3").arg(initial, parts.join(QStringLiteral(", ")), QLatin1String(leaves[int(s.leave)]));
}

// What a field did with a run: refused (its messages), or the value kept.
struct Outcome {
    QStringList messages;
    QVariant value;
    QString text; // the plain box's final text, for the reference
    bool refused() const { return !messages.isEmpty(); }
};

inline bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
        return a.typeId() == b.typeId() && a.toDate() == b.toDate();
    bool aNumber = false, bNumber = false;
    const double x = a.toDouble(&aNumber), y = b.toDouble(&bNumber);
    return aNumber && bNumber && std::fabs(x - y) < 1e-9;
}

inline QString shownValue(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("(nothing)");
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    bool number = false;
    const double d = v.toDouble(&number);
    return number ? QString::number(d, 'f', 4) : QStringLiteral("\"%1\"").arg(v.toString());
}

// The messages of refusals, shown in a real message box when asked (the
// hands answer it with Return, as a person does), else only recorded.
struct Refusals : platform::ScriptedUserInteraction {
    bool boxes = false;
    void showWarning(const QString &text) override
    {
        ScriptedUserInteraction::showWarning(text);
        if (!boxes)
            return;
        const QPointer<QWidget> owner = QApplication::activeWindow();
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione"), text, QMessageBox::Ok, owner);
        box.exec();
        if (owner)
            owner->activateWindow();
    }
    QStringList take()
    {
        QStringList out = texts(Shown::Warning);
        clear();
        return out;
    }
};

inline const engine::Catalogue &catalogue()
{
    static const engine::Catalogue c = [] {
        const QList<engine::FieldDef> fields = {{"ID", FieldType::Char, 2},
                                                {"IMPORTO", FieldType::Numeric, 15, 2},
                                                {"PREZZO", FieldType::Float},
                                                {"QTA", FieldType::Numeric, 12, 3},
                                                {"PROVV", FieldType::Float},
                                                {"DATA", FieldType::Date}};
        engine::Catalogue cat;
        cat.add({.fileName = "prova.DBF", .fields = fields, .indexes = {{"ID", {"ID"}}}});
        cat.add({.fileName = "riferim.DBF", .fields = fields, .indexes = {{"ID", {"ID"}}}});
        return cat;
    }();
    return c;
}

// A table of the fixture with its one row, open, and its data source.
struct BoundTable {
    BoundTable(engine::Database &db, const char *file, const char *sqlName)
        : table(db), source(&table), sql(QLatin1String(sqlName))
    {
        table.setTableName(QString::fromLatin1(file));
        table.setIndexName(QStringLiteral("ID"));
        table.open();
        table.fieldByName(QStringLiteral("IMPORTO")).setDisplayFormat(QStringLiteral("#,##0.00"));
        for (Kind k : {Kind::Money, Kind::Price, Kind::Quantity, Kind::Percent, Kind::BoundDate})
            table.fieldByName(columnOf(k)).setDisplayLabel(captionOf(k));
    }
    engine::Table table;
    engine::DataSource source;
    QString sql; // the table's name in the database
};

// The field of a kind, made for a table (bound kinds and grids) or alone.
inline QWidget *makeField(Kind k, BoundTable &t, platform::IUserInteraction *ui, QWidget *parent)
{
    ui::DBEdit *edit = nullptr;
    switch (k) {
    case Kind::Money: edit = new ui::DBCurrencyEdit(parent); break;
    case Kind::Price: edit = new ui::DBAmountEdit(parent); break;
    case Kind::Quantity:
    case Kind::Percent: edit = new ui::DBDecimalEdit(parent); break;
    case Kind::BoundDate: edit = new ui::DBDateEdit(parent); break;
    case Kind::NumberBox: {
        auto *box = new ui::NumberBox(parent, ui);
        box->setDecimals(2);
        box->setRange(-1e9, 1e9);
        return box;
    }
    case Kind::DateEdit: {
        auto *box = new ui::DateEdit(parent, ui);
        box->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return box;
    }
    case Kind::DateLineEdit: return new ui::DateLineEdit(parent, ui);
    case Kind::GridNumber:
    case Kind::GridDate: {
        auto *grid = new ui::DBGrid(parent);
        grid->setUserInteraction(ui);
        grid->setDataSource(&t.source);
        grid->setColumns({QStringLiteral("IMPORTO"), QStringLiteral("DATA"), QStringLiteral("ID")},
                         {captionOf(Kind::GridNumber), captionOf(Kind::GridDate), QStringLiteral("Codice")});
        grid->setMinimumHeight(90);
        return grid;
    }
    }
    edit->setUserInteraction(ui);
    edit->setDataSource(&t.source);
    edit->setDataField(columnOf(k));
    return edit;
}

// The text box a person types into: the field, the line edit of a spin
// box, or the open editor of a grid's cell.
inline QLineEdit *textBoxOf(QWidget *field)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return line;
    if (auto *grid = qobject_cast<ui::DBGrid *>(field)) {
        if (!grid->isCellOpen())
            return nullptr;
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    return field->findChild<QLineEdit *>();
}

// A point of the box whose click puts the caret at a character place; a
// place scrolled out of sight: the nearest one in sight.
inline std::optional<QPoint> pointOfPlace(QLineEdit *box, int place)
{
    box->repaint();
    const int y = box->height() / 2;
    const int length = int(box->text().size());
    place = std::clamp(place, 0, length);
    if (length == 0)
        return QPoint(box->width() / 2, y);
    int lowest = length, highest = 0;
    for (int x = 0; x < box->width(); ++x) {
        const int p = box->cursorPositionAt(QPoint(x, y));
        lowest = std::min(lowest, p);
        highest = std::max(highest, p);
    }
    return testsupport::pointOfPlace(*box, std::clamp(place, lowest, std::max(lowest, highest)));
}

// The test window: a caption, the field before it, the field, another
// field; below, the plain box with a field before it; below that, a second
// field of the kind (the reference: given a text whole and left).
class Bench : public QWidget {
public:
    Bench(Kind kind, engine::Database &db) : kind(kind), tested(db, "prova.DBF", "prova"), reference(db, "riferim.DBF", "riferim")
    {
        setWindowTitle(QStringLiteral("Campi come caselle di testo"));
        auto *layout = new QGridLayout(this);
        before = new QLineEdit(this);
        before->setObjectName(QStringLiteral("Prima"));
        field = makeField(kind, tested, &refusals, this);
        field->setObjectName(QStringLiteral("Campo"));
        other = new QLineEdit(this);
        other->setObjectName(QStringLiteral("Altro"));
        auto *caption = new QLabel(captionOf(kind), this);
        caption->setBuddy(field);
        layout->addWidget(caption, 0, 0);
        layout->addWidget(before, 0, 1);
        layout->addWidget(field, 0, 2);
        layout->addWidget(other, 0, 3);
        plainBefore = new QLineEdit(this);
        plain = new QLineEdit(this);
        plain->setObjectName(QStringLiteral("Testo"));
        layout->addWidget(new QLabel(QStringLiteral("Testo"), this), 1, 0);
        layout->addWidget(plainBefore, 1, 1);
        layout->addWidget(plain, 1, 2);
        refField = makeField(kind, reference, &refRefusals, this);
        refField->setObjectName(QStringLiteral("Riferimento"));
        auto *refCaption = new QLabel(captionOf(kind), this);
        refCaption->setBuddy(refField);
        layout->addWidget(refCaption, 2, 0);
        layout->addWidget(refField, 2, 2);
        // Grey boxes of every kind beside the field, and a box shown only
        // beside the plain box: a click on either takes the keyboard.
        auto *greyLine = new QLineEdit(QStringLiteral("grigio"), this);
        auto *greyCombo = new QComboBox(this);
        greyCombo->addItems({QStringLiteral("LIT"), QStringLiteral("EUR")});
        auto *greyDate = new QDateEdit(QDate(2026, 6, 30), this);
        auto *greyCheck = new QCheckBox(QStringLiteral("Fissa"), this);
        auto *greyText = new QPlainTextEdit(QStringLiteral("note"), this);
        greyText->setFixedHeight(40);
        auto *shownOnly = new QLineEdit(QStringLiteral("mostrato"), this);
        ui::makeShownOnly(shownOnly);
        greys = {greyLine, greyCombo, greyDate, greyCheck, greyText, shownOnly};
        for (QWidget *g : greys)
            if (g != shownOnly)
                g->setEnabled(false);
        auto *row = new QHBoxLayout;
        for (QWidget *g : greys)
            row->addWidget(g);
        layout->addLayout(row, 3, 1, 1, 3);
        plainShownOnly = new QLineEdit(QStringLiteral("mostrato"), this);
        ui::makeShownOnly(plainShownOnly);
        layout->addWidget(plainShownOnly, 1, 3);
        setTabOrder(before, field);
        setTabOrder(field, other);
        setTabOrder(other, plainBefore);
        setTabOrder(plainBefore, plain);
        if (!isGrid(kind)) {
            field->setFixedWidth(260);
            plain->setFixedWidth(260);
            refField->setFixedWidth(260);
        }
        resize(isGrid(kind) ? 900 : 820, 320);
    }

    // Once the window is laid out: the plain box as wide as the field's text
    // box (a spin box's is narrower than the box), so that a text scrolls in
    // both alike.
    void matchPlainBox()
    {
        if (isGrid(kind))
            return;
        plain->setFixedWidth(textBoxOf(field)->width());
        QApplication::processEvents();
    }

    // Puts a value in the field and in the reference, nothing being typed.
    void setValue(const QVariant &value)
    {
        other->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        setValueOf(field, tested, value);
        setValueOf(refField, reference, value);
        QApplication::processEvents();
        refusals.clear();
        refRefusals.clear();
    }

    // What the field keeps: its record's stored value, or the box's own.
    QVariant keptValue(QWidget *w, BoundTable &t)
    {
        if (isBound(kind) || isGrid(kind)) {
            if (t.table.isEditing())
                ui::runUserAction(nullptr, [&] { t.table.post(); });
            if (t.table.isEditing())
                return QStringLiteral("(not posted)");
            const QVariant stored = t.table.database().scalar(
                QStringLiteral("SELECT %1 FROM %2 WHERE ID = 'A'").arg(columnOf(kind), t.sql));
            if (isDate(kind) && !stored.isNull())
                return QDate::fromString(stored.toString(), Qt::ISODate);
            return stored;
        }
        if (auto *box = qobject_cast<ui::NumberBox *>(w))
            return box->value();
        if (auto *box = qobject_cast<ui::DateEdit *>(w))
            return box->date();
        const QDate d = static_cast<ui::DateLineEdit *>(w)->date();
        return d.isValid() ? QVariant(d) : QVariant();
    }

    // The reference given a text whole (as a person types a value over the
    // whole of what a field shows) and left by Return.
    Outcome referenceTakes(const QString &text)
    {
        refRefusals.clear();
        QLineEdit *box = nullptr;
        if (auto *grid = qobject_cast<ui::DBGrid *>(refField)) {
            grid->setFocus(Qt::OtherFocusReason);
            const QModelIndex cell = grid->model()->index(0, kind == Kind::GridNumber ? 0 : 1);
            grid->setCurrentIndex(cell);
            grid->edit(cell);
            QApplication::processEvents();
            box = textBoxOf(grid);
        } else {
            refField->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            box = textBoxOf(refField);
        }
        Outcome out;
        if (!box) {
            out.messages << QStringLiteral("(the reference opened no text box)");
            return out;
        }
        // A spin box takes the keys itself and hands them to its line edit.
        QWidget *keys = qobject_cast<QAbstractSpinBox *>(refField) ? refField : box;
        box->selectAll();
        QTest::keyClick(keys, Qt::Key_Delete);
        QTest::keyClicks(keys, text);
        QTest::keyClick(keys, Qt::Key_Return);
        QApplication::processEvents();
        out.messages = refRefusals.take();
        other->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        if (auto *grid = qobject_cast<ui::DBGrid *>(refField))
            grid->writeOpenCell();
        out.value = keptValue(refField, reference);
        out.text = text;
        refRefusals.clear();
        return out;
    }

    // The plain box left for the box shown only beside it, as the field is
    // left for a grey box: what it holds is taken whole, and it then shows
    // what a field left shows of that value (a text refused stays as typed).
    // A grid's cell, closed by that click, is not opened again.
    void plainLeft()
    {
        if (isGrid(kind))
            return;
        const Outcome taken = referenceTakes(plain->text());
        refusedAtGrey = refusedAtGrey || taken.refused();
        if (QLineEdit *box = textBoxOf(refField); box && !taken.refused())
            plain->setText(box->text());
        plainShownOnly->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }

    bool refusedAtGrey = false; // the plain box's text was refused as it was left for a grey box
    const Kind kind;
    BoundTable tested, reference;
    Refusals refusals, refRefusals;
    QLineEdit *before = nullptr, *other = nullptr, *plainBefore = nullptr, *plain = nullptr;
    QWidget *field = nullptr, *refField = nullptr;
    QList<QWidget *> greys;              // beside the field
    QLineEdit *plainShownOnly = nullptr; // beside the plain box
    Qt::Alignment alignment; // the field's text box's: the plain box's too

private:
    void setValueOf(QWidget *w, BoundTable &t, const QVariant &value)
    {
        if (isBound(kind) || isGrid(kind)) {
            if (auto *grid = qobject_cast<ui::DBGrid *>(w))
                if (grid->isCellOpen()) {
                    ui::QuietRefusals quiet;
                    grid->writeOpenCell();
                }
            if (t.table.isEditing())
                t.table.cancel();
            engine::Database &db = t.table.database();
            db.exec(QStringLiteral("DELETE FROM %1").arg(t.sql));
            const QVariant stored = value.typeId() == QMetaType::QDate ? QVariant(value.toDate().toString(Qt::ISODate)) : value;
            db.exec(QStringLiteral("INSERT INTO %1 (ID, %2) VALUES ('A', ?1)").arg(t.sql, columnOf(kind)), {stored});
            t.table.refresh();
            t.table.first();
            return;
        }
        if (auto *box = qobject_cast<ui::NumberBox *>(w))
            box->setValue(value.toDouble());
        else if (auto *box = qobject_cast<ui::DateEdit *>(w))
            box->setDate(value.toDate());
        else
            static_cast<ui::DateLineEdit *>(w)->setDate(value.toDate());
    }
};

// The hands' acts on a text box; false when one did not reach the program.
class Player {
public:
    Player(testsupport::RealInput &hands, Bench &bench) : m_hands(hands), m_bench(bench) {}

    QString whyNot; // why the last act that failed did not reach the program

    bool act(QWidget *target, const Act &a, bool plainBox)
    {
        QLineEdit *box = textBoxOf(target);
        switch (a.type) {
        case Act::Click:
        case Act::DoubleClick: {
            if (!box) {
                whyNot = QStringLiteral("no text box to click");
                return false;
            }
            const std::optional<QPoint> at = pointOfPlace(box, a.at);
            if (!at) {
                whyNot = QStringLiteral("no point of the box gives place %1 of «%2»").arg(a.at).arg(box->text());
                return false;
            }
            if (!m_hands.click(box, *at, a.type == Act::DoubleClick ? 2 : 1)) {
                whyNot = QStringLiteral("the click at %1,%2 did not come back from the X server (%3)")
                             .arg(at->x())
                             .arg(at->y())
                             .arg(m_hands.lastMiss);
                return false;
            }
            return true;
        }
        case Act::TabIn: {
            QWidget *from = plainBox ? m_bench.plainBefore : m_bench.before;
            from->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            return m_hands.key(Qt::Key_Tab);
        }
        case Act::Left: return m_hands.key(Qt::Key_Left);
        case Act::Right: return m_hands.key(Qt::Key_Right);
        case Act::ShiftLeft: return m_hands.key(Qt::Key_Left, Qt::ShiftModifier);
        case Act::ShiftRight: return m_hands.key(Qt::Key_Right, Qt::ShiftModifier);
        case Act::Home: return m_hands.key(Qt::Key_Home);
        case Act::End: return m_hands.key(Qt::Key_End);
        case Act::ShiftHome: return m_hands.key(Qt::Key_Home, Qt::ShiftModifier);
        case Act::ShiftEnd: return m_hands.key(Qt::Key_End, Qt::ShiftModifier);
        case Act::BackSpace: return m_hands.key(Qt::Key_Backspace);
        case Act::Delete: return m_hands.key(Qt::Key_Delete);
        case Act::Paste:
            QGuiApplication::clipboard()->setText(a.text);
            QApplication::processEvents();
            return m_hands.key(Qt::Key_V, Qt::ControlModifier);
        case Act::Alt: {
            // Alt with a key no button takes types nothing in any box.
            if (plainBox)
                return true;
            const QChar c = a.text.at(0);
            const Qt::Key key = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue()) : Qt::Key(Qt::Key_A + (c.toLower().unicode() - 'a'));
            return m_hands.key(key, Qt::AltModifier);
        }
        case Act::Type: return m_hands.type(a.text);
        case Act::ClickGrey: {
            QWidget *grey = plainBox ? m_bench.plainShownOnly : m_bench.greys.at(a.at % m_bench.greys.size());
            if (!m_hands.click(grey, grey->rect().center())) {
                whyNot = QStringLiteral("the click on «%1» did not come back from the X server (%2)")
                             .arg(QLatin1String(grey->metaObject()->className()), m_hands.lastMiss);
                return false;
            }
            if (plainBox)
                m_bench.plainLeft();
            return true;
        }
        }
        return false;
    }

    bool leave(Leave how)
    {
        switch (how) {
        case Leave::Tab: return m_hands.key(Qt::Key_Tab);
        case Leave::Return: return m_hands.key(Qt::Key_Return);
        case Leave::Click: {
            // Somewhere along the other field, not always at one place.
            const QRect r = m_bench.other->rect();
            const QPoint at(r.left() + r.width() * (1 + m_leaves++ % 4) / 5, r.center().y());
            return m_hands.click(m_bench.other, at);
        }
        }
        return false;
    }

private:
    int m_leaves = 0;
    testsupport::RealInput &m_hands;
    Bench &m_bench;
};

} // namespace fieldsastext
