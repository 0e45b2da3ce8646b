// The sample company worked as its users would: an invoice with RiBa made in
// the main program is booked by the accounting program's document import with
// no hand work, shows in the VAT register and in the reclassified balance
// sheet, and reaches the cash book; the stock of the stored sample documents
// survives a recomputation; invoicing the sample's delivery note moves no
// stock again.

#include "tests/documents/DocumentsFixture.h"

#include "accounting/ReportOutput.h"
#include "accounting/TFIntIVA.h"
#include "accounting/TFTipoRegistro.h"
#include "accounting/TWAnte.h"
#include "accounting/TWPrincipale.h"
#include "cashbook/TFContab.h"
#include "cashbook/TFormTipi.h"
#include "documents/SampleAccounts.h"
#include "documents/TFImpSel.h"
#include "documents/TFLTDoc.h"
#include "documents/TFRiga.h"
#include "ui/DBEdit.h"
#include "warehouse/WarehouseCommands.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>

namespace {

// Starts the documents window on the sample data, with the work site included and the posting
// accounts written to the program folder's settings. The helpers then drive three things: that
// window, an accounting window opened on the same database, and the database itself. The scripted
// dialog handler records into causals and handWork what the accounting import showed.
class SampleCompanyTest : public DocumentsFixture {
protected:
    // sampleWorkSite is set before DocumentsFixture::SetUp runs, and the posting accounts are
    // written before start(), so both are already in place when the windows open.
    void SetUp() override
    {
        // The sample as TarvelloSample makes it: work site included, and the
        // posting accounts in the program folder's settings.
        sampleWorkSite = true;
        DocumentsFixture::SetUp();
        ASSERT_TRUE(documents::WriteSamplePostingAccounts(prg));
        // Queued before start(), so the chooser that start() opens finds its answer waiting;
        // BitBtn2 is the button pressed there.
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
    }

    // Queues the answer for the dialog the calculation opens, then calculates and saves. A
    // document still marked as modified after the save fails the calling test.
    void calculateAndSave()
    {
        // The driver must be queued before the command that opens its dialog; BitBtn1 confirms the
        // calculation.
        drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
        trigger("CalcoliDocumento");
        trigger("FileSalva");
        EXPECT_FALSE(session().Modificato());
    }
    // Every stock figure of every article, one text per article.
    QStringList stockFigures()
    {
        QStringList out;
        // Ordered by CODICE, so two snapshots line up row by row and compare as plain string
        // lists.
        engine::Statement st = db().prepare(QStringLiteral(
            "SELECT CODICE, QUANT, ORDINATO, IMPEGNATO, GIACENZA, CARICO, CARICO_VA, CALTRI, SVENDITA, SALTRI, "
            "SCARICO_VA, VALORE, COSTO, DUSCARICO, DUCARICO FROM Listino ORDER BY CODICE"));
        while (st.next()) {
            QStringList row;
            // Column 0 (the code) and the last two columns (13 and 14) are kept as text. Every
            // column in between is printed with four decimals, so 420 reads "420.0000" in both
            // snapshots.
            for (int i = 0; i < 15; ++i)
                row << (i == 0 || i >= 13 ? st.textValue(i) : QString::number(st.doubleValue(i), 'f', 4));
            out << row.join(QLatin1Char(' '));
        }
        return out;
    }
    // Semprulo on the same data folder, its causal dialog confirmed as shown;
    // any other window it opens (the registration editor) is hand work.
    std::unique_ptr<accounting::TWPrincipale> startAccounting()
    {
        // Built on the same database connection as the documents window, so the import sees the
        // documents just saved without reopening anything.
        auto w = std::make_unique<accounting::TWPrincipale>(db(), accounting::StartFolders{ws, prg, QStringLiteral("/opt/suite/Semprulo")},
                                                            &books, &reportDialogs);
        w->show();
        // Every modal dialog of the accounting window passes through here. A causal chooser has
        // its proposed entry recorded and is confirmed with BitBtn1. Any other dialog has its name
        // appended to handWork and is rejected, so a test expecting no hand work checks that
        // handWork is empty.
        w->execDialog = [this](QDialog &d) -> int {
            d.show();
            if (auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d)) {
                causals << c->ComboBox1->currentText();
                QTest::mouseClick(c->findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
                // The chooser's own result after the click is returned, so a confirmation the
                // dialog refuses shows up as the result it set.
                return d.result();
            }
            handWork << d.objectName();
            d.reject();
            return QDialog::Rejected;
        };
        return w;
    }
    // Collects the texts the accounting window shows to the user, such as the import's summary and
    // any question.
    platform::ScriptedUserInteraction books;
    accounting::ScriptedReportDialogs reportDialogs;
    // Filled only by the execDialog handler of startAccounting: causal captions in the order
    // shown, and the object names of rejected dialogs.
    QStringList causals, handWork;

