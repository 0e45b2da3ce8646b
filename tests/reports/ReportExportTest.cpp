/*
 * Exercises the exporters that write a built PageModel as workbook, web page, RTF, PDF, picture
 * and drawing files, then reads each result back with the export readers, QTextDocument, Qt's
 * image and SVG loaders, or external tools when they are installed. A list layout of 42 rows a
 * page, the shipped invoice and RiBa batch templates, and small built layouts feed
 * ReportEngine::build. exportReport or reportHtml then writes the model, and the checks compare
 * cells, table rows and texts with what the printed pages show. Other tests check failure that
 * leaves nothing behind, per-page file names, texts turned into numbers with formats, and the
 * preview's save command driven through scripted modal dialogs.
 */
#include "ExportReaders.h"
#include "ReportFixtures.h"

#include "platform/ScriptedUserInteraction.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportEngine.h"
#include "reports/ReportExport.h"
#include "reports/ReportHtml.h"
#include "reports/ReportRtfExport.h"
#include "reports/ReportTemplate.h"
#include "reports/RtfReader.h"
#include "reports/TFPreview.h"

#include "tests/support/ModalScripts.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SaveAs.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

#include <optional>

using namespace reports;
using namespace reportfixtures;
using namespace exportreaders;

namespace {

// A list with column labels in the page header, 42 rows a page, a total
// after the rows and "Pagina n di m" in the page footer.
ReportLayout listLayout()
{
    // The body is 297 − 20 of margins − 16 of header − 8 of footer = 253 mm, which holds 42 detail
    // bands of 6 mm (252 mm); 90 rows therefore take pages of 42, 42 and 6 rows.
    ReportBuilder b(QStringLiteral("Elenco"));
    b.page({210, 297}).margins(10, 10, 10, 10);
    b.band(BandType::PageHeader, 16)
        .font(13, true)
        .label(QStringLiteral("Elenco articoli"), {0, 0, 130, 8})
        .font(8, true)
        .label(QStringLiteral("Descrizione"), {0, 10, 100, 5})
        .label(QStringLiteral("Quantità"), {100, 10, 20, 5}, Qt::AlignRight)
        .label(QStringLiteral("Prezzo"), {150, 10, 40, 5}, Qt::AlignRight);
    b.band(BandType::Detail, 6)
        .font(8, false)
        .field(QStringLiteral("Dettaglio.DESCRIZION"), {0, 0, 100, 6})
        .field(QStringLiteral("Dettaglio.QTA"), {100, 0, 20, 6}, QStringLiteral("#,0.00;-#,0.00"), Qt::AlignRight)
        .field(QStringLiteral("Dettaglio.PREZZO2"), {150, 0, 40, 6}, QStringLiteral("#,0.00;-#,0.00"),
               Qt::AlignRight);
    b.band(BandType::Summary, 8)
        .label(QStringLiteral("Totale"), {100, 1, 40, 6})
        .sum(QStringLiteral("Dettaglio.PREZZO2"), {150, 1, 40, 6}, QStringLiteral("#,0.00;-#,0.00"), Qt::AlignRight);
    // PageNofM prints one text such as "Pagina 3 di 3".
    b.band(BandType::PageFooter, 8).system(SystemVar::PageNofM, {130, 2, 60, 5}, Qt::AlignRight);
    return b.layout();
}

PageModel listModel(int rows = 90)
{
    ReportData data;
    invoiceData(data, rows);
    // Built with no hooks and no print time.
    PageModel model = ReportEngine::build(listLayout(), data);
    // The title is set after building; its ampersand lets the web test check that <title> escapes
    // it.
    model.title = QStringLiteral("Articoli & prezzi");
    return model;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so the content checks fail instead of the test
    // stopping.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

double cents(double amount)
{
    // Rounds to whole cents; for example half of 354278.85 gives 177139.43, the first due amount
    // the invoice page shows.
    return std::round(amount * 100) / 100;
}

// A source of one row with these fields and values.
std::unique_ptr<RowsSource> oneRow(const QString &name, const QList<std::pair<QString, QVariant>> &fields)
{
    // The pairs are split into parallel name and value lists, so field i gets value i of the
    // single row.
    QStringList names;
    QVariantList values;
    for (const auto &[field, value] : fields) {
        names << field;
        values << value;
    }
    auto source = std::make_unique<RowsSource>(name, names);
    source->addRow(values);
    return source;
}

// An invoice of `lines` lines printed with the shipped document template, the
// totals only on the last page as the document printing shows them.
struct ShippedInvoice {
    // The expected goods, VAT and total, each rounded to cents as the template prints them.
    double goods = 0, vat = 0, total = 0;
    PageModel model;

    explicit ShippedInvoice(int lines)
    {
        auto rows = std::make_unique<RowsSource>(
            QStringLiteral("Dettaglio"),
            QStringList{"AUTOINC", "RIGA", "CODFORN", "DESCRIZION", "UM", "QTA", "PREZZO1", "PREZZO2", "IVA"});
        for (int i = 1; i <= lines; ++i) {
            // Line i has quantity 2 and PREZZO2 624.5 × i; its code is zero-padded to three
            // digits.
            rows->addRow({qint64(i), i, QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0')),
                          QStringLiteral("Articolo %1").arg(i), QStringLiteral("PZ"), 2.0, 312.25 * i, 624.5 * i,
                          QStringLiteral("22")});
            goods += 624.5 * i;
        }
        // For 30 lines the goods are 624.5 × 465 = 290392.50, the VAT at 22% is 63886.35 and the
        // total is 354278.85.
        goods = cents(goods);
        vat = cents(goods * 0.22);
        total = cents(goods + vat);
        ReportData data;
        data.add(oneRow(QStringLiteral("Stampa"), {{"DITTA", QStringLiteral("IMPIANTI LARIO SRL")},
                                                   {"DITTA_PIVA", QStringLiteral("03123450136")},
                                                   {"TIPO", QStringLiteral("FATTURA")},
                                                   // The totals box's rows, as the document printing gives them.
                                                   {"TOT1_TESTO", QStringLiteral("Totale merce")},
                                                   {"TOT1", goods},
                                                   {"TOT2_TESTO", QStringLiteral("Imponibile")},
                                                   {"TOT2", goods},
                                                   {"TOT3_TESTO", QStringLiteral("IVA")},
                                                   {"TOT3", vat},
                                                   {"TOTALE_TESTO", QStringLiteral("Totale")}}));
        // The two due amounts split the total so that they add back exactly: 177139.43 + 177139.42
        // = 354278.85.
        data.add(oneRow(QStringLiteral("Testata"),
                        {{"NUMDOC", QStringLiteral("123")},
                         {"DATA", QStringLiteral("15/12/2026")},
                         {"CODCLI", QStringLiteral("C0001")},
                         {"RAGSOC", QStringLiteral("Rossi Impianti S.r.l.")},
                         {"ALIVA1", QStringLiteral("22%")},
                         {"IMPONIB1", goods},
                         {"IVA1", vat},
                         {"SCAD1", QStringLiteral("31/01/2027")},
                         {"IMP1", cents(total / 2)},
                         {"SCAD2", QStringLiteral("28/02/2027")},
                         {"IMP2", cents(total - cents(total / 2))},
                         {"TOTMERCE", goods},
                         {"IMPONIBILE", goods},
                         {"IVA", vat},
                         {"VALUTA", QStringLiteral("E")},
                         {"TOTALE", total}}));
        // The detail rows are added last; ownership moves into data.
        data.add(std::move(rows), true);
        ReportHooks hooks;
        // Only the footer hook of document printing: the totals print on the last page alone,
        // which the single PDF match depends on.
        hooks.beforeFooter = [](BandInstance &b) { b.setDataBoundVisible(b.isLastPage()); };
        model = ReportEngine::build(ReportTemplate::load(QStringLiteral(TARVELLO_SOURCE_DIR "/templates/Documento.rtm")),
                                    data, hooks);
    }
};

// A RiBa batch of `dues` due dates printed with the shipped batch template:
// its rows are texts with the currency in front ("E 1.234,50"), padded to
// nine a page, as the due-date register fills them.
struct ShippedBatch {
    // The sum of the due amounts in cents, and the same amount as printed text with the "E "
    // currency in front.
    double total = 0;
    QString totalText;
    ReportData data;
    ReportLayout layout;

    explicit ShippedBatch(int dues)
    {
        auto rows = std::make_unique<RowsSource>(QStringLiteral("Dettaglio"),
                                                 QStringList{"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"});
        int count = 0;
        for (int i = 1; i <= dues; ++i, ++count) {
            // Amount i is 1234.5 × i + 0.25; for 12 dues that is 1234.5 × 78 + 12 × 0.25 =
            // 96294.00.
            const double amount = 1234.5 * i + 0.25;
            total += amount;
            rows->addRow({QString(QStringLiteral("E ") + QLocale(QLocale::Italian).toString(amount, 'f', 2)),
                          QStringLiteral("31/01/2027"), QStringLiteral("0312345013%1 RSSMRA70A01C933X").arg(i % 10),
                          QStringLiteral("Cliente %1").arg(i), QStringLiteral("22100 COMO (CO)"),
                          QStringLiteral("031 2345%1").arg(i), QStringLiteral("05034-10900 BANCO DI COMO"),
                          QStringLiteral("Via Manzoni %1").arg(i), QStringLiteral("Fattura %1").arg(i)});
        }
        // Blank rows pad the count to a multiple of nine: 12 dues get six of them, making 18 rows
        // on two pages.
        for (; count % 9 != 0; ++count)
            rows->addRow(QVariantList(9, QString()));
        total = cents(total);
        totalText = QStringLiteral("E ") + QLocale(QLocale::Italian).toString(total, 'f', 2);
        // C11 reads "di 2" for 18 rows, and C6 carries the same text as totalText.
        data.add(oneRow(QStringLiteral("Testata"), {{"C1", QStringLiteral("Spett.le")},
                                                    {"C2", QStringLiteral("BANCA DI COMO")},
                                                    {"C3", QStringLiteral("Via Garibaldi 1")},
                                                    {"C4", QStringLiteral("COMO")},
                                                    {"C5", QStringLiteral("22100 CO")},
                                                    {"C6", totalText},
                                                    {"C7", QStringLiteral("15/12/2026")},
                                                    {"C8", QStringLiteral("0042")},
                                                    {"C11", QStringLiteral("di %1").arg(count / 9)}}));
        data.add(std::move(rows), true);
        layout = ReportTemplate::load(QStringLiteral(TARVELLO_SOURCE_DIR "/duedates/templates/StModuloRiba.rtm"));
    }
    // Builds afresh on each call with no hooks; layout and data stay as members so the preview
    // test can pass them on.
    PageModel model() { return ReportEngine::build(layout, data); }
};

// The text of a PDF as poppler's pdftotext reads it; none without the tool.
// A PDF the tool cannot read, or reads as no text at all, fails the test.
std::optional<QString> pdfText(const QString &path)
{
    // Without the tool the caller gets nullopt and skips its PDF check.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Waits at most 20 seconds. A failed run records a failure and returns an empty text, not
    // nullopt, so the caller's count checks fail as well.
    if (!p.waitForFinished(20000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext could not read " << path.toStdString();
        return QString();
    }
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_FALSE(text.trimmed().isEmpty()) << path.toStdString() << " has no text";
    return text;
}

// The first cell showing `text` from row `from` on: its row and column, or {0, -1}.
std::pair<int, int> findCell(const QMap<int, QMap<int, Cell>> &grid, const QString &text, int from = 1)
{
    // The grid maps rows to columns to cells, both in ascending order, and lowerBound starts the
    // search at row `from`, so the first hit is the topmost, then leftmost, match.
    for (auto r = grid.lowerBound(from); r != grid.cend(); ++r)
        for (auto c = r->cbegin(); c != r->cend(); ++c)
            if (c->value == text)
                return {r.key(), c.key()};
    // Sheet rows start at 1, so row 0 means not found; callers assert that the row is at least 1.
    return {0, -1};
}

} // namespace

TEST(ReportExportTest, WorkbookHasEveryBandInPrintOrderWithNumbersAsNumbers)
{
    testsupport::TempDir dir;
    const PageModel model = listModel();
    // 90 rows at 42 a page.
    ASSERT_EQ(model.pageCount(), 3);
    const QString path = dir.file(QStringLiteral("elenco.xlsx"));
    ASSERT_TRUE(exportReport(model, path, ExportFormat::Xlsx));

    // The page header once on top, the rows, the summary's total under the
    // prices and the last page's footer.
    const auto cells = sheetCells(path);
    // Row 45 holds Articolo 43, the first row of page 2, directly below Articolo 42 in row 44, so
    // inner page headers and footers are not repeated. C93 is 10 × (1 + … + 90) = 40950.
    const struct {
        const char *ref, *value;
        bool number;
    } expected[] = {{"A1", "Elenco articoli", false}, {"A2", "Descrizione", false}, {"B2", "Quantità", false},
                    {"C2", "Prezzo", false},          {"A3", "Articolo 1", false},  {"B3", "2", true},
                    {"C3", "10", true},               {"A45", "Articolo 43", false}, {"A92", "Articolo 90", false},
                    {"C92", "900", true},             {"B93", "Totale", false},     {"C93", "40950", true},
                    {"C94", "Pagina 3 di 3", false}};
    for (const auto &e : expected) {
        ASSERT_TRUE(cells.contains(QLatin1String(e.ref))) << e.ref;
        EXPECT_EQ(cells[QLatin1String(e.ref)].value, QString::fromUtf8(e.value)) << e.ref;
        EXPECT_EQ(cells[QLatin1String(e.ref)].number, e.number) << e.ref;
    }
    // One title, three labels, 270 detail cells, the Totale label with its sum and the footer make
    // 277 cells, so nothing else is written.
    EXPECT_EQ(cells.size(), 1 + 3 + 90 * 3 + 2 + 1);
    // The column labels stay in sight.
    EXPECT_TRUE(zipEntries(path).value(QStringLiteral("xl/worksheets/sheet1.xml")).contains("topLeftCell=\"A3\""));

    // Blank padding rows are left out: the footer's total follows the lines.
    ReportData data;
    invoiceData(data, 3, 2);
    ASSERT_TRUE(exportReport(ReportEngine::build(invoiceLayout(), data), path, ExportFormat::Xlsx));
    const auto invoice = sheetGrid(sheetCells(path));
    EXPECT_EQ(rowTexts(invoice.value(1)), QStringList{"Fattura"});
    EXPECT_EQ(rowTexts(invoice.value(2)), QStringList{"Rossi Impianti S.r.l."});
    EXPECT_EQ(rowTexts(invoice.value(3)), (QStringList{"Articolo 1", "2", "10"}));
    EXPECT_EQ(rowTexts(invoice.value(5)), (QStringList{"Articolo 3", "2", "30"}));
    EXPECT_EQ(rowTexts(invoice.value(6)), (QStringList{"Totale documento", "1234.5"}));
    // The footer's total is in column 2 and is stored as the number 1234.5, not as text.
    EXPECT_TRUE(invoice.value(6).value(2).number);
    EXPECT_EQ(rowTexts(invoice.value(7)), QStringList{"Pagina 1 di 1"});
    // Seven rows in all: the padding leaves no empty rows.
    EXPECT_EQ(invoice.size(), 7);
}

TEST(ReportExportTest, WebPageHasTheDetailRowsAsATable)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("elenco.html"));
    ASSERT_TRUE(exportReport(listModel(), path, ExportFormat::Html));
    const QString html = QString::fromUtf8(readAll(path));

