/*
 * Runs whole backup and restore command lines through BackupRun with scripted dialogs. Each test
 * checks the exit code, the dialog texts, the names the archive stores and what the data folder
 * holds afterwards. The answers queued on the dialogs decide each question, and one dialogs object
 * reused across runs keeps what every run asked. The cases cover usage and aliases, masks and
 * replacing an existing backup only when the new one is complete. They also cover keeping the
 * archive out of itself, per-file overwrite questions, damaged archives and a data folder held
 * open by a database.
 */
#include "backup/BackupRun.h"

#include "archive/ScriptedArchiveDialogs.h"
#include "engine/DataFolderUse.h"
#include "tests/backup/BackupFixture.h"
#include "tests/support/TempDir.h"

#include <QDateTime>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace archive;
using namespace backuptest;
using backup::BackupRun;
using Kind = ScriptedArchiveDialogs::Kind;

namespace {

BackupRun::AliasResolver aliases(const QString &name, const QString &folder)
{
    // Only the given alias, compared ignoring case, maps to the folder; any other name gives an
    // empty string.
    return [name, folder](const QString &asked) {
        return asked.compare(name, Qt::CaseInsensitive) == 0 ? folder : QString();
    };
}

int runOnce(const QStringList &args, ScriptedArchiveDialogs &dialogs, BackupRun::AliasResolver resolver = {})
{
    BackupRun run(args, dialogs, std::move(resolver));
    const int prepared = run.prepare();
    // prepare returns the exit code when the run ends there (usage, unknown alias) and -1 when
    // execute must follow.
    return prepared >= 0 ? prepared : run.execute();
}

} // namespace

TEST(BackupRunTest, CommandLinesAndAliases)
{
    // Neither line is run: each shows only the usage text and exits with 0.
    for (const QStringList &args : {QStringList{"BACKUP", "/a", "/b"}, QStringList{"COPIA", "/a", "/b", "c"}}) {
        ScriptedArchiveDialogs dialogs;
        EXPECT_EQ(runOnce(args, dialogs), 0);
        EXPECT_EQ(dialogs.texts(Kind::Message), QStringList({BackupRun::usage()}));
    }
    {   // An alias that does not exist: exit code 1, nothing shown.
        ScriptedArchiveDialogs dialogs;
        EXPECT_EQ(runOnce({"backup", "ALIASSCONOSCIUTO", "/b", "c.mmm"}, dialogs, aliases("TARVELLO", "/dati")),
                  BackupRun::UnknownDataFolder);
        EXPECT_TRUE(dialogs.asked.isEmpty());
    }
    ScriptedArchiveDialogs dialogs;
    // The command word and the alias are matched ignoring case; the archive name ends with the
    // file name given.
    BackupRun run({"restore", "tarvello", "DESKTOP", "Backup.mmm"}, dialogs, aliases("TARVELLO", "/srv/dati"));
    EXPECT_EQ(run.prepare(), -1);
    EXPECT_EQ(run.dataFolder(), QStringLiteral("/srv/dati"));
    EXPECT_TRUE(run.isRestore());
    EXPECT_TRUE(run.archiveName().endsWith(QStringLiteral("/Backup.mmm")));
    // With no resolver, the data folder argument is taken as the path written.
    BackupRun folder({"BACKUP", "C:\\DATI", "/b", "c.mmm"}, dialogs, {});
    EXPECT_EQ(folder.prepare(), -1);
    EXPECT_EQ(folder.dataFolder(), QStringLiteral("C:\\DATI"));
}

