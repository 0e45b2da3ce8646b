/*
 * Turns guided-entry lines into stored rows. TemplateLines or SimplifiedLines give lines with zero
 * amounts and one side read-only. Totalize then fills each "T" line from the lines above it.
 * BuildLines makes one row per line that has an amount, and takes its account fields from the
 * chart.
 */
#include "accounting/GuidedEntry.h"

#include "accounting/ChartOfAccounts.h"
#include "core/Util.h"
#include "engine/SqlStatement.h"

#include <cmath>
#include "engine/SqlStatement.h"

namespace accounting::GuidedEntry {

// A line flagged "T" (spaces and case ignored) gets the absolute net (debit minus credit) of the
// lines since the previous "T", on its debit side when credit is read-only, else on its credit
// side. For example, 100 debit and 30 credit give 70. The "T" line's own amount never enters a
// sum.
void Totalize(QList<Line> &lines)
{
    double sum = 0;
    for (Line &l : lines) {
        if (l.flag.trimmed().toUpper() == QLatin1String("T")) {
            const double total = core::RoundPrice(2, QStringLiteral("V"), 0, std::fabs(sum));
            if (l.avereRO) {
                l.dare = total;
            } else {
                l.avere = total;
            }
            // Each "T" closes a group. Lines after the last "T" total nowhere.
            sum = 0;
            continue;
        }
        sum += l.dare.value_or(0) - l.avere.value_or(0);
    }
}

QList<Line> SimplifiedLines(int causale, const QString &balanceCsp, const QString &balanceDescr,
                            const QString &incomeCsp, const QString &incomeDescr)
{
    Line first, second;
    first.flag = QStringLiteral("+");
    second.flag = QStringLiteral("T");
    // Causal 8 puts the balance account on the debit side and totals income in credit. Every other
    // causal swaps them, and only there is the total line's debit read-only.
    if (causale == 8) {
        first.csp = balanceCsp;
        first.descr = balanceDescr;
        first.dare = 0.0;
        first.avereRO = true;
        second.csp = incomeCsp;
        second.descr = incomeDescr;
        second.avere = 0.0;
    } else {
        first.csp = incomeCsp;
        first.descr = incomeDescr;
        first.dare = 0.0;
        first.avereRO = true;
        second.csp = balanceCsp;
        second.descr = balanceDescr;
        second.avere = 0.0;
        second.dareRO = true;
    }
    return {first, second};
}

QList<Line> TemplateLines(Books &books, int causale)
{
    engine::SqlStatement head(QStringLiteral("SELECT COUNT(*) FROM TUTTECAUSALI WHERE CAUSALE = "));
    head.value(causale);
    // A causal missing from TUTTECAUSALI yields no lines, whatever CAUSALE holds.
    if (books.scalar(head).toInt() == 0)
        return {};
    engine::SqlStatement st(QStringLiteral("SELECT C.DARE, C.AVERE, C.FLAG, D.DESCR AS LOOKDARE, A.DESCR AS LOOKAVERE "));
    st.line(QStringLiteral("FROM CAUSALE C LEFT JOIN PDC D ON D.CSP = C.DARE LEFT JOIN PDC A ON A.CSP = C.AVERE "));
    st.line(QStringLiteral("WHERE C.CAUSALE = ")).value(causale);
    // Lines follow the template rows in ID order. The left joins leave a description empty for an
    // account missing from PDC.
    st.line(QStringLiteral("ORDER BY C.ID"));
    QList<Line> out;
    for (const Row &r : books.select(st)) {
        Line l;
        l.flag = rowText(r, QStringLiteral("FLAG")).trimmed();
        // A row with an empty AVERE is a debit line on its DARE account. Any other row is a credit
        // line on AVERE.
        if (rowText(r, QStringLiteral("AVERE")).trimmed().isEmpty()) {
            l.csp = rowText(r, QStringLiteral("DARE")).trimmed();
            l.descr = rowText(r, QStringLiteral("LOOKDARE")).trimmed();
            l.dare = 0.0;
            l.avereRO = true;
        } else {
            l.csp = rowText(r, QStringLiteral("AVERE")).trimmed();
            l.descr = rowText(r, QStringLiteral("LOOKAVERE")).trimmed();
            l.avere = 0.0;
            l.dareRO = true;
        }
        out << l;
    }
    return out;
}

QList<Row> BuildLines(Books &books, const QList<Line> &lines, const Header &h,
                      const std::function<bool(const QString &)> &isEconomic)
{
    QList<Row> out;
    int nRiga = 0;
    for (const Line &l : lines) {
        const double dare = l.dare.value_or(0), avere = l.avere.value_or(0);
        // Lines with no amount on either side are dropped, so NRIGA counts only the kept lines,
        // from 1.
        if (dare == 0 && avere == 0)
            continue;
        QList<Row> found;
        if (const std::optional<Row> account = ChartOfAccounts(books).accountRow(l.csp))
            found << *account;
        Row r;
        r.insert(QStringLiteral("NREG"), h.nReg);
        r.insert(QStringLiteral("NRIGA"), ++nRiga);
        r.insert(QStringLiteral("DATA"), h.data);
        r.insert(QStringLiteral("CAUSALE"), h.causale);
        r.insert(QStringLiteral("LIBROIVA"), h.libroIva);
        // The ledger fields stay null when the CSP has no row in the chart.
        for (const char *f : {"CONTO", "SOTTOCONTO", "PARTITARIO"})
            r.insert(QString::fromLatin1(f), found.isEmpty() ? QVariant() : rowValue(found.first(), QString::fromLatin1(f)));
        r.insert(QStringLiteral("CONTOSOTTOCONTO"), l.csp);
        // An invalid or pre-1900 document date falls back to the registration date.
        r.insert(QStringLiteral("DFATT"), h.dFatt.isValid() && h.dFatt.year() >= 1900 ? h.dFatt : h.data);
        r.insert(QStringLiteral("NFATT"), h.nFatt.trimmed().isEmpty() ? QStringLiteral("sn") : h.nFatt);
        r.insert(QStringLiteral("NPROT"), h.nProt);
        // An unset side is stored as null, while a side set to 0 is stored as 0.
        r.insert(QStringLiteral("DARE"), l.dare ? QVariant(dare) : QVariant());
        r.insert(QStringLiteral("AVERE"), l.avere ? QVariant(avere) : QVariant());
        r.insert(QStringLiteral("DESCRIZIONE"), h.descrizione);
        r.insert(QStringLiteral("VALUTA"), h.valuta);
        // FATTURA is set only for causals 8 and 9 with an isEconomic callback that accepts the
        // account. Only then are RAGSOC and TFATT added.
        const bool document = (h.causale == 8 || h.causale == 9) && isEconomic && isEconomic(l.csp);
        r.insert(QStringLiteral("FATTURA"), document);
        if (document) {
            r.insert(QStringLiteral("RAGSOC"), found.isEmpty() ? QString() : rowText(found.first(), QStringLiteral("DESCR")).trimmed());
            r.insert(QStringLiteral("TFATT"), core::MaxFloat(avere, dare));
        }
        out << r;
    }
    return out;
}

} // namespace accounting::GuidedEntry
