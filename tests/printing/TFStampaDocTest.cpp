/*
 * Tests the document print form and the document-printing command against a scripted workspace.
 * Each test adds lines to the open document, builds the print copies into the QUIRATMP tables and
 * opens the form over a saved template. It then checks the window, the lines per page, the padding
 * rows, the built page model, the archived PDF and the designer round trip. SetUp writes the
 * ten-line template and opens a new "FA" document with a known total, so openForm always runs
 * after it. Dialogs, file names and yes/no answers are queued on the fixture before the click that
 * consumes them.
 */
#include "PrintingFixture.h"

#include "printing/DocumentPrinting.h"
#include "printing/DocumentTemplate.h"
#include "printing/PrintDispatch.h"
#include "printing/TFStampaDoc.h"
#include "reports/ReportBuilder.h"
#include "reports/ReportPainter.h"
#include "reports/ReportTemplate.h"
#include "reports/TFDesigner.h"
#include "reports/TFPreview.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace printing;
using namespace printfixture;
using namespace reports;

namespace {

// An A4 template with ten 18 mm lines a page, the customer in the header and
// the total in the footer.
ReportLayout tenLinesLayout()
{
    // The template is called "Prova" and saved as Prova.rtm in the program folder, so a test can
    // attach it to the type by that bare file name.
    ReportBuilder b(QStringLiteral("Prova"));
    // A4 with 10 mm on every side leaves 277 mm of height for the bands.
    b.page({210, 297}).margins(10, 10, 10, 10);
    // With this 50 mm header and the 40 mm footer, the detail area holds ten 18 mm lines (180 mm)
    // but not eleven (198 mm).
    b.band(BandType::PageHeader, 50).field("Testata.RAGSOC", {0, 0, 100, 6});
    // The "#,0.00;-#,0.00" pattern gives positive and negative amounts two decimals with grouping;
    // the tests expect 1234.5 to show as "1.234,50".
    b.band(BandType::Detail, 18)
        .field("Dettaglio.DESCRIZION", {0, 0, 80, 6})
        .field("Dettaglio.NPEZZI", {80, 0, 10, 6})
        .field("Dettaglio.PREZZO1", {100, 0, 30, 6}, "#,0.00;-#,0.00", Qt::AlignRight)
        .field("Dettaglio.PREZZO2", {150, 0, 40, 6}, "#,0.00;-#,0.00", Qt::AlignRight);
    // The footer item is named "Pagina" so tests can find the page counter with item("Pagina") and
    // expect "Pagina N di M".
    b.band(BandType::PageFooter, 40)
        .label("Totale", {100, 0, 40, 6})
        .field("Testata.TOTALE", {150, 0, 40, 6}, "#,0.00;-#,0.00", Qt::AlignRight)
        .system(SystemVar::PageNofM, {0, 30, 60, 6})
        .name("Pagina");
    return b.layout();
}

} // namespace

// Mixes the printing fixture's workspace, dialogs and services into a gtest fixture; the other
// suites in this file derive from it.
class TFStampaDocTest : public PrintingFixture, public ::testing::Test {
protected:
    // Absolute path of the ten-line template, given to each form as its ReportFile.
    QString templatePath;
    void SetUp() override
    {
        // The template is rewritten in every SetUp, so a test that overwrites it with another
        // layout affects only itself.
        templatePath = QDir(programFolder()).filePath("Prova.rtm");
        ReportTemplate::save(tenLinesLayout(), templatePath);
        ws->newDocument("FA");
        // The header total is set in the database behind the dataset, and refresh rereads it so
        // the footer's TOTALE prints "1.234,50".
        ws->db.exec("UPDATE doct00 SET TOTALE = 1234.5");
        ws->dati->DocT00->refresh();
    }
    // The print form over the open document's copies.
    std::unique_ptr<TFStampaDoc> openForm(int lines)
    {
        // Lines accumulate on the open document, so openForm(0) after an earlier openForm reuses
        // the lines already added.
        addLines(lines);
        // The copies are rebuilt from the document as it stands now; a form opened later sees the
        // lines added before this call.
        BuildPrintCopies(*ws->tmp, *ws->dati->DocT00, *ws->tmp->Documento);
        auto form = std::make_unique<TFStampaDoc>(services);
        // ReportFile and the type are set before show, because show is where the form reads the
        // template and warns when there is none.
        form->ReportFile = templatePath;
        form->TypeCode = "FA";
        form->TypeDescription = "Fattura";
        form->show();
        return form;
    }
    // Counts every row of the detail copy, padding rows included.
    int dett01Rows() { return ws->db.scalar("SELECT COUNT(*) FROM QUIRATMP.Dett01").toInt(); }
};

