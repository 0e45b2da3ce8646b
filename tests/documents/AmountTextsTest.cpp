// Amounts and unit prices as the line tools show them: the block preview and
// "Gestione connessioni".

#include "DocumentsFixture.h"

#include "documents/DocumentFiles.h"
#include "documents/LineTools.h"
#include "ui/DatasetModel.h"

#include <QTreeWidget>

namespace {

// Each test starts with the chooser that start() opens dismissed through its "BitBtn2" button,
// then opens a new "PR" document numbered "1". Every line the tests add goes onto that document.
class AmountTextsTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        // The driver is queued before start() so that it answers the first modal dialog start()
        // shows.
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    }
    void line(const QString &code, double quantity)
    {
        double riga = -1;
        // riga starts at -1 and is passed by reference to InsertWarehouseLine. The ASSERT stops
        // only this helper, not the calling test.
        ASSERT_TRUE(commands->InsertWarehouseLine(code, riga, quantity));
    }
};

TEST_F(AmountTextsTest, TheBlockPreviewShowsLineAmountsAsMoneyAndUnitPricesWithTheirDecimals)
{
    line(QStringLiteral("PRESA16"), 3);
    auto *files = commands->findChild<documents::DocumentFiles *>(QStringLiteral("DocumentFiles"));
    ASSERT_NE(files, nullptr);
    const QString file = dir.file(QStringLiteral("kit.bl1"));
    // The save chooser is replaced so that saving the block writes kit.bl1 without a dialog.
    // chooseFile returns the same path later, so InserisciBlocco reads back the file just written.
    files->chooseSaveFile = [&](const QString &, const QString &, const QString &) { return file; };
    trigger("FileSalvaBlocco");
    QStringList shown;
    drivers.push_back([&](QDialog &preview) {
        auto *grid = child<ui::DBGrid>(preview, "DBGrid1");
        for (const char *field : {"PREZZO1", "PREZZO2"}) {
            // Columns are looked up by field name through datasetModel, so the order of the grid's
            // columns does not matter. Only row 0 is read.
            const int column = grid->datasetModel()->columnOf(QLatin1String(field));
            shown << grid->model()->data(grid->model()->index(0, column)).toString();
        }
        click(preview, "BitBtn2");
    });
    commands->host().chooseFile = [&](const QString &, const QString &) { return std::optional<QString>(file); };
    trigger("InserisciBlocco");
    // With 3 pieces at 4,90 each, PREZZO1 shows the unit price 4,90 and PREZZO2 shows the amount 3
    // × 4,90 = 14,70.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("4,90"), QStringLiteral("14,70")}));
}

TEST_F(AmountTextsTest, ConnectionsShowTheArticlePriceWithItsOwnDecimalsInItalian)
{
    const struct {
        double price;
        const char *shown;
    } cases[] = {{18.5, "18,50"}, {1234.5678, "1.234,5678"}, {0.125, "0,125"}};
    line(QStringLiteral("PRESA16"), 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        // The list price is changed after the line exists. Each pass therefore checks the price
        // that the connections form reads when it opens.
        db().exec(QStringLiteral("UPDATE Listino SET PREZZO = ?1 WHERE CODICE = 'PRESA16'"), {c.price});
        QString shown;
        drivers.push_back([&](QDialog &form) {
            auto *list = child<QTreeWidget>(form, "ListView1");
            EXPECT_EQ(list->headerItem()->text(5), QStringLiteral("Prezzo"));
            // An empty list yields an empty string, so the comparison fails instead of reading a
            // missing item.
            shown = list->topLevelItemCount() > 0 ? list->topLevelItem(0)->text(5) : QString();
            click(form, "BitBtn2");
        });
        trigger("DocumentoProprietaConnessione");
        EXPECT_EQ(shown, QLatin1String(c.shown));
    }
}

} // namespace
