/*
 * Tests importing a main-program invoice from doct00 and docd00 into Registrazioni and the VAT
 * rows of Fatt, with collection charges, stamps, document expenses and a payment discount.
 * ChargesFixture adds revenue accounts to the chart and an exempt VAT code, and writes the Conti
 * accounts to the program folder's Tarvello.ini. It opens the main window with a hook on
 * execDialog that confirms the register-type dialog. In the registration editor the hook books the
 * open line on 40-2 and presses Salva. Each test writes an invoice, triggers "Importazione
 * documenti", then checks sums, row counts, shown messages or the printed sales register.
 */
#include "BooksYearFixture.h"
#include "ImportWindowFixture.h"

#include "accounting/Period.h"
#include "accounting/ReportOutput.h"
#include "accounting/TFConfigConti.h"
#include "accounting/TFPDC.h"
#include "accounting/TFTipoRegistro.h"
#include "accounting/TWPrincipale.h"
#include "accounting/TWSingolaReg.h"
#include "accounting/TextReport.h"
#include "accounting/VatRegisters.h"
#include "engine/MemTable.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace acctfixture;

namespace {

// Semprulo on a RiBa invoice of the main program: goods 1.000,00 at 22 % on
// revenue 40-1, collection charges on the customer's RiBa terms.
struct ChargesFixture : ImportFixture {
    // A fixed day, 30 June 2024, after the invoice dates of 3 and 4 June, so every run sees the
    // same date.
    platform::FixedClock clock{QDate(2024, 6, 30)};
    accounting::ScriptedReportDialogs dialogs;
    std::unique_ptr<accounting::TWPrincipale> window;
    QString workstation = dir.file("Locale");
    QString program = dir.file("Prg");
    // How many times the registration editor reached execDialog; the tests expect 0 when the
    // import balances on its own.
    int editorShown = 0;
    // The Avere of the editor's current line as it opened, read before the hook overwrites the
    // line's account.
    double editorPrefill = 0;

