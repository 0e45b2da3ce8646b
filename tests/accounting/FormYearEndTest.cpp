// The year's end through Semprulo's main window, as a person works it:
// "Scritture di epilogo" and "Chiusura / Riapertura Conti" from the
// "Avanzate" menu in either order, their questions and refusals answered on
// the program's own message boxes, and their registrations deleted with
// "Cancella" (refused in the closed year but for the closing itself) and the
// commands run again. A ledger model says after every step which
// registrations the books hold, with which lines, and what every account
// holds in each year; at the end the old year's accounts are all at
// zero and the new year opens with the year's balances, the result included.
//
// The run is drawn from a seed (printed on a failure); YEAREND_SEED=<n> runs
// that seed alone; YEAREND_SHOT=<file.png> keeps a picture of the first
// refusal.

#include "YearEndBookings.h"
#include "YearEndLedger.h"
#include "RunSeeds.h"

#include "core/Rounding.h"
#include "shell/TFStatus.h"

#include <QFile>
#include <QPointer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>

using namespace acctfixture;

namespace {

constexpr int Y = 2026;

using yearend::Line;
using yearend::lineText;

struct Reg {
    QDate data;
    int causale = 0;
    QList<Line> lines;
};

// The books as they must be: every registration by (year, number).
struct Ledger {
    std::map<std::pair<int, int>, Reg> regs;
    // The income-statement accounts and the balance-sheet ones of the chart
    // that lines are posted on.
    QStringList economic = {"40-1", "50-1", "90-1"};

    int next(int year) const { return yearend::nextNumber(regs, year); }
    std::pair<int, int> add(const Reg &r)
    {
        const std::pair<int, int> k{r.data.year(), next(r.data.year())};
        regs[k] = r;
        return k;
    }
    // Dare minus Avere of every account in a year, leaving out some causals.
    std::map<QString, qint64> balances(int year, const QList<int> &without = {}) const
    {
        return yearend::balancesOf(regs, year, without);
    }
    QString standing(const QList<int> &causali, const QDate &from, const QDate &to) const
    {
        QList<std::pair<QDate, int>> found;
        for (const auto &[k, r] : regs)
            if (causali.contains(r.causale) && r.data >= from && r.data <= to)
                found << std::pair{r.data, k.second};
        std::sort(found.begin(), found.end());
        QStringList out;
        for (const auto &[d, n] : found)
            out << QString::fromUtf8("n° %1 del %2").arg(n).arg(d.toString("dd/MM/yyyy"));
        return out.join(", ");
    }

    // "Scritture di epilogo": the refusal expected, or the registrations written.
    QString epilogue()
    {
        const QDate end(Y, 12, 31);
        if (const QString c = standing({99}, end, end); !c.isEmpty())
            return c;
        if (const QString e = standing({98, 95}, end, end); !e.isEmpty())
            return e;
        const yearend::Epilogue lines = yearend::epilogueLines(balances(Y, {95, 98, 99}), economic);
        const Reg closing{end, 98, lines.closing}, result{end, 95, lines.result};
        if (!closing.lines.isEmpty())
            add(closing);
        if (!result.lines.isEmpty())
            add(result);
        return {};
    }

