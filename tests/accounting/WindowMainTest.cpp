/*
 * Tests that drive the accounting main window TWPrincipale the way a user would. WindowFixture
 * fixes the clock, writes the program and workstation ini files and saves four sales invoices
 * before it builds and shows the window. Tests act through widgets and actions with QTest, then
 * check the grid, the data module tables, the database rows and the ini files. Modal windows are
 * handled in one of two ways: through the window's hooks (execDialog, runChart, showPreview,
 * askDay, askPrintOptions), which receive the dialog, or through ModalScripts, which runs queued
 * scripts on the real modal windows in the order they appear. Messages go to the scripted
 * interaction ws->ui unless the fixture is built with realMessages.
 */
#include "AccountingFixture.h"
#include "MainWindowPeriod.h"

#include "accounting/ReportOutput.h"
#include "accounting/TFPDC.h"
#include "accounting/TFTipoRegistro.h"
#include "accounting/TWSingolaReg.h"
#include "engine/MemTable.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include "accounting/TWAnte.h"
#include "core/CompanyData.h"
#include "tests/support/QtPrinters.h"
#include "accounting/TWPrincipale.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "ui/DatasetGrid.h"
#include "tests/support/ModalScripts.h"

#include <QAction>
#include "accounting/TFAbout.h"
#include "accounting/TFFattura.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QWindow>
#include <QPushButton>
#include "tests/support/QtChecks.h"
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace acctfixture;
using accounting::TWPrincipale;

namespace {

// Semprulo's main window on a fixture data folder with registrations of
// January, March and April 2024.
struct WindowFixture : Fixture {
    // A new registration's date defaults to this day, 20 May 2024, as the journal-entry test
    // checks.
    platform::FixedClock clock{QDate(2024, 5, 20)};
    // Handed to the window. The chart test queues a file name in its fileAnswers to answer the
    // save-to-file question.
    accounting::ScriptedReportDialogs dialogs;
    // Held by pointer so the destructor can destroy it before clearing the clock, and so the
    // company-header test can build a fresh window.
    std::unique_ptr<TWPrincipale> window;
    QString workstation = dir.file("Locale");
    QString program = dir.file("Prg");

    // With realMessages the window asks through its own message boxes.
    explicit WindowFixture(bool realMessages = false)
    {
        // Set before the window is built, so everything it does at start-up sees the fixed day.
        platform::setClock(&clock);
        QDir().mkpath(workstation);
        QDir().mkpath(program);
        auto &svc = ws->dm->registrations();
        // Each invoice is 100 plus 22 VAT and gives three grid rows. The whole year shows 12 rows,
        // March 6, January to March 9, and April 3.
        for (auto [date, number] : {std::pair{QDate(2024, 1, 15), "1"}, {QDate(2024, 3, 2), "2"}, {QDate(2024, 3, 30), "3"},
                                    {QDate(2024, 4, 1), "4"}}) {
            accounting::Registration r = salesInvoice(date, number, 100, 22);
            svc.save(r, std::nullopt);
        }
        // The window reads back the customer receivables account and automatic protocol from here,
        // as the start-up test checks.
        platform::IniFile prg(QDir(program).filePath("Tarvello.ini"));
        prg.writeString("Conti", "Crediti_Clienti", "10-1");
        prg.writeString("Conti", "Protocollo_Automatico", "S");
        prg.save();
        platform::IniFile wsIni(QDir(workstation).filePath("Tarvello.ini"));
        wsIni.writeString("Tarvello", "CurrentDB", "Ditta1");
        wsIni.save();
        platform::IniFile dbIni(QDir(workstation).filePath("DataBase.ini"));
        dbIni.writeString("Ditta1", "Ragione", "Rossi Impianti srl");
        dbIni.writeString("Ditta1", "PartitaIVA", "01234567890");
        dbIni.save();
        accounting::StartFolders folders{workstation, program, "/opt/suite/Semprulo"};
        // Passing no interaction makes the window ask through its own QMessageBoxes. The focus
        // test needs these to press keys on real boxes.
        window = std::make_unique<TWPrincipale>(ws->db, folders, realMessages ? nullptr : &ws->ui, &dialogs);
        window->show();
    }
    ~WindowFixture()
    {
        // The window goes first, so the clock is cleared only once it is gone.
        window.reset();
        platform::setClock(nullptr);
    }
    // One grid row for each registration line in the period shown.
    int gridRows() { return window->DBGrid1->model()->rowCount(); }
    void setPeriod(const QString &year, const QString &m1, const QString &m2) { typePeriod(*window, year, m1, m2); }
};

} // namespace

