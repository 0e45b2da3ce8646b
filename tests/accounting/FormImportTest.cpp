/*
 * Tests that drive the accounting import window through its three menu commands (documents,
 * payments and RiBa batches) and then check what reaches Registrazioni, PAGRISC, RIBAT and PDC.
 * Each test builds its own ImportWindowFixture and sets window->execDialog before it triggers a
 * menu action. That hook plays every modal list or editor the window opens: it shows the dialog,
 * clicks its buttons and returns d.result() the way exec would. Messages, questions and warnings
 * are read back from f.ws->ui and f.ws->warnings(). A yes/no answer must be queued in
 * ui.yesNoAnswers before the click that asks the question.
 */
#include "ImportWindowFixture.h"

#include "accounting/ReportOutput.h"
#include "accounting/TFPagReg.h"
#include "accounting/TFRibaTReg.h"
#include "accounting/TFTipoRegistro.h"
#include "accounting/TWPrincipale.h"
#include "accounting/TWSingolaReg.h"
#include "duedates/TDMTabelleScad.h"
#include "engine/MemTable.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "tests/support/ModalScripts.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include "ui/DatasetGrid.h"
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace acctfixture;

// The first document is confirmed as proposed. The second gets an extra empty argument, and the
// test expects it to open the TWSingolaReg editor, where the test completes the registration. A
// second run of the same command must offer neither document again.
TEST(FormImport, DocumentsAreBookedFromTheMenuWithTheirDocumentFixed)
{
    ImportWindowFixture f;
    f.document(1, "FT", "1", QDate(2024, 5, 2), "C7", 1000, 500);
    f.document(2, "FT", "2", QDate(2024, 5, 3), "C1", 100, 0, "");
    QStringList shown;
    // The hook is called once per modal dialog. It shows the dialog so clicks reach it, branches
    // on the dialog's class, closes the dialog only if it is still open, and returns its result
    // code.
    f.window->execDialog = [&](QDialog &d) -> int {
        d.show();
        if (auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d)) {
            // Edit1 is collected in the order the dialogs appear, so the check after the trigger
            // proves that each document was offered once and in order "1", "2".
            shown << c->Edit1->text();
            EXPECT_FALSE(c->ComboBox1->isEnabled()) << "the document's values are fixed";
            EXPECT_EQ(c->ComboBox1->currentText(), "01) Fattura di VENDITA");
            EXPECT_FALSE(c->Edit1->isEnabled());
            // The documents are dated in May, but the proposed registration date is 2024-06-30.
            // The count of NReg 1 rows with that date checks that the proposed date is the one
            // stored.
            EXPECT_EQ(c->DateEdit1->date(), QDate(2024, 6, 30));
            // BitBtn1 is found by object name because TFTipoRegistro is not given a named member
            // for it here. Clicking it confirms the proposal.
            QTest::mouseClick(c->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        } else if (auto *e = qobject_cast<accounting::TWSingolaReg *>(&d)) {
            // The line without an account: the user completes the registration.
            engine::MemTable &r = *f.window->dm().TUnaReg;
            // The editor opens with TUnaReg already in Insert state and holding the 100 in Avere.
            // The test writes the missing account straight into that pending row before saving.
            EXPECT_EQ(r.state(), engine::Dataset::State::Insert);
            EXPECT_DOUBLE_EQ(r.fieldByName("Avere").asFloat(), 100);
            r.fieldByName("ContoSottoconto").setValue("40-1");
            // One "no" is queued before BS is clicked, for the yes/no question the save may raise.
            // Without it, the scripted interaction has no answer to give.
            f.ws->ui.yesNoAnswers = {false};
            QTest::mouseClick(e->BS, Qt::LeftButton);
        }
        // The dialog is closed only when the click did not already close it. This avoids a second
        // close and keeps result() as the button left it.
        if (d.isVisible())
            d.close();
        return d.result();
    };
    f.window->Importazionedocumenti1->trigger();
    EXPECT_EQ(shown, (QStringList{"1", "2"}));
    // The last message shown is the summary. Its three lines are joined with '\r', not '\n'.
    EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Message).last(),
              "Totale CLIENTI aggiunti : 1\rTotale FORNITORI aggiunti : 1\rTotale DOCUMENTI aggiunti : 2");
    engine::Database &db = f.ws->db;
    // Each of the two registrations is expected to store three lines.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1 AND Data = '2024-06-30'"), 3);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 2"), 3);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Fatt WHERE NReg = 2"), 1) << "stored with the edited registration";
    // CodiceInt is the year, then the document type, then storedNumber of the document number (for
    // example "2024FT" + storedNumber("2")). storedNumber comes from the fixture.
    EXPECT_EQ(db.scalar("SELECT CodiceInt FROM Registrazioni WHERE NReg = 2 AND NRiga = 1").toString(), "2024FT" + storedNumber("2"));
    EXPECT_GT(f.window->DBGrid1->model()->rowCount(), 0);

    // The list is cleared so the second trigger is judged on its own.
    shown.clear();
    f.window->Importazionedocumenti1->trigger();
    EXPECT_TRUE(shown.isEmpty()) << "nothing offered twice";
}