    // "Chiusura / Riapertura Conti": the refusal expected (the registrations
    // it names, or "epilogo" when the income statement is open), or nothing.
    // Without the reopening, an opening of the next year may stand only where
    // it opens, account by account, what the closing closes.
    QString close(bool reopen)
    {
        const QDate end(Y, 12, 31);
        if (const QString c = standing({99}, end, end); !c.isEmpty())
            return c;
        const QString opened = standing({96}, QDate(Y + 1, 1, 1), QDate(Y + 1, 12, 31));
        if (reopen && !opened.isEmpty())
            return opened;
        const auto all = balances(Y);
        for (const auto &[csp, bal] : all)
            if (economic.contains(csp))
                return "epilogo";
        const yearend::Closing lines = yearend::closingLines(all);
        const Reg closing{end, 99, lines.closing}, opening{QDate(Y + 1, 1, 1), 96, lines.opening};
        if (!reopen && !opened.isEmpty()) {
            const auto withoutBalancing = [](std::map<QString, qint64> b) {
                b.erase("92-2");
                return b;
            };
            Ledger alone;
            alone.add(opening);
            if (withoutBalancing(alone.balances(Y + 1)) != withoutBalancing(balances(Y + 1, {0})))
                return opened;
        }
        add(closing);
        if (reopen)
            add(opening);
        return {};
    }
};

// Each registration "year/number date causal: lines", lines in a sorted order.
QStringList registrationsOf(const Ledger &model)
{
    QStringList out;
    for (const auto &[k, r] : model.regs) {
        QStringList lines;
        for (const Line &l : r.lines)
            lines << lineText(l.csp, l.dare, l.avere);
        lines.sort();
        out << QString("%1/%2 %3 %4: %5").arg(k.first).arg(k.second).arg(r.data.toString(Qt::ISODate)).arg(r.causale)
                   .arg(lines.join(", "));
    }
    out.sort();
    return out;
}

QStringList registrationsOf(engine::Database &db)
{
    std::map<QString, QStringList> regs;
    engine::Statement st = db.prepare("SELECT NReg, Data, Causale, ContoSottoconto, COALESCE(Dare, 0), "
                                      "COALESCE(Avere, 0) FROM Registrazioni");
    while (st.next()) {
        const QDate d = QDate::fromString(st.value(1).toString().left(10), Qt::ISODate);
        const QString key = QString("%1/%2 %3 %4").arg(d.year()).arg(st.value(0).toInt()).arg(d.toString(Qt::ISODate))
                                .arg(st.value(2).toInt());
        regs[key] << lineText(st.value(3).toString().trimmed(),
                              core::ToUnits(st.value(4).toDouble(), 2, core::RoundRule::HalfAway),
                              core::ToUnits(st.value(5).toDouble(), 2, core::RoundRule::HalfAway));
    }
    QStringList out;
    for (auto &[k, lines] : regs) {
        lines.sort();
        out << k + ": " + lines.join(", ");
    }
    out.sort();
    return out;
}

// The trial balance of a year as the program totals it: "csp balance" of every
// account with a balance.
QStringList trialBalance(YearEndWindow &w, int year)
{
    EXPECT_TRUE(w.f.window->dm().TotalizzaPDC(0, QDate(year, 1, 1), QDate(year, 12, 31)));
    QStringList out;
    // The accounts lines are posted on: those with no account below them.
    engine::Statement st = w.f.ws->db.prepare("SELECT A.CSP, COALESCE(A.TotDare, 0) - COALESCE(A.TotAvere, 0) FROM PDC A "
                                              "WHERE NOT EXISTS (SELECT 1 FROM PDC B WHERE B.CSP LIKE A.CSP || '-%')");
    while (st.next()) {
        const qint64 bal = core::ToUnits(st.value(1).toDouble(), 2, core::RoundRule::HalfAway);
        if (bal != 0)
            out << QString("%1 %2").arg(st.value(0).toString().trimmed()).arg(bal);
    }
    out.sort();
    return out;
}

QStringList trialBalance(const Ledger &model, int year)
{
    QStringList out;
    for (const auto &[csp, bal] : model.balances(year))
        out << QString("%1 %2").arg(csp).arg(bal);
    out.sort();
    return out;
}

struct YearEndRun {
    ImportWindowFixture f{ImportWindowOptions{true, QDate(Y + 1, 1, 15), false, {}}};
    YearEndWindow w{f};
    Ledger model;
    QRandomGenerator rng;
    std::map<QString, int> &walked; // what the walk did, and how often

    YearEndRun(quint32 seed, std::map<QString, int> &tally) : rng(seed), walked(tally)
    {
        acctfixture::seedYearEndAccounts(f.ws->db, f.window->Conti);
        book();
    }

    qint64 cents(qint64 lo, qint64 hi) { return lo + qint64(rng.bounded(quint32(hi - lo))); }

    void save(const Reg &r)
    {
        accounting::Registration reg;
        reg.data = r.data;
        int n = 0;
        for (const Line &l : r.lines) {
            accounting::Row row = line(++n, l.csp, fromCents(l.dare), fromCents(l.avere), "Movimento");
            row.insert("CAUSALE", r.causale);
            row.insert("LIBROIVA", 0);
            reg.lines << row;
        }
        f.ws->dm->registrations().save(reg, std::nullopt);
        model.add(r);
    }

