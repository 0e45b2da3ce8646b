/*
 * Checks that the due-date command opens one register on the main window, and that the register's
 * prints and data-folder switch behave as they do in the program. Each test builds the window
 * through the fixture, installs the command, starts the window and drives the register through its
 * actions and buttons. Some tests replace services such as runModal or reportDialogs; others keep
 * the defaults and answer each real modal dialog with a scripted handler. The helpers copy one
 * shipped template into a "programmi" folder, open the register on its page at index 1 (the
 * batches), and post a new batch through the navigator.
 */
#include "tests/shell/MainWindowFixture.h"

#include "datafolders/TFConfig.h"
#include "datafolders/TFDataBase.h"
#include "duedates/DueDateCommand.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "duedates/TWPreStampeSca.h"
#include "engine/Query.h"
#include "reports/ReportDialogs.h"
#include "reports/TFPreview.h"
#include "shell/TFWelcome.h"
#include "tests/support/ModalScripts.h"
#include "ui/DBNavigator.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

class DueDateCommandTest : public MainWindowFixture {
protected:
    // A folder of the programs holding the shipped template of `kind`, and only that.
    QString shippedWith(const QString &kind, QString *name)
    {
        // The folder is made inside the fixture's temporary directory and gets only the one
        // template, so tests can later compare its file list and show that nothing was written
        // beside it.
        const QString shipped = dir.file(QStringLiteral("programmi"));
        QDir().mkpath(shipped);
        *name = duedates::TWPreStampeSca::TemplateName(kind);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void. QFile::copy returns false if the source is missing or the target already
        // exists.
        EXPECT_TRUE(QFile::copy(QStringLiteral(DUEDATES_TEMPLATES) + u'/' + *name, shipped + u'/' + *name));
        return shipped;
    }

    // The register from its menu command, on its batches' page.
    duedates::TWScadenze *registerOnBatches(shell::TFTarvello &w)
    {
        w.Action("GestioneSCADENZE1")->trigger();
        // Lets the register created by the action appear before it is looked up.
        QApplication::processEvents();
        // DueDateRegister gives null when no register is open; the null is returned so callers can
        // ASSERT on it.
        duedates::TWScadenze *reg = duedates::DueDateRegister(w);
        if (reg) {
            reg->PageControl1->setCurrentIndex(1);
            // Runs the events queued by the page change before the caller touches the batch
            // navigator.
            QApplication::processEvents();
        }
        return reg;
    }

    // A new batch, by the navigator's insert and post.
    static void makeBatch(duedates::TWScadenze &reg)
    {
        // Insert followed at once by Post, with no field typed, so the batch is posted with
        // whatever values the register fills in itself.
        reg.DBNavigator2->clickButton(ui::DBNavigator::Insert);
        reg.DBNavigator2->clickButton(ui::DBNavigator::Post);
    }
};

TEST_F(DueDateCommandTest, MenuCommandOpensOneRegister)
{
    shell::TFTarvello &w = makeWindow();
    // runModal answers 0 at once, so no modal dialog opened during the test can block it.
    duedates::InstallDueDateCommand(w, [](duedates::DueDateServices &s) {
        s.runModal = [](QDialog &) { return 0; };
    });
    start();
    ASSERT_TRUE(w.StartupDone());
    QAction *command = w.Action("GestioneSCADENZE1");
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->isEnabled());
    command->trigger();
    QApplication::processEvents();
    // A QPointer clears itself when the register is destroyed, which is what the final check
    // relies on.
    QPointer<duedates::TWScadenze> reg = duedates::DueDateRegister(w);
    ASSERT_TRUE(reg);
    EXPECT_TRUE(reg->isVisible());
    EXPECT_EQ(reg->windowTitle(), "Scadenzario");
    EXPECT_TRUE(reg->QScad->isActive());
    // One register at a time.
    command->trigger();
    // The same pointer after a second trigger shows the command reused the open register and made
    // no second one.
    EXPECT_EQ(duedates::DueDateRegister(w), reg.data());
    // The register goes before the main window's data modules.
    window.reset();
    EXPECT_FALSE(reg);
}

