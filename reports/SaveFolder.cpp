/*
 * Keeps the last folder used to save report output in the user's settings and answers which folder
 * or path a save dialog should start from. An in-memory session copy covers the case where the
 * settings could not be written.
 */
#include "reports/SaveFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace reports {

namespace {

const QString Group = QStringLiteral("Anteprima");
const QString Key = QStringLiteral("CartellaSalvataggio");

QSettings suiteSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("vardo"), QStringLiteral("Tarvello"));
}

// Kept here only when the settings cannot be written.
QString &sessionFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString ReportSaveFolder()
{
    // The settings come first and the session copy is read only when the stored value is empty;
    // either one is used only if it still names an existing folder.
    QString last = suiteSettings().value(Group + u'/' + Key).toString();
    if (last.isEmpty())
        last = sessionFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString ProposedSavePath(const QString &name)
{
    if (name.isEmpty())
        return ReportSaveFolder();
    // A slash or backslash anywhere means the name carries its own folder, and it is returned
    // unchanged.
    if (name.contains(u'/') || name.contains(u'\\'))
        return name;
    return QDir(ReportSaveFolder()).filePath(name);
}

void RememberReportSaveFolder(const QString &file)
{
    if (file.isEmpty())
        return;
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo(folder).isDir())
        return;
    QSettings settings = suiteSettings();
    settings.setValue(Group + u'/' + Key, folder);
    settings.sync();
    // Cleared after a successful write so the settings stay the only source; kept when sync
    // reported an error.
    sessionFolder() = settings.status() == QSettings::NoError ? QString() : folder;
}

} // namespace reports