TEST(BackupRunTest, BackupLeavesOutTheMaskedEntriesAndRestoreBringsTheRestBack)
{
    testsupport::TempDir dir;
    makeDataFolder(dir.file("dati"));
    ScriptedArchiveDialogs dialogs;
    // The trailing masks leave entries out: *.TXT drops both TXT files, BACKUPDOC\*.* drops the
    // dotted file but not SENZAPUNTO or the empty folder, and MAG00.* drops only the top-level
    // MAG00.DBF.
    ASSERT_EQ(runOnce({"backup", dir.file("dati"), dir.file("bak"), "Backup.mmm", "*.TXT", "BACKUPDOC\\*.*",
                       "MAG00.*"},
                      dialogs),
              BackupRun::Done);
    EXPECT_TRUE(dialogs.asked.isEmpty());
    // The database is stored once, from its consistent copy; the lock file never.
    EXPECT_EQ(storedNames(dir.file("bak/Backup.mmm")),
              QStringList({QStringLiteral("Perché.db"), "BACKUPDOC\\SENZAPUNTO", "BACKUPDOC\\VUOTA\\.",
                           "SUB\\MAG00.DBF", "tarvello.sqlite"}));
    // No '~'-prefixed copy of the archive is left beside it.
    EXPECT_FALSE(QFileInfo::exists(dir.file("bak/~Backup.mmm")));

    ScriptedArchiveDialogs restoreDialogs;
    // The restore target does not exist yet; it is created holding the stored entries.
    ASSERT_EQ(runOnce({"RESTORE", dir.file("copia"), dir.file("bak"), "Backup.mmm"}, restoreDialogs),
              BackupRun::Done);
    const auto copy = snapshot(dir.file("copia"));
    EXPECT_EQ(databaseMarker(dir.file("copia")), QStringLiteral("originale"));
    EXPECT_EQ(copy.value(QStringLiteral("Perché.db")), QByteArray("accento"));
    EXPECT_EQ(copy.value("SUB/MAG00.DBF"), QByteArray("magazzino sub"));
    EXPECT_EQ(copy.value("BACKUPDOC/VUOTA"), QByteArray("<dir>"));
    EXPECT_FALSE(copy.contains("NOTE.TXT"));
    EXPECT_FALSE(copy.contains("MAG00.DBF"));
    // Nothing of the staging is left beside the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"bak", "copia", "dati"}));
}

TEST(BackupRunTest, ABackupOfAMissingDataFolderFails)
{
    testsupport::TempDir dir;
    ScriptedArchiveDialogs dialogs;
    // A missing data folder gives one message, and neither the archive nor its '~' copy is made.
    EXPECT_EQ(runOnce({"BACKUP", dir.file("manca"), dir.file("bak"), "Backup.mmm"}, dialogs), BackupRun::Failed);
    EXPECT_EQ(dialogs.texts(Kind::Message),
              QStringList({QStringLiteral("La cartella dati %1 non esiste.").arg(dir.file("manca"))}));
    EXPECT_FALSE(QFileInfo::exists(dir.file("bak/Backup.mmm")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("bak/~Backup.mmm")));
}

TEST(BackupRunTest, ASecondBackupAsksAndReplacesOnlyWhenComplete)
{
    testsupport::TempDir dir;
    makeDataFolder(dir.file("dati"));
    const QStringList args{"BACKUP", dir.file("dati"), dir.file("bak"), "Backup.mmm"};
    {
        ScriptedArchiveDialogs dialogs;
        ASSERT_EQ(runOnce(args, dialogs), BackupRun::Done);
    }
    const QByteArray first = readFile(dir.file("bak/Backup.mmm"));
    {   // No: nothing happens.
        ScriptedArchiveDialogs dialogs;
        // mrNo to the overwrite question ends the run as Failed with a second message, and the old
        // archive stays byte for byte the same.
        dialogs.messageAnswers = {mrNo};
        EXPECT_EQ(runOnce(args, dialogs), BackupRun::Failed);
        EXPECT_EQ(dialogs.texts(Kind::Message),
                  QStringList({"Vuoi sovrascrivere il file di backup?", "Impossibile continuare."}));
        EXPECT_EQ(readFile(dir.file("bak/Backup.mmm")), first);
    }
    writeFile(dir.file("dati/NUOVO.DB"), "nuovo");
    // A name the archive cannot store fails that one file.
    writeFile(dir.file(QStringLiteral("dati/日本.DB")), "segreto");
    ScriptedArchiveDialogs dialogs;
    dialogs.messageAnswers = {mrYes};
    // idCancel to the error about the unstorable name stops the whole backup: the previous archive
    // stays as it was and nothing else is left in bak.
    dialogs.errorAnswers = {idCancel};
    EXPECT_EQ(runOnce(args, dialogs), BackupRun::Failed);
    EXPECT_EQ(dialogs.count(Kind::Error), 1);
    // The question names the file and gives its size and date (dd/mm/yyyy
    // whatever the system's locale).
    const QString day =
        QFileInfo(dir.file(QStringLiteral("dati/日本.DB"))).lastModified().toString(QStringLiteral("dd/MM/yyyy "));
    QString question;
    // The error dialog's detail holds the failed file's name, size and date.
    for (const ScriptedArchiveDialogs::Asked &a : dialogs.asked)
        if (a.kind == Kind::Error)
            question = a.detail;
    // 'segreto' is 7 bytes, hence '7 bytes' followed by two spaces and the date.
    EXPECT_TRUE(question.startsWith(QStringLiteral("日本.DB\n7 bytes  ") + day)) << question.toStdString();
    EXPECT_EQ(readFile(dir.file("bak/Backup.mmm")), first);
    EXPECT_EQ(QDir(dir.file("bak")).entryList(QDir::Files | QDir::Hidden), QStringList({"Backup.mmm"}));

    // Yes to the error: the backup is complete without that file.
    dialogs.messageAnswers = {mrYes};
    dialogs.errorAnswers = {idYes};
    // idYes to the error skips that file and goes on, so the run ends as DoneWithSkips and the new
    // archive holds NUOVO.DB.
    EXPECT_EQ(runOnce(args, dialogs), BackupRun::DoneWithSkips);
    EXPECT_TRUE(storedNames(dir.file("bak/Backup.mmm")).contains("NUOVO.DB"));
    // The dialogs keep what both runs asked, so this run's error text is the second one.
    EXPECT_EQ(dialogs.texts(Kind::Error).value(1),
              QStringLiteral("Il nome %1 contiene caratteri che l'archivio non può registrare")
                  .arg(dir.file(QStringLiteral("dati/日本.DB"))));
}

