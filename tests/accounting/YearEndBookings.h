#pragma once

// Receipts and RiBa batches of Rossi (C1) on both sides of the 2026 year's
// end, booked by Semprulo's windows as a person books them: the lists "da
// registrare" with a registration date typed into the list, "Cancella" on the
// main window answered on its own box, the registration editor moving a
// registration to another date and "Esci senza salvare". A model of the books
// says what each booking and the trial balance must be.

#include "ImportWindowFixture.h"

#include "accounting/PaymentImport.h"
#include "accounting/TFPagReg.h"
#include "accounting/TFRibaTReg.h"
#include "accounting/TWSingolaReg.h"
#include "core/Rounding.h"
#include "engine/Table.h"
#include "engine/TableStore.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/QtPrinters.h"
#include "ui/DatasetGrid.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace acctfixture {

// A collection of Rossi's (a due date of its own document, paid once) through
// no bank: it is booked on the customer and on the cash account (15-2).
struct Receipt {
    QString doc; // the document number, which names its line in the books
    QDate date;
    qint64 cents = 0;
    QString dueKey() const { return doc + "-D"; }
    QString key() const { return dueKey() + "/1"; }
};

// A RiBa batch of Rossi's due dates: booked on the customer and on the bills
// presented (15-3) by its line "Pres. RIBA <code>".
struct Batch {
    QString code;
    QDate presented;
    QList<qint64> dues; // cents
    qint64 cents() const
    {
        qint64 sum = 0;
        for (qint64 c : dues)
            sum += c;
        return sum;
    }
};

inline double fromCents(qint64 cents)
{
    return core::FromUnits(cents, 2);
}

inline void addReceipt(engine::Database &db, const Receipt &r)
{
    db.exec("INSERT INTO SCADENZE (CHIAVE, TIPOSCAD, DATA, RIFSOGG, CLIENTE, TIPODOC, CODDOC, PAGCONRIBA, IMPORTO, IFRIT) "
            "VALUES (?1, 'A', ?2, 'C1', 'Rossi', 'FT', ?3, 'N', ?4, 0)",
            {r.dueKey(), r.date.addDays(-30), r.doc, fromCents(r.cents)});
    db.exec("INSERT INTO PAGRISC (CHIAVE, RIFSCADENZ, NRIGA, DATAPAGRIS, IMPORTO, CCINTERESS, IMP_RIT) "
            "VALUES (?1, ?2, 1, ?3, ?4, NULL, 0)",
            {r.key(), r.dueKey(), r.date, fromCents(r.cents)});
}

inline void addBatch(engine::Database &db, const Batch &b)
{
    db.exec("INSERT INTO RIBAT (CODICEUNIC, DATACREAZ, DATAPRES, CCINTERESS, VALUTAEI) VALUES (?1, ?2, ?3, 'B1', 'E')",
            {b.code, b.presented.addDays(-1), b.presented});
    for (int i = 0; i < b.dues.size(); ++i) {
        const QString doc = QString("%1-%2").arg(b.code).arg(i + 1);
        db.exec("INSERT INTO SCADENZE (CHIAVE, TIPOSCAD, DATA, RIFSOGG, CLIENTE, BANCACLI, TIPODOC, CODDOC, PAGCONRIBA, "
                "IMPORTO, IFRIT) VALUES (?1, 'A', ?2, 'C1', 'Rossi', 'B2', 'FT', ?3, ?4, ?5, 0)",
                {doc, b.presented.addDays(20), doc, b.code, fromCents(b.dues[i])});
    }
}

// In the registration editor: the first line's date typed over after
// "Modifica riga", then "Salva"; whether the date was taken.
inline bool typeFirstDateAndSave(accounting::TWSingolaReg &e, const QDate &to)
{
    enum { ColData = 1 };
    QAbstractItemModel *m = e.Grid->model();
    e.Grid->setCurrentIndex(m->index(0, ColData));
    QTest::mouseClick(e.BM, Qt::LeftButton);
    const bool ok = m->setData(m->index(0, ColData), to.toString("dd/MM/yyyy"), Qt::EditRole);
    QTest::mouseClick(e.BS, Qt::LeftButton);
    return ok;
}

