#pragma once

#include "accounting/Books.h"

#include <QDate>
#include <QList>
#include <QString>

namespace accounting {

// The VAT part of a registration of causals 1 to 6: the VAT rows of the
// document (one per VAT code) and the two registration lines they give, the
// counterpart (customer, supplier or receipts account) with the document's
// total and the VAT account with the deductible VAT.
namespace VatDocument {

struct VatRow {
    QString codIva;
    double perc = 0;
    double imponibile = 0;
    double iva = 0;
    double nonDedPerc = 0;
};

// The VAT of a taxable amount at a rate, rounded to the currency's unit
// (nearest cent in euro, whole lire upward).
double RowVat(double imponibile, double perc, const QString &valuta);

struct Totals {
    double total = 0;      // the document's total (receipts: the taxable amount only)
    double deductible = 0; // the VAT that enters the VAT account
    double gross = 0;      // taxable + VAT of every row
};
// The totals of the rows; each row's deductible share is rounded first.
Totals Compute(int causale, const QString &valuta, const QList<VatRow> &rows);

// Whether a causal is a VAT document's (1 to 6).
inline bool IsVatCausal(int causale) { return causale >= 1 && causale <= 6; }
// The posting-account key of the causal's VAT account.
QString VatAccountKey(int causale);
// The posting-account key under which the causal's counterparts live
// (customers or suppliers); empty for receipts' own account.
QString CounterpartGroupKey(int causale);
// The line description, the window's label and its caption.
QString Description(int causale);
QString Label(int causale);
QString Caption(int causale);
// Whether the counterpart and the VAT line are in Dare (else Avere).
bool CounterpartInDare(int causale);
bool VatInDare(int causale);

// The header typed in the window.
struct Header {
    int causale = 0;
    int libroIva = 0;
    int nReg = 0;
    QDate data;
    QString valuta;
    QString partitaIva, codiceFiscale, ragSoc;
    QDate dFatt;
    QString nFatt, nProt;
};

// The document's lines applied to a registration's lines (rows as stored).
// `oldCounterpart` is the counterpart key the registration had when it was
// opened (empty for a new one); the counterpart line is rewritten (or added,
// or dropped when the total is 0), the VAT-account line likewise, every other
// line stays. Line numbers of new lines follow the last one.
QList<Row> ApplyToLines(QList<Row> lines, const Header &header, const QString &oldCounterpart,
                        const QString &counterpart, const QString &vatAccount, const Totals &totals);

// The counterpart key of stored lines: the last line with a document total.
QString CounterpartOf(const QList<Row> &lines);

// Fatt rows of the VAT rows that carry an amount.
QList<Row> FattRows(const QList<VatRow> &rows, const QString &valuta);
QList<VatRow> FromFattRows(const QList<Row> &rows);

} // namespace VatDocument

} // namespace accounting
