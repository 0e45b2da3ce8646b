/*
 * Prepares a workstation's first start: it puts the data and temporary folders into the session,
 * creates those folders and, when needed, an empty database, and then writes the installation keys
 * into three settings files through ChangeSettingsFile. EnsureDataFolder is the database step on
 * its own, and FirstRunSetup calls it before any settings file is touched, so a database that
 * cannot be created stops the run with no settings file changed. The files are written in a fixed
 * order: the local settings file, DataBase.ini, then the program settings file.
 */
#include "shell/FirstRun.h"

#include "core/Util.h"
#include "engine/Database.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "schema/Schema.h"
#include "core/ProgramFolders.h"
#include "shell/Session.h"

#include <functional>

namespace shell {

using core::ProgramFolders;

using platform::IniFile;

bool EnsureDataFolder(const QString &dataFolder)
{
    // An existing database is never recreated or touched; false tells the caller nothing was made.
    if (engine::Database::hasDatabase(dataFolder))
        return false;
    engine::Database::createDataFolder(schema::catalogue(), dataFolder);
    return true;
}

void FirstRunSetup(Session &session, const QString &executableFolder)
{
    const QString dirPrg = session.DirPrg();
    const QString dirPrgLoc = session.DirPrgLoc();
    // Both folders are checked after trimming, so a name of only blanks counts as missing; the
    // throw comes before any folder or file is touched.
    if (dirPrg.trimmed().isEmpty() || dirPrgLoc.trimmed().isEmpty())
        throw SettingsError("Impossibile preparare il primo avvio: cartella del programma non indicata.");

    // A first run always starts from these two folders.
    session.SetTarvelloDir(ProgramFolders::defaultDataFolder(dirPrg));
    session.SetQuiraTmpDir(ProgramFolders::tempFolder(dirPrgLoc));
    // The session keeps the folders as they were set; DataBase.ini gets these copies without a
    // trailing backslash, while the local file gets the session's form unchanged.
    const QString dataFolder = core::StripTrailingBackslash(session.TarvelloDir());
    const QString tempFolder = core::StripTrailingBackslash(session.QuiraTmpDir());
    // Read once, so every file written here gets the same year.
    const QString year = QString::number(platform::clock().today().year());
    // A blank executable folder falls back to DirPrg; the local file gets the full path of the
    // Cassolva executable, the program file only its name.
    const QString exeFolder = executableFolder.trimmed().isEmpty() ? dirPrg : executableFolder;
    const QString cassolva = ProgramFolders::executableName(QStringLiteral("Cassolva"));

    // Both program folders exist before the database or any settings file is written.
    core::ForceFolders(dirPrgLoc);
    core::ForceFolders(dirPrg);
    // The database comes first: settings that say "installed" never point at
    // a data folder that could not be made.
    EnsureDataFolder(dataFolder);

    ChangeSettingsFile(session.LocalSettingsFile(), [&](IniFile &ini) {
        const QString t = QStringLiteral("Tarvello");
        ini.writeString(t, QStringLiteral("Installato"), QStringLiteral("S"));
        ini.writeString(t, QStringLiteral("DirDBase"), session.TarvelloDir());
        ini.writeString(t, QStringLiteral("DirTmp"), session.QuiraTmpDir());
        ini.writeString(t, QStringLiteral("CurrentDB"), QStringLiteral("Database1"));
        ini.writeString(t, QStringLiteral("NomeFile"), QStringLiteral("SenzaNome"));
        ini.writeString(t, QStringLiteral("Anno"), year);
        ini.writeString(t, QStringLiteral("Versione"), QStringLiteral("2000"));
        ini.writeString(QStringLiteral("Cassolva"), QStringLiteral("Eseguibile"),
                        core::JoinPath(exeFolder, cassolva));
    });

    ChangeSettingsFile(ProgramFolders::dataBaseFile(dirPrgLoc), [&](IniFile &ini) {
        ini.writeString(QStringLiteral("DataBase"), QStringLiteral("Database1"), QStringLiteral("Default"));
        ini.writeString(QStringLiteral("Database1"), QStringLiteral("DirDBase"), dataFolder);
        ini.writeString(QStringLiteral("Database1"), QStringLiteral("DirTmp"), tempFolder);
    });

    // Unlike the local file, this one keeps an Anno that is already there; the module keys are
    // written on every run, with the module marked installed but Attivo set to N.
    ChangeSettingsFile(session.ProgramSettingsFile(), [&](IniFile &ini) {
        // The working year is the whole installation's: a new workstation
        // sets it only where none is kept yet.
        if (ini.readString(QStringLiteral("Tarvello"), QStringLiteral("Anno")).trimmed().isEmpty())
            ini.writeString(QStringLiteral("Tarvello"), QStringLiteral("Anno"), year);
        ini.writeString(QStringLiteral("Moduli"), QStringLiteral("Cassolva"), QStringLiteral("Cassolva"));
        ini.writeString(QStringLiteral("Cassolva"), QStringLiteral("Installato"), QStringLiteral("S"));
        ini.writeString(QStringLiteral("Cassolva"), QStringLiteral("Attivo"), QStringLiteral("N"));
        ini.writeString(QStringLiteral("Cassolva"), QStringLiteral("Eseguibile"), cassolva);
    });
}

} // namespace shell