    // An empty chargesAccount leaves Spese_Incasso blank, which is how the tests make the import
    // open the editor.
    explicit ChargesFixture(const QString &chargesAccount)
    {
        platform::setClock(&clock);
        QDir().mkpath(workstation);
        QDir().mkpath(program);
        // Chart accounts 40-2 to 40-5 for charges, stamps, documented expenses and a second
        // revenue line, all marked 'E' in CEPP.
        ws->db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr) VALUES "
                    "('40', '2', NULL, '40-2', 'E', 'Rimborso spese incasso'), ('40', '3', NULL, '40-3', 'E', 'Rimborso bolli'), "
                    "('40', '4', NULL, '40-4', 'E', 'Spese documentate'), ('40', '5', NULL, '40-5', 'E', 'Servizi')");
        // Stamps and document expenses go on their sales accounts.
        conti.setAccount("Rimborsi_Spese_Vendita", "40-3");
        conti.setAccount("Spese_Documentate_Vendita", "40-4");
        // E15, a rate of 0 and no deduction, is the code the exempt charges carry.
        ws->db.exec("INSERT INTO IVA (CODICEIVA, DESCRIZION, DESCBREVE, IVA, DEDUZIONE) VALUES "
                    "('E15', 'Escluso art. 15', 'Es.art.15', 0, 0)");
        conti.setAccount("Spese_Incasso", chargesAccount);
        platform::IniFile prg(QDir(program).filePath("Tarvello.ini"));
        // Every account in conti is copied into the [Conti] section of the program folder's
        // Tarvello.ini, which the window is given through StartFolders.
        for (auto it = conti.accounts.constBegin(); it != conti.accounts.constEnd(); ++it)
            prg.writeString("Conti", it.key(), it.value());
        prg.writeString("Conti", "Protocollo_Automatico", "S");
        prg.save();
        accounting::StartFolders folders{workstation, program, "/opt/suite/Semprulo"};
        window = std::make_unique<accounting::TWPrincipale>(ws->db, folders, &ws->ui, &dialogs);
        window->show();
        // Stands in for the window's modal runs. The register-type dialog is confirmed with
        // BitBtn1. The editor is counted, its prefilled Avere recorded and its line set to 40-2,
        // then Salva (BS) is pressed with a single No queued for a yes/no question.
        window->execDialog = [this](QDialog &d) -> int {
            d.show();
            if (auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d)) {
                QTest::mouseClick(c->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
            } else if (auto *e = qobject_cast<accounting::TWSingolaReg *>(&d)) {
                ++editorShown;
                engine::MemTable &r = *window->dm().TUnaReg;
                editorPrefill = r.fieldByName("Avere").asFloat();
                r.fieldByName("ContoSottoconto").setValue("40-2");
                ws->ui.yesNoAnswers = {false};
                QTest::mouseClick(e->BS, Qt::LeftButton);
            }
            // A dialog the script did not end is closed here, so the import is not left waiting on
            // it.
            if (d.isVisible())
                d.close();
            return d.result();
        };
    }
    ~ChargesFixture()
    {
        window.reset();
        platform::setClock(nullptr);
    }

    // The invoice: slot 1 at 22 %, and the charges with their VAT code.
    void invoice(double charge, const QString &chargeCode, double imp22, double iva22, double totSpDoc)
    {
        // The document total leaves out the charge argument, since a taxable charge is already
        // inside imp22. For example 1000 + 220 + 3 = 1223 for exempt charges, and 1005 + 221.10 +
        // 0 = 1226.10 for taxable ones.
        const double total = imp22 + iva22 + totSpDoc;
        // Customer name and VAT number come from card C1. Without that card the SELECT yields no
        // row and no invoice is written, so a test removing C1 must do it after this call.
        ws->db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, CODCLI, RAGSOC, PIVA, VALUTA, TOTALE, TOTPRIRIT, "
                    "TOTSPDOC, SPESEBANCA, IVASPBANCA, IMPONIB1, ALIVA1, IVA1, CALCOLATO) "
                    "SELECT 1, '2024', 'FT', ?1, '2024-06-03', CODICE, RAGIONE, PIVA, 'EUR', ?2, ?2, ?3, ?4, ?5, ?6, '22%', ?7, 1 "
                    "FROM CLI00 WHERE CODICE = 'C1'",
                    {storedNumber("9"), total, totSpDoc, charge, chargeCode, imp22, iva22});
        // One goods line of 1000 on 40-1 under document NUMERO 1; its RIGA 100 keeps room for a
        // second line at 200.
        ws->db.exec("INSERT INTO docd00 (NUMERO, RIGA, CSP, PREZZO2, QTA, RAEE) VALUES (1, 100, '40-1', 1000, 1, 0)");
    }
    // A second invoice, FT 10 of 04/06/2024 to C7 (100,00 at 22 %), on the chart's accounts.
    void secondInvoice()
    {
        // Document NUMERO 2 to C7, so a test can break document 1 and still see another one go in.
        ws->db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, CODCLI, RAGSOC, PIVA, VALUTA, TOTALE, "
                    "IMPONIB1, ALIVA1, IVA1, CALCOLATO) SELECT 2, '2024', 'FT', ?1, '2024-06-04', CODICE, RAGIONE, PIVA, "
                    "'EUR', 122, 100, '22%', 22, 1 FROM CLI00 WHERE CODICE = 'C7'",
                    {storedNumber("10")});
        ws->db.exec("INSERT INTO docd00 (NUMERO, RIGA, CSP, PREZZO2, QTA, RAEE) VALUES (2, 100, '40-1', 100, 1, 0)");
    }

    double sum(const char *sql) { return ws->db.scalar(sql).toDouble(); }

    // The sales register of June as printed.
    QString salesRegister()
    {
        accounting::TextReport report;
        BooksYear::layout(report);
        accounting::VatRegisters vat(*ws->dm, accounting::Period("2024", "01", "12"), QDate(2002, 1, 1));
        // Matches the "S" written to Protocollo_Automatico in the fixture's ini.
        vat.ProtocolloAutomatico = true;
        vat.PrintVatRegister(report, 10, 'M', 6, false, false);
        return reportText(report);
    }
};

} // namespace

