#include "backup/TfrmMain.h"

#include "archive/ScriptedArchiveDialogs.h"
#include "archive/TExtractor.h"
#include "tests/support/TempDir.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace archive;
using backup::TfrmMain;
using Kind = ScriptedArchiveDialogs::Kind;

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out.insert(QDir(root).relativeFilePath(it.filePath()),
                   it.fileInfo().isDir() ? QByteArray("<dir>") : readFile(it.filePath()));
    }
    return out;
}

void makeDataFolder(const QString &root)
{
    writeFile(root + "/tarvello.sqlite", QByteArray(20000, 'x') + "fine");
    writeFile(root + "/NOTE.TXT", "note");
    writeFile(root + "/MAG00.DBF", "magazzino");
    writeFile(root + "/SUB/A.TXT", "sub a");
    writeFile(root + "/SUB/MAG00.DBF", "magazzino sub");
    writeFile(root + "/BACKUPDOC/20240101.mmm", "archivio del giorno");
    writeFile(root + "/BACKUPDOC/SENZAPUNTO", "resta");
    QDir().mkpath(root + "/BACKUPDOC/VUOTA");
    writeFile(root + QStringLiteral("/Perché.db"), "accento");
}

QStringList storedNames(const QString &archiveName)
{
    TExtractor x;
    QStringList names;
    x.setOptions(TOptions(kDefaultOptions) + oShowEmptyFolders);
    x.onEnumeration = [&](const TFileEntry &e) { names << e.fileName(); };
    x.setFileName(archiveName);
    x.open();
    x.enumerateFiles();
    x.close();
    return names;
}

} // namespace

