/*
 * Drives the VAT-document path of the bookkeeping main window end to end through its widgets. A
 * click on BNuova opens the register-type choice, then the VAT document window, then the
 * single-registration editor; a click on BModifica opens the editor, whose BM button reopens the
 * VAT document. The fixture fixes the clock and adds supplier and VAT accounts to the chart. It
 * writes the posting-account settings to the program folder's ini file and swaps the window's
 * modal execution for a call that shows each dialog, runs the script set for its type and closes
 * it. Scripts must be set before the click, because the dialogs run inside it; the stored
 * Registrazioni and Fatt rows are checked afterwards.
 */
#include "AccountingFixture.h"

#include "accounting/Journal.h"
#include "accounting/ReportOutput.h"
#include "accounting/TFFattura.h"
#include "accounting/TFTipoRegistro.h"
#include "accounting/TWPrincipale.h"
#include "accounting/TWSingolaReg.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace acctfixture;
using accounting::TFFattura;
using accounting::TFTipoRegistro;
using accounting::TWPrincipale;
using accounting::TWSingolaReg;

namespace {

// Semprulo on a data folder with customers, a supplier, the VAT accounts and
// their posting-account settings, on 20 May 2024.
struct BookkeeperFixture : Fixture {
    // Installed in the constructor; stored registrations come out dated on this day (2024-05-20),
    // not on the document date typed in the choice dialog, as the first and fourth tests check.
    platform::FixedClock clock{QDate(2024, 5, 20)};
    accounting::ScriptedReportDialogs dialogs;
    // Held by pointer so the destructor can destroy the window while the fixed clock is still
    // installed.
    std::unique_ptr<TWPrincipale> window;
    // Both folders sit under the fixture's directory and are created before the window is built,
    // so the program folder's ini file can be written first.
    QString workstation = dir.file("Locale");
    QString program = dir.file("Prg");
    // What each dialog does when it is shown; the result it ends with.
    std::function<void(TFTipoRegistro &)> onChoice;
    // Each script is optional: a dialog whose script is unset is only shown and closed.
    std::function<void(TFFattura &)> onDocument;
    std::function<void(TWSingolaReg &)> onEditor;

    BookkeeperFixture()
    {
        platform::setClock(&clock);
        QDir().mkpath(workstation);
        QDir().mkpath(program);
        // Gives customer 10-1-C1 the VAT number the tests type to find it; the supplier inserted
        // next has a different number, so a lookup among the wrong group finds nothing.
        ws->db.exec("UPDATE PDC SET PartitaIVA = '01234567890' WHERE CSP = '10-1-C1'");
        // Adds the deferred-VAT account 20-2, the purchase-VAT account 20-3 and the supplier
        // branch 30, 30-1, 30-1-F1.
        ws->db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr, PartitaIVA) VALUES "
                    "('20', '2', NULL, '20-2', 'P', 'IVA differita', NULL),"
                    "('20', '3', NULL, '20-3', 'P', 'IVA acquisti', NULL),"
                    "('30', NULL, NULL, '30', 'P', 'Fornitori', NULL),"
                    "('30', '1', NULL, '30-1', 'P', 'Fornitori Italia', NULL),"
                    "('30', '1', 'F1', '30-1-F1', 'P', 'Verdi Forniture', '09876543210')");
        platform::IniFile prg(QDir(program).filePath("Tarvello.ini"));
        // Maps each role to its account: customers under 10-1, suppliers under 30-1, sales VAT
        // 20-1, purchase VAT 20-3, deferred VAT 20-2. The expected accounts in the tests follow
        // from this map.
        for (auto [key, csp] : {std::pair{"Crediti_Clienti", "10-1"}, {"Debiti_Fornitori", "30-1"}, {"Iva_Vendite", "20-1"},
                                {"Iva_Acquisti", "20-3"}, {"Iva_Differita", "20-2"}})
            prg.writeString("Conti", key, csp);
        // With automatic protocol on, the choice dialog proposes the next protocol, 00001 for a
        // register with no documents yet.
        prg.writeString("Conti", "Protocollo_Automatico", "S");
        prg.save();
        accounting::StartFolders folders{workstation, program, "/opt/suite/Semprulo"};
        window = std::make_unique<TWPrincipale>(ws->db, folders, &ws->ui, &dialogs);
        window->show();
        // Stands in for the modal loop: the dialog is shown, not run, so a script drives it
        // synchronously and the click that opened it returns only after the script ends.
        window->execDialog = [this](QDialog &d) {
            d.show();
            // Dispatch is by the dialog's concrete type, in this order; a dialog of another type,
            // or one whose script is unset, is only shown and closed.
            if (auto *c = qobject_cast<TFTipoRegistro *>(&d); c && onChoice)
                onChoice(*c);
            else if (auto *v = qobject_cast<TFFattura *>(&d); v && onDocument)
                onDocument(*v);
            else if (auto *e = qobject_cast<TWSingolaReg *>(&d); e && onEditor)
                onEditor(*e);
            // A script that pressed OK or Cancel has already closed the dialog; any other is
            // closed here, so no window is left open and the result returned is the one held after
            // closing.
            if (d.isVisible())
                d.close();
            return d.result();
        };
    }
    ~BookkeeperFixture()
    {
        // The window goes first, while the fixed clock is still installed; the clock is cleared
        // afterwards so later tests do not see it.
        window.reset();
        platform::setClock(nullptr);
    }
    // The editor's in-memory lines, read by the editor scripts to check and complete the balancing
    // line.
    engine::MemTable &lines() { return *window->dm().TUnaReg; }
    engine::Database &db() { return ws->db; }
};

