#pragma once

#include "ui/DBEdit.h"

namespace documents {

// An amount of money of a form: typed as every number is, shown when not
// being edited with two decimals and dots between thousands ("1.220,00"),
// whatever decimals the field is stored with.
class MoneyEdit : public ui::DBAmountEdit {
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget *parent = nullptr);

protected:
    QString shownText(double value) const override;
};

} // namespace documents
