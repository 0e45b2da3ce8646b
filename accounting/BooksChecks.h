#pragma once

#include "accounting/Period.h"
#include "accounting/PostingAccounts.h"

#include <QString>

#include <functional>

namespace accounting {

class TDM;
class TextReport;

// Checks and batch commands over the period or the whole chart: the
// registrations whose debits and credits do not balance, and the alignment
// of the customers' and suppliers' partitari with the main program's
// customer table.
class BooksChecks {
public:
    BooksChecks(TDM &dm, const Period &period) : m_dm(dm), m_period(period) {}

    // The unbalanced registrations of the period and the amounts with a
    // fraction of a cent (a whole report).
    void PrintUnbalanced(TextReport &r);

    struct AlignmentCounts {
        int customersInserted = 0, customersUpdated = 0, suppliersInserted = 0, suppliersUpdated = 0;
    };
    // Gives every customer and supplier with a VAT number or fiscal code and
    // no account of its own a partitario under the customers' or suppliers'
    // sottoconto, with its name and numbers, and brings the names of its
    // invoices from 2007 on in line. One change: a customer that cannot be
    // written is reported through `failed` and left out, the others stay.
    AlignmentCounts AlignCustomerAccounts(const PostingAccounts &accounts, const std::function<void(const QString &)> &failed);

    // The counts as the message shows them.
    static QString AlignmentMessage(const AlignmentCounts &c);

private:
    TDM &m_dm;
    Period m_period;
};

} // namespace accounting
