/*
 * Tests of the printouts of the due-date register: the template window (TWPreStampeSca), then the
 * report preview, and what the batch print, its PDF, its mail and its CBI file hold. PrintTest
 * sends every modal dialog to runModal, which records the dialog's name and runs the next queued
 * script on it. So each test queues one script per dialog, in the order the dialogs will open,
 * before the click that opens them. openWithPrints points the opened register's services at the
 * scripted dialogs, the shipped templates folder, the real template runner and a mail hook that
 * only records the PDF path. Refusals are read from the fixture's `ui` recorder.
 */
#include "CbiFileReader.h"
#include "RegisterFixture.h"

#include "duedates/TWPreStampeSca.h"
#include "engine/MemTable.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportEngine.h"
#include "reports/ReportTemplate.h"
#include "reports/TFDesigner.h"
#include "reports/TFPreview.h"
#include "ui/DBNavigator.h"
#include "tests/support/ProcessGuards.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace duedates;

namespace {

// The folder holding the shipped .rtm templates, set at build time through the DUEDATES_TEMPLATES
// macro.
const QString Templates = QStringLiteral(DUEDATES_TEMPLATES);

// The shipped templates are the layouts made in code; DUEDATES_WRITE_TEMPLATES=1 writes them again.
TEST(PrintTemplatesTest, ShippedTemplatesLoad)
{
    // Only the two kinds the register prints are checked; any other name falls to the batch
    // template, as checked after the loop.
    for (const QString &kind : {QStringLiteral("SCADENZE"), QStringLiteral("DISTINTARIBA")}) {
        const QString path = Templates + "/" + TWPreStampeSca::TemplateName(kind);
        const reports::ReportLayout layout = TWPreStampeSca::DefaultLayout(kind);
        // With the variable set to 1, the layout made in code is saved over the file first, so the
        // comparison below then holds for the file just written.
        if (qEnvironmentVariableIntValue("DUEDATES_WRITE_TEMPLATES") == 1)
            reports::ReportTemplate::save(layout, path);
        // Both sides are compared as written template text, so any difference between the file on
        // disk and the layout made in code fails here, naming the path.
        EXPECT_EQ(reports::ReportTemplate::write(reports::ReportTemplate::load(path)),
                  reports::ReportTemplate::write(layout))
            << path.toStdString();
    }
    // An unknown kind gets StModuloRiba.rtm, the same name the batch's template window proposes in
    // BatchPrintedToPdf.
    EXPECT_EQ(TWPreStampeSca::TemplateName("ANY"), "StModuloRiba.rtm");
}

// Register fixture whose report dialogs run scripted instead of waiting for a user, keeping the
// names of the dialogs opened in `seen` and the mailed PDF paths in `mailed`.
class PrintTest : public RegisterFixture {
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        // Every modal dialog opened through `dialogs` goes to runModal, which returns the dialog's
        // result as exec would.
        dialogs.onModal = [this](QDialog &d) { return runModal(d); };
    }

    // Runs one modal dialog: records its object name, presets Rejected so a script that closes
    // nothing counts as a cancel, shows it active so clicks and focus reach it, then runs the
    // oldest queued script. A dialog still visible after its script is rejected, so no dialog
    // stays open. With the queue empty the dialog is only shown and rejected.
    int runModal(QDialog &d)
    {
        seen << d.objectName();
        d.setResult(QDialog::Rejected);
        regtest::showActive(d);
        if (!scripts.empty()) {
            // Scripts are taken in the order they were queued: the first goes to the first dialog
            // opened, so a misordered queue hands a script to the wrong dialog type.
            auto script = std::move(scripts.front());
            scripts.pop_front();
            script(d);
        }
        if (d.isVisible())
            d.reject();
        return d.result();
    }

    TWScadenze &openWithPrints()
    {
        TWScadenze &w = open();
        // The services are reached through a const reference; the cast lets the test replace them
        // after the register has opened.
        duedates::DueDateServices &s = const_cast<duedates::DueDateServices &>(w.services());
        s.reportDialogs = &dialogs;
        s.templateFolder = Templates;
        s.printTemplates = [](TWScadenze &reg, const QString &kind) { RunPrintTemplates(reg, kind); };
        // Mailing only records the PDF path: the tests read the file at that path, nothing is
        // sent.
        s.mail = [this](const QString &pdf) { mailed << pdf; };
        return w;
    }

