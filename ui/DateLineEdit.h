#pragma once

#include "ui/DateTyping.h"
#include "ui/TypedInput.h"

#include <QDate>
#include <QLineEdit>

namespace platform {
class IUserInteraction;
}

namespace ui {

// A date box that may stay empty: edited as a text box and read as every
// date box reads it (DateTyping), or left blank. A text that is no date is
// refused when the box is left, Enter is pressed or a command takes it
// (takeTyped), with a message naming the field, through the refusal gate
// (TypedInput): the box shows again what it held, selected whole, so that
// the next keys replace it.
class DateLineEdit : public QLineEdit, public TypedInput {
    Q_OBJECT
public:
    explicit DateLineEdit(QWidget *parent = nullptr, platform::IUserInteraction *ui = nullptr);

    void setUserInteraction(platform::IUserInteraction *ui) { m_ui = ui; }

    // Takes the text shown (a date or nothing), or refuses it with its message.
    bool takeTyped() override;
    // The date the text shown reads as; invalid when the box is empty or
    // holds no date.
    QDate date() const;
    // Shows a date (an invalid one empties the box), as the date last taken.
    void setDate(const QDate &date);
    bool isBlank() const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The date the box held before the person typed: what a day or a day
    // and month typed alone take the rest from.
    QDate shownDate() const;

    platform::IUserInteraction *m_ui = nullptr;
    QString m_taken; // the text last taken or set: what a refusal puts back
    DateTyping *m_typing = nullptr;
};

} // namespace ui
