/*
 * Finds which entry of a list a typed code names, preferring an exact match over one that ignores
 * case.
 */
#include "core/ListedCode.h"

namespace core {

std::optional<QString> ListedCode(const QStringList &listed, const QString &typed)
{
    const QString code = typed.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    // With {" ab", "AB"}, typed "Ab" returns " ab", untrimmed.
    for (const QString &entry : listed)
        if (entry.trimmed() == code)
            return entry;
    for (const QString &entry : listed)
        if (entry.trimmed().compare(code, Qt::CaseInsensitive) == 0)
            return entry;
    return std::nullopt;
}

} // namespace core
