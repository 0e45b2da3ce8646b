// The sample company's invoice as the customer receives it: made in the main
// window, printed with "Stampa documento" through the template shipped beside
// the programs (found by its bare name, wherever the programs are), saved as
// PDF from the preview and read back: the seller from the company data, the
// buyer, the lines, one page, and a VAT summary that adds up to the total.

#include "DocumentsFixture.h"

#include "accounting/ReportOutput.h"
#include "accounting/TFIntestazione.h"
#include "accounting/TWAnte.h"
#include "accounting/TWPrincipale.h"
#include "core/CompanyData.h"
#include "duedates/TDMTabelleScad.h"
#include "duedates/TFDatiRiba.h"
#include "documents/TFImpSel.h"
#include "documents/TFLTDoc.h"
#include "documents/TFRiga.h"
#include "printing/TFStampaDoc.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportPainter.h"
#include "reports/TFPreview.h"
#include "schema/Schema.h"
#include "shell/PrintCommands.h"
#include "tests/support/ModalScripts.h"
#include "shell/Session.h"
#include "tests/platform/TestSmtpServer.h"
#include "tests/support/Settle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolButton>

namespace {

class InvoicePrintTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        programsWithTheShippedTemplate();
        DocumentsFixture::SetUp();
    }
    // "Stampa documento" on the open document, "Anteprima", then the preview
    // saved as the PDF file named; `atPreview` sees the preview first.
    void printToPdf(const QString &pdf, const std::function<void(reports::TFPreview &)> &atPreview = {})
    {
        auto *print = window->findChild<shell::PrintCommands *>(QStringLiteral("PrintCommands"));
        ASSERT_NE(print, nullptr);
        print->setDialogs(&dialogs);
        dialogs.onModal = [this, pdf, atPreview](QDialog &d) {
            d.show();
            QApplication::processEvents();
            if (auto *form = qobject_cast<printing::TFStampaDoc *>(&d)) {
                click(*form, "Button2");
            } else if (auto *preview = qobject_cast<reports::TFPreview *>(&d)) {
                if (atPreview)
                    atPreview(*preview);
                dialogs.fileNames.push_back(pdf);
                QTest::mouseClick(preview->SavePdf, Qt::LeftButton);
            }
            d.hide();
            return 0;
        };
        answers.clear();
        trigger("FileStampaDocumento");
    }
    reports::ScriptedReportDialogs dialogs; // the print's dialogs, scripted
    // The field named emptied and typed over, as a person does.
    static void retype(QWidget &d, const char *name, const QString &value)
    {
        auto *e = d.findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(e, nullptr) << name;
        QTest::mouseClick(e, Qt::LeftButton);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, value);
    }
    // An invoice of two LED18 to C0001 made, calculated, saved and printed to
    // PDF; its one page.
    QString printedInvoice(int number)
    {
        newDocument(QStringLiteral("FA"), QString::number(number), QStringLiteral("C0001"));
        double riga = -1;
        EXPECT_TRUE(commands->InsertWarehouseLine(QStringLiteral("LED18"), riga, 2));
        drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
        trigger("CalcoliDocumento");
        trigger("FileSalva");
        const QString pdf = dir.file(QStringLiteral("fattura-%1.pdf").arg(number));
        printToPdf(pdf);
        const QStringList pages = pdfPages(pdf);
        EXPECT_EQ(pages.size(), 1);
        return pages.value(0);
    }
    static QStringList pdfPages(const QString &path)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
            return {};
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
    }
    // The words of a PDF's first page with their boxes, in points from the
    // page's top left corner.
    static QList<std::pair<QString, QRectF>> pdfWords(const QString &path)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-l"), QStringLiteral("1"), path,
                                              QStringLiteral("-")});
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
            return {};
        static const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
        QList<std::pair<QString, QRectF>> out;
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QPointF from(m.captured(1).toDouble(), m.captured(2).toDouble());
            const QPointF to(m.captured(3).toDouble(), m.captured(4).toDouble());
            QString text = m.captured(5);
            text.replace(QLatin1String("&amp;"), QLatin1String("&"));
            out.append({text, QRectF(from, to)});
        }
        return out;
    }
    static double amount(const QString &text)
    {
        QString t = text;
        return t.remove(u'.').replace(u',', u'.').toDouble();
    }
};

TEST_F(InvoicePrintTest, TheSampleInvoicePrintsOnOnePageWithSellerBuyerLinesAndAVatSummaryThatAddsUp)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    // Every sample type names the shipped template by its bare name.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DOC00 WHERE DLLSTAMPA = 'Documento.rtm'")),
              scalar(QStringLiteral("SELECT COUNT(*) FROM DOC00")));

    // An invoice to a customer paying by RiBa (3,00 of collection charges outside VAT).
    answers.clear();
    newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0001"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("LED18"), riga, 3));
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("CAVO3G15"), riga, 25));
    ASSERT_TRUE(commands->InsertCommentLine(QStringLiteral("LAVORI PRESSO LA SEDE DI VIA DANTE"), riga));
    drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
    trigger("CalcoliDocumento");
    trigger("FileSalva");
    const int numero = session().NrInt();
    const double total = scalar(QStringLiteral("SELECT TOTALE FROM doct00 WHERE NUMERO = ?1"), {numero}).toDouble();
    ASSERT_GT(total, 0);

    // "Stampa documento", "Anteprima", then the preview saved as PDF.
    const QString pdf = dir.file(QStringLiteral("fattura.pdf"));
    int previewPages = 0;
    printToPdf(pdf, [&](reports::TFPreview &preview) {
        previewPages = preview.model().pageCount();
        // A picture for a person to look at, when asked (tests/documents/screenshot.sh).
        if (const QString shots = qEnvironmentVariable("TARVELLO_SCREENSHOT_DIR"); !shots.isEmpty()) {
            preview.resize(1000, 1200);
            preview.setZoom(0);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&preview));
            testsupport::settle();
            EXPECT_TRUE(preview.grab().save(shots + QStringLiteral("/fattura-anteprima.png"), "PNG"));
        }
    });
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(previewPages, 1);
    // The shipped template was taken into the program folder under its bare name.
    EXPECT_TRUE(QFile::exists(prg + QStringLiteral("/Documento.rtm")));

    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    const QString text = pages[0];
    // The seller, from the company data.
    for (const char *seller : {"IMPIANTI ELETTRICI LARIO SRL", "VIA MANZONI 18", "22100 COMO (CO)", "03123450136"})
        EXPECT_TRUE(text.contains(QLatin1String(seller))) << seller << "\n" << text.toStdString();
    // The buyer and the lines; prices with their own decimals.
    for (const char *shown : {"ROSSI IMPIANTI SRL", "VIA DANTE 12", "01234560157", "PLAFONIERA LED 18W IP65",
                              "CAVO FG16OR16 3G1,5 MMQ", "LAVORI PRESSO LA SEDE DI VIA DANTE", "32,00", "1,20"})
        EXPECT_TRUE(text.contains(QLatin1String(shown))) << shown << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("32,0000")));
    // The recycling charge of 0,10 a piece on 3 pieces: quantity, unit price, amount.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Eco contributo RAEE\\s+NR\\s+3,00\\s+0,10\\s+0,30"))))
        << text.toStdString();
    // The comment line carries no VAT code.
    for (const QString &line : text.split(u'\n'))
        if (line.contains(QLatin1String("LAVORI PRESSO LA SEDE"))) {
            EXPECT_FALSE(line.contains(QLatin1String("22"))) << line.toStdString();
        }

    // The VAT summary: each line "rate taxable [tax]" under "Aliquota"; they add up to the total.
    const QStringList lines = text.split(u'\n');
    int at = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(QLatin1String("Aliquota")))
            at = i;
    ASSERT_GE(at, 0) << text.toStdString();
    const QRegularExpression row(QStringLiteral("^\\s*(22%|Es\\.art\\.15)\\s+([0-9.]+,[0-9]{2})(?:\\s+([0-9.]+,[0-9]{2}))?"));
    double summary = 0;
    QStringList rates;
    for (int i = at + 1; i < lines.size() && i <= at + 6; ++i) {
        const QRegularExpressionMatch m = row.match(lines[i]);
        if (!m.hasMatch())
            continue;
        rates << m.captured(1);
        summary += amount(m.captured(2)) + (m.captured(3).isEmpty() ? 0 : amount(m.captured(3)));
    }
    EXPECT_EQ(rates, (QStringList{QStringLiteral("22%"), QStringLiteral("Es.art.15")})) << text.toStdString();
    EXPECT_NEAR(summary, total, 0.005) << text.toStdString();
    EXPECT_TRUE(text.contains(QLocale(QLocale::Italian).toString(total, 'f', 2)));
}

