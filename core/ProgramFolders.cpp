/*
 * Works out the folders and files the programs of the suite start from: the executable folder, the
 * program folder taken from an environment variable or else the user's data folder, the
 * workstation folder taken from the arguments, and the files inside them. Paths are cleaned and
 * lose any trailing separator. The file helpers go through inFolder, so an empty folder gives an
 * empty path.
 */
#include "core/ProgramFolders.h"

#include "core/Util.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace core {

QString ProgramFolders::executableFolder()
{
    // Without an application object, applicationDirPath cannot be used, so the current folder is
    // taken instead.
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QDir::currentPath();
    return core::StripTrailingBackslash(QDir::cleanPath(folder));
}

QString ProgramFolders::programFolder()
{
    const QString folder = chooseProgramFolder(qEnvironmentVariable(ProgramFolderVariable),
                                               userDataFolder());
    // The folder is created on every call, so callers can write into it straight away.
    QDir().mkpath(folder);
    return folder;
}

QString ProgramFolders::chooseProgramFolder(const QString &overrideFolder,
                                            const QString &userDataFolder)
{
    // An override made only of spaces counts as none; a given override is used trimmed and
    // cleaned, so " /srv/x/ " becomes "/srv/x".
    const QString chosen = overrideFolder.trimmed().isEmpty() ? userDataFolder
                                                              : overrideFolder.trimmed();
    return core::StripTrailingBackslash(QDir::cleanPath(chosen));
}

QString ProgramFolders::userDataFolder()
{
    // Fixed name rather than the application's own: the five programs share it.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return core::StripTrailingBackslash(QDir::cleanPath(base + QStringLiteral("/Tarvello")));
}

QString ProgramFolders::shippedFile(const QString &name)
{
    return core::JoinPath(executableFolder(), name);
}

QString ProgramFolders::workstationFolder(const QStringList &arguments)
{
    // arguments.at(0) is the program itself; the folder is returned exactly as passed, without
    // cleaning.
    return arguments.size() > 1 ? arguments.at(1) : QString();
}

QString ProgramFolders::executableName(const QString &program)
{
#ifdef Q_OS_WIN
    return program + QStringLiteral(".exe");
#else
    return program;
#endif
}

QString ProgramFolders::suiteProgram(const QString &program, const QString &dirPrg, const QString &programsFolder)
{
    const QString name = program.trimmed();
    // Empty names and absolute paths are returned unchanged, without looking for the file.
    if (name.isEmpty() || QFileInfo(name).isAbsolute())
        return name;
    QStringList names{name};
#ifndef Q_OS_WIN
    // Settings written for Windows name the programs with their extension.
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        names << name.chopped(4);
#endif
    const QString beside = programsFolder.trimmed().isEmpty() ? executableFolder() : programsFolder;
    // The folder beside the running program is tried before dirPrg. In each folder the name as
    // given is tried before the name without .exe, and the first existing executable file wins.
    for (const QString &folder : {beside, dirPrg}) {
        if (folder.trimmed().isEmpty())
            continue;
        for (const QString &candidate : names) {
            const QFileInfo file(core::JoinPath(folder, candidate));
            if (file.isFile() && file.isExecutable())
                return file.filePath();
        }
    }
    // names.last() is the name without .exe whenever one was added, so the reported path fits this
    // system.
    return core::JoinPath(beside, names.last());
}

QString ProgramFolders::inFolder(const QString &folder, const char *name)
{
    // A blank folder yields an empty path instead of a path at the root.
    if (folder.trimmed().isEmpty())
        return QString();
    return core::JoinPath(folder, QString::fromLatin1(name));
}

QString ProgramFolders::defaultDataFolder(const QString &dirPrg)
{
    return inFolder(dirPrg, DataFolderName);
}

QString ProgramFolders::tempFolder(const QString &dirPrgLoc)
{
    return inFolder(dirPrgLoc, TempFolderName);
}

QString ProgramFolders::localSettingsFile(const QString &dirPrgLoc)
{
    return inFolder(dirPrgLoc, SettingsFileName);
}

QString ProgramFolders::programSettingsFile(const QString &dirPrg)
{
    return inFolder(dirPrg, SettingsFileName);
}

QString ProgramFolders::dataBaseFile(const QString &dirPrgLoc)
{
    return inFolder(dirPrgLoc, DataBaseFileName);
}

QString ProgramFolders::assArtFile(const QString &dirPrg)
{
    return inFolder(dirPrg, AssArtFileName);
}

QString ProgramFolders::toolBarFile(const QString &dirPrgLoc)
{
    return inFolder(dirPrgLoc, ToolBarFileName);
}

} // namespace core