TEST(CollectionCharges, ExemptChargesAreBookedAndListedAsExcluded)
{
    // 1.000,00 + VAT 220,00 + exempt charges 3,00 = 1.223,00.
    ChargesFixture f("40-2");
    f.invoice(3, "E15", 1000, 220, 3);
    f.window->Importazionedocumenti1->trigger();
    EXPECT_EQ(f.editorShown, 0) << "balanced: stored without the editor";
    // Debit and credit both 1223,00: the registration balances with the charges on 40-2.
    EXPECT_DOUBLE_EQ(f.sum("SELECT SUM(Dare) FROM Registrazioni"), 1223.00);
    EXPECT_DOUBLE_EQ(f.sum("SELECT SUM(Avere) FROM Registrazioni"), 1223.00);
    EXPECT_DOUBLE_EQ(f.sum("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '40-2'"), 3.00);
    EXPECT_DOUBLE_EQ(f.sum("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '40-1'"), 1000.00);
    EXPECT_DOUBLE_EQ(f.sum("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '20-1'"), 220.00);
    // The VAT rows: 1.000,00 + 220,00 at 22 %, 3,00 excluded: 1.223,00, the operation's total.
    EXPECT_DOUBLE_EQ(f.sum("SELECT SUM(Imponibile + IVA) FROM Fatt"), 1223.00);
    EXPECT_DOUBLE_EQ(f.sum("SELECT Imponibile FROM Fatt WHERE CodIva = 'E15'"), 3.00);
    // Four rows for FT 9: the three credits 1000 + 220 + 3 and one debit of 1223.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NFatt = '9'"), 4);
    // The closing check finds the registration consistent: nothing is offered for deletion.
    EXPECT_TRUE(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Question).isEmpty());
    const QString reg = f.salesRegister();
    EXPECT_TRUE(reg.contains(QRegularExpression("Rossi +1\\.223,00"))) << qPrintable(reg);
    EXPECT_TRUE(reg.contains(QRegularExpression("Escluso art\\. 15 +EUR +3,00"))) << qPrintable(reg);
    EXPECT_TRUE(reg.contains(QRegularExpression("Iva 22 +EUR +1\\.000,00 +22 +220,00"))) << qPrintable(reg);
}

TEST(CollectionCharges, TaxableChargesAreBookedBesideTheGoods)
{
    // Charges 5,00 at 22 % share the goods' slot: taxable 1.005,00, VAT 221,10, total 1.226,10.
    ChargesFixture f("40-2");
    // The 5,00 charge is already inside the 1005 taxable, and totSpDoc is 0, so the total is 1005
    // + 221,10 = 1226,10.
    f.invoice(5, "22", 1005, 221.10, 0);
    f.window->Importazionedocumenti1->trigger();
    EXPECT_EQ(f.editorShown, 0);
    EXPECT_DOUBLE_EQ(f.sum("SELECT SUM(Dare) FROM Registrazioni"), 1226.10);
    EXPECT_DOUBLE_EQ(f.sum("SELECT SUM(Avere) FROM Registrazioni"), 1226.10);
    EXPECT_DOUBLE_EQ(f.sum("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '40-2'"), 5.00);
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Fatt"), 1) << "no excluded row for a taxable charge";
    EXPECT_DOUBLE_EQ(f.sum("SELECT SUM(Imponibile + IVA) FROM Fatt"), 1226.10);
}

