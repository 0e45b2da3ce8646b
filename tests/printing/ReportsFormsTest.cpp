/*
 * Drives the report windows as a user would: the query wizard over a table or an in-memory clip,
 * the totals-per-customer, delivered-goods and commission windows, the materials note, and the
 * designer opened from the wizard. Widgets are set directly or clicked with QTest. Modal dialogs
 * go through the scripted dialogs' onModal hook, which also captures preview pages. Results are
 * read back from the query datasets on ws->dati, the temporary Clip table or the preview's page
 * model. The helpers add customers and save documents whose header totals are then overwritten by
 * SQL.
 */
#include "PrintingFixture.h"

#include "engine/MemTable.h"
#include "printing/CustomerReports.h"
#include "printing/TFRNotaMateriale.h"
#include "reports/ReportEngine.h"
#include "reports/TFPreview.h"
#include "reports/TFWizReport.h"
#include "ui/DatasetGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace printing;
using namespace printfixture;
using namespace reports;

class ReportFormsTest : public PrintingFixture, public ::testing::Test {
protected:
    WizardContext wizard()
    {
        // Builds the wizard's context from the fixture: the database, the folders, a settings file
        // inside the program folder, and the scripted dialogs.
        WizardContext c;
        c.db = &ws->db;
        c.dataFolder = dataFolder();
        c.programFolder = programFolder();
        c.programSettingsFile = QDir(programFolder()).filePath("Tarvello.ini");
        c.workstationFolder = workstationFolder();
        c.ui = &ws->ui;
        c.dialogs = &dialogs;
        return c;
    }
    void addCustomers()
    {
        // With the fixture's C1 this makes four customers. Alfa and Amici start with A, and only
        // Alfa is in ROMA.
        ws->db.exec("INSERT INTO CLI00 (CODICE, TIPO, RAGIONE, CITTA) VALUES ('C2', 'C', 'Alfa', 'ROMA'),"
                    "('C3', 'C', 'Beta', 'MILANO'), ('C4', 'C', 'Amici', 'TORINO')");
    }
    // Saves a document of a type with lines (code, quantity, amount).
    qint64 saveDocument(const QString &type, const QDate &date, const QList<std::tuple<QString, double, double>> &lines,
                        const QString &agent = {}, double provv = 0, double netto = 0)
    {
        const qint64 n = ws->newDocument(type, "2024", date);
        for (const auto &[code, qta, amount] : lines)
            ws->addLine("Magazzino", code, qta, amount, code);
        EXPECT_TRUE(ws->store->SaveDocument());
        // The header values are written after SaveDocument by a direct UPDATE. Whatever the save
        // computed for NETTOMERCE and TOTALE is replaced by netto, and the report tests rely on
        // these exact values.
        ws->db.exec("UPDATE doct00 SET CODAGE = ?1, PROVV = ?2, NETTOMERCE = ?3, TOTALE = ?3 WHERE NUMERO = ?4",
                    {agent, provv, netto, n});
        return n;
    }
};

// Two conditions become a Where block, the second prefixed with OR because RadioOr is checked. A
// descending sort becomes Order By. Like 'A%' matches Alfa and Amici, Alfa is also in ROMA, and
// descending order puts Amici first.
TEST_F(ReportFormsTest, WizardBuildsConditionsFromBoundValues)
{
    addCustomers();
    TFWizReport form(wizard(), "CLI00", "Clienti");
    form.show();
    EXPECT_EQ(form.CurrentPage(), 0);
    EXPECT_FALSE(form.Indietro->isEnabled());
    form.ComboBox1->setCurrentIndex(form.ComboBox1->findText("RAGIONE"));
    form.ComboBox2->setCurrentIndex(form.ComboBox2->findText("Like"));
    form.Edit1->setText("'A%'");
    QTest::mouseClick(form.AddCondition, Qt::LeftButton);
    form.ComboBox1->setCurrentIndex(form.ComboBox1->findText("CITTA"));
    form.ComboBox2->setCurrentIndex(form.ComboBox2->findText("="));
    form.Edit1->setText("'ROMA'");
    form.RadioOr->setChecked(true);
    QTest::mouseClick(form.AddCondition, Qt::LeftButton);
    QTest::mouseClick(form.Avanti, Qt::LeftButton);
    EXPECT_EQ(form.CurrentPage(), 1);
    form.ComboBox3->setCurrentIndex(form.ComboBox3->findText("RAGIONE"));
    form.RadioDesc->setChecked(true);
    QTest::mouseClick(form.AddSort, Qt::LeftButton);
    EXPECT_EQ(form.SqlLines(), (QStringList{"select * from CLI00", "Where", "(RAGIONE Like 'A%')",
                                            "OR (CITTA = 'ROMA')", "Order By", "RAGIONE DESC"}));
    ASSERT_TRUE(form.RunQuery());
    QStringList names;
    for (form.Data()->first(); !form.Data()->eof(); form.Data()->next())
        names << form.Data()->fieldByName("RAGIONE").asString();
    EXPECT_EQ(names, (QStringList{"Amici", "Alfa"}));

    // A value is only ever a value, whatever it holds.
    form.conditions.clear();
    form.ListBox1->clear();
    // The quoted text holding a statement separator is bound as one string. No row has that TIPO,
    // so the result is empty and all four customers are still there.
    form.conditions << TFWizReport::Condition{"TIPO", "=", "'C'; DROP TABLE CLI00", false};
    EXPECT_TRUE(form.RunQuery()); // a text value is only a value
    EXPECT_TRUE(form.Data()->isEmpty());
    EXPECT_EQ(ws->db.scalar("SELECT COUNT(*) FROM CLI00").toInt(), 4);
}

