// A price stored on a line stays through every calculation that does not
// name it. The save's calculation totals the lines as they stand, whatever
// path brought them (typed, reopened, transformed, pasted, imported from
// work-site reports); "Calcola documento" and the print's question name
// the lines whose price they would change, with the old and the new price,
// and reprice them or keep them as "Prezzo fisso"; the line editor's OK
// prices only what the person changed, as the calculation does, a
// customer's discount without an end date included.

#include "tests/catalog/WindowFixture.h"

#include "core/Recalc.h"
#include "documents/DocumentFiles.h"
#include "documents/LinesGrid.h"
#include "documents/TFLTDoc.h"
#include "documents/TFRRic.h"
#include "documents/TFRiga.h"
#include "engine/Table.h"
#include "printing/TFStampaDoc.h"
#include "reports/ReportDialogs.h"
#include "reports/TFPreview.h"
#include "shell/PrintCommands.h"
#include "ui/DBEdit.h"

#include <QProcess>
#include <QToolButton>
#include <QStandardPaths>

namespace {

const QString CalcQuestion = QStringLiteral("Documento non calcolato.  Vuoi eseguire il ricalcolo ora?");

class KeptPricesTest : public WindowFixture {
protected:
    // Ctrl+S answered: "Sì" calculates, "No" stores the document as it is.
    void save(bool calculate)
    {
        answers.clear();
        answers.yesNoAnswers = {calculate};
        ctrlS();
        EXPECT_FALSE(session().Modificato());
    }
    // A warehouse line with its price typed in "Riga di dettaglio"; its RIGA.
    double typedLine(const QString &code, double quantity, const QString &price)
    {
        double riga = -1;
        EXPECT_TRUE(commands->InsertWarehouseLine(code, riga, quantity));
        if (!price.isEmpty())
            typeInLineEditor("PREZZO", price);
        return riga;
    }
    // Leaves the open document for a new quote, then opens the stored one
    // from the list, as a person does.
    void reopen(const QString &type, const QString &number)
    {
        answers.inputAnswers.push_back(QString::number(++m_quotes));
        drivers.push_back(chooseType(QStringLiteral("PR")));
        drivers.push_back([](QDialog &form) { click(form, "Fine"); });
        trigger("FileNuovo");
        drivers.push_back(chooseType(type));
        drivers.push_back([number](QDialog &list) {
            EXPECT_TRUE(clickRow(child<ui::DBGrid>(list, "DBGrid1"), QStringLiteral("NUMDOC"), number));
            click(list, "BitBtn1");
        });
        trigger("FileApri");
        ASSERT_TRUE(drivers.empty());
    }
    QVariant storedLine(qint64 numero, double riga, const char *field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM docd00 WHERE NUMERO = ?1 AND RIGA = ?2").arg(QLatin1String(field)),
                      {numero, riga});
    }
    QVariant header(qint64 numero, const char *field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM doct00 WHERE NUMERO = ?1").arg(QLatin1String(field)), {numero});
    }
    // The open document's working line of a RIGA.
    engine::Field &working(double riga, const char *field)
    {
        engine::Table &d = *tmp().Documento;
        EXPECT_TRUE(d.locate(QStringLiteral("RIGA"), {riga}));
        return d.fieldByName(QLatin1String(field));
    }
    QStringList questions() const { return answers.texts(platform::ScriptedUserInteraction::Shown::Question); }
    int m_quotes = 0;
};

} // namespace

