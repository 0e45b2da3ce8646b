#pragma once

#include "duedates/DueDateWidgets.h"
#include "duedates/TableRows.h"
#include "ui/DateEdit.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;

namespace duedates {

class TDMTabelleScad;

// "Inserimento/Modifica scadenza": the dialog in which a due date is entered
// or changed. It writes nothing itself: on OK its values are in `Values` and
// the register stores them.
class TWInseScad : public QDialog {
    Q_OBJECT
public:
    TWInseScad(TDMTabelleScad &store, PickerContext context, QWidget *parent = nullptr);

    // Set by the caller before showing.
    QString EditKey;            // the due date to change; empty: a new one
    QStringList PresetFields;   // fields of a new due date set beforehand
    QVariantList PresetValues;  // their values, index by index
    // Out: the due date as entered (the changed one's other fields included).
    Row Values;
    // Asked with the values entered before the form accepts them (it may
    // complete them); false keeps the form open with everything typed.
    std::function<bool(Row &values)> confirm;

    ui::DateEdit *EditData = nullptr;
    AmountEdit *EditIMPORTO = nullptr;
    QComboBox *DBComboBox1 = nullptr; // VALUTA
    QButtonGroup *RGTipo = nullptr;   // TIPOSCAD: 0 "A", 1 "P"
    QButtonGroup *RGStato = nullptr;  // STATOPAG: 0 "N", 1 "P", 2 "T"
    QComboBox *DBComboBox3 = nullptr; // PAGCONRIBA
    QLineEdit *EditDESC1 = nullptr;
    QLineEdit *EditDESC2 = nullptr;
    QLineEdit *RxDBComboEdit1 = nullptr; // RIFSOGG
    QLineEdit *EditCLIENTE = nullptr;
    QLineEdit *EditLookPIVA = nullptr;
    QLineEdit *EditLookCFisc = nullptr;
    QLineEdit *RxDBComboEdit2 = nullptr; // BANCACLI
    QLabel *LabelBancaCli = nullptr;
    QLineEdit *RxDBComboEdit3 = nullptr; // CCINTERESS
    QLabel *LabelBancaI = nullptr;
    QComboBox *LookTipoDoc = nullptr;    // TIPODOC by its description
    QLineEdit *EditCODDOC = nullptr;
    QPushButton *BRegistra = nullptr;
    QPushButton *BEsci = nullptr;
    QPushButton *BCliente = nullptr;
    QPushButton *BBancaCli = nullptr;
    QPushButton *BBancaI = nullptr;

public Q_SLOTS:
    void FormShow();
    void RxDBComboEdit1ButtonClick();
    // Leaving the customer code: a typed code fills the customer as the list
    // does; an unknown one is said.
    void RxDBComboEdit1Exit();
    void RxDBComboEdit2ButtonClick();
    void RxDBComboEdit3ButtonClick();
    void BRegistraClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setRow(const Row &row);
    void showCustomer();
    // The customer chosen in the list or found by its typed code: code, name
    // and bank (the values in the list's result order).
    void takeCustomer(const QVariantList &customer);
    void showBanks();
    // The typed customer, bank and channel codes as their lists hold them;
    // false (said, naming the field) when a list does not hold one.
    bool takeTypedCodes();

    TDMTabelleScad &m_store;
    PickerContext m_context;
    Row m_base;
    QString m_customerTaken; // the code whose customer the form holds (or was said unknown)
    bool m_customerSaid = false; // an unknown customer was said while registering
};

} // namespace duedates
