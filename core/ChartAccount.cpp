/*
 * Resolves a typed account key against the chart table PDC.DB and decides whether that account
 * takes postings. lookUp finds the chart row, first by the exact key and then by the upper-cased
 * key. It reads the conto, sottoconto and partitario parts, checks whether a sottoconto has ledger
 * rows under it, and hands the parts to TakesPostings. For turns the result into the stored CSP or
 * none. Refusal(db, …) repeats the same look-up to choose between the two refusal texts.
 */
#include "core/ChartAccount.h"

#include "engine/Database.h"
#include "engine/Statement.h"
#include "engine/TableStore.h"

#include <QStringList>

#include <utility>

namespace core::ChartAccount {

namespace {

// csp is the key as the chart stores it; conto is true when both sottoconto and partitario are
// blank.
struct Found {
    QString csp;
    bool posting = true;
    bool conto = false;
};

// The chart's row a typed key names, and whether it takes postings; none
// when the chart lacks it.
std::optional<Found> lookUp(engine::Database &db, const QString &chart, const QString &key)
{
    const QString columns = QStringLiteral("SELECT CSP, CONTO, SOTTOCONTO, PARTITARIO FROM %1 ").arg(chart);
    QStringList row;
    // The exact key is tried first, so it wins over rows that differ only in case. Only if it
    // misses is an upper-case comparison made, where ORDER BY CSP picks the lowest-sorting of
    // several such rows.
    for (const auto &[where, value] : {std::pair{QStringLiteral("WHERE CSP = ?1"), key},
                                       std::pair{QStringLiteral("WHERE UPPER(CSP) = ?1 ORDER BY CSP"), key.toUpper()}}) {
        engine::Statement st = db.prepare(columns + where);
        st.bind(1, value);
        if (st.next()) {
            row = {st.textValue(0), st.textValue(1), st.textValue(2), st.textValue(3)};
            break;
        }
    }
    // A matched row whose CSP is blank counts as no account.
    if (row.isEmpty() || row[0].trimmed().isEmpty())
        return std::nullopt;
    const QString &conto = row[1], &sottoconto = row[2], &partitario = row[3];
    Found f;
    f.csp = row[0];
    f.conto = sottoconto.trimmed().isEmpty() && partitario.trimmed().isEmpty();
    bool ledgers = false;
    // The ledger query runs only for a sottoconto row, since TakesPostings settles the other cases
    // without it. Example: a row with conto "10", sottoconto "01" and a blank partitario, where
    // another row "10"/"01"/"003" exists, gives ledgers true and so no postings.
    if (partitario.trimmed().isEmpty() && !sottoconto.trimmed().isEmpty())
        ledgers = !db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE CONTO = ?1 AND SOTTOCONTO = ?2 "
                                            "AND TRIM(COALESCE(PARTITARIO, '')) <> '' LIMIT 1")
                                 .arg(chart),
                             {conto, sottoconto})
                       .isNull();
    f.posting = TakesPostings(conto, sottoconto, partitario, ledgers);
    return f;
}

} // namespace

// ("10","01","",false) gives true; ("10","01","",true) gives false; ("10","","",any) gives false;
// a blank conto gives false whatever the rest.
bool TakesPostings(const QString &conto, const QString &sottoconto, const QString &partitario, bool hasLedgerAccounts)
{
    if (conto.trimmed().isEmpty())
        return false;
    if (!partitario.trimmed().isEmpty())
        return true;
    return !sottoconto.trimmed().isEmpty() && !hasLedgerAccounts;
}

QString NotPostingRefusal(const QString &field, const QString &account, bool conto)
{
    return conto ? QStringLiteral("«%1»: «%2» è un conto e non accetta registrazioni: indicare un suo sottoconto.")
                       .arg(field, account.trimmed())
                 : QStringLiteral("«%1»: il sottoconto «%2» ha dei partitari e non accetta registrazioni: indicare un suo partitario.")
                       .arg(field, account.trimmed());
}

QString Refusal(engine::Database &db, const QString &field, const QString &typed)
{
    const QString table = QStringLiteral("PDC.DB");
    // Only a chart row that exists and takes no postings gets the more specific refusal; every
    // other case (no chart, no row) gets the "not in the list" text.
    if (db.tables().exists(table))
        if (const std::optional<Found> f = lookUp(db, db.qualifiedName(db.table(table)), typed.trimmed()); f && !f->posting)
            return NotPostingRefusal(field, f->csp, f->conto);
    return Refusal(field, typed);
}

std::optional<QString> For(engine::Database &db, const QString &typed)
{
    const QString key = typed.trimmed();
    if (key.isEmpty())
        return QString();
    // A data folder whose chart holds no account does not keep accounts:
    // the main program is used without the accounting program.
    const QString table = QStringLiteral("PDC.DB");
    if (!db.tables().exists(table))
        return key.toUpper();
    const QString chart = db.qualifiedName(db.table(table));
    // An empty chart is treated like a missing one: the key is kept upper-cased without any check.
    if (db.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(chart)).isNull())
        return key.toUpper();
    // The key as the chart writes it first; then the same key in another case.
    const std::optional<Found> found = lookUp(db, chart, key);
    // Both a missing account and one that takes no postings give none; the caller then asks
    // Refusal(db, …) which one it was.
    if (!found || !found->posting)
        return std::nullopt;
    return found->csp;
}

QString Refusal(const QString &field, const QString &typed)
{
    return QStringLiteral("«%1»: «%2» non è nella «Lista conti».").arg(field, typed.trimmed());
}

} // namespace core::ChartAccount
