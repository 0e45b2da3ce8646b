/*
 * Runs the first-run setup on a fixture session. It writes the local, program and database
 * settings files, an empty data folder under the program folder and a temporary folder under the
 * workstation folder, keeping any shared settings and data it finds. A fresh session afterwards
 * reads the same values back and reports the installation as done. With no workstation folder the
 * setup throws before creating the data folder.
 */
#include "ShellFixture.h"

#include "engine/Database.h"
#include "shell/FirstRun.h"
#include "core/ProgramFolders.h"

#include <QFileInfo>

using shell::FirstRunSetup;

TEST_F(ShellFixture, FirstRunWritesTheThreeSettingsFilesAndAnEmptyDataFolder)
{
    // Passed as the executable folder. The module's executable is therefore recorded under it in
    // the local settings, while the program settings keep only the bare name.
    const QString exe = dir.file("bin");
    ASSERT_FALSE(session->ReadStartupFlags().installed);
    FirstRunSetup(*session, exe);

    const QString data = prg + "/Doc";
    const QString tmp = ws + "/Tmp";
    EXPECT_EQ(session->TarvelloDir(), data);
    EXPECT_EQ(session->QuiraTmpDir(), tmp);
    EXPECT_TRUE(engine::Database::hasDatabase(data));

    // The platform's file name for the module's program, compared bare in the program settings and
    // joined to exe in the local settings.
    const QString cassolva = core::ProgramFolders::executableName("Cassolva");
    struct Key {
        QString file;
        const char *section;
        const char *key;
        QString expected;
    };
    // Each row names a file, section and key the first run must write, and the value expected
    // there.
    const Key keys[] = {
        {localIni(), "Tarvello", "Installato", "S"},
        {localIni(), "Tarvello", "DirDBase", data},
        {localIni(), "Tarvello", "DirTmp", tmp},
        {localIni(), "Tarvello", "CurrentDB", "Database1"},
        {localIni(), "Tarvello", "NomeFile", "SenzaNome"},
        {localIni(), "Tarvello", "Anno", "2024"},
        {localIni(), "Tarvello", "Versione", "2000"},
        {localIni(), "Cassolva", "Eseguibile", exe + "/" + cassolva},
        {programIni(), "Tarvello", "Anno", "2024"},
        {programIni(), "Moduli", "Cassolva", "Cassolva"},
        {programIni(), "Cassolva", "Installato", "S"},
        {programIni(), "Cassolva", "Attivo", "N"},
        {programIni(), "Cassolva", "Eseguibile", cassolva},
        {dataBaseIni(), "DataBase", "Database1", "Default"},
        {dataBaseIni(), "Database1", "DirDBase", data},
        {dataBaseIni(), "Database1", "DirTmp", tmp},
    };
    for (const Key &k : keys)
        EXPECT_EQ(value(k.file, k.section, k.key), k.expected) << k.file.toStdString() << " " << k.key;

    // The next start reads it all back and does not run the first run again.
    auto next = newSession();
    // The Installato flag written above makes installed true, so the next start does not run the
    // first run again.
    EXPECT_TRUE(next->ReadStartupFlags().installed);
    next->Read();
    EXPECT_EQ(next->TarvelloDir(), data);
    EXPECT_EQ(next->QuiraTmpDir(), tmp);
    EXPECT_EQ(next->CurrentDB(), "Database1");
    EXPECT_EQ(next->NomeFile(), "SenzaNome");
    EXPECT_EQ(next->GetWorkingYear(), "2024");
    // Joins the database's description from the database settings with its folder.
    EXPECT_EQ(next->DataLocationText(), "Database : [Default]  Path : [" + data + "]");
    ASSERT_EQ(next->ReadExternalModules().size(), 1);
    EXPECT_EQ(next->ReadExternalModules()[0].executable, cassolva);
}

// The data folder and shared program settings already exist, as when another workstation ran
// first. The setup must leave both alone and add only what is missing.
TEST_F(ShellFixture, FirstRunOfAnotherWorkstationKeepsTheSharedSettingsAndData)
{
    const QString data = prg + "/Doc";
    ASSERT_TRUE(shell::EnsureDataFolder(data));
    const QString dbFile = data + "/" + engine::Database::DataFileName;
    // Kept so the check below shows the data file was not rewritten.
    const QDateTime created = QFileInfo(dbFile).lastModified();
    // The module caption is stored as a single Latin-1 byte. Reading it back as the accented
    // letter shows that encoding survives the setup.
    writeFile(programIni(), "; impostazioni comuni\r\n[Tarvello]\r\nAnno=2023\r\n"
                            "[Semprulo]\r\nInstallato=S\r\nEseguibile=Semprulo\r\n"
                            "[Moduli]\r\nSemprulo=Contabilit\xe0\r\n");

    // A workstation folder that does not exist yet.
    session->SetDirPrgLoc(dir.file("nuova/postazione"));
    FirstRunSetup(*session);

    // A second call returning false shows the folder was already there.
    EXPECT_FALSE(shell::EnsureDataFolder(data));
    EXPECT_EQ(QFileInfo(dbFile).lastModified(), created);
    EXPECT_EQ(value(programIni(), "Tarvello", "Anno"), "2023");
    EXPECT_EQ(value(programIni(), "Moduli", "Semprulo"), QStringLiteral(u"Contabilità"));
    EXPECT_EQ(value(programIni(), "Semprulo", "Eseguibile"), "Semprulo");
    EXPECT_EQ(value(programIni(), "Moduli", "Cassolva"), "Cassolva");
    // The comment line and the existing section are still at the start of the file, byte for byte.
    EXPECT_TRUE(readFile(programIni()).startsWith("; impostazioni comuni\r\n[Tarvello]\r\nAnno=2023\r\n"));
    // Without an executable folder the suite's programs are in the program folder.
    EXPECT_EQ(value(dir.file("nuova/postazione/Tarvello.ini"), "Cassolva", "Eseguibile"),
              prg + "/" + core::ProgramFolders::executableName("Cassolva"));
    EXPECT_TRUE(platform::IniFile(dir.file("nuova/postazione/DataBase.ini")).hasKey("DataBase", "Database1"));
}

TEST_F(ShellFixture, FirstRunNeedsBothFolders)
{
    session->SetDirPrgLoc("");
    // An empty workstation folder makes the setup throw SettingsError, and it throws before
    // creating the data folder.
    EXPECT_THROW(FirstRunSetup(*session), shell::SettingsError);
    EXPECT_FALSE(QFileInfo::exists(prg + "/Doc"));
}
