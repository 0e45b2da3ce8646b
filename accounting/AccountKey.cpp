#include "accounting/AccountKey.h"

#include "engine/SqlStatement.h"

namespace accounting::AccountKey {

QString Make(const QString &conto, const QString &sottoconto, const QString &partitario)
{
    if (!partitario.trimmed().isEmpty())
        return conto + QLatin1Char('-') + sottoconto + QLatin1Char('-') + partitario;
    if (!sottoconto.trimmed().isEmpty())
        return conto + QLatin1Char('-') + sottoconto;
    return conto;
}

bool IsPartitarioKey(const QString &csp)
{
    return csp.count(QLatin1Char('-')) >= 2;
}

QString ContoOf(const QString &csp)
{
    const qsizetype dash = csp.indexOf(QLatin1Char('-'));
    return dash < 0 ? csp : csp.left(dash);
}

bool IsUnder(const QString &csp, const QString &key)
{
    const QString k = key.trimmed();
    const QString c = csp.trimmed();
    if (k.isEmpty())
        return false;
    return c == k || c.startsWith(k + QLatin1Char('-'));
}

void AddUnderCondition(engine::SqlStatement &st, const QString &column, const QString &key)
{
    // The key's own characters travel as a bound value; "%" and "_" in a key
    // would widen the LIKE, so the exact test carries the match when present.
    const QString k = key.trimmed();
    st.add(QStringLiteral("(") + column + QStringLiteral(" = ")).value(k);
    if (!k.contains(QLatin1Char('%')) && !k.contains(QLatin1Char('_')))
        st.add(QStringLiteral(" OR ") + column + QStringLiteral(" LIKE ")).value(QString(k + QStringLiteral("-%")));
    st.add(QStringLiteral(")"));
}

} // namespace accounting::AccountKey