// QUANT is numeric. A word is refused with one warning and no query, while '4,5' with a decimal
// comma is accepted and matches two rows of the fixture's Listino.
TEST_F(ReportFormsTest, WizardRefusesAValueThatIsNotANumberForANumericField)
{
    TFWizReport form(wizard(), "Listino", "Articoli");
    form.conditions << TFWizReport::Condition{"QUANT", ">", "tanti", false};
    EXPECT_FALSE(form.RunQuery());
    EXPECT_EQ(ws->warnings(), QStringList{QStringLiteral("Qualche parametro impostato non è corretto.")});
    form.conditions = {TFWizReport::Condition{"QUANT", ">", "4,5", false}};
    ASSERT_TRUE(form.RunQuery());
    EXPECT_EQ(form.Data()->recordCount(), 2);
}

TEST_F(ReportFormsTest, WizardKeepsTheTemplateOfEachReportAndPreviewsAList)
{
    engine::MemTable &clip = *ws->tmp->Clip;
    clip.open();
    clip.append();
    clip.fieldByName("DESCRIZION").setValue("Cavo");
    clip.fieldByName("QTA").setValue(3.0);
    clip.post();
    // Built over the clip with a file name and a report name, the wizard opens straight on page 2
    // with both navigation buttons and e-mail disabled.
    TFWizReport form(wizard(), clip, "_docd00.dbf", "Consegnato_clienti");
    form.show();
    EXPECT_EQ(form.CurrentPage(), 2);
    EXPECT_FALSE(form.Indietro->isEnabled());
    EXPECT_FALSE(form.Avanti->isEnabled());
    EXPECT_FALSE(form.EMail->isEnabled());
    QStringList shown;
    // The hook returns 0 so the preview is never run modally; it only copies the first page's
    // texts for the checks below.
    dialogs.onModal = [&](QDialog &d) {
        if (auto *p = qobject_cast<TFPreview *>(&d))
            shown = p->model().pages[0].texts();
        return 0;
    };
    QTest::mouseClick(form.Anteprima, Qt::LeftButton);
    EXPECT_TRUE(shown.contains("Consegnato_clienti"));
    EXPECT_TRUE(shown.contains("Cavo"));
    EXPECT_TRUE(shown.contains("3,00"));
    form.Edit2->setText("/tmp/x.rtm");
    // editingFinished is invoked directly because setText does not emit it. Finishing the edit
    // stores the path for this report name, and a new wizard for the same report reads it back.
    QMetaObject::invokeMethod(form.Edit2, "editingFinished");
    TFWizReport again(wizard(), clip, "_docd00.dbf", "Consegnato_clienti");
    EXPECT_EQ(again.Edit2->text(), QStringLiteral("/tmp/x.rtm"));
}

