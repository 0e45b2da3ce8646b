// The accounting preview's exports ("Esporta testo", "Esporta PDF") through
// Qt's own save dialog: the first opens in the documents folder, not in the
// program's working folder; the next one opens where the person saved.

#include "accounting/TFReportDialogs.h"
#include "accounting/TWAnte.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/SaveAs.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// Two exports are run in a row through the preview's buttons, and the folder each save dialog
// opened in is recorded: the text export saves into `chosen` and the PDF export is cancelled.
TEST(FormPreviewSaveFolderTest, TheExportsOpenWhereThePersonLastSavedElseInTheDocumentsFolder)
{
    testsupport::TempDir dir;
    const QString home = dir.file(QStringLiteral("casa"));
    const QString documents = home + QStringLiteral("/Documents");
    const QString chosen = dir.file(QStringLiteral("registri"));
    const QString working = dir.file(QStringLiteral("programmi"));
    for (const QString &folder : {documents, chosen, working})
        ASSERT_TRUE(QDir().mkpath(folder));
    // HOME is pointed at a temporary home, so the first dialog is expected to open in its
    // Documents folder; the working folder and the user settings are also held by guards, so no
    // folder saved earlier can leak in.
    testsupport::EnvironmentGuard homeGuard("HOME", QFile::encodeName(home));
    testsupport::CurrentFolderGuard workingGuard(working);
    testsupport::UserSettingsGuard settingsGuard;

    accounting::TFReportDialogs dialogs;
    accounting::TWAnte preview(nullptr, &dialogs);
    preview.show();
    QStringList opened;
    testsupport::ModalScripts modals;
    // The scripts answer modal dialogs in order, one each: the first saves into `chosen`, the
    // second only records its folder and rejects.
    modals.scripts.push_back([&](QDialog &d) {
        auto *save = qobject_cast<QFileDialog *>(&d);
        ASSERT_NE(save, nullptr);
        opened << save->directory().absolutePath();
        testsupport::saveAs(*save, chosen + QStringLiteral("/giornale.txt"));
    });
    modals.scripts.push_back([&](QDialog &d) {
        auto *save = qobject_cast<QFileDialog *>(&d);
        ASSERT_NE(save, nullptr);
        opened << save->directory().absolutePath();
        save->reject();
    });
    QTest::mouseClick(preview.findChild<QPushButton *>(QStringLiteral("BText")), Qt::LeftButton);
    QTest::mouseClick(preview.findChild<QPushButton *>(QStringLiteral("BPdf")), Qt::LeftButton);
    // An empty script list and no unexpected dialog mean that each click opened exactly one save
    // dialog.
    EXPECT_TRUE(modals.scripts.empty());
    EXPECT_EQ(modals.unexpected, QStringList());
    // The second dialog opens in `chosen`, where the first export was saved, and not in Documents
    // or in the working folder.
    EXPECT_EQ(opened, (QStringList{documents, chosen}));
    EXPECT_TRUE(QFileInfo::exists(chosen + QStringLiteral("/giornale.txt")));
}
