/*
 * Exercises the print preview: page navigation, zoom, fitting the page and the window to the
 * available room, printing, and saving in every export format. Most tests use scripted report
 * dialogs and scripted messages, so queued names, types and answers stand in for a person. Two
 * tests use the real Qt dialogs and answer them from timers or modal scripts while the preview's
 * click waits inside the dialog. The last two tests also check where the save dialog opens and
 * that the folder saved in is remembered in user settings, which the settings guards keep from
 * leaking between tests.
 */
#include "ExportReaders.h"
#include "ReportFixtures.h"

#include "platform/ScriptedUserInteraction.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportEngine.h"
#include "reports/ReportExport.h"
#include "reports/TFPreview.h"

#include "tests/support/ModalScripts.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/SaveAs.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace reports;
using namespace reportfixtures;

namespace {

// Twenty-five invoice rows lay out over three pages, which the navigation test asserts.
PageModel threePages()
{
    ReportData data;
    invoiceData(data, 25);
    return ReportEngine::build(invoiceLayout(), data);
}

} // namespace

TEST(TFPreviewTest, MovesBetweenPagesWithButtonsAndKeys)
{
    ScriptedReportDialogs dialogs;
    TFPreview preview(threePages(), dialogs, nullptr);
    preview.show();
    ASSERT_EQ(preview.model().pageCount(), 3);
    // Pages are numbered from 1; Prior is disabled on the first page and Next on the last.
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_EQ(preview.PageOf->text(), QStringLiteral("di 3"));
    EXPECT_FALSE(preview.Prior->isEnabled());
    QTest::mouseClick(preview.Next, Qt::LeftButton);
    EXPECT_EQ(preview.currentPage(), 2);
    QTest::mouseClick(preview.Last, Qt::LeftButton);
    EXPECT_EQ(preview.currentPage(), 3);
    EXPECT_FALSE(preview.Next->isEnabled());
    QTest::keyClick(&preview, Qt::Key_PageUp);
    EXPECT_EQ(preview.currentPage(), 2);
    QTest::mouseClick(preview.First, Qt::LeftButton);
    EXPECT_EQ(preview.currentPage(), 1);
}

TEST(TFPreviewTest, ZoomScalesThePage)
{
    ScriptedReportDialogs dialogs;
    TFPreview preview(threePages(), dialogs, nullptr);
    preview.show();
    preview.Zoom->setCurrentIndex(preview.Zoom->findText(QStringLiteral("100%")));
    const double at100 = preview.scale();
    // At 100% the scale is pixels per millimetre of paper: at 96 dpi, 96 / 25.4 ≈ 3.78.
    EXPECT_NEAR(at100, preview.logicalDpiX() / 25.4, 0.01);
    preview.Zoom->setCurrentIndex(preview.Zoom->findText(QStringLiteral("200%")));
    EXPECT_NEAR(preview.scale(), 2 * at100, 0.01);
}

TEST(TFPreviewTest, TheWholePageFillsTheViewOnceShown)
{
    ScriptedReportDialogs dialogs;
    TFPreview preview(threePages(), dialogs, nullptr);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    const QWidget *view = preview.findChild<QScrollArea *>()->viewport();
    const QSizeF paper = preview.model().paperSize;
    // The smaller of the two ratios is the largest scale at which the whole page fits the
    // viewport.
    const double fit = std::min(view->width() / paper.width(), view->height() / paper.height());
    EXPECT_LE(preview.scale(), fit);
    EXPECT_GT(preview.scale(), 0.9 * fit);
    // And again when the window grows.
    preview.resize(preview.width() + 300, preview.height() + 300);
    const auto grown = [&] { return std::min(view->width() / paper.width(), view->height() / paper.height()); };
    // The new size is laid out later, so the check polls until the fitted scale has followed the
    // larger viewport.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grown() > fit && preview.scale() > 0.9 * grown(); }))
        << grown() << " " << fit << " " << preview.scale();
}

