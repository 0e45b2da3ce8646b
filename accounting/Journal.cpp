/*
 * Prints the general journal into a text report, with helpers for the date and description columns
 * and for the carry-forward sums. Print opens the report, reads the year's highest journal number
 * and prints a carry-forward line. It then prints two sections read from REGISTRAZIONI, the causal
 * 96 lines first and all other lines after them, and ends with a total line. A preview takes its
 * carry-forward from the months before the period. A final print takes it from the lines already
 * numbered, numbers each line it prints, and does all of this inside one books transaction that it
 * commits at the end or rolls back on any exception.
 */
#include "accounting/Journal.h"

#include "accounting/Books.h"
#include "accounting/TDM.h"
#include "accounting/TextReport.h"
#include "core/Rounding.h"
#include "core/Util.h"
#include "engine/SqlStatement.h"
#include "platform/Progress.h"

namespace accounting {

using engine::SqlStatement;

// Invalid dates and years before 1900 give an empty string, so such a date prints as a blank
// column instead of as text.
QString ShortDateText(const QDate &date)
{
    if (!date.isValid() || date.year() < 1900)
        return {};
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// Without a document number the description is returned unchanged. With one, the whole description
// is compared, lower-cased but not trimmed, with the five document kinds. A match is replaced by
// the short label, the number, " del " and the date text: "Fattura di vendita" with number "12"
// becomes "Fatt.Vend. N.12 del " followed by the date. Any other description is kept as it is,
// even when a number is present.
QString Journal::DescriptionOf(const QString &descrizione, const QString &nFatt, const QDate &dFatt)
{
    if (nFatt.trimmed().isEmpty())
        return descrizione;
    static const QList<QPair<QString, QString>> kinds = {
        {QStringLiteral("fattura di vendita"), QStringLiteral("Fatt.Vend. N.")},
        {QStringLiteral("corrispettivi"), QStringLiteral("Corr. N.")},
        {QStringLiteral("fattura di acquisto"), QStringLiteral("Fatt.Acq. N.")},
        {QStringLiteral("nota di credito"), QStringLiteral("Nota cred. N.")},
        {QStringLiteral("nota di addebito"), QStringLiteral("Nota add. N.")},
    };
    const QString lower = descrizione.toLower();
    for (const auto &k : kinds)
        if (lower == k.first)
            return k.second + nFatt + QStringLiteral(" del ") + ShortDateText(dFatt);
    return descrizione;
}

// Adds to dare and avere, which come in as starting values, the lines dated from 1 January to the
// last day of the month before the period's first month. A period starting in April therefore
// reads 1 January to 31 March. A first month of 1 or less returns at once and leaves both
// arguments untouched.
void Journal::ComputeCarryForward(const Period &period, double &dare, double &avere)
{
    const int first = period.FirstMonth();
    if (first <= 1)
        return;
    const int y = period.Year();
    const QDate from(y, 1, 1), to(y, first - 1, DaysOfMonth(y, first - 1));
    platform::ProgressScope progress(*m_dm.progress(), QStringLiteral("Calcolo riporti"),
                                     QStringLiteral("Elaborazione ..."), 0);
    SqlStatement st(QStringLiteral("SELECT DARE, AVERE FROM REGISTRAZIONI "));
    st.line(QStringLiteral("WHERE DATA >= ")).value(from).add(QStringLiteral(" AND DATA <= ")).value(to);
    // Both sums keep two decimals with half-away rounding. They are seeded with the values passed
    // in, so the result includes whatever the caller already held.
    core::AmountSum d(2, core::RoundRule::HalfAway), a(2, core::RoundRule::HalfAway);
    d.add(dare);
    a.add(avere);
    for (const Row &r : m_dm.books().select(st)) {
        d.add(rowNumber(r, QStringLiteral("DARE")));
        a.add(rowNumber(r, QStringLiteral("AVERE")));
    }
    dare = d.value();
    avere = a.value();
}

// Overwrites dare and avere; it does not add to them. The new values are the sums over the whole
// year of the lines with a nonzero NREGBOL, meaning the lines a final print has already numbered.
void Journal::PrintedSums(int year, double &dare, double &avere)
{
    SqlStatement st(QStringLiteral("SELECT DARE, AVERE FROM REGISTRAZIONI "));
    st.line(QStringLiteral("WHERE DATA >= ")).value(QDate(year, 1, 1)).add(QStringLiteral(" AND DATA <= ")).value(QDate(year, 12, 31));
    st.line(QStringLiteral("AND NREGBOL IS NOT NULL AND NREGBOL <> 0"));
    core::AmountSum d(2, core::RoundRule::HalfAway), a(2, core::RoundRule::HalfAway);
    for (const Row &r : m_dm.books().select(st)) {
        d.add(rowNumber(r, QStringLiteral("DARE")));
        a.add(rowNumber(r, QStringLiteral("AVERE")));
    }
    dare = d.value();
    avere = a.value();
}

void Journal::Print(TextReport &report, const Period &period, const QDate &euroDate, bool final)
{
    Books &books = m_dm.books();
    const int y = period.Year();
    const QString dash = RepeatString(QStringLiteral("-"), TextReport::Width);
    // The lines print in EUR when IsEuroDate accepts the period's end against the euro date, and
    // in LIT otherwise. The carry-forward and total lines always use the EUR label.
    const QString lineCurrency = TDM::IsEuroDate(period.PeriodEnd(), euroDate) ? QStringLiteral("EUR") : QStringLiteral("LIT");
    const QString eur = QStringLiteral("EUR");

    auto heading = [&]() {
        report.PrintHeading();
        const QString left = QStringLiteral("Periodo : ") + period.firstMonthText() + QLatin1Char('/') + period.yearText()
                             + QStringLiteral(" - ") + period.lastMonthText() + QLatin1Char('/') + period.yearText();
        report.AddLine(OverlayRight(core::PadRight(left, TextReport::Width),
                                    QStringLiteral("Pagina ") + core::PadLeft(QString::number(report.PageNumber), 4)));
        report.AddLine(dash);
        report.AddLine(QStringLiteral("|") + core::PadRight(QStringLiteral("Data"), 9) + QLatin1Char(' ')
                       + core::PadRight(QStringLiteral("Codici"), 20) + QLatin1Char(' ')
                       + core::PadRight(QStringLiteral("Titolo dei conti"), 34) + QLatin1Char(' ')
                       + core::PadRight(QStringLiteral("Descrizioni"), 34) + QLatin1Char(' ')
                       + core::PadRight(QStringLiteral("Dare"), 14) + QLatin1Char(' ')
                       + core::PadRight(QStringLiteral("Avere"), 13) + QStringLiteral("|"));
        report.AddLine(dash);
    };
    // Runs after each printed line. When one more line would not fit, it closes the page with a
    // dash rule, starts a new page and reprints the heading.
    auto pageCheck = [&]() {
        if (report.PageFullAfter(1)) {
            report.AddLine(dash);
            report.NewPage();
            heading();
        }
    };
    auto journalLine = [&](const QString &date, const QString &key, const QString &title, const QString &descr,
                           const QString &dare, const QString &avere) {
        report.AddLine(core::PadRight(date, 10) + QLatin1Char(' ') + core::PadRight(key, 20) + QLatin1Char(' ')
                       + core::PadRight(title, 34) + QLatin1Char(' ') + core::PadRight(descr, 34) + QLatin1Char(' ')
                       + core::PadLeft(dare, 14) + QLatin1Char(' ') + core::PadLeft(avere, 14));
    };

    // A final print takes its numbers inside one write transaction: the
    // numbers read stay free until the commit and a failure writes none.
    if (final)
        books.begin();
    try {
        report.BeginReport();
        heading();

        // The year's highest journal number. Each printed line increments n before using it, so
        // with a maximum of 120 the first line printed gets 121. A preview counts the same way but
        // writes nothing.
        SqlStatement maxSt(QStringLiteral("SELECT MAX(NREGBOL) AS MAXNREGBOL FROM REGISTRAZIONI "));
        maxSt.line(QStringLiteral("WHERE DATA >= ")).value(QDate(y, 1, 1)).add(QStringLiteral(" AND DATA <= ")).value(QDate(y, 12, 31));
        qint64 n = books.scalar(maxSt).toLongLong();

        // A final print continues the pages printed before it: its
        // carry-forward is what they printed, and it prints every line of the
        // year up to the period's end that no page printed yet, a line dated
        // in a period already printed included, under its own date.
        double carryD = 0, carryA = 0;
        // Both pairs start from zero here: PrintedSums overwrites them and ComputeCarryForward
        // adds to them.
        if (final)
            PrintedSums(y, carryD, carryA);
        else
            ComputeCarryForward(period, carryD, carryA);
        // The running totals start at the carry-forward, so the TOTALE line includes it.
        core::AmountSum D(2, core::RoundRule::HalfAway), A(2, core::RoundRule::HalfAway);
        D.add(carryD);
        A.add(carryA);
        // The carry-forward line is printed only when at least one of its two sides is nonzero.
        if (carryD != 0 || carryA != 0) {
            journalLine(QString(), QString(), QString(), QStringLiteral("Riporto periodo precedente ..."),
                        AmountText(carryD, eur), AmountText(carryA, eur));
            pageCheck();
        }

        // Account titles by key, read once: a line whose account is not in
        // the chart is printed with a blank title, never left out.
        QHash<QString, QString> titles;
        // Keys are trimmed both here and on the line's CONTOSOTTOCONTO before lookup, so padded
        // codes still find their title.
        for (const Row &r : books.select(SqlStatement(QStringLiteral("SELECT CSP, DESCR FROM PDC"))))
            titles.insert(rowText(r, QStringLiteral("CSP")).trimmed(), rowText(r, QStringLiteral("DESCR")));

        // The causal filter puts each line of the range into exactly one of the two sections:
        // causal 96 in the opening section, and everything else, including a null causal, in the
        // other. Each section is ordered by date, registration number and row. A final print reads
        // from 1 January and takes only unnumbered lines; a preview reads from the period's start.
        // Both stop at the period's end.
        auto section = [&](bool opening) {
            SqlStatement st(QStringLiteral("SELECT * FROM REGISTRAZIONI "));
            st.line(QStringLiteral("WHERE DATA >= ")).value(final ? QDate(y, 1, 1) : period.PeriodStart());
            st.add(QStringLiteral(" AND DATA <= ")).value(period.PeriodEnd());
            if (final)
                st.line(QStringLiteral("AND (NREGBOL IS NULL OR NREGBOL=0) "));
            st.line(opening ? QStringLiteral("AND (CAUSALE=96) ") : QStringLiteral("AND (CAUSALE IS NULL OR CAUSALE<>96) "));
            st.line(QStringLiteral("ORDER BY DATA,NREG,NRIGA "));
            const QList<Row> rows = books.select(st);
            platform::ProgressScope progress(*m_dm.progress(), QStringLiteral("Stampa giornale"),
                                             QStringLiteral("Elaborazione ..."), int(rows.size()));
            for (const Row &r : rows) {
                ++n;
                if (final) {
                    // In a final print each line's NREGBOL is written by CODICE as soon as the
                    // line is printed, inside the open transaction. The rollback below undoes
                    // every number written if anything later fails.
                    SqlStatement up(QStringLiteral("UPDATE REGISTRAZIONI SET NREGBOL="));
                    up.value(n).add(QStringLiteral(" WHERE CODICE=")).value(rowValue(r, QStringLiteral("CODICE")));
                    books.exec(up);
                }
                const QString key = rowText(r, QStringLiteral("CONTOSOTTOCONTO")).trimmed();
                // Opening lines keep their stored description. Other lines go through
                // DescriptionOf with the trimmed document number.
                const QString descr = opening ? rowText(r, QStringLiteral("DESCRIZIONE"))
                                              : DescriptionOf(rowText(r, QStringLiteral("DESCRIZIONE")),
                                                              rowText(r, QStringLiteral("NFATT")).trimmed(),
                                                              rowDate(r, QStringLiteral("DFATT")));
                const double dare = rowNumber(r, QStringLiteral("DARE")), avere = rowNumber(r, QStringLiteral("AVERE"));
                journalLine(ShortDateText(rowDate(r, QStringLiteral("DATA"))), key, titles.value(key), descr,
                            AmountText(dare, lineCurrency), AmountText(avere, lineCurrency));
                pageCheck();
                D.add(dare);
                A.add(avere);
                m_dm.progress()->stepProgress();
            }
        };
        section(true);
        section(false);

        // Checks for room before the total line so that it does not overflow the last page.
        pageCheck();
        journalLine(QString(), QString(), QString(), QStringLiteral("TOTALE ..."), AmountText(D.value(), eur),
                    AmountText(A.value(), eur));
        // The commit comes only after the report has been ended, so a failure while ending it
        // still rolls back the numbering.
        report.EndReportStarred();
        if (final)
            books.commit();
    } catch (...) {
        // Any exception, including one raised by the report, rolls back a final print and is then
        // rethrown unchanged.
        if (final)
            books.rollback();
        throw;
    }
}

} // namespace accounting
