/*
 * Tests the MarbenoBackup main window TfrmMain, the BackupRun it drives, and the MarbenoBackup
 * program started as a process. FormShow checks the command line first: -1 means the window can be
 * used, and any other value is the exit code. The button then runs the backup or the restore
 * through the scripted dialogs. Other tests run the real program with "--terminale", feed standard
 * input for its questions and check exit codes and output. One test uses a child process, started
 * from this same test binary, that saves documents while the backup runs, to check that the
 * database is captured at a transaction boundary.
 */
#include "backup/TfrmMain.h"

#include "archive/ScriptedArchiveDialogs.h"
#include "core/AliasList.h"
#include "tests/backup/BackupFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/TempDir.h"

#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace archive;
using namespace backuptest;
using backup::BackupRun;
using backup::TfrmMain;
using Kind = ScriptedArchiveDialogs::Kind;

namespace {

BackupRun::AliasResolver noAliases()
{
    // Every name resolves to an empty path, so any alias on the command line counts as unknown.
    return [](const QString &) { return QString(); };
}

// Backs the folder "dati" up into "bak/Backup.mmm", as the BACKUP command does.
void backUp(const testsupport::TempDir &dir, ScriptedArchiveDialogs &dialogs)
{
    BackupRun run({"BACKUP", dir.file("dati"), dir.file("bak"), "Backup.mmm"}, dialogs, {});
    // A prepare result of -1 means the arguments were accepted. Any other value is already the
    // run's exit code.
    ASSERT_EQ(run.prepare(), -1);
    // On failure, the dialog messages are joined into the assertion text so the reason shows in
    // the test output.
    ASSERT_EQ(run.execute(), BackupRun::Done) << dialogs.texts(Kind::Message).join(" | ").toStdString();
}

// Shows the window of a command line it accepts and presses its button.
void runOnTheButton(TfrmMain &form)
{
    // The ASSERT inside this helper only ends the helper itself, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(form.FormShow(), -1);
    form.show();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
}

} // namespace

TEST(TfrmMainTest, TheWindowShowsTheCommandLineAndBacksUpOnItsButton)
{
    testsupport::TempDir dir;
    makeDataFolder(dir.file("dati"));
    // Four 300000-byte files, each filled with one letter, give the progress bar several steps.
    for (int i = 0; i < 4; ++i)
        writeFile(dir.file(QStringLiteral("dati/GRANDE%1.DAT").arg(i)), QByteArray(300000, char('a' + i)));
    ScriptedArchiveDialogs dialogs;
    // The command is given in lower case, so the command word is matched without regard to case.
    const QStringList args{"backup", dir.file("dati"), dir.file("bak"), "Backup.mmm"};
    {
        TfrmMain form(args, dialogs, noAliases());
        ASSERT_EQ(form.FormShow(), -1);
        form.show();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("MarbenoBackup"));
        EXPECT_EQ(form.lDirData->text(), QDir::toNativeSeparators(dir.file("dati")));
        EXPECT_EQ(form.lDirDesktop->text(), QDir::toNativeSeparators(dir.file("bak")));
        EXPECT_EQ(form.lFileBackup->text(), QStringLiteral("Backup.mmm"));
        EXPECT_EQ(form.Button1->text(), QStringLiteral("Backup"));
        EXPECT_EQ(form.Label1->text(), QStringLiteral("Cartella dati da salvare"));
        QList<int> seen;
        QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged, [&](int v) { seen << v; });
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_EQ(form.exitCode(), BackupRun::Done);
        EXPECT_FALSE(form.isVisible()); // a complete run closes the window
        // More than two values means the bar moved in steps rather than jumping straight from
        // start to end.
        EXPECT_GT(seen.size(), 2);
        EXPECT_EQ(form.ProgressBar1->value(), 100);
        // The end is said before the window closes.
        const QString done = QStringLiteral("Backup completato: ") + QDir::toNativeSeparators(dir.file("bak/Backup.mmm"));
        EXPECT_EQ(dialogs.texts(Kind::Message), QStringList{done});
        EXPECT_EQ(form.lFile->text(), done);
    }
    EXPECT_TRUE(storedNames(dir.file("bak/Backup.mmm")).contains("tarvello.sqlite"));

    // Once more: the question, answered No; the window stays with its button off.
    dialogs.asked.clear();
    // The backup file now exists from the first run, so this run asks to overwrite it, and the No
    // answer ends the run.
    dialogs.messageAnswers = {mrNo};
    TfrmMain again(args, dialogs, noAliases());
    ASSERT_EQ(again.FormShow(), -1);
    again.show();
    QTest::mouseClick(again.Button1, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(Kind::Message),
              QStringList({"Vuoi sovrascrivere il file di backup?", "Impossibile continuare."}));
    EXPECT_TRUE(again.isVisible());
    EXPECT_FALSE(again.Button1->isEnabled());
    EXPECT_EQ(again.exitCode(), BackupRun::Failed);
    again.close();
}