    const QList<QStringList> rows = htmlRows(html);
    // One row of column labels plus 90 detail rows; page headers and footers become paragraphs,
    // not table rows.
    ASSERT_EQ(rows.size(), 91);
    EXPECT_EQ(rows[0], (QStringList{"Descrizione", "Quantità", "Prezzo"}));
    EXPECT_EQ(rows[1], (QStringList{"Articolo 1", "2,00", "10,00"}));
    EXPECT_EQ(rows[90], (QStringList{"Articolo 90", "2,00", "900,00"}));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Articoli &amp; prezzi</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<p>Elenco articoli</p>")));
    // The summary and the last footer close the body, with the label and the amount joined by "
    // &nbsp; ".
    EXPECT_TRUE(html.contains(QStringLiteral("<p>Totale &nbsp; 40.950,00</p>\n<p>Pagina 3 di 3</p>\n</body>")));
    // The page header and footer once: a web page has no pages.
    EXPECT_EQ(html.count(QStringLiteral("Elenco articoli")), 1);
    EXPECT_EQ(html.count(QStringLiteral("Pagina")), 1);

    // Blank rows that pad the last page are left out.
    ReportData data;
    invoiceData(data, 3, 2);
    // Three real lines give three table rows; the padding rows add none.
    EXPECT_EQ(htmlRows(reportHtml(ReportEngine::build(invoiceLayout(), data))).size(), 3);
}

