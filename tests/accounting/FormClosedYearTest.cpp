// A year whose "Chiusura / Riapertura Conti" stands takes no registration:
// a December receipt, a RiBa batch, a document imported or a registration
// changed in the editor would leave the closed year's accounts off zero and
// the new year's opening without them. Each path a person books by is tried
// through Semprulo's window after the closing: refused, the closing named,
// the books untouched. With the closing (and its reopening) deleted, the same
// bookings go through and the closing runs again, the old year at zero.

#include "YearEndBookings.h"

#include "accounting/TFTipoRegistro.h"

#include <QDateEdit>
#include <QPointer>

#include <gtest/gtest.h>

using namespace acctfixture;

namespace {

constexpr int Y = 2024;
const QDate kEnd(Y, 12, 31);
const QDate kDecember(Y, 12, 20);

struct ClosedYear {
    const Receipt receipt{"101", QDate(Y, 12, 10), 10846};
    const Batch batch{"RB1", QDate(Y, 12, 12), {5000, 7000}};
    ImportWindowFixture f;
    YearEndWindow w{f};
    platform::ScriptedUserInteraction &ui = f.ws->ui;

    // With realMessages the window asks and warns on its own message boxes.
    explicit ClosedYear(bool realMessages = false)
        : f(ImportWindowOptions{realMessages, QDate(Y + 1, 1, 15), false, [this](engine::Database &db) {
                                    addReceipt(db, receipt);
                                    addBatch(db, batch);
                                }})
    {
        acctfixture::seedYearEndAccounts(f.ws->db, f.window->Conti);
        // Rossi's invoice of December, to be imported from the main program.
        f.document(1, "FT", "1", QDate(Y, 12, 5), "C1", 1000, 0, "10-10");
        // The capital paid in: registration 1 of the year.
        accounting::Registration reg;
        reg.data = QDate(Y, 1, 2);
        for (accounting::Row r : {line(1, "15-1", 5000, 0, "Capitale"), line(2, "10-10", 0, 5000, "Capitale")}) {
            r.insert("CAUSALE", 0);
            r.insert("LIBROIVA", 0);
            reg.lines << r;
        }
        f.window->dm().registrations().save(reg, std::nullopt);
    }

    // "Chiusura / Riapertura Conti" of the year, with the reopening; what it warned.
    QStringList closeYear()
    {
        w.workIn(Y);
        ui.clear();
        ui.yesNoAnswers = {true, true};
        f.window->findChild<QAction *>("ChiusuraRiapertura1")->trigger();
        return ui.texts(platform::ScriptedUserInteraction::Shown::Warning);
    }
    // "n° 2 del 31/12/2024": the closing standing.
    QString closing()
    {
        const int n = f.ws->db.scalar("SELECT MAX(NReg) FROM Registrazioni WHERE Causale = 99 AND Data = ?1", {kEnd}).toInt();
        return QString::fromUtf8("n° %1 del %2").arg(n).arg(kEnd.toString("dd/MM/yyyy"));
    }
    // The next year's opening, named the same way.
    QString opening()
    {
        const QDate first = kEnd.addDays(1);
        const int n = f.ws->db.scalar("SELECT MAX(NReg) FROM Registrazioni WHERE Causale = 96 AND Data = ?1", {first}).toInt();
        return QString::fromUtf8("n° %1 del %2").arg(n).arg(first.toString("dd/MM/yyyy"));
    }

    // Everything a booking writes: the registrations' lines, the VAT rows and
    // what the payments and batches are booked by.
    QString books()
    {
        QStringList out;
        for (const char *sql : {"SELECT * FROM Registrazioni ORDER BY Codice", "SELECT * FROM Fatt ORDER BY NReg, AnnoReg, CodIva",
                                "SELECT Chiave, NReg, AnnoReg FROM PagRisc ORDER BY Chiave",
                                "SELECT CodiceUnic, NReg, AnnoReg FROM Ribat ORDER BY CodiceUnic"}) {
            engine::Statement st = f.ws->db.prepare(sql);
            while (st.next()) {
                QStringList row;
                for (int i = 0; i < st.columnCount(); ++i)
                    row << st.value(i).toString();
                out << row.join('|');
            }
        }
        return out.join('\n');
    }

