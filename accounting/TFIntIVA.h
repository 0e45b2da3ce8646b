#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class IUserInteraction;
}

namespace accounting {

class TDM;

// "Scelta intervallo": the period of a VAT register print or settlement
// (quarter or month of the working year), whether the settlement is wanted
// and the VAT credit of earlier periods, which it can compute from the
// balance of the tax-authority account. OK asks the print settings next.
class TFIntIVA : public QDialog {
    Q_OBJECT
public:
    TFIntIVA(TDM &dm, platform::IUserInteraction *ui, int year, const QString &erarioIva, QWidget *parent = nullptr);

    // The print settings asked on OK; true when they were confirmed.
    std::function<bool()> askPrintOptions;

    // What the caller reads after OK.
    QChar Kind() const;          // 'T' quarterly, 'M' monthly
    int PeriodNumber() const;    // 1..4 or 1..12; 0 when none was chosen
    bool Settlement() const;
    double CreditoPrecedente = 0;

    QRadioButton *RBTrimestrale, *RBMensile;
    QComboBox *ComboBox1;
    QCheckBox *CheckBox1;
    QLineEdit *RxCredito;
    QPushButton *RxSpeedButton1, *BitBtn1;

public Q_SLOTS:
    void RadioGroup1Click();
    void CheckBox1Click();
    void RxSpeedButton1Click();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDM &m_dm;
    platform::IUserInteraction *m_ui;
    int m_year;
    QString m_erarioIva;
};

} // namespace accounting