TEST(ReportExportTest, GroupsAreRowsAcrossTheWebTableAndTheWorkbook)
{
    ReportBuilder b(QStringLiteral("Per categoria"));
    b.group(QStringLiteral("Categoria"), QStringLiteral("CATEGORIA"));
    b.band(BandType::PageHeader, 8)
        .label(QStringLiteral("Articolo"), {0, 0, 100, 6})
        .label(QStringLiteral("Prezzo"), {150, 0, 40, 6}, Qt::AlignRight);
    b.band(BandType::GroupHeader, 6, QStringLiteral("Categoria")).field(QStringLiteral("CATEGORIA"), {0, 0, 100, 6});
    b.band(BandType::Detail, 6)
        .field(QStringLiteral("DESCRIZION"), {0, 0, 100, 6})
        .field(QStringLiteral("PREZZO"), {150, 0, 40, 6}, QStringLiteral("#,0.00;-#,0.00"), Qt::AlignRight)
        .field(QStringLiteral("CODICE"), {110, 0, 30, 6});
    b.band(BandType::GroupFooter, 6, QStringLiteral("Categoria"))
        .label(QStringLiteral("Totale"), {100, 0, 40, 6})
        .sum(QStringLiteral("PREZZO"), {150, 0, 40, 6}, QStringLiteral("#,0.00;-#,0.00"), Qt::AlignRight);
    ReportData data;
    auto rows = std::make_unique<RowsSource>(QStringLiteral("Righe"),
                                             QStringList{"CATEGORIA", "DESCRIZION", "PREZZO", "CODICE"});
    // CODICE mixes integers with a zero-led text to show how each kind lands in the table and the
    // workbook.
    rows->addRow({QStringLiteral("Cavi"), QStringLiteral("Cavo 1"), 10.0, qint64(1234)});
    rows->addRow({QStringLiteral("Cavi"), QStringLiteral("Cavo 2"), 20.5, qint64(7)});
    rows->addRow({QStringLiteral("Tubi"), QStringLiteral("Tubo 1"), 1234.5, QStringLiteral("00012")});
    data.add(std::move(rows), true);
    const PageModel model = ReportEngine::build(b.layout(), data);

    // The page header's middle cell is empty because no label stands over CODICE; each group
    // header and footer becomes one cell of joined texts.
    EXPECT_EQ(htmlRows(reportHtml(model)),
              (QList<QStringList>{{"Articolo", "", "Prezzo"},
                                  {"Cavi"},
                                  {"Cavo 1", "1234", "10,00"},
                                  {"Cavo 2", "7", "20,50"},
                                  {"Totale &nbsp; 30,50"},
                                  {"Tubi"},
                                  {"Tubo 1", "00012", "1.234,50"},
                                  {"Totale &nbsp; 1.234,50"}}));

    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("categorie.xlsx"));
    ASSERT_TRUE(exportReport(model, path, ExportFormat::Xlsx));
    const auto cells = sheetCells(path);
    // Two labels, 3 rows × 3 cells, and 2 groups × (1 header cell + 2 footer cells) make 17 cells.
    EXPECT_EQ(cells.size(), 2 + 3 * 3 + 2 * (1 + 2));
    const struct {
        const char *ref, *value;
        bool number;
    } expected[] = {{"A2", "Cavi", false},    {"A4", "Cavo 2", false}, {"B3", "1234", true},
                    {"C4", "20.5", true},     {"B5", "Totale", false}, {"C5", "30.5", true},
                    {"A6", "Tubi", false},    {"B7", "00012", false},  {"C7", "1234.5", true},
                    {"C8", "1234.5", true}};
    // The integer codes stay numbers, while "00012" stays text so its leading zeros survive.
    for (const auto &e : expected) {
        EXPECT_EQ(cells.value(QLatin1String(e.ref)).value, QString::fromUtf8(e.value)) << e.ref;
        EXPECT_EQ(cells.value(QLatin1String(e.ref)).number, e.number) << e.ref;
    }
    // Shown as printed: a code without thousands separator, an amount with them.
    const QByteArray styles = zipEntries(path).value(QStringLiteral("xl/styles.xml"));
    // "0" for the codes, which print without separators, and "#,##0.00" for the prices.
    EXPECT_TRUE(styles.contains("formatCode=\"0\"")) << styles.constData();
    EXPECT_TRUE(styles.contains("formatCode=\"#,##0.00\"")) << styles.constData();
}

