/*
 * Drives the warehouse tool windows over the document fixture's data. A ToolHost whose callbacks
 * record instead of showing anything is handed to each window: every report becomes a "map name
 * rows" string, and the block-file and article-pick dialogs answer from fields the test sets. Each
 * test opens a window, clicks its buttons with QTest, and checks the recorded reports or the rows
 * written to the open document, the grid or the saved block.
 */
#include "warehouse/StockToolForms.h"

#include "core/WorkingCopy.h"
#include "engine/Counters.h"
#include "engine/MemTable.h"
#include "tests/core/DocumentFixture.h"
#include "ui/DatasetGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace warehouse;

namespace {

// The windows over the fixture's data folder; reports and dialogs recorded.
struct Forms : docfixture::DocumentFixture {
    ToolHost host;
    QStringList reports;  // "map report rows"
    // When empty, chooseBlockFile answers nullopt, as a cancelled dialog would; when set, that
    // path is the chosen file.
    QString blockFile;
    // Every start code passed to pickArticle, in call order.
    QStringList picked;

    Forms()
    {
        // The host keeps raw pointers into the base fixture's workspace; the base is built before
        // these members and destroyed after them.
        host.dati = ws->dati.get();
        host.tmp = ws->tmp.get();
        host.ui = &ws->ui;
        // The working year is fixed, so the inventory window computes 2024 whatever the clock
        // says.
        host.workingYear = [] { return QStringLiteral("2024"); };
        // Rows are counted by walking the dataset from first to eof. This leaves its cursor at the
        // end. One under-stock article gives "_GestSS.dbf Sottoscorte 1".
        auto record = [this](engine::Dataset &d, const QString &map, const QString &name) {
            int rows = 0;
            for (d.first(); !d.eof(); d.next())
                ++rows;
            reports << map + " " + name + " " + QString::number(rows);
        };
        // Both report kinds feed one list, so a test compares everything printed in order.
        host.showMemTableReport = record;
        host.showDataSetReport = record;
        host.chooseBlockFile = [this](QWidget *) -> std::optional<QString> {
            if (blockFile.isEmpty())
                return std::nullopt;
            return blockFile;
        };
        // Always answers A2, so F2 replaces whatever code was typed.
        host.pickArticle = [this](const QString &start, QWidget *) -> std::optional<QString> {
            picked << start;
            return QStringLiteral("A2");
        };
        // With the 10 the data leave available, A1 falls 10 under a minimum of 20. Its order line
        // is then 10 at cost 2, an amount of 20.
        ws->db.exec("UPDATE Listino SET SCORTA = 20, COSTO = 2, NPEZZI = 1, INVENTARIO = 1 WHERE CODICE = 'A1'");
    }
    // A grid with no model yet counts as 0 rows.
    int rows(ui::DBGrid &grid) { return grid.model() ? grid.model()->rowCount() : 0; }
};

TEST(StockToolForms, UnderStockPrintsThroughTheReportWizardOrAddsOrderLines)
{
    Forms f;
    {
        TFGestSS form(f.host);
        form.show();
        EXPECT_TRUE(form.Stampa->isChecked());
        // The second option is enabled only once a document is open.
        EXPECT_FALSE(form.Secondo->isEnabled()); // no open document
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(f.reports, QStringList({"_GestSS.dbf Sottoscorte 1"}));
    // After printing, the under-stock query is left closed.
    EXPECT_FALSE(f.ws->dati->QSottoScorta->isActive());

    // A positive result is the new document's number. Opening it is what enables the second
    // option.
    ASSERT_GT(f.ws->newDocument("OR"), 0);
    TFGestSS form(f.host);
    form.show();
    ASSERT_TRUE(form.Secondo->isEnabled());
    form.Secondo->click();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    engine::Table &lines = *f.ws->tmp->Documento;
    lines.first();
    ASSERT_FALSE(lines.eof());
    EXPECT_EQ(lines.fieldByName("CODART").asString(), "A1");
    EXPECT_DOUBLE_EQ(lines.fieldByName("QTA").asFloat(), 10);
    EXPECT_DOUBLE_EQ(lines.fieldByName("PREZZO2").asFloat(), 20);
}

TEST(StockToolForms, InventoryComputesTheWorkingYearWithTheChosenBoxes)
{
    Forms f;
    TFGestInv form(f.host);
    form.show();
    EXPECT_TRUE(form.EsistenzeNulle->isChecked());
    EXPECT_TRUE(form.EsistenzeNegative->isChecked());
    form.EsistenzeNulle->click();
    form.EsistenzeNegative->click();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // No article has an inventory quantity in 2024: nothing above 0.
    EXPECT_EQ(f.reports, QStringList({"_listino.dbf Inventario 0"}));
}

TEST(StockToolForms, StockHistoryShowsTheArticleAndItsMovements)
{
    Forms f;
    engine::Counters counters(f.ws->db, nullptr);
    // The sale's number comes from the counter, so it cannot clash with documents the fixture
    // already holds.
    const qint64 numero = counters.next("doct00.DBF", "NUMERO");
    const int year = QDate::currentDate().year();
    f.ws->db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, COD_CAUS, VALUTA) VALUES "
                  "(?1, ?2, 'FA', '1', ?3, 'VE', 'EUR')",
                  {double(numero), QString::number(year), QDate(year, 5, 1)});
    f.ws->db.exec("INSERT INTO docd00 (AUTOINC, NUMERO, RIGA, LISTINO, CODART, QTA, PREZZO2) VALUES "
                  "(1, ?1, 10, 'Magazzino', 'A1', 3, 30)",
                  {double(numero)});
    TFStoMag form(f.host);
    form.show();
    // The period defaults to the current calendar year, which holds the sale dated 1 May.
    EXPECT_EQ(form.DaData->date(), QDate(year, 1, 1));
    EXPECT_EQ(form.AData->date(), QDate(year, 12, 31));
    // Typed lowercase, the code is shown in uppercase.
    QTest::keyClicks(form.CodiceArticolo, "a1");
    EXPECT_EQ(form.CodiceArticolo->text(), "A1");
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(form.Descrizione->text(), "Cavo");
    EXPECT_EQ(form.Esistenza->text(), "10,00");
    EXPECT_EQ(f.rows(*form.Grid), 1);
    // The value as an amount of money.
    const QAbstractItemModel &m = *form.Grid->model();
    EXPECT_EQ(m.headerData(5, Qt::Horizontal).toString(), "Valore");
    // The line's PREZZO2 of 30 is shown with a comma decimal and two places.
    EXPECT_EQ(m.index(0, 5).data().toString(), "30,00");
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    EXPECT_EQ(f.reports, QStringList({"_storico.dbf Storico_magazzino 1"}));

