// The data rule of the document a registration names as the one it books
// (NumeroDoc, written by the document import beside the document's identity
// in CodiceInt): the document is there, still has that identity, the
// registration names one document alone, and no two registrations name one
// document. Deleting a registration takes its reference with it: the
// document is then free to be booked again, as the import offers it.

#include "tests/support/DataRules.h"

#include "tests/support/DataRulesRows.h"

#include <map>

namespace testsupport {

using namespace datarows;

QStringList DataRules::documentReferences(engine::Database &db) const
{
    QStringList out;
    std::map<qint64, QStringList> byDocument; // NUMERO -> the registrations naming it
    for (const Row &r : select(db, QStringLiteral("SELECT NReg, Data FROM Registrazioni WHERE NumeroDoc IS NOT NULL "
                                                  "GROUP BY NReg, Data ORDER BY Data, NReg"))) {
        const QString name = QStringLiteral("%1 del %2").arg(text(r, "NREG"), dayText(date(r, "DATA")));
        std::map<qint64, QStringList> identities; // NUMERO named -> the identities its lines carry
        for (const Row &l : select(db, QStringLiteral("SELECT NumeroDoc, CodiceInt FROM Registrazioni WHERE NReg = ?1 AND Data = ?2 "
                                                      "AND NumeroDoc IS NOT NULL ORDER BY NRiga"),
                                   {r.value(QStringLiteral("NREG")), r.value(QStringLiteral("DATA"))}))
            identities[qint64(number(l, "NUMERODOC"))] << text(l, "CODICEINT").trimmed();
        if (identities.size() > 1) {
            QStringList numbers;
            for (const auto &[numero, _] : identities)
                numbers << QString::number(numero);
            out << QStringLiteral("registration %1 names more than one document it books: NUMERO %2")
                       .arg(name, numbers.join(QStringLiteral(", ")));
            continue;
        }
        const qint64 numero = identities.begin()->first;
        byDocument[numero] << name;
        const QList<Row> doc = select(db, QStringLiteral("SELECT ANNO, TIPODOC, NUMDOC FROM doct00 WHERE NUMERO = ?1"),
                                      {double(numero)});
        if (doc.isEmpty()) {
            out << QStringLiteral("registration %1 books document NUMERO %2, which is gone").arg(name).arg(numero);
            continue;
        }
        const QString identity = QString(text(doc.first(), "ANNO") + text(doc.first(), "TIPODOC") + text(doc.first(), "NUMDOC")).trimmed();
        for (const QString &carried : identities.begin()->second)
            if (carried != identity) {
                out << QStringLiteral("registration %1 names document NUMERO %2 (%3 %4/%5) but no longer books it: "
                                      "a line of it carries \"%6\"")
                           .arg(name)
                           .arg(numero)
                           .arg(trimmed(doc.first(), "TIPODOC"), trimmed(doc.first(), "NUMDOC"), trimmed(doc.first(), "ANNO"),
                                carried);
                break;
            }
    }
    for (const auto &[numero, regs] : byDocument)
        if (regs.size() > 1)
            out << QStringLiteral("document NUMERO %1 is named by %2 registrations: %3")
                       .arg(numero)
                       .arg(regs.size())
                       .arg(regs.join(QStringLiteral(", ")));
    return out;
}

} // namespace testsupport
