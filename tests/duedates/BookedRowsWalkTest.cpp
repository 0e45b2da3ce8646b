// What the accounts hold stays as it is by every path of the due-date
// register: a payment booked in the accounts (NREG, ANNOREG), the due date it
// was booked from, and a registered batch with its receipts. The test does not
// list the commands: it walks every action (menus, pop-up menu, sub-menus,
// shortcuts), every button and a set of keys of the register's window, runs
// each on every guarded row as a person would (the forms changed and
// confirmed, every question answered Yes), and holds what the accounts read
// unchanged. A new command that writes these rows past the data module's
// checks makes it fail.

#include "RegisterFixture.h"

#include "core/CompanyData.h"
#include "tests/support/DataRules.h"

#include "duedates/TWInsePagRisc.h"
#include "duedates/TWInseScad.h"
#include "tests/support/ModalScripts.h"
#include "ui/DBNavigator.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

using namespace duedates;
using platform::ScriptedUserInteraction;
using regtest::click;
using regtest::typeInto;

namespace {

class BookedRowsWalkTest : public RegisterFixture {
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        ui.defaultYesNo = true;
        // A collection paid in full and one paid in part, both booked by
        // Semprulo as registration 7 of 2004.
        Row paidIn = due("A", 200, QDate(2004, 4, 15), "C0001", "BONIFICO");
        booked = store->InsertDueDate(paidIn);
        store->InsertPayment(payment(booked, 200));
        Row partly = due("A", 300, QDate(2004, 4, 20), "C0002", "RIMESSA DIRETTA");
        partlyBooked = store->InsertDueDate(partly);
        store->InsertPayment(payment(partlyBooked, 120));
        db.exec("UPDATE PAGRISC SET NREG = 7, ANNOREG = 2004");
        // A batch of two receipts registered as registration 12 of 2004.
        Row b;
        b.insert("CCINTERESS", "B1");
        batch = store->InsertBatch(b);
        first = store->InsertDueDate(due("A", 100, QDate(2004, 4, 30)));
        second = store->InsertDueDate(due("A", 150, QDate(2004, 5, 31), "C0002"));
        store->IncludeInBatch(first, batch, "B1");
        store->IncludeInBatch(second, batch, "B1");
        db.exec("UPDATE RIBAT SET NREG = 12, ANNOREG = 2004 WHERE CODICEUNIC = ?", {batch});
        // The two registrations, as Semprulo made them, and the firm whose books they are.
        db.exec("INSERT INTO PDC (Conto, Sottoconto, CSP) VALUES ('1200', '0001', '1200-0001'), "
                "('1200', '0002', '1200-0002'), ('1300', '0001', '1300-0001')");
        db.exec("INSERT INTO Registrazioni (Codice, NReg, NRiga, Data, ContoSottoconto, Conto, SottoConto, Dare, Avere, "
                "Descrizione) VALUES (1, 7, 1, '2004-03-01', '1300-0001', '1300', '0001', 320, 0, NULL), "
                "(2, 7, 2, '2004-03-01', '1200-0001', '1200', '0001', 0, 320, NULL), "
                "(3, 12, 1, '2004-05-31', '1200-0001', '1200', '0001', 0, 100, 'Pres. RIBA C0001 fatt. n. 15'), "
                "(4, 12, 2, '2004-05-31', '1200-0001', '1200', '0001', 0, 150, 'Pres. RIBA C0002 fatt. n. 15'), "
                "(5, 12, 3, '2004-05-31', '1200-0002', '1200', '0002', 250, 0, 'Pres. RIBA ' || ?1)",
                {batch});
        ASSERT_TRUE(core::SaveCompanyData(db, core::SampleCompanyData()));
        ASSERT_EQ(rules.check(db.dataFolder()).join('\n').toStdString(), "");
    }
    testsupport::DataRules rules;

    Row payment(const QString &dueKey, double amount)
    {
        Row p;
        p.insert("RIFSCADENZ", dueKey);
        p.insert("PRP", "R");
        p.insert("DESCROP", "RISCOSSIONE");
        p.insert("DATAPAGRIS", QDate(2004, 3, 1));
        p.insert("IMPORTO", amount);
        p.insert("VALUTA", "E");
        p.insert("CCINTERESS", "B1");
        return p;
    }

