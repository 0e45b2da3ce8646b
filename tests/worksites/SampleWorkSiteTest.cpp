// The sample company's work site as a new user finds it: the site with its
// three reports in the site window, and a report whose stored totals are
// those "Calcola documento" gives.

#include "WorkSitesFixture.h"

#include "engine/MemTable.h"
#include "ui/DBEdit.h"
#include "worksites/TWNewCantieri.h"

#include <QListView>
#include <QPushButton>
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

// The first work report and the return voucher of the sample site into one
// invoice from the report page's "ESPORTA IN FATTURA": the returned cable and
// sockets are credited; the reports moved the goods, the invoice does not.
TEST_F(SampleWorkSiteTest, AReturnVoucherExportedIntoAnInvoiceCreditsTheGoodsAndLeavesTheStockAsTheReportsLeftIt)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    auto *command = new worksites::WorkSiteCommand(*window, *commands);
    command->runModal = [this](QDialog &d) { return runDialog(d); };
    const double cable = stock(QStringLiteral("CAVO3G15"));
    const double sockets = stock(QStringLiteral("PRESA16"));
    drivers.push_back([this](QDialog &d) {
        auto &w = static_cast<worksites::TWNewCantieri &>(d);
        w.PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        ui::DBGrid *grid = w.DBGridVerbali;
        const auto clickRowAt = [grid](int row, Qt::KeyboardModifiers modifiers) {
            const QModelIndex index = grid->model()->index(row, 1);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(index).center());
            QApplication::processEvents();
        };
        clickRowAt(0, {});                    // "Buono di lavoro" N. 1
        clickRowAt(2, Qt::ControlModifier);   // "Buono di rientro" N. 1
        ASSERT_EQ(w.SelectedReports().size(), 2);
        drivers.push_back(chooseType(QStringLiteral("FA")));
        answers.inputAnswers.push_back(QStringLiteral("30"));
        drivers.push_back([](QDialog &form) { click(form, "Fine"); });
        QTest::mouseClick(w.BEsportaFattura, Qt::LeftButton);
        click(d, "BUscita");
    });
    trigger("GestioneCANTIERI1");
    ASSERT_EQ(session().TipoDoc(), QStringLiteral("FA"));
    const qint64 invoice = session().NrInt();
    // The returned lines enter with the quantity that gives them back.
    const QStringList shown = lines();
    EXPECT_TRUE(shown.contains(QStringLiteral("900 Magazzino CAVO FG16OR16 3G1,5 MMQ -20 -24")))
        << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("1000 Magazzino PRESA BIPASSO 10/16A BIANCA -2 -9.8")))
        << shown.join(QLatin1Char('|')).toStdString();

    // The labour's cost on the report (22,00) stays through the calculation
    // of a document that moves no stock: nothing to name, nothing changed.
    drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
    trigger("CalcoliDocumento");
    EXPECT_FALSE(answers.texts().join(u'|').contains(QStringLiteral("costo 22,00 → ")))
        << answers.texts().join(u'|').toStdString();
    trigger("FileSalva");
    EXPECT_NEAR(scalar(QStringLiteral("SELECT MAX(COSTUNI) FROM docd00 WHERE NUMERO = ?1 AND CODART = 'MANOD'"),
                       {double(invoice)})
                    .toDouble(),
                22.0, 0.001);
    // Work report 100 x 1,20 + 12 x 4,90 + 6 x 3,80 + 8 x 35,00 = 481,60; returned
    // 20 x 1,20 + 2 x 4,90 = 33,80: goods 447,80, VAT 22 % 98,52, RiBa charges 3,00.
    EXPECT_NEAR(scalar(QStringLiteral("SELECT TOTALE FROM doct00 WHERE NUMERO = ?1"), {double(invoice)}).toDouble(),
                549.32, 0.001);
    // The reports took the cable and sockets out and brought the returned ones
    // back when they were saved: the invoice moves them no more.
    EXPECT_NEAR(stock(QStringLiteral("CAVO3G15")), cable, 1e-9);
    EXPECT_NEAR(stock(QStringLiteral("PRESA16")), sockets, 1e-9);
    EXPECT_EQ(scalar(QStringLiteral("SELECT TRIM(COALESCE(COD_CAUS, '')) FROM doct00 WHERE NUMERO = ?1"),
                     {double(invoice)})
                  .toString(),
              QString());
}

