#pragma once

#include "core/CompanyData.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace duedates {

class TDMTabelleScad;

// "Dati per flusso RIBA": the creditor's data shown before a batch's CBI file
// is written. The SIA code, the company name and the VAT number are those of
// the company's record ("Dati azienda") as stored when the window opens; OK
// keeps there those the person changed, and the file takes the record as
// then stored. A new VAT number (another company) takes away what the
// window does not show of the old one, said in the window before OK. ABI,
// CAB and account come from the batch's bank and may be changed for this
// file only.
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
    QLabel *LNuovaDitta = nullptr; // what OK takes away of the stored company, while it is so
    QPushButton *BOK = nullptr;
    QPushButton *BAnnulla = nullptr;

public Q_SLOTS:
    void FormShow();
    void BOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    core::CompanyData typed() const;
    void ShowDropped();

    TDMTabelleScad &m_store;
    core::CompanyData m_shown, m_stored; // as the window showed them, and the record then
};

} // namespace duedates
