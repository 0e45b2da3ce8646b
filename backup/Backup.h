#pragma once

#include <QString>

#include <optional>

namespace backup {

// folder + "/" + name, with one final separator of the folder and one leading
// separator of the name dropped ("\" counts as a separator too).
QString JoinPath(const QString &folder, const QString &name);

// The data folder of the command line. A text with a path separator is a
// folder. A bare name is an alias of the old database engine, which this
// system does not have: it is taken as a folder of the working directory
// when one of that name exists, and is unknown otherwise (no value).
std::optional<QString> AliasToPath(const QString &text);

// Whether a stored name matches a mask of the command line (upper-cased,
// "*" any run of characters with backslashes, "?" one character, [sets]).
bool MatchesFileMask(const QString &name, const QString &mask);

} // namespace backup
