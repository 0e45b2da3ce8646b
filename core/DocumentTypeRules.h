#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace engine {
class Database;
}

namespace core {

// What a document type (DOC00.DBF) says of its documents' due dates, books
// and numbering.
struct DocumentTypeRules {
    bool found = false;
    bool progressive = false; // PROGRESSIV: the company numbers them in a year's series
    int dueDates = 0;         // SCADENZE: 0 none, 1 receivable (issued), -1 payable (a credit note, a supplier's)
    QString accountingCausal; // CAUS_CONT: empty when the books never take them

    // Their due dates are money the company pays (a credit note): no
    // collection charge is added to them.
    bool payableDueDates() const { return dueDates < 0; }
    // Numbered by the company in a year's series and reaching the due dates
    // or the books (invoices, credit notes, deferred invoices): such a
    // document is dated in the year of its series.
    bool datedInItsYear() const { return progressive && (dueDates != 0 || !accountingCausal.isEmpty()); }

    // The SCADENZE flag as 0, 1 or -1: blank or "0" none, "+1" or "1"
    // receivable, any other value payable.
    static int dueDatesOf(const QString &flag);
    static DocumentTypeRules read(engine::Database &db, const QString &type);
};

// Why a document of a type cannot be stored with a date (the message to
// show); none when it can. A document the company numbers in a year's series
// that reaches the due dates or the books goes in the series of its date's
// year only; a supplier's document keeps the supplier's date.
std::optional<QString> DateOutsideItsYear(const DocumentTypeRules &type, const QString &year, const QDate &date);

} // namespace core