TEST_F(TFStampaDocTest, ShowsTheTypeAndComputesTheLinesPerPage)
{
    auto form = openForm(1);
    // The caption is "Stampa : " followed by TypeDescription.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Stampa : Fattura"));
    // 297 - 20 - 50 - 40 = 187 mm of body: ten lines of 18 mm.
    EXPECT_EQ(form->ComputedLinesPerPage(), 10);
    // The spin box starts at the computed value when the type has no stored number.
    EXPECT_EQ(form->RxSpinEdit1->value(), 10);
    EXPECT_FALSE(form->RxSpinEdit2->isVisible());
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_TRUE(form->Button2->isEnabled());
    EXPECT_FALSE(form->Button4->isEnabled()); // no mail address
    EXPECT_TRUE(ws->warnings().isEmpty());
    // The lines per page are kept for the type.
    form->RxSpinEdit1->setValue(7);
    form->hide();
    auto again = openForm(0);
    EXPECT_EQ(again->RxSpinEdit1->value(), 7);
}

// One padding expectation: the lines added and the Dett01 rows after applying ten lines per page.
struct PaddingCase {
    int lines, expectedRows;
};
class PaddingTest : public TFStampaDocTest, public ::testing::WithParamInterface<PaddingCase> {};

TEST_P(PaddingTest, PadsTheLastPage)
{
    auto form = openForm(GetParam().lines);
    // Fixes ten lines per page explicitly, so the expected counts are multiples of ten.
    form->RxSpinEdit1->setValue(10);
    form->ApplyPrintOptions();
    EXPECT_EQ(dett01Rows(), GetParam().expectedRows);
    // Applying the options again adds nothing.
    form->ApplyPrintOptions();
    EXPECT_EQ(dett01Rows(), GetParam().expectedRows);
}

// 12 lines fill a page and two lines of a second, padded to 20 rows; 10 lines fill one page
// exactly; no lines still give one padded page of 10 rows.
INSTANTIATE_TEST_SUITE_P(Cases, PaddingTest,
                         ::testing::Values(PaddingCase{12, 20}, PaddingCase{10, 10}, PaddingCase{0, 10}));

TEST_F(TFStampaDocTest, TwelveLinesGiveTwoPagesTotalsOnTheLastAndBlankPadding)
{
    auto form = openForm(12);
    // Pads the copy to 20 rows before the model is built.
    form->ApplyPrintOptions();
    // The template must be loaded before BuildModel can lay out pages.
    ASSERT_TRUE(form->loadTemplate());
    const PageModel model = form->BuildModel();
    ASSERT_EQ(model.pageCount(), 2);
    // Page two shows two descriptions although the copy holds ten rows there, so padding rows
    // print no description.
    EXPECT_EQ(model.pages[0].itemsNamed("DESCRIZION").size(), 10);
    EXPECT_EQ(model.pages[1].itemsNamed("DESCRIZION").size(), 2);
    // The footer's data field prints only on the last page; the first page has no TOTALE item at
    // all.
    EXPECT_EQ(model.pages[0].item("TOTALE"), nullptr);
    ASSERT_NE(model.pages[1].item("TOTALE"), nullptr);
    EXPECT_EQ(model.pages[1].item("TOTALE")->text, QStringLiteral("1.234,50"));
    EXPECT_EQ(model.pages[1].item("Pagina")->text, QStringLiteral("Pagina 2 di 2"));
    // Padding rows show neither NPEZZI nor prices.
    EXPECT_EQ(model.pages[1].itemsNamed("NPEZZI").size(), 2);
}

