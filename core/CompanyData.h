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
// a name, a VAT number of 11 digits, a fiscal code of 11 digits (a
// company's, which is its VAT number when it has one) or 16 letters and
// digits, a postcode of 5 digits, a province of 2 letters, each field within
// its width. The other fields may be blank.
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

// The fields of `held` that the person changed: those whose text (trimmed)
// differs from what the window showed when it opened.
unsigned ChangedCompanyFields(const CompanyData &shown, const CompanyData &typed, unsigned held);

// Whether the fields `changed` name another holder than the stored record's:
// the holder is the company's VAT number (its fiscal code where it has none),
// so only a VAT number changed is another holder; a name, address or
// province corrected is the same company.
bool NewCompanyHolder(const CompanyData &stored, const CompanyData &typed, unsigned changed);

// The record as a window that holds the fields `held` leaves it when the
// person changed the fields `changed`: those as typed, every other field as
// stored, so that a change made meanwhile by another window stays. Another
// holder (NewCompanyHolder) takes away what the window does not show of the
// old one: every field outside `held`, the fiscal code, SIA code and bank
// among them.
CompanyData CompanyDataAsChanged(const CompanyData &stored, const CompanyData &typed, unsigned changed,
                                 unsigned held);

// What saving takes away of the stored company (CompanyDataAsChanged), in
// words for the person before OK stores it; empty when nothing goes.
QString CompanyFieldsDroppedNote(const CompanyData &stored, const CompanyData &typed, unsigned changed,
                                 unsigned held);

// Why the record the window would leave cannot be kept (CompanyDataRefusal
// of CompanyDataAsChanged over the stored record), or empty.
QString CompanyFieldsRefusal(engine::Database &db, const CompanyData &typed, unsigned changed, unsigned held);

// The one writer of the company's record, for every window that edits it:
// in one transaction the stored record is read, the fields `changed` are put
// in as typed (CompanyDataAsChanged) and the record is written, blank fields
// stored blank. A second writer so sees the first's change, never a copy
// read earlier. Bad data are refused with CompanyDataRefusal's words in
// *error and nothing is written; a failed write leaves the row as it was.
bool SaveCompanyChanges(engine::Database &db, const CompanyData &typed, unsigned changed, unsigned held,
                        QString *error = nullptr);

// Every field of `held` as typed (SaveCompanyChanges with all of them changed).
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