    // The firm's year: the capital paid in, sales and purchases with their
    // VAT, receipts and payments, in date order; a few in the new January.
    void book()
    {
        const qint64 capital = cents(500000, 2000000);
        save({QDate(Y, 1, 2), 0, {{"15-1", capital, 0}, {"10-10", 0, capital}}});
        QList<QDate> dates;
        const int n = 8 + int(rng.bounded(10));
        for (int i = 0; i < n; ++i)
            dates << QDate(Y, 1, 3).addDays(rng.bounded(360));
        std::sort(dates.begin(), dates.end());
        dates << QDate(Y + 1, 1, 5) << QDate(Y + 1, 1, 9);
        int i = 0;
        for (const QDate &d : dates) {
            const qint64 taxable = cents(1000, 300000), vat = taxable * 22 / 100;
            // A sale and a purchase at least: the year has revenues and costs.
            switch (i < 2 ? i++ : rng.bounded(4)) {
            case 0:
                save({d, 0, {{rng.bounded(2) ? "10-1-C1" : "10-1-C2", taxable + vat, 0}, {"40-1", 0, taxable}, {"20-1", 0, vat}}});
                break;
            case 1:
                save({d, 0, {{"50-1", taxable, 0}, {"20-3", vat, 0}, {"30-1", 0, taxable + vat}}});
                break;
            case 2:
                save({d, 0, {{"15-2", taxable, 0}, {"10-1-C1", 0, taxable}}});
                break;
            default:
                save({d, 0, {{"30-1", taxable, 0}, {"15-1", 0, taxable}}});
                break;
            }
        }
    }

    // A receipt or a sale of December, booked while the year is open.
    void bookDecember(bool receipt = false)
    {
        const QDate d(Y, 12, 1 + int(rng.bounded(30)));
        const qint64 taxable = cents(100, 50000), vat = taxable * 22 / 100;
        if (receipt || rng.bounded(2))
            save({d, 0, {{"15-2", taxable, 0}, {"10-1-C1", 0, taxable}}});
        else
            save({d, 0, {{"10-1-C2", taxable + vat, 0}, {"40-1", 0, taxable}, {"20-1", 0, vat}}});
        ++walked["booked in the open year"];
    }

    QStringList differ()
    {
        QStringList out;
        const QStringList stored = registrationsOf(f.ws->db), wanted = registrationsOf(model);
        if (stored != wanted)
            out << "registrations:\n  " + stored.join("\n  ") + "\nwhere the model has:\n  " + wanted.join("\n  ");
        for (int year : {Y, Y + 1}) {
            const QStringList tb = trialBalance(w, year), m = trialBalance(model, year);
            if (tb != m)
                out << QString("trial balance %1: %2 where the model has %3").arg(year).arg(tb.join(", "), m.join(", "));
        }
        return out;
    }

    // Runs a menu command of "Avanzate" in the old year, answering its
    // questions; returns the warning it showed, if any.
    QString command(const char *action, const QList<bool> &answers, QStringList &asked)
    {
        w.workIn(Y);
        testsupport::ModalScripts modal;
        for (bool yes : answers)
            modal.scripts.push_back([yes, &asked](QDialog &d) {
                auto *box = qobject_cast<QMessageBox *>(&d);
                ASSERT_NE(box, nullptr) << d.metaObject()->className();
                asked << box->text();
                YearEndWindow::press(box, YearEndWindow::buttonOf(box, QString::fromUtf8(yes ? "&Sì" : "&No")));
            });
        QString warning;
        modal.scripts.push_back([&warning](QDialog &d) {
            auto *box = qobject_cast<QMessageBox *>(&d);
            ASSERT_NE(box, nullptr) << d.metaObject()->className();
            warning = box->text();
            // YEAREND_SHOT=<file.png> keeps a picture of the first refusal.
            if (const QString shot = qEnvironmentVariable("YEAREND_SHOT"); !shot.isEmpty() && !QFile::exists(shot))
                box->grab().save(shot);
            YearEndWindow::press(box, box->buttons().value(0));
        });
        f.window->findChild<QAction *>(action)->trigger();
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
        return warning;
    }

