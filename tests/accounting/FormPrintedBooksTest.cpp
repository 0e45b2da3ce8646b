// What the official books printed stays printed: two Semprulo windows on one
// data folder, each on its own connection, one printing the journal or a VAT
// register final while the other has a registration open, deletes one or
// books one late.

#include "AccountingFixture.h"
#include "MainWindowPeriod.h"

#include "accounting/ReportOutput.h"
#include "accounting/TFIntIVA.h"
#include "accounting/TFTipoRegistro.h"
#include "accounting/TWAnte.h"
#include "accounting/TWPrincipale.h"
#include "accounting/TWSingolaReg.h"
#include "accounting/TextReport.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "tests/support/ModalScripts.h"
#include "ui/DBEdit.h"
#include "ui/DateEdit.h"
#include "ui/DatasetGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace acctfixture;
using accounting::TWPrincipale;
using accounting::TWSingolaReg;

namespace {

// Column indexes of the registration editor's grid that the tests type into: the account, the
// description, and the Dare and Avere amounts.
enum EditorColumn { ColConto = 2, ColDescr = 3, ColDare = 9, ColAvere = 10 };

// One workstation's Semprulo: its own connection, folders and main window,
// the print options answered and the preview read instead of shown.
struct Desk {
    std::unique_ptr<Workstation> own; // null for the fixture's first workstation
    // Points either at `own` or at the fixture's workstation; the desk reaches its database and
    // its scripted answers only through this pointer.
    Workstation *ws = nullptr;
    accounting::ScriptedReportDialogs dialogs;
    std::unique_ptr<TWPrincipale> window;
    // The text of each line of the last preview, filled by showPreview in place of showing the
    // window.
    QStringList shown;

    Desk(testsupport::TempDir &dir, const QString &name, Workstation *existing)
    {
        // Without an existing workstation the desk opens its own on the shared Doc folder, so the
        // two desks work on one data folder through separate connections.
        if (!existing)
            own = std::make_unique<Workstation>(dir.file("Doc"), dir.file(name + "Tmp"));
        ws = existing ? existing : own.get();
        const QString workstation = dir.file(name), program = dir.file(name + "Prg");
        QDir().mkpath(workstation);
        QDir().mkpath(program);
        // The settings are written into the program folder before the window is built on it.
        writeBooksSettings(program);
        window = std::make_unique<TWPrincipale>(ws->db, accounting::StartFolders{workstation, program, "/opt/suite/Semprulo"},
                                                &ws->ui, &dialogs);
        window->show();
        answerPrintOptions(*window);
        // The preview is read into `shown` instead of being shown; it is cleared first, so each
        // print's lines replace those of the one before.
        window->showPreview = [this](accounting::TWAnte &ante) {
            shown.clear();
            for (int i = 0; i < ante.M->count(); ++i)
                shown << ante.M->item(i)->text();
        };
    }
    QAction *action(const char *menu, const char *name)
    {
        // Menus and actions are looked up by their object names under the main window.
        return window->findChild<QMenu *>(menu)->findChild<QAction *>(name);
    }
    void setPeriod(const QString &year, const QString &m1, const QString &m2) { typePeriod(*window, year, m1, m2); }
    // "Stampa giornale" > "Effettiva" on a period of months.
    void printJournalFinal(const QString &year, const QString &m1, const QString &m2)
    {
        setPeriod(year, m1, m2);
        action("Stampagiornale1", "Effettiva1")->trigger();
    }
    // "Stampa bollato" > "IVA Vendite" for one month ("01) Gennaio").
    void printSalesRegisterFinal(const QString &month)
    {
        // The scripted answer picks the month's register; the handler is cleared afterwards so
        // that it does not answer the dialogs of later commands.
        window->execDialog = [month](QDialog &d) { return answerMonthlyRegister(d, month); };
        action("Stampabollato1", "IVAVendite1")->trigger();
        window->execDialog = nullptr;
    }
    // The total line of the last preview.
    QString total() const
    {
        // Returns the first matching line with runs of spaces collapsed, so the tests compare
        // single-spaced text; returns empty when there is none.
        for (const QString &l : shown)
            if (l.contains("TOTALE ..."))
                return l.simplified();
        return {};
    }
    // The carry-forward line of the last preview, spaced the same way; empty when the print has
    // none.
    QString carried() const
    {
        for (const QString &l : shown)
            if (l.contains("Riporto periodo precedente"))
                return l.simplified();
        return {};
    }
    // The preview lines that begin with a date such as "10/03/2026".
    QStringList linesOf(const QString &date) const
    {
        QStringList out;
        for (const QString &l : shown)
            if (l.startsWith(date))
                out << l.simplified();
        return out;
    }
};

// Two workstations on one data folder, each with Semprulo open.
struct TwoDesks : Fixture {
    // The date is fixed at 30 June 2026, so the prints and the date checks do not depend on the
    // day the test runs.
    platform::FixedClock clock{QDate(2026, 6, 30)};
    std::unique_ptr<Desk> a, b;

