#pragma once

#include "ui/DateTyping.h"
#include "ui/TypedInput.h"

#include <QDate>
#include <QLineEdit>

namespace platform {
class IUserInteraction;
}

namespace ui {

// A date box that may stay empty: typed dd/MM/yyyy as every date box types
// it (DateTyping), or left blank. A text that is no date is refused when the
// box is left, Enter is pressed or a command takes it (takeTyped), with a
// message naming the field, through the refusal gate (TypedInput): the box
// shows again what it held, selected whole, so that the next keys replace it.
class DateLineEdit : public QLineEdit, public TypedInput {
    Q_OBJECT
public:
    explicit DateLineEdit(QWidget *parent = nullptr, platform::IUserInteraction *ui = nullptr);

    void setUserInteraction(platform::IUserInteraction *ui) { m_ui = ui; }

    // Takes the text shown (a date or nothing), or refuses it with its message.
    bool takeTyped() override;
    // The date shown; invalid when the box is empty or holds no date.
    QDate date() const;
    // Shows a date (an invalid one empties the box), as the date last taken.
    void setDate(const QDate &date);
    bool isBlank() const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    platform::IUserInteraction *m_ui = nullptr;
    QString m_taken; // the text last taken: what a refusal puts back
    DateTyping m_typing;
};

} // namespace ui