// An invoice with a payment discount, collection charges with VAT, stamp
// duty and a withholding: its printed totals box names every amount between
// the goods and the amount due, and the printed amounts add up to the total.
TEST_F(InvoicePrintTest, TheTotalsOfAnInvoiceWithWithholdingStampsDiscountAndChargesAddUpOnThePrint)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    answers.clear();
    const qint64 numero = newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0002"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("DIFF25"), riga, 2));
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("MANOD"), riga, 3));
    // Payment discount 2 %, collection charges 5,00 at 22 %, stamp duty 2,00, withholding 20 %.
    db().exec(QStringLiteral("UPDATE doct00 SET SCPAG = 2, SPESEBANCA = 5, IVASPBANCA = '22', BOLLI = 2, SPESEDOC = 1.5, "
                             "AL_RIT = 20 WHERE NUMERO = ?1"),
              {numero});
    dati().DocT00->refresh();
    drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
    trigger("CalcoliDocumento");
    trigger("FileSalva");
    const auto stored = [&](const char *field) {
        return scalar(QStringLiteral("SELECT %1 FROM doct00 WHERE NUMERO = ?1").arg(QLatin1String(field)), {numero}).toDouble();
    };
    ASSERT_GT(stored("IMP_RIT"), 0);

    const QString pdf = dir.file(QStringLiteral("ritenuta.pdf"));
    printToPdf(pdf);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    const QString text = pages[0];
    // The box's rows: the last label and amount of a line.
    const QRegularExpression row(QStringLiteral(
        "(Totale merce|Sconto pag\\. [0-9,]+%|Spese con IVA|Imponibile|IVA|Bolli|Spese senza IVA|Totale documento|"
        "Ritenuta [0-9,]+%|Netto a pagare)\\s+(?:EUR\\s+)?(-?[0-9.]+,[0-9]{2})\\s*$"));
    QList<std::pair<QString, double>> box;
    for (const QString &line : text.split(u'\n'))
        if (const QRegularExpressionMatch m = row.match(line); m.hasMatch())
            box.append({m.captured(1), amount(m.captured(2))});
    QStringList labels;
    for (const auto &r : box)
        labels << r.first;
    ASSERT_EQ(labels, (QStringList{"Totale merce", "Sconto pag. 2%", "Spese con IVA", "Imponibile", "IVA", "Bolli",
                                   "Spese senza IVA", "Totale documento", "Ritenuta 20%", "Netto a pagare"}))
        << text.toStdString();
    // Each subtotal is the rows above it added up.
    EXPECT_NEAR(box[0].second + box[1].second + box[2].second, box[3].second, 0.005);
    EXPECT_NEAR(box[3].second + box[4].second + box[5].second + box[6].second, box[7].second, 0.005);
    EXPECT_NEAR(box[7].second + box[8].second, box[9].second, 0.005);
    EXPECT_NEAR(box[9].second, stored("TOTALE"), 0.005);
    EXPECT_NEAR(box[7].second, stored("TOTPRIRIT"), 0.005);
    EXPECT_NEAR(box[8].second, -stored("IMP_RIT"), 0.005);
    EXPECT_NEAR(box[5].second, 2, 0.005);
}

// Every type of the sample prints with the shipped template: each document,
// with a payment discount, collection charges with VAT, stamp duty, document
// expenses and (every other type) a withholding, printed through "Stampa
// documento" and read back, has a totals box whose rows add up to the amount
// due, which is the stored total.
TEST_F(InvoicePrintTest, EveryTypesPrintedTotalsAddUpToItsStoredTotal)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    struct Case {
        const char *type, *who;
        bool withholding;
    };
    const Case cases[] = {{"PR", "C0001", false}, {"OC", "C0002", true},  {"BO", "C0002", false},
                          {"FA", "C0003", true},  {"NC", "C0002", false}, {"OF", "F0001", true},
                          {"FF", "F0001", false}, {"VL", "C0001", true},  {"VR", "C0002", false}};
    static const QRegularExpression row(QStringLiteral(
        "(Totale merce|Sconto pag\\. [0-9,]+%|Spese con IVA|Imponibile|IVA|Bolli|Spese senza IVA|Totale documento|"
        "Ritenuta(?: [0-9,]+%)?|Netto a pagare|Totale)\\s+(?:EUR\\s+)?(-?[0-9.]+,[0-9]{2})\\s*$"));
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        answers.clear();
        const qint64 numero = newDocument(QString::fromLatin1(c.type), QString::number(100 + ++made),
                                          QString::fromLatin1(c.who));
        double riga = -1;
        ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("DIFF25"), riga, 2));
        ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("MANOD"), riga, 3));
        ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 7));
        db().exec(QStringLiteral("UPDATE doct00 SET SCPAG = 3, SPESEBANCA = 4, IVASPBANCA = '22', BOLLI = 2, "
                                 "SPESEDOC = 1.5, AL_RIT = ?2 WHERE NUMERO = ?1"),
                  {numero, c.withholding ? 20 : 0});
        dati().DocT00->refresh();
        drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
        trigger("CalcoliDocumento");
        trigger("FileSalva");
        ASSERT_FALSE(session().Modificato());
        const auto stored = [&](const char *field) {
            return scalar(QStringLiteral("SELECT %1 FROM doct00 WHERE NUMERO = ?1").arg(QLatin1String(field)), {numero})
                .toDouble();
        };
        ASSERT_GT(stored("TOTALE"), 0);

        const QString pdf = dir.file(QStringLiteral("%1.pdf").arg(QLatin1String(c.type)));
        printToPdf(pdf);
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
        const QStringList pages = pdfPages(pdf);
        ASSERT_FALSE(pages.isEmpty());
        const QString text = pages.last();
        QList<std::pair<QString, double>> box;
        for (const QString &line : text.split(u'\n'))
            if (const QRegularExpressionMatch m = row.match(line); m.hasMatch()
                && (!box.isEmpty() || m.captured(1) == QLatin1String("Totale merce")))
                box.append({m.captured(1), amount(m.captured(2))});
        ASSERT_GE(box.size(), 4) << text.toStdString();
        // Each subtotal is the rows above it added up; the last row is the amount due.
        double sum = 0;
        QStringList labels;
        for (const auto &[label, value] : box) {
            labels << label;
            const bool subtotal = label == QLatin1String("Imponibile") || label == QLatin1String("Totale documento")
                                  || label == QLatin1String("Netto a pagare") || label == QLatin1String("Totale");
            if (subtotal && labels.size() > 1) {
                EXPECT_NEAR(sum, value, 0.005) << label.toStdString() << "\n" << text.toStdString();
            }
            sum = subtotal || labels.size() == 1 ? value : sum + value;
        }
        EXPECT_NEAR(box.first().second, stored("TOTMERCE"), 0.005);
        EXPECT_NEAR(box.last().second, stored("TOTALE"), 0.005) << text.toStdString();
        EXPECT_EQ(labels.contains(QLatin1String("Bolli")), true) << labels.join(u'|').toStdString();
        EXPECT_EQ(labels.filter(QStringLiteral("Ritenuta")).size(), stored("IMP_RIT") != 0 ? 1 : 0)
            << labels.join(u'|').toStdString();
        EXPECT_EQ(labels.last(), stored("IMP_RIT") != 0 ? QStringLiteral("Netto a pagare") : QStringLiteral("Totale"));
    }
}

