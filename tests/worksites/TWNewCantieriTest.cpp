// The work-site window driven as a person does, from the main window's
// "Gestione CANTIERI": a site made on its card, two reports for it, the month
// filter, the report list with its lines, the export into an invoice and the
// work voucher printed to PDF.

#include "WorkSitesFixture.h"

#include "reports/TFPreview.h"
#include "shell/TFListaTab.h"
#include "ui/DBEdit.h"
#include "reports/RtfOpener.h"
#include "worksites/TWNewCantieri.h"
#include "worksites/TWRichEdit.h"
#include "worksites/TWShowDettaglioDE.h"
#include "worksites/TWStampaBuono.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

using worksites::TWNewCantieri;

namespace {

// Fixture that opens the work-site window through the main window's command and feeds each modal
// dialog to the drivers the test queues. Report dialogs and the command's runModal share
// runDialog, so one queue serves both, in the order the dialogs open.
class TWNewCantieriTest : public WorkSitesFixture {
protected:
    void SetUp() override
    {
        WorkSitesFixture::SetUp();
        startWithReportTypes();
        // The command gets its dialogs, template folder and modal runner here, before any test
        // triggers the menu.
        command = new worksites::WorkSiteCommand(*window, *commands);
        command->reportDialogs = &reportDialogs;
        command->shippedFolder = QStringLiteral(WORKSITES_TEMPLATES);
        command->runModal = [this](QDialog &d) { return runDialog(d); };
        reportDialogs.onModal = [this](QDialog &d) { return runDialog(d); };
    }

    // Opens the window from the main window's menu and works it with `drive`.
    void openSites(const std::function<void(TWNewCantieri &)> &drive)
    {
        // drive is copied into the driver, and BUscita is clicked after it, so every openSites
        // ends with the window closed and trigger() returning.
        drivers.push_back([drive](QDialog &d) {
            auto &w = static_cast<TWNewCantieri &>(d);
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Finestra di gestione cantieri"));
            drive(w);
            QTest::mouseClick(w.BUscita, Qt::LeftButton);
        });
        trigger("GestioneCANTIERI1");
    }

    // Reads the CCOMMESSA column of the site model in row order, trimmed so the padding around the
    // stored values does not enter the comparisons.
    static QStringList siteCodes(TWNewCantieri &w)
    {
        QStringList out;
        const int column = w.SitesModel->columnOf(QStringLiteral("CCOMMESSA"));
        for (int row = 0; row < w.SitesModel->rowCount(); ++row)
            out << w.SitesModel->data(w.SitesModel->index(row, column)).toString().trimmed();
        return out;
    }
    // The column is found in the dataset model but read through the grid's display model, so
    // values come as shown: for example PREZZO2 reads "19,60", not a raw number.
    static QStringList gridColumn(ui::DBGrid *grid, const QString &field)
    {
        QStringList out;
        const int column = grid->datasetModel()->columnOf(field);
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            out << grid->model()->data(grid->model()->index(row, column)).toString().trimmed();
        return out;
    }
    // Clicks the centre of the row's column-1 cell; with Qt::ControlModifier the row is added to
    // the selection. The event pass lets selection handlers run before the test checks.
    static void clickCell(ui::DBGrid *grid, int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QModelIndex index = grid->model()->index(row, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(index).center());
        QApplication::processEvents();
    }

