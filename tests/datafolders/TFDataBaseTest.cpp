/*
 * Drives the TFDataBase dialog on a Workstation fixture: the list of data folders, adding entries
 * through TFConfig, moving empty tables, backup and restore through TFBackup, switching folders,
 * deleting entries and starting the external backup program. Hooks on the form (runConfig, the
 * picker's chooser, runProgram) replace modal dialogs and process launches with lambdas. ws.calls
 * records the host's close, open, release and reopen steps, while ws.ui and ws.dialogs hold
 * scripted answers and the texts shown. HomeIn points HOME at a test folder so the desktop lies
 * there. One test reruns the suite binary as a child process under the C locale.
 */
#include "datafolders/TFDataBase.h"

#include "archive/TExtractor.h"
#include "backup/Backup.h"
#include "backup/BackupRun.h"
#include "datafolders/TFBackup.h"
#include "datafolders/TFConfig.h"
#include "datafolders/TLDSDirTree.h"
#include "tests/datafolders/DataFoldersFixture.h"
#include "platform/ItalianTranslations.h"
#include "tests/support/CancelledFileDialog.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ModalScripts.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace datafolders;
using namespace datafolderstest;

namespace {

// Linear scan of top-level items by column 0 text; returns the first match, or nullptr when none
// matches.
QTreeWidgetItem *itemOf(TFDataBase &form, const QString &description)
{
    for (int i = 0; i < form.ListView1->topLevelItemCount(); ++i)
        if (form.ListView1->topLevelItem(i)->text(0) == description)
            return form.ListView1->topLevelItem(i);
    return nullptr;
}

// A missing description fails the test here, but only this helper returns, leaving the current
// item unchanged.
void select(TFDataBase &form, const QString &description)
{
    QTreeWidgetItem *item = itemOf(form, description);
    ASSERT_TRUE(item) << description.toStdString();
    form.ListView1->setCurrentItem(item);
}

// Reads the testo value of the prova table; the tests write 'prima' and then 'dopo', so this tells
// whether a restore brought back the older data.
QString marker(engine::Database &db)
{
    return db.scalar(QStringLiteral("SELECT testo FROM prova")).toString();
}

// The user's home and desktop moved into a folder of the test for its life.
struct HomeIn {
    // The old values are saved before being overwritten; XDG_CONFIG_HOME is pointed at
    // home/.config as well.
    explicit HomeIn(const QString &home)
        : oldHome(qgetenv("HOME")), oldConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    }
    ~HomeIn()
    {
        qputenv("HOME", oldHome);
        // qgetenv gives an empty value both for an unset and an empty variable, so either case
        // ends with the variable removed.
        if (oldConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    QByteArray oldHome, oldConfig;
};

} // namespace

TEST(TFDataBaseTest, CreateSwitchBackUpRestoreAndDeleteADataFolder)
{
    Workstation ws;
    TFBackup backup(ws.host, &ws.dialogs);
    TFDataBase form(ws.host, backup);
    form.show();
    // A missing list shows the default entry, which is the current one.
    ASSERT_EQ(form.ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(form.ListView1->topLevelItem(0)->text(0), QStringLiteral("Default"));
    // Data at UserRole + 1 equal to 1 marks the entry in use.
    EXPECT_EQ(form.ListView1->topLevelItem(0)->data(0, Qt::UserRole + 1).toInt(), 1);
    // Switching is disabled while the only entry is the one in use.
    EXPECT_FALSE(form.BitBtn1->isEnabled());

    // Add: the entry dialog, typed into as a person would.
    const QString second = ws.dir.file("seconda");
    // The hook gets the entry dialog and must return its result; keyClicks and mouseClick reach
    // the edits and the OK button through real events.
    form.runConfig = [&](TFConfig &config) {
        config.show();
        QTest::keyClicks(config.Edit1, "Ditta seconda");
        QTest::keyClicks(config.DirectoryEdit1, second);
        QTest::mouseClick(config.OK, Qt::LeftButton);
        return config.result();
    };
    QTest::mouseClick(form.BitBtn3, Qt::LeftButton);
    ASSERT_TRUE(itemOf(form, "Ditta seconda"));
    // The entry is stored under the key DataBase2 with the typed folder.
    EXPECT_EQ(form.list().entry("DataBase2").dirDBase, second);

    // A folder typed without its full path is refused with a word, and the
    // dialog stays open: nothing is added.
    form.runConfig = [&](TFConfig &config) {
        config.show();
        QTest::keyClicks(config.Edit1, "Relativa");
        QTest::keyClicks(config.DirectoryEdit1, "relativa");
        QTest::mouseClick(config.OK, Qt::LeftButton);
        // OK with a relative path leaves the dialog visible; reject closes it, so the hook returns
        // a rejected result.
        EXPECT_TRUE(config.isVisible());
        config.reject();
        return config.result();
    };
    QTest::mouseClick(form.BitBtn3, Qt::LeftButton);
    EXPECT_FALSE(itemOf(form, "Relativa"));
    EXPECT_TRUE(ws.ui.texts(platform::ScriptedUserInteraction::Shown::Warning)
                    .join(u'|')
                    .contains(QStringLiteral("«Directory archivi»: «relativa» non è il percorso completo di una cartella.")))
        << ws.ui.texts().join(u'|').toStdString();
    // Cleared so that later checks see only new texts.
    ws.ui.clear();

    // Empty tables into the new folder.
    select(form, "Ditta seconda");
    // Yes answers the confirmation that follows.
    ws.ui.yesNoAnswers = {true};
    QTest::mouseClick(form.BitBtn6, Qt::LeftButton);
    EXPECT_TRUE(engine::Database::hasDatabase(second));
    EXPECT_EQ(ws.ui.texts(platform::ScriptedUserInteraction::Shown::Question),
              QStringList({"Vuoi veramente trasferire gli archivi vuoti nel database selezionato?"}));

    // Back up the current folder into a folder chosen with the picker.
    ws.exec("CREATE TABLE prova(testo TEXT)");
    ws.exec("INSERT INTO prova VALUES ('prima')");
    const QString bak = ws.dir.file("bak");
    QDir().mkpath(bak);
    QStringList starts;
    // The chooser replaces the folder picker: it records where the picker would start and returns
    // bak as the user's choice.
    form.DT1->chooser = [&](const TLDSDirTree &picker, QWidget *) {
        starts << picker.startFolder();
        return bak;
    };
    select(form, "Default");
    QTest::mouseClick(form.BitBtn5, Qt::LeftButton);
    EXPECT_EQ(starts, QStringList{ws.loc()});
    EXPECT_EQ(form.DT1->Title, QStringLiteral("Directory destinazione BACKUP"));
    ASSERT_TRUE(QFileInfo::exists(bak + "/Backup.mmm"));
    // The database is closed during the backup and opened again afterwards.
    EXPECT_EQ(ws.calls, QStringList({"close", "open"}));
    EXPECT_FALSE(backup.isVisible());
    EXPECT_EQ(ws.ui.texts(platform::ScriptedUserInteraction::Shown::Message),
              QStringList{QStringLiteral("Backup completato: ") + QDir::toNativeSeparators(bak + "/Backup.mmm")});

    // Restore it after a change: the connection is let go and taken again;
    // the open document, which may be gone, is closed and the welcome
    // dialog leads on.
    ws.exec("UPDATE prova SET testo = 'dopo'");
    ws.calls.clear();
    ws.dialogs.overwriteAnswers = {archive::idYesToAll};
    QTest::mouseClick(form.BitBtn7, Qt::LeftButton);
    EXPECT_EQ(form.DT1->Title, QStringLiteral("File di BACKUP"));
    // A successful restore also closes the open document and shows the welcome dialog, after the
    // connection is reopened.
    EXPECT_EQ(ws.calls, QStringList({"close", "release", "reopen", "open", "close document", "welcome"}));
    EXPECT_EQ(marker(*ws.db), QStringLiteral("prima"));
    EXPECT_EQ(ws.ui.texts(platform::ScriptedUserInteraction::Shown::Message).last(),
              QStringLiteral("Ripristino completato: ") + QDir::toNativeSeparators(ws.current));

    // A restore from a folder without an archive.
    form.DT1->chooser = [&](const TLDSDirTree &, QWidget *) { return ws.dir.path(); };
    ws.dialogs.asked.clear();
    QTest::mouseClick(form.BitBtn7, Qt::LeftButton);
    EXPECT_EQ(ws.dialogs.texts(archive::ScriptedArchiveDialogs::Kind::Message),
              QStringList({QStringLiteral("Archivio %1 non esiste !").arg(ws.dir.file("Backup.mmm"))}));

    // Switch to the second folder; a changed document is saved first.
    ws.modified = true;
    ws.ui.yesNoAnswers = {true};
    ws.calls.clear();
    select(form, "Ditta seconda");
    EXPECT_TRUE(form.BitBtn1->isEnabled());
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(ws.calls, QStringList({"save", "switch DataBase2"}));
    EXPECT_EQ(ws.current, second);
    // A successful switch accepts the dialog.
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // Delete: the folder in use cannot be; another one leaves the list only.
    TFDataBase again(ws.host, backup);
    again.show();
    select(again, "Ditta seconda");
    // Deleting the entry in use is refused, and the entry stays in the list.
    QTest::mouseClick(again.BitBtn9, Qt::LeftButton);
    EXPECT_TRUE(itemOf(again, "Ditta seconda"));
    EXPECT_EQ(ws.ui.texts(platform::ScriptedUserInteraction::Shown::Warning).last(),
              QStringLiteral("Impossibile eliminare l'archivio in uso."));
    select(again, "Default");
    ws.ui.yesNoAnswers = {true};
    QTest::mouseClick(again.BitBtn9, Qt::LeftButton);
    EXPECT_FALSE(itemOf(again, "Default"));
    EXPECT_TRUE(again.list().entry("Database1").key.isEmpty());
    // Removing the "Default" entry leaves its data folder "dati" on disk.
    EXPECT_TRUE(engine::Database::hasDatabase(ws.dir.file("dati")));
}

TEST(TFDataBaseTest, BackupDataStartsMarbenoBackupWithTheMasks)
{
    Workstation ws;
    TFBackup backup(ws.host, &ws.dialogs);
    TFDataBase form(ws.host, backup);
    form.show();
    QString program, folder;
    QStringList args;
    // Records the program, arguments and working folder and reports exit code 0 without starting
    // anything.
    form.runProgram = [&](const QString &p, const QStringList &a, const QString &f) {
        program = p;
        args = a;
        folder = f;
        return 0;
    };
    select(form, "Default");
    // With this No answer the masks include Listino.*, Categ.* and Conness.*; with the flag true,
    // backupProgramArguments below leaves those three out.
    ws.ui.yesNoAnswers = {false};
    QTest::mouseClick(form.BitBtn8, Qt::LeftButton);
    EXPECT_TRUE(program.endsWith("MarbenoBackup"));
    EXPECT_EQ(folder, ws.prgFolder());
    // The mode, the data folder, the DESKTOP destination and the archive name come first, then the
    // file masks.
    EXPECT_EQ(args, QStringList({"BACKUP", ws.current, "DESKTOP", "Backup.mmm", "mag00.*", "*.dbf_", "*.db_",
                                 "*.mdx_", "*.px_", "*.txt", "*.inf", "*.ini", "Listino.*", "Categ.*",
                                 "Conness.*", "*.net", "*.lck", "backupdoc\\*.*"}));
    EXPECT_EQ(ws.calls, QStringList({"close", "open"}));
    // mid(4) skips those four leading arguments to compare only the masks.
    EXPECT_EQ(TFDataBase::backupProgramArguments("/d", true).mid(4),
              QStringList({"mag00.*", "*.dbf_", "*.db_", "*.mdx_", "*.px_", "*.txt", "*.inf", "*.ini", "*.net",
                           "*.lck", "backupdoc\\*.*"}));
    // A program that cannot be started.
    EXPECT_EQ(form.RunAndWait(ws.dir.file("nessuno"), {}, QString()), -1);
    EXPECT_EQ(ws.ui.texts(platform::ScriptedUserInteraction::Shown::Warning).last(),
              QStringLiteral("Errore avviando il programma!!!"));
    // A real shell run passes its exit code, 3, through unchanged.
    EXPECT_EQ(form.RunAndWait(QStringLiteral("/bin/sh"), {"-c", "exit 3"}, ws.dir.path()), 3);
}

// With no entry selected, the commands on the selected entry say to pick one.
TEST(TFDataBaseTest, CommandsWithNoEntrySelectedSayToPickOne)
{
    Workstation ws;
    TFBackup backup(ws.host, &ws.dialogs);
    TFDataBase form(ws.host, backup);
    form.show();
    ASSERT_EQ(form.ListView1->currentItem(), nullptr);
    // Set by any hook that is reached; it must stay false, since each command stops at the
    // warning.
    bool asked = false;
    form.DT1->chooser = [&](const TLDSDirTree &, QWidget *) {
        asked = true;
        return QString();
    };
    form.runProgram = [&](const QString &, const QStringList &, const QString &) {
        asked = true;
        return 0;
    };
    // Each button is paired with the one warning it must show, in this order: backup, restore,
    // backup dati, edit, delete, empty tables.
    const struct {
        QPushButton *button;
        const char *warning;
    } commands[] = {
        {form.BitBtn5, "Selezionare nell'elenco l'archivio di cui fare il backup."},
        {form.BitBtn7, "Selezionare nell'elenco l'archivio da ripristinare."},
        {form.BitBtn8, "Selezionare nell'elenco l'archivio di cui fare il backup."},
        {form.BitBtn4, "Selezionare nell'elenco l'archivio da modificare."},
        {form.BitBtn9, "Selezionare nell'elenco l'archivio da eliminare."},
        {form.BitBtn6, "Selezionare nell'elenco l'archivio in cui trasferire gli archivi vuoti."},
    };
    for (const auto &c : commands) {
        ws.ui.clear();
        QTest::mouseClick(c.button, Qt::LeftButton);
        // The warning must be the only text shown for that click.
        EXPECT_EQ(ws.ui.texts(), QStringList{QString::fromUtf8(c.warning)}) << c.button->text().toStdString();
    }
    EXPECT_FALSE(asked);
    EXPECT_TRUE(ws.calls.isEmpty());
}

// "Backup dati" writes Backup.mmm on the desktop; the restore's folder
// picker opens there, the program's own dialog too.
TEST(TFDataBaseTest, TheRestoreOpensWhereBackupDatiWrites)
{
    Workstation ws;
    // HOME moves for the life of this object; the desktop is expected at casa/Desktop.
    const HomeIn home(ws.dir.file("casa"));
    const QString desktop = ws.dir.file("casa/Desktop");
    QDir().mkpath(desktop);
    // Guards that the desktop lookup follows the moved HOME before anything is written there.
    ASSERT_EQ(backup::DesktopFolder(), desktop);
    TFBackup backup(ws.host, &ws.dialogs);
    TFDataBase form(ws.host, backup);
    form.show();
    ws.exec("CREATE TABLE prova(testo TEXT)");
    ws.exec("INSERT INTO prova VALUES ('prima')");

    // "Backup dati", with MarbenoBackup's run done here on the arguments it is given.
    form.runProgram = [&](const QString &, const QStringList &args, const QString &) {
        archive::ScriptedArchiveDialogs dialogs;
        backup::BackupRun run(args, dialogs, {});
        return run.prepare() < 0 ? run.execute() : -1;
    };
    select(form, "Default");
    ws.ui.yesNoAnswers = {true};
    QTest::mouseClick(form.BitBtn8, Qt::LeftButton);
    // LastExitCode holds what runProgram returned.
    EXPECT_EQ(form.LastExitCode(), backup::BackupRun::Done);
    ASSERT_TRUE(QFileInfo::exists(desktop + "/Backup.mmm"));

    // The restore: the picker starts on the desktop, which the user accepts.
    ws.exec("UPDATE prova SET testo = 'dopo'");
    QString start;
    form.DT1->chooser = [&](const TLDSDirTree &picker, QWidget *) {
        start = picker.startFolder();
        // Returning the start folder unchanged is the user accepting it.
        return start;
    };
    ws.dialogs.overwriteAnswers = {archive::idYesToAll};
    ws.ui.clear();
    QTest::mouseClick(form.BitBtn7, Qt::LeftButton);
    EXPECT_EQ(start, desktop);
    EXPECT_EQ(marker(*ws.db), QStringLiteral("prima"));
    EXPECT_EQ(ws.ui.texts(platform::ScriptedUserInteraction::Shown::Message),
              QStringList{QStringLiteral("Ripristino completato: ") + QDir::toNativeSeparators(ws.current)});

    // The program's own folder dialog opens there as well; cancelled, nothing happens.
    form.DT1->chooser = nullptr;
    testsupport::CancelledFileDialog fileDialog;
    ws.ui.clear();
    ws.calls.clear();
    QTest::mouseClick(form.BitBtn7, Qt::LeftButton);
    EXPECT_EQ(fileDialog.folder, desktop);
    EXPECT_TRUE(ws.ui.texts().isEmpty());
    // A cancelled picker shows nothing and leaves the host untouched.
    EXPECT_TRUE(ws.calls.isEmpty());
}

// "Restore" stopped at the overwrite question, or with every file kept,
// says so in the window; the folder stays as it was and work goes on with
// the same document.
TEST(TFDataBaseTest, ARestoreStoppedOrWithEveryFileKeptSaysSo)
{
    Workstation ws;
    TFBackup backup(ws.host, &ws.dialogs);
    TFDataBase form(ws.host, backup);
    form.show();
    ws.exec("CREATE TABLE prova(testo TEXT)");
    ws.exec("INSERT INTO prova VALUES ('prima')");
    const QString bak = ws.dir.file("bak");
    QDir().mkpath(bak);
    form.DT1->chooser = [&](const TLDSDirTree &, QWidget *) { return bak; };
    select(form, "Default");
    QTest::mouseClick(form.BitBtn5, Qt::LeftButton);
    ASSERT_TRUE(QFileInfo::exists(bak + "/Backup.mmm"));
    ws.exec("UPDATE prova SET testo = 'dopo'");

    // The first run cancels at the first overwrite question; the second supplies 50 No answers to
    // keep every existing file.
    const struct {
        std::deque<int> answers;
        QString said;
    } runs[] = {
        {{archive::idCancel}, QStringLiteral("Ripristino interrotto: la cartella dati non è stata modificata.")},
        {std::deque<int>(50, archive::idNo),
         QStringLiteral("Nessun file ripristinato: la cartella dati %1 non è stata modificata.")
             .arg(QDir::toNativeSeparators(ws.current))},
    };
    for (const auto &run : runs) {
        ws.ui.clear();
        ws.calls.clear();
        ws.dialogs.overwriteAnswers = run.answers;
        QTest::mouseClick(form.BitBtn7, Qt::LeftButton);
        EXPECT_EQ(ws.ui.texts(), QStringList{run.said});
        // The connection is still released and reopened, but with no document closed and no
        // welcome dialog, unlike a full restore.
        EXPECT_EQ(ws.calls, QStringList({"close", "release", "reopen", "open"}));
        // The data folder keeps the 'dopo' value.
        EXPECT_EQ(marker(*ws.db), QStringLiteral("dopo"));
        EXPECT_FALSE(backup.isVisible());
    }
}

// The folder picker of "Restore", the program's own dialog, in a program
// started under the C locale with the suite's translations: prints the title
// of the picker's type column and the type shown for a folder.
TARVELLO_CHILD(folderTypeTexts)
{
    Q_UNUSED(args)
    platform::LoadItalianTranslations(*QCoreApplication::instance());
    Workstation ws;
    const HomeIn home(ws.dir.file("casa"));
    const QString folder = ws.dir.file("casa/Desktop/Archivi");
    QDir().mkpath(folder);
    TFBackup backup(ws.host, &ws.dialogs);
    TFDataBase form(ws.host, backup);
    form.show();
    // Selects "Default" when present; the restore needs a selected entry to reach the picker.
    if (QTreeWidgetItem *item = itemOf(form, QStringLiteral("Default")))
        form.ListView1->setCurrentItem(item);
    // The pushed script receives the picker dialog opened by the restore.
    testsupport::ModalScripts modal;
    QString texts;
    modal.scripts.push_back([&](QDialog &picker) {
        auto *model = picker.findChild<QFileSystemModel *>();
        // Without a file system model, texts stays empty and the parent's comparison fails.
        if (!model)
            return;
        // Column 2 of QFileSystemModel is its type column.
        const QModelIndex type = model->index(folder, 2);
        // The model reads the folder's details in the background.
        (void)QTest::qWaitFor([&] { return !model->data(type).toString().isEmpty(); }, 10000);
        texts = model->headerData(2, Qt::Horizontal).toString() + u'|' + model->data(type).toString();
    });
    QTest::mouseClick(form.BitBtn7, Qt::LeftButton);
    // One line on stdout, read and trimmed by the parent test.
    std::fputs((texts + u'\n').toUtf8().constData(), stdout);
    return 0;
}

TEST(TFDataBaseTest, TheFolderPickerSpeaksItalianWhateverTheSystemLocale)
{
    QProcess p;
    // The C locale leaves the loaded translations as the only source of Italian text.
    p.setProcessEnvironment(testsupport::cLocaleEnvironment());
    // The suite's own binary is run again in the child mode named folderTypeTexts.
    p.start(testsupport::selfPath(), {QStringLiteral("--child"), QStringLiteral("folderTypeTexts")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // "Tipo" is the column title and "Cartella" the type shown for a folder.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("Tipo|Cartella"));
}