// A purchase invoice saved without the calculation (lines of 735,00, header
// totals 0): no registration is offered for it, neither stored nor shown in
// the editor; the summary names it and why. The calculated one goes in.
TEST(FormImport, ADocumentNotCalculatedIsNamedAndNoRegistrationIsOffered)
{
    ImportWindowFixture f;
    // Header totals are 0 and 0. The line inserted next carries PREZZO2 735, and CALCOLATO is then
    // set to 0 on the same header. That combination is the "saved without the calculation" case.
    f.document(1, "FF", "A-7", QDate(2024, 5, 2), "F1", 0, 0);
    f.ws->db.exec("INSERT INTO docd00 (NUMERO, RIGA, CSP, PREZZO2, QTA, RAEE) VALUES (1, 100, '', 735, 1, 0)");
    f.ws->db.exec("UPDATE doct00 SET CALCOLATO = 0 WHERE NUMERO = 1");
    f.document(2, "FT", "2", QDate(2024, 5, 3), "C1", 100, 0);
    QStringList shown;
    f.window->execDialog = [&](QDialog &d) -> int {
        d.show();
        // Every dialog's class name is recorded, so any editor opened for the uncalculated invoice
        // would show up as an extra entry.
        shown << d.metaObject()->className();
        if (auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d))
            QTest::mouseClick(c->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        if (d.isVisible())
            d.close();
        return d.result();
    };
    f.window->Importazionedocumenti1->trigger();
    EXPECT_EQ(shown, QStringList{"accounting::TFTipoRegistro"}) << "only the calculated invoice is offered";
    const QString summary = f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Message).last();
    EXPECT_TRUE(summary.contains("Totale DOCUMENTI aggiunti : 1")) << summary.toStdString();
    // The summary names the skipped document by type and number together with its reason, next to
    // the count of 1 document added.
    EXPECT_TRUE(summary.contains("Documento FF A-7: documento non calcolato")) << summary.toStdString();
    engine::Database &db = f.ws->db;
    // Matching on the CodiceInt built from year, type and storedNumber shows that the skipped
    // invoice left no line at all.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE CodiceInt = '2024FF" + storedNumber("A-7") + "'"), 0);
    EXPECT_GT(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE CodiceInt = '2024FT" + storedNumber("2") + "'"), 0);
}

// The payment list refuses a selection with two registration dates. After the date in the grid
// cell is changed, it registers rows 0–2 as one registration. It refuses a selection holding an
// already registered row, refuses row 3 alone with BitBtn2, and BitBtn3 then clears both kinds of
// coloured row.
TEST(FormImport, PaymentsAreSelectedAndRegistered)
{
    ImportWindowFixture f;
    f.window->execDialog = [&](QDialog &d) -> int {
        auto *w = qobject_cast<accounting::TFPagReg *>(&d);
        EXPECT_TRUE(w);
        d.show();
        EXPECT_EQ(w->windowTitle(), "Pagamenti da registrare");
        EXPECT_EQ(w->Grid->rowCount(), 4);
        // This guard returns early when the list is not the expected four rows, so the item()
        // calls below never touch a missing row.
        if (w->Grid->rowCount() != 4)
            return 0;
        EXPECT_EQ(w->Grid->item(0, accounting::TFPagReg::ColImporto)->text(), "100,00");
        EXPECT_EQ(w->Grid->item(1, accounting::TFPagReg::ColCliente)->text(), "Verdi Forniture");
        // Two dates: refused; the second row's date changed in the list, accepted.
        w->selectRows({0, 2});
        // The selection {0, 2} is refused with a message because the two rows carry different
        // registration dates.
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Message).last(),
                  "Esistono dei pagamenti con data registrazione diversa nella selezione.");
        // The date is changed through the grid cell text, so the confirm click must read the date
        // back from the grid and not from the loaded data.
        w->Grid->item(2, accounting::TFPagReg::ColDataReg)->setText("10/06/2024");
        w->selectRows({0, 1, 2});
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        // Dark green marks a registered row. All three selected payments then share registration
        // number 1.
        EXPECT_EQ(w->rowColour(0), QColor(Qt::darkGreen));
        EXPECT_EQ(w->payments()[2].nReg, 1);
        w->selectRows({2, 3});
        // BitBtn2 refuses the whole selection {2, 3} because row 2 is already registered. Only the
        // second click, on row 3 alone, colours it red.
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Message).last(),
                  "Esistono dei pagamenti già registrati nella selezione.");
        w->selectRows({3});
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        EXPECT_EQ(w->rowColour(3), QColor(Qt::red));
        QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
        // BitBtn3 removes every coloured row, both the green registered ones and the red refused
        // one, which leaves the grid empty.
        EXPECT_EQ(w->Grid->rowCount(), 0) << "registered and refused rows leave the list";
        QTest::mouseClick(w->BChiudi, Qt::LeftButton);
        return d.result();
    };
    f.window->Importazionepagamenti1->trigger();
    engine::Database &db = f.ws->db;
    // All three registered payments point at NREG 1. The amounts on 15-1 and 20-4 are the sums the
    // fixture's payments book on those accounts.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM PAGRISC WHERE NREG = 1"), 3);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '15-1'").toDouble(), 730);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '20-4'").toDouble(), 200);
}

