#pragma once

#include <QDate>
#include <QString>

namespace engine {
class Database;
}

namespace core {

// A VAT code's rate and the short name shown in the header's VAT slots.
struct VatRate {
    double rate = 0;
    QString shortName = QStringLiteral("F.C.I.");
    bool found = false;
};

// The rate of a VAT code (IVA.dbf by CODICEIVA); a missing code has rate 0
// and the short name "F.C.I.".
VatRate GetVatRate(engine::Database &db, const QString &code);

// Brings an amount between VAT-exclusive and VAT-inclusive form at a rate in
// percent: adding VAT x / 100 * (rate + 100), removing it x / (rate + 100) *
// 100, unrounded; equal forms leave it unchanged.
double ConvertVatInclusion(double rate, bool fromInclusive, bool toInclusive, double amount);
// The same at the rate of a VAT code (0 for a code that is not in the table).
double ConvertVatInclusion(engine::Database &db, const QString &vatCode, bool fromInclusive,
                           bool toInclusive, double amount);

// Whether a date is in euro time: on or after the euro start date, or, when
// that is no date, on or after 1 January 2001.
bool IsEuroDate(const QDate &date, const QDate &euroStart);

// The running total as the status bar shows it: in euro with two decimals
// ("#,##0.00"), in lire as a whole number (halves away from zero) with
// thousands grouping; Italian separators.
QString FormatDocumentTotal(double total, bool euro);

} // namespace core
