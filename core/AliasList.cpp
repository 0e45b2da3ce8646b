/*
 * Keeps alias names and their folders in the suite's settings under the "Alias" group, opening the
 * settings anew on each call so that each call sees what was last stored. Names are trimmed and
 * upper-cased before every look-up, write or removal. resolve passes a text with a path separator
 * through unchanged and looks any other text up as an alias.
 */
#include "core/AliasList.h"

#include "core/Util.h"

#include <QSettings>

#include <memory>

namespace core {

namespace {

constexpr const char *Group = "Alias";

// Stored keys are upper case, so a look-up ignores case.
QString key(const QString &name)
{
    return name.trimmed().toUpper();
}

} // namespace

AliasList::AliasList() = default;

AliasList::AliasList(const QString &settingsFile) : m_file(settingsFile) {}

QStringList AliasList::names() const
{
    auto s = OpenSuiteSettings(m_file);
    s->beginGroup(QString::fromLatin1(Group));
    return s->childKeys();
}

bool AliasList::contains(const QString &name) const
{
    return !path(name).isEmpty();
}

QString AliasList::path(const QString &name) const
{
    // A name that is blank once trimmed finds nothing: the settings are not opened and the result
    // is empty.
    if (key(name).isEmpty())
        return QString();
    auto s = OpenSuiteSettings(m_file);
    s->beginGroup(QString::fromLatin1(Group));
    return s->value(key(name)).toString();
}

void AliasList::setPath(const QString &name, const QString &folder)
{
    if (key(name).isEmpty())
        return;
    auto s = OpenSuiteSettings(m_file);
    s->beginGroup(QString::fromLatin1(Group));
    s->setValue(key(name), folder);
    s->endGroup();
    // sync writes the change out at once rather than leaving it pending.
    s->sync();
}

void AliasList::remove(const QString &name)
{
    auto s = OpenSuiteSettings(m_file);
    s->beginGroup(QString::fromLatin1(Group));
    s->remove(key(name));
    s->endGroup();
    s->sync();
}

QString AliasList::resolve(const QString &aliasOrFolder) const
{
    const QString text = aliasOrFolder.trimmed();
    // For example "C:\Dati" or "/tmp" comes back trimmed as it is, while " tarvello " is looked up
    // as TARVELLO.
    if (text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')))
        return text;
    return path(text);
}

} // namespace core