TEST(WindowMain, StartsOnTheYearAndRegistersTheModule)
{
    WindowFixture f;
    EXPECT_EQ(f.window->windowTitle(), "Semprulo " TARVELLO_VERSION);
    EXPECT_EQ(f.window->EAnno->text(), "2024");
    EXPECT_EQ(f.window->EM1->text(), "01");
    EXPECT_EQ(f.window->EM2->text(), "12");
    // Four invoices of three lines each.
    EXPECT_EQ(f.gridRows(), 12);
    EXPECT_EQ(f.window->Company.Ragione, "Rossi Impianti srl");
    EXPECT_TRUE(f.window->ProtocolloAutomatico());
    EXPECT_EQ(f.window->Conti.account("Crediti_Clienti"), "10-1");
    const platform::IniFile prg(QDir(f.program).filePath("Tarvello.ini"));
    EXPECT_EQ(prg.readString("Moduli", "Semprulo", ""), "Gestione contabilità");
    EXPECT_EQ(prg.readString("Semprulo", "Installato", ""), "S");
    EXPECT_EQ(prg.readString("Semprulo", "Eseguibile", ""), "/opt/suite/Semprulo");
    // The module is marked active in the workstation ini while the window is open, and set to "N"
    // once it closes.
    EXPECT_EQ(platform::IniFile(QDir(f.workstation).filePath("Tarvello.ini")).readString("Semprulo", "Attivo", ""), "S");
    f.window->close();
    EXPECT_EQ(platform::IniFile(QDir(f.workstation).filePath("Tarvello.ini")).readString("Semprulo", "Attivo", ""), "N");
    // The imports and the journal are there and enabled.
    EXPECT_TRUE(f.window->findChild<QAction *>("Importazionedocumenti1")->isEnabled());
    EXPECT_TRUE(f.window->BGiornale->isEnabled());
}

TEST(WindowMain, ListsTheRegistrationsOfAMonth)
{
    WindowFixture f;
    f.setPeriod("2024", "03", "03");
    // Two March invoices of three lines each. Column 10 shows 100 + 22 = 122,00.
    EXPECT_EQ(f.gridRows(), 6);
    const QAbstractItemModel *m = f.window->DBGrid1->model();
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), "Cod. conto");
    EXPECT_EQ(m->index(0, 2).data().toString(), "02/03/2024");
    EXPECT_EQ(m->index(0, 4).data().toString(), "Rossi");
    EXPECT_EQ(m->index(0, 10).data().toString(), "122,00");
    f.setPeriod("2024", "04", "");
    EXPECT_EQ(f.gridRows(), 3) << "an empty last month is the first month";
    f.setPeriod("2001", "01", "12");
    EXPECT_EQ(f.gridRows(), 0);
    // Dare shows no decimals here. After protocol numbering it shows two, as the protocols test
    // checks.
    EXPECT_EQ(f.window->dm().TRegistrazioni->fieldByName("Dare").displayFormat(), "#,##0");
}

// A year or month typed into the period fields is read as every number is:
// one that is none is refused with a message naming the field, the field
// shows the period in use again and the list stays on it; one that is, is
// shown as it is read and applied.
TEST(WindowMain, AYearOrMonthThatIsNoneIsRefusedAndThePeriodShownStays)
{
    WindowFixture f;
    f.setPeriod("2024", "03", "03");
    ASSERT_EQ(f.gridRows(), 6);
    const QDate from = f.window->dm().DateFrom, to = f.window->dm().DateTo;
    // Select-all and Delete empty the field so the typed text replaces it. Return commits the
    // entry, and processEvents lets the window handle it before the checks.
    const auto typeAndReturn = [](QLineEdit *edit, const char *text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromUtf8(text));
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    };
    const struct {
        QLineEdit *edit;
        const char *typed;
        const char *refusal;
    } refused[] = {
        {f.window->EM1, "1,5", "«Filtra mesi dal»: «1,5» non è un numero intero."},
        {f.window->EM1, "12a", "«Filtra mesi dal»: «12a» non è un numero valido."},
        {f.window->EM1, "0", "«Filtra mesi dal»: 0 è fuori dall'intervallo ammesso (da 1 a 12)."},
        {f.window->EM2, "13", "«Filtra mesi al»: 13 è fuori dall'intervallo ammesso (da 1 a 12)."},
        {f.window->EM2, "-3", "«Filtra mesi al»: -3 è fuori dall'intervallo ammesso (da 1 a 12)."},
        {f.window->EAnno, "2024a", "«Impostazione dell'anno contabile»: «2024a» non è un numero valido."},
        {f.window->EAnno, "2.024", "«Impostazione dell'anno contabile»: «2.024» non è un numero intero."},
        {f.window->EAnno, "24",
         "«Impostazione dell'anno contabile»: 24 è fuori dall'intervallo ammesso (da 1000 a 9999)."},
        {f.window->EAnno, "", "«Impostazione dell'anno contabile»: manca il numero."},
    };
    for (const auto &c : refused) {
        const QString before = c.edit->text();
        // Cleared so that warnings() holds only this entry's message.
        f.ws->ui.clear();
        typeAndReturn(c.edit, c.typed);
        EXPECT_EQ(f.ws->warnings(), QStringList{QString::fromUtf8(c.refusal)}) << c.typed;
        EXPECT_EQ(c.edit->text(), before) << c.typed;
        // The refused field keeps the keyboard so the user can correct it.
        EXPECT_EQ(f.window->focusWidget(), c.edit) << c.typed;
        EXPECT_EQ(f.gridRows(), 6) << c.typed;
        EXPECT_EQ(f.window->dm().DateFrom, from) << c.typed;
        EXPECT_EQ(f.window->dm().DateTo, to) << c.typed;
    }
    // Taken: shown as read, and the list follows.
    f.ws->ui.clear();
    // The month range is now January to March, so three invoices, nine rows.
    typeAndReturn(f.window->EM1, "1");
    EXPECT_EQ(f.window->EM1->text(), "01");
    EXPECT_EQ(f.gridRows(), 9);
    // "4,0" is taken as 4, while "1,5" above is refused as not an integer.
    typeAndReturn(f.window->EM2, "4,0");
    EXPECT_EQ(f.window->EM2->text(), "04");
    EXPECT_EQ(f.gridRows(), 12);
    // An empty last month shows January alone, three rows.
    typeAndReturn(f.window->EM2, "");
    EXPECT_EQ(f.window->EM2->text(), "");
    EXPECT_EQ(f.gridRows(), 3) << "an empty last month is the first month";
    // Surrounding spaces are dropped. No registration exists in 2023.
    typeAndReturn(f.window->EAnno, " 2023 ");
    EXPECT_EQ(f.window->EAnno->text(), "2023");
    EXPECT_EQ(f.gridRows(), 0);
    EXPECT_TRUE(f.ws->warnings().isEmpty()) << f.ws->warnings().join("|").toStdString();
}

