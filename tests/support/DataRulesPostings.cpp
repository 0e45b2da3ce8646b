// The data rule of the accounts lines are posted on: a ledger account
// (partitario), or a sottoconto that has none; never a conto, nor a sottoconto
// whose ledger accounts hold its postings. The year end's own registrations
// (result 95, opening 96, epilogue 98, closing 99) move what an account holds
// and are left to the rules of the registrations.

#include "tests/support/DataRules.h"

#include "tests/support/DataRulesRows.h"

namespace testsupport {

using namespace datarows;

QStringList DataRules::postingAccounts(engine::Database &db) const
{
    QStringList out;
    for (const Row &l : select(db, QStringLiteral("SELECT R.NReg, R.Data, R.NRiga, R.ContoSottoconto, P.Conto AS PC, P.Sottoconto AS PS, "
                                                  "P.Partitario AS PP, (SELECT COUNT(*) FROM PDC L WHERE L.Conto = P.Conto "
                                                  "AND L.Sottoconto = P.Sottoconto AND TRIM(COALESCE(L.Partitario, '')) <> '') AS LEDGERS "
                                                  "FROM Registrazioni R JOIN PDC P ON P.CSP = R.ContoSottoconto "
                                                  "WHERE COALESCE(R.Causale, 0) NOT IN (95, 96, 98, 99) "
                                                  "ORDER BY R.Data, R.NReg, R.NRiga"))) {
        if (!trimmed(l, "PP").isEmpty())
            continue;
        QString why;
        if (trimmed(l, "PS").isEmpty())
            why = QStringLiteral("a conto");
        else if (number(l, "LEDGERS") > 0)
            why = QStringLiteral("a sottoconto with %1 ledger accounts").arg(qint64(number(l, "LEDGERS")));
        else
            continue;
        out << QStringLiteral("line %1 of registration %2 del %3 is on %4, %5, which takes no postings")
                   .arg(text(l, "NRIGA"), text(l, "NREG"), dayText(date(l, "DATA")), trimmed(l, "CONTOSOTTOCONTO"), why);
    }
    return out;
}

} // namespace testsupport
