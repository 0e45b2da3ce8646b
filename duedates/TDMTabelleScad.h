#pragma once

#include "core/BankReceipt.h"
#include "duedates/TableRows.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace engine {
class Database;
}

namespace duedates {

// Payment channel of a due date still waiting for a bank-receipt batch.
inline const QString RibaWaiting = core::RibaWaitingChannel;

// The payment state of a due date after its payments, the type of its
// originating document and the withholding tax that the last payment carries.
struct PaymentState {
    QString state = QStringLiteral("N");
    QString tipoDoc;
    double withholding = 0;
};

// What a posted payment leaves behind: its key, the due date's new state and,
// when the payment carries withholding tax, the passive due date to propose
// for paying that tax (the entry form's presets).
struct PaymentResult {
    QString key;
    QString state;
    double withholding = 0;
    std::optional<Row> withholdingDueDate;
};

// The rule on what may go to the bank and the amount a batch carries live in
// the data core, shared with the accounting program that books the batches.
using core::BankFault;
using core::BankRefusal;
using core::BatchRefusalText;
using core::DebtorRefusal;
using core::IsBankCode;
using core::IsLireLetter;

// What "include all" left out of the batch although it waited for one.
struct IncludeAllSkipped {
    int partlyPaid = 0;  // paid in part: the receipt would ask the whole amount
    int paid = 0;        // already paid in full
    int merged = 0;      // merged into another due date, collected through that one
    int unnamed = 0;     // without the debtor's name
    int noBank = 0;      // without the ABI and CAB of the debtor's bank
    int notPositive = 0; // with an amount not above zero
    int total() const { return partlyPaid + paid + merged + unnamed + noBank + notPositive; }
    void count(BankFault fault);
};

// The data of the batch print: one header and the rows, padded to whole
// pages of nine.
struct BatchPrint {
    QStringList header;           // C1..C11
    QList<QStringList> rows;      // C1..C9 each
    int pages = 0;
};

// The due-date register's tables (SCADENZE, PAGRISC, RIBAT, Parametri) and
// every rule about them. Each change is one write transaction: the keys
// (PROGR and CHIAVE per working year, a payment's NRIGA, a batch's code) are
// computed and inserted inside it, so two workstations never take the same
// key, and a change of several rows never half-happens.
//
// Write methods throw engine::EngineError when the change could not be made
// (the stored data is then as it was); a change that the checks on what the
// accounts hold refuse (RegisteredBatchRefusal, BookedPaymentRefusal,
// BookedDueDateRefusal) throws its message, of kind Constraint.
class TDMTabelleScad {
public:
    TDMTabelleScad(engine::Database &db, std::function<QString()> workingYear);

    engine::Database &database() const { return m_db; }
    QString workingYear() const { return m_workingYear ? m_workingYear() : QString(); }

    // --- Keys -----------------------------------------------------------------
    // The highest PROGR among due dates whose key ends with "-" and the year; 0 when none.
    int LastDueDateProgr(const QString &year) const;
    // The first free batch code of today ("YYYY-MM-DD/1" to "/8"); empty when
    // all eight are taken.
    QString NewRibaBatchCode() const;
    // The highest payment row of a due date; 0 when it has none.
    int LastPaymentRow(const QString &dueDateKey) const;

    // --- Reading ----------------------------------------------------------------
    std::optional<Row> DueDate(const QString &key) const;
    std::optional<Row> Payment(const QString &key) const;
    std::optional<Row> Batch(const QString &code) const;
    QList<Row> Payments(const QString &dueDateKey) const;
    // The receipts of a batch in the order the printout and the bank file
    // both list them (DATA, then customer): its due dates except those
    // merged into another one (the merged due date is collected instead).
    QList<Row> BatchDueDates(const QString &code) const;
    // Where a due date stands towards bank receipts (core::RibaStandingOf).
    core::RibaStanding Standing(const Row &dueDate) const;
    // Whether a due date's channel is the code of a batch.
    bool IsInBatch(const Row &dueDate) const;
    // What has been paid on a due date (0 when nothing).
    double PaidAmount(const QString &dueDateKey) const;
    // Whether a paid amount is more than nothing, to the cent.
    static bool HasPaid(double paid);
    // The state, the document type and the withholding of a payment of `amount`.
    PaymentState ComputePaymentState(const QString &dueDateKey, double amount) const;

