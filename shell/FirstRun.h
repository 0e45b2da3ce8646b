#pragma once

#include <QString>

namespace shell {

class Session;

// The first start on a workstation (the local [Tarvello] Installato is not
// "S"): the data folder is <DirPrg>/Doc and the temporary folder
// <DirPrgLoc>/Tmp; both are put into the session and written into the local
// Tarvello.ini, the program Tarvello.ini and DataBase.ini, together with the
// cash-book program's entry as an external module. A data folder without a
// database gets an empty one first. The caller then restores the default
// columns of the lines grid.
//
// executableFolder is where the suite's programs are (the cash-book program's
// path); empty means DirPrg. Throws SettingsError when a settings file cannot
// be written, core::FolderError when a folder cannot be created and
// engine::EngineError when the data folder cannot be created.
void FirstRunSetup(Session &session, const QString &executableFolder = QString());

// Creates an empty data folder from the schema catalogue when the folder holds
// no database yet; true when it created one.
bool EnsureDataFolder(const QString &dataFolder);

} // namespace shell
