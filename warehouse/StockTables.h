#pragma once

#include <QString>

namespace warehouse {

// The tables the stock tools and the recomputation work on.
inline const QString ArticleTable = QStringLiteral("Listino.dbf");
inline const QString HeaderTable = QStringLiteral("doct00.DBF");
inline const QString LineTable = QStringLiteral("docd00.DBF");
inline const QString CausalTable = QStringLiteral("CAUSMAG.DBF");
inline const QString TypeTable = QStringLiteral("DOC00.DBF");
inline const QString SeriesTable = QStringLiteral("Num00.dbf");

} // namespace warehouse
