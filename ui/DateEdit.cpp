#include "ui/DateEdit.h"

#include "ui/DBSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QScopedValueRollback>

#include <array>

namespace ui {

namespace {

const QString DayMonthYear = QStringLiteral("dd/MM/yyyy");

// The places of a date typed as dd/MM/yyyy, split as they were typed:
// each place ends when it is full or at a "/"; a "/" just after a place
// that filled itself ends nothing more. None when the keys are no such
// date (a letter, a fifth digit of the year, a "/" too many).
std::optional<std::array<QString, 3>> typedPlaces(const QString &typed, int *reached)
{
    static constexpr int widths[3] = {2, 2, 4};
    std::array<QString, 3> places;
    int place = 0;
    bool filled = false; // the last digit filled its place and moved on
    for (const QChar c : typed) {
        if (c.isDigit()) {
            if (place > 2 || places[place].size() == widths[place])
                return std::nullopt;
            places[place] += c;
            filled = false;
            if (places[place].size() == widths[place] && place < 2) {
                ++place;
                filled = true;
            }
        } else if (c == QLatin1Char('/')) {
            if (filled)
                filled = false;
            else if (place < 2 && !places[place].isEmpty())
                ++place;
            else
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    *reached = place;
    return places;
}

} // namespace

DateEdit::DateEdit(QWidget *parent, platform::IUserInteraction *ui) : DateEdit(QDate(), parent, ui) {}

DateEdit::DateEdit(const QDate &date, QWidget *parent, platform::IUserInteraction *ui) : QDateEdit(parent), m_ui(ui)
{
    setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    setDisplayFormat(DayMonthYear);
    if (date.isValid())
        setDate(date);
    m_committed = this->date();
    // A date set from outside (the program, the calendar) ends the typing.
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!m_showing)
            m_typing = false;
    });
}

QString DateEdit::typedText() const
{
    if (!m_typing)
        return lineEdit()->text();
    int reached = 0;
    const auto places = typedPlaces(m_typed, &reached);
    if (!places)
        return m_typed;
    const QDate shown = m_committed.isValid() ? m_committed : date();
    const QString shownPlaces[3] = {shown.toString(QStringLiteral("dd")), shown.toString(QStringLiteral("MM")),
                                    shown.toString(QStringLiteral("yyyy"))};
    QStringList text;
    for (int i = 0; i < 3; ++i)
        text << ((*places)[i].isEmpty() && (i > reached || i == reached) ? shownPlaces[i] : (*places)[i]);
    return text.join(QLatin1Char('/'));
}

std::optional<QDate> DateEdit::dateOf(const QString &text) const
{
    if (displayFormat() != DayMonthYear) {
        QString probe = text;
        int pos = 0;
        if (validate(probe, pos) != QValidator::Acceptable)
            return std::nullopt;
        return dateTimeFromText(text).date();
    }
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3 || parts[2].size() != 4)
        return std::nullopt;
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok || parts[i].isEmpty() || parts[i].size() > (i == 2 ? 4 : 2))
            return std::nullopt;
    }
    const QDate date(values[2], values[1], values[0]);
    if (!date.isValid() || date < minimumDate() || date > maximumDate())
        return std::nullopt;
    return date;
}

void DateEdit::showTyped()
{
    const QScopedValueRollback showing(m_showing, true);
    const QString text = typedText();
    lineEdit()->setText(text);
    int reached = 0;
    const auto places = typedPlaces(m_typed, &reached);
    int end = int(text.size());
    if (places) {
        // The cursor after the last place typed into.
        end = 0;
        for (int i = 0; i <= reached && i < 3; ++i)
            end += int((i < reached || !(*places)[i].isEmpty() ? (*places)[i].size() : 0)) + (i > 0 ? 1 : 0);
        end = std::min(end, int(text.size()));
    }
    lineEdit()->setCursorPosition(end);
}

void DateEdit::putBack(const QDate &date)
{
    m_typing = false;
    m_typed.clear();
    {
        const QScopedValueRollback showing(m_showing, true);
        setDate(date);
    }
    lineEdit()->setText(textFromDateTime(dateTime()));
}

bool DateEdit::takeTyped()
{
    const QString text = typedText();
    if (const std::optional<QDate> taken = dateOf(text)) {
        if (m_typing || *taken != date())
            putBack(*taken);
        m_committed = *taken;
        return true;
    }
    const QString name = fieldCaption(this);
    const QString shown = text.trimmed();
    bool blank = true;
    for (const QChar c : shown)
        blank = blank && (c == QLatin1Char('/') || c.isSpace());
    const QString sentence = blank ? QStringLiteral("manca la data.")
                                   : QStringLiteral("«%1» non è una data valida.").arg(shown);
    // The date goes back before the message shows, so that the focus leaving
    // for the message finds nothing more to refuse.
    putBack(m_committed.isValid() ? m_committed : date());
    selectAll(); // typed again from its first place
    showError(m_ui, name.isEmpty() ? sentence.left(1).toUpper() + sentence.mid(1)
                                   : QStringLiteral("«%1»: %2").arg(name, sentence));
    return false;
}

std::optional<QDate> DateEdit::takenDate()
{
    if (!takeTyped())
        return std::nullopt;
    return date();
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (refusesEnter(event)) {
            // Refused: Enter does not go on to the dialog's default button.
            event->accept();
            return;
        }
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Escape) {
        // What was typed goes; the key goes on to the window.
        if (m_typing)
            putBack(m_committed);
        event->ignore();
        return;
    }
    const QString text = event->text();
    const bool typed = !text.isEmpty() && text.front().isPrint()
                       && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (m_typing && key == Qt::Key_Backspace) {
        m_typed.chop(1);
        if (m_typed.isEmpty()) {
            putBack(m_committed);
            selectAll();
        } else {
            showTyped();
        }
        event->accept();
        return;
    }
    if (typed && displayFormat() == DayMonthYear) {
        // From the first place the whole date is typed anew.
        const bool fromStart = lineEdit()->hasSelectedText() ? lineEdit()->selectionStart() == 0
                                                             : lineEdit()->cursorPosition() == 0;
        if (!m_typing && fromStart) {
            m_typing = true;
            m_typed.clear();
        }
        if (m_typing) {
            m_typed += text;
            showTyped();
            event->accept();
            return;
        }
    }
    const bool modifierOnly = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
                              || key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
    if (m_typing && !modifierOnly) {
        // Any other key (a move, the calendar) takes what was typed first.
        if (!takeTyped()) {
            event->accept();
            return;
        }
    }
    QDateEdit::keyPressEvent(event);
}

void DateEdit::focusInEvent(QFocusEvent *event)
{
    // Back from a message or the calendar with a date being typed: it waits.
    if (m_typing) {
        QDateEdit::focusInEvent(event);
        showTyped();
        return;
    }
    m_committed = date();
    QDateEdit::focusInEvent(event);
    // Entered by the keyboard or the program, the whole date is selected:
    // what is typed replaces it from its first place.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        selectAll();
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    if (keyboardGoesAway(event->reason())) {
        // Not the box's own: it would show its date again over what is typed.
        QCoreApplication::sendEvent(lineEdit(), event);
        QWidget::focusOutEvent(event);
        return;
    }
    const bool taken = keyboardLeaves(event->reason());
    QDateEdit::focusOutEvent(event);
    m_committed = date();
    if (!taken)
        comeBack(event->reason());
}

} // namespace ui

namespace ui {

bool DateEdit::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

} // namespace ui
