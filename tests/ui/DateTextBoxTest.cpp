// Every kind of date box edits as a text box: the same clicks, keys and
// pastes applied to a date box and to a plain QLineEdit holding the same
// text leave the same text, caret and selection. On leaving, the date taken
// is the plain box's text read as a date (a day, or a day and month, alone
// over the date shown), or the whole date typed at once since the keyboard
// arrived by Tab or since a click, or a refusal naming the field that keeps
// the date shown. A seeded random run per kind; TARVELLO_DATES_SEED replays one.

#include "DataFormFixture.h"

#include "engine/Dataset.h"
#include "platform/ScriptedUserInteraction.h"
#include "tests/support/CaretPoint.h"
#include "ui/DBEdit.h"
#include "ui/DatasetGrid.h"
#include "ui/DateEdit.h"
#include "ui/DateLineEdit.h"
#include "ui/DateTyping.h"

#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

using namespace uitest;
using testsupport::caretPoint;
using testsupport::charPoint;

namespace {

// Puts a line's text, caret, selection start and selection length in one string, so a failure
// shows the box and the model in the same form.
QString describe(const QLineEdit *line)
{
    return QStringLiteral("«%1» caret %2 selection %3+%4")
        .arg(line->text())
        .arg(line->cursorPosition())
        .arg(line->selectionStart())
        .arg(line->selectedText().size());
}

// One value per date box in DateBoxes; kindName gives the name written into failure logs.
enum class BoxKind { Plain, Bound, MayStayEmpty, Cell };

const char *kindName(BoxKind k)
{
    switch (k) {
    case BoxKind::Plain: return "DateEdit";
    case BoxKind::Bound: return "DBDateEdit";
    case BoxKind::MayStayEmpty: return "DateLineEdit";
    case BoxKind::Cell: return "cella data della griglia";
    }
    // Reached only by a value outside the four enumerators.
    return "";
}

// One window with a date box of each kind, each after a line of its own to
// come from by Tab, and a plain text box in a window of its own that never
// takes the keyboard: the model the boxes are held against.
struct DateBoxes {
    // A fresh folder with three customers. Both tables read clienti, one for the bound box and one
    // for the grid, so each has a record of its own in edit.
    FormData d;
    Table bound{d.db};
    DataSource boundSource{&bound};
    Table rows{d.db};
    DataSource rowsSource{&rows};
    platform::ScriptedUserInteraction ui;
    QWidget form;
    QLineEdit *beforePlain = new QLineEdit;
    ui::DateEdit *plain = new ui::DateEdit(QDate(2026, 12, 15), nullptr, &ui);
    QLineEdit *beforeBound = new QLineEdit;
    ui::DBDateEdit *since = new ui::DBDateEdit;
    QLineEdit *beforeEmpty = new QLineEdit;
    ui::DateLineEdit *document = new ui::DateLineEdit(nullptr, &ui);
    ui::DBGrid *grid = new ui::DBGrid;
    QLineEdit *after = new QLineEdit;
    QLineEdit model;