// The window's commands, driven as a person drives them.
struct YearEndWindow {
    ImportWindowFixture &f;

    // The working year, typed and applied with "Aggiorna P.D.".
    void workIn(int year)
    {
        f.window->EAnno->setText(QString::number(year));
        QTest::mouseClick(f.window->BAggiorna, Qt::LeftButton);
    }

    // "Importazione pagamenti" in a working year: the keys offered, and the
    // chosen ones registered on a date typed into their "Data reg.".
    QStringList registerPayments(int year, const QStringList &keys, const QDate &regDate)
    {
        workIn(year);
        QStringList offered;
        f.window->execDialog = [&](QDialog &d) -> int {
            auto *w = qobject_cast<accounting::TFPagReg *>(&d);
            if (!w) {
                ADD_FAILURE() << d.metaObject()->className();
                return 0;
            }
            d.show();
            QList<int> rows;
            for (int i = 0; i < w->payments().size(); ++i) {
                const QString key = w->payments()[i].chiave.trimmed();
                offered << key;
                if (keys.contains(key)) {
                    rows << i;
                    w->Grid->item(i, accounting::TFPagReg::ColDataReg)->setText(regDate.toString("dd/MM/yyyy"));
                }
            }
            if (!rows.isEmpty()) {
                w->selectRows(rows);
                QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
                for (int r : rows)
                    EXPECT_EQ(w->rowColour(r), QColor(Qt::darkGreen)) << offered[r].toStdString();
            }
            QTest::mouseClick(w->BChiudi, Qt::LeftButton);
            return d.result();
        };
        f.window->Importazionepagamenti1->trigger();
        f.window->execDialog = nullptr;
        return offered;
    }

    // "Importazione distinte RIBA" in a working year: the codes offered, and
    // the chosen one registered on a date typed into its "Data reg.".
    QStringList registerBatch(int year, const QString &code, const QDate &regDate)
    {
        workIn(year);
        QStringList offered;
        f.window->execDialog = [&](QDialog &d) -> int {
            auto *w = qobject_cast<accounting::TFRibaTReg *>(&d);
            if (!w) {
                ADD_FAILURE() << d.metaObject()->className();
                return 0;
            }
            d.show();
            int row = -1;
            for (int i = 0; i < w->Grid->rowCount(); ++i) {
                offered << w->Grid->item(i, accounting::TFRibaTReg::ColCodice)->text();
                if (offered.last() == code)
                    row = i;
            }
            if (row >= 0) {
                w->Grid->item(row, accounting::TFRibaTReg::ColDataReg)->setText(regDate.toString("dd/MM/yyyy"));
                w->Grid->selectRow(row);
                const int before = w->Grid->rowCount();
                QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
                EXPECT_EQ(w->Grid->rowCount(), before - 1) << "registered, the batch leaves the list";
            }
            QTest::mouseClick(w->BChiudi, Qt::LeftButton);
            return d.result();
        };
        f.window->ImportazioneRIBA1->trigger();
        f.window->execDialog = nullptr;
        return offered;
    }

