// "Gestione archivi" backing up the data folder in use and restoring it
// under an open document, driven as a person would: the document that the
// restore took away is closed and the welcome dialog leads on to a document
// of the restored folder. A switch to another data folder closes the open
// document too. The due-date register, which reads the folder being left,
// closes with it and opens again on the folder that took its place.

#include "DocumentsFixture.h"

#include "datafolders/TFConfig.h"
#include "duedates/DueDateCommand.h"
#include "engine/MemTable.h"
#include "shell/TFListaTab.h"
#include "ui/DatasetGrid.h"
#include "ui/DBNavigator.h"
#include "datafolders/TFDataBase.h"
#include "datafolders/TFRestoreDoc.h"
#include "platform/IniFile.h"
#include "datafolders/TLDSDirTree.h"
#include "shell/TFWelcome.h"

#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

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

    // "Restore documenti" on the latest copy of its list.
    static void restoreLatestCopy(QDialog &d)
    {
        auto *form = qobject_cast<datafolders::TFRestoreDoc *>(&d);
        ASSERT_NE(form, nullptr) << d.objectName().toStdString();
        form->show();
        QTreeWidget *list = form->ListView1;
        ASSERT_GE(list->topLevelItemCount(), 1);
        list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    }

    // The due-date register from its menu command, on its batches' page.
    duedates::TWScadenze *dueDateRegister()
    {
        if (!duedates::DueDateRegister(*window))
            duedates::InstallDueDateCommand(*window, [this](duedates::DueDateServices &s) {
                s.runModal = [this](QDialog &d) { return runDialog(d); };
            });
        trigger("GestioneSCADENZE1");
        duedates::TWScadenze *reg = duedates::DueDateRegister(*window);
        if (reg) {
            reg->PageControl1->setCurrentIndex(1);
            QApplication::processEvents();
        }
        return reg;
    }

    // A new RiBa batch, on the firm's bank where the folder has it, made in
    // the register as a person does.
    void makeBatch(duedates::TWScadenze &reg)
    {
        reg.DBNavigator2->clickButton(ui::DBNavigator::Insert);
        if (scalar(QStringLiteral("SELECT COUNT(*) FROM BANCA WHERE CODBANCA = 'B01'")).toInt() == 1) {
            drivers.push_back([](QDialog &d) {
                auto &list = static_cast<shell::TFListaTab &>(d);
                ASSERT_TRUE(list.Table->locate(QStringLiteral("CODBANCA"), {QStringLiteral("B01")}));
                click(list, "BitBtn1");
            });
            QTest::mouseClick(reg.BContoRiba, Qt::LeftButton);
        }
        reg.DBNavigator2->clickButton(ui::DBNavigator::Post);
        QApplication::processEvents();
    }

    // The register was closed with the folder it read; opened again, it lists
    // the batches of the folder in use and moves through them without error.
    void expectRegisterOnTheNewFolder(const QPointer<duedates::TWScadenze> &old)
    {
        EXPECT_FALSE(old);
        answers.clear();
        duedates::TWScadenze *reg = dueDateRegister();
        ASSERT_TRUE(reg);
        ASSERT_TRUE(reg->QRiba->isActive());
        EXPECT_EQ(reg->QRiba->recordCount(), scalar(QStringLiteral("SELECT COUNT(*) FROM RIBAT")).toInt());
        reg->DBNavigator2->clickButton(ui::DBNavigator::First);
        reg->DBNavigator2->clickButton(ui::DBNavigator::Last);
        makeBatch(*reg);
        EXPECT_FALSE(reg->QRiba->isEditing());
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join('|').toStdString();
        EXPECT_EQ(reg->QRiba->recordCount(), scalar(QStringLiteral("SELECT COUNT(*) FROM RIBAT")).toInt());
    }
};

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
    // A batch made after the backup, its register left open.
    QPointer<duedates::TWScadenze> reg = dueDateRegister();
    ASSERT_TRUE(reg);
    makeBatch(*reg);
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RIBAT")).toInt(), 1);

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
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RIBAT")).toInt(), 0);
    expectRegisterOnTheNewFolder(reg);
}