// Typed, saved with "No", reopened and saved with "Sì": the prices stay as
// typed and the totals are theirs. A supplier's invoice keeps its own price
// after a later purchase at another one.
TEST_F(KeptPricesTest, AReopenedDocumentSavedWithYesKeepsItsStoredPrices)
{
    startCatalog();
    struct Line {
        const char *code;
        double quantity;
        const char *typed;
        double price;
    };
    struct Case {
        const char *type, *customer, *number;
        std::vector<Line> lines;
        double goods;
        const char *laterPurchase; // another invoice of the first article at this price, saved in between
    };
    const Case cases[] = {
        {"FA", "C0002", "3", {{"PRESA16", 10, "4,00", 4.00}, {"LED18", 2, "29,00", 29.00}}, 98.20, nullptr}, // with 2 × 0,10 RAEE
        {"FF", "F0001", "2", {{"CAVO3G15", 99, "1,10", 1.10}}, 108.90, "1,30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const qint64 numero = newDocument(QLatin1String(c.type), QLatin1String(c.number), QLatin1String(c.customer));
        ASSERT_GE(numero, 0);
        std::vector<double> rows;
        for (const Line &l : c.lines)
            rows.push_back(typedLine(QLatin1String(l.code), l.quantity, QLatin1String(l.typed)));
        save(false);
        ASSERT_EQ(header(numero, "CALCOLATO").toInt(), 0);
        if (c.laterPurchase) {
            ASSERT_GE(newDocument(QLatin1String(c.type), QString::number(QByteArray(c.number).toInt() + 1),
                                  QLatin1String(c.customer)),
                      0);
            typedLine(QLatin1String(c.lines[0].code), 10, QLatin1String(c.laterPurchase));
            save(true);
        }
        reopen(QLatin1String(c.type), QLatin1String(c.number));
        ASSERT_EQ(session().NrInt(), numero);
        save(true); // no window opens: a dialog would find no driver
        EXPECT_EQ(questions(), QStringList{CalcQuestion});
        EXPECT_EQ(header(numero, "CALCOLATO").toInt(), 1);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_NEAR(storedLine(numero, rows[i], "PREZZO").toDouble(), c.lines[i].price, 1e-9) << c.lines[i].code;
            EXPECT_NEAR(storedLine(numero, rows[i], "PREZZO2").toDouble(), c.lines[i].price * c.lines[i].quantity,
                        0.005);
            EXPECT_EQ(storedLine(numero, rows[i], "FIX").toInt(), 0);
        }
        EXPECT_NEAR(header(numero, "TOTMERCE").toDouble(), c.goods, 0.005);
        EXPECT_NEAR(header(numero, "IMPONIBILE").toDouble(), c.goods, 0.005);
        EXPECT_NEAR(header(numero, "IVA").toDouble(), std::round(c.goods * 22) / 100, 0.005);
    }
}

// "Calcola documento" names each line whose price it would change, with the
// old and the new price: "Sì" reprices them, "No" keeps them as "Prezzo
// fisso", "Annulla" calculates nothing. A line at its article's price is not
// named.
TEST_F(KeptPricesTest, TheCalculationNamesTheLinesItWouldRepriceAndKeepsThemWhenAsked)
{
    startCatalog();
    struct Case {
        const char *name;
        std::optional<bool> answer;
        double price; // of the typed line afterwards
        bool fixed;
        bool calculated;
    };
    const Case cases[] = {
        {"reprice", true, 4.90, false, true},
        {"keep as fixed", false, 4.00, true, true},
        {"cancel", std::nullopt, 4.00, false, false},
    };
    int number = 40;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(newDocument(QStringLiteral("FA"), QString::number(++number)), 0);
        const double typed = typedLine(QStringLiteral("PRESA16"), 10, QStringLiteral("4,00"));
        const double listed = typedLine(QStringLiteral("CAVO3G15"), 5, QString());
        answers.clear();
        answers.yesNoCancelAnswers = {c.answer};
        drivers.push_back([](QDialog &recalc) { click(recalc, "BitBtn1"); });
        trigger("CalcoliDocumento");
        ASSERT_TRUE(drivers.empty());
        const QStringList asked = questions();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(QStringLiteral("Riga %1: prezzo 4,00 → 4,90").arg(typed))) << asked[0].toStdString();
        EXPECT_FALSE(asked[0].contains(QStringLiteral("Riga %1:").arg(listed))) << asked[0].toStdString();
        EXPECT_NEAR(working(typed, "PREZZO").asFloat(), c.price, 1e-9);
        EXPECT_EQ(working(typed, "FIX").asBoolean(), c.fixed);
        EXPECT_NEAR(working(listed, "PREZZO").asFloat(), 1.20, 1e-9);
        EXPECT_EQ(session().Calcolato(), c.calculated);
        // Calculated: the totals of the prices kept; again, nothing left to name.
        if (c.calculated) {
            EXPECT_NEAR(dati().workingTotals().Value(*dati().DocT00, QStringLiteral("TOTMERCE")).toDouble(),
                        10 * c.price + 6.00, 0.005);
            answers.clear();
            drivers.push_back([](QDialog &recalc) { click(recalc, "BitBtn1"); });
            trigger("CalcoliDocumento");
            EXPECT_TRUE(questions().isEmpty()) << questions().join(" | ").toStdString();
            EXPECT_NEAR(working(typed, "PREZZO").asFloat(), c.price, 1e-9);
        }
        save(false);
    }
}

