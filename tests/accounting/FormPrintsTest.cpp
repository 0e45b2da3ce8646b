/*
 * Tests the print and year-end commands of the main window on the fixture books. The fixture
 * replaces three of the window's hooks: the print-options question, the preview, and (in some
 * tests) the modal dialog runner or the chart runner. Each command then runs without blocking, and
 * what it would show is captured in `caption`, `shown` and `previews`. Tests trigger menu actions
 * or click buttons, then check the captured preview text, the warnings and messages recorded by
 * the scripted interaction, and row counts in the database.
 */
#include "BooksYearFixture.h"

#include "accounting/ReportOutput.h"
#include "accounting/TFIntIVA.h"
#include "accounting/TFPDC.h"
#include "accounting/TWAnte.h"
#include "accounting/TWPrincipale.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "ui/DatasetGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

using namespace acctfixture;
using accounting::TFIntIVA;
using accounting::TWPrincipale;

namespace {

// Semprulo's main window on the fixture year, the print options answered
// with short pages and the preview recorded instead of shown.
struct PrintsFixture : BooksYear {
    // Fixed at 30 June 2024, installed as the process clock before the window is built and removed
    // only after the window is destroyed, so the window sees the same date for its whole life.
    platform::FixedClock clock{QDate(2024, 6, 30)};
    // Its address goes to the window constructor; as a member it is destroyed only after the
    // destructor body has reset the window.
    accounting::ScriptedReportDialogs dialogs;
    // Held by pointer so the destructor can destroy the window before the clock is cleared.
    std::unique_ptr<TWPrincipale> window;
    // Workstation and program folders inside the fixture directory; the constructor creates both
    // before the books settings are written into the program folder.
    QString workstation = dir.file("Locale");
    QString program = dir.file("Prg");
    // Filled by the preview hook: `caption` and `shown` hold only the latest preview, while
    // `previews` counts every preview since construction.
    QString caption;
    QStringList shown;
    int previews = 0;

