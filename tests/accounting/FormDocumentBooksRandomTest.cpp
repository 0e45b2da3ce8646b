// Documents of December 2026 and January 2027 (customer invoices, supplier
// invoices and credit notes, two suppliers' invoices sharing a number and a
// date) booked through Semprulo's main window in a random order: imported
// with a registration date typed into "Scelta CAUSALE", the cards' accounts
// changed and imported again, a customer line moved with "Modifica",
// registrations deleted with "Cancella", the journal and the VAT registers
// printed final, printed registrations changed and deleted (refused), the
// year closed and the next opened, late December documents booked in
// January. After every step the books must agree with a ledger model kept
// with its own arithmetic: every document booked exactly once with the lines
// and VAT rows it gives, the trial balance of each year, the VAT registers'
// totals per rate (stored, and as each final print's summary shows them),
// the opening equal to the closing, the printed lines as they were printed.
// The seed is printed; TARVELLO_DOCBOOKS_SEED replays one,
// TARVELLO_DOCBOOKS_STEPS sets the length of the run, TARVELLO_DOCBOOKS_LOG
// prints what it did.

#include "YearEndBookings.h"
#include "YearEndLedger.h"
#include "RunSeeds.h"
#include "MainWindowPeriod.h"

#include "accounting/TFFattura.h"
#include "accounting/TFIntIVA.h"
#include "accounting/TFTipoRegistro.h"
#include "accounting/TWAnte.h"
#include "accounting/TextReport.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>

using namespace acctfixture;
using Shown = platform::ScriptedUserInteraction::Shown;

namespace docbooks {

// Drives the accounting program's main window through random steps (documents saved late, imports,
// card changes, "Modifica", "Cancella", final prints of the journal and VAT registers, the year's
// close) and after each step compares the database with a Model that books the same documents with
// its own arithmetic. Model keeps the documents, the registrations keyed by (year, number) and the
// cards; BooksRun owns the window fixture, a generator seeded from the run's seed, the Model and
// the set of lines once printed final. step() picks one action; differ() lists every way the
// stored books depart from the Model. The random test then ends each run with a fixed year-end
// sequence, and a second test checks the protocol a late December invoice takes in January.
enum EditorColumn { ColConto = 2 };
// differ() builds the VAT totals key from the stored LibroIVA on one side and from these values on
// the other, and its protocol query filters on LibroIVA IN (10, 30), so these numbers must equal
// the register codes the program stores.
enum Book { Sales = 10, Purchases = 30 };

// Every amount read back from the database passes through here, so each comparison is between
// integer cents and never between doubles.
qint64 cents(double v)
{
    return core::ToUnits(v, 2, core::RoundRule::HalfAway);
}

// A document of the main program, as its header and lines store it.
struct Doc {
    // The key of the document's rows in doct00 and docd00; makeDocuments gives 1..n, then n+1 and
    // n+2, and the final tail gives one past the list's size, so it stays unique within a run.
    qint64 numero = 0;
    QString tipo, number, party;
    QDate date;
    qint64 imp22 = 0, imp10 = 0;
    bool saved = false; // in the folder yet (a late one is saved during the run)

    // FT gives 1, FF gives 3, anything else (here only NF) gives 4; book() and customer() both
    // derive from this, so a new type must be mapped here first.
    int causale() const { return tipo == "FT" ? 1 : tipo == "FF" ? 3 : 4; }
    Book book() const { return causale() == 1 ? Sales : Purchases; }
    bool customer() const { return causale() == 1; }
    // Rounds half up on integer cents: 12345 cents at 22% is (271590 + 50) / 100 = 2716. All
    // taxables made in this file are positive, so the half-up rule always applies.
    static qint64 vatOf(qint64 taxable, int rate) { return (taxable * rate + 50) / 100; }
    // The VAT of each rate is rounded on its own and then summed, exactly as saveDocument stores
    // IVA1 and IVA2, so the booked total matches the stored TOTALE.
    qint64 vat() const { return vatOf(imp22, 22) + vatOf(imp10, 10); }
    qint64 total() const { return imp22 + imp10 + vat(); }
    // Used only in logs and failure messages, so that a mismatch names the document by type,
    // number, date and party.
    QString text() const { return QString("%1 %2 del %3 di %4").arg(tipo, number, date.toString("dd/MM/yyyy"), party); }
};

using yearend::Line;
using yearend::lineText;

// One registration as the Model expects it; its year and registration number are the key in
// Model::regs, not fields here. printFinal sets journal and vat, and Cancella refuses a
// registration when either is set.
struct Reg {
    QDate data;
    int causale = 0;
    QList<Line> lines;
    int doc = -1; // the document it books
    bool journal = false, vat = false;
    int protocol = 0; // its number in its year's VAT register
    // Causal 1 is the sales register, 3 and 4 the purchases register; the year-end causals (95,
    // 96, 98, 99) give 0, so they get no protocol and refusedOn matches them only through the
    // journal.
    int book() const { return causale == 1 ? Sales : (causale == 3 || causale == 4) ? Purchases : 0; }
};

// What the books must hold.
struct Model {
    // Documents are only appended, never removed, because Reg::doc and the waiting lists refer to
    // them by index.
    QList<Doc> docs;
    std::map<QString, QString> cards; // a card's "Contropartita", when set
    // Keyed (year, registration number); std::map orders it by year and then number, which the
    // protocol count and the printouts' checks rely on only through lookups, not position.
    std::map<std::pair<int, int>, Reg> regs;
    bool closed = false; // 2026 closed and 2027 opened
    // The accounts handed with the 2026 balances to yearend::epilogueLines when the year is
    // closed.
    QStringList economic = {"40-1", "50-1", "90-1"};