void choose(TFTipoRegistro &c, const QString &causal, const QString &number, const QString &date)
{
    // findText gives -1 for a causal not in the list, which leaves no causal selected.
    c.ComboBox1->setCurrentIndex(c.ComboBox1->findText(causal));
    c.Edit1->setText(number);
    // Number and date may be empty, as the last test passes them.
    c.DateEdit2->setText(date);
}

void typeRow(TFFattura &v, int row, const QString &code, const QString &imponibile)
{
    // The window fills the rate, VAT and non-deductible columns from the code, as the tests check
    // right after.
    v.setCell(row, TFFattura::ColOperazione, code);
    v.setCell(row, TFFattura::ColImponibile, imponibile);
}

// Completes the editor's prefilled balancing line on an account and closes it.
void finishOn(TWSingolaReg &e, engine::MemTable &r, const QString &csp, platform::ScriptedUserInteraction &ui)
{
    // ASSERT in a void helper returns from it on failure, so the account is not set and the
    // fixture closes the editor unsaved.
    ASSERT_EQ(r.state(), engine::Dataset::State::Insert) << "a balancing line is started";
    r.fieldByName("ContoSottoconto").setValue(csp);
    // The first yes/no question asked after BS is answered No.
    ui.yesNoAnswers = {false};
    QTest::mouseClick(e.BS, Qt::LeftButton);
}

} // namespace

