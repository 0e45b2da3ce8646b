// Every number field of the document windows, walked with one table of typed
// texts: each window (the report wizard and its designer too) is opened from
// its menu command on a document of the sample company, and each field must
// read "1,5", "1.5", "1.234,50", "1.000.000" ... the same way and refuse "12a"
// and "1,2,3", each date field take a date as typed and refuse one that is
// no date; the header and the line tools are opened again and left each way
// with a refused text in a field.

#include "NumberFieldsWindows.h"

namespace {

TEST_F(DocumentNumberFieldsTest, TheLineToolsAndTheRecalculationReadEveryTypedNumberAlike)
{
    newDocumentWithLines();
    walkCommand("DocumentoFissaScontiRicarichiRiga", "BitBtn2");
    walkCommand("DocumentoFissaPrezzi", "BitBtn2");
    walkCommand("DocumentoFissaIva", "BitBtn2");
    walkCommand("CalcoliDocumento", "BitBtn2");
    for (const char *action : {"DocumentoFissaScontiRicarichiRiga", "DocumentoFissaPrezzi", "DocumentoFissaIva",
                               "CalcoliDocumento"})
        leaveCommandEveryWay(action);
    expectWalked({QStringLiteral("EditSconto"), QStringLiteral("EditRicarico"), QStringLiteral("SpinEdit1"),
                  QStringLiteral("SpinEdit2"), QStringLiteral("RicaricoGenerale"), QStringLiteral("ScontoGenerale")});
    expectNoFailures();
}

TEST_F(DocumentNumberFieldsTest, TheHeaderAndTheLineEditorReadEveryTypedNumberAndDateAlike)
{
    newDocumentWithLines();
    walkCommand("FileTestata", "Annulla");
    walkCommand("DocumentoModificaRiga", "BitBtn2");
    leaveCommandEveryWay("FileTestata");
    leaveCommandEveryWay("DocumentoModificaRiga");
    expectNoFailures();
}

TEST_F(DocumentNumberFieldsTest, TheLinesGridReadsEveryTypedNumberAlike)
{
    newDocumentWithLines();
    walker.walk(*window);
    expectNoFailures();
}

// The reports run with exec(), as the program runs them.
TEST_F(DocumentNumberFieldsTest, TheCustomerReportsReadTheirYearAlike)
{
    testsupport::ModalScripts modal;
    walkTheCustomerReports(modal);
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(u'|').toStdString();
    expectWalked({QStringLiteral("Anno")});
    expectNoFailures();
}

// The report wizard of "Totale al cliente" and the designer its "Modifica
// report" opens, on a text of a new band.
TEST_F(DocumentNumberFieldsTest, TheReportWizardAndTheDesignerReadEveryTypedNumberAlike)
{
    auto *print = window->findChild<shell::PrintCommands *>(QStringLiteral("PrintCommands"));
    ASSERT_NE(print, nullptr);
    reports::ScriptedReportDialogs dialogs;
    print->setDialogs(&dialogs);
    const QStringList seen = walkTheReportWizardAndTheDesigner(dialogs);
    EXPECT_EQ(seen, (QStringList{"TFTotCli", "TFWizReport", "TFDesigner"}));
    expectWalked({QStringLiteral("BandHeight"), QStringLiteral("ItemX"), QStringLiteral("ItemY"),
                  QStringLiteral("ItemWidth"), QStringLiteral("ItemHeight"), QStringLiteral("FontSize")});
    expectNoFailures();
}

// "Stampa documento": its rows and copies, then the preview's page.
TEST_F(DocumentNumberFieldsTest, ThePrintFormAndThePreviewReadEveryTypedNumberAlike)
{
    newDocumentWithLines();
    drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); }); // "Ricalcolo documento"
    trigger("CalcoliDocumento");
    auto *print = window->findChild<shell::PrintCommands *>(QStringLiteral("PrintCommands"));
    ASSERT_NE(print, nullptr);
    reports::ScriptedReportDialogs dialogs;
    print->setDialogs(&dialogs);
    const QStringList seen = walkThePrintFormAndThePreview(dialogs);
    ASSERT_EQ(seen.size(), 2) << seen.join(u'|').toStdString();
    // The copies are asked only for the types printed in several copies.
    expectWalked({QStringLiteral("RxSpinEdit1"), QStringLiteral("PageNumber")});
    expectNoFailures();
}

} // namespace