    // A card's account wins; otherwise the party's own ledger: customer C7 gives "10-1-C7",
    // supplier F2 gives "30-1-F2". The account is read when a document is booked, so a card
    // changed later leaves earlier registrations untouched.
    QString accountOf(const Doc &d) const
    {
        const auto it = cards.find(d.party);
        if (it != cards.end())
            return it->second;
        return (d.customer() ? "10-1-" : "30-1-") + d.party;
    }
    // The registration a document gives: the party's total, the VAT and the
    // goods on the sales (40-1) or purchases (50-1) account.
    Reg bookingOf(int i, const QDate &data) const
    {
        // The document is copied into lines at the moment of booking; later changes to a card or
        // to another registration do not reach this Reg.
        const Doc &d = docs[i];
        // journal and vat start false and protocol 0; add() assigns the protocol when the
        // registration enters the map.
        Reg r{data, d.causale(), {}, i};
        // Example: imp22 10000 and imp10 0 give v 2200, goods 10000 and t 12200, so each case
        // below balances: 12200 against 2200 + 10000.
        const qint64 t = d.total(), v = d.vat(), goods = d.imp22 + d.imp10;
        switch (d.causale()) {
        // Customer invoice: the customer is debited the total, 20-1 is credited the VAT and 40-1
        // the goods.
        case 1:
            r.lines = {{accountOf(d), t, 0}, {"20-1", 0, v}, {"40-1", 0, goods}};
            break;
        // Supplier invoice: the supplier is credited the total, 20-3 and 50-1 are debited the VAT
        // and the goods.
        case 3:
            r.lines = {{accountOf(d), 0, t}, {"20-3", v, 0}, {"50-1", goods, 0}};
            break;
        // Credit note from a supplier (causal 4): the mirror of case 3, supplier debited, VAT and
        // goods credited.
        default:
            r.lines = {{accountOf(d), t, 0}, {"20-3", 0, v}, {"50-1", 0, goods}};
            break;
        }
        return r;
    }
    // The registration number is what yearend::nextNumber gives over this same map for the year,
    // so the Model and the stored books must agree on numbering from the first registration on.
    int next(int year) const { return yearend::nextNumber(regs, year); }
    // A document's registration takes the next protocol of its year's register.
    std::pair<int, int> add(const Reg &r)
    {
        // The year comes from the registration date, not the document's: a December 2026 document
        // registered on 05/01/2027 is numbered among 2027's registrations.
        const std::pair<int, int> k{r.data.year(), next(r.data.year())};
        regs[k] = r;
        // Only document registrations take a protocol; year-end registrations keep 0.
        if (r.book()) {
            int last = 0;
            // The scan includes the just-inserted entry, whose protocol is still the 0 bookingOf
            // gave, so the result is the highest protocol of the same year and register plus one:
            // purchases of 2027 holding protocols 1 and 2 give 3, whatever sales holds. After a
            // deletion it continues from the highest remaining protocol.
            for (const auto &[o, x] : regs)
                if (o.first == k.first && x.book() == r.book())
                    last = std::max(last, x.protocol);
            regs[k].protocol = last + 1;
        }
        return k;
    }
    // The first registration that carries the document, or nullopt; callers use it both as the key
    // and as the "is it booked" test.
    std::optional<std::pair<int, int>> bookingOf(int doc) const
    {
        for (const auto &[k, r] : regs)
            if (r.doc == doc)
                return k;
        return std::nullopt;
    }
    // The documents of a year the import offers, in its order.
    QList<int> waiting(int year) const
    {
        // Only documents already saved, dated in the year and not booked are offered, which is
        // what the import dialog is expected to show one by one.
        QList<int> out;
        for (int i = 0; i < docs.size(); ++i)
            if (docs[i].saved && docs[i].date.year() == year && !bookingOf(i))
                out << i;
        // Order by date, then type as a string (for one date FF, FT, NF), then numero;
        // importDocuments pairs the k-th dialog with the k-th entry, so this must be the order the
        // program offers them in.
        std::sort(out.begin(), out.end(), [this](int a, int b) {
            const Doc &x = docs[a], &y = docs[b];
            return std::tie(x.date, x.tipo, x.numero) < std::tie(y.date, y.tipo, y.numero);
        });
        return out;
    }
    // A registration date "Scelta CAUSALE" refuses: a registration after it
    // in its year is on the journal printed final, or on its VAT register
    // with a protocol number.
    bool refusedOn(const QDate &data, int book) const
    {
        // Refused when a registration of the same year is dated later and is either on the printed
        // journal, or belongs to the same VAT book. Example: a purchases registration of
        // 10/01/2027 refuses a supplier invoice on 08/01/2027, while a customer invoice on that
        // date is taken unless the journal covers 10/01. With book 0 only the journal counts.
        for (const auto &[k, r] : regs)
            if (r.data.year() == data.year() && r.data > data && (r.journal || (book && r.book() == book)))
                return true;
        return false;
    }
    std::map<QString, qint64> balances(int year, const QList<int> &without = {}) const
    {
        return yearend::balancesOf(regs, year, without);
    }
    // The year's end: the income statement closed on the result (98), the
    // result on the profit or loss (95), the balance sheet closed (99) and
    // opened on 01/01/2027 (96).
    void closeYear()
    {
        // Every closing registration is dated 31/12/2026; only the opening is dated 01/01/2027 and
        // so is numbered in 2027.
        const QDate end(2026, 12, 31);
        // The epilogue is computed from the 2026 balances before any closing registration is
        // added.
        const yearend::Epilogue epilogue = yearend::epilogueLines(balances(2026), economic);
        const Reg closing{end, 98, epilogue.closing}, result{end, 95, epilogue.result};
        // An empty line list adds nothing, so a year without income-statement balances gets
        // neither an empty 98 nor a 95; each one added takes the next 2026 number.
        if (!closing.lines.isEmpty())
            add(closing);
        if (!result.lines.isEmpty())
            add(result);
        // The balances are taken again after 98 and 95 are added, so the closing works on what the
        // epilogue left.
        const yearend::Closing lines = yearend::closingLines(balances(2026));
        const Reg close{end, 99, lines.closing}, open{QDate(2027, 1, 1), 96, lines.opening};
        // The opening is added only together with the closing, so one never exists without the
        // other.
        if (!close.lines.isEmpty()) {
            add(close);
            add(open);
        }
        // The flag is set even when nothing was added; importDocuments and the refusals test it,
        // not the presence of registrations.
        closed = true;
    }
};

// "year/number date causal: lines" of each registration.
QStringList registrationsOf(const Model &m)
{
    // Both versions of registrationsOf must produce identical strings, so the format here and in
    // the database version below stay in step.
    QStringList out;
    for (const auto &[k, r] : m.regs) {
        QStringList lines;
        // Lines with neither debit nor credit are dropped, and the lines inside each registration
        // are sorted, so order of storage and zero rows never cause a difference.
        for (const Line &l : r.lines)
            if (l.dare || l.avere)
                lines << lineText(l.csp, l.dare, l.avere);
        lines.sort();
        out << QString("%1/%2 %3 %4: %5").arg(k.first).arg(k.second).arg(r.data.toString(Qt::ISODate)).arg(r.causale).arg(lines.join(", "));
    }
    // Sorted as text on both sides; "2026/10" sorts before "2026/2", which is harmless because the
    // two lists are sorted alike.
    out.sort();
    return out;
}

QStringList registrationsOf(engine::Database &db)
{
    std::map<QString, QStringList> regs;
    engine::Statement st = db.prepare("SELECT NReg, Data, Causale, ContoSottoconto, COALESCE(Dare, 0), COALESCE(Avere, 0) FROM Registrazioni");
    while (st.next()) {
        // Data is stored as text; its first ten characters are parsed as an ISO date, and the year
        // taken from it is the year half of the key.
        const QDate d = QDate::fromString(st.value(1).toString().left(10), Qt::ISODate);
        // All rows sharing year, number, date and causal collect under one key, so the rows of one
        // registration become one entry; a registration whose rows all have zero amounts still
        // appears, with no lines, as in the Model.
        QStringList &lines = regs[QString("%1/%2 %3 %4").arg(d.year()).arg(st.value(0).toInt()).arg(d.toString(Qt::ISODate)).arg(st.value(2).toInt())];
        const qint64 dare = cents(st.value(4).toDouble()), avere = cents(st.value(5).toDouble());
        if (dare || avere)
            lines << lineText(st.value(3).toString().trimmed(), dare, avere);
    }
    // Each key's lines are sorted before joining, matching the Model's sorted lines.
    QStringList out;
    for (auto &[k, lines] : regs) {
        lines.sort();
        out << k + ": " + lines.join(", ");
    }
    out.sort();
    return out;
}

// The document as the main program saves it.
void saveDocument(engine::Database &db, Doc &d)
{
    // Amounts are kept in cents throughout and converted only at the point of storing.
    const auto money = [](qint64 c) { return fromCents(c); };
    // INSERT ... SELECT takes code, name and VAT number from the party's CLI00 row; when no such
    // row exists nothing is inserted, yet the document is still marked saved below. The rate
    // labels are fixed at '22%' and '10%', and each rate's VAT comes from Doc::vatOf, like the
    // Model's.
    db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, CODCLI, RAGSOC, PIVA, VALUTA, TOTALE, IMPONIB1, ALIVA1, "
            "IVA1, IMPONIB2, ALIVA2, IVA2, CALCOLATO) SELECT ?1, ?2, ?3, ?4, ?5, CODICE, RAGIONE, PIVA, 'EUR', ?6, ?7, '22%', "
            "?8, ?9, '10%', ?10, 1 FROM CLI00 WHERE CODICE = ?11",
            {d.numero, QString::number(d.date.year()), d.tipo, storedNumber(d.number), d.date, money(d.total()), money(d.imp22),
             money(Doc::vatOf(d.imp22, 22)), money(d.imp10), money(Doc::vatOf(d.imp10, 10)), d.party});
    // Lines are numbered 100, 200 in order of the nonzero taxables: a document with only a 10%
    // amount has a single line numbered 100, and the line's account follows the document type,
    // 40-1 or 50-1.
    int riga = 0;
    for (qint64 amount : {d.imp22, d.imp10})
        if (amount != 0)
            db.exec("INSERT INTO docd00 (NUMERO, RIGA, CSP, PREZZO2, QTA, RAEE) VALUES (?1, ?2, ?3, ?4, 1, 0)",
                    {d.numero, ++riga * 100, d.customer() ? "40-1" : "50-1", money(amount)});
    d.saved = true;
}