TEST(BackupRunTest, TheArchiveInsideTheDataFolderIsNotStored)
{
    testsupport::TempDir dir;
    makeDataFolder(dir.file("dati"));
    const QStringList args{"BACKUP", dir.file("dati"), dir.file("dati"), "Backup.mmm"};
    ScriptedArchiveDialogs dialogs;
    dialogs.messageAnswers = {mrYes};
    // The second run finds Backup.mmm inside the folder it stores, and mrYes answers its overwrite
    // question. Neither the archive nor its '~' copy may be stored, and the database must appear
    // once.
    ASSERT_EQ(runOnce(args, dialogs), BackupRun::Done);
    ASSERT_EQ(runOnce(args, dialogs), BackupRun::Done);
    const QStringList names = storedNames(dir.file("dati/Backup.mmm"));
    EXPECT_FALSE(names.contains("Backup.mmm"));
    EXPECT_FALSE(names.contains("~Backup.mmm"));
    EXPECT_EQ(names.count("tarvello.sqlite"), 1);
}

TEST(BackupRunTest, RestoreAsksPerFileAndNeedsTheArchive)
{
    testsupport::TempDir dir;
    makeDataFolder(dir.file("dati"));
    {
        ScriptedArchiveDialogs dialogs;
        EXPECT_EQ(runOnce({"RESTORE", dir.file("dati"), dir.file("bak"), "Backup.mmm"}, dialogs),
                  BackupRun::Failed);
        // A restore without the archive ends with this single message.
        EXPECT_EQ(dialogs.texts(Kind::Message), QStringList({"Impossibile continuare. File di backup mancante."}));
    }
    ScriptedArchiveDialogs dialogs;
    ASSERT_EQ(runOnce({"BACKUP", dir.file("dati"), dir.file("bak"), "Backup.mmm"}, dialogs), BackupRun::Done);
    writeFile(dir.file("dati/NOTE.TXT"), "cambiata");
    writeFile(dir.file("dati/MAG00.DBF"), "cambiato");
    // The database is made again with another marker; the restore must bring 'originale' back.
    makeDatabase(dir.file("dati"), QStringLiteral("cambiato"));
    // No for the first file asked, then Yes to all: asked twice only.
    dialogs.overwriteAnswers = {idNo, idYesToAll};
    EXPECT_EQ(runOnce({"RESTORE", dir.file("dati"), dir.file("bak"), "Backup.mmm"}, dialogs), BackupRun::Done);
    EXPECT_EQ(dialogs.count(Kind::Overwrite), 2);
    // The file of the first question keeps its new content; the others come back.
    const QString first = dialogs.texts(Kind::Overwrite).value(0);
    // Which file is asked first is not fixed, so the expected content follows the text of the
    // first question.
    EXPECT_EQ(readFile(dir.file("dati/MAG00.DBF")),
              first.endsWith("MAG00.DBF") ? QByteArray("cambiato") : QByteArray("magazzino"));
    EXPECT_EQ(readFile(dir.file("dati/NOTE.TXT")),
              first.endsWith("NOTE.TXT") ? QByteArray("cambiata") : QByteArray("note"));
    EXPECT_FALSE(first.endsWith("tarvello.sqlite"));
    EXPECT_EQ(databaseMarker(dir.file("dati")), QStringLiteral("originale"));
}

