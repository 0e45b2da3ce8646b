#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace core {
class DocumentStore;
class TDati;
} // namespace core
namespace engine {
class MemTable;
class SqlStatement;
} // namespace engine
namespace platform {
class IUserInteraction;
}

namespace worksites {

// A document is an intervention report when its type's DOC00.COMMESSE
// begins with this text ("Buono di lavoro", "Buono di rientro").
inline constexpr const char *ReportKindPattern = "Buono%";

// Which sites the list shows: the data module's published filter values.
struct SiteFilter {
    bool open = true;     // "Aperti": STATO "A" or blank
    bool closed = false;  // "Chiusi": STATO "C"
    QString customer;     // addressee code; empty: any
    int month = -1;       // 0..11: the latest report falls in this month of `year`
    int year = 0;         // below 1: no test
    int month2 = -1;      // 0..11: some report falls in this month of `year2`
    int year2 = 0;
};

// Writes the filter into the data module's properties and reads it back.
void WriteSiteFilter(core::TDati &dati, const SiteFilter &filter);
SiteFilter ReadSiteFilter(core::TDati &dati);

// Restricts the site table (TCantieri) to the sites that the data module's
// filter properties accept. The test is one SQL condition on the table with
// every value bound, the month tests included (whole calendar months).
void ApplySiteFilter(core::TDati &dati);
// Shows every site again.
void ClearSiteFilter(core::TDati &dati);

// The first and last day of a month (0..11) of a year.
struct MonthRange {
    QDate first, last;
};
MonthRange MonthOf(int zeroBasedMonth, int year);

// The site list's orders and the index of each.
enum class SiteOrder { CustomerDate, NumberDate, Code };
QString SiteOrderIndex(SiteOrder order);

// Posts the site being inserted or edited. A new site takes the next free
// NUMERO inside the same write transaction that stores it, so that two
// workstations never give the same number; an edited site keeps its number.
// Throws what the post throws (a blank code aborts it with its warning).
void PostSite(core::TDati &dati, platform::IUserInteraction *ui);

// The documents of a site as its two lists show them.
struct SiteDocumentsFilter {
    QString site;          // the site's CCOMMESSA
    QDate from, to;        // "Data intervento" dal / al
    bool reportsOnly = true;
    // Report list only:
    QString number;        // a part of the document number; empty: any
    bool delivered = true; // "Emessi"
    bool toDeliver = true; // "Da emettere"
    bool invoiced = true;  // "Fatturati"
    bool toInvoice = true; // "Da fatturare"
};
engine::SqlStatement SiteDocumentsStatement(const SiteDocumentsFilter &filter);
// Gives a list its fields (the two flags, number, customer, date, name,
// currency, total, kind, internal number, site, type description) and its
// indexes DE_IDX (DATA) and NUM_IDX (NUMDOC).
void DefineSiteDocumentList(engine::MemTable &list);
// Reloads a list; false (the list left empty) when the statement failed.
bool LoadSiteDocuments(core::TDati &dati, engine::MemTable &list, const SiteDocumentsFilter &filter);

// Sets a document's BOLLATO or FATTURATO flag. False when the statement failed.
bool SetDocumentFlag(core::TDati &dati, qint64 numero, const QString &field, bool value);

// The internal numbers of a site's reports and of its other documents.
QList<qint64> SiteReports(core::TDati &dati, const QString &site);
QList<qint64> SiteOtherDocuments(core::TDati &dati, const QString &site);

// Deletes the current site of TCantieri with all its reports (their stock
// movements taken back) in one write transaction: when a report cannot be
// deleted (the open document, or one that another workstation holds) the
// site and every report stay as they were.
enum class SiteDeletion { Deleted, ReportsLeft, Failed };
SiteDeletion DeleteSite(core::TDati &dati, core::DocumentStore &store, qint64 openDocument,
                        platform::IUserInteraction *ui);

} // namespace worksites