// Lines that reach a document by another path than typing keep their
// stored prices through the save's calculation: lines pasted from a quote,
// an order transformed into a delivery note and that into an invoice.
TEST_F(KeptPricesTest, LinesBroughtByOtherPathsKeepTheirPricesThroughTheSave)
{
    startCatalog();

    // Pasted: "Copia righe" on a quote, "Incolla righe" into an invoice.
    ASSERT_GE(newDocument(QStringLiteral("PR"), QStringLiteral("50")), 0);
    typedLine(QStringLiteral("MAGN16"), 3, QStringLiteral("15,00"));
    typedLine(QStringLiteral("LED18"), 2, QStringLiteral("27,00"));
    // Every line selected in the grid's selection mode.
    if (!commands->linesGrid().SelectionMode())
        trigger("DocumentoBloccaSblocca");
    window->DBGrid1->selectAll();
    trigger("DocumentoCopiaRighe");
    trigger("DocumentoBloccaSblocca");
    save(false);
    const qint64 invoice = newDocument(QStringLiteral("FA"), QStringLiteral("50"));
    trigger("DocumentoIncollaRighe");
    ASSERT_EQ(lines().size(), 2);
    save(true);
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(PREZZO, ' ') FROM (SELECT PREZZO FROM docd00 WHERE NUMERO = "
                                    "?1 ORDER BY RIGA)"),
                     {invoice})
                  .toString(),
              QStringLiteral("15.0 27.0"));
    EXPECT_NEAR(header(invoice, "TOTMERCE").toDouble(), 99.20, 0.005); // with 2 × 0,10 RAEE

    // Transformed: an order into a delivery note, reopened, into an invoice.
    const qint64 order = newDocument(QStringLiteral("OC"), QStringLiteral("51"));
    typedLine(QStringLiteral("PRESA16"), 10, QStringLiteral("4,00"));
    typedLine(QStringLiteral("LED18"), 2, QStringLiteral("29,00"));
    save(false);
    for (const auto &step : {std::pair{"BO", "51"}, std::pair{"FA", "52"}}) {
        const char *to = step.first, *number = step.second;
        SCOPED_TRACE(to);
        reopen(session().TipoDoc(), QString::number(header(order, "NUMDOC").toInt()));
        drivers.push_back([type = to](QDialog &chooser) {
            EXPECT_TRUE(clickType(chooser, QLatin1String(type)));
            click(chooser, "BitBtn1");
        });
        answers.clear();
        answers.inputAnswers.push_back(QLatin1String(number));
        drivers.push_back([](QDialog &dateForm) { click(dateForm, "BitBtn1"); });
        trigger("DocumentoTrasforma");
        ASSERT_TRUE(drivers.empty());
        ASSERT_EQ(session().TipoDoc(), QLatin1String(to));
        save(true);
        EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(PREZZO, ' ') FROM (SELECT PREZZO FROM docd00 WHERE "
                                        "NUMERO = ?1 ORDER BY RIGA)"),
                         {order})
                      .toString(),
                  QStringLiteral("4.0 29.0"));
    }
    EXPECT_NEAR(header(order, "TOTMERCE").toDouble(), 98.20, 0.005);

}

