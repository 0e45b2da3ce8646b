#pragma once

// The main window with its document commands, started on a program folder
// whose data folder holds the sample company, with scripted answers in place
// of the message dialogs and a queue of drivers in place of modal windows:
// each modal window that opens is shown and handed to the next driver, which
// works it as a person would (keys and clicks) and closes it.

#include "archive/ScriptedArchiveDialogs.h"
#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/WorkingCopy.h"
#include "documents/DocumentCommands.h"
#include "documents/SampleData.h"
#include "documents/TFRiga.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/ScriptedUserInteraction.h"
#include "shell/TFTarvello.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/TempDir.h"
#include "tests/support/TypeKeys.h"
#include "ui/DBEdit.h"
#include "ui/DatasetGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include "tests/support/QtPrinters.h"

class DocumentsFixture : public ::testing::Test {
protected:
    // The main window sets the suite's aliases in the user's settings: put
    // back once the window is gone.
    testsupport::UserSettingsGuard userSettings;

    using Driver = std::function<void(QDialog &)>;

    void SetUp() override
    {
        platform::setClock(&clock);
        prg = dir.file(QStringLiteral("prg"));
        ws = dir.file(QStringLiteral("ws"));
        QDir().mkpath(prg);
        QDir().mkpath(ws);
        ASSERT_TRUE(
            documents::MakeSampleDataFolder(prg + QStringLiteral("/Doc"), QStringLiteral("2024"), sampleWorkSite));
    }
    // The sample company with its work site and reports (set before SetUp).
    bool sampleWorkSite = false;
    // The folder of the programs and of what ships with them; empty: prg.
    QString programs;
#ifdef TARVELLO_SOURCE_DIR
    // Puts the programs in a folder of their own with the shipped document
    // template beside them (before SetUp).
    void programsWithTheShippedTemplate()
    {
        programs = dir.file(QStringLiteral("programmi"));
        QDir().mkpath(programs);
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVELLO_SOURCE_DIR "/templates/Documento.rtm"),
                                programs + QStringLiteral("/Documento.rtm")));
    }
