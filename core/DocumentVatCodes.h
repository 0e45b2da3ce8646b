#pragma once

#include "core/VatInclusion.h"

#include <QHash>
#include <QString>

#include <vector>

namespace engine {
class Database;
}

namespace core {

// A VAT code a document's totals take: a counting line's (not "Non
// calcolare", with an amount or RAEE) or the taxable bank charge's.
struct VatCodeUse {
    double riga = 0;
    QString code;
    bool bankCharge = false;
};

// The header keeps three VAT columns.
inline constexpr int kVatColumns = 3;

// Why a document's VAT codes cannot be totalled, or an empty text: a code
// missing from the VAT table (an empty code is a column of its own, at rate
// 0), or a fourth code, named on the line that brings it with the three in
// use. The uses come in the order the calculation takes them (the lines in
// line order, the bank charge last); a bank charge at rate 0 is exempt and
// takes no column. The rates are by code; a code not there is missing.
// `refused` (when given) is set to the index of the use refused.
QString VatCodesRefusal(const std::vector<VatCodeUse> &uses, const QHash<QString, VatRate> &rates,
                        size_t *refused = nullptr);

// The same for the open document's working lines (the deleted "C" lines left
// out) and its header's bank charge, the rates read from the VAT table.
QString WorkingVatCodesRefusal(engine::Database &db, const QString &workingTable, const QString &chargeCode,
                               double bankCharge);
// Why a working line being posted cannot be: the fourth rate of the
// document (a code missing from the table counts as a rate here; the
// calculation and the save refuse it); empty when the line is fine (whatever
// other lines hold). The line takes the place of its stored row (rowid 0: a new one)
// and counts after the lines there are.
QString PostedLineVatRefusal(engine::Database &db, const QString &workingTable, const VatCodeUse &posted,
                             qint64 postedRowid);

} // namespace core
