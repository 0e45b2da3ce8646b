#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace engine {
class Database;
}

namespace documents {

// The number series shared by the sample's types booked in the sales VAT
// register (invoices, deferred invoices, credit notes): one sequence a year.
inline constexpr const char *SampleSalesSeries = "FA";

// Inserts the rows (values in the order of `fields`) through the table's own
// write rules; used by every part of the sample.
void InsertSampleRows(engine::Database &db, const QString &table, const QStringList &fields,
                      const QList<QVariantList> &rows);

// Fills a data folder with a small company to work in: the usual Italian VAT
// codes, payment terms, warehouse causals, document types with their
// numbering, a few customers, suppliers, banks, an agent, warehouse articles
// and a supplier price list. Written through the tables' own write rules, in
// one transaction. The working year names the types' number series.
void FillSampleData(engine::Database &db, const QString &workingYear);

// Adds a work site of the sample company with three intervention reports
// of the working year (two "Buono di lavoro", one "Buono di rientro") and
// their lines, after FillSampleData; the number series and the internal
// counters go on after them.
void FillSampleWorkSite(engine::Database &db, const QString &workingYear);

// Makes a data folder with the sample in it, with the work site and its
// reports when asked, and the company's books (FillSampleBooks); false (and nothing touched) when the folder already
// holds a database.
bool MakeSampleDataFolder(const QString &dataFolder, const QString &workingYear, bool withWorkSite = false);

} // namespace documents
