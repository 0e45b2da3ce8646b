/*
 * Converts the path to a local file URL and hands it to QDesktopServices.
 */
#include "reports/RtfOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace reports {

bool DesktopRtfOpener::open(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace reports
