// The customer and bank lists of the due-date register and its forms, opened
// as the program opens them (its own command, its own way of running dialogs)
// and worked as a person would: a typed letter finds, "Inserisci" shows the
// record card, the new code typed there is kept and comes back to the form.

#include "RegisterFixture.h"
#include "tests/shell/MainWindowFixture.h"
#include "tests/support/ModalScripts.h"

#include "duedates/DueDateCommand.h"
#include "duedates/TWInsePagRisc.h"
#include "duedates/TWInseScad.h"
#include "duedates/TWScadenze.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "shell/TFListaTab.h"
#include "shell/TFSearch.h"
#include "ui/DBNavigator.h"
#include "ui/DatasetGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>

using duedates::TWScadenze;
using regtest::click;

namespace {

// One picker: how a person reaches it from the register, and where the
// chosen code shows afterwards.
struct PickerCase {
    // Also names the test, once its non-letters are removed.
    const char *name;
    bool customer; // the customer list, else the bank list
    // Opens the picker; the scripts of any form on the way come first.
    std::function<void(TWScadenze &, testsupport::ModalScripts &)> open;
    // Reads the code that the register or form shows after the picker closes. The form cases
    // return g_formText, which is captured while the form is still open.
    std::function<QString(TWScadenze &)> shown;
};

// The entry form is reused by the register: its fields are read while open.
QString g_formText;

// Builds the opener for one of the entry form's pickers. The pointers to members let a single
// helper serve each button and field pair. BInserisci opens the form, and the queued script clicks
// the picker button, reads the field once the picker returns, and closes the form with BEsci.
std::function<void(TWScadenze &, testsupport::ModalScripts &)> throughEntryForm(QPushButton *duedates::TWInseScad::*button,
                                                                                  QLineEdit *duedates::TWInseScad::*field)
{
    return [button, field](TWScadenze &reg, testsupport::ModalScripts &modal) {
        // Pushed to the front because the test queues the picker's scripts before calling open,
        // while the entry form is the first modal to appear.
        modal.scripts.push_front([button, field](QDialog &d) {
            // The first modal is taken to be the entry form.
            auto &form = static_cast<duedates::TWInseScad &>(d);
            click(form.*button);
            g_formText = (form.*field)->text();
            click(form.BEsci);
        });
        click(reg.BInserisci);
    };
}

// Seven ways in: two filters on the register, three buttons of the entry form, the payment form's
// account and the batch's account.
const PickerCase pickerCases[] = {
    {"register customer filter", true,
     [](TWScadenze &reg, testsupport::ModalScripts &) { click(reg.findChild<QPushButton *>("EDSOGGButton")); },
     [](TWScadenze &reg) { return reg.EDSOGG->text(); }},
    {"register account filter", false,
     [](TWScadenze &reg, testsupport::ModalScripts &) { click(reg.findChild<QPushButton *>("CBContoCorrenteButton")); },
     [](TWScadenze &reg) { return reg.CBContoCorrente->text(); }},
    {"entry form customer", true,
     throughEntryForm(&duedates::TWInseScad::BCliente, &duedates::TWInseScad::RxDBComboEdit1),
     [](TWScadenze &) { return g_formText; }},
    {"entry form customer's bank", false,
     throughEntryForm(&duedates::TWInseScad::BBancaCli, &duedates::TWInseScad::RxDBComboEdit2),
     [](TWScadenze &) { return g_formText; }},
    {"entry form own account", false,
     throughEntryForm(&duedates::TWInseScad::BBancaI, &duedates::TWInseScad::RxDBComboEdit3),
     [](TWScadenze &) { return g_formText; }},
    {"payment form account", false,
     [](TWScadenze &reg, testsupport::ModalScripts &modal) {
         reg.PageControl1->setCurrentIndex(1);
         QApplication::processEvents();
         // Like the entry-form script: the payment form's picker is opened, its field read, and
         // the form closed.
         modal.scripts.push_front([](QDialog &d) {
             auto &form = static_cast<duedates::TWInsePagRisc &>(d);
             click(form.BBancaI);
             g_formText = form.RxDBComboEdit1->text();
             click(form.BEsci);
         });
         click(reg.BInserisci);
     },
     [](TWScadenze &) { return g_formText; }},
    {"batch account", false,
     [](TWScadenze &reg, testsupport::ModalScripts &) {
         reg.PageControl1->setCurrentIndex(1);
         QApplication::processEvents();
         // Insert puts the batch list into an edit, so BContoRiba can write the chosen code into
         // CCINTERESS.
         reg.DBNavigator2->clickButton(ui::DBNavigator::Insert);
         click(reg.BContoRiba);
     },
     [](TWScadenze &reg) {
         const QString code = reg.QRiba->fieldByName("CCINTERESS").asString();
         // Cancel after reading, so no batch is kept.
         reg.DBNavigator2->clickButton(ui::DBNavigator::Cancel);
         return code;
     }},
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const PickerCase &c, std::ostream *os)
{
    *os << c.name;
}

class DueDatePickers : public MainWindowFixture, public ::testing::WithParamInterface<PickerCase> {};

TEST_P(DueDatePickers, TypingFindsAndANewRecordIsMadeOnItsCardAndChosen)
{
    const PickerCase &c = GetParam();
    shell::TFTarvello &w = makeWindow();
    // The command as the program installs it: no runner of the test's own.
    duedates::InstallDueDateCommand(w);
    start();
    ASSERT_TRUE(w.StartupDone());
    // The letters typed later find X1 and F0001; B1 and C0001 give each list a second record.
    w.database().exec("INSERT INTO Banca (CODBANCA, DESCRIZION, ABI, CAB, CC) VALUES "
                      "('B1', 'Banca Nostra', '03069', '09400', '000012345678'), ('X1', 'Banca Lontana', '05034', "
                      "'11701', '99')");
    w.database().exec("INSERT INTO CLI00 (CODICE, TIPO, RAGIONE) VALUES ('C0001', 'C', 'BIANCHI MARIO'), "
                      "('F0001', 'F', 'FORNITORE SPA')");
    w.Action("GestioneSCADENZE1")->trigger();
    QApplication::processEvents();
    TWScadenze *reg = duedates::DueDateRegister(w);
    ASSERT_TRUE(reg);
    // Only the payment case needs an unpaid due date on the register before its form can open.
    if (QString::fromLatin1(c.name).startsWith("payment")) {
        duedates::Row due;
        due.insert("TIPOSCAD", "A");
        due.insert("IMPORTO", 100);
        due.insert("DATA", QDate(2024, 4, 30));
        due.insert("RIFSOGG", "C0001");
        due.insert("VALUTA", "E");
        due.insert("STATOPAG", "N");
        due.insert("PAGCONRIBA", "N");
        reg->store().InsertDueDate(due);
        click(reg->BitBtn1);
    }
    // Cleared so the checks below count only the prompts and warnings raised by the picker.
    answers.clear();
    g_formText.clear();

    // For customers, "F" must find F0001 and the new code is C0099; for banks, "X" must find X1
    // and the new code is B9.
    const QString letter = c.customer ? "F" : "X";
    const QString found = c.customer ? "F0001" : "X1";
    const QString newCode = c.customer ? "C0099" : "B9";
    const char *nameField = c.customer ? "Edit_RAGIONE" : "Edit_DESCRIZION";
    QString positioned, cardKey;
    testsupport::ModalScripts modal;
    // The four scripts answer, in order, the list, the search box opened by the typed letter, the
    // card for the new record, and the card shown by "Modifica".
    modal.scripts.push_back([&](QDialog &d) {
        auto &list = static_cast<shell::TFListaTab &>(d);
        EXPECT_EQ(list.windowTitle(), c.customer ? "Lista clienti/fornitori" : "Lista banche");
        // A letter typed on the list opens the search box with it.
        list.DBGrid1->setFocus();
        QTest::keyClicks(list.DBGrid1, letter);
        QApplication::processEvents();
        // Read after the search box has been answered, so it shows where the search left the list.
        positioned = list.Table->fieldByName(c.customer ? "CODICE" : "CODBANCA").asString();
        // "Inserisci" from the list's menu: the code asked for, then the card.
        answers.inputAnswers.push_back(newCode.toLower());
        list.Inseriscinuovorecord1->trigger();
        QApplication::processEvents();
        // "Modifica" shows the card over the new record.
        list.Modificarecord1->trigger();
        QApplication::processEvents();
        // BitBtn1 closes the list on the current record, which hands the new code back to the
        // register or form.
        click(list.BitBtn1);
    });
    modal.scripts.push_back([&](QDialog &d) {
        auto *search = qobject_cast<shell::TFSearch *>(&d);
        ASSERT_TRUE(search) << d.objectName().toStdString();
        EXPECT_TRUE(search->EditSearch->text().startsWith(letter)) << search->EditSearch->text().toStdString();
        // Return accepts the search, which moves the list to the first match.
        QTest::keyClick(search->EditSearch, Qt::Key_Return);
        QApplication::processEvents();
    });
    modal.scripts.push_back([&](QDialog &card) {
        auto *name = card.findChild<QLineEdit *>(nameField);
        ASSERT_TRUE(name);
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClicks(name, "NUOVO NOME");
        click(card.findChild<QPushButton *>("BitBtn1"));
    });
    modal.scripts.push_back([&](QDialog &card) {
        // The card's parent is the list, whose current record tells which record the card shows.
        auto *list = qobject_cast<shell::TFListaTab *>(card.parentWidget());
        ASSERT_TRUE(list);
        cardKey = list->Table->fieldByName(c.customer ? "CODICE" : "CODBANCA").asString();
        EXPECT_EQ(card.findChild<QLineEdit *>(nameField)->text(), "NUOVO NOME");
    });
    c.open(*reg, modal);
    QApplication::processEvents();

    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    // An empty queue shows that all four dialogs appeared; the names seen are printed on failure.
    EXPECT_TRUE(modal.scripts.empty()) << modal.seen.join(", ").toStdString();
    using Kind = platform::ScriptedUserInteraction::Shown::Kind;
    // Exactly one input was asked for, the "Codice" of the new record.
    EXPECT_EQ(answers.texts(Kind::Input), QStringList{"Codice"});
    EXPECT_TRUE(answers.texts(Kind::Warning).isEmpty()) << answers.texts().join(" | ").toStdString();
    EXPECT_EQ(positioned, found);
    EXPECT_EQ(cardKey, newCode);
    // The name typed on the card was saved under the new code.
    EXPECT_EQ(w.database()
                  .scalar(c.customer ? "SELECT RAGIONE FROM CLI00 WHERE CODICE = ?" : "SELECT DESCRIZION FROM Banca WHERE CODBANCA = ?",
                          {newCode})
                  .toString(),
              "NUOVO NOME");
    // The picked record came back: the place that opened the picker now shows the new code.
    EXPECT_EQ(c.shown(*reg), newCode);
}

INSTANTIATE_TEST_SUITE_P(Register, DueDatePickers, ::testing::ValuesIn(pickerCases),
                         [](const ::testing::TestParamInfo<PickerCase> &info) {
                             QString name = QString::fromLatin1(info.param.name);
                             // gtest parameter names may only hold letters, digits and
                             // underscores. Dropping every non-letter turns "entry form customer's
                             // bank" into "entryformcustomersbank".
                             name.replace(QRegularExpression("[^A-Za-z]"), QString());
                             return name.toStdString();
                         });

} // namespace
