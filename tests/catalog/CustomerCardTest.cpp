// The customer and supplier card reached through the main window's
// "Tabelle" commands, worked as a person would.

#include "WindowFixture.h"

#include "catalog/TFDClienti.h"
#include "core/Dati.h"

#include <QAction>
#include <QComboBox>
#include <QRadioButton>

namespace {

// Drives the customer and supplier lists of the main window's "Tabelle" commands end to end,
// checking both what the dialogs show and the rows left in the database. Each test queues a driver
// lambda on the fixture's drivers before the action that opens its dialog, and a driver queues the
// next one (card, chooser list, sub-card) before the click that opens it, so the queue order
// mirrors the order in which the dialogs appear. Answers for code prompts are queued on
// answers.inputAnswers and used in the order the prompts come. Results are read back with scalar()
// queries once trigger() returns.
class CustomerCard : public WindowFixture {
protected:
    static ui::DBGrid *grid(QDialog &list) { return list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")); }
    // Reads column 0 of every grid row, which the tests compare against lists such as {"C0001",
    // "C0002", "C0003"}; each cell is trimmed so surrounding spaces in the shown code do not break
    // the comparison.
    static QStringList codes(QDialog &list)
    {
        QStringList out;
        ui::DBGrid *g = grid(list);
        for (int row = 0; row < g->model()->rowCount(); ++row)
            out << g->model()->data(g->model()->index(row, 0)).toString().trimmed();
        return out;
    }
    static QLineEdit *edit(QDialog &card, const char *field)
    {
        // Builds the object name from the field, e.g. "CITTA" gives "Edit_CITTA"; the QByteArray
        // from toLatin1() lives until the end of the full expression, so constData() stays valid
        // for the call to child().
        return child<QLineEdit>(card, (QStringLiteral("Edit_") + QLatin1String(field)).toLatin1().constData());
    }
};

TEST_F(CustomerCard, EveryTabelleCommandIsEnabled)
{
    shell::TFTarvello &w = startCatalog();
    // Streaming the name into EXPECT_TRUE makes a failure report which of the ten commands is
    // disabled.
    for (const char *name : {"TabellaClienti", "TabellaFornitori", "TabellaPagamenti", "TabellaPromozioni",
                             "TabellaScontiRicarichiExtra", "TabellaAgenti", "TabellaBanche", "TabellaCodiciIva",
                             "TabellaAssociazioni", "TabellaListini"})
        EXPECT_TRUE(w.Action(QString::fromLatin1(name))->isEnabled()) << name;
}

TEST_F(CustomerCard, TheCustomerAndSupplierListsShowTheirOwnKind)
{
    startCatalog();
    drivers.push_back([](QDialog &list) {
        EXPECT_EQ(list.windowTitle(), "Lista clienti");
        EXPECT_EQ(codes(list), (QStringList{"C0001", "C0002", "C0003"}));
        // BitBtn2 closes the list, which lets trigger() return so the next driver can be queued
        // for the supplier list.
        click(list, "BitBtn2");
    });
    trigger("TabellaClienti");
    drivers.push_back([](QDialog &list) {
        EXPECT_EQ(list.windowTitle(), "Lista fornitori");
        EXPECT_EQ(codes(list), (QStringList{"F0001", "F0002"}));
        click(list, "BitBtn2");
    });
    trigger("TabellaFornitori");
    // An empty queue shows that both lists were actually shown and each driver was used.
    EXPECT_TRUE(drivers.empty());
}

TEST_F(CustomerCard, AWrongVatNumberIsWarnedAboutAndTheCustomerIsSavedWithANewPaymentTerm)
{
    startCatalog();
    // The two answers are used in the order asked: "c0010" for the new customer's code, then "p45"
    // for the payment term created from the chooser; both are shown in capitals afterwards
    // ("C0010", "P45").
    answers.inputAnswers.push_back(QStringLiteral("c0010"));
    answers.inputAnswers.push_back(QStringLiteral("p45"));
    drivers.push_back([this](QDialog &list) {
        // Queued before BitBtn3 ("Nuovo") is clicked, so it drives the card that the new record
        // opens.
        drivers.push_back([this](QDialog &card) {
            EXPECT_EQ(card.windowTitle(), "Dettaglio cliente / fornitore : C0010");
            EXPECT_TRUE(child<QRadioButton>(card, "RadioCliente")->isChecked());
            // Accented letters turn capitals too.
            type(edit(card, "RAGIONE"), QStringLiteral("Neri Elettrica dell'Università srl"));
            type(edit(card, "CITTA"), QStringLiteral("Cantù"));
            EXPECT_EQ(edit(card, "CITTA")->text(), QStringLiteral("CANTÙ"));
            // A number the check refuses is warned about once and kept as typed.
            type(edit(card, "PIVA"), QStringLiteral("01234560158"));
            // Exactly one warning, although several fields were typed before it, shows the check
            // runs once for this field.
            EXPECT_EQ(warnings(), QStringList{"Partita Iva non corretta."});
            EXPECT_EQ(edit(card, "PIVA")->text(), "01234560158");
            // A payment term made from the chooser's list and chosen there.
            drivers.push_back([this](QDialog &terms) {
                EXPECT_EQ(terms.windowTitle(), "Lista pagamenti");
                // Queued before the pop-up action so it handles the term card that the insert
                // opens.
                drivers.push_back([](QDialog &termCard) {
                    EXPECT_EQ(termCard.windowTitle(), "Scheda pagamenti");
                    type(edit(termCard, "DESCRIZION"), QStringLiteral("Bonifico 45 gg"));
                    click(termCard, "BitBtn1");
                });
                // "&Inserisci" of the list's pop-up.
                terms.findChild<QAction *>(QStringLiteral("Inseriscinuovorecord1"))->trigger();
                // Lets events left over from the insert be handled before OK is pressed on the
                // terms list.
                QApplication::processEvents();
                click(terms, "BitBtn1"); // OK: the new term is chosen
            });
            click(card, "Chooser_COD_PAG");
            // ComboEdit1 is the payment-code edit; it shows the term just created, and DESCPAG is
            // filled from it in capitals.
            EXPECT_EQ(child<QLineEdit>(card, "ComboEdit1")->text(), "P45");
            EXPECT_EQ(edit(card, "DESCPAG")->text(), "BONIFICO 45 GG");
            // OK saves the card as it is: the check only warns.
            click(card, "BitBtn1");
            EXPECT_FALSE(card.isVisible());
            // Still a single warning after OK: saving does not warn a second time.
            EXPECT_EQ(warnings(), QStringList{"Partita Iva non corretta."});
        });
        click(list, "BitBtn3");
        click(list, "BitBtn2");
    });
    trigger("TabellaClienti");
    // A single concatenated string checks all six stored fields at once: the accented letters kept
    // their capital forms and the refused VAT number was stored exactly as typed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TIPO || '|' || RAGIONE || '|' || CITTA || '|' || PIVA || '|' || COD_PAG || '|' || "
                                    "DESCPAG FROM CLI00 WHERE CODICE = 'C0010'"))
                  .toString(),
              QStringLiteral("C|NERI ELETTRICA DELL'UNIVERSITÀ SRL|CANTÙ|01234560158|P45|BONIFICO 45 GG"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT DESCRIZION FROM PAG00 WHERE CODICE = 'P45'")).toString(), "BONIFICO 45 GG");
}

TEST_F(CustomerCard, APaymentCodeTypedByHandIsStoredAndBringsItsDescriptionWhenItExists)
{
    startCatalog();
    drivers.push_back([this](QDialog &list) {
        ASSERT_TRUE(clickRow(grid(list), QStringLiteral("CODICE"), QStringLiteral("C0002")));
        drivers.push_back([](QDialog &card) {
            auto *pay = child<QLineEdit>(card, "ComboEdit1");
            // The customer C0002 starts with payment code R30.
            EXPECT_EQ(pay->text(), "R30");
            type(pay, QStringLiteral("b30")); // and left
            // Typing an existing code ("b30") and leaving the field fills its description from the
            // terms table.
            EXPECT_EQ(edit(card, "DESCPAG")->text(), "BONIFICO 30 GG DATA FATTURA");
            type(pay, QStringLiteral("ZZZ"));
            // An unknown code leaves the previous description in place instead of clearing it.
            EXPECT_EQ(edit(card, "DESCPAG")->text(), "BONIFICO 30 GG DATA FATTURA"); // kept
            click(card, "BitBtn1");
        });
        click(list, "BitBtn4");
        click(list, "BitBtn2");
    });
    trigger("TabellaClienti");
    // The database keeps "ZZZ" as typed. The description is stored in the case it has in the terms
    // table, even though the edit showed it in capitals.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COD_PAG || '|' || DESCPAG FROM CLI00 WHERE CODICE = 'C0002'")).toString(),
              "ZZZ|Bonifico 30 gg data fattura");
}

