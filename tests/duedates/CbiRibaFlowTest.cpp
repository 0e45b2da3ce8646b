/*
 * Tests the CBI bank-receipt writer in four ways. The field helpers are checked on their own.
 * `Build` output is compared byte for byte with golden files assembled from their fields. Output
 * is read back through `cbireader`, and malformed batches are refused with a code and no bytes.
 * With the store from `DueDateFixture`, `WriteRibaFlow` must leave no file or an untouched earlier
 * file when it refuses, and `LoadBatch` must convert amounts into the batch's currency.
 */
#include "CbiFileReader.h"
#include "DueDateFixture.h"

#include "duedates/CbiRibaFlow.h"
#include "platform/Windows1252.h"

#include <QFile>

using namespace duedates;

namespace {

QString pad(const QString &s, int width)
{
    // Passing true to `leftJustified` truncates, so the result is always exactly `width`
    // characters. For example, "C0001" at width 16 gets 11 trailing blanks.
    return s.leftJustified(width, ' ', true);
}
QString blanks(int n)
{
    return QString(n, ' ');
}

// A record spelled out from its fields; each must add up to 120 characters.
QString rec(const QStringList &parts)
{
    const QString r = parts.join(QString());
    // A wrong length fails the test but the record is still returned, so the byte comparison also
    // shows where the mismatch is.
    EXPECT_EQ(r.size(), 120) << r.toStdString();
    return r;
}

// Encodes in Windows-1252, one byte per character, then adds CR LF, so each record takes 122 bytes
// in the file.
QByteArray file(const QList<QString> &records)
{
    QByteArray out;
    for (const QString &r : records)
        out += platform::Windows1252::encode(r) + "\r\n";
    return out;
}

CbiCreditor creditor()
{
    // These values reappear in the golden records: "A1B2C" in IB, in record 14 and in EF, "03069"
    // and "09400" in record 14, and "01234567890" at the end of record 50.
    return {"A1B2C", "03069", "09400", "000012345678", "ELETTRICA ROSSI SRL", "01234567890"};
}

CbiReceipt receipt()
{
    CbiReceipt r;
    r.dueDateKey = "12-2004";
    r.date = QDate(2004, 3, 31);
    r.amount = 1234.56;
    r.debtorAbi = "05034";
    r.debtorCab = "11701";
    r.customerCode = "C0001";
    r.customerName = "BIANCHI MARIO";
    r.vatOrFiscalCode = "09876543210";
    r.address = "VIA ROMA 1";
    r.cap = "20100";
    r.city = "MILANO";
    r.province = "MI";
    r.desc1 = "Fattura n. 15 del 01/03/2004";
    r.desc2 = "Cliente/Fornitore: BIANCHI MARIO";
    // One due date with a bank-receipt channel in the register: 1 + 2.
    r.receiptNumber = "3";
    return r;
}

CbiBatch batch(const char *currency = "E")
{
    CbiBatch b;
    // Reappears as the name "InvioRb-2004-03-05/1" in IB and EF, filling columns 20-39 exactly.
    b.code = "2004-03-05/1";
    b.presentation = QDate(2004, 3, 5);
    b.currency = currency;
    b.receipts << receipt();
    return b;
}

// Written as "060304" in the last six columns of EF.
const QDate Today(2004, 3, 6);

// `amount` fills columns 34-46 with 13 digits and `total` fills EF columns 53-67 with 15 digits.
// `letter` goes in column 114 of IB and EF and column 120 of record 14. The record count "0000009"
// is 7 for the one receipt plus 2.
QList<QString> euroGolden(const QString &amount, const QString &total, const QString &letter = "E")
{
    return {
        rec({" IB", "A1B2C", "03069", "050304", "InvioRb-2004-03-05/1", blanks(74), letter, blanks(6)}),
        rec({" 14", "0000001", blanks(12), "310304", "30000", amount, "-", "03069", "09400", "000012345678",
             "05034", "11701", blanks(12), "A1B2C", "4", pad("C0001", 16), blanks(6), letter}),
        rec({" 20", "0000001", pad("ELETTRICA ROSSI SRL", 24), blanks(72), blanks(14)}),
        rec({" 30", "0000001", pad("BIANCHI MARIO", 30), blanks(30), pad("09876543210", 16), blanks(34)}),
        rec({" 40", "0000001", pad("VIA ROMA 1", 30), "20100", pad("MILANO(MI)", 25), blanks(50)}),
        rec({" 50", "0000001", pad("Fattura n. 15 del 01/03/2004", 40), pad("Cliente/Fornitore: BIANCHI MARIO", 40),
             blanks(10), pad("01234567890", 16), blanks(4)}),
        rec({" 51", "0000001", "0000000003", pad("ELETTRICA ROSSI SRL", 20), blanks(80)}),
        rec({" 70", "0000001", blanks(90), "100", blanks(17)}),
        rec({" EF", "A1B2C", "03069", "050304", "InvioRb-2004-03-05/1", blanks(6), "0000001", total,
             QString(15, '0'), "0000009", blanks(24), letter, "060304"}),
    };
}

TEST(CbiFieldsTest, AmountsDatesAndFields)
{
    EXPECT_EQ(FormatCbiAmount("E", 1234.56), "123456");
    // The floating-point sum is slightly above 0.3, yet it still gives 30 cents.
    EXPECT_EQ(FormatCbiAmount("E", 0.1 + 0.2), "30");
    EXPECT_EQ(FormatCbiAmount("I", 1500000), "1500000");
    // Lire amounts are whole units, so the fraction .4 is dropped.
    EXPECT_EQ(FormatCbiAmount("L", 1500000.4), "1500000");
    EXPECT_EQ(FormatCbiAmount("X", 10), "");
    EXPECT_EQ(FormatCbiDate(QDate(2004, 3, 31)), "310304");
    QString r(10, '.');
    // The text is placed in columns 2-6 after its leading blanks are dropped, with blanks filling
    // the rest. The characters outside those columns stay untouched.
    PlaceCbiField(2, 6, "  ab ", r, 's', 'a');
    EXPECT_EQ(r, ".ab   ....");
    PlaceCbiField(2, 6, "12", r, 'd', 'n');
    EXPECT_EQ(r, ".00012....");
    // Three columns take only "123", and columns 5-6 keep "12" from the previous placement.
    PlaceCbiField(2, 4, "123456", r, 'd', 'n');
    EXPECT_EQ(r, ".12312....");
    EXPECT_EQ(TrimBlanks("  a b  "), "a b");
    EXPECT_EQ(TrimLeftBlanks("  a "), "a ");
    // Only spaces count as blanks here, so the tab stays.
    EXPECT_EQ(TrimRightBlanks("\ta  "), "\ta");
}

TEST(CbiGoldenTest, EuroBatch)
{
    CbiResult result;
    const QByteArray bytes = CbiRibaFlow::Build(creditor(), batch(), Today, result);
    ASSERT_EQ(result.code, 0) << result.message.toStdString();
    const QByteArray golden = file(euroGolden("0000000123456", "000000000123456"));
    EXPECT_EQ(bytes, golden);
    // Every line 122 bytes with CR LF, 7 n + 2 lines, each of its type.
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 10);
    const char *types[] = {" IB", " 14", " 20", " 30", " 40", " 50", " 51", " 70", " EF"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(lines[i].size(), 121);
        EXPECT_TRUE(lines[i].endsWith('\r'));
        EXPECT_TRUE(lines[i].startsWith(types[i]));
    }
    // `mid` is 0-based, so offset 13 is column 14 (the presentation date) and offset 33 is column
    // 34 (the amount), the same columns the reader uses.
    EXPECT_EQ(lines[0].mid(13, 6), "050304");
    EXPECT_EQ(lines[1].mid(22, 6), "310304");
    EXPECT_EQ(lines[1].mid(33, 13), "0000000123456");
    EXPECT_EQ(lines[8].mid(45, 7), "0000001");
    EXPECT_EQ(lines[8].mid(52, 15), "000000000123456");
    EXPECT_EQ(lines[8].mid(82, 7), "0000009");
}

