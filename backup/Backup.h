#pragma once

#include <QString>

namespace backup {

// folder + "/" + name, with one final separator of the folder and one leading
// separator of the name dropped ("\" counts as a separator too).
QString JoinPath(const QString &folder, const QString &name);

// Whether a stored name matches a mask of the command line (upper-cased,
// "*" any run of characters with backslashes, "?" one character, [sets]).
bool MatchesFileMask(const QString &name, const QString &mask);

// The folder "DESKTOP" stands for on the command line: the user's desktop,
// where "Backup dati" writes its archive.
QString DesktopFolder();
// What a completed run says: the archive written, or the folder restored.
QString CompletedMessage(bool restore, const QString &path);

} // namespace backup
