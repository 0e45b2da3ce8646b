#include "documents/MoneyEdit.h"

#include "platform/NumberText.h"

#include <QValidator>

namespace documents {

MoneyEdit::MoneyEdit(QWidget *parent) : ui::DBAmountEdit(parent), m_typing(const_cast<QValidator *>(validator()))
{
    setValidator(nullptr);
}

QString MoneyEdit::shownText(double value) const
{
    return platform::MoneyText(value);
}

void MoneyEdit::focusInEvent(QFocusEvent *event)
{
    ui::DBAmountEdit::focusInEvent(event);
    setValidator(m_typing);
}

void MoneyEdit::focusOutEvent(QFocusEvent *event)
{
    setValidator(nullptr);
    ui::DBAmountEdit::focusOutEvent(event);
}

} // namespace documents