    // Ten active due dates of 100 to 109, due 1 to 10 April 2004, all in one new batch on account
    // B1; returns the batch code.
    QString batchWithTenDueDates()
    {
        Row b;
        b.insert("CCINTERESS", "B1");
        const QString code = store->InsertBatch(b);
        for (int i = 0; i < 10; ++i)
            store->IncludeInBatch(store->InsertDueDate(due("A", 100 + i, QDate(2004, 4, 1 + i))), code, "B1");
        return code;
    }

    // "Stampa distinta", then "Stampa" in the template window: each page's
    // texts, as the preview shows them.
    QList<QStringList> printedBatchPages(TWScadenze &w)
    {
        QList<QStringList> shown;
        // Two scripts, in dialog order: the template window is told to print, then the preview's
        // pages are read.
        scripts.push_back([](QDialog &d) { regtest::click(static_cast<TWPreStampeSca &>(d).BStampa); });
        // `shown` is captured by reference; this is safe because the script runs during the click
        // below, before the function returns.
        scripts.push_back([&](QDialog &d) {
            for (const reports::Page &page : static_cast<reports::TFPreview &>(d).model().pages)
                shown << page.texts();
        });
        regtest::click(w.ToolbarButton971);
        return shown;
    }

    reports::ScriptedReportDialogs dialogs;
    std::deque<std::function<void(QDialog &)>> scripts;
    QStringList seen;
    QStringList mailed;
};

TEST_F(PrintTest, BatchPrintedToPdf)
{
    // Saving the PDF remembers its folder in the user settings; the guard puts the settings back
    // at the end.
    testsupport::UserSettingsGuard settingsGuard; // the folder saved in is remembered
    batchWithTenDueDates();
    TWScadenze &w = openWithPrints();
    w.PageControl1->setCurrentIndex(1);
    w.SpeedButton1Click();
    const QString pdf = dir.file("distinta.pdf");
    int pages = 0;
    scripts.push_back([](QDialog &d) {
        auto &t = static_cast<TWPreStampeSca &>(d);
        EXPECT_EQ(t.windowTitle(), "Selezione del template di stampa");
        EXPECT_TRUE(t.FE->text().endsWith("StModuloRiba.rtm"));
        regtest::click(t.BStampa);
    });
    scripts.push_back([&](QDialog &d) {
        auto &preview = static_cast<reports::TFPreview &>(d);
        pages = int(preview.model().pages.size());
        // The save-as dialog of the scripted report dialogs answers with the name queued here, so
        // it must be queued before SavePdfClick asks for it.
        dialogs.fileNames.push_back(pdf);
        preview.SavePdfClick();
    });
    regtest::click(w.ToolbarButton971);
    EXPECT_EQ(seen, (QStringList{"TWPreStampeSca", "TFPreview"}));
    // Ten due dates take two pages: with the table in the next test, nine fit on one page and the
    // tenth starts a second.
    EXPECT_EQ(pages, 2);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file begins with the bytes "%PDF".
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
}

TEST_F(PrintTest, TheBatchPrintCountsThePagesItPrints)
{
    // Due dates in the batch, and the pages its print shows.
    for (const auto &[dues, pages] : std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {9, 1}, {10, 2}}) {
        SCOPED_TRACE(dues);
        // Each round empties the due dates and the batches, so the new batch holds only this
        // round's due dates, and then opens the register again.
        db.exec("DELETE FROM SCADENZE");
        db.exec("DELETE FROM RIBAT");
        Row b;
        b.insert("CCINTERESS", "B1");
        const QString code = store->InsertBatch(b);
        for (int i = 0; i < dues; ++i)
            store->IncludeInBatch(store->InsertDueDate(due("A", 100 + i, QDate(2004, 4, 1 + i))), code, "B1");
        TWScadenze &w = openWithPrints();
        w.PageControl1->setCurrentIndex(1);
        w.SpeedButton1Click();
        // Cleared after opening so the check below sees only this print's dialogs.
        seen.clear();
        const QList<QStringList> shown = printedBatchPages(w);
        ASSERT_EQ(seen, (QStringList{"TWPreStampeSca", "TFPreview"}));
        ASSERT_EQ(shown.size(), pages);
        for (int p = 0; p < pages; ++p) {
            // Each page carries its own number, "Pagina 2" on the second, and the count of pages,
            // "di 2" when there are two.
            EXPECT_TRUE(shown[p].contains(QStringLiteral("Pagina %1").arg(p + 1))) << shown[p].join('|').toStdString();
            EXPECT_TRUE(shown[p].contains(QStringLiteral("di %1").arg(pages))) << shown[p].join('|').toStdString();
        }
    }
}