struct BooksRun {
    // seed is declared before rng, so it is initialised first and the generator really starts from
    // the run's seed; every random draw that follows, and its order, is part of what a seed
    // replays.
    quint32 seed;
    QRandomGenerator rng{seed};
    Model model;
    // 20/01/2027 here is also the latest registration date the imports ever choose.
    ImportWindowFixture f{ImportWindowOptions{false, QDate(2027, 1, 20), false, {}}};
    YearEndWindow w{f};
    QStringList log;
    // Only grows: each final print adds the lines it numbered, and differ reports any of them no
    // longer stored exactly so.
    std::set<QString> printed; // every line a final print numbered, as it was printed
    int newAccounts = 0;
    // Invalid by default; the final tail of the test sets it to force every registration date.
    QDate registerOn; // when set, every document is registered on it
    // Refilled by the preview hook on each print; readRegister parses it right after each VAT
    // register is printed.
    QStringList shown;         // the last print's lines, as its preview shows them
    // Accumulated by readRegister and never cleared; differ starts from it, so a misprinted
    // register keeps the run failing.
    QStringList registersRead; // what the VAT registers printed differs from the model
    // Bound to the test's tally, which outlives each run, so counts add up over all seeds.
    std::map<QString, int> &walked; // what the run did, and how often

    BooksRun(quint32 s, std::map<QString, int> &tally) : seed(s), walked(tally)
    {
        // Set-up order: the chart and parties, the NF type, the ledger accounts, the answers and
        // the preview hook, and only then the documents, because saveDocument reads the parties
        // from CLI00.
        engine::Database &db = f.ws->db;
        seedYearEndAccounts(db, f.window->Conti);
        db.exec("INSERT INTO CLI00 (CODICE, TIPO, RAGIONE, PIVA) VALUES ('C8', 'C', 'Neri', '08888888888'), "
                "('F2', 'F', 'Gialli Forniture', '05555555555')");
        // NF is tied to causal '04', which is why Doc::causale maps NF to 4.
        db.exec("INSERT INTO DOC00 (DOC, DESCRIZION, CAUS_CONT) VALUES ('NF', 'Nota di credito da fornitore', '04')");
        chartHolds(db, {"10-1-C7", "10-1-C8", "30-1-F1", "30-1-F2"});
        // Questions not scripted otherwise are answered yes, which is what lets "Cancella"
        // proceed.
        f.ws->ui.defaultYesNo = true;
        answerPrintOptions(*f.window);
        // Replaces showing the preview with copying its lines into shown, so the register's
        // summary can be read back as text.
        f.window->showPreview = [this](accounting::TWAnte &ante) {
            shown.clear();
            for (int i = 0; i < ante.M->count(); ++i)
                shown << ante.M->item(i)->text();
        };
        makeDocuments();
    }

    // Both ends included: from 01/12 to 31/12 daysTo is 30 and bounded(31) gives 0..30 days.
    QDate between(const QDate &from, const QDate &to) { return from.addDays(rng.bounded(int(from.daysTo(to)) + 1)); }

    // Ten to fourteen documents, a third of them saved late; two suppliers'
    // invoices with one number and date among them.
    void makeDocuments()
    {
        const QStringList customers{"C1", "C7", "C8"}, suppliers{"F1", "F2"};
        int ft[2] = {0, 0};
        // Ten to fourteen random documents, before the pair with the shared number.
        const int n = 10 + int(rng.bounded(5));
        for (int i = 0; i < n; ++i) {
            Doc d;
            d.numero = i + 1;
            // Three in four are dated in December 2026, the rest between 02/01 and 19/01/2027.
            d.date = rng.bounded(4) ? between(QDate(2026, 12, 1), QDate(2026, 12, 31)) : between(QDate(2027, 1, 2), QDate(2027, 1, 19));
            const int kind = int(rng.bounded(10));
            // kind 0..4 gives FT, 5..7 FF and 8..9 NF: half customer invoices, three tenths
            // supplier invoices, one fifth credit notes.
            d.tipo = kind < 5 ? "FT" : kind < 8 ? "FF" : "NF";
            if (d.tipo == "FT") {
                d.party = customers[int(rng.bounded(3))];
                // Customer invoices are numbered 1, 2, ... separately in 2026 (ft[0]) and 2027
                // (ft[1]); supplier numbers carry the loop index, so they never repeat.
                d.number = QString::number(++ft[d.date.year() - 2026]);
            } else {
                d.party = suppliers[int(rng.bounded(2))];
                d.number = QString("%1/%2").arg(d.tipo == "FF" ? "A" : "N").arg(i + 1);
            }
            // imp22 is nonzero in two cases of three, 100 to 300099 cents; imp10 is forced
            // whenever imp22 is 0, so every document has a taxable.
            d.imp22 = rng.bounded(3) ? 100 + rng.bounded(300000) : 0;
            d.imp10 = (d.imp22 == 0 || rng.bounded(2)) ? 100 + rng.bounded(100000) : 0;
            model.docs << d;
        }
        // Two suppliers' invoices with one number and date.
        Doc a;
        // The two "15" invoices share type, number and date and differ only in party, numero and
        // amount, so the import and differ must tell them apart by party.
        a.numero = n + 1;
        a.tipo = "FF";
        a.number = "15";
        a.date = between(QDate(2026, 12, 1), QDate(2026, 12, 31));
        a.party = "F1";
        a.imp22 = 4200 + rng.bounded(10000);
        Doc b = a;
        b.numero = n + 2;
        b.party = "F2";
        b.imp22 = 7440 + rng.bounded(10000);
        model.docs << a << b;
        // Each document is saved now with chance two in three; the "15" pair always is. The rest
        // wait for a late save in step() or in the test's tail.
        for (Doc &d : model.docs)
            if (rng.bounded(3) || d.number == "15")
                save(d);
    }

    void save(Doc &d) { saveDocument(f.ws->db, d); }

