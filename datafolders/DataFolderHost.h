#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace engine {
class Database;
}
namespace platform {
class IUserInteraction;
}

namespace datafolders {

// What the data-folder windows ask of the main program. The main window
// wires each routine; one left empty does nothing (or answers false).
struct DataFolderHost {
    platform::IUserInteraction *ui = nullptr;
    QWidget *window = nullptr; // owner of the windows

    // Folders: the program folder, the per-workstation folder, the current
    // data and temporary folders and the key of the current entry.
    std::function<QString()> dirPrg;
    std::function<QString()> dirPrgLoc;
    std::function<QString()> dataFolder;
    std::function<QString()> tempFolder;
    std::function<QString()> currentDB;
    // Where the suite's programs are; empty (or unset): beside the running program.
    std::function<QString()> programsFolder;
    // Server mode: the data-folder manager is not available.
    std::function<bool()> serverMode;

    // The connection of the current data folder (open while the tables are).
    std::function<engine::Database *()> database;
    // The program folder's connection (INDICI).
    std::function<engine::Database *()> programDatabase;

    // The open document: changed since the last save; saved (true when it was).
    std::function<bool()> documentModified;
    // The program's own question before the open document is left; when
    // set, it stands for the question asked here (false: the leaving stops).
    std::function<bool()> leaveDocument;
    std::function<bool()> saveDocument;
    // Forgets the changes of the open document (after the user chose not to save).
    std::function<void()> discardChanges;
    // Closes the open document (its lock released, its lines emptied): no
    // document is open afterwards.
    std::function<void()> closeDocument;

    // The data module's tables and the working copy, closed before files of
    // the data folder are replaced or rebuilt and opened again afterwards
    // (with the open document locked again).
    std::function<void()> closeTables;
    std::function<void()> openTables;
    // The articles' stock counted anew from the stored documents (after the
    // documents were replaced under it).
    std::function<void()> countStock;
    // The whole data folder released (the connection closed, so that a
    // restore may replace its database) and taken again.
    std::function<void()> releaseDataFolder;
    std::function<void()> reopenDataFolder;

    // Makes another data folder the current one: the session's values and the
    // local settings, the connection, the structure upgrade, the tables, the
    // status line, the welcome dialog and the modules' flags.
    std::function<void(const QString &key, const QString &folder)> switchDataFolder;

    // The welcome dialog, shown until it ends with OK, without the choice of
    // the last document.
    std::function<void()> showWelcome;
};

} // namespace datafolders
