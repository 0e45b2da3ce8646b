/*
 * Free helpers for setting up a new supplier's list: cleaning an abbreviation and checking it
 * against file-name rules and the list registry, finding a file without regard to case, installing
 * the settings template and writing the supplier's name.
 */
#include "pricelistimport/Supplier.h"

#include "core/Util.h"
#include "platform/IniFile.h"
#include "pricelistimport/LisSettings.h"
#include "pricelistimport/PriceListImport.h"

#include <QDir>
#include <QFileInfo>

namespace pricelistimport {

QString CleanAbbreviation(const QString &answer)
{
    // For example, " ab cd " becomes "ABCD"; the cut to 10 characters comes after blanks are
    // removed.
    return core::UpCaseText(core::RemoveBlanks(answer)).left(10);
}

bool IsUsableAbbreviation(const QString &abbreviation)
{
    if (abbreviation.isEmpty() || abbreviation == QLatin1String(".") || abbreviation == QLatin1String(".."))
        return false;
    for (const QChar c : abbreviation) {
        // Control characters and characters that separate paths or drives are refused.
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

void IsSupplierAbbreviationFree(engine::Database &db, QString &abbreviation)
{
    if (!IsUsableAbbreviation(abbreviation) || !PriceListImport::IsSupplierAbbreviationFree(db, abbreviation))
        abbreviation.clear();
}

QString FindFileNoCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    // An exact match is tried first; the folder listing is read only when it fails.
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return dir.filePath(name);
}

bool InstallTemplate(const QString &programFolder, const QString &shippedTemplate)
{
    const QString installed = FindFileNoCase(programFolder, QLatin1String(TemplateFileName));
    if (QFileInfo(installed).isFile())
        return true;
    if (shippedTemplate.isEmpty() || !QFileInfo(shippedTemplate).isFile())
        return false;
    // installed is the path that FindFileNoCase returned, so the copy goes to the case-matched
    // name, or to folder/name when none exists.
    return core::CopyFileOver(shippedTemplate, installed);
}

bool WriteSupplierName(const QString &settingsFile, const QString &abbreviation)
{
    return platform::IniFile::writeStringTo(settingsFile, QLatin1String(GeneralSection),
                                            QLatin1String(KeySupplier), abbreviation);
}

} // namespace pricelistimport
