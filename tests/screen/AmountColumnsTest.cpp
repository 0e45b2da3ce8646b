// The list windows on a 1280 x 800 screen, opened from the main window's
// commands on the sample company and run as the program runs them: their
// columns share the grid's width, so the amounts are in sight without
// scrolling sideways, and the work-site window keeps its width on every tab.

#include "tests/support/ModalScripts.h"
#include "tests/worksites/WorkSitesFixture.h"

#include "documents/DocumentFiles.h"
#include "printing/DocumentReportForm.h"
#include "worksites/TWNewCantieri.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

namespace {

class AmountColumnsTest : public WorkSitesFixture {
protected:
    AmountColumnsTest() { sampleWorkSite = true; }
    void SetUp() override
    {
        WorkSitesFixture::SetUp();
        ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1280, 800))
            << "run through ctest, which gives the offscreen platform the screen of screen-1280x800.json";
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        // The windows under test run with exec(), as the program runs them.
        commands->host().runModal = [](QDialog &d) { return d.exec(); };
    }
    void TearDown() override
    {
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(u'|').toStdString();
        EXPECT_TRUE(modal.scripts.empty()) << "scripts left: " << modal.scripts.size();
        WorkSitesFixture::TearDown();
    }

    // Every column inside the viewport with nothing to scroll sideways; the
    // columns fill it (the description takes the spare width); each named
    // column is wide enough for what it shows.
    static void expectColumnsInSight(ui::DBGrid *grid, const QStringList &titles)
    {
        ASSERT_NE(grid, nullptr);
        QApplication::processEvents();
        const int viewport = grid->viewport()->width();
        const QHeaderView *header = grid->horizontalHeader();
        QStringList widths;
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c))
                widths << grid->model()->headerData(c, Qt::Horizontal).toString() + QLatin1Char(' ')
                              + QString::number(header->sectionSize(c));
        EXPECT_EQ(header->length(), viewport) << grid->objectName().toStdString() << ": "
                                              << widths.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << grid->objectName().toStdString();
        ASSERT_GT(grid->model()->rowCount(), 0) << grid->objectName().toStdString();
        for (const QString &title : titles) {
            int column = -1;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (grid->model()->headerData(c, Qt::Horizontal).toString() == title)
                    column = c;
            ASSERT_GE(column, 0) << title.toStdString();
            const int left = grid->columnViewportPosition(column);
            const int width = grid->columnWidth(column);
            EXPECT_GE(left, 0) << title.toStdString();
            EXPECT_LE(left + width, viewport) << title.toStdString();
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                const QString text = grid->model()->index(row, column).data().toString();
                EXPECT_LE(grid->fontMetrics().horizontalAdvance(text) + 6, width)
                    << title.toStdString() << ": \"" << text.toStdString() << "\" cut short";
            }
        }
    }

    // A picture of the window for a person to look at, when
    // TARVELLO_SCREENSHOT_DIR names a folder (run under Xvfb).
    static void picture(QWidget &w, const QString &name)
    {
        const QString folder = qEnvironmentVariable("TARVELLO_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        w.repaint();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG"));
    }

    testsupport::ModalScripts modal;
};

TEST_F(AmountColumnsTest, TheCustomerAndAgentReportsShowTheirAmountsWithoutScrollingSideways)
{
    const struct {
        const char *action;
        QStringList amounts;
    } cases[] = {
        // The screen has room for the customer's name too: the window widens to show it whole.
        {"ReportTotaliCliente",
         {QStringLiteral("Ragione sociale"), QStringLiteral("Imponibile"), QStringLiteral("Iva"),
          QStringLiteral("Totale")}},
        {"ReportProvvigioni",
         {QStringLiteral("Ragione sociale"), QStringLiteral("Merce"), QStringLiteral("%Provv"),
          QStringLiteral("Provv.")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        bool seen = false;
        modal.scripts.push_back(chooseType(QStringLiteral("VL")));
        modal.scripts.push_back([&](QDialog &d) {
            auto *form = qobject_cast<printing::DocumentReportForm *>(&d);
            ASSERT_NE(form, nullptr) << d.objectName().toStdString();
            seen = true;
            expectColumnsInSight(form->Grid, c.amounts);
            picture(d, QString::fromLatin1(c.action));
            click(d, "Esci");
        });
        trigger(c.action);
        EXPECT_TRUE(seen);
    }
}

TEST_F(AmountColumnsTest, TheBlockPreviewShowsItsAmountsWithoutScrollingSideways)
{
    auto *files = commands->findChild<documents::DocumentFiles *>(QStringLiteral("DocumentFiles"));
    ASSERT_NE(files, nullptr);
    const QString block = dir.file(QStringLiteral("quadro.bl1"));
    files->chooseSaveFile = [&](const QString &, const QString &, const QString &) { return block; };
    commands->host().chooseFile = [&](const QString &, const QString &) { return block; };
    commands->host().runModal = [this](QDialog &d) { return runDialog(d); };
    newDocument(QStringLiteral("PR"), QStringLiteral("11"));
    for (const char *code : {"MAGN16", "DIFF25", "LED18"}) {
        double riga = -1;
        ASSERT_TRUE(commands->InsertWarehouseLine(QString::fromLatin1(code), riga, 4));
    }
    trigger("FileSalvaBlocco");
    commands->host().runModal = [](QDialog &d) { return d.exec(); };

    bool seen = false;
    modal.scripts.push_back([&](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Anteprima blocco"));
        seen = true;
        expectColumnsInSight(child<ui::DBGrid>(d, "DBGrid1"),
                             {QStringLiteral("Q.tà"), QStringLiteral("Prz. unitario"),
                              QStringLiteral("Totale riga"), QStringLiteral("% Iva")});
        picture(d, QStringLiteral("AnteprimaBlocco"));
        click(d, "BitBtn2");
    });
    trigger("InserisciBlocco");
    EXPECT_TRUE(seen);
}

TEST_F(AmountColumnsTest, TheWorkSiteWindowKeepsItsWidthOnEveryTabAndItsListsShowTheTotal)
{
    new worksites::WorkSiteCommand(*window, *commands);
    QList<int> widths;
    modal.scripts.push_back([&](QDialog &d) {
        auto &w = static_cast<worksites::TWNewCantieri &>(d);
        QApplication::processEvents();
        auto *tabs = w.PageControl1->findChild<QTabBar *>();
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            QApplication::processEvents();
            ASSERT_EQ(w.PageControl1->currentIndex(), i);
            widths << w.width();
            EXPECT_LE(w.frameGeometry().width(), 1280) << "tab " << i;
            picture(w, QStringLiteral("Cantieri%1").arg(i));
            if (i == 1)
                expectColumnsInSight(w.DBGridVerbali, {QStringLiteral("Val."), QStringLiteral("Totale")});
            if (i == 2)
                expectColumnsInSight(w.DBGridDocumenti, {QStringLiteral("Val."), QStringLiteral("Totale")});
        }
        click(d, "BUscita");
    });
    trigger("GestioneCANTIERI1");
    ASSERT_EQ(widths.size(), 4);
    for (int i = 1; i < widths.size(); ++i)
        EXPECT_EQ(widths[i], widths[0]) << "tab " << i;
}

} // namespace