TEST(ReportExportTest, RtfHasEveryPageWithItsTextsAtTabStops)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("elenco.rtf"));
    ASSERT_TRUE(exportReport(listModel(), path, ExportFormat::Rtf));
    const QByteArray rtf = readAll(path);
    // A4 in twips: 210 mm × 1440 / 25.4 ≈ 11906 and 297 mm ≈ 16838.
    EXPECT_TRUE(rtf.contains("\\paperw11906\\paperh16838"));
    // Three pages need two breaks.
    EXPECT_EQ(rtf.count("\\pagebb"), 2);

    QTextDocument document;
    ASSERT_TRUE(RtfReader().read(rtf, document));
    const QString text = document.toPlainText();
    // Items on one line are separated by tabs; a line that starts with a tab has nothing at its
    // first tab stop.
    for (const char *line : {"Elenco articoli", "Descrizione\tQuantità\tPrezzo", "Articolo 1\t2,00\t10,00",
                             "Articolo 90\t2,00\t900,00", "\tTotale\t40.950,00", "\tPagina 3 di 3"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
}

TEST(ReportExportTest, PicturesAndDrawingsAreOneFilePerPage)
{
    testsupport::TempDir dir;
    const PageModel model = listModel();
    // Each format writes one file per page with a "-n" suffix, and never writes the file name that
    // was chosen.
    for (ExportFormat format : {ExportFormat::Png, ExportFormat::Jpeg, ExportFormat::Bmp, ExportFormat::Svg}) {
        const QString suffix = exportFormatInfo(format).suffix;
        ASSERT_TRUE(exportReport(model, dir.file(QStringLiteral("pagine.") + suffix), format)) << suffix.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("pagine.") + suffix)));
        for (int p = 1; p <= 3; ++p) {
            const QString file = dir.file(QStringLiteral("pagine-%1.%2").arg(p).arg(suffix));
            if (format == ExportFormat::Svg) {
                QSvgRenderer svg(file);
                EXPECT_TRUE(svg.isValid()) << file.toStdString();
                // Page p starts with Articolo 42(p − 1) + 1; the trailing "<" keeps "Articolo 1"
                // from matching "Articolo 10".
                EXPECT_TRUE(readAll(file).contains(QStringLiteral("Articolo %1<").arg(42 * (p - 1) + 1).toUtf8()))
                    << file.toStdString();
                continue;
            }
            const QImage image(file);
            ASSERT_FALSE(image.isNull()) << file.toStdString();
            // A4 at 150 dots per inch, with the page's texts in it.
            EXPECT_EQ(image.size(), QSize(1240, 1754)) << file.toStdString();
            // Every second pixel in each direction is sampled; more than 200 dark samples show
            // that the texts were drawn.
            int dark = 0;
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2)
                    dark += qGray(image.pixel(x, y)) < 128;
            EXPECT_GT(dark, 200) << file.toStdString();
        }
        // Three pages make three files and no fourth.
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("pagine-4.") + suffix)));
    }
    // One page is the file chosen.
    ASSERT_TRUE(exportReport(listModel(5), dir.file(QStringLiteral("una.png")), ExportFormat::Png));
    // Five rows fit on one page, so the chosen name is used as it is.
    EXPECT_FALSE(QImage(dir.file(QStringLiteral("una.png"))).isNull());
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("una-1.png"))));
    // Ten pages or more number with two digits, so that they sort in order.
    EXPECT_EQ(exportFileNames(QStringLiteral("/x/p.svg"), ExportFormat::Svg, 12).at(1), QStringLiteral("/x/p-02.svg"));
}