    // "Importazione pagamenti": the receipt chosen and registered on a date
    // typed into its "Data reg."; whether its row turned green (booked).
    bool bookReceipt(const QDate &regDate)
    {
        w.workIn(Y);
        bool booked = false;
        f.window->execDialog = [&](QDialog &d) -> int {
            auto *p = qobject_cast<accounting::TFPagReg *>(&d);
            if (!p) {
                ADD_FAILURE() << d.metaObject()->className();
                return 0;
            }
            d.show();
            for (int i = 0; i < p->payments().size(); ++i)
                if (p->payments()[i].chiave.trimmed() == receipt.key()) {
                    p->Grid->item(i, accounting::TFPagReg::ColDataReg)->setText(regDate.toString("dd/MM/yyyy"));
                    p->selectRows({i});
                    QTest::mouseClick(p->BitBtn1, Qt::LeftButton);
                    booked = p->rowColour(i) == QColor(Qt::darkGreen);
                }
            QTest::mouseClick(p->BChiudi, Qt::LeftButton);
            return d.result();
        };
        f.window->Importazionepagamenti1->trigger();
        f.window->execDialog = nullptr;
        return booked;
    }
    // "Importazione distinte RIBA": the batch registered on a typed date;
    // whether it left the list (booked).
    bool bookBatch(const QDate &regDate)
    {
        w.workIn(Y);
        bool booked = false;
        f.window->execDialog = [&](QDialog &d) -> int {
            auto *r = qobject_cast<accounting::TFRibaTReg *>(&d);
            if (!r) {
                ADD_FAILURE() << d.metaObject()->className();
                return 0;
            }
            d.show();
            for (int i = 0; i < r->Grid->rowCount(); ++i)
                if (r->Grid->item(i, accounting::TFRibaTReg::ColCodice)->text() == batch.code) {
                    r->Grid->item(i, accounting::TFRibaTReg::ColDataReg)->setText(regDate.toString("dd/MM/yyyy"));
                    r->Grid->selectRow(i);
                    const int before = r->Grid->rowCount();
                    QTest::mouseClick(r->BitBtn1, Qt::LeftButton);
                    booked = r->Grid->rowCount() == before - 1;
                    break;
                }
            QTest::mouseClick(r->BChiudi, Qt::LeftButton);
            return d.result();
        };
        f.window->ImportazioneRIBA1->trigger();
        f.window->execDialog = nullptr;
        return booked;
    }
    // "Importazione documenti": the invoice confirmed on a registration date.
    bool importDocument(const QDate &regDate)
    {
        w.workIn(Y);
        int offered = 0;
        f.window->execDialog = [&](QDialog &d) -> int {
            d.show();
            if (auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d)) {
                ++offered;
                c->DateEdit1->setDate(regDate);
                QTest::mouseClick(c->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
            } else {
                ADD_FAILURE() << d.metaObject()->className();
            }
            if (d.isVisible())
                d.close();
            return d.result();
        };
        f.window->Importazionedocumenti1->trigger();
        f.window->execDialog = nullptr;
        EXPECT_EQ(offered, 1);
        return f.ws->db.scalar("SELECT COUNT(*) FROM Registrazioni WHERE CodiceInt IS NOT NULL AND Data = ?1", {regDate}).toInt()
               > 0;
    }
    // "Modifica" on the capital registration: its first line's date typed
    // over and "Salva"; a refused save leaves with "Esci senza salvare".
    bool redateCapital(const QDate &from, const QDate &to)
    {
        if (!w.select(1, from)) {
            ADD_FAILURE() << "the capital registration of " << from.toString("dd/MM/yyyy").toStdString() << " not shown";
            return false;
        }
        ui.yesNoAnswers = {false, false, false};
        f.window->execDialog = [&](QDialog &d) -> int {
            auto *e = qobject_cast<accounting::TWSingolaReg *>(&d);
            if (!e) {
                ADD_FAILURE() << d.metaObject()->className();
                return 0;
            }
            d.show();
            EXPECT_TRUE(typeFirstDateAndSave(*e, to)) << "the date typed";
            e->close();
            if (e->isVisible()) {
                ui.yesNoAnswers = {true};
                QTest::mouseClick(e->BEsci, Qt::LeftButton);
            }
            EXPECT_FALSE(e->isVisible()) << "the editor closed";
            return d.result();
        };
        QTest::mouseClick(f.window->BModifica, Qt::LeftButton);
        f.window->execDialog = nullptr;
        return f.ws->db.scalar("SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1 AND Data = ?1", {to}).toInt() == 2;
    }
    // "Cancella" on a registration, answered Sì; whether it went.
    bool cancella(int nReg, const QDate &data)
    {
        if (!w.select(nReg, data)) {
            ADD_FAILURE() << nReg << " of " << data.toString("dd/MM/yyyy").toStdString() << " not shown";
            return false;
        }
        ui.yesNoAnswers = {true};
        QTest::mouseClick(f.window->BCancella, Qt::LeftButton);
        return f.ws->db.scalar("SELECT COUNT(*) FROM Registrazioni WHERE NReg = ?1 AND Data = ?2", {nReg, data}).toInt() == 0;
    }
    // "Protocollazione documenti" in the year, answered Sì; the protocols of
    // the registration's lines after it.
    QStringList protocol(int year, int nReg, const QDate &data)
    {
        w.workIn(year);
        ui.yesNoAnswers = {true};
        f.window->Protocollazione1->trigger();
        QStringList out;
        engine::Statement st = f.ws->db.prepare("SELECT NProt FROM Registrazioni WHERE NReg = ?1 AND Data = ?2 ORDER BY NRiga");
        st.bind(1, nReg);
        st.bind(2, data);
        while (st.next())
            out << st.value(0).toString();
        return out;
    }
    // The number of the year's registration of a causal.
    int numberOf(int causale, const QDate &data)
    {
        return f.ws->db.scalar("SELECT MAX(NReg) FROM Registrazioni WHERE Causale = ?1 AND Data = ?2", {causale, data}).toInt();
    }
    // "Cancella" on a registration, answered Sì.
    void remove(int nReg, const QDate &data)
    {
        ASSERT_TRUE(w.select(nReg, data)) << nReg << " of " << data.toString("dd/MM/yyyy").toStdString();
        ui.yesNoAnswers = {true};
        QTest::mouseClick(f.window->BCancella, Qt::LeftButton);
        ASSERT_EQ(f.ws->db.scalar("SELECT COUNT(*) FROM Registrazioni WHERE NReg = ?1 AND Data = ?2", {nReg, data}).toInt(), 0);
    }
    // The year's accounts with a balance, "csp cents".
    QStringList balances(int year)
    {
        QStringList out;
        engine::Statement st = f.ws->db.prepare(
            "SELECT ContoSottoconto, ROUND(SUM(COALESCE(Dare, 0) - COALESCE(Avere, 0)) * 100) FROM Registrazioni "
            "WHERE Data >= ?1 AND Data <= ?2 GROUP BY ContoSottoconto HAVING ROUND(SUM(COALESCE(Dare, 0) - "
            "COALESCE(Avere, 0)) * 100) <> 0 ORDER BY ContoSottoconto");
        st.bind(1, QDate(year, 1, 1));
        st.bind(2, QDate(year, 12, 31));
        while (st.next())
            out << QString("%1 %2").arg(st.value(0).toString().trimmed()).arg(st.value(1).toLongLong());
        return out;
    }
};

// Clicks the button of that text once the box is on the screen, and waits
// for the box to go.
void pressOnBox(QMessageBox *box, const QString &text)
{
    QAbstractButton *button = nullptr;
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            button = b;
    ASSERT_NE(button, nullptr) << box->text().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box)) << box->text().toStdString();
    QPointer<QMessageBox> shown(box);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown || !shown->isVisible(); })) << "the box stayed";
}