TEST(CollectionCharges, WithoutTheirAccountTheEditorOpensOnTheDifference)
{
    // Without a charges account the 3,00 is left unbooked, so the editor opens; the hook puts it
    // on 40-2, which is why the totals still reach 1223,00.
    ChargesFixture f("");
    f.invoice(3, "E15", 1000, 220, 3);
    f.window->Importazionedocumenti1->trigger();
    EXPECT_EQ(f.editorShown, 1);
    EXPECT_DOUBLE_EQ(f.editorPrefill, 3.00) << "the new line is prefilled with the charges";
    EXPECT_DOUBLE_EQ(f.sum("SELECT SUM(Avere) FROM Registrazioni"), 1223.00);
    EXPECT_DOUBLE_EQ(f.sum("SELECT SUM(Imponibile + IVA) FROM Fatt"), 1223.00);
}

TEST(CollectionCharges, TheirAccountIsSetInTheConfigurationAndUsed)
{
    ChargesFixture f("");
    f.invoice(3, "E15", 1000, 220, 3);
    // The account is typed into the configuration window before the import, and must already be in
    // the ini when the import runs.
    EXPECT_TRUE(typeInContiConfiguration(*f.window, "Spese_Incasso", "40-2"));
    EXPECT_EQ(platform::IniFile(QDir(f.program).filePath("Tarvello.ini")).readString("Conti", "Spese_Incasso", ""), "40-2");
    f.window->Importazionedocumenti1->trigger();
    EXPECT_EQ(f.editorShown, 0);
    EXPECT_DOUBLE_EQ(f.sum("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '40-2'"), 3.00);
}

TEST(CollectionCharges, StampsAndDocumentExpensesAreBookedAndListedAsExcluded)
{
    // 1.000,00 + VAT 220,00 + stamp 2,00 + document expenses 10,00 = 1.232,00.
    ChargesFixture f("40-2");
    // totSpDoc 12 is stamps 2 plus documented expenses 10, set on the document by the next line;
    // no collection charge and no code.
    f.invoice(0, "", 1000, 220, 12);
    f.ws->db.exec("UPDATE doct00 SET BOLLI = 2, SPESEDOC = 10");
    f.window->Importazionedocumenti1->trigger();
    EXPECT_EQ(f.editorShown, 0) << "balanced: stored without the editor";
    EXPECT_DOUBLE_EQ(f.sum("SELECT SUM(Dare) FROM Registrazioni"), 1232.00);
    EXPECT_DOUBLE_EQ(f.sum("SELECT SUM(Avere) FROM Registrazioni"), 1232.00);
    EXPECT_DOUBLE_EQ(f.sum("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '40-3'"), 2.00);
    EXPECT_DOUBLE_EQ(f.sum("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '40-4'"), 10.00);
    // Five rows: the debit of 1232 and the credits 1000, 220, 2 and 10.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NFatt = '9'"), 5);
    // The VAT rows: 1.000,00 + 220,00 at 22 %, 2,00 and 10,00 excluded: 1.232,00.
    EXPECT_DOUBLE_EQ(f.sum("SELECT SUM(Imponibile + IVA) FROM Fatt"), 1232.00);
    // The stamps and the documented expenses each give one excluded VAT row with no tax.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Fatt WHERE IVA = 0"), 2);
    EXPECT_TRUE(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Question).isEmpty())
        << "the closing check finds the registration consistent";
    const QString reg = f.salesRegister();
    EXPECT_TRUE(reg.contains(QRegularExpression("Rossi +1\\.232,00"))) << qPrintable(reg);
    EXPECT_TRUE(reg.contains(QRegularExpression("EUR +2,00 "))) << qPrintable(reg);
    EXPECT_TRUE(reg.contains(QRegularExpression("EUR +10,00 "))) << qPrintable(reg);
}

