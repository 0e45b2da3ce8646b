#pragma once

#include "accounting/PostingAccounts.h"

#include <QString>

namespace accounting {

class TDM;

// The end of an accounting year: the epilogue (income-statement accounts
// closed into the profit-and-loss account, causal 98, and the result moved
// to the profit or the loss account, causal 95) and the closing of the
// balance-sheet accounts (causal 99) with their reopening on 1 January of
// the next year (causal 96). Each command writes its registrations through
// the registration service in one change, so a failure leaves both years as
// they were; a year already closed (or whose epilogue exists) is refused,
// and the reopening takes the next free number of the new year.
class YearEnd {
public:
    YearEnd(TDM &dm, const PostingAccounts &accounts, int year) : m_dm(dm), m_accounts(accounts), m_year(year) {}

    // Each returns an empty text when done, otherwise why nothing was written.
    // Throws BooksError when a step fails (nothing is written then).
    QString Epilogue();
    QString Close(bool reopen);

    // Whether the year holds registrations of a causal dated 31 December.
    bool HasYearEndCausal(int causale);

private:
    TDM &m_dm;
    PostingAccounts m_accounts;
    int m_year;
};

} // namespace accounting
