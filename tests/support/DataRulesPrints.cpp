// What the official books printed: the journal (NRegBol, a number a line) and
// the VAT registers (IVAReg, a number a registration). A number once given
// stays on the lines it was given to, and the lines of a registration are
// printed together.

#include "tests/support/DataRules.h"
#include "tests/support/DataRulesRows.h"

#include <map>
#include <set>

namespace testsupport {

using namespace datarows;

QStringList DataRules::printedBooks(engine::Database &db)
{
    QStringList out;
    struct Reg {
        int lines = 0, onJournal = 0;
        std::set<qint64> vatNumbers; // 0 for a line without one
        qint64 libro = 0;
        QString document; // what the VAT register printed of it
    };
    std::map<std::pair<QDate, qint64>, Reg> regs;
    std::map<int, std::map<qint64, QStringList>> journal; // year -> number -> the lines printed under it
    for (const Row &l : select(db, QStringLiteral("SELECT NReg, Data, NRiga, ContoSottoconto, LibroIVA, Fattura, NFatt, TFatt, "
                                                  "NRegBol, IVAReg, Dare, Avere FROM Registrazioni ORDER BY Data, NReg, NRiga"))) {
        const QDate day = date(l, "DATA");
        Reg &r = regs[{day, qint64(number(l, "NREG"))}];
        ++r.lines;
        const qint64 bol = qint64(number(l, "NREGBOL"));
        if (bol != 0) {
            ++r.onJournal;
            journal[day.year()][bol] << QStringLiteral("%1 %2 %3/%4")
                                            .arg(dayText(day), trimmed(l, "CONTOSOTTOCONTO"), money(number(l, "DARE")),
                                                 money(number(l, "AVERE")));
        }
        r.vatNumbers.insert(qint64(number(l, "IVAREG")));
        if (number(l, "LIBROIVA") != 0)
            r.libro = qint64(number(l, "LIBROIVA"));
        if (flag(l, "FATTURA"))
            r.document = QStringLiteral("%1 n. %2 of %3").arg(registrationKey(qint64(number(l, "NREG")), day), trimmed(l, "NFATT"),
                                                             money(number(l, "TFATT")));
    }
    QHash<QString, QString> printed; // what the books printed, by "journal Y/N" and "register L Y/N"
    for (const auto &[key, r] : regs) {
        const QString name = registrationKey(key.second, key.first);
        // Printed on the journal together: a page holds all of a registration or none of it.
        if (r.onJournal != 0 && r.onJournal != r.lines)
            out << QStringLiteral("registration %1 has %2 of its %3 lines printed on the journal").arg(name).arg(r.onJournal).arg(r.lines);
        // One number on the VAT register for the whole registration.
        const qint64 vat = *r.vatNumbers.rbegin();
        if (vat != 0 && r.vatNumbers.size() > 1) {
            QStringList numbers;
            for (qint64 n : r.vatNumbers)
                numbers << (n == 0 ? QStringLiteral("none") : QString::number(n));
            out << QStringLiteral("registration %1 has VAT-register numbers %2 on its lines").arg(name, numbers.join(QStringLiteral(", ")));
        }
        if (vat != 0) {
            const QString at = QStringLiteral("register %1 %2/%3").arg(r.libro).arg(key.first.year()).arg(vat);
            printed.insert(at, printed.contains(at) ? printed.value(at) + QStringLiteral(" and ") + name
                                                    : (r.document.isEmpty() ? name : r.document));
        }
    }
    // The journal's pages: every number of a year once, from the first to the
    // last without a gap, so that what the pages printed, carried forward
    // from one final print to the next, is the sum of the numbered lines.
    for (const auto &[year, numbers] : journal) {
        qint64 expected = numbers.begin()->first;
        for (const auto &[n, lines] : numbers) {
            if (n != expected)
                out << QStringLiteral("the journal of %1 has no line numbered %2 to %3").arg(year).arg(expected).arg(n - 1);
            expected = n + 1;
            if (lines.size() > 1)
                out << QStringLiteral("journal number %1 of %2 is given to %3 lines: %4")
                           .arg(n)
                           .arg(year)
                           .arg(lines.size())
                           .arg(lines.join(QStringLiteral(", ")));
            printed.insert(QStringLiteral("journal %1/%2").arg(year).arg(n), lines.join(QStringLiteral(", ")));
        }
    }
    // A final print prints every line the journal counts up to where it
    // printed: once the year's numbers grew since the checker last saw the
    // year, no line dated on or before the last day the new numbers reached
    // is left without one (it would be counted in the carry-forward and
    // printed on no page).
    std::map<int, std::pair<qint64, QDate>> reached; // year -> highest number, the last day numbered above the one seen before
    std::map<int, QStringList> unprinted;             // year -> "date registration" of lines without a number
    for (const Row &l : select(db, QStringLiteral("SELECT NReg, Data, NRegBol FROM Registrazioni ORDER BY Data, NReg"))) {
        const QDate day = date(l, "DATA");
        const qint64 bol = qint64(number(l, "NREGBOL"));
        auto &[top, last] = reached[day.year()];
        top = std::max(top, bol);
        if (bol > m_journalTop.value(day.year()) && day > last)
            last = day;
        if (bol == 0)
            unprinted[day.year()] << QStringLiteral("%1|%2").arg(day.toString(Qt::ISODate), registrationKey(qint64(number(l, "NREG")), day));
    }
    for (const auto &[year, r] : reached) {
        if (m_journalTop.contains(year) && r.first > m_journalTop.value(year) && r.second.isValid()) {
            QStringList left;
            for (const QString &u : unprinted[year])
                if (QDate::fromString(u.section(QLatin1Char('|'), 0, 0), Qt::ISODate) <= r.second && !left.contains(u.section(QLatin1Char('|'), 1)))
                    left << u.section(QLatin1Char('|'), 1);
            if (!left.isEmpty())
                out << QStringLiteral("the journal of %1 was printed up to %2 (number %3) but registration %4 is on no page")
                           .arg(year)
                           .arg(dayText(r.second))
                           .arg(r.first)
                           .arg(left.join(QStringLiteral(", ")));
        }
        m_journalTop.insert(year, r.first);
    }
    // What a print gave stays as printed: no printed line or document goes,
    // moves or changes its figures.
    for (auto it = m_printed.cbegin(); it != m_printed.cend(); ++it) {
        const auto now = printed.constFind(it.key());
        if (now == printed.cend())
            out << QStringLiteral("%1 printed %2, which is no longer there").arg(it.key(), it.value());
        else if (now.value() != it.value())
            out << QStringLiteral("%1 printed %2, which now reads %3").arg(it.key(), it.value(), now.value());
    }
    for (auto it = printed.cbegin(); it != printed.cend(); ++it)
        if (!m_printed.contains(it.key()))
            m_printed.insert(it.key(), it.value());
    return out;
}

} // namespace testsupport