// A credit note for a customer paying by RiBa: its due date is money paid
// back, whatever mark its payment term left on it ("RI. BA." here), and never
// a receipt waiting for a batch. Its payment is offered and booked: the
// customer in Dare, the bank in Avere.
TEST(FormImport, ACreditNotesPaymentIsOfferedAsMoneyPaidBack)
{
    // dueDates is turned off. beforeStart seeds the database with a credit-note type NA, a due
    // date of 54,88 for customer C1 marked 'RI. BA.', and a payment row of 54,88 on bank B1. All
    // of this happens before the window starts.
    ImportWindowOptions options;
    options.dueDates = false;
    options.beforeStart = [](engine::Database &db) {
        db.exec("INSERT INTO DOC00 (DOC, DESCRIZION, CAUS_CONT) VALUES ('NA', 'Nota di accredito', '05')");
        db.exec("INSERT INTO SCADENZE (CHIAVE, TIPOSCAD, DATA, RIFSOGG, CLIENTE, TIPODOC, CODDOC, PAGCONRIBA, "
                "IMPORTO, IFRIT, STATOPAG) VALUES ('1-2024', 'P', '2024-05-31', 'C1', 'Rossi', 'NA', '4', "
                "'RI. BA.', 54.88, 0, 'T')");
        db.exec("INSERT INTO PAGRISC (CHIAVE, RIFSCADENZ, NRIGA, DATAPAGRIS, PRP, IMPORTO, CCINTERESS) VALUES "
                "('1-2024/1', '1-2024', 1, '2024-05-31', 'P', 54.88, 'B1')");
    };
    ImportWindowFixture f(options);
    // -1 means the dialog never opened, which keeps that case apart from a list that opened with
    // no rows.
    int offered = -1;
    f.window->execDialog = [&](QDialog &d) -> int {
        auto *w = qobject_cast<accounting::TFPagReg *>(&d);
        EXPECT_TRUE(w);
        if (!w)
            return 0;
        d.show();
        offered = w->Grid->rowCount();
        // The payment is registered only when exactly one row is offered, so any other count fails
        // just the check below and books nothing.
        if (offered == 1) {
            w->selectRows({0});
            QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        }
        QTest::mouseClick(w->BChiudi, Qt::LeftButton);
        return d.result();
    };
    f.window->Importazionepagamenti1->trigger();
    EXPECT_EQ(offered, 1);
    engine::Database &db = f.ws->db;
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM PAGRISC WHERE NREG = 1"), 1);
    // The credit note's payment books the customer's sub-account (matched by the 10-1- prefix) in
    // Dare and bank account 15-1 in Avere, both for 54,88.
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Dare FROM Registrazioni WHERE ContoSottoconto LIKE '10-1-%'").toDouble(), 54.88);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '15-1'").toDouble(), 54.88);
}

// The first batch is registered and leaves the list at once. The second is then marked as
// registered directly in RIBAT, so the click on it must re-read the database and refuse with the
// stored number and year.
TEST(FormImport, ARibaBatchIsRegisteredOnce)
{
    ImportWindowFixture f;
    f.window->execDialog = [&](QDialog &d) -> int {
        auto *w = qobject_cast<accounting::TFRibaTReg *>(&d);
        EXPECT_TRUE(w);
        d.show();
        EXPECT_EQ(w->windowTitle(), "Distinte RIBA da registrare");
        // The list is expected to hold two batches. The guard on the next line stops the script
        // from indexing rows that are not there.
        EXPECT_EQ(w->Grid->rowCount(), 2);
        if (w->Grid->rowCount() != 2)
            return 0;
        EXPECT_EQ(w->Grid->item(0, accounting::TFRibaTReg::ColCodice)->text(), "20240601/1");
        w->Grid->selectRow(0);
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        // Registered, it leaves the list at once.
        EXPECT_EQ(w->Grid->rowCount(), 1);
        EXPECT_EQ(w->Grid->item(0, accounting::TFRibaTReg::ColCodice)->text(), "20240601/2");
        EXPECT_TRUE(f.ws->warnings().isEmpty());
        // Registered meanwhile on another workstation: refused, and the list follows.
        f.ws->db.exec("UPDATE RIBAT SET NREG = 7, ANNOREG = 2024 WHERE CODICEUNIC = '20240601/2'");
        w->Grid->selectRow(0);
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        // The refusal names registration 7 of 2024, taken from the row just written, and it also
        // removes the batch from the list.
        EXPECT_EQ(f.ws->warnings(), QStringList{"La distinta è già registrata (registrazione n. 7 del 2024)."});
        EXPECT_EQ(w->Grid->rowCount(), 0);
        d.close();
        return d.result();
    };
    f.window->ImportazioneRIBA1->trigger();
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1"), 4);
    // 350,13 is the total of the batch's three customer amounts (100,13 + 200,00 + 50,00), booked
    // in Dare on 15-3.
    EXPECT_DOUBLE_EQ(f.ws->db.scalar("SELECT Dare FROM Registrazioni WHERE ContoSottoconto = '15-3'").toDouble(), 350.13);
    // The whole table holds only those four lines, so the refused second click booked nothing.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni"), 4) << "registered once";
}

