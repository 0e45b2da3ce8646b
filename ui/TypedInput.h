#pragma once

#include <Qt>

class QEvent;
class QKeyEvent;
class QObject;
class QWidget;

namespace ui {

// Marks a button or an action as a command that leaves what is being typed
// ("Annulla", "Esci senza salvare", a window's cancel): it is never held
// back by a refusal, and a text that cannot be taken is dropped without a
// word when it runs. Buttons of a QDialogButtonBox in the reject role, and
// buttons and actions whose text begins with "Annulla" or "Esci senza", are
// leaving commands without being marked; `leaving` false unmarks one.
void markLeaving(QObject *command, bool leaving = true);
// Whether the object (a button, an action, the widget clicked) is a leaving command.
bool isLeavingCommand(const QObject *command);

// After a refusal the keyboard is in the refused field, its value selected
// whole so that the next keys replace it; when a click took the keyboard
// away, that click is not acted on. For every field kind, cell editors too.
void keyboardBackAfterRefusal(QWidget *field, Qt::FocusReason reason);

// A field a person types a value into, that takes what was typed or refuses
// it with a message naming the field. One rule for every way out of it:
//   - Tab, Shift+Tab, a click, Return, a shortcut or a button's mnemonic
//     take what was typed; a refusal shows its message once and holds back
//     what the person did to go on: the keyboard stays in the field, with
//     its value selected whole, Return does not reach the default button,
//     the click and the shortcut are not acted on;
//   - a leaving command (see markLeaving), Escape and the window closing
//     are never held back and show no refusal: a text that cannot be taken
//     is dropped, the field shows its value again;
//   - the keyboard going to another window (a message, a pop-up, another
//     program) is no leaving: what was typed waits, unread.
class TypedInput {
public:
    virtual ~TypedInput() = default;

    // Takes the text typed into the field, or refuses it with its message.
    // True when there was nothing to take or it was taken.
    virtual bool takeTyped() = 0;
    // Takes the text typed when it can be taken; one that cannot is dropped
    // without a word and the field shows its value again.
    void takeOrDropQuietly();

    // The typed input of a widget: the widget itself, or what watches it.
    static TypedInput *of(QWidget *widget);

protected:
    // The input watches a widget that is not itself.
    void watch(QWidget *widget);

    // Makes sure the shortcuts of the program are held back by a refusal.
    TypedInput();

    // The widget the person types into (the field itself unless said otherwise).
    virtual QWidget *typedWidget();

    // Enter pressed in the field: true when the field refused what was typed,
    // and the key is to go no further (the caller accepts the event).
    bool refusesEnter(const QKeyEvent *event);

    // The keyboard leaves the field for `reason`, before the field's own
    // focus-out: takes what was typed, leaves it waiting, drops it quietly
    // or refuses it (the message shown). False when refused: the field then
    // calls comeBack() once its own focus-out is done.
    bool keyboardLeaves(Qt::FocusReason reason);
    // After a refusal on leaving: see keyboardBackAfterRefusal.
    void comeBack(Qt::FocusReason reason);
    // The keyboard goes to another window of a window still open, or to a
    // pop-up: no leaving, what was typed waits as it is.
    bool keyboardGoesAway(Qt::FocusReason reason);

    // Kept for fields that refuse on their own: the same as comeBack.
    static void holdBackTheClick(QWidget *field, Qt::FocusReason reason) { keyboardBackAfterRefusal(field, reason); }
};

// Whether a key types a character into a field: a printable character
// without Ctrl, Alt or Meta.
bool isTypingKey(const QKeyEvent *event);
// Whether a key is a modifier alone (Shift, Ctrl, Alt, Meta, AltGr, Caps Lock).
bool isModifierKey(int key);
// Whether a key carries a printable character with Alt or Meta held and no
// Ctrl: a command's key (a mnemonic, a shortcut), never a character typed.
// AltGr, which types "@", "#" or "[" on an Italian keyboard, is no such key:
// it comes without Alt (X11) or with Ctrl and Alt together (Windows).
bool isKeyWithAlt(const QKeyEvent *event);
// From now on no field of the program types a key with Alt (isKeyWithAlt)
// that no button or shortcut took: line edits, number and date boxes, cell
// editors, combo boxes and text boxes alike. Called once as the program
// starts; calling it again changes nothing.
void installAltKeyRule();

// Whether a cell editor's event is the keyboard going to another window
// (a message, a pop-up, another program): no leaving of the cell, which
// stays open with what was typed.
bool isNoLeaving(const QEvent *event);

} // namespace ui
