// The data rule of the accounts lines are posted on: a ledger account
// (partitario), or a sottoconto that has none; never a conto, nor a sottoconto
// whose ledger accounts hold its postings. The year end's own registrations
// (result 95, opening 96, epilogue 98, closing 99) move what an account holds
// and are left to the rules of the registrations.
// And the rule of the booked payments and batches: their registration keeps
// them, and their lines stay on the accounts they name.

#include "tests/support/DataRules.h"

#include "tests/support/DataRulesRows.h"

#include <algorithm>
#include <map>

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

namespace {

// The start of the descriptions the payment and batch imports give their
// lines.
const char *const kPaymentPrefixes[] = {"Risc. fatt. ", "Pag. fatt. ", "Risc. NC. ", "Pag. NA. ", "Pres. RIBA ",
                                        "Pag. ritenuta d'acconto"};

// Whether a line's account is the party's: its own ledger account, or the
// account its card names today.
bool onParty(engine::Database &db, const Row &line, const QString &party)
{
    const QString csp = trimmed(line, "CONTOSOTTOCONTO");
    const QList<Row> ledger = select(db, QStringLiteral("SELECT Partitario FROM PDC WHERE CSP = ?1 LIMIT 1"), {csp});
    if (!ledger.isEmpty() && trimmed(ledger.first(), "PARTITARIO") == party)
        return true;
    const QList<Row> card = select(db, QStringLiteral("SELECT CONTO FROM CLI00 WHERE CODICE = ?1 LIMIT 1"), {party});
    if (!card.isEmpty() && !trimmed(card.first(), "CONTO").isEmpty())
        return trimmed(card.first(), "CONTO") == csp;
    // A card that names no account books on the configured customers' or
    // suppliers' account (which this checker cannot read): any sottoconto
    // with no ledger accounts, which takes the postings of no one party.
    return !ledger.isEmpty() && trimmed(ledger.first(), "PARTITARIO").isEmpty()
           && select(db, QStringLiteral("SELECT 1 FROM PDC P, PDC S WHERE S.CSP = ?1 AND P.Conto = S.Conto AND P.Sottoconto = S.Sottoconto "
                                        "AND TRIM(COALESCE(P.Partitario, '')) <> '' LIMIT 1"),
                     {csp})
                  .isEmpty();
}

// The latest day a document's terms give its due dates: the last
// instalment's, counted as the calculation counts it.
QDate lastTermDay(int days, bool endOfMonth, const QDate &from)
{
    if (!endOfMonth || !from.isValid())
        return from.addDays(days);
    const QDate month = QDate(from.year(), from.month(), 1).addMonths((days + 29) / 30 + 1);
    return month.addDays(-1);
}

} // namespace

