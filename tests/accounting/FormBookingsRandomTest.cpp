// Receipts and RiBa batches dated on both sides of the 2026 year's end are
// booked, deleted, booked again, moved to other dates and numbers and put back,
// in a random order, through Semprulo's windows and through the registration
// service. After every step the books must agree with a model of them: each
// batch and payment booked exactly when its registration exists, nothing
// booked twice, the lists offering what waits, and the trial balance. The seed
// is printed; TARVELLO_BOOKINGS_SEED runs another or replays a failing one.

#include "YearEndBookings.h"

#include <QRandomGenerator>

#include <algorithm>
#include <iostream>

#include <gtest/gtest.h>

using namespace acctfixture;
namespace PI = accounting::PaymentImport;

namespace {

// A day of December 2026 or January 2027.
QDate aroundYearEnd(QRandomGenerator &rng)
{
    return QDate(2026, 12, 1).addDays(rng.bounded(62));
}

// One seeded run: the generator, the model of what the books must hold, the window fixture built
// from that model, and the year-end window over it; `seed` is declared before `rng`, and members
// are initialised in declaration order, so `rng{seed}` reads the seed already set.
struct BooksRun {
    quint32 seed;
    // Every random choice in a run comes from this generator, so the same seed replays the same
    // receipts, batches and steps.
    QRandomGenerator rng{seed};
    BooksModel model;
    std::unique_ptr<ImportWindowFixture> f;
    std::unique_ptr<YearEndWindow> w;
    // A readable account of each step and what the model booked for it, printed whole when a step
    // fails.
    QStringList log;

    // The model is filled first because the fixture's filler lambda copies `model.receipts` and
    // `model.batches` into the database, so the books and the model start equal.
    explicit BooksRun(quint32 s) : seed(s)
    {
        // Ten receipts keyed R01 to R10: `arg(i + 1, 2, 10, '0')` pads to two digits, so i = 0
        // gives "R01"; amounts fall in 100..199999 because the upper bound of `bounded` is
        // exclusive.
        for (int i = 0; i < 10; ++i)
            model.receipts << Receipt{QString("R%1").arg(i + 1, 2, 10, QLatin1Char('0')), aroundYearEnd(rng),
                                      qint64(rng.bounded(100, 200000))};
        // Counts batches per code day, so two batches presented on the same day get the codes
        // "…/1" and "…/2" and no code repeats.
        QHash<QString, int> perDay;
        for (int i = 0; i < 5; ++i) {
            const QDate presented = aroundYearEnd(rng);
            // The code's day is the day before presentation: presented 1 January 2027 gives
            // "20261231", so the first such batch is "20261231/1".
            const QString day = presented.addDays(-1).toString("yyyyMMdd");
            Batch b{QString("%1/%2").arg(day).arg(++perDay[day]), presented, {}};
            // Each batch has one to three dues, since `bounded(3)` yields 0..2.
            for (int d = 0, n = 1 + rng.bounded(3); d < n; ++d)
                b.dues << qint64(rng.bounded(100, 200000));
            model.batches << b;
        }
        f = std::make_unique<ImportWindowFixture>(ImportWindowOptions{true, QDate(2027, 1, 20), false,
                                                                      [this](engine::Database &db) {
                                                                          for (const Receipt &r : model.receipts)
                                                                              addReceipt(db, r);
                                                                          for (const Batch &b : model.batches)
                                                                              addBatch(db, b);
                                                                      }});
        // Built after `f` because it takes the fixture by reference.
        w = std::make_unique<YearEndWindow>(YearEndWindow{*f});
    }

    accounting::TDM &dm() { return f->window->dm(); }
    // 2026 or 2027, chosen at random.
    int year() { return 2026 + int(rng.bounded(2)); }

    // Picks one registration of the model uniformly, or nothing when there is none; the pair is
    // returned by value, so the later `erase` in `step` leaves the returned key and registration
    // usable.
    std::optional<std::pair<BooksModel::Key, BooksModel::Registration>> anyRegistration()
    {
        if (model.registrations.empty())
            return std::nullopt;
        auto it = model.registrations.begin();
        std::advance(it, rng.bounded(int(model.registrations.size())));
        return *it;
    }
    // Redraws until the day differs, so a move always changes the date.
    QDate otherDate(const QDate &than)
    {
        QDate d = aroundYearEnd(rng);
        while (d == than)
            d = aroundYearEnd(rng);
        return d;
    }

