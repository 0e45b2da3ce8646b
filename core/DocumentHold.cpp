#include "core/DocumentHold.h"

#include "core/DocumentStore.h"
#include "engine/Database.h"
#include "engine/Statement.h"
#include "engine/TableStore.h"
#include "engine/WriteRules.h"

#include <QDate>

namespace core {

namespace {

QVariant stored(engine::Database &db, const QString &table, const char *field, const QVariant &value)
{
    const engine::TableDef &def = db.table(table);
    return engine::WriteRules::toStorage(*def.field(QString::fromLatin1(field)), value);
}

QString text(const HeaderValues &h, const char *field)
{
    return h(field).toString();
}

// The first due date found by a statement over SCADENZE (its CHIAVE first).
QString firstDueDate(engine::Database &db, const QString &where, const QVariantList &params)
{
    const QString sql = QStringLiteral("SELECT CHIAVE FROM %1 WHERE %2 ORDER BY rowid LIMIT 1")
                            .arg(db.qualifiedName(db.table(QStringLiteral("SCADENZE.DB"))), where);
    engine::Statement st = db.prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params.at(i));
    if (!st.next())
        return {};
    const QString key = st.textValue(0).trimmed();
    // A row without its key still holds the document.
    return key.isEmpty() ? QStringLiteral("?") : key;
}

bool registration(engine::Database &db, const HeaderValues &h, DocumentHold &hold)
{
    const QString regs = db.qualifiedName(db.table(QStringLiteral("Registrazioni.DB")));
    const QString identity =
        text(h, "ANNO") + text(h, "TIPODOC") + DocumentStore::StoredNumber(text(h, "NUMDOC"));
    // The customer's line names the document's customer: by its code, or by
    // the customer's own sub-account, whose last part the books take.
    const QString customer = text(h, "CODCLI").trimmed();
    QString own = customer;
    if (!customer.isEmpty()) {
        const QString conto = db.scalar(QStringLiteral("SELECT CONTO FROM %1 WHERE CODICE = ?1 ORDER BY rowid LIMIT 1")
                                            .arg(db.qualifiedName(db.table(QStringLiteral("CLI00.DBF")))),
                                        {stored(db, QStringLiteral("CLI00.DBF"), "CODICE", customer)})
                                  .toString()
                                  .trimmed();
        if (!conto.isEmpty())
            own = conto.mid(conto.lastIndexOf(QLatin1Char('-')) + 1).trimmed();
    }
    // A registration naming the document it books (NumeroDoc) holds that
    // document and no other, whatever its lines hold since. One without (an
    // older version's) that names no customer (receipts) is the document's by
    // its identity alone; so is any, whatever customer its lines name now,
    // when no other document not named by a registration shares the identity
    // (two suppliers' invoices with one number are told apart by the customer).
    // A data folder whose upgrade failed lacks the field: every registration
    // is one without.
    const QString docs = db.qualifiedName(db.table(QStringLiteral("doct00.DBF")));
    const bool referenced = db.tables().hasField(QStringLiteral("Registrazioni.DB"), QStringLiteral("NumeroDoc"));
    const QString byLines =
        QStringLiteral("(TRIM(R.PARTITARIO) IN (?2, ?3) "
                       "OR NOT EXISTS (SELECT 1 FROM %1 O WHERE O.CODICEINT = R.CODICEINT AND O.NREG IS R.NREG "
                       "AND O.DATA IS R.DATA AND TRIM(COALESCE(O.PARTITARIO, '')) <> '') "
                       "OR NOT EXISTS (SELECT 1 FROM %2 D WHERE D.ANNO = ?4 AND D.TIPODOC = ?5 AND D.NUMDOC = ?6 "
                       "AND D.NUMERO IS NOT ?7%3))")
            .arg(regs, docs,
                 referenced ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 X WHERE X.CODICEINT = ?1 "
                                             "AND X.NUMERODOC = D.NUMERO)")
                                  .arg(regs)
                            : QString());
    const QString which =
        referenced ? QStringLiteral("(R.NUMERODOC = ?7 OR (NOT EXISTS (SELECT 1 FROM %1 N WHERE N.CODICEINT = R.CODICEINT "
                                    "AND N.NREG IS R.NREG AND N.DATA IS R.DATA AND N.NUMERODOC IS NOT NULL) AND %2))")
                         .arg(regs, byLines)
                   : byLines;
    engine::Statement st = db.prepare(
        QStringLiteral("SELECT R.NREG, R.DATA FROM %1 R WHERE R.CODICEINT = ?1 AND %2 ORDER BY R.DATA, R.NREG LIMIT 1")
            .arg(regs, which));
    st.bind(1, stored(db, QStringLiteral("Registrazioni.DB"), "CodiceInt", identity));
    st.bind(2, customer);
    st.bind(3, own);
    st.bind(4, stored(db, QStringLiteral("doct00.DBF"), "ANNO", h("ANNO")));
    st.bind(5, stored(db, QStringLiteral("doct00.DBF"), "TIPODOC", h("TIPODOC")));
    st.bind(6, stored(db, QStringLiteral("doct00.DBF"), "NUMDOC", DocumentStore::StoredNumber(text(h, "NUMDOC"))));
    st.bind(7, h("NUMERO"));
    if (!st.next())
        return false;
    hold.kind = DocumentHold::Kind::Registration;
    hold.registration = st.intValue(0);
    hold.registrationYear = engine::WriteRules::parseIsoDate(st.textValue(1)).year();
    return true;
}

} // namespace

