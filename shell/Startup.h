#pragma once

#include "shell/Session.h"

#include <QList>
#include <QString>

#include <functional>

namespace engine {
class Database;
class Table;
} // namespace engine

namespace platform {
class IProgress;
class IUserInteraction;
} // namespace platform

namespace shell {

// The routines of the main program's start-up that work on tables and
// settings files; the main window runs them in its start-up order.

// Copies the index definitions of the program folder's table INDICI into a
// settings file (the program Tarvello.ini): [Indici] <TITOLO> = <SEZIONE> and
// [<TITOLO>] <TABELLA>_<INDICE> = DATABASE,TABELLA,INDICE,CAMPI,E,F for the
// rows of dBASE tables, leaving out the rows of modules not installed. Never
// fails: any failure ends the export silently.
void ExportIndexDefinitions(engine::Database &programDatabase, const QString &settingsFile);

// Rebuilds the price-list indexes listed in [Listino] of the program
// Tarvello.ini. A failing line stops the routine with its failure.
void RebuildListinoIndexes(engine::Database &db, const QList<ListinoIndexDefinition> &definitions);

// Moves the document types' numbering to the working year: each CODNUM
// becomes the year (4 digits) followed by its own characters 5-6 (two
// characters, blank-padded on the left). One transaction.
void MoveNumberingToWorkingYear(engine::Table &doc00, const QString &workingYear);

// The forced index rebuild: the indexes of every table of the data folder
// are dropped and made again.
void RebuildAllIndexes(engine::Database &db, platform::IProgress *progress);

// How the supplier-article table came up at start-up.
enum class SupplierArticlesState {
    Opened,             // at once
    OpenedAfterRepair,  // after its indexes were rebuilt
    Emptied,            // emptied on request, after a copy of the whole data folder
    LeftClosed,         // the user declined, or nothing helped
};

// Opens the supplier-article table (mag00). When it cannot be opened, the
// data folder is checked, the table's indexes and the price-list indexes are
// rebuilt and the table is opened again; when that fails too, the user is
// asked "Errore caricando il file LISTINO. Devo azzerare questo files?". On
// Yes the whole data folder is first copied to <data folder>/Recupero, and
// only when that copy is complete is the table made again, empty. Nothing is
// emptied without a copy.
struct SupplierArticlesRecovery {
    std::function<void()> open;                  // opens the table component
    std::function<void()> rebuildListinoIndexes; // the [Listino] indexes (may throw)
    QString backupFile;                          // out: the copy made before emptying
    QString integrityReport;                     // out: what the check found, when it failed
};
SupplierArticlesState OpenSupplierArticles(engine::Database &db, SupplierArticlesRecovery &recovery,
                                           platform::IUserInteraction &ui);

// The folder inside the data folder where copies made before a repair go.
QString RecoveryFolder(const QString &dataFolder);

} // namespace shell