    PrintsFixture()
    {
        // Set first, so that any date the window reads while being built comes from the fixed
        // clock.
        platform::setClock(&clock);
        QDir().mkpath(workstation);
        QDir().mkpath(program);
        writeBooksSettings(program);
        accounting::StartFolders folders{workstation, program, "/opt/suite/Semprulo"};
        window = std::make_unique<TWPrincipale>(ws->db, folders, &ws->ui, &dialogs);
        window->show();
        // Returning true lets the print go on; the report of the current preview window is laid
        // out before that.
        window->askPrintOptions = [this]() {
            layout(window->ante().report());
            return true;
        };
        // Replaces showing the preview with recording its title and the text of every item in its
        // list `M`; the list is cleared first so earlier previews do not mix in.
        window->showPreview = [this](accounting::TWAnte &ante) {
            ++previews;
            caption = ante.windowTitle();
            shown.clear();
            for (int i = 0; i < ante.M->count(); ++i)
                shown << ante.M->item(i)->text();
        };
    }
    ~PrintsFixture()
    {
        // Order matters: the window is torn down while the fixed clock is still installed.
        window.reset();
        platform::setClock(nullptr);
    }
    QAction *action(const char *menu, const char *name)
    {
        // Looks the action up inside a named menu, because action names repeat across menus
        // (IVAVendite1 is under both AnteprimaIVA1 and Stampabollato1).
        return window->findChild<QMenu *>(menu)->findChild<QAction *>(name);
    }
    // Joined with newlines so that patterns spanning several report lines, such as the trial
    // balance totals, can match.
    QString text() const { return shown.join('\n'); }
};

// Clicks a radio button or check box on its indicator, as a person does
// (a click far right of a short caption misses it).
void clickBox(QAbstractButton *b)
{
    // 6 pixels from the left edge at mid height, where the indicator is, so the click toggles the
    // button whatever its caption's width.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// Chooses a period in the dialog and confirms it.
int choosePeriod(QDialog &d, bool monthly, const QString &item, bool settlement, const QString &credit = {})
{
    // Any dialog other than the period dialog fails the test, and Rejected is returned in its
    // place.
    auto *dialog = qobject_cast<TFIntIVA *>(&d);
    EXPECT_TRUE(dialog);
    if (!dialog)
        return QDialog::Rejected;
    dialog->show();
    // The clicks below need the dialog on screen to reach its widgets.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // The cast gives both branches of the conditional a common type.
    clickBox(monthly ? static_cast<QAbstractButton *>(dialog->RBMensile) : dialog->RBTrimestrale);
    // An item text that is not in the list, as "" is, gives index -1 and leaves no period
    // selected; the "no period chosen" case relies on this.
    dialog->ComboBox1->setCurrentIndex(dialog->ComboBox1->findText(item));
    if (settlement)
        clickBox(dialog->CheckBox1);
    // With the default null credit the edit is left as it is; otherwise its text is selected and
    // replaced by typing.
    if (!credit.isNull()) {
        dialog->RxCredito->selectAll();
        QTest::keyClicks(dialog->RxCredito, credit);
    }
    // BitBtn1 confirms; the dialog's result is handed back to the window as the outcome of its
    // modal run.
    QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    return dialog->result();
}

} // namespace

TEST(WindowPrints, ThePrintCommandsAreEnabled)
{
    PrintsFixture f;
    // Every print command on the fixture year must be usable, including both the preview and the
    // official register versions of each VAT register.
    EXPECT_TRUE(f.window->BGiornale->isEnabled());
    for (auto [menu, name] : {std::pair{"Stampagiornale1", "Anteprima1"}, {"Stampagiornale1", "Effettiva1"},
                              {"AnteprimaIVA1", "IVAVendite1"}, {"AnteprimaIVA1", "IVAAcquisti1"},
                              {"AnteprimaIVA1", "Corrispettivi1"}, {"Stampabollato1", "IVAVendite1"},
                              {"Stampabollato1", "IVAAcquisti1"}, {"Stampabollato1", "Corrispettivi1"},
                              {"IVA1", "Resocontoannuale1"}})
        EXPECT_TRUE(f.action(menu, name)->isEnabled()) << menu << " " << name;
}

TEST(WindowPrints, TheJournalButtonShowsThePreviewAndTheFinalPrintNumbersTheLines)
{
    PrintsFixture f;
    QTest::mouseClick(f.window->BGiornale, Qt::LeftButton);
    EXPECT_EQ(f.caption, "Giornale");
    // The journal's period is the whole fixture year.
    EXPECT_TRUE(f.text().contains("Periodo : 01/2024 - 12/2024"));
    // The preview alone assigns no journal numbers.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NRegBol IS NOT NULL"), 0);

    f.action("Stampagiornale1", "Effettiva1")->trigger();
    // The final print also passes through the preview hook, so two previews have been recorded.
    EXPECT_EQ(f.previews, 2);
    // The final print numbers every line of the fixture books: 29 rows get a journal number.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NRegBol IS NOT NULL"), 29);
    // The list shows the journal numbers at once.
    EXPECT_EQ(f.window->DBGrid1->model()->index(0, 0).data().toString(), "1");
    // Once printed, a registration can no longer be changed.
    QTest::mouseClick(f.window->BModifica, Qt::LeftButton);
    // Once printed, a registration is refused by "Modifica" with the printed-on-register warning.
    EXPECT_EQ(f.ws->warnings().last(), "Impossibile modificare la registrazione in quanto stampata sul bollato.");
}

TEST(WindowPrints, APreviousCreditThatIsNoNumberIsRefusedAndNothingIsPrinted)
{
    PrintsFixture f;
    // Quarterly, first quarter, settlement ticked, and a credit that does not parse as a number.
    f.window->execDialog = [](QDialog &d) { return choosePeriod(d, false, "01) I trimestre", true, "1,2,3"); };
    f.action("AnteprimaIVA1", "IVAVendite1")->trigger();
    EXPECT_EQ(f.ws->warnings(), QStringList{"«Credito IVA precedente»: «1,2,3» non è un numero valido."});
    // The caption stays empty because the refusal happens before any preview is recorded.
    EXPECT_TRUE(f.caption.isEmpty());
}

TEST(WindowPrints, TheSalesRegisterAsksThePeriodAndAppendsTheSettlement)
{
    PrintsFixture f;
    // The same period with a credit of 20.5, which is accepted.
    f.window->execDialog = [](QDialog &d) { return choosePeriod(d, false, "01) I trimestre", true, "20.5"); };
    f.action("AnteprimaIVA1", "IVAVendite1")->trigger();
    EXPECT_EQ(f.caption, "Libro IVA");
    EXPECT_TRUE(f.text().contains("Registro IVA Vendite del mese di Marzo Anno 2024"));
    EXPECT_TRUE(f.text().contains("Liquidazione dell'IVA del 1° trimestre"));
    EXPECT_TRUE(f.text().contains("IMPOSTA A CREDITO relativa a periodi precedenti"));
    // The result line is the caption left-justified to 50 characters, followed by the
    // right-aligned amount.
    EXPECT_TRUE(f.text().contains(QString("RISULTATO").leftJustified(50) + "           3,10"));
    // The preview assigns no VAT register number.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE IVAReg IS NOT NULL"), 0);

    // The official register numbers the documents of the month.
    f.window->execDialog = [](QDialog &d) { return choosePeriod(d, true, "01) Gennaio", false); };
    f.action("Stampabollato1", "IVAVendite1")->trigger();
    // Settlement unticked, so the printed register has no settlement section.
    EXPECT_FALSE(f.text().contains("Liquidazione"));
    // The official print numbers the January documents: three distinct register numbers.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(DISTINCT IVAReg) FROM Registrazioni WHERE IVAReg IS NOT NULL"), 3);

    // No period chosen.
    f.window->execDialog = [](QDialog &d) { return choosePeriod(d, true, "", false); };
    f.action("AnteprimaIVA1", "IVAAcquisti1")->trigger();
    EXPECT_EQ(f.ws->warnings().last(), "Tipo intervallo non valido.");

    // The annual report is printed after the refused period and gets its own caption.
    f.action("IVA1", "Resocontoannuale1")->trigger();
    EXPECT_EQ(f.caption, "DENUNCIA ANNUALE IVA");
}

TEST(WindowPrints, ThePeriodDialogListsQuartersOrMonthsAndComputesTheCredit)
{
    PrintsFixture f;
    // Built directly on the window's data module for 2024. The second dialog below is given an
    // empty fourth argument, and then the credit computation asks for the accounts configuration.
    TFIntIVA dialog(f.window->dm(), &f.ws->ui, 2024, "20-1");
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Scelta intervallo");
    // Quarterly by default: four items; monthly gives twelve.
    EXPECT_EQ(dialog.ComboBox1->count(), 4);
    clickBox(dialog.RBMensile);
    EXPECT_EQ(dialog.ComboBox1->count(), 12);
    EXPECT_EQ(dialog.ComboBox1->itemText(11), "12) Dicembre");
    clickBox(dialog.RBTrimestrale);
    EXPECT_EQ(dialog.ComboBox1->itemText(3), "04) IV trimestre");
    // The credit edit stays disabled until the settlement box is ticked.
    EXPECT_FALSE(dialog.RxCredito->isEnabled());

    clickBox(dialog.CheckBox1);
    // With the box ticked but no period chosen, the compute button only shows a message.
    QTest::mouseClick(dialog.RxSpeedButton1, Qt::LeftButton);
    EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Message).last(), "Scegliere l'intervallo prima.");
    // The second quarter runs from January to June: April's invoice counts.
    dialog.ComboBox1->setCurrentIndex(1);
    QTest::mouseClick(dialog.RxSpeedButton1, Qt::LeftButton);
    EXPECT_EQ(dialog.RxCredito->text(), "-238,60");
    // The first quarter leaves April's invoice out, so the credit is smaller: -18,60 against
    // -238,60.
    dialog.ComboBox1->setCurrentIndex(0);
    QTest::mouseClick(dialog.RxSpeedButton1, Qt::LeftButton);
    EXPECT_EQ(dialog.RxCredito->text(), "-18,60");

    // Unticked, the credit handed over is 0 whatever the edit shows.
    clickBox(dialog.CheckBox1);
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.CreditoPrecedente, 0);

    // Cancelling the print settings cancels the dialog.
    TFIntIVA second(f.window->dm(), &f.ws->ui, 2024, "");
    // Refusing the print settings is what turns the confirm button into a rejection.
    second.askPrintOptions = [] { return false; };
    second.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&second));
    clickBox(second.CheckBox1);
    QTest::mouseClick(second.RxSpeedButton1, Qt::LeftButton);
    EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Message).last(), "Scegliere l'intervallo prima.");
    second.ComboBox1->setCurrentIndex(0);
    QTest::mouseClick(second.RxSpeedButton1, Qt::LeftButton);
    // With an empty fourth argument, the compute button reports the missing accounts configuration
    // rather than a credit.
    EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Message).last(), "Eseguire la configurazione conti prima.");
    QTest::mouseClick(second.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(second.result(), QDialog::Rejected);
}