DocumentHold FindDocumentHold(engine::Database &db, const HeaderValues &h, bool booked)
{
    DocumentHold hold;
    if (!h)
        return hold;
    if (h("DOC_RO").toBool()) {
        hold.kind = DocumentHold::Kind::ReadOnly;
        return hold;
    }
    if (!booked)
        return hold;
    const QString dues = QStringLiteral("SCADENZE.DB");
    QString key = firstDueDate(db, QStringLiteral("NUMERO = ?1"), {stored(db, dues, "NUMERO", h("NUMERO"))});
    if (key.isEmpty() && registration(db, h, hold))
        return hold;
    // A due date at one of the instalments, until the first without an amount;
    // as the due dates' import matches them, only one that names no document
    // by its internal number (another year's document of the same type and
    // number may have an instalment on the same day: it is that one's).
    for (int n = 1; n <= 6 && key.isEmpty(); ++n) {
        if (h(QStringLiteral("IMP%1").arg(n).toLatin1().constData()).toDouble() == 0)
            break;
        key = firstDueDate(db, QStringLiteral("COALESCE(NUMERO, 0) = 0 AND DATA = ?1 AND TIPODOC = ?2 AND CODDOC = ?3"),
                           {stored(db, dues, "DATA", h(QStringLiteral("SCAD%1").arg(n).toLatin1().constData())),
                            stored(db, dues, "TIPODOC", text(h, "TIPODOC")),
                            stored(db, dues, "CODDOC", DocumentStore::StoredNumber(text(h, "NUMDOC")))});
    }
    if (!key.isEmpty()) {
        hold.kind = DocumentHold::Kind::DueDate;
        hold.dueDateKey = key;
    }
    return hold;
}

QString DocumentHold::changeRefusal() const
{
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::ReadOnly:
        return QStringLiteral("Documento impostato a sola lettura.\rPer continuare togliere tale impostazione.");
    case Kind::DueDate:
    case Kind::Registration:
        break;
    }
    return QStringLiteral("Documento già importato in scadenziario o in contabilità.\rPer continuare "
                          "cancellare le scadenze relative al documento e/o la\rscrittura contabile.");
}

QString DocumentHold::deleteRefusal(const QString &document) const
{
    const QString head = QStringLiteral("Non posso cancellare il documento ") + document + QStringLiteral(":\r");
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::ReadOnly:
        return head + QStringLiteral("è impostato a sola lettura.\rPer cancellarlo togliere tale impostazione.");
    case Kind::DueDate:
        return head + QStringLiteral("è importato in scadenziario (scadenza ") + dueDateKey
               + QStringLiteral(").\rPer cancellarlo cancellare prima le scadenze relative al documento.");
    case Kind::Registration:
        return head + QStringLiteral("è registrato in contabilità (registrazione N. %1/%2).\r"
                                     "Per cancellarlo cancellare prima la scrittura contabile.")
                          .arg(registration)
                          .arg(registrationYear);
    }
    return {};
}

QString DocumentName(const HeaderValues &h, const QString &typeDescription)
{
    QString name = typeDescription.trimmed();
    const QString type = text(h, "TIPODOC").trimmed();
    if (name.isEmpty())
        name = type;
    name += QLatin1Char(' ') + text(h, "NUMDOC").trimmed();
    QDate date = h("DATA").toDate();
    if (!date.isValid())
        date = engine::WriteRules::parseIsoDate(text(h, "DATA"));
    if (date.isValid())
        name += QStringLiteral(" del ") + date.toString(QStringLiteral("dd/MM/yyyy"));
    return name;
}

} // namespace core
