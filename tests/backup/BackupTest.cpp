#include "backup/Backup.h"

#include "tests/support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace backup;

TEST(BackupTest, JoinPathDropsOneSeparatorOnEachSide)
{
    EXPECT_EQ(JoinPath("/home/u/Desktop", "Backup.mmm"), QStringLiteral("/home/u/Desktop/Backup.mmm"));
    EXPECT_EQ(JoinPath("/home/u/Desktop/", "/Backup.mmm"), QStringLiteral("/home/u/Desktop/Backup.mmm"));
    EXPECT_EQ(JoinPath("C:\\BAK\\", "Backup.mmm"), QStringLiteral("C:\\BAK/Backup.mmm"));
    EXPECT_EQ(JoinPath("", "Backup.mmm"), QStringLiteral("/Backup.mmm"));
}

TEST(BackupTest, AliasToPathTakesFoldersAndKnowsNoEngineAliases)
{
    EXPECT_EQ(AliasToPath("/srv/dati"), QStringLiteral("/srv/dati"));
    EXPECT_EQ(AliasToPath("C:\\DATI"), QStringLiteral("C:\\DATI"));
    EXPECT_EQ(AliasToPath("TARVELLOALIASCHENONCE"), std::nullopt);
    testsupport::TempDir dir;
    QDir().mkpath(dir.file("dati"));
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_EQ(AliasToPath("dati"), QDir(dir.file("dati")).absolutePath());
    QDir::setCurrent(saved);
}
