#include "ui/TextInput.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTextEdit>

namespace ui {

namespace {

// A widget that holds a value the person reads or types.
bool isField(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QTextEdit *>(w)
           || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QCheckBox *>(w)
           || qobject_cast<const QRadioButton *>(w) || qobject_cast<const QAbstractItemView *>(w);
}

// The grey field a press landed in: the field holding the widget pressed
// (a date box, not its inner text), when it is disabled.
QWidget *greyFieldAt(QWidget *pressed)
{
    QWidget *field = nullptr;
    for (QWidget *w = pressed; w && !w->isWindow(); w = w->parentWidget())
        if (isField(w)) {
            field = w;
            // A spin, date or combo box holds its text box: the box is the field.
            QWidget *outer = w->parentWidget();
            if (outer && (qobject_cast<QAbstractSpinBox *>(outer) || qobject_cast<QComboBox *>(outer)))
                field = outer;
            break;
        }
    return field && !field->isEnabled() ? field : nullptr;
}

// A grey (disabled) field takes no keyboard in Qt: a click on it would leave
// the keys typed next to the field the person was in before. The click takes
// the keyboard from that field instead (which takes what was typed, as on
// any click elsewhere) and gives it to the window, where typed keys change
// nothing; Tab then goes on from the grey field, as from a field shown only.
class GreyBoxRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            if (!watched->isWidgetType())
                return false;
            QWidget *grey = greyFieldAt(static_cast<QWidget *>(watched));
            if (!grey)
                return false;
            QWidget *window = grey->window();
            QWidget *focus = QApplication::focusWidget();
            m_grey = grey;
            if (focus && focus != window && focus->window() == window)
                window->setFocus(Qt::MouseFocusReason);
            return false;
        }
        case QEvent::KeyPress: {
            const auto *key = static_cast<const QKeyEvent *>(event);
            if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
                || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || !m_grey
                || watched != m_grey->window() || QApplication::focusWidget() != watched)
                return false;
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            if (QWidget *next = nextAfter(m_grey, back)) {
                m_grey = nullptr;
                next->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                return true;
            }
            return false;
        }
        default:
            return false;
        }
    }

private:
    // The field that Tab (or Shift+Tab) reaches from a grey one.
    static QWidget *nextAfter(QWidget *grey, bool back)
    {
        QWidget *window = grey->window();
        for (QWidget *w = back ? grey->previousInFocusChain() : grey->nextInFocusChain(); w && w != grey;
             w = back ? w->previousInFocusChain() : w->nextInFocusChain()) {
            if (w != window && w->window() == window && w->isVisible() && w->isEnabled()
                && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
                return w;
        }
        return nullptr;
    }

    QPointer<QWidget> m_grey; // the grey field last clicked
};

} // namespace

void installGreyBoxRule()
{
    static QPointer<GreyBoxRule> rule;
    if (!rule && qApp) {
        rule = new GreyBoxRule(qApp);
        qApp->installEventFilter(rule);
    }
}

} // namespace ui
