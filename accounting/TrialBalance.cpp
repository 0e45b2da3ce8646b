/*
 * Prints chart-wide reports from the PDC table of the books into a TextReport. Print writes the
 * trial balance: either conto rows with their TOTDARE and TOTAVERE totals, or in analitico mode
 * each conto's sottoconti followed by a group total and then a second section of partitari. A
 * lambda repeats the headings whenever the page fills. PrintAllLedgers hands each chosen
 * sottoconto or partitario to Ledger, which prints the cards, counting REGISTRAZIONI lines to skip
 * accounts with nothing in the period. PrintLineLedger prints one card. Each print begins and ends
 * the report itself.
 */
#include "accounting/TrialBalance.h"

#include "accounting/Books.h"
#include "accounting/Ledger.h"
#include "accounting/TDM.h"
#include "accounting/TextReport.h"
#include "core/Rounding.h"
#include "core/Util.h"
#include "engine/SqlStatement.h"
#include "platform/Progress.h"

namespace accounting {

using engine::SqlStatement;

namespace {

// Blank texts are stored as null.
QString blankOrNull(const QString &column)
{
    return column + QStringLiteral(" IS NULL");
}

// The complement of blankOrNull, so the two split rows into keys that are set and keys that are
// blank.
QString setAndNotBlank(const QString &column)
{
    return column + QStringLiteral(" IS NOT NULL");
}

} // namespace

TrialBalance::TrialBalance(TDM &dm, const Period &period, const QDate &euroDate)
    : m_dm(dm), m_period(period), m_euroDate(euroDate)
{
}

bool TrialBalance::SottocontoHasPartitari(const QString &conto, const QString &sottoconto)
{
    // The unit separator keeps apart pairs that plain concatenation would merge, such as
    // ("1","23") and ("12","3"). Only the last pair is kept, which suits PrintAllLedgers reading
    // rows in conto and sottoconto order.
    const QString pair = conto + QLatin1Char('\x1f') + sottoconto;
    if (pair == m_lastPair)
        return m_lastAnswer;
    SqlStatement st(QStringLiteral("SELECT COUNT(*) FROM PDC WHERE CONTO = "));
    st.value(conto).add(QStringLiteral(" AND SOTTOCONTO = ")).value(sottoconto);
    st.add(QStringLiteral(" AND ") + setAndNotBlank(QStringLiteral("PARTITARIO")));
    m_lastAnswer = m_dm.books().scalar(st).toInt() > 0;
    m_lastPair = pair;
    return m_lastAnswer;
}

void TrialBalance::Print(TextReport &r, bool analitico)
{
    Books &books = m_dm.books();
    const QString eq = RepeatString(QStringLiteral("="), TextReport::Width);
    const QString dash = RepeatString(QStringLiteral("-"), TextReport::Width);
    // Currency for rows with no VALUTA: EUR when the period ends on a euro date per
    // TDM::IsEuroDate, else LIT, which prints without decimals.
    const QString fallback = TDM::IsEuroDate(m_period.PeriodEnd(), m_euroDate) ? QStringLiteral("EUR") : QStringLiteral("LIT");
    QString title = QStringLiteral("BILANCIO DI VERIFICA");
    // Six lines: the rules, the title centred with the page number overlaid at the right and the
    // period at the left, and the column header. Title is captured by reference, so changing it
    // later changes every heading printed after.
    auto heading = [&]() {
        r.AddLine(eq);
        QString l = CenterText(title, TextReport::Width);
        l = OverlayRight(l, QStringLiteral("Pagina ") + core::PadLeft(QString::number(r.PageNumber), 4));
        l = OverlayLeft(l, QStringLiteral("Periodo : ") + m_period.firstMonthText() + QLatin1Char('/') + m_period.yearText()
                               + QStringLiteral(" - ") + m_period.lastMonthText() + QLatin1Char('/') + m_period.yearText());
        r.AddLine(l);
        r.AddLine(eq);
        r.AddLine(dash);
        r.AddLine(QStringLiteral("|") + core::PadRight(QStringLiteral("CONTO"), 20) + QStringLiteral(" T ")
                  + core::PadRight(QStringLiteral("NOME DEL CONTO"), 57) + QStringLiteral(" VAL ")
                  + core::PadLeft(QStringLiteral("DARE"), 14) + QLatin1Char(' ') + core::PadLeft(QStringLiteral("AVERE"), 14)
                  + QLatin1Char(' ') + core::PadLeft(QStringLiteral("SALDO"), 14) + QStringLiteral("|"));
        r.AddLine(dash);
    };
    // Called after each added line: once the page is full it breaks the page and repeats both the
    // report heading and the column heading on the new one.
    auto pageCheck = [&]() {
        if (r.PageFull()) {
            r.NewPage();
            r.PrintHeading();
            heading();
        }
    };
    // Amounts take the decimals of the last account line printed.
    QString lastCurrency = fallback;
    // The balance column is dare minus avere; each column is 14 wide and followed by a space.
    auto amounts = [&](double d, double a, const QString &currency) -> QString {
        return AmountText(d, currency, 14) + QLatin1Char(' ') + AmountText(a, currency, 14) + QLatin1Char(' ')
               + AmountText(d - a, currency, 14) + QLatin1Char(' ');
    };
    auto accountLine = [&](const Row &row, const QString &cepp) {
        const QString v = rowText(row, QStringLiteral("VALUTA")).trimmed();
        lastCurrency = v.isEmpty() ? fallback : v;
        r.AddLine(QLatin1Char(' ') + core::PadRight(rowText(row, QStringLiteral("CSP")), 20) + QLatin1Char(' ')
                  + core::PadRight(cepp, 1) + QLatin1Char(' ') + core::PadRight(rowText(row, QStringLiteral("DESCR")), 57)
                  + QLatin1Char(' ') + core::PadRight(v, 3) + QLatin1Char(' ')
                  + amounts(rowNumber(row, QStringLiteral("TOTDARE")), rowNumber(row, QStringLiteral("TOTAVERE")), lastCurrency));
    };

    r.BeginReport();
    r.PrintHeading();
    heading();
    // Comes before the PDC selects below, whose TOTDARE and TOTAVERE columns give every amount
    // printed.
    m_dm.TotalizzaPDC(0, m_period.PeriodStart(), m_period.PeriodEnd());
    SqlStatement contiSt(QStringLiteral("SELECT * FROM PDC WHERE "));
    // Conto rows only, with neither sottoconto nor partitario set, so each conto appears once.
    contiSt.add(blankOrNull(QStringLiteral("SOTTOCONTO")) + QStringLiteral(" AND ") + blankOrNull(QStringLiteral("PARTITARIO")));
    contiSt.line(QStringLiteral("ORDER BY CONTO"));
    const QList<Row> conti = books.select(contiSt);
    platform::IProgress &progress = *m_dm.progress();
    platform::ProgressScope shown(progress, QStringLiteral("Stampa BILANCIO DI VERIFICA"),
                                  QStringLiteral("Elaborazione ..."), int(conti.size()));
    // Grand totals add the conto rows only; the sottoconto rows printed in analitico mode are
    // never added, so no amount is counted twice.
    core::AmountSum sumD(2, core::RoundRule::HalfAway), sumA(2, core::RoundRule::HalfAway);
    for (const Row &conto : conti) {
        const QString cepp = rowText(conto, QStringLiteral("CEPP"));
        sumD.add(rowNumber(conto, QStringLiteral("TOTDARE")));
        sumA.add(rowNumber(conto, QStringLiteral("TOTAVERE")));
        if (!analitico) {
            accountLine(conto, cepp);
        } else {
            // Sottoconto rows of this conto that are not partitari. Each is printed under the
            // conto's CEPP type, since that column is read from the conto row.
            SqlStatement st(QStringLiteral("SELECT * FROM PDC WHERE CONTO = "));
            st.value(rowValue(conto, QStringLiteral("CONTO")));
            st.add(QStringLiteral(" AND ") + setAndNotBlank(QStringLiteral("SOTTOCONTO")) + QStringLiteral(" AND ")
                   + blankOrNull(QStringLiteral("PARTITARIO")));
            st.line(QStringLiteral("ORDER BY CONTO, SOTTOCONTO"));
            for (const Row &s : books.select(st)) {
                accountLine(s, cepp);
                pageCheck();
            }
            r.AddLine(core::PadLeft(RepeatString(QStringLiteral("-"), 49), TextReport::Width));
            pageCheck();
            // The group total uses the conto row's own totals, not a sum of the lines above, and
            // formats them in the currency of the last sottoconto printed.
            r.AddLine(QLatin1Char(' ') + core::PadRight(QStringLiteral("TOTALE RAGGRUPPAMENTO"), 23)
                      + core::PadRight(rowText(conto, QStringLiteral("DESCR")), 57) + QLatin1Char(' ')
                      + core::PadRight(rowText(conto, QStringLiteral("VALUTA")), 3) + QLatin1Char(' ')
                      + amounts(rowNumber(conto, QStringLiteral("TOTDARE")), rowNumber(conto, QStringLiteral("TOTAVERE")), lastCurrency));
            pageCheck();
            r.AddLine(QString());
        }
        pageCheck();
        progress.stepProgress();
    }
    r.AddLine(dash);
    // The grand total line is right-aligned to the full width.
    r.AddLine(core::PadLeft(amounts(sumD.value(), sumA.value(), lastCurrency), TextReport::Width));
    r.AddLine(dash);
    r.EndReport();
    if (!analitico)
        return;

    // EndReport has closed the last page, so the partitari start on a new page with continuing
    // numbers. The title changes before heading runs, and later page breaks reuse it through the
    // captured reference.
    title = QStringLiteral("BILANCIO DI VERIFICA (PARTITARI)");
    r.PrintHeading();
    heading();
    SqlStatement pt(QStringLiteral("SELECT * FROM PDC WHERE "));
    pt.add(setAndNotBlank(QStringLiteral("SOTTOCONTO")) + QStringLiteral(" AND ") + setAndNotBlank(QStringLiteral("PARTITARIO")));
    pt.line(QStringLiteral("ORDER BY CSP"));
    for (const Row &row : books.select(pt)) {
        const QString v = rowText(row, QStringLiteral("VALUTA")).trimmed();
        // The type column is left blank, and the currency falls back per row without touching
        // lastCurrency.
        r.AddLine(QLatin1Char(' ') + core::PadRight(rowText(row, QStringLiteral("CSP")), 20) + QStringLiteral("   ")
                  + core::PadRight(rowText(row, QStringLiteral("DESCR")), 57) + QLatin1Char(' ') + core::PadRight(v, 3)
                  + QLatin1Char(' ')
                  + amounts(rowNumber(row, QStringLiteral("TOTDARE")), rowNumber(row, QStringLiteral("TOTAVERE")),
                            v.isEmpty() ? fallback : v));
        pageCheck();
    }
    r.EndReport();
}

void TrialBalance::PrintAllLedgers(TextReport &r, bool movedOnly)
{
    Books &books = m_dm.books();
    const QDate from = m_period.PeriodStart(), to = m_period.PeriodEnd();
    Ledger ledger(m_dm, m_period, m_euroDate);
    r.BeginReport();
    r.PrintHeading();
    SqlStatement st(QStringLiteral("SELECT * FROM PDC WHERE "));
    st.add(setAndNotBlank(QStringLiteral("SOTTOCONTO")));
    st.line(QStringLiteral("ORDER BY CONTO, SOTTOCONTO, PARTITARIO"));
    const QList<Row> rows = books.select(st);
    platform::IProgress &progress = *m_dm.progress();
    platform::ProgressScope shown(progress, QStringLiteral("Elaborazione piano dei conti"),
                                  QStringLiteral("Stampa conti movimentati"), int(rows.size()));
    // Whether a line of the period is on the key (or below it).
    auto moved = [&](const QString &key, bool subtree) {
        SqlStatement m(QStringLiteral("SELECT COUNT(*) FROM REGISTRAZIONI WHERE DATA >= "));
        m.value(from).add(QStringLiteral(" AND DATA <= ")).value(to);
        // Dates are inclusive at both ends. With subtree, key 10-05 also matches 10-05-3 but not
        // 10-050, because the LIKE pattern requires the dash.
        if (subtree)
            m.add(QStringLiteral(" AND (CONTOSOTTOCONTO = ")).value(key).add(QStringLiteral(" OR CONTOSOTTOCONTO LIKE ")).value(QString(key + QStringLiteral("-%"))).add(QStringLiteral(")"));
        else
            m.add(QStringLiteral(" AND CONTOSOTTOCONTO = ")).value(key);
        return books.scalar(m).toInt() > 0;
    };
    for (const Row &row : rows) {
        const QString conto = rowText(row, QStringLiteral("CONTO")).trimmed();
        const QString sottoconto = rowText(row, QStringLiteral("SOTTOCONTO")).trimmed();
        const QString partitario = rowText(row, QStringLiteral("PARTITARIO")).trimmed();
        const QString descr = rowText(row, QStringLiteral("DESCR"));
        double d = 0, a = 0;
        if (partitario.isEmpty()) {
            if (SottocontoHasPartitari(conto, sottoconto)) {
                // Its partitari print their own cards; lines posted on the
                // sottoconto itself get a card of their own.
                if (moved(conto + QLatin1Char('-') + sottoconto, false))
                    ledger.PrintSottocontoLedger(r, conto, sottoconto, descr, from, to, d, a, false, false);
                // The progress steps before continue too, so it advances once per row on every
                // path.
                progress.stepProgress();
                continue;
            }
            // A sottoconto without partitari is printed when every card is asked for, or when it
            // or any key under it has a line in the period.
            if (!movedOnly || moved(conto + QLatin1Char('-') + sottoconto, true))
                ledger.PrintSottocontoLedger(r, conto, sottoconto, descr, from, to, d, a, false);
        } else if (!movedOnly || moved(conto + QLatin1Char('-') + sottoconto + QLatin1Char('-') + partitario, false)) {
            // A partitario needs lines on its own exact key.
            ledger.PrintPartitarioLedger(r, conto, sottoconto, partitario, descr, from, to, d, a, false);
        }
        progress.stepProgress();
    }
    r.EndReport();
}

QString TrialBalance::PrintLineLedger(TextReport &r, const QString &conto, const QString &sottoconto,
                                      const QString &partitario, const QString &descr, bool withBalance)
{
    Ledger ledger(m_dm, m_period, m_euroDate);
    double d = 0, a = 0;
    QString caption;
    r.BeginReport();
    // The partitario takes precedence over the sottoconto, and all keys are trimmed first. With
    // neither, nothing is printed but the report is still begun and ended, so EndReport pads one
    // page of blank lines.
    if (!partitario.trimmed().isEmpty()) {
        caption = QStringLiteral("Stampa PARTITARIO");
        ledger.PrintPartitarioLedger(r, conto.trimmed(), sottoconto.trimmed(), partitario.trimmed(), descr,
                                     m_period.PeriodStart(), m_period.PeriodEnd(), d, a, withBalance);
    } else if (!sottoconto.trimmed().isEmpty()) {
        caption = QStringLiteral("Stampa SOTTOCONTO");
        ledger.PrintSottocontoLedger(r, conto.trimmed(), sottoconto.trimmed(), descr, m_period.PeriodStart(),
                                     m_period.PeriodEnd(), d, a, withBalance);
    }
    r.EndReport();
    return caption;
}

} // namespace accounting