TEST_F(DataFolderRestoreTest, SwitchingTheDataFolderClosesTheOpenDocument)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    // A quotation with a saved line, then a line more not saved.
    const qint64 made = newDocument(QStringLiteral("PR"), QStringLiteral("5"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 2));
    trigger("FileSalva");
    riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("CAVO3G15"), riga, 1));
    ASSERT_TRUE(session().Modificato());
    ASSERT_TRUE(window->windowTitle().startsWith(QStringLiteral("Tarvello [")));
    QPointer<duedates::TWScadenze> reg = dueDateRegister();
    ASSERT_TRUE(reg);
    makeBatch(*reg);
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RIBAT")).toInt(), 1);

    // "Gestione archivi": a new entry on an empty folder, chosen; the changes
    // are not saved, the tables are made, and the welcome dialog is left
    // without a document.
    const QString second = dir.file(QStringLiteral("seconda"));
    drivers.push_back([&](QDialog &d) {
        auto *form = qobject_cast<datafolders::TFDataBase *>(&d);
        ASSERT_NE(form, nullptr) << d.objectName().toStdString();
        form->runConfig = [&](datafolders::TFConfig &config) {
            config.show();
            QTest::keyClicks(config.Edit1, QStringLiteral("Seconda ditta"));
            QTest::keyClicks(config.DirectoryEdit1, second);
            QTest::mouseClick(config.OK, Qt::LeftButton);
            return config.result();
        };
        QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
        QTreeWidget *list = form->ListView1;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == QLatin1String("Seconda ditta"))
                list->setCurrentItem(list->topLevelItem(i));
        answers.yesNoAnswers = {false, true}; // do not save; make the empty tables
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    });
    int welcomes = 0;
    drivers.push_back([&](QDialog &d) {
        ASSERT_NE(qobject_cast<shell::TFWelcome *>(&d), nullptr) << d.objectName().toStdString();
        ++welcomes;
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    trigger("ServiziGestioneArchivi");
    ASSERT_EQ(welcomes, 1);
    ASSERT_EQ(db().dataFolder(), QDir::cleanPath(second));

    // Nothing of the old folder's document is left on screen.
    EXPECT_EQ(session().NrInt(), -1);
    EXPECT_FALSE(session().Modificato());
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarvello"));
    EXPECT_FALSE(window->DBGrid1->isVisible());
    // Nor of its due-date register.
    expectRegisterOnTheNewFolder(reg);
    // A save has no document to store, and says so.
    answers.clear();
    trigger("FileSalva");
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("Creare un nuovo documento prima di proseguire.")});

    // Closing records no document against the new folder.
    window->close();
    const platform::IniFile local(ws + QStringLiteral("/Tarvello.ini"));
    EXPECT_EQ(local.readInteger(QStringLiteral("Tarvello"), QStringLiteral("NrInt"), 0), -1);
    EXPECT_TRUE(local.readString(QStringLiteral("Tarvello"), QStringLiteral("NrDoc")).isEmpty());
    EXPECT_NE(made, -1);
}

} // namespace

namespace {

// "Restore documenti" from the main window's menu: the document saved after
// the day's backup goes, and the stock is counted again from the documents
// restored, back to what it was before that document moved it.
TEST_F(DataFolderRestoreTest, RestoreDocumentiCountsTheStockOfTheRestoredDocuments)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    const auto stock = [this] {
        return scalar(QStringLiteral("SELECT QUANT FROM Listino WHERE CODICE = 'PRESA16'")).toDouble();
    };
    trigger("ServiziBackupDocumenti");
    const double before = stock();
    newDocument(QStringLiteral("FA"), QStringLiteral("41"), QStringLiteral("C0002"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 2));
    trigger("FileSalva");
    ASSERT_FALSE(session().Modificato());
    ASSERT_NE(stock(), before);

