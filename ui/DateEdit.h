#pragma once

#include "ui/DateTyping.h"
#include "ui/TypedInput.h"

#include <QDate>
#include <QDateEdit>

#include <optional>

namespace platform {
class IUserInteraction;
}

namespace ui {

// A date typed as a person types it, in every date box that is not bound to
// a field: shown dd/MM/yyyy, edited as a text box (DateTyping: keys go to the
// caret or replace the selection, no sections), and read when the box is
// left or Enter is pressed. A text that is no date ("31/02/2026", "B10", a
// year of fewer than four digits) is refused with a message naming the
// field, through the refusal gate (TypedInput): the box shows its date
// again, selected, and nothing goes on. The calendar (its button, Alt+Down)
// sets a date at once.
class DateEdit : public QDateEdit, public TypedInput {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr, platform::IUserInteraction *ui = nullptr);
    DateEdit(const QDate &date, QWidget *parent = nullptr, platform::IUserInteraction *ui = nullptr);

    // Where a refusal is shown; without one it is logged.
    void setUserInteraction(platform::IUserInteraction *ui) { m_ui = ui; }
    platform::IUserInteraction *userInteraction() const { return m_ui; }

    // Takes the text shown, or refuses it with its message.
    bool takeTyped() override;
    // The date the person typed, taken through the same gate: none when the
    // text shown is refused (the message has been shown). Every command that
    // keeps or registers a date reads it so.
    std::optional<QDate> takenDate();
    // Opens the calendar (Alt+Down does), where the box has one.
    void showCalendar();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // Tab and Shift+Tab leave the box, not its day, month and year.
    bool focusNextPrevChild(bool next) override;

private:
    // The text of a date as the box shows it.
    QString shownText(const QDate &date) const;
    // Stops typing and shows the date again.
    void putBack(const QDate &date);
    // The date follows the text while it is typed, where the text reads as
    // one, for whatever reads it before the box is left; the text stays.
    void followText();

    platform::IUserInteraction *m_ui = nullptr;
    // The date before the person started typing: what a refusal puts back,
    // and what a day or a day and month typed alone take the rest from.
    QDate m_committed;
    DateTyping *m_typing = nullptr;
    bool m_showing = false; // the box shows a date of its own: not a date set from outside
};

} // namespace ui