TEST(WindowMain, GoesToADayAndDeletesARegistration)
{
    WindowFixture f;
    // No registration falls on 20 March, so the cursor lands on the following one, 30 March, which
    // is registration 3.
    f.window->askDay = [] { return std::optional<QDate>(QDate(2024, 3, 20)); };
    QTest::mouseClick(f.window->BVaiGiorno, Qt::LeftButton);
    engine::Table &regs = *f.window->dm().TRegistrazioni;
    EXPECT_EQ(regs.fieldByName("Data").asDate(), QDate(2024, 3, 30));

    // One yes answers the delete question. All lines of registration 3 go, along with its Fatt
    // rows, leaving nine grid rows.
    f.ws->ui.yesNoAnswers = {true};
    QTest::mouseClick(f.window->BCancella, Qt::LeftButton);
    EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Question).last(),
              "Cancellare tutte le scritture collegate alla registrazione n° «3»?");
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 3"), 0);
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Fatt WHERE NReg = 3"), 0);
    EXPECT_EQ(f.gridRows(), 9);

    // A registration on the journal stays.
    f.ws->db.exec("UPDATE Registrazioni SET NRegBol = 1 WHERE NReg = 1");
    regs.refresh();
    regs.first();
    QTest::mouseClick(f.window->BCancella, Qt::LeftButton);
    EXPECT_EQ(f.ws->warnings().last(), "Impossibile cancellare la registrazione in quanto stampata sul bollato.");
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1"), 3);
}

