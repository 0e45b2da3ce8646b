#pragma once

#include <QString>

namespace reports {

// The folder in which the save dialogs of report output open: the one where
// the person last saved (kept in the suite's settings, group "Anteprima",
// so that it holds across the session and the next ones), else the user's
// documents folder, else the home folder. Never the program's working folder.
QString ReportSaveFolder();

// A name proposed for saving, in that folder; a name with a folder of its
// own stays as it is.
QString ProposedSavePath(const QString &name);

// Remembers the folder of a file the person has just saved.
void RememberReportSaveFolder(const QString &file);

} // namespace reports
