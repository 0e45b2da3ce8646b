#include "shell/AliasEditor.h"

namespace shell {

namespace {

const QString Path = QStringLiteral("PATH");

} // namespace

QStringList TAliasEditor::GetAliasParams(const QString &alias) const
{
    if (!m_list.contains(alias))
        throw AliasError(QStringLiteral("Alias sconosciuto: %1").arg(alias).toStdString());
    return {Path + QLatin1Char('=') + m_list.path(alias)};
}

void TAliasEditor::ModifyAlias(const QString &alias, const QStringList &params)
{
    if (!m_list.contains(alias))
        throw AliasError(QStringLiteral("Alias sconosciuto: %1").arg(alias).toStdString());
    for (const QString &line : params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // PATH is the one parameter an alias has; other names are not its.
        if (line.left(eq).trimmed().compare(Path, Qt::CaseInsensitive) == 0) {
            const QString folder = line.mid(eq + 1).trimmed();
            // An alias always names a folder: an empty PATH is refused.
            if (folder.isEmpty())
                throw AliasError(QStringLiteral("Percorso vuoto per l'alias %1").arg(alias).toStdString());
            m_list.setPath(alias, folder);
        }
    }
}

void TAliasEditor::SetAliasPath(const QString &alias, const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return;
    if (m_list.contains(alias) && m_list.path(alias) == folder)
        return;
    m_list.setPath(alias, folder);
}

} // namespace shell
