#pragma once

// Walks every number and date field of a window as a person would: for each
// field it finds (bound line edits of numeric and date fields, line edits
// that carry a number validator or are named as number edits, spin boxes and
// any box with a numeric "value" property, date boxes, the number cells of
// the data grids and the named number columns of plain tables) it types the
// texts of one table (FieldWalkerTexts.h) and reads back what the field
// shows and what it holds. Each case starts from a value typed first (7, the
// middle of a narrow range, or a date of the case's own), so that a refused
// text has a value to keep. Every number and date typed anywhere in the
// suite must read the same way:
//   - a field holds what it shows, rounded to the decimals it shows; a date
//     is held as typed, whatever date the box showed before;
//   - anything else is refused with a message, and the field keeps its value;
//     a number too large for the field is refused as too large; the message
//     names the field by a text the person reads in the window (its label,
//     the column's title), never by nothing or the stored name.
// A refused text is entered five ways: left with Tab, with Shift+Tab, with
// Return, with a click on the window's default button and with the mnemonic
// of its register or OK button. Each must be held back: one message, the
// window still open, the keyboard still in the field, nothing posted. Then a
// new value is typed without selecting first: it replaces the one kept.
// leave() closes a window with Escape, "Annulla" or the close box while a
// refused text is in a field: the window goes, with no message and nothing
// of the refused text kept.
// Each case that a field gets wrong becomes one line of `failures`, naming
// the window, the field, the text typed, what is shown and what is held.
// With hands of a person (useHands, RealInput: through the window system)
// every act is one a person does: a field is entered by a click inside its
// text (a date inside its day, its month and its year; a number in its
// middle, its text then selected with Home and Shift+End), the message of a
// refusal is the program's own box, answered with Return, and the next
// value is typed once the window manager has given the keyboard back. Each
// field then takes one valid text and one refused text (every way), and a
// date also its day and month alone ("30/06") typed after a click. By hand a
// field is also edited in one place, as a text box is, and must then hold
// what a plain text box holding the text shown would hold, read by the rule:
// a number shown with its cents takes a digit typed after a click between
// them (the last such field of a dialog once more, left by a click on its
// OK), and a date has its month typed over after a double click, its month
// typed again after a click behind it and two BackSpaces, and the last digit
// of its year after End and BackSpace. By hand, every grey box of a window
// (a field disabled, or shown only), on every page, is clicked right after
// a value is typed into the field nearest to it, and a digit typed: the
// field keeps the value typed and the grey box what it showed.

#include "FieldActs.h"

#include "platform/ScriptedUserInteraction.h"

#include <QApplication>
#include <QDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QHeaderView>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <set>

namespace testsupport {

class FieldWalker : public walking::FieldActs {
public:
    // The texts shown to the person since the last call (warnings and
    // messages); when set, a refused text must have said why.
    std::function<QStringList()> takeMessages;
    // What the window has stored where the walker cannot see it (the rows
    // of a table, say): a refused text, and leaving, must leave it as it was.
    std::function<QString()> storedState;
    // The data's rules of the folder the windows work on (DataRules::check):
    // a rule that breaks while a field is walked, and did not break before
    // the walk, is a failure of that field.
    std::function<QStringList()> dataRules;
    // Failures already known, each "field|typed text", a whole "field" (by
    // object name or "grid.FIELD"), or "*|typed text" for every field; they
    // are listed in `knownGapsSeen` in place of `failures`. A known gap that
    // no longer fails is listed by staleGaps(), to be taken off the list.
    QStringList knownGaps;
    // A number too large for any field: seventeen digits.
    static QString tooLarge() { return walking::tooLarge(); }
    // The texts that a number field must refuse: "12a", "1,2,3" and a number too large.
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

    // Acts through the hands given, and hears the messages they answer.
    void useHands(Hands &h)
    {
        hands = &h;
        takeMessages = [&h] { return h.takeMessages(); };
    }

    QStringList knownGapsSeen;
    // "title: field (kind)" of every field walked, in order.
    QStringList walked;
    // By hand: "title: grey box" of every grey box clicked after a field.
    QStringList greysWalked;
    // The ways a window gave no means to try ("title: way"), once each.
    QStringList notTried;

    // How a window is left while a refused text is in one of its fields.
    enum class Exit { Escape, Cancel, CloseBox };
    static constexpr std::array<Exit, 3> exits{Exit::Escape, Exit::Cancel, Exit::CloseBox};

