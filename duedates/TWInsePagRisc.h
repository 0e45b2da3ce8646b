#pragma once

#include "duedates/DueDateWidgets.h"
#include "duedates/TableRows.h"
#include "ui/DateEdit.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;

namespace duedates {

class TDMTabelleScad;

// "Inserimento/Modifica pagamenti/riscossioni su scadenze": the dialog of a
// payment or collection against one due date. It writes nothing itself: on
// OK its values are in `Values` and the register stores them.
class TWInsePagRisc : public QDialog {
    Q_OBJECT
public:
    TWInsePagRisc(TDMTabelleScad &store, PickerContext context, QWidget *parent = nullptr);

    // Set by the caller before showing.
    QString DueDateKey;   // the changed payment's due date; empty: a new payment
    QString RowNumber;    // the changed payment's NRIGA
    Row CurrentDueDate;   // the register's current due date (for a new payment)
    // Out.
    Row Values;

    ui::DateEdit *EditData = nullptr;
    AmountEdit *EditIMPORTO = nullptr;
    QComboBox *DBComboBox1 = nullptr; // VALUTA, read-only
    QButtonGroup *RGTipo = nullptr;   // PRP: 0 "P", 1 "R", read-only
    QLineEdit *EditDESCROP = nullptr;
    QLineEdit *RxDBComboEdit1 = nullptr; // CCINTERESS
    QLabel *LabelBancaI = nullptr;
    QPushButton *BRegistra = nullptr;
    QPushButton *BEsci = nullptr;
    QPushButton *BBancaI = nullptr;

public Q_SLOTS:
    void FormShow();
    void RxDBComboEdit1ButtonClick();
    void BRegistraClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setRow(const Row &row);
    void showBank();

    TDMTabelleScad &m_store;
    PickerContext m_context;
    Row m_base;
};

} // namespace duedates
