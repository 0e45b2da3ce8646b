#pragma once

#include "reports/PageModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace reports {

// The formats a report is saved in from the preview. Pictures and SVG
// drawings are one file per page.
enum class ExportFormat { Pdf, Html, Rtf, Xlsx, Png, Jpeg, Bmp, Svg };

struct ExportFormatInfo {
    ExportFormat format;
    QString filter; // the save dialog's file type ("Documento PDF (*.pdf)")
    QString suffix; // without the dot
};

// Every format, in the save dialog's order.
const QList<ExportFormatInfo> &exportFormats();
const ExportFormatInfo &exportFormatInfo(ExportFormat format);
// The save dialog's file types, ";;" between them.
QString exportFilters();
// The format of a file type of the dialog, or of a file name's suffix.
std::optional<ExportFormat> exportFormatOfFilter(const QString &filter);
std::optional<ExportFormat> exportFormatOfFile(const QString &path);

// The files a model of `pages` pages goes to: `path` itself for one page or
// a format written in one file, else "name-1.png", "name-2.png"... (the
// number with as many digits as the last one).
QStringList exportFileNames(const QString &path, ExportFormat format, int pages);

// Writes the model at `path` in that format, with no dialog. Every file is
// written beside its target and takes its place only when all are complete,
// so that a failure leaves the files there were. False when it cannot be written.
bool exportReport(const PageModel &model, const QString &path, ExportFormat format);

// One page as a picture at `dotsPerInch`, on white.
QImage pageImage(const PageModel &model, int pageIndex, double dotsPerInch);

// The single formats, called by exportReport.
bool exportPictures(const PageModel &model, const QString &path, ExportFormat format);
bool exportSvg(const PageModel &model, const QString &path);

} // namespace reports
