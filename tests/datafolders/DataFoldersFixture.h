/*
 * Provides the workstation for the data-folder tests: a temporary directory with a created and
 * opened data folder, a program database, scripted user interaction and archive dialogs. It also
 * holds a DataFolderHost whose callbacks are lambdas over this state. Callbacks that act append a
 * word to calls, so a test can compare the order of saves, closes, opens and switches.
 * saveDocument and discardChanges clear modified. switchDataFolder reopens the database on the new
 * folder and updates current and currentKey, so later dataFolder and currentDB calls return the
 * new values.
 */
#pragma once

#include "archive/ScriptedArchiveDialogs.h"
#include "datafolders/DataFolderHost.h"
#include "engine/Database.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace datafolderstest {

// A workstation with a data folder open, and the host routines the main
// window would give, recording what was asked of them.
struct Workstation {
    testsupport::TempDir dir;
    // The database is held by pointer, and every callback reaches it through db.
    std::unique_ptr<engine::Database> db = std::make_unique<engine::Database>(schema::catalogue());
    engine::Database prg{schema::catalogue()};
    platform::ScriptedUserInteraction ui;
    archive::ScriptedArchiveDialogs dialogs;
    datafolders::DataFolderHost host;
    QString current;
    QString currentKey = QStringLiteral("Database1");
    QStringList calls;
    bool modified = false;

    QString loc() const { return dir.file("loc"); }
    QString prgFolder() const { return dir.file("prg"); }

    Workstation()
    {
        current = dir.file("dati");
        QDir().mkpath(loc());
        QDir().mkpath(current);
        engine::Database::createDataFolder(schema::catalogue(), current);
        db->openDataFolder(current, QString());
        prg.openProgramFolder(prgFolder());
        host.ui = &ui;
        // The lambdas capture this, so the host's callbacks are only usable while this Workstation
        // is alive and stays where it was built.
        host.dirPrg = [this] { return prgFolder(); };
        host.dirPrgLoc = [this] { return loc(); };
        host.dataFolder = [this] { return current; };
        host.tempFolder = [this] { return dir.file("loc/Tmp"); };
        host.currentDB = [this] { return currentKey; };
        host.serverMode = [] { return false; };
        host.database = [this] { return db.get(); };
        host.programDatabase = [this] { return &prg; };
        host.documentModified = [this] { return modified; };
        // Saving always succeeds and clears modified, so documentModified then reports false.
        host.saveDocument = [this] {
            calls << "save";
            modified = false;
            return true;
        };
        host.discardChanges = [this] {
            calls << "discard";
            modified = false;
        };
        host.closeTables = [this] { calls << "close"; };
        host.openTables = [this] { calls << "open"; };
        host.releaseDataFolder = [this] {
            calls << "release";
            // Releasing closes the database but keeps current, which reopenDataFolder opens again.
            db->close();
        };
        host.reopenDataFolder = [this] {
            calls << "reopen";
            db->openDataFolder(current, QString());
        };
        host.switchDataFolder = [this](const QString &key, const QString &folder) {
            calls << "switch " + key;
            // The order matters: the old folder is closed before current and currentKey change and
            // the database is opened on the new folder.
            db->close();
            current = folder;
            currentKey = key;
            db->openDataFolder(current, QString());
        };
        host.showWelcome = [this] { calls << "welcome"; };
        host.closeDocument = [this] { calls << "close document"; };
    }

    void exec(const QString &sql, const QVariantList &params = {}) { db->exec(sql, params); }
    QVariant scalar(const QString &sql) { return db->scalar(sql); }
};

} // namespace datafolderstest