TEST(CbiGoldenTest, LireBatchNamesLireInEveryRecordThatNamesTheCurrency)
{
    CbiBatch b = batch("I");
    // A lire amount of 1500000 is written as "0000001500000" with no cents.
    b.receipts[0].amount = 1500000;
    CbiResult result;
    const QByteArray bytes = CbiRibaFlow::Build(creditor(), b, Today, result);
    ASSERT_EQ(result.code, 0);
    EXPECT_EQ(bytes, file(euroGolden("0000001500000", "000000001500000", "I")));
    const cbireader::File read = cbireader::readCbiFile(bytes);
    EXPECT_TRUE(read.errors.isEmpty()) << read.errors.join('\n').toStdString();
    EXPECT_EQ(read.headerCurrency, "I");
    EXPECT_EQ(read.receipts[0].currency, "I");
    EXPECT_EQ(read.trailerCurrency, "I");
    EXPECT_EQ(read.receiptsTotal(), read.trailerTotal);
}

TEST(CbiGoldenTest, AnEmptyBatchGivesTheHeaderAndTheTrailer)
{
    CbiBatch b = batch();
    b.receipts.clear();
    CbiResult result;
    const QByteArray bytes = CbiRibaFlow::Build(creditor(), b, Today, result);
    ASSERT_EQ(result.code, 0) << result.message.toStdString();
    // With no receipts the trailer counts 0 receipts and "0000002" records. Both 15-digit fields
    // are zeros, where the euro file has the total in the first one.
    EXPECT_EQ(bytes, file({rec({" IB", "A1B2C", "03069", "050304", "InvioRb-2004-03-05/1", blanks(74), "E", blanks(6)}),
                           rec({" EF", "A1B2C", "03069", "050304", "InvioRb-2004-03-05/1", blanks(6), "0000000",
                                QString(15, '0'), QString(15, '0'), "0000002", blanks(24), "E", "060304"})}));
    const cbireader::File read = cbireader::readCbiFile(bytes);
    EXPECT_TRUE(read.errors.isEmpty()) << read.errors.join('\n').toStdString();
    EXPECT_EQ(read.trailerCount, 0);
    EXPECT_EQ(read.trailerRecords, 2);
    EXPECT_EQ(read.receiptsTotal(), read.trailerTotal);
}