    answers.clear();
    answers.yesNoAnswers = {true};
    drivers.push_back(restoreLatestCopy);
    drivers.push_back([](QDialog &d) {
        auto *welcome = qobject_cast<shell::TFWelcome *>(&d);
        ASSERT_NE(welcome, nullptr) << d.objectName().toStdString();
        QTest::mouseClick(welcome->RadioButton3, Qt::LeftButton);
        click(*welcome, "BitBtn1");
    });
    answers.inputAnswers.push_back(QStringLiteral("42"));
    drivers.push_back(chooseType(QStringLiteral("PR")));
    drivers.push_back([](QDialog &form) { click(form, "Fine"); });
    trigger("ServiziRestoreDocumenti");
    EXPECT_TRUE(drivers.empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE TIPODOC = 'FA'")).toInt(), 0);
    EXPECT_DOUBLE_EQ(stock(), before);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
}

// The series are not in the document backup: one lowered after the copy was
// made (the last invoice deleted, its series set back in "Numeratori") is
// raised again past the numbers the restored documents carry, so that the
// next invoice does not take a number in use.
TEST_F(DataFolderRestoreTest, RestoreDocumentiKeepsEverySeriesPastTheNumbersItBringsBack)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    const qint64 numero = newDocument(QStringLiteral("FA"), QStringLiteral("41"), QStringLiteral("C0002"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 2));
    trigger("FileSalva");
    ASSERT_FALSE(session().Modificato());
    const QString key = scalar(QStringLiteral("SELECT h.ANNO || SUBSTR(t.CODNUM, 5, 2) FROM doct00 h JOIN DOC00 t ON "
                                              "t.DOC = h.TIPODOC WHERE h.NUMERO = ?1"),
                               {numero})
                            .toString();
    const auto series = [&] { return scalar(QStringLiteral("SELECT NUM FROM Num00 WHERE CODNUM = ?1"), {key}).toInt(); };
    ASSERT_EQ(series(), 41);
    trigger("ServiziBackupDocumenti");
    // Another document opened, the invoice deleted ("Cancella documento", the
    // list, Sì) and its series set back, as if it had never been made.
    newDocument(QStringLiteral("PR"), QStringLiteral("1"), QStringLiteral("C0002"));
    drivers.push_back(chooseType(QStringLiteral("FA")));
    drivers.push_back([](QDialog &list) {
        EXPECT_TRUE(clickRow(child<ui::DBGrid>(list, "DBGrid1"), QStringLiteral("NUMDOC"), QStringLiteral("41")));
        click(list, "BitBtn1");
        if (list.isVisible())
            click(list, "BitBtn2");
    });
    answers.clear();
    answers.yesNoAnswers = {true};
    trigger("FileCancella");
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE NUMERO = ?1"), {numero}).toInt(), 0);
    db().exec(QStringLiteral("UPDATE Num00 SET NUM = 40 WHERE CODNUM = ?1"), {key});

    answers.clear();
    answers.yesNoAnswers = {true};
    drivers.push_back(restoreLatestCopy);
    drivers.push_back([](QDialog &d) { d.reject(); }); // the welcome dialog
    trigger("ServiziRestoreDocumenti");
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00 WHERE NUMERO = ?1"), {numero}).toInt(), 1);
    EXPECT_EQ(series(), 41);
    // Never lowered: a series past the restored numbers stays where it is.
    db().exec(QStringLiteral("UPDATE Num00 SET NUM = 50 WHERE CODNUM = ?1"), {key});
    answers.clear();
    answers.yesNoAnswers = {true};
    drivers.push_back([](QDialog &d) {
        auto *form = qobject_cast<datafolders::TFRestoreDoc *>(&d);
        ASSERT_NE(form, nullptr);
        form->show();
        form->ListView1->setCurrentItem(form->ListView1->topLevelItem(form->ListView1->topLevelItemCount() - 1));
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    });
    drivers.push_back([](QDialog &d) { d.reject(); });
    trigger("ServiziRestoreDocumenti");
    EXPECT_EQ(series(), 50);
}

} // namespace