// What is printed and archived is the document as stored, or a draft marked
// so: an invoice whose line changed since its totals were calculated, printed
// after "No" to the calculation, prints as "BOZZA" and is neither archived
// nor mailed; calculated but not saved it is printed and not archived; saved,
// its print is archived.
TEST_F(InvoicePrintTest, ADocumentNotAsStoredPrintsAsADraftAndIsNeverArchived)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    window->GetProperties().setBool(QStringLiteral("cEsportaPDF"), true);
    answers.clear();
    newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0002"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 10));
    drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
    trigger("CalcoliDocumento");
    trigger("FileSalva");
    // The quantity changed from 10 to 20, not calculated, not saved.
    drivers.push_back([](QDialog &editor) {
        type(static_cast<documents::TFRiga &>(editor).Edit(QStringLiteral("QTA")), QStringLiteral("20"));
        click(editor, "BitBtn1");
    });
    trigger("DocumentoModificaRiga");
    ASSERT_FALSE(session().Calcolato());

    auto *print = window->findChild<shell::PrintCommands *>(QStringLiteral("PrintCommands"));
    ASSERT_NE(print, nullptr);
    print->setDialogs(&dialogs);
    const QString archives = QDir(prg).filePath(QStringLiteral("Doc/Documenti"));
    const auto archived = [&] {
        QStringList out;
        for (QDirIterator it(archives, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            out << it.next();
        return out;
    };
    // "Stampa documento", "Stampa" (the printer), "No" to the calculation; then the mail.
    const auto printAndMail = [&](bool mail) {
        dialogs.printerOutput = dir.file(QStringLiteral("stampa.pdf"));
        dialogs.onModal = [mail](QDialog &d) {
            d.show();
            QApplication::processEvents();
            if (auto *form = qobject_cast<printing::TFStampaDoc *>(&d)) {
                click(*form, "Button3");
                if (mail)
                    click(*form, "Button4");
            }
            d.hide();
            return 0;
        };
        answers.clear();
        answers.defaultYesNo = false;
        trigger("FileStampaDocumento");
    };
    printAndMail(true);
    EXPECT_TRUE(answers.texts().contains(QStringLiteral("Documento non calcolato.  Vuoi eseguire il ricalcolo ora?")));
    EXPECT_EQ(warnings(), QStringList{"Documento non calcolato: la bozza non viene inviata. Calcolare e salvare il "
                                      "documento prima di inviarlo."});
    const QStringList pages = pdfPages(dialogs.printerOutput);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages[0].contains(QLatin1String("BOZZA - Fattura"))) << pages[0].toStdString();
    EXPECT_EQ(archived(), QStringList{});

    // Calculated and not saved: printed as it is, not archived, not mailed.
    drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
    trigger("CalcoliDocumento");
    printAndMail(true);
    EXPECT_EQ(warnings(), QStringList{"Documento modificato e non salvato: salvarlo prima di inviarlo."});
    EXPECT_FALSE(pdfPages(dialogs.printerOutput).value(0).contains(QLatin1String("BOZZA")));
    EXPECT_EQ(archived(), QStringList{});

    // Saved: its print is the stored document's, and is archived.
    trigger("FileSalva");
    printAndMail(false);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
    EXPECT_EQ(archived().size(), 1);
}

