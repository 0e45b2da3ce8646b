#pragma once

#include <QDialog>

#include <functional>

class QPushButton;

namespace platform {
class IUserInteraction;
}
namespace ui {
class DBCheckBox;
class DBComboBox;
class DBCurrencyEdit;
class DBDateEdit;
class DBEdit;
class DBMemo;
} // namespace ui

namespace cashbook {

class TDati;

// The movement detail: the current movement of the main window, edited
// through data-aware controls. It opens by itself when a movement is inserted
// or put in edit. OK posts the movement and adds new areas, objects and means
// of payment to their vocabularies; Cancel drops the change.
class TFDettMov : public QDialog {
    Q_OBJECT
public:
    TFDettMov(TDati &dati, platform::IUserInteraction *ui, QWidget *parent = nullptr);
    ~TFDettMov() override;

    // True when the form edits an existing movement, false for a new one.
    bool EditMode = false;
    // Shows the instalments of the movement's document (set by the main window).
    std::function<void()> showInstalments;
    // Shows the amount's calculator modally (tests drive it here).
    std::function<int(QDialog &)> runCalculator;

    ui::DBDateEdit *DBDateEdit1 = nullptr;      // DTEM "Data movimento"
    ui::DBComboBox *DBComboBoxValuta = nullptr; // VALUTA "Val."
    ui::DBCurrencyEdit *RxDBCalcEdit1 = nullptr; // CIFR "Importo"
    ui::DBComboBox *DBComboBox1 = nullptr;      // AREA "Area di attività"
    ui::DBComboBox *DBComboBox2 = nullptr;      // OGGE "Oggetto"
    ui::DBEdit *DBEdit1 = nullptr;              // SPEC "Descrizione"
    ui::DBComboBox *DBComboBox3 = nullptr;      // RIFE "Riferimento"
    ui::DBComboBox *DBComboBox4 = nullptr;      // MEZZ "Mezzo pagamento"
    ui::DBDateEdit *DBDateEdit2 = nullptr;      // DTRS "Data scadenza"
    ui::DBCheckBox *DBCheckBox1 = nullptr;      // SOSPESO "Pagamento sospeso"
    ui::DBMemo *DBMemo1 = nullptr;              // NOTE "Annotazioni"
    QPushButton *BitBtn1 = nullptr;             // OK
    QPushButton *BitBtn2 = nullptr;             // Cancel
    QPushButton *BitBtn3 = nullptr;             // "&Scadenze"

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void DBComboBox1Exit();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openCalendar(ui::DBDateEdit *edit);
    void openCalculator();

    TDati &m_dati;
    platform::IUserInteraction *m_ui;
};

} // namespace cashbook