// Lines brought into a new document from files keep their typed prices
// through the save's calculation: an exported delivery note or supplier's
// invoice taken in by "Importa documento", a quote's lines saved by "Salva
// come blocco" and taken in by "Inserisci blocco". The supplier's price, not
// the card's, becomes the article's last purchase cost.
TEST_F(KeptPricesTest, LinesBroughtFromFilesKeepTheirPricesThroughTheSave)
{
    startCatalog();
    auto *files = commands->findChild<documents::DocumentFiles *>(QStringLiteral("DocumentFiles"));
    ASSERT_NE(files, nullptr);
    QString file; // the name every file box answers
    files->chooseSaveFile = [&file](const QString &, const QString &, const QString &) {
        return std::optional<QString>(file);
    };
    commands->host().chooseFile = [&file](const QString &, const QString &) { return std::optional<QString>(file); };
    struct Line {
        const char *code;
        double quantity;
        const char *typed;
    };
    struct Case {
        const char *from, *to, *counterpart, *number;
        bool block; // else exported and imported
        std::vector<Line> lines;
        const char *prices; // stored, in line order
        double goods;
        const char *costOf; // an article whose last purchase cost becomes its typed price
    };
    const Case cases[] = {
        {"BO", "FA", "C0002", "90", false, {{"PRESA16", 5, "4,00"}, {"DIFF25", 1, "40,00"}}, "4.0 40.0", 60.00, nullptr},
        {"FF", "FF", "F0001", "90", false, {{"DIFF25", 5, "20,00"}}, "20.0", 100.00, "DIFF25"},
        {"PR", "FA", "C0002", "91", true, {{"MAGN16", 3, "15,00"}, {"LED18", 2, "27,00"}}, "15.0 27.0", 99.20,
         nullptr}, // with 2 × 0,10 RAEE
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " into " + c.to);
        const QString counterpart = QLatin1String(c.counterpart);
        ASSERT_GE(newDocument(QLatin1String(c.from), QLatin1String(c.number), counterpart), 0);
        for (const Line &l : c.lines)
            typedLine(QLatin1String(l.code), l.quantity, QLatin1String(l.typed));
        // The source is left unsaved: only the lines brought in are stored.
        file = dir.file(QStringLiteral("%1%2").arg(QLatin1String(c.from), QLatin1String(c.number)));
        trigger(c.block ? "FileSalvaBlocco" : "FileEsporta");
        const qint64 numero = newDocument(QLatin1String(c.to), QString::number(QByteArray(c.number).toInt() + 1), counterpart);
        ASSERT_GE(numero, 0);
        if (c.block) {
            file += QStringLiteral(".bl1");
            drivers.push_back([](QDialog &preview) { click(preview, "BitBtn1"); }); // "&Importa"
            trigger("InserisciBlocco");
        } else {
            file += QStringLiteral(".es1");
            answers.yesNoAnswers = {true}; // the open document is overwritten
            trigger("FileImporta");
        }
        ASSERT_TRUE(drivers.empty());
        ASSERT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(lines().size(), static_cast<qsizetype>(c.lines.size()));
        if (c.costOf) {
            ASSERT_NEAR(stock(QLatin1String(c.costOf), "COSTO"), 24.80, 1e-9); // the card's
        }
        save(true);
        EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(PREZZO, ' ') FROM (SELECT PREZZO FROM docd00 WHERE NUMERO = "
                                        "?1 ORDER BY RIGA)"),
                         {numero})
                      .toString(),
                  QLatin1String(c.prices));
        EXPECT_EQ(header(numero, "CALCOLATO").toInt(), 1);
        EXPECT_NEAR(header(numero, "TOTMERCE").toDouble(), c.goods, 0.005);
        EXPECT_NEAR(header(numero, "IVA").toDouble(), std::round(c.goods * 22) / 100, 0.005);
        if (c.costOf) {
            EXPECT_NEAR(stock(QLatin1String(c.costOf), "COSTO"), 20.00, 1e-9);
        }
    }
}

