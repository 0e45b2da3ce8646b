/*
 * Writes a batch of bank receipts as a fixed-width CBI RiBa flow. Every record is 120 characters:
 * one IB record opens the flow, each receipt adds seven records (14, 20, 30, 40, 50, 51, 70)
 * carrying its progressive, and one EF record closes it with the count and total. LoadBatch reads
 * the batch, its due dates, customers and banks into a CbiBatch and numbers the receipts. Build
 * checks the creditor and each debtor and lays out the text with PlaceCbiField. WriteRibaFlow runs
 * the two, then records the file on the batch and saves it inside one transaction, reporting the
 * failures it checks through CbiResult's code and message.
 */
#include "duedates/CbiRibaFlow.h"

#include "core/Rounding.h"
#include "duedates/TDMTabelleScad.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "platform/NumberText.h"
#include "platform/Progress.h"
#include "platform/Windows1252.h"

#include <QSaveFile>

#include <cmath>

namespace duedates {

namespace {

// Each record must be exactly this many characters before its CRLF; Build refuses any encoded
// record of another length.
constexpr int RecordLength = 120;

QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

QString cbiRowText(const Row &row, const char *field)
{
    return row.value(QString::fromLatin1(field)).toString();
}

// Control characters (a line break typed into a name) would break the record.
QString printable(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return out;
}

// A blank 120-character record with its type in columns 1 to 3 (each type has a leading space, as
// " 14"). When progressive is above zero, it goes zero-filled and right-aligned in columns 4 to
// 10, so progressive 3 gives "0000003". IB and EF pass 0 and use those columns for their own
// fields.
QString record(const char *type, int progressive)
{
    QString r = blanks(RecordLength);
    r.replace(0, 3, QString::fromLatin1(type));
    if (progressive > 0)
        PlaceCbiField(4, 10, QString::number(progressive), r, QLatin1Char('d'), QLatin1Char('n'));
    return r;
}

} // namespace

// Only the space character counts as a blank here, here and in TrimRightBlanks; tabs and other
// whitespace are kept.
QString TrimLeftBlanks(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QString TrimRightBlanks(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QLatin1Char(' '))
        --n;
    return text.left(n);
}

QString TrimBlanks(const QString &text)
{
    return TrimLeftBlanks(TrimRightBlanks(text));
}

// A date not set is written as six zeros; otherwise day, month and two-digit year, two digits
// each.
QString FormatCbiDate(const QDate &date)
{
    if (!date.isValid())
        return QStringLiteral("000000");
    return date.toString(QStringLiteral("ddMMyy"));
}

QString FormatCbiAmount(const QString &currency, double amount)
{
    // The amount to the cent, as a two-decimal text would show it.
    const qint64 cents = core::ToUnits(amount, 2, core::RoundRule::HalfAway);
    const QString letter = currency.trimmed().toUpper();
    if (letter == QLatin1String("E"))
        return QString::number(cents);
    if (letter == QLatin1String("I") || letter == QLatin1String("L"))
        return QString::number(cents / 100);
    return {};
}

// Writes value into record at the 1-based inclusive columns first to last, first lengthening a
// short record with blanks. The value is trimmed of spaces, cut to the width and padded to it. 'd'
// pads on the left (right-aligned), any other alignment on the right. Kind 'n' pads with zeros,
// any other kind with spaces. Example: columns 4 to 8, value " 42 ", 'd', 'n' put "00042" at
// string positions 3 to 7.
void PlaceCbiField(int first, int last, const QString &value, QString &record, QChar alignment, QChar kind)
{
    const int width = last - first + 1;
    if (record.size() < last)
        record += blanks(last - int(record.size()));
    QString v = TrimBlanks(value).left(width);
    const QChar fill = kind == QLatin1Char('n') ? QLatin1Char('0') : QLatin1Char(' ');
    if (alignment == QLatin1Char('d'))
        v = QString(width - v.size(), fill) + v;
    else
        v = v + QString(width - v.size(), fill);
    record.replace(first - 1, width, v);
}

// The base of the receipt numbers: one more than the due dates whose PAGCONRIBA holds a value
// other than blank, S or N in either case. LoadBatch adds one before each receipt, so with 5 such
// due dates the base is 6 and the batch's receipts are numbered 7, 8 and on.
qint64 CbiRibaFlow::ReceiptNumberBase(TDMTabelleScad &store)
{
    TableRows &dues = store.scadenze();
    const qint64 counted = store.database()
                               .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PAGCONRIBA IS NOT NULL AND "
                                                      "TRIM(PAGCONRIBA) <> '' AND PAGCONRIBA NOT IN (?, ?, ?, ?)")
                                           .arg(dues.sqlName()),
                                       {QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("s"),
                                        QStringLiteral("n")})
                               .toLongLong();
    return counted + 1;
}

