#pragma once

#include <QValidator>

class QLineEdit;

namespace platform {
class IUserInteraction;
}

namespace ui {

// Turns the letters a to z upper case as they are typed (other letters stay
// as typed, as the stored codes expect).
class UpperCaseValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
    static QString upper(const QString &text);
};

// Where a line edit's selection starts from: the end of it the caret is not
// at (Shift with a move extends it from there); the caret when nothing is
// selected.
int selectionAnchor(const QLineEdit &edit);

// Gives an edit the upper-case behaviour.
void makeUpperCase(QLineEdit *edit);
// Makes an edit a number field: right-aligned, and typed freely; what is
// typed is read, when the field is left, by platform::ReadTypedNumber, which
// refuses what it cannot read (so a letter typed by mistake is not dropped
// unseen, and "1.000.000" stays as typed).
void makeNumberEdit(QLineEdit *edit);
// A number edit that refuses, when it is left or Enter is pressed, a text
// that is no number: the message names the field (fieldCaption), the text it
// had before comes back, and a refused Enter goes no further (the dialog's
// default button is not pressed). An empty text is taken.
void makeRefusingNumberEdit(QLineEdit *edit, platform::IUserInteraction *ui);
// Makes an edit a field shown only: nothing can be typed into it, but a
// click gives it the keyboard (its text can be selected and copied), so
// that keys typed after the click change nothing anywhere, rather than
// going on into the field the person was in before. Tab passes it by.
void makeShownOnly(QLineEdit *edit);
// From now on a grey (disabled) field of any window holds to the same rule:
// a click on it takes the keyboard from the field the person was in, so that
// the keys typed next change nothing, and Tab goes on from the grey field.
// Called once as the program starts; calling it again changes nothing.
void installGreyBoxRule();

} // namespace ui