    // "Importazione documenti" in a working year: each document offered is
    // confirmed on a registration date typed into "Scelta CAUSALE".
    void importDocuments(int year)
    {
        // workIn sets the working year before the import; clearing the recorded UI texts makes the
        // question check below see only this import.
        w.workIn(year);
        f.ws->ui.clear();
        // Captured before the import starts; the callback walks it as the dialogs come.
        const QList<int> expected = model.waiting(year);
        int k = 0;
        QStringList booked;
        // Every modal dialog the import opens passes through here; anything other than "Scelta
        // CAUSALE" fails the run.
        f.window->execDialog = [&](QDialog &d) -> int {
            auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d);
            if (!c) {
                ADD_FAILURE() << d.metaObject()->className();
                return 0;
            }
            d.show();
            // A dialog beyond the expected list is rejected so the import can end.
            if (k >= expected.size()) {
                ADD_FAILURE() << "offered " << c->Edit1->text().toStdString() << " beyond the documents waiting";
                d.reject();
                return d.result();
            }
            const int i = expected[k++];
            const Doc &doc = model.docs[i];
            // The dialog's number and date must be those of the document the Model expects at this
            // position.
            EXPECT_EQ(c->Edit1->text(), doc.number) << doc.text().toStdString();
            EXPECT_EQ(c->DateEdit2->text(), doc.date.toString("dd/MM/yyyy")) << doc.text().toStdString();
            // On its date, or later: a late December document in January.
            const QDate data = registerOn.isValid() ? registerOn
                             : (rng.bounded(2) || doc.date.year() == 2027) && !(model.closed && doc.date.year() == 2026 && rng.bounded(4))
                                   ? between(doc.date, std::min(doc.date.addDays(6), QDate(2027, 1, 20)))
                                   : between(QDate(2027, 1, 2), QDate(2027, 1, 20));
            c->DateEdit1->setDate(data);
            // BitBtn1 confirms the date; the program keeps the dialog open when it refuses the
            // date.
            QTest::mouseClick(c->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
            // The Model decides independently whether the date must be refused; the dialog staying
            // visible is the program's answer, and the two must match.
            const bool refused = model.refusedOn(data, doc.book());
            EXPECT_EQ(d.isVisible(), refused) << doc.text().toStdString() << " on " << data.toString("dd/MM/yyyy").toStdString()
                                              << (refused ? ": refused in the model" : ": taken in the model");
            // A date in 2026 after the close is accepted by the dialog but must not book; the
            // Model records it only as refused in the closed year.
            if (!refused && !(model.closed && data.year() == 2026)) {
                // Added inside the callback, so the next document of the same import already sees
                // this registration in refusedOn, the numbering and the protocols.
                const auto key = model.add(model.bookingOf(i, data));
                ++walked[data.year() > doc.date.year() ? "a December document booked in January" : "a document booked"];
                booked << QString("%1 as %2/%3 of %4").arg(doc.text()).arg(key.second).arg(key.first).arg(data.toString("dd/MM/yyyy"));
            } else {
                ++walked[refused ? "a registration date refused" : "a document refused in the closed year"];
                booked << QString("%1 not booked on %2").arg(doc.text(), data.toString("dd/MM/yyyy"));
            }
            // A refused dialog is rejected so the import moves to the next document.
            if (d.isVisible())
                d.reject();
            return d.result();
        };
        f.window->Importazionedocumenti1->trigger();
        f.window->execDialog = nullptr;
        // Appends to the line the caller logged just before the import; the log must not be empty
        // here.
        log.last() += "; " + booked.join("; ");
        EXPECT_EQ(k, expected.size()) << "documents offered";
        // No question during an import may mention "cancellazione".
        for (const QString &q : f.ws->ui.texts(Shown::Question))
            EXPECT_FALSE(q.contains("cancellazione")) << q.toStdString();
    }

    // Another account of the chart on a booked party's card, then an import.
    void changeCard()
    {
        // Only a party already booked is chosen, so its earlier registrations must keep the old
        // account while later ones take the new one.
        QList<int> booked;
        for (int i = 0; i < model.docs.size(); ++i)
            if (model.bookingOf(i))
                booked << i;
        if (booked.isEmpty())
            return;
        const Doc &d = model.docs[booked[int(rng.bounded(int(booked.size())))]];
        // A new account unique in the run: the first change of a supplier gives "30-1-N1", a
        // customer's following change "10-1-N2".
        const QString csp = QString("%1-1-N%2").arg(d.customer() ? "10" : "30").arg(++newAccounts);
        chartHolds(f.ws->db, {csp});
        f.ws->db.exec("UPDATE CLI00 SET CONTO = ?1 WHERE CODICE = ?2", {csp, d.party});
        // Every later booking of this party, by any of its documents, uses the new account through
        // Model::accountOf.
        model.cards[d.party] = csp;
        ++walked["a booked party's card changed"];
        log << QString("card of %1 set to %2").arg(d.party, csp);
    }

    // The registrations of documents: booked (or not) in the model.
    QList<std::pair<int, int>> documentRegistrations(int causale = 0) const
    {
        // Keys of registrations that book a document, restricted to one causal when it is nonzero.
        QList<std::pair<int, int>> out;
        for (const auto &[k, r] : model.regs)
            if (r.doc >= 0 && (!causale || r.causale == causale))
                out << k;
        return out;
    }

    // "Modifica" on a customer invoice's registration: its customer line
    // moved to another customer's ledger and stored with "Salva".
    void moveCustomerLine()
    {
        // Only customer invoices (causal 1) have a customer line to move.
        const QList<std::pair<int, int>> found = documentRegistrations(1);
        if (found.isEmpty())
            return;
        const auto key = found[int(rng.bounded(int(found.size())))];
        Reg &r = model.regs.at(key);
        // bookingOf puts the party's line first, so lines[0] is the account to move.
        const QString from = r.lines[0].csp;
        QStringList others{"10-1-C1", "10-1-C7", "10-1-C8"};
        // The current account is removed from the choices; when it is a card account such as
        // "10-1-N1" nothing is removed and all three ledgers remain.
        others.removeAll(from);
        const QString to = others[int(rng.bounded(int(others.size())))];
        log << QString("Modifica %1/%2: customer line %3 moved to %4").arg(key.second).arg(key.first).arg(from, to);
        // ASSERT returns from this method at once if the registration cannot be selected, leaving
        // the Model unchanged.
        ASSERT_TRUE(w.select(key.second, r.data));
        f.ws->ui.clear();
        // opened records that the registration's editor appeared; document that "Modifica riga"
        // went on to open the invoice.
        bool opened = false, document = false;
        f.window->execDialog = [&](QDialog &d) -> int {
            // The invoice window opens from inside the editor's row change, so this branch runs
            // nested within the editor's own callback.
            if (auto *v = qobject_cast<accounting::TFFattura *>(&d)) {
                // The invoice's own window: the customer's account typed over.
                document = true;
                d.show();
                EXPECT_EQ(v->Edit2->text().trimmed(), from);
                // The old account is deleted and the new one typed, as a user would.
                v->Edit2->selectAll();
                QTest::keyClick(v->Edit2, Qt::Key_Delete);
                QTest::keyClicks(v->Edit2, to);
                QTest::mouseClick(v->BitBtn1, Qt::LeftButton);
                // The window closing on BitBtn1 is the sign the change was accepted; the warnings
                // explain it when it stays open.
                EXPECT_FALSE(v->isVisible()) << f.ws->warnings().join('|').toStdString();
                if (v->isVisible())
                    v->reject();
                return d.result();
            }
            auto *e = qobject_cast<accounting::TWSingolaReg *>(&d);
            if (!e) {
                ADD_FAILURE() << d.metaObject()->className();
                return 0;
            }
            opened = true;
            d.show();
            QAbstractItemModel *m = e->Grid->model();
            int row = -1;
            // The row whose account column shows the customer's account; the last match wins.
            for (int i = 0; i < m->rowCount(); ++i)
                if (m->index(i, ColConto).data().toString().trimmed() == from)
                    row = i;
            EXPECT_GE(row, 0) << "the customer line shown";
            if (row < 0)
                return 0;
            e->Grid->setCurrentIndex(m->index(row, ColConto));
            QTest::mouseClick(e->BM, Qt::LeftButton);
            // Waits up to two seconds for the invoice window to have been handled.
            EXPECT_TRUE(QTest::qWaitFor([&] { return document; }, 2000)) << "Modifica riga opened the invoice";
            // Closed: the editor stores what changed.
            e->close();
            if (e->isVisible()) {
                // Refused: left without saving.
                QTest::mouseClick(e->BEsci, Qt::LeftButton);
            }
            if (e->isVisible())
                e->reject();
            return d.result();
        };
        // With the editor refused the callback never runs, which the checks below tell apart
        // through opened and the warnings.
        QTest::mouseClick(f.window->BModifica, Qt::LeftButton);
        f.window->execDialog = nullptr;
        const QString warnings = f.ws->warnings().join('|');
        // Only the printed journal refuses "Modifica" here, not the VAT register's print, unlike
        // "Cancella".
        if (r.journal) {
            EXPECT_FALSE(opened) << "a registration on the journal printed final opened for a change";
            EXPECT_TRUE(warnings.contains("stampata sul bollato")) << warnings.toStdString();
            log.last() += ": refused, printed";
            // The tally key is the log line's first word plus the outcome: "Modifica 3/2026: ..."
            // counts as "Modifica refused, printed".
            ++walked[log.last().section(' ', 0, 0) + " refused, printed"];
        } else if (model.closed && key.first == 2026) {
            EXPECT_TRUE(warnings.contains("L'esercizio 2026 è chiuso")) << warnings.toStdString();
            log.last() += ": refused, closed";
            ++walked[log.last().section(' ', 0, 0) + " refused, closed"];
        } else {
            EXPECT_TRUE(opened);
            EXPECT_EQ(warnings.toStdString(), "");
            // Only the account of the first line changes in the Model; amounts, number and
            // protocol stay.
            r.lines[0].csp = to;
            ++walked["Modifica: a customer line moved"];
        }
    }