    // "Scritture di epilogo", answered Sì (or No).
    void epilogue(bool yes = true)
    {
        QStringList asked;
        const QString warning = command("Scritturediepilogo1", {yes}, asked);
        EXPECT_EQ(asked, QStringList{"Vuoi veramente eseguire la scrittura di epilogo?"});
        const QString refused = yes ? model.epilogue() : QString();
        expectRefusal(warning, refused, "Scritture di epilogo", yes);
    }

    // "Chiusura / Riapertura Conti", its reopening asked for or not.
    void close(bool reopen, bool yes = true)
    {
        QStringList asked;
        const QString warning = command("ChiusuraRiapertura1", yes ? QList<bool>{true, reopen} : QList<bool>{false}, asked);
        QStringList questions{"Vuoi veramente eseguire la chiusura di esercizio?"};
        if (yes)
            questions << "Vuoi eseguire anche la riapertura?";
        EXPECT_EQ(asked, questions);
        const QString refused = yes ? model.close(reopen) : QString();
        expectRefusal(warning, refused, "Chiusura / Riapertura Conti", yes);
        if (yes && !reopen && !refused.isEmpty() && refused == model.standing({96}, QDate(Y + 1, 1, 1), QDate(Y + 1, 12, 31)))
            ++walked["closing alone refused over an opening"];
        if (yes && !reopen && refused.isEmpty() && model.standing({96}, QDate(Y + 1, 1, 1), QDate(Y + 1, 12, 31)).size())
            ++walked["closing alone over an opening"];
    }

    void expectRefusal(const QString &warning, const QString &refused, const char *what, bool yes)
    {
        ++walked[QString(what) + (!yes ? " answered No" : refused.isEmpty() ? " done" : " refused")];
        if (refused.isEmpty()) {
            EXPECT_EQ(warning.toStdString(), "") << what << ": done without a word";
        } else if (refused == "epilogo") {
            EXPECT_TRUE(warning.contains("\"Scritture di epilogo\"")) << what << " refused naming the epilogue, shown: «"
                                                                       << warning.toStdString() << "»";
        } else {
            EXPECT_TRUE(warning.contains(refused)) << what << " refused naming " << refused.toStdString()
                                                   << ", shown: «" << warning.toStdString() << "»";
        }
    }

    // "Cancella" on a registration of the year's end. While the closing
    // stands, only the closing goes from the old year: any other is refused
    // on a box naming the closing, and nothing changes.
    void remove(const std::pair<int, int> &key)
    {
        const Reg &r = model.regs.at(key);
        const QDate end(Y, 12, 31);
        const QString closing = model.standing({99}, end, end);
        if (r.data.year() == Y && r.causale != 99 && !closing.isEmpty()) {
            ASSERT_TRUE(w.select(key.second, r.data));
            testsupport::ModalScripts modal;
            QString warning;
            modal.scripts.push_back(YearEndWindow::answer(QString::fromUtf8("&Sì")));
            modal.scripts.push_back([&warning](QDialog &d) {
                auto *box = qobject_cast<QMessageBox *>(&d);
                ASSERT_NE(box, nullptr) << d.metaObject()->className();
                warning = box->text();
                YearEndWindow::press(box, box->buttons().value(0));
            });
            QTest::mouseClick(f.window->BCancella, Qt::LeftButton);
            EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
            EXPECT_TRUE(warning.contains("registrazione di chiusura " + closing)) << "shown: «" << warning.toStdString() << "»";
            ++walked["Cancella refused"];
            return;
        }
        ASSERT_TRUE(w.remove(key.second, r.data));
        model.regs.erase(key);
        ++walked["Cancella"];
    }