TEST_F(PrintTest, ABatchIsPrintedAndMailedOnlyAsTheBankFileAsksItAndTotalsAsTheFile)
{
    Row b;
    b.insert("CCINTERESS", "B1");
    const QString code = store->InsertBatch(b);
    // Due on one day, entered out of the customers' order.
    const QString verdi = store->InsertDueDate(due("A", 1234.5, QDate(2004, 4, 30), "C0002"));
    const QString bianchi = store->InsertDueDate(due("A", 2469, QDate(2004, 4, 30)));
    for (const QString &k : {verdi, bianchi})
        store->IncludeInBatch(k, code, "B1");
    TWScadenze &w = openWithPrints();
    w.PageControl1->setCurrentIndex(1);
    w.SpeedButton1Click();
    // The CBI writer adds ".txt" to the chosen name; the file read back is parsed by the test's
    // CBI reader, which lists any format errors.
    const auto readFile = [this](const QString &name) {
        QFile f(dir.file(name) + ".txt");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return cbireader::readCbiFile(f.readAll());
    };

    // Printed through the preview: "Totale distinta" is the file's total,
    // the receipts in the file's order.
    QStringList texts;
    for (const QStringList &page : printedBatchPages(w))
        texts << page;
    ASSERT_EQ(seen, (QStringList{"TWPreStampeSca", "TFPreview"}));
    const qsizetype total = texts.indexOf("Totale distinta");
    ASSERT_GE(total, 0);
    ASSERT_LT(total + 1, texts.size());
    // 1.234,50 + 2.469,00 = 3.703,50, printed with the "E" prefix and Italian separators right
    // after the "Totale distinta" label.
    EXPECT_EQ(texts[total + 1], "E 3.703,50");
    ASSERT_GE(texts.indexOf("BIANCHI MARIO"), 0);
    EXPECT_LT(texts.indexOf("BIANCHI MARIO"), texts.indexOf("VERDI ANNA"));
    EXPECT_EQ(writeCbiFile(dir.file("flusso")), QStringList{"Flusso creato regolarmente."});
    const cbireader::File file = readFile("flusso");
    EXPECT_TRUE(file.errors.isEmpty()) << file.errors.join('\n').toStdString();
    // The file keeps amounts in cents: 3.703,50 is 370350.
    EXPECT_EQ(file.trailerTotal, 370350);
    ASSERT_EQ(file.receipts.size(), 2);
    EXPECT_EQ(file.receipts[0].debtorName, "BIANCHI MARIO");
    EXPECT_EQ(file.receipts[1].debtorName, "VERDI ANNA");

    // A name cleared on another workstation while the print is open:
    // "Email" and "Stampa" refuse the batch with its message, nothing is
    // built nor attached.
    const QString refusal = QString("La scadenza %1 non può essere chiesta alla banca con la distinta %2.\nManca il "
                                    "nome del cliente nella scadenza: indicare il cliente nella scadenza.\nEscluderla "
                                    "dalla distinta, o correggerla, e riprovare.")
                                .arg(verdi, code);
    QStringList said;
    bool stillOpen = false;
    scripts.push_back([&](QDialog &d) {
        auto &t = static_cast<TWPreStampeSca &>(d);
        // The customer is cleared inside the template window's script, after the window opened
        // with the name present, so the check is seen to run again at "Email" and at "Stampa", not
        // only when the print starts.
        db.exec("UPDATE SCADENZE SET CLIENTE = '' WHERE CHIAVE = ?", {verdi});
        ui.clear();
        regtest::click(t.BEmail);
        regtest::click(t.BStampa);
        said = ui.texts();
        stillOpen = t.isVisible();
    });
    seen.clear();
    regtest::click(w.ToolbarButton971);
    EXPECT_EQ(seen, QStringList{"TWPreStampeSca"});
    // One refusal for each button pressed, the same text each time.
    EXPECT_EQ(said, (QStringList{refusal, refusal}));
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(mailed.isEmpty());
    // Documento.pdf is the name the mail hook receives in the other tests; it must not have been
    // written.
    EXPECT_FALSE(QFile::exists(dir.path() + "/Documento.pdf"));
    // "Stampa distinta" and the bank file say the same.
    ui.clear();
    seen.clear();
    regtest::click(w.ToolbarButton971);
    // With the name still missing, "Stampa distinta" refuses before any dialog opens, so no
    // template window is seen.
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(ui.texts(), QStringList{refusal});
    // The CBI writer gives the same refusal text after its own error code, and writes no file.
    EXPECT_EQ(writeCbiFile(dir.file("flusso2")), QStringList{"Flusso non creato. Codice errore: 10\n" + refusal});
    EXPECT_FALSE(QFile::exists(dir.file("flusso2.txt")));

    // Named again, it is mailed.
    db.exec("UPDATE SCADENZE SET CLIENTE = 'VERDI ANNA' WHERE CHIAVE = ?", {verdi});
    // One queued script: "Email" builds and mails the PDF and closes the window, so no preview
    // opens.
    scripts.push_back([](QDialog &d) { regtest::click(static_cast<TWPreStampeSca &>(d).BEmail); });
    regtest::click(w.ToolbarButton971);
    EXPECT_EQ(mailed, QStringList{dir.path() + "/Documento.pdf"});
}

