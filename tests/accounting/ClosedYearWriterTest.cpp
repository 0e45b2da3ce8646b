// The registration writer refuses every change to a year whose closing
// (causal 99 on 31 December) stands: new registrations, ones changed there,
// moved in or moved out, deleted or put back. Only the closing itself may be
// deleted; after that the year takes registrations again.

#include "AccountingFixture.h"

#include <gtest/gtest.h>

using namespace acctfixture;
using accounting::Registration;
using accounting::RegistrationKey;

namespace {

// Renders every Registrazioni row (by Codice) and every Fatt VAT row as pipe-joined text, so
// comparing two calls shows whether a refused write touched either table, even partly.
QString books(engine::Database &db)
{
    QStringList out;
    engine::Statement st = db.prepare("SELECT Codice, NReg, Data, ContoSottoconto, Dare, Avere FROM Registrazioni ORDER BY Codice");
    while (st.next())
        out << QStringList{st.value(0).toString(), st.value(1).toString(), st.value(2).toString(), st.value(3).toString(),
                           st.value(4).toString(), st.value(5).toString()}
                   .join('|');
    engine::Statement v = db.prepare("SELECT NReg, AnnoReg, Imponibile FROM Fatt ORDER BY NReg, AnnoReg");
    while (v.next())
        out << v.value(0).toString() + "|" + v.value(1).toString() + "|" + v.value(2).toString();
    return out.join('\n');
}

// A closing for `year`: two balanced lines of 1220 on 31 December, both with causal 99 and no VAT
// book. Account 15-2 is not in the seeded chart, so callers add it first.
Registration closingOf(int year)
{
    Registration r;
    r.data = QDate(year, 12, 31);
    for (accounting::Row l : {line(1, "15-2", 0, 1220, "chiusura del conto"), line(2, "10-1-C1", 1220, 0, "chiusura del conto")}) {
        l.insert("CAUSALE", 99);
        l.insert("LIBROIVA", 0);
        r.lines << l;
    }
    return r;
}

} // namespace

TEST(ClosedYearWriter, NothingIsWrittenIntoOrOutOfAClosedYearWhileItsClosingStands)
{
    Fixture f;
    // The closing books on 15-2; chartHolds adds conto 15 and sottoconto 15-2 so the writer
    // accepts the lines.
    chartHolds(f.ws->db, {"15-2"});
    auto &svc = f.ws->dm->registrations();
    Registration december = salesInvoice(QDate(2024, 12, 5), "9", 1000, 220);
    svc.save(december, std::nullopt);
    // Dated 2025, outside the year being closed; two cases below try to bring it into 2024.
    Registration january = salesInvoice(QDate(2025, 1, 7), "1", 100, 22);
    svc.save(january, std::nullopt);
    Registration closing = closingOf(2024);
    svc.save(closing, std::nullopt);
    ASSERT_EQ(closing.nReg, 2) << "the closing itself is written while the year is open";
    // The state that every refused write below must leave exactly as it is.
    const QString closed = books(f.ws->db);

    // Each case is a write the writer must refuse; the lambdas capture by reference, so they act
    // on the service and on the registrations saved above.
    const struct {
        const char *what;
        std::function<void()> write;
    } refused[] = {
        {"a new registration of the year",
         [&] {
             Registration r = salesInvoice(QDate(2024, 12, 20), "10", 100, 22);
             svc.save(r, std::nullopt);
         }},
        {"a registration of the year changed",
         [&] {
             Registration r = svc.load(december.nReg, december.data);
             r.data = QDate(2024, 12, 6);
             svc.save(r, RegistrationKey{december.nReg, december.data});
         }},
        {"a registration of the new year moved into it",
         [&] {
             Registration r = svc.load(january.nReg, january.data);
             r.data = QDate(2024, 12, 30);
             svc.save(r, RegistrationKey{january.nReg, january.data});
         }},
        {"a registration of the year moved out of it",
         [&] {
             Registration r = svc.load(december.nReg, december.data);
             r.data = QDate(2025, 1, 8);
             svc.save(r, RegistrationKey{december.nReg, december.data});
         }},
        {"the closing itself changed",
         [&] {
             // Saving the closing back unchanged is refused too: only deleting it is allowed.
             Registration r = svc.load(closing.nReg, closing.data);
             svc.save(r, RegistrationKey{closing.nReg, closing.data});
         }},
        {"a registration of the year deleted", [&] { svc.remove({december.nReg, december.data}); }},
        {"the lines of one causal of it deleted", [&] { svc.remove({december.nReg, december.data}, 1); }},
        {"a registration of the year put back as it was",
         [&] { svc.restore(svc.stored(RegistrationKey{december.nReg, december.data}), RegistrationKey{december.nReg, december.data}); }},
        {"a registration of the new year put back into it",
         [&] {
             // Restores the December registration's stored form under the January registration's
             // key, which would put 2024-dated content in place of a 2025 registration.
             accounting::RegistrationService::Stored before = svc.stored(RegistrationKey{december.nReg, december.data});
             svc.restore(before, RegistrationKey{january.nReg, january.data});
         }},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        // A write that does not throw is a failure. A BooksError must name the standing closing,
        // number 2 of 31/12/2024; any other exception type escapes and ends the test. Either way,
        // the books must still match the snapshot.
        try {
            c.write();
            ADD_FAILURE() << "written";
        } catch (const accounting::BooksError &e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8("registrazione di chiusura n° 2 del 31/12/2024"))) << e.text().toStdString();
        }
        EXPECT_EQ(books(f.ws->db).toStdString(), closed.toStdString());
    }

    // The new year stays open.
    Registration february = salesInvoice(QDate(2025, 2, 3), "2", 100, 22);
    // The 2024 closing blocks only 2024: a registration of 2025 still saves.
    EXPECT_NO_THROW(svc.save(february, std::nullopt));
    // While the new year is closed too, the old one's closing stays: the new
    // year opened with its balances.
    Registration nextClosing = closingOf(2025);
    // Takes number 3 in 2025, after the January and February invoices, as the message below
    // expects.
    svc.save(nextClosing, std::nullopt);
    try {
        // Deleting the causal-99 lines of the 2024 closing is refused while 2025's closing stands,
        // and the error names the later closing.
        svc.remove({closing.nReg, closing.data}, 99);
        ADD_FAILURE() << "the closing of 2024 deleted while 2025 is closed";
    } catch (const accounting::BooksError &e) {
        EXPECT_TRUE(e.text().contains(QString::fromUtf8("L'esercizio 2025 è chiuso (registrazione di chiusura n° 3 del 31/12/2025)")))
            << e.text().toStdString();
    }
    // Removing 2025's closing whole reopens 2025, so the 2024 closing can be deleted next.
    svc.remove({nextClosing.nReg, nextClosing.data});
    // Deleting the closing passes: the year takes registrations again.
    svc.remove({closing.nReg, closing.data}, 99);
    // With the closing gone, a new December registration saves and takes number 2, the number the
    // deleted closing held.
    Registration late = salesInvoice(QDate(2024, 12, 20), "10", 100, 22);
    EXPECT_NO_THROW(svc.save(late, std::nullopt));
    EXPECT_EQ(late.nReg, 2);
}
