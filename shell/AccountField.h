#pragma once

namespace core {
class TDati;
}
namespace ui {
class DBEdit;
}

namespace shell {

// Makes an edit bound to a field that holds an account take only an account
// of the accounting program's chart, written as the chart writes it
// (core::ChartAccount): another, typed or pasted, is refused naming the field
// and the account, the edit keeping the focus and the field its value.
void TakeChartAccounts(ui::DBEdit *edit, core::TDati &dati);

} // namespace shell
