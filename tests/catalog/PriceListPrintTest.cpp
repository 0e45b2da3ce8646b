// "Stampa listino" from the main window: a range of one supplier list
// through the report wizard, previewed and saved as PDF.

#include "WindowFixture.h"

#include "catalog/TFStampaLis.h"
#include "platform/IniFile.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportTemplate.h"
#include "reports/TFPreview.h"
#include "reports/TFWizReport.h"
#include "shell/PrintCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The cases pin the range rules. Dashes and spaces are dropped and letters raised: "bti-n43"
// becomes BTIN43. A reversed pair is swapped. An empty upper end becomes thirty Z's. Equal ends
// get the Z's appended, so every code that begins with them falls inside. Two blank ends leave an
// empty start.
TEST(PriceListRange, EndsAreReducedSwappedAndWidened)
{
    // The widened upper end the cases expect: thirty capital Z's.
    const QString z(30, QLatin1Char('Z'));
    struct Case {
        const char *from, *to, *expectedFrom;
        QString expectedTo;
    } cases[] = {
        {"B", "A", "A", QStringLiteral("B")},
        {"AB", "", "AB", z},
        {"AB", "AB", "AB", QStringLiteral("AB") + z},
        {"bti-n43", "BTI N4399", "BTIN43", QStringLiteral("BTIN4399")},
        {"  ", "  ", "", z},
        {"VIM-20203", "bti", "BTI", QStringLiteral("VIM20203")},
    };
    for (const Case &c : cases) {
        // Each failure is reported with its typed ends, so the row at fault can be told apart.
        const catalog::PriceListRange r = catalog::MakePriceListRange(c.from, c.to);
        EXPECT_EQ(r.from, c.expectedFrom) << c.from << ".." << c.to;
        EXPECT_EQ(r.to, c.expectedTo) << c.from << ".." << c.to;
    }
}

// Starts the catalogue and gives the main window's print commands the scripted report dialogs, so
// each test decides through dialogs.onModal what the wizard and the preview do.
class PriceListPrint : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        startCatalog();
        // Set before any print, so the report windows go to the scripted dialogs instead of
        // waiting for a person.
        window->findChild<shell::PrintCommands *>()->setDialogs(&dialogs);
        // A second category, and an article of another list that never prints.
        db().exec(QStringLiteral("INSERT INTO mag00 (LISTINO, CODICE, SIGF, CODF, DESCRIZION, UM, IVA, PREZZOL, PREZZO, "
                                 "VALUTA, NPEZZI, CATEGORIA, CODFSS) VALUES "
                                 "('ALTRO', 'BTI-N4302', 'BTI', 'N4302', 'ALTRO LISTINO', 'NR', '22', 5, 5, 'EUR', 1, "
                                 "'PROT', 'BTIN4302')"));
        // The lis00 row names the ALTRO list of the article just inserted. print() expects the
        // list box to hold two entries, ELN among them, and none chosen at first.
        db().exec(QStringLiteral("INSERT INTO lis00 (CODICE, DESCRIZION, DESCEXT) VALUES ('2', 'ALTRO', 'Altro')"));
    }
    // Works the print window: list, range, boxes, "&Stampa".
    void print(const QString &from, const QString &to, bool precision)
    {
        // Runs when the print window opens. It picks ELN, types both ends, sets the precision box,
        // then presses BitBtn1 and BitBtn2.
        drivers.push_back([=](QDialog &d) {
            auto &form = static_cast<catalog::TFStampaLis &>(d);
            EXPECT_EQ(form.windowTitle(), "Stampa listino");
            EXPECT_EQ(form.ComboBox1->currentIndex(), -1);
            EXPECT_EQ(form.ComboBox1->count(), 2);
            form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(QStringLiteral("ELN")));
            type(form.Edit1, from);
            type(form.Edit2, to);
            // The box toggles on each click, so it is clicked only when its state differs from the
            // wanted one.
            if (form.CheckBox4->isChecked() != precision)
                QTest::mouseClick(form.CheckBox4, Qt::LeftButton);
            click(form, "BitBtn1");
            click(form, "BitBtn2");
        });
        window->Action(QStringLiteral("FileStampaListino"))->trigger();
        QApplication::processEvents();
    }
    reports::ScriptedReportDialogs dialogs;
};

