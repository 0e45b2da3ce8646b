// A new year opened on the sample company (PRESA16: 120 loaded, 12 out and 2
// back on the work site, 10 delivered: 100 at the end of December): its
// stock is the old year's closing stock counted once, whatever the way the
// year is opened, and the checker of the data's rules, counting on its own,
// agrees after every step.

#include "tests/support/PreviewPages.h"
#include "tests/documents/DocumentsFixture.h"
#include "tests/support/DataRules.h"

#include "core/StockCount.h"
#include "documents/TFIns.h"
#include "engine/Counters.h"
#include "reports/ReportDialogs.h"
#include "reports/TFPreview.h"
#include "reports/TFWizReport.h"
#include "shell/PrintCommands.h"
#include "warehouse/StockToolForms.h"

#include <QFileInfo>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolButton>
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
    // folder of its own, on 31/12 of its year (2024 unless said).
    void open(const QString &folder, int year = 2024)
    {
        if (window) {
            answers.defaultYesNo = false;
            window->close();
        }
        commands = nullptr;
        window.reset();
        clock.set(QDate(year, 12, 31).startOfDay());
        prg = dir.file(folder + QStringLiteral("/prg"));
        ws = dir.file(folder + QStringLiteral("/ws"));
        QDir().mkpath(prg);
        QDir().mkpath(ws);
        ASSERT_TRUE(documents::MakeSampleDataFolder(prg + QStringLiteral("/Doc"), QString::number(year), true));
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

    std::string broken()
    {
        return (rules.stock(db()) + rules.yearOpenings(db()) + rules.purchaseCosts(db()))
            .join(QLatin1Char('\n'))
            .toStdString();
    }

    // "Azzeramenti" on 31/12/2024, answered Yes: the SF of 2025.
    void yearEndReset()
    {
        clock.set(QDate(2024, 12, 31).startOfDay());
        answers.yesNoAnswers.push_back(true);
        trigger("MagazzinoAzzeramenti");
    }

    // The year changed as the person does, its recomputation answered.
    void changeYearAnswering(int year, bool recount)
    {
        // Said first of a year not opened yet: changed all the same.
        if (core::YearCarriesStockOver(db(), QString::number(year)))
            answers.yesNoAnswers.push_back(true);
        answers.yesNoAnswers.push_back(recount);
        changeYear(year);
        ASSERT_EQ(window->GetWorkingYear(), QString::number(year));
    }

    double openingQty(const QString &type, const QString &code)
    {
        return scalar(QStringLiteral("SELECT SUM(D.QTA) FROM docd00 D JOIN doct00 T ON T.NUMERO = D.NUMERO "
                                     "WHERE T.TIPODOC = ?1 AND T.ANNO = '2025' AND D.CODART = ?2"),
                      {type, code})
            .toDouble();
    }
    double cost(const QString &code)
    {
        return scalar(QStringLiteral("SELECT COSTO FROM Listino WHERE CODICE = ?1"), {code}).toDouble();
    }

    // A document typed as a person does: its type and number, the header
    // confirmed, the articles by "Inserimento veloce", calculated and saved.
    void typeDocument(const QString &type, const QString &who, const QList<std::pair<QString, double>> &items,
                      const QString &number = QStringLiteral("1"))
    {
        newDocument(type, number, who);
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

    // A new opening GI numbered `number` for F0001: its header
    // confirmed with "Fine", or left with "Annulla" when the window refuses it.
    void newOpening(const QString &number)
    {
        answers.inputAnswers.push_back(number);
        drivers.push_back(chooseType(QStringLiteral("GI")));
        drivers.push_back([](QDialog &form) {
            click(form, "Fine");
            if (form.isVisible())
                click(form, "Annulla");
        });
        commands->NewDocumentDialog({}, QStringLiteral("F0001"));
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

    // "Inventario" printed and saved as PDF from its preview: the PDF's
    // text line of the article `code` (pdftotext -layout), empty when the
    // tool is missing.
    QString inventoryPdfLine(const QString &code, const QString &name)
    {
        const QString pdf = dir.file(name + QStringLiteral(".pdf"));
        drivers.push_back([](QDialog &d) { click(d, "BitBtn1"); });
        reportDialogs.onModal = [this, pdf](QDialog &d) {
            d.show();
            QApplication::processEvents();
            if (auto *wizard = qobject_cast<reports::TFWizReport *>(&d)) {
                QTest::mouseClick(wizard->Anteprima, Qt::LeftButton);
            } else if (auto *preview = qobject_cast<reports::TFPreview *>(&d)) {
                reportDialogs.fileNames.push_back(pdf);
                QTest::mouseClick(preview->SavePdf, Qt::LeftButton);
            }
            return int(QDialog::Rejected);
        };
        trigger("MagazzinoCalcoloInventario");
        reportDialogs.onModal = nullptr;
        EXPECT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            return {};
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(10000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (line.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(code))
                return line.simplified();
        return QStringLiteral("no line of ") + code + QStringLiteral(" in: ") + text;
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
    EXPECT_EQ(warnings(), (QStringList{QStringLiteral("Scritto il documento di apertura del magazzino \"SF\" n. 1 del "
                                                     "01/01/2025 con le esistenze di fine 2024.\nPer lavorare nel 2025 "
                                                     "scegliere l'anno 2025 in \"Gestione anno contabile\"."),
                                      QStringLiteral(
                              "L'anno 2025 ha già il documento di apertura del magazzino SF n. 1 del 01/01/2025: le "
                              "esistenze di fine 2024 vi sono già riportate.\rPer riportarle di nuovo cancellare "
                              "prima quel documento.")}));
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
         {QStringLiteral("Vuoi veramente azzerare il magazzino ?\rChiude l'anno 2024: le esistenze di fine 2024 "
                         "vengono scritte nel documento di apertura \"SF\" del 01/01/2025."),
          RecountQuestion, RecountQuestion}},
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

    // A December document saved after 2025 is opened by hand: 2025 starts
    // from that count, which stays, and the person is told what the invoice
    // would have changed; it takes no cost away either.
    answers.yesNoAnswers = {true};
    changeYear(2024);
    clock.set(QDate(2024, 12, 31).startOfDay());
    answers.shown.clear();
    typeDocument(QStringLiteral("FA"), QStringLiteral("C0002"), {{QStringLiteral("INTER1P"), 4}}, QStringLiteral("90"));
    EXPECT_EQ(warnings(), QStringList{QStringLiteral(
                              "L'anno 2025 parte dall'inventario del documento di apertura del magazzino GI n. 1 del "
                              "01/01/2025, che resta com'è: questo documento ne avrebbe cambiato le esistenze di fine "
                              "2024 di INTER1P -4.")});
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 100);
    EXPECT_DOUBLE_EQ(cost("INTER1P"), inter);
    EXPECT_EQ(broken(), "");
}

// The late documents of a closed year. The sample's 2024 ends with PRESA16
// at 100; 2025 opens, a January invoice sells 10, and then a document of
// 2024 comes in: the stock, the opening and both inventories agree after
// each path.

const QString SfName = QStringLiteral("SF n. 1 del 01/01/2025");

struct LateWay {
    const char *name;
    bool reset; // the year opened by "Azzeramenti", otherwise by a "Giacenza iniziale" typed
    double openingAfter, stockAfter;
    QString told;
};

TEST_F(YearOpeningTest, ADecemberInvoiceSavedAfterTheNextYearIsOpenedReachesTheStockEitherWay)
{
    const LateWay ways[] = {
        {"\"Azzeramenti\": the opening is written again", true, 96, 86,
         QStringLiteral("Il documento di apertura del magazzino SF n. 1 del 01/01/2025 è stato scritto di nuovo con le "
                        "esistenze di fine 2024: PRESA16 da 100 a 96.")},
        {"typed by hand: the count stays, the person is told", false, 100, 90,
         QStringLiteral("L'anno 2025 parte dall'inventario del documento di apertura del magazzino GI n. 1 del "
                        "01/01/2025, che resta com'è: questo documento ne avrebbe cambiato le esistenze di fine 2024 "
                        "di PRESA16 -4.")},
    };
    int run = 0;
    for (const LateWay &way : ways) {
        SCOPED_TRACE(way.name);
        if (run++)
            open(QString::number(run));
        const QString type = way.reset ? QStringLiteral("SF") : QStringLiteral("GI");
        if (way.reset)
            yearEndReset();
        clock.set(QDate(2025, 1, 1).startOfDay());
        changeYearAnswering(2025, true);
        if (!way.reset)
            typeDocument(QStringLiteral("GI"), QStringLiteral("F0001"), {{QStringLiteral("PRESA16"), 100}});
        clock.set(QDate(2025, 1, 15).startOfDay());
        typeDocument(QStringLiteral("FA"), QStringLiteral("C0002"), {{QStringLiteral("PRESA16"), 10}});
        ASSERT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 90);
        ASSERT_EQ(broken(), "");

        // The invoice of 30/12/2024, typed in January with the year set back.
        changeYearAnswering(2024, false);
        clock.set(QDate(2024, 12, 30).startOfDay());
        answers.shown.clear();
        typeDocument(QStringLiteral("FA"), QStringLiteral("C0002"), {{QStringLiteral("PRESA16"), 4}}, QStringLiteral("90"));
        EXPECT_EQ(warnings(), QStringList{way.told});
        EXPECT_DOUBLE_EQ(openingQty(type, QStringLiteral("PRESA16")), way.openingAfter);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), way.stockAfter);
        EXPECT_EQ(broken(), "");

        // The inventory of 31/12/2024 holds the late invoice; January's
        // starts from the opening.
        clock.set(QDate(2025, 1, 16).startOfDay());
        EXPECT_EQ(printedInventoryRow(QStringLiteral("PRESA16")).value(QStringLiteral("QI")), QStringLiteral("96,00"));
        changeYearAnswering(2025, true);
        EXPECT_EQ(printedInventoryRow(QStringLiteral("PRESA16")).value(QStringLiteral("QI")),
                  QString::number(int(way.stockAfter)) + QStringLiteral(",00"));
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), way.stockAfter);
        EXPECT_EQ(broken(), "");
    }
}

