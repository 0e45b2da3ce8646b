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
// naming the field (the first fault found), or empty when they can be kept:
// a name, a VAT number of 11 digits, a fiscal code of 11 digits or 16
// letters and digits, a postcode of 5 digits, a province of 2 letters, each
// field within its width. The other fields may be blank.
QString CompanyDataRefusal(const CompanyData &data);

// The fields of the company's record that a window edits.
enum CompanyField : unsigned {
    CompanyName = 1u << 0,
    CompanyAddress = 1u << 1,
    CompanyPostCode = 1u << 2,
    CompanyTown = 1u << 3,
    CompanyProvince = 1u << 4,
    CompanyVatNumber = 1u << 5,
    CompanyFiscalCode = 1u << 6,
    CompanySiaCode = 1u << 7,
    CompanyBankCode = 1u << 8,
    AllCompanyFields = (1u << 9) - 1,
};

// The company's record as a window that edits the fields `held` would leave
// it: those fields as typed, the others as stored. When the stored company
// is still the one the sample data folder ships and the name or the VAT
// number typed are another company's, every field the window does not hold
// that is still the sample's is taken away, so that no document mixes the
// two companies; the fiscal code goes whenever the window changes the name
// or the VAT number and does not hold it (AnotherCompanyTyped).
CompanyData CompanyDataAsSaved(engine::Database &db, const CompanyData &typed, unsigned held);

// Whether the fields a window holds name another company than the stored
// one: its name (letter case aside) or its VAT number changed. The stored
// fiscal code is then that other company's: CompanyDataAsSaved takes it
// away when the window does not hold it.
bool AnotherCompanyTyped(const CompanyData &stored, const CompanyData &typed, unsigned held);

// What saving the window's fields takes away of the stored company that the
// window does not show (the fiscal code of another company), in words for
// the person; empty when nothing goes.
QString CompanyFieldsDroppedNote(engine::Database &db, const CompanyData &typed, unsigned held);

// Why the window's data cannot be kept (CompanyDataRefusal of the record as
// it would be saved), or empty.
QString CompanyFieldsRefusal(engine::Database &db, const CompanyData &typed, unsigned held);

// The one writer of the company's record, for every window that edits it:
// the record CompanyDataAsSaved gives, every field written, blank ones
// included (a blank field is stored blank, never left as it was). Bad data
// are refused with CompanyDataRefusal's words in *error and nothing is
// written; a failed write leaves the row as it was.
bool SaveCompanyFields(engine::Database &db, const CompanyData &typed, unsigned held, QString *error = nullptr);

// Every field as given (the "Dati azienda" window, the sample).
bool SaveCompanyData(engine::Database &db, const CompanyData &data, QString *error = nullptr);

// The creditor's part of the company's data, as the bank file's window
// changes it: SIA code, name and VAT number (SaveCompanyFields).
bool SaveCreditorData(engine::Database &db, const QString &sia, const QString &name, const QString &vat,
                      QString *error = nullptr);

// The company the sample data folder ships with.
CompanyData SampleCompanyData();

} // namespace core