TEST(CollectionCharges, ThePaymentDiscountReachesTheRevenueLines)
{
    // Two lines of 33,33 on 40-1 and 40-5 with a payment discount of 2 %:
    // the slot is 66,66 x 0,98 = 65,3268, taxable 65,33, VAT 14,37, total
    // 79,70. Each line 33,33 x 0,98 = 32,6634 gives 32,66; the cent the
    // roundings leave goes to the first of the two largest: 32,67 + 32,66.
    ChargesFixture f("40-2");
    // The slot's values after the 2 % discount: 65,33 taxable and 14,37 VAT.
    f.invoice(0, "", 65.33, 14.37, 0);
    f.ws->db.exec("UPDATE doct00 SET SCPAG = 2");
    // The first line drops to 33,33; the next line adds the second one of 33,33 on 40-5.
    f.ws->db.exec("UPDATE docd00 SET PREZZO2 = 33.33");
    f.ws->db.exec("INSERT INTO docd00 (NUMERO, RIGA, CSP, PREZZO2, QTA, RAEE) VALUES (1, 200, '40-5', 33.33, 1, 0)");
    f.window->Importazionedocumenti1->trigger();
    EXPECT_EQ(f.editorShown, 0) << "balanced: stored without the editor";
    EXPECT_DOUBLE_EQ(f.sum("SELECT SUM(Dare) FROM Registrazioni"), 79.70);
    EXPECT_DOUBLE_EQ(f.sum("SELECT SUM(Avere) FROM Registrazioni"), 79.70);
    // Each line rounds to 32,66, and 32,66 + 32,66 = 65,32 is one cent short of 65,33; the first
    // line takes it.
    EXPECT_DOUBLE_EQ(f.sum("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '40-1'"), 32.67);
    EXPECT_DOUBLE_EQ(f.sum("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '40-5'"), 32.66);
    EXPECT_DOUBLE_EQ(f.sum("SELECT Avere FROM Registrazioni WHERE ContoSottoconto = '20-1'"), 14.37);
}

TEST(CollectionCharges, AnAccountTypedInTheConfigurationIsTakenOnlyFromTheChartInItsForm)
{
    ChargesFixture f("");
    const QString ini = QDir(f.program).filePath("Tarvello.ini");
    struct Case {
        const char *key, *typed;
        const char *stored; // null: refused
    };
    // The suppliers' ledgers open below a sottoconto, never below a conto.
    const Case cases[] = {{"Spese_Incasso", "12,50", nullptr}, {"Spese_Incasso", "22", nullptr},
                          {"Spese_Incasso", " 40-2", "40-2"},  {"Spese_Incasso", "40-3 ", "40-3"},
                          {"Debiti_Fornitori", "30", nullptr}, {"Debiti_Fornitori", "30-1", "30-1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.typed);
        // Cleared so that each case reads only the messages of its own attempt.
        f.ws->ui.clear();
        const bool accepted = typeInContiConfiguration(*f.window, c.key, c.typed);
        const QString stored = platform::IniFile(ini).readString("Conti", c.key, "");
        if (c.stored) {
            EXPECT_TRUE(accepted);
            EXPECT_EQ(stored, c.stored);
        } else {
            EXPECT_FALSE(accepted) << "the window stays open";
            // A refusal leaves the ini without the typed text, and the message quotes it between «
            // and ».
            EXPECT_NE(stored, c.typed);
            EXPECT_TRUE(f.ws->ui.texts().join("|").contains(QString("«%1»").arg(c.typed))) << f.ws->ui.texts().join("|").toStdString();
        }
    }
}

// An account configured as a posting account stays in the chart: "Cancella"
// refuses it naming the configuration, and the import books on it with its parts.
TEST(CollectionCharges, AConfiguredAccountIsNotDeletedFromTheChart)
{
    ChargesFixture f("");
    // An account outside the two-digit pattern the fixture's other accounts use.
    chartHolds(f.ws->db, {"4000-0007"});
    f.invoice(3, "E15", 1000, 220, 3);
    EXPECT_TRUE(typeInContiConfiguration(*f.window, "Spese_Incasso", "4000-0007"));
    ASSERT_EQ(f.window->Conti.account("Spese_Incasso"), "4000-0007");

    f.ws->ui.clear();
    // Any deletion confirmation is answered Yes, so only the configuration check can keep the
    // account.
    f.ws->ui.defaultYesNo = true;
    f.window->runChart = [&](accounting::TFPDC &pdc) {
        pdc.show();
        const auto account = accounting::ChartOfAccounts(f.ws->dm->books()).find("4000-0007");
        EXPECT_TRUE(account);
        if (account)
            pdc.TreeView1->setCurrentItem(pdc.nodeOf(*account));
        // BitBtn3 is pressed on the selected account; the expected message is the one that names
        // the configuration.
        QTest::mouseClick(pdc.BitBtn3, Qt::LeftButton);
        return false;
    };
    f.window->PianodeiCONTI1->trigger();
    EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Message),
              QStringList{"Impossibile: il conto 4000-0007 è indicato nella configurazione dei CONTI come «SPESE INCASSO»."});
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM PDC WHERE CSP = '4000-0007'"), 1);

    // A hook without the editor branch: an editor shown would be closed unsaved, so the 3,00
    // credit can come only from the configured account.
    f.window->execDialog = [&](QDialog &d) -> int {
        d.show();
        if (auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d))
            QTest::mouseClick(c->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        if (d.isVisible())
            d.close();
        return d.result();
    };
    f.window->Importazionedocumenti1->trigger();
    // The booked line carries the account split into its parts: Conto 4000 and SottoConto 0007.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE ContoSottoconto = '4000-0007' AND Avere = 3 "
                              "AND Conto = '4000' AND SottoConto = '0007'"),
              1);
}