    TwoDesks()
    {
        platform::setClock(&clock);
        // Automatic protocol numbering is turned off in the fixture's data module.
        ws->dm->registrations().setAutomaticProtocol(false);
        // A is built on the fixture's workstation, so `ws` in the tests is A's; B opens a
        // workstation of its own.
        a = std::make_unique<Desk>(dir, "A", ws.get());
        b = std::make_unique<Desk>(dir, "B", nullptr);
    }
    ~TwoDesks()
    {
        // Both windows are destroyed before the clock is unset.
        a.reset();
        b.reset();
        platform::setClock(nullptr);
    }
    // Saves a new two-line registration, `amount` in Dare on 50-1 and its balance in Avere on
    // 10-10, with causal 0 on each line, and returns it.
    accounting::Registration plain(const QDate &date, double amount, const QString &descr = "Spese")
    {
        accounting::Registration reg;
        reg.data = date;
        reg.lines << line(1, "50-1", amount, 0, descr) << line(2, "10-10", 0, amount, descr);
        for (accounting::Row &l : reg.lines)
            l.insert("CAUSALE", 0);
        ws->dm->registrations().save(reg, std::nullopt);
        return reg;
    }
    accounting::Registration invoice(const QDate &date, const QString &number)
    {
        accounting::Registration reg = salesInvoice(date, number, 100, 22);
        ws->dm->registrations().save(reg, std::nullopt);
        return reg;
    }
    // The rows a query selects: values by "/", rows by ",".
    QString column(const QString &sql) const
    {
        QStringList out;
        engine::Statement st = ws->db.prepare(sql);
        while (st.next()) {
            QStringList values;
            for (int i = 0; i < st.columnCount(); ++i)
                values << st.value(i).toString();
            out << values.join('/');
        }
        // For example, two rows of NRegBol, Dare, Avere holding 9, 50, null and 10, null, 50 give
        // "9/50/,10//50", because a null value reads as empty text.
        return out.join(',');
    }
    // Puts A's main grid on a line of a registration.
    void selectInA(int nReg, int nRiga)
    {
        // The table of A's window is refreshed first, so that registrations saved through the
        // fixture's module since it was last read can be found.
        engine::Table &regs = *a->window->dm().TRegistrazioni;
        regs.refresh();
        ASSERT_TRUE(regs.locate("NReg;NRiga", {nReg, nRiga}));
    }
};

// Writes straight into the model's cell on the current row, without key presses; the check fails
// if the model refuses the value.
void typeCell(TWSingolaReg &e, int column, const QVariant &value)
{
    QAbstractItemModel *m = e.Grid->model();
    EXPECT_TRUE(m->setData(m->index(e.Grid->currentIndex().row(), column), value, Qt::EditRole));
}

// Two lines saved in the open editor from its current line: `amount` in Dare
// on 50-1 (asked for another line: "Sì"), then its balance on 10-10 (asked
// again: "No", the registration is complete).
void balancedPair(TWSingolaReg &e, platform::ScriptedUserInteraction &ui, double amount)
{
    typeCell(e, ColConto, "50-1");
    typeCell(e, ColDare, amount);
    // Each answer is queued before its click, because the question is asked while the save runs.
    ui.yesNoAnswers = {true};
    QTest::mouseClick(e.BS, Qt::LeftButton);
    typeCell(e, ColConto, "10-10");
    ui.yesNoAnswers = {false};
    QTest::mouseClick(e.BS, Qt::LeftButton);
}

// Changes a line of the open editor through "Modifica riga" and "Salva".
void changeLine(TWSingolaReg &e, int row, int column, const QVariant &value)
{
    // The row is selected first, so that "Modifica riga" works on it.
    e.Grid->setCurrentIndex(e.Grid->model()->index(row, ColConto));
    QTest::mouseClick(e.BM, Qt::LeftButton);
    typeCell(e, column, value);
    QTest::mouseClick(e.BS, Qt::LeftButton);
}

} // namespace