TEST(WindowMain, PrintsTheChartIntoThePreviewAndToAFile)
{
    WindowFixture f;
    f.window->askPrintOptions = [] { return true; };
    bool previewed = false;
    f.window->showPreview = [&](accounting::TWAnte &ante) {
        previewed = true;
        EXPECT_EQ(ante.M->count(), 66);
        EXPECT_TRUE(ante.M->item(9)->text().contains("PIANO DEI CONTI"));
        // Queued before the click, because clicking BText asks for the file name straight away.
        f.dialogs.fileAnswers = {f.dir.file("piano.txt")};
        QTest::mouseClick(ante.BText, Qt::LeftButton);
    };
    // Clicks the chart's print button and returns false.
    f.window->runChart = [](accounting::TFPDC &pdc) {
        QTest::mouseClick(pdc.BStampaPiano, Qt::LeftButton);
        return false;
    };
    f.window->PianodeiCONTI1->trigger();
    EXPECT_TRUE(previewed);
    QFile text(f.dir.file("piano.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().contains("10-1-C1"));
}

TEST(WindowMain, TheDebitNoteChoiceIsKeptAtOnce)
{
    WindowFixture f;
    f.window->NotaPositiva1->trigger();
    EXPECT_EQ(f.window->NotaAddebito, 1);
    EXPECT_TRUE(f.window->NotaPositiva1->isChecked());
    // The debit note choice is written to the program ini at once, while the window is still open.
    EXPECT_EQ(platform::IniFile(QDir(f.program).filePath("Tarvello.ini")).readInteger("Tarvello", "NotaAddebito", 0), 1);
}

TEST(WindowMain, PickingAnAccountGoesThroughTheChart)
{
    WindowFixture f;
    // PickAccount opens the chart in pick mode with one match for "bianchi". BitBtn4 accepts it,
    // and the hook reports whether the dialog was accepted.
    f.window->runChart = [](accounting::TFPDC &pdc) {
        pdc.show();
        EXPECT_TRUE(pdc.PickMode);
        EXPECT_EQ(pdc.ListBox1->count(), 1);
        pdc.TreeView1->setFocus();
        QTest::mouseClick(pdc.BitBtn4, Qt::LeftButton);
        return pdc.result() == QDialog::Accepted;
    };
    EXPECT_EQ(f.window->PickAccount("bianchi"), std::optional<QString>("10-1-C2"));
}

namespace {

// Types a line into the editor's current line.
void typeLine(accounting::TWSingolaReg &editor, engine::MemTable &r, const QString &csp, double dare, double avere,
              const QString &descr)
{
    // Writes the four fields of the current TUnaReg record directly, with no keys typed into the
    // editor's grid.
    Q_UNUSED(editor)
    r.fieldByName("ContoSottoconto").setValue(csp);
    r.fieldByName("Dare").setValue(dare);
    r.fieldByName("Avere").setValue(avere);
    r.fieldByName("Descrizione").setValue(descr);
}

} // namespace

TEST(WindowMain, AJournalEntryIsTypedBalancedStoredAndMovedWithItsDate)
{
    WindowFixture f;
    engine::MemTable &r = *f.window->dm().TUnaReg;
    bool unbalancedTried = false;
    // One hook serves both modal windows: first the registration-type choice, then the editor.
    f.window->execDialog = [&](QDialog &d) {
        d.show();
        if (auto *choice = qobject_cast<accounting::TFTipoRegistro *>(&d)) {
            EXPECT_EQ(choice->DateEdit1->date(), QDate(2024, 5, 20));
            choice->ComboBox1->setCurrentIndex(choice->ComboBox1->findText("01) Fattura di VENDITA"));
            // Choosing a sales invoice proposes the next protocol of that register, 00005, after
            // the four invoices. Choosing "00) Nessuna" clears it again.
            EXPECT_EQ(choice->Edit2->text(), "00005") << "the next protocol of the sales register";
            choice->ComboBox1->setCurrentIndex(choice->ComboBox1->findText("00) Nessuna"));
            EXPECT_EQ(choice->Edit2->text(), "");
            QTest::mouseClick(choice->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
            return d.result();
        }
        auto *editor = qobject_cast<accounting::TWSingolaReg *>(&d);
        EXPECT_TRUE(editor);
        EXPECT_EQ(r.state(), engine::Dataset::State::Insert) << "a first line is started";
        // The new registration takes number 5, the next after the four invoices.
        EXPECT_EQ(r.fieldByName("NReg").asInteger(), 5);
        typeLine(*editor, r, "50-1", 100, 0, "Spese varie");
        // The first yes asks for another line. The no is used at the second click of BS further
        // down.
        f.ws->ui.yesNoAnswers = {true, false};
        QTest::mouseClick(editor->BS, Qt::LeftButton);
        // The new line balances the first.
        EXPECT_DOUBLE_EQ(r.fieldByName("Avere").asFloat(), 100);
        EXPECT_EQ(r.fieldByName("NRiga").asInteger(), 2);
        EXPECT_EQ(r.fieldByName("Descrizione").asString(), "Spese varie");
        r.fieldByName("ContoSottoconto").setValue("10-1-C1");
        if (!unbalancedTried) {
            unbalancedTried = true;
            r.fieldByName("Avere").setValue(90.0);
            QTest::mouseClick(editor->BS, Qt::LeftButton); // "No": the window tries to close
            EXPECT_TRUE(editor->isVisible()) << "an unbalanced registration is stored only when confirmed";
            // An unbalanced save shows totals and the difference (100,00 - 90,00 = 10,00) and
            // writes nothing while unconfirmed. The table still holds the 12 fixture rows.
            EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Question).last(),
                      "Attenzione. Scritture non a pareggio.\nTotale Dare 100,00, totale Avere 90,00: differenza "
                      "10,00.\nSalvare comunque la registrazione?");
            EXPECT_EQ(editor->LTotDare->text(), "100,00");
            EXPECT_EQ(editor->LTotAvere->text(), "90,00");
            EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni"), 12);
            // Restores balance on the last line and closes the editor so the registration is
            // stored.
            r.last();
            r.edit();
            r.fieldByName("Avere").setValue(100.0);
            r.post();
            editor->close();
        }
        return d.result();
    };
    QTest::mouseClick(f.window->BNuova, Qt::LeftButton);
    // Both lines are stored with the clock's day.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 5 AND Data = '2024-05-20'"), 2);
    // Conto holds the part of "50-1" before the dash.
    EXPECT_EQ(f.ws->db.scalar("SELECT Conto FROM Registrazioni WHERE NReg = 5 AND NRiga = 1").toString(), "50");

    // Changed: the date moves the registration.
    engine::Table &regs = *f.window->dm().TRegistrazioni;
    ASSERT_TRUE(regs.locate("NReg", {5}));
    // Moves every line of registration 5 to 22 May inside the editor. Both stored rows must
    // follow.
    f.window->execDialog = [&](QDialog &d) {
        d.show();
        EXPECT_EQ(r.recordCount(), 2);
        for (r.first(); !r.eof(); r.next()) {
            r.edit();
            r.fieldByName("Data").setValue(QDate(2024, 5, 22));
            r.post();
        }
        d.close();
        return d.result();
    };
    QTest::mouseClick(f.window->BModifica, Qt::LeftButton);
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 5"), 2);
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 5 AND Data = '2024-05-22'"), 2);

    // Printed on the journal: no change.
    f.ws->db.exec("UPDATE Registrazioni SET NRegBol = 9 WHERE NReg = 5");
    regs.refresh();
    ASSERT_TRUE(regs.locate("NReg", {5}));
    // Editing a registration printed on the journal is refused with a warning.
    QTest::mouseClick(f.window->BModifica, Qt::LeftButton);
    EXPECT_EQ(f.ws->warnings().last(), "Impossibile modificare la registrazione in quanto stampata sul bollato.");
}

TEST(WindowMain, TheRealEditorRefusesALineWithoutAccountOnTabAndEsciPutsBackWhatSalvaStored)
{
    WindowFixture f;
    enum { ColConto = 2, ColDescr = 3, ColDare = 9, ColAvere = 10 };
    // Sets a cell of the editor's current grid row through the model, as an edit would.
    auto typeCell = [](accounting::TWSingolaReg &e, int column, const QVariant &value) {
        QAbstractItemModel *m = e.Grid->model();
        EXPECT_TRUE(m->setData(m->index(e.Grid->currentIndex().row(), column), value, Qt::EditRole));
    };
    // Tab leaves the Avere column, which is the last edited column. This is the moment the editor
    // checks and commits the line.
    auto tabFrom = [](accounting::TWSingolaReg &e, int row) {
        e.Grid->setFocus();
        e.Grid->setCurrentIndex(e.Grid->model()->index(row, ColAvere));
        QTest::keyClick(e.Grid, Qt::Key_Tab);
        QApplication::processEvents();
    };
    {
        testsupport::ModalScripts modal;
        modal.scripts.push_back([](QDialog &d) {
            auto *choice = qobject_cast<accounting::TFTipoRegistro *>(&d);
            ASSERT_TRUE(choice);
            choice->ComboBox1->setCurrentIndex(choice->ComboBox1->findText("00) Nessuna"));
            QTest::mouseClick(choice->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        });
        modal.scripts.push_back([&](QDialog &d) {
            auto *e = qobject_cast<accounting::TWSingolaReg *>(&d);
            ASSERT_TRUE(e);
            e->Grid->setCurrentIndex(e->Grid->model()->index(0, ColConto));
            typeCell(*e, ColConto, "50-1");
            typeCell(*e, ColDare, "100");
            f.ws->ui.yesNoAnswers = {true};
            tabFrom(*e, 0);
            // The second line, Avere 100 and no account yet: Tab is refused.
            tabFrom(*e, 1);
            EXPECT_EQ(f.ws->warnings().value(0), "E' necessario inserire conto/sottoconto!");
            EXPECT_EQ(f.window->dm().TUnaReg->state(), engine::Dataset::State::Insert);
            EXPECT_EQ(e->Grid->currentIndex().column(), ColConto);
            typeCell(*e, ColConto, "10-1-C1");
            // No to another line on a balanced registration closes the editor.
            f.ws->ui.yesNoAnswers = {false};
            tabFrom(*e, 1);
            EXPECT_FALSE(e->isVisible()) << "no other line: the window closed";
        });
        QTest::mouseClick(f.window->BNuova, Qt::LeftButton);
        // ModalScripts records the object names of the modal windows in the order they appeared.
        EXPECT_EQ(modal.seen, (QStringList{"FTipoRegistro", "WSingolaReg"}));
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join('|').toStdString();
    }
    ASSERT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 5 AND ContoSottoconto IS NOT NULL"), 2);
    // The "another line" question was asked once for each committed line.
    EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Question).count("Vuoi inserire un'altra riga di partita doppia"), 2);

    // Changed and saved with Salva, then left with "Esci senza salvare": back as it was.
    const QString before = snapshot(f.ws->db);
    engine::Table &regs = *f.window->dm().TRegistrazioni;
    ASSERT_TRUE(regs.locate("NReg", {5}));
    {
        testsupport::ModalScripts modal;
        modal.scripts.push_back([&](QDialog &d) {
            auto *e = qobject_cast<accounting::TWSingolaReg *>(&d);
            ASSERT_TRUE(e);
            e->Grid->setCurrentIndex(e->Grid->model()->index(0, ColDescr));
            // BM puts the line in edit, and BS stores the new description at once, as the count
            // inside the script shows.
            QTest::mouseClick(e->BM, Qt::LeftButton);
            typeCell(*e, ColDescr, "Spese cambiate");
            QTest::mouseClick(e->BS, Qt::LeftButton);
            EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE Descrizione = 'Spese cambiate'"), 1);
            f.ws->ui.yesNoAnswers = {true};
            QTest::mouseClick(e->BEsci, Qt::LeftButton);
        });
        QTest::mouseClick(f.window->BModifica, Qt::LeftButton);
        EXPECT_EQ(modal.seen, QStringList{"WSingolaReg"});
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join('|').toStdString();
    }
    // Leaving with BEsci and a yes puts back everything Salva stored during that session.
    EXPECT_EQ(snapshot(f.ws->db), before);
}