    DateBoxes()
    {
        for (Table *t : {&bound, &rows}) {
            t->setTableName("clienti.DBF");
            t->setIndexName("CODICE");
            t->open();
        }
        since->setUserInteraction(&ui);
        since->setDataSource(&boundSource);
        since->setDataField(QStringLiteral("DATAINS"));
        plain->setCalendarPopup(true);
        grid->setUserInteraction(&ui);
        grid->setDataSource(&rowsSource);
        grid->setColumns({QStringLiteral("CODICE"), QStringLiteral("DATAINS"), QStringLiteral("RAGSOC")},
                         {QStringLiteral("Codice"), QStringLiteral("Data inserimento"), QStringLiteral("Ragione sociale")});
        grid->setMinimumHeight(150);
        auto *layout = new QFormLayout(&form);
        layout->addRow(QStringLiteral("Descrizione"), beforePlain);
        layout->addRow(QStringLiteral("Data scadenza"), plain);
        layout->addRow(QStringLiteral("Ragione sociale"), beforeBound);
        layout->addRow(QStringLiteral("Cliente dal"), since);
        layout->addRow(QStringLiteral("Riferimento"), beforeEmpty);
        layout->addRow(QStringLiteral("Data documento"), document);
        layout->addRow(grid);
        layout->addRow(QStringLiteral("Note"), after);
        form.resize(600, 420);
        // The model takes no focus and shows without activating its window, so the form keeps the
        // keyboard; QTest sends the model its events directly.
        model.setFocusPolicy(Qt::NoFocus);
        model.setAttribute(Qt::WA_ShowWithoutActivating);
        model.resize(300, model.sizeHint().height());
        model.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&model));
        showActive(form);
        EXPECT_TRUE(QTest::qWaitFor([this] { return form.isActiveWindow(); }));
    }

    QWidget *before(BoxKind k) const
    {
        switch (k) {
        case BoxKind::Plain: return beforePlain;
        case BoxKind::Bound: return beforeBound;
        case BoxKind::MayStayEmpty: return beforeEmpty;
        // The grid's cell has no line of its own before it; show() moves the focus to `after` to
        // take it out of the grid and waits until no cell is open.
        case BoxKind::Cell: return after;
        }
        return nullptr;
    }

    QString caption(BoxKind k) const
    {
        switch (k) {
        case BoxKind::Plain: return QStringLiteral("«Data scadenza»");
        case BoxKind::Bound: return QStringLiteral("«Cliente dal»");
        case BoxKind::MayStayEmpty: return QStringLiteral("«Data documento»");
        case BoxKind::Cell: return QStringLiteral("«Data inserimento»");
        }
        return {};
    }

    // The open cell editor of the grid, if any.
    QLineEdit *cellEditor() const
    {
        auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return e && grid->isAncestorOf(e) ? e : nullptr;
    }

    // The line that shows the box's text.
    QLineEdit *line(BoxKind k) const
    {
        switch (k) {
        // DateEdit edits through an inner QLineEdit found as its child. The other two boxes are
        // line edits themselves, and the cell's line exists only while its editor is open.
        case BoxKind::Plain: return plain->findChild<QLineEdit *>();
        case BoxKind::Bound: return since;
        case BoxKind::MayStayEmpty: return document;
        case BoxKind::Cell: return cellEditor();
        }
        return nullptr;
    }

    // The box shows `date` (none: empty), as the program sets it.
    void show(BoxKind k, const QDate &date)
    {
        before(k)->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([this, k] { return before(k)->hasFocus() && !grid->isCellOpen(); }));
        switch (k) {
        case BoxKind::Plain: plain->setDate(date); break;
        case BoxKind::MayStayEmpty: document->setDate(date); break;
        case BoxKind::Bound:
        case BoxKind::Cell: {
            Table &t = k == BoxKind::Bound ? bound : rows;
            // A previous run may leave the record in edit; cancelling first keeps this write from
            // building on that run's text.
            if (t.isEditing())
                t.cancel();
            // first() lands on C1, the lowest code under the CODICE index, which is the row kept()
            // reads back from storage.
            t.first();
            t.edit();
            // An invalid date writes a null value, which the bound box and the cell show as empty.
            t.fieldByName("DATAINS").setValue(date.isValid() ? QVariant(date) : QVariant());
            t.post();
            break;
        }
        }
        // Drops what was said while the date was set, so leave() sees only what leaving the box
        // says.
        ui.clear();
    }

    // The date the box keeps once left: the date box's own, the row stored.
    std::optional<QDate> kept(BoxKind k)
    {
        switch (k) {
        case BoxKind::Plain: return plain->date();
        // A blank DateLineEdit keeps no date, matching an expected nullopt.
        case BoxKind::MayStayEmpty: return document->isBlank() ? std::nullopt : std::optional(document->date());
        case BoxKind::Bound:
        case BoxKind::Cell: {
            Table &t = k == BoxKind::Bound ? bound : rows;
            // Any edit the box left open is posted so the stored row holds what was typed; the
            // stored value is read back as ISO text.
            if (t.isEditing())
                t.post();
            const QVariant v = d.stored("C1", "DATAINS");
            return v.isNull() ? std::nullopt : std::optional(QDate::fromString(v.toString(), Qt::ISODate));
        }
        }
        return std::nullopt;
    }
};

