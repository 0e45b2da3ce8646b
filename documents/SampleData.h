#pragma once

#include <QString>

namespace engine {
class Database;
}

namespace documents {

// Fills a data folder with a small company to work in: the usual Italian VAT
// codes, payment terms, warehouse causals, document types with their
// numbering, a few customers, suppliers, banks, an agent, warehouse articles
// and a supplier price list. Written through the tables' own write rules, in
// one transaction. The working year names the types' number series.
void FillSampleData(engine::Database &db, const QString &workingYear);

// Makes a data folder with the sample in it; false (and nothing touched)
// when the folder already holds a database.
bool MakeSampleDataFolder(const QString &dataFolder, const QString &workingYear);

} // namespace documents
