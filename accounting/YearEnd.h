#pragma once

#include "accounting/Books.h"
#include "accounting/PostingAccounts.h"

#include <QString>

namespace accounting {

class TDM;

// "n° 12 del 31/12/2024, n° 13 del 31/12/2024": the registrations holding
// lines of one of the causals dated from `from` to `to`; empty when none.
QString StandingRegistrations(Books &books, const QList<int> &causali, const QDate &from, const QDate &to);

// A registration refused because its year is closed: a closing (causal 99 on
// 31 December) stands for the year, and the closed year's balances and the
// next year's opening would no longer agree with the books.
class ClosedYearError : public BooksError {
public:
    using BooksError::BooksError;
};

// Why nothing may be booked or changed on `day`: the year's closing that
// stands, named by number and date, and how to book there again. Empty while
// the year is open.
QString ClosedYearRefusal(Books &books, const QDate &day);

// The years whose closing stands, in order.
QList<int> ClosedYears(Books &books);

// The end of an accounting year: the epilogue (income-statement accounts
// closed into the profit-and-loss account, causal 98, and the result moved
// to the profit or the loss account, causal 95) and the closing of the
// balance-sheet accounts (causal 99) with their reopening on 1 January of
// the next year (causal 96). Each command writes its registrations through
// the registration service in one change, so a failure leaves both years as
// they were; the reopening takes the next free number of the new year.
//
// The order is the epilogue, then the closing: the closing is refused while
// an income-statement account of the year holds a balance, and the epilogue
// once the year is closed. A command whose registrations exist is refused
// too, and so is a closing without the reopening while the next year holds
// an opening that does not open, account by account, what it closes. Each
// refusal names the registrations that stand in the way, by number and date:
// deleted, the command runs again.
class YearEnd {
public:
    YearEnd(TDM &dm, const PostingAccounts &accounts, int year) : m_dm(dm), m_accounts(accounts), m_year(year) {}

    // Each returns an empty text when done, otherwise why nothing was written.
    // Throws BooksError when a step fails (nothing is written then).
    QString Epilogue();
    QString Close(bool reopen);

    // Whether the year holds registrations of a causal dated 31 December.
    bool HasYearEndCausal(int causale);

    QString StandingRegistrations(const QList<int> &causali, const QDate &from, const QDate &to);

private:
    TDM &m_dm;
    PostingAccounts m_accounts;
    int m_year;
};

} // namespace accounting