    // "Cancella" on a registration, answered "Sì".
    void remove()
    {
        // Causal below 95 keeps the year-end registrations out, so only document registrations are
        // ever deleted here.
        QList<std::pair<int, int>> found;
        for (const auto &[k, r] : model.regs)
            if (r.causale < 95)
                found << k;
        if (found.isEmpty())
            return;
        const auto key = found[int(rng.bounded(int(found.size())))];
        // A copy, because the entry may be erased below.
        const Reg r = model.regs.at(key);
        log << QString("Cancella %1/%2 of %3 (causal %4)").arg(key.second).arg(key.first).arg(r.data.toString("dd/MM/yyyy")).arg(r.causale);
        ASSERT_TRUE(w.select(key.second, r.data));
        f.ws->ui.clear();
        QTest::mouseClick(f.window->BCancella, Qt::LeftButton);
        const QString warnings = f.ws->warnings().join('|');
        // Either print, the journal or the VAT register, refuses the deletion.
        if (r.journal || r.vat) {
            EXPECT_TRUE(warnings.contains("stampata sul bollato")) << warnings.toStdString();
            log.last() += ": refused, printed";
            ++walked[log.last().section(' ', 0, 0) + " refused, printed"];
        } else if (model.closed && key.first == 2026 && r.causale != 99) {
            EXPECT_TRUE(warnings.contains("chiusura")) << warnings.toStdString();
            log.last() += ": refused, closed";
            ++walked[log.last().section(' ', 0, 0) + " refused, closed"];
        } else {
            EXPECT_EQ(warnings.toStdString(), "");
            // Erasing frees the document: waiting() offers it again at the next import, and its
            // protocol leaves a gap unless it was the highest.
            model.regs.erase(key);
            ++walked["Cancella"];
        }
    }

    // Searches every menu with that object name for the action; nullptr when none holds it.
    QAction *action(const char *menu, const char *name)
    {
        for (QMenu *m : f.window->findChildren<QMenu *>(menu))
            if (QAction *a = m->findChild<QAction *>(name))
                return a;
        return nullptr;
    }

    // The journal to the month's end and both VAT registers of the month, final.
    void printFinal(int year, int month)
    {
        log << QString("journal and VAT registers of %1/%2 printed final").arg(month).arg(year);
        // The period fields are set to the single month before the journal's final print.
        typePeriod(*f.window, QString::number(year), QString::number(month), QString::number(month));
        f.ws->ui.clear();
        action("Stampagiornale1", "Effettiva1")->trigger();
        // The month's last day: 01/01/2027 plus one month minus one day is 31/01/2027.
        const QDate end = QDate(year, month, 1).addMonths(1).addDays(-1);
        // Every registration of the year up to that day counts as on the journal, earlier months
        // included.
        for (auto &[k, r] : model.regs)
            if (k.first == year && r.data <= end)
                r.journal = true;
        // The month's label as the monthly register's dialog lists it, month 1 at index 0.
        const QString monthText = QStringList{"01) Gennaio", "02) Febbraio", "03) Marzo", "04) Aprile", "05) Maggio", "06) Giugno",
                                              "07) Luglio", "08) Agosto", "09) Settembre", "10) Ottobre", "11) Novembre",
                                              "12) Dicembre"}[month - 1];
        for (const char *reg : {"IVAVendite1", "IVAAcquisti1"}) {
            // shown is cleared before each register so readRegister reads only that register's
            // preview.
            f.window->execDialog = [&](QDialog &d) { return answerMonthlyRegister(d, monthText); };
            shown.clear();
            action("Stampabollato1", reg)->trigger();
            f.window->execDialog = nullptr;
            // Read against the Model's registrations of the month; the vat flags set after it play
            // no part in the reading.
            readRegister(QString::fromLatin1(reg) == "IVAVendite1" ? Sales : Purchases, year, month);
        }
        // Unlike the journal, only registrations dated in the printed month are marked as on the
        // VAT register.
        for (auto &[k, r] : model.regs)
            if (r.book() && r.data.year() == year && r.data.month() == month)
                r.vat = true;
        EXPECT_EQ(f.ws->warnings().join('|').toStdString(), "");
        // Taken after both prints, so the set holds every line numbered by either.
        for (const QString &l : printedLines())
            printed.insert(l);
        // The period fields go back to months 1 to 12 and the working year is set again, so later
        // steps do not run on the printed month.
        for (auto [edit, text] : {std::pair{f.window->EM1, QString("1")}, {f.window->EM2, QString("12")}}) {
            edit->selectAll();
            edit->clear();
            QTest::keyClicks(edit, text);
        }
        w.workIn(year);
    }

    // The month's summary of a VAT register as printed ("Aliquote", "Valuta",
    // "Imponibile", "Imposta IVA"), rate by rate, against the documents the
    // model has registered on it that month; a credit note lowers it.
    void readRegister(Book book, int year, int month)
    {
        std::map<int, std::pair<qint64, qint64>> wanted;
        for (const auto &[k, r] : model.regs)
            if (r.doc >= 0 && r.book() == book && r.data.year() == year && r.data.month() == month) {
                const Doc &d = model.docs[r.doc];
                // A credit note counts negatively: an NF with imp22 10000 gives -10000 taxable and
                // -2200 VAT at 22%.
                const int s = d.causale() == 4 ? -1 : 1;
                for (auto [taxable, rate] : {std::pair{d.imp22, 22}, {d.imp10, 10}})
                    if (taxable) {
                        wanted[rate].first += s * taxable;
                        wanted[rate].second += s * Doc::vatOf(taxable, rate);
                    }
            }
        // Italian figures: "1.234,56" loses its dots to "1234,56", the comma becomes a point, and
        // cents gives 123456.
        const auto amount = [](const QString &t) { return cents(QString(t).remove('.').replace(',', '.').trimmed().toDouble()); };
        std::map<int, std::pair<qint64, qint64>> printed;
        bool inSummary = false;
        for (const QString &l : shown) {
            if (l.contains("Aliquote") && l.contains("Imposta IVA")) {
                inSummary = true;
                continue;
            }
            // Summary rows are recognised by position: at least 62 characters with "EUR" in
            // columns 31..40; the rate label is in the first 30, the taxable in 42..61 and the VAT
            // from 63.
            if (!inSummary || l.size() < 62 || l.mid(31, 10).trimmed() != "EUR")
                continue;
            const QString rate = l.left(30).trimmed();
            // The totals row ends the summary, so it is never added to a rate.
            if (rate == "TOTALI RIEPILOGO") {
                inSummary = false;
                continue;
            }
            // A label naming neither rate lands on key 0, which the Model never has, so it shows
            // as a difference.
            const int r = rate.contains("22") ? 22 : rate.contains("10") ? 10 : 0;
            printed[r].first += amount(l.mid(42, 20));
            printed[r].second += amount(l.mid(63, 20));
        }
        const auto text = [](const std::map<int, std::pair<qint64, qint64>> &m) {
            QStringList o;
            for (const auto &[rate, t] : m)
                o << QString("%1%: %2 / %3").arg(rate).arg(t.first).arg(t.second);
            return o.join(", ");
        };
        // Compared as text; two empty maps agree, so a month with nothing registered must print no
        // rate rows.
        if (text(printed) != text(wanted))
            registersRead << QString("register %1 of %2/%3 prints %4 where the model has %5")
                                 .arg(book)
                                 .arg(month)
                                 .arg(year)
                                 .arg(text(printed), text(wanted));
        log << QString("register %1 of %2/%3 prints %4").arg(book).arg(month).arg(year).arg(text(printed));
        ++walked[printed.empty() ? "a VAT register printed empty" : "a VAT register's summary read back"];
    }

