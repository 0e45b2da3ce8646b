#pragma once

#include <QString>

namespace engine {
class Database;
}

namespace core {

// The company's own data, kept once for the data folder in the single row of
// Parametri.db: name, address, VAT number, fiscal code, the SIA code of its
// bank files and the code of its own bank account (a row of Banca.DBF, which
// gives ABI, CAB, account number and IBAN). Read by the document templates
// and by the bank-receipt file.
struct CompanyData {
    QString name;       // RAGSOC
    QString address;    // INDIRIZZO
    QString postCode;   // CAP
    QString town;       // CITTA
    QString province;   // PROVINCIA
    QString vatNumber;  // PIVA
    QString fiscalCode; // CF
    QString siaCode;    // CODSIA
    QString bankCode;   // CODBANCA: the company's account in Banca.DBF
    // Of that bank row (empty when there is none).
    QString bankName, abi, cab, account, iban;

    // "CAP CITTA (PR)", the parts that are there.
    QString townLine() const;
};

// The stored company data; fields that are missing (an older table, no row)
// read as empty.
CompanyData ReadCompanyData(engine::Database &db);

} // namespace core