TEST(FormPrintedBooks, ASaveAfterAnotherWorkstationsFinalJournalPrintIsRefusedAndTheNumbersStay)
{
    TwoDesks f;
    for (int day = 2; day <= 5; ++day)
        f.plain(QDate(2026, 3, day), 10);
    f.plain(QDate(2026, 3, 10), 50); // registration 5
    f.selectInA(5, 1);
    testsupport::ModalScripts modal;
    modal.scripts.push_back([&](QDialog &d) {
        auto *e = qobject_cast<TWSingolaReg *>(&d);
        ASSERT_TRUE(e);
        // B's final print runs while A's editor is open, so A goes on editing lines that the
        // journal has since numbered.
        f.b->printJournalFinal("2026", "01", "03");
        ASSERT_EQ(f.column("SELECT NRegBol FROM Registrazioni WHERE NReg = 5 ORDER BY NRiga"), "9,10");
        changeLine(*e, 0, ColDare, 80);
        changeLine(*e, 1, ColAvere, 80);
        EXPECT_FALSE(e->isVisible()) << "nothing of it can be stored any more: the window leaves";
    });
    QTest::mouseClick(f.a->window->BModifica, Qt::LeftButton);
    // Only the editor opened as a modal; nothing else came up during the refused saves.
    EXPECT_EQ(modal.seen, QStringList{"WSingolaReg"});
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join('|').toStdString();
    ASSERT_FALSE(f.ws->warnings().isEmpty());
    EXPECT_TRUE(f.ws->warnings().last().contains("stampata sul bollato")) << f.ws->warnings().last().toStdString();
    // Both lines keep their journal numbers and the old amount of 50.
    EXPECT_EQ(f.column("SELECT NRegBol, Dare, Avere FROM Registrazioni WHERE NReg = 5 ORDER BY NRiga"),
              "9/50/,10//50");
    // B's next final print prints them no second time.
    f.b->printJournalFinal("2026", "01", "03");
    EXPECT_TRUE(f.b->linesOf("10/03/2026").isEmpty()) << f.b->shown.join('\n').toStdString();
    // 90 is 4 × 10 plus 50, so the refused 80 never reached the journal, and the second print adds
    // no line of 10 March.
    EXPECT_EQ(f.b->total(), "TOTALE ... 90,00 90,00");
}

TEST(FormPrintedBooks, AnEditorOpenBeforeAFinalVatRegisterPrintWritesNothingOverIt)
{
    // Each case runs on a fresh pair of desks: the editor is closed with its close box, either
    // untouched or after a description is changed.
    const struct {
        const char *way;
        bool change;
    } cases[] = {{"nothing changed, the close box", false}, {"a description changed, the close box", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        TwoDesks f;
        f.invoice(QDate(2026, 3, 2), "4");
        f.invoice(QDate(2026, 3, 9), "5"); // registration 2
        f.selectInA(2, 1);
        QString before;
        testsupport::ModalScripts modal;
        modal.scripts.push_back([&](QDialog &d) {
            auto *e = qobject_cast<TWSingolaReg *>(&d);
            ASSERT_TRUE(e);
            f.b->printSalesRegisterFinal("03) Marzo");
            // Once B has printed March's sales register, the three lines of registration 2 carry
            // register 2 and protocol 00002.
            ASSERT_EQ(f.column("SELECT IVAReg, NProt FROM Registrazioni WHERE NReg = 2 ORDER BY NRiga"),
                      "2/00002,2/00002,2/00002");
            // The snapshot is taken after B's print; when nothing was changed, closing must leave
            // the data exactly as the snapshot holds it.
            before = snapshot(f.ws->db);
            if (c.change)
                changeLine(*e, 1, ColDescr, "Vendite cambiate");
            e->close();
            EXPECT_FALSE(e->isVisible());
        });
        QTest::mouseClick(f.a->window->BModifica, Qt::LeftButton);
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join('|').toStdString();
        EXPECT_EQ(f.column("SELECT IVAReg, NProt FROM Registrazioni WHERE NReg = 2 ORDER BY NRiga"),
                  "2/00002,2/00002,2/00002");
        EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE Descrizione = 'Vendite cambiate'"), 0);
        // A change is refused with the printed-register warning; an untouched close shows no
        // warning at all.
        if (c.change) {
            ASSERT_FALSE(f.ws->warnings().isEmpty());
            EXPECT_TRUE(f.ws->warnings().last().contains("stampata sul bollato"));
        } else {
            EXPECT_TRUE(f.ws->warnings().isEmpty()) << f.ws->warnings().join('|').toStdString();
            EXPECT_EQ(snapshot(f.ws->db), before) << "nothing was written at all";
        }
    }
}

TEST(FormPrintedBooks, ARegistrationOnTheVatRegisterIsNotDeletedThroughALineAddedAfterThePrint)
{
    TwoDesks f;
    f.invoice(QDate(2026, 1, 10), "1");
    f.invoice(QDate(2026, 1, 28), "2"); // registration 2
    // B prints January's sales register final, which gives registration 2 register number 2.
    f.b->printSalesRegisterFinal("01) Gennaio");
    ASSERT_EQ(f.column("SELECT DISTINCT IVAReg FROM Registrazioni WHERE NReg = 2"), "2");

    // Two balancing lines added through "Modifica": they join the register number.
    f.selectInA(2, 1);
    {
        testsupport::ModalScripts modal;
        modal.scripts.push_back([&](QDialog &d) {
            auto *e = qobject_cast<TWSingolaReg *>(&d);
            ASSERT_TRUE(e);
            // BN adds a line to the open registration, and the balanced pair of 10 is then saved
            // into it.
            QTest::mouseClick(e->BN, Qt::LeftButton);
            balancedPair(*e, f.ws->ui, 10);
        });
        QTest::mouseClick(f.a->window->BModifica, Qt::LeftButton);
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join('|').toStdString();
    }
    // The invoice's three lines plus the two added ones make five.
    ASSERT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 2"), 5) << f.ws->warnings().join('|').toStdString();
    EXPECT_EQ(f.column("SELECT IVAReg FROM Registrazioni WHERE NReg = 2 ORDER BY NRiga"), "2,2,2,2,2");

    // The new cash line chosen, "Cancella": refused, also where an older
    // program left it without the register number.
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "the added line without its number" : "the added line as stored");
        // With IVAReg cleared on the added lines, the line chosen next carries no register number,
        // so the refusal cannot rest on that line's own number.
        if (older)
            f.ws->db.exec("UPDATE Registrazioni SET IVAReg = NULL WHERE NReg = 2 AND NRiga > 3");
        f.selectInA(2, 4);
        f.ws->ui.yesNoAnswers = {true};
        QTest::mouseClick(f.a->window->BCancella, Qt::LeftButton);
        ASSERT_FALSE(f.ws->warnings().isEmpty());
        EXPECT_EQ(f.ws->warnings().last(), "Impossibile cancellare la registrazione in quanto stampata sul bollato.");
        EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 2"), 5);
        // The invoice's Fatt row remains as well, so nothing of the registration was removed.
        EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Fatt WHERE NReg = 2 AND AnnoReg = '2026'"), 1);
    }
    // Nor by the writer itself, whatever the caller.
    EXPECT_THROW(f.ws->dm->registrations().remove({2, QDate(2026, 1, 28)}, 0), accounting::BooksError);
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 2"), 5);
}