struct Path {
    const char *name;
    std::function<bool(ClosedYear &)> book;
};

const QList<Path> &paths()
{
    static const QList<Path> all{
        {"Importazione pagamenti", [](ClosedYear &x) { return x.bookReceipt(kDecember); }},
        {"Importazione distinte RIBA", [](ClosedYear &x) { return x.bookBatch(kDecember); }},
        {"Importazione documenti", [](ClosedYear &x) { return x.importDocument(kDecember); }},
        {"Modifica", [](ClosedYear &x) { return x.redateCapital(QDate(Y, 1, 2), QDate(Y, 1, 3)); }},
    };
    return all;
}

} // namespace

TEST(FormClosedYear, NothingIsBookedIntoAClosedYearUntilItsClosingIsDeleted)
{
    ClosedYear x;
    ASSERT_EQ(x.closeYear().join('\n').toStdString(), "");
    const QString closing = x.closing();
    ASSERT_EQ(closing.toStdString(), "n° 2 del 31/12/2024");
    const QStringList closedBalances = x.balances(Y);
    ASSERT_EQ(closedBalances.join(", ").toStdString(), "");
    const QString closed = x.books();

    // Every path into the closed year: refused, the closing named, and
    // how to book there again said; the books as they were.
    for (const Path &p : paths()) {
        SCOPED_TRACE(p.name);
        x.ui.clear();
        EXPECT_FALSE(p.book(x)) << "booked into the closed year";
        const QString said = x.ui.texts().join('\n');
        EXPECT_TRUE(said.contains("registrazione di chiusura " + closing)) << "shown: «" << said.toStdString() << "»";
        EXPECT_TRUE(said.contains("cancellare prima la registrazione di chiusura e l'apertura dei conti del 2025 "
                                  "(registrazione " + x.opening() + ")"))
            << "shown: «" << said.toStdString() << "»";
        EXPECT_EQ(x.books().toStdString(), closed.toStdString()) << "the books changed";
    }
    // The receipt, the batch and the document are named by the import that left them out.
    x.ui.clear();
    x.bookReceipt(kDecember);
    EXPECT_TRUE(x.ui.texts().join('\n').contains("I pagamenti non sono stati registrati (Rossi: FT 101, pagato il 10/12/2024)"))
        << x.ui.texts().join('\n').toStdString();
    x.ui.clear();
    x.bookBatch(kDecember);
    EXPECT_TRUE(x.ui.texts().join('\n').contains("La distinta RB1 non è stata registrata")) << x.ui.texts().join('\n').toStdString();
    x.ui.clear();
    x.importDocument(kDecember);
    EXPECT_TRUE(x.ui.texts().join('\n').contains("Documento FT 1:")) << x.ui.texts().join('\n').toStdString();
    EXPECT_EQ(x.books().toStdString(), closed.toStdString()) << "the books changed";

    // The closing and its reopening deleted: the year takes them all.
    x.remove(2, kEnd);
    x.remove(1, QDate(Y + 1, 1, 1));
    for (const Path &p : paths()) {
        SCOPED_TRACE(p.name);
        x.ui.clear();
        EXPECT_TRUE(p.book(x)) << "refused with the year open: " << x.ui.texts().join('\n').toStdString();
    }
    // And the closing runs again: the old year at zero, the new one opening
    // with the receipt, the batch and the invoice in.
    EXPECT_EQ(x.closeYear().join('\n').toStdString(), "");
    EXPECT_EQ(x.balances(Y).join(", ").toStdString(), "");
    const QStringList opened = x.balances(Y + 1);
    for (const QString &want : {QString("15-2 10846"), QString("15-3 12000")})
        EXPECT_TRUE(opened.contains(want)) << "the new year opens with " << opened.join(", ").toStdString();
}

