// A work report's lines exported into an invoice from the work-site window
// keep the cost of one piece they hold: a cable priced per metre, per 100 m
// and per 1000 m costs 0,8125 a metre in the report and in the invoice,
// before and after "Calcola documento", and is not divided again.

#include "WorkSitesFixture.h"
#include "tests/documents/LineCosts.h"

#include "worksites/TWNewCantieri.h"

#include <QTabWidget>

namespace {

class ReportLineCostTest : public WorkSitesFixture {
protected:
    void SetUp() override
    {
        WorkSitesFixture::SetUp();
        startWithReportTypes();
        linecosts::addCables(db());
        auto *command = new worksites::WorkSiteCommand(*window, *commands);
        command->runModal = [this](QDialog &d) { return runDialog(d); };
        addSite(1, QStringLiteral("S1"), QStringLiteral("C0002"));
    }
    // "Gestione CANTIERI", the first report chosen on its page and exported
    // into a new invoice FA numbered `number`; the invoice left open, or 0.
    qint64 exportFirstReport(const QString &number)
    {
        drivers.push_back([this, number](QDialog &d) {
            auto &w = static_cast<worksites::TWNewCantieri &>(d);
            w.PageControl1->setCurrentIndex(1);
            QApplication::processEvents();
            const QModelIndex first = w.DBGridVerbali->model()->index(0, 1);
            QTest::mouseClick(w.DBGridVerbali->viewport(), Qt::LeftButton, {}, w.DBGridVerbali->visualRect(first).center());
            QApplication::processEvents();
            ASSERT_EQ(w.SelectedReports().size(), 1);
            drivers.push_back(chooseType(QStringLiteral("FA")));
            answers.inputAnswers.push_back(number);
            drivers.push_back([](QDialog &form) { click(form, "Fine"); });
            QTest::mouseClick(w.BEsportaFattura, Qt::LeftButton);
            QTest::mouseClick(w.BUscita, Qt::LeftButton);
        });
        trigger("GestioneCANTIERI1");
        EXPECT_EQ(session().TipoDoc(), QStringLiteral("FA"));
        return session().TipoDoc() == QStringLiteral("FA") ? session().NrInt() : 0;
    }
};

TEST_F(ReportLineCostTest, AReportsCablesKeepTheCostOfOneMetreInTheInvoiceAndAfterItsCalculation)
{
    QList<QPair<QString, double>> cables;
    for (const linecosts::Unit &u : linecosts::kUnits)
        cables.append({QString::fromLatin1(u.warehouseCode), 120});
    const qint64 report = addReport("BL", "1", "S1", {2024, 3, 4}, cables);
    EXPECT_EQ(linecosts::storedCosts(db(), report), linecosts::expectedStored());

    const qint64 invoice = exportFirstReport(QStringLiteral("7"));
    ASSERT_GT(invoice, 0);
    ASSERT_NE(invoice, report);

    const linecosts::Figures figures{"0,8125", "97,50", "195,00", "100,00"};
    EXPECT_EQ(linecosts::shownCosts(window->DBGrid1, *tmp().Documento), linecosts::expectedShown(figures));
    drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
    trigger("CalcoliDocumento");
    EXPECT_EQ(linecosts::shownCosts(window->DBGrid1, *tmp().Documento), linecosts::expectedShown(figures));
    trigger("FileSalva");
    EXPECT_EQ(linecosts::storedCosts(db(), invoice), linecosts::expectedStored());
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
}

// The labour a report holds at its own cost (the article's cost is 0 now)
// keeps that cost in the invoice the report is exported into, through the
// save's calculation answered "Sì": the margins stay true.
TEST_F(ReportLineCostTest, TheLabourCostOfAReportStaysThroughTheInvoicesSaveWithItsCalculation)
{
    const qint64 report = addReport("BL", "2", "S1", {2024, 3, 5}, {{QStringLiteral("MANOD"), 8}});
    // 22,00 an hour on the report, none on the article.
    db().exec(QStringLiteral("UPDATE docd00 SET COSTUNI = 22 WHERE NUMERO = ?1"), {report});
    db().exec(QStringLiteral("UPDATE Listino SET COSTO = 0 WHERE CODICE = 'MANOD'"));
    const double reportCost =
        scalar(QStringLiteral("SELECT SUM(QTA * COSTUNI) FROM docd00 WHERE NUMERO = ?1"), {report}).toDouble();
    ASSERT_NEAR(reportCost, 176.00, 1e-9);

    const qint64 invoice = exportFirstReport(QStringLiteral("8"));
    ASSERT_GT(invoice, 0);
    answers.clear();
    answers.yesNoAnswers = {true};
    trigger("FileSalva");
    EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question),
              QStringList{QStringLiteral("Documento non calcolato.  Vuoi eseguire il ricalcolo ora?")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT CALCOLATO FROM doct00 WHERE NUMERO = ?1"), {invoice}).toInt(), 1);
    EXPECT_NEAR(scalar(QStringLiteral("SELECT SUM(QTA * COSTUNI) FROM docd00 WHERE NUMERO = ?1"), {invoice}).toDouble(),
                reportCost, 1e-9);
}

} // namespace