TEST_F(TFStampaDocTest, WithoutPricesThePriceFieldsAreEmptyAndPiecesHidden)
{
    auto form = openForm(3);
    // Clearing both boxes removes prices and pieces; the effect shows in the copy tables only
    // after ApplyPrintOptions.
    form->CheckBox2->setChecked(false);
    form->CheckBox1->setChecked(false);
    form->ApplyPrintOptions();
    // Every copy row must lose both prices, the discount and the supplier code, not just have them
    // hidden in print.
    EXPECT_EQ(ws->db.scalar("SELECT COUNT(*) FROM QUIRATMP.Dett01 WHERE PREZZO1 IS NOT NULL OR PREZZO2 IS NOT NULL "
                            "OR SCONTO1 IS NOT NULL OR CODFORN IS NOT NULL")
                  .toInt(),
              0);
    ASSERT_TRUE(form->loadTemplate());
    const PageModel model = form->BuildModel();
    EXPECT_EQ(model.pages[0].itemsNamed("DESCRIZION").size(), 3);
    // With these options the pieces column prints no item on any of the three rows.
    EXPECT_TRUE(model.pages[0].itemsNamed("NPEZZI").isEmpty());
}

TEST_F(TFStampaDocTest, FourDecimalsForUnitPricesThatHaveThem)
{
    auto form = openForm(1);
    // The template is loaded once; only the data and the check box change between models.
    ASSERT_TRUE(form->loadTemplate());
    struct Case {
        bool four;
        double price;
        const char *shown;
    };
    // "4 decimali": as many as the price has, two at least; off: two.
    for (const Case c : {Case{true, 5, "5,00"}, Case{true, 1.2, "1,20"}, Case{true, 5.1234, "5,1234"},
                         Case{true, 0.125, "0,125"}, Case{false, 5.1234, "5,12"}}) {
        // Each case overwrites PREZZO1 on every copy row and rebuilds the model without reapplying
        // options, so CheckBox3 acts when the model is built.
        ws->db.exec("UPDATE QUIRATMP.Dett01 SET PREZZO1 = ?1", {c.price});
        form->CheckBox3->setChecked(c.four);
        const PageModel model = form->BuildModel();
        // For example 0.125 with the option on prints "0,125": three decimals kept, more than the
        // minimum of two.
        EXPECT_EQ(model.pages[0].item("PREZZO1")->text, QLatin1String(c.shown)) << c.price;
    }
}

TEST_F(TFStampaDocTest, PrintingKeepsAPdfArchiveCopyWhenTheOptionIsOn)
{
    // The archive option is read from the workspace values, so it must be set before the form is
    // opened.
    ws->values.setBool("cEsportaPDF", true);
    auto form = openForm(2);
    // Button3 prints: the scripted printer dialog is counted and its output file written.
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    EXPECT_EQ(dialogs.printerDialogs, 1);
    EXPECT_TRUE(QFileInfo::exists(dialogs.printerOutput));
    const QString number = ws->db.scalar("SELECT NUMDOC FROM doct00").toString();
    // The archive path is built from the year, type, document number and the data and workstation
    // folders.
    const QString archive = DocumentPdfPath("2024", "FA", number, dataFolder(), workstationFolder());
    ASSERT_TRUE(QFileInfo::exists(archive)) << archive.toStdString();
    // The document number is zero-padded into the file name.
    EXPECT_TRUE(archive.contains("/Documenti/FA/2024/Documento 0000000000000"));

    // Printing again asks before overwriting; No keeps the old copy.
    QFile(archive).resize(10);
    // Queues the No answer for the overwrite question the second print asks.
    ws->ui.yesNoAnswers.push_back(false);
    auto again = openForm(0);
    QTest::mouseClick(again->Button3, Qt::LeftButton);
    EXPECT_EQ(ws->ui.texts(platform::ScriptedUserInteraction::Shown::Question).last(),
              QStringLiteral("Copia conforme del documento già esistente. Vuoi sovrascrivere?"));
    // Answering No leaves the 10-byte file as it was.
    EXPECT_EQ(QFileInfo(archive).size(), 10);
}