// The sample's delivery note of 2024 (PRESA16 10) after "Azzeramenti":
// deleted, or turned into an invoice or a deferred invoice of January.
TEST_F(YearOpeningTest, AnOldYearsDeliveryNoteDeletedOrTransformedMovesItsGoodsOnce)
{
    struct Path {
        const char *name;
        const char *into; // the type it is turned into; none: deleted
        double opening, stock;
    };
    const Path paths[] = {
        {"deleted", nullptr, 110, 110},
        {"turned into a January invoice", "FA", 110, 100},
        {"turned into a deferred invoice", "FD", 110, 110},
    };
    int run = 0;
    for (const Path &p : paths) {
        SCOPED_TRACE(p.name);
        if (run++)
            open(QString::number(run));
        yearEndReset();
        ASSERT_DOUBLE_EQ(openingQty(QStringLiteral("SF"), QStringLiteral("PRESA16")), 100);
        clock.set(QDate(2025, 1, 15).startOfDay());
        answers.shown.clear();
        drivers.push_back(chooseType(QStringLiteral("BO")));
        drivers.push_back([](QDialog &list) {
            EXPECT_TRUE(clickRow(child<ui::DBGrid>(list, "DBGrid1"), QStringLiteral("NUMDOC"), QStringLiteral("1")));
            click(list, "BitBtn1");
            if (list.isVisible())
                click(list, "BitBtn2");
        });
        if (!p.into) {
            answers.yesNoAnswers = {true};
            trigger("FileCancella");
        } else {
            // Opened in its year, turned into a document of the new one.
            trigger("FileApri");
            ASSERT_EQ(session().TipoDoc(), QStringLiteral("BO"));
            changeYearAnswering(2025, false);
            ASSERT_EQ(session().TipoDoc(), QStringLiteral("BO"));
            answers.shown.clear();
            drivers.push_back(chooseType(QString::fromLatin1(p.into)));
            answers.inputAnswers.push_back(QStringLiteral("1"));
            drivers.push_back([](QDialog &dateForm) { click(dateForm, "BitBtn1"); });
            trigger("DocumentoTrasforma");
            ASSERT_EQ(session().TipoDoc(), QString::fromLatin1(p.into));
            EXPECT_EQ(scalar(QStringLiteral("SELECT ANNO FROM doct00 WHERE NUMERO = ?1"), {session().NrInt()}).toString(),
                      QStringLiteral("2025"));
        }
        const QStringList told = answers.texts(platform::ScriptedUserInteraction::Shown::Warning)
                                 + answers.texts(platform::ScriptedUserInteraction::Shown::Message);
        EXPECT_TRUE(told.join(u'|').contains(QStringLiteral("SF n. 1 del 01/01/2025 è stato scritto di nuovo con le "
                                                            "esistenze di fine 2024: CAVO3G25 da ")))
            << told.join(u'|').toStdString();
        EXPECT_DOUBLE_EQ(openingQty(QStringLiteral("SF"), QStringLiteral("PRESA16")), p.opening);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), p.stock);
        EXPECT_EQ(broken(), "");
    }
}

