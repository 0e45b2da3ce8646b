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
};

TEST_F(ReportLineCostTest, AReportsCablesKeepTheCostOfOneMetreInTheInvoiceAndAfterItsCalculation)
{
    QList<QPair<QString, double>> cables;
    for (const linecosts::Unit &u : linecosts::kUnits)
        cables.append({QString::fromLatin1(u.warehouseCode), 120});
    const qint64 report = addReport("BL", "1", "S1", {2024, 3, 4}, cables);
    EXPECT_EQ(linecosts::storedCosts(db(), report), linecosts::expectedStored());

    drivers.push_back([this](QDialog &d) {
        auto &w = static_cast<worksites::TWNewCantieri &>(d);
        w.PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        const QModelIndex first = w.DBGridVerbali->model()->index(0, 1);
        QTest::mouseClick(w.DBGridVerbali->viewport(), Qt::LeftButton, {}, w.DBGridVerbali->visualRect(first).center());
        QApplication::processEvents();
        ASSERT_EQ(w.SelectedReports().size(), 1);
        drivers.push_back(chooseType(QStringLiteral("FA")));
        answers.inputAnswers.push_back(QStringLiteral("7"));
        drivers.push_back([](QDialog &form) { click(form, "Fine"); });
        QTest::mouseClick(w.BEsportaFattura, Qt::LeftButton);
        QTest::mouseClick(w.BUscita, Qt::LeftButton);
    });
    trigger("GestioneCANTIERI1");
    ASSERT_EQ(session().TipoDoc(), QStringLiteral("FA"));
    const qint64 invoice = session().NrInt();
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

} // namespace
