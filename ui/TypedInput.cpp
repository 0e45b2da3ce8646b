#include "ui/TypedInput.h"

#include "ui/DBSupport.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace ui {

namespace {

constexpr const char *LeavingProperty = "typedInputLeaving";
constexpr const char *WatchedProperty = "typedInputWatching";

// The text of a command without its mnemonic mark.
QString commandText(const QObject *command)
{
    QString text;
    if (auto *button = qobject_cast<const QAbstractButton *>(command))
        text = button->text();
    else if (auto *action = qobject_cast<const QAction *>(command))
        text = action->text();
    return text.remove(QLatin1Char('&')).trimmed();
}

// Selects the whole text of a field, so that the next keys replace it. A
// date box's text is selected as a text box selects it, the caret at its end.
void selectWhole(QWidget *field)
{
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
    else if (auto *date = qobject_cast<QDateTimeEdit *>(field); date && date->findChild<QLineEdit *>())
        date->findChild<QLineEdit *>()->selectAll();
    else if (auto *box = qobject_cast<QAbstractSpinBox *>(field))
        box->selectAll();
}

// Watches the whole program's events for what a field's refusal holds back.
class RefusalGate : public QObject {
public:
    // The program's gate, made with the first field (none without an application).
    static RefusalGate *instance()
    {
        static QPointer<RefusalGate> gate;
        if (!gate && qApp) {
            gate = new RefusalGate(qApp);
            qApp->installEventFilter(gate);
        }
        return gate;
    }

    // The press under way took the keyboard from a field that refused what
    // was typed. A field refuses while Qt gives the focus to what was
    // clicked, before the press reaches it; a hold that meets no press
    // before the events go on is dropped.
    // The field that refused what was typed, until the person types into
    // it again: when the keyboard comes back to it (the message closing, the
    // window system giving its window back), its value is selected whole
    // again, so that the next keys replace it.
    void refusedIn(QWidget *field) { m_refused = field; }

    void holdClick(QWidget *field)
    {
        m_field = field;
        m_pressed = nullptr;
        const int hold = ++m_hold;
        QTimer::singleShot(0, this, [this, hold] {
            if (hold == m_hold && !m_pressed)
                m_field = nullptr;
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (m_refused && watched == m_refused) {
                const QPointer<QWidget> field = m_refused;
                QTimer::singleShot(0, this, [this, field] {
                    if (field && field == m_refused && field->hasFocus())
                        selectWhole(field);
                });
            }
            return false;
        case QEvent::KeyPress:
            if (inRefused(watched)) {
                const auto *key = static_cast<const QKeyEvent *>(event);
                if (key->isAutoRepeat() || isModifierKey(key->key()))
                    return false;
                // The first key typed replaces the value kept, whatever the
                // window system did to the selection in between.
                if (isTypingKey(key))
                    selectWhole(m_refused);
                m_refused = nullptr;
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A click in the refused field puts the cursor where the person wants it.
            if (inRefused(watched))
                m_refused = nullptr;
            // Both the press and its release are held, so that no button is
            // left drawn down.
            if (m_field && !m_pressed && watched->isWidgetType()
                && static_cast<QWidget *>(watched)->window() == m_field->window()) {
                m_pressed = watched;
                if (m_field->isVisible() && m_field->isEnabled() && !m_field->hasFocus())
                    m_field->setFocus(Qt::OtherFocusReason);
                return true;
            }
            if (m_pressed) // a new press: the held one is over
                drop();
            return false;
        case QEvent::MouseButtonRelease:
            if (m_pressed && watched == m_pressed) {
                drop();
                return true;
            }
            return false;
        case QEvent::Shortcut:
            return refusedBefore(watched);
        case QEvent::Close:
            // A window closing (its close box) leaves what is being typed in it.
            if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
                if (TypedInput *input = typedInputIn(static_cast<QWidget *>(watched)))
                    input->takeOrDropQuietly();
            return false;
        default:
            return false;
        }
    }

private:
    using QObject::QObject;

    // Whether an event's object is the refused field or inside it.
    bool inRefused(QObject *watched) const
    {
        return m_refused && watched->isWidgetType()
               && (watched == m_refused || m_refused->isAncestorOf(static_cast<QWidget *>(watched)));
    }

    void drop()
    {
        m_field = nullptr;
        m_pressed = nullptr;
    }

    // The field of the window that has the keyboard, when it is a typed input.
    static TypedInput *typedInputIn(QWidget *window)
    {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != window)
            return nullptr;
        return TypedInput::of(focus);
    }

    // A shortcut pressed while the keyboard is in a field: the field takes
    // what was typed first. True when it refused it: the shortcut is not run.
    // A leaving command runs, and drops a text that cannot be taken unsaid.
    static bool refusedBefore(QObject *target)
    {
        QWidget *focus = QApplication::focusWidget();
        TypedInput *input = TypedInput::of(focus);
        if (!input || target == focus || (target->isWidgetType() && focus->isAncestorOf(static_cast<QWidget *>(target))))
            return false;
        if (isLeavingCommand(target)) {
            input->takeOrDropQuietly();
            return false;
        }
        if (input->takeTyped())
            return false;
        keyboardBackAfterRefusal(focus, Qt::ShortcutFocusReason);
        return true;
    }

    QPointer<QWidget> m_field;
    QPointer<QWidget> m_refused;
    QPointer<QObject> m_pressed;
    int m_hold = 0;
};

// A widget a person types characters into.
bool typesCharacters(const QObject *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QTextEdit *>(widget)
           || qobject_cast<const QPlainTextEdit *>(widget);
}

// Keeps the keys with Alt out of every field. A key that a mnemonic or a
// shortcut takes never comes as a key press: what comes was taken by none.
class AltKeyRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !isKeyWithAlt(static_cast<QKeyEvent *>(event))
            || !typesCharacters(watched))
            return false;
        event->accept(); // nor does it go on to the field's window
        return true;
    }
};

} // namespace

