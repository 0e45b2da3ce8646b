#pragma once

#include <QString>
#include <QStringList>

namespace shell {

// The folders and files the main program starts from.
// - The executable folder holds the programs of the suite.
// - The program folder (session key DirPrg) holds the settings shared by the
//   suite (Tarvello.ini, AssArt.ini), the index definitions and, by default,
//   the data folder "Doc". It is the executable folder, or the folder named by
//   the environment variable TARVELLO_PRG when the executable folder is not
//   writable.
// - The per-workstation folder (session key DirPrgLoc) is the program's first
//   argument and holds the workstation's own settings and temporary folder.
// Every path helper gives an empty path for an empty folder, so that nothing
// is ever read from or written to the root folder by mistake.
class ProgramFolders {
public:
    static constexpr const char *ProgramFolderVariable = "TARVELLO_PRG";
    static constexpr const char *SettingsFileName = "Tarvello.ini";
    static constexpr const char *DataBaseFileName = "DataBase.ini";
    static constexpr const char *AssArtFileName = "AssArt.ini";
    static constexpr const char *ToolBarFileName = "ToolBar.str";
    static constexpr const char *DataFolderName = "Doc";
    static constexpr const char *TempFolderName = "Tmp";

    // The folder of the running program file, without trailing separator.
    static QString executableFolder();
    // The program folder of this process (see above).
    static QString programFolder();
    // The choice behind programFolder(): the executable folder when it is
    // writable or when no override is given, otherwise the override.
    static QString chooseProgramFolder(const QString &executableFolder, bool executableFolderWritable,
                                       const QString &overrideFolder);
    // The per-workstation folder: the first argument after the program name,
    // exactly as passed; empty when there is none.
    static QString workstationFolder(const QStringList &arguments);

    // The file name of one of the suite's programs on this system ("Cassolva"
    // here, "Cassolva.exe" on Windows).
    static QString executableName(const QString &program);

    // <DirPrg>/Doc: the data folder of a first run.
    static QString defaultDataFolder(const QString &dirPrg);
    // <DirPrgLoc>/Tmp: the temporary folder.
    static QString tempFolder(const QString &dirPrgLoc);
    // <DirPrgLoc>/Tarvello.ini
    static QString localSettingsFile(const QString &dirPrgLoc);
    // <DirPrg>/Tarvello.ini
    static QString programSettingsFile(const QString &dirPrg);
    // <DirPrgLoc>/DataBase.ini
    static QString dataBaseFile(const QString &dirPrgLoc);
    // <DirPrg>/AssArt.ini
    static QString assArtFile(const QString &dirPrg);
    // <DirPrgLoc>/ToolBar.str
    static QString toolBarFile(const QString &dirPrgLoc);

private:
    static QString inFolder(const QString &folder, const char *name);
};

} // namespace shell
