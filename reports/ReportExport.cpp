/*
 * Saves a finished page model to disk in the format the save dialog chose, and answers the
 * dialog's questions about formats, filters and suffixes from one static table. exportReport
 * dispatches on the format: PDF, HTML, RTF and workbook go to their own writers, while pictures
 * and SVG are drawn here page by page through paintPage, one file per page named by
 * exportFileNames. Every file of one export is held open in a SaveFiles and replaced only by its
 * final commit, so an export stopped before that leaves the existing targets as they were.
 */
#include "reports/ReportExport.h"

#include "reports/ReportHtml.h"
#include "reports/ReportPainter.h"
#include "reports/ReportRtfExport.h"
#include "reports/ReportWorkbook.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <memory>
#include <vector>

namespace reports {

namespace {

// Pictures are rendered at 150 dots per inch: an A4 page (210 × 297 mm) becomes 1240 × 1754
// pixels.
constexpr double PictureDpi = 150;
// SVG uses 96 units per inch, so an A4 page gets a size and view box of 794 × 1123.
constexpr double SvgDpi = 96;

// True for the formats that write one file per page; exportFileNames numbers their names, while
// the others keep the path as given.
bool onePerPage(ExportFormat format)
{
    return format == ExportFormat::Png || format == ExportFormat::Jpeg || format == ExportFormat::Bmp ||
           format == ExportFormat::Svg;
}

// Files opened beside their targets; they replace them together.
class SaveFiles {
public:
    // Opens a temporary file beside the path. Returns null when it cannot be opened, and the files
    // opened so far stay pending. The returned pointer stays owned by this object and valid while
    // it lives, because the vector holds unique_ptrs and growing it does not move the files
    // themselves.
    QSaveFile *open(const QString &path)
    {
        auto file = std::make_unique<QSaveFile>(path);
        if (!file->open(QIODevice::WriteOnly))
            return nullptr;
        m_files.push_back(std::move(file));
        return m_files.back().get();
    }
    // First checks that no file recorded an error, so a failed write in any file stops the export
    // before any target is replaced; only then does it commit each file in turn. Qt discards a
    // QSaveFile that is destroyed without a commit.
    bool commit()
    {
        for (auto &f : m_files)
            if (f->error() != QFileDevice::NoError)
                return false;
        for (auto &f : m_files)
            if (!f->commit())
                return false;
        return true;
    }

private:
    std::vector<std::unique_ptr<QSaveFile>> m_files;
};

} // namespace

const QList<ExportFormatInfo> &exportFormats()
{
    // Built once, on the first call. Its order is the dialog's order, and exportFormatInfo falls
    // back to its first entry.
    static const QList<ExportFormatInfo> formats{
        {ExportFormat::Pdf, QStringLiteral("Documento PDF (*.pdf)"), QStringLiteral("pdf")},
        {ExportFormat::Html, QStringLiteral("Pagina web HTML (*.html *.htm)"), QStringLiteral("html")},
        {ExportFormat::Rtf, QStringLiteral("Documento RTF (*.rtf)"), QStringLiteral("rtf")},
        {ExportFormat::Xlsx, QStringLiteral("Cartella di lavoro Excel (*.xlsx)"), QStringLiteral("xlsx")},
        {ExportFormat::Png, QStringLiteral("Immagini PNG, una per pagina (*.png)"), QStringLiteral("png")},
        {ExportFormat::Jpeg, QStringLiteral("Immagini JPEG, una per pagina (*.jpg *.jpeg)"), QStringLiteral("jpg")},
        {ExportFormat::Bmp, QStringLiteral("Immagini BMP, una per pagina (*.bmp)"), QStringLiteral("bmp")},
        {ExportFormat::Svg, QStringLiteral("Disegni SVG, uno per pagina (*.svg)"), QStringLiteral("svg")},
    };
    return formats;
}

const ExportFormatInfo &exportFormatInfo(ExportFormat format)
{
    for (const ExportFormatInfo &f : exportFormats())
        if (f.format == format)
            return f;
    // A format missing from the table yields the PDF entry instead of failing.
    return exportFormats().first();
}

QString exportFilters()
{
    QStringList filters;
    for (const ExportFormatInfo &f : exportFormats())
        filters << f.filter;
    // Qt's file dialogs take several filters separated by ";;".
    return filters.join(QStringLiteral(";;"));
}

std::optional<ExportFormat> exportFormatOfFilter(const QString &filter)
{
    // Matches the whole filter text exactly, as the dialog reports the selected filter.
    for (const ExportFormatInfo &f : exportFormats())
        if (f.filter == filter)
            return f.format;
    return std::nullopt;
}

std::optional<ExportFormat> exportFormatOfFile(const QString &path)
{
    // Only the last suffix, lower-cased: "Report.Final.HTM" gives "htm".
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The table holds one suffix per format, so the alternative suffixes "htm" and "jpeg" are
    // mapped here before the lookup.
    if (suffix == QLatin1String("htm"))
        return ExportFormat::Html;
    if (suffix == QLatin1String("jpeg"))
        return ExportFormat::Jpeg;
    for (const ExportFormatInfo &f : exportFormats())
        if (f.suffix == suffix)
            return f.format;
    return std::nullopt;
}

QStringList exportFileNames(const QString &path, ExportFormat format, int pages)
{
    // A single page, or a format written in one file, keeps the chosen path unchanged, even for
    // pictures.
    if (!onePerPage(format) || pages <= 1)
        return {path};
    const QFileInfo info(path);
    // completeBaseName keeps inner dots: "/out/rep.v2.png" gives the stem "/out/rep.v2".
    const QString stem = info.path() + u'/' + info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    // The pad width is the digit count of the last page. With 12 pages the names run from
    // "/out/rep-01.png" to "/out/rep-12.png", so they sort in page order.
    const int digits = int(QString::number(pages).size());
    QStringList names;
    for (int p = 1; p <= pages; ++p)
        names << QStringLiteral("%1-%2%3").arg(stem).arg(p, digits, 10, QLatin1Char('0')).arg(suffix);
    return names;
}

QImage pageImage(const PageModel &model, int pageIndex, double dotsPerInch)
{
    const double dotsPerMm = dotsPerInch / 25.4;
    QImage image(qRound(model.paperSize.width() * dotsPerMm), qRound(model.paperSize.height() * dotsPerMm),
                 QImage::Format_RGB32);
    // Records the resolution in the image; 150 dpi is 5906 dots per metre.
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    image.fill(Qt::white);
    // An index outside the model still returns a blank white page of paper size.
    if (pageIndex >= 0 && pageIndex < model.pageCount()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintPage(painter, model.pages[pageIndex], dotsPerMm);
    }
    return image;
}

bool exportPictures(const PageModel &model, const QString &path, ExportFormat format)
{
    // QImageWriter's format name; any other format falls to PNG.
    const char *kind = format == ExportFormat::Jpeg ? "JPEG" : format == ExportFormat::Bmp ? "BMP" : "PNG";
    // At least one file, so an empty model still exports one blank page.
    const int pages = std::max(1, model.pageCount());
    const QStringList names = exportFileNames(path, format, pages);
    SaveFiles files;
    for (int p = 0; p < pages; ++p) {
        QSaveFile *file = files.open(names[p]);
        if (!file)
            return false;
        QImageWriter writer(file, kind);
        if (format == ExportFormat::Jpeg)
            writer.setQuality(90);
        // Any failure returns at once. The files opened so far are discarded together with
        // `files`, leaving the existing targets as they were.
        if (!writer.write(pageImage(model, p, PictureDpi)))
            return false;
    }
    return files.commit();
}

bool exportSvg(const PageModel &model, const QString &path)
{
    const int pages = std::max(1, model.pageCount());
    const QStringList names = exportFileNames(path, ExportFormat::Svg, pages);
    const double dotsPerMm = SvgDpi / 25.4;
    const QSize size(qRound(model.paperSize.width() * dotsPerMm), qRound(model.paperSize.height() * dotsPerMm));
    SaveFiles files;
    for (int p = 0; p < pages; ++p) {
        QSaveFile *file = files.open(names[p]);
        if (!file)
            return false;
        QSvgGenerator svg;
        svg.setOutputDevice(file);
        svg.setResolution(int(SvgDpi));
        svg.setSize(size);
        // The view box equals the size, so one drawing unit is one SVG unit at 96 dpi, matching
        // dotsPerMm.
        svg.setViewBox(QRect(QPoint(0, 0), size));
        // The generator writes the title as it is: it is escaped here.
        const QString title = model.pageCount() > 1 ? QStringLiteral("%1 - pagina %2").arg(model.title).arg(p + 1)
                                                    : model.title;
        svg.setTitle(title.toHtmlEscaped());
        svg.setDescription(QStringLiteral("Tarvello"));
        QPainter painter;
        if (!painter.begin(&svg))
            return false;
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
        // The blank page of an empty model is only filled with white.
        if (p < model.pageCount())
            paintPage(painter, model.pages[p], dotsPerMm);
        // end() finishes writing the document; a failure here means the SVG is incomplete.
        if (!painter.end())
            return false;
    }
    return files.commit();
}

bool exportReport(const PageModel &model, const QString &path, ExportFormat format)
{
    // An empty path fails before any writer runs.
    if (path.isEmpty())
        return false;
    switch (format) {
    case ExportFormat::Pdf:
        return exportPdf(model, path);
    case ExportFormat::Html:
        return exportHtml(model, path);
    case ExportFormat::Rtf:
        return exportRtf(model, path);
    case ExportFormat::Xlsx:
        return exportWorkbook(model, path);
    case ExportFormat::Png:
    case ExportFormat::Jpeg:
    case ExportFormat::Bmp:
        return exportPictures(model, path, format);
    case ExportFormat::Svg:
        return exportSvg(model, path);
    }
    // Reached only for a value outside the enum.
    return false;
}

} // namespace reports
