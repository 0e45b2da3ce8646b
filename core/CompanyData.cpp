#include "core/CompanyData.h"

#include "engine/Database.h"
#include "engine/Statement.h"

#include <QHash>

namespace core {

namespace companydata {

// The first row of a table as field name (upper case) -> text; empty when none.
QHash<QString, QString> FirstRowOf(engine::Database &db, const QString &table, const QString &where = QString(),
                                   const QVariantList &params = {})
{
    QHash<QString, QString> row;
    engine::Statement st = db.prepare(QStringLiteral("SELECT * FROM %1%2 LIMIT 1")
                                          .arg(db.qualifiedName(db.table(table)), where));
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params[i]);
    if (st.next())
        for (int c = 0; c < st.columnCount(); ++c)
            row.insert(st.columnName(c).toUpper(), st.value(c).toString().trimmed());
    return row;
}

} // namespace companydata

QString CompanyData::townLine() const
{
    QString line = postCode.trimmed();
    if (!town.trimmed().isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + town.trimmed();
    if (!province.trimmed().isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + u'(' + province.trimmed() + u')';
    return line;
}

CompanyData ReadCompanyData(engine::Database &db)
{
    CompanyData d;
    const QHash<QString, QString> p =
        companydata::FirstRowOf(db, QStringLiteral("Parametri.db"), QStringLiteral(" ORDER BY rowid"));
    d.name = p.value(QStringLiteral("RAGSOC"));
    d.address = p.value(QStringLiteral("INDIRIZZO"));
    d.postCode = p.value(QStringLiteral("CAP"));
    d.town = p.value(QStringLiteral("CITTA"));
    d.province = p.value(QStringLiteral("PROVINCIA"));
    d.vatNumber = p.value(QStringLiteral("PIVA"));
    d.fiscalCode = p.value(QStringLiteral("CF"));
    d.siaCode = p.value(QStringLiteral("CODSIA"));
    d.bankCode = p.value(QStringLiteral("CODBANCA"));
    if (!d.bankCode.isEmpty()) {
        const QHash<QString, QString> b = companydata::FirstRowOf(
            db, QStringLiteral("Banca.DBF"), QStringLiteral(" WHERE CODBANCA = ?"), {d.bankCode});
        d.bankName = b.value(QStringLiteral("DESCRIZION"));
        d.abi = b.value(QStringLiteral("ABI"));
        d.cab = b.value(QStringLiteral("CAB"));
        d.account = b.value(QStringLiteral("CC"));
        d.iban = b.value(QStringLiteral("IBAN"));
    }
    return d;
}

} // namespace core