TEST_F(DueDateCommandTest, ThePrintTemplatesAreThoseOfTheProgramFolderNeverWrittenBesideTheExecutables)
{
    QString name;
    const QString shipped = shippedWith(QStringLiteral("SCADENZE"), &name);
    shell::TFTarvello &w = makeWindow(shipped);
    reports::ScriptedReportDialogs dialogs;
    QString proposed;
    // This one handler answers every modal that goes through the scripted report dialogs. The
    // designer is recognised by its "SaveButton" child and the template window by its type; any
    // other dialog gets Rejected.
    dialogs.onModal = [&](QDialog &d) {
        // "Modifica": the designer saves the template named.
        if (auto *save = d.findChild<QPushButton *>(QStringLiteral("SaveButton"))) {
            QTest::mouseClick(save, Qt::LeftButton);
            // The result set by the save click is passed back as the modal's result.
            return d.result();
        }
        if (auto *t = qobject_cast<duedates::TWPreStampeSca *>(&d)) {
            t->show();
            // The path proposed before editing is kept so it can be checked against the session's
            // program folder.
            proposed = t->FE->text();
            t->FE->setText(QStringLiteral("mio.rtm"));
            // "Modifica" is expected to open the designer through the same dialogs object, and the
            // first branch above then saves the template named "mio.rtm".
            QTest::mouseClick(t->BModifica, Qt::LeftButton);
        }
        // The template window answers Rejected after "Modifica", so no print follows.
        return int(QDialog::Rejected);
    };
    duedates::InstallDueDateCommand(w, [&dialogs](duedates::DueDateServices &s) {
        s.runModal = [](QDialog &) { return 0; };
        s.reportDialogs = &dialogs;
    });
    start();
    ASSERT_TRUE(w.StartupDone());
    w.Action("GestioneSCADENZE1")->trigger();
    QApplication::processEvents();
    duedates::TWScadenze *reg = duedates::DueDateRegister(w);
    ASSERT_TRUE(reg);
    reg->Stampascadenze1->trigger();

    // DirPrg is the session's program folder. The proposed template, the template file itself and
    // the saved "mio.rtm" must all be there.
    const QString kept = w.session().DirPrg();
    EXPECT_EQ(proposed, QDir(kept).filePath(name));
    EXPECT_TRUE(QFileInfo::exists(QDir(kept).filePath(name)));
    EXPECT_TRUE(QFileInfo::exists(QDir(kept).filePath(QStringLiteral("mio.rtm"))));
    // Comparing against a one-name list fails if any file at all was written beside the shipped
    // template.
    EXPECT_EQ(QDir(shipped).entryList(QDir::Files), QStringList{name});
}

TEST_F(DueDateCommandTest, AnEmptyBatchPrintsThroughTheProgramsOwnWindowsFromTheProgramFoldersTemplate)
{
    QString name;
    const QString shipped = shippedWith(QStringLiteral("DISTINTARIBA"), &name);
    // The register runs its dialogs and its print windows as the program does.
    shell::TFTarvello &w = makeWindow(shipped);
    // No customiser is given, so the command runs its dialogs and print windows through its
    // default services.
    duedates::InstallDueDateCommand(w);
    start();
    ASSERT_TRUE(w.StartupDone());
    duedates::TWScadenze *reg = registerOnBatches(w);
    ASSERT_TRUE(reg);
    makeBatch(*reg);
    // A non-empty batch code shows that the navigator's post made the batch.
    ASSERT_FALSE(reg->CurrentBatchCode().isEmpty());

    // "Stampa distinta", "Stampa" in the template window, the preview read.
    QString proposed;
    QStringList shown;
    int pages = 0;
    // The scripts answer the modal dialogs in the order pushed: first the template window, then
    // the preview.
    testsupport::ModalScripts modal;
    modal.scripts.push_back([&](QDialog &d) {
        auto *t = qobject_cast<duedates::TWPreStampeSca *>(&d);
        // ASSERT inside the lambda only returns from the lambda. The streamed object name says
        // which dialog came instead.
        ASSERT_TRUE(t) << d.objectName().toStdString();
        proposed = t->FE->text();
        QTest::mouseClick(t->BStampa, Qt::LeftButton);
    });
    modal.scripts.push_back([&](QDialog &d) {
        auto *preview = qobject_cast<reports::TFPreview *>(&d);
        ASSERT_TRUE(preview) << d.objectName().toStdString();
        // An empty batch still gives exactly one page, and the texts of all pages are collected to
        // find the "Pagina 1" and "di 1" footer.
        pages = int(preview->model().pages.size());
        for (const reports::Page &page : preview->model().pages)
            shown << page.texts();
        // Rejecting closes the preview without printing.
        preview->reject();
    });
    QTest::mouseClick(reg->ToolbarButton971, Qt::LeftButton);
    // QTRY_COMPARE keeps processing events until both dialogs have been seen, or fails at its
    // timeout.
    QTRY_COMPARE(modal.seen.size(), 2);
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join('|').toStdString();
    EXPECT_EQ(proposed, QDir(w.session().DirPrg()).filePath(name));
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("Pagina 1"))) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("di 1"))) << shown.join('|').toStdString();
    EXPECT_EQ(QDir(shipped).entryList(QDir::Files), QStringList{name});
}