// The mail sends the stored document. An archive copy kept on "No" to
// replacing it, whose total is not the stored one, is named with both totals
// before anything is sent: "No" there sends nothing, "Yes" sends the stored
// document and leaves the archive copy as it was.
TEST_F(InvoicePrintTest, TheMailAfterKeepingAnOlderArchiveCopySaysItDiffersAndSendsTheStoredDocument)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    testsupport::TestSmtpServer server("utente", "segreta");
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    shell::Session &settings = window->session();
    settings.SetServerSMTP(QStringLiteral("127.0.0.1"));
    settings.SetPortaSMTP(QString::number(server.port()));
    settings.SetUserMail(QStringLiteral("utente"));
    settings.SetPassWordMail(QStringLiteral("segreta"));
    settings.SetEMailMittente(QStringLiteral("ufficio@esempio.it"));
    window->GetProperties().setBool(QStringLiteral("cEsportaPDF"), true);
    db().exec(QStringLiteral("UPDATE CLI00 SET EMAIL = 'cliente@esempio.it' WHERE CODICE = 'C0002'"));
    answers.clear();
    const qint64 numero = newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0002"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 10));
    drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
    trigger("CalcoliDocumento");
    trigger("FileSalva");
    const auto storedTotal = [&] {
        return QLocale(QLocale::Italian)
            .toString(scalar(QStringLiteral("SELECT TOTALE FROM doct00 WHERE NUMERO = ?1"), {numero}).toDouble(), 'f', 2);
    };
    const QString first = storedTotal();

    auto *print = window->findChild<shell::PrintCommands *>(QStringLiteral("PrintCommands"));
    ASSERT_NE(print, nullptr);
    print->setDialogs(&dialogs);
    // "Stampa documento", "EMail", with the answers given.
    const auto mail = [&](std::deque<bool> replies) {
        dialogs.onModal = [](QDialog &d) {
            d.show();
            QApplication::processEvents();
            if (auto *form = qobject_cast<printing::TFStampaDoc *>(&d))
                click(*form, "Button4");
            d.hide();
            return 0;
        };
        answers.clear();
        answers.yesNoAnswers = std::move(replies);
        answers.defaultYesNo = false;
        trigger("FileStampaDocumento");
    };
    // The text of the PDF the mail of a session carried.
    const auto attachment = [&](const testsupport::TestSmtpServer::Session &session) {
        const QByteArray &data = session.data;
        const qsizetype header = data.indexOf("Content-Disposition: attachment");
        const qsizetype from = data.indexOf("\r\n\r\n", header);
        const qsizetype to = data.indexOf("\r\n--", from);
        if (header < 0 || from < 0 || to < 0)
            return QString();
        const QString pdf = dir.file(QStringLiteral("allegato.pdf"));
        QFile f(pdf);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(QByteArray::fromBase64(data.mid(from + 4, to - from - 4)));
        f.close();
        return pdfPages(pdf).join(QString());
    };
    const QString archive = QDir(prg).filePath(QStringLiteral("Doc/Documenti/FA/%1/Documento 000000000000001.pdf")
                                                   .arg(scalar(QStringLiteral("SELECT ANNO FROM doct00 WHERE NUMERO = ?1"),
                                                               {numero})
                                                            .toString()));
    // No copy yet: it is written and sent.
    mail({});
    ASSERT_EQ(server.sessions().size(), 1) << answers.texts().join(u'|').toStdString();
    EXPECT_TRUE(attachment(server.sessions()[0]).contains(first));
    ASSERT_TRUE(QFileInfo::exists(archive));

    // Quantity 10 to 20, calculated and saved: the copy is now older.
    drivers.push_back([](QDialog &editor) {
        type(static_cast<documents::TFRiga &>(editor).Edit(QStringLiteral("QTA")), QStringLiteral("20"));
        click(editor, "BitBtn1");
    });
    trigger("DocumentoModificaRiga");
    drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
    trigger("CalcoliDocumento");
    trigger("FileSalva");
    const QString second = storedTotal();
    ASSERT_NE(first, second);

    // "No" to replacing the copy, "No" to sending: nothing is sent.
    const QString differs = QStringLiteral("La copia conforme archiviata è diversa dal documento salvato: la copia ha "
                                           "totale %1, il documento salvato ha totale %2.\nInviare il documento "
                                           "salvato? La copia archiviata resta com'è.")
                                .arg(first, second);
    mail({false, false});
    EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question),
              (QStringList{"Copia conforme del documento già esistente. Vuoi sovrascrivere?", differs}));
    EXPECT_EQ(server.sessions().size(), 1);
    // "No", then "Yes": the stored document is sent, the copy stays.
    mail({false, true});
    ASSERT_EQ(server.sessions().size(), 2);
    EXPECT_TRUE(attachment(server.sessions()[1]).contains(second));
    EXPECT_FALSE(attachment(server.sessions()[1]).contains(first));
    EXPECT_TRUE(server.sessions()[1].data.contains("Documento 000000000000001.pdf"));
    EXPECT_TRUE(pdfPages(archive).join(QString()).contains(first));
    // Replaced on "Yes", the copy is the stored document again: no question more.
    mail({true});
    mail({false});
    EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question),
              QStringList{"Copia conforme del documento già esistente. Vuoi sovrascrivere?"});
    EXPECT_EQ(server.sessions().size(), 4);
    EXPECT_TRUE(attachment(server.sessions()[3]).contains(second));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
}

// A deferred invoice made as a person makes it: a delivery note, then an
// invoice that takes its lines ("Inserisci documento"), printed through the
// shipped template and saved as PDF from the preview. The reference line
// names the delivery note's number and date, and the customer reads it whole.
TEST_F(InvoicePrintTest, TheDeferredInvoiceShowsTheDeliveryNotesWholeReferenceInThePreviewAndThePdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    clock.set(QDate(2024, 12, 15).startOfDay());
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    // The delivery notes of this test only: the sample's are taken away.
    db().exec(QStringLiteral("DELETE FROM docd00 WHERE NUMERO IN (SELECT NUMERO FROM doct00 WHERE TIPODOC = 'BO')"));
    db().exec(QStringLiteral("DELETE FROM doct00 WHERE TIPODOC = 'BO'"));
    newDocument(QStringLiteral("BO"), QStringLiteral("2"), QStringLiteral("C0002"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 4));
    ASSERT_TRUE(commands->SaveDocument());

    newDocument(QStringLiteral("FA"), QStringLiteral("7"), QStringLiteral("C0002"));
    drivers.push_back(chooseType(QStringLiteral("BO")));
    drivers.push_back([](QDialog &d) {
        auto &list = static_cast<documents::TFLTDoc &>(d);
        list.CheckSelettiva->setChecked(true);
        EXPECT_TRUE(clickRow(list.DBGrid1, QStringLiteral("NUMDOC"), QStringLiteral("2")));
        click(d, "BtnImporta");
    });
    drivers.push_back([](QDialog &d) {
        static_cast<documents::TFImpSel &>(d).SelezionaTutto->trigger();
        click(d, "BtnImporta");
    });
    trigger("InserisciDocumento");
    const QString reference = QStringLiteral("RIF. DOCUMENTO DI TRASPORTO N° 2 DEL 15/12/2024");
    ASSERT_TRUE(lines().join(u'|').contains(reference)) << lines().join(u'|').toStdString();
    drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
    trigger("CalcoliDocumento");
    trigger("FileSalva");

    const QString pdf = dir.file(QStringLiteral("fattura-differita.pdf"));
    reports::PageModel shown;
    printToPdf(pdf, [&](reports::TFPreview &preview) { shown = preview.model(); });
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();

    // The preview: the reference whole, on lines that hold it, above the next row.
    ASSERT_EQ(shown.pageCount(), 1);
    const reports::PageItem *line = nullptr;
    for (const reports::PageItem *d : shown.pages[0].itemsNamed(QStringLiteral("DESCRIZION")))
        if (d->text == reference)
            line = d;
    ASSERT_NE(line, nullptr);
    EXPECT_GE(line->rect.height() + 1e-6, reports::wrappedTextHeight(line->text, line->font, line->rect.width()));
    EXPECT_TRUE(line->wrap);
    for (const reports::PageItem &i : shown.pages[0].items)
        if (i.band == reports::BandType::Detail && i.printing > line->printing) {
            EXPECT_GE(i.rect.top() + 1e-6, line->rect.bottom()) << i.name.toStdString() << " " << i.text.toStdString();
        }

    // The PDF for a person to look at, when asked (tests/documents/screenshot.sh).
    if (const QString shots = qEnvironmentVariable("TARVELLO_SCREENSHOT_DIR"); !shots.isEmpty())
        QFile::copy(pdf, shots + QStringLiteral("/fattura-differita.pdf"));
    // The PDF: the whole reference, its date included, and every word of it
    // inside the description's column (a text cut at the column's edge still
    // carries its letters beyond it, unseen).
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].simplified().contains(reference)) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QLatin1String("PRESA BIPASSO"))) << pages[0].toStdString();
    const double left = (line->rect.left() - 0.5) * 72 / 25.4, right = (line->rect.right() + 0.5) * 72 / 25.4;
    const QList<std::pair<QString, QRectF>> words = pdfWords(pdf);
    int found = 0;
    for (const QString &word : reference.split(u' '))
        for (const auto &[text, box] : words)
            if (text == word && box.top() > line->rect.top() * 72 / 25.4 - 2 &&
                box.bottom() < line->rect.bottom() * 72 / 25.4 + 2) {
                ++found;
                EXPECT_GE(box.left(), left) << word.toStdString();
                EXPECT_LE(box.right(), right) << word.toStdString();
                break;
            }
    EXPECT_EQ(found, reference.split(u' ').size());
}

