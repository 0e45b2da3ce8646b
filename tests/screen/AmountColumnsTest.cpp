// The list windows on a 1280 x 800 screen, opened from the main window's
// commands on the sample company and run as the program runs them: their
// columns share the grid's width, so the amounts are in sight without
// scrolling sideways, and the work-site window keeps its width on every tab.

#include "tests/support/ModalScripts.h"
#include "tests/support/Settle.h"
#include "tests/worksites/WorkSitesFixture.h"

#include "accounting/ReportOutput.h"
#include "accounting/TWPrincipale.h"
#include "catalog/CatalogCommands.h"
#include "documents/DocumentFiles.h"
#include "printing/DocumentReportForm.h"
#include "worksites/TWNewCantieri.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Opens the program's list windows from the main window's commands on the sample company and
// checks how their grids share the width: every column inside the viewport with no sideways
// scroll, and titles and chosen values not cut. SetUp requires the 1280 x 800 screen, scripts the
// first chooser, starts the program and then runs modal windows with exec() so they lay themselves
// out as in the program. Each test queues one script per expected window on `modal`, triggers a
// command, and measures inside those scripts with expectColumnsInSight or expectNothingCut.
// TearDown fails the test if a window came up with no script or a queued script was never used.
// picture saves screenshots only when asked for.
class AmountColumnsTest : public WorkSitesFixture {
protected:
    // Set in the constructor so the flag is already true when WorkSitesFixture::SetUp runs.
    AmountColumnsTest() { sampleWorkSite = true; }
    void SetUp() override
    {
        WorkSitesFixture::SetUp();
        // Every width checked below depends on this screen size; a fatal failure here skips the
        // test body.
        ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1280, 800))
            << "run through ctest, which gives the offscreen platform the screen of screen-1280x800.json";
        // Queued before start(), the window start() brings up is answered with its BitBtn2.
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        // The windows under test run with exec(), as the program runs them.
        commands->host().runModal = [](QDialog &d) { return d.exec(); };
    }
    void TearDown() override
    {
        // `unexpected` holds windows that came with no script; scripts left over are windows that
        // never came. The base TearDown runs last.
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
        // The wait's result is only reported: the width checks still run if the grid never
        // settles.
        EXPECT_TRUE(testsupport::waitSettled(grid)) << grid->objectName().toStdString();
        const int viewport = grid->viewport()->width();
        const QHeaderView *header = grid->horizontalHeader();
        // Collected only for the failure message: each visible column's title and pixel width.
        QStringList widths;
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c))
                widths << grid->model()->headerData(c, Qt::Horizontal).toString() + QLatin1Char(' ')
                              + QString::number(header->sectionSize(c));
        // Equal lengths mean the visible sections add up exactly to the viewport, e.g. 1200 = 300
        // + 900, with no gap and no overflow.
        EXPECT_EQ(header->length(), viewport) << grid->objectName().toStdString() << ": "
                                              << widths.join(QStringLiteral(", ")).toStdString();
        // A maximum of 0 means the scroll bar has nowhere to go sideways.
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << grid->objectName().toStdString();
        // At least one row, or the per-row check below would pass on an empty grid.
        ASSERT_GT(grid->model()->rowCount(), 0) << grid->objectName().toStdString();
        for (const QString &title : titles) {
            int column = -1;
            // Found by header text; if a title appears twice, the last match is kept since the
            // loop does not break.
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (grid->model()->headerData(c, Qt::Horizontal).toString() == title)
                    column = c;
            ASSERT_GE(column, 0) << title.toStdString();
            const int left = grid->columnViewportPosition(column);
            const int width = grid->columnWidth(column);
            // The column must both start and end inside the viewport.
            EXPECT_GE(left, 0) << title.toStdString();
            EXPECT_LE(left + width, viewport) << title.toStdString();
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                const QString text = grid->model()->index(row, column).data().toString();
                // Six pixels are left for the cell's margins: text 94 pixels wide needs a column
                // of at least 100.
                EXPECT_LE(grid->fontMetrics().horizontalAdvance(text) + 6, width)
                    << title.toStdString() << ": \"" << text.toStdString() << "\" cut short";
            }
        }
    }

    // Every titled column shows its title whole (the width the header's
    // style leaves for the text holds it); in each named column every row's
    // value reads whole too.
    static void expectNothingCut(ui::DBGrid *grid, const QStringList &valueTitles)
    {
        ASSERT_NE(grid, nullptr);
        // Only pending events are run here, with no wait for the grid to settle.
        QApplication::processEvents();
        QHeaderView *header = grid->horizontalHeader();
        const QFontMetrics titleFm = header->fontMetrics();
        QStringList seen;
        for (int c = 0; c < header->count(); ++c) {
            const QString title = grid->model()->headerData(c, Qt::Horizontal).toString().trimmed();
            // Hidden and untitled columns are skipped and never enter `seen`.
            if (header->isSectionHidden(c) || title.isEmpty())
                continue;
            seen << title;
            // An option built as the header paints the section, so the style's label rectangle
            // gives the width left for text after its margins.
            QStyleOptionHeader option;
            option.initFrom(header);
            option.rect = QRect(0, 0, header->sectionSize(c), header->height());
            option.section = c;
            option.text = title;
            const int room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header).width();
            EXPECT_GE(room, titleFm.horizontalAdvance(title))
                << grid->objectName().toStdString() << ": title \"" << title.toStdString() << "\" cut in "
                << header->sectionSize(c) << " pixels";
        }
        for (const QString &title : valueTitles) {
            EXPECT_TRUE(seen.contains(title)) << title.toStdString();
            // A column is looked up only for a title among the visible ones, matched on trimmed
            // text, first match kept; otherwise it is skipped after the failure above.
            const int column = int(seen.indexOf(title)) < 0 ? -1 : [&] {
                for (int c = 0; c < grid->model()->columnCount(); ++c)
                    if (grid->model()->headerData(c, Qt::Horizontal).toString().trimmed() == title)
                        return c;
                return -1;
            }();
            if (column < 0)
                continue;
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                const QString text = grid->model()->index(row, column).data().toString();
                // Same six-pixel allowance as in expectColumnsInSight.
                EXPECT_LE(grid->fontMetrics().horizontalAdvance(text) + 6, grid->columnWidth(column))
                    << title.toStdString() << ": \"" << text.toStdString() << "\" cut short";
            }
        }
    }

    // A picture of the window for a person to look at, when
    // TARVELLO_SCREENSHOT_DIR names a folder (run under Xvfb).
    static void picture(QWidget &w, const QString &name)
    {
        const QString folder = qEnvironmentVariable("TARVELLO_SCREENSHOT_DIR");
        // With no folder named, nothing is painted or written.
        if (folder.isEmpty())
            return;
        // Repainted and events run first so the grab shows the current layout.
        w.repaint();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG"));
    }

    // Tests push one script per expected window, in the order the windows come; TearDown requires
    // both its lists empty.
    testsupport::ModalScripts modal;
};