// Lays out the whole flow in memory and gives its bytes, or an empty array with result filled by
// refuse. The creditor's fields are checked first (code 3), then each receipt's debtor before its
// records are made. Progress steps once per receipt.
QByteArray CbiRibaFlow::Build(const CbiCreditor &creditor, const CbiBatch &batch, const QDate &today,
                              CbiResult &result, platform::IProgress *progress)
{
    const auto refuse = [&](int code, const QString &message) {
        result.code = code;
        result.message = message;
        result.written = false;
        return QByteArray();
    };
    // Cleared first, so a success leaves code 0, which WriteRibaFlow tests.
    result = CbiResult();
    if (TrimBlanks(creditor.sia).isEmpty())
        return refuse(3, QStringLiteral("Manca il codice SIA."));
    if (!IsBankCode(TrimBlanks(creditor.abi)) || !IsBankCode(TrimBlanks(creditor.cab)))
        return refuse(3, QStringLiteral("Mancano ABI e CAB della banca assuntrice."));
    if (TrimBlanks(creditor.account).isEmpty())
        return refuse(3, QStringLiteral("Manca il conto corrente della banca assuntrice."));
    if (TrimBlanks(creditor.name).isEmpty())
        return refuse(3, QStringLiteral("Manca la ragione sociale."));
    // Any other currency, blank or unknown included, takes the letter E below.
    const QString cur = batch.currency.trimmed().toUpper();
    // The letter of the amounts, written also in the records that name the currency.
    const QString letter = (cur == QLatin1String("I") || cur == QLatin1String("L")) ? QStringLiteral("I")
                                                                                   : QStringLiteral("E");

    QList<QString> lines;
    // The opening record holds the SIA code, the creditor's ABI, the presentation date, the batch
    // name "InvioRb-" plus the batch code cut to 20 characters, and the currency letter in column
    // 114.
    QString ib = record(" IB", 0);
    PlaceCbiField(4, 8, creditor.sia, ib, QLatin1Char('s'), QLatin1Char('a'));
    PlaceCbiField(9, 13, creditor.abi, ib, QLatin1Char('d'), QLatin1Char('n'));
    PlaceCbiField(14, 19, FormatCbiDate(batch.presentation), ib, QLatin1Char('d'), QLatin1Char('n'));
    PlaceCbiField(20, 39, QStringLiteral("InvioRb-") + batch.code, ib, QLatin1Char('s'), QLatin1Char('a'));
    PlaceCbiField(114, 114, letter, ib, QLatin1Char('s'), QLatin1Char('a'));
    lines << ib;

    // total sums the amounts as the file writes them (cents or whole units) for the EF record. n
    // counts the receipts written and serves as each receipt's progressive.
    qint64 total = 0;
    int n = 0;
    for (const CbiReceipt &r : batch.receipts) {
        if (progress)
            progress->stepProgress();
        // Refusal messages name the due date by its key, or by the customer's name when the key is
        // blank.
        const QString who = r.dueDateKey.isEmpty() ? r.customerName : r.dueDateKey;
        // The debtor part of the rule on what may be asked of the bank, on
        // the amount as the file writes it.
        const QString amount = FormatCbiAmount(letter, r.amount);
        const BankRefusal debtor = DebtorRefusal(r.customerName, r.debtorAbi, r.debtorCab, amount.toLongLong());
        if (debtor.refused())
            return refuse(debtor.fileCode(), BatchRefusalText(batch.code, who, debtor.reason));
        // Raised only after the debtor passed, so the first receipt's records carry progressive 1.
        ++n;
        total += amount.toLongLong();

        // Record 14 holds the due date, the amount right-aligned in zeros in columns 34 to 46, the
        // creditor's ABI, CAB and account, the debtor's ABI and CAB, the SIA code, the customer's
        // code, and the currency letter in the last column.
        QString r14 = record(" 14", n);
        PlaceCbiField(23, 28, FormatCbiDate(r.date), r14, QLatin1Char('d'), QLatin1Char('n'));
        PlaceCbiField(29, 33, QStringLiteral("30000"), r14, QLatin1Char('s'), QLatin1Char('a'));
        PlaceCbiField(34, 46, amount, r14, QLatin1Char('d'), QLatin1Char('n'));
        PlaceCbiField(47, 47, QStringLiteral("-"), r14, QLatin1Char('s'), QLatin1Char('a'));
        PlaceCbiField(48, 52, creditor.abi, r14, QLatin1Char('d'), QLatin1Char('n'));
        PlaceCbiField(53, 57, creditor.cab, r14, QLatin1Char('d'), QLatin1Char('n'));
        PlaceCbiField(58, 69, printable(creditor.account), r14, QLatin1Char('s'), QLatin1Char('a'));
        PlaceCbiField(70, 74, TrimBlanks(r.debtorAbi).left(5), r14, QLatin1Char('d'), QLatin1Char('n'));
        PlaceCbiField(75, 79, TrimBlanks(r.debtorCab).left(5), r14, QLatin1Char('d'), QLatin1Char('n'));
        PlaceCbiField(92, 96, creditor.sia, r14, QLatin1Char('s'), QLatin1Char('a'));
        PlaceCbiField(97, 97, QStringLiteral("4"), r14, QLatin1Char('s'), QLatin1Char('a'));
        PlaceCbiField(98, 113, printable(r.customerCode), r14, QLatin1Char('s'), QLatin1Char('a'));
        PlaceCbiField(120, 120, letter, r14, QLatin1Char('s'), QLatin1Char('a'));

        // The creditor's name, cut or padded to 96 characters, is split into four 24-character
        // slices. Slice s goes at columns 11 + 24·s to 34 + 24·s: 11–34, 35–58, 59–82 and 83–106.
        QString r20 = record(" 20", n);
        const QString name96 = printable(creditor.name).left(96).leftJustified(96, QLatin1Char(' '));
        for (int s = 0; s < 4; ++s)
            PlaceCbiField(11 + 24 * s, 34 + 24 * s, name96.mid(24 * s, 24), r20, QLatin1Char('s'), QLatin1Char('a'));

        QString r30 = record(" 30", n);
        const QString customer = printable(r.customerName);
        // The customer's name runs over two 30-character fields: its first 30 characters, then
        // characters 31 to 60. PlaceCbiField cuts the second part to the width and trims its
        // spaces.
        PlaceCbiField(11, 40, customer.left(30), r30, QLatin1Char('s'), QLatin1Char('a'));
        PlaceCbiField(41, 70, customer.mid(30, 60), r30, QLatin1Char('s'), QLatin1Char('a'));
        PlaceCbiField(71, 86, printable(r.vatOrFiscalCode), r30, QLatin1Char('s'), QLatin1Char('a'));

        QString r40 = record(" 40", n);
        PlaceCbiField(11, 40, printable(r.address).left(30), r40, QLatin1Char('s'), QLatin1Char('a'));
        PlaceCbiField(41, 45, printable(r.cap), r40, QLatin1Char('s'), QLatin1Char('a'));
        const QString province = TrimBlanks(printable(r.province));
        // The city is followed by the province in brackets when there is one, so Milano with MI
        // gives "Milano(MI)", cut to the field's 25 characters.
        PlaceCbiField(46, 70,
                      TrimBlanks(printable(r.city))
                          + (province.isEmpty() ? QString() : QLatin1Char('(') + province + QLatin1Char(')')),
                      r40, QLatin1Char('s'), QLatin1Char('a'));

        QString r50 = record(" 50", n);
        PlaceCbiField(11, 50, printable(r.desc1).left(40), r50, QLatin1Char('s'), QLatin1Char('a'));
        PlaceCbiField(51, 90, printable(r.desc2).left(40), r50, QLatin1Char('s'), QLatin1Char('a'));
        PlaceCbiField(101, 116, printable(creditor.vat).left(16), r50, QLatin1Char('s'), QLatin1Char('a'));

        QString r51 = record(" 51", n);
        // The receipt number LoadBatch assigned, right-aligned in zeros over ten columns.
        PlaceCbiField(11, 20, r.receiptNumber, r51, QLatin1Char('d'), QLatin1Char('n'));
        PlaceCbiField(21, 40, printable(creditor.name).left(20), r51, QLatin1Char('s'), QLatin1Char('a'));

        QString r70 = record(" 70", n);
        PlaceCbiField(101, 103, QStringLiteral("100"), r70, QLatin1Char('s'), QLatin1Char('a'));

        // Each receipt's seven records are checked against Windows-1252 before they are kept, so
        // the refusal (code 5) can name the due date. One bad record stops the whole flow.
        for (const QString &line : {r14, r20, r30, r40, r50, r51, r70}) {
            if (!platform::Windows1252::fits(line))
                return refuse(5, QStringLiteral("La scadenza %1 contiene caratteri che il flusso non può contenere: %2")
                                     .arg(who, TrimBlanks(line.mid(10))));
            lines << line;
        }
    }

    // The closing record repeats the IB fields and adds the receipt count, the total of the
    // written amounts, a zero field and the record count. The record count is seven per receipt
    // plus IB and EF, so 3 receipts give 23. The creation date goes in columns 115 to 120.
    QString ef = record(" EF", 0);
    PlaceCbiField(4, 8, creditor.sia, ef, QLatin1Char('s'), QLatin1Char('a'));
    PlaceCbiField(9, 13, creditor.abi, ef, QLatin1Char('d'), QLatin1Char('n'));
    PlaceCbiField(14, 19, FormatCbiDate(batch.presentation), ef, QLatin1Char('d'), QLatin1Char('n'));
    PlaceCbiField(20, 39, QStringLiteral("InvioRb-") + batch.code, ef, QLatin1Char('s'), QLatin1Char('a'));
    PlaceCbiField(46, 52, QString::number(n), ef, QLatin1Char('d'), QLatin1Char('n'));
    PlaceCbiField(53, 67, QString::number(total), ef, QLatin1Char('d'), QLatin1Char('n'));
    PlaceCbiField(68, 82, QStringLiteral("0"), ef, QLatin1Char('d'), QLatin1Char('n'));
    PlaceCbiField(83, 89, QString::number(7 * n + 2), ef, QLatin1Char('d'), QLatin1Char('n'));
    PlaceCbiField(114, 114, letter, ef, QLatin1Char('s'), QLatin1Char('a'));
    PlaceCbiField(115, 120, FormatCbiDate(today), ef, QLatin1Char('s'), QLatin1Char('a'));
    lines << ef;

    QByteArray bytes;
    // Each record is encoded to Windows-1252 and must come out at exactly 120 bytes. A wrong
    // length is refused with 101 for the first record, 102 for the last and 200 for any other.
    // Every record ends with CRLF.
    for (int i = 0; i < lines.size(); ++i) {
        const std::optional<QByteArray> encoded = platform::Windows1252::encodeExact(lines[i]);
        if (!encoded)
            return refuse(5, QStringLiteral("Il testo contiene caratteri che il flusso non può contenere: %1")
                                 .arg(TrimBlanks(lines[i])));
        if (encoded->size() != RecordLength)
            return refuse(i == 0 ? 101 : (i == lines.size() - 1 ? 102 : 200),
                          QStringLiteral("Record di lunghezza errata."));
        bytes += *encoded;
        bytes += "\r\n";
    }
    return bytes;
}

