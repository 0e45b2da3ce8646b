#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace engine {
class Database;
}
namespace platform {
class IProgress;
}

namespace cashbook {

// An import that stopped: the message says which document and why.
class ImportError : public std::runtime_error {
public:
    explicit ImportError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The sign of a document type's SCADENZE: a whole number, blanks allowed
// around it; none when the text is no whole number.
std::optional<int> ParseSign(const QString &text);
// Whether a document type is offered for the import: its SCADENZE is not 0
// (an empty SCADENZE counts as 0).
bool OffersDueDates(const QString &scadenze);

// The description of a document's movements: "<type> n. <number> del <date>",
// and for its VAT "IVA della <type in lower case> n. ...".
QString MovementDescription(const QString &typeDescription, const QString &numDoc, const QDate &date);
QString VatDescription(const QString &typeDescription, const QString &numDoc, const QDate &date);
// ... and for its charges outside the taxable amount "Spese della <type in lower case> n. ...".
QString ChargesDescription(const QString &typeDescription, const QString &numDoc, const QDate &date);

struct ImportCounts {
    int imported = 0; // documents that got movements or instalments
    int skipped = 0;  // documents already in the cash book
    // Documents left out because their figures are not those of their lines
    // (not calculated), each named with why.
    QStringList notCalculated;
};

// Takes over every document of a type that is not in the cash book yet: one
// movement for its taxable amount, one for its VAT, and a row per instalment
// (the first four). Each document is written in one transaction, so a failure
// leaves it out entirely (a later run offers it again) and stops the import
// with an ImportError; the documents before it stay imported. `sign` is 1 for
// documents issued, anything else for documents received. The progress
// window, when given, steps once per document.
ImportCounts ImportDocumentsToCashBook(engine::Database &db, const QString &typeCode, int sign,
                                       const QString &typeDescription, const QDate &euroDate,
                                       platform::IProgress *progress = nullptr);

} // namespace cashbook