void installAltKeyRule()
{
    static QPointer<AltKeyRule> rule;
    if (!rule && qApp) {
        rule = new AltKeyRule(qApp);
        qApp->installEventFilter(rule);
    }
}

void markLeaving(QObject *command, bool leaving)
{
    if (command)
        command->setProperty(LeavingProperty, leaving);
}

bool isLeavingCommand(const QObject *command)
{
    if (!command)
        return false;
    const QVariant marked = command->property(LeavingProperty);
    if (marked.isValid())
        return marked.toBool();
    if (auto *button = qobject_cast<const QAbstractButton *>(command)) {
        for (QObject *p = button->parent(); p; p = p->parent())
            if (auto *box = qobject_cast<QDialogButtonBox *>(p))
                if (box->buttonRole(const_cast<QAbstractButton *>(button)) == QDialogButtonBox::RejectRole)
                    return true;
    }
    const QString text = commandText(command);
    return text.compare(QLatin1String("Annulla"), Qt::CaseInsensitive) == 0
           || text.startsWith(QLatin1String("Annulla "), Qt::CaseInsensitive)
           || text.startsWith(QLatin1String("Esci senza "), Qt::CaseInsensitive);
}

void keyboardBackAfterRefusal(QWidget *field, Qt::FocusReason reason)
{
    if (!field)
        return;
    if (field->isVisible() && field->isEnabled() && field->window()->isVisible() && !field->hasFocus())
        field->setFocus(Qt::OtherFocusReason);
    selectWhole(field);
    RefusalGate *gate = RefusalGate::instance();
    if (gate)
        gate->refusedIn(field);
    if (reason == Qt::MouseFocusReason && gate)
        gate->holdClick(field);
}

bool isTypingKey(const QKeyEvent *event)
{
    const QString text = event->text();
    return !text.isEmpty() && text.front().isPrint()
           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool isKeyWithAlt(const QKeyEvent *event)
{
    const QString text = event->text();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return !text.isEmpty() && text.front().isPrint() && (modifiers & (Qt::AltModifier | Qt::MetaModifier))
           && !(modifiers & Qt::ControlModifier);
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

bool isNoLeaving(const QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

TypedInput::TypedInput()
{
    RefusalGate::instance();
}

TypedInput *TypedInput::of(QWidget *widget)
{
    if (!widget)
        return nullptr;
    if (auto *input = dynamic_cast<TypedInput *>(widget))
        return input;
    return static_cast<TypedInput *>(widget->property(WatchedProperty).value<void *>());
}

void TypedInput::watch(QWidget *widget)
{
    widget->setProperty(WatchedProperty, QVariant::fromValue(static_cast<void *>(this)));
}

QWidget *TypedInput::typedWidget()
{
    return dynamic_cast<QWidget *>(this);
}

void TypedInput::takeOrDropQuietly()
{
    const QuietRefusals quiet;
    takeTyped();
}

bool TypedInput::refusesEnter(const QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // Enter held down (the rest of the key that closed a message) acts on
    // nothing: only a new press goes on.
    if (event->isAutoRepeat())
        return true;
    if (takeTyped())
        return false;
    // The keyboard stays in the field with its value selected whole, also
    // once the message has closed and the window system gives the window
    // the keyboard back: the next keys replace it.
    keyboardBackAfterRefusal(typedWidget(), Qt::OtherFocusReason);
    return true;
}

bool TypedInput::keyboardLeaves(Qt::FocusReason reason)
{
    QWidget *field = typedWidget();
    if (!field)
        return takeTyped();
    // The window closing: nothing to come back to.
    if (!field->window()->isVisible()) {
        takeOrDropQuietly();
        return true;
    }
    if (keyboardGoesAway(reason))
        return true;
    // A click on a leaving command: it runs, and what cannot be taken goes.
    if (reason == Qt::MouseFocusReason && isLeavingCommand(QApplication::focusWidget())) {
        takeOrDropQuietly();
        return true;
    }
    return takeTyped();
}

bool TypedInput::keyboardGoesAway(Qt::FocusReason reason)
{
    // Another window, a pop-up (the field's own calendar, a menu): what was
    // typed waits for the person to come back.
    QWidget *field = typedWidget();
    return (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) && field
           && field->window()->isVisible();
}

void TypedInput::comeBack(Qt::FocusReason reason)
{
    keyboardBackAfterRefusal(typedWidget(), reason);
}

} // namespace ui
