/*
 * Parses a CBI bank-receipt file into a `File` and collects every problem in `errors` instead of
 * stopping. The bytes are split into lines, and each line must be 120 columns plus CR. The first
 * line is read as the header and the last as the trailer. Every line in between takes its expected
 * type from its position in a repeating cycle of seven. A " 14" record opens a `Receipt`, and the
 * six records after it fill that same receipt only when their progressive matches. The tests
 * compare `receiptsTotal()` with `trailerTotal` and expect `errors` to be empty.
 */
#pragma once

// Reads a CBI bank-receipt file back, record by record, as a bank would: the
// header, each receipt with its amount and texts, and the trailer's counts.
// Any record out of place, of the wrong length or with columns that do not
// read as their kind is reported in `errors`.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace cbireader {

// One receipt gathered from its seven records. `progressive`, read from columns 4-10 of each
// record, ties those records to this receipt.
struct Receipt {
    int progressive = 0;
    QString date;          // DDMMYY
    qint64 amount = 0;     // cents or lire, as written
    QString currency;      // column 120 of record 14
    QString customerCode;  // record 14, 98-113
    QString debtorName;    // record 30, 11-40
    QString desc1, desc2;  // record 50
    QString receiptNumber; // record 51, 11-20
};

struct File {
    QString headerCurrency, trailerCurrency; // column 114 of IB and EF
    QString batchName;                       // IB 20-39
    QList<Receipt> receipts;
    int trailerCount = 0;    // EF 46-52
    qint64 trailerTotal = 0; // EF 53-67
    int trailerRecords = 0;  // EF 83-89
    int records = 0;
    QStringList errors;

    // Adds the amounts exactly as written, so the result is in cents or lire to match the
    // trailer's total. An empty receipt list gives 0.
    qint64 receiptsTotal() const
    {
        qint64 sum = 0;
        for (const Receipt &r : receipts)
            sum += r.amount;
        return sum;
    }
};

// Columns first..last, 1-based.
inline QString cbiColumns(const QString &record, int first, int last)
{
    // Turns 1-based inclusive columns into a `mid` call. For example, columns 114-114 become index
    // 113 with length 1. Columns past the end of the record give a shorter or empty string.
    return record.mid(first - 1, last - first + 1);
}

// Returns the parsed value even when parsing fails, so callers learn about bad columns only
// through `errors`.
inline qint64 cbiNumber(const QString &record, int first, int last, QStringList &errors)
{
    const QString digits = cbiColumns(record, first, last);
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    // A column with any blank is reported even if `toLongLong` accepted it, so numeric columns
    // must be written with leading zeros.
    if (!ok || digits.contains(QLatin1Char(' ')))
        errors << QStringLiteral("colonne %1-%2 non numeriche: '%3'").arg(first).arg(last).arg(digits);
    return n;
}

inline File readCbiFile(const QByteArray &bytes)
{
    File f;
    if (!bytes.endsWith("\r\n"))
        f.errors << QStringLiteral("il file non termina con CR LF");
    // A file that ends in LF splits into one more part than it has records, with an empty last
    // part. Removing that part makes the count right: 9 records give 10 parts, and 9 are left.
    QList<QByteArray> raw = bytes.split('\n');
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    // The record types of one receipt, in order. A line's index into this list is its slot.
    const QStringList order = {QStringLiteral(" 14"), QStringLiteral(" 20"), QStringLiteral(" 30"),
                               QStringLiteral(" 40"), QStringLiteral(" 50"), QStringLiteral(" 51"),
                               QStringLiteral(" 70")};
    // Counts every line, including lines rejected below, so the 7n+2 check at the end sees the
    // true line count.
    f.records = int(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        QByteArray line = raw[i];
        // 121 is 120 columns plus CR. A skipped line still takes its position, so the slots of
        // later lines stay where they are.
        if (!line.endsWith('\r') || line.size() != 121) {
            f.errors << QStringLiteral("record %1 lungo %2").arg(i + 1).arg(line.size());
            continue;
        }
        // Drops the CR so that column 120 is the last character.
        line.chop(1);
        // Latin-1 maps each byte to one character, so column numbers match byte offsets.
        const QString r = QString::fromLatin1(line);
        const QString type = r.left(3);
        if (i == 0) {
            if (type != QLatin1String(" IB"))
                f.errors << QStringLiteral("il primo record non è IB");
            f.headerCurrency = cbiColumns(r, 114, 114);
            f.batchName = cbiColumns(r, 20, 39).trimmed();
            continue;
        }
        // Reached only when there are at least two lines, because a single line has already been
        // handled as the header.
        if (i == raw.size() - 1) {
            if (type != QLatin1String(" EF"))
                f.errors << QStringLiteral("l'ultimo record non è EF");
            f.trailerCurrency = cbiColumns(r, 114, 114);
            f.trailerCount = int(cbiNumber(r, 46, 52, f.errors));
            f.trailerTotal = cbiNumber(r, 53, 67, f.errors);
            f.trailerRecords = int(cbiNumber(r, 83, 89, f.errors));
            continue;
        }
        // Line i=1 gets slot 0 (" 14"), and i=3 gets slot 2 (" 30"). Line i=8 wraps back to slot 0
        // and opens the second receipt.
        const int slot = (i - 1) % 7;
        if (type != order[slot]) {
            f.errors << QStringLiteral("record %1: atteso%2, trovato%3").arg(i + 1).arg(order[slot], type);
            continue;
        }
        const int progressive = int(cbiNumber(r, 4, 10, f.errors));
        if (slot == 0) {
            Receipt receipt;
            receipt.progressive = progressive;
            receipt.date = cbiColumns(r, 23, 28);
            receipt.amount = cbiNumber(r, 34, 46, f.errors);
            receipt.currency = cbiColumns(r, 120, 120);
            receipt.customerCode = cbiColumns(r, 98, 113).trimmed();
            f.receipts << receipt;
            // Progressives must run 1, 2, 3 in the order the " 14" records appear.
            if (progressive != f.receipts.size())
                f.errors << QStringLiteral("progressivo %1 fuori ordine").arg(progressive);
            continue;
        }
        // A record whose " 14" was rejected, or whose progressive differs, is not attached to any
        // receipt. Slots 1, 3 and 6 have only their type and progressive checked.
        if (f.receipts.isEmpty() || progressive != f.receipts.last().progressive) {
            f.errors << QStringLiteral("record %1 di un'altra ricevuta").arg(i + 1);
            continue;
        }
        Receipt &last = f.receipts.last();
        if (slot == 2) {
            last.debtorName = cbiColumns(r, 11, 40).trimmed();
            if (last.debtorName.isEmpty())
                f.errors << QStringLiteral("ricevuta %1: record 30 senza il nome del debitore").arg(progressive);
        } else if (slot == 4) {
            last.desc1 = cbiColumns(r, 11, 50).trimmed();
            last.desc2 = cbiColumns(r, 51, 90).trimmed();
        } else if (slot == 5)
            last.receiptNumber = cbiColumns(r, 11, 20);
    }
    // For example, 9 records give one receipt and 2 records give an empty file. Fewer than 2
    // records can hold neither a header nor a trailer.
    if (f.records < 2 || (f.records - 2) % 7 != 0)
        f.errors << QStringLiteral("%1 record: non sono 7 per ricevuta più 2").arg(f.records);
    return f;
}

} // namespace cbireader
