#pragma once

#include "accounting/TextReport.h"
#include "core/CompanyData.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;

namespace engine {
class Database;
}

namespace accounting {

// "Intestazione ditta corrente": the company header of the reports. It is the
// company's record of the data folder (the one the main program's "Dati
// azienda" sets and the documents print), and it is also written to the
// workstation's Database.ini under the current data folder's section, where
// a folder without that record keeps it. OK writes only the fields the
// person changed; a new VAT number (another company) takes away what the
// window does not show of the old one, said in the window before OK.
class TFIntestazione : public QDialog {
    Q_OBJECT
public:
    TFIntestazione(CompanyHeader &header, const QString &databaseIni, const QString &section,
                   QWidget *parent = nullptr, engine::Database *db = nullptr);

    QLineEdit *ERagione, *EIndirizzo, *ECap, *ECitta, *EProvincia, *EPartitaIVA;
    // What OK takes away of the stored company, shown while it is so.
    QLabel *LNuovaDitta;
    // Shows a message to the person (refused data, a failed save).
    std::function<void(const QString &)> reportError;

    // The header of a data folder: its company record when it names the
    // company, else the section of Database.ini (nothing for an empty section).
    static CompanyHeader ReadFor(engine::Database &db, const QString &databaseIni, const QString &section);

    // Reads the header from a section of Database.ini (nothing for an empty section).
    static CompanyHeader Read(const QString &databaseIni, const QString &section);
    static bool Write(const CompanyHeader &header, const QString &databaseIni, const QString &section);

public Q_SLOTS:
    void OKClick();

private:
    core::CompanyData typedCompany() const;
    void ShowDropped();

    CompanyHeader &m_header;
    // The six fields as the window showed them, and the record as stored then.
    core::CompanyData m_shown, m_stored;
    unsigned m_notStored = 0;
    QString m_file, m_section;
    engine::Database *m_db;
};

} // namespace accounting
