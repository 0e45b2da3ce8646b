/*
 * Tests DataBaseIni, the list of data folders kept in an ini file, and the TLDSDirTree folder
 * picker. The first test follows key numbering, the default entry, changes and removals through to
 * the file on disk. The second drives the picker through its chooser callback and scripted
 * answers, checking where it starts and which choices it refuses.
 */
#include "datafolders/DataBaseIni.h"
#include "datafolders/TLDSDirTree.h"
#include "platform/IniFile.h"
#include "platform/ScriptedUserInteraction.h"
#include "tests/support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace datafolders;

TEST(DataBaseIniTest, DefaultEntryThenNumberedKeys)
{
    testsupport::TempDir dir;
    DataBaseIni list(dir.file("DataBase.ini"));
    EXPECT_TRUE(list.entries().isEmpty());
    // The default entry is added only while the list is empty, so the second call returns false
    // and changes nothing. The entry gets key Database1, description Default, and its folder
    // without the trailing separator.
    EXPECT_TRUE(list.ensureDefault(dir.file("dati/"), dir.file("tmp")));
    EXPECT_FALSE(list.ensureDefault(dir.file("altro"), dir.file("tmp")));
    ASSERT_EQ(list.entries().size(), 1);
    const DataFolderEntry first = list.entries().at(0);
    EXPECT_EQ(first.key, QStringLiteral("Database1"));
    EXPECT_EQ(first.description, QStringLiteral("Default"));
    EXPECT_EQ(first.dirDBase, dir.file("dati")); // without the final separator
    EXPECT_EQ(first.dirTmp, dir.file("tmp"));

    // Added entries take keys DataBase2, DataBase3 and so on. Lookups by key ignore case.
    EXPECT_EQ(list.add("Ditta due", dir.file("due")), QStringLiteral("DataBase2"));
    EXPECT_EQ(list.add("Ditta tre", dir.file("tre")), QStringLiteral("DataBase3"));
    list.change("DataBase2", "Ditta 2", dir.file("due bis"));
    EXPECT_EQ(list.entry("database2").description, QStringLiteral("Ditta 2"));
    EXPECT_EQ(list.entry("DataBase2").dirDBase, dir.file("due bis"));
    // After a removal the next key does not take an existing one.
    list.remove("DataBase2");
    EXPECT_EQ(list.entries().size(), 2);
    // After DataBase2 is removed, the next key is DataBase4, one past the highest, not the freed
    // 2. The removed section is also gone from the file.
    EXPECT_EQ(list.add("Ditta quattro", dir.file("quattro")), QStringLiteral("DataBase4"));
    const platform::IniFile ini(dir.file("DataBase.ini"));
    EXPECT_FALSE(ini.hasSection("DataBase2"));
    EXPECT_EQ(ini.readString("DataBase4", "DirDBase"), dir.file("quattro"));
}

TEST(DataBaseIniTest, TheFolderPickerKeepsToItsRootAndItsLastChoice)
{
    testsupport::TempDir dir;
    QDir().mkpath(dir.file("radice/sotto"));
    QDir().mkpath(dir.file("fuori"));
    TLDSDirTree picker;
    picker.RootDirectory = dir.file("radice");
    picker.SpecialFolder = TLDSDirTree::sfDesktop;
    // When RootDirectory is set it is used instead of SpecialFolder, and it is where the picker
    // starts until a current folder is set inside it.
    EXPECT_EQ(picker.rootFolder(), dir.file("radice")); // the root folder wins
    EXPECT_EQ(picker.startFolder(), dir.file("radice"));
    picker.SetCurrentDir(dir.file("radice/sotto"));
    EXPECT_EQ(picker.startFolder(), dir.file("radice/sotto"));
    QString answer = dir.file("radice/sotto");
    QString seenStart;
    // The chooser replaces the folder dialog. It receives the picker, so the test can record the
    // start folder and return a scripted answer.
    picker.chooser = [&](const TLDSDirTree &p, QWidget *) {
        seenStart = p.startFolder();
        return answer;
    };
    ASSERT_TRUE(picker.Execute());
    EXPECT_EQ(seenStart, dir.file("radice/sotto"));
    EXPECT_EQ(picker.GetSelectedDir(), dir.file("radice/sotto"));
    // Outside the root, not a folder, or cancelled: false, the last choice stays;
    // a refused choice says why.
    platform::ScriptedUserInteraction answers;
    picker.ui = &answers;
    const struct {
        QString chosen;
        QString message;
    } refusals[] = {
        {dir.file("fuori"), QStringLiteral("La cartella %1 è fuori da %2: scegliere una cartella al suo interno.")
                                .arg(dir.file("fuori"), dir.file("radice"))},
        {dir.file("radice/nessuno"),
         QStringLiteral("%1 non è una cartella: scegliere una cartella.").arg(dir.file("radice/nessuno"))},
        {QString(), QString()},
    };
    // A folder outside the root or one that does not exist is refused with the message shown. An
    // empty answer counts as a cancel and shows nothing. Each returns false and keeps the last
    // selection.
    for (const auto &r : refusals) {
        answers.clear();
        answer = r.chosen;
        EXPECT_FALSE(picker.Execute()) << r.chosen.toStdString();
        EXPECT_EQ(picker.GetSelectedDir(), dir.file("radice/sotto"));
        EXPECT_EQ(answers.texts(), r.message.isEmpty() ? QStringList() : QStringList{r.message});
    }
}
