#include "ExportReaders.h"
#include "ReportFixtures.h"

#include "reports/ReportEngine.h"
#include "reports/ReportExport.h"
#include "reports/ReportHtml.h"
#include "reports/ReportRtfExport.h"
#include "reports/RtfReader.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSvgRenderer>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace reports;
using namespace reportfixtures;
using namespace exportreaders;

namespace {

// A list with column labels in the page header, 42 rows a page, a total
// after the rows and "Pagina n di m" in the page footer.
ReportLayout listLayout()
{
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
    b.band(BandType::PageFooter, 8).system(SystemVar::PageNofM, {130, 2, 60, 5}, Qt::AlignRight);
    return b.layout();
}

PageModel listModel(int rows = 90)
{
    ReportData data;
    invoiceData(data, rows);
    PageModel model = ReportEngine::build(listLayout(), data);
    model.title = QStringLiteral("Articoli & prezzi");
    return model;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ReportExportTest, WorkbookHasARowPerDetailRowWithNumbersAsNumbers)
{
    testsupport::TempDir dir;
    const PageModel model = listModel();
    ASSERT_EQ(model.pageCount(), 3);
    const QString path = dir.file(QStringLiteral("elenco.xlsx"));
    ASSERT_TRUE(exportReport(model, path, ExportFormat::Xlsx));

    const auto cells = sheetCells(path);
    const struct {
        const char *ref, *value;
        bool number;
    } expected[] = {{"A1", "Descrizione", false}, {"B1", "Quantità", false}, {"C1", "Prezzo", false},
                    {"A2", "Articolo 1", false},  {"B2", "2", true},         {"C2", "10", true},
                    {"A44", "Articolo 43", false}, {"A91", "Articolo 90", false}, {"C91", "900", true}};
    for (const auto &e : expected) {
        ASSERT_TRUE(cells.contains(QLatin1String(e.ref))) << e.ref;
        EXPECT_EQ(cells[QLatin1String(e.ref)].value, QString::fromUtf8(e.value)) << e.ref;
        EXPECT_EQ(cells[QLatin1String(e.ref)].number, e.number) << e.ref;
    }
    // One heading row and 90 rows: no page headers, footers or totals.
    EXPECT_EQ(cells.size(), 3 + 90 * 3);

    // Without column labels the rows start at the top; blank padding rows hold nothing.
    ReportData data;
    invoiceData(data, 3, 2);
    ASSERT_TRUE(exportReport(ReportEngine::build(invoiceLayout(), data), path, ExportFormat::Xlsx));
    const auto invoice = sheetCells(path);
    EXPECT_EQ(invoice.value(QStringLiteral("A1")).value, QStringLiteral("Articolo 1"));
    EXPECT_EQ(invoice.value(QStringLiteral("C3")).value, QStringLiteral("30"));
    EXPECT_EQ(invoice.size(), 9);
}

TEST(ReportExportTest, WebPageHasTheDetailRowsAsATable)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("elenco.html"));
    ASSERT_TRUE(exportReport(listModel(), path, ExportFormat::Html));
    const QString html = QString::fromUtf8(readAll(path));

    const QList<QStringList> rows = htmlRows(html);
    ASSERT_EQ(rows.size(), 91);
    EXPECT_EQ(rows[0], (QStringList{"Descrizione", "Quantità", "Prezzo"}));
    EXPECT_EQ(rows[1], (QStringList{"Articolo 1", "2,00", "10,00"}));
    EXPECT_EQ(rows[90], (QStringList{"Articolo 90", "2,00", "900,00"}));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Articoli &amp; prezzi</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<p>Elenco articoli</p>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<p>Totale &nbsp; 40.950,00</p>")));
    EXPECT_FALSE(html.contains(QStringLiteral("Pagina")));

    // Blank rows that pad the last page are left out.
    ReportData data;
    invoiceData(data, 3, 2);
    EXPECT_EQ(htmlRows(reportHtml(ReportEngine::build(invoiceLayout(), data))).size(), 3);
}