// Fills batch from the stored batch and its due dates, giving false with result set on failure.
// The codes are 2 for an unknown batch, 7 when the receipt base cannot be counted, the refusal's
// file code when a receipt may not be asked of the bank, and 6 for any other engine error. The
// batch's own fields are set before the later checks, so after a false return batch may be partly
// filled.
bool CbiRibaFlow::LoadBatch(TDMTabelleScad &store, const QString &code, CbiBatch &batch, CbiResult &result)
{
    result = CbiResult();
    try {
        const std::optional<Row> b = store.Batch(code);
        if (!b) {
            result.code = 2;
            result.message = QStringLiteral("La distinta %1 non esiste.").arg(code);
            return false;
        }
        batch.code = cbiRowText(*b, "CODICEUNIC");
        batch.presentation = b->value(QStringLiteral("DATAPRES")).toDate();
        batch.currency = cbiRowText(*b, "VALUTAEI");
        // Cleared so that a reused batch keeps no receipts of an earlier load.
        batch.receipts.clear();
        TableRows customers(store.database(), QStringLiteral("CLI00.DBF"));
        TableRows banks(store.database(), QStringLiteral("Banca.DBF"));
        const QList<Row> dues = store.BatchDueDates(code);
        qint64 receiptNumber = 0;
        try {
            receiptNumber = ReceiptNumberBase(store);
        } catch (const engine::EngineError &e) {
            result.code = 7;
            result.message = e.message();
            return false;
        }
        // Only a batch whose every receipt may be asked of the bank is
        // written: the rule that the printout and the mail also ask.
        const BankRefusal refused = store.BatchRefusal(code);
        if (refused.refused()) {
            result.code = refused.fileCode();
            result.message = refused.message;
            return false;
        }
        for (const Row &d : dues) {
            // A customer or bank not found becomes an empty Row, and the receipt's fields drawn
            // from it are read from that empty row.
            const Row customer = customers
                                     .first(QStringLiteral("CODICE = ?"),
                                            customers.keyParams(QStringLiteral("CODICE"), cbiRowText(d, "RIFSOGG")))
                                     .value_or(Row());
            const Row bank = banks
                                 .first(QStringLiteral("CODBANCA = ?"),
                                        banks.keyParams(QStringLiteral("CODBANCA"), cbiRowText(d, "BANCACLI")))
                                 .value_or(Row());
            CbiReceipt r;
            r.dueDateKey = cbiRowText(d, "CHIAVE");
            r.date = d.value(QStringLiteral("DATA")).toDate();
            // The amount in the batch's currency, as the printout and the books take it.
            r.amount = store.BatchAmount(d, code);
            r.debtorAbi = cbiRowText(bank, "ABI");
            r.debtorCab = cbiRowText(bank, "CAB");
            r.customerCode = cbiRowText(d, "RIFSOGG");
            r.customerName = cbiRowText(d, "CLIENTE");
            // The VAT number when it is not blank, otherwise the fiscal code.
            r.vatOrFiscalCode = cbiRowText(customer, "PIVA").trimmed().isEmpty() ? cbiRowText(customer, "CF") : cbiRowText(customer, "PIVA");
            r.address = cbiRowText(customer, "INDIRIZZO");
            r.cap = cbiRowText(customer, "CAP");
            r.city = cbiRowText(customer, "CITTA");
            r.province = cbiRowText(customer, "PROVINCIA");
            r.desc1 = cbiRowText(d, "DESC1");
            r.desc2 = cbiRowText(d, "DESC2");
            // Pre-incremented, so the first receipt gets the base plus one.
            r.receiptNumber = QString::number(++receiptNumber);
            batch.receipts << r;
        }
    } catch (const engine::EngineError &e) {
        result.code = 6;
        result.message = e.message();
        return false;
    }
    return true;
}

