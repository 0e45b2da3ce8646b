#include "ui/TypedInput.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ui {

namespace {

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
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (m_field && !m_pressed && watched->isWidgetType()
                && static_cast<QWidget *>(watched)->window() == m_field->window()) {
                m_pressed = watched;
                if (m_field->isVisible() && m_field->isEnabled())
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
        default:
            return false;
        }
    }

private:
    using QObject::QObject;

    void drop()
    {
        m_field = nullptr;
        m_pressed = nullptr;
    }

    // A shortcut pressed while the keyboard is in a field: the field takes
    // what was typed first. True when it refused it.
    static bool refusedBefore(QObject *target)
    {
        QWidget *focus = QApplication::focusWidget();
        auto *input = dynamic_cast<TypedInput *>(focus);
        if (!input || target == focus || (target->isWidgetType() && focus->isAncestorOf(static_cast<QWidget *>(target))))
            return false;
        return !input->takeTyped();
    }

    QPointer<QWidget> m_field;
    QPointer<QObject> m_pressed;
    int m_hold = 0;
};

} // namespace

TypedInput::TypedInput()
{
    RefusalGate::instance();
}

bool TypedInput::refusesEnter(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !takeTyped();
}

void TypedInput::holdBackTheClick(QWidget *field, Qt::FocusReason reason)
{
    if (reason != Qt::MouseFocusReason || !field)
        return;
    if (RefusalGate *gate = RefusalGate::instance())
        gate->holdClick(field);
}

} // namespace ui