    // Clicks a line of the registration in the main window's grid.
    bool select(int nReg, const QDate &data)
    {
        workIn(data.year());
        ui::DBGrid *grid = f.window->DBGrid1;
        QAbstractItemModel *m = grid->model();
        for (int row = 0; row < m->rowCount(); ++row) {
            const QModelIndex number = m->index(row, 1), date = m->index(row, 2);
            if (number.data().toString().trimmed() != QString::number(nReg)
                || date.data().toString().trimmed() != data.toString("dd/MM/yyyy"))
                continue;
            grid->scrollTo(number);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(number).center());
            const engine::Table &regs = *f.window->dm().TRegistrazioni;
            return regs.fieldByName("NReg").asInteger() == nReg && regs.fieldByName("Data").asDate() == data;
        }
        return false;
    }

    // Answers the program's own message box with the button of that text.
    // A box its script leaves open is cancelled, as if answered "No": the
    // click waits for the box on the screen and for the box to go.
    static std::function<void(QDialog &)> answer(const QString &button, QString *asked = nullptr)
    {
        return [button, asked](QDialog &d) {
            auto *box = qobject_cast<QMessageBox *>(&d);
            ASSERT_NE(box, nullptr) << d.metaObject()->className();
            if (asked)
                *asked = box->text();
            press(box, buttonOf(box, button));
        };
    }

    // Clicks a button of the program's message box once the box is on the
    // screen, and waits for it to go.
    static void press(QMessageBox *box, QAbstractButton *button)
    {
        ASSERT_NE(button, nullptr) << box->text().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box)) << box->text().toStdString();
        QPointer<QMessageBox> shown(box);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }))
            << "the box stayed after a click on " << button->text().toStdString();
    }

    static QAbstractButton *buttonOf(QMessageBox *box, const QString &text)
    {
        for (QAbstractButton *b : box->buttons())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    // "Cancella" on the registration, its question answered "Sì".
    bool remove(int nReg, const QDate &data)
    {
        if (!select(nReg, data)) {
            ADD_FAILURE() << "registration " << nReg << " of " << data.toString("dd/MM/yyyy").toStdString() << " not shown";
            return false;
        }
        testsupport::ModalScripts modal;
        QString asked;
        modal.scripts.push_back(answer(QString::fromUtf8("&Sì"), &asked));
        QTest::mouseClick(f.window->BCancella, Qt::LeftButton);
        EXPECT_EQ(asked, QString::fromUtf8("Cancellare tutte le scritture collegate alla registrazione n° «%1»?").arg(nReg));
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
        return modal.unexpected.isEmpty();
    }

    // "Modifica" on the registration: its first line's date typed over and
    // stored with "Salva"; then the window is closed (the registration stays
    // on its new date) or left with "Esci senza salvare", answered "Sì" (the
    // books go back to what they were when it opened).
    bool redate(int nReg, const QDate &data, const QDate &newDate, bool esci)
    {
        if (!select(nReg, data)) {
            ADD_FAILURE() << "registration " << nReg << " of " << data.toString("dd/MM/yyyy").toStdString() << " not shown";
            return false;
        }
        bool ok = false;
        testsupport::ModalScripts modal;
        f.window->execDialog = [&](QDialog &d) -> int {
            auto *e = qobject_cast<accounting::TWSingolaReg *>(&d);
            if (!e) {
                ADD_FAILURE() << d.metaObject()->className();
                return 0;
            }
            d.show();
            ok = typeFirstDateAndSave(*e, newDate);
            EXPECT_TRUE(ok) << "the date typed";
            if (esci) {
                modal.scripts.push_back(answer(QString::fromUtf8("&Sì")));
                QTest::mouseClick(e->BEsci, Qt::LeftButton);
            } else {
                e->close();
            }
            EXPECT_FALSE(e->isVisible()) << "the editor closed";
            return d.result();
        };
        QTest::mouseClick(f.window->BModifica, Qt::LeftButton);
        f.window->execDialog = nullptr;
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
        return ok && modal.unexpected.isEmpty();
    }

    // The trial balance's totals of the two years (Dare, Avere) of an account,
    // in cents; with totalize false, as the last totalling left them.
    std::pair<qint64, qint64> totals(const QString &csp, bool totalize = true)
    {
        if (totalize) {
            EXPECT_TRUE(f.window->dm().TotalizzaPDC(0, QDate(2026, 1, 1), QDate(2027, 12, 31)));
        }
        engine::Statement st = f.ws->db.prepare("SELECT TotDare, TotAvere FROM PDC WHERE CSP = ?1");
        st.bind(1, csp);
        if (!st.next())
            return {-1, -1};
        return {core::ToUnits(st.value(0).toDouble(), 2, core::RoundRule::HalfAway),
                core::ToUnits(st.value(1).toDouble(), 2, core::RoundRule::HalfAway)};
    }
};

