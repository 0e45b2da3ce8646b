/*
 * Helpers for the backup command line: path joining, mask matching through the archive's FileMask,
 * the desktop folder, and the Italian end-of-run message.
 */
#include "backup/Backup.h"

#include "archive/FileMask.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace backup {

namespace {
bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}
} // namespace

QString JoinPath(const QString &folder, const QString &name)
{
    QString left = folder;
    if (!left.isEmpty() && isSeparator(left.back()))
        left.chop(1);
    QString right = name;
    if (!right.isEmpty() && isSeparator(right.front()))
        right.remove(0, 1);
    // Only one separator is dropped on each side: "C:\Dati\" and "\Backup.mmm" give
    // "C:\Dati/Backup.mmm", and two empty strings give "/".
    return left + u'/' + right;
}

bool MatchesFileMask(const QString &name, const QString &mask)
{
    return archive::FileMask::matches(name, mask);
}

QString DesktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString CompletedMessage(bool restore, const QString &path)
{
    return (restore ? QStringLiteral("Ripristino completato: %1") : QStringLiteral("Backup completato: %1"))
        .arg(QDir::toNativeSeparators(path));
}

} // namespace backup
