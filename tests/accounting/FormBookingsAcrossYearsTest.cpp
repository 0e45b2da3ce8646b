// Registration numbers start again every year, and a December receipt or
// batch is often booked on a January registration: what a registration booked
// is known by its number and its year, so that "Cancella" frees exactly its
// own bookings, whatever the other year holds under the same number.

#include "YearEndBookings.h"

#include <gtest/gtest.h>

using namespace acctfixture;

namespace {

struct YearEndFixture {
    ImportWindowFixture f;
    YearEndWindow w{f};
    BooksModel model;

    explicit YearEndFixture(const QList<Receipt> &receipts, const QList<Batch> &batches = {},
                            std::function<void(engine::Database &)> beforeStart = {})
        : f(ImportWindowOptions{true, QDate(2027, 1, 15), false,
                                [&](engine::Database &db) {
                                    for (const Receipt &r : receipts)
                                        addReceipt(db, r);
                                    for (const Batch &b : batches)
                                        addBatch(db, b);
                                    if (beforeStart)
                                        beforeStart(db);
                                }})
    {
        model.receipts = receipts;
        model.batches = batches;
    }
    QVariant number(const QString &key) { return f.ws->db.scalar("SELECT NREG FROM PAGRISC WHERE CHIAVE = ?1", {key}); }
};

// The 30/12/2026 receipt booked on 02/01/2027 is registration 1 of 2027;
// deleting registration 1 of 2026 leaves it booked: it is not offered again
// and the books hold it once.
void januaryRegistrationKeepsItsReceipt()
{
    const Receipt first{"101", QDate(2026, 12, 10), 10000}, second{"102", QDate(2026, 12, 30), 5000};
    YearEndFixture x({first, second});
    EXPECT_EQ(x.w.registerPayments(2026, {first.key()}, first.date).join(' ').toStdString(), "101-D/1 102-D/1");
    EXPECT_EQ(x.w.registerPayments(2026, {second.key()}, QDate(2027, 1, 2)).join(' ').toStdString(), "102-D/1");
    x.model.bookReceipts({0}, first.date);
    x.model.bookReceipts({1}, QDate(2027, 1, 2));
    ASSERT_EQ(x.number(first.key()).toInt(), 1);
    ASSERT_EQ(x.number(second.key()).toInt(), 1);

    ASSERT_TRUE(x.w.remove(1, first.date));
    x.model.registrations.erase({2026, 1});
    EXPECT_EQ(x.number(second.key()).toInt(), 1) << "still booked by registration 1 of 2027";
    EXPECT_TRUE(x.number(first.key()).isNull());
    EXPECT_EQ(booksDiffer(x.w, x.model).join('\n').toStdString(), "");

    // The freed receipt is offered and booked again, the other never.
    EXPECT_EQ(x.w.registerPayments(2026, {first.key()}, first.date).join(' ').toStdString(), "101-D/1");
    x.model.bookReceipts({0}, first.date);
    EXPECT_EQ(x.w.totals("15-2"), std::make_pair(qint64(15000), qint64(0)));
    EXPECT_EQ(x.w.totals("10-1-C1"), std::make_pair(qint64(0), qint64(15000)));
    EXPECT_EQ(booksDiffer(x.w, x.model).join('\n').toStdString(), "");
}

} // namespace

TEST(FormBookingsAcrossYears, AJanuaryRegistrationKeepsItsReceiptWhenDecembersOfTheSameNumberGoes)
{
    januaryRegistrationKeepsItsReceipt();
}

// The same on the window system, the question of "Cancella" a real box.
TEST(XcbFormBookingsAcrossYears, AJanuaryRegistrationKeepsItsReceiptWhenDecembersOfTheSameNumberGoes)
{
    januaryRegistrationKeepsItsReceipt();
}

// The 31/12/2026 receipt booked on 03/01/2027 is registration 2 of 2027,
// while registration 2 of 2026 exists: deleting its own registration frees
// it, and it is offered again; December's registration 2 keeps its own.
TEST(FormBookingsAcrossYears, DeletingAJanuaryRegistrationFreesItsDecemberReceipt)
{
    const QList<Receipt> receipts = {{"201", QDate(2026, 12, 5), 1000},
                                     {"202", QDate(2026, 12, 10), 2000},
                                     {"203", QDate(2027, 1, 5), 3000},
                                     {"204", QDate(2026, 12, 31), 4000}};
    YearEndFixture x(receipts);
    x.w.registerPayments(2026, {receipts[0].key()}, receipts[0].date);
    x.w.registerPayments(2026, {receipts[1].key()}, receipts[1].date);
    x.w.registerPayments(2027, {receipts[2].key()}, receipts[2].date);
    x.w.registerPayments(2026, {receipts[3].key()}, QDate(2027, 1, 3));
    x.model.bookReceipts({0}, receipts[0].date);
    x.model.bookReceipts({1}, receipts[1].date);
    x.model.bookReceipts({2}, receipts[2].date);
    ASSERT_EQ(x.model.bookReceipts({3}, QDate(2027, 1, 3)), (BooksModel::Key{2027, 2}));
    ASSERT_EQ(booksDiffer(x.w, x.model).join('\n').toStdString(), "");

    ASSERT_TRUE(x.w.remove(2, QDate(2027, 1, 3)));
    x.model.registrations.erase({2027, 2});
    EXPECT_TRUE(x.number(receipts[3].key()).isNull()) << "freed with its registration";
    EXPECT_EQ(x.number(receipts[1].key()).toInt(), 2) << "December's registration 2 keeps its receipt";
    EXPECT_EQ(booksDiffer(x.w, x.model).join('\n').toStdString(), "");
    EXPECT_EQ(x.w.registerPayments(2026, {}, {}).join(' ').toStdString(), "204-D/1") << "offered again";
}