TEST(ReportExportTest, GroupsAreRowsAcrossTheWebTableAndStayOutOfTheWorkbook)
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
    rows->addRow({QStringLiteral("Cavi"), QStringLiteral("Cavo 1"), 10.0, qint64(1234)});
    rows->addRow({QStringLiteral("Cavi"), QStringLiteral("Cavo 2"), 20.5, qint64(7)});
    rows->addRow({QStringLiteral("Tubi"), QStringLiteral("Tubo 1"), 1234.5, QStringLiteral("00012")});
    data.add(std::move(rows), true);
    const PageModel model = ReportEngine::build(b.layout(), data);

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
    EXPECT_EQ(cells.size(), 2 + 3 * 3);
    const struct {
        const char *ref, *value;
        bool number;
    } expected[] = {{"A3", "Cavo 2", false}, {"B2", "1234", true}, {"C3", "20.5", true},
                    {"B4", "00012", false},  {"C4", "1234.5", true}};
    for (const auto &e : expected) {
        EXPECT_EQ(cells.value(QLatin1String(e.ref)).value, QString::fromUtf8(e.value)) << e.ref;
        EXPECT_EQ(cells.value(QLatin1String(e.ref)).number, e.number) << e.ref;
    }
    // Shown as printed: a code without thousands separator, an amount with them.
    const QByteArray styles = zipEntries(path).value(QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains("formatCode=\"0\"")) << styles.constData();
    EXPECT_TRUE(styles.contains("formatCode=\"#,##0.00\"")) << styles.constData();
}

TEST(ReportExportTest, RtfHasEveryPageWithItsTextsAtTabStops)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("elenco.rtf"));
    ASSERT_TRUE(exportReport(listModel(), path, ExportFormat::Rtf));
    const QByteArray rtf = readAll(path);
    EXPECT_TRUE(rtf.contains("\\paperw11906\\paperh16838"));
    EXPECT_EQ(rtf.count("\\pagebb"), 2);

    QTextDocument document;
    ASSERT_TRUE(RtfReader().read(rtf, document));
    const QString text = document.toPlainText();
    for (const char *line : {"Elenco articoli", "Descrizione\tQuantità\tPrezzo", "Articolo 1\t2,00\t10,00",
                             "Articolo 90\t2,00\t900,00", "\tTotale\t40.950,00", "\tPagina 3 di 3"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
}

TEST(ReportExportTest, PicturesAndDrawingsAreOneFilePerPage)
{
    testsupport::TempDir dir;
    const PageModel model = listModel();
    for (ExportFormat format : {ExportFormat::Png, ExportFormat::Jpeg, ExportFormat::Bmp, ExportFormat::Svg}) {
        const QString suffix = exportFormatInfo(format).suffix;
        ASSERT_TRUE(exportReport(model, dir.file(QStringLiteral("pagine.") + suffix), format)) << suffix.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("pagine.") + suffix)));
        for (int p = 1; p <= 3; ++p) {
            const QString file = dir.file(QStringLiteral("pagine-%1.%2").arg(p).arg(suffix));
            if (format == ExportFormat::Svg) {
                QSvgRenderer svg(file);
                EXPECT_TRUE(svg.isValid()) << file.toStdString();
                EXPECT_TRUE(readAll(file).contains(QStringLiteral("Articolo %1<").arg(42 * (p - 1) + 1).toUtf8()))
                    << file.toStdString();
                continue;
            }
            const QImage image(file);
            ASSERT_FALSE(image.isNull()) << file.toStdString();
            // A4 at 150 dots per inch, with the page's texts in it.
            EXPECT_EQ(image.size(), QSize(1240, 1754)) << file.toStdString();
            int dark = 0;
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2)
                    dark += qGray(image.pixel(x, y)) < 128;
            EXPECT_GT(dark, 200) << file.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("pagine-4.") + suffix)));
    }
    // One page is the file chosen.
    ASSERT_TRUE(exportReport(listModel(5), dir.file(QStringLiteral("una.png")), ExportFormat::Png));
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
        const QString path = dir.file(QStringLiteral("manca/elenco.") + f.suffix);
        EXPECT_FALSE(exportReport(model, path, f.format)) << f.suffix.toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}