    // Walks the window's fields on every tab of its tab widgets.
    void walk(QWidget &window)
    {
        m_window = &window;
        if (dataRules)
            m_rulesBefore = dataRules();
        m_greysDone.clear();
        if (hands && !hands->waitActive(&window)) {
            failures << window.windowTitle() + QStringLiteral(": la finestra non prende la tastiera");
            window.activateWindow();
            hands->waitActive(&window);
        } else if (!hands) {
            QApplication::setActiveWindow(&window);
        }
        QApplication::processEvents();
        const auto unwatch = qScopeGuard([c = watchEndings(window)] { QObject::disconnect(c); });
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
                clickAt(bar, bar->tabRect(i).center());
                if (tabs->currentIndex() == i)
                    walkVisible(window, done);
            }
            if (tabs->currentIndex() != before && before >= 0 && window.isVisible()) {
                QTabBar *bar = tabs->tabBar();
                clickAt(bar, bar->tabRect(before).center());
            }
        }
        if (hands && window.isVisible())
            walkCentsLeftByOk(window);
        m_moneyFields.clear();
    }

    // Types a refused text into a field of the window (a date field first,
    // then a bound one, else the first found) and leaves the window by
    // `how`, without going to another field: the window must close, show
    // no message and keep nothing of the text. A window left open is closed
    // with its own reject(), so that the test goes on.
    void leave(QWidget &window, Exit how)
    {
        m_window = &window;
        const QPointer<QWidget> guard(&window);
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
        const QString title = window.windowTitle();
        std::vector<Target> targets = findTargets(window);
        std::erase_if(targets, [](const Target &t) { return t.kind == Kind::Cell || t.kind == Kind::TableCell; });
        const auto rank = [](const Target &t) {
            return t.kind == Kind::BoundDate ? 0 : t.kind == Kind::Date ? 1 : t.kind == Kind::Bound ? 2 : 3;
        };
        std::stable_sort(targets.begin(), targets.end(),
                         [&rank](const Target &a, const Target &b) { return rank(a) < rank(b); });
        QPushButton *cancel = how == Exit::Cancel ? cancelButton(window) : nullptr;
        if (targets.empty() || (how == Exit::Cancel && !cancel)) {
            tell(title + (targets.empty() ? QStringLiteral(": nessun campo in cui lasciare un testo rifiutato")
                                          : QStringLiteral(": nessun pulsante «Annulla»")));
            closeAnyway(window);
            return;
        }
        Target &t = targets.front();
        if (t.name.isEmpty())
            t.name = QStringLiteral("<%1 %2>").arg(QString::fromLatin1(t.widget->metaObject()->className()), t.label);
        const QString text = isDate(t) ? QStringLiteral("31/02/2026") : QStringLiteral("12a");
        const std::optional<double> before = stored(t);
        const QString state = storedState ? storedState() : QString();
        const auto unwatch = qScopeGuard([c = watchEndings(window)] { QObject::disconnect(c); });
        const int endings = m_endings;
        QWidget *keys = typeIn(t, text);
        if (takeMessages)
            takeMessages();
        QString way;
        QStringList opened;
        {
            const ModalCloser closer(window);
            switch (how) {
            case Exit::Escape:
                way = QStringLiteral("Esc");
                if (keys)
                    QTest::keyClick(keys, Qt::Key_Escape);
                break;
            case Exit::Cancel:
                if (const QChar letter = mnemonicOf(cancel); !letter.isNull() && keys) {
                    way = QStringLiteral("Alt+%1 (\"%2\")").arg(letter, cleanLabel(cancel->text()));
                    QTest::keyClick(keys, Qt::Key(letter.unicode()), Qt::AltModifier);
                } else {
                    tell(title + QStringLiteral(": «%1» non ha una lettera per la tastiera").arg(cleanLabel(cancel->text())));
                    way = QStringLiteral("clic su \"%1\"").arg(cleanLabel(cancel->text()));
                    QTest::mouseClick(cancel, Qt::LeftButton);
                }
                break;
            case Exit::CloseBox:
                way = QStringLiteral("la casella di chiusura");
                window.close();
                break;
            }
            // A button's mnemonic presses it and clicks it a moment later,
            // as its look shows: the window is given that moment to go.
            // Whether it went is judged below.
            static_cast<void>(
                QTest::qWaitFor([&] { return !guard || !guard->isVisible() || m_endings != endings; }, 1000));
            opened = closer.opened;
        }
        const QStringList said = takeMessages ? takeMessages() : QStringList();
        const bool gone = !guard || !guard->isVisible() || m_endings != endings;
        // A bound field's record keeps nothing of the text; what a box
        // shows once its window is gone is kept nowhere (see storedState).
        // A record closed with its window is not read.
        auto *edit = qobject_cast<ui::DBEdit *>(t.widget);
        const bool bound = edit && edit->field() && (t.kind == Kind::Bound || t.kind == Kind::BoundDate);
        const std::optional<double> after = bound ? stored(t) : before;
        QStringList wrong;
        if (!gone)
            wrong << QStringLiteral("la finestra resta aperta");
        if (!said.isEmpty())
            wrong << QStringLiteral("messaggio \"%1\"").arg(said.join(QStringLiteral(" / ")));
        if (!opened.isEmpty())
            wrong << QStringLiteral("si è aperta la finestra \"%1\"").arg(opened.join(QStringLiteral("\", \"")));
        if (after != before && !(after && before && std::fabs(*after - *before) < 1e-9))
            wrong << QStringLiteral("il campo tiene %1 invece di %2").arg(valueText(t, after), valueText(t, before));
        if (storedState && storedState() != state)
            wrong << QStringLiteral("i dati sono stati registrati");
        wrong << rulesBroken();
        if (!wrong.isEmpty())
            note(t, text,
                 QStringLiteral("%1: %2 \"%3\" (%4): scritto \"%5\" e uscito con %6: %7")
                     .arg(title, t.name, t.label, kindName(t.kind), text, way, wrong.join(QStringLiteral("; "))));
        if (guard && !gone)
            closeAnyway(*guard);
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

    // Reads a number as a person types it (see walking::readNumber).
    static std::optional<double> read(const QString &t, bool whole = false) { return walking::readNumber(t, whole); }

private:
    using Case = walking::Case;

    // Closes at once, and names, the windows that open while it lives: a
    // command let through may open one, and the walk never waits on it.
    struct ModalCloser {
        QStringList opened;
        QTimer timer;
        explicit ModalCloser(QWidget &window, bool boxesAnswered = false)
        {
            timer.setInterval(10);
            QObject::connect(&timer, &QTimer::timeout, [this, &window, boxesAnswered] {
                QWidget *modal = QApplication::activeModalWidget();
                if (!modal || modal == &window || modal->isAncestorOf(&window)
                    || (boxesAnswered && qobject_cast<QMessageBox *>(modal)))
                    return;
                opened << modal->windowTitle();
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            });
            timer.start();
        }
    };

    // Counts the endings of a dialog: one that ends while a refused text is
    // typed has let it through.
    QMetaObject::Connection watchEndings(QWidget &window)
    {
        if (auto *dialog = qobject_cast<QDialog *>(&window))
            return QObject::connect(dialog, &QDialog::finished, dialog, [this] { ++m_endings; });
        return {};
    }

    void tell(const QString &line)
    {
        if (!notTried.contains(line))
            notTried << line;
    }

    static void closeAnyway(QWidget &window)
    {
        if (!window.isVisible())
            return;
        if (auto *dialog = qobject_cast<QDialog *>(&window))
            dialog->reject();
        if (window.isVisible())
            window.close();
        if (window.isVisible())
            window.hide();
        QApplication::processEvents();
    }

    // The data's rules broken now that were not broken when the walk began.
    QStringList rulesBroken() const
    {
        QStringList out;
        if (dataRules)
            for (const QString &r : dataRules())
                if (!m_rulesBefore.contains(r))
                    out << QStringLiteral("regola dei dati: ") + r;
        return out;
    }
    QStringList m_rulesBefore;

    void walkVisible(QWidget &window, std::set<QObject *> &done)
    {
        // The dates last: a refused date that a command lets through may
        // close the window, and the numbers are walked all the same.
        std::vector<Target> targets = findTargets(window);
        std::stable_partition(targets.begin(), targets.end(), [](const Target &t) { return !isDate(t); });
        for (Target &t : targets) {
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
        if (hands && window.isVisible())
            walkGreyBoxes(window, targets);
    }

    // A field a person reads but cannot type into: a disabled one (grey), or
    // a text box shown only. A box's own text box is its box's.
    static bool isGreyBox(QWidget *w)
    {
        QWidget *parent = w->parentWidget();
        if (parent && (qobject_cast<QAbstractSpinBox *>(parent) || qobject_cast<QComboBox *>(parent)))
            return false;
        for (QWidget *p = parent; p; p = p->parentWidget())
            if (qobject_cast<QAbstractItemView *>(p))
                return false; // a cell's editor
        if (auto *line = qobject_cast<QLineEdit *>(w))
            return !line->isEnabled() || line->isReadOnly();
        if (auto *box = qobject_cast<QAbstractSpinBox *>(w))
            return !box->isEnabled() || box->isReadOnly();
        if (auto *text = qobject_cast<QTextEdit *>(w))
            return !text->isEnabled() || text->isReadOnly();
        if (auto *text = qobject_cast<QPlainTextEdit *>(w))
            return !text->isEnabled() || text->isReadOnly();
        if (qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
            return !w->isEnabled();
        return false;
    }

    // What a grey box shows, to see that a click and keys leave it so.
    static QString greyText(QWidget *w)
    {
        if (auto *line = qobject_cast<QLineEdit *>(w))
            return line->text();
        if (auto *box = qobject_cast<QAbstractSpinBox *>(w))
            return box->text();
        if (auto *combo = qobject_cast<QComboBox *>(w))
            return combo->currentText();
        if (auto *text = qobject_cast<QTextEdit *>(w))
            return text->toPlainText();
        if (auto *text = qobject_cast<QPlainTextEdit *>(w))
            return text->toPlainText();
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            return b->isChecked() ? QStringLiteral("[x]") : QStringLiteral("[ ]");
        return {};
    }

    // By hand: every grey box in sight (found in the window, not listed) is
    // clicked right after a value is typed into the field nearest to it,
    // then a digit is typed and Tab pressed: the field keeps the value
    // typed, as a plain text box beside a field shown only does, and the
    // grey box shows what it showed. A window with no field to type into
    // has none to try.
    void walkGreyBoxes(QWidget &window, const std::vector<Target> &targets)
    {
        static const QString key = QStringLiteral("clic su un campo grigio");
        std::vector<const Target *> fields;
        for (const Target &t : targets)
            if (t.widget && t.widget->isVisible() && !t.dateCell && (t.widget->focusPolicy() & Qt::ClickFocus)
                && (t.kind == Kind::Cell || t.kind == Kind::TableCell || lineOf(t.widget)))
                fields.push_back(&t);
        for (QWidget *w : window.findChildren<QWidget *>()) {
            if (!window.isVisible())
                return;
            if (!w->isVisible() || w->window() != &window || !isGreyBox(w) || m_greysDone.count(w))
                continue;
            m_greysDone.insert(w);
            if (fields.empty())
                return;
            const QPoint at = w->mapTo(&window, w->rect().center());
            const Target *near = *std::min_element(fields.begin(), fields.end(), [&](const Target *a, const Target *b) {
                const auto far = [&](const Target *t) {
                    return (t->widget->mapTo(&window, t->widget->rect().center()) - at).manhattanLength();
                };
                return far(a) < far(b);
            });
            const Target &t = *near;
            if (!t.widget || !t.widget->isVisible())
                continue;
            const QString grey = QStringLiteral("%1 \"%2\" (%3%4)")
                                     .arg(w->objectName(), labelOf(w), QLatin1String(w->metaObject()->className()),
                                          w->isEnabled() ? QStringLiteral(", mostrato solo") : QStringLiteral(", grigio"));
            greysWalked << window.windowTitle() + QStringLiteral(": ") + grey;
            m_textsTyped.insert(key);
            const QString who = whoIs(window, t);
            const double start = isDate(t) ? walking::dayNumber(QDate(2026, 2, 15)) : walking::numberStart(t.min, t.max);
            const double next = isDate(t) ? walking::dateRetyped() : walking::numberRetyped(start, t.min, t.max);
            if (!startFrom(t, start, who))
                continue;
            const QString greyBefore = greyText(w);
            const Place was = m_place;
            m_place = isDate(t) ? Place::Day : Place::Middle;
            QWidget *keys = typeIn(t, textOf(t, next));
            m_place = was;
            if (!keys || !inField(t))
                continue;
            hands->click(w, w->rect().center());
            const QString digit = QStringLiteral("5");
            if (!hands->type(digit))
                failures << who + QStringLiteral(": un tasto di \"%1\" non è arrivato al programma").arg(digit);
            const bool stayed = inField(t);
            hands->key(Qt::Key_Tab);
            QApplication::processEvents();
            // Where nothing took the keyboard from the field, leaving is told to it.
            const bool cell = t.kind == Kind::Cell || t.kind == Kind::TableCell;
            if (!cell && t.widget && t.widget->hasFocus())
                leaveWithTab(t, t.widget);
            const QString now = shown(t);
            const std::optional<double> held = stored(t);
            const QStringList said = takeMessages ? takeMessages() : QStringList();
            QStringList wrong = takenFaults(t, textOf(t, next), next, now, held, said);
            if (stayed)
                wrong << QStringLiteral("la tastiera è rimasta nel campo");
            if (greyText(w) != greyBefore)
                wrong << QStringLiteral("il campo grigio mostra \"%1\" invece di \"%2\"").arg(greyText(w), greyBefore);
            if (!wrong.isEmpty())
                note(t, key,
                     who + QStringLiteral(": scritto \"%1\", clic su %2, scritto \"%3\", Tab: mostrato \"%4\", "
                                          "registrato %5: %6")
                               .arg(textOf(t, next), grey, digit, now, valueText(t, held), wrong.join(QStringLiteral("; "))));
        }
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

    // By hand: a date typed whole after a click inside its day, its month
    // and its year, its day and month alone after a click inside it (the
    // year the one shown), and a date that is none; a number's first valid
    // text and "12a".
    static std::vector<std::pair<Case, Place>> handCases(const Target &t)
    {
        std::vector<std::pair<Case, Place>> out;
        if (isDate(t)) {
            const auto day = [](int y, int m, int d) { return walking::dayNumber(QDate(y, m, d)); };
            for (const Place p : {Place::Day, Place::Month, Place::Year})
                out.push_back({Case{QStringLiteral("31/03/2027"), day(2027, 3, 31), {}, day(2026, 2, 15)}, p});
            out.push_back({Case{QStringLiteral("30/06"), day(2026, 6, 30), {}, day(2026, 12, 15)}, Place::Month});
            out.push_back({Case{QStringLiteral("31/02/2026"), std::nullopt, QStringLiteral("non è una data valida"),
                                day(2026, 1, 10)},
                           Place::Day});
            return out;
        }
        const std::vector<Case> all = walking::numberCases(t.decimals, t.min, t.max);
        out.push_back({all.front(), Place::Middle});
        for (const Case &c : all)
            if (c.text == QLatin1String("12a"))
                out.push_back({c, Place::Middle});
        return out;
    }

    std::vector<Case> casesFor(const Target &t) const
    {
        return isDate(t) ? walking::dateCases() : walking::numberCases(t.decimals, t.min, t.max);
    }

    double startValue(const Target &t, const Case &c) const
    {
        return c.start ? *c.start : walking::numberStart(t.min, t.max);
    }

    // A value as it is typed into the field.
    static QString textOf(const Target &t, double v)
    {
        return isDate(t) ? walking::dateText(walking::dateOf(v)) : QString::number(qint64(v));
    }

    // What the shown text reads as: a date, or a number by the rule.
    static std::optional<double> readShown(const Target &t, const QString &now)
    {
        return isDate(t) ? walking::readDate(now) : read(now, t.decimals == 0);
    }

    static QString valueText(const Target &t, std::optional<double> v)
    {
        if (v && isDate(t))
            return walking::dateText(walking::dateOf(*v));
        return number(v);
    }

    static QString number(std::optional<double> v)
    {
        return v ? QString::number(*v, 'g', 15) : QStringLiteral("(vuoto)");
    }

    static bool same(std::optional<double> a, std::optional<double> b)
    {
        return a && b && std::fabs(*a - *b) <= 1e-9 * std::max(1.0, std::fabs(*a));
    }

    // Types the value a case starts from; false (with the failure noted)
    // when the field does not take it.
    bool startFrom(const Target &t, double start, const QString &who)
    {
        m_noEditor = false;
        const Place was = m_place;
        m_place = isDate(t) ? Place::First : Place::Middle;
        type(t, textOf(t, start));
        m_place = was;
        if (m_noEditor) {
            failures << who + QStringLiteral(": la cella non si apre per scrivere");
            return false;
        }
        const std::optional<double> before = stored(t);
        if (!before || std::fabs(*before - start) > 1e-9) {
            failures << who + QStringLiteral(": \"%1\" scritto per partire dà %2 (mostrato \"%3\")")
                                  .arg(textOf(t, start), valueText(t, before), shown(t));
            return false;
        }
        if (takeMessages)
            takeMessages();
        return true;
    }

    // The window and the field, as a failure line names them.
    static QString whoIs(QWidget &window, const Target &t)
    {
        return QStringLiteral("%1: %2 \"%3\" (%4)").arg(window.windowTitle(), t.name, t.label, kindName(t.kind));
    }

    void walkField(QWidget &window, const Target &t)
    {
        // A grid's date is edited in one place by hand, and no more.
        if (t.dateCell && !hands)
            return;
        const QString who = whoIs(window, t);
        walked << who;
        m_names << t.name;
        m_gapsWalked.insert(t.name);
        // A field that a click does not enter is not a person's to type in.
        if (hands && !(t.widget->focusPolicy() & Qt::ClickFocus)) {
            tell(who + QStringLiteral(": un clic non vi porta la tastiera"));
            return;
        }
        std::vector<std::pair<Case, Place>> cases;
        if (hands && !t.dateCell)
            cases = handCases(t);
        else if (!hands)
            for (const Case &c : casesFor(t))
                cases.emplace_back(c, Place::Middle);
        for (const auto &[c, place] : cases) {
            if (!t.widget || !window.isVisible())
                return;
            m_place = place;
            const double start = startValue(t, c);
            m_textsTyped.insert(c.text);
            if (!c.value) {
                for (const Way way : ways)
                    if (!refusedBy(window, t, c, start, way, who))
                        break;
                if (m_noEditor)
                    return;
                continue;
            }
            if (!startFrom(t, start, who)) {
                if (m_noEditor)
                    return;
                continue;
            }
            QWidget *keys = typeIn(t, c.text);
            // By hand the keyboard stays in the field while the text is typed.
            QWidget *focus = QApplication::focusWidget();
            const bool stayed = !hands || inField(t);
            if (stayed)
                leaveWithTab(t, keys);
            const QString now = shown(t);
            const std::optional<double> held = stored(t);
            const QStringList said = takeMessages ? takeMessages() : QStringList();
            QStringList wrong = takenFaults(t, c.text, *c.value, now, held, said);
            if (!stayed)
                wrong << QStringLiteral("la tastiera è passata a «%1» mentre si scriveva")
                             .arg(focus ? (focus->objectName().isEmpty() ? labelOf(focus) : focus->objectName())
                                        : QStringLiteral("nessun campo"));
            if (!wrong.isEmpty())
                note(t, c.text,
                     who + QStringLiteral(": %1scritto \"%2\", mostrato \"%3\", registrato %4: %5")
                               .arg(hands ? placeName(place) + QStringLiteral(", ") : QString(), c.text, now,
                                    valueText(t, held), wrong.join(QStringLiteral("; "))));
        }
        // By hand a field is also edited in one place, as a text box is.
        if (!hands || !t.widget || !window.isVisible())
            return;
        if (!isDate(t)) {
            walkCents(window, t, who, false);
            return;
        }
        for (const walking::DatePartEdit &e : walking::datePartEdits())
            if (!t.widget || !window.isVisible() || !walkDatePart(window, t, e, who))
                return;
    }

    // By hand: a number shown with its cents ("250,00") takes a digit typed
    // after a click between them as a plain text box holding that text does
    // ("250,050": 250.05), left with Tab, or with a click on the window's
    // default button (`byOk`). A field that shows no cents is no money field.
    void walkCents(QWidget &window, const Target &t, const QString &who, bool byOk)
    {
        static const QString key = QStringLiteral("clic nei centesimi");
        static const QString digit = QStringLiteral("5");
        m_textsTyped.insert(key);
        const bool cell = t.kind == Kind::Cell || t.kind == Kind::TableCell;
        const double start = 250 >= t.min && 250 <= t.max ? 250 : walking::numberStart(t.min, t.max);
        m_noEditor = false;
        if (!startFrom(t, start, who))
            return;
        const QString before = shown(t);
        if (walking::centsPlace(before) < 0)
            return;
        QPushButton *ok = byOk ? defaultButton(window) : nullptr;
        const QString way = ok ? QStringLiteral("clic su \"%1\"").arg(cleanLabel(ok->text()))
                               : cell ? QStringLiteral("Invio") : QStringLiteral("Tab");
        QLineEdit *line = lineToEdit(t, digit);
        if (!line)
            return;
        // A cell is clicked in once its editor is open, in the editor's text.
        const QString text = cell ? line->text() : before;
        QStringList wrong;
        if (text != before)
            wrong << QStringLiteral("la cella si apre con \"%1\" invece di \"%2\"").arg(text, before);
        const int at = walking::centsPlace(text);
        if (at < 0) {
            hands->key(Qt::Key_Escape);
            note(t, key, who + QStringLiteral(": aperta per scrivere nei centesimi: %1").arg(wrong.join(u';')));
            return;
        }
        if (!byOk && !cell)
            m_moneyFields.push_back(t);
        const QString plain = text.left(at) + digit + text.mid(at);
        const std::optional<double> value = read(plain, t.decimals == 0);
        if (!value || !clickInto(t, line, at, 1, QStringLiteral("il clic fra i centesimi")))
            return;
        if (!hands->type(digit))
            failures << who + QStringLiteral(": un tasto di \"%1\" non è arrivato al programma").arg(digit);
        QWidget *keys = QApplication::focusWidget();
        const bool stayed = inField(t);
        QStringList heard;
        if (ok) {
            const int endings = m_endings;
            hands->click(ok, ok->rect().center());
            // The window registers and goes, or says why it does not; which
            // of them came is judged below.
            static_cast<void>(QTest::qWaitFor([&] {
                heard += hands->takeMessages();
                return !window.isVisible() || m_endings != endings || (!heard.isEmpty() && !hands->answering());
            }, 5000));
        } else if (stayed) {
            leaveWithTab(t, keys);
        }
        const QString now = shown(t);
        const std::optional<double> held = stored(t);
        const QStringList said = heard + (takeMessages ? takeMessages() : QStringList());
        wrong += takenFaults(t, plain, *value, now, held, said);
        if (!stayed)
            wrong << QStringLiteral("la tastiera ha lasciato il campo mentre si scriveva");
        if (!wrong.isEmpty())
            note(t, key,
                 who + QStringLiteral(": clic fra i centesimi di \"%1\", scritto \"%2\", uscito con %3 (una casella "
                                      "di testo terrebbe \"%4\"), mostrato \"%5\", registrato %6: %7")
                           .arg(text, digit, way, plain, now, valueText(t, held), wrong.join(QStringLiteral("; "))));
    }

    // By hand, once a window is walked: the cents of its last money field
    // edited and the window left by a click on its default button, as a
    // person registers what was typed; the value registered is read back.
    void walkCentsLeftByOk(QWidget &window)
    {
        static const QRegularExpression registers(QStringLiteral("^(OK|Registra|Conferma|Salva|Memorizza|Fine)\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
        if (m_moneyFields.empty() || !qobject_cast<QDialog *>(&window))
            return;
        QPushButton *ok = defaultButton(window);
        if (!ok || !registers.match(cleanLabel(ok->text())).hasMatch()) {
            tell(window.windowTitle() + QStringLiteral(": nessun pulsante OK per registrare i centesimi"));
            return;
        }
        for (auto it = m_moneyFields.rbegin(); it != m_moneyFields.rend(); ++it)
            if (it->widget && it->widget->isVisible() && window.isAncestorOf(it->widget)) {
                walkCents(window, *it, whoIs(window, *it), true);
                return;
            }
    }

    // By hand: one part of a date edited as in a text box; the date held is
    // the plain text box's text read as a date. False when the field's walk
    // cannot go on.
    bool walkDatePart(QWidget &window, const Target &t, const walking::DatePartEdit &e, const QString &who)
    {
        const QString key = walking::datePartName(e.part);
        m_textsTyped.insert(key);
        m_noEditor = false;
        if (!startFrom(t, walking::dayNumber(e.start), who))
            return !m_noEditor;
        const QString before = shown(t);
        QLineEdit *line = lineToEdit(t, e.typed);
        if (!line)
            return false;
        // A cell is edited once its editor is open, in the editor's text.
        const QString text = t.kind == Kind::Cell ? line->text() : before;
        QStringList wrong;
        if (text != before)
            wrong << QStringLiteral("la cella si apre con \"%1\" invece di \"%2\"").arg(text, before);
        const QString plain = walking::afterDatePartEdit(text, e);
        const std::optional<double> value = walking::readDate(plain);
        if (!value) {
            failures << who + QStringLiteral(": la data \"%1\" non è gg/mm/aaaa").arg(text);
            if (t.kind == Kind::Cell)
                hands->key(Qt::Key_Escape);
            return true;
        }
        QWidget *keys = editDatePartByHand(t, line, text, e);
        if (!keys)
            return window.isVisible();
        const bool stayed = inField(t);
        if (stayed)
            leaveWithTab(t, keys);
        const QString now = shown(t);
        const std::optional<double> held = stored(t);
        const QStringList said = takeMessages ? takeMessages() : QStringList();
        wrong += takenFaults(t, plain, *value, now, held, said);
        if (!stayed)
            wrong << QStringLiteral("la tastiera ha lasciato il campo mentre si scriveva");
        if (!wrong.isEmpty())
            note(t, key,
                 who + QStringLiteral(": %1 di \"%2\", scritto \"%3\", uscito con %4 (una casella di testo "
                                      "terrebbe \"%5\"), mostrato \"%6\", registrato %7: %8")
                           .arg(key, text, e.typed, t.kind == Kind::Cell ? QStringLiteral("Invio") : QStringLiteral("Tab"),
                                plain, now, valueText(t, held), wrong.join(QStringLiteral("; "))));
        return window.isVisible();
    }

    // What is wrong with a text the field had to take: the value not held
    // as typed, a text shown that does not read back so, a message.
    static QStringList takenFaults(const Target &t, const QString &typed, double value, const QString &now,
                                   const std::optional<double> &held, const QStringList &said)
    {
        QStringList wrong;
        const std::optional<double> back = readShown(t, now);
        if (isDate(t)) {
            if (!same(held, value))
                wrong << QStringLiteral("atteso %1").arg(valueText(t, value));
            if (held && !same(back, held))
                wrong << QStringLiteral("il testo mostrato non si rilegge come il valore");
        } else {
            // What the field shows reads back as what it holds: an amount
            // shown with two decimals or more holds them, no more.
            const double tol = t.decimals >= 0 ? 0.5 * std::pow(10.0, -t.decimals) + 1e-9 : 1e-9;
            static const QRegularExpression decimalsShown(QStringLiteral(",(\\d+)"));
            const int shownDecimals = int(decimalsShown.match(now).captured(1).size());
            const double asShown = shownDecimals >= 2 ? 0.5 * std::pow(10.0, -shownDecimals) + 1e-9 : 0;
            if (!held || std::fabs(*held - value) > std::max(tol, asShown))
                wrong << QStringLiteral("atteso %1").arg(number(value));
            if (held && (!back || std::fabs(*back - *held) > 1e-9 * std::max(1.0, std::fabs(*held))))
                wrong << QStringLiteral("il testo mostrato non si rilegge come il valore");
            // A field that writes the number again writes it the Italian way.
            static const QRegularExpression pointDecimal(
                QStringLiteral("^[^,]*\\d\\.\\d{1,2}(\\D*)$|^[^,]*\\d\\.\\d{4,}\\D*$"));
            if (now != typed && t.decimals != 0 && pointDecimal.match(now).hasMatch())
                wrong << QStringLiteral("mostrato col punto decimale");
        }
        if (!said.isEmpty())
            wrong << QStringLiteral("messaggio inatteso \"%1\"").arg(said.join(QStringLiteral(" / ")));
        return wrong;
    }

    // What is wrong with a refusal: the value not kept, no message, or one
    // that does not name the field or does not say why.
    QStringList refusalFaults(QWidget &window, const Target &t, const Case &c, double start,
                              const std::optional<double> &held, const QStringList &said) const
    {
        QStringList wrong;
        if (!held || std::fabs(*held - start) > 1e-9)
            wrong << QStringLiteral("rifiutato, doveva restare %1").arg(valueText(t, start));
        const QString message = said.join(QStringLiteral(" / "));
        if (takeMessages && said.isEmpty())
            wrong << QStringLiteral("nessun messaggio");
        else if (takeMessages && !message.contains(c.refusal))
            wrong << QStringLiteral("il messaggio \"%1\" non dice \"%2\"").arg(message, c.refusal);
        else if (takeMessages)
            checkNaming(window, t, said, wrong);
        return wrong;
    }

    // A refused text entered one way: one message, the window still open,
    // the keyboard still in the field, the value kept and nothing posted.
    // Then a new value typed without selecting first replaces the one kept.
    // False when the case cannot go on (the window went, the field did not
    // take the value to start from).
    bool refusedBy(QWidget &window, const Target &t, const Case &c, double start, Way way, const QString &who)
    {
        if (way == Way::Ok && !defaultButton(window)) {
            tell(window.windowTitle() + QStringLiteral(": nessun pulsante predefinito"));
            return true;
        }
        if (way == Way::Mnemonic && !registerButton(window)) {
            tell(window.windowTitle() + QStringLiteral(": nessun pulsante di registrazione o OK con una lettera"));
            return true;
        }
        if (!startFrom(t, start, who))
            return false;
        auto *bound = qobject_cast<ui::DBEdit *>(t.widget);
        const bool editing = bound && bound->field() && bound->field()->dataset().isEditing();
        const QString state = storedState ? storedState() : QString();
        const int endings = m_endings;
        const QString how = wayName(way);
        QStringList opened, heard;
        {
            const ModalCloser closer(window, hands != nullptr);
            QWidget *keys = typeIn(t, c.text);
            if (!keys) {
                failures << who + QStringLiteral(": la cella non si apre per scrivere");
                return false;
            }
            goOn(keys, way);
            // By hand: the message comes up, is answered, and the window
            // manager gives the keyboard back to the window. What was said
            // and where the keyboard is are judged below.
            if (hands)
                static_cast<void>(QTest::qWaitFor([&] {
                    heard += hands->takeMessages();
                    return !heard.isEmpty() && !hands->answering() && hands->holdsKeyboard(&window) && inField(t);
                }, 5000));
            opened = closer.opened;
        }
        const QString now = shown(t);
        const std::optional<double> held = stored(t);
        const QStringList said = heard + (takeMessages ? takeMessages() : QStringList());
        const bool gone = !window.isVisible() || m_endings != endings;
        QStringList wrong = refusalFaults(window, t, c, start, held, said);
        if (const std::optional<double> back = readShown(t, now); back != held && !same(back, held))
            wrong << QStringLiteral("non mostra di nuovo il valore tenuto");
        if (said.size() > 1)
            wrong << QStringLiteral("%1 messaggi invece di uno").arg(said.size());
        if (!opened.isEmpty())
            wrong << QStringLiteral("si è aperta la finestra \"%1\"").arg(opened.join(QStringLiteral("\", \"")));
        const bool keyboardThere = inField(t);
        if (hands && !gone && !hands->holdsKeyboard(&window))
            wrong << QStringLiteral("la finestra non ha ripreso la tastiera");
        if (gone)
            wrong << QStringLiteral("la finestra si è chiusa");
        else if (t.widget && !keyboardThere)
            wrong << QStringLiteral("la tastiera non è rimasta nel campo");
        if ((editing && t.widget && !(bound->field() && bound->field()->dataset().isEditing()))
            || (storedState && storedState() != state))
            wrong << QStringLiteral("i dati sono stati registrati");
        wrong << rulesBroken();
        if (!wrong.isEmpty())
            note(t, c.text,
                 who + QStringLiteral(": scritto \"%1\" e %2, mostrato \"%3\", registrato %4: %5")
                           .arg(c.text, how, now, valueText(t, held), wrong.join(QStringLiteral("; "))));
        if (gone)
            return false;
        if (keyboardThere)
            typeAfterRefusal(t, c, start, how, who);
        return window.isVisible();
    }

    // After a refusal the next keys start afresh: a new value typed where
    // the keyboard was left, without selecting, replaces the one kept.
    void typeAfterRefusal(const Target &t, const Case &c, double start, const QString &how, const QString &who)
    {
        const double next = isDate(t) ? walking::dateRetyped() : walking::numberRetyped(start, t.min, t.max);
        const QString text = textOf(t, next);
        QWidget *keys = QApplication::focusWidget();
        if (hands) {
            if (!hands->type(text))
                failures << who + QStringLiteral(": un tasto di \"%1\" non è arrivato al programma").arg(text);
        } else
            QTest::keyClicks(keys, text);
        leaveWithTab(t, keys);
        const QString now = shown(t);
        const std::optional<double> held = stored(t);
        const QStringList said = takeMessages ? takeMessages() : QStringList();
        const QStringList wrong = takenFaults(t, text, next, now, held, said);
        if (!wrong.isEmpty())
            note(t, c.text,
                 who + QStringLiteral(": dopo \"%1\" e %2, scritto \"%3\" senza selezionare, mostrato \"%4\", "
                                      "registrato %5: %6")
                           .arg(c.text, how, text, now, valueText(t, held), wrong.join(QStringLiteral("; "))));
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

    QSet<QString> m_ids;
    QStringList m_names;
    QSet<QString> m_gapsHit, m_gapsWalked, m_textsTyped;
    int m_endings = 0; // of the dialog being walked
    std::set<QWidget *> m_greysDone;
    std::vector<Target> m_moneyFields; // of the window being walked, left with Tab
};

// Fails the test with one line for every case that a field read its own
// way, and notes the known gaps met, those that no longer fail and the ways
// a window gave no means to try.
inline void expectEveryFieldReadsAlike(const FieldWalker &walker)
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
    if (!walker.notTried.isEmpty())
        std::cout << "Modi non provati:\n" << walker.notTried.join(u'\n').toStdString() << "\n";
    if (!walker.greysWalked.isEmpty())
        std::cout << "Campi grigi cliccati (" << walker.greysWalked.size() << "):\n"
                  << walker.greysWalked.join(u'\n').toStdString() << "\n";
}

} // namespace testsupport
