/*
 * Prints account reports into a text report: the ledger card of a partitario or a sottoconto, the
 * open items of a sottoconto, and the chart of accounts. Both card methods build an account key
 * and call printCard. printCard reads the account's REGISTRAZIONI lines and converts each amount
 * through toReport into the report currency fixed at construction. It then writes a heading, an
 * optional carry-forward, one line per registration line with its counterpart and running balance,
 * and the totals. The caller begins and ends the report around a card, while PrintOpenItems and
 * PrintChart begin and end their own. Each report reprints its heading on every new page.
 */
#include "accounting/Ledger.h"

#include "accounting/Books.h"
#include "accounting/ChartOfAccounts.h"
#include "accounting/Journal.h"
#include "accounting/TDM.h"
#include "accounting/TextReport.h"
#include "core/Rounding.h"
#include "core/Util.h"
#include "engine/SqlStatement.h"
#include "platform/Progress.h"

#include <optional>

namespace accounting {

using engine::SqlStatement;

namespace {

const QString Bar = QStringLiteral("|");

// Formats an amount with its currency label at a fixed width; every column in these reports goes
// through it.
QString amountOf(double v, const QString &currency, int width)
{
    return AmountText(v, currency, width);
}

// The lines of an account key, or of the key and every key below it.
void keyCondition(SqlStatement &st, const QString &key, bool subtree)
{
    // With subtree, the key also matches any key that extends it after a hyphen: "10-05" matches
    // "10-05" and "10-05-001" but not "10-050". Without subtree, only the exact key matches.
    if (subtree)
        st.add(QStringLiteral("(CONTOSOTTOCONTO = ")).value(key).add(QStringLiteral(" OR CONTOSOTTOCONTO LIKE ")).value(QString(key + QStringLiteral("-%"))).add(QStringLiteral(")"));
    else
        st.add(QStringLiteral("CONTOSOTTOCONTO = ")).value(key);
}

} // namespace

Ledger::Ledger(TDM &dm, const Period &period, const QDate &euroDate) : m_dm(dm), m_period(period)
{
    // The report currency is fixed once: EUR when IsEuroDate accepts the period's end against the
    // euro date, LIT otherwise. Every total and balance of this object uses it.
    m_currency = TDM::IsEuroDate(period.PeriodEnd(), euroDate) ? QStringLiteral("EUR") : QStringLiteral("LIT");
}

double Ledger::toReport(const QString &currency, double amount)
{
    // A blank line currency means the amount is already in the report currency. A zero amount
    // returns 0 without calling ConvertAmount.
    const QString from = currency.trimmed().isEmpty() ? m_currency : currency.trimmed();
    if (amount == 0)
        return 0;
    return m_dm.ConvertAmount(from, m_currency, 1, QStringLiteral("V"), amount);
}

void Ledger::PrintPartitarioLedger(TextReport &r, const QString &conto, const QString &sottoconto,
                                   const QString &partitario, const QString &descr, const QDate &from,
                                   const QDate &to, double &totDare, double &totAvere, bool withBalance)
{
    // The key is "conto-sottoconto-partitario" and matched exactly, so a partitario card shows
    // only that partitario's lines.
    const QString key = conto + QLatin1Char('-') + sottoconto + QLatin1Char('-') + partitario;
    const QString first = QStringLiteral("CONTO : ") + conto + QStringLiteral("   SOTTOCONTO : ") + sottoconto
                          + QStringLiteral("   PARTITARIO : ") + partitario;
    printCard(r, key, false, first, descr, from, to, totDare, totAvere, withBalance);
}

void Ledger::PrintSottocontoLedger(TextReport &r, const QString &conto, const QString &sottoconto,
                                   const QString &descr, const QDate &from, const QDate &to, double &totDare,
                                   double &totAvere, bool withBalance, bool withPartitari)
{
    const QString key = conto + QLatin1Char('-') + sottoconto;
    const QString first = QStringLiteral("CONTO : ") + conto + QStringLiteral("   SOTTOCONTO : ") + sottoconto;
    // withPartitari becomes the subtree flag. When true, lines posted on the partitari below the
    // sottoconto are included; when false, only lines posted on the sottoconto key itself.
    printCard(r, key, withPartitari, first, descr, from, to, totDare, totAvere, withBalance);
}

void Ledger::printCard(TextReport &r, const QString &key, bool subtree, const QString &headingFirst,
                       const QString &descr, const QDate &from, const QDate &to, double &totDare, double &totAvere,
                       bool withBalance)
{
    Books &books = m_dm.books();
    const QString cur = m_currency;
    // The sums keep 0 decimals for LIT and 2 otherwise.
    core::AmountSum dare(cur == QLatin1String("LIT") ? 0 : 2), avere(cur == QLatin1String("LIT") ? 0 : 2);
    // Column widths: date, journal number, description, counterpart, document, currency, D/A, balance.
    const int wDate = withBalance ? 8 : 10, wDescr = withBalance ? 40 : 45, wDoc = withBalance ? 12 : 20;

    // A carry-forward exists only when the period does not start in January. It sums the lines
    // from the year's start up to the day before `from`, which is the card's own start date and
    // not the period's.
    const bool carry = m_period.FirstMonth() != 1;
    if (carry) {
        SqlStatement st(QStringLiteral("SELECT * FROM REGISTRAZIONI WHERE "));
        keyCondition(st, key, subtree);
        st.line(QStringLiteral("AND DATA >= ")).value(m_period.YearStart()).add(QStringLiteral(" AND DATA < ")).value(from);
        for (const Row &row : books.select(st)) {
            const QString c = rowText(row, QStringLiteral("VALUTA"));
            // Each carry-forward line is converted on its own before it enters the sums.
            dare.add(toReport(c, rowNumber(row, QStringLiteral("DARE"))));
            avere.add(toReport(c, rowNumber(row, QStringLiteral("AVERE"))));
        }
    }
    SqlStatement st(QStringLiteral("SELECT * FROM REGISTRAZIONI WHERE "));
    keyCondition(st, key, subtree);
    // The card's lines run from `from` to `to` inclusive, ordered by date, registration number and
    // row.
    st.line(QStringLiteral("AND DATA >= ")).value(from).add(QStringLiteral(" AND DATA <= ")).value(to);
    st.line(QStringLiteral("ORDER BY DATA,NREG,NRIGA"));
    const QList<Row> rows = books.select(st);

    const QString eq = RepeatString(QStringLiteral("="), TextReport::Width);
    const QString dash = RepeatString(QStringLiteral("-"), TextReport::Width);
    auto heading = [&]() {
        r.PrintHeading();
        r.AddLine(eq);
        const QString first = headingFirst + QStringLiteral("   PERIODO : ") + ShortDateText(from) + QStringLiteral(" - ")
                              + ShortDateText(to) + QStringLiteral("   ");
        r.AddLine(OverlayRight(core::PadRight(first, TextReport::Width),
                               QStringLiteral("Pagina ") + core::PadLeft(QString::number(r.PageNumber), 4)));
        r.AddLine(QStringLiteral("DESCRIZIONE : ") + descr);
        r.AddLine(eq);
        QString titles = Bar + CenterText(QStringLiteral("DATA"), wDate) + Bar + QStringLiteral("N° REG.") + Bar
                         + CenterText(QStringLiteral("DESCRIZIONE"), wDescr) + Bar
                         + CenterText(QStringLiteral("CONTROPARTITE"), 20) + Bar + CenterText(QStringLiteral("N° FATTURA"), wDoc)
                         + Bar + QStringLiteral("V") + Bar + CenterText(QStringLiteral("D/A"), 20) + Bar;
        if (withBalance)
            titles += CenterText(QStringLiteral("Saldo"), 14) + Bar;
        r.AddLine(titles);
        r.AddLine(dash);
    };
    auto pageCheck = [&]() {
        // Checked after each line; a new page reprints the whole heading, including the column
        // titles.
        if (r.PageFull()) {
            r.NewPage();
            heading();
        }
    };
    auto cardLine = [&](const QString &date, const QString &nreg, const QString &text, const QString &counterpart,
                        const QString &doc, const QString &v, const QString &da, const QString &balance) {
        QString l = Bar + core::PadRight(date, wDate) + Bar + core::PadLeft(nreg, 7) + Bar + core::PadRight(text, wDescr)
                    + Bar + core::PadRight(counterpart, 20) + Bar + core::PadLeft(doc, wDoc) + Bar
                    + core::PadRight(v, 1) + Bar + core::PadRight(da, 20) + Bar;
        if (withBalance)
            l += core::PadLeft(balance, 14) + Bar;
        r.AddLine(l);
    };
    // A Dare amount fills the left 14 characters of the 20-wide D/A column and an Avere amount the
    // right 14. A line with both sides zero shows as a zero Avere.
    auto daText = [&](double d, double a, const QString &currency) -> QString {
        if (d != 0)
            return amountOf(d, currency, 14) + Spaces(6);
        return Spaces(6) + amountOf(a, currency, 14);
    };

    heading();
    if (carry) {
        const double net = dare.value() - avere.value();
        if (net != 0) {
            // With the balance column, the D/A part is left blank and the net goes into the
            // balance column. Without it, the net is placed on the Dare side when positive and on
            // the Avere side when negative.
            const QString da = withBalance ? QString() : (net > 0 ? daText(net, 0, cur) : daText(0, -net, cur));
            cardLine(QString(), QString(), CenterText(QStringLiteral("Riporto ..."), wDescr), QString(), QString(),
                     cur.left(1), da, withBalance ? amountOf(net, cur, 14) : QString());
            pageCheck();
            // Collapses both sums into their net, in units, kept on one side only. Dare 150.00 and
            // Avere 40.00 become Dare 110.00 and Avere 0, so the card's totals include the
            // carry-forward only as its net. A net of zero clears both sums, so the carry-forward
            // adds nothing.
            const qint64 units = dare.units() - avere.units();
            dare.clear();
            avere.clear();
            if (units > 0)
                dare.addUnits(units);
            else
                avere.addUnits(-units);
        } else {
            dare.clear();
            avere.clear();
        }
    }
    for (const Row &row : rows) {
        const QString own = rowText(row, QStringLiteral("CONTOSOTTOCONTO")).trimmed();
        // The counterpart: the registration's first other line.
        SqlStatement cp(QStringLiteral("SELECT CONTOSOTTOCONTO FROM REGISTRAZIONI WHERE NREG = "));
        // The same NREG and DATA identify the registration; its lines on the same account are
        // excluded. This costs one query per printed line, and the counterpart stays blank when
        // the registration has no other account.
        cp.value(rowValue(row, QStringLiteral("NREG"))).add(QStringLiteral(" AND DATA = ")).value(rowDate(row, QStringLiteral("DATA")));
        cp.add(QStringLiteral(" AND CONTOSOTTOCONTO <> ")).value(own);
        cp.line(QStringLiteral("ORDER BY NRIGA"));
        const QList<Row> others = books.select(cp);
        const QString counterpart = others.isEmpty() ? QString() : rowText(others.first(), QStringLiteral("CONTOSOTTOCONTO"));
        const QString c = rowText(row, QStringLiteral("VALUTA")).trimmed();
        // The D/A column shows the line's own amount in its own currency, with a blank currency
        // meaning the report currency. The sums, and therefore the balance column, use the
        // converted amounts.
        const QString lineCur = c.isEmpty() ? cur : c;
        const double d = rowNumber(row, QStringLiteral("DARE")), a = rowNumber(row, QStringLiteral("AVERE"));
        dare.add(toReport(c, d));
        avere.add(toReport(c, a));
        const QDate date = rowDate(row, QStringLiteral("DATA"));
        const qint64 nb = rowWhole(row, QStringLiteral("NREGBOL"));
        // With the balance column, the date shrinks to dd/MM/yy to fit 8 characters. The journal
        // number stays blank while NREGBOL is zero.
        cardLine(withBalance ? date.toString(QStringLiteral("dd/MM/yy")) : ShortDateText(date),
                 nb ? QString::number(nb) : QString(), rowText(row, QStringLiteral("DESCRIZIONE")), counterpart,
                 rowText(row, QStringLiteral("NFATT")).trimmed(), lineCur.left(1), daText(d, a, lineCur),
                 amountOf(dare.value() - avere.value(), cur, 14));
        pageCheck();
    }

    // Totals under the D/A column.
    const QString shift = withBalance ? Spaces(15) : QString();
    auto total = [&](const QString &text) {
        r.AddLine(core::PadLeft(text + shift, TextReport::Width));
        pageCheck();
    };
    r.AddLine(dash);
    pageCheck();
    const double td = dare.value(), ta = avere.value();
    total(QStringLiteral("Totale DARE in ") + cur + QStringLiteral(" |") + amountOf(td, cur, 14) + Spaces(6) + Bar);
    // A Saldo line is printed only for the larger side; equal totals print no Saldo at all.
    if (td > ta)
        total(QStringLiteral("Saldo DARE in ") + cur + QStringLiteral(" |") + amountOf(td - ta, cur, 14) + Spaces(6) + Bar);
    total(QStringLiteral("Totale AVERE in ") + cur + QStringLiteral(" |") + Spaces(6) + amountOf(ta, cur, 14) + Bar);
    if (ta > td)
        total(QStringLiteral("Saldo AVERE in ") + cur + QStringLiteral(" |") + Spaces(6) + amountOf(ta - td, cur, 14) + Bar);
    // 109 and 94 are where the D/A column's left bar sits in the two layouts. The 22 dashes
    // underline that bar, the 20-wide column and the closing bar.
    r.AddLine(Spaces(withBalance ? 94 : 109) + RepeatString(QStringLiteral("-"), 22));
    // The outputs are the card's final sums, after the carry-forward collapse, in the report
    // currency.
    totDare = td;
    totAvere = ta;
}

void Ledger::PrintOpenItems(TextReport &r, const QString &conto, const QString &sottoconto)
{
    const QString eq = RepeatString(QStringLiteral("="), TextReport::Width);
    auto heading = [&]() {
        r.PrintHeading();
        QString l = CenterText(QStringLiteral("STAMPA PARTITE APERTE"), TextReport::Width);
        l = OverlayRight(l, QStringLiteral("Pagina ") + core::PadLeft(QString::number(r.PageNumber), 4));
        l = OverlayLeft(l, QStringLiteral("Periodo : ") + m_period.firstMonthText() + QLatin1Char('/') + m_period.yearText()
                               + QStringLiteral(" - ") + m_period.lastMonthText() + QLatin1Char('/') + m_period.yearText());
        r.AddLine(l);
        r.AddLine(eq);
        r.AddLine(core::PadRight(QStringLiteral("Conto"), 25) + QLatin1Char(' ') + core::PadRight(QStringLiteral("Descrizione"), 56)
                  + QLatin1Char(' ') + core::PadRight(QStringLiteral("Val"), 3) + QLatin1Char(' ')
                  + core::PadLeft(QStringLiteral("Dare"), 14) + QLatin1Char(' ') + core::PadLeft(QStringLiteral("Avere"), 14)
                  + QLatin1Char(' ') + core::PadLeft(QStringLiteral("Saldo"), 14));
        r.AddLine(eq);
    };
    r.BeginReport();
    heading();
    // Runs before the PDC read below, whose TOTDARE and TOTAVERE columns this report prints, with
    // the period's start and end as its range.
    m_dm.TotalizzaPDC(1, m_period.PeriodStart(), m_period.PeriodEnd());
    SqlStatement st(QStringLiteral("SELECT * FROM PDC WHERE CSP LIKE "));
    // The trailing "-%" selects only the keys below the sottoconto, never the sottoconto's own
    // row.
    st.value(QString(conto + QLatin1Char('-') + sottoconto + QStringLiteral("-%")));
    st.line(QStringLiteral("ORDER BY CSP"));
    const QList<Row> rows = m_dm.books().select(st);
    platform::IProgress &progress = *m_dm.progress();
    core::AmountSum sumD(2, core::RoundRule::HalfAway), sumA(2, core::RoundRule::HalfAway);
    // The progress scope is held in an optional so that reset() can close it before the totals are
    // printed.
    std::optional<platform::ProgressScope> shown;
    shown.emplace(progress, QStringLiteral("Creazione STAMPA PARTITE APERTE"), QStringLiteral("Elaborazione ..."),
                  int(rows.size()));
    for (const Row &row : rows) {
        progress.stepProgress();
        // Totals are compared in cents after half-away rounding: 100.004 and 100.00 both give
        // 10000 units, so that account is skipped.
        const qint64 d = core::ToUnits(rowNumber(row, QStringLiteral("TOTDARE")), 2, core::RoundRule::HalfAway);
        const qint64 a = core::ToUnits(rowNumber(row, QStringLiteral("TOTAVERE")), 2, core::RoundRule::HalfAway);
        if (d == a)
            continue;
        const QString v = rowText(row, QStringLiteral("VALUTA")).trimmed();
        // The Val column shows the stored currency, which may be blank. The amounts are formatted
        // in that currency, or in the report currency when it is blank.
        const QString valuta = v.isEmpty() ? m_currency : v;
        r.AddLine(core::PadRight(rowText(row, QStringLiteral("CSP")), 25) + QLatin1Char(' ')
                  + core::PadRight(rowText(row, QStringLiteral("DESCR")), 56) + QLatin1Char(' ') + core::PadRight(v, 3)
                  + QLatin1Char(' ') + amountOf(core::FromUnits(d, 2), valuta, 14) + QLatin1Char(' ')
                  + amountOf(core::FromUnits(a, 2), valuta, 14) + QLatin1Char(' ')
                  + amountOf(core::FromUnits(d - a, 2), valuta, 14));
        // The report totals add the units of every printed account, whatever its currency, and
        // print them with the report currency's label.
        sumD.addUnits(d);
        sumA.addUnits(a);
        if (r.PageFull()) {
            r.NewPage();
            heading();
        }
    }
    shown.reset();
    const QString rule = RepeatString(QStringLiteral("-"), 14);
    r.AddLine(Spaces(86) + rule + QLatin1Char(' ') + rule + QLatin1Char(' ') + rule);
    r.AddLine(core::PadLeft(QStringLiteral("TOTALE"), 86) + amountOf(sumD.value(), m_currency, 14) + QLatin1Char(' ')
              + amountOf(sumA.value(), m_currency, 14) + QLatin1Char(' ')
              + amountOf(sumD.value() - sumA.value(), m_currency, 14));
    r.AddLine(eq);
    r.EndReport();
}

void Ledger::PrintChart(TextReport &r, const QString &companyName)
{
    const QString eq = RepeatString(QStringLiteral("="), TextReport::Width);
    auto heading = [&]() {
        r.PrintHeading();
        r.AddLine(eq);
        QString l = CenterText(QStringLiteral("PIANO DEI CONTI"), TextReport::Width);
        l = OverlayRight(l, QStringLiteral("Pagina ") + core::PadLeft(QString::number(r.PageNumber), 4));
        l = OverlayLeft(l, QStringLiteral("DITTA : ") + companyName);
        r.AddLine(l);
        r.AddLine(eq);
        r.AddLine(QString());
    };
    r.BeginReport();
    heading();
    // Read in CSP text order first; the stable sort below then reorders by the key's parts.
    SqlStatement st(QStringLiteral("SELECT * FROM PDC ORDER BY CSP"));
    QList<Account> rows;
    for (const Row &row : m_dm.books().select(st))
        rows << Account::fromRow(row);
    // Key order: conto, sottoconto and partitario compared part by part.
    std::stable_sort(rows.begin(), rows.end(), [](const Account &x, const Account &y) {
        // Numeric parts compare first, so conto "9" sorts before "10". The text breaks ties
        // between equal numbers, and toInt gives 0 for non-numeric text. A blank part sorts before
        // any filled one, so an account precedes the accounts that extend it under the same higher
        // parts.
        auto k = [](const Account &a) {
            return std::make_tuple(a.conto.trimmed().toInt(), a.conto.trimmed(), a.sottoconto.trimmed().toInt(),
                                   a.sottoconto.trimmed(), a.partitario.trimmed());
        };
        return k(x) < k(y);
    });
    for (const Account &a : rows) {
        // The indent grows by 5 per level. Level 1 shows the conto and level 2 the sottoconto,
        // both right-aligned in 4 characters; any other level shows the partitario left-aligned in
        // 15.
        if (a.level() == 1)
            r.AddLine(Spaces(5) + QStringLiteral("[ ") + core::PadLeft(a.conto.trimmed(), 4) + QStringLiteral(" ] ") + a.descr);
        else if (a.level() == 2)
            r.AddLine(Spaces(10) + QStringLiteral("[ ") + core::PadLeft(a.sottoconto.trimmed(), 4) + QStringLiteral(" ] ") + a.descr);
        else
            r.AddLine(Spaces(15) + QStringLiteral("[ ") + core::PadRight(a.partitario.trimmed(), 15) + QStringLiteral(" ] ") + a.descr);
        // Checked after each account line; a new page reprints the heading with the company name.
        if (r.PageFull()) {
            r.NewPage();
            heading();
        }
    }
    r.EndReport();
}

} // namespace accounting