    // Rounds the first value of the query to cents, so floating sums compare as money:
    // 66.0700000001 becomes 66.07. A NULL result converts to 0.
    double sum(const QString &sql, const QVariantList &params = {})
    {
        return std::round(scalar(sql, params).toDouble() * 100) / 100;
    }
};

// Chooses a month in the VAT period dialog and confirms it.
int chooseMonth(QDialog &d, const QString &month)
{
    // A dialog other than the VAT period dialog fails the test and is rejected, so the print
    // command gets no period.
    auto *dialog = qobject_cast<accounting::TFIntIVA *>(&d);
    EXPECT_TRUE(dialog);
    if (!dialog)
        return QDialog::Rejected;
    dialog->show();
    // Clicked 6 pixels from the left edge and halfway down, on the radio button's indicator, so
    // the monthly choice is selected.
    QTest::mouseClick(dialog->RBMensile, Qt::LeftButton, {}, QPoint(6, dialog->RBMensile->height() / 2));
    // findText gives -1 for a month that is not listed, which clears the combo box; the register's
    // contents then fail the checks.
    dialog->ComboBox1->setCurrentIndex(dialog->ComboBox1->findText(month));
    QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    return dialog->result();
}

TEST_F(SampleCompanyTest, AnInvoiceWithRibaIsBookedRegisteredBalancedAndInTheCashBook)
{
    // --- Tarvello: an invoice to Bianchi (RiBa 30 days: 3,00 of exempt collection charges).
    const qint64 numero = newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0002"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 3));
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("MAGN16"), riga, 2));
    calculateAndSave();
    // 14,70 + 37,00 = 51,70; VAT 22 % 11,37; charges 3,00.
    const double total = sum(QStringLiteral("SELECT TOTALE FROM doct00 WHERE NUMERO = ?1"), {numero});
    // 51.70 taxable at 22 % is 11.374, rounded to 11.37. Adding the 3.00 of exempt charges gives
    // 51.70 + 11.37 + 3.00 = 66.07.
    ASSERT_NEAR(total, 66.07, 0.001);
    ASSERT_NEAR(sum(QStringLiteral("SELECT SPESEBANCA FROM doct00 WHERE NUMERO = ?1"), {numero}), 3, 0.001);

    // --- Semprulo: "Importazione documenti", each document confirmed in the causal dialog.
    auto semprulo = startAccounting();
    semprulo->Importazionedocumenti1->trigger();
    // Lets events queued by the import run before the recorded dialogs and messages are checked.
    QApplication::processEvents();
    EXPECT_TRUE(handWork.isEmpty()) << handWork.join(QLatin1Char(' ')).toStdString();
    // One chooser, for the single invoice, whose proposed causal was accepted unchanged.
    EXPECT_EQ(causals, QStringList{QStringLiteral("01) Fattura di VENDITA")});
    EXPECT_TRUE(books.texts().join(QLatin1Char('|')).contains(QStringLiteral("Totale DOCUMENTI aggiunti : 1")))
        << books.texts().join(QLatin1Char('|')).toStdString();

    // The registration's internal code is the year, the document type and the number
    // right-justified to 15 characters: "2024FA", then fourteen spaces, then "1".
    const QString identity = QStringLiteral("2024FA") + QStringLiteral("1").rightJustified(15);
    const int nReg = scalar(QStringLiteral("SELECT NREG FROM Registrazioni WHERE CODICEINT = ?1 LIMIT 1"), {identity}).toInt();
    ASSERT_GT(nReg, 0);
    // Balanced, every line on an account of the chart, the charges on their revenue.
    EXPECT_NEAR(sum(QStringLiteral("SELECT SUM(COALESCE(DARE, 0)) FROM Registrazioni WHERE NREG = ?1"), {nReg}), total, 0.001);
    EXPECT_NEAR(sum(QStringLiteral("SELECT SUM(COALESCE(AVERE, 0)) FROM Registrazioni WHERE NREG = ?1"), {nReg}), total, 0.001);
    // A line on an account missing from the chart PDC would be counted here.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Registrazioni WHERE NREG = ?1 AND CONTOSOTTOCONTO NOT IN "
                                    "(SELECT CSP FROM PDC)"),
                     {nReg})
                  .toInt(),
              0);
    // The customer's sub-account takes the whole total, charges included, in debit.
    EXPECT_NEAR(sum(QStringLiteral("SELECT DARE FROM Registrazioni WHERE NREG = ?1 AND CONTOSOTTOCONTO = '1200-0001-C0002'"),
                    {nReg}),
                total, 0.001);
    // The 3.00 of collection charges are credited to their own revenue account, the one the sample
    // maker writes as Spese_Incasso.
    EXPECT_NEAR(sum(QStringLiteral("SELECT AVERE FROM Registrazioni WHERE NREG = ?1 AND CONTOSOTTOCONTO = '4000-0004'"), {nReg}),
                3, 0.001);
    // The goods' revenue is 14.70 + 37.00 = 51.70.
    EXPECT_NEAR(sum(QStringLiteral("SELECT AVERE FROM Registrazioni WHERE NREG = ?1 AND CONTOSOTTOCONTO = '4000-0001'"), {nReg}),
                51.70, 0.001);
    // The VAT rows add up to the document's total.
    EXPECT_NEAR(sum(QStringLiteral("SELECT SUM(IMPONIBILE + IVA) FROM Fatt WHERE NREG = ?1 AND ANNOREG = '2024'"), {nReg}),
                total, 0.001);

    // --- The VAT register of March lists it with its taxable amounts.
    QStringList shown;
    // The print options are accepted without a dialog, and the preview is not shown: its lines in
    // M are copied into shown, replacing what an earlier preview left there.
    semprulo->askPrintOptions = [] { return true; };
    semprulo->showPreview = [&shown](accounting::TWAnte &ante) {
        shown.clear();
        for (int i = 0; i < ante.M->count(); ++i)
            shown << ante.M->item(i)->text();
    };
    // The VAT register asks for its period in the TFIntIVA dialog, answered with March.
    semprulo->execDialog = [](QDialog &d) { return chooseMonth(d, QStringLiteral("03) Marzo")); };
    semprulo->findChild<QMenu *>(QStringLiteral("AnteprimaIVA1"))->findChild<QAction *>(QStringLiteral("IVAVendite1"))->trigger();
    const QString vatRegister = shown.join(QLatin1Char('\n'));
    // Amounts appear with a decimal comma, as the register prints them.
    EXPECT_TRUE(vatRegister.contains(QStringLiteral("BIANCHI COSTRUZIONI SPA"))) << vatRegister.toStdString();
    EXPECT_TRUE(vatRegister.contains(QStringLiteral("66,07"))) << vatRegister.toStdString();
    EXPECT_TRUE(vatRegister.contains(QStringLiteral("51,70"))) << vatRegister.toStdString();
    EXPECT_TRUE(vatRegister.contains(QStringLiteral("11,37"))) << vatRegister.toStdString();

    // --- The reclassified balance sheet: every balance reaches a group, so
    // the groups the accounts point to add up to nothing.
    semprulo->execDialog = [](QDialog &d) {
        // The balance sheet's dialog is rejected, yet its preview is still expected to reach
        // showPreview, which refills shown.
        d.reject();
        return int(QDialog::Rejected);
    };
    semprulo->findChild<QMenu *>(QStringLiteral("IVdirettivaCEE1"))->findChild<QAction *>(QStringLiteral("CEEPatrimoniale1"))->trigger();
    const QString balance = shown.join(QLatin1Char('\n'));
    EXPECT_TRUE(balance.contains(QStringLiteral("ATTIVO"))) << balance.toStdString();
    EXPECT_TRUE(balance.contains(QStringLiteral("PASSIVO"))) << balance.toStdString();
    EXPECT_TRUE(balance.contains(QStringLiteral("II) Crediti"))) << balance.toStdString();
    // The group totals under CONTO 1 add up to zero, so no balance was left outside a group.
    EXPECT_NEAR(sum(QStringLiteral("SELECT SUM(TOTALE) FROM Gruppi WHERE CONTO = 1")), 0, 0.001);
    // The receivables group holds the customer's debit of 66.07; the charges' revenue appears with
    // a negative sign as -3.
    EXPECT_NEAR(sum(QStringLiteral("SELECT TOTALE FROM Gruppi WHERE CODICEINT = '0101C2'")), total, 0.001);
    EXPECT_NEAR(sum(QStringLiteral("SELECT TOTALE FROM Gruppi WHERE CODICEINT = '02A5'")), -3, 0.001);
    // Closes the accounting window before the cash book opens on the same database.
    semprulo.reset();

    // --- Cassolva: "Importazione documenti" of the invoices.
    platform::ScriptedUserInteraction cashUi;
    // The cash book gets its own scripted interaction and the program folder the sample maker
    // wrote.
    cashbook::TFContab cassa(db(), cashbook::CassolvaFolders{prg, QStringLiteral("Cassolva"), {}}, cashUi);
    // The chooser of document types is assumed to be TFormTipi. Every row reading "Fattura" is
    // selected and BitBtn1 confirms it; the dialog's result is returned.
    cassa.runModal = [](QDialog &dialog) {
        auto &chooser = static_cast<cashbook::TFormTipi &>(dialog);
        dialog.show();
        for (int i = 0; i < chooser.ListView1->count(); ++i)
            if (chooser.ListView1->item(i)->text() == QLatin1String("Fattura"))
                chooser.ListView1->item(i)->setSelected(true);
        chooser.BitBtn1->click();
        return dialog.result();
    };
    cassa.show();
    QApplication::processEvents();
    // The sample's own movements are there at once.
    EXPECT_GE(cassa.RxDBGrid1->model()->rowCount(), 10);
    cassa.ToolButton10->click();
    // MOVIMENT keeps the document number right-justified to 10 characters, so numero 42 is stored
    // as eight spaces followed by "42".
    const QString nmro = QString::number(numero).rightJustified(10);
    // The instalments of the imported invoice add up to its total.
    EXPECT_NEAR(sum(QStringLiteral("SELECT SUM(CIFR) FROM MOVIMENT WHERE TIPODOC = 'FA' AND NMRO = ?1"), {nmro}), total, 0.001);
    // The row with RATA ' 0' carries the 51.70 of taxable goods.
    EXPECT_NEAR(sum(QStringLiteral("SELECT CIFR FROM MOVIMENT WHERE TIPODOC = 'FA' AND NMRO = ?1 AND RATA = ' 0'"), {nmro}),
                51.70, 0.001);
}

