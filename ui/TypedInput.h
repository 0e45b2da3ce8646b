#pragma once

#include <Qt>

class QKeyEvent;
class QWidget;

namespace ui {

// A field a person types a value into, that takes what was typed or refuses
// it with a message naming the field. A refusal holds back what the person
// did to go on, so that nothing is saved with the value the field had before
// and the person is told once, with the keyboard still in the field:
//   - Return does not reach the window's default button;
//   - the click that took the keyboard away is not acted on, and the
//     keyboard comes back to the field;
//   - a shortcut or a button's mnemonic pressed in the field is not run.
class TypedInput {
public:
    virtual ~TypedInput() = default;

    // Takes the text typed into the field, or refuses it with its message.
    // True when there was nothing to take or it was taken.
    virtual bool takeTyped() = 0;

protected:
    // Makes sure the shortcuts of the program are held back by a refusal.
    TypedInput();

    // Enter pressed in the field: true when the field refused what was typed,
    // and the key is to go no further (the caller accepts the event).
    bool refusesEnter(const QKeyEvent *event);

    // The field has refused what was typed on losing the keyboard: when a
    // click took it away, that click is not acted on and the keyboard comes
    // back to the field.
    static void holdBackTheClick(QWidget *field, Qt::FocusReason reason);
};

} // namespace ui
