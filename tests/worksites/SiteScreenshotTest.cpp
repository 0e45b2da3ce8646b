// Pictures of the work-site window for a person to look at: the site cards
// with the month filter, the report list of a site, the lines of a report
// and the voucher dialog. Runs only when TARVELLO_SCREENSHOT_DIR names a
// folder (tests/worksites/screenshot.sh does it under Xvfb); skipped otherwise.

#include "WorkSitesFixture.h"

#include "worksites/TWNewCantieri.h"
#include "worksites/TWShowDettaglioDE.h"
#include "worksites/TWStampaBuono.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

// Fixture that saves PNG pictures of the work-site window. The folder check comes before the base
// SetUp, so a skipped run builds nothing, and the report types are added only once the base
// fixture exists.
class SiteScreenshots : public WorkSitesFixture {
protected:
    void SetUp() override
    {
        // An unset or empty variable gives an empty string, and the test is then skipped.
        folder = qEnvironmentVariable("TARVELLO_SCREENSHOT_DIR");
        if (folder.isEmpty())
            GTEST_SKIP() << "TARVELLO_SCREENSHOT_DIR not set";
        WorkSitesFixture::SetUp();
        startWithReportTypes();
    }
    void save(QWidget &w, const char *name)
    {
        // The repaint and event pass let a page just switched by setCurrentIndex finish laying out
        // before grab() takes the picture.
        w.repaint();
        QApplication::processEvents();
        const QString file = folder + QLatin1Char('/') + QLatin1String(name);
        // EXPECT rather than ASSERT, so one failed save still lets the remaining pictures be
        // taken; the path is printed on failure.
        EXPECT_TRUE(w.grab().save(file, "PNG")) << file.toStdString();
    }
    QString folder;
    reports::ScriptedReportDialogs reportDialogs;
};

TEST_F(SiteScreenshots, SitesReportsLinesAndVoucher)
{
    addSite(1, QStringLiteral("CANT-LC-01"), QStringLiteral("C0001"), QStringLiteral("A"),
            QStringLiteral("ROSSI IMPIANTI SRL"));
    addSite(2, QStringLiteral("CAPANNONE-BG"), QStringLiteral("C0002"), QStringLiteral("A"),
            QStringLiteral("BIANCHI COSTRUZIONI SPA"));
    addSite(3, QStringLiteral("VILLA-VERDI"), QStringLiteral("C0003"), QStringLiteral("C"), QStringLiteral("VERDI MARIA"));
    // Site 3 gets a closing date and the same city in both addresses; sites 1 and 2 get different
    // cities for addresses 1 and 2, so the cards show both.
    db().exec(QStringLiteral("UPDATE Cantieri SET RAGSOC2 = RAGSOC1, CITTA2 = 'BERGAMO', CAP2 = '24121', PROV2 = 'BG', "
                             "CITTA1 = 'BERGAMO', CAP1 = '24121', PROV1 = 'BG', DATACHIU = '2024-02-28' WHERE NUMERO = 3"));
    db().exec(QStringLiteral("UPDATE Cantieri SET RAGSOC2 = RAGSOC1, CITTA1 = 'MILANO', CAP1 = '20121', PROV1 = 'MI', "
                             "CITTA2 = 'LECCO', CAP2 = '23900', PROV2 = 'LC' WHERE NUMERO IN (1, 2)"));
    // Three reports for CAPANNONE-BG across February and March and one for CANT-LC-01, so the
    // report list and the month filter have rows to show.
    addReport("BL", "1", "CAPANNONE-BG", {2024, 2, 12}, {{"CAVO3G25", 120}, {"PRESA16", 14}, {"MANOD", 16}});
    addReport("BR", "2", "CAPANNONE-BG", {2024, 2, 20}, {{"CAVO3G25", 15}});
    addReport("BL", "3", "CAPANNONE-BG", {2024, 3, 4}, {{"LED18", 8}, {"MANOD", 6}});
    addReport("BL", "4", "CANT-LC-01", {2024, 3, 11}, {{"MAGN16", 3}, {"DIFF25", 1}, {"MANOD", 4}});

    auto *command = new worksites::WorkSiteCommand(*window, *commands);
    command->reportDialogs = &reportDialogs;
    command->shippedFolder = QStringLiteral(WORKSITES_TEMPLATES);
    // Report dialogs and the command's own modal dialogs both go through runDialog, which hands
    // each one to the next driver queued in `drivers`.
    reportDialogs.onModal = [this](QDialog &d) { return runDialog(d); };
    command->runModal = [this](QDialog &d) { return runDialog(d); };
    // This first driver works the work-site window that trigger() opens at the end; the inner
    // drivers are queued just before the click that opens their dialog.
    drivers.push_back([&](QDialog &d) {
        auto &w = static_cast<worksites::TWNewCantieri &>(d);
        w.resize(1180, 760);
        w.CBStatoChiu->setChecked(true);
        click(w, "AggiornaCantieri");
        save(w, "worksites-sites.png");
        w.PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        save(w, "worksites-reports.png");
        w.PageControl1->setCurrentIndex(3);
        QApplication::processEvents();
        save(w, "worksites-search.png");
        w.PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        // Queued before the double-click, since the lines viewer runs modally inside
        // VerbaliDblClick.
        drivers.push_back([&](QDialog &viewer) { save(viewer, "worksites-lines.png"); });
        w.DBGridVerbali->selectRow(0);
        w.VerbaliDblClick();
        // Back to page 0, where BStampaBuono is.
        w.PageControl1->setCurrentIndex(0);
        QApplication::processEvents();
        drivers.push_back([&](QDialog &v) {
            auto &voucher = static_cast<worksites::TWStampaBuono &>(v);
            type(voucher.EdTecnico, QStringLiteral("OPERAIO1"));
            voucher.EdCodice->setFocus();
            voucher.MemoNote->setPlainText(QStringLiteral("Posa canalina e cavi reparto B"));
            save(v, "worksites-voucher.png");
            // The preview opened by BStampa is resized so the whole voucher page fits in its
            // picture.
            drivers.push_back([&](QDialog &p) {
                p.resize(900, 900);
                save(p, "worksites-voucher-preview.png");
            });
            click(v, "BStampa");
        });
        click(w, "BStampaBuono");
        // Closes the window once the voucher dialog has returned, so the modal run started by
        // trigger ends.
        click(w, "BUscita");
    });
    trigger("GestioneCANTIERI1");
}

} // namespace
