#include "datafolders/TFBackupDoc.h"
#include "datafolders/TFRestoreDoc.h"

#include "archive/TExtractor.h"
#include "platform/Clock.h"
#include "schema/Schema.h"
#include "tests/support/ChildProcess.h"
#include "tests/datafolders/DataFoldersFixture.h"
#include "tests/support/ArchiveEntries.h"
#include "tests/support/ModalScripts.h"
#include "ui/ArchiveDialogs.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QRegularExpression>
#include <QtEndian>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace datafolders;
using namespace datafolderstest;

namespace {

struct Today {
    platform::FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 30))};
    Today() { platform::setClock(&clock); }
    ~Today() { platform::setClock(nullptr); }
};

QStringList entries(const QString &archiveName)
{
    return testsupport::archiveEntries(archiveName);
}

int documents(Workstation &ws)
{
    return ws.scalar("SELECT COUNT(*) FROM doct00").toInt();
}

} // namespace

TEST(DocumentBackupTest, TheFirstSaveOfTheDayMakesTheArchiveASecondDoesNothing)
{
    Today today;
    Workstation ws;
    ws.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC) VALUES (1, '2024', 'FT')");
    TFBackupDoc form(ws.host, &ws.dialogs);
    const QString name = ws.current + "/BackupDoc/20240305.mmm";
    form.BackupDocumentsToday(false);
    ASSERT_TRUE(QFileInfo::exists(name));
    EXPECT_EQ(entries(name), QStringList({"Documenti.sqlite"}));
    const qint64 size = QFileInfo(name).size();
    form.BackupDocumentsToday(false);
    EXPECT_EQ(QFileInfo(name).size(), size);
    // "Backup documenti" appends a further copy.
    form.BackupDocumentsToday(true);
    EXPECT_EQ(entries(name), QStringList({"Documenti.sqlite", "Documenti.sqlite"}));
    EXPECT_FALSE(form.isVisible());

    // The user data: "Tarvello", the moment, 1 and 2000.
    const archive::TUserData data = TFBackupDoc::userData(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[63], 8);
    EXPECT_EQ(QByteArray(data.data() + 64, 8), QByteArray("Tarvello"));
    double moment = 0;
    std::memcpy(&moment, data.data() + 84, 8);
    EXPECT_DOUBLE_EQ(moment, 45356.5);
    EXPECT_EQ(data[92], 1);
    EXPECT_EQ(qFromLittleEndian<qint32>(data.data() + 96), 2000);
}

TEST(DocumentBackupTest, AFailedBackupLeavesNoArchive)
{
    Today today;
    Workstation ws;
    ws.exec("DROP TABLE docd00");
    TFBackupDoc form(ws.host, &ws.dialogs);
    EXPECT_ANY_THROW(form.BackupDocumentsToday(false));
    EXPECT_FALSE(QFileInfo::exists(ws.current + "/BackupDoc/20240305.mmm"));
}

TEST(DocumentBackupTest, RestoreListsTheDaysAndBringsTheDocumentsBack)
{
    Today today;
    Workstation ws;
    ws.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC) VALUES (1, '2024', 'FT')");
    TFBackupDoc backup(ws.host, &ws.dialogs);
    backup.BackupDocumentsToday(false);
    today.clock.set(QDateTime(QDate(2024, 2, 29), QTime(8, 0)));
    backup.BackupDocumentsToday(false);
    ws.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC) VALUES (2, '2024', 'FT')");
    ws.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC) VALUES (3, '2024', 'FT')");
    ASSERT_EQ(documents(ws), 3);

    TFRestoreDoc form(ws.host, &ws.dialogs);
    form.show();
    ASSERT_EQ(form.ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(form.ListView1->topLevelItem(0)->text(0), QStringLiteral("20240229.mmm"));
    EXPECT_EQ(form.ListView1->topLevelItem(0)->text(1), QStringLiteral("Backup in data 29-02-2024"));
    EXPECT_EQ(form.ListView1->topLevelItem(1)->text(1), QStringLiteral("Backup in data 05-03-2024"));

    // Answered No: nothing happens.
    form.ListView1->setCurrentItem(form.ListView1->topLevelItem(1));
    ws.ui.yesNoAnswers = {false};
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(documents(ws), 3);
    ws.ui.yesNoAnswers = {true};
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(documents(ws), 1);
    EXPECT_EQ(ws.calls, QStringList({"close", "open", "welcome"}));
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // Delete one: the file and the line go.
    TFRestoreDoc again(ws.host, &ws.dialogs);
    again.show();
    again.ListView1->setCurrentItem(again.ListView1->topLevelItem(0));
    ws.ui.yesNoAnswers = {true};
    QTest::mouseClick(again.BitBtn3, Qt::LeftButton);
    EXPECT_EQ(again.ListView1->topLevelItemCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(ws.current + "/BackupDoc/20240229.mmm"));
}