// The person's own company, typed in "Servizi" > "Dati azienda" as a person
// types it and kept with OK, is the seller of the invoice printed with
// "Stampa documento" and saved as PDF: every field typed is on the paper and
// nothing of the sample's company is. The company comes from a seeded random
// run (TARVELLO_COMPANY_SEED repeats one); blank fields print blank.
TEST_F(InvoicePrintTest, TheCompanyTypedInDatiAziendaIsTheSellerWithNothingOfTheSamples)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    bool fixedSeed = false;
    quint32 seed = qEnvironmentVariable("TARVELLO_COMPANY_SEED").toUInt(&fixedSeed);
    if (!fixedSeed)
        seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "TARVELLO_COMPANY_SEED=" << seed);
    QRandomGenerator r(seed);
    const auto text = [&](const char *alphabet, int length) {
        const QString a = QString::fromLatin1(alphabet);
        QString s;
        for (int i = 0; i < length; ++i)
            s += a.at(r.bounded(int(a.size())));
        return s;
    };
    const auto maybe = [&](const QString &s) { return r.bounded(4) == 0 ? QString() : s; };
    const char *letters = "ABCDEFGHILMNOPRSTUVZ";
    core::CompanyData typed;
    typed.name = text(letters, 6) + QStringLiteral(" SICUREZZA ") + text(letters, 4);
    typed.address = maybe(QStringLiteral("VIA ") + text(letters, 7) + u' ' + text("123456789", 2));
    typed.postCode = maybe(text("0123456789", 5));
    typed.town = maybe(text(letters, 8));
    typed.province = maybe(text(letters, 2));
    typed.vatNumber = maybe(text("0123456789", 11));
    typed.fiscalCode = maybe(text("ABCDEFGHILMNOPRSTUVZ0123456789", 16));
    typed.siaCode = maybe(text("ABCDEFGHILMNOPRSTUVZ0123456789", 5));
    // A company has a VAT number or a fiscal code.
    if (typed.vatNumber.isEmpty() && typed.fiscalCode.isEmpty())
        typed.vatNumber = text("0123456789", 11);

    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    // The person's own account, from the banks' table.
    db().exec(QStringLiteral("INSERT INTO Banca (CODBANCA, DESCRIZION, ABI, CAB, CC, IBAN) VALUES "
                             "('B77', 'CREDITO VALTELLINESE', '05216', '11000', '000000998877', "
                             "'IT60X0521611000000000998877')"));

    // "Dati azienda", typed field by field, the account chosen, OK.
    drivers.push_back([&](QDialog &d) {
        retype(d, "ERagione", typed.name);
        retype(d, "EIndirizzo", typed.address);
        retype(d, "ECap", typed.postCode);
        retype(d, "ECitta", typed.town);
        retype(d, "EProvincia", typed.province);
        retype(d, "EPartitaIVA", typed.vatNumber);
        retype(d, "ECodiceFiscale", typed.fiscalCode);
        retype(d, "ECodiceSIA", typed.siaCode);
        auto *account = d.findChild<QComboBox *>(QStringLiteral("CBConto"));
        ASSERT_NE(account, nullptr);
        account->setFocus();
        QTest::keyClicks(account, QStringLiteral("B77"));
        EXPECT_EQ(account->currentData().toString(), QStringLiteral("B77"));
        // A picture for a person to look at, when asked (tests/documents/screenshot.sh).
        if (const QString shots = qEnvironmentVariable("TARVELLO_SCREENSHOT_DIR"); !shots.isEmpty()) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            testsupport::settle();
            EXPECT_TRUE(d.grab().save(shots + QStringLiteral("/dati-azienda.png"), "PNG"));
        }
        click(d, "BOK");
    });
    answers.clear();
    trigger("ServiziDatiAzienda");
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();

    // An invoice, calculated, saved and printed to PDF from the preview.
    const QString page = printedInvoice(1);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(page.isEmpty());

    // Every field typed that the invoice prints, and the account's bank and IBAN.
    for (const QString &shown : {typed.name, typed.address, typed.postCode, typed.town, typed.province,
                                 typed.vatNumber, typed.fiscalCode, QStringLiteral("CREDITO VALTELLINESE"),
                                 QStringLiteral("IT60X0521611000000000998877")})
        if (!shown.isEmpty()) {
            EXPECT_TRUE(page.contains(shown)) << shown.toStdString() << "\n" << page.toStdString();
        }
    // Nothing of the sample's company.
    for (const char *sample : {"IMPIANTI ELETTRICI LARIO", "VIA MANZONI 18", "03123450136", "22100 COMO",
                               "BANCA DEL LARIO", "IT22Z0306910900000012345678"})
        EXPECT_FALSE(page.contains(QLatin1String(sample))) << sample << "\n" << page.toStdString();
}

