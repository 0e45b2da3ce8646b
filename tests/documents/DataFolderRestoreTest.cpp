// "Gestione archivi" backing up the data folder in use and restoring it
// under an open document, driven as a person would: the document that the
// restore took away is closed and the welcome dialog leads on to a document
// of the restored folder.

#include "DocumentsFixture.h"

#include "datafolders/TFDataBase.h"
#include "datafolders/TLDSDirTree.h"
#include "shell/TFWelcome.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

class DataFolderRestoreTest : public DocumentsFixture {
protected:
    // The "Gestione archivi" window on the entry "Default" (the folder in
    // use), with the folder picker answering `folder`, pressing a button.
    Driver dataFolders(const QString &folder, QPushButton *datafolders::TFDataBase::*button)
    {
        return [folder, button](QDialog &d) {
            auto *form = qobject_cast<datafolders::TFDataBase *>(&d);
            ASSERT_NE(form, nullptr) << d.objectName().toStdString();
            form->DT1->chooser = [folder](const datafolders::TLDSDirTree &, QWidget *) { return folder; };
            QTreeWidget *list = form->ListView1;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(0) == QLatin1String("Default"))
                    list->setCurrentItem(list->topLevelItem(i));
            QTest::mouseClick(form->*button, Qt::LeftButton);
            click(*form, "BitBtn2");
        };
    }
};

} // namespace

TEST_F(DataFolderRestoreTest, RestoringTheFolderInUseClosesTheDocumentAndLeadsToTheWelcomeDialog)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    const QString bak = dir.file(QStringLiteral("bak"));
    QDir().mkpath(bak);
    drivers.push_back(dataFolders(bak, &datafolders::TFDataBase::BitBtn5));
    trigger("ServiziGestioneArchivi");
    ASSERT_TRUE(QFileInfo::exists(bak + QStringLiteral("/Backup.mmm")));

    // A document made and saved after the backup.
    answers.inputAnswers.push_back(QStringLiteral("41"));
    drivers.push_back(chooseType(QStringLiteral("PR")));
    drivers.push_back([](QDialog &form) { click(form, "Fine"); });
    trigger("FileNuovo");
    const int made = session().NrInt();
    ASSERT_GE(made, 0);
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 2));
    trigger("FileSalva");
    ASSERT_FALSE(session().Modificato());

    // The restore takes it away: the welcome dialog comes, without the last
    // document, and a new document of the restored folder is made from it.
    archiveDialogs.overwriteAnswers = {archive::idYesToAll};
    answers.clear();
    int welcomes = 0;
    drivers.push_back(dataFolders(bak, &datafolders::TFDataBase::BitBtn7));
    drivers.push_back([&](QDialog &d) {
        auto *welcome = qobject_cast<shell::TFWelcome *>(&d);
        ASSERT_NE(welcome, nullptr) << d.objectName().toStdString();
        ++welcomes;
        EXPECT_EQ(session().NrInt(), -1); // the document is closed by now
        EXPECT_TRUE(lines().isEmpty());
        EXPECT_FALSE(welcome->RadioButton2->isEnabled());
        QTest::mouseClick(welcome->RadioButton3, Qt::LeftButton);
        click(*welcome, "BitBtn1");
    });
    answers.inputAnswers.push_back(QStringLiteral("41"));
    drivers.push_back(chooseType(QStringLiteral("PR")));
    drivers.push_back([](QDialog &form) { click(form, "Fine"); });
    trigger("ServiziGestioneArchivi");
    EXPECT_EQ(welcomes, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE NUMDOC LIKE '%41' AND NUMERO <> ?1"),
                     {session().NrInt()})
                  .toInt(),
              0);
    ASSERT_GE(session().NrInt(), 0);
    EXPECT_TRUE(lines().isEmpty());

    // Work goes on: the new document saves.
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 1));
    trigger("FileSalva");
    EXPECT_FALSE(session().Modificato());
    EXPECT_FALSE(warnings().contains(QStringLiteral("Impossibile salvare il documento ...")))
        << warnings().join('|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {session().NrInt()}).toInt(), 1);
}