TEST(WindowMain, TheProtocolsKeepTheGridsAmountFormat)
{
    WindowFixture f;
    f.window->Protocollazione1->trigger();
    // After protocol numbering, Dare shows two decimals, and the grid amount still reads 122,00.
    EXPECT_EQ(f.window->dm().TRegistrazioni->fieldByName("Dare").displayFormat(), "#,##0.00");
    EXPECT_EQ(f.window->DBGrid1->model()->index(0, 10).data().toString(), "122,00");
}

TEST(WindowMain, ProtocolNumberingComesBackToTheRowTheUserWasOn)
{
    WindowFixture f;
    f.window->DBGrid1->setFocus();
    // Ctrl+End goes to row 11, and four Ups bring the cursor to row 7.
    QTest::keyClick(f.window->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(f.window->DBGrid1, Qt::Key_Up);
    ASSERT_EQ(f.window->DBGrid1->currentIndex().row(), 7);
    engine::Table &regs = *f.window->dm().TRegistrazioni;
    const qint64 codice = regs.fieldByName("Codice").asInteger();
    f.ws->ui.yesNoAnswers = {true};
    f.window->Protocollazione1->trigger();
    EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Question).last(),
              "Attenzione: la procedura annullerà tutte le protocollazioni precedenti.\rVuoi continuare?");
    EXPECT_TRUE(f.ws->warnings().isEmpty());
    // After numbering, the cursor is back on the same registration, found by Codice, and on the
    // same grid row.
    EXPECT_EQ(regs.fieldByName("Codice").asInteger(), codice);
    EXPECT_EQ(f.window->DBGrid1->currentIndex().row(), 7);
    // All twelve lines received a protocol.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NProt IS NOT NULL"), 12) << "renumbered";
}