// The keys typed since the keyboard arrived by Tab, or since the last click
// (one that selected nothing), while only digits and "/" followed: what the
// whole-date help may take.
struct TypedAtOnce {
    // True only while every character typed since the last arrival is a digit or "/"; any other
    // character, or any key sent through key(), clears it until the next Tab or plain click.
    bool kept = false;
    QString keys;
    void arrived() { kept = true, keys.clear(); }
    void typed(const QString &text)
    {
        for (const QChar c : text)
            if (!c.isDigit() && c != QLatin1Char('/'))
                kept = false;
        if (kept)
            keys += text;
    }
    void edited() { kept = false, keys.clear(); }
    // The whole date they give over `shown`: a day and month at least.
    std::optional<QDate> date(const QDate &shown, const QDate &min, const QDate &max) const
    {
        // Only keys with a "/" or exactly eight characters count as a whole date: "1512" gives
        // nothing, while "15122026" is read over the shown date and must still be taken by
        // readDate, bounds included.
        if (!kept || !(keys.contains(QLatin1Char('/')) || keys.size() == 8))
            return std::nullopt;
        const ui::DateReading r = ui::readDate(keys, shown, min, max);
        return r.kind == ui::DateReading::Taken ? std::optional(r.date) : std::nullopt;
    }
};

// One random run against one box: arrive by Tab, click or F2, apply one to eight edits to both the
// box and the model and compare after each, then leave and check the date kept or the refusal
// said. f, kind and rng are shared across runs; shown, log and typed belong to this run alone.
class Sequence {
public:
    Sequence(DateBoxes &f, BoxKind kind, QRandomGenerator &rng) : f(f), kind(kind), rng(rng) {}

    // One random sequence; false (with a failure added) when the box and
    // the plain text box part ways.
    bool run(int number)
    {
        // Only the boxes other than DateEdit may start with no date, about one run in eight;
        // DateEdit always holds one.
        const bool empty = kind != BoxKind::Plain && rng.bounded(8) == 0;
        // Shown dates run from 2020-01-01 to 3649 days later.
        shown = empty ? QDate() : QDate(2020, 1, 1).addDays(rng.bounded(365 * 10));
        f.show(kind, shown);
        log = QStringLiteral("%1 #%2, data mostrata %3:")
                  .arg(QLatin1String(kindName(kind)))
                  .arg(number)
                  .arg(shown.isValid() ? shown.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("vuota"));
        if (!arrive())
            return false;
        const int edits = 1 + int(rng.bounded(8));
        for (int i = 0; i < edits; ++i) {
            // A failed edit or comparison ends the run there; leave() is not reached, so no date
            // is checked for it.
            if (!edit() || !same()) {
                // What was typed goes, for the next sequence to start afresh.
                if (QWidget *w = keys())
                    QTest::keyClick(w, Qt::Key_Escape);
                return false;
            }
        }
        return leave();
    }

private:
    // Keys go to whatever has the focus, since the grid's cell editor is a widget of its own
    // opened by F2 rather than the box.
    QWidget *keys() const { return QApplication::focusWidget(); }

    bool fail(const QString &what)
    {
        ADD_FAILURE() << log.toStdString() << "\n  " << what.toStdString();
        return false;
    }

    bool same()
    {
        QApplication::processEvents();
        QLineEdit *line = f.line(kind);
        // No line means the keyboard left the date: for the cell, that its editor closed.
        if (!line)
            return fail(QStringLiteral("la tastiera ha lasciato la data"));
        if (line->text() != f.model.text() || line->cursorPosition() != f.model.cursorPosition()
            || line->selectionStart() != f.model.selectionStart()
            || line->selectedText() != f.model.selectedText())
            return fail(QStringLiteral("la data mostra %1, una casella di testo %2")
                            .arg(describe(line), describe(&f.model)));
        return true;
    }