TEST_F(YearOpeningTest, AnOpeningGoesInTheYearOfItsDateAndAYearHasOne)
{
    // Typed in 2024, dated 01/01/2025: refused, naming 2025.
    clock.set(QDate(2025, 1, 1).startOfDay());
    answers.shown.clear();
    newOpening(QStringLiteral("1"));
    EXPECT_TRUE(warnings().contains(QStringLiteral(
        "Il documento di apertura del magazzino è datato 01/01/2025 e apre l'anno 2025, non l'anno di lavoro 2024.\r"
        "Per registrarlo scegliere prima l'anno 2025 in \"Gestione anno contabile\", oppure datarlo nel 2024.")))
        << warnings().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE TIPODOC = 'GI' AND DATA >= '2025-01-01'")).toInt(), 0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 100);
    EXPECT_EQ(broken(), "");

    // Beside the opening "Azzeramenti" wrote: refused, naming it.
    yearEndReset();
    clock.set(QDate(2025, 1, 2).startOfDay());
    changeYearAnswering(2025, true);
    answers.shown.clear();
    newOpening(QStringLiteral("1"));
    EXPECT_TRUE(warnings().contains(QStringLiteral(
        "L'anno 2025 ha già il documento di apertura del magazzino SF n. 1 del 01/01/2025, scritto da "
        "\"Azzeramenti\" con le esistenze di fine 2024.\rUn anno ha un solo documento di apertura: per registrare "
        "al suo posto un inventario cancellare prima quel documento.")))
        << warnings().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE ANNO = '2025'")).toInt(), 1);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 100);
    EXPECT_EQ(broken(), "");
}

