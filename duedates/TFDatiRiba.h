#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace duedates {

class TDMTabelleScad;

// "Dati per flusso RIBA": the creditor's data shown before a batch's CBI file
// is written. The SIA code, the company name and the VAT number are those of
// the company's record ("Dati azienda") and are kept there on OK; ABI, CAB
// and account come from the batch's bank and may be changed for this file
// only.
class TFDatiRiba : public QDialog {
    Q_OBJECT
public:
    TFDatiRiba(TDMTabelleScad &store, QWidget *parent = nullptr);

    QString BatchAccount; // CCINTERESS of the batch, set by the caller
    // Shows a message to the person (a refused VAT number, a failed save).
    std::function<void(const QString &)> reportError;

    QLineEdit *EditSIA = nullptr;
    QLineEdit *EditABI = nullptr;
    QLineEdit *EditCAB = nullptr;
    QLineEdit *EditCC = nullptr;
    QLineEdit *EditRagSoc = nullptr;
    QLineEdit *EditPartitaIVA = nullptr;
    QPushButton *BOK = nullptr;
    QPushButton *BAnnulla = nullptr;

public Q_SLOTS:
    void FormShow();
    void BOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDMTabelleScad &m_store;
};

} // namespace duedates
