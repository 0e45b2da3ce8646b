#pragma once

#include "ui/DBEdit.h"

namespace documents {

// An amount of money of a form: typed as every number is, shown when not
// being edited with two decimals and dots between thousands ("1.220,00"),
// and held with those two decimals, whatever decimals the field has.
class MoneyEdit : public ui::DBAmountEdit {
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget *parent = nullptr);

protected:
    int shownDecimals(const engine::Field &) const override { return 2; }
    QString shownText(double value) const override;
};

} // namespace documents
