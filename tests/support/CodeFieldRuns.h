#pragma once

// Seeded runs of edits typed by hand (XTest) into a code field of a real
// window, beside a plain text box (QLineEdit) as the field's model: the same
// edits (typing, BackSpace, Delete, Home, End, the arrows with and without
// Shift, a paste) are made first to the field and then, starting from the
// same text, caret and selection, to the plain box, in a window of its own.
// What the field shows must be the plain box's text (upper-cased where the
// field writes in capitals, cut to the field's length). The field is then
// left in one of the ways a person leaves it (Tab, Shift+Tab, Return, the
// window's OK, a mnemonic, Escape, "Annulla"); the caller judges what was
// stored against its own model of the rule (see judge). The seed is printed;
// set TARVELLO_CODE_FIELDS_SEED to run a seed again, TARVELLO_CODE_FIELDS_RUNS
// for how many runs, TARVELLO_CODE_FIELDS_TRACE to have every run told.

#include "tests/support/RealInput.h"

#include <QApplication>
#include <QDialog>
#include <QClipboard>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <iostream>
#include <optional>

namespace codefields {

struct Edit {
    enum What { Type, Paste, BackSpace, Delete, Home, End, Left, Right, ShiftHome, ShiftEnd, ShiftLeft, ShiftRight } what;
    QString text;
};

enum class Leave { Tab, BackTab, Return, Ok, Mnemonic, Escape, Cancel, Click };

inline const char *nameOf(Leave l)
{
    static const char *const names[] = {"Tab", "Shift+Tab", "Return", "OK", "mnemonic", "Escape", "Annulla",
                                        "a click elsewhere"};
    return names[int(l)];
}

// Whether a way out stores nothing whatever the field holds.
inline bool dropsAll(Leave l) { return l == Leave::Escape || l == Leave::Cancel; }

inline QString describe(const Edit &e)
{
    static const char *const names[] = {"type",  "Ctrl+V", "BackSpace", "Delete",    "Home",     "End",
                                        "Left",  "Right",  "Shift+Home", "Shift+End", "Shift+Left", "Shift+Right"};
    QString out = QString::fromLatin1(names[e.what]);
    if (e.what == Edit::Type || e.what == Edit::Paste)
        out += QStringLiteral(" \"%1\"").arg(e.text);
    return out;
}

// A run: the value the field holds first, the edits, the way out.
struct EditRun {
    QString initial;
    QList<Edit> edits;
    Leave leave = Leave::Tab;
    QString describe() const
    {
        QStringList parts;
        for (const Edit &e : edits)
            parts << codefields::describe(e);
        return QStringLiteral("from \"%1\": %2, left by %3")
            .arg(initial, parts.join(QStringLiteral(", ")), QLatin1String(nameOf(leave)));
    }
};

// What a field's runs are made of: the values it starts from, the pieces
// typed and pasted, the ways out.
struct Alphabet {
    QStringList initials, typed, pasted;
    QStringList wholes; // whole codes, typed or pasted over the whole text
    QList<Leave> leaves = {Leave::Tab, Leave::BackTab, Leave::Return, Leave::Ok, Leave::Mnemonic, Leave::Escape, Leave::Cancel};
};

inline EditRun randomRun(QRandomGenerator &random, const Alphabet &a)
{
    const auto pick = [&random](const QStringList &l) { return l.at(int(random.bounded(quint32(l.size())))); };
    EditRun r;
    r.initial = pick(a.initials);
    int more = 1 + int(random.bounded(6));
    if (!a.wholes.isEmpty() && random.bounded(5) < 2) {
        // A whole code over the whole text, as a person types one over
        // another, then a few edits or none.
        r.edits << Edit{Edit::End, {}} << Edit{Edit::ShiftHome, {}}
                << Edit{random.bounded(3) ? Edit::Type : Edit::Paste, pick(a.wholes)};
        more = int(random.bounded(3));
    } else if (random.bounded(3) == 0) {
        r.edits << Edit{random.bounded(2) ? Edit::ShiftHome : Edit::ShiftEnd, {}};
    }
    for (int i = 0; i < more; ++i) {
        const int p = int(random.bounded(100));
        Edit e{Edit::Type, pick(a.typed)};
        if (p < 10)
            e = {Edit::BackSpace, {}};
        else if (p < 17)
            e = {Edit::Delete, {}};
        else if (p < 22)
            e = {Edit::Home, {}};
        else if (p < 27)
            e = {Edit::End, {}};
        else if (p < 31)
            e = {Edit::Left, {}};
        else if (p < 34)
            e = {Edit::Right, {}};
        else if (p < 38)
            e = {Edit::ShiftLeft, {}};
        else if (p < 41)
            e = {Edit::ShiftRight, {}};
        else if (p < 44)
            e = {Edit::ShiftHome, {}};
        else if (p < 47)
            e = {Edit::ShiftEnd, {}};
        else if (p < 55 && !a.pasted.isEmpty())
            e = {Edit::Paste, pick(a.pasted)};
        r.edits << e;
    }
    r.leave = a.leaves.at(int(random.bounded(quint32(a.leaves.size()))));
    return r;
}

// One edit by the hands into whatever holds the keyboard.
inline bool play(testsupport::RealInput &hands, const Edit &e)
{
    switch (e.what) {
    case Edit::Type: return hands.type(e.text);
    case Edit::Paste:
        QGuiApplication::clipboard()->setText(e.text);
        QApplication::processEvents();
        return hands.key(Qt::Key_V, Qt::ControlModifier);
    case Edit::BackSpace: return hands.key(Qt::Key_Backspace);
    case Edit::Delete: return hands.key(Qt::Key_Delete);
    case Edit::Home: return hands.key(Qt::Key_Home);
    case Edit::End: return hands.key(Qt::Key_End);
    case Edit::Left: return hands.key(Qt::Key_Left);
    case Edit::Right: return hands.key(Qt::Key_Right);
    case Edit::ShiftHome: return hands.key(Qt::Key_Home, Qt::ShiftModifier);
    case Edit::ShiftEnd: return hands.key(Qt::Key_End, Qt::ShiftModifier);
    case Edit::ShiftLeft: return hands.key(Qt::Key_Left, Qt::ShiftModifier);
    case Edit::ShiftRight: return hands.key(Qt::Key_Right, Qt::ShiftModifier);
    }
    return false;
}

// Where a text box stands: its text, caret and selection.
struct BoxState {
    QString text;
    int cursor = 0, selectionStart = -1;
    qsizetype selectionLength = 0;
    static BoxState of(const QLineEdit &box)
    {
        return {box.text(), box.cursorPosition(), box.selectionStart(), box.selectedText().size()};
    }
};

// The model: a plain text box in a window of its own.
class PlainBox : public QWidget {
public:
    PlainBox()
    {
        setWindowTitle(QStringLiteral("Casella di testo"));
        auto *row = new QHBoxLayout(this);
        line = new QLineEdit(this);
        line->setObjectName(QStringLiteral("Testo"));
        row->addWidget(line);
        resize(320, 60);
    }

