// The main road of the program, driven as a person would: a document type
// made in the chooser, a document of that type with a customer picked from
// the list, a warehouse line and a comment line through the line editor, the
// calculation, the save, the reopening, the transformation into another type
// and the deletion, with the stock followed all along.

#include "DocumentsFixture.h"

#include "documents/TFRiga.h"
#include "documents/TFTDoc.h"
#include "documents/TFormTipi.h"
#include "shell/TFListaTab.h"
#include "ui/DBEdit.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>

namespace {

class DocumentRoadTest : public DocumentsFixture {
protected:
    // The card of a new type "NV", a sale whose warehouse causal is VE, with
    // every header page.
    Driver newTypeCard()
    {
        return [](QDialog &card) {
            type(child<QLineEdit>(card, "EditDoc"), QStringLiteral("nv"));
            type(child<QLineEdit>(card, "EditDescr"), QStringLiteral("Nota di vendita"));
            type(child<QLineEdit>(card, "EditCausale"), QStringLiteral("VE"));
            for (const char *page : {"Testata1", "Testata2", "Testata3", "Testata4", "Testata5"})
                click(card, page);
            click(card, "BitBtn1");
        };
    }
};

TEST_F(DocumentRoadTest, TypeDocumentLinesCalculationSaveReopenTransformDelete)
{
    // The first start asks for a document; the user leaves the chooser.
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    EXPECT_EQ(session().NrInt(), -1);
    const double stockBefore = stock(QStringLiteral("PRESA16"));
    const double committedBefore = stock(QStringLiteral("PRESA16"), "IMPEGNATO");

    // --- A new type through the chooser's card; it stands seventh in the list (after BO, FA, FD, FF, GI, NC).
    int position = -1;
    drivers.push_back([&](QDialog &chooser) {
        click(chooser, "Aggiungi"); // opens the card (next driver)
        auto *list = chooser.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
        chooser.findChild<documents::TFormTipi *>();
        auto &tipi = static_cast<documents::TFormTipi &>(chooser);
        tipi.FillList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1) == QLatin1String("NV"))
                position = i + 1;
        EXPECT_FALSE(child<QAbstractButton>(chooser, "BitBtn1")->isEnabled());
        EXPECT_TRUE(clickType(chooser, QStringLiteral("NV")));
        EXPECT_TRUE(child<QAbstractButton>(chooser, "BitBtn1")->isEnabled());
        click(chooser, "BitBtn1");
    });
    drivers.push_back(newTypeCard());
    answers.inputAnswers.push_back(QStringLiteral("7")); // the number
    // --- The header form: the customer picked from the list fills in its terms and bank.
    drivers.push_back([&](QDialog &form) {
        auto &tdoc = static_cast<documents::TFTDoc &>(form);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Nota di vendita 7"));
        for (int page = 1; page <= 5; ++page)
            EXPECT_TRUE(tdoc.PageShown(page)) << page;
        click(form, "BtnCliente");
        EXPECT_EQ(tdoc.Edit(QStringLiteral("CODCLI"))->text().trimmed(), QStringLiteral("C0001"));
        EXPECT_EQ(tdoc.Edit(QStringLiteral("RAGSOC"))->text(), QStringLiteral("ROSSI IMPIANTI SRL"));
        EXPECT_EQ(tdoc.Edit(QStringLiteral("CODPAG"))->text().trimmed(), QStringLiteral("R39"));
        EXPECT_EQ(tdoc.Edit(QStringLiteral("DESPAG"))->text(), QStringLiteral("RiBa 30/60/90 gg fine mese"));
        EXPECT_EQ(tdoc.Edit(QStringLiteral("BANCA"))->text(), QStringLiteral("BANCA POPOLARE DEL LAGO"));
        EXPECT_EQ(tdoc.Edit(QStringLiteral("ABI"))->text(), QStringLiteral("05034"));
        click(form, "Fine");
    });
    drivers.push_back([](QDialog &list) {
        auto &l = static_cast<shell::TFListaTab &>(list);
        EXPECT_EQ(list.windowTitle(), QStringLiteral("Lista clienti/fornitori"));
        // Suppliers are not offered for a sale.
        EXPECT_FALSE(clickRow(l.DBGrid1, QStringLiteral("CODICE"), QStringLiteral("F0001")));
        EXPECT_TRUE(clickRow(l.DBGrid1, QStringLiteral("CODICE"), QStringLiteral("C0001")));
        click(list, "BitBtn1");
    });
    trigger("FileNuovo");
    EXPECT_EQ(position, 7);
    ASSERT_GT(session().NrInt(), 0) << answers.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(session().TipoDoc(), QStringLiteral("NV"));
    EXPECT_EQ(session().NrDoc(), QStringLiteral("7"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarvello [Nota di vendita 7]"));
    const int numero = session().NrInt();
    // The customer's note adds its comment line to every new document.
    EXPECT_EQ(lines(), QStringList{QStringLiteral("100 Commento Consegna in cantiere previo appuntamento 0 0")});
    EXPECT_TRUE(window->DBGrid1->isVisible());

    // --- A warehouse line, dropped as from the article grid, edited in the line editor.
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 1));
    EXPECT_EQ(riga, 200);
    drivers.push_back([](QDialog &editor) {
        auto &e = static_cast<documents::TFRiga &>(editor);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Riga di dettaglio : Magazzino"));
        type(e.Edit(QStringLiteral("QTA")), QStringLiteral("3"));
        type(e.Edit(QStringLiteral("SCONTO1")), QStringLiteral("10,5"));
        click(editor, "BitBtn1");
    });
    trigger("DocumentoModificaRiga");
    // 4,90 x 3 less 10,5 % = 13,16
    // --- A comment line: no article and no quantity.
    drivers.push_back([](QDialog &editor) {
        auto &e = static_cast<documents::TFRiga &>(editor);
        type(e.Edit(QStringLiteral("DESCRIZION")), QStringLiteral("materiale fornito in opera"));
        click(editor, "BitBtn1");
    });
    trigger("DocumentoNuovaRiga");
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("100 Commento Consegna in cantiere previo appuntamento 0 0"),
                                    QStringLiteral("200 Magazzino PRESA BIPASSO 10/16A BIANCA 3 13.16"),
                                    QStringLiteral("300 Commento MATERIALE FORNITO IN OPERA 0 0")}));
    EXPECT_TRUE(session().Modificato());

    // --- Calculate.
    drivers.push_back([](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ricalcolo documento"));
        click(dialog, "BitBtn1");
    });
    trigger("CalcoliDocumento");
    EXPECT_TRUE(session().Calcolato());
    const double total = dati().workingTotals().Value(*dati().DocT00, QStringLiteral("TOTALE")).toDouble();
    EXPECT_NEAR(total, 19.06, 0.005); // 13,16 + 22 % VAT + 3,00 RiBa collection expenses
    EXPECT_EQ(commands->TotalLabel(), QStringLiteral("Totale effettivo del documento"));
    // Stored with the lines, by the save.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT TOTALE FROM doct00 WHERE NUMERO = ?1"), {numero}).isNull());

    // --- Save: the lines are stored and the stock goes out under VE.
    trigger("FileSalva");
    EXPECT_FALSE(session().Modificato());
    EXPECT_NEAR(scalar(QStringLiteral("SELECT TOTALE FROM doct00 WHERE NUMERO = ?1"), {numero}).toDouble(), total, 1e-9);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {numero}).toInt(), 3);
    EXPECT_EQ(stock(QStringLiteral("PRESA16")), stockBefore - 3);

    // --- Close by opening another document (a quote), then reopen it.
    answers.inputAnswers.push_back(QStringLiteral("1"));
    drivers.push_back(chooseType(QStringLiteral("PR")));
    drivers.push_back([](QDialog &form) { click(form, "Fine"); });
    trigger("FileNuovo");
    EXPECT_EQ(session().TipoDoc(), QStringLiteral("PR"));
    EXPECT_TRUE(lines().isEmpty());
    drivers.push_back(chooseType(QStringLiteral("NV")));
    drivers.push_back([numero](QDialog &list) {
        auto *grid = child<ui::DBGrid>(list, "DBGrid1");
        EXPECT_TRUE(clickRow(grid, QStringLiteral("NUMDOC"), QStringLiteral("7")));
        click(list, "BitBtn1");
        Q_UNUSED(numero)
    });
    trigger("FileApri");
    EXPECT_EQ(session().NrInt(), numero);
    EXPECT_TRUE(session().Calcolato()); // as it was saved
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("100 Commento Consegna in cantiere previo appuntamento 0 0"),
                                    QStringLiteral("200 Magazzino PRESA BIPASSO 10/16A BIANCA 3 13.16"),
                                    QStringLiteral("300 Commento MATERIALE FORNITO IN OPERA 0 0")}));
    EXPECT_NEAR(scalar(QStringLiteral("SELECT TOTALE FROM doct00 WHERE NUMERO = ?1"), {numero}).toDouble(), total, 1e-9);

    // --- Transform into a customer order: the stock comes back under VE and is committed under OC.
    drivers.push_back([](QDialog &chooser) {
        EXPECT_FALSE(clickType(chooser, QStringLiteral("NV"))); // the open type is left out
        EXPECT_TRUE(clickType(chooser, QStringLiteral("OC")));
        click(chooser, "BitBtn1");
    });
    answers.inputAnswers.push_back(QStringLiteral("3"));
    drivers.push_back([](QDialog &dateForm) { click(dateForm, "BitBtn1"); });
    trigger("DocumentoTrasforma");
    EXPECT_EQ(session().TipoDoc(), QStringLiteral("OC"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TIPODOC FROM doct00 WHERE NUMERO = ?1"), {numero}).toString(),
              QStringLiteral("OC"));
    EXPECT_EQ(stock(QStringLiteral("PRESA16")), stockBefore);
    EXPECT_EQ(stock(QStringLiteral("PRESA16"), "IMPEGNATO"), committedBefore + 3);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarvello [Ordine cliente 3]"));
    trigger("FileSalva");

    // --- Delete: refused while open, done from another document; the stock is back.
    drivers.push_back(chooseType(QStringLiteral("OC")));
    drivers.push_back([](QDialog &list) {
        auto *grid = child<ui::DBGrid>(list, "DBGrid1");
        EXPECT_TRUE(clickRow(grid, QStringLiteral("NUMDOC"), QStringLiteral("3")));
        click(list, "BitBtn1");
        click(list, "BitBtn2");
    });
    answers.yesNoAnswers.push_back(true);
    trigger("FileCancella");
    EXPECT_TRUE(warnings().contains(QStringLiteral("Non posso cancellare il documento corrente.")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE NUMERO = ?1"), {numero}).toInt(), 1);

    answers.inputAnswers.push_back(QStringLiteral("2"));
    drivers.push_back(chooseType(QStringLiteral("PR")));
    drivers.push_back([](QDialog &form) { click(form, "Fine"); });
    trigger("FileNuovo");
    drivers.push_back(chooseType(QStringLiteral("OC")));
    drivers.push_back([](QDialog &list) {
        auto *grid = child<ui::DBGrid>(list, "DBGrid1");
        EXPECT_TRUE(clickRow(grid, QStringLiteral("NUMDOC"), QStringLiteral("3")));
        click(list, "BitBtn1");
        click(list, "BitBtn2");
    });
    answers.yesNoAnswers.push_back(true);
    trigger("FileCancella");
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE NUMERO = ?1"), {numero}).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {numero}).toInt(), 0);
    EXPECT_EQ(stock(QStringLiteral("PRESA16")), stockBefore);
    EXPECT_EQ(stock(QStringLiteral("PRESA16"), "IMPEGNATO"), committedBefore);
}

} // namespace
