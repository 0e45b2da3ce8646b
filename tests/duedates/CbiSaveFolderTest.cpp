// The bank file's save dialog, Qt's own, follows the suite's save-folder rule:
// it opens where the person last saved, else in the documents folder, never
// in the program's working folder.

#include "RegisterFixture.h"

#include "duedates/TFDatiRiba.h"
#include "reports/SaveFolder.h"
#include "tests/support/ModalScripts.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>

using namespace duedates;
using regtest::click;
using regtest::typeInto;

namespace {

// Checks that the bank file's save dialog opens in the documents folder before anything is saved,
// and in the folder of the last save afterwards. The fixture records HOME, the working folder and
// the stored save-folder setting before each test and puts them back after it, so the test can
// point them at temporary folders. The test fills the creditor form twice through driver scripts,
// then answers two file dialogs in order through ModalScripts: the first saves into a chosen
// folder, the second records where it opened and cancels.
class CbiSaveFolderTest : public RegisterFixture {
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        m_home = qgetenv("HOME");
        m_working = QDir::currentPath();
        // An invalid value means the key was absent, so TearDown removes it instead of writing
        // back an empty value.
        m_setting = settings().value(Key);
    }
    void TearDown() override
    {
        QDir::setCurrent(m_working);
        qputenv("HOME", m_home);
        if (m_setting.isValid())
            settings().setValue(Key, m_setting);
        else
            settings().remove(Key);
        RegisterFixture::TearDown();
    }

    static QSettings settings()
    {
        // Each call builds a new QSettings on the same user-scope store, so SetUp, TearDown and
        // the code under test all reach one key.
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("vardo"), QStringLiteral("Tarvello"));
    }

    const QString Key = QStringLiteral("Anteprima/CartellaSalvataggio");

private:
    QByteArray m_home;
    QString m_working;
    QVariant m_setting;
};

TEST_F(CbiSaveFolderTest, TheBankFilesDialogOpensWhereThePersonLastSavedElseInTheDocumentsFolder)
{
    const QString home = dir.file(QStringLiteral("casa"));
    const QString documents = home + QStringLiteral("/Documents");
    const QString chosen = dir.file(QStringLiteral("banca"));
    const QString working = dir.file(QStringLiteral("programmi"));
    // All three folders must exist before the dialog opens, since the documents folder is expected
    // only as an existing folder.
    for (const QString &folder : {documents, chosen, working})
        ASSERT_TRUE(QDir().mkpath(folder));
    qputenv("HOME", QFile::encodeName(home));
    // The working folder is a separate folder, so a file saved there by default is caught by the
    // last check.
    QDir::setCurrent(working);

    Row b;
    b.insert("CCINTERESS", "B1");
    const QString code = store->InsertBatch(b);
    store->IncludeInBatch(store->InsertDueDate(due("A", 100, QDate(2004, 4, 30))), code, "B1");
    TWScadenze &w = open();
    // The program's own save dialog.
    const_cast<DueDateServices &>(w.services()).askSaveFile = nullptr;
    // Nothing saved yet in an existing folder: the documents folder.
    const QString first = reports::ReportSaveFolder();
    EXPECT_EQ(first, documents);

    // Two scripts, one for each click on ToolbarButton972; each fills the creditor form and
    // confirms it.
    for (int i = 0; i < 2; ++i)
        driver.scripts.push_back([](QDialog &d) {
            auto &f = static_cast<TFDatiRiba &>(d);
            typeInto(f.EditSIA, "A1B2C");
            typeInto(f.EditRagSoc, "ELETTRICA ROSSI SRL");
            typeInto(f.EditPartitaIVA, "01234567897");
            click(f.BOK);
        });
    QStringList opened;
    QString proposed;
    testsupport::ModalScripts modals;
    modals.scripts.push_back([&](QDialog &d) {
        auto *save = qobject_cast<QFileDialog *>(&d);
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->windowTitle(), "SELEZIONE DESTINAZIONE DEL FLUSSO");
        opened << save->directory().absolutePath();
        // Only the first dialog sets this, so it holds the default name offered before any save.
        proposed = QFileInfo(save->selectedFiles().value(0)).fileName();
        // The whole path put into the name field (selectFile() leaves a name
        // field that has the keyboard as it is), then Return.
        auto *name = save->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(chosen + QStringLiteral("/distinta.txt"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    modals.scripts.push_back([&](QDialog &d) {
        auto *save = qobject_cast<QFileDialog *>(&d);
        ASSERT_NE(save, nullptr);
        // This opens in the chosen folder only if the first save stored it; rejecting writes no
        // second file.
        opened << save->directory().absolutePath();
        save->reject();
    });
    ui.clear();
    click(w.ToolbarButton972);
    click(w.ToolbarButton972);
    // An empty queue shows that both file dialogs appeared.
    EXPECT_TRUE(modals.scripts.empty());
    EXPECT_EQ(modals.unexpected, QStringList());
    EXPECT_EQ(opened, (QStringList{first, chosen}));
    EXPECT_EQ(proposed, "FlussoRiba.txt");
    EXPECT_EQ(ui.texts(), QStringList{"Flusso creato regolarmente."});
    EXPECT_TRUE(QFileInfo::exists(chosen + QStringLiteral("/distinta.txt")));
    EXPECT_FALSE(QFileInfo::exists(working + QStringLiteral("/FlussoRiba.txt")));
}

} // namespace
