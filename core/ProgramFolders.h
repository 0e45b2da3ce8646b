#pragma once

#include <QString>
#include <QStringList>

namespace core {

// The folders and files the main program starts from.
// - The executable folder holds the programs of the suite.
//   It is only read: shipped templates, layouts and icons.
// - The program folder (session key DirPrg) holds what the suite writes beside
//   its programs: the settings shared by the suite (Tarvello.ini, AssArt.ini),
//   the index definitions, saved templates and, by default, the data folder
//   "Doc". It is the folder named by the environment variable TARVELLO_PRG,
//   else the user's data folder for the suite, so deleting or replacing the
//   installed programs never touches a user's data.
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
    // The program folder of this process (see above), created when missing.
    // The same for every program of the suite.
    static QString programFolder();
    // The choice behind programFolder(): the override when given, else the
    // user's data folder.
    static QString chooseProgramFolder(const QString &overrideFolder, const QString &userDataFolder);
    // The user's data folder of the suite (~/.local/share/Tarvello).
    static QString userDataFolder();
    // A file shipped beside the programs (templates, layouts): <exe>/name.
    static QString shippedFile(const QString &name);
    // The per-workstation folder: the first argument after the program name,
    // exactly as passed; empty when there is none.
    static QString workstationFolder(const QStringList &arguments);

    // The file name of one of the suite's programs on this system ("Cassolva"
    // here, "Cassolva.exe" on Windows).
    static QString executableName(const QString &program);
    // Where one of the suite's programs is, by its bare name ("MarbenoBackup",
    // also "MarbenoBackup.exe" as older settings write it): beside the
    // running program (the build folder, or the folder of an installation,
    // which hold every program of the suite), else in the program folder
    // dirPrg. An absolute path is kept. When found nowhere, the path beside
    // the running program, so that the failure names where it was looked for.
    // programsFolder empty: executableFolder().
    static QString suiteProgram(const QString &program, const QString &dirPrg,
                                const QString &programsFolder = QString());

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

} // namespace core