// After "Scritture di epilogo" and "Chiusura / Riapertura Conti" the closed
// year's registrations stay as the closing found them: "Cancella" on a
// December sale, on the epilogue or on January's capital, the capital moved
// to the new year in the editor (which would number it again there) and
// "Protocollazione documenti" are each refused, naming the closing and how
// to reopen; the year stays at zero and the new year's opening as it was.
// "Cancella" on the closing itself reopens the year, and they all go through.
TEST(FormClosedYear, AClosedYearsRegistrationIsNeitherDeletedNorRenumberedNorProtocolled)
{
    ClosedYear x;
    const QDate saleDay(Y, 12, 5);
    // A December sale, protocolled out of order: the epilogue has a revenue to close.
    accounting::Registration sale = salesInvoice(saleDay, "9", 1000, 220);
    sale.lines[0].insert("NPROT", "00007");
    x.f.window->dm().registrations().save(sale, std::nullopt);
    ASSERT_EQ(sale.nReg, 2);
    x.w.workIn(Y);
    x.ui.clear();
    x.ui.yesNoAnswers = {true};
    x.f.window->findChild<QAction *>("Scritturediepilogo1")->trigger();
    ASSERT_EQ(x.ui.texts(platform::ScriptedUserInteraction::Shown::Warning).join('\n').toStdString(), "");
    ASSERT_EQ(x.closeYear().join('\n').toStdString(), "");
    const QString closing = x.closing();
    ASSERT_EQ(closing.toStdString(), "n° 5 del 31/12/2024");
    ASSERT_EQ(x.balances(Y).join(", ").toStdString(), "") << "the closed year sums to zero";
    const QStringList opening = x.balances(Y + 1);
    ASSERT_EQ(opening.join(", ").toStdString(), "10-1-C1 122000, 10-10 -500000, 15-1 500000, 20-1 -22000, 60-1 -100000");
    const QString closed = x.books();
    const QStringList protocols{"00007", "00007", "00007"};

    const struct {
        const char *what;
        std::function<bool()> write; // whether it wrote
    } refused[] = {
        {"Cancella on the December sale", [&] { return x.cancella(2, saleDay); }},
        {"Cancella on the epilogue", [&] { return x.cancella(x.numberOf(98, kEnd), kEnd); }},
        {"Cancella on January's capital", [&] { return x.cancella(1, QDate(Y, 1, 2)); }},
        {"January's capital moved to the new year in the editor", [&] { return x.redateCapital(QDate(Y, 1, 2), QDate(Y + 1, 1, 3)); }},
        {"Protocollazione documenti", [&] { return x.protocol(Y, 2, saleDay) != protocols; }},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        x.ui.clear();
        EXPECT_FALSE(c.write()) << "written into the closed year";
        const QString said = x.ui.texts(platform::ScriptedUserInteraction::Shown::Warning).join('\n');
        EXPECT_TRUE(said.contains("registrazione di chiusura " + closing)) << "shown: «" << said.toStdString() << "»";
        EXPECT_TRUE(said.contains("cancellare prima la registrazione di chiusura")) << "shown: «" << said.toStdString() << "»";
        EXPECT_EQ(x.books().toStdString(), closed.toStdString()) << "the books changed";
        EXPECT_EQ(x.balances(Y).join(", ").toStdString(), "") << "the closed year off zero";
        EXPECT_EQ(x.balances(Y + 1), opening) << "the new year's opening changed";
    }

    // "Cancella" on the closing: the year is open again, and takes them.
    x.ui.clear();
    EXPECT_TRUE(x.cancella(x.numberOf(99, kEnd), kEnd));
    EXPECT_EQ(x.ui.texts(platform::ScriptedUserInteraction::Shown::Warning).join('\n').toStdString(), "");
    EXPECT_EQ(x.protocol(Y, 2, saleDay), (QStringList{"00001", "00001", "00001"}));
    EXPECT_TRUE(x.cancella(x.numberOf(98, kEnd), kEnd));
    EXPECT_TRUE(x.cancella(2, saleDay));
    EXPECT_EQ(x.ui.texts(platform::ScriptedUserInteraction::Shown::Warning).join('\n').toStdString(), "");
}

