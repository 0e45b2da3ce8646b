// Amounts of the document window at the half of a cent, as a person computes
// them: a price less a discount and the running total of the lines round the
// half up, on screen and in the stored rows.

#include "DocumentsFixture.h"

#include "documents/TFRiga.h"

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

namespace {

class HalfwayAmountsTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
    }
    // A line of one piece whose price and discount are typed in "Riga di dettaglio".
    double pricedLine(const QString &price, const QString &discount)
    {
        double riga = -1;
        EXPECT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 1));
        drivers.push_back([price, discount](QDialog &editor) {
            auto &form = static_cast<documents::TFRiga &>(editor);
            type(form.Edit(QStringLiteral("PREZZO")), price);
            type(form.Edit(QStringLiteral("SCONTO1")), discount);
            click(editor, "BitBtn1");
        });
        trigger("DocumentoModificaRiga");
        return riga;
    }
    // What the lines grid shows in a column of the line.
    QString shown(double riga, const char *field)
    {
        ui::DBGrid *grid = window->DBGrid1;
        const int rigaColumn = grid->datasetModel()->columnOf(QStringLiteral("RIGA"));
        const int column = grid->datasetModel()->columnOf(QLatin1String(field));
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, rigaColumn).data().toString() == QString::number(riga))
                return grid->model()->index(row, column).data().toString();
        return QStringLiteral("(no line %1)").arg(riga);
    }
};

TEST_F(HalfwayAmountsTest, APriceLessADiscountShowsAndStoresTheHalfCentUp)
{
    const qint64 numero = newDocument(QStringLiteral("FA"), QStringLiteral("3"), QStringLiteral("C0001"));
    const struct {
        const char *price, *discount, *amount;
        double stored;
    } cases[] = {
        {"18,50", "15", "15,73", 15.73}, // 15,725
        {"1,70", "15", "1,45", 1.45},    // 1,445: in binary 1,44499...
        {"4,10", "15", "3,49", 3.49},    // 3,485: in binary 3,48499...
    };
    QList<double> rows;
    for (const auto &c : cases) {
        rows << pricedLine(QString::fromLatin1(c.price), QString::fromLatin1(c.discount));
        EXPECT_EQ(shown(rows.last(), "PREZZO2"), QString::fromLatin1(c.amount)) << c.price;
    }
    trigger("FileSalva");
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(scalar(QStringLiteral("SELECT PREZZO2 FROM docd00 WHERE NUMERO = ?1 AND RIGA = ?2"), {numero, rows[i]})
                      .toDouble(),
                  cases[i].stored)
            << cases[i].price;
}

TEST_F(HalfwayAmountsTest, TheRunningTotalRoundsTheHalfCentUp)
{
    newDocument(QStringLiteral("FA"), QStringLiteral("3"), QStringLiteral("C0001"));
    pricedLine(QStringLiteral("98,50"), QStringLiteral("0"));
    // A line that holds an amount of three decimals, as an imported line may.
    const double riga = pricedLine(QStringLiteral("3,48"), QStringLiteral("0"));
    engine::Table &lines = *tmp().Documento;
    ASSERT_TRUE(lines.locate(QStringLiteral("RIGA"), {riga}));
    lines.edit();
    lines.fieldByName(QStringLiteral("PREZZO2")).setValue(3.475);
    lines.post();
    // 98,50 + 3,475 = 101,975 (in binary 101,97499...): shown 101,98.
    QTRY_COMPARE(commands->TotalText(), QStringLiteral("101,98"));
    EXPECT_EQ(commands->TotalLabel(), QStringLiteral("Totale ipotetico del documento"));
    EXPECT_EQ(shown(riga, "PREZZO2"), QStringLiteral("3,48"));
}

} // namespace
