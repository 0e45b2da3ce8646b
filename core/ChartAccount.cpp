#include "core/ChartAccount.h"

#include "engine/Database.h"
#include "engine/TableStore.h"

namespace core::ChartAccount {

std::optional<QString> For(engine::Database &db, const QString &typed)
{
    const QString key = typed.trimmed();
    if (key.isEmpty())
        return QString();
    // A data folder whose chart holds no account does not keep accounts:
    // the main program is used without the accounting program.
    const QString table = QStringLiteral("PDC.DB");
    if (!db.tables().exists(table))
        return key.toUpper();
    const QString chart = db.qualifiedName(db.table(table));
    if (db.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(chart)).isNull())
        return key.toUpper();
    // The key as the chart writes it first; then the same key in another case.
    QVariant found = db.scalar(QStringLiteral("SELECT CSP FROM %1 WHERE CSP = ?1").arg(chart), {key});
    if (found.isNull())
        found = db.scalar(QStringLiteral("SELECT CSP FROM %1 WHERE UPPER(CSP) = ?1 ORDER BY CSP").arg(chart),
                          {key.toUpper()});
    if (found.isNull() || found.toString().trimmed().isEmpty())
        return std::nullopt;
    return found.toString();
}

QString Refusal(const QString &field, const QString &typed)
{
    return QStringLiteral("«%1»: «%2» non è nella «Lista conti».").arg(field, typed.trimmed());
}

} // namespace core::ChartAccount