TEST(WindowPrints, TheChartPrintsLedgerCardsAndOpenItems)
{
    PrintsFixture f;
    // The chart dialog is driven inside the hook; returning false ends the chart run.
    f.window->runChart = [&](accounting::TFPDC &pdc) {
        pdc.show();
        auto select = [&](const QString &csp) {
            // Looks up the chart entry by its CSP key and makes its tree node current, as a
            // person's click would.
            auto found = accounting::ChartOfAccounts(f.ws->dm->books()).find(csp);
            EXPECT_TRUE(found);
            pdc.TreeView1->setCurrentItem(pdc.nodeOf(*found));
        };
        select("10-1-C1");
        // On a partitario, the open-items button is disabled.
        EXPECT_FALSE(pdc.BitBtn6->isEnabled());
        QTest::mouseClick(pdc.BitBtn5, Qt::LeftButton);
        EXPECT_EQ(f.caption, "Stampa PARTITARIO");
        EXPECT_TRUE(f.text().contains("PARTITARIO : C1"));

        select("10-1");
        EXPECT_TRUE(pdc.BitBtn6->isEnabled());
        // For a sottoconto, the yes/no answer decides whether the cards of its partitari are
        // printed with it: Yes includes C1 and C2, No leaves out every partitario card.
        f.ws->ui.yesNoAnswers = {true};
        QTest::mouseClick(pdc.BitBtn5, Qt::LeftButton);
        EXPECT_EQ(f.caption, "Stampa SOTTOCONTO");
        EXPECT_TRUE(f.text().contains("PARTITARIO : C1"));
        EXPECT_TRUE(f.text().contains("PARTITARIO : C2"));
        f.ws->ui.yesNoAnswers = {false};
        QTest::mouseClick(pdc.BitBtn5, Qt::LeftButton);
        EXPECT_FALSE(f.text().contains("PARTITARIO :"));

        QTest::mouseClick(pdc.BitBtn6, Qt::LeftButton);
        EXPECT_EQ(f.caption, "STAMPA PARTITE APERTE");

        select("10");
        QTest::mouseClick(pdc.BitBtn5, Qt::LeftButton);
        // A top-level conto such as "10" cannot be printed from here; only a message is shown and
        // no preview is recorded.
        EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Message).last(),
                  "Non posso stampare la voce selezionata.");
        pdc.TreeView1->setCurrentItem(pdc.TreeView1->topLevelItem(0));
        QTest::mouseClick(pdc.BitBtn5, Qt::LeftButton);
        EXPECT_EQ(f.caption, "Piano dei CONTI");
        return false;
    };
    f.window->PianodeiCONTI1->trigger();
    // Five previews: C1, the sottoconto twice, the open items, and the whole chart; the refused
    // conto adds none.
    EXPECT_EQ(f.previews, 5);
}

