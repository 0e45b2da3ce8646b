#pragma once

#include "archive/TExtractor.h"

#include <QStringList>

namespace testsupport {

// The names of the entries an archive holds, in its order.
inline QStringList archiveEntries(const QString &archiveName,
                                  archive::TOptions options = archive::TOptions(archive::kDefaultOptions))
{
    archive::TExtractor x;
    QStringList names;
    x.setOptions(options);
    x.onEnumeration = [&](const archive::TFileEntry &e) { names << e.fileName(); };
    x.setFileName(archiveName);
    x.open();
    x.enumerateFiles();
    x.close();
    return names;
}

} // namespace testsupport