    // What the accounts hold, as stored: every booked payment whole, what its
    // registration read of its due date, and what the registered batch and
    // its receipts ask of the bank and booked.
    QString held()
    {
        const auto rows = [this](const QString &sql, const QVariantList &params = {}) {
            QStringList out;
            engine::Statement st = db.prepare(sql);
            for (int i = 0; i < params.size(); ++i)
                st.bind(i + 1, params[i]);
            while (st.next()) {
                QStringList values;
                for (int c = 0; c < st.columnCount(); ++c)
                    values << st.value(c).toString();
                out << values.join(QLatin1Char('|'));
            }
            return out.join(QLatin1Char('\n'));
        };
        return rows("SELECT * FROM PAGRISC WHERE NREG > 0 ORDER BY CHIAVE") + QStringLiteral("\n--\n")
               + rows("SELECT CHIAVE, DATA, RIFSOGG, CODDOC, TIPODOC, TIPOSCAD FROM SCADENZE WHERE CHIAVE IN (?, ?) "
                      "ORDER BY CHIAVE",
                      {booked, partlyBooked})
               + QStringLiteral("\n--\n")
               + rows("SELECT CHIAVE, DATA, RIFSOGG, CLIENTE, BANCACLI, DESC1, DESC2, CODDOC, TIPOSCAD, IMPORTO, "
                      "VALUTA, PAGCONRIBA, CCINTERESS, CHIAVEACC FROM SCADENZE WHERE CHIAVE IN (?, ?) OR PAGCONRIBA = ? "
                      "ORDER BY CHIAVE",
                      {first, second, batch})
               + QStringLiteral("\n--\n")
               + rows("SELECT CODICEUNIC, DATAPRES, CCINTERESS, VALUTAEI, NREG, ANNOREG FROM RIBAT WHERE CODICEUNIC = ?",
                      {batch});
    }

    // A person in a form: changes what it shows and confirms it.
    static void person(QDialog &d)
    {
        if (auto *f = dynamic_cast<TWInsePagRisc *>(&d)) {
            typeInto(f->EditIMPORTO, "150");
            click(f->BRegistra);
        } else if (auto *f = dynamic_cast<TWInseScad *>(&d)) {
            typeInto(f->EditIMPORTO, "150");
            typeInto(f->EditCODDOC, "99");
            typeInto(f->RxDBComboEdit1, "C0002");
            typeInto(f->DBComboBox3->lineEdit(), "N");
            click(f->BRegistra);
        } else {
            // Any other form or list: its confirming button.
            for (QPushButton *b : d.findChildren<QPushButton *>()) {
                const QString t = b->text().remove(QLatin1Char('&')).trimmed().toUpper();
                if (b->isVisible() && b->isEnabled()
                    && (b->isDefault() || t == QLatin1String("OK") || t.startsWith(QLatin1String("REGISTRA"))
                        || t.startsWith(QLatin1String("CONFERMA")))) {
                    click(b);
                    break;
                }
            }
        }
    }

    // The register with the guarded row `key` current on the page: the due
    // date on the first page, its payments and the batches on the second.
    void stand(const QString &key, int page)
    {
        if (!reg || !reg->isVisible()) {
            reg.reset();
            open();
        }
        TWScadenze &w = *reg;
        regtest::showActive(w);
        if (w.QScad->isEditing())
            w.QScad->cancel();
        if (w.QRiba->isActive() && w.QRiba->isEditing())
            w.QRiba->cancel();
        w.PageControl1->setCurrentIndex(0);
        QApplication::processEvents();
        w.RunFilter();
        if (listed().contains(key))
            clickRow(key);
        w.PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        if (page == 1 && w.QRiba->isActive()) {
            // The registered batch current in its grid.
            for (w.QRiba->first(); !w.QRiba->eof(); w.QRiba->next())
                if (w.CurrentBatchCode() == batch)
                    break;
        }
        (page == 0 ? static_cast<QWidget *>(w.RxDBGrid1) : w.DBGridPR)->setFocus();
        QApplication::processEvents();
    }

    struct Command {
        QString name;
        std::function<void()> run;
    };

