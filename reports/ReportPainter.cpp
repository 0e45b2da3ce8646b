/*
 * Draws page models, whose items are placed in millimetres, onto any Qt paint device, and measures
 * text in millimetres for layout. Measuring uses one hidden 1200 dpi image so the results do not
 * depend on the screen. Painting converts millimetres to device pixels with a caller-given
 * dotsPerMm and origin. paintPages turns a 1-based page range into indexes for paintPageList,
 * which starts the device pages and calls paintPage for each one. exportPdf sets up a zero-margin
 * PDF writer on a save file and reuses paintPages.
 */
#include "reports/ReportPainter.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace reports {

namespace {

// Resolution of the measuring device. At 1200 dpi one millimetre is 1200 / 25.4 ≈ 47.24 dots, fine
// enough that rounding to whole dots barely moves the millimetre results.
constexpr double MeasureDpi = 1200;

// A paint device at a fixed resolution for measuring texts in millimetres,
// the same on every screen.
QPaintDevice &measureDevice()
{
    // Built once, on the first call. 1200 dpi is 47244 dots per metre (1200 / 0.0254 = 47244.09,
    // rounded).
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(int(MeasureDpi / 0.0254 + 0.5));
        i.setDotsPerMeterY(int(MeasureDpi / 0.0254 + 0.5));
        return i;
    }();
    return image;
}

// Combines the family, the size to hundredths of a point and the three style flags into one value,
// used to look up cached fonts in paintPage. Sizes 10 and 10.004 give the same key.
size_t fontKey(const FontSpec &f)
{
    return qHash(f.family) ^ qHash(qint64(f.size * 100)) ^ (f.bold ? 0x100 : 0) ^ (f.italic ? 0x200 : 0) ^
           (f.underline ? 0x400 : 0);
}

} // namespace

QFont makeFont(const FontSpec &spec)
{
    QFont f(spec.family);
    // A size of zero or less falls back to 10 points.
    f.setPointSizeF(spec.size > 0 ? spec.size : 10);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    return f;
}

double wrappedTextHeight(const QString &text, const FontSpec &font, double width)
{
    if (text.isEmpty() || width <= 0)
        return 0;
    const QFontMetricsF fm(makeFont(font), &measureDevice());
    const double dotsPerMm = MeasureDpi / 25.4;
    // Wraps at the width converted to dots (50 mm ≈ 2362 dots) in a box tall enough never to cut
    // the text, then converts the height back to millimetres. Empty text or a width of 0 or less
    // gives 0.
    const QRectF r = fm.boundingRect(QRectF(0, 0, width * dotsPerMm, 1e7), Qt::TextWordWrap, text);
    return r.height() / dotsPerMm;
}

double textWidth(const QString &text, const FontSpec &font)
{
    if (text.isEmpty())
        return 0;
    const QFontMetricsF fm(makeFont(font), &measureDevice());
    return fm.horizontalAdvance(text) / (MeasureDpi / 25.4);
}

