#pragma once

#include "ui/DBEdit.h"

class QValidator;

namespace documents {

// An amount of money of a form: typed as a decimal number (a comma or a point
// as the decimal separator), shown when not being edited with two decimals
// and dots between thousands ("1.220,00"), whatever decimals the field is
// stored with.
class MoneyEdit : public ui::DBAmountEdit {
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget *parent = nullptr);

protected:
    QString shownText(double value) const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The typing rule holds only while typing: it would turn the dots
    // between thousands of the shown amount into decimal commas.
    QValidator *m_typing = nullptr;
};

} // namespace documents
