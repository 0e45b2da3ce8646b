#pragma once

#include "reports/PageModel.h"

#include <QByteArray>
#include <QString>

namespace reports {

// The report as an RTF document on its paper: each page's texts line by line,
// every text at its place through tab stops (right-aligned texts on a right
// tab), in its font, and each page after the first on a new page.
QByteArray reportRtf(const PageModel &model);

// Writes reportRtf at `path`, beside the target first. False when it cannot
// be written.
bool exportRtf(const PageModel &model, const QString &path);

} // namespace reports