    // The edits made by the hands in the plain box, from a field's state;
    // its text at the end, or why the edits did not reach it.
    std::optional<QString> play(testsupport::RealInput &hands, const BoxState &from, int maxLength, const QList<Edit> &edits,
                                QString &why)
    {
        line->setMaxLength(maxLength);
        show();
        raise();
        activateWindow();
        if (!QTest::qWaitForWindowExposed(this) || !hands.waitActive(this)) {
            why = QStringLiteral("the plain box never got the keyboard");
            return std::nullopt;
        }
        line->setFocus(Qt::OtherFocusReason);
        line->setText(from.text);
        if (from.selectionLength > 0) {
            // The caret at the selection's end where the field had it there.
            if (from.cursor == from.selectionStart)
                line->setSelection(from.selectionStart + int(from.selectionLength), -int(from.selectionLength));
            else
                line->setSelection(from.selectionStart, int(from.selectionLength));
        } else {
            line->setCursorPosition(from.cursor);
        }
        QApplication::processEvents();
        for (const Edit &e : edits)
            if (!codefields::play(hands, e)) {
                why = QStringLiteral("\"%1\" did not reach the plain box").arg(describe(e));
                return std::nullopt;
            }
        const QString out = line->text();
        hide();
        return out;
    }

    QLineEdit *line = nullptr;
};

// What a run did in a window: where the field stood when the keyboard came
// in, what it showed after the edits, the message boxes answered.
struct WindowRun {
    BoxState start;
    QString shown;
    int maxLength = 32767;
    QStringList heard;
    QString fault; // the run could not be made
};

// Brings the keyboard into the field by a click after its text's end.
inline bool clickInto(testsupport::RealInput &hands, QLineEdit *field)
{
    return hands.click(field, QPoint(field->width() - 6, field->height() / 2))
           && QTest::qWaitFor([&] { return field->hasFocus(); }, 5000);
}

inline QStringList leaveDialog(testsupport::RealInput &hands, QDialog &dialog, Leave leave, QWidget *ok, QWidget *cancel,
                               Qt::Key mnemonic, bool mnemonicCancels, QString &fault);

// A run in a dialog on the screen: the keyboard brought into the field, the
// edits, the way out (`mnemonic`: the Alt key the run's mnemonic presses;
// `mnemonicCancels`: it is the cancel button's),
// every message box answered. Still open after a way out that kept the
// field, the dialog is kept with OK when nothing was said, else left with
// its cancel button, as a person then does.
inline WindowRun runInDialog(testsupport::RealInput &hands, QDialog &dialog, QLineEdit *field, const EditRun &r,
                             QWidget *ok, QWidget *cancel, Qt::Key mnemonic, bool mnemonicCancels)
{
    WindowRun out;
    if (!field || !hands.waitActive(&dialog)) {
        out.fault = QStringLiteral("the window never got the keyboard");
        dialog.reject();
        return out;
    }
    if (!clickInto(hands, field)) {
        out.fault = QStringLiteral("the click did not bring the keyboard into the field");
        dialog.reject();
        return out;
    }
    out.start = BoxState::of(*field);
    out.maxLength = field->maxLength();
    for (const Edit &e : r.edits)
        if (!play(hands, e)) {
            out.fault = QStringLiteral("\"%1\" did not reach the field").arg(describe(e));
            break;
        }
    out.shown = field->text();
    out.heard = leaveDialog(hands, dialog, r.leave, ok, cancel, mnemonic, mnemonicCancels, out.fault);
    return out;
}

// Leaves a dialog on the screen the run's way (`mnemonic`: the Alt key the
// run's mnemonic presses; `mnemonicCancels`: it is the cancel button's),
// every message box answered; what they said. Still open after a way out
// that kept what was typed, the dialog is kept with OK when nothing was said,
// else left with its cancel button, as a person then does.
inline QStringList leaveDialog(testsupport::RealInput &hands, QDialog &dialog, Leave leave, QWidget *ok, QWidget *cancel,
                               Qt::Key mnemonic, bool mnemonicCancels, QString &fault)
{
    QStringList heard;
    const bool drops = dropsAll(leave) || (leave == Leave::Mnemonic && mnemonicCancels);
    // A click the X server never handed back, on a busy machine, is made
    // once more; twice lost, the run says so.
    const auto press = [&](QWidget *button) {
        const QPoint middle(button->width() / 2, button->height() / 2);
        if (hands.click(button, middle) || hands.click(button, middle))
            return true;
        fault = QStringLiteral("the click on «%1» did not come back from the X server (%2)")
                    .arg(button->objectName(), hands.lastMiss);
        return false;
    };
    switch (leave) {
    case Leave::Tab: hands.key(Qt::Key_Tab); break;
    case Leave::BackTab: hands.key(Qt::Key_Tab, Qt::ShiftModifier); break;
    case Leave::Return: hands.key(Qt::Key_Return); break;
    case Leave::Ok: press(ok); break;
    case Leave::Mnemonic: hands.key(mnemonic, Qt::AltModifier); break;
    case Leave::Escape: hands.key(Qt::Key_Escape); break;
    case Leave::Cancel: press(cancel); break;
    case Leave::Click: break; // where, the caller knows: not a way out of these windows
    }
    // A refusal's box answered, the dialog closed or its keyboard back.
    const auto settled = [&] {
        heard += hands.takeMessages();
        QWidget *modal = QApplication::activeModalWidget();
        return !hands.answering() && (!modal || modal == &dialog)
               && (!dialog.isVisible() || hands.holdsKeyboard(&dialog));
    };
    static_cast<void>(QTest::qWaitFor(settled, 15000));
    // A button pressed by its mnemonic goes down and up before it acts.
    if (drops)
        static_cast<void>(QTest::qWaitFor([&] { return settled() && !dialog.isVisible(); }, 3000));
    if (dialog.isVisible() && heard.isEmpty() && !drops) {
        press(ok);
        static_cast<void>(QTest::qWaitFor(settled, 15000));
    }
    if (dialog.isVisible()) {
        press(cancel);
        static_cast<void>(QTest::qWaitFor(settled, 15000));
    }
    // A field that refuses again as the button takes the keyboard keeps the
    // window open: Escape drops what was typed and leaves.
    if (dialog.isVisible()) {
        hands.key(Qt::Key_Escape);
        static_cast<void>(QTest::qWaitFor(settled, 15000));
    }
    if (dialog.isVisible()) {
        fault = QStringLiteral("the window stays open after its cancel button and Escape");
        dialog.reject();
    }
    return heard;
}

// The seed of a field's runs, printed; TARVELLO_CODE_FIELDS_SEED replays one.
inline quint32 seedFor(const QString &field)
{
    const quint32 seed = qEnvironmentVariableIsSet("TARVELLO_CODE_FIELDS_SEED")
        ? quint32(qEnvironmentVariable("TARVELLO_CODE_FIELDS_SEED").toUInt())
        : quint32(QDateTime::currentMSecsSinceEpoch());
    std::cout << "seed of the runs of «" << field.toStdString() << "»: TARVELLO_CODE_FIELDS_SEED=" << seed << std::endl;
    return seed;
}

inline int runsOr(int byDefault)
{
    return qEnvironmentVariableIsSet("TARVELLO_CODE_FIELDS_RUNS") ? qEnvironmentVariableIntValue("TARVELLO_CODE_FIELDS_RUNS")
                                                                   : byDefault;
}

// What the field must show after the edits: the plain box's text, in
// capitals where the field writes them.
inline QString shownByModel(const QString &plain, bool upper) { return upper ? plain.toUpper() : plain; }

// Whether every message names the field (its caption, or the words that name it).
inline bool allName(const QStringList &messages, const QString &caption)
{
    return std::all_of(messages.cbegin(), messages.cend(),
                       [&](const QString &m) { return m.contains(caption, Qt::CaseInsensitive); });
}

// The judgement of a run once the window is gone: `model` the value the rule
// stores for the text typed (none: refused), `stored` what was read back,
// `before` what was stored before. Empty when right, else what went wrong.
// Told for every run with TARVELLO_CODE_FIELDS_TRACE set.
inline void trace(const EditRun &run, const std::optional<QString> &model, const QString &stored, const QStringList &heard)
{
    if (qEnvironmentVariableIsSet("TARVELLO_CODE_FIELDS_TRACE"))
        std::cout << run.describe().toStdString() << "\n  meant " << (model ? "\"" + model->toStdString() + "\"" : "a refusal")
                  << ", stored \""
                  << stored.toStdString() << "\", said: " << heard.join(u'|').toStdString() << std::endl;
}

inline QString judge(const EditRun &run, const QString &caption, const std::optional<QString> &model, const QString &stored,
                     const QString &before, const QStringList &messages)
{
    trace(run, model, stored, messages);
    if (dropsAll(run.leave)) {
        if (stored != before)
            return QStringLiteral("stored \"%1\" though left by %2 (was \"%3\")").arg(stored, QLatin1String(nameOf(run.leave)), before);
        if (!messages.isEmpty() && (model || !allName(messages, caption)))
            return QStringLiteral("said \"%1\" while left by %2").arg(messages.join(u'|'), QLatin1String(nameOf(run.leave)));
        return {};
    }
    if (model) {
        if (!messages.isEmpty())
            return QStringLiteral("refused \"%1\" (meant to store \"%2\")").arg(messages.join(u'|'), *model);
        if (stored != *model)
            return QStringLiteral("stored \"%1\", meant \"%2\"").arg(stored, *model);
        return {};
    }
    if (messages.isEmpty())
        return QStringLiteral("took it without a word (stored \"%1\"), meant a refusal naming «%2»").arg(stored, caption);
    if (!allName(messages, caption))
        return QStringLiteral("refused without naming «%1»: %2").arg(caption, messages.join(u'|'));
    if (stored != before)
        return QStringLiteral("refused, yet stored \"%1\" (was \"%2\")").arg(stored, before);
    return {};
}

// An account of the accounting program's chart, by its parts.
struct ChartRow {
    QString csp, conto, sottoconto, partitario;
};

// The model of a field that holds an account: what it stores for a text
// typed (the chart's own writing of the account named, the same key in
// another case taken as it; nothing for a blank text), none when refused: an
// account the chart lacks, a conto, a sottoconto that has ledger accounts.
inline std::optional<QString> accountModel(const QList<ChartRow> &chart, const QString &typed)
{
    const QString key = typed.trimmed();
    if (key.isEmpty())
        return QString();
    const ChartRow *found = nullptr;
    for (const ChartRow &r : chart)
        if (r.csp == key)
            found = &r;
    if (!found)
        for (const ChartRow &r : chart)
            if (r.csp.toUpper() == key.toUpper() && (!found || r.csp < found->csp))
                found = &r;
    if (!found)
        return std::nullopt;
    if (!found->partitario.trimmed().isEmpty())
        return found->csp;
    if (found->sottoconto.trimmed().isEmpty())
        return std::nullopt;
    for (const ChartRow &r : chart)
        if (r.conto == found->conto && r.sottoconto == found->sottoconto && !r.partitario.trimmed().isEmpty())
            return std::nullopt;
    return found->csp;
}

} // namespace codefields
