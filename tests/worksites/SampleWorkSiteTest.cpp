// The sample company's work site as a new user finds it: the site with its
// three reports in the site window, and a report whose stored totals are
// those "Calcola documento" gives.

#include "WorkSitesFixture.h"

#include "engine/MemTable.h"
#include "ui/DBEdit.h"
#include "worksites/TWNewCantieri.h"

#include <QListView>
#include <QTabWidget>

namespace {

class SampleWorkSiteTest : public WorkSitesFixture {
protected:
    SampleWorkSiteTest() { sampleWorkSite = true; }
};

TEST_F(SampleWorkSiteTest, TheSiteShowsItsReportsAndAReportCalculatesToItsStoredTotals)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    auto *command = new worksites::WorkSiteCommand(*window, *commands);
    command->runModal = [this](QDialog &d) { return runDialog(d); };
    drivers.push_back([](QDialog &d) {
        auto &w = static_cast<worksites::TWNewCantieri &>(d);
        ASSERT_EQ(w.SitesModel->rowCount(), 1);
        EXPECT_EQ(w.EdCodice->text(), QStringLiteral("VILLA-VERDI"));
        EXPECT_EQ(w.EdRagSoc2->text(), QStringLiteral("VERDI MARIA"));
        w.PageControl1->setCurrentIndex(1);
        QStringList listed;
        engine::MemTable &r = *w.Verbali();
        for (r.first(); !r.eof(); r.next())
            listed << r.fieldByName(QStringLiteral("SEGNO")).asString() + r.fieldByName(QStringLiteral("DOC")).asString();
        EXPECT_EQ(listed, (QStringList{QStringLiteral("+Buono di lavoro"), QStringLiteral("+Buono di lavoro"),
                                       QStringLiteral("-Buono di rientro")}));
        click(d, "BUscita");
    });
    trigger("GestioneCANTIERI1");

    // The second work report, opened and calculated again: nothing changes.
    const QVariant stored = scalar(QStringLiteral("SELECT TOTALE FROM doct00 WHERE TIPODOC = 'VL' AND NUMERO = 2"));
    EXPECT_NEAR(stored.toDouble(), 640.57, 0.001);
    drivers.push_back(chooseType(QStringLiteral("VL")));
    drivers.push_back([](QDialog &list) {
        EXPECT_TRUE(clickRow(child<ui::DBGrid>(list, "DBGrid1"), QStringLiteral("NUMDOC"), QStringLiteral("2")));
        click(list, "BitBtn1");
    });
    trigger("FileApri");
    ASSERT_EQ(session().NrInt(), 2);
    EXPECT_EQ(lines().size(), 4);
    drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
    trigger("CalcoliDocumento");
    EXPECT_NEAR(scalar(QStringLiteral("SELECT TOTALE FROM doct00 WHERE NUMERO = 2")).toDouble(), stored.toDouble(),
                0.001);
    // A new report takes the next number of its series.
    QString number;
    bool progressive = false;
    commands->host().store().NextDocNumber(QStringLiteral("VL"), QStringLiteral("2024"), number, progressive);
    EXPECT_EQ(number, QStringLiteral("3"));
}

} // namespace