    worksites::WorkSiteCommand *command = nullptr;
    reports::ScriptedReportDialogs reportDialogs;
};

TEST_F(TWNewCantieriTest, MakeASiteAddTwoReportsFilterByMonthExportAndPrintTheVoucher)
{
    // Site number 1 already exists, so the site made on the card gets number 2.
    addSite(1, QStringLiteral("ALTRO"), QStringLiteral("C0003")); // a site without reports

    // --- A new site on its card, its addressee picked from the customer list.
    openSites([&](TWNewCantieri &w) {
        EXPECT_EQ(siteCodes(w), QStringList{QStringLiteral("ALTRO")});
        EXPECT_FALSE(w.BConferma->isVisible());
        EXPECT_FALSE(w.BDestDoc->isEnabled()); // the pickers wait for an edit
        QTest::mouseClick(w.BInserisci, Qt::LeftButton);
        EXPECT_TRUE(w.BConferma->isVisible());
        EXPECT_FALSE(w.BInserisci->isVisible());
        EXPECT_FALSE(w.PageControl1->isTabEnabled(1)); // no page change while editing
        // The new card opens with today's date, which the expectations here and the month combo's
        // "MARZO" show to be 15 March 2024.
        EXPECT_EQ(w.EdDataApe->text(), QStringLiteral("15/03/2024"));
        // Typed in lower case; the query below finds it as CANT10.
        type(w.EdCodice, QStringLiteral("cant10"));
        type(w.EdDescrizione, QStringLiteral("impianto capannone"));
        // Queued before BDestDoc is clicked; it picks customer C0002 in the list and confirms with
        // BitBtn1.
        drivers.push_back([](QDialog &list) {
            auto &l = static_cast<shell::TFListaTab &>(list);
            EXPECT_EQ(list.windowTitle(), QStringLiteral("Lista clienti/fornitori"));
            EXPECT_TRUE(clickRow(l.DBGrid1, QStringLiteral("CODICE"), QStringLiteral("C0002")));
            click(list, "BitBtn1");
        });
        QTest::mouseClick(w.BDestDoc, Qt::LeftButton);
        // The pick fills both addressee names and the second address, city included, from the
        // customer.
        EXPECT_EQ(w.EdRagSoc1->text(), QStringLiteral("BIANCHI COSTRUZIONI SPA"));
        EXPECT_EQ(w.EdRagSoc2->text(), QStringLiteral("BIANCHI COSTRUZIONI SPA"));
        EXPECT_EQ(w.EdCitta2->text(), QStringLiteral("BERGAMO"));
        QTest::mouseClick(w.BConferma, Qt::LeftButton);
        EXPECT_FALSE(w.BConferma->isVisible());
        EXPECT_EQ(w.EdNumero->text(), QStringLiteral("2"));
        EXPECT_EQ(siteCodes(w).size(), 2);
    });
    // ASSERT, because the later steps look the site up by this code.
    ASSERT_EQ(scalar(QStringLiteral("SELECT NUMERO FROM Cantieri WHERE CCOMMESSA = 'CANT10'")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT INDIRIZZO2 FROM Cantieri WHERE CCOMMESSA = 'CANT10'")).toString(),
              QStringLiteral("CORSO ITALIA 45"));

    // --- Two reports for it, in February and March.
    const qint64 r1 = addReport("BL", "1", "CANT10", {2024, 2, 12}, {{"PRESA16", 4}, {"MANOD", 2}});
    const qint64 r2 = addReport("BL", "2", "CANT10", {2024, 3, 4}, {{"LED18", 2}});

    const QString pdf = dir.file(QStringLiteral("buono-cant10.pdf"));
    qint64 invoice = 0;
    openSites([&](TWNewCantieri &w) {
        // --- The month filter: a report in February.
        w.CBAttivaMese2->setChecked(true);
        EXPECT_TRUE(w.CBMese2->isEnabled());
        EXPECT_EQ(w.CBMese2->currentText(), QStringLiteral("MARZO")); // today's month
        w.CBMese2->setCurrentIndex(1);
        w.RxSpinAnno2->setValue(2024);
        QTest::mouseClick(w.AggiornaCantieri, Qt::LeftButton);
        EXPECT_EQ(siteCodes(w), QStringList{QStringLiteral("CANT10")});
        // The latest report is in March, not in February.
        w.CBAttivaMese2->setChecked(false);
        w.CBAttivaMese->setChecked(true);
        w.CBMese->setCurrentIndex(1);
        QTest::mouseClick(w.AggiornaCantieri, Qt::LeftButton);
        EXPECT_TRUE(siteCodes(w).isEmpty());
        w.CBMese->setCurrentIndex(2);
        QTest::mouseClick(w.AggiornaCantieri, Qt::LeftButton);
        EXPECT_EQ(siteCodes(w), QStringList{QStringLiteral("CANT10")});

        // --- Its reports, and the lines of the first.
        w.PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        EXPECT_EQ(w.EdNumCantiere_VER->text(), QStringLiteral("2"));
        EXPECT_EQ(w.EdRagSoc_VER->text(), QStringLiteral("BIANCHI COSTRUZIONI SPA"));
        EXPECT_EQ(gridColumn(w.DBGridVerbali, QStringLiteral("NUMDOC")), (QStringList{"1", "2"}));
        EXPECT_EQ(gridColumn(w.DBGridVerbali, QStringLiteral("SEGNO")), (QStringList{"+", "+"}));
        drivers.push_back([](QDialog &d) {
            auto &viewer = static_cast<worksites::TWShowDettaglioDE &>(d);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Dettaglio Buono di lavoro N. 1"));
            EXPECT_EQ(gridColumn(viewer.DBGrid1, QStringLiteral("DESCRIZION")),
                      (QStringList{"PRESA BIPASSO 10/16A BIANCA", "MANODOPERA ELETTRICISTA (ORA)"}));
            EXPECT_EQ(viewer.DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Riga"));
            // Line amounts as money, quantities as they are.
            EXPECT_EQ(gridColumn(viewer.DBGrid1, QStringLiteral("PREZZO2")), (QStringList{"19,60", "70,00"}));
            EXPECT_EQ(gridColumn(viewer.DBGrid1, QStringLiteral("QTA")), (QStringList{"4", "2"}));
            d.reject();
        });
        // A double-click on the first report opens its lines viewer; the queued driver checks the
        // lines and rejects it.
        const QModelIndex first = w.DBGridVerbali->model()->index(0, 1);
        QTest::mouseDClick(w.DBGridVerbali->viewport(), Qt::LeftButton, {},
                           w.DBGridVerbali->visualRect(first).center());
        QApplication::processEvents();

        // --- Both reports into an invoice.
        clickCell(w.DBGridVerbali, 0);
        clickCell(w.DBGridVerbali, 1, Qt::ControlModifier);
        EXPECT_EQ(w.SelectedReports(), (QList<qint64>{r1, r2}));
        // The export opens three dialogs in turn: the document type chooser answered with FA, an
        // input answered with "21", and a form closed with Fine.
        drivers.push_back(chooseType(QStringLiteral("FA")));
        answers.inputAnswers.push_back(QStringLiteral("21"));
        drivers.push_back([](QDialog &form) { click(form, "Fine"); });
        QTest::mouseClick(w.BEsportaFattura, Qt::LeftButton);
        // Kept to check, after the window closes, that the main window still holds this invoice
        // before it is saved.
        invoice = session().NrInt();
        EXPECT_EQ(session().TipoDoc(), QStringLiteral("FA"));
        EXPECT_EQ(workingLines().size(), 7);

        // --- The work voucher, from the site page, printed to PDF.
        w.PageControl1->setCurrentIndex(0);
        QApplication::processEvents();
        EXPECT_TRUE(w.BStampaBuono->isVisible());
        // EdCodice fills in when it takes focus. The expected "2024315/OPER" is 2024, 3 and 15
        // from today's date, a slash, and the first four letters of OPERAIO1.
        drivers.push_back([&](QDialog &d) {
            auto &v = static_cast<worksites::TWStampaBuono &>(d);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Stampa buono di lavoro/verbale"));
            type(v.EdTecnico, QStringLiteral("OPERAIO1"));
            v.EdCodice->setFocus();
            QApplication::processEvents();
            EXPECT_EQ(v.EdCodice->text(), QStringLiteral("2024315/OPER"));
            drivers.push_back([&](QDialog &p) {
                auto &preview = static_cast<reports::TFPreview &>(p);
                // The file name is queued just before SavePdf, so the save dialog answers with the
                // test's path.
                reportDialogs.fileNames.push_back(pdf);
                QTest::mouseClick(preview.SavePdf, Qt::LeftButton);
            });
            QTest::mouseClick(v.BStampa, Qt::LeftButton);
            click(d, "BEsci");
        });
        QTest::mouseClick(w.BStampaBuono, Qt::LeftButton);
    });
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file starts with the bytes "%PDF".
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));

    // --- The invoice saved in the main window: the reports show as invoiced.
    ASSERT_EQ(session().NrInt(), invoice);
    // Saving the invoice sets the last of the three flags on both reports. The DaFatturare1 step
    // below turns it back to 0.
    trigger("FileSalva");
    EXPECT_EQ(flags(r1), QStringLiteral("1 0 1"));
    EXPECT_EQ(flags(r2), QStringLiteral("1 0 1"));
    openSites([&](TWNewCantieri &w) {
        // The list is ordered by addressee: CANT10's (C0002) comes before ALTRO's (C0003).
        ASSERT_EQ(siteCodes(w), (QStringList{"CANT10", "ALTRO"}));
        QTest::mouseClick(w.DBCtrlGrid1->viewport(), Qt::LeftButton, {},
                          w.DBCtrlGrid1->visualRect(w.SitesModel->index(1, 0)).center());
        EXPECT_EQ(w.EdCodice->text(), QStringLiteral("ALTRO"));
        // Ordered by code the same site stays current.
        QTest::mouseClick(w.OrdCodice, Qt::LeftButton);
        EXPECT_EQ(siteCodes(w), (QStringList{"ALTRO", "CANT10"}));
        EXPECT_EQ(w.EdCodice->text(), QStringLiteral("ALTRO"));
        EXPECT_EQ(w.DBCtrlGrid1->currentIndex().row(), 0);
        QTest::mouseClick(w.DBCtrlGrid1->viewport(), Qt::LeftButton, {},
                          w.DBCtrlGrid1->visualRect(w.SitesModel->index(1, 0)).center());
        EXPECT_EQ(w.EdCodice->text(), QStringLiteral("CANT10"));
        w.PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        EXPECT_EQ(w.EdNumCantiere_VER->text(), QStringLiteral("2"));
        QAbstractItemModel *m = w.DBGridVerbali->model();
        const int invoiced = w.DBGridVerbali->datasetModel()->columnOf(QStringLiteral("FATTURATO"));
        const int delivered = w.DBGridVerbali->datasetModel()->columnOf(QStringLiteral("BOLLATO"));
        ASSERT_EQ(m->rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            // After the save, the invoiced cell is green and the delivered cell red on both rows.
            EXPECT_EQ(m->data(m->index(row, invoiced), Qt::BackgroundRole).value<QColor>(), QColor(0x00, 0x80, 0x00));
            EXPECT_EQ(m->data(m->index(row, delivered), Qt::BackgroundRole).value<QColor>(), QColor(0xc0, 0x00, 0x00));
        }
        // The report list's flag menu puts the first back to be invoiced.
        clickCell(w.DBGridVerbali, 0);
        // Acts on the row selected by the click just before.
        w.DaFatturare1->trigger();
        EXPECT_EQ(m->data(m->index(0, invoiced), Qt::BackgroundRole).value<QColor>(), QColor(0xc0, 0x00, 0x00));
    });
    // The flag menu writes to the database too, not only to the grid colour.
    EXPECT_EQ(flags(r1), QStringLiteral("1 0 0"));
}

TEST_F(TWNewCantieriTest, DeletingASiteAsksAndTakesItsReportsWhileACodeIsRequired)
{
    addSite(1, QStringLiteral("VIA"), QStringLiteral("C0002"));
    const qint64 r = addReport("BL", "1", "VIA", {2024, 3, 1}, {{"PRESA16", 1}});
    const qint64 invoice = addReport("FA", "4", "VIA", {2024, 3, 2}, {{"PRESA16", 1}});
    // Cleared so texts() holds only this test's prompts.
    answers.clear();
    openSites([&](TWNewCantieri &w) {
        // A site without code is refused and stays to be completed.
        QTest::mouseClick(w.BInserisci, Qt::LeftButton);
        // Confirming a new site with an empty code gives a warning, and the card stays in edit
        // mode with BConferma shown.
        QTest::mouseClick(w.BConferma, Qt::LeftButton);
        EXPECT_TRUE(warnings().contains(QStringLiteral("Non posso confermare una commessa senza codice.")));
        EXPECT_TRUE(w.BConferma->isVisible());
        // BAnnulla drops the blank site; the list is back to VIA alone.
        QTest::mouseClick(w.BAnnulla, Qt::LeftButton);
        EXPECT_EQ(siteCodes(w), QStringList{QStringLiteral("VIA")});
        answers.clear();
        // The open invoice is not a report: the site goes with its report, the invoice stays.
        answers.yesNoAnswers.push_back(true);
        QTest::mouseClick(w.BCancella, Qt::LeftButton);
        const QStringList asked = answers.texts();
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_TRUE(asked.first().startsWith(
            QStringLiteral("Cancellare il cantiere e tutti i verbali di intervento ad esso collegati? ")));
        // The prompt counts the FA document tied to the site as one other document.
        EXPECT_TRUE(asked.first().contains(QStringLiteral("1 altri documenti")));
        EXPECT_TRUE(asked.contains(QStringLiteral("Cancellazione del cantiere avvenuta correttamente!!!")));
        EXPECT_TRUE(siteCodes(w).isEmpty());
    });
    // The report's row is gone; the FA row stays.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE NUMERO = ?1"), {double(r)}).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE NUMERO = ?1"), {double(invoice)}).toInt(), 1);
}

TEST_F(TWNewCantieriTest, ThePrintoutsFollowThePagesAndWriteIntoTheWorkstationFolder)
{
    // Records the paths the printouts open, so the test can read the written RTF files.
    reports::RecordingRtfOpener opener;
    command->rtfOpener = &opener;
    addSite(1, QStringLiteral("CANT20"), QStringLiteral("C0002"), QStringLiteral("A"),
            QStringLiteral("BIANCHI COSTRUZIONI SPA"));
    addReport("BL", "1", "CANT20", {2024, 3, 5}, {{"PRESA16", 4}, {"MANOD", 2}});
    // Gives an empty string for a file that cannot be opened, so the contains checks fail instead
    // of the test stopping.
    const auto read = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    };
    openSites([&](TWNewCantieri &w) {
        // The window keeps its rich-text editor, hidden.
        ASSERT_NE(qobject_cast<worksites::TWRichEdit *>(w.RichEdit), nullptr);
        EXPECT_FALSE(w.RichEdit->isVisible());
        for (QPushButton *b : {w.BDettagliata, w.BAccorpa, w.BEseguiRicerca})
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

        // The site's name is shown whole on the report pages, from its beginning.
        const std::pair<int, QLineEdit *> pages[] = {{1, w.EdRagSoc_VER}, {2, w.EdRagSoc_DOC}, {3, w.EdRagSoc_RIC}};
        // Pages 1 to 3 each have their own name box. Each must be visible, show the name from its
        // first character, and be more than 8 pixels wider than the text.
        for (const auto &[page, box] : pages) {
            w.PageControl1->setCurrentIndex(page);
            QApplication::processEvents();
            EXPECT_TRUE(box->isVisible()) << page;
            EXPECT_EQ(box->text(), QStringLiteral("BIANCHI COSTRUZIONI SPA"));
            EXPECT_EQ(box->cursorPosition(), 0) << page;
            EXPECT_GT(box->width(), box->fontMetrics().horizontalAdvance(box->text()) + 8)
                << page << " " << box->width();
        }

        // "Dettagliata" without the article codes.
        w.PageControl1->setCurrentIndex(1);
        // With codes hidden, the detailed printout has the article description (PRESA BIPASSO) but
        // not the code PRESA16.
        w.CBMostraCodici->setChecked(false);
        QTest::mouseClick(w.BDettagliata, Qt::LeftButton);
        ASSERT_EQ(opener.opened.size(), 1);
        // The filled template is written into the workstation folder `ws`, under the template's
        // name in tildes.
        EXPECT_EQ(opener.opened.at(0), ws + QStringLiteral("/~~Template verbali collegati dettagliata~~.Rtf"));
        const QString detailed = read(opener.opened.at(0));
        EXPECT_TRUE(detailed.contains(QStringLiteral("CANT20")));
        EXPECT_TRUE(detailed.contains(QStringLiteral("PRESA BIPASSO")));
        EXPECT_FALSE(detailed.contains(QStringLiteral("PRESA16")));
        EXPECT_TRUE(detailed.contains(QStringLiteral("01/01/2024")));
        // The report's number without the blanks it is stored with.
        EXPECT_TRUE(detailed.contains(QStringLiteral("Buono di lavoro N. 1 del 05/03/2024"))) << detailed.toStdString();

        // The search of the site's lines of one category, the article picked first.
        w.PageControl1->setCurrentIndex(3);
        drivers.push_back([](QDialog &list) {
            auto &l = static_cast<shell::TFListaTab &>(list);
            EXPECT_EQ(list.windowTitle(), QStringLiteral("Articoli di magazzino"));
            EXPECT_TRUE(clickRow(l.DBGrid1, QStringLiteral("CODICE"), QStringLiteral("LED18")));
            click(list, "BitBtn1");
        });
        QTest::mouseClick(w.BArticolo, Qt::LeftButton);
        EXPECT_EQ(w.EdArticolo->text(), QStringLiteral("LED18"));
        // Turning on the category search clears the article picked just before.
        w.CBSoloCantiere->setChecked(true);
        w.CBCercaCategoria->setChecked(true);
        EXPECT_TRUE(w.EdArticolo->text().isEmpty());
        // A focus-in event is sent straight to the combo; afterwards it holds "Tutte" at index 0
        // and the categories after it.
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(w.CBCategoria, &in);
        ASSERT_GE(w.CBCategoria->findText(QStringLiteral("FRUTTI")), 1);
        EXPECT_EQ(w.CBCategoria->itemText(0), QStringLiteral("Tutte"));
        w.CBCategoria->setCurrentText(QStringLiteral("FRUTTI"));
        QTest::mouseClick(w.BEseguiRicerca, Qt::LeftButton);
        ASSERT_EQ(opener.opened.size(), 2);
        EXPECT_EQ(opener.opened.at(1), ws + QStringLiteral("/~~Template ricerca articoli~~.Rtf"));
        const QString search = read(opener.opened.at(1));
        EXPECT_TRUE(search.contains(QStringLiteral("RAPPORTO SU CANTIERE: \"CANT20-BIANCHI COSTRUZIONI SPA\"")));
        // The FRUTTI search lists PRESA16 and leaves out the labour line of the same report.
        EXPECT_TRUE(search.contains(QStringLiteral("PRESA16")));
        EXPECT_FALSE(search.contains(QStringLiteral("MANODOPERA ELETTRICISTA")));
        // No busy cursor is left set after the search.
        EXPECT_FALSE(QApplication::overrideCursor());
    });
    // Nothing is written beside the programs.
    EXPECT_TRUE(QDir(prg).entryList({QStringLiteral("~~*")}, QDir::Files).isEmpty());
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
}