// A due date of 500,00 inside batch 20240601/1, fully covered by a PAGRISC payment, makes the
// batch one the bank cannot collect. Registering it needs a "yes" to a question naming the due
// date, the customer and the invoice.
TEST(FormImport, ABatchTheBankRuleRefusesIsRegisteredOnlyWhenThePersonSaysSo)
{
    // Bianchi paid 500,00 directly: the main program would not send the batch
    // to the bank, and the accounts are told why before registering it.
    ImportWindowFixture f;
    engine::Database &db = f.ws->db;
    db.exec("INSERT INTO SCADENZE (CHIAVE, TIPOSCAD, DATA, RIFSOGG, CLIENTE, BANCACLI, TIPODOC, CODDOC, PAGCONRIBA, "
            "IMPORTO, STATOPAG, IFRIT) VALUES "
            "('12-2024', 'A', '2024-06-15', 'C7', 'Bianchi srl', 'B2', 'FT', '8', '20240601/1', 500, 'T', 0)");
    db.exec("INSERT INTO PAGRISC (CHIAVE, RIFSCADENZ, NRIGA, DATAPAGRIS, IMPORTO) VALUES "
            "('12-2024/1', '12-2024', 1, '2024-06-14', 500)");
    // This is the exact question text. It is compared in full on both the "no" and the "yes"
    // attempts.
    const QString question = "La distinta 20240601/1 non può essere presentata in banca: la scadenza 12-2024 "
                             "(Bianchi srl, fatt. n. 8) non può esserle chiesta.\nLa scadenza risulta già pagata "
                             "(500,00 su 500,00): la banca non deve riscuoterla.\nRegistrare comunque la distinta in "
                             "contabilità?";
    using Shown = platform::ScriptedUserInteraction::Shown;
    f.window->execDialog = [&](QDialog &d) -> int {
        auto *w = qobject_cast<accounting::TFRibaTReg *>(&d);
        EXPECT_TRUE(w);
        if (!w)
            return 0;
        d.show();
        // No: nothing is booked and the batch stays to register.
        w->Grid->selectRow(0);
        // The "no" is queued before the click. The checks that follow show that nothing was
        // booked, NREG is still null and both batches are still listed.
        f.ws->ui.yesNoAnswers = {false};
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        EXPECT_EQ(f.ws->ui.texts(Shown::Question), QStringList{question});
        EXPECT_EQ(f.ws->ui.lastButtons(), Shown::YesNo);
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni"), 0);
        EXPECT_TRUE(db.scalar("SELECT NREG FROM RIBAT WHERE CODICEUNIC = '20240601/1'").isNull());
        EXPECT_EQ(w->Grid->rowCount(), 2);
        // Yes: registered with the 500,00 inside, and gone from the list.
        f.ws->ui.clear();
        f.ws->ui.yesNoAnswers = {true};
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        EXPECT_EQ(f.ws->ui.texts(Shown::Question), QStringList{question});
        // After "yes" the batch is registered and only the other one stays listed.
        EXPECT_EQ(w->Grid->rowCount(), 1);
        d.close();
        return d.result();
    };
    f.window->ImportazioneRIBA1->trigger();
    EXPECT_EQ(db.scalar("SELECT NREG FROM RIBAT WHERE CODICEUNIC = '20240601/1'").toInt(), 1);
    // Five lines: the batch's four plus Bianchi's 500,00. That gives 350,13 + 500,00 = 850,13 in
    // Dare on 15-3.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1"), 5);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Dare FROM Registrazioni WHERE NReg = 1 AND ContoSottoconto = '15-3'").toDouble(),
                     850.13);
}

TEST(FormImport, ALireDueDateOfAEuroBatchIsBookedAsTheBankFileAsksIt)
{
    // L 1.000.000 beside 1.234,50 and 3.405,85 in a euro batch: the bank file
    // asks 516,46 for it and 5.156,81 in all; the books take the same.
    ImportWindowFixture f;
    engine::Database &db = f.ws->db;
    // Due date 21-2024 is in lire (VALUTA 'L') between two euro due dates of the same batch
    // 20240601/2.
    db.exec("INSERT INTO SCADENZE (CHIAVE, TIPOSCAD, DATA, RIFSOGG, CLIENTE, BANCACLI, TIPODOC, CODDOC, PAGCONRIBA, "
            "VALUTA, IMPORTO, IFRIT) VALUES "
            "('20-2024', 'A', '2024-06-10', 'C1', 'Rossi', 'B2', 'FT', '20', '20240601/2', 'E', 1234.5, 0),"
            "('21-2024', 'A', '2024-06-11', 'C7', 'Bianchi srl', 'B2', 'FT', '21', '20240601/2', 'L', 1000000, 0),"
            "('22-2024', 'A', '2024-06-12', 'C1', 'Rossi', 'B2', 'FT', '22', '20240601/2', 'E', 3405.85, 0)");
    f.window->execDialog = [&](QDialog &d) -> int {
        auto *w = qobject_cast<accounting::TFRibaTReg *>(&d);
        EXPECT_TRUE(w);
        if (!w)
            return 0;
        d.show();
        EXPECT_EQ(w->Grid->item(1, accounting::TFRibaTReg::ColCodice)->text(), "20240601/2");
        // Row 1 is the second batch, as the ColCodice check just above confirms.
        w->Grid->selectRow(1);
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        d.close();
        return d.result();
    };
    f.window->ImportazioneRIBA1->trigger();
    // The empty list means the registration went through without any message, question or warning.
    EXPECT_TRUE(f.ws->ui.texts().isEmpty());
    // The lire due date is booked at 516,46. With the two euro amounts, 1.234,50 + 516,46 +
    // 3.405,85 = 5.156,81 in Dare on 15-3, and Avere sums to the same.
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Avere FROM Registrazioni WHERE NReg = 1 AND NFatt = '21'").toDouble(), 516.46);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Dare FROM Registrazioni WHERE NReg = 1 AND ContoSottoconto = '15-3'").toDouble(),
                     5156.81);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT SUM(Avere) FROM Registrazioni WHERE NReg = 1").toDouble(), 5156.81);
}