    bool arrive()
    {
        // The model starts with the shown date in dd/MM/yyyy, or empty, the way each box shows it.
        f.model.setText(shown.isValid() ? shown.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        if (kind == BoxKind::Cell) {
            // The cell opens with F2, its text selected whole.
            f.grid->setFocus();
            // Column 1 is DATAINS in the grid's columns; row 0 is C1, the row show() wrote.
            f.grid->setCurrentIndex(f.grid->model()->index(0, 1));
            QTest::keyClick(f.grid, Qt::Key_F2);
            if (!QTest::qWaitFor([this] { return f.cellEditor() != nullptr; }))
                return fail(QStringLiteral("F2 non apre la cella"));
            f.model.selectAll();
            log += QStringLiteral(" F2");
            // Arriving by F2 is neither a Tab nor a click, so the keys typed afterwards never
            // count as a whole date typed at once.
            typed.edited();
            return same();
        }
        // Half the runs arrive by Tab, whose whole-text selection the model copies with selectAll;
        // the other half click both lines at the same position, from 0 to the text's length.
        if (rng.bounded(2) == 0) {
            QTest::keyClick(f.before(kind), Qt::Key_Tab);
            f.model.selectAll();
            log += QStringLiteral(" Tab");
        } else {
            const int at = int(rng.bounded(quint32(f.model.text().size() + 1)));
            QTest::mouseClick(f.line(kind), Qt::LeftButton, {}, caretPoint(f.line(kind), at));
            QTest::mouseClick(&f.model, Qt::LeftButton, {}, caretPoint(&f.model, at));
            log += QStringLiteral(" clic a %1").arg(at);
        }
        if (!QTest::qWaitFor([this] { return f.line(kind) && f.line(kind)->hasFocus(); }))
            return fail(QStringLiteral("la tastiera non arriva nella data"));
        // From here the keys count towards a date typed at once.
        typed.arrived();
        return same();
    }

    // A text typed: a digit or two, "/", a letter, a date whole or in part.
    QString randomText()
    {
        const QDate d = QDate(2020, 1, 1).addDays(rng.bounded(365 * 10));
        // Nine forms, one each: a digit, up to two digits, "/", a whole date with or without
        // separators, a day and month, a date without leading zeros, a letter, or up to four
        // digits.
        switch (rng.bounded(9)) {
        case 0: return QString::number(rng.bounded(10));
        case 1: return QString::number(rng.bounded(100));
        case 2: return QStringLiteral("/");
        case 3: return d.toString(QStringLiteral("dd/MM/yyyy"));
        case 4: return d.toString(QStringLiteral("ddMMyyyy"));
        case 5: return d.toString(QStringLiteral("dd/MM"));
        case 6: return d.toString(QStringLiteral("d/M/yyyy"));
        case 7: return QStringLiteral("a");
        default: return QString::number(rng.bounded(10000));
        }
    }

    // Every key sent here also ends the typed-at-once keys, so only straight typing after arriving
    // may give a whole date.
    void key(Qt::Key k, Qt::KeyboardModifiers mods, const QString &name)
    {
        QTest::keyClick(keys(), k, mods);
        QTest::keyClick(&f.model, k, mods);
        log += QLatin1Char(' ') + name;
        typed.edited();
    }

    bool edit()
    {
        QLineEdit *line = f.line(kind);
        const int size = int(f.model.text().size());
        // Fourteen outcomes, four of them typing, so about two edits in seven type text.
        switch (rng.bounded(14)) {
        case 0:
        case 1:
        case 2:
        case 3: {
            const QString text = randomText();
            QTest::keyClicks(keys(), text);
            QTest::keyClicks(&f.model, text);
            log += QStringLiteral(" \"%1\"").arg(text);
            typed.typed(text);
            return true;
        }
        case 4: key(Qt::Key_Backspace, {}, QStringLiteral("BackSpace")); return true;
        case 5: key(Qt::Key_Delete, {}, QStringLiteral("Canc")); return true;
        case 6: key(Qt::Key_Home, {}, QStringLiteral("Home")); return true;
        case 7: key(Qt::Key_End, {}, QStringLiteral("Fine")); return true;
        case 8: {
            const bool left = rng.bounded(2) == 0;
            const bool shift = rng.bounded(2) == 0;
            key(left ? Qt::Key_Left : Qt::Key_Right, shift ? Qt::ShiftModifier : Qt::NoModifier,
                QStringLiteral("%1%2").arg(shift ? QStringLiteral("Maiusc+") : QString(),
                                           left ? QStringLiteral("Sinistra") : QStringLiteral("Destra")));
            return true;
        }
        case 9: {
            const bool home = rng.bounded(2) == 0;
            key(home ? Qt::Key_Home : Qt::Key_End, Qt::ShiftModifier,
                home ? QStringLiteral("Maiusc+Home") : QStringLiteral("Maiusc+Fine"));
            return true;
        }
        case 10: {
            const int at = int(rng.bounded(quint32(size + 1)));
            // Both lines are clicked at the same character position so their carets start level.
            QTest::mouseClick(line, Qt::LeftButton, {}, caretPoint(line, at));
            QTest::mouseClick(&f.model, Qt::LeftButton, {}, caretPoint(&f.model, at));
            log += QStringLiteral(" clic a %1").arg(at);
            typed.arrived(); // a click that selects nothing: the keys count anew
            return true;
        }
        case 11: {
            // A double click needs a character under it; on an empty text this edit does nothing.
            if (size == 0)
                return true;
            const int at = int(rng.bounded(quint32(size)));
            QTest::mouseDClick(line, Qt::LeftButton, {}, charPoint(line, at));
            QTest::mouseDClick(&f.model, Qt::LeftButton, {}, charPoint(&f.model, at));
            log += QStringLiteral(" doppio clic su %1").arg(at);
            // The double click selects a word in both lines, and what follows no longer counts as
            // a date typed at once.
            typed.edited();
            return true;
        }
        case 12: {
            // The text is put on the clipboard first and pasted through key(), so a paste never
            // counts as typing.
            const QString clip = randomText();
            QGuiApplication::clipboard()->setText(clip);
            key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("Ctrl+V «%1»").arg(clip));
            return true;
        }
        default:
            // Alt with a letter that no button takes types nothing.
            QTest::keyClick(keys(), Qt::Key_Q, Qt::AltModifier);
            log += QStringLiteral(" Alt+Q");
            return true;
        }
    }