// Each window that edits the company ("Dati azienda", the books' "Intestazione
// ditta", the bank file's "Dati per flusso RIBA") keeps the person's own
// company whole: the invoice printed next names it, with nothing of the
// sample's company, also of the fields the window does not show; the bank
// file's creditor is it. A blank name is refused by each, naming the field,
// and nothing is stored.
TEST_F(InvoicePrintTest, TheCompanyTypedInEachWindowIsTheSellerAndTheCreditorWithNothingOfTheSamples)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    core::CompanyData mine;
    mine.name = QStringLiteral("TERMOIDRAULICA VERDI SNC");
    mine.address = QStringLiteral("VIA GARIBALDI 7");
    mine.postCode = QStringLiteral("23900");
    mine.town = QStringLiteral("LECCO");
    mine.province = QStringLiteral("LC");
    mine.vatNumber = QStringLiteral("02468013579");
    mine.siaCode = QStringLiteral("V3RD1");
    duedates::TDMTabelleScad store(db(), [] { return QStringLiteral("2024"); });
    // Each window: shown on the stored company, the fields it holds typed, OK.
    using Window = std::function<void(const core::CompanyData &)>;
    struct Case {
        const char *title;
        Window typeIn;
        bool holdsSia;
    };
    const Case windows[] = {
        {"Dati azienda",
         [&](const core::CompanyData &c) {
             drivers.push_back([&, c](QDialog &d) {
                 retype(d, "ERagione", c.name);
                 retype(d, "EIndirizzo", c.address);
                 retype(d, "ECap", c.postCode);
                 retype(d, "ECitta", c.town);
                 retype(d, "EProvincia", c.province);
                 retype(d, "EPartitaIVA", c.vatNumber);
                 retype(d, "ECodiceFiscale", c.fiscalCode);
                 retype(d, "ECodiceSIA", c.siaCode);
                 auto *account = d.findChild<QComboBox *>(QStringLiteral("CBConto"));
                 ASSERT_NE(account, nullptr);
                 account->setFocus();
                 QTest::keyClick(account, Qt::Key_Home); // no account of its own yet
                 click(d, "BOK");
             });
             trigger("ServiziDatiAzienda");
         },
         true},
        {"Intestazione ditta",
         [&](const core::CompanyData &c) {
             accounting::CompanyHeader header = accounting::TFIntestazione::ReadFor(db(), QString(), QString());
             accounting::TFIntestazione d(header, dir.file(QStringLiteral("database.ini")), QStringLiteral("Ditta"),
                                          nullptr, &db());
             d.reportError = [this](const QString &t) { answers.showWarning(t); };
             d.show();
             retype(d, "ERagione", c.name);
             retype(d, "EIndirizzo", c.address);
             retype(d, "ECap", c.postCode);
             retype(d, "ECitta", c.town);
             retype(d, "EProvincia", c.province);
             retype(d, "EPartitaIVA", c.vatNumber);
             click(d, "BOK");
         },
         false},
        {"Dati per flusso RIBA",
         [&](const core::CompanyData &c) {
             duedates::TFDatiRiba d(store);
             d.reportError = [this](const QString &t) { answers.showWarning(t); };
             d.show();
             QApplication::processEvents();
             retype(d, "EditSIA", c.siaCode);
             retype(d, "EditRagSoc", c.name);
             retype(d, "EditPartitaIVA", c.vatNumber);
             QTest::mouseClick(d.BOK, Qt::LeftButton);
         },
         true},
    };
    const auto stored = [this] {
        const core::CompanyData c = core::ReadCompanyData(db());
        return QStringList{c.name, c.address, c.townLine(), c.vatNumber, c.fiscalCode, c.siaCode, c.bankCode};
    };
    int number = 0;
    for (const Case &w : windows) {
        SCOPED_TRACE(w.title);
        ASSERT_TRUE(core::SaveCompanyData(db(), core::SampleCompanyData()));
        // A blank name: said, naming the field; nothing stored.
        const QStringList sample = stored();
        core::CompanyData nameless = mine;
        nameless.name.clear();
        answers.clear();
        w.typeIn(nameless);
        EXPECT_EQ(warnings(), QStringList{"Manca la ragione sociale: l'azienda deve avere un nome."});
        EXPECT_EQ(stored(), sample);

        answers.clear();
        w.typeIn(mine);
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
        const core::CompanyData kept = core::ReadCompanyData(db());
        EXPECT_EQ(kept.name, mine.name);
        EXPECT_EQ(kept.vatNumber, mine.vatNumber);

        // The invoice printed to PDF: the seller is the person's company alone.
        const QString page = printedInvoice(++number);
        EXPECT_TRUE(page.contains(mine.name)) << page.toStdString();
        EXPECT_TRUE(page.contains(mine.vatNumber)) << page.toStdString();
        for (const char *fromSample : {"IMPIANTI ELETTRICI LARIO", "VIA MANZONI 18", "03123450136", "22100 COMO",
                                       "IT22Z0306910900000012345678"})
            EXPECT_FALSE(page.contains(QLatin1String(fromSample))) << fromSample << "\n" << page.toStdString();

        // The bank file's creditor, as its window shows it for the next file.
        duedates::TFDatiRiba cbi(store);
        cbi.show();
        QApplication::processEvents();
        EXPECT_EQ((QStringList{cbi.EditSIA->text(), cbi.EditRagSoc->text(), cbi.EditPartitaIVA->text()}),
                  (QStringList{w.holdsSia ? mine.siaCode : QString(), mine.name, mine.vatNumber}));
        cbi.hide();
    }
}

// The books' "Intestazione ditta" has no fiscal code: typed over ROSSI MARIO
// (fiscal code RSSMRA80A01F205X) with a VAT number, BETA IMPIANTI SRL does
// not keep ROSSI's code, and the window says so before OK; the invoice
// printed next names BETA alone. Only the address changed, the company and
// its code stay, unsaid.
TEST_F(InvoicePrintTest, IntestazioneDittaLeavesNoFiscalCodeOfAnotherCompanyUnderTheOneTyped)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    const QString rossiCode = QStringLiteral("RSSMRA80A01F205X");
    struct Case {
        const char *name, *address, *vat;
        bool codeKept;
    };
    const Case cases[] = {
        {"BETA IMPIANTI SRL", "VIA ROMA 3", "98765432109", false},
        {"ROSSI MARIO", "VIA VERDI 9", "", true},
    };
    int number = 40;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        core::CompanyData rossi;
        rossi.name = QStringLiteral("ROSSI MARIO");
        rossi.address = QStringLiteral("VIA ROMA 1");
        rossi.fiscalCode = rossiCode;
        ASSERT_TRUE(core::SaveCompanyData(db(), rossi));
        accounting::CompanyHeader header = accounting::TFIntestazione::ReadFor(db(), QString(), QString());
        accounting::TFIntestazione d(header, dir.file(QStringLiteral("database.ini")), QStringLiteral("Ditta"), nullptr,
                                     &db());
        d.reportError = [this](const QString &t) { answers.showWarning(t); };
        d.show();
        answers.clear();
        for (const auto &[field, text] : {std::pair{"ERagione", c.name}, {"EIndirizzo", c.address}, {"EPartitaIVA", c.vat}})
            retype(d, field, QString::fromLatin1(text));
        // What goes is said in the window before OK.
        const QString said = d.LNuovaDitta->isVisible() ? d.LNuovaDitta->text() : QString();
        if (c.codeKept)
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        else
            EXPECT_EQ(said, QStringLiteral("La partita IVA 98765432109 è di un'altra ditta: OK toglie i dati di ROSSI "
                                           "MARIO che questa finestra non mostra (codice fiscale RSSMRA80A01F205X). "
                                           "Si scrivono in \"Dati azienda\" del programma principale."));
        click(d, "BOK");
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
        const core::CompanyData kept = core::ReadCompanyData(db());
        EXPECT_EQ(kept.name, QLatin1String(c.name));
        EXPECT_EQ(kept.fiscalCode, c.codeKept ? rossiCode : QString());

        const QString page = printedInvoice(++number);
        EXPECT_TRUE(page.contains(QLatin1String(c.name))) << page.toStdString();
        EXPECT_EQ(page.contains(rossiCode), c.codeKept) << page.toStdString();
    }
}