// Two rates on one invoice: 1000 at 22% gives VAT 220 and 500 at 10% gives 50, so the customer
// owes 1770 and the VAT line holds 270.
TEST(FormVatDocument, ASalesInvoiceWithTwoRatesIsEnteredBalancedStoredAndChanged)
{
    BookkeeperFixture f;
    f.onChoice = [&](TFTipoRegistro &c) {
        choose(c, "01) Fattura di VENDITA", "15", "18/05/2024");
        EXPECT_EQ(c.Edit2->text(), "00001") << "the first protocol of the sales register";
        QTest::mouseClick(c.findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
    };
    f.onDocument = [&](TFFattura &v) {
        EXPECT_EQ(v.windowTitle(), "Inserimento / modifica FATTURA DI VENDITA");
        EXPECT_EQ(v.LCausale->text(), "Fattura di VENDITA");
        EXPECT_EQ(v.NFatt->text(), "15");
        EXPECT_EQ(v.NProt->text(), "00001");
        EXPECT_EQ(v.DFatt->text(), "18/05/2024");
        // The customer is found by the VAT number.
        QTest::keyClicks(v.Edit1, "01234567890");
        // Return starts the lookup; the matching customer's account and name fill Edit2 and Edit3.
        QTest::keyClick(v.Edit1, Qt::Key_Return);
        EXPECT_EQ(v.Edit2->text(), "10-1-C1");
        EXPECT_EQ(v.Edit3->text(), "Rossi");
        // Nothing typed yet.
        QTest::mouseClick(v.BitBtn1, Qt::LeftButton);
        // Saving with no rows is refused with a warning, and the dialog stays open for the rows
        // typed next.
        EXPECT_EQ(f.ws->warnings().last(), "Non è stato inserito il dettaglio del documento.");
        QTest::mouseClick(v.BAggiungi, Qt::LeftButton);
        QTest::mouseClick(v.BAggiungi, Qt::LeftButton);
        typeRow(v, 0, "22", "1000");
        // The taxable amount is read both as a plain integer and in the comma-decimal form.
        typeRow(v, 1, "10", "500,00");
        EXPECT_EQ(v.cell(0, TFFattura::ColPerc), "22");
        EXPECT_EQ(v.cell(0, TFFattura::ColIva), "220,00");
        EXPECT_EQ(v.cell(1, TFFattura::ColIva), "50,00");
        QTest::mouseClick(v.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(v.result(), QDialog::Accepted);
        // The registration gets number 1, the first in the data folder.
        EXPECT_EQ(v.NReg, 1);
    };
    f.onEditor = [&](TWSingolaReg &e) {
        engine::MemTable &r = f.lines();
        EXPECT_EQ(r.recordCount(), 2);
        // The started balancing line carries 1770 − 270 = 1500 on Avere: the revenue still waiting
        // for an account.
        EXPECT_DOUBLE_EQ(r.fieldByName("Avere").asFloat(), 1500) << "the revenue balances the document";
        EXPECT_EQ(r.fieldByName("Descrizione").asString(), "Fattura di vendita");
        EXPECT_EQ(count(f.db(), "SELECT COUNT(*) FROM Fatt"), 0) << "nothing is stored before the editor saves";
        finishOn(e, r, "40-1", f.ws->ui);
    };
    QTest::mouseClick(f.window->BNuova, Qt::LeftButton);

    engine::Database &db = f.db();
    // Three lines, customer, VAT and revenue, all dated on the clock's day rather than 18 May.
    ASSERT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1 AND Data = '2024-05-20'"), 3);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE NProt = '00001' AND NFatt = '15'"), 3);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Dare FROM Registrazioni WHERE ContoSottoconto = '10-1-C1'").toDouble(), 1770);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT TFatt FROM Registrazioni WHERE ContoSottoconto = '10-1-C1'").toDouble(), 1770);
    EXPECT_EQ(db.scalar("SELECT RagSoc FROM Registrazioni WHERE ContoSottoconto = '10-1-C1'").toString(), "Rossi");
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '20-1'").toDouble(), 270);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '40-1'").toDouble(), 1500);
    // Only the customer and VAT lines are flagged as invoice lines of sales register 10; the
    // revenue line added in the editor is not.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE Fattura AND Causale = 1 AND LibroIVA = 10"), 2);
    // One Fatt row per VAT rate, keyed by registration number and year.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Fatt WHERE NReg = 1 AND AnnoReg = '2024'"), 2);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT IVA FROM Fatt WHERE CodIva = '22'").toDouble(), 220);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Imponibile FROM Fatt WHERE CodIva = '10'").toDouble(), 500);

    // Reopened: the VAT document is changed from its line and the date moves the registration.
    engine::Table &regs = *f.window->dm().TRegistrazioni;
    // BModifica works on the current row of TRegistrazioni, so the registration is located first.
    ASSERT_TRUE(regs.locate("NReg", {1}));
    f.onDocument = [&](TFFattura &v) {
        EXPECT_EQ(v.Edit2->text(), "10-1-C1");
        EXPECT_EQ(v.Grid->rowCount(), 2);
        for (int i = 0; i < 2; ++i)
            if (v.code(i) == "10")
                v.setCell(i, TFFattura::ColImponibile, "600");
        QTest::mouseClick(v.BitBtn1, Qt::LeftButton);
    };
    f.onEditor = [&](TWSingolaReg &e) {
        engine::MemTable &r = f.lines();
        ASSERT_EQ(r.recordCount(), 3);
        r.first();
        // The first line is made current before the click; the rewritten document still leaves
        // three lines.
        QTest::mouseClick(e.BM, Qt::LeftButton); // the customer line: the VAT document opens
        EXPECT_EQ(r.recordCount(), 3);
        for (r.first(); !r.eof(); r.next()) {
            r.edit();
            if (r.fieldByName("ContoSottoconto").asString() == "40-1")
                r.fieldByName("Avere").setValue(1600.0);
            // Every line gets 22 May; the count checks after the click show the stored lines are
            // replaced, not added to.
            r.fieldByName("Data").setValue(QDate(2024, 5, 22));
            r.post();
        }
        EXPECT_EQ(e.LTotDare->text(), "1.880,00");
        EXPECT_EQ(e.LTotAvere->text(), "1.880,00");
        // The editor is closed, not saved through BS; the stored rows checked after the click show
        // the change kept.
        e.close();
    };
    QTest::mouseClick(f.window->BModifica, Qt::LeftButton);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni"), 3) << "moved, not duplicated";
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1 AND Data = '2024-05-22'"), 3);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Dare FROM Registrazioni WHERE ContoSottoconto = '10-1-C1'").toDouble(), 1880);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '20-1'").toDouble(), 280);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Fatt"), 2);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT IVA FROM Fatt WHERE CodIva = '10'").toDouble(), 60);
}

