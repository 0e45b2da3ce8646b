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

// What is wrong with the company's data as typed, in words for the person
// (the first fault found), or empty when they can be kept: a VAT number of 11
// digits, a fiscal code of 11 digits or 16 letters and digits, a postcode of
// 5 digits, a province of 2 letters, each field within its width. Blank
// fields are allowed.
QString CompanyDataRefusal(const CompanyData &data);

// Keeps the company's data in the single row of Parametri.db: every field,
// blank ones included (a blank field is stored blank, never left as it was).
// Bad data are refused with CompanyDataRefusal's words in *error and nothing
// is written; a failed write leaves the row as it was.
bool SaveCompanyData(engine::Database &db, const CompanyData &data, QString *error = nullptr);

// The creditor's part of the company's data, as the bank file's window
// changes it: SIA code, name and VAT number, the rest kept. When the stored
// company is still the one the sample data folder ships and the name or the
// VAT number become another company's, the sample's address, fiscal code and
// account are taken away, so that no document mixes the two companies.
bool SaveCreditorData(engine::Database &db, const QString &sia, const QString &name, const QString &vat,
                      QString *error = nullptr);

// The company the sample data folder ships with.
CompanyData SampleCompanyData();

} // namespace core