TEST(CbiGoldenTest, AccentedAndLongestTexts)
{
    CbiCreditor c = creditor();
    // Record 20 takes the first 96 characters in four pieces of 24, and record 51 takes only the
    // first 20. The rest is dropped.
    c.name = "IMPIANTI ELETTRICI E TERMOIDRAULICI DELLA VALLE DI SOPRA SOCIETÀ COOPERATIVA A RESPONSABILITÀ "
             "LIMITATA FINO IN FONDO";
    c.vat = "IT01234567890123456";
    CbiBatch b = batch();
    CbiReceipt &r = b.receipts[0];
    r.customerCode = "CLIENTE12345";
    // Record 30 takes the first 60 of these 101 characters in two columns of 30.
    r.customerName = QString("CAFFÈ DELL'ANGOLO DI NICOLÒ E FIGLI SOCIETÀ IN NOME COLLETTIVO CON SEDE "
                             "LEGALE IN CITTÀ E ALTRO ANCORA")
                         .left(101);
    // An empty code becomes 16 blanks in record 30.
    r.vatOrFiscalCode = "";
    r.address = "VIA DEI MILLE CENTOVENTITRÉ INTERNO 4 SCALA B";
    // This city fills all 25 columns of record 40, and the province does not appear, where the
    // euro file has "MILANO(MI)".
    r.city = "SAN GIOVANNI IN PERSICETO";
    r.province = "BO";
    // Record 50 keeps the first 40 characters.
    r.desc1 = "FATTURA ACCOMPAGNATORIA N. 123456789012345 DEL 01/03/2004";
    CbiResult result;
    const QByteArray bytes = CbiRibaFlow::Build(c, b, Today, result);
    ASSERT_EQ(result.code, 0) << result.message.toStdString();
    const QList<QString> golden = {
        rec({" IB", "A1B2C", "03069", "050304", "InvioRb-2004-03-05/1", blanks(74), "E", blanks(6)}),
        rec({" 14", "0000001", blanks(12), "310304", "30000", "0000000123456", "-", "03069", "09400",
             "000012345678", "05034", "11701", blanks(12), "A1B2C", "4", "CLIENTE12345    ", blanks(6), "E"}),
        rec({" 20", "0000001", "IMPIANTI ELETTRICI E TER", "MOIDRAULICI DELLA VALLE ", "DI SOPRA SOCIETÀ COOPERA",
             "TIVA A RESPONSABILITÀ LI", blanks(14)}),
        rec({" 30", "0000001", "CAFFÈ DELL'ANGOLO DI NICOLÒ E ", "FIGLI SOCIETÀ IN NOME COLLETTI", blanks(16),
             blanks(34)}),
        rec({" 40", "0000001", "VIA DEI MILLE CENTOVENTITRÉ IN", "20100", "SAN GIOVANNI IN PERSICETO", blanks(50)}),
        rec({" 50", "0000001", "FATTURA ACCOMPAGNATORIA N. 1234567890123", pad("Cliente/Fornitore: BIANCHI MARIO", 40),
             blanks(10), "IT01234567890123", blanks(4)}),
        rec({" 51", "0000001", "0000000003", "IMPIANTI ELETTRICI E", blanks(80)}),
        rec({" 70", "0000001", blanks(90), "100", blanks(17)}),
        rec({" EF", "A1B2C", "03069", "050304", "InvioRb-2004-03-05/1", blanks(6), "0000001", "000000000123456",
             QString(15, '0'), "0000009", blanks(24), "E", "060304"}),
    };
    EXPECT_EQ(bytes, file(golden));
    // Accented letters are single Windows-1252 bytes.
    EXPECT_TRUE(bytes.contains("CAFF\xC8 DELL"));
}