TEST(FormClosedYear, AYearWithARegistrationThatDoesNotBalanceIsNotClosed)
{
    ClosedYear x;
    // A December sale kept as it is when the editor warned that it does not balance.
    accounting::Registration sale = salesInvoice(QDate(Y, 12, 5), "9", 1000, 220);
    sale.lines.removeLast();
    x.f.window->dm().registrations().save(sale, std::nullopt);
    x.w.workIn(Y);
    x.ui.clear();
    x.ui.yesNoAnswers = {true};
    x.f.window->findChild<QAction *>("Scritturediepilogo1")->trigger();
    const QStringList said = x.closeYear();
    EXPECT_TRUE(said.join('\n').contains(QString("Le registrazioni n° %1 del 05/12/%2 dell'esercizio %2 non sono a pareggio")
                                            .arg(sale.nReg)
                                            .arg(Y)))
        << said.join('\n').toStdString();
    EXPECT_EQ(x.f.ws->db.scalar("SELECT COUNT(*) FROM Registrazioni WHERE Causale = 99").toInt(), 0) << "no closing made";
}

// On the window system: the closing asked and the refusal said on the
// program's own message boxes. CLOSEDYEAR_SHOT=<file.png> keeps a picture of
// the refusal.
TEST(XcbFormClosedYear, AReceiptIntoAClosedYearIsRefusedOnARealBox)
{
    ClosedYear x(true);
    {
        x.w.workIn(Y);
        testsupport::ModalScripts modal;
        QString first, second;
        for (QString *asked : {&first, &second})
            modal.scripts.push_back([asked](QDialog &d) {
                auto *box = qobject_cast<QMessageBox *>(&d);
                ASSERT_NE(box, nullptr) << d.metaObject()->className();
                *asked = box->text();
                pressOnBox(box, QString::fromUtf8("&Sì"));
            });
        x.f.window->findChild<QAction *>("ChiusuraRiapertura1")->trigger();
        EXPECT_EQ((QStringList{first, second}), (QStringList{"Vuoi veramente eseguire la chiusura di esercizio?", "Vuoi eseguire anche la riapertura?"}));
        ASSERT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    }
    const QString closing = x.closing(), closed = x.books();
    testsupport::ModalScripts modal;
    QString said;
    modal.scripts.push_back([&said](QDialog &d) {
        auto *box = qobject_cast<QMessageBox *>(&d);
        ASSERT_NE(box, nullptr) << d.metaObject()->className();
        said = box->text();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        if (const QString shot = qEnvironmentVariable("CLOSEDYEAR_SHOT"); !shot.isEmpty())
            box->grab().save(shot);
        pressOnBox(box, box->buttons().value(0)->text());
    });
    EXPECT_FALSE(x.bookReceipt(kDecember)) << "booked into the closed year";
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    EXPECT_TRUE(said.contains("registrazione di chiusura " + closing)) << "shown: «" << said.toStdString() << "»";
    EXPECT_TRUE(said.contains("cancellare prima la registrazione di chiusura")) << "shown: «" << said.toStdString() << "»";
    EXPECT_EQ(x.books().toStdString(), closed.toStdString()) << "the books changed";
}