// Tarvello and Semprulo open together on one data folder, each on its own
// connection: the company is the one record, read afresh by every window and
// every print, and each window writes only what the person changed in it.
class SharedCompanyTest : public InvoicePrintTest {
protected:
    void TearDown() override
    {
        semprulo.reset();
        books.reset();
        InvoicePrintTest::TearDown();
    }
    // Semprulo, started as its program body starts it, on a connection of its
    // own; its journal's preview is kept as lines.
    void startSemprulo()
    {
        const QString temp = ws + QStringLiteral("/Tmp/SEMPRULO");
        QDir().mkpath(temp);
        books = std::make_unique<engine::Database>(schema::catalogue());
        books->openDataFolder(prg + QStringLiteral("/Doc"), temp);
        semprulo = std::make_unique<accounting::TWPrincipale>(
            *books, accounting::StartFolders{ws, prg, QStringLiteral("/opt/suite/Semprulo")}, &booksUi, &booksDialogs);
        semprulo->show();
        QApplication::processEvents();
        semprulo->askPrintOptions = [this] {
            semprulo->ante().report().PrintCompanyHeader = true;
            return true;
        };
        semprulo->showPreview = [this](accounting::TWAnte &ante) {
            journal.clear();
            for (int i = 0; i < ante.M->count(); ++i)
                journal << ante.M->item(i)->text();
        };
    }
    // "Intestazione ditta" of Semprulo's menu: `work` types, then OK.
    void intestazione(const std::function<void(QDialog &)> &work)
    {
        testsupport::ModalScripts modal;
        modal.scripts.push_back([&](QDialog &d) {
            work(d);
            click(d, "BOK");
            if (d.isVisible())
                d.reject();
        });
        semprulo->findChild<QAction *>(QStringLiteral("Intestazioneditta1"))->trigger();
        EXPECT_EQ(modal.seen, QStringList{"FIntestazione"});
    }
    // Tarvello's "Dati azienda": `work` types, then OK.
    void datiAzienda(const std::function<void(QDialog &)> &work)
    {
        drivers.push_back([work](QDialog &d) {
            work(d);
            click(d, "BOK");
        });
        trigger("ServiziDatiAzienda");
    }
    QStringList stored()
    {
        const core::CompanyData c = core::ReadCompanyData(db());
        return {c.name, c.address, c.postCode, c.town, c.province, c.vatNumber, c.fiscalCode, c.siaCode, c.bankCode};
    }

    std::unique_ptr<engine::Database> books;
    platform::ScriptedUserInteraction booksUi;
    accounting::ScriptedReportDialogs booksDialogs;
    std::unique_ptr<accounting::TWPrincipale> semprulo;
    QStringList journal;
};

// Semprulo started first keeps no copy: the company changed meanwhile in
// "Dati azienda" (a sole trader) is what its "Intestazione ditta" shows and,
// OK untouched, leaves as it was; a field changed there is the only one
// written, over a change another program made while the window was open;
// the journal's header and the invoice print the record as it stands.
TEST_F(SharedCompanyTest, EachWindowShowsTheStoredCompanyAndWritesOnlyWhatWasChanged)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    startSemprulo();
    ASSERT_EQ(semprulo->Company.Ragione, QStringLiteral("IMPIANTI ELETTRICI LARIO SRL"));

    datiAzienda([](QDialog &d) {
        retype(d, "ERagione", QStringLiteral("ROSSI MARIO ELETTRICISTA"));
        retype(d, "EIndirizzo", QStringLiteral("VIA VERDI 7"));
        retype(d, "ECap", QStringLiteral("20100"));
        retype(d, "ECitta", QStringLiteral("MILANO"));
        retype(d, "EProvincia", QStringLiteral("MI"));
        retype(d, "EPartitaIVA", QStringLiteral("02468135799"));
        retype(d, "ECodiceFiscale", QStringLiteral("RSSMRA80A01F205X"));
    });
    QStringList expected{"ROSSI MARIO ELETTRICISTA", "VIA VERDI 7", "20100", "MILANO", "MI", "02468135799",
                         "RSSMRA80A01F205X", "T4C2L", "B00"};
    ASSERT_EQ(stored(), expected);

    // Shown as stored now; OK untouched changes nothing.
    QStringList shown;
    intestazione([&](QDialog &d) {
        for (const char *name : {"ERagione", "EIndirizzo", "ECap", "ECitta", "EProvincia", "EPartitaIVA"})
            shown << d.findChild<QLineEdit *>(QString::fromLatin1(name))->text();
    });
    EXPECT_EQ(shown, expected.mid(0, 6));
    EXPECT_EQ(stored(), expected);

    // One field changed there, while Tarvello's side changed another.
    intestazione([&](QDialog &d) {
        core::CompanyData meanwhile = core::ReadCompanyData(db());
        meanwhile.town = QStringLiteral("MONZA");
        meanwhile.province = QStringLiteral("MB");
        ASSERT_TRUE(core::SaveCompanyData(db(), meanwhile));
        retype(d, "EIndirizzo", QStringLiteral("VIA VERDI 9"));
    });
    expected[1] = QStringLiteral("VIA VERDI 9");
    expected[3] = QStringLiteral("MONZA");
    expected[4] = QStringLiteral("MB");
    EXPECT_EQ(stored(), expected);
    EXPECT_TRUE(booksUi.shown.isEmpty()) << booksUi.shown.first().text.toStdString();

    // The journal's header: the record as it stands, not a start-up copy.
    core::CompanyData other = core::ReadCompanyData(db());
    other.name = QStringLiteral("ROSSI MARIO IMPIANTI");
    ASSERT_TRUE(core::SaveCompanyData(db(), other));
    expected[0] = other.name;
    QTest::mouseClick(semprulo->BGiornale, Qt::LeftButton);
    const QString header = journal.mid(0, 6).join(QLatin1Char('\n'));
    EXPECT_TRUE(header.contains(QStringLiteral("ROSSI MARIO IMPIANTI"))) << header.toStdString();
    EXPECT_TRUE(header.contains(QStringLiteral("VIA VERDI 9"))) << header.toStdString();
    EXPECT_TRUE(header.contains(QStringLiteral("Partita IVA : 02468135799"))) << header.toStdString();

    // The invoice: the record as it stands, the sole trader's fiscal code kept.
    const QString page = printedInvoice(61);
    for (const QString &text : {expected[0], expected[1], QStringLiteral("02468135799"), expected[6]})
        EXPECT_TRUE(page.contains(text)) << text.toStdString() << "\n" << page.toStdString();
    for (const char *fromSample : {"IMPIANTI ELETTRICI LARIO", "VIA MANZONI 18", "03123450136", "VIA VERDI 7"})
        EXPECT_FALSE(page.contains(QLatin1String(fromSample))) << fromSample << "\n" << page.toStdString();
    EXPECT_EQ(stored(), expected);
}