TEST_F(AmountColumnsTest, TheCustomerAndAgentReportsShowTheirAmountsWithoutScrollingSideways)
{
    // Each report's command and the titles that must be in sight with every value whole.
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
        // Failures carry the report's action name.
        SCOPED_TRACE(c.action);
        bool seen = false;
        // Two windows per report: the type chooser, answered with VL, then the report form.
        modal.scripts.push_back(chooseType(QStringLiteral("VL")));
        modal.scripts.push_back([&](QDialog &d) {
            auto *form = qobject_cast<printing::DocumentReportForm *>(&d);
            // A failed cast ends only this script, before `seen` is set, so the check after the
            // trigger fails too.
            ASSERT_NE(form, nullptr) << d.objectName().toStdString();
            seen = true;
            expectColumnsInSight(form->Grid, c.amounts);
            picture(d, QString::fromLatin1(c.action));
            click(d, "Esci");
        });
        trigger(c.action);
        // Proves the form's script ran during the trigger.
        EXPECT_TRUE(seen);
    }
}

TEST_F(AmountColumnsTest, TheBlockPreviewShowsItsAmountsWithoutScrollingSideways)
{
    auto *files = commands->findChild<documents::DocumentFiles *>(QStringLiteral("DocumentFiles"));
    ASSERT_NE(files, nullptr);
    // Save and open choosers both answer the same path, so the block written is the one previewed.
    const QString block = dir.file(QStringLiteral("quadro.bl1"));
    files->chooseSaveFile = [&](const QString &, const QString &, const QString &) { return block; };
    commands->host().chooseFile = [&](const QString &, const QString &) { return block; };
    // runDialog works the windows met while the document is built and the block saved; exec() is
    // restored before the preview so it runs as the program runs it.
    commands->host().runModal = [this](QDialog &d) { return runDialog(d); };
    newDocument(QStringLiteral("PR"), QStringLiteral("11"));
    for (const char *code : {"MAGN16", "DIFF25", "LED18"}) {
        double riga = -1;
        // `riga` is an out-parameter for the new line's number; three articles at quantity 4 give
        // the preview rows to measure.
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
    // Made before the trigger, which opens the work-site window.
    new worksites::WorkSiteCommand(*window, *commands);
    QList<int> widths;
    modal.scripts.push_back([&](QDialog &d) {
        auto &w = static_cast<worksites::TWNewCantieri &>(d);
        QApplication::processEvents();
        auto *tabs = w.PageControl1->findChild<QTabBar *>();
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i) {
            // Each tab is clicked at its centre as a person would, then its index is checked
            // before the width is recorded.
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            QApplication::processEvents();
            ASSERT_EQ(w.PageControl1->currentIndex(), i);
            widths << w.width();
            // The frame, borders included, must fit the 1280-pixel screen on every tab.
            EXPECT_LE(w.frameGeometry().width(), 1280) << "tab " << i;
            picture(w, QStringLiteral("Cantieri%1").arg(i));
            // Tab 1 holds the minutes' list and tab 2 the documents' list; both must show value
            // and total.
            if (i == 1)
                expectColumnsInSight(w.DBGridVerbali, {QStringLiteral("Val."), QStringLiteral("Totale")});
            if (i == 2)
                expectColumnsInSight(w.DBGridDocumenti, {QStringLiteral("Val."), QStringLiteral("Totale")});
        }
        click(d, "BUscita");
    });
    trigger("GestioneCANTIERI1");
    // Four widths means all four tabs were visited; each must match the first tab's width.
    ASSERT_EQ(widths.size(), 4);
    for (int i = 1; i < widths.size(); ++i)
        EXPECT_EQ(widths[i], widths[0]) << "tab " << i;
}