// What the books must hold: the registrations, each with what it booked.
struct BooksModel {
    struct Key {
        int year = 0, nReg = 0;
        auto operator<=>(const Key &) const = default;
    };
    struct Registration {
        QDate data;
        QList<int> receipts;
        int batch = -1;
    };
    QList<Receipt> receipts;
    QList<Batch> batches;
    std::map<Key, Registration> registrations;

    Key next(const QDate &data) const
    {
        int last = 0;
        for (const auto &[k, r] : registrations)
            if (k.year == data.year())
                last = std::max(last, k.nReg);
        return {data.year(), last + 1};
    }
    std::optional<Key> bookingOfReceipt(int i) const
    {
        for (const auto &[k, r] : registrations)
            if (r.receipts.contains(i))
                return k;
        return std::nullopt;
    }
    std::optional<Key> bookingOfBatch(int i) const
    {
        for (const auto &[k, r] : registrations)
            if (r.batch == i)
                return k;
        return std::nullopt;
    }
    // The receipts and batches of a year that wait to be booked.
    QStringList waitingReceipts(int year) const
    {
        QStringList out;
        for (int i = 0; i < receipts.size(); ++i)
            if (receipts[i].date.year() == year && !bookingOfReceipt(i))
                out << receipts[i].key();
        out.sort();
        return out;
    }
    QStringList waitingBatches(int year) const
    {
        QStringList out;
        for (int i = 0; i < batches.size(); ++i)
            if (batches[i].presented.year() == year && !bookingOfBatch(i))
                out << batches[i].code;
        out.sort();
        return out;
    }
    Key bookReceipts(const QList<int> &which, const QDate &data)
    {
        const Key k = next(data);
        registrations[k] = {data, which, -1};
        return k;
    }
    Key bookBatch(int which, const QDate &data)
    {
        const Key k = next(data);
        registrations[k] = {data, {}, which};
        return k;
    }
    // A registration given another date: another year gives it the next
    // number there, and its bookings follow.
    Key redate(const Key &k, const QDate &data)
    {
        Registration r = registrations.at(k);
        registrations.erase(k);
        r.data = data;
        const Key to = data.year() == k.year ? Key{k.year, k.nReg} : next(data);
        registrations[to] = r;
        return to;
    }
    // Customer (Avere), cash (Dare) and bills presented (Dare), in cents.
    qint64 customer() const { return cash() + bills(); }
    qint64 cash() const
    {
        qint64 sum = 0;
        for (const auto &[k, r] : registrations)
            for (int i : r.receipts)
                sum += receipts[i].cents;
        return sum;
    }
    qint64 bills() const
    {
        qint64 sum = 0;
        for (const auto &[k, r] : registrations)
            if (r.batch >= 0)
                sum += batches[r.batch].cents();
        return sum;
    }
};

inline QString keyText(const BooksModel::Key &k)
{
    return QString("%1/%2").arg(k.nReg).arg(k.year);
}

