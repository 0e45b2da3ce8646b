// The date of the due-date and payment forms refused with the program's own
// message box, the forms run by the register as the program runs them: Enter
// on the refusal's OK registers nothing and leaves the form open with the
// keyboard in the date; the date then typed at once is the date registered.

#include "RegisterFixture.h"
#include "tests/shell/MainWindowFixture.h"
#include "tests/support/ModalScripts.h"

#include "duedates/DueDateCommand.h"
#include "duedates/TDMTabelleScad.h"
#include "duedates/TWInsePagRisc.h"
#include "duedates/TWInseScad.h"

#include <QAction>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>

using duedates::TWScadenze;

namespace {

class EntryFormRefusalBoxTest : public MainWindowFixture {
protected:
    // The program started with its own message boxes, one due date stored,
    // and the register opened from the main window's menu.
    TWScadenze *openRegister()
    {
        plainDialogs = true;
        shell::TFTarvello &w = makeWindow();
        duedates::InstallDueDateCommand(w);
        {
            testsupport::ModalScripts startup;
            start();
        }
        EXPECT_TRUE(w.StartupDone());
        {
            duedates::TDMTabelleScad tables(w.database(), [&w] { return w.GetWorkingYear(); });
            duedates::Row r;
            r.insert("TIPOSCAD", QStringLiteral("P"));
            r.insert("IMPORTO", 1000.0);
            r.insert("DATA", QDate(2026, 11, 28));
            r.insert("VALUTA", QStringLiteral("E"));
            r.insert("STATOPAG", QStringLiteral("N"));
            r.insert("PAGCONRIBA", QStringLiteral("N"));
            m_key = tables.InsertDueDate(r);
        }
        regtest::showActive(w);
        w.Action("GestioneSCADENZE1")->trigger();
        TWScadenze *reg = duedates::DueDateRegister(w);
        EXPECT_TRUE(reg);
        if (reg) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == reg; }, 5000));
        }
        return reg;
    }

    // The form that the register opens is worked by `form`; the refusal's
    // box that comes up over it is answered with Enter, its text kept.
    template <typename Form>
    void work(TWScadenze &reg, const std::function<void(Form &)> &form, QStringList &said)
    {
        testsupport::ModalScripts modal;
        modal.scripts.push_back([&](QDialog &d) { form(static_cast<Form &>(d)); });
        modal.scripts.push_back([&](QDialog &d) {
            auto *box = qobject_cast<QMessageBox *>(&d);
            ASSERT_TRUE(box) << d.metaObject()->className();
            said << box->text();
            // Enter goes where the keyboard is once the box holds it, as a
            // person's does: a busy machine activates the box a little later.
            ASSERT_TRUE(QTest::qWaitFor([box] {
                QWidget *focus = QApplication::focusWidget();
                return focus && box->isAncestorOf(focus);
            })) << "the keyboard never reached the box";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        regtest::click(reg.BInserisci);
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
        EXPECT_TRUE(modal.scripts.empty()) << modal.seen.join(", ").toStdString();
    }

    // The register's row of that key made current, as a click on it does.
    static void clickRow(TWScadenze &reg, const QString &key)
    {
        engine::Query &q = *reg.QScad;
        int row = -1;
        for (int r = 1; r <= q.recordCount() && row < 0; ++r)
            if (q.displayText(*q.recordAt(r), q.fieldByName("CHIAVE").index()) == key)
                row = r - 1;
        ASSERT_GE(row, 0) << key.toStdString();
        ui::DBGrid *grid = reg.RxDBGrid1;
        const QModelIndex index = grid->model()->index(row, 2);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        QApplication::processEvents();
        ASSERT_EQ(reg.CurrentKey(), key);
    }
    // The dates of the due dates added to the one stored at the start.
    QStringList addedDates(TWScadenze &reg) const
    {
        QStringList dates;
        engine::Statement keys = reg.store().database().prepare(QStringLiteral("SELECT CHIAVE FROM SCADENZE"));
        while (keys.next())
            if (keys.textValue(0) != m_key)
                dates << reg.store().DueDate(keys.textValue(0))->value("DATA").toDate().toString(Qt::ISODate);
        return dates;
    }

    QString m_key;
};

// Types `typed` at once where the form puts the keyboard and presses Return;
// what the form is like once the refusal's box is answered; then the date
// mended and registered with Alt+R.
struct Attempt {
    bool open = false;
    bool keyboardInDate = false;

    template <typename Form> void run(Form &f, const QString &typed)
    {
        ASSERT_TRUE(QTest::qWaitFor([&f] { return QApplication::focusWidget() == f.EditData; }));
        QTest::keyClicks(f.EditData, typed);
        QTest::keyClick(f.EditData, Qt::Key_Return);
        open = f.isVisible() && f.result() != QDialog::Accepted;
        keyboardInDate = QTest::qWaitFor([&f] { return QApplication::focusWidget() == f.EditData; });
        if (!open)
            return;
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("15/12/2026"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.isVisible(); })) << "registered";
    }
};

TEST_F(EntryFormRefusalBoxTest, EnterOnTheRefusalRegistersNothingAndTheDateTypedNextIsRegistered)
{
    TWScadenze *reg = openRegister();
    ASSERT_TRUE(reg);
    const char *const refused[] = {"31/02/2026", "31/11/2026", "01/12/0000", "30/0/2027"};
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        const QString expected = QStringLiteral("non è una data valida.");
        // A new due date.
        {
            reg->PageControl1->setCurrentIndex(0);
            QApplication::processEvents();
            const QStringList before = addedDates(*reg);
            Attempt a;
            QStringList said;
            work<duedates::TWInseScad>(*reg, [&](duedates::TWInseScad &f) { a.run(f, QString::fromLatin1(text)); },
                                       said);
            ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
            EXPECT_TRUE(said[0].startsWith(QStringLiteral("«Data scadenza»: ")) && said[0].endsWith(expected))
                << said[0].toStdString();
            EXPECT_TRUE(a.open);
            EXPECT_TRUE(a.keyboardInDate);
            EXPECT_EQ(addedDates(*reg), before + QStringList{QStringLiteral("2026-12-15")});
        }
        // A payment of the first due date.
        {
            clickRow(*reg, m_key);
            reg->PageControl1->setCurrentIndex(1);
            QApplication::processEvents();
            const qsizetype before = reg->store().Payments(m_key).size();
            Attempt a;
            QStringList said;
            work<duedates::TWInsePagRisc>(
                *reg, [&](duedates::TWInsePagRisc &f) { a.run(f, QString::fromLatin1(text)); }, said);
            ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
            EXPECT_TRUE(said[0].startsWith(QStringLiteral("«Data operazione»: ")) && said[0].endsWith(expected))
                << said[0].toStdString();
            EXPECT_TRUE(a.open);
            EXPECT_TRUE(a.keyboardInDate);
            const QList<duedates::Row> payments = reg->store().Payments(m_key);
            ASSERT_EQ(payments.size(), before + 1);
            EXPECT_EQ(payments.last().value("DATAPAGRIS").toDate().toString(Qt::ISODate), QStringLiteral("2026-12-15"));
        }
    }
}

} // namespace
