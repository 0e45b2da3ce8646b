// "Totale al cliente" and "Consegnato al cliente" of the sample company,
// printed from the main window's report commands through the report wizard:
// with the templates the sample ships and with the layout the wizard makes
// when a report has none, the page shows what a person reads (number, date,
// customer and the amounts; article, description, quantity, price and
// amount) and no internal numbers.

#include "DocumentsFixture.h"

#include "documents/SampleTemplates.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"
#include "printing/CustomerReports.h"
#include "reports/ReportDialogs.h"
#include "reports/TFPreview.h"
#include "reports/TFWizReport.h"
#include "shell/PrintCommands.h"

#include <QFile>
#include <QPushButton>

namespace {

class CustomerReportPrintTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        // The programs stand in their own folder, with the templates shipped beside them.
        programs = dir.file(QStringLiteral("programmi"));
        QDir().mkpath(programs);
        // Each template listed in SampleReportTemplates is copied from the source templates folder
        // into programs. The copies are made before DocumentsFixture::SetUp runs, and a failed
        // copy ends SetUp before the base setup.
        for (const auto &[report, file] : documents::SampleReportTemplates)
            ASSERT_TRUE(QFile::copy(QStringLiteral(TARVELLO_SOURCE_DIR "/templates/") + QLatin1String(file),
                                    programs + u'/' + QLatin1String(file)));
        DocumentsFixture::SetUp();
    }
    // The texts of the items of the preview's first page with that name.
    static QStringList shown(const reports::PageModel &model, const char *name)
    {
        QStringList out;
        // A preview with no pages gives an empty list, so the checks that follow fail on content
        // instead of crashing on pages[0].
        if (model.pages.isEmpty())
            return out;
        for (const reports::PageItem *i : model.pages[0].itemsNamed(QString::fromLatin1(name)))
            out << i->text;
        return out;
    }
    // dialogs is handed to the window's PrintCommands, and each case below sets its onModal before
    // it triggers a report.
    reports::ScriptedReportDialogs dialogs;
};