    // Every command of the register's window, found in the window itself.
    QList<Command> commands()
    {
        QList<Command> out;
        TWScadenze &w = *reg;
        QSet<QAction *> seen;
        for (QAction *a : w.findChildren<QAction *>()) {
            if (a->isSeparator() || a->menu() || a->text().isEmpty() || seen.contains(a))
                continue;
            seen.insert(a);
            const QString name = QStringLiteral("azione \"%1\"").arg(a->text());
            const QString objectName = a->objectName();
            const QString text = a->text();
            out << Command{name, [this, objectName, text] {
                               // The action of the window now shown: by its name, else by its
                               // text (a text may name the current batch).
                               for (QAction *b : reg->findChildren<QAction *>())
                                   if (objectName.isEmpty() ? b->text() == text : b->objectName() == objectName) {
                                       b->trigger();
                                       break;
                                   }
                           }};
        }
        for (QAbstractButton *b : w.findChildren<QAbstractButton *>()) {
            if (b->objectName().isEmpty() && b->text().isEmpty() && b->toolTip().isEmpty())
                continue;
            const QString objectName = b->objectName();
            const QString label = b->text().isEmpty() ? b->toolTip() : b->text();
            const QString parentName = b->parentWidget() ? b->parentWidget()->objectName() : QString();
            out << Command{QStringLiteral("pulsante \"%1\" (%2/%3)").arg(label, parentName, objectName),
                           [this, objectName, label, parentName] {
                               for (QAbstractButton *c : reg->findChildren<QAbstractButton *>()) {
                                   const QString l = c->text().isEmpty() ? c->toolTip() : c->text();
                                   const QString p = c->parentWidget() ? c->parentWidget()->objectName() : QString();
                                   if (c->objectName() == objectName && l == label && p == parentName) {
                                       if (c->isVisible() && c->isEnabled())
                                           click(c);
                                       break;
                                   }
                               }
                           }};
        }
        // Keys in the grids, and a value typed into the current cell and posted.
        for (const QKeySequence &key : {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                                       QKeySequence(Qt::Key_Insert), QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_F3),
                                       QKeySequence(Qt::Key_F4), QKeySequence(Qt::Key_F5), QKeySequence(Qt::Key_F6),
                                       QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_Return)}) {
            out << Command{QStringLiteral("tasto %1").arg(key.toString()), [key] {
                               QWidget *focus = QApplication::focusWidget();
                               if (focus)
                                   QTest::keyClick(focus, key[0].key(), key[0].keyboardModifiers());
                               QApplication::processEvents();
                           }};
        }
        for (const char *gridName : {"DBGridPR", "DBGridRiba"}) {
            const QString name = QString::fromLatin1(gridName);
            out << Command{QStringLiteral("valore scritto in %1").arg(name), [this, name] {
                               auto *grid = reg->findChild<ui::DBGrid *>(name);
                               if (!grid || !grid->isVisible() || !grid->model() || grid->model()->rowCount() == 0)
                                   return;
                               for (int c = 0; c < grid->model()->columnCount(); ++c) {
                                   const QModelIndex cell = grid->currentIndex().isValid()
                                                                ? grid->model()->index(grid->currentIndex().row(), c)
                                                                : grid->model()->index(0, c);
                                   QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                                     grid->visualRect(cell).center());
                                   QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
                                   QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                                   QApplication::processEvents();
                               }
                           }};
        }
        return out;
    }

    QString booked, partlyBooked, batch, first, second;
};

TEST_F(BookedRowsWalkTest, NoCommandOfTheRegisterChangesWhatTheAccountsHold)
{
    open();
    const QString before = held();
    ASSERT_FALSE(before.isEmpty());
    struct Place {
        QString key;
        int page;
    };
    const Place places[] = {{booked, 0}, {booked, 1}, {partlyBooked, 0}, {partlyBooked, 1},
                            {first, 0},  {first, 1},  {second, 1}};
    const QList<Command> all = commands();
    ASSERT_GT(all.size(), 30) << "the window's commands were not found";
    QStringList refusedAsBooked, refusedAsRegistered;
    for (const Place &place : places) {
        for (const Command &c : all) {
            stand(place.key, place.page);
            SCOPED_TRACE(QStringLiteral("%1 sulla scadenza %2, pagina %3").arg(c.name, place.key).arg(place.page).toStdString());
            ui.clear();
            driver.scripts.clear();
            for (int i = 0; i < 6; ++i)
                driver.scripts.push_back(&BookedRowsWalkTest::person);
            c.run();
            QApplication::processEvents();
            driver.scripts.clear();
            const QString now = held();
            EXPECT_EQ(now, before);
            EXPECT_EQ(rules.check(db.dataFolder()).join('\n').toStdString(), "");
            // Seen once: the next commands would start from what is stored now.
            if (now != before)
                return;
            for (const QString &t : ui.texts(ScriptedUserInteraction::Shown::Warning)) {
                if (t.contains(QLatin1String("registrazione n. 7 del 2004")))
                    refusedAsBooked << c.name;
                if (t.contains(QLatin1String("registrazione n. 12 del 2004")))
                    refusedAsRegistered << c.name;
            }
        }
    }
    // The walk reached the writers of the guarded rows, and each refusal
    // named the registration by number and year.
    refusedAsBooked.removeDuplicates();
    refusedAsRegistered.removeDuplicates();
    EXPECT_GE(refusedAsBooked.size(), 2) << refusedAsBooked.join(QLatin1String(", ")).toStdString();
    EXPECT_GE(refusedAsRegistered.size(), 4) << refusedAsRegistered.join(QLatin1String(", ")).toStdString();
}