TEST_F(YearOpeningTest, ASecondOpeningTypedByHandAddsOnlyWhenThePersonSaysSo)
{
    clock.set(QDate(2025, 1, 1).startOfDay());
    changeYearAnswering(2025, true);
    typeDocument(QStringLiteral("GI"), QStringLiteral("F0001"), {{QStringLiteral("PRESA16"), 100}});
    const QString question = QStringLiteral(
        "L'anno 2025 ha già il documento di apertura del magazzino GI n. 1 del 01/01/2025.\rQuesto documento si "
        "aggiunge a quello, come parte di un inventario registrato in più documenti?\r(Rispondendo No il documento "
        "non viene registrato.)");
    for (const bool adds : {false, true}) {
        SCOPED_TRACE(adds ? "adds" : "refused");
        answers.shown.clear();
        answers.yesNoAnswers = {adds};
        newOpening(QStringLiteral("2"));
        EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question), QStringList{question});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE TIPODOC = 'GI' AND ANNO = '2025'")).toInt(),
                  adds ? 2 : 1);
        answers.clear();
    }
    EXPECT_EQ(broken(), "");
}

// The last purchase cost by date: a purchase of 2025 dated 30/12/2024, at a
// cost the person set on the card, keeps it through every count; an
// article sold out keeps the cost it was bought at.
TEST_F(YearOpeningTest, ACountKeepsTheLastPurchaseCostByDateAndTheCostOfAnArticleSoldOut)
{
    // INTER1P sold out in December.
    const double inter = cost(QStringLiteral("INTER1P"));
    const double interStock = stock(QStringLiteral("INTER1P"));
    ASSERT_GT(interStock, 0);
    typeDocument(QStringLiteral("FA"), QStringLiteral("C0002"), {{QStringLiteral("INTER1P"), interStock}},
                 QStringLiteral("90"));
    ASSERT_DOUBLE_EQ(stock(QStringLiteral("INTER1P")), 0);
    yearEndReset();
    EXPECT_DOUBLE_EQ(cost(QStringLiteral("INTER1P")), inter);
    clock.set(QDate(2025, 1, 5).startOfDay());
    changeYearAnswering(2025, true);

    // The supplier's invoice of 30/12/2024 comes in January, filed in 2025,
    // its line at the cost the person set on the card (an older folder's
    // closing causal still sets the cost).
    db().exec(QStringLiteral("UPDATE CAUSMAG SET UCA = 1 WHERE CODICE = '02'"));
    db().exec(QStringLiteral("UPDATE Listino SET COSTO = 2.6 WHERE CODICE = 'PRESA16'"));
    clock.set(QDate(2024, 12, 30).startOfDay());
    typeDocument(QStringLiteral("FF"), QStringLiteral("F0001"), {{QStringLiteral("PRESA16"), 10}}, QStringLiteral("7"));
    clock.set(QDate(2025, 1, 6).startOfDay());
    const double bought = scalar(QStringLiteral("SELECT D.PREZZO2 / D.QTA FROM docd00 D JOIN doct00 T ON T.NUMERO = "
                                                "D.NUMERO WHERE T.TIPODOC = 'FF' AND D.CODART = 'PRESA16'"))
                              .toDouble();
    ASSERT_GT(bought, 0);
    ASSERT_EQ(scalar(QStringLiteral("SELECT DATA FROM doct00 WHERE TIPODOC = 'FF'")).toString(), QStringLiteral("2024-12-30"));
    answers.yesNoAnswers = {true};
    trigger("MagazzinoCalcoloEsistenze");
    EXPECT_NEAR(cost(QStringLiteral("PRESA16")), bought, 1e-9);
    EXPECT_DOUBLE_EQ(cost(QStringLiteral("INTER1P")), inter);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 110);
    EXPECT_EQ(broken(), "");
}