TEST_F(CustomerReportPrintTest, TheCustomerReportsShowTheColumnsAPersonReads)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    // An invoice of two articles, calculated and saved.
    newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0001"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("LED18"), riga, 3));
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("CAVO3G15"), riga, 25));
    drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
    // The calculation dialog is accepted before the save, so the header totals exist for the
    // amount checks.
    trigger("CalcoliDocumento");
    trigger("FileSalva");
    const int numero = session().NrInt();
    const auto header = [&](const char *field) {
        return scalar(QStringLiteral("SELECT %1 FROM doct00 WHERE NUMERO = ?1").arg(QLatin1String(field)), {numero});
    };
    const auto line = [&](const char *code, const char *field) {
        return scalar(QStringLiteral("SELECT %1 FROM docd00 WHERE NUMERO = ?1 AND CODART = ?2")
                          .arg(QLatin1String(field)),
                      {numero, QString::fromLatin1(code)})
            .toDouble();
    };
    // A positive total means the amount checks below compare real values, not zeros.
    ASSERT_GT(header("TOTALE").toDouble(), 0);
    window->findChild<shell::PrintCommands *>()->setDialogs(&dialogs);
    // answers is cleared so answers left over from creating the document cannot reach the report
    // dialogs.
    answers.clear();

    const struct {
        const char *action;
        bool shipped;
    } cases[] = {
        {"ReportTotaliCliente", true},
        {"ReportTotaliCliente", false},
        {"ReportConsegnatoCliente", true},
        {"ReportConsegnatoCliente", false},
    };
    // Each case sets the template state itself, because the cases alternate: the templates are
    // written again after the previous case erased the Report section.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.shipped ? " with the shipped template" : " without a template"));
        // The sample names its templates for the reports; without them the wizard lays the report out.
        const QString settings = QDir(prg).filePath(QStringLiteral("Tarvello.ini"));
        if (c.shipped) {
            ASSERT_TRUE(documents::WriteSampleReportTemplates(prg));
        } else {
            platform::IniFile ini(settings);
            ini.eraseSection(QStringLiteral("Report"));
            ASSERT_TRUE(ini.save());
        }
        // The report first asks for a document type, and FA picks the invoice made above.
        drivers.push_back(chooseType(QStringLiteral("FA")));
        reports::PageModel model;
        // model is captured by reference and filled only when the preview dialog comes up. Report
        // forms print and accept, the wizard opens its preview and is rejected, and every other
        // dialog is rejected.
        dialogs.onModal = [&](QDialog &d) {
            // Showing the dialog and processing events lays out its widgets before they are
            // clicked.
            d.show();
            QApplication::processEvents();
            if (auto *report = qobject_cast<printing::DocumentReportForm *>(&d)) {
                // The delivered-goods form first selects all its rows so that both lines are
                // printed.
                if (auto *delivered = qobject_cast<printing::TFConsCli *>(report))
                    delivered->SelezionaTutto->trigger();
                QTest::mouseClick(report->Stampa, Qt::LeftButton);
                return int(QDialog::Accepted);
            }
            if (auto *wizard = qobject_cast<reports::TFWizReport *>(&d)) {
                QTest::mouseClick(wizard->Anteprima, Qt::LeftButton);
                return int(QDialog::Rejected);
            }
            if (auto *preview = qobject_cast<reports::TFPreview *>(&d))
                model = preview->model();
            return int(QDialog::Rejected);
        };
        trigger(c.action);
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
        ASSERT_EQ(model.pageCount(), 1);
        const QStringList texts = model.pages[0].texts();
        // No item may carry the name of an internal column, whether a template or the wizard laid
        // out the page.
        for (const char *internal : {"NUMERO", "RIGA", "AUTOINC", "TIPODOC", "LISTINO"})
            EXPECT_TRUE(shown(model, internal).isEmpty()) << internal << ": " << texts.join(u'|').toStdString();
        if (QLatin1String(c.action) == QLatin1String("ReportTotaliCliente")) {
            for (const char *title : {"N. Doc.", "Ragione sociale", "Imponibile", "Iva", "Totale"})
                EXPECT_TRUE(texts.contains(QString::fromUtf8(title))) << title << ": " << texts.join(u'|').toStdString();
            // The document number, date and company name are compared with the values expected
            // from the sample company.
            EXPECT_TRUE(shown(model, "NUMDOC").contains(QStringLiteral("1"))) << shown(model, "NUMDOC").join(u'|').toStdString();
            EXPECT_TRUE(shown(model, "DATA").contains(QStringLiteral("15/03/2024")));
            EXPECT_TRUE(shown(model, "RAGSOC").contains(QStringLiteral("ROSSI IMPIANTI SRL")));
            for (const char *amount : {"IMPONIBILE", "IVA", "TOTALE"})
                EXPECT_TRUE(shown(model, amount).contains(platform::MoneyText(header(amount).toDouble())))
                    << amount << ": " << texts.join(u'|').toStdString();
        } else {
            for (const char *title : {"Codice", "Descrizione", "Prezzo", "Importo"})
                EXPECT_TRUE(texts.contains(QString::fromUtf8(title))) << title << ": " << texts.join(u'|').toStdString();
            // The lines appear in the order they were inserted: LED18 first, then CAVO3G15.
            EXPECT_EQ(shown(model, "CODART"), (QStringList{QStringLiteral("LED18"), QStringLiteral("CAVO3G15")}));
            EXPECT_TRUE(shown(model, "DESCRIZION").contains(QStringLiteral("PLAFONIERA LED 18W IP65")));
            // Quantities 3 and 25 are shown with two decimals.
            EXPECT_EQ(shown(model, "QTA"), (QStringList{QStringLiteral("3,00"), QStringLiteral("25,00")}));
            // PREZZO1 is formatted with PriceText and PREZZO2 with MoneyText, each from the saved
            // line's value.
            EXPECT_EQ(shown(model, "PREZZO1"), (QStringList{platform::PriceText(line("LED18", "PREZZO1")),
                                                           platform::PriceText(line("CAVO3G15", "PREZZO1"))}));
            EXPECT_EQ(shown(model, "PREZZO2"), (QStringList{platform::MoneyText(line("LED18", "PREZZO2")),
                                                           platform::MoneyText(line("CAVO3G15", "PREZZO2"))}));
        }
    }
}

} // namespace