    // "Scritture di epilogo" and "Chiusura / Riapertura Conti" with its reopening.
    void closeYear()
    {
        log << "2026 closed and 2027 opened";
        w.workIn(2026);
        f.ws->ui.clear();
        // One yes for the epilogue's question, then two for closing and reopening.
        f.ws->ui.yesNoAnswers = {true};
        f.window->findChild<QAction *>("Scritturediepilogo1")->trigger();
        f.ws->ui.yesNoAnswers = {true, true};
        f.window->findChild<QAction *>("ChiusuraRiapertura1")->trigger();
        EXPECT_EQ(f.ws->warnings().join('|').toStdString(), "");
        // The Model then adds its own 98, 95, 99 and 96 from its own balances.
        model.closeYear();
    }

    QStringList printedLines()
    {
        QStringList out;
        // Every line numbered on the journal or assigned to a VAT register, with amounts in cents
        // and the protocol trimmed, as one comparable string.
        engine::Statement st = f.ws->db.prepare("SELECT NReg, Data, NRiga, ContoSottoconto, COALESCE(Dare, 0), COALESCE(Avere, 0), "
                                                "COALESCE(NRegBol, 0), COALESCE(IVAReg, 0), COALESCE(NProt, '') FROM Registrazioni "
                                                "WHERE NRegBol > 0 OR IVAReg > 0");
        while (st.next())
            out << QString("%1 %2 line %3 %4 %5/%6 journal %7 register %8 protocol %9")
                       .arg(st.value(0).toString(), st.value(1).toString().left(10), st.value(2).toString(),
                            st.value(3).toString().trimmed())
                       .arg(cents(st.value(4).toDouble()))
                       .arg(cents(st.value(5).toDouble()))
                       .arg(st.value(6).toString(), st.value(7).toString(), st.value(8).toString().trimmed());
        return out;
    }

    // One step; the year's end and the prints come in the run's second half.
    bool step(bool secondHalf)
    {
        // In the first half kind stays below 82, so the final prints (82..91) and the year's close
        // (92..99) happen only in the second half. Weights: 12 late save, 33 import, 10 card
        // change and import, 13 "Modifica", 14 "Cancella".
        const int kind = int(rng.bounded(secondHalf ? 100 : 82));
        if (kind < 12) {
            QList<int> late;
            for (int i = 0; i < model.docs.size(); ++i)
                if (!model.docs[i].saved)
                    late << i;
            // false means nothing changed, and the caller then skips the comparison.
            if (late.isEmpty())
                return false;
            Doc &d = model.docs[late[int(rng.bounded(int(late.size())))]];
            save(d);
            log << "saved late: " + d.text();
        } else if (kind < 45) {
            const int year = 2026 + int(rng.bounded(2));
            log << QString("Importazione documenti in %1").arg(year);
            importDocuments(year);
        } else if (kind < 55) {
            changeCard();
            const int year = 2026 + int(rng.bounded(2));
            log << QString("Importazione documenti in %1").arg(year);
            importDocuments(year);
        } else if (kind < 68) {
            moveCustomerLine();
        } else if (kind < 82) {
            remove();
        } else if (kind < 92) {
            // December is printed while 2026 is open, January once it is closed.
            if (model.closed)
                printFinal(2027, 1);
            else
                printFinal(2026, 12);
        } else if (!model.closed) {
            closeYear();
        } else {
            // The close was drawn again after the year was closed: the step does nothing.
            return false;
        }
        return true;
    }

