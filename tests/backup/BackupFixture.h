/*
 * Helpers shared by the backup tests. They write and read files, build a sample data folder,
 * snapshot a folder tree for comparison and list the names stored in an archive. The sample folder
 * holds a database and files that the masks used by the tests select or leave alone.
 * databaseMarker reads the one marker row that makeDatabase stores, so a test tells which database
 * a folder holds by that value.
 */
#pragma once

#include "archive/TExtractor.h"
#include "engine/Database.h"
#include "schema/Schema.h"
#include "tests/support/ArchiveEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace backuptest {

inline void writeFile(const QString &path, const QByteArray &content)
{
    // Missing parent folders are created before the file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as '<missing>', so a comparison shows its absence instead
    // of stopping the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file and folder below a root with its content; the database by what
// it holds rather than its bytes.
inline QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> out;
    // Hidden entries and all subfolders are included; keys are paths relative to root, and folders
    // map to '<dir>'.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out.insert(QDir(root).relativeFilePath(it.filePath()),
                   it.fileInfo().isDir() ? QByteArray("<dir>") : readFile(it.filePath()));
    }
    return out;
}

// A data folder's database holding one marker row in a table of its own.
inline void makeDatabase(const QString &folder, const QString &marker)
{
    QDir().mkpath(folder);
    // Removing the data file first lets a folder that already has a database be made again with a
    // new marker.
    QFile::remove(QDir(folder).filePath(QString::fromLatin1(engine::Database::DataFileName)));
    engine::Database::createDataFolder(schema::catalogue(), folder);
    engine::Database db(schema::catalogue());
    db.openDataFolder(folder, QString());
    db.exec(QStringLiteral("CREATE TABLE prova(testo TEXT)"));
    db.exec(QStringLiteral("INSERT INTO prova VALUES (?1)"), {marker});
    db.close();
}

inline QString databaseMarker(const QString &folder)
{
    // A folder without a database reads as '<no database>' instead of being opened.
    if (!engine::Database::hasDatabase(folder))
        return QStringLiteral("<no database>");
    engine::Database db(schema::catalogue());
    db.openDataFolder(folder, QString());
    return db.scalar(QStringLiteral("SELECT testo FROM prova")).toString();
}

inline void makeDataFolder(const QString &root)
{
    makeDatabase(root, QStringLiteral("originale"));
    writeFile(root + "/NOTE.TXT", "note");
    writeFile(root + "/MAG00.DBF", "magazzino");
    writeFile(root + "/SUB/A.TXT", "sub a");
    writeFile(root + "/SUB/MAG00.DBF", "magazzino sub");
    writeFile(root + "/BACKUPDOC/20240101.mmm", "archivio del giorno");
    writeFile(root + "/BACKUPDOC/SENZAPUNTO", "resta");
    QDir().mkpath(root + "/BACKUPDOC/VUOTA");
    // An accented name checks that such names are stored and restored.
    writeFile(root + QStringLiteral("/Perché.db"), "accento");
}

inline QStringList storedNames(const QString &archiveName)
{
    // oShowEmptyFolders lists empty folders too, as 'BACKUPDOC\VUOTA\.' appears in the run tests.
    return testsupport::archiveEntries(archiveName,
                                       archive::TOptions(archive::kDefaultOptions) + archive::oShowEmptyFolders);
}

} // namespace backuptest
