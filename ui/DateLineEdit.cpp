#include "ui/DateLineEdit.h"

#include "ui/DBSupport.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace ui {

DateLineEdit::DateLineEdit(QWidget *parent, platform::IUserInteraction *ui) : QLineEdit(parent), m_ui(ui)
{
    setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
    // A text set by the program (a date shown, the calendar) ends the typing
    // and is what a refusal goes back to.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_typing.isTyping())
            m_taken = text();
    });
}

bool DateLineEdit::isBlank() const
{
    return isBlankDate(text());
}

QDate DateLineEdit::date() const
{
    return isBlank() ? QDate() : typedDate(text());
}

void DateLineEdit::setDate(const QDate &date)
{
    m_typing.stop();
    setText(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    m_taken = text();
}

bool DateLineEdit::takeTyped()
{
    if (isBlank() || date().isValid()) {
        m_typing.stop();
        if (isBlank())
            clear();
        else
            setText(date().toString(QStringLiteral("dd/MM/yyyy")));
        m_taken = text();
        return true;
    }
    const QString typed = text();
    // What the box held goes back before the message shows, so that the
    // focus leaving for the message finds nothing more to refuse.
    m_typing.stop();
    setText(m_taken);
    selectAll();
    showError(m_ui, dateRefusal(fieldCaption(this), typed));
    return false;
}

void DateLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Entered by the keyboard or the program, the whole date is selected.
    const Qt::FocusReason reason = event->reason();
    if (!m_typing.isTyping() && reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason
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
        if (m_typing.isTyping()) {
            m_typing.stop();
            setText(m_taken);
        }
        event->ignore();
        return;
    }
    const QDate shown = typedDate(m_taken);
    if (m_typing.keyPress(this, event, shown, {}, [this] { setText(m_taken); })) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace ui