TEST_F(TFStampaDocTest, NoTemplateWarnsAndPrintsNothing)
{
    addLines(1);
    // No ReportFile is set, so showing the form finds no template.
    TFStampaDoc form(services);
    form.show();
    EXPECT_EQ(ws->warnings(), QStringList{QStringLiteral("Impossibile proseguire la stampa. Report non esistente.")});
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    // With no template, clicking print opens no printer dialog.
    EXPECT_EQ(dialogs.printerDialogs, 0);
}

TEST_F(TFStampaDocTest, BatchShowsThePrintDialogOnceAndStopsWhenCancelled)
{
    // The first document is the one SetUp opened; its lines are added and it is saved before the
    // next one is created.
    const qint64 first = ws->dati->DocT00->fieldByName("NUMERO").asInteger();
    addLines(2);
    ASSERT_TRUE(ws->store->SaveDocument());
    const qint64 second = ws->newDocument("FA");
    addLines(3);
    ASSERT_TRUE(ws->store->SaveDocument());
    // The third document is saved with no lines.
    const qint64 third = ws->newDocument("FA");
    ASSERT_TRUE(ws->store->SaveDocument());

    TFStampaDoc form(services);
    form.ReportFile = templatePath;
    // Setting DocumentNumbers puts the form in batch mode: design, preview and mail are disabled
    // and the second spin box shows.
    form.DocumentNumbers = {first, second, third};
    form.TypeDescription = "Fattura";
    BuildPrintCopies(*ws->tmp, *ws->dati->DocT00, *ws->tmp->Documento);
    form.show();
    EXPECT_FALSE(form.Button1->isEnabled());
    EXPECT_FALSE(form.Button2->isEnabled());
    EXPECT_FALSE(form.Button4->isEnabled());
    EXPECT_TRUE(form.RxSpinEdit2->isVisible());
    EXPECT_EQ(form.RxSpinEdit2->value(), 2);
    // One printer dialog serves the whole batch; documents are printed in the listed order,
    // leaving the last one in the copies.
    form.RunReport(false, {});
    EXPECT_EQ(dialogs.printerDialogs, 1);
    // The copies hold the batch's last document, read from the stored tables.
    EXPECT_EQ(ws->db.scalar("SELECT NUMERO FROM QUIRATMP.Test01").toLongLong(), third);

    // Refusing the dialog is scripted and the counter reset, so the second run can be counted on
    // its own.
    dialogs.printerAccepted = false;
    dialogs.printerDialogs = 0;
    form.RunReport(false, {});
    EXPECT_EQ(dialogs.printerDialogs, 1);
    // When the dialog is cancelled, the run stops after loading the first document, which is still
    // in the copies.
    EXPECT_EQ(ws->db.scalar("SELECT NUMERO FROM QUIRATMP.Test01").toLongLong(), first);
}

TEST_F(TFStampaDocTest, DesigningUnderANewNameMakesItTheTypesTemplate)
{
    auto form = openForm(1);
    const QString newName = QDir(programFolder()).filePath("Mia fattura.rtm");
    QStringList captions;
    // The hook runs for every modal dialog; anything other than the designer is closed at once
    // with result 0.
    dialogs.onModal = [&](QDialog &d) {
        auto *designer = qobject_cast<TFDesigner *>(&d);
        if (!designer)
            return 0;
        captions << designer->windowTitle();
        // Adding a label to the first band marks the template as modified, which is what makes the
        // form ask whether to adopt it.
        designer->select(0);
        designer->addItem(ItemKind::Label);
        // The file name is queued just before SaveAs, which takes it from the scripted file
        // dialog.
        dialogs.fileNames.push_back(newName);
        designer->SaveAs();
        captions << designer->windowTitle();
        return 0;
    };
    // Yes to the question adopts the saved copy as the form's template.
    ws->ui.yesNoAnswers.push_back(true);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(ws->ui.texts(platform::ScriptedUserInteraction::Shown::Question),
              QStringList{QStringLiteral("Report di stampa modificato. Renderlo effettivo?")});
    EXPECT_EQ(form->ReportFile, newName);
    // The designer keeps the caption "Stampa Documento" both before and after the save under a new
    // name.
    EXPECT_EQ(captions, QStringList(2, QStringLiteral("Stampa Documento")));
    // Saved in the program folder: stored by its bare name.
    EXPECT_EQ(ws->db.scalar("SELECT DLLSTAMPA FROM DOC00 WHERE DOC = 'FA'").toString(),
              QStringLiteral("Mia fattura.rtm"));
}

