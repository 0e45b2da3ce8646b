// A new year opened on the sample company (PRESA16: 120 loaded, 12 out and 2
// back on the work site, 10 delivered: 100 at the end of December): its
// stock is the old year's closing stock counted once, whatever the way the
// year is opened, and the checker of the data's rules, counting on its own,
// agrees after every step.

#include "tests/documents/DocumentsFixture.h"
#include "tests/support/DataRules.h"

#include "engine/Counters.h"

#include <QSpinBox>
#include "warehouse/WarehouseCommands.h"

namespace {

class YearOpeningTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        sampleWorkSite = true;
        clock.set(QDate(2024, 12, 31).startOfDay());
        DocumentsFixture::SetUp();
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        new warehouse::WarehouseCommands(*window);
        answers.clear();
        // The sample's opening causal moves the opening stock.
        db().exec(QStringLiteral("UPDATE CAUSMAG SET GI = 1 WHERE CODICE = 'CI'"));
        db().exec(QStringLiteral(
            "UPDATE Listino SET GIACENZA = COALESCE((SELECT SUM(D.QTA) FROM docd00 D JOIN doct00 T ON T.NUMERO = "
            "D.NUMERO WHERE T.COD_CAUS = 'CI' AND D.CODART = Listino.CODICE AND D.LISTINO = 'Magazzino'), 0) "
            "WHERE INVENTARIO = 1"));
    }

    // "Servizi", "Gestione anno contabile": the year typed, OK.
    void changeYear(int year)
    {
        drivers.push_back([year](QDialog &d) {
            auto *edit = child<QSpinBox>(d, "EAnno");
            edit->selectAll();
            QTest::keyClicks(edit, QString::number(year));
            click(d, "BitBtn1");
        });
        trigger("ServiziGestioneAnnoContabile");
    }

    // The stored opening document of a year, as the year before closed:
    // one "Giacenza iniziale" line per article with stock, at its cost.
    void storeOpening(const QString &year)
    {
        engine::Counters counters(db(), nullptr);
        const qint64 numero = counters.next(QStringLiteral("doct00.DBF"), QStringLiteral("NUMERO"));
        db().exec(QStringLiteral("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, COD_CAUS, VALUTA) "
                                 "VALUES (?1, ?2, 'GI', '              1', ?3, 'CI', 'EUR')"),
                  {double(numero), year, QDate(year.toInt(), 1, 1)});
        engine::Statement st = db().prepare(QStringLiteral("SELECT CODICE, QUANT, COSTO FROM Listino "
                                                           "WHERE INVENTARIO = 1 AND QUANT <> 0 ORDER BY CODICE"));
        int riga = 0;
        while (st.next())
            db().exec(QStringLiteral("INSERT INTO docd00 (AUTOINC, NUMERO, RIGA, LISTINO, CODART, QTA, PREZZO2) "
                                     "VALUES (?1, ?2, ?3, 'Magazzino', ?4, ?5, ?6)"),
                      {counters.next(QStringLiteral("docd00.DBF"), QStringLiteral("AUTOINC")), double(numero),
                       riga += 10, st.textValue(0), st.doubleValue(1), st.doubleValue(1) * st.doubleValue(2)});
    }

    std::string broken() { return rules.stock(db()).join(QLatin1Char('\n')).toStdString(); }

    testsupport::DataRules rules;
};

TEST_F(YearOpeningTest, TheCheckerNamesAStockThatIsNotTheDocumentsCountedYearByYear)
{
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 100);
    EXPECT_EQ(broken(), "");
    // An opening document of the next year restates the closing stock: still 100.
    storeOpening(QStringLiteral("2025"));
    // The new year counts from nothing: what only the old year moved is 0.
    db().exec(QStringLiteral("UPDATE Listino SET GIACENZA = QUANT, SVENDITA = 0, SCARICO_VA = 0, "
                             "VALORE = ROUND(QUANT * COSTO, 2) WHERE INVENTARIO = 1"));
    EXPECT_EQ(broken(), "") << "the opening document counted on top of the year before";
    db().exec(QStringLiteral("UPDATE Listino SET QUANT = 200 WHERE CODICE = 'PRESA16'"));
    EXPECT_EQ(broken(), "article PRESA16 stock: QUANT 200.000 where the documents count 100.000 "
                        "(year by year, each year opened by its opening document)");
}

TEST_F(YearOpeningTest, TheWorkingYearsRecomputationCountsTheOpenedYearOnce)
{
    storeOpening(QStringLiteral("2025"));
    answers.defaultYesNo = true;
    changeYear(2025);
    ASSERT_EQ(window->GetWorkingYear(), QStringLiteral("2025"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 100);
    EXPECT_EQ(broken(), "");
}

} // namespace