TEST_F(ReportFormsTest, TotalsPerCustomerFollowYearCustomerAndMonth)
{
    addCustomers();
    saveDocument("FA", QDate(2024, 3, 10), {{"A1", 1, 100}});
    saveDocument("FA", QDate(2024, 5, 10), {{"A1", 1, 200}});
    // Each change of a combo or spin box reruns the query at once, as the counts checked right
    // after show. Month index 3 leaves one of the two invoices, C2 has none, and C1 in 2023 has
    // none.
    TFTotCli form(services, "FA", "Fattura");
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Apri documento : Fattura"));
    EXPECT_EQ(form.Anno->value(), 2024);
    EXPECT_EQ(ws->dati->QTotCli->recordCount(), 2);
    form.Mese->setCurrentIndex(3);
    EXPECT_EQ(ws->dati->QTotCli->recordCount(), 1);
    EXPECT_TRUE(form.Statement().startsWith("Select * from doct00 where TipoDoc=\"FA\" And Anno=\"2024\""));
    form.Codice->setCurrentIndex(form.Codice->findData("C2"));
    EXPECT_TRUE(form.Statement().contains("And CodCli=\"C2\""));
    EXPECT_EQ(ws->dati->QTotCli->recordCount(), 0);
    form.Codice->setCurrentIndex(form.Codice->findData("C1"));
    form.Anno->setValue(2023);
    EXPECT_EQ(ws->dati->QTotCli->recordCount(), 0);
    EXPECT_TRUE(form.Statement().contains("And CodCli=\"C1\""));
}

TEST_F(ReportFormsTest, DeliveredGoodsMergeTheSameArticleAtTheSamePrice)
{
    // Both delivery notes have A1 at 5 per unit (2 for 10, 3 for 15). A1 therefore merges into one
    // clip row with quantity 5 and amount 25, while A2 stays its own row.
    saveDocument("BO", QDate(2024, 3, 1), {{"A1", 2, 10}, {"A2", 1, 3}});
    saveDocument("BO", QDate(2024, 3, 2), {{"A1", 3, 15}});
    TFConsCli form(services, "BO", "Bolla");
    form.show();
    ASSERT_EQ(ws->dati->QImportazione->recordCount(), 2);
    form.SelezionaTutto->setChecked(true);
    QList<qint64> numbers = form.SelectedNumbers();
    ASSERT_EQ(numbers.size(), 2);
    // The lock result for the session's current document is taken before the merge and compared
    // after, to show that merging leaves that lock as it was.
    const bool lockedBefore = ws->store->LockDocument(ws->session.NrInt());
    // 999999 is appended as a number no saved document has. It gives one warning, and the other
    // two are still merged.
    form.MergeDocuments(numbers << 999999);
    EXPECT_EQ(ws->warnings(), QStringList{QStringLiteral("Documento non trovato.")});
    engine::MemTable &clip = *ws->tmp->Clip;
    ASSERT_EQ(clip.recordCount(), 2);
    ASSERT_TRUE(clip.locate("CODART", {"A1"}));
    EXPECT_DOUBLE_EQ(clip.fieldByName("QTA").asFloat(), 5);
    EXPECT_DOUBLE_EQ(clip.fieldByName("PREZZO2").asFloat(), 25);
    EXPECT_EQ(ws->store->LockDocument(ws->session.NrInt()), lockedBefore);
}

TEST_F(ReportFormsTest, CommissionsShowTheirAmount)
{
    ws->db.exec("INSERT INTO Agenti (CODAGENTE, NOME) VALUES ('A01', 'Bianchi')");
    // The agent's invoice has commission 5 on goods of 1000, so CALCPROVV is 1000 x 5 / 100 = 50.
    // The second invoice has no agent and falls out once A01 and month 3 are chosen.
    saveDocument("FA", QDate(2024, 3, 1), {{"A1", 1, 1000}}, "A01", 5, 1000);
    saveDocument("FA", QDate(2024, 4, 1), {{"A1", 1, 10}}, "", 5, 10);
    TFRepProvv form(services, "FA", "Fattura");
    form.show();
    EXPECT_EQ(ws->dati->QProvv->recordCount(), 2);
    form.Codice->setCurrentIndex(form.Codice->findData("A01"));
    form.Mese->setCurrentIndex(3);
    EXPECT_TRUE(form.Statement().endsWith("And CodAge=\"A01\" And Extract(month from data)=3 Order by CodAge,Anno,Numdoc"));
    ASSERT_EQ(ws->dati->QProvv->recordCount(), 1);
    EXPECT_DOUBLE_EQ(ws->dati->QProvv->fieldByName("CALCPROVV").asFloat(), 50);
    // The grid shows the goods and the commission as amounts.
    QAbstractItemModel *m = form.Grid->model();
    QStringList shown;
    for (int c = 0; c < m->columnCount(); ++c)
        shown << m->index(0, c).data().toString();
    // Grid amounts are formatted with a dot for thousands and a comma for decimals.
    EXPECT_TRUE(shown.contains("1.000,00")) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains("50,00")) << shown.join('|').toStdString();
}