namespace {

// A data folder of an older version: the bookings carry their number only.
void dropBookingYears(engine::Database &db)
{
    for (const char *table : {"PAGRISC", "RIBAT"})
        if (db.tables().hasField(QString(table) + ".DB", "ANNOREG"))
            db.exec(QString("ALTER TABLE %1 DROP COLUMN ANNOREG").arg(table));
}

// A registration as the lists make it: of receipts (the customer's lines
// named by their document, the cash line) or of a batch.
accounting::Registration booking(const QDate &data, const QList<Receipt> &receipts, const Batch *batch = nullptr)
{
    accounting::Registration reg;
    reg.data = data;
    int n = 0;
    qint64 sum = 0;
    for (const Receipt &r : receipts) {
        accounting::Row l = line(++n, "10-1-C1", 0, fromCents(r.cents),
                                 QString("Risc. fatt. C1 n. %1 del %2").arg(r.doc, r.date.addDays(-30).toString("dd/MM/yyyy")));
        l.insert("NFATT", r.doc);
        l.insert("DFATT", r.date.addDays(-30));
        reg.lines << l;
        sum += r.cents;
    }
    if (batch) {
        for (int i = 0; i < batch->dues.size(); ++i) {
            const QString doc = QString("%1-%2").arg(batch->code).arg(i + 1);
            accounting::Row l = line(++n, "10-1-C1", 0, fromCents(batch->dues[i]), "Pres. RIBA C1 fatt. n. " + doc);
            l.insert("NFATT", doc);
            reg.lines << l;
        }
        reg.lines << line(++n, "15-3", fromCents(batch->cents()), 0, "Pres. RIBA " + batch->code);
    } else {
        reg.lines << line(++n, "15-2", fromCents(sum), 0, "Versamento");
    }
    for (accounting::Row &l : reg.lines)
        l.insert("CAUSALE", 0);
    return reg;
}

accounting::Registration journal(const QDate &data)
{
    accounting::Registration reg;
    reg.data = data;
    reg.lines << line(1, "50-1", 10, 0, "Spese") << line(2, "10-10", 0, 10, "Spese");
    for (accounting::Row &l : reg.lines)
        l.insert("CAUSALE", 0);
    return reg;
}

// What an older version left: registrations 1 to 4 of 2026 and 1 to 3 of
// 2027, and bookings by number alone.
struct OlderBooks {
    QList<Receipt> receipts = {{"U1", QDate(2026, 12, 10), 10000}, {"U2", QDate(2026, 12, 30), 5000},
                               {"U3", QDate(2027, 1, 5), 3000},    {"U4", QDate(2026, 12, 20), 4000},
                               {"U5", QDate(2027, 1, 12), 6000},   {"U6", QDate(2026, 12, 15), 700},
                               {"U7", QDate(2026, 12, 16), 800}};
    QList<Batch> batches = {{"20261227/1", QDate(2026, 12, 28), {20000, 30000}}, {"20270103/1", QDate(2027, 1, 4), {1500}}};

    void store(engine::Database &db, accounting::RegistrationService &service)
    {
        dropBookingYears(db);
        const QList<accounting::Registration> regs = {
            booking(QDate(2026, 12, 10), {receipts[0]}), journal(QDate(2026, 12, 11)), journal(QDate(2026, 12, 12)),
            journal(QDate(2026, 12, 13)),                booking(QDate(2027, 1, 2), {receipts[1]}),
            booking(QDate(2027, 1, 3), {}, &batches[0]), journal(QDate(2027, 1, 4))};
        for (accounting::Registration reg : regs)
            service.save(reg, std::nullopt);
        for (auto [key, nReg] : {std::pair{"U1-D/1", 1}, {"U2-D/1", 1}, {"U3-D/1", 3}, {"U4-D/1", 3}, {"U5-D/1", 4},
                                 {"U6-D/1", -1}})
            db.exec("UPDATE PAGRISC SET NREG = ?1 WHERE CHIAVE = ?2", {nReg, key});
        db.exec("UPDATE RIBAT SET NREG = 2 WHERE CODICEUNIC = '20261227/1'");
        db.exec("UPDATE RIBAT SET NREG = 9 WHERE CODICEUNIC = '20270103/1'");
    }
};

// The batches and payments as stored, their fields' names first.
QString storedBookings(engine::Database &db)
{
    QString out;
    for (const char *table : {"PAGRISC", "RIBAT"}) {
        engine::Statement st = db.prepare(QString("SELECT * FROM %1 ORDER BY rowid").arg(table));
        for (int i = 0; i < st.columnCount(); ++i)
            out += st.columnName(i) + '|';
        out += '\n';
        while (st.next()) {
            for (int i = 0; i < st.columnCount(); ++i)
                out += st.value(i).toString() + '|';
            out += '\n';
        }
    }
    return out;
}

QString bookingYears(engine::Database &db)
{
    return db
        .scalar("SELECT GROUP_CONCAT(k || ':' || COALESCE(NREG, '-') || '/' || COALESCE(ANNOREG, '-'), ' ') FROM "
                "(SELECT CHIAVE AS k, NREG, ANNOREG FROM PAGRISC UNION ALL SELECT CODICEUNIC, NREG, ANNOREG FROM RIBAT "
                "ORDER BY 1)")
        .toString();
}

} // namespace

