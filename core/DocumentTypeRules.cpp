/*
 * Reads a document type's first DOC00.DBF row into DocumentTypeRules and checks a document's date
 * against the working year. The check builds its message only for a type that is datedInItsYear.
 */
#include "core/DocumentTypeRules.h"

#include "engine/Database.h"
#include "engine/TableDef.h"

namespace core {

int DocumentTypeRules::dueDatesOf(const QString &flag)
{
    const QString f = flag.trimmed();
    if (f.isEmpty() || f == QLatin1String("0"))
        return 0;
    // After trimming, "+1" and "1" are receivable and every other non-blank value other than "0"
    // is payable: "-1", "2" and "X" all give -1.
    return f == QLatin1String("+1") || f == QLatin1String("1") ? 1 : -1;
}

DocumentTypeRules DocumentTypeRules::read(engine::Database &db, const QString &type)
{
    DocumentTypeRules rules;
    // DOC IS ?1 also matches a NULL type, and ORDER BY rowid LIMIT 1 keeps the first of duplicate
    // rows. With no row, found stays false and the other fields keep their defaults.
    engine::Statement &st = db.cached(
        QStringLiteral("SELECT PROGRESSIV, SCADENZE, CAUS_CONT FROM %1 WHERE DOC IS ?1 ORDER BY rowid LIMIT 1")
            .arg(db.qualifiedName(db.table(QStringLiteral("DOC00.DBF")))));
    st.bind(1, type.trimmed());
    if (st.next()) {
        rules.found = true;
        rules.progressive = st.intValue(0) != 0;
        rules.dueDates = dueDatesOf(st.textValue(1));
        rules.accountingCausal = st.textValue(2).trimmed();
    }
    // Resetting the cached statement lets the next read bind it again.
    st.reset();
    return rules;
}

std::optional<QString> DateOutsideItsYear(const DocumentTypeRules &type, const QString &year, const QDate &date)
{
    bool numeric = false;
    const int y = year.trimmed().toInt(&numeric);
    // A non-numeric year or an invalid date refuses nothing. So does a type not dated in its year,
    // such as a supplier's document.
    if (!type.datedInItsYear() || !numeric || !date.isValid() || date.year() == y)
        return std::nullopt;
    return QStringLiteral("La data del documento (%1) non è nell'anno di lavoro %2.\r"
                          "Il documento va datato nel %2; per un documento del %3 scegliere prima l'anno %3 "
                          "in \"Gestione anno contabile\".")
        .arg(date.toString(QStringLiteral("dd/MM/yyyy")), QString::number(y), QString::number(date.year()));
}

} // namespace core