TEST(CbiRefusalTest, BatchesThatCannotBeWritten)
{
    // Each case changes one field of a fresh creditor and batch. It expects empty bytes, the given
    // code and a non-empty message.
    struct Case {
        const char *what;
        std::function<void(CbiCreditor &, CbiBatch &)> change;
        int code;
    };
    const Case cases[] = {
        {"no SIA", [](CbiCreditor &c, CbiBatch &) { c.sia = " "; }, 3},
        {"no creditor ABI", [](CbiCreditor &c, CbiBatch &) { c.abi.clear(); }, 3},
        {"no debtor bank", [](CbiCreditor &, CbiBatch &b) { b.receipts[0].debtorCab.clear(); }, 4},
        {"text out of the character set", [](CbiCreditor &, CbiBatch &b) { b.receipts[0].customerName = "ŁÓDŹ SP"; }, 5},
        {"zero amount", [](CbiCreditor &, CbiBatch &b) { b.receipts[0].amount = 0; }, 9},
    };
    for (const Case &c : cases) {
        CbiCreditor cr = creditor();
        CbiBatch b = batch();
        c.change(cr, b);
        CbiResult result;
        EXPECT_TRUE(CbiRibaFlow::Build(cr, b, Today, result).isEmpty()) << c.what;
        EXPECT_EQ(result.code, c.code) << c.what;
        EXPECT_FALSE(result.message.isEmpty()) << c.what;
    }
    // A line break typed into a name never breaks a record.
    CbiBatch b = batch();
    b.receipts[0].customerName = "BIANCHI\nMARIO";
    CbiResult result;
    const QByteArray bytes = CbiRibaFlow::Build(creditor(), b, Today, result);
    // Nine line breaks mean nine records, so the newline in the name did not add a line.
    EXPECT_EQ(bytes.count('\n'), 9);
}