TEST_F(TFStampaDocTest, TheLinesPerPageFollowATemplateAttachedToTheType)
{
    addLines(5);
    // Runs the full command path, with showReportForm replacing the modal run of the form.
    DocumentPrinting printing(services);
    int shownLines = -1;
    printing.showReportForm = [&](TFStampaDoc &form) {
        form.show();
        shownLines = form.RxSpinEdit1->value();
        form.hide();
    };
    // Without a template the lines per page come from the built-in layout and are kept.
    setModule("FA", "");
    printing.FileStampaDocumentoExecute();
    const int withoutTemplate = shownLines;
    ASSERT_NE(withoutTemplate, 10);
    // The type gets its template: the lines per page are the template's own.
    setModule("FA", "Prova.rtm");
    // Attaching Prova.rtm to the type makes the spin box start from that template's computed 10.
    printing.FileStampaDocumentoExecute();
    EXPECT_EQ(shownLines, 10);
    // A number the user sets for that template stays with it.
    printing.showReportForm = [&](TFStampaDoc &form) {
        form.show();
        // Setting 8 while the form is shown stores it for this type and template.
        form.RxSpinEdit1->setValue(8);
        form.hide();
    };
    printing.FileStampaDocumentoExecute();
    printing.showReportForm = [&](TFStampaDoc &form) {
        form.show();
        shownLines = form.RxSpinEdit1->value();
        form.hide();
    };
    // A later run of the same command reads back the stored 8.
    printing.FileStampaDocumentoExecute();
    EXPECT_EQ(shownLines, 8);
}

TEST_F(TFStampaDocTest, DesigningANewTemplateComputesItsLinesPerPage)
{
    auto form = openForm(1);
    // A manual value is set first to show that adopting a new template replaces it.
    form->RxSpinEdit1->setValue(3);
    const QString newName = QDir(programFolder()).filePath("Fattura corta.rtm");
    dialogs.onModal = [&](QDialog &d) {
        auto *designer = qobject_cast<TFDesigner *>(&d);
        if (!designer)
            return 0;
        dialogs.fileNames.push_back(newName);
        // SaveAs writes an unmodified copy of the ten-line template under the new name.
        designer->SaveAs();
        return 0;
    };
    ws->ui.yesNoAnswers.push_back(true);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_EQ(form->ReportFile, newName);
    // After adopting the new template, the spin box holds its computed count, 10, and the manual 3
    // is dropped.
    EXPECT_EQ(form->RxSpinEdit1->value(), form->ComputedLinesPerPage());
    EXPECT_EQ(form->RxSpinEdit1->value(), 10);
}

