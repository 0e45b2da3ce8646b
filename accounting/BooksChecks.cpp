/*
 * Reports the unbalanced registrations of a period and lines the customers' and suppliers'
 * partitari in PDC up with the customer table. PrintUnbalanced reads the period's lines sorted by
 * date, number and line, then makes two passes. The first groups the lines into registrations and
 * compares their debit and credit totals. The second flags each amount that has a fraction of a
 * cent. Both passes write through the TextReport, break pages and advance the progress.
 * AlignCustomerAccounts wraps the whole run in one change and writes each person inside a nested
 * one. A failure therefore drops only that person, and the result is a set of counts that
 * AlignmentMessage formats.
 */
#include "accounting/BooksChecks.h"

#include "accounting/Books.h"
#include "accounting/Journal.h"
#include "accounting/TDM.h"
#include "accounting/TextReport.h"
#include "accounting/YearEnd.h"
#include "core/Rounding.h"
#include "core/Util.h"
#include "engine/SqlStatement.h"
#include "platform/Progress.h"

#include <QLocale>
#include <cmath>

namespace accounting {

using engine::SqlStatement;

namespace {

// A number in general form: shortest, up to 15 significant digits, decimal comma.
QString generalNumber(double v)
{
    // Grouping is switched off and 'g' with 15 significant digits drops trailing zeros, so 1234.5
    // prints as "1234,5".
    QLocale l = core::italianLocale();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'g', 15);
}

bool hasFractionOfCent(double v)
{
    // The amount is taken to three decimals as a whole count, and a non-zero last digit means a
    // third decimal. For example 12.345 gives 12345 and is flagged, while 12.34 gives 12340 and is
    // not.
    return core::ToUnits(v, 3, core::RoundRule::HalfAway) % 10 != 0;
}

} // namespace

void BooksChecks::PrintUnbalanced(TextReport &r)
{
    r.BeginReport();
    r.PrintHeading();
    SqlStatement st(QStringLiteral("SELECT * FROM REGISTRAZIONI "));
    // Both ends of the period are inclusive.
    st.line(QStringLiteral("WHERE DATA >= ")).value(m_period.PeriodStart()).add(QStringLiteral(" AND DATA <= ")).value(m_period.PeriodEnd());
    // The grouping loop below depends on this order, which keeps each registration's lines next to
    // each other.
    st.line(QStringLiteral("ORDER BY DATA, NREG, NRIGA"));
    const QList<Row> rows = m_dm.books().select(st);
    platform::IProgress &progress = *m_dm.progress();
    platform::ProgressScope shown(progress);
    // The check runs after every line, so a full page is closed and the heading is repeated before
    // the next line.
    auto pageCheck = [&]() {
        if (r.PageFull()) {
            r.NewPage();
            r.PrintHeading();
        }
    };
    auto add = [&](const QString &text) {
        r.AddLine(text);
        pageCheck();
    };
    progress.showProgress(QStringLiteral("Elaborazione incongruenza"), QStringLiteral("Ricerca scritture non chiuse 1"), int(rows.size()));
    // The lines of one registration come together in this order.
    qsizetype i = 0;
    // A registration is a run of lines with the same NREG and the same DATA; the same number on
    // another date starts a new group.
    while (i < rows.size()) {
        const qint64 nReg = rowWhole(rows[i], QStringLiteral("NREG"));
        const QDate data = rowDate(rows[i], QStringLiteral("DATA"));
        double d = 0, a = 0;
        qsizetype j = i;
        for (; j < rows.size() && rowWhole(rows[j], QStringLiteral("NREG")) == nReg && rowDate(rows[j], QStringLiteral("DATA")) == data; ++j) {
            d += rowNumber(rows[j], QStringLiteral("DARE"));
            a += rowNumber(rows[j], QStringLiteral("AVERE"));
            progress.stepProgress();
        }
        // Rounding the difference to cents hides floating-point noise. Totals of 100.1 and 100.1
        // that differ by 1e-14 give 0 and are not reported.
        const double diff = core::RoundTo(d - a, 2, core::RoundRule::HalfAway);
        // Each unbalanced registration prints three lines: the difference, then the debit and
        // credit totals.
        if (diff != 0) {
            add(QStringLiteral("Incongruenza sulla registrazione ") + QString::number(nReg) + QStringLiteral(" di euro ")
                + generalNumber(diff) + QStringLiteral(" del ") + ShortDateText(data));
            add(QStringLiteral("  Totale dare euro ") + generalNumber(d));
            add(QStringLiteral("  Totale avere euro ") + generalNumber(a));
        }
        i = j;
    }
    progress.showProgress(QStringLiteral("Elaborazione incongruenza"), QStringLiteral("Ricerca scritture non chiuse 2"), int(rows.size()));
    // This pass looks at single lines, not groups. A line with fractions on both sides prints its
    // heading twice.
    for (const Row &row : rows) {
        const QString head = QStringLiteral("Incongruenza sulla registrazione ") + QString::number(rowWhole(row, QStringLiteral("NREG")))
                             + QStringLiteral(" del ") + ShortDateText(rowDate(row, QStringLiteral("DATA")));
        const double d = rowNumber(row, QStringLiteral("DARE")), a = rowNumber(row, QStringLiteral("AVERE"));
        if (hasFractionOfCent(d)) {
            add(head);
            add(QStringLiteral("  Totale dare euro ") + generalNumber(d));
        }
        if (hasFractionOfCent(a)) {
            add(head);
            add(QStringLiteral("  Totale avere euro ") + generalNumber(a));
        }
        progress.stepProgress();
    }
    r.EndReport();
}