TEST(FormImport, AMergedDueDateOfABatchIsBookedOnceWithoutItsOriginals)
{
    // Registers made before the batch fix left the batch's code on the two due
    // dates merged into 9-2024 (131,54 + 131,54 = 263,08 of Rossi). The batch
    // collects 100,13 + 200,00 + 50,00 + 263,08 = 613,21 (100,125 as the bank
    // file asks it): one line per due date it collects, the originals booked
    // nowhere.
    ImportWindowFixture f;
    // 9-2024 is the merged due date (CODDOC '15,16', 263,08). 10-2024 and 11-2024 point at it
    // through CHIAVEACC, and all three still carry the batch code.
    f.ws->db.exec("INSERT INTO SCADENZE (CHIAVE, TIPOSCAD, DATA, RIFSOGG, CLIENTE, BANCACLI, TIPODOC, CODDOC, PAGCONRIBA, "
                  "IMPORTO, IFRIT, CHIAVEACC) VALUES "
                  "('9-2024', 'A', '2024-06-30', 'C1', 'Rossi', 'B2', 'FT', '15,16', '20240601/1', 263.08, 0, NULL),"
                  "('10-2024', 'A', '2024-04-30', 'C1', 'Rossi', 'B2', 'FT', '15', '20240601/1', 131.54, 0, '9-2024'),"
                  "('11-2024', 'A', '2024-05-31', 'C1', 'Rossi', 'B2', 'FT', '16', '20240601/1', 131.54, 0, '9-2024')");
    f.window->execDialog = [&](QDialog &d) -> int {
        auto *w = qobject_cast<accounting::TFRibaTReg *>(&d);
        EXPECT_TRUE(w);
        if (!w)
            return 0;
        d.show();
        w->Grid->selectRow(0);
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        d.close();
        return d.result();
    };
    f.window->ImportazioneRIBA1->trigger();
    engine::Database &db = f.ws->db;
    // Five lines: four due dates collected plus the bank line. The originals 10-2024 and 11-2024
    // have no line of their own.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1"), 5);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Dare FROM Registrazioni WHERE NReg = 1 AND ContoSottoconto = '15-3'").toDouble(), 613.21);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT SUM(Avere) FROM Registrazioni WHERE NReg = 1").toDouble(), 613.21);
    // C1 gets two Avere lines, its own 100,13 and the merged 263,08, which sum to 363,21.
    EXPECT_DOUBLE_EQ(db.scalar("SELECT SUM(Avere) FROM Registrazioni WHERE NReg = 1 AND ContoSottoconto = '10-1-C1'").toDouble(),
                     100.13 + 263.08);
    // The merged line's NFatt is not matched by IN ('15', '16'), so this checks only the
    // originals.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1 AND NFatt IN ('15', '16')"), 0);
}

// The payment list and the batch list share the TFDaRegistrare navigator. The same script runs on
// both, and lists counts that the hook ran twice.
TEST(FormImport, ThePaymentAndBatchListsHaveARecordNavigator)
{
    ImportWindowFixture f;
    int lists = 0;
    f.window->execDialog = [&](QDialog &d) -> int {
        // qobject_cast succeeds only if the dialog is a TFDaRegistrare or derives from it, so both
        // lists must be of that class.
        auto *w = qobject_cast<accounting::TFDaRegistrare *>(&d);
        EXPECT_TRUE(w);
        d.show();
        ++lists;
        const int rows = w->Grid->rowCount();
        // At least two rows are needed. With one row, Next would have nowhere to go and rows - 2
        // would be -1.
        EXPECT_GT(rows, 1);
        QTest::mouseClick(w->NavFirst, Qt::LeftButton);
        EXPECT_EQ(w->Grid->currentRow(), 0);
        // Prior is disabled on the first row, and Next and Last are disabled on the last row.
        EXPECT_FALSE(w->NavPrior->isEnabled());
        EXPECT_TRUE(w->NavNext->isEnabled());
        QTest::mouseClick(w->NavNext, Qt::LeftButton);
        EXPECT_EQ(w->Grid->currentRow(), 1);
        QTest::mouseClick(w->NavLast, Qt::LeftButton);
        EXPECT_EQ(w->Grid->currentRow(), rows - 1);
        EXPECT_FALSE(w->NavNext->isEnabled());
        EXPECT_FALSE(w->NavLast->isEnabled());
        QTest::mouseClick(w->NavPrior, Qt::LeftButton);
        EXPECT_EQ(w->Grid->currentRow(), rows - 2);
        QTest::mouseClick(w->BChiudi, Qt::LeftButton);
        return d.result();
    };
    f.window->Importazionepagamenti1->trigger();
    f.window->ImportazioneRIBA1->trigger();
    EXPECT_EQ(lists, 2);
}

namespace {

// What the books hold for a registration, line by line: "account:dare:avere
// conto/sottoconto/partitario".
QString storedLines(engine::Database &db, int nReg)
{
    // The lines are read in NRiga order through the subquery and joined with " | ". COALESCE turns
    // a missing amount into 0.00 and a missing account part into an empty string, so a line with
    // no partitario reads "15-3:350.13:0.00 15/3/".
    return db
        .scalar("SELECT GROUP_CONCAT(printf('%s:%.2f:%.2f %s/%s/%s', ContoSottoconto, COALESCE(Dare, 0), "
                "COALESCE(Avere, 0), COALESCE(Conto, ''), COALESCE(Sottoconto, ''), COALESCE(Partitario, '')), ' | ') "
                "FROM (SELECT * FROM Registrazioni WHERE NReg = ?1 ORDER BY NRiga)",
                {nReg})
        .toString();
}

} // namespace