namespace {

// A day's backup of one document whose stored bytes are then damaged, so
// that reading it back raises the engine's error question.
QString damagedDocumentBackup(Workstation &ws)
{
    ws.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC) VALUES (1, '2024', 'FT')");
    TFBackupDoc backup(ws.host, &ws.dialogs);
    backup.BackupDocumentsToday(false);
    const QString name = ws.current + "/BackupDoc/20240305.mmm";
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
        bytes[i] = char(~bytes[i]);
    file.seek(0);
    file.write(bytes);
    file.close();
    ws.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC) VALUES (2, '2024', 'FT')");
    return name;
}

} // namespace

// "Restore documenti" stopped with No at the error question says so in the
// window and leaves the documents as they were; with no backup chosen, OK
// and "Cancella" say to pick one.
TEST(DocumentBackupTest, ARestoreStoppedAtTheErrorQuestionSaysSo)
{
    Today today;
    Workstation ws;
    {
        TFRestoreDoc none(ws.host, &ws.dialogs);
        none.show();
        ASSERT_EQ(none.ListView1->topLevelItemCount(), 0);
        QTest::mouseClick(none.BitBtn1, Qt::LeftButton);
        QTest::mouseClick(none.BitBtn3, Qt::LeftButton);
        EXPECT_EQ(ws.ui.texts(), QStringList({"Selezionare nell'elenco il BACKUP da ripristinare.",
                                              "Selezionare nell'elenco il BACKUP da cancellare."}));
    }
    damagedDocumentBackup(ws);
    TFRestoreDoc form(ws.host, &ws.dialogs);
    form.show();
    ASSERT_EQ(form.ListView1->topLevelItemCount(), 1);
    form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
    ws.ui.clear();
    ws.ui.yesNoAnswers = {true};
    ws.dialogs.errorAnswers = {archive::idCancel}; // the question's "No"
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(ws.dialogs.count(archive::ScriptedArchiveDialogs::Kind::Error), 1);
    EXPECT_EQ(ws.ui.texts().mid(1),
              QStringList{"Ripristino interrotto: i documenti non sono stati modificati."});
    EXPECT_EQ(documents(ws), 2);
    EXPECT_TRUE(form.isVisible());
}

// The same with the program's own error dialog, answered "No" by a person.
TEST(DocumentBackupTest, ARestoreStoppedAtTheRealErrorDialogSaysSo)
{
    Today today;
    Workstation ws;
    damagedDocumentBackup(ws);
    ui::ArchiveDialogs dialogs;
    TFRestoreDoc form(ws.host, &dialogs);
    form.show();
    form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
    ws.ui.yesNoAnswers = {true};
    testsupport::ModalScripts modal;
    QString info;
    modal.scripts.push_back([&](QDialog &question) {
        if (auto *l = question.findChild<QLabel *>(QStringLiteral("EntryInfo")))
            info = l->text();
        QTest::mouseClick(question.findChild<QPushButton *>(QStringLiteral("No")), Qt::LeftButton);
    });
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(modal.seen, QStringList{"ErrorDialog"});
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    EXPECT_EQ(ws.ui.texts(platform::ScriptedUserInteraction::Shown::Message),
              QStringList{"Ripristino interrotto: i documenti non sono stati modificati."});
    EXPECT_EQ(documents(ws), 2);
    // The entry's date as dd/mm/yyyy.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("bytes  \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(info)
                    .hasMatch())
        << info.toStdString();
}

// A second workstation: opens the data folder named and keeps it open until
// the file named appears.
TARVELLO_CHILD(otherWorkstation)
{
    engine::Database db(schema::catalogue());
    db.openDataFolder(args.value(0), QString());
    QFile ready(args.value(1) + QStringLiteral(".ready"));
    if (!ready.open(QIODevice::WriteOnly))
        return 2;
    ready.close();
    while (!QFileInfo::exists(args.value(1)))
        QThread::msleep(20);
    db.close();
    return 0;
}