TEST_F(AmountColumnsTest, TheLinesGridShowsEveryTitleWholeOnTheMaximisedWindow)
{
    window->showMaximized();
    QApplication::processEvents();
    commands->host().runModal = [this](QDialog &d) { return runDialog(d); };
    newDocument(QStringLiteral("FA"), QStringLiteral("7"));
    for (const char *code : {"MAGN16", "DIFF25", "LED18"}) {
        double riga = -1;
        // A quantity of 1234.5 makes the amount columns' values wide.
        ASSERT_TRUE(commands->InsertWarehouseLine(QString::fromLatin1(code), riga, 1234.5));
    }
    commands->host().runModal = [](QDialog &d) { return d.exec(); };
    QApplication::processEvents();
    // At least 1200 pixels shows the maximise took effect on the 1280 screen.
    ASSERT_GE(window->width(), 1200);
    expectNothingCut(window->DBGrid1,
                     {QStringLiteral("Costo unitario"), QStringLiteral("Utile / perdita"),
                      QStringLiteral("% Utile / perdita"), QStringLiteral("Commessa"), QStringLiteral("Contropartita"),
                      QStringLiteral("Totale riga"), QStringLiteral("Prz. unitario"),
                      // Titles whole do not cost the descriptions: the grid scrolls sideways instead.
                      QStringLiteral("Descrizione")});
    picture(*window, QStringLiteral("RigheDocumento"));

    // "Ripristina griglia" puts back a set of its own: its titles read whole too.
    trigger("Ripristinagriglia1");
    expectNothingCut(window->DBGrid1, {QStringLiteral("Costo unitario"), QStringLiteral("% Utile / perdita")});
}