    QList<std::pair<int, int>> yearEndRegistrations() const
    {
        QList<std::pair<int, int>> out;
        for (const auto &[k, r] : model.regs)
            if (QList<int>{95, 96, 98, 99}.contains(r.causale))
                out << k;
        return out;
    }
};

QList<quint32> seeds()
{
    return seedsOr("YEAREND_SEED", {20261231u, 7u, 424242u});
}

// A random walk of the two commands in either order, answered Sì or No, with
// the registrations they wrote deleted now and then; after every step the
// books are the model's. Then the year is mended the way the refusals say and
// closed: the old year at zero, the new one opening with its balances.
void walkTheYearEnd(const QList<quint32> &seeds)
{
    std::map<QString, int> walked;
    for (quint32 seed : seeds) {
        SCOPED_TRACE(QString("seed %1 (YEAREND_SEED=%1 runs it alone)").arg(seed).toStdString());
        YearEndRun run(seed, walked);
        ASSERT_EQ(run.differ().join('\n').toStdString(), "");

        // The closing first, as the issue found it: refused, naming the epilogue.
        run.close(true);
        EXPECT_EQ(run.differ().join('\n').toStdString(), "") << "closing before the epilogue";
        for (int step = 0; step < 24 && !::testing::Test::HasFailure(); ++step) {
            const QList<std::pair<int, int>> made = run.yearEndRegistrations();
            const quint32 pick = run.rng.bounded(made.isEmpty() ? 5u : 7u);
            QString what;
            if (pick == 4) {
                // While the year is open, a receipt or a sale of December
                // changes what a closing must carry.
                if (!run.model.standing({99}, QDate(Y, 12, 31), QDate(Y, 12, 31)).isEmpty())
                    continue;
                what = "a registration of the old year";
                run.bookDecember();
            } else if (pick == 0) {
                what = "epilogue";
                run.epilogue(run.rng.bounded(5) != 0);
            } else if (pick == 1 || pick == 2) {
                const bool reopen = run.rng.bounded(3) != 0;
                what = reopen ? "closing with reopening" : "closing alone";
                run.close(reopen, run.rng.bounded(5) != 0);
            } else if (pick == 3) {
                what = "epilogue then closing";
                run.epilogue();
                run.close(true);
            } else {
                const auto key = made[int(run.rng.bounded(quint32(made.size())))];
                what = QString("Cancella %1/%2").arg(key.second).arg(key.first);
                run.remove(key);
            }
            EXPECT_EQ(run.differ().join('\n').toStdString(), "") << "step " << step << ": " << what.toStdString();
        }

        // Every registration of the year's end deleted, the closing first:
        // until then the year's other registrations stay.
        const auto undoYearEnd = [&run] {
            QList<std::pair<int, int>> made = run.yearEndRegistrations();
            std::stable_partition(made.begin(), made.end(), [&run](const auto &k) { return run.model.regs.at(k).causale == 99; });
            for (const auto &key : made)
                run.remove(key);
        };
        // Closed with the reopening, the closing deleted alone and a receipt
        // booked: closed again without the reopening, it is refused naming
        // the opening that would no longer open the year's balances.
        undoYearEnd();
        run.epilogue();
        run.close(true);
        for (const auto &key : run.yearEndRegistrations())
            if (run.model.regs.at(key).causale == 99)
                run.remove(key);
        run.bookDecember(true);
        const int refusedBefore = walked["closing alone refused over an opening"];
        run.close(false);
        EXPECT_EQ(walked["closing alone refused over an opening"], refusedBefore + 1);
        EXPECT_EQ(run.differ().join('\n').toStdString(), "") << "a closing alone over an opening that differs";
        // Mended: the year's end deleted, then the epilogue and the closing
        // with its reopening.
        undoYearEnd();
        // The balance-sheet balances the new year must open with, the
        // result of the year on the profit or the loss account.
        std::map<QString, qint64> opening = run.model.balances(Y);
        qint64 result = 0;
        for (const QString &csp : run.model.economic) {
            result -= opening[csp];
            opening.erase(csp);
        }
        if (result > 0)
            opening["60-1"] = -result;
        else if (result < 0)
            opening["60-2"] = -result;
        std::erase_if(opening, [](const auto &p) { return p.second == 0; });
        run.epilogue();
        run.close(true);
        // Closed, the year keeps its epilogue.
        for (const auto &key : run.yearEndRegistrations())
            if (run.model.regs.at(key).causale == 98) {
                run.remove(key);
                break;
            }
        EXPECT_EQ(run.differ().join('\n').toStdString(), "") << "after the year's end";
        // The old year's accounts are all at zero.
        EXPECT_EQ(trialBalance(run.w, Y).join(", ").toStdString(), "");
        // The new year opens with the old year's balances, the result included.
        QStringList openedWith, wanted;
        for (const auto &[k, r] : run.model.regs)
            if (r.causale == 96)
                for (const Line &l : r.lines)
                    if (!l.csp.startsWith("92-"))
                        openedWith << QString("%1 %2").arg(l.csp).arg(l.dare - l.avere);
        for (const auto &[csp, bal] : opening)
            wanted << QString("%1 %2").arg(csp).arg(bal);
        openedWith.sort();
        wanted.sort();
        EXPECT_EQ(openedWith.join(", ").toStdString(), wanted.join(", ").toStdString());
        if (::testing::Test::HasFailure())
            break;
    }
    // The walk ran each command to its end and to a refusal, and deleted.
    QStringList tally;
    for (const auto &[what, times] : walked)
        tally << QString("%1: %2").arg(what).arg(times);
    for (const char *what : {"Scritture di epilogo done", "Scritture di epilogo refused", "Chiusura / Riapertura Conti done",
                             "Chiusura / Riapertura Conti refused", "Cancella", "Cancella refused"})
        EXPECT_GT(walked[what], 0) << what << "; the walk did " << tally.join(", ").toStdString();
    std::cout << "the walk did " << tally.join(", ").toStdString() << std::endl;
}

} // namespace