TEST_F(SampleCompanyTest, ACustomerCreditNoteIsBookedInTheSalesRegisterOnTheCustomer)
{
    const qint64 numero = newDocument(QStringLiteral("NC"), QStringLiteral("1"), QStringLiteral("C0002"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 2));
    calculateAndSave();
    const double total = sum(QStringLiteral("SELECT TOTALE FROM doct00 WHERE NUMERO = ?1"), {numero});
    // A credit note with no amount would make the checks below pass vacuously.
    ASSERT_GT(total, 0);

    auto semprulo = startAccounting();
    semprulo->Importazionedocumenti1->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(handWork.isEmpty()) << handWork.join(QLatin1Char(' ')).toStdString();
    // The sales-register note, imported as positive amounts without a question.
    EXPECT_EQ(causals, QStringList{QStringLiteral("05) Nota di ADDEBITO")});
    // Only messages of the Question kind are checked, so the summary texts do not count.
    EXPECT_TRUE(books.texts(platform::ScriptedUserInteraction::Shown::Question).isEmpty());
    const QString identity = QStringLiteral("2024NC") + QStringLiteral("1").rightJustified(15);
    const int nReg = scalar(QStringLiteral("SELECT NREG FROM Registrazioni WHERE CODICEINT = ?1 LIMIT 1"), {identity}).toInt();
    ASSERT_GT(nReg, 0);
    // MIN and MAX are both 10, so every line of the registration is in VAT book 10.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MIN(LIBROIVA) || '-' || MAX(LIBROIVA) FROM Registrazioni WHERE NREG = ?1"), {nReg})
                  .toString(),
              QStringLiteral("10-10"));
    // The customer is credited, the revenue and the sales VAT debited.
    EXPECT_NEAR(sum(QStringLiteral("SELECT AVERE FROM Registrazioni WHERE NREG = ?1 AND CONTOSOTTOCONTO = '1200-0001-C0002'"),
                    {nReg}),
                total, 0.001);
    // The debits on the VAT, revenue and charges accounts together balance the customer's credit.
    EXPECT_NEAR(sum(QStringLiteral("SELECT SUM(COALESCE(DARE, 0)) FROM Registrazioni WHERE NREG = ?1 AND CONTOSOTTOCONTO IN "
                                   "('2100-0002', '4000-0001', '4000-0004')"),
                    {nReg}),
                total, 0.001);
}