QStringList DataRules::bookedPayments(engine::Database &db)
{
    QStringList out;
    // A payment's or batch's registration keeps what it books.
    QStringList like;
    for (const char *p : kPaymentPrefixes)
        like << QStringLiteral("R.Descrizione LIKE '%1%'").arg(QString::fromLatin1(p).replace(QLatin1Char('\''), QStringLiteral("''")));
    for (const Row &r : select(db, QStringLiteral("SELECT DISTINCT R.NReg, R.Data FROM Registrazioni R "
                                                  "WHERE TRIM(COALESCE(R.CodiceInt, '')) = '' AND COALESCE(R.Causale, 0) NOT IN (95, 96, 98, 99) "
                                                  "AND (%1) "
                                                  "AND NOT EXISTS (SELECT 1 FROM PAGRISC P WHERE P.NREG = R.NReg "
                                                  "AND CAST(P.ANNOREG AS INTEGER) = CAST(strftime('%Y', R.Data) AS INTEGER)) "
                                                  "AND NOT EXISTS (SELECT 1 FROM RIBAT B WHERE B.NREG = R.NReg "
                                                  "AND CAST(B.ANNOREG AS INTEGER) = CAST(strftime('%Y', R.Data) AS INTEGER)) "
                                                  "ORDER BY R.Data, R.NReg")
                                   .arg(like.join(QStringLiteral(" OR "))))) {
        if (byHand(r.value(QStringLiteral("NREG")), r.value(QStringLiteral("DATA"))))
            continue;
        out << QStringLiteral("registration %1 del %2 books a payment or a batch, whose payments are gone")
                   .arg(text(r, "NREG"), dayText(date(r, "DATA")));
    }
    // Each booked payment's or receipt's line is on its customer's or
    // supplier's account, and the money on its bank's.
    struct Owner {
        QString key, party, description, bank;
        qint64 nreg = 0;
        int year = 0;
    };
    QList<Owner> owners;
    for (const Row &p : select(db, QStringLiteral("SELECT P.CHIAVE, P.NREG, P.ANNOREG, P.CCINTERESS, S.RIFSOGG, S.CODDOC, D.CAUS_CONT "
                                                  "FROM PAGRISC P JOIN SCADENZE S ON S.CHIAVE = P.RIFSCADENZ "
                                                  "LEFT JOIN DOC00 D ON D.DOC = S.TIPODOC "
                                                  "WHERE COALESCE(P.NREG, 0) > 0 AND COALESCE(S.IFRIT, 0) = 0 ORDER BY P.CHIAVE"))) {
        static const std::map<int, const char *> prefixes = {
            {1, "Risc. fatt. "}, {6, "Risc. fatt. "}, {3, "Pag. fatt. "}, {4, "Risc. NC. "}, {5, "Pag. NA. "}};
        const auto prefix = prefixes.find(trimmed(p, "CAUS_CONT").toInt());
        if (prefix == prefixes.end())
            continue;
        owners << Owner{QStringLiteral("payment ") + trimmed(p, "CHIAVE"), trimmed(p, "RIFSOGG"),
                        QString::fromLatin1(prefix->second) + trimmed(p, "RIFSOGG") + QStringLiteral(" n. ") + trimmed(p, "CODDOC"),
                        trimmed(p, "CCINTERESS"), qint64(number(p, "NREG")), int(number(p, "ANNOREG"))};
    }
    for (const Row &d : select(db, QStringLiteral("SELECT S.CHIAVE, S.RIFSOGG, S.CODDOC, B.CODICEUNIC, B.NREG, B.ANNOREG FROM SCADENZE S "
                                                  "JOIN RIBAT B ON B.CODICEUNIC = S.PAGCONRIBA WHERE COALESCE(B.NREG, 0) > 0 ORDER BY S.CHIAVE")))
        owners << Owner{QStringLiteral("receipt %1 of batch %2").arg(trimmed(d, "CHIAVE"), trimmed(d, "CODICEUNIC")), trimmed(d, "RIFSOGG"),
                        QStringLiteral("Pres. RIBA %1 fatt. n. %2").arg(trimmed(d, "RIFSOGG"), trimmed(d, "CODDOC")), QString(),
                        qint64(number(d, "NREG")), int(number(d, "ANNOREG"))};
    // Registration -> the banks' accounts its payments name; empty where
    // one of them goes to the configured bank or cash.
    // A line right when first seen keeps its account: a card or a bank
    // whose account changes later does not move what was booked.
    QHash<QString, QString> seen;
    const auto kept = [&](const Row &l, int year, bool right) {
        const QString key = QStringLiteral("%1/%2/%3").arg(text(l, "NREG")).arg(year).arg(text(l, "NRIGA"));
        const QString account = trimmed(l, "CONTOSOTTOCONTO");
        if (right || m_paymentAccounts.value(key) == account) {
            seen.insert(key, account);
            return true;
        }
        return false;
    };
    std::map<std::pair<qint64, int>, QStringList> banks;
    std::map<std::pair<qint64, int>, bool> configured;
    for (const Owner &o : owners) {
        const QList<Row> lines = select(db, QStringLiteral("SELECT * FROM Registrazioni WHERE NReg = ?1 AND CAST(strftime('%Y', Data) AS INTEGER) = ?2 "
                                                           "ORDER BY NRiga"),
                                        {o.nreg, o.year});
        if (lines.isEmpty() || byHand(lines.first().value(QStringLiteral("NREG")), lines.first().value(QStringLiteral("DATA"))))
            continue;
        for (const Row &l : lines)
            if (trimmed(l, "DESCRIZIONE").startsWith(o.description)
                && (trimmed(l, "DESCRIZIONE").size() == o.description.size() || trimmed(l, "DESCRIZIONE").mid(o.description.size()).startsWith(QStringLiteral(" del ")))
                && !kept(l, o.year, onParty(db, l, o.party)))
                out << QStringLiteral("line %1 \"%2\" of registration %3/%4 (%5) is on %6, not on an account of %7")
                           .arg(text(l, "NRIGA"), trimmed(l, "DESCRIZIONE"))
                           .arg(o.nreg)
                           .arg(o.year)
                           .arg(o.key, trimmed(l, "CONTOSOTTOCONTO"), o.party);
        if (!o.key.startsWith(QStringLiteral("payment ")))
            continue;
        const QList<Row> bank = o.bank.isEmpty() ? QList<Row>()
                                                 : select(db, QStringLiteral("SELECT CSP FROM BANCA WHERE CODBANCA = ?1 LIMIT 1"), {o.bank});
        const QString csp = bank.isEmpty() ? QString() : trimmed(bank.first(), "CSP");
        if (csp.isEmpty())
            configured[{o.nreg, o.year}] = true;
        else
            banks[{o.nreg, o.year}] << csp;
    }
    for (const auto &[reg, accounts] : banks) {
        if (configured.count(reg))
            continue;
        for (const Row &l : select(db, QStringLiteral("SELECT NReg, NRiga, Descrizione, ContoSottoconto FROM Registrazioni WHERE NReg = ?1 "
                                                      "AND CAST(strftime('%Y', Data) AS INTEGER) = ?2 AND Descrizione IN ('Versamento', 'Prelievo') "
                                                      "ORDER BY NRiga"),
                                   {reg.first, reg.second}))
            if (!kept(l, reg.second, accounts.contains(trimmed(l, "CONTOSOTTOCONTO"))))
                out << QStringLiteral("line %1 \"%2\" of registration %3/%4 is on %5, not on the bank's account %6")
                           .arg(text(l, "NRIGA"), trimmed(l, "DESCRIZIONE"))
                           .arg(reg.first)
                           .arg(reg.second)
                           .arg(trimmed(l, "CONTOSOTTOCONTO"), accounts.join(QStringLiteral(" or ")));
    }
    m_paymentAccounts = seen;
    return out;
}