    bool leave()
    {
        // Taken before leaving: the model's text is what the box should show, and so the text the
        // date is read from.
        const QString text = f.model.text();
        // Leaving is by Tab, Enter or a click elsewhere, each about one time in three.
        const int way = int(rng.bounded(3));
        QWidget *from = keys();
        if (way == 0) {
            QTest::keyClick(from, Qt::Key_Tab);
            log += QStringLiteral(" Tab");
        } else if (way == 1) {
            QTest::keyClick(from, Qt::Key_Return);
            log += QStringLiteral(" Invio");
        } else {
            // For the cell, `after` is the line show() moves to, so the click goes to the first
            // line of the form instead.
            QTest::mouseClick(f.after == f.before(kind) ? f.beforePlain : f.after, Qt::LeftButton);
            log += QStringLiteral(" clic altrove");
        }
        QApplication::processEvents();
        // Only DateEdit has bounds; the other kinds read with invalid minimum and maximum.
        const QDate min = kind == BoxKind::Plain ? f.plain->minimumDate() : QDate();
        const QDate max = kind == BoxKind::Plain ? f.plain->maximumDate() : QDate();
        // The expected outcome, in this order: the text read as a date, else the whole date typed
        // at once, else an empty date for a blank text on any kind but DateEdit, else a refusal.
        // Example: over a shown 28/11/2025, a text of "30/06" is taken as 30/06/2025.
        const ui::DateReading read = ui::readDate(text, shown, min, max);
        std::optional<QDate> expected;
        bool refused = false;
        if (read.kind == ui::DateReading::Taken)
            expected = read.date;
        else if (const std::optional<QDate> whole = typed.date(shown, min, max))
            expected = whole;
        else if (read.kind == ui::DateReading::Blank && kind != BoxKind::Plain)
            expected = std::nullopt;
        else
            refused = true;
        const QStringList said = f.ui.texts();
        const std::optional<QDate> kept = f.kept(kind);
        const auto dateText = [](const std::optional<QDate> &d) {
            return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("nessuna");
        };
        // A refusal must be said exactly once, naming the box's caption, and the box must keep the
        // shown date, or none if nothing was shown.
        if (refused) {
            const std::optional<QDate> shownDate = shown.isValid() ? std::optional(shown) : std::nullopt;
            if (said.size() != 1 || !said[0].contains(f.caption(kind)) || kept != shownDate)
                return fail(QStringLiteral("«%1» va rifiutato nominando %2 e la data resta %3: detto %4, data %5")
                                .arg(text, f.caption(kind), dateText(shownDate), said.join(u'|'), dateText(kept)));
            return true;
        }
        // A date taken must be kept as expected with nothing said.
        if (!said.isEmpty() || kept != expected)
            return fail(QStringLiteral("«%1» (tasti «%2») va preso come %3: detto %4, data %5")
                            .arg(text, typed.kept ? typed.keys : QString(), dateText(expected), said.join(u'|'),
                                 dateText(kept)));
        return true;
    }