// How the books hold against the model: each registration as the model has
// it, each batch and payment booked exactly by the registration that exists
// for it and only once, the lists offering exactly what waits, and the trial
// balance. Empty when they agree; otherwise what differs, one line each.
inline QStringList booksDiffer(YearEndWindow &w, const BooksModel &model)
{
    engine::Database &db = w.f.ws->db;
    QStringList out;
    // The registrations stored.
    QStringList stored, wanted;
    {
        engine::Statement st = db.prepare("SELECT DISTINCT NReg, Data FROM Registrazioni ORDER BY Data, NReg");
        while (st.next())
            stored << QString("%1 %2").arg(st.value(0).toString(), st.value(1).toString());
    }
    for (const auto &[k, r] : model.registrations)
        wanted << QString("%1 %2").arg(k.nReg).arg(r.data.toString(Qt::ISODate));
    stored.sort();
    wanted.sort();
    if (stored != wanted)
        out << "registrations " + stored.join(", ") + " where the model has " + wanted.join(", ");

    // A booking: its number and year, and the registrations whose lines name it.
    auto check = [&](const QString &what, const QString &table, const QString &keyField, const QString &key,
                     const QString &linesWhere, const QVariantList &params, const std::optional<BooksModel::Key> &booked) {
        engine::Statement st = db.prepare(QString("SELECT NREG, ANNOREG FROM %1 WHERE %2 = ?1").arg(table, keyField));
        st.bind(1, key);
        QString number = "?";
        if (st.next())
            number = st.value(0).isNull() && st.value(1).isNull()
                         ? QString("none")
                         : QString("%1/%2").arg(st.value(0).toString(), st.value(1).toString());
        const QString want = booked ? keyText(*booked) : QString("none");
        if (number != want)
            out << QString("%1 %2 carries %3 where the model has %4").arg(what, key, number, want);
        QStringList naming;
        engine::Statement lines = db.prepare("SELECT NReg, Data FROM Registrazioni WHERE " + linesWhere);
        for (int i = 0; i < params.size(); ++i)
            lines.bind(i + 1, params[i]);
        while (lines.next())
            naming << QString("%1/%2").arg(lines.value(0).toString(), lines.value(1).toString().left(4));
        if (naming != (booked ? QStringList{keyText(*booked)} : QStringList{}))
            out << QString("%1 %2 is booked by [%3] where the model has %4").arg(what, key, naming.join(", "), want);
    };
    for (int i = 0; i < model.receipts.size(); ++i) {
        const Receipt &r = model.receipts[i];
        check("payment", "PAGRISC", "CHIAVE", r.key(), "NFatt = ?1 AND Descrizione LIKE 'Risc. fatt. %'", {r.doc},
              model.bookingOfReceipt(i));
    }
    for (int i = 0; i < model.batches.size(); ++i) {
        const Batch &b = model.batches[i];
        check("batch", "RIBAT", "CODICEUNIC", b.code, "Descrizione = ?1", {QString("Pres. RIBA " + b.code)},
              model.bookingOfBatch(i));
    }

    // What the lists offer.
    accounting::Books &books = w.f.window->dm().books();
    for (int year : {2026, 2027}) {
        QStringList payments, batches;
        for (const accounting::PaymentImport::Payment &p : accounting::PaymentImport::LoadPayments(books, year))
            payments << p.chiave.trimmed();
        for (const accounting::PaymentImport::Batch &b : accounting::PaymentImport::LoadBatches(books, year))
            batches << b.codiceUnic.trimmed();
        payments.sort();
        batches.sort();
        if (payments != model.waitingReceipts(year))
            out << QString("payments offered in %1: %2 where the model has %3")
                       .arg(year)
                       .arg(payments.join(", "), model.waitingReceipts(year).join(", "));
        if (batches != model.waitingBatches(year))
            out << QString("batches offered in %1: %2 where the model has %3")
                       .arg(year)
                       .arg(batches.join(", "), model.waitingBatches(year).join(", "));
    }

    // The trial balance of the two years.
    const struct {
        const char *csp;
        qint64 dare, avere;
    } accounts[] = {{"10-1-C1", 0, model.customer()}, {"15-2", model.cash(), 0}, {"15-3", model.bills(), 0}};
    bool totalize = true;
    for (const auto &a : accounts) {
        const auto [dare, avere] = w.totals(a.csp, totalize);
        totalize = false;
        if (dare != a.dare || avere != a.avere)
            out << QString("trial balance %1: Dare %2 Avere %3 where the model has Dare %4 Avere %5")
                       .arg(a.csp)
                       .arg(fromCents(dare), 0, 'f', 2)
                       .arg(fromCents(avere), 0, 'f', 2)
                       .arg(fromCents(a.dare), 0, 'f', 2)
                       .arg(fromCents(a.avere), 0, 'f', 2);
    }
    return out;
}

} // namespace acctfixture