// A document with a line on an account the chart lacks (typed on a line, or
// the customer's own account on its card) is left out whole, named with the
// account, and counted among those left out; the others go in.
TEST(CollectionCharges, TheImportLeavesOutADocumentOnAnAccountTheChartLacks)
{
    const struct {
        const char *change, *account;
    } cases[] = {{"UPDATE docd00 SET CSP = 'BIANCO' WHERE NUMERO = 1", "BIANCO"},
                 {"UPDATE CLI00 SET CONTO = '10-1-ZZ9' WHERE CODICE = 'C1'", "10-1-ZZ9"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.account);
        // A new fixture for each case, so the change of one case does not carry into the next.
        ChargesFixture f("40-2");
        f.invoice(0, "", 1000, 220, 0);
        f.secondInvoice();
        // Breaks document 9 only: either its line's account or its customer's account is one the
        // chart lacks.
        f.ws->db.exec(c.change);
        f.window->Importazionedocumenti1->trigger();
        EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NFatt = '9'"), 0) << "nothing of it is booked";
        EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Fatt WHERE Imponibile = 1000"), 0);
        // Document 10 still goes in, with its three rows: debit 122, revenue 100 and VAT 22.
        EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NFatt = '10'"), 3);
        const QString summary = f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Message).join("|");
        EXPECT_TRUE(summary.contains("Totale DOCUMENTI aggiunti : 1\rTotale DOCUMENTI esclusi : 1\r"
                                     + QString("Documento FT 9 del 03/06/2024 non importato: il conto \"%1\" non è nel "
                                               "piano dei conti.")
                                           .arg(c.account)))
            << summary.toStdString();
        EXPECT_EQ(f.editorShown, 0);
    }
}

// A document whose customer is gone from the cards is named by the import,
// with why, and the others still go in.
TEST(CollectionCharges, TheImportNamesADocumentWhoseCustomerIsGone)
{
    ChargesFixture f("40-2");
    f.invoice(0, "", 1000, 220, 0);
    f.secondInvoice();
    // Removed after invoice(), whose insert reads the customer from CLI00.
    f.ws->db.exec("DELETE FROM CLI00 WHERE CODICE = 'C1'");
    f.window->Importazionedocumenti1->trigger();
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NFatt = '9'"), 0);
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NFatt = '10'"), 3);
    const QString summary = f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Message).join("|");
    EXPECT_TRUE(summary.contains("Totale DOCUMENTI aggiunti : 1\rTotale DOCUMENTI esclusi : 1\r"
                                 "Documento FT 9 del 03/06/2024 non importato: il cliente o fornitore \"C1\" non è in "
                                 "anagrafica."))
        << summary.toStdString();
}