// The document's date is typed as every date box: clicked anywhere and typed
// whole, or refused on leaving it, naming it, with the keyboard kept in it.
TEST(FormVatDocument, TheDocumentDateIsTypedWholeOrRefusedNamingIt)
{
    BookkeeperFixture f;
    f.onChoice = [&](TFTipoRegistro &c) {
        choose(c, "01) Fattura di VENDITA", "15", "18/05/2024");
        QTest::mouseClick(c.findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
    };
    QString kept, retyped;
    // Starts at -1 so a run where the VAT window never opens fails the count check instead of
    // passing with 0.
    int refusals = -1;
    bool keyboardKept = false;
    f.onDocument = [&](TFFattura &v) {
        // Made active so keyboard focus, and the focus-out on Tab, work inside the dialog.
        QApplication::setActiveWindow(&v);
        const int before = int(f.ws->warnings().size());
        // Clicked a third of the way in, not at the start, so the whole date is typed over
        // whatever the cursor position.
        QTest::mouseClick(v.DFatt, Qt::LeftButton, {}, QPoint(v.DFatt->width() / 3, v.DFatt->height() / 2));
        // 31 February does not exist, so leaving the box is refused once.
        QTest::keyClicks(v.DFatt, "31/02/2024");
        QTest::keyClick(v.DFatt, Qt::Key_Tab);
        refusals = int(f.ws->warnings().size()) - before;
        if (refusals > 0) {
            EXPECT_EQ(f.ws->warnings().last(), "«Data doc.»: «31/02/2024» non è una data valida.");
        }
        keyboardKept = v.DFatt->hasFocus();
        kept = v.DFatt->text();
        // Typed into whatever holds focus, which must still be the date box; day and month alone
        // complete to 17/05/2024.
        QTest::keyClicks(QApplication::focusWidget(), "17/05");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        retyped = v.DFatt->text();
        // Rejected, so no editor opens and nothing is stored.
        v.reject();
    };
    QTest::mouseClick(f.window->BNuova, Qt::LeftButton);
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(keyboardKept);
    EXPECT_EQ(kept, "18/05/2024");
    EXPECT_EQ(retyped, "17/05/2024");
}

TEST(FormVatDocument, APurchaseKeepsTheNonDeductibleVatWithTheSupplier)
{
    BookkeeperFixture f;
    // Rate 22 with 60% not deductible: on 1000 taxable the VAT of 220 splits into 132 added to the
    // cost and 88 deductible.
    f.db().exec("INSERT INTO IVA (CODICEIVA, DESCRIZION, IVA, DEDUZIONE) VALUES ('22A', 'Auto 40%', 22, 60)");
    f.onChoice = [&](TFTipoRegistro &c) {
        choose(c, "03) Fattura di ACQUISTO", "A/77", "10/05/2024");
        QTest::mouseClick(c.findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
    };
    f.onDocument = [&](TFFattura &v) {
        // A customer's VAT number is not looked up among suppliers.
        QTest::keyClicks(v.Edit1, "01234567890");
        QTest::keyClick(v.Edit1, Qt::Key_Return);
        // The customer's VAT number finds no supplier, leaving the account empty.
        EXPECT_EQ(v.Edit2->text(), "");
        v.Edit1->clear();
        QTest::keyClicks(v.Edit1, "09876543210");
        QTest::keyClick(v.Edit1, Qt::Key_Return);
        EXPECT_EQ(v.Edit2->text(), "30-1-F1");
        QTest::mouseClick(v.BAggiungi, Qt::LeftButton);
        typeRow(v, 0, "22A", "1000");
        EXPECT_EQ(v.cell(0, TFFattura::ColNonDed), "60");
        // An account not in the chart is refused and nothing is kept.
        v.Edit2->setText("30-1-F9");
        QTest::mouseClick(v.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(f.ws->warnings().last(), "Sottoconto non trovato!!!");
        EXPECT_TRUE(v.isVisible());
        v.Edit2->setText("30-1-F1");
        QTest::mouseClick(v.BitBtn1, Qt::LeftButton);
    };
    f.onEditor = [&](TWSingolaReg &e) {
        // The balancing line on the cost side is 1000 + 132 = 1132.
        EXPECT_DOUBLE_EQ(f.lines().fieldByName("Dare").asFloat(), 1132);
        finishOn(e, f.lines(), "50-1", f.ws->ui);
    };
    QTest::mouseClick(f.window->BNuova, Qt::LeftButton);
    engine::Database &db = f.db();
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '30-1-F1'").toDouble(), 1220);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Dare FROM Registrazioni WHERE ContoSottoconto = '20-3'").toDouble(), 88);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Dare FROM Registrazioni WHERE ContoSottoconto = '50-1'").toDouble(), 1132);
    // Purchase register 30 numbers its protocols on its own, starting again at 00001.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE LibroIVA = 30 AND NProt = '00001'"), 3);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT NonDed_Perc FROM Fatt").toDouble(), 60);
}

TEST(FormVatDocument, ADeferredVatInvoiceAndItsTransfer)
{
    BookkeeperFixture f;
    f.onChoice = [&](TFTipoRegistro &c) {
        choose(c, "06) Fattura IVA DIFFERITA", "31", "02/05/2024");
        EXPECT_EQ(c.Edit2->text(), "") << "no protocol for a deferred-VAT invoice";
        QTest::mouseClick(c.findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
    };
    f.onDocument = [&](TFFattura &v) {
        // The account is set directly, with no VAT-number lookup.
        v.Edit2->setText("10-1-C2");
        QTest::mouseClick(v.BAggiungi, Qt::LeftButton);
        typeRow(v, 0, "22", "1000");
        QTest::mouseClick(v.BitBtn1, Qt::LeftButton);
    };
    f.onEditor = [&](TWSingolaReg &e) { finishOn(e, f.lines(), "40-1", f.ws->ui); };
    QTest::mouseClick(f.window->BNuova, Qt::LeftButton);
    engine::Database &db = f.db();
    // Deferred VAT goes to 20-2, not to the sales VAT account.
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '20-2'").toDouble(), 220);
    EXPECT_EQ(db.scalar("SELECT Descrizione FROM Registrazioni WHERE ContoSottoconto = '10-1-C2'").toString(),
              "Fattura IVA differita");

    // The transfer, once the VAT is due.
    f.onChoice = [&](TFTipoRegistro &c) {
        choose(c, "07) Storno IVA DIFFERITA", "31", "02/05/2024");
        QTest::mouseClick(c.findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
    };
    // The transfer asks for its amount through an input question instead of a VAT window; 220
    // moves the whole deferred VAT.
    f.ws->ui.inputAnswers = {QString("220")};
    QTest::mouseClick(f.window->BNuova, Qt::LeftButton);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE Causale = 7 AND NReg = 2"), 2);
    // The amount moves from deferred 20-2 (Dare) to sales VAT 20-1 (Avere) as registration 2.
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Dare FROM Registrazioni WHERE Causale = 7 AND ContoSottoconto = '20-2'").toDouble(), 220);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Avere FROM Registrazioni WHERE Causale = 7 AND ContoSottoconto = '20-1'").toDouble(), 220);

    // Changed: another amount replaces both lines, same number and date.
    engine::Table &regs = *f.window->dm().TRegistrazioni;
    ASSERT_TRUE(regs.locate("NReg", {2}));
    // The comma-decimal answer 200,5 is read as 200.5.
    f.ws->ui.inputAnswers = {QString("200,5")};
    QTest::mouseClick(f.window->BModifica, Qt::LeftButton);
    // Input questions are recorded across the whole test: one for the transfer and one for this
    // change.
    EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Input).size(), 2);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE Causale = 7"), 2);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Dare FROM Registrazioni WHERE Causale = 7 AND NRiga = 1").toDouble(), 200.5);
    // The changed transfer is dated on the clock's day, not the 02/05 typed in the choice.
    EXPECT_EQ(db.scalar("SELECT Data FROM Registrazioni WHERE Causale = 7 AND NRiga = 2").toString(), "2024-05-20");

    // A zero amount changes nothing.
    ASSERT_TRUE(regs.locate("NReg", {2}));
    // A zero answer is accepted but leaves both stored lines at 200.5.
    f.ws->ui.inputAnswers = {QString("0")};
    QTest::mouseClick(f.window->BModifica, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Avere FROM Registrazioni WHERE Causale = 7 AND NRiga = 2").toDouble(), 200.5);
}