    // --- Due dates ----------------------------------------------------------------
    // Inserts a due date: DATACREAZI, PROGR and CHIAVE are given when CHIAVE
    // is empty. Returns the key. A row entered as totally paid ("T") gets a
    // payment of its whole amount in the same transaction; its follow-up is
    // in `paid`.
    QString InsertDueDate(Row row, PaymentResult *paid = nullptr);
    // Writes the row's fields over the due date. A row that sets the due
    // date as totally paid ("T") also gets the payment of what is left to
    // pay, in the same transaction; its follow-up goes in `paid` when given.
    // One that sets it back to not paid ("N") loses its payments. The state
    // then follows the payments and the amount: an amount raised above what
    // was paid leaves it partly paid. Refused as PaidStateRefusal says.
    // A change that touches a batch whose bank file was written
    // (WrittenBatchesChanged) is refused unless `rewriteAccepted`.
    void UpdateDueDate(const QString &key, Row row, PaymentResult *paid = nullptr, bool rewriteAccepted = false);
    // The check on the paid state typed for a due date (`before` none for a
    // new one): the state follows the payments. Set back to not paid it
    // removes them, so not when the accounts booked one or a withholding due
    // date was made from one; partly paid only with payments below its
    // amount. Empty when it may be stored.
    QString PaidStateRefusal(const std::optional<Row> &before, const Row &after) const;
    // A document's instalment keeps the document's amount: the register holds
    // what the document's calculation gave, all of it. Empty when it may be stored.
    QString InstalmentAmountRefusal(const std::optional<Row> &before, const Row &after) const;
    // Deletes a due date without payments and brings back the due dates
    // merged into it. False (nothing changed) when it has payments; refused
    // when it is in a registered batch.
    bool DeleteDueDate(const QString &key, bool rewriteAccepted = false);
    // The due dates deleted with this one: a document's instalments go
    // together (the register holds all of a document's or none), any other
    // due date alone. Sorted by key.
    QStringList DeletedWith(const QString &key) const;
    // Inserts the merged due date and points the merged ones to it.
    QString MergeDueDates(Row merged, const QStringList &keys);
    // The checks before a merge; empty when the due dates may be merged.
    QString MergeRefusal(const QStringList &keys) const;
    // The merged due date's presets: built from the due dates in DATA order.
    Row MergePresets(const QStringList &keys) const;
    // The document type a due date merging these stands for: the one they
    // all share, empty when they share none. The payment import books the
    // merged due date by it.
    QString MergedDocumentType(const QStringList &keys) const;
    // The keys of the due dates merged into this one; none for one that merges none.
    QStringList MergedInto(const QString &key) const;
    // A merged due date written with another document type than its due
    // dates share (its payment would never be booked, or booked as what its
    // documents are not): the refusal, empty when none. `before` is the
    // stored row (none for the merge itself): a type it already held stands.
    QString MergedTypeRefusal(const QStringList &keys, const std::optional<Row> &before, const Row &after) const;

    // --- Payments ---------------------------------------------------------------
    // The number and year of the registration that booked a payment (NREG,
    // ANNOREG of PAGRISC); number 0 when the payment is not booked (none, or
    // -1: never to be booked). Year 0 when the folder does not keep it.
    struct Booking {
        qint64 number = 0;
        int year = 0;
        bool booked() const { return number > 0; }
    };
    static Booking BookingOf(const Row &row);
    // "registrazione n. 12 del 2004" (without the year when it is not kept).
    static QString RegistrationText(const Booking &booking);
    // The one check on payments the accounts have booked: such a payment is
    // changed or deleted only after its registration is deleted. Its message
    // when `paymentKey` is a booked payment; empty otherwise.
    QString BookedPaymentRefusal(const QString &paymentKey) const;
    // The check on a change of a due date that has booked payments: what their
    // registration read of it (date, customer, document number and type, and
    // whether it is collected or paid) does not change. Empty when it may.
    QString BookedDueDateRefusal(const Row &before, const Row &after) const;
    // Inserts a payment of the due date RIFSCADENZ with the next row number,
    // then writes the due date's state and the payment's withholding.
    PaymentResult InsertPayment(Row payment);
    // Writes a payment's fields and runs the same follow-up. A booked
    // payment is refused (BookedPaymentRefusal).
    PaymentResult UpdatePayment(const QString &key, Row payment);
    // Deletes a payment and writes the due date's state again. When a
    // withholding due date was made from the payment, nothing is deleted and
    // its key is returned. A booked payment is refused.
    std::optional<QString> DeletePayment(const QString &key);
    // The payment that sets a due date as paid: what is still to pay, dated on
    // the due date. Nothing when nothing is left to pay.
    std::optional<Row> RemainderPayment(const QString &dueDateKey) const;
    // Pays what is left of each due date, in one transaction; the follow-ups.
    QList<PaymentResult> SetPaid(const QStringList &dueDateKeys);