TEST(WindowPrints, TheStatementsChecksAndYearEndCommandsWork)
{
    PrintsFixture f;
    for (auto [menu, name] : {std::pair{"Stampe1", "Partitaconto1"}, {"Bilanciodiverifica1", "Sintetico1"},
                              {"Bilanciodiverifica1", "Analitico1"}, {"Stampe1", "Stampatuttiimastri1"},
                              {"Stampe1", "Stampamastrimovimentati1"}, {"Contopatrimoniale1", "CPAnalitico1"},
                              {"Contopatrimoniale1", "CPSintetico1"}, {"Contoeconomico1", "CEAnalitico1"},
                              {"Contoeconomico1", "CESintetico1"}, {"IVdirettivaCEE1", "CEEPatrimoniale1"},
                              {"IVdirettivaCEE1", "CEEEconomico1"}, {"Servizi1", "Controlloregistrazioni1"},
                              {"Tarvello1", "CheckpartitariCF1"}, {"Avanzate1", "LiquidazioneIVA1"},
                              {"Avanzate1", "Scritturediepilogo1"}, {"Avanzate1", "ChiusuraRiapertura1"}})
        EXPECT_TRUE(f.action(menu, name)->isEnabled()) << menu << " " << name;

    const std::pair<const char *, const char *> reports[] = {
        {"Sintetico1", "Bilancio di VERIFICA"}, {"Analitico1", "Bilancio di VERIFICA"},
        {"Stampatuttiimastri1", "Stampa MASTRI"}, {"Stampamastrimovimentati1", "Stampa MASTRI"},
        {"CPAnalitico1", "SITUAZIONE PATRIMONIALE"}, {"CESintetico1", "SITUAZIONE ECONOMICA"},
        {"CEEPatrimoniale1", "Conto patrimoniale"}, {"CEEEconomico1", "Conto economico"},
        {"Controlloregistrazioni1", "Stampa MASTRI"}};
    for (auto [name, caption] : reports) {
        // Cleared before each report so that a caption left by the previous one cannot satisfy the
        // check.
        f.caption.clear();
        // Searched across the whole window by action name, which is unique for these reports.
        f.window->findChild<QAction *>(name)->trigger();
        EXPECT_EQ(f.caption, caption) << name;
        EXPECT_FALSE(f.shown.isEmpty()) << name;
    }

    // The card of the line under the cursor: Rossi's partitario.
    f.window->dm().TRegistrazioni->first();
    f.window->dm().TRegistrazioni->next();
    f.window->dm().TRegistrazioni->next();
    f.action("Stampe1", "Partitaconto1")->trigger();
    EXPECT_EQ(f.caption, "Stampa PARTITARIO");
    EXPECT_TRUE(f.text().contains("PARTITARIO : C1"));

    // The year's totals up to the end of the second quarter.
    f.window->execDialog = [](QDialog &d) { return choosePeriod(d, false, "02) II trimestre", false); };
    f.action("Avanzate1", "LiquidazioneIVA1")->trigger();
    EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Message).last(), "Eseguire la configurazione conti prima.");

    // The epilogue asks first; without the result accounts it says what is missing.
    f.ws->ui.yesNoAnswers = {false};
    f.action("Avanzate1", "Scritturediepilogo1")->trigger();
    f.ws->ui.yesNoAnswers = {true};
    f.action("Avanzate1", "Scritturediepilogo1")->trigger();
    EXPECT_EQ(f.ws->warnings().last(), "Eseguire la configurazione conti prima.");
    // Closing and reopening asks twice; both are answered Yes so the command reaches its
    // configuration check.
    f.ws->ui.yesNoAnswers = {true, true};
    f.action("Avanzate1", "ChiusuraRiapertura1")->trigger();
    EXPECT_EQ(f.ws->warnings().last(), "Eseguire la configurazione conti prima.");
    // None of the refused commands wrote any registration with causale 95, 98 or 99.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE Causale IN (95, 98, 99)"), 0);

    f.action("Tarvello1", "CheckpartitariCF1")->trigger();
    // The partitari check reports its four counts separated by carriage returns; the fixture gives
    // zero for each.
    EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Message).last(),
              "Clienti inseriti : 0\rClienti aggiornati : 0\rFornitori inseriti : 0\rFornitori aggiornati : 0");
}

