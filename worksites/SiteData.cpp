/*
 * Keeps the site list and its documents in step with the database. The filter values travel
 * through the data module's property list: WriteSiteFilter stores them, and ApplySiteFilter reads
 * them back and turns them into one bound SQL condition on TCantieri. A document counts as a
 * report when its type's COMMESSE text starts with "Buono", and several statements here repeat
 * that test. Posting and deleting a site run inside Immediate write transactions. The document
 * lists are MemTables: DefineSiteDocumentList gives them their fields and LoadSiteDocuments fills
 * them from SiteDocumentsStatement.
 */
#include "worksites/SiteData.h"

#include "core/Dati.h"
#include "core/DocumentStore.h"
#include "core/EngineRoutines.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/MemTable.h"
#include "engine/SqlStatement.h"
#include "engine/Table.h"
#include "platform/UserInteraction.h"

#include <algorithm>
#include <tuple>

namespace worksites {

namespace {

// Logical table names; db.qualifiedName(db.table(...)) turns each into the name used in SQL text.
const QString SiteTable = QStringLiteral("Cantieri.DB");
const QString HeaderTable = QStringLiteral("doct00.DBF");
const QString TypeTable = QStringLiteral("DOC00.DBF");

QString prop(const char *name)
{
    return QString::fromLatin1(name);
}

QString iso(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

// The reports of the site row the condition is evaluated on.
QString reportsOfRow(engine::Database &db)
{
    // Returns only a FROM/WHERE tail tied to the outer site row through the last CCOMMESSA.
    // Callers put SELECT MAX(T.DATA) or SELECT 1 in front of it and may add further AND terms
    // after it.
    return QStringLiteral("FROM %1 T JOIN %2 D ON T.TIPODOC = D.DOC WHERE D.COMMESSE LIKE 'Buono%' "
                          "AND T.CCOMMESSA = %3.CCOMMESSA")
        .arg(db.qualifiedName(db.table(HeaderTable)), db.qualifiedName(db.table(TypeTable)),
             db.qualifiedName(db.table(SiteTable)));
}

// With reports false, "other documents" include types whose COMMESSE is NULL. Orphans are appended
// after that list, so each part is in date order but the whole list may not be.
QList<qint64> numbers(core::TDati &dati, const QString &site, bool reports)
{
    engine::Database &db = dati.database();
    engine::Statement st = db.prepare(
        QStringLiteral("SELECT T.NUMERO FROM %1 T JOIN %2 D ON T.TIPODOC = D.DOC WHERE T.CCOMMESSA = ?1 AND %3 "
                       "ORDER BY T.DATA, T.NUMERO")
            .arg(db.qualifiedName(db.table(HeaderTable)), db.qualifiedName(db.table(TypeTable)),
                 reports ? QStringLiteral("D.COMMESSE LIKE 'Buono%'")
                         : QStringLiteral("(D.COMMESSE IS NULL OR D.COMMESSE NOT LIKE 'Buono%')")));
    st.bind(1, site);
    QList<qint64> out;
    // NUMERO is read as a double and truncated to qint64.
    while (st.next())
        out << qint64(st.doubleValue(0));
    // Documents whose type no longer exists hang on the site too.
    if (!reports) {
        engine::Statement orphans = db.prepare(
            QStringLiteral("SELECT NUMERO FROM %1 T WHERE T.CCOMMESSA = ?1 AND NOT EXISTS "
                           "(SELECT 1 FROM %2 D WHERE D.DOC = T.TIPODOC) ORDER BY T.DATA, T.NUMERO")
                .arg(db.qualifiedName(db.table(HeaderTable)), db.qualifiedName(db.table(TypeTable))));
        orphans.bind(1, site);
        while (orphans.next())
            out << qint64(orphans.doubleValue(0));
    }
    return out;
}

} // namespace

void WriteSiteFilter(core::TDati &dati, const SiteFilter &f)
{
    core::TPropertyList &p = *dati.GetPropertyList();
    p.setBool(prop("_CBStatoAPE"), f.open);
    p.setBool(prop("_CBStatoCHIU"), f.closed);
    p.setString(prop("_EdInteCantiere"), f.customer);
    // A month is stored only while its year is in use; otherwise the pair becomes -1 and 0. For
    // example, year 0 with month 5 is stored as -1, 0.
    p.setInt(prop("_CBMeseCantiere"), f.year >= 1 ? f.month : -1);
    p.setInt(prop("_RxSpinAnnoCantiere"), f.year >= 1 ? f.year : 0);
    p.setInt(prop("_CBMeseCantiere2"), f.year2 >= 1 ? f.month2 : -1);
    p.setInt(prop("_RxSpinAnnoCantiere2"), f.year2 >= 1 ? f.year2 : 0);
}

SiteFilter ReadSiteFilter(core::TDati &dati)
{
    core::TPropertyList &p = *dati.GetPropertyList();
    SiteFilter f;
    f.open = p.getBool(prop("_CBStatoAPE"));
    f.closed = p.getBool(prop("_CBStatoCHIU"));
    f.customer = p.getString(prop("_EdInteCantiere"));
    f.month = p.getInt(prop("_CBMeseCantiere"));
    f.year = p.getInt(prop("_RxSpinAnnoCantiere"));
    f.month2 = p.getInt(prop("_CBMeseCantiere2"));
    f.year2 = p.getInt(prop("_RxSpinAnnoCantiere2"));
    return f;
}

// The clamp keeps any input to a real month: -1 gives January and 12 gives December. For example,
// MonthOf(1, 2024) spans 2024-02-01 to 2024-02-29.
MonthRange MonthOf(int zeroBasedMonth, int year)
{
    const int month = std::clamp(zeroBasedMonth + 1, 1, 12);
    const QDate first(year, month, 1);
    return {first, QDate(year, month, first.daysInMonth())};
}

void ApplySiteFilter(core::TDati &dati)
{
    engine::Table &sites = *dati.TCantieri;
    engine::Database &db = dati.database();
    const SiteFilter f = ReadSiteFilter(dati);
    QStringList parts;
    QVariantList params;
    // Open (blank counts as open) and closed sites.
    QStringList state;
    if (f.open)
        state << QStringLiteral("(STATO = 'A' OR STATO IS NULL OR TRIM(STATO) = '')");
    if (f.closed)
        state << QStringLiteral("STATO = 'C'");
    // With neither state ticked, the condition "0" admits no site, whatever the other parts say.
    parts << (state.isEmpty() ? QStringLiteral("0") : QStringLiteral("(") + state.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    const QString customer = f.customer.trimmed();
    if (!customer.isEmpty()) {
        // The customer code is compared case-insensitively, and a NULL FILIDESTDOC is compared as
        // an empty string.
        parts << QStringLiteral("UPPER(COALESCE(FILIDESTDOC, '')) = UPPER(?)");
        params << customer;
    }
    const QString reports = reportsOfRow(db);
    if (f.year >= 1) {
        const MonthRange m = MonthOf(f.month, f.year);
        // The latest report date must fall in the month. A site without reports gives a NULL MAX
        // and fails this test, while the second test accepts a site if any one of its reports
        // falls in its month.
        parts << QStringLiteral("(SELECT MAX(T.DATA) %1) BETWEEN ? AND ?").arg(reports);
        // Parameters are appended in the same order as their ? placeholders appear across parts,
        // so the customer value must precede the month bounds.
        params << iso(m.first) << iso(m.last);
    }
    if (f.year2 >= 1) {
        const MonthRange m = MonthOf(f.month2, f.year2);
        parts << QStringLiteral("EXISTS (SELECT 1 %1 AND T.DATA BETWEEN ? AND ?)").arg(reports);
        params << iso(m.first) << iso(m.last);
    }
    sites.setFiltered(false);
    sites.setCondition(parts.join(QStringLiteral(" AND ")), params);
}

void ClearSiteFilter(core::TDati &dati)
{
    dati.TCantieri->setFiltered(false);
    dati.TCantieri->clearCondition();
}

// CustomerDate maps to INDICE1 and Code to INDICE3; NumberDate falls through to PRIMARY.
QString SiteOrderIndex(SiteOrder order)
{
    switch (order) {
    case SiteOrder::CustomerDate:
        return QStringLiteral("INDICE1");
    case SiteOrder::Code:
        return QStringLiteral("INDICE3");
    case SiteOrder::NumberDate:
        break;
    }
    return QStringLiteral("PRIMARY");
}

void PostSite(core::TDati &dati, platform::IUserInteraction *ui)
{
    engine::Table &sites = *dati.TCantieri;
    // Nothing is posted unless the table is inserting or editing.
    if (!sites.isEditing())
        return;
    engine::Database &db = dati.database();
    std::unique_ptr<engine::Transaction> tx;
    // Opening the transaction is retried only on a Busy error, outside a transaction, with a ui,
    // and after the user agrees. Any other case rethrows the error.
    for (;;) {
        try {
            tx = std::make_unique<engine::Transaction>(db, engine::Database::TransactionMode::Immediate);
            break;
        } catch (const engine::EngineError &e) {
            if (e.kind() != engine::EngineError::Kind::Busy || db.inTransaction() || !ui
                || !ui->askRetry(QStringLiteral("Archivio occupato da un'altra postazione. Riprovare?")))
                throw;
        }
    }
    // The data module gives a new row its NUMERO before the post, read here
    // inside the write transaction.
    sites.post();
    // If post throws, the commit is skipped and the exception leaves the function.
    tx->commit();
}

engine::SqlStatement SiteDocumentsStatement(const SiteDocumentsFilter &f)
{
    // Each fragment ends in " AND ", so the closing date range completes the WHERE. Values go in
    // through value() rather than as raw text. DESCRIZION is selected a second time as DOC to fill
    // the list's DOC field.
    engine::SqlStatement st(
        QStringLiteral("SELECT T.*, D.DESCRIZION, D.COMMESSE, D.DESCRIZION AS DOC FROM DOCT00 T, DOC00 D "));
    st.add(QStringLiteral("WHERE T.CCOMMESSA=")).value(f.site).add(QStringLiteral(" AND "));
    st.add(QStringLiteral("D.DOC=T.TIPODOC AND "));
    if (f.reportsOnly) {
        st.add(QStringLiteral("D.COMMESSE LIKE \"Buono%\" AND "));
        // The number is matched as a substring: "12" also finds "A120".
        if (!f.number.trimmed().isEmpty())
            st.add(QStringLiteral("T.NUMDOC LIKE "))
                .value(QString(QStringLiteral("%") + f.number.trimmed() + QStringLiteral("%")))
                .add(QStringLiteral(" AND "));
        // A flag never set (NULL) counts as not set.
        if (f.delivered != f.toDeliver)
            st.add(f.delivered ? QStringLiteral("T.BOLLATO=TRUE AND ")
                               : QStringLiteral("(T.BOLLATO=FALSE OR T.BOLLATO IS NULL) AND "));
        // A flag test is added only when exactly one of its pair is ticked. For example, invoiced
        // true and toInvoice false gives FATTURATO=TRUE, while both ticked or both cleared give no
        // test.
        if (f.invoiced != f.toInvoice)
            st.add(f.invoiced ? QStringLiteral("T.FATTURATO=TRUE AND ")
                              : QStringLiteral("(T.FATTURATO=FALSE OR T.FATTURATO IS NULL) AND "));
    }
    // Both date bounds are inclusive.
    st.add(QStringLiteral("T.DATA>=")).value(f.from).add(QStringLiteral(" AND ")).add(QStringLiteral("T.DATA<=")).value(f.to);
    return st;
}

void DefineSiteDocumentList(engine::MemTable &list)
{
    using engine::FieldType;
    // Existing definitions are cleared first, so calling this again does not add duplicate fields
    // or indexes.
    list.clearFieldDefs();
    for (const auto &[name, type, size] : std::initializer_list<std::tuple<const char *, FieldType, int>>{
             {"BOLLATO", FieldType::Boolean, 0}, {"FATTURATO", FieldType::Boolean, 0}, {"NUMDOC", FieldType::Char, 15},
             {"CODCLI", FieldType::Char, 10}, {"DATA", FieldType::Date, 0}, {"RAGSOC", FieldType::Char, 50},
             {"VALUTA", FieldType::Char, 3}, {"TOTALE", FieldType::Float, 0}, {"COMMESSE", FieldType::Char, 20},
             {"NUMERO", FieldType::Integer, 0}, {"CCOMMESSA", FieldType::Char, 16},
             {"DESCRIZION", FieldType::Char, 30}, {"DOC", FieldType::Char, 30}})
        list.addFieldDef(QString::fromLatin1(name), type, size);
    list.clearIndexDefs();
    engine::IndexDef byDate;
    byDate.name = QStringLiteral("DE_IDX");
    byDate.fields = {QStringLiteral("DATA")};
    list.addIndexDef(byDate);
    engine::IndexDef byNumber;
    byNumber.name = QStringLiteral("NUM_IDX");
    byNumber.fields = {QStringLiteral("NUMDOC")};
    list.addIndexDef(byNumber);
}

bool LoadSiteDocuments(core::TDati &dati, engine::MemTable &list, const SiteDocumentsFilter &filter)
{
    // The current index is remembered because closing the list loses it, and it is set again after
    // reopening.
    const QString index = list.indexName();
    if (list.isActive())
        list.close();
    // Without a site nothing is listed (a blank code would match every
    // document without a site).
    bool ok = filter.site.trimmed().isEmpty();
    // A blank site gives true without running any query, leaving the list empty.
    if (!ok) {
        try {
            ok = dati.OpenSql(SiteDocumentsStatement(filter).serverText(), &list, false);
        } catch (const std::exception &) {
            ok = false;
        }
    }
    // The list is opened even when the query failed or was skipped, so its views always see an
    // active, possibly empty, dataset.
    if (!list.isActive())
        list.open();
    if (!index.isEmpty())
        list.setIndexName(index);
    list.first();
    return ok;
}

bool SetDocumentFlag(core::TDati &dati, qint64 numero, const QString &field, bool value)
{
    // The field name goes straight into the SQL text, so only these two columns are accepted; any
    // other name returns false without touching the database.
    if (field != QLatin1String("BOLLATO") && field != QLatin1String("FATTURATO"))
        return false;
    engine::SqlStatement st(QStringLiteral("Update DOCT00 set ") + field + QStringLiteral("="));
    st.add(value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    // NUMERO is bound as a double, matching how NUMERO is read back as a double elsewhere.
    st.add(QStringLiteral(" where NUMERO=")).value(double(numero));
    try {
        return dati.ExecSql(st.serverText());
    } catch (const std::exception &) {
        return false;
    }
}

QList<qint64> SiteReports(core::TDati &dati, const QString &site)
{
    return numbers(dati, site, true);
}

QList<qint64> SiteOtherDocuments(core::TDati &dati, const QString &site)
{
    return numbers(dati, site, false);
}

SiteDeletion DeleteSite(core::TDati &dati, core::DocumentStore &store, qint64 openDocument,
                        platform::IUserInteraction *ui)
{
    engine::Table &sites = *dati.TCantieri;
    // Having no current site row counts as Failed.
    if (!sites.isActive() || sites.isEmpty())
        return SiteDeletion::Failed;
    const QString code = sites.fieldByName(QStringLiteral("CCOMMESSA")).asString();
    const QList<qint64> reports = SiteReports(dati, code);
    // If the open document is one of the site's reports, nothing is deleted and the result is
    // ReportsLeft.
    if (openDocument > 0 && reports.contains(openDocument)) {
        if (ui)
            ui->showWarning(QStringLiteral("Non posso cancellare il documento corrente."));
        return SiteDeletion::ReportsLeft;
    }
    engine::Database &db = dati.database();
    try {
        // One Immediate transaction covers every report deletion and the site row. If the store
        // refuses a report, everything is rolled back and the result is ReportsLeft; any exception
        // gives Failed.
        engine::Transaction tx(db, engine::Database::TransactionMode::Immediate);
        for (qint64 numero : reports) {
            // The store says why a report cannot go (held by another workstation).
            if (!store.DeleteDocument(numero)) {
                tx.rollback();
                return SiteDeletion::ReportsLeft;
            }
        }
        sites.remove();
        tx.commit();
    } catch (const engine::AbortException &) {
        return SiteDeletion::Failed;
    } catch (const std::exception &) {
        return SiteDeletion::Failed;
    }
    return SiteDeletion::Deleted;
}

} // namespace worksites
