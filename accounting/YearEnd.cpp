/*
 * Builds the year-end registrations from the account totals in PDC and the lines in REGISTRAZIONI.
 * The epilogue closes each income-statement account into the profit-and-loss account (causal 98)
 * and moves the result to profit or loss (causal 95). The closing zeroes the balance-sheet
 * accounts (causal 99) and can reopen them on 1 January (causal 96). Each command first returns a
 * refusal text when accounts are unset or blocking registrations stand, then totals the chart with
 * TotalizzaPDC, splits accountsOf's balances by side, gathers lines in Builder objects and saves
 * them in one transaction. Free functions list standing, unbalanced and closing registrations.
 */
#include "accounting/YearEnd.h"

#include "accounting/Books.h"
#include "accounting/RegistrationService.h"
#include "accounting/TDM.h"
#include "core/Rounding.h"
#include "engine/SqlStatement.h"
#include "platform/Progress.h"

#include <QHash>
#include <QSet>

#include <map>

namespace accounting {

using engine::SqlStatement;

namespace {

// The accounts of a kind ("E" or "P") to close, in key order: each
// partitario, each sottoconto without partitari, and the lines posted on a
// sottoconto that has partitari (or on a bare conto) as the totals that its
// partitari (or sottoconti) do not hold, so that every line is closed once.
struct Balance {
    // Key of the account as stored in CSP, with its Dare and Avere totals; for a parent account
    // they hold only the residue left after its children.
    QString csp;
    double dare = 0, avere = 0;
};

// Reads the chart twice, once to learn each conto's kind and children's totals, once to emit
// balances; the rows' totals must be current, so callers run TotalizzaPDC first.
QList<Balance> accountsOf(Books &books, const QString &kind)
{
    const QList<Row> rows = books.select(SqlStatement(QStringLiteral("SELECT * FROM PDC ORDER BY CONTO, SOTTOCONTO, PARTITARIO")));
    QHash<QString, QString> ceppOfConto;
    // The totals held by the accounts one level below a conto or a sottoconto.
    QHash<QString, std::pair<double, double>> below;
    // Keys (conto, separator, sottoconto) of the sottoconti that have at least one partitario,
    // whose own totals overlap their partitari's.
    QSet<QString> withPartitari;
    auto parts = [](const Row &r) {
        return std::tuple{rowText(r, QStringLiteral("CONTO")).trimmed(), rowText(r, QStringLiteral("SOTTOCONTO")).trimmed(),
                          rowText(r, QStringLiteral("PARTITARIO")).trimmed()};
    };
    // A row with an empty sottoconto is a conto row and only gives the kind that every account
    // under that conto inherits.
    for (const Row &r : rows) {
        const auto [c, s, p] = parts(r);
        if (s.isEmpty()) {
            ceppOfConto.insert(c, rowText(r, QStringLiteral("CEPP")).trimmed().toUpper());
            continue;
        }
        // A sottoconto row adds to its conto, a partitario row to its sottoconto; the 0x1f
        // separator keeps a conto and a sottoconto key from running together.
        const QString parent = p.isEmpty() ? c : c + QLatin1Char('\x1f') + s;
        auto &[d, a] = below[parent];
        d += rowNumber(r, QStringLiteral("TOTDARE"));
        a += rowNumber(r, QStringLiteral("TOTAVERE"));
        if (!p.isEmpty())
            withPartitari.insert(parent);
    }
    QList<Balance> out;
    for (const Row &r : rows) {
        const auto [c, s, p] = parts(r);
        // A conto without a conto row has an empty kind, so its accounts match neither "E" nor "P"
        // and are never closed.
        if (ceppOfConto.value(c) != kind)
            continue;
        double d = rowNumber(r, QStringLiteral("TOTDARE")), a = rowNumber(r, QStringLiteral("TOTAVERE"));
        const QString self = s.isEmpty() ? c : c + QLatin1Char('\x1f') + s;
        // Parent accounts keep only what their children do not hold: conto totals 1000.00 Dare and
        // 200.00 Avere with children summing 900.00 and 200.00 leave 100.00 and 0.00 on the conto
        // itself.
        if (p.isEmpty() && (s.isEmpty() || withPartitari.contains(self))) {
            const auto [bd, ba] = below.value(self);
            d = core::RoundTo(d - bd, 2, core::RoundRule::HalfAway);
            a = core::RoundTo(a - ba, 2, core::RoundRule::HalfAway);
            // A parent whose residue cancels out is dropped; leaf accounts are kept even when
            // balanced, and callers skip them by comparing Dare with Avere.
            if (d == a)
                continue;
        }
        out.append({rowText(r, QStringLiteral("CSP")).trimmed(), d, a});
    }
    return out;
}

// A registration being built: lines with a running number, lines whose
// amounts round to nothing left out.
struct Builder {
    // The registration being built, dated at construction; its lines share the builder's causal
    // and currency.
    Registration reg;
    int causale;
    QString currency;
    Builder(const QDate &date, int c, const QString &cur) : causale(c), currency(cur) { reg.data = date; }
    void add(const QString &csp, double dare, double avere, const QString &descr)
    {
        // Both sides are tested after rounding to the cent, so a balance such as 0.004 writes no
        // line.
        if (core::RoundTo(dare, 2, core::RoundRule::HalfAway) == 0 && core::RoundTo(avere, 2, core::RoundRule::HalfAway) == 0)
            return;
        Row r;
        // Numbers come from the lines kept so far, so skipped amounts leave no gap: three kept
        // lines get 1, 2 and 3.
        r.insert(QStringLiteral("NRIGA"), int(reg.lines.size()) + 1);
        r.insert(QStringLiteral("CONTOSOTTOCONTO"), csp);
        r.insert(QStringLiteral("DARE"), dare);
        r.insert(QStringLiteral("AVERE"), avere);
        r.insert(QStringLiteral("DESCRIZIONE"), descr);
        r.insert(QStringLiteral("CAUSALE"), causale);
        // Year-end lines are given no VAT register.
        r.insert(QStringLiteral("LIBROIVA"), 0);
        r.insert(QStringLiteral("VALUTA"), currency);
        reg.lines << r;
    }
};

// Years after 2001 are kept in euro, earlier years in lire; Close converts when the year and the
// next differ.
QString currencyOfYear(int year)
{
    return year > 2001 ? QStringLiteral("EUR") : QStringLiteral("LIT");
}

// What the openings (causal 96) of a year open, account by account, in cents
// (Dare less Avere), the balancing account and the accounts at zero left out.
std::map<QString, qint64> OpenedBalances(Books &books, int year, const QString &balancing)
{
    // Every causal 96 line of the given calendar year is read, whichever registration holds it.
    SqlStatement st(QStringLiteral("SELECT CONTOSOTTOCONTO, DARE, AVERE FROM REGISTRAZIONI WHERE CAUSALE = 96 AND DATA >= "));
    st.value(QDate(year, 1, 1)).add(QStringLiteral(" AND DATA <= ")).value(QDate(year, 12, 31));
    std::map<QString, qint64> out;
    for (const Row &r : books.select(st)) {
        const QString csp = rowText(r, QStringLiteral("CONTOSOTTOCONTO")).trimmed();
        // The balancing account's lines are left out, since they hold the opening's totals rather
        // than any account's balance.
        if (!balancing.isEmpty() && csp == balancing)
            continue;
        // Each side is rounded to cents before subtraction, so the map can be compared exactly
        // with Close's own cent counts.
        out[csp] += core::ToUnits(rowNumber(r, QStringLiteral("DARE")), 2, core::RoundRule::HalfAway)
                    - core::ToUnits(rowNumber(r, QStringLiteral("AVERE")), 2, core::RoundRule::HalfAway);
    }
    // Accounts whose lines cancel out are dropped, as Close drops them from its own map, so both
    // maps hold only non-zero balances.
    std::erase_if(out, [](const auto &a) { return a.second == 0; });
    return out;
}

} // namespace

bool YearEnd::HasYearEndCausal(int causale)
{
    // Counts lines, not registrations: any positive count means at least one registration of the
    // causal is dated 31 December of the year.
    SqlStatement st(QStringLiteral("SELECT COUNT(*) FROM REGISTRAZIONI WHERE DATA = "));
    st.value(QDate(m_year, 12, 31)).add(QStringLiteral(" AND CAUSALE = ")).value(causale);
    return m_dm.books().scalar(st).toInt() > 0;
}

QString StandingRegistrations(Books &books, const QList<int> &causali, const QDate &from, const QDate &to)
{
    SqlStatement st(QStringLiteral("SELECT DISTINCT NREG, DATA FROM REGISTRAZIONI WHERE DATA >= "));
    st.value(from).add(QStringLiteral(" AND DATA <= ")).value(to).add(QStringLiteral(" AND CAUSALE IN ("));
    // The causals are passed as separate bound values joined by commas inside the IN list.
    for (int i = 0; i < causali.size(); ++i) {
        if (i > 0)
            st.add(QStringLiteral(", "));
        st.value(causali[i]);
    }
    st.add(QStringLiteral(") ORDER BY DATA, NREG"));
    QStringList out;
    // DISTINCT on NREG and DATA gives one entry per registration however many lines it holds; the
    // query's order gives date then number.
    for (const Row &r : books.select(st))
        out << QStringLiteral("n° %1 del %2")
                   .arg(rowWhole(r, QStringLiteral("NREG")))
                   .arg(rowDate(r, QStringLiteral("DATA")).toString(QStringLiteral("dd/MM/yyyy")));
    return out.join(QStringLiteral(", "));
}

// The registrations of a period whose Dare and Avere differ, as "n° N del
// dd/MM/yyyy", in date order.
QString UnbalancedRegistrations(Books &books, const QDate &from, const QDate &to)
{
    SqlStatement st(QStringLiteral("SELECT NREG, DATA, DARE, AVERE FROM REGISTRAZIONI WHERE DATA >= "));
    st.value(from).add(QStringLiteral(" AND DATA <= ")).value(to).add(QStringLiteral(" ORDER BY DATA, NREG"));
    // Keeps each registration in order of first appearance, which the query makes date then
    // number, while the map sums it.
    QList<std::pair<QDate, int>> order;
    QMap<std::pair<QDate, int>, qint64> difference; // cents
    for (const Row &r : books.select(st)) {
        const std::pair<QDate, int> key{rowDate(r, QStringLiteral("DATA")), int(rowWhole(r, QStringLiteral("NREG")))};
        if (!difference.contains(key))
            order << key;
        // Sums in whole cents so that lines such as 0.10 + 0.20 Dare against 0.30 Avere come to
        // exactly 0, which double sums need not.
        difference[key] += core::ToUnits(rowNumber(r, QStringLiteral("DARE")), 2, core::RoundRule::HalfAway)
                           - core::ToUnits(rowNumber(r, QStringLiteral("AVERE")), 2, core::RoundRule::HalfAway);
    }
    QStringList out;
    for (const auto &key : order)
        if (difference.value(key) != 0)
            out << QStringLiteral("n° %1 del %2").arg(key.second).arg(key.first.toString(QStringLiteral("dd/MM/yyyy")));
    return out.join(QStringLiteral(", "));
}

QString ClosedYearRefusal(Books &books, const QDate &day)
{
    // An invalid date belongs to no year and is never refused.
    if (!day.isValid())
        return {};
    const int year = day.year();
    const QDate end(year, 12, 31);
    // A closing counts only when dated 31 December of the day's year, as ClosedYears also
    // requires.
    const QString closing = StandingRegistrations(books, {99}, end, end);
    if (closing.isEmpty())
        return {};
    const QString text = QStringLiteral("L'esercizio %1 è chiuso (registrazione di chiusura %2): non si può registrare, "
                                        "modificare, cancellare né protocollare una registrazione del %3. ")
                             .arg(year)
                             .arg(closing)
                             .arg(day.toString(QStringLiteral("dd/MM/yyyy")));
    // The opening the closing wrote would no longer open what the year leaves.
    const QString opening = StandingRegistrations(books, {96}, QDate(year + 1, 1, 1), QDate(year + 1, 12, 31));
    // When the next year holds an opening, the message asks to delete it as well, since it was
    // written from the balances the closing closed.
    if (!opening.isEmpty())
        return text
               + QStringLiteral("Per registrare nel %1 cancellare prima la registrazione di chiusura e l'apertura dei "
                                "conti del %2 (registrazione %3), poi eseguire di nuovo la \"Chiusura / Riapertura "
                                "Conti\" con la riapertura.")
                     .arg(year)
                     .arg(year + 1)
                     .arg(opening);
    return text
           + QStringLiteral("Per registrare nel %1 cancellare prima la registrazione di chiusura, poi eseguire di nuovo "
                            "la \"Chiusura / Riapertura Conti\".")
                 .arg(year);
}

QList<int> ClosedYears(Books &books)
{
    QList<int> out;
    // Only closings dated 31 December name a year; a causal 99 line on any other date is ignored
    // here.
    for (const Row &r : books.select(SqlStatement(QStringLiteral("SELECT DISTINCT DATA FROM REGISTRAZIONI WHERE CAUSALE = 99 ORDER BY DATA")))) {
        const QDate d = rowDate(r, QStringLiteral("DATA"));
        if (d.isValid() && d.month() == 12 && d.day() == 31)
            out << d.year();
    }
    return out;
}

QString YearEnd::StandingRegistrations(const QList<int> &causali, const QDate &from, const QDate &to)
{
    return accounting::StandingRegistrations(m_dm.books(), causali, from, to);
}

QString YearEnd::Epilogue()
{
    const QString pp = m_accounts.account(QStringLiteral("Profitti_Perdite")), utile = m_accounts.account(QStringLiteral("Utile")),
                  perdita = m_accounts.account(QStringLiteral("Perdita"));
    // All three accounts are needed whether the year ends in profit or loss, so any one missing
    // refuses the whole command.
    if (pp.trimmed().isEmpty() || utile.trimmed().isEmpty() || perdita.trimmed().isEmpty())
        return QStringLiteral("Eseguire la configurazione conti prima.");
    const QDate end(m_year, 12, 31);
    // After the closing the result would stay open on the profit or the loss account.
    const QString closing = StandingRegistrations({99}, end, end);
    if (!closing.isEmpty())
        return QStringLiteral("Le \"Scritture di epilogo\" vanno eseguite prima della chiusura: l'esercizio %1 è già "
                              "chiuso (registrazione %2). Cancellare prima la chiusura, poi eseguire le \"Scritture di "
                              "epilogo\" e di nuovo la \"Chiusura / Riapertura Conti\".")
            .arg(m_year)
            .arg(closing);
    // Either the epilogue (98) or the result (95) standing on 31 December means the command
    // already ran.
    const QString done = StandingRegistrations({98, 95}, end, end);
    if (!done.isEmpty())
        return QStringLiteral("La scrittura di epilogo dell'anno %1 è già stata eseguita (registrazioni %2). "
                              "Per eseguirla di nuovo cancellare prima queste registrazioni.")
            .arg(m_year)
            .arg(done);
    Books &books = m_dm.books();
    // Nothing is written when the totals cannot be computed, since accountsOf reads the totals
    // this call leaves in PDC.
    if (!m_dm.TotalizzaPDC(1, QDate(m_year, 1, 1), QDate(m_year, 12, 31)))
        return QStringLiteral("Totali dei conti non calcolati.");
    const QString cur = currencyOfYear(m_year);
    platform::IProgress &progress = *m_dm.progress();
    Builder epilogue(end, 98, cur);
    core::AmountSum R(2, core::RoundRule::HalfAway), C(2, core::RoundRule::HalfAway);
    QList<Balance> revenues, costs;
    // Accounts whose Dare equals Avere fall in neither list and get no line.
    for (const Balance &b : accountsOf(books, QStringLiteral("E"))) {
        if (b.avere > b.dare)
            revenues << b;
        else if (b.avere < b.dare)
            costs << b;
    }
    {
        // The progress window goes away however the sums end.
        const platform::ProgressScope shown(progress, QStringLiteral("Scrittura EPILOGO"),
                                            QStringLiteral("Calcolo dei ricavi"), int(revenues.size()));
        for (const Balance &b : revenues) {
            // Revenues are debited by their balance and costs credited by theirs, leaving every
            // income-statement account at zero.
            R.add(b.avere - b.dare);
            epilogue.add(b.csp, b.avere - b.dare, 0, QStringLiteral("epilogo in P.P."));
            progress.stepProgress();
        }
        // The counter entry is written only when at least one revenue exists, so the registration
        // never holds a lone zero total.
        if (!revenues.isEmpty())
            epilogue.add(pp.trimmed(), 0, R.value(), QStringLiteral("totale ricavi"));
        progress.showProgress(QStringLiteral("Scrittura EPILOGO"), QStringLiteral("Calcolo dei costi"), int(costs.size()));
        for (const Balance &b : costs) {
            C.add(b.dare - b.avere);
            epilogue.add(b.csp, 0, b.dare - b.avere, QStringLiteral("epilogo in P.P."));
            progress.stepProgress();
        }
    }
    if (!costs.isEmpty())
        epilogue.add(pp.trimmed(), C.value(), 0, QStringLiteral("totale costi"));
    Builder result(end, 95, cur);
    // The result is taken from cent counts: revenues of 1500.00 and costs of 1200.00 give 300.00,
    // posted Dare on profit-and-loss and Avere on profit.
    const double diff = core::FromUnits(R.units() - C.units(), 2);
    // A result of exactly zero still enters this branch, but Builder drops both zero lines,
    // leaving the result registration empty.
    if (diff >= 0) {
        result.add(pp.trimmed(), diff, 0, QStringLiteral("risultato economico esercizio"));
        result.add(utile.trimmed(), 0, diff, QStringLiteral("risultato economico esercizio"));
    } else {
        result.add(perdita.trimmed(), -diff, 0, QStringLiteral("risultato economico esercizio"));
        result.add(pp.trimmed(), 0, -diff, QStringLiteral("risultato economico esercizio"));
    }
    // Nothing to close means no revenues, no costs and so no result; the command then writes
    // nothing.
    if (epilogue.reg.lines.isEmpty() && result.reg.lines.isEmpty())
        return QStringLiteral("Nessun conto economico da chiudere.");
    // Both registrations are saved in one transaction: if the second save throws, the first is
    // undone and the error passes to the caller.
    books.begin();
    try {
        if (!epilogue.reg.lines.isEmpty())
            m_dm.registrations().save(epilogue.reg, std::nullopt);
        if (!result.reg.lines.isEmpty())
            m_dm.registrations().save(result.reg, std::nullopt);
        books.commit();
    } catch (...) {
        books.rollback();
        throw;
    }
    // Listeners are told only after the commit, never for a rolled-back change.
    Q_EMIT m_dm.registrationsChanged();
    return {};
}

QString YearEnd::Close(bool reopen)
{
    const QString finale = m_accounts.account(QStringLiteral("Stato_Patrimoniale_Finale")).trimmed(),
                  iniziale = m_accounts.account(QStringLiteral("Stato_Patrimoniale_Iniziale")).trimmed();
    // The initial balance account is needed only when the command reopens the next year.
    if (finale.isEmpty() || (reopen && iniziale.isEmpty()))
        return QStringLiteral("Eseguire la configurazione conti prima.");
    const QDate end(m_year, 12, 31);
    const QString closed = StandingRegistrations({99}, end, end);
    if (!closed.isEmpty())
        return QStringLiteral("La chiusura dell'esercizio %1 è già stata eseguita (registrazione %2). "
                              "Per eseguirla di nuovo cancellare prima questa registrazione.")
            .arg(m_year)
            .arg(closed);
    // With the reopening, any opening already in the next year is refused outright; without it,
    // the opening is checked against the balances further down.
    if (reopen) {
        const QString opened = StandingRegistrations({96}, QDate(m_year + 1, 1, 1), QDate(m_year + 1, 12, 31));
        if (!opened.isEmpty())
            return QStringLiteral("L'esercizio %1 ha già la sua apertura dei conti (registrazione %2). "
                                  "Per eseguire la riapertura cancellare prima questa registrazione.")
                .arg(m_year + 1)
                .arg(opened);
    }
    // The checks run in order and the first that fails is returned, so the user meets one obstacle
    // at a time.
    Books &books = m_dm.books();
    // A registration that does not balance would leave its difference on the
    // closing's balance account: the year would close with an account open.
    if (const QString unbalanced = UnbalancedRegistrations(books, QDate(m_year, 1, 1), end); !unbalanced.isEmpty())
        return QStringLiteral("Le registrazioni %1 dell'esercizio %2 non sono a pareggio: correggerle prima della "
                              "\"Chiusura / Riapertura Conti\".")
            .arg(unbalanced)
            .arg(m_year);
    // The closing reads the totals as this call leaves them in PDC, so no line is written when
    // they cannot be computed.
    if (!m_dm.TotalizzaPDC(0, QDate(m_year, 1, 1), end))
        return QStringLiteral("Totali dei conti non calcolati.");
    // The result reaches the balance sheet through the epilogue: closed before
    // it, the new year would open without the profit or the loss.
    QStringList open;
    // An income-statement account counts as open only when its balance is at least one cent after
    // rounding.
    for (const Balance &b : accountsOf(books, QStringLiteral("E")))
        if (core::ToUnits(b.dare - b.avere, 2, core::RoundRule::HalfAway) != 0)
            open << b.csp;
    if (!open.isEmpty()) {
        QString text = QStringLiteral("Eseguire prima le \"Scritture di epilogo\": i conti economici dell'esercizio %1 "
                                      "hanno ancora un saldo (%2).")
                           .arg(m_year)
                           .arg(open.join(QStringLiteral(", ")));
        const QString epilogue = StandingRegistrations({98, 95}, end, end);
        // Standing epilogue registrations that leave balances are named so the user deletes them
        // before running the epilogue again.
        if (!epilogue.isEmpty())
            text += QStringLiteral(" Le scritture di epilogo presenti (registrazioni %1) non li chiudono: "
                                   "cancellarle ed eseguirle di nuovo.")
                        .arg(epilogue);
        return text;
    }
    const QString cur = currencyOfYear(m_year), next = currencyOfYear(m_year + 1);
    // The closing stays in this year's currency; each reopened amount is converted to the next
    // year's.
    auto converted = [&](double v) { return m_dm.ConvertAmount(cur, next, 1, QStringLiteral("V"), v); };
    Builder closing(end, 99, cur);
    // The opening is dated 1 January of the next year.
    Builder opening(QDate(m_year + 1, 1, 1), 96, next);
    QList<Balance> assets, liabilities;
    // Balance-sheet accounts with Dare above Avere are assets, below are liabilities; balanced
    // ones are left out.
    for (const Balance &b : accountsOf(books, QStringLiteral("P"))) {
        if (b.dare > b.avere)
            assets << b;
        else if (b.dare < b.avere)
            liabilities << b;
    }
    // What the next year opens with, account by account, in cents (Dare less Avere).
    std::map<QString, qint64> leaves;
    platform::IProgress &progress = *m_dm.progress();
    core::AmountSum A(2, core::RoundRule::HalfAway), L(2, core::RoundRule::HalfAway), A1(2, core::RoundRule::HalfAway),
        L1(2, core::RoundRule::HalfAway);
    {
        // The progress window goes away however the sums end.
        const platform::ProgressScope shown(progress, QStringLiteral("Scrittura di CHIUSURA"),
                                            QStringLiteral("Calcolo attività"), int(assets.size()));
        for (const Balance &b : assets) {
            const double v = b.dare - b.avere;
            // The cent map records converted amounts even without the reopening, because an
            // opening that stands is kept in the next year's currency.
            leaves[b.csp] += core::ToUnits(converted(v), 2, core::RoundRule::HalfAway);
            A.add(v);
            closing.add(b.csp, 0, v, QStringLiteral("chiusura del conto"));
            if (reopen) {
                // The opening total sums the converted amounts line by line, so it matches the
                // opening's own lines rather than a converted closing total.
                A1.add(converted(v));
                opening.add(b.csp, converted(v), 0, QStringLiteral("apertura del conto"));
            }
            progress.stepProgress();
        }
        if (!assets.isEmpty()) {
            // The final balance account takes the assets' total Dare and the liabilities' total
            // Avere, so the closing balances once both sides are written.
            closing.add(finale, A.value(), 0, QStringLiteral("totale attività"));
            if (reopen)
                opening.add(iniziale, 0, A1.value(), QStringLiteral("totale attività iniziale"));
        }
        progress.showProgress(QStringLiteral("Scrittura di CHIUSURA"), QStringLiteral("Calcolo passività"), int(liabilities.size()));
        for (const Balance &b : liabilities) {
            const double v = b.avere - b.dare;
            leaves[b.csp] -= core::ToUnits(converted(v), 2, core::RoundRule::HalfAway);
            L.add(v);
            closing.add(b.csp, v, 0, QStringLiteral("chiusura del conto"));
            if (reopen) {
                L1.add(converted(v));
                opening.add(b.csp, 0, converted(v), QStringLiteral("apertura del conto"));
            }
            progress.stepProgress();
        }
    }
    if (!liabilities.isEmpty()) {
        closing.add(finale, 0, L.value(), QStringLiteral("totale passività"));
        if (reopen)
            opening.add(iniziale, L1.value(), 0, QStringLiteral("totale passività"));
    }
    // With no balance-sheet balance, neither a closing nor an opening is written.
    if (closing.reg.lines.isEmpty())
        return QStringLiteral("Nessun conto patrimoniale da chiudere.");
    // Without the reopening, an opening of the next year that a closing wrote
    // before stays: it must open what this closing closes.
    std::erase_if(leaves, [](const auto &a) { return a.second == 0; });
    if (!reopen) {
        const QString opened = StandingRegistrations({96}, QDate(m_year + 1, 1, 1), QDate(m_year + 1, 12, 31));
        // The existing opening is compared account by account in cents, without its balancing
        // lines: assets of 1000.00 and liabilities of 400.00 must appear as 100000 and -40000
        // cents.
        if (!opened.isEmpty() && OpenedBalances(books, m_year + 1, iniziale) != leaves)
            return QStringLiteral("L'esercizio %1 ha già la sua apertura dei conti (registrazione %2), che non riapre "
                                  "i saldi che questa chiusura chiude. Cancellare prima questa registrazione, poi "
                                  "eseguire la \"Chiusura / Riapertura Conti\" con la riapertura.")
                .arg(m_year + 1)
                .arg(opened);
    }
    // The closing and the opening are saved in one transaction; if either save throws, both are
    // undone and the error passes to the caller.
    books.begin();
    try {
        m_dm.registrations().save(closing.reg, std::nullopt);
        // The opening is saved only when reopening and only when it has lines; lines that round to
        // zero are dropped.
        if (reopen && !opening.reg.lines.isEmpty())
            m_dm.registrations().save(opening.reg, std::nullopt);
        books.commit();
    } catch (...) {
        books.rollback();
        throw;
    }
    Q_EMIT m_dm.registrationsChanged();
    return {};
}

} // namespace accounting