// Delivery notes with typed prices grouped into a "Fattura differita da DDT"
// by "Inserisci documento": the save with "Sì" keeps them; "Calcola
// documento" names them, with both prices, before it reprices.
TEST_F(KeptPricesTest, GroupedDeliveryNotesKeepTheirTypedPricesThroughTheSaveAndAreNamedByTheCalculation)
{
    startCatalog();
    for (const char *number : {"80", "81"}) {
        ASSERT_GE(newDocument(QStringLiteral("BO"), QLatin1String(number)), 0);
        typedLine(QStringLiteral("PRESA16"), 10, QStringLiteral("4,00"));
        save(false);
    }
    const qint64 invoice = newDocument(QStringLiteral("FD"), QStringLiteral("80"));
    drivers.push_back(chooseType(QStringLiteral("BO")));
    drivers.push_back([](QDialog &d) {
        auto &list = static_cast<documents::TFLTDoc &>(d);
        list.DBGrid1->selectAll();
        click(d, "BtnImporta");
    });
    trigger("InserisciDocumento");
    ASSERT_TRUE(drivers.empty());
    const auto prices = [&] {
        return scalar(QStringLiteral("SELECT group_concat(PREZZO, ' ') FROM (SELECT PREZZO FROM docd00 WHERE NUMERO = "
                                     "?1 AND CODART = 'PRESA16' ORDER BY RIGA)"),
                      {invoice})
            .toString();
    };
    save(true);
    EXPECT_EQ(prices(), QStringLiteral("4.0 4.0"));
    EXPECT_NEAR(header(invoice, "TOTMERCE").toDouble(), 80.00, 0.005);

    answers.clear();
    answers.yesNoCancelAnswers = {false};
    drivers.push_back([](QDialog &recalc) { click(recalc, "BitBtn1"); });
    trigger("CalcoliDocumento");
    const QStringList asked = questions();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].count(QStringLiteral("prezzo 4,00 → 4,90")), 2) << asked[0].toStdString();
    save(false);
    EXPECT_EQ(prices(), QStringLiteral("4.0 4.0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(FIX) FROM docd00 WHERE NUMERO = ?1 AND CODART = 'PRESA16'"), {invoice}).toInt(), 2);
}