TEST_F(DueDateCommandTest, TheRegisterClosesWithTheDataFolderSwitchedThroughTheProgramsOwnWindowsAndBoxes)
{
    plainDialogs = true;
    shell::TFTarvello &w = makeWindow();
    duedates::InstallDueDateCommand(w);
    // A person at the program's own windows and message boxes: "Gestione
    // archivi" gets a new entry on an empty folder and switches to it, the
    // tables are made, and the welcome dialog is left without a document.
    const QString second = dir.file(QStringLiteral("seconda"));
    QStringList boxes;
    // Each modal is answered by its type: the data-folder list, the folder entry form, a message
    // box and the welcome dialog. Any other dialog is rejected.
    const auto person = [&](QDialog &d) {
        if (auto *form = qobject_cast<datafolders::TFDataBase *>(&d)) {
            // BitBtn3 opens the entry form, which the TFConfig branch fills in. The new entry is
            // then found by its name in the tree, made current, and BitBtn1 is clicked on it.
            QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
            QTreeWidget *list = form->ListView1;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(0) == QLatin1String("Seconda ditta"))
                    list->setCurrentItem(list->topLevelItem(i));
            QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        } else if (auto *config = qobject_cast<datafolders::TFConfig *>(&d)) {
            QTest::keyClicks(config->Edit1, QStringLiteral("Seconda ditta"));
            // The directory typed is the empty folder "seconda", so the program has to offer to
            // create its tables.
            QTest::keyClicks(config->DirectoryEdit1, second);
            QTest::mouseClick(config->OK, Qt::LeftButton);
        } else if (auto *box = qobject_cast<QMessageBox *>(&d)) {
            // Sì to making the tables, No to anything else.
            boxes << box->text();
            // Only the box asking "Crearli vuoti?" gets its Yes-role button. Every other box gets
            // a No-role or Reject-role button, or its first button if it has neither role.
            const bool yes = box->text().contains(QStringLiteral("Crearli vuoti?"));
            QAbstractButton *chosen = box->buttons().value(0);
            for (QAbstractButton *b : box->buttons()) {
                const QMessageBox::ButtonRole role = box->buttonRole(b);
                if (yes ? role == QMessageBox::YesRole : (role == QMessageBox::NoRole || role == QMessageBox::RejectRole))
                    chosen = b;
            }
            QTest::mouseClick(chosen, Qt::LeftButton);
        } else if (auto *welcome = qobject_cast<shell::TFWelcome *>(&d)) {
            QTest::mouseClick(welcome->BitBtn1, Qt::LeftButton);
        } else {
            d.reject();
        }
    };
    testsupport::ModalScripts modal;
    // The same handler is queued twelve times; the count only bounds how many dialogs the switch
    // may show.
    for (int i = 0; i < 12; ++i)
        modal.scripts.push_back(person);
    start();
    ASSERT_TRUE(w.StartupDone());

    // The register open on a batch of the first folder.
    QPointer<duedates::TWScadenze> reg = registerOnBatches(w);
    ASSERT_TRUE(reg);
    makeBatch(*reg);
    // Exactly one batch in the first folder, so the later count of 0 proves that the list was read
    // again from the new folder.
    ASSERT_EQ(reg->QRiba->recordCount(), 1);

    // Cleared here so the "Errore" check covers only the boxes shown by the switch and afterwards.
    boxes.clear();
    w.Action("ServiziGestioneArchivi")->trigger();
    // Compared with the cleaned path, so a trailing separator or doubled slash in the typed
    // directory does not matter.
    QTRY_COMPARE(w.database().dataFolder(), QDir::cleanPath(second));
    // The register must be destroyed by the switch; QTRY waits for the QPointer to clear.
    QTRY_VERIFY(!reg);

    // Opened again, it reads the new folder: no batch, and no error on its list.
    duedates::TWScadenze *again = registerOnBatches(w);
    ASSERT_TRUE(again);
    ASSERT_TRUE(again->QRiba->isActive());
    EXPECT_EQ(again->QRiba->recordCount(), 0);
    makeBatch(*again);
    EXPECT_EQ(again->QRiba->recordCount(), 1);
    // One row in RIBAT of the new folder's database shows that the new batch went there and not to
    // the first folder.
    EXPECT_EQ(w.database().scalar(QStringLiteral("SELECT COUNT(*) FROM RIBAT")).toInt(), 1);
    EXPECT_TRUE(boxes.filter(QStringLiteral("Errore")).isEmpty()) << boxes.join('|').toStdString();
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join('|').toStdString();
}

} // namespace
