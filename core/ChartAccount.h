#pragma once

#include <QString>

#include <optional>

namespace engine {
class Database;
}

namespace core {

// The one check of every field that holds an account of the accounting
// program's chart (PDC.DB): a document line's counter-account, the accounts
// of a customer's, supplier's, bank's or article's card, a tool's account.
namespace ChartAccount {

// What such a field stores for a typed text: the account as the chart writes
// it (the key typed with blanks around it or in another case names the same
// account), nothing for a blank text. None when the chart lacks the account:
// the field refuses it. A data folder without the chart, or whose chart holds
// no account, takes the text trimmed and upper-cased. None as well for an
// account that takes no postings (see TakesPostings).
std::optional<QString> For(engine::Database &db, const QString &typed);

// Whether registration lines may be posted on an account of the chart, by
// its parts: a ledger account (partitario), or a sottoconto that has none.
// A conto never takes them: its balance is its sottoconti's.
bool TakesPostings(const QString &conto, const QString &sottoconto, const QString &partitario, bool hasLedgerAccounts);

// The refusal of an account the chart lacks, naming the field and the account.
QString Refusal(const QString &field, const QString &typed);
// The refusal of an account of the chart that takes no postings.
QString NotPostingRefusal(const QString &field, const QString &account, bool conto);
// The refusal For gives to a typed text: the chart lacks it, or it takes no postings.
QString Refusal(engine::Database &db, const QString &field, const QString &typed);

} // namespace ChartAccount

} // namespace core