// A name corrected alone is the same company: in each of the three windows
// that show the company, the fiscal code, SIA code and account stay, nothing
// is said, and the invoice prints the code under the corrected name.
TEST_F(SharedCompanyTest, ANameCorrectedAloneKeepsTheFiscalCodeInEachWindow)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    startSemprulo();
    duedates::TDMTabelleScad store(db(), [] { return QStringLiteral("2024"); });
    const auto correct = [&](const char *window, const QString &name) {
        if (QLatin1String(window) == QLatin1String("Dati azienda")) {
            datiAzienda([&](QDialog &d) { retype(d, "ERagione", name); });
        } else if (QLatin1String(window) == QLatin1String("Intestazione ditta")) {
            intestazione([&](QDialog &d) {
                retype(d, "ERagione", name);
                auto *note = d.findChild<QLabel *>(QStringLiteral("LNuovaDitta"));
                ASSERT_NE(note, nullptr);
                EXPECT_FALSE(note->isVisible()) << note->text().toStdString();
            });
        } else {
            duedates::TFDatiRiba d(store);
            d.reportError = [this](const QString &t) { answers.showWarning(t); };
            d.show();
            QApplication::processEvents();
            retype(d, "EditRagSoc", name);
            EXPECT_FALSE(d.LNuovaDitta->isVisible()) << d.LNuovaDitta->text().toStdString();
            QTest::mouseClick(d.BOK, Qt::LeftButton);
        }
    };
    int number = 70;
    for (const char *window : {"Dati azienda", "Intestazione ditta", "Dati per flusso RIBA"}) {
        SCOPED_TRACE(window);
        core::CompanyData beta = core::ReadCompanyData(db());
        beta.name = QStringLiteral("BETA IMPIANTI SRL");
        beta.vatNumber = beta.fiscalCode = QStringLiteral("04561230154");
        ASSERT_TRUE(core::SaveCompanyData(db(), beta));
        answers.clear();
        correct(window, QStringLiteral("BETA IMPIANTI S.R.L."));
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(booksUi.shown.isEmpty()) << booksUi.shown.first().text.toStdString();
        EXPECT_EQ(stored(), (QStringList{"BETA IMPIANTI S.R.L.", beta.address, beta.postCode, beta.town, beta.province,
                                         "04561230154", "04561230154", "T4C2L", "B00"}));
    }
    const QString page = printedInvoice(++number);
    EXPECT_TRUE(page.contains(QStringLiteral("BETA IMPIANTI S.R.L."))) << page.toStdString();
    static const QRegularExpression fiscal(QStringLiteral("C\\.F\\.\\s*04561230154"));
    EXPECT_TRUE(page.contains(fiscal)) << page.toStdString();
}

// A new VAT number is another holder: what the window does not show of the
// old one goes (fiscal code, SIA code, account; in the RiBa window the
// address too), said in the window before OK; Cancel keeps everything.
TEST_F(SharedCompanyTest, ANewVatNumberClearsWhatTheWindowDoesNotShowAndSaysSoBeforeOk)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    startSemprulo();
    duedates::TDMTabelleScad store(db(), [] { return QStringLiteral("2024"); });
    const core::CompanyData sample = core::SampleCompanyData();
    struct Case {
        const char *window;
        bool ok;
        QString said;
        QStringList left; // name, address, town, VAT, fiscal code, SIA, account
    };
    const QString tail = QStringLiteral(". Si scrivono in \"Dati azienda\" del programma principale.");
    const Case cases[] = {
        {"Intestazione ditta", true,
         "La partita IVA 02468135799 è di un'altra ditta: OK toglie i dati di IMPIANTI ELETTRICI LARIO SRL che questa "
         "finestra non mostra (codice fiscale 03123450136, codice SIA T4C2L, conto dell'azienda B00)" + tail,
         {"IMPIANTI ELETTRICI LARIO SRL", "VIA MANZONI 18", "COMO", "02468135799", "", "", ""}},
        {"Dati per flusso RIBA", true,
         "La partita IVA 02468135799 è di un'altra ditta: OK toglie i dati di IMPIANTI ELETTRICI LARIO SRL che questa "
         "finestra non mostra (indirizzo VIA MANZONI 18, CAP 22100, località COMO, provincia CO, codice fiscale "
         "03123450136, conto dell'azienda B00)" + tail,
         {"IMPIANTI ELETTRICI LARIO SRL", "", "", "02468135799", "", "T4C2L", ""}},
        {"Dati per flusso RIBA", false, QString(),
         {"IMPIANTI ELETTRICI LARIO SRL", "VIA MANZONI 18", "COMO", "03123450136", "03123450136", "T4C2L", "B00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.window) + (c.ok ? " OK" : " Annulla"));
        ASSERT_TRUE(core::SaveCompanyData(db(), sample));
        QString said;
        if (QLatin1String(c.window) == QLatin1String("Intestazione ditta")) {
            intestazione([&](QDialog &d) {
                retype(d, "EPartitaIVA", QStringLiteral("02468135799"));
                auto *note = d.findChild<QLabel *>(QStringLiteral("LNuovaDitta"));
                ASSERT_NE(note, nullptr);
                said = note->isVisible() ? note->text() : QString();
                // Said before OK: nothing is stored yet.
                EXPECT_EQ(core::ReadCompanyData(db()).fiscalCode, sample.fiscalCode);
            });
        } else {
            duedates::TFDatiRiba d(store);
            d.show();
            QApplication::processEvents();
            retype(d, "EditPartitaIVA", QStringLiteral("02468135799"));
            EXPECT_TRUE(d.LNuovaDitta->isVisible());
            said = c.ok ? d.LNuovaDitta->text() : QString();
            QTest::mouseClick(c.ok ? d.BOK : d.BAnnulla, Qt::LeftButton);
        }
        EXPECT_EQ(said, c.said);
        const core::CompanyData kept = core::ReadCompanyData(db());
        EXPECT_EQ((QStringList{kept.name, kept.address, kept.town, kept.vatNumber, kept.fiscalCode, kept.siaCode,
                               kept.bankCode}),
                  c.left);
    }
    // In "Dati azienda", which shows every field, a new VAT number under the
    // old holder's 11-digit fiscal code is refused, naming the rule; nothing
    // is stored.
    ASSERT_TRUE(core::SaveCompanyData(db(), sample));
    answers.clear();
    drivers.push_back([](QDialog &d) {
        retype(d, "EPartitaIVA", QStringLiteral("02468135799"));
        click(d, "BOK");
        EXPECT_TRUE(d.isVisible());
        d.reject();
    });
    trigger("ServiziDatiAzienda");
    EXPECT_EQ(warnings(), QStringList{"Il codice fiscale di 11 cifre di una società è la sua partita IVA: va scritto "
                                      "uguale alla partita IVA, o lasciato vuoto."});
    EXPECT_EQ(core::ReadCompanyData(db()).vatNumber, sample.vatNumber);
}

} // namespace

namespace {

class SampleCompanyTest : public DocumentsFixture {};

TEST_F(SampleCompanyTest, TheSampleKeepsTheCompanysDataOnceWithItsOwnAccount)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Parametri")).toInt(), 1);
    const core::CompanyData c = core::ReadCompanyData(db());
    const QStringList values{c.name, c.address, c.townLine(), c.vatNumber, c.fiscalCode, c.siaCode,
                             c.abi,  c.cab,     c.account,    c.iban};
    EXPECT_EQ(values, (QStringList{"IMPIANTI ELETTRICI LARIO SRL", "VIA MANZONI 18", "22100 COMO (CO)", "03123450136",
                                   "03123450136", "T4C2L", "03069", "10900", "000012345678",
                                   "IT22Z0306910900000012345678"}));
}

} // namespace
