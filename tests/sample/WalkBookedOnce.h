#pragma once

// The walk's steps on booked documents that change what a person may change
// after booking: a card's account, a registration's customer line.

#include "engine/Database.h"
#include "engine/Statement.h"
#include "engine/WriteRules.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>
#include <utility>

namespace walk {

// A customer or supplier with a booked document gets another ledger account
// of its own on the card's "Contropartita" (as the card stores it): a new
// ledger of the chart beside its old one, as a person opens one. What was
// done, or nothing when no card qualifies.
// `pick` chooses among those that qualify, so that a seed replays.
inline QString ChangeBookedCardAccount(engine::Database &db, quint32 pick)
{
    engine::Statement st = db.prepare(QStringLiteral(
        "SELECT DISTINCT C.CODICE, P.Conto, P.Sottoconto, P.CSP FROM CLI00 C JOIN doct00 D ON D.CODCLI = C.CODICE "
        "JOIN Registrazioni R ON R.CodiceInt = D.ANNO || D.TIPODOC || D.NUMDOC "
        "JOIN PDC P ON P.Partitario = C.CODICE AND P.Conto = R.Conto AND P.Sottoconto = R.SottoConto "
        "AND R.Partitario = C.CODICE ORDER BY C.CODICE"));
    QList<QStringList> found;
    while (st.next())
        found.append({st.textValue(0), st.textValue(1), st.textValue(2), st.textValue(3)});
    st = engine::Statement();
    if (found.isEmpty())
        return {};
    const QStringList chosen = found.at(qsizetype(pick % quint32(found.size())));
    const QString code = chosen[0], ledger = code.trimmed() + QLatin1Char('N');
    const QString account = chosen[3].trimmed() + QLatin1Char('N');
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM PDC WHERE TRIM(CSP) = ?1"), {account}).toInt() == 0)
        db.exec(QStringLiteral("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Eccedenza, Descr, PartitaIVA, Valuta, "
                               "GruppoD, GruppoA, CodiceFiscale) SELECT Conto, Sottoconto, ?1, ?2, CEPP, Eccedenza, Descr, "
                               "PartitaIVA, Valuta, GruppoD, GruppoA, CodiceFiscale FROM PDC WHERE Conto = ?3 AND "
                               "Sottoconto = ?4 AND Partitario = ?5"),
                {ledger, account, chosen[1], chosen[2], code});
    db.exec(QStringLiteral("UPDATE CLI00 SET CONTO = ?1 WHERE CODICE = ?2"), {account, code});
    return QStringLiteral("%1's account set to %2").arg(code, account);
}

struct MovedLine {
    int number = 0;
    QDate day;
    QString said;
};

// A booked document's customer line moved to another ledger account of its
// sottoconto, as "Modifica" in the registration editor leaves it.
inline std::optional<MovedLine> MoveCustomerLine(engine::Database &db, quint32 pick)
{
    engine::Statement st = db.prepare(QStringLiteral(
        "SELECT R.Codice, R.NReg, R.Data, P.CSP, P.Conto, P.Sottoconto, P.Partitario FROM Registrazioni R "
        "JOIN PDC P ON P.Conto = R.Conto AND P.Sottoconto = R.SottoConto AND P.Partitario IS NOT NULL "
        "AND P.Partitario <> R.Partitario WHERE TRIM(COALESCE(R.CodiceInt, '')) <> '' AND R.NRiga = 1 "
        // A registration printed on the journal or a VAT register is not changed by hand.
        "AND NOT EXISTS (SELECT 1 FROM Registrazioni X WHERE X.NReg = R.NReg AND X.Data = R.Data "
        "AND (X.NRegBol IS NOT NULL OR X.IVAReg IS NOT NULL)) "
        // Nor onto the ledger of a party whose own document shares its number.
        "AND NOT EXISTS (SELECT 1 FROM doct00 D WHERE D.ANNO || D.TIPODOC || D.NUMDOC = R.CodiceInt "
        "AND D.CODCLI = P.Partitario) "
        "AND TRIM(COALESCE(R.Partitario, '')) <> '' ORDER BY R.Codice, P.CSP"));
    QList<std::pair<QVariantList, MovedLine>> found;
    while (st.next())
        found.append({{st.value(0), st.value(3), st.value(4), st.value(5), st.value(6)},
                      {int(st.value(1).toLongLong()), engine::WriteRules::parseIsoDate(st.textValue(2)), {}}});
    st = engine::Statement();
    if (found.isEmpty())
        return std::nullopt;
    const auto [values, chosen] = found.at(qsizetype(pick % quint32(found.size())));
    MovedLine moved = chosen;
    db.exec(QStringLiteral("UPDATE Registrazioni SET ContoSottoconto = ?2, Conto = ?3, SottoConto = ?4, Partitario = ?5 "
                           "WHERE Codice = ?1"),
            values);
    moved.said = QStringLiteral("registration %1's customer line moved to %2").arg(moved.number).arg(values[1].toString());
    return moved;
}

// Two suppliers' cards name one ledger account: a new ledger "FCOMUNE" of
// the suppliers' sottoconto, named by the cards of F0001 and F0002 (a code
// neither document names). What was done, or nothing when neither supplier
// has a ledger account yet to take the sottoconto from.
inline QString ShareOneLedger(engine::Database &db)
{
    engine::Statement st = db.prepare(QStringLiteral(
        "SELECT TRIM(CSP) FROM PDC WHERE TRIM(Partitario) IN ('F0001', 'F0002', 'FCOMUNE') ORDER BY Partitario DESC LIMIT 1"));
    const QString ledger = st.next() ? st.textValue(0) : QString();
    st = engine::Statement();
    if (ledger.isEmpty())
        return {};
    const QString account = ledger.section(QLatin1Char('-'), 0, 1) + QStringLiteral("-FCOMUNE");
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM PDC WHERE TRIM(CSP) = ?1"), {account}).toInt() == 0)
        db.exec(QStringLiteral("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Eccedenza, Descr, Valuta) SELECT Conto, "
                               "Sottoconto, 'FCOMUNE', ?1, CEPP, Eccedenza, 'FORNITORI DIVERSI', Valuta FROM PDC WHERE TRIM(CSP) = ?2"),
                {account, ledger});
    db.exec(QStringLiteral("UPDATE CLI00 SET CONTO = ?1 WHERE CODICE IN ('F0001', 'F0002')"), {account});
    return QStringLiteral("F0001's and F0002's accounts set to %1").arg(account);
}

// An account of the chart that a card, an article or a bank names, or a
// line of a document; `pick` chooses among them. Empty when none does.
inline QString AccountInUse(engine::Database &db, quint32 pick)
{
    engine::Statement st = db.prepare(QStringLiteral(
        "SELECT DISTINCT TRIM(A) FROM (SELECT CONTO AS A FROM CLI00 UNION SELECT CSP FROM CLI00 UNION SELECT CSP FROM Listino "
        "UNION SELECT CSP FROM Banca UNION SELECT CSP FROM docd00) WHERE TRIM(COALESCE(A, '')) <> '' "
        "AND TRIM(A) IN (SELECT TRIM(CSP) FROM PDC) ORDER BY 1"));
    QStringList found;
    while (st.next())
        found << st.textValue(0);
    st = engine::Statement();
    return found.isEmpty() ? QString() : found.at(qsizetype(pick % quint32(found.size())));
}

// Whether an account typed in a field that names a line's account must be
// refused: a conto, or a sottoconto that has ledger accounts.
inline bool TakesNoPostings(engine::Database &db, const QString &typed)
{
    const QString csp = typed.trimmed();
    if (!csp.contains(QLatin1Char('-')))
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM PDC WHERE TRIM(CSP) = ?1"), {csp}).toInt() > 0;
    return csp.count(QLatin1Char('-')) == 1
           && db.scalar(QStringLiteral("SELECT COUNT(*) FROM PDC WHERE TRIM(CSP) LIKE ?1 AND TRIM(COALESCE(Partitario, '')) <> ''"),
                        {QString(csp + QStringLiteral("-%"))})
                      .toInt()
                  > 0;
}

} // namespace walk