    // -1 when the key is absent; the keys passed in come from the model's waiting list, so they
    // are found.
    int receiptIndex(const QString &key) const
    {
        for (int i = 0; i < model.receipts.size(); ++i)
            if (model.receipts[i].key() == key)
                return i;
        return -1;
    }
    int batchIndex(const QString &code) const
    {
        for (int i = 0; i < model.batches.size(); ++i)
            if (model.batches[i].code == code)
                return i;
        return -1;
    }

    // One step; false when what the window offered already disagrees.
    bool step()
    {
        // 0–24 payments in the window, 25–34 by the service, 35–49 a batch in the window, 50–54 by
        // the service; with a registration, 55–67 deletes it in the window, 68–71 by the service,
        // 72–89 moves it in the window (82 and up then Esci), 90–94 renumbers it, 95–99 moves it
        // and puts it back.
        const int kind = int(rng.bounded(100));
        if (kind < 35) {
            // Payments, in the window or by the service.
            const int y = year();
            QStringList waiting = model.waitingReceipts(y);
            // Shuffled with the run's generator so the choice stays reproducible from the seed.
            std::shuffle(waiting.begin(), waiting.end(), rng);
            // One to min(3, size) receipts: with five waiting, `bounded(3)` gives 0..2, so one to
            // three are chosen; with none waiting, `mid(0, 0)` is empty.
            const QStringList chosen = waiting.mid(0, waiting.isEmpty() ? 0 : 1 + int(rng.bounded(std::min<int>(3, int(waiting.size())))));
            const QDate regDate = aroundYearEnd(rng);
            QList<int> which;
            for (const QString &k : chosen)
                which << receiptIndex(k);
            // The window path runs even with nothing chosen, so the list it offers is still
            // checked.
            if (kind < 25) {
                log << QString("window: payments %1 of %2 registered on %3").arg(chosen.join(' ')).arg(y).arg(regDate.toString("dd/MM/yyyy"));
                QStringList offered = w->registerPayments(y, chosen, regDate);
                offered.sort();
                // The model has not booked this step's receipts yet, so the offered list is
                // compared with what waited before the step.
                if (offered != model.waitingReceipts(y)) {
                    log << "offered " + offered.join(' ') + " where the model has " + model.waitingReceipts(y).join(' ');
                    return false;
                }
            } else {
                // The service has nothing to register, so the step does nothing.
                if (chosen.isEmpty())
                    return true;
                log << QString("service: payments %1 registered on %2").arg(chosen.join(' '), regDate.toString("dd/MM/yyyy"));
                QList<PI::Payment> selected;
                // Only the year's payments whose trimmed key was chosen are registered, each given
                // this step's date.
                for (const PI::Payment &p : PI::LoadPayments(dm().books(), y))
                    if (chosen.contains(p.chiave.trimmed())) {
                        selected << p;
                        selected.last().dataReg = regDate;
                    }
                PI::RegisterPayments(dm().books(), dm().registrations(), selected, f->conti);
            }
            // The model books the same receipts on the same date, and the key it assigns is logged
            // beside the step.
            if (!chosen.isEmpty())
                log.last() += " as " + keyText(model.bookReceipts(which, regDate));
        } else if (kind < 55) {
            // A batch, in the window or by the service.
            const int y = year();
            const QStringList waiting = model.waitingBatches(y);
            // An empty code when nothing waits; the window is still driven with it.
            const QString code = waiting.isEmpty() ? QString() : waiting[int(rng.bounded(int(waiting.size())))];
            const QDate regDate = aroundYearEnd(rng);
            if (kind < 50) {
                log << QString("window: batch %1 of %2 registered on %3").arg(code).arg(y).arg(regDate.toString("dd/MM/yyyy"));
                QStringList offered = w->registerBatch(y, code, regDate);
                offered.sort();
                if (offered != model.waitingBatches(y)) {
                    log << "offered " + offered.join(' ') + " where the model has " + model.waitingBatches(y).join(' ');
                    return false;
                }
            } else {
                if (code.isEmpty())
                    return true;
                log << QString("service: batch %1 registered on %2").arg(code, regDate.toString("dd/MM/yyyy"));
                for (PI::Batch &b : PI::LoadBatches(dm().books(), y))
                    if (b.codiceUnic.trimmed() == code) {
                        b.dataReg = regDate;
                        PI::RegisterBatch(dm().books(), dm().registrations(), b, f->conti);
                    }
            }
            // `batchIndex` finds the code, which the model listed as waiting, so the model books
            // that batch on the date the books received.
            if (!code.isEmpty())
                log.last() += " as " + keyText(model.bookBatch(batchIndex(code), regDate));
        } else if (const auto reg = anyRegistration()) {
            const auto &[key, r] = *reg;
            if (kind < 72) {
                log << QString("%1: %2 of %3 deleted").arg(kind < 68 ? "window" : "service", keyText(key), r.data.toString("dd/MM/yyyy"));
                if (kind < 68)
                    w->remove(key.nReg, r.data);
                else
                    dm().registrations().remove({key.nReg, r.data});
                // If the removal throws, this line is skipped and the model keeps the
                // registration, matching books that refused.
                model.registrations.erase(key);
            } else if (kind < 90) {
                const QDate to = otherDate(r.data);
                // With Esci the move is abandoned, so the model stays unchanged and the
                // registration must be found at its old date.
                const bool esci = kind >= 82;
                log << QString("window: %1 of %2 moved to %3%4").arg(keyText(key), r.data.toString("dd/MM/yyyy"), to.toString("dd/MM/yyyy"),
                                                                    esci ? QString(", then Esci") : QString());
                w->redate(key.nReg, r.data, to, esci);
                if (!esci)
                    log.last() += " as " + keyText(model.redate(key, to));
            } else if (kind < 95) {
                // Given a free number of its year by hand.
                accounting::RegistrationService &service = dm().registrations();
                accounting::Registration moved = service.load(key.nReg, r.data);
                // The model's next free number of that date plus 0..2, e.g. a next number of 7
                // gives 7, 8 or 9.
                const int number = model.next(r.data).nReg + int(rng.bounded(3));
                log << QString("service: %1 of %2 numbered %3").arg(keyText(key), r.data.toString("dd/MM/yyyy")).arg(number);
                moved.nReg = number;
                service.save(moved, accounting::RegistrationKey{key.nReg, r.data});
                BooksModel::Registration kept = r;
                model.registrations.erase(key);
                // The entry moves to the new number under the same year, since the date is
                // unchanged.
                model.registrations[{key.year, number}] = kept;
            } else {
                // Moved by the service and put back as it was stored.
                accounting::RegistrationService &service = dm().registrations();
                const QDate to = otherDate(r.data);
                log << QString("service: %1 of %2 moved to %3 and put back").arg(keyText(key), r.data.toString("dd/MM/yyyy"), to.toString("dd/MM/yyyy"));
                // What was stored is captured before the move; restoring it under the moved key
                // must bring the books back to what the model still holds.
                const accounting::RegistrationService::Stored before = service.stored(accounting::RegistrationKey{key.nReg, r.data});
                accounting::Registration moved = service.load(key.nReg, r.data);
                moved.data = to;
                service.save(moved, accounting::RegistrationKey{key.nReg, r.data});
                service.restore(before, accounting::RegistrationKey{moved.nReg, moved.data});
            }
        }
        return true;
    }
};

} // namespace

