// A new year opened on the sample company (PRESA16: 120 loaded, 12 out and 2
// back on the work site, 10 delivered: 100 at the end of December): its
// stock is the old year's closing stock counted once, whatever the way the
// year is opened, and the checker of the data's rules, counting on its own,
// agrees after every step.

#include "tests/support/PreviewPages.h"
#include "tests/documents/DocumentsFixture.h"
#include "tests/support/DataRules.h"

#include "documents/TFIns.h"
#include "engine/Counters.h"
#include "reports/ReportDialogs.h"
#include "reports/TFPreview.h"
#include "reports/TFWizReport.h"
#include "shell/PrintCommands.h"
#include "warehouse/StockToolForms.h"

#include <QSpinBox>
#include "warehouse/WarehouseCommands.h"

namespace {

class YearOpeningTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        platform::setClock(&clock);
        open(QStringLiteral("a"));
    }

    // The main window on a new sample company (work site included) in a
    // folder of its own, on 31/12/2024.
    void open(const QString &folder)
    {
        if (window) {
            answers.defaultYesNo = false;
            window->close();
        }
        commands = nullptr;
        window.reset();
        clock.set(QDate(2024, 12, 31).startOfDay());
        prg = dir.file(folder + QStringLiteral("/prg"));
        ws = dir.file(folder + QStringLiteral("/ws"));
        QDir().mkpath(prg);
        QDir().mkpath(ws);
        ASSERT_TRUE(documents::MakeSampleDataFolder(prg + QStringLiteral("/Doc"), QStringLiteral("2024"), true));
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        window->findChild<shell::PrintCommands *>()->setDialogs(&reportDialogs);
        auto *warehouse = new warehouse::WarehouseCommands(*window);
        warehouse->runModal = [this](QDialog &d) { return runDialog(d); };
        answers.clear();
        rules = testsupport::DataRules();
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

    // A document typed as a person does: its type and number, the header
    // confirmed, the articles by "Inserimento veloce", calculated and saved.
    void typeDocument(const QString &type, const QString &who, const QList<std::pair<QString, double>> &items)
    {
        newDocument(type, QStringLiteral("1"), who);
        drivers.push_back([items](QDialog &d) {
            auto &form = static_cast<documents::TFIns &>(d);
            for (const auto &[code, qty] : items) {
                form.ComboBox1->setCurrentText(QStringLiteral("MAGAZZINO"));
                DocumentsFixture::type(form.Edit1, code.toLower());
                DocumentsFixture::type(form.Edit3, QString::number(qty));
                QTest::keyClick(form.Edit3, Qt::Key_Return);
            }
            click(d, "BitBtn2");
        });
        trigger("DocumentoInserimentoVeloce");
        drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
        trigger("CalcoliDocumento");
        trigger("FileSalva");
        EXPECT_FALSE(session().Modificato());
    }

    // "Inventario" printed without a template: the texts of each row of the
    // preview's first page, by field, for the row whose code is `code`.
    QMap<QString, QString> printedInventoryRow(const QString &code)
    {
        drivers.push_back([](QDialog &d) { click(d, "BitBtn1"); });
        reports::PageModel model;
        reportDialogs.onModal = testsupport::KeepPreviewPages(model);
        trigger("MagazzinoCalcoloInventario");
        QMap<QString, QString> row;
        if (model.pageCount() < 1)
            return row;
        const reports::Page &page = model.pages[0];
        for (const reports::PageItem *c : page.itemsNamed(QStringLiteral("CODICE")))
            if (c->text.trimmed() == code)
                for (const reports::PageItem &item : page.items)
                    if (item.kind == reports::PageItem::Text && !item.name.isEmpty()
                        && qAbs(item.rect.top() - c->rect.top()) < 0.5)
                        row.insert(item.name, item.text.trimmed());
        return row;
    }

    testsupport::DataRules rules;
    reports::ScriptedReportDialogs reportDialogs;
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


TEST_F(YearOpeningTest, ASecondYearEndResetIsRefusedOnceTheNextYearIsOpened)
{
    answers.yesNoAnswers = {true, true};
    trigger("MagazzinoAzzeramenti");
    trigger("MagazzinoAzzeramenti");
    EXPECT_EQ(warnings(), QStringList{QStringLiteral(
                              "L'anno 2025 ha già il documento di apertura del magazzino SF n. 1 del 01/01/2025: le "
                              "esistenze di fine 2024 vi sono già riportate.\rPer riportarle di nuovo cancellare "
                              "prima quel documento.")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE TIPODOC = 'SF'")).toInt(), 1);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 100);
    EXPECT_EQ(broken(), "");
}

TEST_F(YearOpeningTest, TheInventorysPrintShowsItsQuantityAndValueAlsoWhenEveryRowHolds0)
{
    // 2023: no document of the sample counts yet.
    answers.yesNoAnswers.push_back(true);
    changeYear(2023);
    ASSERT_EQ(window->GetWorkingYear(), QStringLiteral("2023"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 0);
    const QMap<QString, QString> row = printedInventoryRow(QStringLiteral("PRESA16"));
    EXPECT_EQ(row.value(QStringLiteral("QI")), QStringLiteral("0,00"));
    EXPECT_EQ(row.value(QStringLiteral("VI")), QStringLiteral("0,00"));
}

const QString CarryOver = QStringLiteral(
    "L'anno 2025 non ha ancora un documento di apertura del magazzino: le sue esistenze proseguono da quelle degli "
    "anni precedenti.\nPer riportare una volta sola le esistenze di fine 2024 rispondere No ed eseguire "
    "\"Azzeramenti\" (menu Magazzino) con anno contabile 2024, oppure registrare nell'anno 2025 un documento "
    "\"Giacenza iniziale\" datato 01/01/2025.");
const QString RecountQuestion = QStringLiteral("Vuoi veramente ricalcolare le esistenze dell'anno corrente?");

enum class OpeningStep { Reset, ChangeYear, TypeOpening, RecountYear };

// The three ways a person opens 2025: the questions asked on the way (each
// answered Yes unless listed in `noTo`).
struct OpeningWay {
    const char *name;
    const char *openingType;
    std::vector<OpeningStep> steps;
    QStringList questions;
    QStringList noTo;
};

TEST_F(YearOpeningTest, EachWayOfOpeningTheYearCountsDecembersStockOnceAndTheInventorySaysTheSame)
{
    const OpeningWay ways[] = {
        {"\"Azzeramenti\", then the year changed", "SF",
         {OpeningStep::Reset, OpeningStep::ChangeYear, OpeningStep::RecountYear},
         {QStringLiteral("Vuoi veramente azzerare il magazzino ?"), RecountQuestion, RecountQuestion}},
        {"the year changed without its recomputation, then the opening document typed", "GI",
         {OpeningStep::ChangeYear, OpeningStep::TypeOpening, OpeningStep::RecountYear},
         {CarryOver + QStringLiteral("\nCambiare comunque l'anno contabile?"), CarryOver + u'\n' + RecountQuestion, RecountQuestion},
         {CarryOver + u'\n' + RecountQuestion}},
        {"the year changed, then the opening document typed as the message says", "GI",
         {OpeningStep::ChangeYear, OpeningStep::TypeOpening, OpeningStep::RecountYear},
         {CarryOver + QStringLiteral("\nCambiare comunque l'anno contabile?"), CarryOver + u'\n' + RecountQuestion, RecountQuestion}},
    };
    int run = 0;
    for (const OpeningWay &way : ways) {
        SCOPED_TRACE(way.name);
        if (run++)
            open(QString::number(run));
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 100) << "at 31/12/2024";
        for (const QString &q : way.questions)
            answers.yesNoAnswers.push_back(!way.noTo.contains(q));
        QStringList asked;
        for (OpeningStep s : way.steps) {
            answers.shown.clear();
            switch (s) {
            case OpeningStep::Reset:
                trigger("MagazzinoAzzeramenti");
                break;
            case OpeningStep::ChangeYear:
                clock.set(QDate(2025, 1, 1).startOfDay());
                changeYear(2025);
                break;
            case OpeningStep::TypeOpening:
                typeDocument(QStringLiteral("GI"), QStringLiteral("F0001"), {{QStringLiteral("PRESA16"), 100}});
                break;
            case OpeningStep::RecountYear:
                trigger("MagazzinoCalcoloEsistenzeAnnoCorrente");
                break;
            }
            asked << answers.texts(platform::ScriptedUserInteraction::Shown::Question);
            EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 100) << int(s);
            EXPECT_EQ(broken(), "") << int(s);
        }
        EXPECT_EQ(asked, way.questions);
        EXPECT_TRUE(answers.yesNoAnswers.empty());
        EXPECT_EQ(window->GetWorkingYear(), QStringLiteral("2025"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE ANNO = '2025'")).toInt(), 1);

        // The inventory of 2025, printed: 100 at the cost of 2.10.
        const QMap<QString, QString> row = printedInventoryRow(QStringLiteral("PRESA16"));
        EXPECT_EQ(row.value(QStringLiteral("QI")), QStringLiteral("100,00"));
        EXPECT_EQ(row.value(QStringLiteral("VI")), QStringLiteral("210,00"));

        // A sale in January.
        clock.set(QDate(2025, 1, 15).startOfDay());
        typeDocument(QStringLiteral("FA"), QStringLiteral("C0002"), {{QStringLiteral("PRESA16"), 10}});
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 90);
        EXPECT_EQ(broken(), "");

        // The opening document deleted: 2025 goes on from December's 100 again.
        drivers.push_back(chooseType(QString::fromLatin1(way.openingType)));
        drivers.push_back([](QDialog &list) {
            EXPECT_TRUE(clickRow(child<ui::DBGrid>(list, "DBGrid1"), QStringLiteral("NUMDOC"), QStringLiteral("1")));
            click(list, "BitBtn1");
            if (list.isVisible())
                click(list, "BitBtn2");
        });
        answers.yesNoAnswers = {true};
        trigger("FileCancella");
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE TIPODOC = ?1 AND ANNO = '2025'"), {way.openingType}).toInt(), 0);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 90);
        EXPECT_EQ(broken(), "");
    }
}

// The count that follows saving an opening document, or any document once a
// later year is opened, keeps the articles' costs where no counted line sets
// one: INTER1P, left out of the opening document, keeps its cost.
TEST_F(YearOpeningTest, ACountAfterASaveKeepsTheCostsNoCountedLineSets)
{
    const auto cost = [this](const char *code) {
        return scalar(QStringLiteral("SELECT COSTO FROM Listino WHERE CODICE = ?1"), {QString::fromLatin1(code)}).toDouble();
    };
    const double inter = cost("INTER1P");
    ASSERT_GT(inter, 0);
    answers.yesNoAnswers = {true, true};
    clock.set(QDate(2025, 1, 1).startOfDay());
    changeYear(2025);
    typeDocument(QStringLiteral("GI"), QStringLiteral("F0001"), {{QStringLiteral("PRESA16"), 100}});
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 100);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("INTER1P")), 0);
    EXPECT_DOUBLE_EQ(cost("INTER1P"), inter);
    EXPECT_EQ(broken(), "");

    // A December document saved after 2025 is opened counts no more, and
    // takes no cost away either.
    answers.yesNoAnswers = {true};
    changeYear(2024);
    clock.set(QDate(2024, 12, 31).startOfDay());
    typeDocument(QStringLiteral("FA"), QStringLiteral("C0002"), {{QStringLiteral("INTER1P"), 4}});
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 100);
    EXPECT_DOUBLE_EQ(cost("INTER1P"), inter);
    EXPECT_EQ(broken(), "");
}

} // namespace