TEST(TFPreviewTest, PrintsToTheChosenPrinterAndSavesAPdf)
{
    testsupport::UserSettingsGuard settingsGuard; // the folder saved in is remembered
    testsupport::TempDir dir;
    ScriptedReportDialogs dialogs;
    platform::ScriptedUserInteraction ui;
    // The scripted print dialog prints into this file; more than 1000 bytes means pages were
    // written.
    dialogs.printerOutput = dir.file(QStringLiteral("stampante.pdf"));
    // Queued with no suffix; saving as PDF adds .pdf.
    dialogs.fileNames.push_back(dir.file(QStringLiteral("copia")));
    TFPreview preview(threePages(), dialogs, &ui);
    int printed = 0;
    preview.afterPrint = [&] { ++printed; };
    preview.show();
    QTest::mouseClick(preview.Print, Qt::LeftButton);
    EXPECT_EQ(printed, 1);
    EXPECT_GT(QFileInfo(dialogs.printerOutput).size(), 1000);
    QTest::mouseClick(preview.SavePdf, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("copia.pdf"))));
    EXPECT_TRUE(ui.shown.isEmpty());
    // A cancelled print dialog prints nothing and calls nothing.
    dialogs.printerAccepted = false;
    QTest::mouseClick(preview.Print, Qt::LeftButton);
    EXPECT_EQ(printed, 1);
}

TEST(TFPreviewTest, FitsTheScreenAndProposesAPdfNameAFileCanHave)
{
    ScriptedReportDialogs dialogs;
    PageModel model = threePages();
    model.title = QStringLiteral("Stampa : Fattura");
    TFPreview preview(std::move(model), dialogs, nullptr);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    // The offscreen screen is 800 x 600: the whole window is on it.
    const QRect room = preview.screen()->availableGeometry();
    EXPECT_LE(preview.frameGeometry().height(), room.height());
    EXPECT_LE(preview.frameGeometry().width(), room.width());

    QTest::mouseClick(preview.SavePdf, Qt::LeftButton);
    // Proposed in a folder, never in the program's working folder.
    ASSERT_EQ(dialogs.starts.size(), 1);
    // The proposed file name is derived from the title, and the proposal includes a full folder
    // path.
    EXPECT_EQ(QFileInfo(dialogs.starts[0]).fileName(), QStringLiteral("Stampa Fattura.pdf"));
    EXPECT_TRUE(QFileInfo(dialogs.starts[0]).isAbsolute()) << dialogs.starts[0].toStdString();
    const struct {
        const char *title, *name;
    } cases[] = {{"Stampa : Fattura", "Stampa Fattura.pdf"},
                 {"Listino 2024/25", "Listino 2024 25.pdf"},
                 {" : ", "Documento.pdf"},
                 {"Buono di lavoro", "Buono di lavoro.pdf"}};
    for (const auto &c : cases)
        EXPECT_EQ(TFPreview::PdfNameForTitle(QString::fromUtf8(c.title)), QString::fromUtf8(c.name)) << c.title;
}

TEST(TFPreviewTest, QtsSaveDialogAsksBeforeOverwritingOnlyWhenTheCallerDoesNot)
{
    // With true, DontConfirmOverwrite is clear, so Qt's dialog asks; with false it is set, leaving
    // the question to the caller.
    EXPECT_EQ(QtReportDialogs::saveDialogOptions(true) & QFileDialog::DontConfirmOverwrite, 0);
    EXPECT_NE(QtReportDialogs::saveDialogOptions(false) & QFileDialog::DontConfirmOverwrite, 0);
}