class CbiFileTest : public DueDateFixture {};

TEST_F(CbiFileTest, WritesTheStoredBatchAndLeavesNothingWhenRefused)
{
    duedates::Row b;
    b.insert("CCINTERESS", "B1");
    b.insert("DATAPRES", QDate(2004, 3, 5));
    // The batch code is built from the presentation date with a sequence number, "2004-03-05/1".
    const QString code = store->InsertBatch(b);
    ASSERT_EQ(code, "2004-03-05/1");
    const QString path = dir.file("FlussoRiba.txt");

    // A creditor without a SIA code: refused, no file.
    CbiCreditor noSia = creditor();
    noSia.sia.clear();
    // The batch has no receipts yet, but this still gives code 3, so the creditor is checked
    // before the batch is found empty.
    const CbiResult refusedFirst = CbiRibaFlow::WriteRibaFlow(*store, noSia, code, path, Today);
    EXPECT_EQ(refusedFirst.code, 3);
    EXPECT_FALSE(QFile::exists(path));
    // A batch without receipts asks the bank for nothing: refused, no file.
    const CbiResult empty = CbiRibaFlow::WriteRibaFlow(*store, creditor(), code, path, Today);
    EXPECT_EQ(empty.code, 13);
    EXPECT_FALSE(empty.written);
    EXPECT_EQ(empty.message, store->EmptyBatchRefusal(code));
    EXPECT_FALSE(QFile::exists(path));

    duedates::Row d = due("A", 1234.56, QDate(2004, 3, 31));
    d.insert("CHIAVE", "12-2004");
    d.insert("PROGR", 12);
    store->InsertDueDate(d);
    // Adding the due date to the batch gives it the one receipt that the golden euro file expects.
    store->IncludeInBatch("12-2004", code, "B1");
    const CbiResult ok = CbiRibaFlow::WriteRibaFlow(*store, creditor(), code, path, Today);
    ASSERT_EQ(ok.code, 0) << ok.message.toStdString();
    EXPECT_TRUE(ok.written);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), file(euroGolden("0000000123456", "000000000123456")));
    f.close();

    // A debtor without a bank: refused, and the earlier file stays as it was.
    db.exec("UPDATE SCADENZE SET BANCACLI = NULL");
    const CbiResult refused = CbiRibaFlow::WriteRibaFlow(*store, creditor(), code, path, Today);
    EXPECT_EQ(refused.code, 4);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), file(euroGolden("0000000123456", "000000000123456")));
    // Only one file whose name contains "Flusso" exists, so a refused write leaves no extra file
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter("Flusso").size(), 1);
}

TEST_F(CbiFileTest, AmountsInTheBatchsCurrency)
{
    duedates::Row b;
    b.insert("CCINTERESS", "B1");
    // With "I" the batch is in lire, so `LoadBatch` converts each amount.
    b.insert("VALUTAEI", "I");
    const QString code = store->InsertBatch(b);
    duedates::Row d = due("A", 1000, QDate(2004, 3, 31));
    const QString key = store->InsertDueDate(d);
    store->IncludeInBatch(key, code, "B1");
    CbiBatch loaded;
    CbiResult result;
    ASSERT_TRUE(CbiRibaFlow::LoadBatch(*store, code, loaded, result));
    ASSERT_EQ(loaded.receipts.size(), 1);
    EXPECT_DOUBLE_EQ(loaded.receipts[0].amount, 1936270); // 1.000,00 x 1.936,27
    // The debtor's code and ABI come from the stored due date through `LoadBatch`, not from
    // `receipt()`.
    EXPECT_EQ(loaded.receipts[0].vatOrFiscalCode, "09876543210");
    EXPECT_EQ(loaded.receipts[0].debtorAbi, "05034");
}

} // namespace