// Started on an older data folder, the program gives each booking the year
// of its registration: the one whose lines name it (U1 of December 2026 and
// U2 of 30/12/2026 both carry number 1: 2026 and 2027; the December batch
// was booked by 2 of 2027), else the only one that holds its number (U5 of
// January 2027 by 4 of 2026), else the year of its own date (U3 and U4 under
// number 3, held in both years by entries that name neither; the batch under
// number 9, held by none). What was refused or waits stays as it is. Then
// "Cancella" frees exactly a registration's own.
TEST(FormBookingsAcrossYears, AnOlderDataFolderGetsTheYearOfEachBookingsRegistration)
{
    OlderBooks older;
    YearEndFixture x(older.receipts, older.batches, [&](engine::Database &db) {
        accounting::TDM dm(db, nullptr, nullptr);
        older.store(db, dm.registrations());
    });
    engine::Database &db = x.f.ws->db;
    EXPECT_EQ(bookingYears(db).toStdString(),
              "20261227/1:2/2027 20270103/1:9/2027 U1-D/1:1/2026 U2-D/1:1/2027 U3-D/1:3/2027 U4-D/1:3/2026 "
              "U5-D/1:4/2026 U6-D/1:-1/- U7-D/1:-/-");

    ASSERT_TRUE(x.w.remove(1, QDate(2027, 1, 2)));
    ASSERT_TRUE(x.w.remove(2, QDate(2027, 1, 3)));
    EXPECT_EQ(bookingYears(db).toStdString(),
              "20261227/1:-/- 20270103/1:9/2027 U1-D/1:1/2026 U2-D/1:-/- U3-D/1:3/2027 U4-D/1:3/2026 U5-D/1:4/2026 "
              "U6-D/1:-1/- U7-D/1:-/-");
    EXPECT_EQ(x.w.registerPayments(2026, {}, {}).join(' ').toStdString(), "U7-D/1 U2-D/1");
    EXPECT_EQ(x.w.registerBatch(2026, {}, {}).join(' ').toStdString(), "20261227/1");
}

// The upgrade is one change: when giving a booking its year fails, the data
// folder stays as it was, the program says so and starts; the next start
// completes it.
TEST(FormBookingsAcrossYears, AnUpgradeThatFailsLeavesTheDataFolderAsItWas)
{
    OlderBooks older;
    QString before;
    ImportWindowFixture f(ImportWindowOptions{false, QDate(2027, 1, 15), false, [&](engine::Database &db) {
                                                  for (const Receipt &r : older.receipts)
                                                      addReceipt(db, r);
                                                  for (const Batch &b : older.batches)
                                                      addBatch(db, b);
                                                  accounting::TDM dm(db, nullptr, nullptr);
                                                  older.store(db, dm.registrations());
                                                  db.exec("CREATE TRIGGER FailingDisk BEFORE UPDATE ON PAGRISC WHEN "
                                                          "NEW.CHIAVE = 'U5-D/1' BEGIN SELECT RAISE(ABORT, 'disco "
                                                          "guasto'); END");
                                                  before = snapshot(db) + storedBookings(db);
                                              }});
    engine::Database &db = f.ws->db;
    ASSERT_EQ(f.ws->warnings().size(), 1);
    EXPECT_TRUE(f.ws->warnings()[0].endsWith("\nLe distinte e i pagamenti registrati restano come erano."))
        << f.ws->warnings()[0].toStdString();
    EXPECT_FALSE(db.tables().hasField("PAGRISC.DB", "ANNOREG"));
    EXPECT_FALSE(db.tables().hasField("RIBAT.DB", "ANNOREG"));
    EXPECT_EQ(QString(snapshot(db) + storedBookings(db)).toStdString(), before.toStdString());

    db.exec("DROP TRIGGER FailingDisk");
    f.window->dm().UpgradeTables();
    EXPECT_EQ(f.ws->warnings().size(), 1);
    EXPECT_EQ(bookingYears(db).toStdString(),
              "20261227/1:2/2027 20270103/1:9/2027 U1-D/1:1/2026 U2-D/1:1/2027 U3-D/1:3/2027 U4-D/1:3/2026 "
              "U5-D/1:4/2026 U6-D/1:-1/- U7-D/1:-/-");
}