    // --- Batches ----------------------------------------------------------------
    // Inserts a batch; an empty code takes today's first free one inside the
    // transaction. Returns the code; throws when none of today's is free.
    QString InsertBatch(Row batch);
    // Writes a batch row's fields; its due dates follow its account. On a
    // registered batch a change of what its bank file, printout and
    // registration read (presentation date, account, currency) is refused.
    void UpdateBatch(const QString &code, Row batch);
    // Deletes a batch and turns its due dates back into receipts waiting for
    // a batch; the number of due dates freed. A registered batch is refused.
    int DeleteBatch(const QString &code, bool rewriteAccepted = false);
    // Puts a due date into a batch (its account becomes the batch's). A due
    // date that the bank may not be asked for is refused: throws with the
    // rule's reason and changes nothing. So is a registered batch, joined or left.
    bool IncludeInBatch(const QString &key, const QString &code, const QString &account, bool rewriteAccepted = false);
    // The one rule on what may be asked of the bank (core::ReceiptFaults)
    // on a due date as stored or as typed: every reason why it may not go
    // into the batch `code` (empty: the batch its channel names, if any),
    // the amount judged as that batch carries it. Empty when it may.
    QList<BankRefusal> RibaFaults(const Row &dueDate, const QString &code = {}) const;
    // The first of them (none refused when it may).
    BankRefusal RibaRefusal(const Row &dueDate, const QString &code = {}) const;
    // The currency letter of a batch ("E" when the batch does not exist).
    QString BatchCurrency(const QString &code) const;
    // The amount a due date asks of the bank in the batch `code`, in the
    // batch's currency and rounded as its bank file writes it.
    double BatchAmount(const Row &dueDate, const QString &code) const;
    // The number the accounts registered the batch `code` with; 0 when it is
    // not registered (nor a batch).
    qint64 BatchRegistration(const QString &code) const;
    // "registrazione n. 12 del 2004" of the registration that booked the batch.
    QString BatchRegistrationText(const QString &code) const;
    // The one check on batches the accounts have registered (NREG set): what
    // such a batch asks of the bank never changes again. Its message (the
    // batch neither deleted nor changed) when `code` is a registered batch;
    // empty otherwise.
    QString RegisteredBatchRefusal(const QString &code) const;
    // Whether the values `after` change anything of the stored due date
    // `before` that its batch's bank file, printout or registration in the
    // accounts reads: its amount as the batch carries it, its currency, due
    // date, debtor (code, name, bank), descriptions, document number, and
    // whether it is money to collect (TIPOSCAD).
    bool ChangesWhatTheBankReads(const Row &before, const Row &after) const;
    // The check applied to a due date entered or changed (`before` none for a
    // new one): a change of what the bank reads (ChangesWhatTheBankReads) or
    // of its batch that touches a registered batch, left or joined. Empty
    // when it may be stored.
    QString DueDateChangeRefusal(const std::optional<Row> &before, const Row &after) const;
    // The account of a batch (empty when the batch does not exist).
    QString BatchAccount(const QString &code) const;
    // Includes those of the active due dates that wait for a batch; the number
    // included. Those that wait but may not join are counted in `skipped`.
    int IncludeAll(const QStringList &keys, const QString &code, const QString &account,
                   IncludeAllSkipped *skipped = nullptr, bool rewriteAccepted = false);
    // Whether a batch may go to the bank (printed, mailed, written as the
    // bank file): every receipt passes the rule. Refused names the first
    // receipt, in the batch's order, that does not.
    BankRefusal BatchRefusal(const QString &code) const;
    // Why a batch with no receipts goes neither to the bank nor into a file:
    // the message naming it; empty when it has receipts.
    QString EmptyBatchRefusal(const QString &code) const;
    // That message, for a batch known to have no receipts.
    static QString EmptyBatchText(const QString &code);
    // A due date goes back to waiting for a batch, with no account (not out
    // of a registered batch).
    bool ExcludeFromBatch(const QString &key, bool rewriteAccepted = false);
    // Every due date of the batch goes back to waiting; the number freed (not
    // of a registered batch).
    int ExcludeAll(const QString &code, bool rewriteAccepted = false);
    // The due date is no longer collected by bank receipt (not when it is in
    // a registered batch). One waiting for a batch (Standing) is left as it
    // is: false, nothing changed.
    bool MarkNotRiba(const QString &key, bool rewriteAccepted = false);