TEST_F(PriceListPrint, ARangeOfCodesIsPreviewedByCategoryAndSavedAsPdf)
{
    // Promotions on in the main window: off while printing, on again after.
    if (!window->Action(QStringLiteral("VisualizzaPromozioni"))->isChecked())
        window->Action(QStringLiteral("VisualizzaPromozioni"))->trigger();
    // The path is queued in dialogs.fileNames just before SavePdf is pressed, so the save question
    // is answered with it.
    const QString pdf = dir.file(QStringLiteral("listino.pdf"));
    QStringList codes, prices, withVat, categories, seen;
    bool promotionsWhilePrinting = true;
    // Each modal window is shown so its widgets lay out, and its objectName is recorded. The
    // wizard is sent to the preview, and the preview is read and saved as a PDF. Every window
    // answers Rejected.
    dialogs.onModal = [&](QDialog &d) {
        seen << d.objectName();
        d.show();
        QApplication::processEvents();
        if (auto *wizard = qobject_cast<reports::TFWizReport *>(&d)) {
            // Sampled while the wizard is open, to prove that promotions are off during printing.
            // The checks after print() prove they are on again.
            promotionsWhilePrinting = window->session().Promozioni();
            QTest::mouseClick(wizard->Anteprima, Qt::LeftButton);
            return int(QDialog::Rejected);
        }
        if (auto *preview = qobject_cast<reports::TFPreview *>(&d)) {
            // All three articles fit one page. Items are gathered by report field name in page
            // order. CATEGORIA appears once per group, so three codes give only two categories.
            EXPECT_EQ(preview->model().pageCount(), 1);
            const reports::Page &page = preview->model().pages[0];
            for (const reports::PageItem *i : page.itemsNamed(QStringLiteral("CODF")))
                codes << i->text;
            for (const reports::PageItem *i : page.itemsNamed(QStringLiteral("PRZ")))
                prices << i->text;
            for (const reports::PageItem *i : page.itemsNamed(QStringLiteral("PRZIVA")))
                withVat << i->text;
            for (const reports::PageItem *i : page.itemsNamed(QStringLiteral("CATEGORIA")))
                categories << i->text;
            dialogs.fileNames.push_back(pdf);
            QTest::mouseClick(preview->SavePdf, Qt::LeftButton);
            return int(QDialog::Rejected);
        }
        return int(QDialog::Rejected);
    };
    // "BTI" to "vim-20201", typed the wrong way round with a dash and in
    // lower case: the range BTI..VIM20201, the VIM-20203 article outside.
    print(QStringLiteral("vim-20201"), QStringLiteral("BTI"), true);
    // The wizard comes first and the preview second, and no other modal window opens.
    EXPECT_EQ(seen, (QStringList{"TFWizReport", "TFPreview"}));
    EXPECT_FALSE(promotionsWhilePrinting);
    EXPECT_TRUE(window->session().Promozioni());
    EXPECT_TRUE(window->Action(QStringLiteral("VisualizzaPromozioni"))->isChecked());
    // By category, then prefix and description.
    EXPECT_EQ(categories, (QStringList{"FRUT", "PROT"}));
    // The typed ends give BTI..VIM20201, which leaves VIM-20203 out. BTI-N4302 belongs to the
    // ALTRO list, not ELN.
    EXPECT_EQ(codes, (QStringList{"20201", "N4301", "N4316"}));
    EXPECT_EQ(prices, (QStringList{"6,30", "24,60", "25,40"}));
    // These match a 22% rate rounded to the cent, written with a decimal comma: 6.30 × 1.22 =
    // 7.686 gives 7,69, and 24.60 × 1.22 = 30.012 gives 30,01.
    EXPECT_EQ(withVat, (QStringList{"7,69", "30,01", "30,99"}));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the header is checked here. The text of the PDF is read below only where pdftotext is
    // installed.
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    f.close();
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        // A ten-second limit, so a hung converter fails the test instead of stalling it.
        ASSERT_TRUE(p.waitForFinished(10000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QStringLiteral("MAGNETOTERMICO 1P+N C16 4,5KA"))) << text.toStdString();
        // The article of the other list must not reach the printed text.
        EXPECT_FALSE(text.contains(QStringLiteral("ALTRO LISTINO")));
    }
    // The layout was written into the program folder, where the user may change it.
    platform::IniFile ini(QDir(prg).filePath(QStringLiteral("Tarvello.ini")));
    ini.load();
    // The empty default makes a missing key fail the file-name check below.
    const QString file = ini.readString(QStringLiteral("Report"), QStringLiteral("Stampa_Listino"), QString());
    EXPECT_EQ(QFileInfo(file).fileName(), "Stampa_Listino.rtm");
    // The written layout must load again as a report template.
    EXPECT_NO_THROW(reports::ReportTemplate::load(file));
}

TEST_F(PriceListPrint, OneCodeAsBothEndsPrintsTheCodesThatBeginWithIt)
{
    QStringList codes;
    // Reads the rows handed to the wizard without showing it. Every window is rejected, so nothing
    // is previewed or printed.
    dialogs.onModal = [&](QDialog &d) {
        if (auto *wizard = qobject_cast<reports::TFWizReport *>(&d)) {
            engine::Dataset *rows = wizard->Data();
            for (rows->first(); !rows->eof(); rows->next())
                codes << rows->fieldByName(QStringLiteral("CODICE")).asString();
        }
        return int(QDialog::Rejected);
    };
    // Both ends reduce to BTIN43, so they are equal and widened to every ELN code that begins with
    // it. BTI-N4302 stays out because it belongs to ALTRO.
    print(QStringLiteral("BTI-N43"), QStringLiteral("bti n43"), false);
    EXPECT_EQ(codes, (QStringList{"BTI-N4301", "BTI-N4316"}));
    codes.clear();
    // The empty upper end becomes the Z's, so everything from VIM upward is taken: both VIM
    // articles.
    print(QStringLiteral("VIM"), QString(), false);
    EXPECT_EQ(codes, (QStringList{"VIM-20201", "VIM-20203"}));
}

} // namespace