TEST(WindowMain, TypingIntoAnInvoicesCustomerLineOpensTheVatDocumentWithTheRealWindows)
{
    // The program's own modal windows: each is acted on as it comes up.
    WindowFixture f;
    engine::Table &regs = *f.window->dm().TRegistrazioni;
    ASSERT_TRUE(regs.locate("NReg", {1}));
    bool typed = false, vatShown = false, editorClosed = false;
    QString vatTitle;
    QTimer driver;
    QElapsedTimer clock;
    clock.start();
    // BModifica blocks in the editor's modal loop, so this timer, firing every 20 ms, acts on
    // whichever modal window is active at that moment.
    QObject::connect(&driver, &QTimer::timeout, [&]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (clock.elapsed() > 20000) { // never left waiting
            if (auto *d = qobject_cast<QDialog *>(modal))
                d->reject();
            return;
        }
        // Closes the VAT document window with BitBtn2 as soon as it appears.
        if (auto *vat = qobject_cast<accounting::TFFattura *>(modal)) {
            vatShown = true;
            vatTitle = vat->windowTitle();
            QTest::mouseClick(vat->BitBtn2, Qt::LeftButton);
        } else if (auto *e = qobject_cast<accounting::TWSingolaReg *>(modal)) {
            if (!typed) {
                typed = true;
                e->Grid->setFocus();
                e->Grid->setCurrentIndex(e->Grid->model()->index(0, 9));
                // Typing into the Dare cell of an invoice's customer line opens the VAT document
                // window instead of editing the cell.
                QTest::keyClick(e->Grid, Qt::Key_9);
            } else if (vatShown && !editorClosed) {
                editorClosed = true;
                EXPECT_EQ(e->Grid->model()->index(0, 9).data().toString(), "122,00") << "not changed in place";
                EXPECT_EQ(f.window->dm().TUnaReg->state(), engine::Dataset::State::Browse);
                e->close();
            }
        }
    });
    driver.start(20);
    QTest::mouseClick(f.window->BModifica, Qt::LeftButton);
    driver.stop();
    EXPECT_TRUE(typed);
    EXPECT_TRUE(vatShown) << "the VAT document window opened";
    EXPECT_EQ(vatTitle, "Inserimento / modifica FATTURA DI VENDITA");
    EXPECT_TRUE(editorClosed);
    // The stored customer amount stays 122.
    EXPECT_DOUBLE_EQ(f.ws->db.scalar("SELECT Dare FROM Registrazioni WHERE NReg = 1 AND NRiga = 1").toDouble(), 122);
    EXPECT_TRUE(f.ws->warnings().isEmpty()) << f.ws->warnings().join('|').toStdString();
}

