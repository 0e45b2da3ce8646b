#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace engine {
class Database;
}

namespace core {

// What holds a stored document as it stands: its read-only mark, a due date
// made from it, or a registration of the books that booked it. A document so
// held takes no change to its lines (the due dates and the books hold it only
// with the workstation's option BloccoDoc) and is deleted by no path.
struct DocumentHold {
    enum class Kind { None, ReadOnly, DueDate, Registration };
    Kind kind = Kind::None;
    QString dueDateKey;   // a due date's CHIAVE ("1-2026")
    qint64 registration = 0; // a registration's number and year
    int registrationYear = 0;

    explicit operator bool() const { return kind != Kind::None; }

    // The refusal of a change, in the program's own words.
    QString changeRefusal() const;
    // The refusal of a deletion of the document named `document`, naming
    // what holds it.
    QString deleteRefusal(const QString &document) const;
};

// The header's fields by name (upper case): the stored row or the one in its form.
using HeaderValues = std::function<QVariant(const char *)>;

// What holds the document, tested in this order and stopping at the first
// that holds: its read-only mark; then, when `booked`, a due date made from it
// (by its internal number), a registration that booked it (its identity
// ANNO+TIPODOC+NUMDOC on the line of its customer, or on a registration that
// names no customer), a due date at one of its instalments (date, type and
// number). Read from the data folder's database, inside the caller's
// transaction when there is one.
DocumentHold FindDocumentHold(engine::Database &db, const HeaderValues &header, bool booked);

// How a refusal names a stored document: "Fattura FA 1 del 15/03/2024".
QString DocumentName(const HeaderValues &header, const QString &typeDescription);

} // namespace core
