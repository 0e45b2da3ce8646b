#pragma once

#include <QString>
#include <QVariant>

namespace core {

// A document's totals, VAT slots and instalments are those of its lines and
// header now only while its header is marked calculated (CALCOLATO): every
// change of what the calculation reads clears the mark. Whoever takes those
// figures from a stored header (the due dates, the books, the cash book, the
// print of a stored document) asks here first and leaves out, naming it, a
// document whose figures may not be read.

// Whether the stored CALCOLATO allows reading the figures (a null mark does not).
bool FiguresReadable(const QVariant &calcolato);
// Why a document's figures may not be read, after its name ("Fattura n. 4 del
// 12/01/2026: documento non calcolato, ..."); empty when they may.
QString FiguresRefusal(const QVariant &calcolato, const QString &documentName);

// Whether the documents of a type carry their figures to the due dates or
// the books: a due-date flag (DOC00.SCADENZE) other than blank or "0", or an
// accounting causal (CAUS_CONT). Their print shows the money asked; others
// (quotes, delivery notes, vouchers) print what they list.
bool FiguresReachMoney(const QString &scadenze, const QString &causCont);

} // namespace core