TEST(WindowMain, F10StartsANewRegistrationAndTheAboutBoxIsAWindow)
{
    WindowFixture f;
    QStringList shown;
    f.window->execDialog = [&](QDialog &d) -> int {
        d.show();
        shown << d.objectName();
        if (auto *a = qobject_cast<accounting::TFAbout *>(&d)) {
            EXPECT_EQ(a->windowTitle(), "Informazioni su Semprulo");
            EXPECT_EQ(a->LVersione->text(), "Versione : " TARVELLO_VERSION);
            EXPECT_TRUE(a->LMemoria->text().endsWith(" KB"));
            EXPECT_TRUE(a->LCarico->text().endsWith(" %"));
        }
        d.close();
        return QDialog::Rejected;
    };
    // The main window has to be active for F10 to reach its shortcut.
    QApplication::setActiveWindow(f.window.get());
    QTest::keyClick(f.window.get(), Qt::Key_F10);
    // The hook rejects the type choice, so no editor follows.
    EXPECT_EQ(shown, QStringList{"FTipoRegistro"}) << "the causal choice of a new registration";
    f.window->Circa1->trigger();
    EXPECT_EQ(shown.last(), "FAbout");
    // MemoryText groups thousands with dots: 1234567 becomes "1.234.567 KB".
    EXPECT_EQ(accounting::TFAbout::MemoryText(1234567), "1.234.567 KB");
}

namespace {

// Answers a real message box with a key: Return takes its default button
// (Yes), a letter with Alt its mnemonic.
std::function<void(QDialog &)> answerBox(const QString &text, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    return [text, key, modifiers](QDialog &d) {
        auto *box = qobject_cast<QMessageBox *>(&d);
        ASSERT_TRUE(box) << d.metaObject()->className();
        EXPECT_EQ(box->text().toStdString(), text.toStdString());
        // The key is sent only once the box is the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(box));
        QTest::keyClick(box, key, modifiers);
    };
}

} // namespace

// The registration editor closing right after one of its questions gives the
// keyboard back to the main window, to the widget that had it, whichever way
// it closes.
TEST(WindowMain, TheEditorClosingAfterAQuestionGivesTheKeyboardBackToTheMainWindow)
{
    using Scripts = std::deque<std::function<void(QDialog &)>>;
    const QString another = QStringLiteral("Vuoi inserire un'altra riga di partita doppia");
    const auto firstLine = [](accounting::TWSingolaReg &e, TWPrincipale &w) {
        typeLine(e, *w.dm().TUnaReg, "50-1", 100, 0, "Spese varie");
        QTest::mouseClick(e.BS, Qt::LeftButton);
    };
    const struct {
        const char *way;
        std::function<void(accounting::TWSingolaReg &, TWPrincipale &)> inEditor;
        Scripts boxes; // the editor's questions, answered in turn
    } ways[] = {
        {"Esci senza salvare, Yes",
         [](accounting::TWSingolaReg &e, TWPrincipale &) { QTest::mouseClick(e.BEsci, Qt::LeftButton); },
         {answerBox(QStringLiteral("Uscire senza salvare la registrazione?"), Qt::Key_Return)}},
        {"Salva on a balanced registration, No to another line",
         [&](accounting::TWSingolaReg &e, TWPrincipale &w) {
             firstLine(e, w);
             w.dm().TUnaReg->fieldByName("ContoSottoconto").setValue("10-1-C1");
             QTest::mouseClick(e.BS, Qt::LeftButton);
         },
         {answerBox(another, Qt::Key_Return), answerBox(another, Qt::Key_N, Qt::AltModifier)}},
        {"Cancella riga on the last line",
         [&](accounting::TWSingolaReg &e, TWPrincipale &w) {
             firstLine(e, w);
             QTest::mouseClick(e.BA, Qt::LeftButton);
             QTest::mouseClick(e.BC, Qt::LeftButton);
         },
         {answerBox(another, Qt::Key_Return),
          answerBox(QStringLiteral("Confermi cancellazione riga corrente?"), Qt::Key_Return)}},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        // Each way gets a fresh window that uses real message boxes, so the keyboard hand-back is
        // tested with real windows.
        WindowFixture f(true);
        TWPrincipale &w = *f.window;
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.DBGrid1->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBGrid1));
        accounting::TWSingolaReg *seenEditor = nullptr;
        testsupport::ModalScripts modal;
        modal.scripts.push_back([](QDialog &d) {
            auto *choice = qobject_cast<accounting::TFTipoRegistro *>(&d);
            ASSERT_TRUE(choice);
            choice->ComboBox1->setCurrentIndex(choice->ComboBox1->findText("00) Nessuna"));
            QTest::mouseClick(choice->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        });
        modal.scripts.push_back([&](QDialog &d) {
            auto *e = qobject_cast<accounting::TWSingolaReg *>(&d);
            ASSERT_TRUE(e);
            seenEditor = e;
            ASSERT_TRUE(QTest::qWaitForWindowActive(e));
            // As a window manager may do, the window system hands the keyboard
            // elsewhere once the editor has gone: here to the closed editor.
            QObject::connect(e, &QDialog::finished, e, [e] {
                if (QWindow *handle = e->windowHandle())
                    handle->requestActivate();
            });
            way.inEditor(*e, w);
        });
        // The boxes are queued after the two dialog scripts, in the order the editor asks its
        // questions.
        for (const auto &box : way.boxes)
            modal.scripts.push_back(box);
        // F10 on the grid starts a new registration. The key click returns only once the whole
        // modal chain has ended.
        QTest::keyClick(w.DBGrid1, Qt::Key_F10);
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join('|').toStdString();
        // Every queued answer was used, so each expected question was asked.
        EXPECT_TRUE(modal.scripts.empty()) << "questions not asked: " << modal.scripts.size();
        ASSERT_TRUE(seenEditor);
        // QTRY waits, because activation and focus come back asynchronously from the window
        // system.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&w));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.DBGrid1));
    }
}