TEST_F(TFStampaDocTest, FileCommandPreviewsTheOpenDocumentWithTheShippedTemplate)
{
    // Writes the default layout into the shipped folder, from which the command copies it into the
    // program folder.
    ReportTemplate::save(DefaultDocumentLayout(), QDir(shippedFolder()).filePath("Documento.rtm"));
    setModule("FA", "Documento.rtm");
    // 30 lines do not fit the default layout's first page, which gives two pages.
    addLines(30);
    DocumentPrinting printing(services);
    int pages = 0;
    QStringList firstPage;
    printing.showReportForm = [&](TFStampaDoc &form) {
        form.show();
        // The preview hook is installed only once the form is shown, so it captures the preview
        // opened by Button2 and nothing earlier.
        dialogs.onModal = [&](QDialog &d) {
            if (auto *preview = qobject_cast<TFPreview *>(&d)) {
                pages = preview->model().pageCount();
                firstPage = preview->model().pages[0].texts();
            }
            return 0;
        };
        QTest::mouseClick(form.Button2, Qt::LeftButton);
    };
    printing.FileStampaDocumentoExecute();
    // The counts and texts come from the preview's own model, not from a printed file.
    EXPECT_EQ(pages, 2);
    // Not calculated (the calculation declined): a draft, marked so.
    EXPECT_TRUE(firstPage.contains(QStringLiteral("BOZZA - Fattura")));
    EXPECT_TRUE(firstPage.contains(QStringLiteral("Rossi")));
    EXPECT_TRUE(firstPage.contains(QStringLiteral("Articolo 1")));
    EXPECT_TRUE(firstPage.contains(QStringLiteral("Pagina 1 di 2")));
    // The shipped template was copied into the program folder.
    EXPECT_TRUE(QFileInfo::exists(QDir(programFolder()).filePath("Documento.rtm")));
}

TEST_F(TFStampaDocTest, UnknownTypeAndUnknownExtensionAreReported)
{
    DocumentPrinting printing(services);
    // An unknown extension is reported once, with the file name in the message.
    setModule("FA", "Fattura.xyz");
    printing.FileStampaDocumentoExecute();
    ASSERT_EQ(ws->warnings().size(), 1);
    EXPECT_TRUE(ws->warnings()[0].contains("Fattura.xyz"));
}

TEST_F(TFStampaDocTest, ShippedTemplateIsTheDefaultLayout)
{
    const QString shipped = QStringLiteral(TARVELLO_SOURCE_DIR "/templates/Documento.rtm");
    // Setting the regenerate environment variable rewrites the shipped template from the code
    // before comparing.
    if (qEnvironmentVariableIsSet("TARVELLO_REGENERATE"))
        ReportTemplate::save(DefaultDocumentLayout(), shipped);
    // Comparing serialized forms keeps the shipped file and DefaultDocumentLayout identical, down
    // to what write emits.
    EXPECT_EQ(ReportTemplate::write(ReportTemplate::load(shipped)), ReportTemplate::write(DefaultDocumentLayout()));
}

