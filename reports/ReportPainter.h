#pragma once

#include "reports/PageModel.h"

#include <QFont>
#include <QString>

class QPainter;
class QPagedPaintDevice;

namespace reports {

// The Qt font of a font description, sized in points.
QFont makeFont(const FontSpec &spec);

// The height in millimetres that a text needs when wrapped at `width` mm.
double wrappedTextHeight(const QString &text, const FontSpec &font, double width);

// The width in millimetres of a text on one line.
double textWidth(const QString &text, const FontSpec &font);

// Paints one page of a model. `dotsPerMm` is the scale of the painter's
// device (a 600 dpi PDF: 600 / 25.4; a preview at 100%: its screen's dpi / 25.4),
// `origin` where the paper's top left corner lies in device pixels.
void paintPage(QPainter &painter, const Page &page, double dotsPerMm, const QPointF &origin = {});

// Paints every page, from `fromPage` to `toPage` (1-based, 0 = to the end),
// onto a paged device (a printer or a PDF writer) whose page size is set by
// the caller; new pages are started between them.
bool paintPages(QPagedPaintDevice &device, const PageModel &model, int fromPage = 1, int toPage = 0);

// Paints the model's pages listed by index (0-based, in the list's order, an
// index may repeat) with a painter already begun on the device; `continuing`
// starts a new page before the first, after pages painted before.
void paintPageList(QPainter &painter, QPagedPaintDevice &device, const PageModel &model, const QList<int> &pages,
                   bool continuing);

// Writes the model as a PDF file at `path`, with no dialog. The file is written
// beside the target and renamed when complete. False when it cannot be written.
bool exportPdf(const PageModel &model, const QString &path, const QString &title = {});

} // namespace reports