QStringList DataRules::dueDateDays(engine::Database &db) const
{
    QStringList out;
    for (const Row &d : select(db, QStringLiteral("SELECT S.CHIAVE, S.DATA, T.NUMERO, T.DATA AS DOCDATA, P.INIZIO, P.PERIODO, P.NRATE, P.TIPOSCAD "
                                                  "FROM SCADENZE S JOIN doct00 T ON T.NUMERO = S.NUMERO "
                                                  "LEFT JOIN PAG00 P ON P.CODICE = T.CODPAG "
                                                  "WHERE COALESCE(S.NUMERO, 0) <> 0 ORDER BY S.CHIAVE"))) {
        const QDate day = date(d, "DATA"), from = date(d, "DOCDATA");
        if (!day.isValid() || !from.isValid())
            continue;
        const int inizio = int(number(d, "INIZIO"));
        const int days = inizio <= 0 ? 0 : (std::max(int(number(d, "NRATE")), 1) - 1) * int(number(d, "PERIODO")) + inizio;
        // A year past the last instalment its terms give, for a date the
        // person moved (a closing day's, or by hand).
        const QDate latest = lastTermDay(days, trimmed(d, "TIPOSCAD") == QLatin1String("FINE MESE"), from).addYears(1);
        const Row doc = select(db, QStringLiteral("SELECT * FROM doct00 WHERE NUMERO = ?1 LIMIT 1"), {number(d, "NUMERO")}).value(0);
        if (day < from)
            out << QStringLiteral("due date %1 of %2 falls on %3, before its document").arg(trimmed(d, "CHIAVE"), named(doc), dayText(day));
        else if (day > latest)
            out << QStringLiteral("due date %1 of %2 falls on %3, more than a year after its terms (%4)")
                       .arg(trimmed(d, "CHIAVE"), named(doc), dayText(day), dayText(latest.addYears(-1)));
    }
    return out;
}

} // namespace testsupport
