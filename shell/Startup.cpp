/*
 * Start-up routines that work on tables and settings files, each called on its own by the main
 * window. The index export reads the INDICI rows into an ini file and swallows any failure. The
 * numbering move and the forced rebuild walk tables and rethrow failures after tidying up: the
 * move closes its table, and the rebuild hides its progress. OpenSupplierArticles goes through
 * stages in a fixed order: open, check, rebuild indexes, open again, ask the user, copy the data
 * folder, then drop and recreate the table. It fills the recovery struct's out fields along the
 * way.
 */
#include "shell/Startup.h"

#include "core/EngineRoutines.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/SqlStatement.h"
#include "engine/Table.h"
#include "engine/TableStore.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Progress.h"
#include "platform/UserInteraction.h"

#include <QDir>

namespace shell {

namespace {

// The file name used both to rebuild the supplier-article indexes and to drop and recreate the
// table when it is emptied.
const QString kSupplierArticles = QStringLiteral("mag00.dbf");

// The letter written for the last two exported fields, from the EXPRESSION and FIRST columns.
QString flag(bool value)
{
    return value ? QStringLiteral("T") : QStringLiteral("F");
}

} // namespace

void ExportIndexDefinitions(engine::Database &programDatabase, const QString &settingsFile)
{
    // Every failure inside, including a missing column thrown by text(), lands in the catch below
    // and ends the export.
    try {
        platform::IniFile ini(settingsFile);
        // A settings file that reports an error on opening is left untouched.
        if (!ini.errorString().isEmpty())
            return;
        engine::SqlStatement sql(QStringLiteral("SELECT * FROM INDICI"));
        sql.line(QStringLiteral("ORDER BY ID"));
        engine::Statement st = programDatabase.prepareDialect(sql);
        // Column names are stored upper case, so the upper-case names passed to text() and
        // boolean() match whatever case the table uses.
        QHash<QString, int> column;
        for (int i = 0; i < st.columnCount(); ++i)
            column.insert(st.columnName(i).toUpper(), i);
        const auto text = [&](const char *name) {
            const int c = column.value(QString::fromLatin1(name), -1);
            if (c < 0)
                throw engine::EngineError(QStringLiteral("Campo %1 non trovato.").arg(QString::fromLatin1(name)));
            return st.textValue(c);
        };
        // Unlike text(), a missing column here is not an error: a missing column, a null or zero
        // reads as false, and any other integer reads as true.
        const auto boolean = [&](const char *name) {
            const int c = column.value(QString::fromLatin1(name), -1);
            return c >= 0 && !st.isNull(c) && st.intValue(c) != 0;
        };
        while (st.next()) {
            // A row with a blank PRG is always exported. A row naming a module is exported only
            // when that module's section has Installato = S, in either case.
            const QString prg = text("PRG").trimmed();
            if (!prg.isEmpty()
                && ini.readString(prg, QStringLiteral("Installato")).toUpper() != QLatin1String("S"))
                continue;
            if (text("TIPO").trimmed().toUpper() != QLatin1String("DBF"))
                continue;
            const QString titolo = text("TITOLO").trimmed();
            const QString tabella = text("TABELLA").trimmed();
            const QString indice = text("INDICE").trimmed();
            if (titolo.isEmpty())
                continue; // no section to write it into
            ini.writeString(QStringLiteral("Indici"), titolo, text("SEZIONE").trimmed());
            // For TABELLA "art" and INDICE "cod" the key is "art_cod" and the value is
            // "<DATABASE>,art,cod,<CAMPI>,T,F" when EXPRESSION is set and FIRST is not.
            ini.writeString(titolo, tabella + QLatin1Char('_') + indice,
                            QStringList{text("DATABASE").trimmed(), tabella, indice, text("CAMPI").trimmed(),
                                        flag(boolean("EXPRESSION")), flag(boolean("FIRST"))}
                                .join(QLatin1Char(',')));
        }
        // The file is saved only when some value was written.
        if (ini.isModified())
            ini.save();
    } catch (...) {
        // The export is a convenience for the other programs: never a reason to stop.
    }
}

void RebuildListinoIndexes(engine::Database &db, const QList<ListinoIndexDefinition> &definitions)
{
    // The definitions are rebuilt in list order. The first one that throws stops the loop, and the
    // earlier ones stay rebuilt.
    for (const ListinoIndexDefinition &d : definitions)
        core::RebuildIndex(db, d.alias, d.table, d.index, d.first, d.expression, d.fields);
}

void MoveNumberingToWorkingYear(engine::Table &doc00, const QString &workingYear)
{
    const QString year = core::PadZeroLeft(workingYear, 4);
    engine::Transaction tx(doc00.database());
    doc00.open();
    try {
        engine::Field &codnum = doc00.fieldByName(QStringLiteral("CODNUM"));
        doc00.first();
        while (!doc00.eof()) {
            // The year is followed by characters 5 and 6 of the current code. Working year "2024"
            // turns "202307" into "202407". A code only four characters long gets two blanks as
            // its suffix.
            const QString next = year + core::PadLeft(codnum.asString().mid(4, 2), 2);
            // The comparison uses the trimmed value, so "2024" in year 2024 counts as already
            // moved and is not rewritten.
            if (codnum.asString() != next.trimmed()) {
                doc00.edit();
                codnum.setAsString(next);
                doc00.post();
            }
            doc00.next();
        }
    } catch (...) {
        // A half-made edit is cancelled before closing. The rethrow skips the commit, so the
        // caller sees the failure.
        if (doc00.isEditing())
            doc00.cancel();
        doc00.close();
        throw;
    }
    doc00.close();
    tx.commit();
}

void RebuildAllIndexes(engine::Database &db, platform::IProgress *progress)
{
    engine::TableStore store = db.tables();
    QStringList names;
    // The names are collected before the progress opens, so its step count equals the number of
    // rebuilds. Tables without indexes, or whose file does not exist, are left out.
    for (const engine::TableDef *t : db.catalogue().tables(engine::TableLocation::DataFolder))
        if (!t->indexes.isEmpty() && store.exists(*t))
            names << t->fileName;
    if (progress)
        progress->showProgress(QStringLiteral("Indicizzazione archivi"),
                               QStringLiteral("Indicizzazione in corso ....\r\nAttendere prego."), int(names.size()));
    try {
        for (const QString &name : names) {
            store.rebuildIndexes(name);
            if (progress)
                progress->stepProgress();
        }
    } catch (...) {
        // The progress window is hidden on failure too, and the failure is then passed on.
        if (progress)
            progress->hideProgress();
        throw;
    }
    if (progress)
        progress->hideProgress();
}

QString RecoveryFolder(const QString &dataFolder)
{
    return core::JoinPath(dataFolder, QStringLiteral("Recupero"));
}

SupplierArticlesState OpenSupplierArticles(engine::Database &db, SupplierArticlesRecovery &recovery,
                                           platform::IUserInteraction &ui)
{
    // Only std::exception counts as a failed open; other exceptions go out to the caller.
    const auto tryOpen = [&] {
        try {
            recovery.open();
            return true;
        } catch (const std::exception &) {
            return false;
        }
    };
    if (tryOpen())
        return SupplierArticlesState::Opened;

    // A damaged table: check the data folder, then rebuild the indexes, which
    // is what mends a damaged index, and try again.
    engine::TableStore store = db.tables();
    try {
        QString report;
        // The check's report is kept only when the check fails. A check that throws leaves its
        // message in the report instead.
        if (!store.checkIntegrity(&report))
            recovery.integrityReport = report;
    } catch (const std::exception &e) {
        recovery.integrityReport = QString::fromUtf8(e.what());
    }
    // Rebuild failures are ignored here; only the second open decides whether the repair worked.
    try {
        if (store.exists(kSupplierArticles))
            store.rebuildIndexes(kSupplierArticles);
        if (recovery.rebuildListinoIndexes)
            recovery.rebuildListinoIndexes();
    } catch (const std::exception &) {
        // Opening again tells whether the table can be used.
    }
    if (tryOpen())
        return SupplierArticlesState::OpenedAfterRepair;

    // A No leaves the table closed and the data as it was.
    if (!ui.askYesNo(QStringLiteral("Errore caricando il file LISTINO. Devo azzerare questo files?")))
        return SupplierArticlesState::LeftClosed;

    // Nothing is emptied before a complete copy of the data folder exists.
    try {
        const QString folder = RecoveryFolder(db.dataFolder());
        core::ForceFolders(folder);
        const QString stamp = platform::clock().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        // The copy's name carries the time of the copy, in the form
        // tarvello-yyyyMMdd-HHmmss.sqlite, so earlier copies in Recupero are not overwritten.
        recovery.backupFile = core::JoinPath(folder, QStringLiteral("tarvello-%1.sqlite").arg(stamp));
        store.snapshot(recovery.backupFile);
    } catch (const std::exception &) {
        // The path is cleared so that the caller never sees the name of a copy that did not
        // complete.
        recovery.backupFile.clear();
        ui.showWarning(QStringLiteral("Errore irreversibile."));
        return SupplierArticlesState::LeftClosed;
    }
    try {
        // The drop and the create are committed together, and only when both succeed.
        engine::Transaction tx(db);
        store.drop(kSupplierArticles);
        store.create(kSupplierArticles);
        tx.commit();
    } catch (const std::exception &) {
        ui.showWarning(QStringLiteral("Errore irreversibile."));
        return SupplierArticlesState::LeftClosed;
    }
    if (!tryOpen()) {
        ui.showWarning(QStringLiteral("Errore irreversibile."));
        return SupplierArticlesState::LeftClosed;
    }
    // The message gives the copy's path in the platform's own separators.
    ui.showWarning(QStringLiteral("Il file LISTINO è stato azzerato.\rCopia dei dati precedenti: ")
                   + QDir::toNativeSeparators(recovery.backupFile));
    return SupplierArticlesState::Emptied;
}

} // namespace shell