// OrdCodice sorts by site code, S1 to S3. OrdCliData sorts by customer name, Alfa, Beta, Zeta,
// which gives S2, S3, S1.
TEST_F(TWNewCantieriTest, TheCustomerOrderFollowsTheCustomersName)
{
    // Codes C0001..C0003 belong to Zeta, Alfa and Beta: by name the sites are S2, S3, S1.
    addSite(1, QStringLiteral("S1"), QStringLiteral("C0001"), QStringLiteral("A"), QStringLiteral("ZETA SRL"));
    addSite(2, QStringLiteral("S2"), QStringLiteral("C0002"), QStringLiteral("A"), QStringLiteral("ALFA SPA"));
    addSite(3, QStringLiteral("S3"), QStringLiteral("C0003"), QStringLiteral("A"), QStringLiteral("BETA SNC"));
    QStringList byName, byCode;
    openSites([&](TWNewCantieri &w) {
        QTest::mouseClick(w.OrdCodice, Qt::LeftButton);
        byCode = siteCodes(w);
        QTest::mouseClick(w.OrdCliData, Qt::LeftButton);
        byName = siteCodes(w);
    });
    EXPECT_EQ(byCode, (QStringList{"S1", "S2", "S3"}));
    EXPECT_EQ(byName, (QStringList{"S2", "S3", "S1"}));
}

} // namespace
