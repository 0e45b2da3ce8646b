#pragma once

#include "accounting/Books.h"

#include <QDate>

namespace platform {
class IUserInteraction;
}

namespace accounting {

struct PostingAccounts;

// The transfer of deferred VAT (causal 7): once due, the VAT of a
// deferred-VAT invoice moves from the deferred-VAT account to the sales-VAT
// account. The registration has exactly two lines with the same amount.
namespace DeferredVat {

constexpr int Causale = 7;

struct Document {
    QString nFatt, nProt, valuta;
    int nReg = 0;
    QDate dFatt, data;
};

// The two lines: the deferred-VAT account in Dare, the sales-VAT account in
// Avere. Throws BooksError with the user's message when either account is
// not set or not in the chart.
QList<Row> BuildLines(Books &books, const PostingAccounts &conti, const Document &doc, double amount);

// Asks the amount ("IVA Sospesa", "Importo") until it is a number; none on
// cancel or when it is 0.
std::optional<double> AskAmount(platform::IUserInteraction &ui, double proposed);

} // namespace DeferredVat

} // namespace accounting
