#pragma once

#include "core/CompanyData.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace engine {
class Database;
}

namespace shell {

// "Dati azienda": the company's own data for the data folder, the one record
// that the documents print as the seller, the bank file writes as the
// creditor and the books print as the header. It shows the record as stored
// when it opens; OK writes the fields the person changed, blank ones included,
// over the record as stored then, so that a change made meanwhile in another
// program stays. Bad data are said and the window stays open with what was
// typed.
class TFDatiAzienda : public QDialog {
    Q_OBJECT
public:
    explicit TFDatiAzienda(engine::Database &db, QWidget *parent = nullptr);

    // Shows a message to the person (refused data, a failed save).
    std::function<void(const QString &)> reportError;

    QLineEdit *ERagione = nullptr;
    QLineEdit *EIndirizzo = nullptr;
    QLineEdit *ECap = nullptr;
    QLineEdit *ECitta = nullptr;
    QLineEdit *EProvincia = nullptr;
    QLineEdit *EPartitaIVA = nullptr;
    QLineEdit *ECodiceFiscale = nullptr;
    QLineEdit *ECodiceSIA = nullptr;
    QComboBox *CBConto = nullptr; // the company's own account, a row of the banks' table
    QPushButton *BOK = nullptr;
    QPushButton *BAnnulla = nullptr;

public Q_SLOTS:
    void FormShow();
    void BOKClick();

private:
    core::CompanyData typed() const;

    engine::Database &m_db;
    core::CompanyData m_shown; // the fields as FormShow showed them
};

} // namespace shell