// The books' company header is the data folder's company record, the one the
// main program's "Dati azienda" sets and its documents print: read at
// start-up in place of the workstation's copy, and written by "Intestazione
// ditta" (bad data said, nothing kept).
TEST(WindowMain, TheCompanyHeaderIsTheDataFoldersCompanyRecord)
{
    WindowFixture f;
    const auto header = [](const accounting::CompanyHeader &h) {
        return QStringList{h.Ragione, h.Indirizzo, h.Cap, h.Citta, h.Provincia, h.PartitaIVA};
    };
    const auto record = [&] {
        const core::CompanyData c = core::ReadCompanyData(f.ws->db);
        return QStringList{c.name, c.address, c.postCode, c.town, c.province, c.vatNumber};
    };
    // Fills the six header fields and presses BOK. A refused entry leaves the dialog open, and it
    // is then rejected.
    const auto typeHeader = [&](const QStringList &typed) {
        testsupport::ModalScripts modal;
        modal.scripts.push_back([&](QDialog &d) {
            int i = 0;
            for (const char *name : {"ERagione", "EIndirizzo", "ECap", "ECitta", "EProvincia", "EPartitaIVA"}) {
                auto *e = d.findChild<QLineEdit *>(name);
                ASSERT_NE(e, nullptr) << name;
                e->setFocus();
                e->selectAll();
                QTest::keyClick(e, Qt::Key_Delete);
                QTest::keyClicks(e, typed.at(i++));
            }
            QTest::mouseClick(d.findChild<QPushButton *>("BOK"), Qt::LeftButton);
            // Refused data leave the window open with what was typed.
            if (d.isVisible())
                d.reject();
        });
        f.window->findChild<QAction *>("Intestazioneditta1")->trigger();
        EXPECT_EQ(modal.seen, QStringList{"FIntestazione"});
    };
    // Once accepted, the header is written both to the data folder's company record and to the
    // window's Company.
    const QStringList mine{"SICUREZZA BIANCHI SRL", "VIA ROMA 5", "23100", "SONDRIO", "SO", "09876543210"};
    typeHeader(mine);
    EXPECT_EQ(record(), mine);
    EXPECT_EQ(header(f.window->Company), mine);

    f.ws->ui.clear();
    typeHeader({"ALTRA SRL", "VIA ROMA 5", "23100", "SONDRIO", "SO", "0987"});
    // An 11-digit VAT number is required, so four digits are refused and both copies keep the
    // previous values.
    EXPECT_EQ(f.ws->warnings(), QStringList{"La partita IVA deve essere di 11 cifre."});
    EXPECT_EQ(record(), mine);
    EXPECT_EQ(header(f.window->Company), mine);

    // A blank name: said, nothing kept.
    f.ws->ui.clear();
    typeHeader({"", "VIA ROMA 5", "23100", "SONDRIO", "SO", "09876543210"});
    EXPECT_EQ(f.ws->warnings(), QStringList{"Manca la ragione sociale: l'azienda deve avere un nome."});
    EXPECT_EQ(record(), mine);

    // Over the sample's company, nothing the window does not show of it stays:
    // its fiscal code, SIA code and account go with it.
    ASSERT_TRUE(core::SaveCompanyData(f.ws->db, core::SampleCompanyData()));
    typeHeader(mine);
    EXPECT_EQ(record(), mine);
    const core::CompanyData kept = core::ReadCompanyData(f.ws->db);
    // Saving over the sample company empties the fiscal code, SIA code and bank code, because the
    // window does not show them.
    EXPECT_EQ((QStringList{kept.fiscalCode, kept.siaCode, kept.bankCode}), (QStringList{"", "", ""}));

    // Started again, the books take the record, not the workstation's copy.
    core::CompanyData c = core::ReadCompanyData(f.ws->db);
    c.name = QStringLiteral("SICUREZZA BIANCHI SNC");
    ASSERT_TRUE(core::SaveCompanyData(f.ws->db, c));
    // The old window is destroyed before the new one is built on the same folders, so start-up
    // reads the changed record.
    f.window.reset();
    accounting::StartFolders folders{f.workstation, f.program, "/opt/suite/Semprulo"};
    f.window = std::make_unique<TWPrincipale>(f.ws->db, folders, &f.ws->ui, &f.dialogs);
    f.window->show();
    EXPECT_EQ(f.window->Company.Ragione, "SICUREZZA BIANCHI SNC");
}
