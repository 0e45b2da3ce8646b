#pragma once

#include <QString>

namespace engine {
class SqlStatement;
}

namespace accounting {

// The account key CSP: conto, sottoconto and partitario joined by "-"
// (conto alone, conto-sottoconto, or all three).
namespace AccountKey {

// The key of an account's parts, joined as stored (not trimmed): all three
// when the partitario is not blank, conto-sottoconto when the sottoconto is
// not blank, else the conto.
QString Make(const QString &conto, const QString &sottoconto, const QString &partitario);
// A key with two "-": a partitario's.
bool IsPartitarioKey(const QString &csp);
// The conto part of a key.
QString ContoOf(const QString &csp);
// Whether `csp` is `key` itself or lies below it (a sottoconto or partitario
// of it). "10-1" is not below "10" by text alone: "10-10" is not below "10-1".
bool IsUnder(const QString &csp, const QString &key);
// Appends to a statement the condition that a CSP column is the key or below
// it, with the key as bound values: (col = key OR col LIKE key + "-%").
void AddUnderCondition(engine::SqlStatement &st, const QString &column, const QString &key);

} // namespace AccountKey

} // namespace accounting