TEST_F(CustomerCard, ABankChosenAndThenCancelledLeavesTheCustomerAsItWas)
{
    startCatalog();
    drivers.push_back([this](QDialog &list) {
        ASSERT_TRUE(clickRow(grid(list), QStringLiteral("CODICE"), QStringLiteral("C0003")));
        drivers.push_back([this](QDialog &card) {
            drivers.push_back([](QDialog &banks) {
                EXPECT_EQ(banks.windowTitle(), "Lista banche");
                // Picking B02 fills the bank name and IBAN on the card, checked below.
                ASSERT_TRUE(clickRow(grid(banks), QStringLiteral("CODBANCA"), QStringLiteral("B02")));
                click(banks, "BitBtn1");
            });
            click(card, "Chooser_CODBANCA");
            EXPECT_EQ(edit(card, "BANCA")->text(), "CASSA RURALE DELLE VALLI");
            EXPECT_EQ(edit(card, "IBAN")->text(), "IT75W0851011000000000067890");
            // BitBtn2 cancels the card, so nothing picked from the bank list should reach the
            // record.
            click(card, "BitBtn2");
        });
        click(list, "BitBtn4");
        click(list, "BitBtn2");
    });
    trigger("TabellaClienti");
    // CODBANCA is still NULL for C0003, so cancelling threw away the bank chosen on the card.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT CODBANCA FROM CLI00 WHERE CODICE = 'C0003'")).isNull());
}