namespace {

double italianNumber(const QString &text)
{
    bool ok = false;
    // Italian format uses a comma as the decimal separator and a dot for thousands, so "1.220,50"
    // reads as 1220.5; a text that does not parse fails the test and yields 0.
    const double v = QLocale(QLocale::Italian).toDouble(text.trimmed(), &ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return v;
}

} // namespace

TEST(WindowPrints, AnInvoiceOnTheCustomersSottocontoStaysInTheStatementsOnceItHasPartitari)
{
    PrintsFixture f;
    engine::Database &db = f.ws->db;
    // Books whose every line is on an account of the chart.
    db.exec("DELETE FROM Registrazioni WHERE Data = '2024-03-20'");
    ASSERT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE ContoSottoconto NOT IN (SELECT CSP FROM PDC)"), 0);
    // Booked on the customers' sottoconto, as the import books a customer that has no partitario yet.
    f.save(BooksYear::document(QDate(2024, 6, 3), 1, 10, "12", "10-10", "Neri Spa", "Fattura di vendita",
                               {{"22", 22, 12345.67, 2716.05}}));
    // A customer with no account: the partitari check then creates its entry 10-10-N1 in the
    // chart.
    db.exec("INSERT INTO CLI00 (CODICE, TIPO, RAGIONE, PIVA, CONTO) VALUES ('N1', 'C', 'Neri Spa', '01234567890', NULL)");
    f.action("Tarvello1", "CheckpartitariCF1")->trigger();
    ASSERT_EQ(count(db, "SELECT COUNT(*) FROM PDC WHERE CSP = '10-10-N1'"), 1);

    // The journal's Dare and Avere totals, with nulls counted as 0, are the figures every
    // statement must reach.
    const double journalDare = db.scalar("SELECT SUM(COALESCE(Dare, 0)) FROM Registrazioni").toDouble();
    const double journalAvere = db.scalar("SELECT SUM(COALESCE(Avere, 0)) FROM Registrazioni").toDouble();
    // The result of the year is Avere minus Dare on conti 40 and 50.
    const double result = db.scalar("SELECT SUM(COALESCE(Avere, 0) - COALESCE(Dare, 0)) FROM Registrazioni "
                                    "WHERE Conto IN ('40', '50')").toDouble();
    ASSERT_GT(result, 12000);
    // Captures the sign word and the amount of the result line, e.g. "POSITIVO" and "12.345,67".
    const QRegularExpression saldo("SALDO ECONOMICO (POSITIVO|NEGATIVO) +EUR +([-0-9.,]+)");
    auto resultOf = [&](const char *action) -> QString {
        f.window->findChild<QAction *>(action)->trigger();
        const auto m = saldo.match(f.text());
        EXPECT_TRUE(m.hasMatch()) << action;
        return m.captured(1) + " " + m.captured(2);
    };
    // The income statement, and both balance sheets, tell the same result.
    const QString income = resultOf("CESintetico1");
    // The Italian locale formats the expected figure with a thousands dot and two decimals, as the
    // report prints it.
    EXPECT_EQ(income, "POSITIVO " + QLocale(QLocale::Italian).toString(result, 'f', 2));
    EXPECT_EQ(resultOf("CPSintetico1"), income);
    EXPECT_EQ(resultOf("CPAnalitico1"), income);
    EXPECT_TRUE(f.text().contains("Crediti diversi")) << "the sottoconto's own lines are listed";
    EXPECT_EQ(resultOf("CEAnalitico1"), income);

    // The trial balance adds up to the journal.
    f.action("Bilanciodiverifica1", "Sintetico1")->trigger();
    // The grand total row sits between two rules of 131 dashes; it holds Dare, Avere and a third
    // figure, which is not checked.
    const auto grand = QRegularExpression("-{131}\n +([-0-9.,]+) +([-0-9.,]+) +[-0-9.,]+ *\n-{131}").match(f.text());
    ASSERT_TRUE(grand.hasMatch()) << f.text().toStdString();
    EXPECT_NEAR(italianNumber(grand.captured(1)), journalDare, 0.001);
    EXPECT_NEAR(italianNumber(grand.captured(2)), journalAvere, 0.001);

    // So do the cards of every moved account, the sottoconto's own lines on a card of their own.
    f.action("Stampe1", "Stampamastrimovimentati1")->trigger();
    EXPECT_TRUE(f.text().contains(QRegularExpression("CONTO : 10   SOTTOCONTO : 10   PERIODO")));
    double cardsDare = 0, cardsAvere = 0;
    // Every card prints its own Dare and Avere totals; summed over all cards, they must equal the
    // journal, which shows that the sottoconto's own lines are counted exactly once.
    auto it = QRegularExpression("Totale (DARE|AVERE) in EUR \\| *([-0-9.,]+)").globalMatch(f.text());
    while (it.hasNext()) {
        const auto m = it.next();
        (m.captured(1) == "DARE" ? cardsDare : cardsAvere) += italianNumber(m.captured(2));
    }
    EXPECT_NEAR(cardsDare, journalDare, 0.001);
    EXPECT_NEAR(cardsAvere, journalAvere, 0.001);
}