TEST(BackupRunTest, ADamagedArchiveLeavesTheDataFolderUntouched)
{
    testsupport::TempDir dir;
    makeDataFolder(dir.file("dati"));
    // Six larger files, 150000 to 150005 bytes, each filled with a different letter.
    for (int i = 0; i < 6; ++i)
        writeFile(dir.file(QStringLiteral("dati/F%1.DAT").arg(i)), QByteArray(150000 + i, char('a' + i)));
    ScriptedArchiveDialogs dialogs;
    ASSERT_EQ(runOnce({"BACKUP", dir.file("dati"), dir.file("bak"), "Backup.mmm"}, dialogs), BackupRun::Done);
    // Cut half-way, as a copy that broke off would be.
    QFile archiveFile(dir.file("bak/Backup.mmm"));
    ASSERT_TRUE(archiveFile.resize(archiveFile.size() / 2));

    makeDataFolder(dir.file("vecchia"));
    const auto before = snapshot(dir.file("vecchia"));
    ScriptedArchiveDialogs restoreDialogs;
    // idCancel at the first error stops the restore; 'vecchia' must match its snapshot and marker
    // exactly, with no staging left beside it.
    restoreDialogs.errorAnswers = {idCancel};
    EXPECT_EQ(runOnce({"RESTORE", dir.file("vecchia"), dir.file("bak"), "Backup.mmm"}, restoreDialogs),
              BackupRun::Failed);
    EXPECT_EQ(snapshot(dir.file("vecchia")), before);
    EXPECT_EQ(databaseMarker(dir.file("vecchia")), QStringLiteral("originale"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"bak", "dati", "vecchia"}));

    // Going on past the damaged files: the archive ends too soon; the message
    // says so and that the folder was left as it was.
    ScriptedArchiveDialogs onwards;
    // Answering Yes to all errors and overwrites reaches the premature end of the archive, so the
    // run still fails and the folder stays unchanged.
    onwards.errorAnswers = {idYesToAll};
    onwards.overwriteAnswers = {idYesToAll};
    EXPECT_EQ(runOnce({"RESTORE", dir.file("vecchia"), dir.file("bak"), "Backup.mmm"}, onwards),
              BackupRun::Failed);
    EXPECT_EQ(onwards.texts(Kind::Message),
              QStringList({QStringLiteral("L'archivio \"%1\" è danneggiato o incompleto\nLa cartella dati %2 non è "
                                          "stata modificata.")
                               .arg(dir.file("bak/Backup.mmm"), dir.file("vecchia"))}));
    EXPECT_EQ(snapshot(dir.file("vecchia")), before);
}

TEST(BackupRunTest, ARestoreWaitsUntilNoProgramHasTheFolderOpen)
{
    testsupport::TempDir dir;
    makeDataFolder(dir.file("dati"));
    ScriptedArchiveDialogs dialogs;
    ASSERT_EQ(runOnce({"BACKUP", dir.file("dati"), dir.file("bak"), "Backup.mmm"}, dialogs), BackupRun::Done);
    makeDatabase(dir.file("dati"), QStringLiteral("cambiato"));
    {
        // While this database holds the folder open, the restore refuses with one message and asks
        // no overwrite question.
        engine::Database open(schema::catalogue());
        open.openDataFolder(dir.file("dati"), QString());
        ScriptedArchiveDialogs busy;
        busy.overwriteAnswers = {idYesToAll};
        EXPECT_EQ(runOnce({"RESTORE", dir.file("dati"), dir.file("bak"), "Backup.mmm"}, busy), BackupRun::Failed);
        ASSERT_EQ(busy.count(Kind::Message), 1);
        EXPECT_TRUE(busy.texts(Kind::Message).at(0).startsWith(QStringLiteral("La cartella dati")));
        EXPECT_EQ(busy.count(Kind::Overwrite), 0);
    }
    // The refused restore changed nothing: the marker is still the new one.
    EXPECT_EQ(databaseMarker(dir.file("dati")), QStringLiteral("cambiato"));
    ScriptedArchiveDialogs free;
    free.overwriteAnswers = {idYesToAll};
    EXPECT_EQ(runOnce({"RESTORE", dir.file("dati"), dir.file("bak"), "Backup.mmm"}, free), BackupRun::Done);
    EXPECT_EQ(databaseMarker(dir.file("dati")), QStringLiteral("originale"));
    // While a restore holds the folder, no program opens it.
    auto sole = engine::DataFolderUse::exclusive(dir.file("dati"));
    ASSERT_TRUE(sole);
    engine::Database refused(schema::catalogue());
    EXPECT_THROW(refused.openDataFolder(dir.file("dati"), QString()), engine::EngineError);
}
