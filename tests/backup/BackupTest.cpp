/*
 * Checks that JoinPath puts exactly one slash between folder and name: a trailing slash or
 * backslash on the folder and a leading slash on the name are dropped, and an empty folder gives a
 * leading slash.
 */
#include "backup/Backup.h"

#include <gtest/gtest.h>

using namespace backup;

TEST(BackupTest, JoinPathDropsOneSeparatorOnEachSide)
{
    EXPECT_EQ(JoinPath("/home/u/Desktop", "Backup.mmm"), QStringLiteral("/home/u/Desktop/Backup.mmm"));
    EXPECT_EQ(JoinPath("/home/u/Desktop/", "/Backup.mmm"), QStringLiteral("/home/u/Desktop/Backup.mmm"));
    EXPECT_EQ(JoinPath("C:\\BAK\\", "Backup.mmm"), QStringLiteral("C:\\BAK/Backup.mmm"));
    EXPECT_EQ(JoinPath("", "Backup.mmm"), QStringLiteral("/Backup.mmm"));
}