TEST_F(CustomerCard, TheDiscountTableShowsOnlyTheCustomersRowsAndANewRowTakesItsCode)
{
    startCatalog();
    // Two discount rows for different customers, so the filter on the discount list can be seen:
    // C0001's list must show BTI and not C0002's VIM.
    db().exec(QStringLiteral("INSERT INTO sco00 (CODCLI, SIGF, FAMIGLIA, SCONTO1) VALUES "
                             "('C0001', 'BTI', 'PROT', 10), ('C0002', 'VIM', 'FRUT', 5)"));
    drivers.push_back([this](QDialog &list) {
        ASSERT_TRUE(clickRow(grid(list), QStringLiteral("CODICE"), QStringLiteral("C0001")));
        drivers.push_back([this](QDialog &card) {
            drivers.push_back([this](QDialog &discounts) {
                EXPECT_EQ(discounts.windowTitle(), "Tabella sconti e ricarichi cliente / fornitore");
                EXPECT_EQ(codes(discounts), QStringList{"BTI"});
                drivers.push_back([](QDialog &row) {
                    EXPECT_EQ(row.windowTitle(), "Scheda sconto cliente");
                    type(edit(row, "SIGF"), QStringLiteral("vim"));
                    // The comma decimal "12,5" is read as 12.5, and "vim" is stored as "VIM".
                    type(edit(row, "SCONTO1"), QStringLiteral("12,5"));
                    click(row, "BitBtn1");
                });
                click(discounts, "BitBtn3");
                EXPECT_EQ(codes(discounts), (QStringList{"BTI", "VIM"}));
                click(discounts, "BitBtn2");
            });
            click(card, "BitBtn3");
            // The discounts are stored with the customer, by OK.
            click(card, "BitBtn1");
        });
        click(list, "BitBtn4");
        click(list, "BitBtn2");
    });
    trigger("TabellaClienti");
    // Leaving out C0002 skips its own VIM row inserted above, so the only match is the row added
    // through the card.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CODCLI || '|' || SCONTO1 FROM sco00 WHERE SIGF = 'VIM' AND CODCLI <> 'C0002'"))
                  .toString(),
              "C0001|12.5");
}