    // F2 opens the article list on the typed code.
    QTest::keyClick(&form, Qt::Key_F2);
    EXPECT_EQ(f.picked, QStringList({"A1"}));
    EXPECT_EQ(form.CodiceArticolo->text(), "A2");
}

TEST(StockToolForms, AvailabilitySavesTheShortfallAsAWorkBlock)
{
    Forms f;
    ASSERT_GT(f.ws->newDocument("FA"), 0);
    f.ws->addLine("Magazzino", "A1", 14, 140); // 10 available: 4 short
    f.ws->addLine("Magazzino", "A2", 1, 10);   // 5 available
    {
        TFGestVE form(f.host);
        form.show();
        EXPECT_EQ(f.rows(*form.Grid), 2);
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(f.reports, QStringList({"_GestVE.dbf Esistenze 2"}));
    }
    // With a path to answer the chooser, the second option saves the shortfall there instead of
    // printing it.
    f.blockFile = f.dir.file("mancanti.bl1");
    TFGestVE form(f.host);
    form.show();
    form.Secondo->click();
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(form.Secondo->isChecked());
    // The saved block holds only A1, short by 14 − 10 = 4. A2 needs 1 of 5 available and is left
    // out.
    ASSERT_TRUE(f.ws->tmp->LoadBlockPreview(f.blockFile));
    engine::MemTable &block = *f.ws->tmp->Blocco;
    block.first();
    ASSERT_FALSE(block.eof());
    EXPECT_EQ(block.fieldByName("CODART").asString(), "A1");
    EXPECT_DOUBLE_EQ(block.fieldByName("QTA").asFloat(), 4);
    block.next();
    EXPECT_TRUE(block.eof());
}

} // namespace