TEST(FormBookingsRandom, BatchesAndPaymentsFollowTheirRegistrationsAcrossTheYearsEnd)
{
    const QByteArray fixed = qgetenv("TARVELLO_BOOKINGS_SEED");
    // One seed from the environment replaces the three fixed ones; `QByteArray::toUInt` gives 0
    // for text that is not a number.
    const QList<quint32> seeds = fixed.isEmpty() ? QList<quint32>{20261231u, 31122026u, 4242u} : QList<quint32>{fixed.toUInt()};
    for (const quint32 seed : seeds) {
        // Later seeds are skipped once one has failed, so the printed log belongs to the first
        // failure.
        if (::testing::Test::HasFailure())
            break;
        std::cout << "[ FormBookingsRandom ] seed " << seed << " (replay with TARVELLO_BOOKINGS_SEED=" << seed << ")"
                  << std::endl;
        SCOPED_TRACE(QString("seed %1").arg(seed).toStdString());
        // Each seed starts from a fresh model, database and window.
        BooksRun run(seed);
        for (int i = 0; i < 45; ++i) {
            bool offeredRight = false;
            // A refusal throws before the model's update in `step` runs, so the books must still
            // match the model as it was.
            try {
                offeredRight = run.step();
            } catch (const accounting::BooksError &e) {
                run.log << "refused: " + e.text();
            }
            // When the offered list already disagreed, the books are not compared and that
            // disagreement is reported.
            QStringList differ = offeredRight ? booksDiffer(*run.w, run.model) : QStringList{"the list offered otherwise"};
            // Failures raised by gtest assertions inside the helpers also stop the run here,
            // together with the log.
            if (!differ.isEmpty() || ::testing::Test::HasFailure()) {
                ADD_FAILURE() << "seed " << seed << ", step " << i + 1 << ":\n  " << run.log.join("\n  ").toStdString()
                              << "\nthe books differ from the model:\n  " << differ.join("\n  ").toStdString();
                break;
            }
        }
    }
}
