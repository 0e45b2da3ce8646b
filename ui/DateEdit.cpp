#include "ui/DateEdit.h"

#include "ui/DBSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QScopedValueRollback>


namespace ui {

namespace {

const QString DayMonthYear = QStringLiteral("dd/MM/yyyy");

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
            m_typing.stop();
    });
}

QString DateEdit::typedText() const
{
    if (!m_typing.isTyping())
        return lineEdit()->text();
    return m_typing.text(m_committed.isValid() ? m_committed : date());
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
    const QDate date = typedDate(text, minimumDate(), maximumDate());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

void DateEdit::showTyped()
{
    const QScopedValueRollback showing(m_showing, true);
    const QDate shown = m_committed.isValid() ? m_committed : date();
    lineEdit()->setText(m_typing.text(shown));
    lineEdit()->setCursorPosition(m_typing.cursor(shown));
}

void DateEdit::putBack(const QDate &date)
{
    m_typing.stop();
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
        if (m_typing.isTyping() || *taken != date())
            putBack(*taken);
        m_committed = *taken;
        return true;
    }
    // The date goes back before the message shows, so that the focus leaving
    // for the message finds nothing more to refuse.
    putBack(m_committed.isValid() ? m_committed : date());
    selectAll(); // typed again from its first place
    showError(m_ui, dateRefusal(fieldCaption(this), text));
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
        if (m_typing.isTyping())
            putBack(m_committed);
        event->ignore();
        return;
    }
    if (displayFormat() == DayMonthYear) {
        if (m_typing.isTyping() && key == Qt::Key_Backspace) {
            if (m_typing.backspace()) {
                showTyped();
            } else {
                putBack(m_committed);
                selectAll();
            }
            event->accept();
            return;
        }
        if (DateTyping::isLetterWithAlt(event)) {
            event->accept();
            return;
        }
        // Wherever the cursor stands, the first key typed starts the date
        // anew from its first place; a "/" never leaves the box.
        if (isTypingKey(event)) {
            if (!m_typing.isTyping())
                m_typing.start();
            m_typing.add(event->text());
            showTyped();
            event->accept();
            return;
        }
    }
    if (m_typing.isTyping() && !isModifierKey(key)) {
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
    if (m_typing.isTyping()) {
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
