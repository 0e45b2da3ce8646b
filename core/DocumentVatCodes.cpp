#include "core/DocumentVatCodes.h"

#include "core/Util.h"
#include "engine/Database.h"
#include "engine/Statement.h"

#include <QLocale>

namespace core {

namespace {

QString vatUsePlace(const VatCodeUse &u)
{
    return u.bankCharge ? QStringLiteral("Spese bancarie") : QStringLiteral("Riga ") + FloatToTrimmedStr(u.riga);
}

QString vatRateText(const QString &code, const VatRate &r)
{
    return QStringLiteral("\"%1\" (%2%)").arg(code, QLocale(QLocale::Italian, QLocale::Italy).toString(r.rate, 'g', 6));
}

} // namespace

QString VatCodesRefusal(const std::vector<VatCodeUse> &uses, const QHash<QString, VatRate> &rates, size_t *refused)
{
    QStringList columns;
    for (size_t i = 0; i < uses.size(); ++i) {
        const VatCodeUse &u = uses[i];
        if (refused)
            *refused = i;
        const QString code = u.code.trimmed();
        const auto found = rates.constFind(code);
        const bool known = found != rates.constEnd() && found->found;
        if (!code.isEmpty() && !known)
            return vatUsePlace(u) + QStringLiteral(": il codice IVA \"%1\" non esiste nella tabella dei codici IVA.").arg(code);
        if (u.bankCharge && (!known || found->rate == 0))
            continue; // exempt
        if (columns.contains(code))
            continue;
        if (columns.size() == kVatColumns) {
            QStringList inUse;
            for (const QString &c : std::as_const(columns))
                inUse << (c.isEmpty() ? QStringLiteral("senza codice (0%)") : vatRateText(c, rates.value(c)));
            return vatUsePlace(u)
                 + QStringLiteral(": il codice IVA %1 sarebbe la quarta aliquota del documento, che ne può avere "
                                  "tre; sono già in uso %2.")
                       .arg(code.isEmpty() ? QStringLiteral("vuoto") : vatRateText(code, *found), inUse.join(QStringLiteral(", ")));
        }
        columns << code;
    }
    return {};
}

namespace {

// The working lines' uses in line order, a posted line after them.
QString workingVatRefusal(engine::Database &db, const QString &workingTable, const QString &chargeCode,
                       double bankCharge, const VatCodeUse *posted, qint64 postedRowid)
{
    std::vector<VatCodeUse> uses;
    engine::Statement read = db.prepare(
        QStringLiteral("SELECT rowid, RIGA, IVA FROM %1 WHERE COALESCE(STATO, '') <> 'C' AND COALESCE(NOCALC, 0) = 0 "
                       "AND (COALESCE(PREZZO2, 0) <> 0 OR COALESCE(RAEE, 0) <> 0) ORDER BY RIGA, rowid")
            .arg(db.qualifiedName(db.table(workingTable))));
    while (read.next())
        if (postedRowid == 0 || read.intValue(0) != postedRowid)
            uses.push_back({read.doubleValue(1), read.textValue(2), false});
    // A posted line comes after the lines there are: it is what brings a new rate.
    const size_t postedAt = uses.size();
    if (posted)
        uses.push_back(*posted);
    if (bankCharge != 0 && !chargeCode.trimmed().isEmpty())
        uses.push_back({0, chargeCode, true});
    QHash<QString, VatRate> rates;
    for (const VatCodeUse &u : uses) {
        if (rates.contains(u.code.trimmed()))
            continue;
        VatRate r = GetVatRate(db, u.code.trimmed());
        // A line being posted is refused only for a fourth rate: a code
        // missing from the table (a file's line) is refused by the
        // calculation and the save, where it can be corrected first.
        if (posted && !r.found && !u.bankCharge)
            r.found = true;
        rates.insert(u.code.trimmed(), r);
    }
    if (!posted)
        return VatCodesRefusal(uses, rates);
    // Only what the posted line brings refuses it: the codes before it are
    // counted without it, and it is refused when it is the one named.
    size_t refused = 0;
    const QString refusal = VatCodesRefusal(uses, rates, &refused);
    return !refusal.isEmpty() && refused == postedAt ? refusal : QString();
}

} // namespace

QString WorkingVatCodesRefusal(engine::Database &db, const QString &workingTable, const QString &chargeCode,
                               double bankCharge)
{
    return workingVatRefusal(db, workingTable, chargeCode, bankCharge, nullptr, 0);
}

QString PostedLineVatRefusal(engine::Database &db, const QString &workingTable, const VatCodeUse &posted,
                             qint64 postedRowid)
{
    return workingVatRefusal(db, workingTable, QString(), 0, &posted, postedRowid);
}

} // namespace core