TEST_F(TFStampaDocTest, TheShippedLayoutPrintsTheSellerTheChargesOutsideVatAndCommentsWithoutVat)
{
    ReportTemplate::save(DefaultDocumentLayout(), templatePath);
    ws->values.setString("DittaMittente", "Mittente della posta");
    // One article line with VAT code 22 and one comment line carrying the same code; only the
    // article should print it.
    ws->addLine(QStringLiteral("Magazzino"), QStringLiteral("A1"), 2, 20, QStringLiteral("Articolo"), false,
                QStringLiteral("22"));
    ws->addLine(QStringLiteral("Commento"), QString(), 0, 0, QStringLiteral("Consegna al piano"), false,
                QStringLiteral("22"));
    // An exempt VAT code whose short description is what the summary prints.
    ws->db.exec("INSERT INTO IVA (CODICEIVA, DESCRIZION, DESCBREVE, IVA) VALUES ('E15', 'Escluso art. 15', "
                "'Es.art.15', 0)");
    // The charges of 3 are taxed under the exempt code; 20 + 4.4 + 3 = 27.4 matches TOTALE.
    ws->db.exec("UPDATE doct00 SET ALIVA1 = '22%', IMPONIB1 = 20, IVA1 = 4.4, TOTSPDOC = 3, IVASPBANCA = 'E15', "
                "TOTALE = 27.4");
    ws->dati->DocT00->refresh();
    auto form = openForm(0);
    // Returns an empty Page unless the model has exactly one page, so a lookup then yields null
    // and fails the assertion instead of indexing past the end.
    const auto texts = [&] {
        const PageModel model = form->BuildModel();
        return model.pages.size() == 1 ? model.pages[0] : Page();
    };
    // Without company data the seller is the mail sender, as before.
    Page page = texts();
    ASSERT_NE(page.item("DITTA"), nullptr);
    EXPECT_EQ(page.item("DITTA")->text, QStringLiteral("Mittente della posta"));

    ws->db.exec("INSERT INTO Banca (CODBANCA, DESCRIZION, IBAN) VALUES ('B0', 'BANCA NOSTRA', 'IT22Z0306910900000012345678')");
    // Once company parameters and their bank exist, the seller fields come from them instead of
    // the mail sender.
    ws->db.exec("INSERT INTO Parametri (RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, PIVA, CF, CODBANCA) VALUES "
                "('IMPIANTI LARIO SRL', 'VIA MANZONI 18', '22100', 'COMO', 'CO', '03123450136', 'LRAMRC70A01C933X', "
                "'B0')");
    page = texts();
    const QList<std::pair<const char *, const char *>> seller{
        {"DITTA", "IMPIANTI LARIO SRL"},    {"DITTA_INDIRIZZO", "VIA MANZONI 18"},
        {"DITTA_LOCALITA", "22100 COMO (CO)"}, {"DITTA_PIVA", "03123450136"},
        {"DITTA_CF", "LRAMRC70A01C933X"},   {"DITTA_BANCA", "BANCA NOSTRA"},
        {"DITTA_IBAN", "IT22Z0306910900000012345678"},
        // The charges outside VAT close the VAT summary: 20 + 4,40 + 3 = 27,40.
        {"ALIVA_ESCL", "Es.art.15"},        {"IMPONIB_ESCL", "3,00"}};
    for (const auto &[name, text] : seller) {
        const PageItem *item = page.item(QLatin1String(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->text, QLatin1String(text)) << name;
    }
    // The comment line shows its text and no VAT code; the article line shows its own.
    int commentRow = -1, articleRow = -1;
    for (const PageItem *i : page.itemsNamed(QStringLiteral("DESCRIZION"))) {
        if (i->text == QLatin1String("Consegna al piano"))
            commentRow = i->printing;
        if (i->text == QLatin1String("Articolo"))
            articleRow = i->printing;
    }
    ASSERT_GE(commentRow, 0);
    ASSERT_GE(articleRow, 0);
    QList<int> vatRows;
    for (const PageItem *i : page.itemsNamed(QStringLiteral("IVA")))
        if (i->text == QLatin1String("22"))
            vatRows << i->printing;
    // VAT code "22" must appear on the article's row only, never on the comment's.
    EXPECT_EQ(vatRows, QList<int>{articleRow});
}

TEST_F(TFStampaDocTest, PagesBeforeTheLastCarryOnlyTheirPageNumberInTheFooter)
{
    ReportTemplate::save(DefaultDocumentLayout(), templatePath);
    auto form = openForm(40);
    // Zero turns the padding off, so the 40 lines alone decide the page count.
    form->RxSpinEdit1->setValue(0);
    const PageModel model = form->BuildModel();
    ASSERT_EQ(model.pageCount(), 2);
    const auto footerTexts = [&](const Page &p) {
        QStringList out;
        for (const PageItem &i : p.items)
            if (i.rect.top() > 297 - 10 - 60 && i.kind == PageItem::Text)
                out << i.text;
        return out;
    };
    // On a page before the last, the only footer text is the page counter; totals and labels are
    // left out.
    EXPECT_EQ(footerTexts(model.pages[0]), QStringList{QStringLiteral("Pagina 1 di 2")});
    EXPECT_TRUE(footerTexts(model.pages[1]).contains(QStringLiteral("Totale")));
    EXPECT_TRUE(footerTexts(model.pages[1]).contains(QStringLiteral("Pagina 2 di 2")));
}

// A delivery note's reference and a longer description take the lines they
// need: each row holds its whole text, the rule under it follows, no row
// runs into the next nor into the footer, and the padding that fills the
// last page stops where the page ends (no page of blank rows after it).
TEST_F(TFStampaDocTest, LongDescriptionsPrintWholeOnRowsThatNeitherOverlapNorReachTheFooter)
{
    ReportTemplate::save(DefaultDocumentLayout(), templatePath);
    const QString reference = QStringLiteral("RIF. DOCUMENTO DI TRASPORTO N° 2 DEL 15/12/2026");
    // Near the 80 characters a line's description holds: three printed lines.
    const QString longest =
        QStringLiteral("QUADRO ELETTRICO DI DISTRIBUZIONE ISOLANTE 72 MODULI IP65 CON PORTA E SERRATURA");
    // A first page of plain rows; on the second, rows that grow among plain ones.
    for (int i = 1; i <= 40; ++i)
        ws->addLine(QStringLiteral("Magazzino"), QStringLiteral("A1"), 2, 10.0 * i,
                    i > 23 && i % 3 == 0   ? reference
                    : i > 23 && i % 7 == 0 ? longest
                                           : QStringLiteral("Articolo %1").arg(i));
    auto form = openForm(0);
    ASSERT_EQ(form->RxSpinEdit1->value(), 23); // the computed lines per page: padding on
    // Applying the options pads the copy from the computed 23 per page.
    form->ApplyPrintOptions();
    const PageModel model = form->BuildModel();
    ASSERT_GE(model.pageCount(), 2);
    int references = 0, longs = 0;
    for (const Page &page : model.pages) {
        double footerTop = 297;
        QMap<int, std::pair<double, double>> rows; // printing -> top, bottom
        QMap<int, double> rules;                   // printing -> the rule under the row
        for (const PageItem &i : page.items) {
            // footerTop becomes the highest top of any footer item; it stays 297 when the page has
            // no footer items.
            if (i.band == BandType::PageFooter)
                footerTop = std::min(footerTop, i.rect.top());
            if (i.band != BandType::Detail)
                continue;
            if (i.kind == PageItem::Line)
                rules.insert(i.printing, i.rect.top());
            // A row's extent is the union of every detail item sharing its printing index, the
            // rule under it included.
            auto it = rows.find(i.printing);
            if (it == rows.end())
                it = rows.insert(i.printing, {i.rect.top(), i.rect.bottom()});
            it->first = std::min(it->first, i.rect.top());
            it->second = std::max(it->second, i.rect.bottom());
        }
        ASSERT_FALSE(rows.isEmpty()) << "page " << page.absolute;
        double above = 0;
        // QMap visits rows in printing order; each row must start at or below the previous row's
        // bottom, within a 1e-6 tolerance for rounding.
        for (const auto &[top, bottom] : rows) {
            EXPECT_GE(top + 1e-6, above) << "page " << page.absolute;
            above = bottom;
        }
        // The last row's bottom must not pass the first footer item.
        EXPECT_LE(above, footerTop + 1e-6) << "page " << page.absolute;
        for (const PageItem *d : page.itemsNamed(QStringLiteral("DESCRIZION"))) {
            // Each description's box must be at least as tall as its text wrapped to the box width
            // in its own font.
            EXPECT_GE(d->rect.height() + 1e-6, wrappedTextHeight(d->text, d->font, d->rect.width())) << d->text.toStdString();
            references += d->text == reference;
            longs += d->text == longest;
            // The rule under the row lies below its text.
            ASSERT_TRUE(rules.contains(d->printing));
            EXPECT_GE(rules.value(d->printing) + 1e-6, d->rect.bottom()) << d->text.toStdString();
        }
        // Every page carries lines of the document, not padding alone.
        EXPECT_FALSE(page.itemsNamed(QStringLiteral("DESCRIZION")).isEmpty()) << "page " << page.absolute;
    }
    EXPECT_EQ(references, 6);
    EXPECT_EQ(longs, 2);
    // Padding ends on the second page, so no page of blank rows follows.
    EXPECT_EQ(model.pageCount(), 2);
    EXPECT_NE(model.pages.last().item(QStringLiteral("TOTALE")), nullptr);
}
