#include "datafolders/TFBackupDoc.h"
#include "datafolders/TFRestoreDoc.h"

#include "archive/TExtractor.h"
#include "platform/Clock.h"
#include "tests/datafolders/DataFoldersFixture.h"
#include "tests/support/ArchiveEntries.h"

#include <QPushButton>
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
