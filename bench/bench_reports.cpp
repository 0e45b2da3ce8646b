// Rendering a 1,000-page report (50 detail rows a page) to PDF through the
// report engine, against painting the same texts at the same places straight
// onto QPdfWriter. Prints the ratio.
#include "RatioReporter.h"

#include "reports/ReportBuilder.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPainter.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

using namespace reports;

namespace {

// 1,000 pages of 50 rows give the 50,000 rows that rows() builds.
constexpr int Pages = 1000;
constexpr int RowsPerPage = 50;
// Detail band height in millimetres. The header (20), 50 rows of 4.9 and the footer (10) make 275
// mm, inside the 277 mm left by the 10 mm margins on A4. A 51st row would need 279.9.
constexpr double RowHeight = 4.9;

// Declared ahead because BM_RenderPdf hands the raw variant over to it.
void renderRaw(benchmark::State &state);

// Band coordinates are in millimetres from the margins; renderRaw adds the 10 mm margin itself, so
// the heading label at (0, 12) is painted at (10, 22).
ReportLayout layout()
{
    ReportBuilder b(QStringLiteral("Listino"));
    b.page({210, 297}).margins(10, 10, 10, 10);
    b.band(BandType::PageHeader, 20).font(12, true).label(QStringLiteral("Listino prezzi"), {0, 0, 100, 8})
        .font(9).label(QStringLiteral("Codice"), {0, 12, 30, 5}).label(QStringLiteral("Descrizione"), {30, 12, 90, 5})
        .label(QStringLiteral("Q.tà"), {120, 12, 20, 5}, Qt::AlignRight)
        .label(QStringLiteral("Prezzo"), {140, 12, 25, 5}, Qt::AlignRight)
        .label(QStringLiteral("Totale"), {165, 12, 25, 5}, Qt::AlignRight);
    b.band(BandType::Detail, RowHeight).font(9)
        .field(QStringLiteral("CODICE"), {0, 0, 30, RowHeight})
        .field(QStringLiteral("DESCRIZION"), {30, 0, 90, RowHeight})
        .field(QStringLiteral("QTA"), {120, 0, 20, RowHeight}, QStringLiteral("#,0.00;-#,0.00"), Qt::AlignRight)
        .field(QStringLiteral("PREZZO"), {140, 0, 25, RowHeight}, QStringLiteral("#,0.00;-#,0.00"), Qt::AlignRight)
        .field(QStringLiteral("TOTALE"), {165, 0, 25, RowHeight}, QStringLiteral("#,0.00;-#,0.00"), Qt::AlignRight);
    b.band(BandType::PageFooter, 10).font(9).system(SystemVar::PageNofM, {140, 2, 50, 5}, Qt::AlignRight);
    return b.layout();
}

// One data source, built on the first call and shared by both variants.
RowsSource &rows()
{
    static RowsSource source = [] {
        RowsSource s(QStringLiteral("Tabella"), {QStringLiteral("CODICE"), QStringLiteral("DESCRIZION"),
                                                 QStringLiteral("QTA"), QStringLiteral("PREZZO"),
                                                 QStringLiteral("TOTALE")});
        for (int i = 0; i < Pages * RowsPerPage; ++i) {
            // Quantities run 1 to 7 and prices are 3.5 plus multiples of 1.25, with the total
            // their product: i = 8 gives 2 × 13.5 = 27.
            const double qta = 1 + i % 7, prezzo = 3.5 + (i % 113) * 1.25;
            s.addRow({QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0')),
                      QStringLiteral("Articolo di prova numero %1").arg(i), qta, prezzo, qta * prezzo});
        }
        return s;
    }();
    return source;
}

void BM_RenderPdf(benchmark::State &state, bool engine)
{
    if (!engine)
        return renderRaw(state);
    QTemporaryDir dir;
    const ReportLayout l = layout();
    for (auto _ : state) {
        ReportData data;
        data.add(&rows());
        // The page model is built inside the timed loop, so laying out the pages is measured
        // together with the PDF export.
        const PageModel model = ReportEngine::build(l, data);
        // A page count other than 1,000 means the engine paged the rows differently from
        // renderRaw, so the run is marked failed.
        if (model.pageCount() != Pages)
            state.SkipWithError("wrong page count");
        exportPdf(model, dir.filePath(QStringLiteral("engine.pdf")));
    }
}

void renderRaw(benchmark::State &state)
{
    QTemporaryDir dir;
    const QLocale it(QLocale::Italian, QLocale::Italy);
    RowsSource &r = rows();
    for (auto _ : state) {
        // A new writer each iteration overwrites raw.pdf.
        QPdfWriter writer(dir.filePath(QStringLiteral("raw.pdf")));
        writer.setResolution(600);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter p(&writer);
        // Device units per millimetre: the writer's logical DPI divided by 25.4 mm per inch.
        const double mm = writer.logicalDpiX() / 25.4;
        auto at = [mm](double x, double y, double w, double h) { return QRectF(x * mm, y * mm, w * mm, h * mm); };
        QFont bold(QStringLiteral("DejaVu Sans"));
        bold.setPointSizeF(12);
        bold.setBold(true);
        QFont normal(QStringLiteral("DejaVu Sans"));
        normal.setPointSizeF(9);
        const int left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter;
        // The source is shared and earlier runs leave its cursor at the end, so each iteration
        // rewinds it.
        r.first();
        for (int page = 1; page <= Pages; ++page) {
            if (page > 1)
                writer.newPage();
            p.setFont(bold);
            p.drawText(at(10, 10, 100, 8), left, QStringLiteral("Listino prezzi"));
            p.setFont(normal);
            p.drawText(at(10, 22, 30, 5), left, QStringLiteral("Codice"));
            p.drawText(at(40, 22, 90, 5), left, QStringLiteral("Descrizione"));
            p.drawText(at(130, 22, 20, 5), right, QStringLiteral("Q.tà"));
            p.drawText(at(150, 22, 25, 5), right, QStringLiteral("Prezzo"));
            p.drawText(at(175, 22, 25, 5), right, QStringLiteral("Totale"));
            // The cursor moves once per row, 50,000 times per iteration.
            for (int row = 0; row < RowsPerPage; ++row, r.next()) {
                // Detail rows start at 30 mm: the 10 mm margin plus the 20 mm header band.
                const double y = 30 + row * RowHeight;
                p.drawText(at(10, y, 30, RowHeight), left, r.value(0).toString());
                p.drawText(at(40, y, 90, RowHeight), left, r.value(1).toString());
                // Italian locale with two decimals and grouping: the largest total, 7 × 143.5 =
                // 1004.5, prints as "1.004,50".
                p.drawText(at(130, y, 20, RowHeight), right, it.toString(r.value(2).toDouble(), 'f', 2));
                p.drawText(at(150, y, 25, RowHeight), right, it.toString(r.value(3).toDouble(), 'f', 2));
                p.drawText(at(175, y, 25, RowHeight), right, it.toString(r.value(4).toDouble(), 'f', 2));
            }
            // The footer band starts at 297 − 10 − 10 = 277 mm, and its text 2 mm lower, at 279.
            p.drawText(at(150, 279, 50, 5), right, QStringLiteral("Pagina %1 di %2").arg(page).arg(Pages));
        }
    }
}

} // namespace

// Three iterations each, raw first.
BENCHMARK_CAPTURE(BM_RenderPdf, raw, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_RenderPdf, engine, true)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    // Qt's offscreen platform is chosen unless a platform is already set, so the benchmark runs
    // without a display; the QGuiApplication must exist before fonts and painters are used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return benchsupport::runWithRatios(argc, argv);
}