// What a batch's pages read: each page's texts, in order.
QStringList pageTexts(const reports::PageModel &model)
{
    // Joins the texts of all pages in page order, so a search such as totalOf spans the whole
    // print.
    QStringList texts;
    for (const reports::Page &page : model.pages)
        texts << page.texts();
    return texts;
}

// The text right after the "Totale distinta" label, e.g. "E 3.703,50" from {…, "Totale distinta",
// "E 3.703,50", …}; empty when the label is missing or is the last text.
QString totalOf(const QStringList &texts)
{
    const qsizetype at = texts.indexOf("Totale distinta");
    return at >= 0 && at + 1 < texts.size() ? texts[at + 1] : QString();
}

TEST_F(PrintTest, ALireDueDateInAEuroBatchIsOneAmountInThePrintoutTheMailAndTheFile)
{
    Row b;
    b.insert("CCINTERESS", "B1");
    const QString code = store->InsertBatch(b);
    // One million lire, due 30 April, among euro due dates of 15 April and 31 May; the single lira
    // is kept out of the batch below.
    Row l = due("A", 1000000, QDate(2004, 4, 30));
    l.insert("VALUTA", "L");
    const QString lire = store->InsertDueDate(l);
    const QString early = store->InsertDueDate(due("A", 1234.5, QDate(2004, 4, 15)));
    const QString late = store->InsertDueDate(due("A", 3405.85, QDate(2004, 5, 31), "C0002"));
    Row lira = due("A", 1, QDate(2004, 6, 30));
    lira.insert("VALUTA", "L");
    const QString oneLira = store->InsertDueDate(lira);
    TWScadenze &w = openWithPrints();
    // The three are included through the list's pop-up command, one row selected at a time.
    for (const QString &key : {lire, early, late}) {
        clickRow(key);
        w.Inseriscinelladistinta1->trigger();
    }
    ASSERT_EQ(store->BatchDueDates(code).size(), 3);
    // A lira is no cent of a euro batch: "Includi" refuses it as the file would.
    clickRow(oneLira);
    ui.clear();
    w.Inseriscinelladistinta1->trigger();
    // One lira converted to euro comes to no cent, so the inclusion check sees a zero amount and
    // refuses it.
    EXPECT_EQ(ui.texts(), QStringList{"L'importo della scadenza deve essere maggiore di zero."});
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();

    // L 1.000.000 is asked as E 516,46: 1.234,50 + 516,46 + 3.405,85 = 5.156,81,
    // in the preview and in the PDF handed to the mail.
    QStringList printed, mailedPages;
    scripts.push_back([](QDialog &d) { regtest::click(static_cast<TWPreStampeSca &>(d).BStampa); });
    scripts.push_back([&](QDialog &d) { printed = pageTexts(static_cast<reports::TFPreview &>(d).model()); });
    regtest::click(w.ToolbarButton971);
    scripts.push_back([&](QDialog &d) {
        auto &t = static_cast<TWPreStampeSca &>(d);
        regtest::click(t.BEmail);
        // The mail hook gets only a path, so the pages that PDF held are rebuilt from the default
        // batch layout and the window's own data, to check the mail carries the same amounts as
        // the preview.
        mailedPages = pageTexts(reports::ReportEngine::build(TWPreStampeSca::DefaultLayout("DISTINTARIBA"), t.data()));
    });
    regtest::click(w.ToolbarButton971);
    EXPECT_EQ(mailed, QStringList{dir.path() + "/Documento.pdf"});
    for (const QStringList &texts : {printed, mailedPages}) {
        EXPECT_EQ(totalOf(texts), "E 5.156,81");
        EXPECT_GE(texts.indexOf("E 516,46"), 0);
        EXPECT_FALSE(texts.join('\n').contains("1.000.000"));
    }
    EXPECT_EQ(writeCbiFile(dir.file("flusso")), QStringList{"Flusso creato regolarmente."});
    QFile f(dir.file("flusso.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const cbireader::File file = cbireader::readCbiFile(f.readAll());
    EXPECT_TRUE(file.errors.isEmpty()) << file.errors.join('\n').toStdString();
    ASSERT_EQ(file.receipts.size(), 3);
    // Receipts follow the due dates' order: 15 April, 30 April (the lire one), 31 May; 516,46 in
    // cents is 51646.
    EXPECT_EQ(file.receipts[1].amount, 51646);
    // 5.156,81 in cents.
    EXPECT_EQ(file.trailerTotal, 515681);

    // The lira put into a batch while it was in lire, and the batch then
    // turned to euro: the printout, the mail and the file refuse it alike.
    Row lireBatch;
    lireBatch.insert("CCINTERESS", "B1");
    // A batch in lire ("I"), into which the one lira can still be included.
    lireBatch.insert("VALUTAEI", "I");
    const QString second = store->InsertBatch(lireBatch);
    w.SpeedButton1Click();
    // The new batch is made the current one, so the inclusion below goes into it.
    w.QRiba->last();
    ASSERT_EQ(w.CurrentBatchCode(), second);
    w.PageControl1->setCurrentIndex(0);
    QApplication::processEvents();
    clickRow(oneLira);
    w.Inseriscinelladistinta1->trigger();
    ASSERT_EQ(store->DueDate(oneLira)->value("PAGCONRIBA").toString(), second);
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    // The batch's currency is turned to "E" through the batch navigator's Edit and Post, as a user
    // would.
    w.DBNavigator2->clickButton(ui::DBNavigator::Edit);
    w.QRiba->fieldByName("VALUTAEI").setValue("E");
    w.DBNavigator2->clickButton(ui::DBNavigator::Post);
    ASSERT_EQ(store->BatchCurrency(second), "E");
    const QString refusal = QString("La scadenza %1 non può essere chiesta alla banca con la distinta %2.\nL'importo "
                                    "della scadenza deve essere maggiore di zero.\nEscluderla dalla distinta, o "
                                    "correggerla, e riprovare.")
                                .arg(oneLira, second);
    ui.clear();
    seen.clear();
    regtest::click(w.ToolbarButton971);
    // The refusal comes before the template window opens.
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(ui.texts(), QStringList{refusal});
    // The CBI writer refuses the same due date with the same text after its own code.
    EXPECT_EQ(writeCbiFile(dir.file("flusso2")), QStringList{"Flusso non creato. Codice errore: 9\n" + refusal});
    EXPECT_FALSE(QFile::exists(dir.file("flusso2.txt")));
}

TEST_F(PrintTest, ListMailedAsPdfAndBadTemplatesRefused)
{
    store->InsertDueDate(due("A", 100, QDate(2004, 4, 1)));
    TWScadenze &w = openWithPrints();
    scripts.push_back([](QDialog &d) {
        auto &t = static_cast<TWPreStampeSca &>(d);
        EXPECT_TRUE(t.FE->text().endsWith("StScadenze.rtm"));
        // "Email" is offered for the list of due dates as well as for the batch.
        EXPECT_TRUE(t.BEmail->isEnabled());
        regtest::click(t.BEmail);
    });
    w.Stampascadenze1->trigger();
    const QString pdf = dir.path() + "/Documento.pdf";
    EXPECT_EQ(mailed, QStringList{pdf});
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));

    // A template that is no template, and no template at all.
    const QString bad = dir.file("bad.rtm");
    // A file with the template extension but contents that are no report.
    QFile b(bad);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("not a report");
    b.close();
    scripts.push_back([&](QDialog &d) {
        auto &t = static_cast<TWPreStampeSca &>(d);
        // The unreadable template: "Stampa" refuses it with the first message below and the window
        // stays open; then with no file named, "Modifica" gives the second.
        t.FE->setText(bad);
        regtest::click(t.BStampa);
        EXPECT_TRUE(t.isVisible());
        t.FE->clear();
        regtest::click(t.BModifica);
    });
    ui.clear();
    w.Stampascadenze1->trigger();
    // Exactly the two refusals, in the order the buttons were pressed.
    EXPECT_EQ(ui.texts(), (QStringList{"Impossibile caricare dati compatibili con il modulo.",
                                       "E' necessario selezionare un file .RTM valido"}));
}