TEST_F(SampleCompanyTest, AFreeLineTakesTheWorkstationDefaultVatCodeFromTheVatTable)
{
    const qint64 numero = newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0003"));
    // The line editor is filled with a description, quantity 1 and price 40, and confirmed without
    // any VAT code typed.
    drivers.push_back([](QDialog &editor) {
        auto &e = static_cast<documents::TFRiga &>(editor);
        type(e.Edit(QStringLiteral("DESCRIZION")), QStringLiteral("diritti di chiamata"));
        type(e.Edit(QStringLiteral("QTA")), QStringLiteral("1"));
        type(e.Edit(QStringLiteral("PREZZO")), QStringLiteral("40"));
        click(editor, "BitBtn1");
    });
    // The new-line command opens the TFRiga editor that the driver above fills.
    trigger("DocumentoNuovaRiga");
    calculateAndSave();
    // Trimmed, because the column may hold a padded code.
    const QString code = scalar(QStringLiteral("SELECT IVA FROM docd00 WHERE NUMERO = ?1"), {numero}).toString().trimmed();
    EXPECT_FALSE(code.isEmpty());
    // The code the line took must exist once in the VAT table.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IVA WHERE CODICEIVA = ?1"), {code}).toInt(), 1) << code.toStdString();
    // The header's first VAT slot, trimmed, must read "F.C.I.".
    EXPECT_EQ(scalar(QStringLiteral("SELECT TRIM(ALIVA1) FROM doct00 WHERE NUMERO = ?1"), {numero}).toString(),
              QStringLiteral("F.C.I."));
}