TEST(TFPreviewTest, SavesInTheFormatTheUserChooses)
{
    testsupport::UserSettingsGuard settingsGuard; // the folder saved in is remembered
    testsupport::TempDir dir;
    ScriptedReportDialogs dialogs;
    platform::ScriptedUserInteraction ui;
    TFPreview preview(threePages(), dialogs, &ui);
    preview.show();
    // A name with no suffix takes the type chosen, and its suffix.
    dialogs.fileTypes.push_back(QStringLiteral("Cartella di lavoro Excel (*.xlsx)"));
    dialogs.fileNames.push_back(dir.file(QStringLiteral("fattura")));
    QTest::mouseClick(preview.SavePdf, Qt::LeftButton);
    // One dialog is shown, offering the same eight filters that exportFilters lists.
    EXPECT_EQ(dialogs.asked, QStringList{"Salva con nome"});
    EXPECT_EQ(dialogs.offeredTypes, exportFilters().split(QStringLiteral(";;")));
    EXPECT_EQ(dialogs.offeredTypes.size(), 8);
    const auto cells = exportreaders::sheetCells(dir.file(QStringLiteral("fattura.xlsx")));
    // Below the page header's two lines.
    EXPECT_EQ(cells.value(QStringLiteral("A27")).value, QStringLiteral("Articolo 25"));
    EXPECT_TRUE(cells.value(QStringLiteral("C27")).number);

    // A suffix the user typed chooses the format: a picture per page.
    dialogs.fileNames.push_back(dir.file(QStringLiteral("pagine.png")));
    QTest::mouseClick(preview.SavePdf, Qt::LeftButton);
    // One file per page, numbered from 1, with a message naming the first and the last.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("pagine*")}),
              (QStringList{"pagine-1.png", "pagine-2.png", "pagine-3.png"}));
    EXPECT_EQ(ui.texts(platform::ScriptedUserInteraction::Shown::Message),
              QStringList{"Salvate 3 pagine, una per file: da pagine-1.png a pagine-3.png."});

    // Pages already there are overwritten only when the user says so.
    QFile old(dir.file(QStringLiteral("pagine-2.png")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("vecchio");
    old.close();
    // Because one of the three files exists, the question lists all three. Answering no leaves the
    // old file's 7 bytes of "vecchio" in place.
    ui.yesNoAnswers.push_back(false);
    dialogs.fileNames.push_back(dir.file(QStringLiteral("pagine.png")));
    QTest::mouseClick(preview.SavePdf, Qt::LeftButton);
    EXPECT_EQ(ui.texts(platform::ScriptedUserInteraction::Shown::Question),
              QStringList{"Esistono già i file pagine-1.png, pagine-2.png, pagine-3.png. Vuoi sovrascriverli?"});
    EXPECT_EQ(QFileInfo(old).size(), 7);

    // A type chosen gives its suffix to the name; a file of that name there
    // already is replaced only when the user says so.
    dialogs.fileTypes.push_back(QStringLiteral("Documento RTF (*.rtf)"));
    // The typed .pdf suffix is replaced by the chosen type's suffix, so no PDF is written.
    dialogs.fileNames.push_back(dir.file(QStringLiteral("fattura.pdf")));
    QTest::mouseClick(preview.SavePdf, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("fattura.rtf"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("fattura.pdf"))));
    // fattura.xlsx was written earlier in this test, so choosing that type again asks before
    // replacing it, and the answer is no.
    ui.yesNoAnswers.push_back(false);
    dialogs.fileTypes.push_back(QStringLiteral("Cartella di lavoro Excel (*.xlsx)"));
    dialogs.fileNames.push_back(dir.file(QStringLiteral("fattura.pdf")));
    QTest::mouseClick(preview.SavePdf, Qt::LeftButton);
    EXPECT_EQ(ui.texts(platform::ScriptedUserInteraction::Shown::Question).last(),
              QStringLiteral("Il file fattura.xlsx esiste già. Vuoi sovrascriverlo?"));

    // A folder that cannot be written says so.
    dialogs.fileTypes.push_back(QStringLiteral("Pagina web HTML (*.html *.htm)"));
    // The folder manca does not exist. The name still takes .html, the first suffix of the chosen
    // filter, and a warning names the file that could not be written.
    dialogs.fileNames.push_back(dir.file(QStringLiteral("manca/fattura")));
    QTest::mouseClick(preview.SavePdf, Qt::LeftButton);
    EXPECT_EQ(ui.texts(platform::ScriptedUserInteraction::Shown::Warning),
              QStringList{"Impossibile salvare il file " + dir.file(QStringLiteral("manca/fattura.html")) + "."});
}