TEST_F(YearOpeningTest, AzzeramentiNamesTheYearItClosesAndRunsOnceTheYearHasEnded)
{
    // 2025 on 31/12/2024: refused before anything is asked.
    changeYearAnswering(2025, false);
    answers.shown.clear();
    trigger("MagazzinoAzzeramenti");
    EXPECT_EQ(warnings(), QStringList{QStringLiteral(
                              "L'anno 2025 non è ancora finito: \"Azzeramenti\" riporta nell'anno 2026 le esistenze "
                              "di fine 2025 e si esegue dal 31/12/2025, con anno contabile 2025.")});
    EXPECT_TRUE(answers.texts(platform::ScriptedUserInteraction::Shown::Question).isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE TIPODOC = 'SF'")).toInt(), 0);

    // 2024 on its last day: asked, naming the year and the opening's date.
    changeYearAnswering(2024, true);
    answers.shown.clear();
    answers.yesNoAnswers = {true};
    trigger("MagazzinoAzzeramenti");
    EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question),
              QStringList{QStringLiteral("Vuoi veramente azzerare il magazzino ?\rChiude l'anno 2024: le esistenze di "
                                         "fine 2024 vengono scritte nel documento di apertura \"SF\" del 01/01/2025.")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE TIPODOC = 'SF' AND ANNO = '2025'")).toInt(), 1);
    EXPECT_EQ(broken(), "");
}

TEST_F(YearOpeningTest, TheInventoryRemindsOfTheOpeningOnlyWhileItsYearHasNone)
{
    const QString reminder = QStringLiteral("Si ricorda che per un corretto calcolo dell'inventario è necessario\n"
                                            "aver eseguito lo storno di magazzino all'inizio dell'anno.\n"
                                            "Per chiarimenti sulla procedura contattare l'ASSISTENZA.");
    // 2024 opens with the sample's "Giacenza iniziale".
    answers.shown.clear();
    printedInventoryRow(QStringLiteral("PRESA16"));
    EXPECT_FALSE(warnings().contains(reminder));
    clock.set(QDate(2025, 1, 2).startOfDay());
    changeYearAnswering(2025, false);
    answers.shown.clear();
    printedInventoryRow(QStringLiteral("PRESA16"));
    EXPECT_TRUE(warnings().contains(reminder));
}

// The year's end with the figures a person met: PRESA16 ends December 2026
// at 115 (the sample's 100 and a supplier invoice of 15 at 2,60);
// "Azzeramenti" writes SF 1/2027 with 115; a January purchase of 5 gives 120;
// then the invoice of 30/12/2026 selling 4 is saved with the year set back.
// SF is written again with 111 and the person told; the stock is 116; the
// inventory of 31/12/2026 prints 111 / 288,60 and January's 116 / 301,60,
// read back from the PDF.
TEST_F(YearOpeningTest, TheLateDecemberInvoiceWithTheFiguresOfTheYearsEnd)
{
    open(QStringLiteral("figures"), 2026);
    ASSERT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 100);
    db().exec(QStringLiteral("UPDATE Listino SET COSTO = 2.6 WHERE CODICE = 'PRESA16'"));
    clock.set(QDate(2026, 12, 20).startOfDay());
    typeDocument(QStringLiteral("FF"), QStringLiteral("F0001"), {{QStringLiteral("PRESA16"), 15}}, QStringLiteral("41"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 115);
    EXPECT_DOUBLE_EQ(cost(QStringLiteral("PRESA16")), 2.6);

    // "Azzeramenti" on 31/12/2026: SF 1/2027 with 115.
    clock.set(QDate(2026, 12, 31).startOfDay());
    answers.yesNoAnswers = {true};
    answers.shown.clear();
    trigger("MagazzinoAzzeramenti");
    EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question),
              QStringList{QStringLiteral("Vuoi veramente azzerare il magazzino ?\rChiude l'anno 2026: le esistenze di "
                                         "fine 2026 vengono scritte nel documento di apertura \"SF\" del 01/01/2027.")});
    const auto sf = [this] {
        return scalar(QStringLiteral("SELECT SUM(D.QTA) FROM docd00 D JOIN doct00 T ON T.NUMERO = D.NUMERO WHERE T.TIPODOC = "
                                     "'SF' AND T.ANNO = '2027' AND D.CODART = 'PRESA16'"))
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(sf(), 115);

    // January: a purchase of 5.
    clock.set(QDate(2027, 1, 12).startOfDay());
    changeYearAnswering(2027, true);
    typeDocument(QStringLiteral("FF"), QStringLiteral("F0001"), {{QStringLiteral("PRESA16"), 5}}, QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 120);
    EXPECT_EQ(broken(), "");

    // The invoice of 30/12/2026 selling 4, saved with the year set back.
    changeYearAnswering(2026, false);
    clock.set(QDate(2026, 12, 30).startOfDay());
    answers.shown.clear();
    typeDocument(QStringLiteral("FA"), QStringLiteral("C0002"), {{QStringLiteral("PRESA16"), 4}}, QStringLiteral("90"));
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("Il documento di apertura del magazzino SF n. 1 del 01/01/2027 è stato "
                                                     "scritto di nuovo con le esistenze di fine 2026: PRESA16 da 115 a 111.")});
    EXPECT_DOUBLE_EQ(sf(), 111);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 116);
    EXPECT_DOUBLE_EQ(cost(QStringLiteral("PRESA16")), 2.6);
    EXPECT_EQ(broken(), "");

    // The inventory of 31/12/2026, then January's.
    clock.set(QDate(2027, 1, 13).startOfDay());
    const QString december = inventoryPdfLine(QStringLiteral("PRESA16"), QStringLiteral("inventario-2026"));
    if (!december.isEmpty()) {
        EXPECT_TRUE(december.endsWith(QStringLiteral("EUR 111,00 NR 288,60 2,60"))) << december.toStdString();
    }
    changeYearAnswering(2027, true);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 116);
    const QString january = inventoryPdfLine(QStringLiteral("PRESA16"), QStringLiteral("inventario-2027"));
    if (!january.isEmpty()) {
        EXPECT_TRUE(january.endsWith(QStringLiteral("EUR 116,00 NR 301,60 2,60"))) << january.toStdString();
    }
    EXPECT_EQ(broken(), "");

    // A "Giacenza iniziale" of 01/01/2027 for PRESA16 111 beside SF: refused
    // naming it, 116 stays (not 227).
    answers.shown.clear();
    answers.inputAnswers.push_back(QStringLiteral("2"));
    drivers.push_back(chooseType(QStringLiteral("GI")));
    drivers.push_back([](QDialog &form) {
        click(form, "Fine");
        if (form.isVisible())
            click(form, "Annulla");
    });
    clock.set(QDate(2027, 1, 1).startOfDay());
    commands->NewDocumentDialog({}, QStringLiteral("F0001"));
    EXPECT_TRUE(warnings().join(u'|').contains(QStringLiteral("SF n. 1 del 01/01/2027"))) << warnings().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 116);

    // "Azzeramenti" in 2027 on 17/12/2026: refused before asking, no SF of
    // 2028; a sale of 5 then leaves 111.
    clock.set(QDate(2026, 12, 17).startOfDay());
    answers.shown.clear();
    trigger("MagazzinoAzzeramenti");
    EXPECT_EQ(warnings(), QStringList{QStringLiteral(
                              "L'anno 2027 non è ancora finito: \"Azzeramenti\" riporta nell'anno 2028 le esistenze "
                              "di fine 2027 e si esegue dal 31/12/2027, con anno contabile 2027.")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE ANNO = '2028'")).toInt(), 0);
    clock.set(QDate(2027, 1, 14).startOfDay());
    typeDocument(QStringLiteral("FA"), QStringLiteral("C0002"), {{QStringLiteral("PRESA16"), 5}}, QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), 111);
    EXPECT_EQ(broken(), "");
}

} // namespace