// A registration of the closed year changed in the editor: "Salva" is refused
// on the program's own box, naming the closing and the opening to delete,
// with no progress window left over the box; the books stay as they were.
TEST(FormYearEnd, ASaveRefusedInTheClosedYearShowsWithNoProgressWindowOverIt)
{
    std::map<QString, int> walked;
    YearEndRun run(20261231u, walked);
    run.epilogue();
    run.close(true);
    ASSERT_EQ(run.differ().join('\n').toStdString(), "");
    const QStringList before = registrationsOf(run.f.ws->db);
    auto *status = run.f.window->findChild<shell::TFStatus *>();
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(run.w.select(1, QDate(Y, 1, 2)));
    testsupport::ModalScripts modal;
    QString warning;
    bool covered = false;
    modal.scripts.push_back([&](QDialog &d) {
        auto *box = qobject_cast<QMessageBox *>(&d);
        ASSERT_NE(box, nullptr) << d.metaObject()->className();
        warning = box->text();
        covered = status->isVisible();
        YearEndWindow::press(box, box->buttons().value(0));
    });
    modal.scripts.push_back(YearEndWindow::answer(QString::fromUtf8("&Sì")));
    run.f.window->execDialog = [&](QDialog &d) -> int {
        auto *e = qobject_cast<accounting::TWSingolaReg *>(&d);
        if (!e) {
            ADD_FAILURE() << d.metaObject()->className();
            return 0;
        }
        d.show();
        EXPECT_TRUE(typeFirstDateAndSave(*e, QDate(Y, 1, 3))) << "the date typed";
        QTest::mouseClick(e->BEsci, Qt::LeftButton);
        return d.result();
    };
    QTest::mouseClick(run.f.window->BModifica, Qt::LeftButton);
    run.f.window->execDialog = nullptr;
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    EXPECT_TRUE(warning.startsWith(QString("L'esercizio %1 è chiuso").arg(Y))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QString("l'apertura dei conti del %1 (registrazione n° ").arg(Y + 1))) << warning.toStdString();
    EXPECT_FALSE(covered) << "the progress window stayed over the refusal";
    EXPECT_EQ(registrationsOf(run.f.ws->db), before);
}

TEST(FormYearEnd, ClosingEntriesAndClosingInEitherOrderDeletedAndRunAgainKeepTheBooksWhole)
{
    walkTheYearEnd(seeds());
}

// The same on the window system, every question and refusal a real box.
TEST(XcbFormYearEnd, ClosingEntriesAndClosingInEitherOrderDeletedAndRunAgainKeepTheBooksWhole)
{
    walkTheYearEnd({seeds().first()});
}