TEST(TfrmMainTest, RestoreModeAsksPerFileUnlessYesToAll)
{
    testsupport::TempDir dir;
    makeDataFolder(dir.file("dati"));
    ScriptedArchiveDialogs dialogs;
    ASSERT_NO_FATAL_FAILURE(backUp(dir, dialogs));
    writeFile(dir.file("dati/NOTE.TXT"), "cambiata");
    // Two Yes answers, then Yes to all. Exactly three questions in total shows that Yes to all
    // stops the questions for the remaining files.
    dialogs.overwriteAnswers = {idYes, idYes, idYesToAll};
    TfrmMain form({"RESTORE", dir.file("dati"), dir.file("bak"), "Backup.mmm"}, dialogs, noAliases());
    ASSERT_EQ(form.FormShow(), -1);
    EXPECT_EQ(form.Button1->text(), QStringLiteral("Restore"));
    form.show();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(form.exitCode(), BackupRun::Done);
    EXPECT_EQ(dialogs.texts(Kind::Message),
              QStringList{QStringLiteral("Ripristino completato: ") + QDir::toNativeSeparators(dir.file("dati"))});
    EXPECT_EQ(dialogs.count(Kind::Overwrite), 3);
    EXPECT_EQ(readFile(dir.file("dati/NOTE.TXT")), QByteArray("note"));
}

TEST(TfrmMainTest, AnUnknownAliasEndsBeforeTheWindowIsUsed)
{
    ScriptedArchiveDialogs dialogs;
    TfrmMain form({"BACKUP", "NONCE", "DESKTOP", "Backup.mmm"}, dialogs, noAliases());
    // "NONCE" is not resolved by noAliases, so the run ends before any dialog appears.
    EXPECT_EQ(form.FormShow(), BackupRun::UnknownDataFolder);
    EXPECT_TRUE(dialogs.asked.isEmpty());
    TfrmMain usage({"BACKUP", "/a"}, dialogs, noAliases());
    // With only two arguments, FormShow returns 0 and shows the usage text as a message.
    EXPECT_EQ(usage.FormShow(), 0);
    EXPECT_EQ(dialogs.texts(Kind::Message), QStringList({BackupRun::usage()}));
}

// Saves documents, each a header row and its lines in one transaction, until
// it is stopped; prints "pronto" once the first twenty are stored, and goes on.
TARVELLO_CHILD(documentWriter)
{
    engine::Database db(schema::catalogue());
    db.openDataFolder(args.value(0), QString());
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS testate(numero INTEGER PRIMARY KEY, righe INTEGER)"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS righe(numero INTEGER, riga INTEGER, testo TEXT)"));
    bool announced = false;
    // The bound is never meant to be reached, because the parent test kills the writer after its
    // backup.
    for (int n = 1; n < 200000; ++n) {
        // Each document has 20 + n % 30 lines, between 20 and 49. For example, document 7 has 27
        // lines. The header stores this count so a restored copy can be checked against it.
        const int lines = 20 + n % 30;
        // The header and all its lines are committed together, so a consistent copy holds either
        // the whole document or none of it.
        engine::Transaction tx(db);
        db.exec(QStringLiteral("INSERT INTO testate VALUES (?1, ?2)"), {n, lines});
        for (int r = 0; r < lines; ++r)
            db.exec(QStringLiteral("INSERT INTO righe VALUES (?1, ?2, ?3)"),
                    {n, r, QString(40, QChar(u'a' + r % 26))});
        tx.commit();
        QThread::msleep(2); // a person's pace is slower still
        if (!announced && n == 20) {
            std::puts("pronto");
            // The flush is needed because stdout to a pipe is buffered, and the parent's
            // waitForReadyRead would otherwise not see "pronto" in time.
            std::fflush(stdout);
            announced = true;
        }
    }
    return 0;
}

TEST(TfrmMainTest, ABackupTakenWhileDocumentsAreSavedRestoresWholeDocuments)
{
    testsupport::TempDir dir;
    makeDataFolder(dir.file("dati"));
    QProcess writer;
    writer.start(testsupport::selfPath(), {"--child", "documentWriter", dir.file("dati")});
    // The backup starts while the writer is at work.
    ASSERT_TRUE(writer.waitForReadyRead(60000));
    ScriptedArchiveDialogs dialogs;
    ASSERT_NO_FATAL_FAILURE(backUp(dir, dialogs));
    // The writer is killed only after the backup has finished, so the whole backup ran while
    // documents were being saved.
    writer.kill();
    writer.waitForFinished();

    BackupRun restore({"RESTORE", dir.file("copia"), dir.file("bak"), "Backup.mmm"}, dialogs, {});
    ASSERT_EQ(restore.prepare(), -1);
    ASSERT_EQ(restore.execute(), BackupRun::Done);
    engine::Database db(schema::catalogue());
    db.openDataFolder(dir.file("copia"), QString());
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM testate")).toInt(), 0);
    // Every header has all of its lines and no line lacks its header.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM testate t WHERE righe <> "
                                       "(SELECT COUNT(*) FROM righe r WHERE r.numero = t.numero)"))
                  .toInt(),
              0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM righe WHERE numero NOT IN "
                                       "(SELECT numero FROM testate)"))
                  .toInt(),
              0);
    // A leftover rollback journal in the restored folder would mean a write was caught partway
    // through.
    EXPECT_FALSE(QFileInfo::exists(dir.file("copia/tarvello.sqlite-journal")));
}

