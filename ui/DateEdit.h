#pragma once

#include "ui/TypedInput.h"

#include <QDate>
#include <QDateEdit>

#include <optional>

namespace platform {
class IUserInteraction;
}

namespace ui {

// A date typed as a person types it, in every date box that is not bound to
// a field: dd/MM/yyyy unless set otherwise, the keyboard in the day when the box
// is entered by the keyboard or by the program, so that "15/12/2026",
// "15122026" and "5/3/2026" typed at once are taken as typed: the "/" after a
// day or month that filled its place does not skip the next one, and a day
// the month shown lacks ("29" over a November, then "02/2024") is not cut
// to one it has.
// A text that is no date is refused when the box is left or Enter is
// pressed, with a message naming the field; the box shows its date again
// and Enter goes no further.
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

private:
    // Refuses the shown text when it is no date: the box shows its date
    // again and the message says why. False when the text was refused.
    bool acceptShownText();
    // The date as the person typed it, with the day typed.
    QString typedText() const;
    // Gives back the day typed once the date shown has it.
    void keepTypedDay();

    platform::IUserInteraction *m_ui = nullptr;
    // The date before the person started typing: what a refusal puts back
    // (the day and month typed are taken as they are typed).
    QDate m_committed;
    // The last digit filled its place and moved on to the next one.
    bool m_movedOn = false;
    // The day the person typed, while the box may show another (0: none).
    int m_typedDay = 0;
    QString m_dayDigits; // the digits typed into the day so far
};

} // namespace ui