TEST_F(AmountColumnsTest, TheArticleCardsSupplierCodesHoldNoSpareWidthAndItsDescriptionsReadWhole)
{
    auto *catalogue = new catalog::CatalogCommands(*window);
    catalogue->host().runModal = [](QDialog &d) { return d.exec(); };
    // The widest of a column's title and values, as the grid paints them.
    const auto needed = [](ui::DBGrid *grid, int column) {
        // The title's own width, or the widest value plus twelve pixels: a title of 60 and values
        // of 40 and 70 give 82.
        int widest = grid->titleWidth(column);
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            widest = std::max(widest, grid->fontMetrics().horizontalAdvance(
                                          grid->model()->index(row, column).data().toString()) + 12);
        return widest;
    };
    bool seen = false;
    modal.scripts.push_back([&](QDialog &list) {
        // The list must hold MAGN16; its row is selected before the card is opened.
        ASSERT_TRUE(clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICE"),
                             QStringLiteral("MAGN16")));
        // Queued from inside the list's script, before BitBtn4 is clicked, so it is in place for
        // the window that click brings up.
        modal.scripts.push_back([&](QDialog &card) {
            seen = true;
            QApplication::processEvents();
            auto *suppliers = card.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1"));
            ASSERT_NE(suppliers, nullptr);
            ASSERT_GT(suppliers->model()->rowCount(), 0);
            // As it opens: the codes are as wide as they need, the description takes the rest.
            const int description = suppliers->datasetModel()->columnOf(QStringLiteral("DESCRIZION"));
            for (const char *code : {"LISTINO", "CODF"}) {
                const int c = suppliers->datasetModel()->columnOf(QString::fromLatin1(code));
                // The code columns take exactly what they need and stay narrower than the
                // description.
                EXPECT_EQ(suppliers->columnWidth(c), needed(suppliers, c)) << code;
                EXPECT_LT(suppliers->columnWidth(c), suppliers->columnWidth(description)) << code;
            }
            EXPECT_EQ(suppliers->horizontalHeader()->length(), suppliers->viewport()->width());
            EXPECT_EQ(suppliers->horizontalScrollBar()->maximum(), 0);
            picture(card, QStringLiteral("SchedaArticolo"));
            // Maximised: every description reads whole, and the codes still do.
            card.showMaximized();
            QApplication::processEvents();
            expectNothingCut(suppliers, {QStringLiteral("Listino"), QStringLiteral("CODF"), QStringLiteral("DESCRIZION")});
            picture(card, QStringLiteral("SchedaArticoloIntera"));
            click(card, "BitBtn2");
        });
        click(list, "BitBtn4");
        // BitBtn2 then leaves the list once the card's script has run.
        click(list, "BitBtn2");
    });
    trigger("TabellaMagazzino");
    EXPECT_TRUE(seen);
}

TEST_F(AmountColumnsTest, SemprulosRegistrationsShowTheWholeAccountKey)
{
    // An invoice's lines on the customer's partitario and on the sales account.
    db().exec(QStringLiteral("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, Descr) VALUES "
                             "('1200', '0001', 'C0002', '1200-0001-C0002', 'BIANCHI COSTRUZIONI SPA')"));
    db().exec(QStringLiteral(
        "INSERT INTO Registrazioni (Codice, NReg, NRiga, Data, ContoSottoconto, Conto, SottoConto, Partitario, "
        "Descrizione, Causale, NFatt, DFatt, Valuta, Dare, Avere) VALUES "
        "(1, 1, 1, '2024-03-15', '1200-0001-C0002', '1200', '0001', 'C0002', 'Fattura di vendita n. 1', 1, '1', "
        "'2024-03-15', 'EUR', 66.07, NULL), "
        "(2, 1, 2, '2024-03-15', '4000-0001', '4000', '0001', NULL, 'Fattura di vendita n. 1', 1, '1', '2024-03-15', "
        "'EUR', NULL, 66.07)"));
    platform::ScriptedUserInteraction books;
    accounting::ScriptedReportDialogs reportDialogs;
    // Built directly on the fixture's database, with scripted questions and report windows in
    // place of a person.
    accounting::TWPrincipale semprulo(db(), {ws, prg, QStringLiteral("/opt/suite/Semprulo")}, &books, &reportDialogs);
    semprulo.showMaximized();
    QApplication::processEvents();
    ui::DBGrid *grid = semprulo.DBGrid1;
    // Any texts the scripted questions received are shown when the two rows are missing.
    ASSERT_EQ(grid->model()->rowCount(), 2) << books.texts().join(u'|').toStdString();
    expectNothingCut(grid, {QStringLiteral("Cod. conto"), QStringLiteral("Data"), QStringLiteral("Dare"),
                            QStringLiteral("Avere")});
    picture(semprulo, QStringLiteral("Semprulo"));

    // Narrower: the names give up width, the key does not.
    const int key = grid->datasetModel()->columnOf(QStringLiteral("ContoSottoconto"));
    // The key's width as shown maximised, compared after the window shrinks to 900 x 600.
    const int keyWidth = grid->columnWidth(key);
    semprulo.showNormal();
    semprulo.resize(900, 600);
    QApplication::processEvents();
    EXPECT_EQ(grid->columnWidth(key), keyWidth);
    expectNothingCut(grid, {QStringLiteral("Cod. conto")});
}

} // namespace
