#include "worksites/SiteExport.h"

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/DocumentStore.h"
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
    // The open document is saved (or its changes dropped) before a new one replaces it.
    if (!commands.SavePrompt())
        return false;
    if (!commands.NewDocumentDialog(kind, site.customer, site.destination, site.code, site.description))
        return false;

    core::TDati &dati = host.dati();
    core::TDatiTmp &tmp = host.tmp();
    core::DocumentStore &store = host.store();
    engine::Table &header = *dati.DocT00;
    const qint64 target = qint64(header.fieldByName(QStringLiteral("NUMERO")).asFloat());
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
