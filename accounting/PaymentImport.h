#pragma once

#include "accounting/PostingAccounts.h"
#include "accounting/RegistrationService.h"
#include "core/BankReceipt.h"

#include <QDate>
#include <QList>

namespace accounting {

// The registration of what the due-date register of the main program
// recorded: payments and collections of due dates (one registration for a
// selection of them) and RiBa batches presented to a bank (one registration
// per batch). Each registration is stored in one change with the number and
// the year it writes back (NREG, ANNOREG) into the main program's rows: 0 or
// none = to register, -1 = never, n = registered as registration n of that
// year (numbers start again every year).
namespace PaymentImport {

// An amount rounded to cents, halves away from zero as every amount.
double RoundCents(double amount);

struct Payment {
    QString chiave, rifScadenz;
    double nRiga = 0;
    QDate dataPagRis;
    QString prp;
    double importo = 0;
    QString ccInteress;
    int nReg = 0;
    int annoReg = 0; // the year of registration nReg
    double impRit = 0;
    QDate data;    // the due date's date
    QDate docDate; // the date of the due date's document (the due date's own without one)
    QString rifSogg, cliente, tipoDoc, codDoc, statoPag, descrizion, causCont;
    bool ifRit = false;
    QString cliConto; // the customer's own account key (Cli00 CONTO)
    QString bancaCsp; // the bank's account key (Banca CSP)
    // What the user may change before registering.
    QDate dataReg;
    double importoReg = 0;
    // The description shown in the list.
    QString shownDescription() const;
};

// The unregistered payments of a year of due dates that are not RiBa
// (neither waiting for a batch nor in one: core::RibaStandingOf), whatever
// their kind text, whose document type has a causal that registers payments;
// ordered by payment date and line.
QList<Payment> LoadPayments(Books &books, int year);

// The Italian message that refuses a selection; empty when it can be registered.
QString CheckPayments(const QList<Payment> &selected);

// The registration lines of a selection (number and date left to the save).
QList<Row> PaymentLines(const QList<Payment> &selected, const PostingAccounts &conti);

// Registers a selection in one change: the registration and each payment's
// NREG. Each customer and supplier paid gets its sub-account first, as the
// document import gives it. Throws BooksError (the books as they were) when a
// payment was registered meanwhile, when a line's account is not in the chart
// (the message names the customer, supplier or line), or a step fails. The
// registration's number.
int RegisterPayments(Books &books, RegistrationService &service, QList<Payment> &selected,
                     const PostingAccounts &conti);
// Marks payments never to be registered, in one change.
void NeverRegisterPayments(Books &books, QList<Payment> &selected);

struct Batch {
    QString codiceUnic;
    QDate dataCreaz, dataPres;
    QString ccInteress, valutaEI;
    int nReg = 0;
    int annoReg = 0; // the year of registration nReg
    QDate dataReg; // what the user may change
};

// The unregistered batches presented in a year, ordered by code.
QList<Batch> LoadBatches(Books &books, int year);
// The lines of a batch: one per due date (customers with or without a row of
// their own) with the amount the batch asks of the bank, in the batch's
// currency and rounded as its bank file writes it (core::ReceiptUnits), then
// the bills account with their sum; empty when the batch has no due dates.
QList<Row> BatchLines(Books &books, const Batch &batch, const PostingAccounts &conti);
// Whether the main program would send the batch to the bank: the rule it
// asks (core::ReceiptFaults) on each due date of the batch, in the batch's
// order. Refused names the first due date refused, with its reason, and
// `message` asks whether to register the batch all the same.
core::BankRefusal BatchRefusal(Books &books, const Batch &batch);
// Registers a batch in one change with its NREG; 0 when it has no due dates.
// Each customer of the batch gets its sub-account first, as the document
// import gives it; a line whose account is still not in the chart refuses the
// batch, naming the customer. A batch registered (or refused) meanwhile is
// refused with a message.
int RegisterBatch(Books &books, RegistrationService &service, Batch &batch, const PostingAccounts &conti);
void NeverRegisterBatch(Books &books, Batch &batch);

} // namespace PaymentImport

} // namespace accounting