// A template named without its folder is one of the templates' folder: the
// designer saves it there, not wherever the program runs.
TEST_F(PrintTest, TemplatesAreKeptAndSavedInTheProgramFolderNeverBesideTheExecutables)
{
    store->InsertDueDate(due("A", 100, QDate(2004, 4, 1)));
    TWScadenze &w = openWithPrints();
    // `shipped` stands for the folder beside the executables, holding the shipped template; `kept`
    // is the program folder where templates are proposed and saved.
    const QString shipped = dir.file("programmi");
    const QString kept = dir.file("prg");
    QDir().mkpath(shipped);
    const QString list = TWPreStampeSca::TemplateName(QStringLiteral("SCADENZE"));
    ASSERT_TRUE(QFile::copy(Templates + "/" + list, shipped + "/" + list));
    const QByteArray shippedBytes = [&] {
        QFile f(shipped + "/" + list);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    auto &services = const_cast<duedates::DueDateServices &>(w.services());
    services.templateFolder = shipped;
    services.programFolder = kept;
    const QString cwd = QDir::currentPath();
    // Precondition: the working directory is not the program folder, so a file found in `kept`
    // cannot have got there through a relative path.
    ASSERT_NE(QDir(cwd).absolutePath(), QDir(kept).absolutePath());
    // Queues a script for the template designer that clicks its "SaveButton"; a failed ASSERT
    // inside only leaves the script.
    const auto saveInDesigner = [this] {
        scripts.push_back([](QDialog &designer) {
            auto *save = designer.findChild<QPushButton *>(QStringLiteral("SaveButton"));
            ASSERT_NE(save, nullptr);
            regtest::click(save);
        });
    };

    // The template proposed is the program folder's copy of the shipped one,
    // and the designer saves that copy.
    QString proposed;
    scripts.push_back([&](QDialog &d) {
        auto &t = static_cast<TWPreStampeSca &>(d);
        proposed = t.FE->text();
        regtest::click(t.BModifica);
    });
    saveInDesigner();
    w.Stampascadenze1->trigger();
    // The template proposed is the program folder's path, though the register's template folder is
    // `shipped`.
    EXPECT_EQ(proposed, QDir(kept).filePath(list));
    EXPECT_TRUE(QFileInfo::exists(kept + "/" + list));

    // A name typed without its folder is one of the program folder too.
    scripts.push_back([](QDialog &d) {
        auto &t = static_cast<TWPreStampeSca &>(d);
        t.FE->setText(QStringLiteral("mio.rtm"));
        regtest::click(t.BModifica);
    });
    saveInDesigner();
    w.Stampascadenze1->trigger();
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/mio.rtm")));
    // The bare name was resolved against the program folder, not the working directory.
    EXPECT_FALSE(QFileInfo::exists(QDir(cwd).filePath(QStringLiteral("mio.rtm"))));

    // Beside the executables, nothing was written or changed.
    EXPECT_EQ(QDir(shipped).entryList(QDir::Files), QStringList{list});
    QFile f(shipped + "/" + list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), shippedBytes);
}

} // namespace
