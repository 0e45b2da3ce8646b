/*
 * Fills in the missing registration year (ANNOREG) of RIBA batches (RIBAT.DB) and payments
 * (PAGRISC.DB) that carry a registration number but no year. Fill collects those bookings and
 * loads, in one query, the REGISTRAZIONI lines with the same numbers, grouped by number and year.
 * For each booking it picks the year whose lines name it (names), using nearest to break ties by
 * the booking's own date. Failing a match it falls back to the only year, the nearest year, or the
 * earliest one. The count of bookings updated is returned.
 */
#include "accounting/BookingYears.h"

#include "engine/SqlStatement.h"

#include <QHash>
#include <QMap>

#include <algorithm>

namespace accounting::BookingYears {

using engine::SqlStatement;

namespace {

// The descriptions a payment registration gives its payment lines.
const QStringList &paymentPrefixes()
{
    // Payment lines are recognised by these description prefixes together with the document number
    // and date.
    static const QStringList prefixes = {QStringLiteral("Risc. fatt. "), QStringLiteral("Pag. fatt. "),
                                         QStringLiteral("Risc. NC. "), QStringLiteral("Pag. NA. "),
                                         QStringLiteral("Pag. ritenuta d'acconto")};
    return prefixes;
}

// A booking without a year: the table and key that identify its row, its registration number, and
// what its lines would carry, either a batch line or a payment document.
struct Legacy {
    QString table, keyField, key;
    int nReg = 0;
    QDate date;          // the booking's own date
    QString batchLine;   // a batch: the description of its counter line
    QString docNumber;   // a payment: the document number and date of its line
    QDate docDate;
};

// A registration line as far as it can name a booking.
struct Line {
    QString descr, nFatt;
    QDate dFatt;
};

bool names(const Legacy &b, const Line &l)
{
    // A batch matches only a line whose whole description equals its counter line. A payment needs
    // its document number and date plus a payment prefix, and a blank document number never
    // matches.
    if (!b.batchLine.isEmpty())
        return l.descr == b.batchLine;
    if (b.docNumber.isEmpty() || l.nFatt != b.docNumber || l.dFatt != b.docDate)
        return false;
    return std::any_of(paymentPrefixes().begin(), paymentPrefixes().end(),
                       [&l](const QString &p) { return l.descr.startsWith(p); });
}

// Of the years given, the booking date's year, else the nearest later one,
// else the nearest earlier one.
int nearest(QList<int> years, int own)
{
    // Later years rank 2*(y-own) and earlier ones 2*(own-y)+1, so Y+1 (rank 2) beats Y-1 (rank 3),
    // and Y-1 beats Y+2 (rank 4). The list must not be empty.
    std::sort(years.begin(), years.end(), [own](int a, int b) {
        const auto rank = [own](int y) { return y >= own ? 2 * (y - own) : 2 * (own - y) + 1; };
        return rank(a) < rank(b);
    });
    return years.first();
}

SqlStatement legacyWhere(SqlStatement st, const QString &alias = {})
{
    // The alias prefixes both columns so the same condition works on the joined payments query.
    st.line(QStringLiteral("WHERE ") + alias + QStringLiteral("NREG > 0 AND ") + alias + QStringLiteral("ANNOREG IS NULL"));
    return st;
}

} // namespace

int Fill(Books &books)
{
    QList<Legacy> legacy;
    for (const Row &r : books.select(legacyWhere(SqlStatement(QStringLiteral("SELECT CODICEUNIC, NREG, DATAPRES FROM RIBAT.DB"))))) {
        Legacy b;
        b.table = QStringLiteral("RIBAT.DB");
        b.keyField = QStringLiteral("CODICEUNIC");
        b.key = rowText(r, QStringLiteral("CODICEUNIC"));
        b.nReg = int(rowWhole(r, QStringLiteral("NREG")));
        b.date = rowDate(r, QStringLiteral("DATAPRES"));
        // The batch's counter line reads "Pres. RIBA " followed by the trimmed key.
        b.batchLine = QStringLiteral("Pres. RIBA ") + b.key.trimmed();
        legacy << b;
    }
    SqlStatement payments(QStringLiteral("SELECT P.CHIAVE, P.NREG, P.DATAPAGRIS, S.CODDOC, S.DATA "));
    // With the left join, a payment without a matching schedule has an empty document number and
    // can only be placed by the fallbacks below.
    payments.line(QStringLiteral("FROM PAGRISC.DB P LEFT JOIN SCADENZE.DB S ON P.RIFSCADENZ = S.CHIAVE"));
    for (const Row &r : books.select(legacyWhere(payments, QStringLiteral("P.")))) {
        Legacy b;
        b.table = QStringLiteral("PAGRISC.DB");
        b.keyField = QStringLiteral("CHIAVE");
        b.key = rowText(r, QStringLiteral("CHIAVE"));
        b.nReg = int(rowWhole(r, QStringLiteral("NREG")));
        b.date = rowDate(r, QStringLiteral("DATAPAGRIS"));
        b.docNumber = rowText(r, QStringLiteral("CODDOC")).trimmed();
        b.docDate = rowDate(r, QStringLiteral("DATA"));
        legacy << b;
    }
    if (legacy.isEmpty())
        return 0;

    // The lines of every registration numbered as a booking, by number and year.
    QHash<int, QMap<int, QList<Line>>> registrations;
    // The subqueries repeat the legacy condition, so only lines of registration numbers still
    // needing a year are read.
    SqlStatement lines(QStringLiteral("SELECT NREG, DATA, DESCRIZIONE, NFATT, DFATT FROM REGISTRAZIONI"));
    lines.line(QStringLiteral("WHERE NREG IN (SELECT NREG FROM RIBAT.DB"));
    lines.line(QStringLiteral("WHERE NREG > 0 AND ANNOREG IS NULL)"));
    lines.line(QStringLiteral("OR NREG IN (SELECT NREG FROM PAGRISC.DB"));
    lines.line(QStringLiteral("WHERE NREG > 0 AND ANNOREG IS NULL)"));
    for (const Row &r : books.select(lines)) {
        const QDate data = rowDate(r, QStringLiteral("DATA"));
        // Lines without a valid date cannot be assigned a year and are ignored.
        if (!data.isValid())
            continue;
        // QMap keeps years ascending, so firstKey below is the earliest year of a number.
        registrations[int(rowWhole(r, QStringLiteral("NREG")))][data.year()]
            << Line{rowText(r, QStringLiteral("DESCRIZIONE")).trimmed(), rowText(r, QStringLiteral("NFATT")).trimmed(),
                    rowDate(r, QStringLiteral("DFATT"))};
    }

    int filled = 0;
    for (const Legacy &b : legacy) {
        const QMap<int, QList<Line>> held = registrations.value(b.nReg);
        QList<int> naming;
        for (auto it = held.constBegin(); it != held.constEnd(); ++it)
            if (std::any_of(it->begin(), it->end(), [&b](const Line &l) { return names(b, l); }))
                naming << it.key();
        int year = 0;
        // Years whose lines name the booking come first. Otherwise: a lone year, then the nearest
        // year to the booking date (or the booking's own year when no lines exist), then the
        // earliest year.
        if (!naming.isEmpty())
            year = b.date.isValid() ? nearest(naming, b.date.year()) : naming.first();
        else if (held.size() == 1)
            year = held.firstKey();
        else if (b.date.isValid())
            year = held.isEmpty() ? b.date.year() : nearest(held.keys(), b.date.year());
        else if (!held.isEmpty())
            year = held.firstKey();
        // A booking with neither lines nor a valid date stays without a year.
        if (year <= 0)
            continue;
        SqlStatement up(QStringLiteral("UPDATE ") + b.table + QStringLiteral(" SET ANNOREG = "));
        up.value(year).line(QStringLiteral("WHERE ") + b.keyField + QStringLiteral(" = ")).value(b.key);
        // The null test keeps a row whose year was set in the meantime from being overwritten.
        up.add(QStringLiteral(" AND ANNOREG IS NULL"));
        books.exec(up);
        // The count is of updates issued, not of rows the database reports changed.
        ++filled;
    }
    return filled;
}

} // namespace accounting::BookingYears