// The line editor's OK on a calculated line of a customer with a discount:
// a note leaves the price as the calculation made it; a quantity prices the
// line as the calculation does. The customer's discount has no end date and
// applies.
TEST_F(KeptPricesTest, TheLineEditorPricesOnlyWhatWasChangedAsTheCalculationDoes)
{
    startCatalog();
    db().exec(QStringLiteral("INSERT INTO Listini (LISTINO, DESCRIZION, TIPOPRZ, SCBASE, SCEXTRA, RICEXTRA, PROMOZIONI, "
                             "SCCLIENTE, PRECISIONE, RICGEN, SCGEN, FISSO) VALUES ('RV', 'RIVENDITORI', 0, 0, 0, 0, 0, 1, "
                             "1, 0, 0, 0)"));
    db().exec(QStringLiteral("UPDATE CLI00 SET LISTINO = 'RV' WHERE CODICE = 'C0001'"));
    db().exec(QStringLiteral("INSERT INTO sco00 (CODCLI, SIGF, FAMIGLIA, SCONTO1, SCONTO2, SCONTO3, RICARICO, DATA) "
                             "VALUES ('C0001', 'BTI', '', 10, 5, 0, 0, NULL)"));
    ASSERT_GE(newDocument(QStringLiteral("FA"), QStringLiteral("60"), QStringLiteral("C0001")), 0);
    ASSERT_EQ(dati().DocT00->fieldByName(QStringLiteral("LISTINO")).asString().trimmed(), QStringLiteral("RV"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertPriceListLine(QStringLiteral("ELN"), QStringLiteral("BTI-N4301"), riga));
    const double customerPrice = 21.033; // 24,60 less 10 % less 5 %, to two more decimals
    // A new line is priced as the calculation prices it.
    EXPECT_NEAR(working(riga, "PREZZO1").asFloat(), customerPrice, 1e-9);

    drivers.push_back([](QDialog &recalc) { click(recalc, "BitBtn1"); });
    trigger("CalcoliDocumento");
    EXPECT_TRUE(questions().isEmpty()) << questions().join(" | ").toStdString();
    EXPECT_NEAR(working(riga, "PREZZO1").asFloat(), customerPrice, 1e-9);
    ASSERT_TRUE(session().Calcolato());

    typeInLineEditor("NOTE", QStringLiteral("consegnare in cantiere"));
    EXPECT_NEAR(working(riga, "PREZZO1").asFloat(), customerPrice, 1e-9);
    EXPECT_NEAR(working(riga, "PREZZO2").asFloat(), 21.03, 1e-9);
    EXPECT_TRUE(session().Calcolato());

    typeInLineEditor("QTA", QStringLiteral("3"));
    EXPECT_NEAR(working(riga, "PREZZO1").asFloat(), customerPrice, 1e-9);
    EXPECT_NEAR(working(riga, "PREZZO2").asFloat(), 63.10, 1e-9);
    EXPECT_NEAR(working(riga, "PREZZO").asFloat(), 24.60, 1e-9);
}

namespace {

class KeptPricesPrintTest : public KeptPricesTest {
protected:
    void SetUp() override
    {
        programsWithTheShippedTemplate();
        KeptPricesTest::SetUp();
    }
    // "Stampa documento" of the open document into a PDF: its text.
    QString printed(const QString &name)
    {
        const QString pdf = dir.file(name);
        auto *print = window->findChild<shell::PrintCommands *>(QStringLiteral("PrintCommands"));
        EXPECT_NE(print, nullptr);
        if (!print)
            return {};
        print->setDialogs(&dialogs);
        dialogs.onModal = [this, pdf](QDialog &d) {
            d.show();
            QApplication::processEvents();
            if (auto *form = qobject_cast<printing::TFStampaDoc *>(&d)) {
                click(*form, "Button2");
            } else if (auto *preview = qobject_cast<reports::TFPreview *>(&d)) {
                dialogs.fileNames.push_back(pdf);
                QTest::mouseClick(preview->SavePdf, Qt::LeftButton);
            }
            d.hide();
            return 0;
        };
        trigger("FileStampaDocumento");
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(20000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    reports::ScriptedReportDialogs dialogs;
};

} // namespace

// A reopened invoice printed with "Stampa documento": its question answered
// "Sì", "Ricalcolo documento" OK, the typed price named and kept as "Prezzo
// fisso"; the PDF read back shows the typed price and its total.
TEST_F(KeptPricesPrintTest, TheReopenedInvoicesPrintNamesTheTypedPriceAndPrintsItWhenKept)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    startCatalog();
    const qint64 numero = newDocument(QStringLiteral("FA"), QStringLiteral("70"));
    const double riga = typedLine(QStringLiteral("DIFF25"), 1, QStringLiteral("40,00"));
    save(false);
    reopen(QStringLiteral("FA"), QStringLiteral("70"));
    ASSERT_EQ(session().NrInt(), numero);

    answers.clear();
    answers.yesNoAnswers = {true};
    answers.yesNoCancelAnswers = {false};
    drivers.push_back([](QDialog &recalc) { click(recalc, "BitBtn1"); });
    const QString text = printed(QStringLiteral("fattura70.pdf"));
    ASSERT_TRUE(drivers.empty());
    const QStringList asked = questions();
    ASSERT_EQ(asked.size(), 2) << asked.join(" | ").toStdString();
    EXPECT_EQ(asked[0], CalcQuestion);
    EXPECT_TRUE(asked[1].contains(QStringLiteral("Riga %1: prezzo 40,00 → 46,00").arg(riga))) << asked[1].toStdString();
    EXPECT_NEAR(working(riga, "PREZZO").asFloat(), 40.00, 1e-9);
    EXPECT_TRUE(working(riga, "FIX").asBoolean());

    EXPECT_TRUE(text.contains(QStringLiteral("40,00"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("46,00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("8,80"))) << text.toStdString(); // 22 % VAT of 40,00
}

// A new invoice's line of a warehouse article at a typed price, saved with
// "Sì": the price stays, and the line takes the article's code, which the
// print shows in its code column.
TEST_F(KeptPricesPrintTest, ASavedLineOfAnArticleKeepsItsTypedPriceAndPrintsTheArticlesCode)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    startCatalog();
    const qint64 numero = newDocument(QStringLiteral("FA"), QStringLiteral("71"));
    const double riga = typedLine(QStringLiteral("DIFF25"), 1, QStringLiteral("40,00"));
    save(true);
    EXPECT_NEAR(storedLine(numero, riga, "PREZZO").toDouble(), 40.00, 1e-9);
    EXPECT_EQ(storedLine(numero, riga, "CODFORN").toString().trimmed(), QStringLiteral("DIFF25"));
    answers.clear();
    const QString text = printed(QStringLiteral("fattura71.pdf"));
    EXPECT_TRUE(questions().isEmpty()) << questions().join(" | ").toStdString();
    const QStringList lines = text.split(QLatin1Char('\n'));
    const auto row = std::find_if(lines.begin(), lines.end(),
                                  [](const QString &l) { return l.contains(QStringLiteral("40,00")); });
    ASSERT_NE(row, lines.end()) << text.toStdString();
    EXPECT_TRUE(row->contains(QStringLiteral("DIFF25"))) << text.toStdString();
}
