#include "documents/MoneyEdit.h"

#include "engine/Field.h"
#include "platform/NumberText.h"
#include "ui/TextInput.h"

#include <QLocale>

namespace documents {

MoneyEdit::MoneyEdit(QWidget *parent)
    : ui::DBEdit(parent), m_typing(new ui::DecimalKeyValidator(this, QLocale(QLocale::Italian, QLocale::Italy)))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QString MoneyEdit::textFor(const engine::Field &field, bool focused) const
{
    if (focused || field.isNull())
        return ui::DBEdit::textFor(field, focused);
    bool number = false;
    const double value = field.value().toDouble(&number);
    return number ? platform::MoneyText(value) : ui::DBEdit::textFor(field, focused);
}

void MoneyEdit::focusInEvent(QFocusEvent *event)
{
    ui::DBEdit::focusInEvent(event);
    setValidator(m_typing);
}

void MoneyEdit::focusOutEvent(QFocusEvent *event)
{
    setValidator(nullptr);
    ui::DBEdit::focusOutEvent(event);
}

} // namespace documents