TEST_F(CustomerCard, TheCounterAccountButtonFillsTheCounterAccount)
{
    startCatalog();
    catalogue->host().hasChart = [] { return true; };
    // This stub returns "40-1" when the account field is empty and otherwise appends "-9" to the
    // start text. C0003's CONTO starts empty, so the chooser fills "40-1".
    catalogue->host().pickAccount = [](const QString &start, QWidget *) -> std::optional<QString> {
        return start.isEmpty() ? QStringLiteral("40-1") : start + QStringLiteral("-9");
    };
    drivers.push_back([this](QDialog &list) {
        ASSERT_TRUE(clickRow(grid(list), QStringLiteral("CODICE"), QStringLiteral("C0003")));
        drivers.push_back([](QDialog &card) {
            click(card, "Chooser_CONTO");
            EXPECT_EQ(edit(card, "CONTO")->text(), "40-1");
            // Only the counter account is filled; the CSP field beside it stays empty.
            EXPECT_EQ(edit(card, "CSP")->text(), "");
            click(card, "BitBtn1");
        });
        click(list, "BitBtn4");
        click(list, "BitBtn2");
    });
    trigger("TabellaClienti");
    // On failure the recorded dialog texts are printed, to show what the card said.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONTO FROM CLI00 WHERE CODICE = 'C0003'")).toString(), "40-1")
        << answers.texts().join(" | ").toStdString();
    EXPECT_TRUE(scalar(QStringLiteral("SELECT CSP FROM CLI00 WHERE CODICE = 'C0003'")).isNull());
}

// The card's accounts ("Contropartita", "Sottoconto contabile") take only an
// account of the chart, in the chart's form: another is refused naming the
// field and the account, the card staying open and nothing stored.
TEST_F(CustomerCard, TheCardsAccountsTakeOnlyAnAccountOfTheChart)
{
    startCatalog();
    const struct {
        // Each case lists the field, the caption used in the refusal message, the text typed, and
        // the value expected in storage.
        const char *field, *caption, *typed, *stored; // stored null: refused
    } cases[] = {{"CONTO", "Contropartita", "1200-0001-zz9", nullptr},
                 {"CSP", "Sottoconto contabile", "4000-00 02", nullptr},
                 {"CSP", "Sottoconto contabile", " 4000-0002 ", "4000-0002"},
                 {"CONTO", "Contropartita", "1200-0001", "1200-0001"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        answers.clear();
        // COALESCE turns NULL into '', so "nothing stored" can be checked by comparing text even
        // when the column was NULL.
        const QString before = scalar(QStringLiteral("SELECT COALESCE(%1, '') FROM CLI00 WHERE CODICE = 'C0002'")
                                          .arg(QLatin1String(c.field)))
                                   .toString();
        bool stayedOpen = false;
        drivers.push_back([&](QDialog &list) {
            ASSERT_TRUE(clickRow(grid(list), QStringLiteral("CODICE"), QStringLiteral("C0002")));
            drivers.push_back([&](QDialog &card) {
                // Typed, then OK pressed at once.
                QLineEdit *account = edit(card, c.field);
                // Selecting all and pressing Delete clears the current value before typing, so the
                // typed text replaces it instead of adding to it.
                account->setFocus();
                account->selectAll();
                QTest::keyClick(account, Qt::Key_Delete);
                QTest::keyClicks(account, QString::fromUtf8(c.typed));
                // OK is pressed without leaving the field first, so the check has to run when the
                // card is confirmed.
                click(card, "BitBtn1");
                stayedOpen = card.isVisible();
                // A refused account keeps the card open; cancelling it lets the list and trigger()
                // finish before the next case runs.
                if (stayedOpen)
                    click(card, "BitBtn2");
            });
            click(list, "BitBtn4");
            click(list, "BitBtn2");
        });
        trigger("TabellaClienti");
        const QString stored = scalar(QStringLiteral("SELECT COALESCE(%1, '') FROM CLI00 WHERE CODICE = 'C0002'")
                                          .arg(QLatin1String(c.field)))
                                   .toString();
        if (c.stored) {
            EXPECT_FALSE(stayedOpen);
            EXPECT_EQ(stored, QString::fromUtf8(c.stored));
            EXPECT_TRUE(warnings().isEmpty()) << warnings().join('|').toStdString();
        } else {
            EXPECT_TRUE(stayedOpen) << "the card stays open";
            EXPECT_EQ(stored, before) << "nothing stored";
            // The message quotes the typed text trimmed and in capitals, e.g. "1200-0001-zz9" is
            // quoted as "1200-0001-ZZ9".
            EXPECT_TRUE(warnings().contains(QStringLiteral("«%1»: «%2» non è nella «Lista conti».")
                                                .arg(QLatin1String(c.caption), QString::fromUtf8(c.typed).trimmed().toUpper())))
                << warnings().join('|').toStdString();
        }
    }
}

} // namespace