    // How the books differ from the model; empty when they agree.
    QStringList differ()
    {
        engine::Database &db = f.ws->db;
        // Starts from the register readings already found wrong, so they keep failing every later
        // check.
        QStringList out = registersRead;
        const QStringList stored = registrationsOf(db), wanted = registrationsOf(model);
        if (stored != wanted)
            out << "registrations:\n  " + stored.join("\n  ") + "\nwhere the model has:\n  " + wanted.join("\n  ");

        // Each document booked exactly once: the registrations that carry it
        // and name its party's ledger or the line the model moved.
        for (int i = 0; i < model.docs.size(); ++i) {
            const Doc &d = model.docs[i];
            // The document's identity as the registrations store it: year, type and the stored
            // form of the number.
            const QString identity = QString::number(d.date.year()) + d.tipo + storedNumber(d.number);
            QStringList regs;
            // A document's registrations are those whose first line carries its identity and names
            // its party, by ledger code or by the party's VAT number, which keeps the two "15"
            // invoices apart.
            engine::Statement st = db.prepare("SELECT DISTINCT NReg, Data FROM Registrazioni WHERE CodiceInt = ?1 AND NRiga = 1 "
                                              "AND (Partitario = ?2 OR PartitaIVA = (SELECT PIVA FROM CLI00 WHERE CODICE = ?2))");
            st.bind(1, identity);
            st.bind(2, d.party);
            while (st.next())
                regs << QString("%1/%2").arg(st.value(0).toInt()).arg(st.value(1).toString().left(4));
            const auto k = model.bookingOf(i);
            // Exactly one registration when booked and none when not; two rows mean it was booked
            // twice.
            const QStringList want = k ? QStringList{QString("%1/%2").arg(k->second).arg(k->first)} : QStringList{};
            if (regs != want)
                out << QString("%1 booked by [%2] where the model has [%3]").arg(d.text(), regs.join(", "), want.join(", "));
        }

        // The trial balance of each year, on the accounts lines are posted on.
        for (int year : {2026, 2027}) {
            // TotalizzaPDC must run first: it fills TotDare and TotAvere for the year that the
            // query below reads.
            EXPECT_TRUE(f.window->dm().TotalizzaPDC(0, QDate(year, 1, 1), QDate(year, 12, 31)));
            QStringList tb, m;
            // Leaf accounts only: an account with any child whose CSP begins with its own CSP and
            // '-' is left out. Zero balances are skipped.
            engine::Statement st = db.prepare("SELECT A.CSP, COALESCE(A.TotDare, 0) - COALESCE(A.TotAvere, 0) FROM PDC A "
                                              "WHERE NOT EXISTS (SELECT 1 FROM PDC B WHERE B.CSP LIKE A.CSP || '-%')");
            while (st.next())
                if (const qint64 bal = cents(st.value(1).toDouble()))
                    tb << QString("%1 %2").arg(st.value(0).toString().trimmed()).arg(bal);
            for (const auto &[csp, bal] : model.balances(year))
                m << QString("%1 %2").arg(csp).arg(bal);
            tb.sort();
            m.sort();
            if (tb != m)
                out << QString("trial balance %1: %2 where the model has %3").arg(year).arg(tb.join(", "), m.join(", "));
        }

        // The VAT registers' totals per rate: a credit note lowers its register.
        std::map<QString, std::pair<qint64, qint64>> vatStored, vatModel;
        {
            // Each invoice row of Fatt joined to the first line of its registration in the same
            // year, giving register, causal, rate code, taxable and VAT.
            engine::Statement st = db.prepare("SELECT F.AnnoReg, R.LibroIVA, R.Causale, F.CodIva, F.Imponibile, F.IVA FROM Fatt F, "
                                              "Registrazioni R WHERE R.NReg = F.NReg AND SUBSTR(R.Data, 1, 4) = F.AnnoReg AND R.NRiga = 1");
            while (st.next()) {
                const int s = st.value(2).toInt() == 4 ? -1 : 1;
                auto &t = vatStored[QString("%1 register %2 rate %3").arg(st.value(0).toString(), st.value(1).toString(),
                                                                       st.value(3).toString().trimmed())];
                t.first += s * cents(st.value(4).toDouble());
                t.second += s * cents(st.value(5).toDouble());
            }
        }
        for (const auto &[k, r] : model.regs)
            if (r.doc >= 0) {
                const Doc &d = model.docs[r.doc];
                const int s = d.causale() == 4 ? -1 : 1;
                for (auto [taxable, rate] : {std::pair{d.imp22, 22}, {d.imp10, 10}})
                    if (taxable) {
                        // Keyed by registration year, register and rate; the stored side uses the
                        // trimmed CodIva, which must read 22 or 10 for the keys to meet.
                        auto &t = vatModel[QString("%1 register %2 rate %3").arg(k.first).arg(d.book()).arg(rate)];
                        t.first += s * taxable;
                        t.second += s * Doc::vatOf(taxable, rate);
                    }
            }
        const auto vatText = [](const std::map<QString, std::pair<qint64, qint64>> &m) {
            QStringList o;
            for (const auto &[k, t] : m)
                o << QString("%1: %2 / %3").arg(k).arg(t.first).arg(t.second);
            return o.join(", ");
        };
        if (vatText(vatStored) != vatText(vatModel))
            out << "VAT registers " + vatText(vatStored) + " where the model has " + vatText(vatModel);

        // Each document's registration on the protocol of its year's register.
        for (const auto &[k, r] : model.regs)
            if (r.book()) {
                // The stored protocol is text; trimmed and read as an integer, "00002" becomes 2
                // and an empty value 0.
                const QString stored = db.scalar("SELECT MAX(NProt) FROM Registrazioni WHERE NReg = ?1 AND SUBSTR(Data, 1, 4) = ?2",
                                                 {k.second, QString::number(k.first)})
                                           .toString()
                                           .trimmed();
                if (stored.toInt() != r.protocol)
                    out << QString("registration %1/%2 (%3) has protocol %4 where the model has %5 in the register of %6")
                               .arg(k.second)
                               .arg(k.first)
                               .arg(r.doc >= 0 ? model.docs[r.doc].text() : QString())
                               .arg(stored)
                               .arg(r.protocol)
                               .arg(k.first);
            }
        // A protocol number once in each year's register.
        {
            // Any year, register and protocol shared by more than one registration is reported.
            engine::Statement st = db.prepare("SELECT SUBSTR(Data, 1, 4), LibroIVA, NProt, COUNT(DISTINCT NReg) FROM Registrazioni "
                                              "WHERE LibroIVA IN (10, 30) AND NProt IS NOT NULL AND NProt <> '' "
                                              "GROUP BY SUBSTR(Data, 1, 4), LibroIVA, NProt HAVING COUNT(DISTINCT NReg) > 1");
            while (st.next())
                out << QString("protocol %1 of register %2 in %3 on %4 registrations")
                           .arg(st.value(2).toString(), st.value(1).toString(), st.value(0).toString(), st.value(3).toString());
        }

        // The printed lines as they were printed; the journal numbered 1..N
        // in each year; the lines of each registration printed exactly as the model.
        const QStringList now = printedLines();
        const std::set<QString> nowSet(now.begin(), now.end());
        // A line printed earlier that is now missing or differs in any field.
        for (const QString &l : printed)
            if (!nowSet.contains(l))
                out << "printed line changed or gone: " + l;
        for (int year : {2026, 2027}) {
            // Lines numbered on the journal in a year must be as many as their distinct numbers
            // and as their highest: five lines numbered 1, 2, 3, 4, 6 give count 5, distinct 5,
            // maximum 6 and are reported.
            engine::Statement st = db.prepare("SELECT COUNT(*), COUNT(DISTINCT NRegBol), COALESCE(MAX(NRegBol), 0) FROM Registrazioni "
                                              "WHERE NRegBol > 0 AND SUBSTR(Data, 1, 4) = ?1");
            st.bind(1, QString::number(year));
            if (st.next() && (st.value(0).toInt() != st.value(1).toInt() || st.value(0).toInt() != st.value(2).toInt()))
                out << QString("journal of %1: %2 lines numbered with %3 numbers up to %4")
                           .arg(year)
                           .arg(st.value(0).toInt())
                           .arg(st.value(1).toInt())
                           .arg(st.value(2).toInt());
        }
        for (const auto &[k, r] : model.regs) {
            // A registration on the journal must have each nonzero line numbered, and one not on
            // it none.
            const int lines = int(std::count_if(r.lines.begin(), r.lines.end(), [](const Line &l) { return l.dare || l.avere; }));
            const int numbered = db.scalar("SELECT COUNT(*) FROM Registrazioni WHERE NReg = ?1 AND SUBSTR(Data, 1, 4) = ?2 AND NRegBol > 0",
                                           {k.second, QString::number(k.first)})
                                     .toInt();
            if (numbered != (r.journal ? lines : 0))
                out << QString("registration %1/%2: %3 lines on the journal where the model has %4")
                           .arg(k.second)
                           .arg(k.first)
                           .arg(numbered)
                           .arg(r.journal ? lines : 0);
        }

        // The opening of 2027 opens what the closing of 2026 closed.
        if (model.closed) {
            std::map<QString, qint64> closing, opening;
            // The closing is negated so it meets the opening: an account credited 1000 by causal
            // 99 gives -1000, negated +1000, and debited 1000 by causal 96 gives +1000. Accounts
            // beginning with "92-" are left out of both.
            engine::Statement st = db.prepare("SELECT Causale, ContoSottoconto, COALESCE(Dare, 0) - COALESCE(Avere, 0) FROM Registrazioni "
                                              "WHERE Causale IN (96, 99) AND ContoSottoconto NOT LIKE '92-%'");
            while (st.next())
                (st.value(0).toInt() == 99 ? closing : opening)[st.value(1).toString().trimmed()] +=
                    (st.value(0).toInt() == 99 ? -1 : 1) * cents(st.value(2).toDouble());
            if (closing != opening)
                out << "the opening of 2027 is not the closing of 2026";
        }
        return out;
    }
};

QList<quint32> seeds()
{
    // The seeds named in the variable, or these two by default, as seedsOr resolves them.
    return seedsOr("TARVELLO_DOCBOOKS_SEED", {20261231u, 9302u});
}

int steps()
{
    bool ok = false;
    const int n = qEnvironmentVariable("TARVELLO_DOCBOOKS_STEPS").toInt(&ok);
    // 30 steps when the variable is unset, not a number, or not positive.
    return ok && n > 0 ? n : 30;
}

} // namespace docbooks