// Older or imported data hold a bank code, a customer and a document type
// twice, and Bianchi (C7) and Verdi (F1) have no sub-account yet: each receipt
// and each payment is booked once, every line on an account of the chart.
TEST(FormImport, EachReceiptIsBookedOnceOnItsCustomersAccount)
{
    ImportWindowFixture f;
    engine::Database &db = f.ws->db;
    // B2 and B1 are inserted again as copies: B2 with no CSP but with ABI/CAB, and B1 with CSP
    // 15-1. CLI00 and DOC00 get duplicate C7, C1 and FT rows the same way.
    db.exec("INSERT INTO Banca (CODBANCA, DESCRIZION, CSP, ABI, CAB) VALUES ('B2', 'Senza conto (copia)', NULL, "
            "'05034', '11701'), ('B1', 'Banca Popolare (copia)', '15-1', NULL, NULL)");
    db.exec("INSERT INTO CLI00 (CODICE, TIPO, RAGIONE, PIVA) VALUES ('C7', 'C', 'Bianchi srl', '07777777777'), "
            "('C1', 'C', 'Rossi', '01234567890')");
    db.exec("INSERT INTO DOC00 (DOC, DESCRIZION, CAUS_CONT) VALUES ('FT', 'Fattura', '01')");
    // This precondition makes sure the sub-accounts for C7 and F1 do not exist yet, so the checks
    // after the import prove the import created them.
    ASSERT_EQ(count(db, "SELECT COUNT(*) FROM PDC WHERE CSP IN ('10-1-C7', '30-1-F1')"), 0);

    // One hook serves both commands. Any dialog that is neither list fails the test, reporting the
    // dialog's object name.
    f.window->execDialog = [&](QDialog &d) -> int {
        d.show();
        if (auto *w = qobject_cast<accounting::TFRibaTReg *>(&d)) {
            EXPECT_EQ(w->Grid->rowCount(), 2);
            w->Grid->selectRow(0);
            QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        } else if (auto *w = qobject_cast<accounting::TFPagReg *>(&d)) {
            // The duplicated cards must not double the payment rows, so four are expected, the
            // same count as without copies.
            EXPECT_EQ(w->Grid->rowCount(), 4) << "each payment listed once";
            w->selectRows({0, 1});
            QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        } else {
            ADD_FAILURE() << d.objectName().toStdString();
        }
        d.close();
        return d.result();
    };
    f.window->ImportazioneRIBA1->trigger();
    f.window->Importazionepagamenti1->trigger();
    // The warnings are joined with '|' only so that a failure prints them all.
    EXPECT_TRUE(f.ws->warnings().isEmpty()) << f.ws->warnings().join('|').toStdString();

    // The batch: 100,13 + 200,00 + 50,00 on the customers, 350,13 on the bills.
    EXPECT_EQ(storedLines(db, 1).toStdString(),
              "10-1-C1:0.00:100.13 10/1/C1 | 10-1-C7:0.00:200.00 10/1/C7 | 10-1-CX:0.00:50.00 10/1/CX | "
              "15-3:350.13:0.00 15/3/");
    // The payments: Rossi's 100,00 and Verdi's 30,00 through the same bank, 70,00 on it once.
    EXPECT_EQ(storedLines(db, 2).toStdString(),
              "10-1-C1:0.00:100.00 10/1/C1 | 30-1-F1:30.00:0.00 30/1/F1 | 15-1:70.00:0.00 15/1/");
    EXPECT_EQ(db.scalar("SELECT Descr FROM PDC WHERE CSP = '10-1-C7'").toString(), "Bianchi srl");
    EXPECT_EQ(db.scalar("SELECT Descr FROM PDC WHERE CSP = '30-1-F1'").toString(), "Verdi Forniture");
    // C7 appears twice in CLI00, yet only one PDC sub-account with Partitario C7 is created.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM PDC WHERE Partitario = 'C7'"), 1) << "one sub-account for a card held twice";
    // Every stored line has both Conto and Sottoconto, so none was booked on an account missing
    // from the chart.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE Conto IS NULL OR Sottoconto IS NULL"), 0);
}

