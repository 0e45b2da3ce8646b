/*
 * Session-mode changes go into an in-memory map keyed by upper-case name that shadows the
 * persistent alias list. Look-ups check the map first and then the list, so a session value wins
 * while the list is left untouched. Every write is routed by ConfigMode at the moment it is made.
 */
#include "shell/AliasEditor.h"

namespace shell {

namespace {

const QString Path = QStringLiteral("PATH");

} // namespace

// Session names are matched upper-cased; the list is asked with the name as given.
bool TAliasEditor::knows(const QString &alias) const
{
    return m_session.contains(alias.toUpper()) || m_list.contains(alias);
}

QString TAliasEditor::pathOf(const QString &alias) const
{
    const auto it = m_session.constFind(alias.toUpper());
    return it != m_session.constEnd() ? *it : m_list.path(alias);
}

// The mode is read at each store, so changing ConfigMode affects later writes only.
void TAliasEditor::store(const QString &alias, const QString &folder)
{
    if (ConfigMode == Mode::Session)
        m_session.insert(alias.toUpper(), folder);
    else
        m_list.setPath(alias, folder);
}

QStringList TAliasEditor::GetAliasParams(const QString &alias) const
{
    if (!knows(alias))
        throw AliasError(QStringLiteral("Alias sconosciuto: %1").arg(alias).toStdString());
    return {Path + QLatin1Char('=') + pathOf(alias)};
}

void TAliasEditor::ModifyAlias(const QString &alias, const QStringList &params)
{
    if (!knows(alias))
        throw AliasError(QStringLiteral("Alias sconosciuto: %1").arg(alias).toStdString());
    // Lines without '=' are skipped; if PATH appears twice, each is stored and the last one stays.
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
            store(alias, folder);
        }
    }
}

void TAliasEditor::SetAliasPath(const QString &alias, const QString &folder)
{
    // A blank folder is ignored rather than refused.
    if (folder.trimmed().isEmpty())
        return;
    // For example, when TARVELLO already points at the same folder, nothing is written.
    if (knows(alias) && pathOf(alias) == folder)
        return;
    store(alias, folder);
}

} // namespace shell
