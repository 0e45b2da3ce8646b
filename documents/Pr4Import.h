#pragma once

#include <QString>

namespace documents {

struct Host;

// Appends the lines of a PR4 document file (fixed columns, one article per
// text line, written by an outside quoting program) to the open document,
// numbered 100 apart after its last line, and one closing line "MANODOPERA E
// ALTRE SPESE" with the sum of the lines' labour and other costs when that is
// not 0. Each line may become its connected warehouse article (the connection
// prompt). A line that cannot be added is reported and skipped. Gives the
// number of article lines added; -1 when the file cannot be read.
int ImportPr4Lines(Host &host, const QString &folder, const QString &fileName);

} // namespace documents