#endif
    void TearDown() override
    {
        if (window) {
            answers.defaultYesNo = false;
            window->close();
        }
        commands = nullptr;
        window.reset();
        platform::setClock(nullptr);
        EXPECT_TRUE(drivers.empty()) << "drivers left: " << drivers.size();
    }

    // The window made, shown and started as the program body does it.
    shell::TFTarvello &start()
    {
        shell::TFTarvelloOptions options;
        options.workstationFolder = ws;
        options.programFolder = prg;
        options.executableFolder = programs.isEmpty() ? prg : programs;
        options.interaction = interaction ? interaction : &answers;
        options.registryFile = dir.file(QStringLiteral("registry.ini"));
        options.runModal = [this](QDialog &d) { return runDialog(d); };
        options.archiveDialogs = &archiveDialogs;
        window = std::make_unique<shell::TFTarvello>(options);
        window->CreateModules();
        commands = new documents::DocumentCommands(*window);
        commands->host().runModal = [this](QDialog &d) { return runDialog(d); };
        window->resize(1200, 800);
        window->show();
        window->FormShow();
        QApplication::processEvents();
        return *window;
    }

    int runDialog(QDialog &d)
    {
        if (drivers.empty()) {
            ADD_FAILURE() << "no driver for " << d.objectName().toStdString() << " \""
                          << d.windowTitle().toStdString() << "\"";
            return QDialog::Rejected;
        }
        Driver drive = drivers.front();
        drivers.pop_front();
        d.setResult(QDialog::Rejected);
        d.show();
        QApplication::processEvents();
        drive(d);
        QApplication::processEvents();
        const int result = d.result();
        if (d.isVisible())
            d.hide();
        return result;
    }

    // Runs a command of the main window as its menu item does.
    void trigger(const char *name)
    {
        QAction *a = window->Action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
        QApplication::processEvents();
    }
    // Ctrl+S in the main window's lines, back in the window as a person clicks it.
    void ctrlS()
    {
        window->activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == window.get());
        window->DBGrid1->setFocus();
        QTest::keyClick(window->DBGrid1, Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
    }
    // The current line's field typed in "Riga di dettaglio", OK.
    void typeInLineEditor(const char *field, const QString &text)
    {
        drivers.push_back([field, text](QDialog &editor) {
            type(static_cast<documents::TFRiga &>(editor).Edit(QLatin1String(field)), text);
            click(editor, "BitBtn1");
        });
        trigger("DocumentoModificaRiga");
        EXPECT_TRUE(drivers.empty());
    }

    template <typename T> static T *child(QWidget &parent, const char *name)
    {
        T *w = parent.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void click(QWidget &parent, const char *name)
    {
        auto *b = child<QAbstractButton>(parent, name);
        if (b)
            QTest::mouseClick(b, Qt::LeftButton);
    }
    // Types into a line edit as a person does: focus, select all, keys, Tab away.
    static void type(QLineEdit *edit, const QString &text)
    {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        testsupport::typeKeys(edit, text);
        // Leaving the edit writes the value.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }
    // Clicks the row of a grid whose field holds the value.
    static bool clickRow(ui::DBGrid *grid, const QString &field, const QString &value)
    {
        const int column = grid->datasetModel()->columnOf(field);
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex index = grid->model()->index(row, column < 0 ? 0 : column);
            if (grid->model()->data(index).toString().trimmed() == value) {
                grid->scrollTo(index);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
                QApplication::processEvents();
                return true;
            }
        }
        return false;
    }
    // Clicks the chooser's item of a type code.
    static bool clickType(QDialog &d, const QString &code)
    {
        auto *list = d.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
        if (!list)
            return false;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = list->topLevelItem(i);
            if (item->text(1) == code) {
                list->scrollToItem(item);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
                return true;
            }
        }
        return false;
    }
    // The chooser: pick a type and OK.
    Driver chooseType(const QString &code)
    {
        return [code](QDialog &d) {
            EXPECT_TRUE(clickType(d, code)) << code.toStdString();
            click(d, "BitBtn1");
        };
    }

    // A new document of a type for a customer, through the chooser, with the
    // header confirmed; its internal number.
    qint64 newDocument(const QString &type, const QString &number, const QString &customer = QStringLiteral("C0002"))
    {
        answers.inputAnswers.push_back(number);
        drivers.push_back(chooseType(type));
        drivers.push_back([](QDialog &form) { click(form, "Fine"); });
        EXPECT_TRUE(commands->NewDocumentDialog({}, customer));
        answers.clear();
        return session().NrInt();
    }

    core::TDati &dati() { return *window->Dati(); }
    core::TDatiTmp &tmp() { return *window->DatiTmp(); }
    core::DocumentSession &session() { return *window->DocumentSession(); }
    engine::Database &db() { return window->database(); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params); }
    double stock(const QString &code, const char *field = "QUANT")
    {
        return scalar(QStringLiteral("SELECT %1 FROM Listino WHERE CODICE = ?1").arg(QLatin1String(field)), {code})
            .toDouble();
    }
    // The working lines shown, as "RIGA LISTINO DESCRIZION QTA PREZZO2".
    QStringList lines()
    {
        QStringList out;
        engine::Table &d = *tmp().Documento;
        for (d.first(); !d.eof(); d.next())
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(d.fieldByName(QStringLiteral("RIGA")).asFloat())
                       .arg(d.fieldByName(QStringLiteral("LISTINO")).asString().trimmed(),
                            d.fieldByName(QStringLiteral("DESCRIZION")).asString().trimmed())
                       .arg(d.fieldByName(QStringLiteral("QTA")).asFloat())
                       .arg(d.fieldByName(QStringLiteral("PREZZO2")).asFloat());
        return out;
    }
    QStringList warnings() const { return answers.texts(platform::ScriptedUserInteraction::Shown::Warning); }

    platform::FixedClock clock{QDate(2024, 3, 15)};
    testsupport::TempDir dir;
    QString prg, ws;
    platform::ScriptedUserInteraction answers;
    // Another interaction for the window in place of answers (set before start).
    platform::IUserInteraction *interaction = nullptr;
    // The archive engine's questions (overwrite, errors), answered by script.
    archive::ScriptedArchiveDialogs archiveDialogs;
    std::deque<Driver> drivers;
    std::unique_ptr<shell::TFTarvello> window;
    documents::DocumentCommands *commands = nullptr;
};