// Every report of the sample site into an invoice, then the second work
// report again into a delivery note: asked, naming the invoice; the stock
// stays as the reports left it, read back after each save.
TEST_F(SampleWorkSiteTest, AReportAlreadyInvoicedGoesIntoADeliveryNoteOnlyWhenAskedAndNothingMovesTwice)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    auto *command = new worksites::WorkSiteCommand(*window, *commands);
    command->runModal = [this](QDialog &d) { return runDialog(d); };
    const QStringList articles = {"CAVO3G15", "PRESA16", "LED18", "MAGN16", "DIFF25", "INTER1P"};
    QList<double> before;
    for (const QString &a : articles)
        before << stock(a);
    const auto stockKept = [&] {
        for (int i = 0; i < articles.size(); ++i)
            EXPECT_NEAR(stock(articles[i]), before[i], 1e-9) << articles[i].toStdString();
    };
    // On the report page: the rows chosen, then one export button.
    const auto exportRows = [this](const QList<int> &rows, const char *button, const QString &type,
                                   const QString &number, bool answered) {
        drivers.push_back([=, this](QDialog &d) {
            auto &w = static_cast<worksites::TWNewCantieri &>(d);
            w.PageControl1->setCurrentIndex(1);
            QApplication::processEvents();
            ui::DBGrid *grid = w.DBGridVerbali;
            for (int i = 0; i < rows.size(); ++i) {
                const QModelIndex index = grid->model()->index(rows[i], 1);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                                  grid->visualRect(index).center());
                QApplication::processEvents();
            }
            if (answered) {
                drivers.push_back(chooseType(type));
                answers.inputAnswers.push_back(number);
                drivers.push_back([](QDialog &form) { click(form, "Fine"); });
            }
            QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
            click(d, "BUscita");
        });
        trigger("GestioneCANTIERI1");
    };

    exportRows({0, 1, 2}, "BEsportaFattura", QStringLiteral("FA"), QStringLiteral("30"), true);
    ASSERT_EQ(session().TipoDoc(), QStringLiteral("FA"));
    trigger("FileSalva");
    stockKept();

    // Again into a delivery note: the question names the invoice; No makes nothing.
    answers.clear();
    answers.yesNoAnswers.push_back(false);
    const qint64 invoice = session().NrInt();
    exportRows({1}, "BEsportaDDT", QStringLiteral("BO"), QStringLiteral("40"), false);
    const QString today = platform::clock().today().toString(QStringLiteral("dd/MM/yyyy"));
    const QString question = QStringLiteral("Verbali già consegnati o fatturati:\n- Buono di lavoro n. 2: già "
                                            "esportato in Fattura n. 30 del %1.\nEsportarli di nuovo? Il cliente "
                                            "riceverebbe un secondo documento per lo stesso lavoro.")
                                 .arg(today);
    EXPECT_TRUE(answers.texts().contains(question)) << answers.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(session().NrInt(), invoice);

    // Yes: the delivery note is made and saved; the stock has not moved.
    answers.clear();
    answers.yesNoAnswers.push_back(true);
    exportRows({1}, "BEsportaDDT", QStringLiteral("BO"), QStringLiteral("40"), true);
    ASSERT_EQ(session().TipoDoc(), QStringLiteral("BO"));
    trigger("FileSalva");
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {double(session().NrInt())})
                  .toInt(),
              0);
    stockKept();
}

} // namespace
