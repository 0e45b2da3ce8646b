/*
 * Reads VAT rates from the IVA table and converts amounts between VAT-exclusive and VAT-inclusive
 * form. It also decides whether a date falls in euro time and formats the document's running total
 * for the status bar. The database overload of the conversion looks up the rate only when the two
 * forms differ, so an unchanged form costs no query.
 */
#include "core/VatInclusion.h"
#include "platform/DecimalRounding.h"

#include "core/RowLookup.h"
#include "core/Util.h"

namespace core {

VatRate GetVatRate(engine::Database &db, const QString &code)
{
    const RowLookup lookup(db, QStringLiteral("IVA.dbf"), {QStringLiteral("CODICEIVA")},
                           {QStringLiteral("IVA"), QStringLiteral("DESCBREVE")});
    VatRate result;
    if (const auto row = lookup.find({code})) {
        result.rate = row->at(0).toDouble();
        result.shortName = row->at(1).toString();
        result.found = true;
    }
    return result;
}

double ConvertVatInclusion(double rate, bool fromInclusive, bool toInclusive, double amount)
{
    if (fromInclusive == toInclusive)
        return amount;
    const double r = rate + 100;
    // Example at rate 22: 100 exclusive becomes 100 / 100 * 122 = 122 inclusive, and 122 inclusive
    // becomes 122 / 122 * 100 = 100 exclusive.
    return toInclusive ? amount / 100 * r : amount / r * 100;
}

double ConvertVatInclusion(engine::Database &db, const QString &vatCode, bool fromInclusive,
                           bool toInclusive, double amount)
{
    if (fromInclusive == toInclusive)
        return amount;
    return ConvertVatInclusion(GetVatRate(db, vatCode).rate, fromInclusive, toInclusive, amount);
}

bool IsEuroDate(const QDate &date, const QDate &euroStart)
{
    return date >= (euroStart.isValid() ? euroStart : QDate(2001, 1, 1));
}

QString FormatDocumentTotal(double total, bool euro)
{
    if (euro)
        return platform::DecimalText(italianLocale(), total, 2);
    // In lire, 1234.5 rounds to 1235 and is grouped with the Italian separator as 1.235.
    return GroupThousands(QString::number(qint64(RoundHalfAway(total))));
}

} // namespace core