// A customer that cannot be given a sub-account (no card with a VAT number or
// a fiscal code) refuses the registration, named; nothing is booked and the
// batch or the payment stays to register.
TEST(FormImport, ACustomerWithoutAnAccountIsNamedAndNothingIsBooked)
{
    // Each case names the command it runs, whether it is the batch command, the exact warning
    // expected, and whether the cash account is cleared in the accounts setup. noCash defaults to
    // false.
    const struct {
        const char *what;
        bool batch;
        const char *message;
        bool noCash = false; // "Cassa" cleared in the configuration of the accounts
    } cases[] = {
        {"batch", true,
         "La distinta 20240601/1 non è stata registrata: il cliente C9 (Senza fisco) non ha un sottoconto nel piano "
         "dei conti (10-1-C9).\nInserire il sottoconto, oppure indicare nell'anagrafica la partita IVA o il codice "
         "fiscale, e registrare di nuovo."},
        {"payment", false,
         "I pagamenti non sono stati registrati: il cliente C9 (Senza fisco) non ha un sottoconto nel piano dei conti "
         "(10-1-C9).\nInserire il sottoconto, oppure indicare nell'anagrafica la partita IVA o il codice fiscale, e "
         "registrare di nuovo."},
        // Payments without a bank go on the cash account: without one the
        // registration would not balance.
        {"payment without a cash account", false,
         "I pagamenti non sono stati registrati: quelli senza banca vanno sul conto «Cassa», che nella configurazione "
         "dei CONTI è vuoto.\nIndicare il conto nella configurazione dei conti e registrare di nuovo.",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ImportWindowFixture f;
        engine::Database &db = f.ws->db;
        // The third case clears the account named "Cassa". The other two move due dates 7-2024 and
        // 1-2024 to customer C9, whom the expected warnings name as having no sub-account.
        if (c.noCash)
            f.window->Conti.setAccount(QStringLiteral("Cassa"), QString());
        else
            db.exec("UPDATE SCADENZE SET RIFSOGG = 'C9', CLIENTE = 'Senza fisco' WHERE CHIAVE IN ('7-2024', '1-2024')");
        // The snapshot of the database taken before the import is compared afterwards, to show
        // that no line and no sub-account was stored.
        const QString chart = snapshot(db);
        f.window->execDialog = [&](QDialog &d) -> int {
            d.show();
            if (auto *w = qobject_cast<accounting::TFRibaTReg *>(&d)) {
                w->Grid->selectRow(0);
                QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
                // The refused batch keeps its place: the list still shows two rows after the
                // click.
                EXPECT_EQ(w->Grid->rowCount(), 2) << "still to register";
            } else if (auto *w = qobject_cast<accounting::TFPagReg *>(&d)) {
                // With the cash account gone: the payment without a bank.
                QList<int> rows = {0, 1};
                // Without a cash account, only the payments with an empty ccInteress (no bank) are
                // selected, and exactly one is expected.
                if (c.noCash) {
                    rows.clear();
                    for (int i = 0; i < w->payments().size(); ++i)
                        if (w->payments()[i].ccInteress.trimmed().isEmpty())
                            rows << i;
                    EXPECT_EQ(rows.size(), 1);
                }
                w->selectRows(rows);
                QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
                // Each selected payment keeps nReg 0 after the refusal.
                for (int row : rows)
                    EXPECT_EQ(w->payments()[row].nReg, 0);
            }
            d.close();
            return d.result();
        };
        if (c.batch)
            f.window->ImportazioneRIBA1->trigger();
        else
            f.window->Importazionepagamenti1->trigger();
        EXPECT_EQ(f.ws->warnings(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(snapshot(db), chart) << "no line and no sub-account stored";
        EXPECT_TRUE(db.scalar("SELECT NREG FROM RIBAT WHERE CODICEUNIC = '20240601/1'").isNull());
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM PAGRISC WHERE NREG > 0"), 0);
    }
}

// A line booked on Bianchi's key before the chart had it shows no account
// name; once the document import gives Bianchi its sub-account, the main
// window's "Conto" column names it on every line of that key.
TEST(FormImport, TheContoColumnNamesASubAccountTheDocumentImportCreated)
{
    ImportWindowFixture f;
    engine::Database &db = f.ws->db;
    db.exec("INSERT INTO Registrazioni (Codice, NReg, NRiga, Data, ContoSottoconto, Avere, Descrizione) VALUES "
            "(1, 1, 1, '2024-06-03', '10-1-C7', 200, 'Pres. RIBA C7 fatt. n. 5'), "
            "(2, 1, 2, '2024-06-03', '15-3', 200, 'Pres. RIBA 20240601/1')");
    // BAggiorna reloads the main grid so the two lines inserted above appear in it. Column 3 holds
    // the account key and column 4 the "Conto" title.
    QTest::mouseClick(f.window->BAggiorna, Qt::LeftButton);
    const QAbstractItemModel *m = f.window->DBGrid1->model();
    ASSERT_EQ(m->headerData(4, Qt::Horizontal).toString(), "Conto");
    // titles returns the trimmed column-4 text for every row whose trimmed column-3 key matches,
    // in grid order.
    auto titles = [m](const QString &key) {
        QStringList out;
        for (int row = 0; row < m->rowCount(); ++row)
            if (m->index(row, 3).data().toString().trimmed() == key)
                out << m->index(row, 4).data().toString().trimmed();
        return out;
    };
    // Before the import, the C7 line has an empty title because PDC has no 10-1-C7 yet, while 15-3
    // is titled "Effetti attivi".
    ASSERT_EQ(titles("10-1-C7"), QStringList{""});
    EXPECT_EQ(titles("15-3"), QStringList{"Effetti attivi"});

    f.document(1, "FT", "1", QDate(2024, 6, 20), "C7", 1000, 0);
    f.window->execDialog = [&](QDialog &d) -> int {
        d.show();
        if (auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d))
            QTest::mouseClick(c->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        if (d.isVisible())
            d.close();
        return d.result();
    };
    f.window->Importazionedocumenti1->trigger();
    ASSERT_EQ(db.scalar("SELECT Descr FROM PDC WHERE CSP = '10-1-C7'").toString(), "Bianchi srl");
    // After the import, both the inserted line and the invoice's own line under 10-1-C7 show the
    // new sub-account's name.
    EXPECT_EQ(titles("10-1-C7"), QStringList({"Bianchi srl", "Bianchi srl"})) << "the older line and the invoice's";
}

// "Cancella" on the registration of a RiBa batch and on that of a payment,
// answered Sì on the program's own box: each goes with what it booked freed
// in the same change, so the main program may change the batch again and
// both are offered and booked again, once each. The payment's registration
// is the year's last: its number comes back for the next one, and nothing
// points at it any more.
TEST(FormImport, DeletingABookedRegistrationFreesItsBatchAndPaymentsToBeBookedAgain)
{
    ImportWindowFixture f(true);
    engine::Database &db = f.ws->db;
    const QString batch = "20240601/1", payment = "1-2024/1";
    // bookBatch installs a hook that finds the row whose ColCodice equals batch (keeping the last
    // match), registers it, closes the list with BChiudi and then runs the RiBa command.
    auto bookBatch = [&] {
        f.window->execDialog = [&](QDialog &d) -> int {
            auto *w = qobject_cast<accounting::TFRibaTReg *>(&d);
            EXPECT_TRUE(w);
            if (!w)
                return 0;
            d.show();
            int row = -1;
            for (int i = 0; i < w->Grid->rowCount(); ++i)
                if (w->Grid->item(i, accounting::TFRibaTReg::ColCodice)->text() == batch)
                    row = i;
            EXPECT_GE(row, 0) << "the batch is offered";
            if (row >= 0) {
                w->Grid->selectRow(row);
                QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
            }
            QTest::mouseClick(w->BChiudi, Qt::LeftButton);
            return d.result();
        };
        f.window->ImportazioneRIBA1->trigger();
    };
    // bookPayment does the same for the payment list, matching on the trimmed chiave from
    // payments() and selecting through selectRows.
    auto bookPayment = [&] {
        f.window->execDialog = [&](QDialog &d) -> int {
            auto *w = qobject_cast<accounting::TFPagReg *>(&d);
            EXPECT_TRUE(w);
            if (!w)
                return 0;
            d.show();
            int row = -1;
            for (int i = 0; i < w->payments().size(); ++i)
                if (w->payments()[i].chiave.trimmed() == payment)
                    row = i;
            EXPECT_GE(row, 0) << "the payment is offered";
            if (row >= 0) {
                w->selectRows({row});
                QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
            }
            QTest::mouseClick(w->BChiudi, Qt::LeftButton);
            return d.result();
        };
        f.window->Importazionepagamenti1->trigger();
    };
    // Both lambdas read NREG fresh on each call. A null result means the batch or the payment is
    // not booked.
    auto batchNumber = [&] { return db.scalar("SELECT NREG FROM RIBAT WHERE CODICEUNIC = ?1", {batch}); };
    auto paymentNumber = [&] { return db.scalar("SELECT NREG FROM PAGRISC WHERE CHIAVE = ?1", {payment}); };
    // The due-date store gets a year provider returning "2024". presented carries only DATAPRES
    // (2024-06-05) and is used to try changing the batch.
    duedates::TDMTabelleScad store(db, [] { return QStringLiteral("2024"); });
    duedates::Row presented;
    presented.insert("DATAPRES", QDate(2024, 6, 5));

    {
        // The braces limit the ModalScripts object to these two bookings. An empty seen list means
        // neither booking raised a modal box of its own.
        testsupport::ModalScripts modal;
        bookBatch();
        bookPayment();
        EXPECT_TRUE(modal.seen.isEmpty()) << modal.seen.join(", ").toStdString();
    }
    const int batchReg = batchNumber().toInt(), paymentReg = paymentNumber().toInt();
    ASSERT_GT(batchReg, 0);
    // The payment is booked right after the batch, so it takes the next number and is the year's
    // last registration.
    ASSERT_EQ(paymentReg, batchReg + 1);
    // While the batch is registered, UpdateBatch must throw.
    EXPECT_THROW(store.UpdateBatch(batch, presented), std::exception) << "a registered batch keeps what the bank read";

    // The payment's registration is deleted before the batch's, so the number being deleted is the
    // year's last at the moment of the delete.
    for (const int n : {paymentReg, batchReg}) {
        SCOPED_TRACE(n);
        engine::Table &regs = *f.window->dm().TRegistrazioni;
        regs.refresh();
        // The table is refreshed first, then the cursor is walked to the first line of
        // registration n, because BCancella acts on the current row.
        for (regs.first(); !regs.eof() && regs.fieldByName("NReg").asInteger() != n;)
            regs.next();
        ASSERT_FALSE(regs.eof());
        testsupport::ModalScripts modal;
        QString asked;
        // The script answers the confirmation box by clicking the button whose text is "&Sì" and
        // keeps the question text for the check below. The ASSERT inside leaves only this lambda.
        modal.scripts.push_back([&](QDialog &d) {
            auto *box = qobject_cast<QMessageBox *>(&d);
            ASSERT_NE(box, nullptr) << d.metaObject()->className();
            asked = box->text();
            for (QAbstractButton *b : box->buttons())
                if (b->text() == "&Sì")
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        QTest::mouseClick(f.window->BCancella, Qt::LeftButton);
        // The question names the registration number.
        EXPECT_EQ(asked, QString::fromUtf8("Cancellare tutte le scritture collegate alla registrazione n° «%1»?").arg(n));
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
        EXPECT_EQ(count(db, QString("SELECT COUNT(*) FROM Registrazioni WHERE NReg = %1").arg(n)), 0);
    }
    // Freed as an unbooked one is: no number. The payments it did not book keep theirs.
    EXPECT_TRUE(batchNumber().isNull());
    EXPECT_TRUE(paymentNumber().isNull());
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM PAGRISC WHERE NREG = 0"), 1);
    // Once the batch is freed, UpdateBatch succeeds and sets DATAPRES to 2024-06-05.
    EXPECT_NO_THROW(store.UpdateBatch(batch, presented)) << "the main program may change the batch again";

    // Booked again through the same commands: one booking each.
    {
        testsupport::ModalScripts modal;
        bookBatch();
        bookPayment();
        EXPECT_TRUE(modal.seen.isEmpty()) << modal.seen.join(", ").toStdString();
    }
    // The second bookings get numbers again, and the two numbers differ.
    const int batchAgain = batchNumber().toInt(), paymentAgain = paymentNumber().toInt();
    EXPECT_GT(batchAgain, 0);
    EXPECT_GT(paymentAgain, 0);
    EXPECT_NE(batchAgain, paymentAgain);
    EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT NReg) FROM Registrazioni"), 2);
    // Only one presentation line exists for the batch across both rounds, so the deleted booking
    // left none behind.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE Descrizione = 'Pres. RIBA 20240601/1'"), 1);
    // The rebooked batch's four lines carry 2024-06-05, the presentation date written by
    // UpdateBatch, and the payment's two lines carry 2024-06-10.
    EXPECT_EQ(count(db, QString("SELECT COUNT(*) FROM Registrazioni WHERE NReg = %1 AND Data = '2024-06-05'").arg(batchAgain)), 4);
    EXPECT_EQ(count(db, QString("SELECT COUNT(*) FROM Registrazioni WHERE NReg = %1 AND Data = '2024-06-10'").arg(paymentAgain)), 2);
    // Exactly one payment and one batch are marked as booked at the end.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM PAGRISC WHERE NREG > 0"), 1);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM RIBAT WHERE NREG > 0"), 1);
}