TEST(TFPreviewTest, QtsSaveDialogOffersEveryFormatAndSavesInTheOneChosen)
{
    testsupport::UserSettingsGuard settingsGuard; // the folder saved in is remembered
    testsupport::TempDir dir;
    QtReportDialogs dialogs;
    platform::ScriptedUserInteraction ui;
    TFPreview preview(threePages(), dialogs, &ui);
    preview.show();
    // A person in the save dialog types a name, picks the web page type and
    // saves: the name takes the type's suffix.
    QStringList offered;
    QString proposed;
    int tries = 0;
    // The dialog's event loop runs inside mouseClick, so the answer is queued beforehand. Until
    // the dialog is the active modal widget it retries every 20 ms, up to 200 tries (about 4
    // seconds).
    std::function<void()> answer = [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++tries < 200)
                QTimer::singleShot(20, answer);
            return;
        }
        offered = dialog->nameFilters();
        proposed = dialog->selectedNameFilter();
        testsupport::saveAs(*dialog, dir.file(QStringLiteral("fattura.pdf")),
                            QStringLiteral("Pagina web HTML (*.html *.htm)"));
    };
    QTimer::singleShot(0, answer);
    QTest::mouseClick(preview.SavePdf, Qt::LeftButton);
    EXPECT_EQ(offered, exportFilters().split(QStringLiteral(";;")));
    // PDF is the filter selected when the dialog opens.
    EXPECT_EQ(proposed, QStringLiteral("Documento PDF (*.pdf)"));
    QFile html(dir.file(QStringLiteral("fattura.html")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const auto rows = exportreaders::htmlRows(QString::fromUtf8(html.readAll()));
    ASSERT_EQ(rows.size(), 25);
    EXPECT_EQ(rows[0], (QStringList{"Articolo 1", "2,00", "10,00"}));
    // Choosing the web page type replaced the typed .pdf suffix.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("fattura.pdf"))));
    EXPECT_TRUE(ui.shown.isEmpty());
}

// The save dialog of the preview opens where the person last saved, else in
// the documents folder, never in the program's working folder; the folder is
// kept in the suite's settings, and printing to a file proposes it too.
TEST(TFPreviewTest, SaveAndPrintToFileOpenWhereThePersonLastSavedElseInTheDocumentsFolder)
{
    testsupport::TempDir dir;
    const QString home = dir.file(QStringLiteral("casa"));
    const QString documents = home + QStringLiteral("/Documents");
    const QString chosen = dir.file(QStringLiteral("lavori/fatture"));
    const QString working = dir.file(QStringLiteral("programmi"));
    for (const QString &folder : {documents, chosen, working})
        ASSERT_TRUE(QDir().mkpath(folder));
    // HOME points into the temporary folder so the documents folder lies there; the working folder
    // is a separate folder that must never be proposed.
    testsupport::EnvironmentGuard homeGuard("HOME", QFile::encodeName(home));
    testsupport::CurrentFolderGuard workingGuard(working);
    testsupport::UserSettingsGuard settingsGuard;

    QtReportDialogs dialogs;
    platform::ScriptedUserInteraction ui;
    QStringList opened;
    QString printFile;
    // Each script answers the next modal dialog, in order; the test checks at the end that all
    // scripts were used and that no dialog came unanswered.
    testsupport::ModalScripts modals;
    // The first save opens in the documents folder; the person saves elsewhere.
    modals.scripts.push_back([&](QDialog &d) {
        auto *save = qobject_cast<QFileDialog *>(&d);
        ASSERT_NE(save, nullptr);
        opened << save->directory().absolutePath();
        testsupport::saveAs(*save, chosen + QStringLiteral("/fattura.pdf"), QStringLiteral("Documento PDF (*.pdf)"));
    });
    // The next one, in a new preview, opens there (cancelled); so does the
    // file the print dialog proposes.
    modals.scripts.push_back([&](QDialog &d) {
        auto *save = qobject_cast<QFileDialog *>(&d);
        ASSERT_NE(save, nullptr);
        opened << save->directory().absolutePath();
        save->reject();
    });
    // The print dialog's file name field shows the file it would print to.
    modals.scripts.push_back([&](QDialog &d) {
        auto *file = d.findChild<QLineEdit *>(QStringLiteral("filename"));
        ASSERT_NE(file, nullptr);
        printFile = file->text();
        d.reject();
    });
    {
        TFPreview preview(threePages(), dialogs, &ui);
        preview.show();
        QTest::mouseClick(preview.SavePdf, Qt::LeftButton);
    }
    EXPECT_TRUE(QFileInfo::exists(chosen + QStringLiteral("/fattura.pdf")));
    {
        TFPreview preview(threePages(), dialogs, &ui);
        preview.show();
        QTest::mouseClick(preview.SavePdf, Qt::LeftButton);
        QTest::mouseClick(preview.Print, Qt::LeftButton);
    }
    // Reads the folder the preview stored in the user settings.
    const QString remembered = QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("vardo"),
                                         QStringLiteral("Tarvello"))
                                   .value(QStringLiteral("Anteprima/CartellaSalvataggio"))
                                   .toString();
    EXPECT_TRUE(modals.scripts.empty());
    EXPECT_EQ(modals.unexpected, QStringList());
    // The first save opened in the documents folder, and the next one opened in the folder chosen
    // then.
    EXPECT_EQ(opened, (QStringList{documents, chosen}));
    EXPECT_EQ(QFileInfo(printFile).absolutePath(), chosen);
    EXPECT_TRUE(printFile.endsWith(QStringLiteral(".pdf"))) << printFile.toStdString();
    EXPECT_EQ(remembered, chosen);
    EXPECT_TRUE(ui.shown.isEmpty());
}
