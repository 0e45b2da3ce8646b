#pragma once

#include <QDialog>
#include <QStringList>

#include <array>

class QTableWidget;

namespace duedates {

// The totals of one currency: due dates, what was paid on them and what is left.
struct memoimporti {
    QString currency;
    double amount = 0;
    double paid = 0;
    double residual = 0;
};

// The totals of the listed due dates, side by side by currency (ten slots,
// numbered 1 to 10): active and passive due dates, collections and payments,
// and what is still open. The register fills the slots.
class TWTotaliScadenze : public QDialog {
    Q_OBJECT
public:
    static constexpr int Slots = 10;

    explicit TWTotaliScadenze(QWidget *parent = nullptr);

    std::array<QString, Slots + 1> CurrencyCodes;
    std::array<memoimporti, Slots + 1> ActiveTotals;
    std::array<memoimporti, Slots + 1> PassiveTotals;

    // Empties every slot.
    void Clear();
    // The slot of a currency: the first with that code, else the first empty
    // one (which takes the code); 0 when all ten hold other codes.
    int CurrencySlot(const QString &code);
    // The totals row of the printed list (C1..C64, C61 and C62 left to the
    // caller); false when it could not be made.
    bool FillPrintTotals(QStringList &row) const;
    // Writes the three grids from the slots (done when shown).
    void FillGrids();

    // The text of an amount in a grid: code, blank, amount, blank.
    static QString CellText(const QString &code, double amount);

    QTableWidget *DrawGrid1 = nullptr;
    QTableWidget *DrawGrid2 = nullptr;
    QTableWidget *DrawGrid3 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace duedates