TEST(FormDocumentBooksRandom, DocumentsAreBookedOnceAndThePrintedBooksStayAcrossTheYearsEnd)
{
    using namespace docbooks;
    // Shared by every seed's run, so the coverage check at the end sees all of them.
    std::map<QString, int> walked;
    for (const quint32 seed : seeds()) {
        // A failing seed stops the remaining ones, so its log is the one left on screen.
        if (::testing::Test::HasFailure())
            break;
        std::cout << "[ FormDocumentBooksRandom ] seed " << seed << " (replay with TARVELLO_DOCBOOKS_SEED=" << seed << ")"
                  << std::endl;
        SCOPED_TRACE(QString("seed %1").arg(seed).toStdString());
        BooksRun run(seed, walked);
        // Compares the books with the Model and dumps the whole log on any difference or earlier
        // failure; false stops the run's further steps.
        const auto after = [&run, seed](const QString &when) {
            const QStringList differ = run.differ();
            if (!differ.isEmpty() || ::testing::Test::HasFailure()) {
                ADD_FAILURE() << "seed " << seed << ", " << when.toStdString() << ":\n  " << run.log.join("\n  ").toStdString()
                              << "\nthe books differ from the model:\n  " << differ.join("\n  ").toStdString();
                return false;
            }
            return true;
        };
        bool ok = after("at the start");
        // steps() is read on each pass; with 30 steps the second half is steps 15 to 29, where 2 *
        // i >= 30.
        for (int i = 0; ok && i < steps(); ++i) {
            if (run.step(2 * i >= steps()))
                ok = after(QString("step %1").arg(i + 1));
        }
        // The year's end as every run meets it: December printed, the year
        // closed, the documents left booked in January, January printed, and
        // a printed registration of each year changed and deleted (refused).
        if (ok && !run.model.closed) {
            run.printFinal(2026, 12);
            run.closeYear();
            ok = after("the year closed");
        }
        // Documents never saved during the run are saved now, so the January imports below offer
        // them.
        for (Doc &d : run.model.docs)
            if (ok && !d.saved) {
                run.save(d);
                run.log << "saved late: " + d.text();
            }
        // An invoice of 31/12/2026 saved after the year is closed: registered
        // in December it is refused whole and named, then booked in January.
        Doc last;
        last.numero = run.model.docs.size() + 1;
        last.tipo = "FT";
        last.number = "99";
        last.party = "C1";
        last.date = QDate(2026, 12, 31);
        last.imp22 = 12345;
        run.model.docs << last;
        run.save(run.model.docs.last());
        run.log << "saved late: " + last.text() << "Importazione documenti in 2026, each on 31/12/2026";
        run.registerOn = last.date;
        if (ok) {
            run.importDocuments(2026);
            const QString summary = run.f.ws->ui.texts(Shown::Message).join('|');
            // The program's summary must name the refused "FT 99" and the year.
            EXPECT_TRUE(summary.contains("Documento FT 99: ") && summary.contains("2026")) << summary.toStdString();
            ok = after("documents registered in the closed year");
        }
        // Then every waiting document of both years is registered on 20/01/2027, the latest date
        // used, so no later registration can refuse it.
        run.registerOn = QDate(2027, 1, 20);
        for (int year : {2026, 2027}) {
            if (!ok)
                break;
            run.log << QString("Importazione documenti in %1").arg(year);
            run.importDocuments(year);
            ok = after(QString("the documents of %1 booked").arg(year));
        }
        if (ok) {
            run.printFinal(2027, 1);
            ok = after("January printed");
        }
        run.registerOn = {};
        // Alternating "Modifica" and "Cancella" after January's print; registrations on the
        // printed books must be refused.
        for (int i = 0; ok && i < 4; ++i) {
            if (i % 2)
                run.remove();
            else
                run.moveCustomerLine();
            ok = after("a printed registration changed or deleted");
        }
        if (ok) {
            // By now every saved document of both years must be booked.
            EXPECT_TRUE(run.model.waiting(2026).isEmpty() && run.model.waiting(2027).isEmpty()) << run.log.join("\n  ").toStdString();
        }
        if (qEnvironmentVariableIsSet("TARVELLO_DOCBOOKS_LOG"))
            std::cout << run.log.join("\n").toStdString() << std::endl;
    }
    QStringList tally;
    for (const auto &[what, times] : walked)
        tally << QString("%1: %2").arg(what).arg(times);
    std::cout << "the run did " << tally.join(", ").toStdString() << std::endl;
    // The default seeds walk every path at least once.
    if (!qEnvironmentVariableIsSet("TARVELLO_DOCBOOKS_SEED") && !qEnvironmentVariableIsSet("TARVELLO_DOCBOOKS_STEPS")) {
        for (const char *what : {"a December document booked in January", "a registration date refused", "a booked party's card changed",
                                 "Modifica: a customer line moved", "Modifica refused, printed", "Cancella", "Cancella refused, printed",
                                 "Cancella refused, closed", "a document refused in the closed year",
                                 "a VAT register's summary read back"})
            EXPECT_GT(walked[what], 0) << what << "; the run did " << tally.join(", ").toStdString();
    }
}

// Supplier invoices of December registered in December, one of January in
// January, then a late December invoice imported while the working year is
// 2026 and registered on 15/01/2027: it takes the next protocol of 2027's
// purchases register (2), not of 2026's (3), and January's register prints it so.
TEST(FormDocumentBooks, ALateDecemberInvoiceRegisteredInJanuaryTakesTheProtocolOfJanuarysRegister)
{
    using namespace docbooks;
    // The same fixture options as the random runs; only the supplier's ledger is added to the
    // chart.
    ImportWindowFixture f{ImportWindowOptions{false, QDate(2027, 1, 20), false, {}}};
    engine::Database &db = f.ws->db;
    chartHolds(db, {"30-1-F1"});
    // Fields in declaration order: numero, type, number, party, date, imp22, imp10.
    QList<Doc> docs = {{1, "FF", "A/1", "F1", QDate(2026, 12, 10), 10000, 0},
                       {2, "FF", "A/2", "F1", QDate(2026, 12, 12), 20000, 0},
                       {3, "FF", "A/3", "F1", QDate(2027, 1, 5), 30000, 0}};
    for (Doc &d : docs)
        saveDocument(db, d);
    YearEndWindow w{f};
    QDate registerOn;
    QStringList proposed;
    // Each document is registered on its own date unless registerOn is set; the protocol shown in
    // Edit2 is recorded before and after the confirmation.
    f.window->execDialog = [&](QDialog &d) -> int {
        auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d);
        if (!c)
            return 0;
        d.show();
        c->DateEdit1->setDate(registerOn.isValid() ? registerOn : QDate::fromString(c->DateEdit2->text(), "dd/MM/yyyy"));
        proposed << c->Edit2->text();
        QTest::mouseClick(c->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        proposed.last() += " " + c->Edit2->text();
        return d.result();
    };
    w.workIn(2026);
    // 2026's import books A/1 and A/2 with protocols 1 and 2; 2027's books A/3 with protocol 1.
    f.window->Importazionedocumenti1->trigger();
    w.workIn(2027);
    f.window->Importazionedocumenti1->trigger();
    EXPECT_EQ(proposed, (QStringList{"00001 00001", "00002 00002", "00001 00001"}));

    // A December invoice saved after the others, registered from working year 2026 on 15/01/2027.
    Doc late{4, "FF", "A/4", "F1", QDate(2026, 12, 30), 40000, 0};
    saveDocument(db, late);
    registerOn = QDate(2027, 1, 15);
    w.workIn(2026);
    f.window->Importazionedocumenti1->trigger();
    // Before the date is confirmed the dialog proposes 2026's next protocol, 3; after it, 2027's,
    // 2.
    EXPECT_EQ(proposed.value(3).toStdString(), "00003 00002") << "proposed for 2026, then for the registration's year";
    const QString stored = db.scalar("SELECT MAX(NProt) FROM Registrazioni WHERE NFatt = 'A/4' AND Data >= '2027-01-01'").toString();
    EXPECT_EQ(stored.toStdString(), "00002");
    // Protocol 2 of 2027's purchases register must belong to one registration only, the late
    // invoice's.
    EXPECT_EQ(db.scalar("SELECT COUNT(DISTINCT NReg) FROM Registrazioni WHERE LibroIVA = 30 AND NProt = '00002' AND Data >= '2027-01-01'").toInt(), 1);
}