TEST(FormPrintedBooks, ALateRegistrationInAPrintedMonthIsPrintedOnceAndTheCarryForwardIsThePagesSum)
{
    TwoDesks f;
    // January holds 1000 and 3270, 4270 in all; the 200 of 3 February falls outside January's
    // print.
    f.plain(QDate(2026, 1, 5), 1000);
    f.plain(QDate(2026, 1, 20), 3270);
    f.plain(QDate(2026, 2, 3), 200);
    f.b->printJournalFinal("2026", "01", "01");
    EXPECT_EQ(f.b->total(), "TOTALE ... 4.270,00 4.270,00");

    // Dated after January's last printed line: nothing later is printed yet.
    f.plain(QDate(2026, 1, 28), 122, "Fattura tardiva");
    // Both lines of the late registration are still without a journal number.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NRegBol IS NULL AND Data = '2026-01-28'"), 2);

    // February's print carries January's 4270, prints the two late lines of 28 January and
    // February's 200: 4270 + 122 + 200 = 4592.
    f.b->printJournalFinal("2026", "02", "02");
    EXPECT_EQ(f.b->carried(), "Riporto periodo precedente ... 4.270,00 4.270,00");
    EXPECT_EQ(f.b->linesOf("28/01/2026").size(), 2) << f.b->shown.join('\n').toStdString();
    EXPECT_EQ(f.b->total(), "TOTALE ... 4.592,00 4.592,00");
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NRegBol IS NULL"), 0);
    EXPECT_EQ(f.column("SELECT NRegBol FROM Registrazioni WHERE Data = '2026-01-28' ORDER BY NRiga"), "5,6");

    // March opens with what the two prints printed, and prints nothing again.
    f.b->printJournalFinal("2026", "03", "03");
    EXPECT_EQ(f.b->carried(), "Riporto periodo precedente ... 4.592,00 4.592,00");
    EXPECT_EQ(f.b->total(), "TOTALE ... 4.592,00 4.592,00");

    // A date before the journal's last printed line is refused, naming it.
    testsupport::ModalScripts modal;
    modal.scripts.push_back([](QDialog &d) {
        auto *choice = qobject_cast<accounting::TFTipoRegistro *>(&d);
        ASSERT_TRUE(choice);
        // 10 January falls before 3 February, the date of the journal's last printed line, so the
        // choice dialog stays open after its confirm button.
        choice->DateEdit1->setDate(QDate(2026, 1, 10));
        choice->ComboBox1->setCurrentIndex(choice->ComboBox1->findText("00) Nessuna"));
        QTest::mouseClick(choice->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        EXPECT_TRUE(choice->isVisible());
        choice->reject();
    });
    QTest::mouseClick(f.a->window->BNuova, Qt::LeftButton);
    ASSERT_FALSE(f.ws->warnings().isEmpty());
    EXPECT_EQ(f.ws->warnings().last(), "Impossibile effettuare la registrazione in questa data.\n"
                                       "Il giornale è stampato in definitivo fino al 03/02/2026.");
}

TEST(FormPrintedBooks, AJournalNumberTypedOnTheFirstRegistrationOfAYearGoesOnAllItsLines)
{
    TwoDesks f;
    // No registration in these tests is dated 2028, so the one entered here is the year's first
    // and its journal number field is open.
    f.a->setPeriod("2028", "01", "12");
    testsupport::ModalScripts modal;
    modal.scripts.push_back([](QDialog &d) {
        auto *choice = qobject_cast<accounting::TFTipoRegistro *>(&d);
        ASSERT_TRUE(choice);
        choice->DateEdit1->setDate(QDate(2028, 1, 3));
        choice->ComboBox1->setCurrentIndex(choice->ComboBox1->findText("00) Nessuna"));
        QTest::mouseClick(choice->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
    });
    modal.scripts.push_back([&](QDialog &d) {
        auto *e = qobject_cast<TWSingolaReg *>(&d);
        ASSERT_TRUE(e);
        ASSERT_TRUE(e->ENRegBol->isEnabled());
        e->ENRegBol->setFocus();
        QTest::keyClicks(e->ENRegBol, "1");
        e->Grid->setFocus();
        e->Grid->setCurrentIndex(e->Grid->model()->index(0, ColConto));
        balancedPair(*e, f.ws->ui, 500);
    });
    QTest::mouseClick(f.a->window->BNuova, Qt::LeftButton);
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join('|').toStdString();
    // The typed 1 goes on the first line and the next number, 2, on the balancing line.
    EXPECT_EQ(f.column("SELECT NRegBol, Dare, Avere FROM Registrazioni WHERE Data = '2028-01-03' ORDER BY NRiga"),
              "1/500/,2//500");
    // The journal holds it as printed: the final print carries it and balances.
    f.b->printJournalFinal("2028", "01", "12");
    // The final print accepts the typed numbers, and the year totals 500 on each side.
    EXPECT_EQ(f.b->total(), "TOTALE ... 500,00 500,00");
}

TEST(FormPrintedBooks, EsciSenzaSalvareAfterAnotherWorkstationsFinalPrintPutsNothingBack)
{
    TwoDesks f;
    f.plain(QDate(2026, 3, 10), 50);
    f.selectInA(1, 1);
    testsupport::ModalScripts modal;
    modal.scripts.push_back([&](QDialog &d) {
        auto *e = qobject_cast<TWSingolaReg *>(&d);
        ASSERT_TRUE(e);
        // The new description is stored as soon as the line is saved, before anyone leaves the
        // editor.
        changeLine(*e, 0, ColDescr, "Spese cambiate");
        ASSERT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE Descrizione = 'Spese cambiate'"), 1);
        // B's final print for January to March now covers the edited line with its new
        // description.
        f.b->printJournalFinal("2026", "01", "03");
        f.ws->ui.yesNoAnswers = {true};
        // Leaving without saving, confirmed with "Sì", would put the old description back; after
        // the print nothing is restored and a warning is shown.
        QTest::mouseClick(e->BEsci, Qt::LeftButton);
        EXPECT_FALSE(e->isVisible()) << "nothing of it can be put back: the window leaves";
    });
    QTest::mouseClick(f.a->window->BModifica, Qt::LeftButton);
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join('|').toStdString();
    ASSERT_FALSE(f.ws->warnings().isEmpty());
    EXPECT_TRUE(f.ws->warnings().last().contains("stampata sul bollato"));
    // The registration stays as the journal printed it.
    EXPECT_EQ(f.column("SELECT NRegBol, Descrizione FROM Registrazioni WHERE NReg = 1 ORDER BY NRiga"),
              "1/Spese cambiate,2/Spese");
}