TEST(TfrmMainTest, TheProgramResolvesAliasesAndRunsInATerminal)
{
    // The guard restores the user settings after the test, which the alias list below writes to.
    testsupport::UserSettingsGuard settingsGuard; // the alias set here
    testsupport::TempDir dir;
    makeDataFolder(dir.file("dati"));
    core::AliasList().setPath(QStringLiteral("PROVADATI"), dir.file("dati"));
    QProcess p;
    p.start(QStringLiteral(MARBENOBACKUP_PATH), {"BACKUP", "ALIASCHENONCE", dir.file("bak"), "Backup.mmm"});
    ASSERT_TRUE(p.waitForFinished(30000));
    // Without --terminale, an unknown alias ends the program with exit code 1.
    EXPECT_EQ(p.exitCode(), 1);

    p.start(QStringLiteral(MARBENOBACKUP_PATH),
            {"--terminale", "BACKUP", "provadati", dir.file("bak"), "Backup.mmm", "*.TXT"});
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(p.readAllStandardOutput().contains("Backup completato"));

    p.start(QStringLiteral(MARBENOBACKUP_PATH),
            {"--terminale", "RESTORE", dir.file("copia"), dir.file("bak"), "Backup.mmm"});
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    auto expected = snapshot(dir.file("dati"));
    // NOTE.TXT and SUB/A.TXT match "*.TXT", so they are missing from the restored copy.
    expected.remove("NOTE.TXT");
    expected.remove("SUB/A.TXT");
    expected.remove("tarvello.sqlite");
    expected.remove("tarvello.locks");
    auto copy = snapshot(dir.file("copia"));
    copy.remove("tarvello.sqlite");
    copy.remove("tarvello.locks");
    EXPECT_EQ(copy, expected);
    EXPECT_EQ(databaseMarker(dir.file("copia")), QStringLiteral("originale"));

    // Restoring again without a person to answer: the run stops, exit code 3.
    writeFile(dir.file("copia/MAG00.DBF"), "cambiato");
    // Standard input is closed, so the overwrite question for the changed MAG00.DBF gets no
    // answer. The program ends with exit code 3 and leaves the file unchanged.
    p.start(QStringLiteral(MARBENOBACKUP_PATH),
            {"--terminale", "restore", dir.file("copia"), dir.file("bak"), "Backup.mmm"});
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 3);
    EXPECT_EQ(readFile(dir.file("copia/MAG00.DBF")), QByteArray("cambiato"));

    p.start(QStringLiteral(MARBENOBACKUP_PATH), {"--terminale", "BACKUP"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    // A bare "BACKUP" prints the usage text on standard error and still exits with 0.
    EXPECT_TRUE(p.readAllStandardError().contains("Sintassi MARBENOBACKUP"));
}

// A restore whose archive has one damaged entry, skipped with "Sì" at the
// error question: the window and the terminal say the restore is incomplete
// and how many files it left out, and the program ends with exit code 4.
TEST(TfrmMainTest, ARestoreThatSkippedADamagedFileSaysItIsIncomplete)
{
    testsupport::TempDir dir;
    makeDataFolder(dir.file("dati"));
    // Content that does not compress, so that its bytes are in the archive as they are.
    QByteArray noise(120000, '\0');
    quint32 seed = 12345;
    // Each byte is the top 8 bits of a 32-bit state stepped once per byte. The bytes do not
    // compress, so a stretch of them is stored in the archive unchanged.
    for (char &c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    writeFile(dir.file("dati/RUMORE.DAT"), noise);
    ScriptedArchiveDialogs dialogs;
    ASSERT_NO_FATAL_FAILURE(backUp(dir, dialogs));
    QByteArray archiveBytes = readFile(dir.file("bak/Backup.mmm"));
    // A 64-byte slice from offset 50000 can be found verbatim in the archive, and inverting those
    // bytes damages only that entry.
    const qsizetype at = archiveBytes.indexOf(noise.mid(50000, 64));
    ASSERT_GE(at, 0);
    for (int i = 0; i < 64; ++i)
        archiveBytes[at + i] = char(~archiveBytes[at + i]);
    writeFile(dir.file("bak/Backup.mmm"), archiveBytes);
    const QString incomplete = QStringLiteral("Ripristino incompleto: 1 file non è stato ripristinato.");

    // The window: the question, "Sì", then the message and the status line.
    dialogs.asked.clear();
    // Sì at the error question skips the damaged file instead of stopping the restore.
    dialogs.errorAnswers = {idYes};
    {
        TfrmMain form({"RESTORE", dir.file("finestra"), dir.file("bak"), "Backup.mmm"}, dialogs, noAliases());
        ASSERT_NO_FATAL_FAILURE(runOnTheButton(form));
        EXPECT_EQ(dialogs.count(Kind::Error), 1);
        EXPECT_EQ(dialogs.texts(Kind::Message), QStringList({incomplete}));
        EXPECT_EQ(form.lFile->text(), incomplete);
        EXPECT_EQ(form.exitCode(), BackupRun::DoneWithSkips);
        // A restore that skipped a file still closes the window, as a complete one does.
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_EQ(readFile(dir.file("finestra/NOTE.TXT")), QByteArray("note"));
    // The damaged file is not written at all, while the other files are restored.
    EXPECT_FALSE(QFileInfo::exists(dir.file("finestra/RUMORE.DAT")));

    // The terminal: "s" (Sì) to the question.
    QProcess p;
    p.start(QStringLiteral(MARBENOBACKUP_PATH),
            {"--terminale", "RESTORE", dir.file("terminale"), dir.file("bak"), "Backup.mmm"});
    // "s" answers Sì to the terminal's error question.
    p.write("s\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), BackupRun::DoneWithSkips);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains(incomplete)) << out.toStdString();
    EXPECT_FALSE(out.contains("Ripristino completato")) << out.toStdString();
}

// A restore in which the user keeps every file (No to each overwrite
// question) says that nothing was restored, in the window and on the
// terminal, and never that the restore is complete. The terminal's question
// gives the files' dates as dd/mm/yyyy whatever the system's locale.
TEST(TfrmMainTest, ARestoreWithEveryFileKeptSaysNothingWasRestored)
{
    testsupport::TempDir dir;
    makeDataFolder(dir.file("dati"));
    ScriptedArchiveDialogs dialogs;
    ASSERT_NO_FATAL_FAILURE(backUp(dir, dialogs));
    writeFile(dir.file("dati/NOTE.TXT"), "cambiata");
    const auto before = snapshot(dir.file("dati"));
    const QString nothing =
        QStringLiteral("Nessun file ripristinato: la cartella dati %1 non è stata modificata.").arg(dir.file("dati"));

    // The window.
    dialogs.asked.clear();
    // Fifty No answers are more than the files in the folder, so every overwrite question is
    // answered.
    dialogs.overwriteAnswers = std::deque<int>(50, idNo);
    {
        TfrmMain form({"RESTORE", dir.file("dati"), dir.file("bak"), "Backup.mmm"}, dialogs, noAliases());
        ASSERT_NO_FATAL_FAILURE(runOnTheButton(form));
        EXPECT_GT(dialogs.count(Kind::Overwrite), 3);
        EXPECT_EQ(dialogs.texts(Kind::Message), QStringList({nothing}));
        EXPECT_EQ(form.lFile->text(), nothing);
        // Keeping every file counts as a failed run, not as done.
        EXPECT_EQ(form.exitCode(), BackupRun::Failed);
    }
    EXPECT_EQ(snapshot(dir.file("dati")), before);

    // The terminal, under the C locale: "n" to every question.
    QProcess p;
    p.setProcessEnvironment(testsupport::cLocaleEnvironment());
    p.start(QStringLiteral(MARBENOBACKUP_PATH),
            {"--terminale", "RESTORE", dir.file("dati"), dir.file("bak"), "Backup.mmm"});
    // Fifty "n" lines answer every question on standard input, just as the window's answers did.
    p.write(QByteArray("n\n").repeated(50));
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), BackupRun::Failed);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains(nothing)) << out.toStdString();
    EXPECT_FALSE(out.contains("Ripristino completato")) << out.toStdString();
    const QString questions = QString::fromUtf8(p.readAllStandardError());
    const QString noteDate = QFileInfo(dir.file("dati/NOTE.TXT")).lastModified().toString("dd/MM/yyyy ");
    // The changed NOTE.TXT holds "cambiata", which is 8 bytes, so its question must show "8 bytes"
    // followed by the file's date as dd/MM/yyyy even under the C locale.
    EXPECT_TRUE(questions.contains(QStringLiteral("8 bytes  ") + noteDate)) << questions.toStdString();
    EXPECT_EQ(snapshot(dir.file("dati")), before);
}
