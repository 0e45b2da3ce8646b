/*
 * Writes three PNG images for people to inspect. The first is the preview of a six-line invoice
 * printed through the default document layout, the second is the designer showing that layout, and
 * the third is the print-document window. The layout is saved as Documento.rtm in the program
 * folder, the lines and header are filled in, and print copies are built before the print window
 * loads the template. Each window is grabbed only after it is exposed and settled. Nothing in the
 * images is compared; the checks are that each window appears and each file saves.
 */
#include "PrintingFixture.h"

#include "printing/DocumentTemplate.h"
#include "printing/PrintDispatch.h"
#include "printing/TFStampaDoc.h"
#include "reports/ReportTemplate.h"
#include "reports/TFDesigner.h"
#include "reports/TFPreview.h"
#include "tests/support/Settle.h"

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace printing;
using namespace printfixture;
using namespace reports;

// Pictures of the preview of a printed invoice and of the designer, for a
// person to look at: written only when TARVELLO_SCREENSHOT_DIR names a folder
// (run under xvfb-run with QT_QPA_PLATFORM=xcb for the real look).
class ScreenshotTest : public PrintingFixture, public ::testing::Test {};

TEST_F(ScreenshotTest, InvoicePreviewAndDesigner)
{
    const QString folder = qEnvironmentVariable("TARVELLO_SCREENSHOT_DIR");
    // Without the variable the test reports itself as skipped instead of failing.
    if (folder.isEmpty())
        GTEST_SKIP() << "TARVELLO_SCREENSHOT_DIR not set";
    ws->values.setString("DittaMittente", "Impianti Elettrici Verdi S.n.c.");
    ws->db.exec("UPDATE CLI00 SET RAGIONE = 'Rossi Costruzioni S.r.l.' WHERE CODICE = 'C1'");
    const QString path = QDir(programFolder()).filePath("Documento.rtm");
    // The layout is saved at the path that the print windows below load through ReportFile.
    ReportTemplate::save(DefaultDocumentLayout(), path);
    ws->newDocument("FA");
    const char *items[][4] = {{"CAV3G15", "Cavo FG16OR16 3G1,5 mm²", "MT", "120"},
                              {"PRS16A", "Presa bipasso 10/16A bianca", "NR", "24"},
                              {"INT1P", "Interruttore unipolare 16A", "NR", "18"},
                              {"SCAT503", "Scatola da incasso 503", "NR", "30"},
                              {"MGT2P16", "Interruttore magnetotermico 2P 16A 4,5kA", "NR", "4"},
                              {"", "Manodopera installazione impianto", "H", "16"}};
    const double prices[] = {0.85, 4.20, 3.10, 0.45, 18.90, 32.00};
    engine::Table &d = *ws->tmp->Documento;
    for (int i = 0; i < 6; ++i) {
        d.append();
        d.fieldByName("RIGA").setValue(100.0 * (i + 1));
        d.fieldByName("LISTINO").setValue("Magazzino");
        d.fieldByName("CODFORN").setValue(QString::fromUtf8(items[i][0]));
        d.fieldByName("DESCRIZION").setValue(QString::fromUtf8(items[i][1]));
        d.fieldByName("UM").setValue(QString::fromUtf8(items[i][2]));
        // The quantity is kept as text in the item table and converted here. Each line's PREZZO2
        // is quantity times unit price, for example 120 x 0.85 = 102.
        const double qta = QString::fromLatin1(items[i][3]).toDouble();
        d.fieldByName("QTA").setValue(qta);
        d.fieldByName("PREZZO1").setValue(prices[i]);
        d.fieldByName("PREZZO2").setValue(qta * prices[i]);
        d.fieldByName("IVA").setValue("22");
        d.post();
    }
    // Address, payment and totals are written to doct00 by SQL. DocT00 is refreshed so that
    // BuildPrintCopies reads the updated header.
    ws->db.exec("UPDATE doct00 SET INDIRIZZO = 'Via Garibaldi 12', CAP = '37121', CITTA = 'Verona', "
                "PROVINCIA = 'VR', PIVA = '01234567890', DESPAG = 'Bonifico 30 gg fine mese', "
                "TOTMERCE = 887.6, IMPONIBILE = 887.6, IVA = 195.27, TOTALE = 1082.87, ALIVA1 = '22', "
                "IMPONIB1 = 887.6, IVA1 = 195.27, SCAD1 = '2024-04-30', IMP1 = 1082.87, VALUTA = 'EUR', "
                "RAGSOC = 'Rossi Costruzioni S.r.l.'");
    ws->dati->DocT00->refresh();
    BuildPrintCopies(*ws->tmp, *ws->dati->DocT00, d);
    TFStampaDoc form(services);
    form.ReportFile = path;
    form.TypeDescription = "Fattura";
    form.show();
    // Print options are applied and the template loaded before BuildModel, whose result the
    // preview takes as its page model.
    form.ApplyPrintOptions();
    ASSERT_TRUE(form.loadTemplate());
    {
        TFPreview preview(form.BuildModel(), dialogs, &ws->ui);
        preview.resize(1000, 1150);
        preview.show();
        preview.setZoom(0);
        // Grabbing waits for exposure and settling so the picture holds the drawn window rather
        // than an empty frame.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        testsupport::settle();
        EXPECT_TRUE(preview.grab().save(QDir(folder).filePath("preview.png")));
    }
    {
        TFDesigner designer(dialogs, &ws->ui);
        // Two field pairs give the designer names to offer alongside the default layout it is set
        // to edit.
        designer.setFields({{"Testata.Ragione sociale", "Testata.RAGSOC"}, {"Dettaglio.Importo", "Dettaglio.PREZZO2"}});
        designer.setReport(DefaultDocumentLayout(), path);
        designer.resize(1400, 900);
        designer.show();
        designer.select(1, 2);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&designer));
        testsupport::settle();
        EXPECT_TRUE(designer.grab().save(QDir(folder).filePath("designer.png")));
    }
    {
        ScriptedReportDialogs d2;
        // The earlier form is hidden before a fresh print window is shown for its own picture.
        form.hide();
        TFStampaDoc shown(services);
        shown.ReportFile = path;
        shown.TypeDescription = "Fattura";
        shown.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        testsupport::settle();
        EXPECT_TRUE(shown.grab().save(QDir(folder).filePath("stampadoc.png")));
    }
}