TEST_F(SampleCompanyTest, AStockRecomputationOnTheSampleChangesNothing)
{
    const QStringList before = stockFigures();
    // The work vouchers took their goods: 500 m of cable loaded, 100 m out, 20 m back.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("CAVO3G15")), 420);
    // Creates the warehouse commands on the window before the recomputation commands below are
    // triggered.
    new warehouse::WarehouseCommands(*window);
    for (const char *command : {"MagazzinoCalcoloEsistenze", "MagazzinoCalcoloEsistenzeAnnoCorrente"}) {
        // Each recomputation asks for confirmation; the yes answer is queued before its command
        // runs.
        answers.yesNoAnswers.push_back(true);
        trigger(command);
        // Compared after each command; a failure names the command that changed the figures.
        EXPECT_EQ(stockFigures(), before) << command;
    }
}

TEST_F(SampleCompanyTest, InvoicingTheSampleDeliveryNoteMovesNoStockAgain)
{
    const QStringList before = stockFigures();
    // The sample's delivery note; if there were several, scalar takes the first row.
    const qint64 note = scalar(QStringLiteral("SELECT NUMERO FROM doct00 WHERE TIPODOC = 'BO'")).toLongLong();
    ASSERT_GT(note, 0);
    newDocument(QStringLiteral("FD"), QStringLiteral("1"), QStringLiteral("C0001"));
    // The type chooser picks delivery notes and the list selects the one numbered 1 and imports
    // it, in that order.
    drivers.push_back(chooseType(QStringLiteral("BO")));
    drivers.push_back([](QDialog &d) {
        auto &list = static_cast<documents::TFLTDoc &>(d);
        EXPECT_TRUE(clickRow(list.DBGrid1, QStringLiteral("NUMDOC"), QStringLiteral("1")));
        click(d, "BtnImporta");
    });
    trigger("InserisciDocumento");
    // The note still holds its three lines; the import does not take them away.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {note}).toInt(), 3);
    // Each of the three imported lines mentions Magazzino, yet saving the invoice must not move
    // stock again.
    EXPECT_EQ(lines().filter(QStringLiteral("Magazzino")).size(), 3);
    calculateAndSave();
    EXPECT_EQ(stockFigures(), before);
    // The note is marked as invoiced once the invoice is saved.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT FATTURATO FROM doct00 WHERE NUMERO = ?1"), {note}).toBool());
}

} // namespace
