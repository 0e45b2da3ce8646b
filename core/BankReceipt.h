#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace core {

// Bank receipts (Ri.Ba.): what a batch asks of the bank for each of its due
// dates, and the one rule on which due dates may be asked at all. The main
// program's register, its printout and its bank file, and the accounting
// program that books the batch all ask these routines, so that a batch is
// one amount everywhere and is refused for the same reasons everywhere.

// Currency letters: "E" euro; lire are "L" on due dates and "I" on batches
// (older data also "l", "Lit" and the pound sign).
bool IsLireLetter(const QString &letter);
// The currency table's code of a letter: "LIT" for lire, "EUR" otherwise.
QString CurrencyOfLetter(const QString &letter);
// The decimals an amount in the letter's currency is shown with: 0 lire, 2 euro.
int LetterDecimals(const QString &letter);

// The amount of a due date (in the currency of `dueLetter`) as a batch in the
// currency of `batchLetter` carries it: converted through the currency table
// (1936,27 lire a euro) and rounded to the nearest unit of the batch's
// currency, halves up, as the bank file writes it. In that unit: cents for a
// euro batch, whole lire for a lire batch.
qint64 ReceiptUnits(const QString &dueLetter, const QString &batchLetter, double amount);
// The same as an amount of the batch's currency.
double ReceiptAmount(const QString &dueLetter, const QString &batchLetter, double amount);

// Why a due date may not be asked of the bank by a receipt.
enum class BankFault {
    None,
    Passive,     // money to pay, not to collect
    Merged,      // collected through the due date it was merged into
    Paid,        // paid in full, by its state or by its payments
    PaidInPart,  // paid in part: the receipt would ask the whole amount
    NoName,      // no debtor name
    NoBank,      // no ABI and CAB of the debtor's bank
    NotPositive, // an amount that the batch carries as nothing
};

// The answer of the rule: for a due date the reason (said wherever the due
// date meets a batch), for a batch also the due date named and what to do.
struct BankRefusal {
    BankFault fault = BankFault::None;
    QString reason;
    QString dueDateKey;
    QString message;
    bool refused() const { return fault != BankFault::None; }
    // The error code of a bank file refused for this reason.
    int fileCode() const;
};

// What the rule looks at of a due date.
struct ReceiptFacts {
    QString key;        // CHIAVE
    QString type;       // TIPOSCAD: "A" active
    QString mergedInto; // CHIAVEACC
    QString state;      // STATOPAG
    QString currency;   // VALUTA letter
    double amount = 0;  // IMPORTO
    double paid = 0;    // the sum of its payments
    QString debtorName; // CLIENTE
    QString debtorAbi;  // ABI and CAB of the debtor's bank (BANCACLI)
    QString debtorCab;
};

// Every reason why the due date may not be asked of the bank by a batch in
// the currency of `batchLetter`, in order: passive, merged, paid by its
// state or its payments, no debtor name, no coordinates of the debtor's
// bank, an amount the batch carries as nothing. Empty when it may.
QList<BankRefusal> ReceiptFaults(const ReceiptFacts &facts, const QString &batchLetter);
// The first of them (none refused when it may).
BankRefusal ReceiptRefusal(const ReceiptFacts &facts, const QString &batchLetter);

// The debtor part of the rule: a name, the ABI and CAB of the debtor's bank
// (digits) and an amount above nothing in the units the batch carries.
BankRefusal DebtorRefusal(const QString &name, const QString &abi, const QString &cab, qint64 units);
// An ABI or CAB code as a bank reads it: digits only, and not empty.
bool IsBankCode(const QString &code);
// What a batch refused because of one of its due dates says.
QString BatchRefusalText(const QString &code, const QString &dueDate, const QString &reason);

// The channel of a receipt still waiting for a batch (PAGCONRIBA).
inline const QString RibaWaitingChannel = QStringLiteral("RI. BA.");

// Where a due date stands towards bank receipts, by its channel (PAGCONRIBA),
// its type (TIPOSCAD) and whether it is paid: waiting for a batch ("RI. BA."
// or "S" on money to collect), in a batch (the channel is the code of a batch
// that exists), or not collected by bank receipt, whatever else its channel
// says ("N", "RID", "CONTANTI", "BONIFICO", "RIMESSA DIRETTA", empty, "S" or
// "RI. BA." on money to pay...). A receipt marked as waiting that is already paid, in full
// or in part, may no longer join a batch (ReceiptFaults): it is out of the
// receipts, and its payments are booked as any other payment.
// The one rule that the batches, the accounting program's payment import and
// the command that marks due dates as not RiBa all ask.
enum class RibaStanding { NotRiba, Waiting, InBatch, PaidBeforeBatch };
RibaStanding RibaStandingOf(const QString &channel, const QString &tipoScad, bool paid,
                            const std::function<bool(const QString &)> &isBatchCode);
// Collected by bank receipt: waiting for a batch or in one.
inline bool IsRiba(RibaStanding standing)
{
    return standing == RibaStanding::Waiting || standing == RibaStanding::InBatch;
}
// Marked as a receipt waiting for a batch, paid or not.
inline bool HasWaitingMark(RibaStanding standing)
{
    return standing == RibaStanding::Waiting || standing == RibaStanding::PaidBeforeBatch;
}
// Paid in full or in part, by its state (STATOPAG "T" or "P") or by its
// payments (their sum, or the one payment at hand).
bool IsPaidAtAll(const QString &state, double paid);

} // namespace core