TEST_F(ReportFormsTest, MaterialsNoteGroupsBySupplierWithPricesAndTotals)
{
    ws->newDocument("FA");
    engine::Table &d = *ws->tmp->Documento;
    auto line = [&](const char *supplier, const char *code, double qta, double amount) {
        d.append();
        // Each line takes a RIGA 100 above the current highest, so rows keep their insertion
        // order.
        d.fieldByName("RIGA").setValue(ws->tmp->MaxRiga() + 100);
        d.fieldByName("LISTINO").setValue(supplier);
        d.fieldByName("LISTEST").setValue(supplier);
        d.fieldByName("CODART").setValue(code);
        d.fieldByName("CODARTF").setValue(code);
        d.fieldByName("CODFORN").setValue(code);
        d.fieldByName("DESCRIZION").setValue(QString::fromLatin1(code));
        d.fieldByName("QTA").setValue(qta);
        d.fieldByName("PREZZO2").setValue(amount);
        d.post();
    };
    // F1's two X100 lines merge into one clip row (quantities 2 + 1 = 3, amounts 24 + 12 = 36).
    // F2's Y200 is the second row, and the preview gives one page per supplier.
    line("F1", "X100", 2, 24);
    line("F1", "X100", 1, 12);
    line("F2", "Y200", 1, 7.5);
    TFRNotaMateriale form(services);
    form.show();
    ASSERT_EQ(ws->tmp->Clip->recordCount(), 2);
    form.ConPrezzi->setChecked(true);
    PageModel model;
    dialogs.onModal = [&](QDialog &dlg) {
        if (auto *p = qobject_cast<TFPreview *>(&dlg))
            model = p->model();
        return 0;
    };
    QTest::mouseClick(form.Stampa, Qt::LeftButton);
    ASSERT_EQ(model.pageCount(), 2);
    EXPECT_EQ(model.pages[0].item("LISTEST")->text, QStringLiteral("F1"));
    EXPECT_EQ(model.pages[0].item("QTA")->text, QStringLiteral("3,00"));
    EXPECT_EQ(model.pages[0].item("TotaleFornitore")->text, QStringLiteral("36,00"));
    EXPECT_EQ(model.pages[1].item("TotaleFornitore")->text, QStringLiteral("7,50"));
    // Pagina reads 1 on the second page, so page numbers count within each supplier.
    EXPECT_EQ(model.pages[1].item("Pagina")->text, QStringLiteral("1"));
    EXPECT_EQ(model.pages[0].item("Titolo")->text, QStringLiteral("Nota materiali"));

    // Printing again without prices and without codes leaves out the supplier total, the amount
    // and the supplier code items.
    form.SenzaPrezzi->setChecked(true);
    form.CodiciNo->setChecked(true);
    QTest::mouseClick(form.Stampa, Qt::LeftButton);
    EXPECT_EQ(model.pages[0].item("TotaleFornitore"), nullptr);
    EXPECT_EQ(model.pages[0].item("PREZZO2"), nullptr);
    EXPECT_EQ(model.pages[0].item("CODFORN"), nullptr);
}

TEST_F(ReportFormsTest, TheWizardsDesignerLooksForTemplatesInTheProgramFolder)
{
    engine::MemTable &clip = *ws->tmp->Clip;
    clip.open();
    TFWizReport form(wizard(), clip, "_docd00.dbf", "Senza_modello");
    form.show();
    ASSERT_TRUE(form.Edit2->text().isEmpty());
    QString designerSeen, caption;
    // The hook shows the designer, records its class and caption, and presses its OpenButton. The
    // file dialog that button asks for is recorded by the scripted dialogs with its caption and
    // starting folder.
    dialogs.onModal = [&](QDialog &d) {
        designerSeen = QString::fromLatin1(d.metaObject()->className());
        d.show();
        caption = d.windowTitle();
        QTest::mouseClick(d.findChild<QPushButton *>("OpenButton"), Qt::LeftButton);
        return 0;
    };
    QTest::mouseClick(form.ModificaReport, Qt::LeftButton);
    EXPECT_EQ(designerSeen, "reports::TFDesigner");
    EXPECT_EQ(caption, QStringLiteral("Disegno del report"));
    EXPECT_EQ(dialogs.asked, QStringList{"Apri report"});
    EXPECT_EQ(dialogs.starts, QStringList{programFolder()});
}
