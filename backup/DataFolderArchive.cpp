/*
 * Archives a whole data folder and restores one, built around the engine's database. A backup
 * stores the folder's files through the archiver while refusing the engine's work files, the
 * caller's excluded names and the live database. A consistent copy of that database is then added
 * last under the database's name. A restore extracts into a staging folder, then holds the folder
 * exclusively and moves the staged tree into it. The extractor's own staging path is put back on
 * every exit.
 */
#include "backup/DataFolderArchive.h"

#include "archive/ArchivePath.h"
#include "archive/FileSystem.h"
#include "engine/DataFolderUse.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/RecordLocks.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace backup {

using namespace archive;

namespace {

// The database's stored name, compared case-sensitively against the stored names of entries being
// added.
const QString kDatabase = QString::fromLatin1(engine::Database::DataFileName);

// The hex text of one 32-bit random value; a clash with an existing folder only costs one attempt
// of the staging loops.
QString randomTag()
{
    return QString::number(QRandomGenerator::global()->generate(), 16);
}

} // namespace

bool DataFolderArchive::isWorkFile(const QString &bareName)
{
    const QString name = bareName.toLower();
    if (name == QString::fromLatin1(engine::RecordLocks::LockFileName))
        return true;
    // A side file needs both the suffix and ".sqlite" in its name: "dati.sqlite-wal" is a work
    // file, "note-wal" is archived.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        if (name.endsWith(QLatin1String(suffix)) && name.contains(QLatin1String(".sqlite")))
            return true;
    // A copy of the database being written by the engine (".new") is not yet a file of the folder.
    return name == kDatabase + QStringLiteral(".new");
}

bool DataFolderArchive::addDataFolder(TCustomArchiver &archiver, const QString &dataFolder,
                                      const QStringList &excludedStoredNames)
{
    const QString folder = ArchivePath::excludeTrailingSeparator(dataFolder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw EArchiver(QStringLiteral("La cartella dati %1 non esiste.").arg(dataFolder));
    const QString database = QDir(folder).filePath(kDatabase);
    // Without a database no copy is taken, and a stored name equal to the database's passes the
    // filter like any other.
    const bool hasDatabase = QFileInfo(database).isFile();

    // The consistent copy, named as the database so that it is stored so.
    QTemporaryDir copyFolder(FileSystem::tempFolder() + QStringLiteral("MarbenoBackup-XXXXXX"));
    QString copy;
    if (hasDatabase) {
        if (!copyFolder.isValid())
            throw EArchiver(archiver.messages().CanNotBuildTempFileName);
        copy = copyFolder.filePath(kDatabase);
        try {
            // Engine errors are rethrown as EArchiver, so callers catch a single exception type.
            engine::Database::copyConsistent(database, copy);
        } catch (const engine::EngineError &e) {
            throw EArchiver(QString::fromUtf8(e.what()));
        }
        // The copy takes the live database's date, so the stored entry carries the database's
        // date, not the time of the copy.
        FileSystem::setFileDate(copy, FileSystem::fileDate(database));
    }

    // The handler captures locals by reference, so it must not outlive this call; the destructor
    // below puts the caller's handler back even when adding throws.
    auto previous = archiver.onAddFile;
    bool addingCopy = false;
    archiver.onAddFile = [&](TFileEntry &entry, bool &accept) {
        const QString stored = entry.fileName();
        // The copy's stored name is the database's, so it skips the exclusions and meets only the
        // caller's own handler.
        if (addingCopy) {
            if (previous)
                previous(entry, accept);
            return;
        }
        if (isWorkFile(entry.bareName()) || excludedStoredNames.contains(stored) ||
            (hasDatabase && stored.compare(kDatabase, Qt::CaseSensitive) == 0)) {
            accept = false;
            return;
        }
        if (previous)
            previous(entry, accept);
    };
    struct Restore {
        TCustomArchiver &archiver;
        std::function<void(TFileEntry &, bool &)> handler;
        ~Restore() { archiver.onAddFile = handler; }
    } restoreHandler{archiver, previous};

    // The returned flag reflects only the directory pass; the copy is added after it, once every
    // live file has been filtered.
    const bool complete = archiver.addDirectory(folder);
    if (hasDatabase) {
        addingCopy = true;
        archiver.addFile(copy);
    }
    return complete;
}

QString DataFolderArchive::inUseMessage(const QString &dataFolder)
{
    return QStringLiteral("La cartella dati %1 è aperta da un programma (Tarvello o un suo modulo, anche su un "
                          "altro computer). Chiudere i programmi e ripetere il ripristino: la cartella non è "
                          "stata modificata.")
        .arg(QDir::toNativeSeparators(dataFolder));
}

// Folders are recreated and descended into; everything else, symbolic links included, is moved
// over the target file. A folder standing where a file should go stops the move.
bool DataFolderArchive::moveTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    const QFileInfoList entries =
        source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : entries) {
        const QString target = QDir(to).filePath(info.fileName());
        if (info.isDir() && !info.isSymLink()) {
            if (!moveTree(info.filePath(), target))
                return false;
            continue;
        }
        if (QFileInfo(target).isDir() || !FileSystem::replaceFile(info.filePath(), target))
            return false;
    }
    return true;
}

