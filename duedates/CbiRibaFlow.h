#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace platform {
class IProgress;
}

namespace duedates {

class TDMTabelleScad;

// The fixed-width field routines of the CBI bank-receipt file.
QString TrimLeftBlanks(const QString &text);
QString TrimRightBlanks(const QString &text);
QString TrimBlanks(const QString &text);
// DDMMYY.
QString FormatCbiDate(const QDate &date);
// The digits of an amount: cents for "E", whole lire for "I" (and "L", the
// lire letter of the due dates); empty for any other letter.
QString FormatCbiAmount(const QString &currency, double amount);
// Puts a value (stripped of blanks first, cut to the field) into columns
// first..last (1-based) of the record: alignment 's' left or 'd' right, kind
// 'a' filled with blanks or 'n' filled with zeros.
void PlaceCbiField(int first, int last, const QString &value, QString &record, QChar alignment, QChar kind);

// The creditor's data, as the form shows it before the file is written.
struct CbiCreditor {
    QString sia, abi, cab, account, name, vat;
};

// One bank receipt: a due date of the batch with its debtor.
struct CbiReceipt {
    QString dueDateKey;
    QDate date;
    double amount = 0; // in the batch's currency
    QString debtorAbi, debtorCab, customerCode, customerName, vatOrFiscalCode;
    QString address, cap, city, province, desc1, desc2;
    QString receiptNumber;
};

struct CbiBatch {
    QString code;
    QDate presentation;
    QString currency; // VALUTAEI: "E" euro, "I" lire
    QList<CbiReceipt> receipts;
};

// The outcome of writing a file: code 0 when written; otherwise nothing was
// written and `message` says why.
struct CbiResult {
    int code = 0;
    QString message;
    bool written = false;
};

// Error codes: 2 the batch cannot be read, 3 creditor data missing, 4 a
// debtor's bank missing, 5 a text the file's character set cannot hold,
// 6 the batch's due dates cannot be read, 7 the receipt numbers cannot be
// counted, 8 a due date of the batch already paid (by its state or its
// payments), 9 an amount the batch carries as nothing, 10 a debtor without a name, 11 a
// passive due date, 12 a merged due date (the rule on what may go to the
// bank, TDMTabelleScad::RibaFaults), 13 a batch without receipts,
// 101/200/102 a record not 120 bytes long, -1 the file could not be written.
class CbiRibaFlow {
public:
    // Checks the data and builds the whole file (records of 120 bytes in
    // Windows-1252, each followed by CR LF); on a refusal the result says why
    // and the bytes are empty. The amounts and the currency letter of the
    // records "IB", "14" and "EF" follow the batch's currency: "E" euro
    // cents, "I" whole lire. A batch without due dates gives the header and
    // the trailer only. The progress (when given) advances once per receipt.
    static QByteArray Build(const CbiCreditor &creditor, const CbiBatch &batch, const QDate &today,
                            CbiResult &result, platform::IProgress *progress = nullptr);

    // The batch as stored: its due dates in DATA order with their debtors
    // (customer card by RIFSOGG, bank by BANCACLI), amounts in the batch's
    // currency as TDMTabelleScad::BatchAmount gives them. Due dates merged into another one are not receipts of their
    // own: only the due date they were merged into is collected. A due date
    // that may not be asked of the bank refuses the batch, naming it.
    static bool LoadBatch(TDMTabelleScad &store, const QString &code, CbiBatch &batch, CbiResult &result);

    // Builds the batch's file and writes it under a temporary name, renamed
    // over `path` when complete: a refused or failed file leaves nothing
    // behind. A batch without receipts is refused (nothing to ask of the
    // bank) and writes no file. The progress window shows one step per receipt.
    static CbiResult WriteRibaFlow(TDMTabelleScad &store, const CbiCreditor &creditor, const QString &code,
                                   const QString &path, const QDate &today, platform::IProgress *progress = nullptr);

    // The receipt numbers of a file: the due dates whose channel is a bank
    // receipt (waiting or in any batch) are counted; the first receipt of the
    // file takes that count plus 2, each next one 1 more. The numbers grow
    // from file to file without being stored.
    static qint64 ReceiptNumberBase(TDMTabelleScad &store);
};

} // namespace duedates
