#include "ui/DateLineEdit.h"

#include "ui/DBSupport.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace ui {

namespace {

const QString DateLineFormat = QStringLiteral("dd/MM/yyyy");

} // namespace

DateLineEdit::DateLineEdit(QWidget *parent, platform::IUserInteraction *ui) : QLineEdit(parent), m_ui(ui)
{
    setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
    m_typing = new DateTyping(this);
    // A text set by the program (a date shown, the calendar) is what a
    // refusal goes back to; one the person edits is not.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!isModified()) {
            m_taken = text();
            m_typing->stop();
        }
    });
}

bool DateLineEdit::isBlank() const
{
    return isBlankDate(text());
}

QDate DateLineEdit::shownDate() const
{
    return typedDate(m_taken);
}

QDate DateLineEdit::date() const
{
    const DateReading reading = m_typing->read(shownDate());
    return reading.kind == DateReading::Taken ? reading.date : QDate();
}

void DateLineEdit::setDate(const QDate &date)
{
    setText(date.isValid() ? date.toString(DateLineFormat) : QString());
    m_taken = text();
    m_typing->stop();
}

bool DateLineEdit::takeTyped()
{
    const DateReading reading = m_typing->read(shownDate());
    if (reading.kind != DateReading::Refused) {
        setDate(reading.date);
        return true;
    }
    // What the box held goes back before the message shows, so that the
    // focus leaving for the message finds nothing more to refuse.
    setText(m_taken);
    m_typing->stop();
    selectAll();
    showError(m_ui, dateRefusal(fieldCaption(this), reading.text));
    return false;
}

void DateLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Entered by the keyboard or the program, the whole date is selected.
    const Qt::FocusReason reason = event->reason();
    if (!isModified() && reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason
        && reason != Qt::ActiveWindowFocusReason)
        selectAll();
}

void DateLineEdit::focusOutEvent(QFocusEvent *event)
{
    if (keyboardGoesAway(event->reason())) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    const bool taken = keyboardLeaves(event->reason());
    QLineEdit::focusOutEvent(event);
    if (!taken)
        comeBack(event->reason());
}

void DateLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (refusesEnter(event)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // What was typed goes; the key goes on to the window.
        if (text() != m_taken)
            setText(m_taken);
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace ui