TEST(TfrmMainTest, WrongCommandLinesShowTheSyntax)
{
    for (const QStringList &args : {QStringList{"BACKUP", "/a", "/b"}, QStringList{"COPIA", "/a", "/b", "c"}}) {
        ScriptedArchiveDialogs dialogs;
        TfrmMain form(args, dialogs, nullptr);
        EXPECT_EQ(form.run(), TfrmMain::Usage);
        EXPECT_EQ(dialogs.texts(Kind::Message),
                  QStringList({"Sintassi MARBENOBACKUP <BACKUP|RESTORE> <cartella dati> "
                               "<cartella file backup> <nome file> [<dati da escludere>]"}));
    }
    ScriptedArchiveDialogs dialogs;
    TfrmMain form({"backup", "ALIASSCONOSCIUTO", "/b", "c.mmm"}, dialogs, nullptr);
    EXPECT_EQ(form.run(), TfrmMain::UnknownDataFolder);
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

TEST(TfrmMainTest, BackupLeavesOutTheMaskedEntriesAndRestoreBringsTheRestBack)
{
    testsupport::TempDir dir;
    makeDataFolder(dir.file("dati"));
    ScriptedArchiveDialogs dialogs;
    TfrmMain form({"backup", dir.file("dati"), dir.file("bak"), "Backup.mmm", "*.TXT", "BACKUPDOC\\*.*",
                   "MAG00.*"},
                  dialogs, nullptr);
    ASSERT_EQ(form.run(), TfrmMain::Done);
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(storedNames(dir.file("bak/Backup.mmm")),
              QStringList({QStringLiteral("Perché.db"), "tarvello.sqlite", "BACKUPDOC\\SENZAPUNTO",
                           "BACKUPDOC\\VUOTA\\.", "SUB\\MAG00.DBF"}));
    EXPECT_FALSE(QFileInfo::exists(dir.file("bak/~Backup.mmm")));

    ScriptedArchiveDialogs restoreDialogs;
    TfrmMain restore({"RESTORE", dir.file("copia"), dir.file("bak"), "Backup.mmm"}, restoreDialogs, nullptr);
    ASSERT_EQ(restore.run(), TfrmMain::Done);
    const auto copy = snapshot(dir.file("copia"));
    EXPECT_EQ(copy.value("tarvello.sqlite"), readFile(dir.file("dati/tarvello.sqlite")));
    EXPECT_EQ(copy.value(QStringLiteral("Perché.db")), QByteArray("accento"));
    EXPECT_EQ(copy.value("SUB/MAG00.DBF"), QByteArray("magazzino sub"));
    EXPECT_EQ(copy.value("BACKUPDOC/VUOTA"), QByteArray("<dir>"));
    EXPECT_FALSE(copy.contains("NOTE.TXT"));
    EXPECT_FALSE(copy.contains("MAG00.DBF"));
}

TEST(TfrmMainTest, ASecondBackupAsksAndReplacesOnlyWhenComplete)
{
    testsupport::TempDir dir;
    makeDataFolder(dir.file("dati"));
    const QStringList args{"BACKUP", dir.file("dati"), dir.file("bak"), "Backup.mmm"};
    {
        ScriptedArchiveDialogs dialogs;
        TfrmMain form(args, dialogs, nullptr);
        ASSERT_EQ(form.run(), TfrmMain::Done);
    }
    const QByteArray first = readFile(dir.file("bak/Backup.mmm"));
    {   // No: nothing happens.
        ScriptedArchiveDialogs dialogs;
        dialogs.messageAnswers = {mrNo};
        TfrmMain form(args, dialogs, nullptr);
        EXPECT_EQ(form.run(), TfrmMain::Failed);
        EXPECT_EQ(dialogs.texts(Kind::Message),
                  QStringList({"Vuoi sovrascrivere il file di backup?", "Impossibile continuare."}));
        EXPECT_EQ(readFile(dir.file("bak/Backup.mmm")), first);
    }
    writeFile(dir.file("dati/NUOVO.DB"), "nuovo");
    // A name the archive cannot store fails that one file.
    writeFile(dir.file(QStringLiteral("dati/日本.DB")), "segreto");
    {
        // Yes, then a file fails and the user stops: the old backup stays.
        ScriptedArchiveDialogs dialogs;
        dialogs.messageAnswers = {mrYes};
        dialogs.errorAnswers = {idCancel};
        TfrmMain form(args, dialogs, nullptr);
        EXPECT_EQ(form.run(), TfrmMain::Failed);
        EXPECT_EQ(dialogs.count(Kind::Error), 1);
        EXPECT_EQ(readFile(dir.file("bak/Backup.mmm")), first);
        EXPECT_EQ(QDir(dir.file("bak")).entryList(QDir::Files | QDir::Hidden), QStringList({"Backup.mmm"}));

        // Yes to the error: the backup is complete without that file.
        dialogs.messageAnswers = {mrYes};
        dialogs.errorAnswers = {idYes};
        TfrmMain again(args, dialogs, nullptr);
        EXPECT_EQ(again.run(), TfrmMain::DoneWithSkips);
        EXPECT_TRUE(storedNames(dir.file("bak/Backup.mmm")).contains("NUOVO.DB"));
        EXPECT_EQ(storedNames(dir.file("bak/Backup.mmm")).filter("DB").size(), 3);
        EXPECT_EQ(dialogs.texts(Kind::Error).value(1),
                  QStringLiteral("Il nome %1 contiene caratteri che l'archivio non può registrare")
                      .arg(dir.file(QStringLiteral("dati/日本.DB"))));
    }
}

TEST(TfrmMainTest, TheArchiveInsideTheDataFolderIsNotStored)
{
    testsupport::TempDir dir;
    makeDataFolder(dir.file("dati"));
    const QStringList args{"BACKUP", dir.file("dati"), dir.file("dati"), "Backup.mmm"};
    ScriptedArchiveDialogs dialogs;
    dialogs.messageAnswers = {mrYes};
    TfrmMain first(args, dialogs, nullptr);
    ASSERT_EQ(first.run(), TfrmMain::Done);
    TfrmMain second(args, dialogs, nullptr);
    ASSERT_EQ(second.run(), TfrmMain::Done);
    const QStringList names = storedNames(dir.file("dati/Backup.mmm"));
    EXPECT_FALSE(names.contains("Backup.mmm"));
    EXPECT_FALSE(names.contains("~Backup.mmm"));
    EXPECT_TRUE(names.contains("tarvello.sqlite"));
}

TEST(TfrmMainTest, RestoreAsksPerFileAndNeedsTheArchive)
{
    testsupport::TempDir dir;
    makeDataFolder(dir.file("dati"));
    {
        ScriptedArchiveDialogs dialogs;
        TfrmMain form({"RESTORE", dir.file("dati"), dir.file("bak"), "Backup.mmm"}, dialogs, nullptr);
        EXPECT_EQ(form.run(), TfrmMain::Failed);
        EXPECT_EQ(dialogs.texts(Kind::Message),
                  QStringList({"Impossibile continuare. File di backup mancante."}));
    }
    ScriptedArchiveDialogs dialogs;
    TfrmMain backup({"BACKUP", dir.file("dati"), dir.file("bak"), "Backup.mmm"}, dialogs, nullptr);
    ASSERT_EQ(backup.run(), TfrmMain::Done);
    writeFile(dir.file("dati/tarvello.sqlite"), "cambiato");
    dialogs.overwriteAnswers = {idNo, idYesToAll};
    TfrmMain restore({"RESTORE", dir.file("dati"), dir.file("bak"), "Backup.mmm"}, dialogs, nullptr);
    EXPECT_EQ(restore.run(), TfrmMain::Done);
    EXPECT_EQ(dialogs.count(Kind::Overwrite), 2);
    EXPECT_EQ(readFile(dir.file("dati/NOTE.TXT")), QByteArray("note"));
}

TEST(TfrmMainTest, TheProgramRoundTripsADataFolderFromTheCommandLine)
{
    testsupport::TempDir dir;
    makeDataFolder(dir.file("dati"));
    QProcess p;
    p.start(QStringLiteral(MARBENOBACKUP_PATH),
            {"BACKUP", dir.file("dati"), dir.file("bak"), "Backup.mmm", "*.TXT"});
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(p.readAllStandardOutput().contains("Backup completato"));

    p.start(QStringLiteral(MARBENOBACKUP_PATH), {"RESTORE", dir.file("copia"), dir.file("bak"), "Backup.mmm"});
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    auto expected = snapshot(dir.file("dati"));
    expected.remove("NOTE.TXT");
    expected.remove("SUB/A.TXT");
    EXPECT_EQ(snapshot(dir.file("copia")), expected);

    // Restoring again without a person to answer: the run stops, exit code 3.
    writeFile(dir.file("copia/tarvello.sqlite"), "cambiato");
    p.start(QStringLiteral(MARBENOBACKUP_PATH), {"restore", dir.file("copia"), dir.file("bak"), "Backup.mmm"});
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 3);
    EXPECT_EQ(readFile(dir.file("copia/tarvello.sqlite")), QByteArray("cambiato"));

    p.start(QStringLiteral(MARBENOBACKUP_PATH), {"BACKUP"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("Sintassi MARBENOBACKUP"));
}