// The refusal at the writer itself, for a caller that does not ask first.
TEST_F(BookedRowsWalkTest, TheDataModuleRefusesABookedPaymentNamingItsRegistration)
{
    const QString key = booked + QStringLiteral("/1");
    const QString refusal = store->BookedPaymentRefusal(key);
    EXPECT_EQ(refusal, QStringLiteral("Il pagamento %1 è registrato in contabilità (registrazione n. 7 del 2004): non "
                                      "può essere cambiato né cancellato. Per cambiarlo, cancellare prima la "
                                      "registrazione in contabilità.")
                           .arg(key));
    const QString before = held();
    const auto refused = [&](const std::function<void()> &write) {
        try {
            write();
        } catch (const engine::EngineError &e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(refused([&] { store->UpdatePayment(key, payment(booked, 150)); }), refusal);
    EXPECT_EQ(refused([&] { store->DeletePayment(key); }), refusal);
    Row moved;
    moved.insert("RIFSOGG", "C0002");
    EXPECT_TRUE(refused([&] { store->UpdateDueDate(booked, moved); }).contains("registrazione n. 7 del 2004"));
    EXPECT_EQ(held(), before);
    // Once the registration is deleted in the accounts, the payment is the register's again.
    db.exec("UPDATE PAGRISC SET NREG = NULL, ANNOREG = NULL WHERE CHIAVE = ?", {key});
    EXPECT_NO_THROW(store->UpdatePayment(key, payment(booked, 150)));
    EXPECT_DOUBLE_EQ(store->Payment(key)->value("IMPORTO").toDouble(), 150);
    EXPECT_FALSE(store->DeletePayment(key));
    EXPECT_FALSE(store->Payment(key));
}

} // namespace

namespace {

// The same refusals with the forms run as the program runs them (exec).
class BookedRowsRealFormsTest : public BookedRowsWalkTest {
protected:
    void SetUp() override
    {
        BookedRowsWalkTest::SetUp();
        realModal = true;
    }
};

TEST_F(BookedRowsRealFormsTest, TheFormsRefuseWhatTheAccountsHoldAndKeepTheirTyping)
{
    TWScadenze &w = open();
    const QString before = held();
    testsupport::ModalScripts modals;
    // The due date booked from: the customer typed is refused, the form stays open.
    bool keptOpen = false;
    modals.scripts.push_back([&](QDialog &d) {
        auto &f = dynamic_cast<TWInseScad &>(d);
        typeInto(f.RxDBComboEdit1, "C0002");
        click(f.BRegistra);
        keptOpen = f.isVisible();
        EXPECT_EQ(f.RxDBComboEdit1->text(), "C0002");
        click(f.BEsci);
    });
    clickRow(booked);
    ui.clear();
    click(w.BVaria);
    EXPECT_TRUE(keptOpen);
    ASSERT_EQ(ui.texts(ScriptedUserInteraction::Shown::Warning).size(), 1);
    EXPECT_TRUE(ui.texts(ScriptedUserInteraction::Shown::Warning).first().contains("registrazione n. 7 del 2004"));
    // Its payment: refused before any form opens, by "Varia" and by "Cancella".
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    for (QPushButton *button : {w.BVaria, w.BCancella}) {
        ui.clear();
        click(button);
        EXPECT_EQ(ui.texts(), QStringList{store->BookedPaymentRefusal(booked + QStringLiteral("/1"))});
    }
    EXPECT_EQ(modals.seen, QStringList{QStringLiteral("TWInseScad")});
    EXPECT_TRUE(modals.unexpected.isEmpty()) << modals.unexpected.join(',').toStdString();
    EXPECT_EQ(held(), before);
}

} // namespace
