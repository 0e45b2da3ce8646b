#pragma once

#include "accounting/TextReport.h"

#include <QDialog>

#include <functional>

class QLineEdit;

namespace engine {
class Database;
}

namespace accounting {

// "Intestazione ditta corrente": the company header of the reports. It is the
// company's record of the data folder (the one the main program's "Dati
// azienda" sets and the documents print), and it is also written to the
// workstation's Database.ini under the current data folder's section, where
// a folder without that record keeps it.
class TFIntestazione : public QDialog {
    Q_OBJECT
public:
    TFIntestazione(CompanyHeader &header, const QString &databaseIni, const QString &section,
                   QWidget *parent = nullptr, engine::Database *db = nullptr);

    QLineEdit *ERagione, *EIndirizzo, *ECap, *ECitta, *EProvincia, *EPartitaIVA;
    // Shows a message to the person (refused data, a failed save).
    std::function<void(const QString &)> reportError;
    // Tells the person what the save took away (another company's fiscal code).
    std::function<void(const QString &)> tell;

    // The header of a data folder: its company record when it names the
    // company, else the section of Database.ini (nothing for an empty section).
    static CompanyHeader ReadFor(engine::Database &db, const QString &databaseIni, const QString &section);

    // Reads the header from a section of Database.ini (nothing for an empty section).
    static CompanyHeader Read(const QString &databaseIni, const QString &section);
    static bool Write(const CompanyHeader &header, const QString &databaseIni, const QString &section);

public Q_SLOTS:
    void OKClick();

private:
    CompanyHeader &m_header;
    QString m_file, m_section;
    engine::Database *m_db;
};

} // namespace accounting