DataFolderArchive::RestoreResult DataFolderArchive::restoreDataFolder(TCustomExtractor &extractor,
                                                                      const QString &archiveName,
                                                                      const QString &dataFolder)
{
    // A cleaned absolute path, so the in-use checks and the staging names all work from the same
    // folder.
    const QString folder = QDir::cleanPath(QDir(ArchivePath::excludeTrailingSeparator(dataFolder)).absolutePath());
    if (engine::DataFolderUse::inUse(folder)) {
        extractor.dialogs().messageDlg(inUseMessage(folder), TMsgDlgType::mtWarning, mbOK);
        return RestoreResult::InUse;
    }
    if (!FileSystem::forceFolder(folder))
        throw EArchiver(extractor.messages().CannotCreateDir);

    // The staging folder lies beside the data folder, on the same file
    // system, so that moving a file into place replaces it in one step.
    QString staging;
    const QFileInfo info(folder);
    // Up to 20 names beside the folder: for "/srv/Dati" a candidate is "/srv/.Dati.ripristino-"
    // followed by the random tag.
    for (int attempt = 0; attempt < 20 && staging.isEmpty(); ++attempt) {
        const QString candidate = info.absolutePath() + u'/' + u'.' + info.fileName() +
                                  QStringLiteral(".ripristino-") + randomTag();
        if (!QFileInfo::exists(candidate) && QDir().mkdir(candidate))
            staging = candidate;
    }
    // The second pass gives names such as "/srv/Dati/.~ripristino-" followed by the tag.
    if (staging.isEmpty()) // a parent we may not write: inside the folder, hidden
        for (int attempt = 0; attempt < 20 && staging.isEmpty(); ++attempt) {
            const QString candidate = folder + QStringLiteral("/.~ripristino-") + randomTag();
            if (!QFileInfo::exists(candidate) && QDir().mkdir(candidate))
                staging = candidate;
        }
    if (staging.isEmpty())
        throw EArchiver(extractor.messages().CannotCreateDir);
    struct RemoveStaging {
        QString path;
        // Runs on every exit, including throws; after a successful move the folder left behind
        // holds no files.
        ~RemoveStaging() { QDir(path).removeRecursively(); }
    } removeStaging{staging};

    const QString oldStaging = extractor.stagingPath();
    extractor.setFileName(archiveName);
    extractor.setExtractPath(folder);
    extractor.setStagingPath(staging);
    // Each catch closes the extractor and restores the caller's staging path before passing the
    // error on. An abort keeps its own type so the caller can show abortedMessage.
    try {
        extractor.open();
        extractor.extractFiles();
    } catch (const EAbort &) {
        extractor.close();
        extractor.setStagingPath(oldStaging);
        throw;
    } catch (const Exception &e) {
        extractor.close();
        extractor.setStagingPath(oldStaging);
        // Nothing has reached the folder yet: the message says so.
        throw EArchiver(e.message() + u'\n' + unchangedMessage(folder));
    } catch (...) {
        extractor.close();
        extractor.setStagingPath(oldStaging);
        throw;
    }
    extractor.close();
    extractor.setStagingPath(oldStaging);

    // Every file kept as it is: there is nothing to move into the folder.
    if (!QDirIterator(staging, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories).hasNext())
        return RestoreResult::NothingRestored;

    // Sole use of the folder while its files are replaced.
    const std::unique_ptr<engine::DataFolderUse> sole = engine::DataFolderUse::exclusive(folder);
    // The folder was free before extraction but a program opened it meanwhile; the staged files
    // are discarded.
    if (!sole) {
        extractor.dialogs().messageDlg(inUseMessage(folder), TMsgDlgType::mtWarning, mbOK);
        return RestoreResult::InUse;
    }
    // A journal left by the old database would be rolled into the new one.
    if (QFileInfo::exists(QDir(staging).filePath(kDatabase)))
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(QDir(folder).filePath(kDatabase + QLatin1String(suffix)));
    // The move stops at the first failure, so files moved before it stay in the folder.
    if (!moveTree(staging, folder))
        throw EArchiver(QStringLiteral("Impossibile completare il ripristino nella cartella %1.").arg(folder));
    return RestoreResult::Done;
}

QString DataFolderArchive::abortedMessage()
{
    return QStringLiteral("Ripristino interrotto: la cartella dati non è stata modificata.");
}

QString DataFolderArchive::nothingRestoredMessage(const QString &dataFolder)
{
    return QStringLiteral("Nessun file ripristinato: la cartella dati %1 non è stata modificata.")
        .arg(QDir::toNativeSeparators(dataFolder));
}

QString DataFolderArchive::unchangedMessage(const QString &dataFolder)
{
    return QStringLiteral("La cartella dati %1 non è stata modificata.").arg(QDir::toNativeSeparators(dataFolder));
}

} // namespace backup
