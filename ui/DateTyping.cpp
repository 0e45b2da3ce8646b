#include "ui/DateTyping.h"

#include "ui/TypedInput.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStringList>

namespace ui {

namespace {

// Whether a place of a date holds one or two digits.
bool isDayOrMonth(const QString &place)
{
    if (place.isEmpty() || place.size() > 2)
        return false;
    for (const QChar c : place)
        if (!c.isDigit())
            return false;
    return true;
}

bool isYear(const QString &place)
{
    if (place.size() != 4)
        return false;
    for (const QChar c : place)
        if (!c.isDigit())
            return false;
    return true;
}

// The forms a date is typed in: the day alone, the day and the month, whole.
enum class Form { None, Day, DayMonth, Whole };

// Splits a text with no blanks into day, month and year; what it lacks is empty.
Form formOf(const QString &t, QString *day, QString *month, QString *year)
{
    const QStringList places = t.split(QLatin1Char('/'));
    if (places.size() == 1) {
        if (t.size() == 8 && isDayOrMonth(t.left(2)) && isDayOrMonth(t.mid(2, 2)) && isYear(t.mid(4))) {
            *day = t.left(2);
            *month = t.mid(2, 2);
            *year = t.mid(4);
            return Form::Whole;
        }
        if (isDayOrMonth(t)) {
            *day = t;
            return Form::Day;
        }
        return Form::None;
    }
    if (!isDayOrMonth(places[0]) || !isDayOrMonth(places[1]))
        return Form::None;
    *day = places[0];
    *month = places[1];
    if (places.size() == 2)
        return Form::DayMonth;
    if (places.size() == 3 && isYear(places[2])) {
        *year = places[2];
        return Form::Whole;
    }
    return Form::None;
}

QString withoutBlanks(const QString &text)
{
    QString t;
    for (const QChar c : text)
        if (!c.isSpace())
            t += c;
    return t;
}

} // namespace

DateReading readDate(const QString &text, const QDate &shown, const QDate &min, const QDate &max)
{
    DateReading r;
    const QString t = withoutBlanks(text);
    r.text = t;
    if (isBlankDate(t)) {
        r.kind = DateReading::Blank;
        return r;
    }
    QString day, month, year;
    const Form form = formOf(t, &day, &month, &year);
    if (form == Form::None)
        return r;
    if (form != Form::Whole) {
        if (!shown.isValid())
            return r;
        if (form == Form::Day)
            month = shown.toString(QStringLiteral("MM"));
        year = shown.toString(QStringLiteral("yyyy"));
    }
    r.text = QStringLiteral("%1/%2/%3").arg(day, month, year);
    const QDate date(year.toInt(), month.toInt(), day.toInt());
    if (!date.isValid() || (min.isValid() && date < min) || (max.isValid() && date > max))
        return r;
    r.kind = DateReading::Taken;
    r.date = date;
    return r;
}

DateTyping::DateTyping(QLineEdit *edit) : QObject(edit), m_edit(edit), m_watched(edit)
{
    edit->installEventFilter(this);
}

void DateTyping::arrived(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
        m_recording = true;
        m_keys.clear();
        break;
    case Qt::MouseFocusReason:
        break; // the click's own press starts the keys anew
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        // Back from another window or a pop-up: what was typed goes on.
        break;
    default:
        stop();
        break;
    }
}

bool DateTyping::keyPress(const QKeyEvent *event)
{
    if (isKeyWithAlt(event))
        return true; // a mnemonic that no button took types nothing into a date
    const int key = event->key();
    if (isModifierKey(key) || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab
        || key == Qt::Key_Backtab || key == Qt::Key_Escape)
        return false; // no edit: the box is left, or nothing happens yet
    const QString text = event->text();
    if (m_recording && isTypingKey(event) && text.size() == 1
        && (text.front().isDigit() || text.front() == QLatin1Char('/')))
        m_keys += text;
    else
        stop();
    return false;
}

void DateTyping::stop()
{
    m_recording = false;
    m_keys.clear();
}

DateReading DateTyping::read(const QDate &shown, const QDate &min, const QDate &max) const
{
    const DateReading plain = readDate(m_edit ? m_edit->text() : QString(), shown, min, max);
    if (plain.kind != DateReading::Refused || !isTyping())
        return plain;
    // The keys typed at once after the keyboard arrived, when they are a
    // whole date: not a day alone, which a click's place would make a part.
    QString day, month, year;
    const Form form = formOf(m_keys, &day, &month, &year);
    if (form != Form::DayMonth && form != Form::Whole)
        return plain;
    // Refused too, the date typed whole is what the person meant: the
    // refusal names it.
    return readDate(m_keys, shown, min, max);
}

bool DateTyping::eventFilter(QObject *watched, QEvent *event)
{
    // Known by identity: the line edit may be half destroyed (its focus
    // leaving as it goes), no line edit any more.
    if (watched != m_watched || !qobject_cast<QLineEdit *>(watched))
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        arrived(static_cast<QFocusEvent *>(event)->reason());
        return false;
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress:
        // A click places the caret: the keys typed after it are kept anew,
        // unless it selects.
        m_recording = true;
        m_keys.clear();
        return false;
    case QEvent::MouseButtonDblClick:
        stop();
        return false;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        if (m_recording && m_edit->hasSelectedText())
            stop(); // a selection by the mouse
        return false;
    default:
        return false;
    }
}

QDate typedDate(const QString &text, const QDate &min, const QDate &max)
{
    QString day, month, year;
    if (formOf(withoutBlanks(text), &day, &month, &year) != Form::Whole)
        return {};
    const DateReading r = readDate(text, QDate(), min, max);
    return r.kind == DateReading::Taken ? r.date : QDate();
}

bool isBlankDate(const QString &text)
{
    for (const QChar c : text)
        if (c != QLatin1Char('/') && !c.isSpace() && c != QLatin1Char('_'))
            return false;
    return true;
}

QString dateRefusal(const QString &caption, const QString &text)
{
    const QString shown = text.trimmed();
    const QString sentence = isBlankDate(shown) ? QStringLiteral("manca la data.")
                                                : QStringLiteral("«%1» non è una data valida.").arg(shown);
    return caption.isEmpty() ? sentence.left(1).toUpper() + sentence.mid(1)
                             : QStringLiteral("«%1»: %2").arg(caption, sentence);
}

} // namespace ui