    DateBoxes &f;
    BoxKind kind;
    QRandomGenerator &rng;
    QDate shown;
    QString log;
    TypedAtOnce typed;
};

TEST(DateTextBox, EveryDateBoxEditsAsAPlainTextBox)
{
    const QByteArray fixed = qgetenv("TARVELLO_DATES_SEED");
    // A fixed default seed repeats the same runs each time; TARVELLO_DATES_SEED chooses another
    // one.
    const quint32 seed = fixed.isEmpty() ? 20260630u : fixed.toUInt();
    // Printed so that a failing run can be replayed with the same seed.
    std::cout << "[ DateTextBox ] seed " << seed << " (replay with TARVELLO_DATES_SEED=" << seed << ")" << std::endl;
    SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Paste edits overwrite the clipboard; its text is restored at the end.
    const QString clipboardBefore = clipboard->text();
    const testsupport::NoTripleClicks noTripleClicks;
    QRandomGenerator rng(seed);
    // One window serves every run, and show() sets the box's date again at the start of each.
    DateBoxes f;
    for (const BoxKind kind : {BoxKind::Plain, BoxKind::Bound, BoxKind::MayStayEmpty, BoxKind::Cell}) {
        int failures = 0;
        // Up to 300 runs per kind; a kind stops after five failures, so one broken box adds no
        // more than five.
        for (int i = 0; i < 300 && failures < 5; ++i) {
            Sequence s(f, kind, rng);
            if (!s.run(i))
                ++failures;
        }
    }
    clipboard->setText(clipboardBefore);
}

// The reading of a date's text: the forms a person types, and what the
// date shown gives a day or a day and month typed alone.
TEST(DateTextBox, ADateIsReadInTheFormsAPersonTypes)
{
    // The shown date gives the month and year for a day typed alone, and the year for a day and
    // month.
    const QDate shown(2025, 11, 28);
    const struct {
        const char *text;
        QDate taken; // invalid: not taken
        // The text as readDate gives it back: a part alone comes back filled, as "3" becomes
        // "3/11/2025", and eight digits come back with separators even when refused, as "31022026"
        // becomes "31/02/2026".
        const char *read;
    } cases[] = {
        {"15/12/2026", QDate(2026, 12, 15), "15/12/2026"},
        {"5/3/2026", QDate(2026, 3, 5), "5/3/2026"},
        {"15122026", QDate(2026, 12, 15), "15/12/2026"},
        {"30/06", QDate(2025, 6, 30), "30/06/2025"},
        {"3", QDate(2025, 11, 3), "3/11/2025"},
        {" 1 / 2 / 2027 ", QDate(2027, 2, 1), "1/2/2027"},
        {"31022026", QDate(), "31/02/2026"},
        {"31/11", QDate(), "31/11/2025"}, // November has no 31st
        {"29/02/2026", QDate(), "29/02/2026"},
        {"12/1112/2026", QDate(), "12/1112/2026"},
        {"15/12/26", QDate(), "15/12/26"},
        {"30/06/", QDate(), "30/06/"},
        {"3006", QDate(), "3006"},
        {"15/12/2026a", QDate(), "15/12/2026a"},
    };
    for (const auto &c : cases) {
        const ui::DateReading r = ui::readDate(QString::fromLatin1(c.text), shown);
        EXPECT_EQ(r.kind, c.taken.isValid() ? ui::DateReading::Taken : ui::DateReading::Refused) << c.text;
        EXPECT_EQ(r.date, c.taken) << c.text;
        EXPECT_EQ(r.text, QString::fromLatin1(c.read)) << c.text;
    }
    // Nothing shown: a part alone has nothing to take the rest from.
    EXPECT_EQ(ui::readDate(QStringLiteral("30/06"), QDate()).kind, ui::DateReading::Refused);
    EXPECT_EQ(ui::readDate(QStringLiteral("7"), QDate()).kind, ui::DateReading::Refused);
    // A text of only separators and spaces reads as blank, not as refused.
    EXPECT_EQ(ui::readDate(QStringLiteral(" / / "), shown).kind, ui::DateReading::Blank);
    // A minimum of 2021-01-01 refuses a whole, valid 2020 date.
    EXPECT_EQ(ui::readDate(QStringLiteral("01/01/2020"), shown, QDate(2021, 1, 1)).kind, ui::DateReading::Refused);
}

} // namespace