    // --- Bank files written ----------------------------------------------------------
    // A batch whose bank file was written has asked the bank for its due
    // dates: the batch records the day and the total the file asked
    // (DATAFLUSSO, IMPFLUSSO). A due date leaving or joining such a batch, a
    // change of what the bank reads of one of its due dates, or the batch's
    // deletion would have the bank asked twice, or for what the file did not
    // ask: the methods above refuse it (kind Constraint, the question as its
    // text) unless `rewriteAccepted`, given after the person answered
    // WrittenBatchQuestion. An accepted change forgets the file: the batch's
    // file is to be written again before the batch goes to the bank.
    struct BatchFile {
        QDate date;
        double amount = 0; // in the batch's currency
        bool written() const { return date.isValid(); }
    };
    BatchFile WrittenBatchFile(const QString &code) const;
    // Records that the batch's file was written on `date` asking `amount`.
    void RecordBatchFile(const QString &code, const QDate &date, double amount);
    // The batches with a written file that the change of a due date (`before`
    // none for a new one) leaves, joins or changes what the file read of.
    QStringList WrittenBatchesChanged(const std::optional<Row> &before, const Row &after) const;
    // The question naming each batch, the day its file was written and what
    // it asked; empty when none of `codes` has a written file.
    QString WrittenBatchQuestion(const QStringList &codes) const;

    // --- Creditor data ------------------------------------------------------------
    Row Parametri() const;
    // The creditor's SIA code, name and VAT number kept in the company's
    // record (core::SaveCreditorData); false with the reason in *error.
    bool SaveParametri(const QString &sia, const QString &name, const QString &vat, QString *error = nullptr);

    // --- Batch print ----------------------------------------------------------------
    // The receipts in the bank file's order, each line and the total with the
    // amount the file asks: in the batch's currency ("E", or "L" for lire).
    BatchPrint FillRibaBatchPrint(const QString &code) const;

    // The date of the withholding due date of a payment made on `paid`: the
    // 16th of the following month.
    static QDate WithholdingDate(const QDate &paid);

    // Payments and batches are written only by the methods above, which
    // hold the checks on what the accounts have booked.
    TableRows &scadenze() { return m_scadenze; }
    const TableRows &pagrisc() const { return m_pagrisc; }
    const TableRows &ribat() const { return m_ribat; }

private:
    QString insertDueDateRow(Row &row);
    PaymentResult followUp(const Row &payment);
    void writeState(const QString &dueDateKey);
    // Records the payment of what is left of a due date; nothing when nothing is left.
    std::optional<PaymentResult> payRemainder(const QString &dueDateKey);
    QString takeBatchCode() const;
    // Refuses a change of the batch's due dates when its file was written,
    // unless accepted; an accepted one forgets the file.
    void touchWrittenBatches(const QStringList &codes, bool accepted);

    engine::Database &m_db;
    std::function<QString()> m_workingYear;
    TableRows m_scadenze;
    TableRows m_pagrisc;
    TableRows m_ribat;
    TableRows m_parametri;
};

// Amount texts of the register: thousands separators and the decimals of the
// currency (none for lire).
QString FormatAmount(double amount, int decimals = 2);

} // namespace duedates
