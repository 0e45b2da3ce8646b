#pragma once

#include <QString>

namespace engine {
class Database;
}

namespace pricelistimport {

inline constexpr const char *TemplateFileName = "METEL.LIS";

// A new supplier's abbreviation as typed: blanks removed, letters a to z
// upper-cased, at most 10 characters.
QString CleanAbbreviation(const QString &answer);
// Whether an abbreviation can name a list and its settings file: not empty,
// and without characters that would make it a path or an unusable file name.
bool IsUsableAbbreviation(const QString &abbreviation);
// Empties the abbreviation when it cannot be used: unusable as a name, or
// already registered as a list (or the registry cannot be read).
void IsSupplierAbbreviationFree(engine::Database &db, QString &abbreviation);

// The file of a folder whose name equals `name` without regard to case (the
// settings files were named on a system that ignored case); folder/name when
// there is none.
QString FindFileNoCase(const QString &folder, const QString &name);
// Copies the shipped settings template into the program folder when it is
// not there yet; true when the program folder has it.
bool InstallTemplate(const QString &programFolder, const QString &shippedTemplate);
// Writes NOMEFORNITORE into a settings file.
bool WriteSupplierName(const QString &settingsFile, const QString &abbreviation);

} // namespace pricelistimport
