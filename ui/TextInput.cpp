#include "ui/TextInput.h"

#include "platform/NumberText.h"
#include "ui/DBSupport.h"
#include "ui/TypedInput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

namespace ui {

QString UpperCaseValidator::upper(const QString &text)
{
    // Every letter in capitals, accented ones too ("città" -> "CITTÀ"), one
    // character for one, so that the cursor stays where it was typed.
    QString out = text;
    for (QChar &c : out)
        if (c.isLower())
            c = c.toUpper();
    return out;
}

QValidator::State UpperCaseValidator::validate(QString &input, int &) const
{
    input = upper(input);
    return Acceptable;
}

int selectionAnchor(const QLineEdit &edit)
{
    const int cursor = edit.cursorPosition();
    if (!edit.hasSelectedText())
        return cursor;
    return cursor == edit.selectionStart() ? edit.selectionEnd() : edit.selectionStart();
}

void makeUpperCase(QLineEdit *edit)
{
    edit->setValidator(new UpperCaseValidator(edit));
}

void makeNumberEdit(QLineEdit *edit)
{
    edit->setValidator(nullptr);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

namespace {

// Watches a number edit: keeps the text it had when the person came in, and
// puts it back when what was typed is no number.
class NumberRefusal : public QObject, public TypedInput {
public:
    bool takeTyped() override { return accept(); }

    NumberRefusal(QLineEdit *edit, platform::IUserInteraction *ui) : QObject(edit), m_edit(edit), m_ui(ui)
    {
        m_kept = edit->text();
        watch(edit);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            m_kept = m_edit->text();
            break;
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (keyboardGoesAway(reason))
                break;
            if (!keyboardLeaves(reason)) {
                // The edit's own focus-out first, then the keyboard back.
                m_edit->removeEventFilter(this);
                QCoreApplication::sendEvent(m_edit, event);
                m_edit->installEventFilter(this);
                comeBack(reason);
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            if (refusesEnter(static_cast<QKeyEvent *>(event))) {
                event->accept();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

protected:
    QWidget *typedWidget() override { return m_edit; }

private:
    // Takes the text, or refuses it; false when refused.
    bool accept()
    {
        const QString typed = m_edit->text();
        const QString refusal = platform::TypedNumberRefusal(fieldCaption(m_edit), typed);
        if (refusal.isEmpty()) {
            m_kept = typed;
            return true;
        }
        // The text goes back before the message, so that the focus leaving
        // for the message finds nothing more to refuse.
        m_edit->setText(m_kept);
        showError(m_ui, refusal);
        return false;
    }

    QLineEdit *m_edit;
    platform::IUserInteraction *m_ui;
    QString m_kept;
};

} // namespace

void makeRefusingNumberEdit(QLineEdit *edit, platform::IUserInteraction *ui)
{
    makeNumberEdit(edit);
    edit->installEventFilter(new NumberRefusal(edit, ui));
}

void makeShownOnly(QLineEdit *edit)
{
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    // Shown on the window's own colour, so that it does not look like a box to type in.
    QPalette shown = edit->palette();
    shown.setColor(QPalette::Base, shown.color(QPalette::Window));
    edit->setPalette(shown);
}

} // namespace ui