TEST(FormVatDocument, TheLinesAddedInTheEditorCarryTheDocumentTypedInTheVatWindow)
{
    // The number and date are typed in the VAT window only: 1.000,00 at 22 %,
    // customer Dare 1.220,00, VAT Avere 220,00, revenue Avere 1.000,00 added in the editor.
    BookkeeperFixture f;
    f.onChoice = [&](TFTipoRegistro &c) {
        // Number and date are left empty here and typed later in the VAT window.
        choose(c, "01) Fattura di VENDITA", "", "");
        QTest::mouseClick(c.findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
    };
    f.onDocument = [&](TFFattura &v) {
        QTest::keyClicks(v.Edit1, "01234567890");
        QTest::keyClick(v.Edit1, Qt::Key_Return);
        // Set straight into the fields rather than typed, so no key handling of the date box is
        // involved.
        v.NFatt->setText("9");
        v.DFatt->setText("18/05/2024");
        QTest::mouseClick(v.BAggiungi, Qt::LeftButton);
        typeRow(v, 0, "22", "1000");
        QTest::mouseClick(v.BitBtn1, Qt::LeftButton);
        ASSERT_EQ(v.result(), QDialog::Accepted);
    };
    f.onEditor = [&](TWSingolaReg &e) {
        engine::MemTable &r = f.lines();
        EXPECT_EQ(r.fieldByName("NFatt").asString(), "9");
        EXPECT_EQ(r.fieldByName("DFatt").asDate(), QDate(2024, 5, 18));
        finishOn(e, r, "40-1", f.ws->ui);
    };
    QTest::mouseClick(f.window->BNuova, Qt::LeftButton);
    engine::Database &db = f.db();
    ASSERT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni"), 3);
    // All three stored lines carry the number and date, the revenue line included, though it was
    // added in the editor.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE NFatt = '9' AND DFatt = '2024-05-18'"), 3);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '40-1'").toDouble(), 1000);
    // The journal names the invoice on the revenue line too.
    EXPECT_EQ(accounting::Journal::DescriptionOf(
                  db.scalar("SELECT Descrizione FROM Registrazioni WHERE ContoSottoconto = '40-1'").toString(),
                  db.scalar("SELECT NFatt FROM Registrazioni WHERE ContoSottoconto = '40-1'").toString(),
                  db.scalar("SELECT DFatt FROM Registrazioni WHERE ContoSottoconto = '40-1'").toDate()),
              "Fatt.Vend. N.9 del 18/05/2024");
}
