/*
 * Formats the shown amount with platform::MoneyText and otherwise behaves as the base amount edit.
 */
#include "documents/MoneyEdit.h"

#include "platform/NumberText.h"

namespace documents {

MoneyEdit::MoneyEdit(QWidget *parent) : ui::DBAmountEdit(parent) {}

QString MoneyEdit::shownText(double value) const
{
    return platform::MoneyText(value);
}

} // namespace documents