void paintPage(QPainter &painter, const Page &page, double dotsPerMm, const QPointF &origin)
{
    // Point sizes are relative to the device's logical dpi, so they are multiplied by how far the
    // requested scale differs from it. A 200% preview on a 96 dpi screen has dotsPerMm = 192 /
    // 25.4, so the scale is 2 and a 10 pt font is set as 20 pt. A 600 dpi PDF painted at 600 /
    // 25.4 keeps a scale of 1. A missing device or a dpi of 0 counts as 72.
    const double deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 72;
    const double scaleFont = (dotsPerMm * 25.4) / (deviceDpi > 0 ? deviceDpi : 72);
    // Fonts are made once per description and page.
    QHash<size_t, QFont> fonts;
    // The font and pen last set on the painter, so that consecutive items with the same font or
    // colour skip the setFont and setPen calls.
    size_t currentFont = 0;
    bool haveFont = false;
    QColor currentPen;
    // Maps an item's millimetre rectangle to device pixels, shifted by origin.
    auto toDevice = [&](const QRectF &mm) {
        return QRectF(origin.x() + mm.left() * dotsPerMm, origin.y() + mm.top() * dotsPerMm,
                      mm.width() * dotsPerMm, mm.height() * dotsPerMm);
    };
    for (const PageItem &item : page.items) {
        const QRectF r = toDevice(item.rect);
        switch (item.kind) {
        case PageItem::Text: {
            if (item.background.isValid())
                painter.fillRect(r, item.background);
            if (item.text.isEmpty())
                break;
            const size_t key = fontKey(item.font);
            if (!haveFont || key != currentFont) {
                auto it = fonts.find(key);
                if (it == fonts.end()) {
                    FontSpec scaled = item.font;
                    scaled.size = item.font.size * scaleFont;
                    it = fonts.insert(key, makeFont(scaled));
                }
                painter.setFont(*it);
                currentFont = key;
                haveFont = true;
            }
            // An invalid currentPen means a Line or Rect replaced the pen with one of another
            // width, so the text colour must be set again.
            if (item.color != currentPen || !currentPen.isValid()) {
                painter.setPen(item.color);
                currentPen = item.color;
            }
            painter.drawText(r, item.alignment | (item.wrap ? Qt::TextWordWrap : 0), item.text);
            break;
        }
        case PageItem::Line: {
            QPen pen(item.color);
            // A negative width is clamped to 0, which Qt draws as a one-pixel cosmetic pen.
            pen.setWidthF(std::max(0.0, item.lineWidth) * dotsPerMm);
            painter.setPen(pen);
            currentPen = QColor();
            // The rectangle's longer side picks the direction. A 100 × 0.5 mm rectangle gives a
            // horizontal line through its vertical centre.
            if (r.width() >= r.height()) {
                const double y = r.center().y();
                painter.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
            } else {
                const double x = r.center().x();
                painter.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
            }
            break;
        }
        case PageItem::Rect: {
            if (item.background.isValid())
                painter.fillRect(r, item.background);
            if (item.lineWidth > 0) {
                QPen pen(item.color);
                pen.setWidthF(item.lineWidth * dotsPerMm);
                painter.setPen(pen);
                // Without this, a brush left on the painter would fill the rectangle over its
                // background.
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            currentPen = QColor();
            break;
        }
        case PageItem::Picture:
            if (!item.image.isNull()) {
                // The image keeps its aspect ratio and sits at the box's top left corner. A 200 ×
                // 100 image in a 50 × 50 mm box is drawn at 50 × 25 mm.
                const QSizeF s = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(r.topLeft(), s), item.image);
            }
            break;
        }
    }
}

void paintPageList(QPainter &painter, QPagedPaintDevice &device, const PageModel &model, const QList<int> &pages,
                   bool continuing)
{
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    // The paper's corner in device coordinates: the painter starts at the
    // printable area, which the device's margins move in.
    const QRectF paintRect = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const QPointF origin(-paintRect.left(), -paintRect.top());
    bool first = true;
    for (int index : pages) {
        // Out-of-range indexes are skipped without starting a page.
        if (index < 0 || index >= model.pageCount())
            continue;
        // Each page after the first starts a new device page. With continuing, the first one does
        // too, since the device already holds pages.
        if (!first || continuing)
            device.newPage();
        first = false;
        paintPage(painter, model.pages[index], dotsPerMm, origin);
    }
}

bool paintPages(QPagedPaintDevice &device, const PageModel &model, int fromPage, int toPage)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // A toPage of 0 or less means the last page, and fromPage is raised to at least 1. For
    // example, fromPage 2 and toPage 0 on a five-page model give indexes 1 to 4. The result is the
    // painter's end(), which reports whether the output was finished.
    const int last = toPage <= 0 ? model.pageCount() : std::min(toPage, model.pageCount());
    QList<int> pages;
    for (int p = std::max(1, fromPage); p <= last; ++p)
        pages << p - 1;
    paintPageList(painter, device, model, pages, false);
    return painter.end();
}

bool exportPdf(const PageModel &model, const QString &path, const QString &title)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(title.isEmpty() ? model.title : title);
        writer.setCreator(QStringLiteral("Tarvello"));
        // The model stores the paper as printed, wider than tall when landscape. Transposed and
        // given Landscape orientation, 297 × 210 becomes a 210 × 297 page turned to 297 mm wide.
        // Zero margins put the paint rectangle on the paper's corner, so paintPageList's origin is
        // (0, 0).
        const QPageSize size(model.landscape ? model.paperSize.transposed() : model.paperSize,
                             QPageSize::Millimeter);
        writer.setPageLayout(QPageLayout(size, model.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        if (model.pages.isEmpty()) {
            // A painter begun and ended on the writer gives a PDF with one blank page.
            QPainter p(&writer); // one empty page
        } else if (!paintPages(writer, model)) {
            // Discards the partly written file and leaves any existing file at path as it was.
            file.cancelWriting();
            return false;
        }
    }
    // The writer's block has ended by here, so the file is committed only after painting on it is
    // done.
    return file.commit();
}

} // namespace reports