TEST(ReportExportTest, AFileThatCannotBeWrittenFailsAndLeavesNothing)
{
    testsupport::TempDir dir;
    const PageModel model = listModel();
    for (const ExportFormatInfo &f : exportFormats()) {
        // The subfolder "manca" is never created, so each format must fail to open its file.
        const QString path = dir.file(QStringLiteral("manca/elenco.") + f.suffix);
        EXPECT_FALSE(exportReport(model, path, f.format)) << f.suffix.toStdString();
    }
    // Nothing is left behind: neither a partial file nor a created folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}


TEST(ReportExportTest, AnInvoicesHeaderVatSummaryDueDatesAndTotalReachTheWebPageAndTheWorkbook)
{
    testsupport::TempDir dir;
    const ShippedInvoice invoice(30);
    ASSERT_EQ(invoice.model.pageCount(), 2);
    const QString total = QLocale(QLocale::Italian).toString(invoice.total, 'f', 2);
    // 290392.50 + 63886.35 written in Italian format.
    ASSERT_EQ(total, QStringLiteral("354.278,85"));
    // The PDF prints the total once, on the last page.
    ASSERT_TRUE(exportReport(invoice.model, dir.file(QStringLiteral("fattura.pdf")), ExportFormat::Pdf));
    // Skipped when pdftotext is not installed.
    if (const auto pdf = pdfText(dir.file(QStringLiteral("fattura.pdf")))) {
        EXPECT_EQ(pdf->count(total), 1);
    }

    ASSERT_TRUE(exportReport(invoice.model, dir.file(QStringLiteral("fattura.html")), ExportFormat::Html));
    const QString html = QString::fromUtf8(readAll(dir.file(QStringLiteral("fattura.html"))));
    for (const char *text : {"<p>IMPIANTI LARIO SRL</p>", "<p>Rossi Impianti S.r.l.</p>",
                             "<p>Numero &nbsp; 123 &nbsp; del &nbsp; 15/12/2026</p>",
                             "<p>Aliquota &nbsp; Imponibile &nbsp; Imposta &nbsp; Scadenze &nbsp; Totale merce &nbsp; 290.392,50</p>",
                             "<p>22% &nbsp; 290.392,50 &nbsp; 63.886,35 &nbsp; 31/01/2027 &nbsp; 177.139,43 &nbsp; Imponibile &nbsp; 290.392,50</p>",
                             "<p>28/02/2027 &nbsp; 177.139,42 &nbsp; IVA &nbsp; 63.886,35</p>",
                             "<p>Totale &nbsp; E &nbsp; 354.278,85</p>"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << text;
    // The web page shows the total once as well, since the first page's footer data is hidden.
    EXPECT_EQ(html.count(total), 1);
    // One heading row plus 30 line rows.
    EXPECT_EQ(htmlRows(html).size(), 1 + 30);

    const QString xlsx = dir.file(QStringLiteral("fattura.xlsx"));
    ASSERT_TRUE(exportReport(invoice.model, xlsx, ExportFormat::Xlsx));
    const auto grid = sheetGrid(sheetCells(xlsx));
    for (const char *text : {"IMPIANTI LARIO SRL", "Rossi Impianti S.r.l.", "123", "15/12/2026", "31/01/2027"})
        EXPECT_GE(findCell(grid, QString::fromUtf8(text)).first, 1) << text;
    // The line amounts under "Importo" are numbers adding up to the goods.
    const auto heading = findCell(grid, QStringLiteral("Importo"));
    // The heading's column is where every line amount and every amount in the totals box must be.
    const int headingRow = heading.first, amounts = heading.second;
    ASSERT_GE(headingRow, 1);
    double sum = 0;
    int lines = 0;
    // The lines are the rows after the heading whose column-1 text starts with "Articolo"; the
    // loop stops at the first other row.
    for (auto r = grid.find(headingRow + 1); r != grid.end() && r->value(1).value.startsWith("Articolo"); ++r) {
        EXPECT_TRUE(r->value(amounts).number) << r.key();
        sum += r->value(amounts).value.toDouble();
        ++lines;
    }
    EXPECT_EQ(lines, 30);
    EXPECT_NEAR(sum, invoice.goods, 0.005);
    // The totals box: goods and VAT are numbers in one column that make the
    // total, which is printed once, beside its currency.
    const auto number = [&](const QString &label) {
        const QMap<int, Cell> cells = grid.value(findCell(grid, label, headingRow + 1).first);
        const auto amount = cells.find(amounts);
        return amount != cells.end() && amount->number ? amount->value.toDouble() : -1.0;
    };
    EXPECT_NEAR(number(QStringLiteral("Totale merce")), invoice.goods, 0.005);
    // Totale merce 290392.50 plus IVA 63886.35 gives 354278.85.
    EXPECT_NEAR(number(QStringLiteral("Totale merce")) + number(QStringLiteral("IVA")), invoice.total, 0.005);
    EXPECT_EQ(rowTexts(grid.value(findCell(grid, QStringLiteral("Totale")).first)),
              (QStringList{"Totale", "E", "354278.85"}));
    int totals = 0;
    // Only one numeric cell in the whole sheet may equal the total.
    for (const auto &row : grid)
        for (const Cell &c : row)
            totals += c.number && std::abs(c.value.toDouble() - invoice.total) < 0.005;
    EXPECT_EQ(totals, 1);
}

TEST(ReportExportTest, ABatchsNumberBankAndTotalReachTheWebPageAndTheWorkbookWithAmountsAsNumbers)
{
    testsupport::TempDir dir;
    ShippedBatch batch(12);
    const PageModel model = batch.model();
    // 12 dues padded to 18 rows at nine a page.
    ASSERT_EQ(model.pageCount(), 2);
    ASSERT_EQ(batch.totalText, QStringLiteral("E 96.294,00"));
    // The PDF prints the total at the foot of every page.
    ASSERT_TRUE(exportReport(model, dir.file(QStringLiteral("distinta.pdf")), ExportFormat::Pdf));
    if (const auto pdf = pdfText(dir.file(QStringLiteral("distinta.pdf")))) {
        // The total is in the page footer, so each of the two pages prints it.
        EXPECT_EQ(pdf->count(batch.totalText), 2);
    }

    ASSERT_TRUE(exportReport(model, dir.file(QStringLiteral("distinta.html")), ExportFormat::Html));
    const QString html = QString::fromUtf8(readAll(dir.file(QStringLiteral("distinta.html"))));
    for (const char *text : {"<p>BANCA DI COMO</p>", "<p>Distinta n. &nbsp; 0042 &nbsp; presentata il &nbsp; 15/12/2026",
                             "<p>Totale distinta &nbsp; E 96.294,00</p>\n</body>"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << text;
    // The web page has no pages, so the footer's total appears once; its 12 table rows leave out
    // the padding.
    EXPECT_EQ(html.count(QStringLiteral("Totale distinta")), 1);
    EXPECT_EQ(htmlRows(html).size(), 12);

    const QString xlsx = dir.file(QStringLiteral("distinta.xlsx"));
    ASSERT_TRUE(exportReport(model, xlsx, ExportFormat::Xlsx));
    const auto grid = sheetGrid(sheetCells(xlsx));
    for (const char *text : {"BANCA DI COMO", "Distinta n.", "0042", "15/12/2026", "Totale distinta"})
        EXPECT_GE(findCell(grid, QString::fromUtf8(text)).first, 1) << text;
    // Every amount is a number shown with its currency, in one column: the
    // due dates' amounts add up to the batch's total below them.
    const int totalRow = findCell(grid, QStringLiteral("Totale distinta")).first;
    double sum = 0, total = 0;
    int amounts = 0, column = -1;
    // Every numeric cell must carry the currency format read from the "E " texts and share one
    // column; the one in the "Totale distinta" row is the total and the others are due amounts.
    for (auto r = grid.cbegin(); r != grid.cend(); ++r)
        for (auto c = r->cbegin(); c != r->cend(); ++c) {
            if (!c->number)
                continue;
            EXPECT_EQ(c->format, QStringLiteral("\"E \"#,##0.00;\"E \"-#,##0.00")) << r.key();
            EXPECT_TRUE(column < 0 || column == c.key()) << r.key();
            column = c.key();
            if (r.key() == totalRow) {
                total = c->value.toDouble();
            } else {
                sum += c->value.toDouble();
                ++amounts;
            }
        }
    // Twelve amounts: padding rows add no numbers.
    EXPECT_EQ(amounts, 12);
    EXPECT_NEAR(total, batch.total, 0.005);
    EXPECT_NEAR(sum, batch.total, 0.005);
}

TEST(ReportExportTest, AmountsInTextsAreNumbersThatShowAsPrintedTheirCurrencyIncluded)
{
    // The number format copies the prefix and the decimals the text is written with: "-12,5" gives
    // one decimal and "L 1.500" none. The trailing space in "1.234,50 " shows that texts are
    // trimmed before they are read.
    const struct {
        const char *text;
        bool number;
        double value;
        const char *format;
    } cases[] = {
        {"E. 1.234,50", true, 1234.5, "\"E. \"#,##0.00;\"E. \"-#,##0.00"},
        {"E -12,5", true, -12.5, "\"E \"#,##0.0;\"E \"-#,##0.0"},
        {"€ 12,00", true, 12, "\"€ \"#,##0.00;\"€ \"-#,##0.00"},
        {"EUR 1.234.567,89", true, 1234567.89, "\"EUR \"#,##0.00;\"EUR \"-#,##0.00"},
        {"L 1.500", true, 1500, "\"L \"#,##0;\"L \"-#,##0"},
        // An amount a text field holds, as a totals row has them.
        {"1.234,50 ", true, 1234.5, "#,##0.00"},
        {"-0,50", true, -0.5, "#,##0.00"},
        // Texts that only look like one stay texts.
        {"di 2", false, 0, ""},
        {"CO 22100", false, 0, ""},
        {"E 012,50", false, 0, ""},
        {"IT 1.2.3", false, 0, ""},
        {"Spett.le", false, 0, ""},
        {"ABCD 1,50", false, 0, ""},
        {"1234", false, 0, ""},
        {"22.100", false, 0, ""},
        {"00012,5", false, 0, ""},
    };
    ReportBuilder b(QStringLiteral("Importi"));
    b.band(BandType::Detail, 6).field(QStringLiteral("TESTO"), {0, 0, 60, 6});
    ReportData data;
    auto rows = std::make_unique<RowsSource>(QStringLiteral("Righe"), QStringList{"TESTO"});
    for (const auto &c : cases)
        rows->addRow({QString::fromUtf8(c.text)});
    data.add(std::move(rows), true);
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("importi.xlsx"));
    ASSERT_TRUE(exportReport(ReportEngine::build(b.layout(), data), path, ExportFormat::Xlsx));
    const auto cells = sheetCells(path);
    int row = 0;
    for (const auto &c : cases) {
        // ++row counts from 1, so case k sits in cell A(k).
        const Cell cell = cells.value(QStringLiteral("A%1").arg(++row));
        EXPECT_EQ(cell.number, c.number) << c.text;
        if (c.number) {
            EXPECT_DOUBLE_EQ(cell.value.toDouble(), c.value) << c.text;
            EXPECT_EQ(cell.format, QString::fromUtf8(c.format)) << c.text;
        } else {
            // Texts are kept as they are, apart from trimming.
            EXPECT_EQ(cell.value, QString::fromUtf8(c.text).trimmed());
        }
    }
}

// A sum leaves 86.40000000000001 where the page shows 86,40: the cell holds
// the number the page shows, as the file stores it.
TEST(ReportExportTest, NumbersAreStoredWithTheDecimalsThePageShows)
{
    // Each value is rounded to its format's decimals and then written in its shortest form:
    // 86.40000000000001 and 86.39999999999999 both store as 86.4, and −0.001 rounds to 0 with no
    // minus sign.
    const struct {
        double value;
        const char *format;
        const char *stored;
    } cases[] = {
        {std::nextafter(86.4, 87.0), "#,0.00;-#,0.00", "86.4"}, // 86.40000000000001
        {72 * 1.2, "#,0.00;-#,0.00", "86.4"},                   // 86.39999999999999
        {0.1 + 0.2, "#,0.00;-#,0.00", "0.3"},
        {1234.5, "#,0.00;-#,0.00", "1234.5"},
        {-1.005 * 1000, "#,0.00;-#,0.00", "-1005"},
        {2.675 + 1e-13, "#,0.0000;-#,0.0000", "2.675"},
        {-0.001, "#,0.00;-#,0.00", "0"},
        {7, "#,0", "7"},
    };
    // Makes sure the product really differs from 86.4, so the second case does test the rounding.
    ASSERT_NE(72 * 1.2, 86.4); // what a product leaves
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("importi.xlsx"));
    // Every case overwrites the same file, so the zip check below reads a file written over an
    // older one.
    for (const auto &c : cases) {
        ReportBuilder b(QStringLiteral("Importi"));
        b.band(BandType::Detail, 6).field(QStringLiteral("IMPORTO"), {0, 0, 60, 6}, QString::fromUtf8(c.format));
        ReportData data;
        auto rows = std::make_unique<RowsSource>(QStringLiteral("Righe"), QStringList{"IMPORTO"});
        rows->addRow({c.value});
        data.add(std::move(rows), true);
        ASSERT_TRUE(exportReport(ReportEngine::build(b.layout(), data), path, ExportFormat::Xlsx));
        const Cell cell = sheetCells(path).value(QStringLiteral("A1"));
        EXPECT_TRUE(cell.number) << c.stored;
        EXPECT_EQ(cell.value, QLatin1String(c.stored));
    }
    // The file written back is a sound zip: its headers and checksums agree.
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        return;
    // unzip -tq tests each entry's checksum quietly, and exit code 0 means the archive is intact;
    // the check is skipped when the tool is missing.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), path});
    ASSERT_TRUE(unzip.waitForFinished(20000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();
}

TEST(ReportExportTest, ThePreviewsSaveCommandWritesTheBatchWithItsTotalThroughQtsSaveDialog)
{
    testsupport::UserSettingsGuard settingsGuard; // the folder saved in is remembered
    testsupport::TempDir dir;
    ShippedBatch batch(12);
    QtReportDialogs dialogs;
    // Any message the code would show lands in ui.shown instead.
    platform::ScriptedUserInteraction ui;
    testsupport::ModalScripts modals;
    // In the preview the user clicks Salva; in the save dialog types a name
    // and picks the Excel type.
    modals.scripts.push_back([](QDialog &preview) {
        // The scripts run in order, one per modal dialog; the first one handles the preview and
        // clicks SavePdf.
        auto *window = qobject_cast<TFPreview *>(&preview);
        ASSERT_NE(window, nullptr);
        QTest::mouseClick(window->SavePdf, Qt::LeftButton);
    });
    modals.scripts.push_back([&](QDialog &dialog) {
        auto *save = qobject_cast<QFileDialog *>(&dialog);
        ASSERT_NE(save, nullptr);
        // A ".pdf" name with the Excel type chosen: the saved file must take the ".xlsx" suffix,
        // and no PDF may be written.
        testsupport::saveAs(*save, dir.file(QStringLiteral("DistintaRiba.pdf")),
                            QStringLiteral("Cartella di lavoro Excel (*.xlsx)"));
    });
    PreviewReport(batch.layout, batch.data, dialogs, &ui, nullptr, QStringLiteral("Stampa : Distinta Ri.Ba."),
                  QStringLiteral("DistintaRiba.pdf"));
    // Both scripts ran, no other dialog appeared and ui.shown stayed empty.
    EXPECT_TRUE(modals.scripts.empty());
    EXPECT_EQ(modals.unexpected, QStringList());
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("DistintaRiba.pdf"))));
    const auto grid = sheetGrid(sheetCells(dir.file(QStringLiteral("DistintaRiba.xlsx"))));
    const auto [row, column] = findCell(grid, QStringLiteral("Totale distinta"));
    ASSERT_GE(row, 1);
    const QMap<int, Cell> totalRow = grid.value(row);
    // upperBound skips the label's own column, so this is the first cell to its right.
    const auto total = totalRow.upperBound(column);
    ASSERT_NE(total, totalRow.end());
    EXPECT_TRUE(total->number);
    EXPECT_NEAR(total->value.toDouble(), batch.total, 0.005);
}
