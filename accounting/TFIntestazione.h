#pragma once

#include "accounting/TextReport.h"

#include <QDialog>

class QLineEdit;

namespace accounting {

// "Intestazione ditta corrente": the company header of the reports, kept in
// the workstation's Database.ini under the current data folder's section.
class TFIntestazione : public QDialog {
    Q_OBJECT
public:
    TFIntestazione(CompanyHeader &header, const QString &databaseIni, const QString &section,
                   QWidget *parent = nullptr);

    QLineEdit *ERagione, *EIndirizzo, *ECap, *ECitta, *EProvincia, *EPartitaIVA;

    // Reads the header from a section of Database.ini (nothing for an empty section).
    static CompanyHeader Read(const QString &databaseIni, const QString &section);
    static bool Write(const CompanyHeader &header, const QString &databaseIni, const QString &section);

public Q_SLOTS:
    void OKClick();

private:
    CompanyHeader &m_header;
    QString m_file, m_section;
};

} // namespace accounting
