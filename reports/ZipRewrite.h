#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace reports {

// Rewrites some entries of a zip file held in memory (an .xlsx the export
// library has written): `edit` sees each stored or deflated entry by name and
// may change its data (returning true when it did). The other entries keep
// their compressed bytes. False, and `zip` unchanged, when the file is not a
// zip this reader knows (one disk, no zip64) or an entry cannot be read.
bool RewriteZipEntries(QByteArray &zip, const std::function<bool(const QString &name, QByteArray &data)> &edit);

} // namespace reports
