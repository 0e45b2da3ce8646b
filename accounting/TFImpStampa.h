#pragma once

#include <QDialog>

class QCheckBox;
class QSpinBox;

namespace accounting {

class TextReport;

// "Impostazioni di STAMPA": the page geometry and options of the next print.
// The five numbers are kept in [Semprulo] StampaP1..StampaP5 of the
// workstation's Tarvello.ini; the four options last while the program runs.
class TFImpStampa : public QDialog {
    Q_OBJECT
public:
    TFImpStampa(TextReport &report, const QString &workstationSettings, QWidget *parent = nullptr);

    // Shown before the dialog opens when the ledger balances matter.
    void setLedgerBalancesVisible(bool visible);

    QSpinBox *ETop, *EHeading, *ELines, *EBottom, *ELastPage;
    QCheckBox *CBCompressed, *CBCompany, *CBLedger, *CBYear;

public Q_SLOTS:
    void CheckBoxClick();
    void OKClick();

private:
    TextReport &m_report;
    QString m_settings;
};

} // namespace accounting
