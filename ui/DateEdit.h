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
// a field: dd/MM/yyyy unless set otherwise, typed as DateTyping says
// wherever the box was entered or clicked. A text that is no date ("31/02/2026", "B10", a year of fewer
// than four digits) is refused when the box is left or Enter is pressed,
// with a message naming the field, through the refusal gate (TypedInput):
// the box shows its date again, selected, and nothing goes on.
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

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Tab and Shift+Tab leave the box, not its day, month and year.
    bool focusNextPrevChild(bool next) override;

private:
    // The text the box stands for: what was typed, with what was not typed
    // of the date taken from the date shown.
    QString typedText() const;
    // The date of a text, none when it is no date the box may hold.
    std::optional<QDate> dateOf(const QString &text) const;
    // Shows what is being typed.
    void showTyped();
    // Stops typing and shows the date again.
    void putBack(const QDate &date);

    platform::IUserInteraction *m_ui = nullptr;
    // The date before the person started typing: what a refusal puts back.
    QDate m_committed;
    // The date being typed, from its first place.
    DateTyping m_typing;
    bool m_showing = false; // the box shows what is typed: not a date set from outside
};

} // namespace ui