// Loads the batch, builds the flow and writes it to path. written becomes true only after both the
// batch record and the file have been saved. The progress scope counts one step per receipt and
// uses a null progress when none is given.
CbiResult CbiRibaFlow::WriteRibaFlow(TDMTabelleScad &store, const CbiCreditor &creditor, const QString &code,
                                     const QString &path, const QDate &today, platform::IProgress *progress)
{
    CbiResult result;
    CbiBatch batch;
    if (!LoadBatch(store, code, batch, result))
        return result;
    platform::NullProgress none;
    platform::ProgressScope scope(progress ? *progress : none, QStringLiteral("Calcoli in corso"),
                                  QStringLiteral("Attendere prego ..."), int(batch.receipts.size()));
    const QByteArray bytes = Build(creditor, batch, today, result, progress);
    // Any code Build set, creditor, debtor or encoding, ends the call before anything is stored.
    if (result.code != 0)
        return result;
    // A batch without receipts asks the bank for nothing: no file.
    if (batch.receipts.isEmpty()) {
        result.code = 13;
        result.message = TDMTabelleScad::EmptyBatchText(code);
        return result;
    }
    // The batch records that its file asked the bank for its receipts, in
    // the same step as the file: a file not written records nothing.
    double total = 0;
    // The recorded total sums the unrounded amounts and rounds once, half away, to the cent:
    // 10.004 + 10.004 = 20.008 is recorded as 20.01.
    for (const CbiReceipt &r : batch.receipts)
        total += r.amount;
    try {
        engine::Transaction tx(store.database());
        // The batch is recorded before the file is written, and tx.commit is reached only after
        // QSaveFile has committed. QSaveFile replaces the target only on commit, so a failed write
        // leaves any earlier file at path as it was.
        store.RecordBatchFile(code, today, core::RoundTo(total, 2, core::RoundRule::HalfAway));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            // -1 marks a file failure and carries the file's own error text.
            result.code = -1;
            result.message = file.errorString();
            file.cancelWriting();
            return result;
        }
        tx.commit();
    } catch (const engine::EngineError &e) {
        // An engine error in recording the batch or committing gives code 2 and leaves written
        // false.
        result.code = 2;
        result.message = e.message();
        return result;
    }
    result.written = true;
    return result;
}

} // namespace duedates
