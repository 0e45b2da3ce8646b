#include "worksites/SiteExport.h"

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/DocumentStore.h"
#include "core/Stock.h"
#include "core/WorkingCopy.h"
#include "documents/DocumentCommands.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "platform/UserInteraction.h"

namespace worksites {

namespace {

struct ReportType {
    QString description;
    bool vatInclusive = false;
    bool isReturn = false; // "Buono di rientro": material brought back from the site
};

ReportType typeOfReport(engine::Database &db, qint64 numero)
{
    engine::Statement st = db.prepare(
        QStringLiteral("SELECT D.DESCRIZION, D.IVA, D.COMMESSE FROM %1 T JOIN %2 D ON D.DOC = T.TIPODOC "
                       "WHERE T.NUMERO = ?1")
            .arg(db.qualifiedName(db.table(QStringLiteral("doct00.DBF"))),
                 db.qualifiedName(db.table(QStringLiteral("DOC00.DBF")))));
    st.bind(1, double(numero));
    ReportType type;
    if (st.next()) {
        type.description = st.textValue(0);
        type.vatInclusive = st.intValue(1) != 0;
        type.isReturn = st.textValue(2).trimmed() == QLatin1String("Buono di rientro");
    }
    return type;
}

// The lines a return report put into the document after `afterRiga` give the
// material back: their quantities and amounts change sign, so the document
// credits them and its stock movement brings them back into the warehouse.
void creditReturnedLines(engine::Dataset &lines, int afterRiga)
{
    for (lines.first(); !lines.eof(); lines.next()) {
        if (lines.fieldByName(QStringLiteral("RIGA")).asFloat() <= afterRiga)
            continue;
        const double qta = lines.fieldByName(QStringLiteral("QTA")).asFloat();
        if (qta == 0)
            continue;
        lines.edit();
        lines.fieldByName(QStringLiteral("QTA")).setValue(-qta);
        lines.fieldByName(QStringLiteral("PREZZO2")).setValue(-lines.fieldByName(QStringLiteral("PREZZO2")).asFloat());
        lines.post();
    }
}

// Stock moved once. Whether the reports moved their material: a report
// whose warehouse causal moves stock did so when it was saved.
bool reportsMovedStock(engine::Database &db, const QList<qint64> &reports)
{
    for (qint64 report : reports) {
        const QVariant causal = db.scalar(QStringLiteral("SELECT COD_CAUS FROM %1 WHERE NUMERO = ?1")
                                              .arg(db.qualifiedName(db.table(QStringLiteral("doct00.DBF")))),
                                          {double(report)});
        if (core::Stock::FindCausal(db, causal.toString()))
            return true;
    }
    return false;
}

// The documents a report already went into (delivered or invoiced): those
// holding its reference line, "Fattura n. 5 del 17/12/2026"; one unnamed
// when it is marked but its document is gone. Empty when it went nowhere.
QStringList documentsOfReport(engine::Database &db, qint64 report, const QString &typeDescription)
{
    const QString headers = db.qualifiedName(db.table(QStringLiteral("doct00.DBF")));
    engine::Statement st = db.prepare(
        QStringLiteral("SELECT NUMDOC, DATA, COALESCE(FATTURATO, 0), COALESCE(BOLLATO, 0) FROM %1 WHERE NUMERO = ?1")
            .arg(headers));
    st.bind(1, double(report));
    if (!st.next())
        return {};
    const QDate date = QDate::fromString(st.textValue(1).left(10), Qt::ISODate);
    const bool marked = st.intValue(2) != 0 || st.intValue(3) != 0;
    const QString reference = core::SourceReference(typeDescription, st.textValue(0), date);
    engine::Statement into = db.prepare(
        QStringLiteral("SELECT DISTINCT T.NUMERO, COALESCE(D.DESCRIZION, T.TIPODOC), T.NUMDOC, T.DATA FROM %1 L "
                       "JOIN %2 T ON T.NUMERO = L.NUMERO LEFT JOIN %3 D ON D.DOC = T.TIPODOC "
                       "WHERE TRIM(L.DESCRIZION) = ?1 AND L.NUMERO <> ?2 ORDER BY T.DATA, T.NUMERO")
            .arg(db.qualifiedName(db.table(QStringLiteral("docd00.DBF"))), headers,
                 db.qualifiedName(db.table(QStringLiteral("DOC00.DBF")))));
    into.bind(1, reference);
    into.bind(2, double(report));
    QStringList out;
    while (into.next())
        out << QStringLiteral("%1 n. %2 del %3")
                   .arg(into.textValue(1).trimmed(), into.textValue(2).trimmed(),
                        QDate::fromString(into.textValue(3).left(10), Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy")));
    if (out.isEmpty() && marked)
        out << QStringLiteral("un documento non più presente");
    return out;
}

// A report already delivered or invoiced goes into another document only
// when the person answers the question that names where it went.
bool exportAgainAgreed(engine::Database &db, platform::IUserInteraction *ui, const QList<qint64> &reports)
{
    QStringList lines;
    for (qint64 report : reports) {
        const ReportType type = typeOfReport(db, report);
        const QStringList into = documentsOfReport(db, report, type.description);
        if (into.isEmpty())
            continue;
        const QString numdoc = db.scalar(QStringLiteral("SELECT NUMDOC FROM %1 WHERE NUMERO = ?1")
                                             .arg(db.qualifiedName(db.table(QStringLiteral("doct00.DBF")))),
                                         {double(report)})
                                   .toString()
                                   .trimmed();
        lines << QStringLiteral("- %1 n. %2: già esportato in %3;").arg(type.description, numdoc, into.join(QStringLiteral(", ")));
    }
    if (lines.isEmpty())
        return true;
    lines.last().chop(1);
    lines.last() += QLatin1Char('.');
    return ui && ui->askYesNo(QStringLiteral("Verbali già consegnati o fatturati:\n") + lines.join(QLatin1Char('\n'))
                              + QStringLiteral("\nEsportarli di nuovo? Il cliente riceverebbe un secondo documento "
                                               "per lo stesso lavoro."));
}

} // namespace

bool ExportReports(documents::DocumentCommands &commands, const ExportedSite &site, const QList<qint64> &reports,
                   const QString &kind)
{
    documents::Host &host = commands.host();
    if (reports.isEmpty()) {
        if (host.ui())
            host.ui()->showWarning(QStringLiteral("Selezionare almeno un verbale."));
        return false;
    }
    core::TDati &dati = host.dati();
    if (!exportAgainAgreed(dati.database(), host.ui(), reports))
        return false;
    // The open document is saved (or its changes dropped) before a new one replaces it.
    if (!commands.SavePrompt())
        return false;
    if (!commands.NewDocumentDialog(kind, site.customer, site.destination, site.code, site.description))
        return false;

    core::TDatiTmp &tmp = host.tmp();
    core::DocumentStore &store = host.store();
    engine::Table &header = *dati.DocT00;
    const qint64 target = qint64(header.fieldByName(QStringLiteral("NUMERO")).asFloat());
    // The reports moved their material when they were saved: the document
    // made from them carries no warehouse causal, so its save moves it no
    // more, whatever its type's causal.
    if (reportsMovedStock(dati.database(), reports)
        && !header.fieldByName(QStringLiteral("COD_CAUS")).asString().trimmed().isEmpty()) {
        header.edit();
        header.fieldByName(QStringLiteral("COD_CAUS")).setValue(QString());
        header.post();
    }
    const QString currency = header.fieldByName(QStringLiteral("VALUTA")).asString();
    const QString counterAccount = dati.GetDocCSP(header.fieldByName(QStringLiteral("TIPODOC")).asString(),
                                                  header.fieldByName(QStringLiteral("CODCLI")).asString());
    for (qint64 report : reports) {
        int counter = int(tmp.MaxRiga());
        const ReportType type = typeOfReport(dati.database(), report);
        header.setIndexName(QStringLiteral("NUMERO"));
        const int before = counter;
        store.ImportDocLines(report, target, counter, type.vatInclusive, false, true, true, *tmp.Documento,
                             counterAccount, currency, type.description);
        if (type.isReturn)
            creditReturnedLines(*tmp.Documento, before);
    }
    // The import leaves the headers on the last report: back to the new document.
    header.setIndexName(QStringLiteral("NUMERO"));
    header.findKey({double(target)});
    return true;
}

} // namespace worksites