// "Restore documenti" is refused while another workstation has the data
// folder open, and nothing is replaced; alone, it runs.
TEST(DocumentBackupTest, RestoreIsRefusedWhileAnotherWorkstationHasTheFolderOpen)
{
    Today today;
    Workstation ws;
    ws.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC) VALUES (1, '2024', 'FT')");
    TFBackupDoc backup(ws.host, &ws.dialogs);
    backup.BackupDocumentsToday(false);
    ws.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC) VALUES (2, '2024', 'FT')");

    const QString done = ws.dir.file("fine");
    QProcess other;
    other.start(testsupport::selfPath(), {QStringLiteral("--child"), QStringLiteral("otherWorkstation"), ws.current, done});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(done + QStringLiteral(".ready")); }, 20000));

    TFRestoreDoc form(ws.host, &ws.dialogs);
    form.show();
    form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
    ws.ui.yesNoAnswers = {true};
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(ws.ui.texts(platform::ScriptedUserInteraction::Shown::Warning),
              QStringList{QStringLiteral("La cartella dati %1 è aperta da un'altra postazione o da un altro programma: "
                                         "chiuderli e riprovare. I documenti non sono stati ripristinati.")
                              .arg(QDir::toNativeSeparators(ws.current))});
    EXPECT_EQ(documents(ws), 2);
    EXPECT_NE(form.result(), QDialog::Accepted);

    // The other workstation closes: the restore runs.
    QFile(done).open(QIODevice::WriteOnly);
    ASSERT_TRUE(other.waitForFinished(20000));
    EXPECT_EQ(other.exitCode(), 0);
    ws.ui.yesNoAnswers = {true};
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(documents(ws), 1);
}

// The restore names, before it runs, the documents it removes that due dates
// or registrations hold, and the person may stop; run, it has the stock
// counted anew, keeps the internal counter past every number the documents
// and the due dates left behind carry, and names what is left without its
// document.
TEST(DocumentBackupTest, RestoreNamesWhatDueDatesHoldThenCountsTheStockAndKeepsTheCounterAboveNumbersInUse)
{
    Today today;
    Workstation ws;
    ws.exec("INSERT INTO DOC00 (DOC, DESCRIZION) VALUES ('FT', 'Fattura')");
    ws.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA) VALUES (1, '2024', 'FT', '1', '2024-03-01')");
    ws.exec("DELETE FROM Tarvello");
    ws.exec("INSERT INTO Tarvello (\"TABLE\", FIELD, NUM) VALUES ('doct00.DBF', 'NUMERO', 2)");
    TFBackupDoc backup(ws.host, &ws.dialogs);
    backup.BackupDocumentsToday(false);
    // After the backup: FT 2 (internal 6), a due date made from it; FT 3 free.
    ws.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA) VALUES (6, '2024', 'FT', '2', '2024-03-04')");
    ws.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA) VALUES (7, '2024', 'FT', '3', '2024-03-04')");
    ws.exec("INSERT INTO SCADENZE (CHIAVE, NUMERO, TIPODOC, CODDOC, RATA) VALUES ('1-2024', 6, 'FT', 2, 1)");
    ws.exec("UPDATE Tarvello SET NUM = 8");
    int counted = 0;
    ws.host.countStock = [&] { ++counted; };

    const QString asked = QStringLiteral("Il ripristino rimuove documenti usati da scadenze, registrazioni o distinte, "
                                         "che resteranno senza il loro documento:\n"
                                         "Fattura 2 del 04/03/2024 (scadenza 1-2024)\n"
                                         "Vuoi ripristinare comunque?");
    TFRestoreDoc form(ws.host, &ws.dialogs);
    form.show();
    form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
    // Stopped at the question: nothing changes.
    ws.ui.yesNoAnswers = {true, false};
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(ws.ui.texts(platform::ScriptedUserInteraction::Shown::Question),
              (QStringList{"Vuoi veramente ripristinare il BACKUP selezionato?", asked}));
    EXPECT_EQ(documents(ws), 3);
    EXPECT_EQ(counted, 0);
    EXPECT_NE(form.result(), QDialog::Accepted);

    // Run: the copy's counter (2) is raised past the left due date's 6; the
    // stock counted; what is left is named.
    ws.ui.clear();
    ws.ui.yesNoAnswers = {true, true};
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(documents(ws), 1);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(ws.scalar("SELECT NUM FROM Tarvello WHERE FIELD = 'NUMERO'").toLongLong(), 7);
    EXPECT_EQ(ws.ui.texts(platform::ScriptedUserInteraction::Shown::Message),
              QStringList{"Documenti ripristinati. Restano senza il loro documento:\n"
                          "Fattura 2 del 04/03/2024 (scadenza 1-2024)"});
}
