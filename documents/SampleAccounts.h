#pragma once

#include <QString>

namespace engine {
class Database;
}

namespace documents {

// The books of the sample company, after FillSampleData (and the work site):
// - the chart of accounts of a small Italian trading company (assets,
//   liabilities, costs, revenues with their usual sub-accounts), its
//   reclassification groups of the balance sheet, two causal templates, the
//   banks' and the document types' accounts, so that the documents are booked
//   with no hand work;
// - an opening-stock document, a delivery note not yet invoiced and the type
//   that invoices delivery notes without moving their goods again;
// - a few cash-book movements with their areas, objects and means;
// then the articles' stock figures rebuilt from every stored document, as
// the stock recomputation does, so that a recomputation changes nothing.
void FillSampleBooks(engine::Database &db, const QString &workingYear);

// The posting accounts of the sample chart ([Conti] of the accounting
// program's Tarvello.ini in the program folder) and the import of customer
// credit notes as positive amounts ([Tarvello] NotaAddebito = 1). Only keys
// that hold no value are written, so a user's own choices stay. False when
// the file could not be saved.
bool WriteSamplePostingAccounts(const QString &programFolder);

} // namespace documents