BooksChecks::AlignmentCounts BooksChecks::AlignCustomerAccounts(const PostingAccounts &accounts,
                                                                const std::function<void(const QString &)> &failed)
{
    Books &books = m_dm.books();
    AlignmentCounts counts;
    // The configured account key is looked up by CSP, and the conto and sottoconto of the first
    // match are kept. When nothing is found both are empty, so that pass is skipped.
    auto parent = [&](const QString &key) -> std::pair<QString, QString> {
        SqlStatement st(QStringLiteral("SELECT CONTO, SOTTOCONTO FROM PDC WHERE CSP = "));
        st.value(accounts.account(key).trimmed());
        const QList<Row> rows = books.select(st);
        if (rows.isEmpty())
            return {};
        return {rowText(rows.first(), QStringLiteral("CONTO")).trimmed(), rowText(rows.first(), QStringLiteral("SOTTOCONTO")).trimmed()};
    };
    const auto customers = parent(QStringLiteral("Crediti_Clienti"));
    const auto suppliers = parent(QStringLiteral("Debiti_Fornitori"));
    platform::IProgress &progress = *m_dm.progress();
    platform::ProgressScope shown(progress);

    // The outer change holds the whole run. Any error outside a person's own try, or one that is
    // not a BooksError, undoes everything and is thrown again.
    books.begin();
    try {
        // The closed years are read once, before any person is written.
        const QList<int> closedYears = ClosedYears(books);
        // Pass 0 handles customers (TIPO C), pass 1 suppliers (TIPO F).
        for (int pass = 0; pass < 2; ++pass) {
            const bool isCustomer = pass == 0;
            const auto [conto, sottoconto] = isCustomer ? customers : suppliers;
            // Without the sottoconto in the chart the partitari would have no place.
            if (conto.isEmpty() || sottoconto.isEmpty())
                continue;
            SqlStatement st(QStringLiteral("SELECT * FROM CLI00 WHERE TIPO = "));
            st.value(isCustomer ? QStringLiteral("C") : QStringLiteral("F"));
            // Only people with a VAT number or a fiscal code, and no CONTO of their own, are
            // taken, in code order.
            st.add(QStringLiteral(" AND (PIVA IS NOT NULL OR CF IS NOT NULL) AND CONTO IS NULL"));
            st.line(QStringLiteral("ORDER BY CODICE"));
            const QList<Row> people = books.select(st);
            progress.showProgress(isCustomer ? QStringLiteral("Controllo partitari CLIENTI") : QStringLiteral("Controllo partitari FORNITORI"),
                                  QStringLiteral("Elaborazione ..."), int(people.size()));
            for (const Row &p : people) {
                progress.stepProgress();
                const QString code = rowText(p, QStringLiteral("CODICE")).trimmed();
                // A blank code would give no partitario key, so the person is skipped and not
                // counted.
                if (code.isEmpty())
                    continue;
                // For example conto "1200", sottoconto "01" and code "C001" give "1200-01-C001".
                const QString csp = conto + QLatin1Char('-') + sottoconto + QLatin1Char('-') + code;
                const QString name = rowText(p, QStringLiteral("RAGIONE")), piva = rowText(p, QStringLiteral("PIVA")).trimmed(),
                              cf = rowText(p, QStringLiteral("CF")).trimmed();
                books.begin();
                try {
                    SqlStatement exists(QStringLiteral("SELECT COUNT(*) FROM PDC WHERE CONTO = "));
                    exists.value(conto).add(QStringLiteral(" AND SOTTOCONTO = ")).value(sottoconto).add(QStringLiteral(" AND PARTITARIO = ")).value(code);
                    // The existing row is matched by its three parts, not by CSP, so an update
                    // also rewrites a CSP stored in another form.
                    const bool found = books.scalar(exists).toInt() > 0;
                    if (found) {
                        SqlStatement up(QStringLiteral("UPDATE PDC SET DESCR = "));
                        up.value(name).add(QStringLiteral(", PARTITAIVA = ")).value(piva).add(QStringLiteral(", CODICEFISCALE = ")).value(cf);
                        up.add(QStringLiteral(", CSP = ")).value(csp);
                        up.line(QStringLiteral("WHERE CONTO = ")).value(conto).add(QStringLiteral(" AND SOTTOCONTO = ")).value(sottoconto);
                        up.add(QStringLiteral(" AND PARTITARIO = ")).value(code);
                        books.exec(up);
                    } else {
                        // A new partitario gets ECCEDENZA "V".
                        SqlStatement ins(QStringLiteral("INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, CSP, ECCEDENZA, DESCR, PARTITAIVA, CODICEFISCALE) VALUES ("));
                        ins.value(conto).add(QStringLiteral(", ")).value(sottoconto).add(QStringLiteral(", ")).value(code);
                        ins.add(QStringLiteral(", ")).value(csp).add(QStringLiteral(", ")).value(QStringLiteral("V"));
                        ins.add(QStringLiteral(", ")).value(name).add(QStringLiteral(", ")).value(piva).add(QStringLiteral(", ")).value(cf);
                        ins.add(QStringLiteral(")"));
                        books.exec(ins);
                    }
                    // The invoices' counterparty from 2007 on follows the account.
                    SqlStatement regs(QStringLiteral("UPDATE REGISTRAZIONI SET RAGSOC = "));
                    // Double quotes in the name become single quotes in the registrations only;
                    // PDC keeps the name as it is.
                    regs.value(QString(name).replace(QLatin1Char('"'), QLatin1Char('\''))).add(QStringLiteral(", PARTITAIVA = ")).value(piva);
                    regs.add(QStringLiteral(", CODICEFISCALE = ")).value(cf);
                    // Only invoice lines posted to this partitario from 2007 on are changed.
                    regs.line(QStringLiteral("WHERE CONTOSOTTOCONTO = ")).value(csp).add(QStringLiteral(" AND FATTURA = ")).value(true);
                    regs.add(QStringLiteral(" AND DATA >= ")).value(QDate(2007, 1, 1));
                    // A closed year's registrations stay as its closing left them.
                    for (int year : closedYears) {
                        regs.add(QStringLiteral(" AND (DATA < ")).value(QDate(year, 1, 1));
                        regs.add(QStringLiteral(" OR DATA > ")).value(QDate(year, 12, 31)).add(QStringLiteral(")"));
                    }
                    books.exec(regs);
                    // The person is counted only after the commit succeeds.
                    books.commit();
                    int &n = isCustomer ? (found ? counts.customersUpdated : counts.customersInserted)
                                        : (found ? counts.suppliersUpdated : counts.suppliersInserted);
                    ++n;
                } catch (const BooksError &) {
                    // The rollback undoes only this person's writes. The failure is reported with
                    // \r between its parts, and the loop goes on.
                    books.rollback();
                    if (failed)
                        failed((isCustomer ? QStringLiteral("Errore Cliente: \r") : QStringLiteral("Errore Fornitore: \r")) + conto
                               + QStringLiteral("\r") + sottoconto + QStringLiteral("\r") + code);
                }
            }
        }
        // This commit is reached only when no error escaped the inner blocks.
        books.commit();
    } catch (...) {
        books.rollback();
        throw;
    }
    return counts;
}

QString BooksChecks::AlignmentMessage(const AlignmentCounts &c)
{
    // The four counts go on separate lines, split by \r.
    return QStringLiteral("Clienti inseriti : %1\rClienti aggiornati : %2\rFornitori inseriti : %3\rFornitori aggiornati : %4")
        .arg(c.customersInserted)
        .arg(c.customersUpdated)
        .arg(c.suppliersInserted)
        .arg(c.suppliersUpdated);
}

} // namespace accounting
