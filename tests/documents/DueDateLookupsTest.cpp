// The customer and bank look-ups of the due-date and payment forms, reached
// from the main window's "Gestione SCADENZE": each list opens with its record
// card, so a customer or a bank is made (or changed) on the way and picked.

#include "DocumentsFixture.h"

#include "duedates/DueDateCommand.h"
#include "duedates/TWInsePagRisc.h"
#include "duedates/TWInseScad.h"
#include "shell/TFListaTab.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

class DueDateLookupsTest : public DocumentsFixture {
protected:
    // Builds the object name from the field, so "RAGIONE" finds the card's QLineEdit named
    // "Edit_RAGIONE".
    static QLineEdit *cardEdit(QDialog &card, const char *field)
    {
        return child<QLineEdit>(card, (QStringLiteral("Edit_") + QLatin1String(field)).toLatin1().constData());
    }
    // The list: "&Inserisci" from its pop-up opens the card (next driver),
    // then OK picks the record made.
    static Driver insertFromList(const QString &caption)
    {
        // The caption is captured by value because the driver runs later, after this call has
        // returned.
        return [caption](QDialog &d) {
            auto &list = static_cast<shell::TFListaTab &>(d);
            EXPECT_EQ(list.windowTitle(), caption);
            ASSERT_TRUE(list.DetailForm) << "no record card";
            // The insert action opens the record card, which takes the next queued driver; so a
            // card's driver must come right after its list's driver.
            list.Inseriscinuovorecord1->trigger();
            // Clicking OK here, after the card has closed, picks the record just made.
            click(list, "BitBtn1");
        };
    }
};

TEST_F(DueDateLookupsTest, TheCustomerAndBankListsOfTheDueDateFormsMakeRecordsThroughTheirCards)
{
    // Drivers are taken in the order dialogs open; the first one is the chooser that start()
    // shows.
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    // Routes the due-date forms' modals through runDialog, so they are worked by the queued
    // drivers.
    duedates::InstallDueDateCommand(*window,
                                    [this](duedates::DueDateServices &s) { s.runModal = [this](QDialog &d) { return runDialog(d); }; });
    trigger("GestioneSCADENZE1");
    duedates::TWScadenze *reg = duedates::DueDateRegister(*window);
    ASSERT_TRUE(reg);
    // Cleared so that the answers' texts hold only the prompts of this test.
    answers.clear();

    // A new due date: its customer and its own bank account made from the lists.
    answers.inputAnswers.push_back(QStringLiteral("c0099"));
    // The input prompts take these in order; the checks below expect the codes upper-cased, C0099
    // and B99.
    answers.inputAnswers.push_back(QStringLiteral("b99"));
    // Runs inside the form opened at BInserisci below; each lookup click opens a list and card
    // that take the drivers queued after this one.
    drivers.push_back([](QDialog &d) {
        auto &f = static_cast<duedates::TWInseScad &>(d);
        f.EditData->setDate(QDate(2024, 6, 30));
        type(f.EditIMPORTO, QStringLiteral("500"));
        QTest::mouseClick(f.BCliente, Qt::LeftButton);
        // Checked after the click returns, when the list and its card have both closed.
        EXPECT_EQ(f.RxDBComboEdit1->text().trimmed(), QStringLiteral("C0099"));
        EXPECT_EQ(f.EditCLIENTE->text().trimmed(), QStringLiteral("VERDI SRL"));
        QTest::mouseClick(f.BBancaI, Qt::LeftButton);
        EXPECT_EQ(f.RxDBComboEdit3->text().trimmed(), QStringLiteral("B99"));
        // Saves the due date and closes the form.
        QTest::mouseClick(f.BRegistra, Qt::LeftButton);
    });
    drivers.push_back(insertFromList(QStringLiteral("Lista clienti/fornitori")));
    drivers.push_back([](QDialog &card) {
        type(cardEdit(card, "RAGIONE"), QStringLiteral("Verdi srl"));
        click(card, "BitBtn1");
    });
    drivers.push_back(insertFromList(QStringLiteral("Lista banche")));
    drivers.push_back([](QDialog &card) {
        EXPECT_EQ(card.windowTitle(), QStringLiteral("Scheda banca"));
        type(cardEdit(card, "DESCRIZION"), QStringLiteral("Banca del borgo"));
        click(card, "BitBtn1");
    });
    // Everything above is only queued; this click plays it: form, customer list and card, bank
    // list and card.
    QTest::mouseClick(reg->BInserisci, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(scalar(QStringLiteral("SELECT RAGIONE FROM CLI00 WHERE CODICE = 'C0099'")).toString(),
              QStringLiteral("VERDI SRL"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT DESCRIZION FROM BANCA WHERE CODBANCA = 'B99'")).toString(),
              QStringLiteral("BANCA DEL BORGO"));
    const QString key = reg->CurrentKey();
    // On failure, shows every prompt text that appeared, joined by '|'.
    ASSERT_FALSE(key.isEmpty()) << answers.texts().join('|').toStdString();
    // Joining the two fields with '|' lets one query check both, expecting "C0099|B99".
    EXPECT_EQ(scalar(QStringLiteral("SELECT RIFSOGG || '|' || CCINTERESS FROM SCADENZE WHERE CHIAVE = ?1"), {key})
                  .toString(),
              QStringLiteral("C0099|B99"));

    // A payment on it: the bank list's card changes the bank, OK picks it.
    reg->PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    drivers.push_back([](QDialog &d) {
        auto &f = static_cast<duedates::TWInsePagRisc &>(d);
        // Emptied so that only the lookup's pick can set the bank code back to B99.
        type(f.RxDBComboEdit1, QString());
        QTest::mouseClick(f.BBancaI, Qt::LeftButton);
        EXPECT_EQ(f.RxDBComboEdit1->text().trimmed(), QStringLiteral("B99"));
        QTest::mouseClick(f.BEsci, Qt::LeftButton);
    });
    drivers.push_back([](QDialog &d) {
        auto &list = static_cast<shell::TFListaTab &>(d);
        EXPECT_EQ(list.windowTitle(), QStringLiteral("Lista banche"));
        ASSERT_TRUE(list.DetailForm) << "no record card";
        // Selecting B99's row makes "Modifica" open that bank's card instead of a new one.
        EXPECT_TRUE(clickRow(list.DBGrid1, QStringLiteral("CODBANCA"), QStringLiteral("B99")));
        list.Modificarecord1->trigger();
        click(list, "BitBtn1");
    });
    drivers.push_back([](QDialog &card) {
        type(cardEdit(card, "AGENZIA"), QStringLiteral("Piazza grande"));
        click(card, "BitBtn1");
    });
    // With page 1 current, the same button opens the payment form that the driver at 90 casts to.
    QTest::mouseClick(reg->BInserisci, Qt::LeftButton);
    QApplication::processEvents();
    // The typed "Piazza grande" is expected stored upper-cased, like the customer and bank names.
    EXPECT_EQ(scalar(QStringLiteral("SELECT AGENZIA FROM BANCA WHERE CODBANCA = 'B99'")).toString(),
              QStringLiteral("PIAZZA GRANDE"));
    // On failure, prints the warnings joined by '|'.
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
}

} // namespace
