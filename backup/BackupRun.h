#pragma once

#include "archive/IArchiveDialogs.h"
#include "archive/SfxStub.h"
#include "archive/TArchiver.h"
#include "archive/TExtractor.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace backup {

// The work of MarbenoBackup, without its window: the command line read into
// the data folder, the archive's folder and name and the masks, and the
// backup or restore run by the program's archiver and extractor. The window
// (TfrmMain) and the terminal mode both drive it.
class BackupRun {
public:
    enum ExitCode {
        Done = 0,             // complete; also after the usage message
        UnknownDataFolder = 1,
        Failed = 3,           // refused, stopped or failed: nothing replaced
        DoneWithSkips = 4,    // complete, but files that failed were left out
    };

    // Resolves argument 2 when it holds no path separator: the folder of the
    // alias of that name, empty when there is none.
    using AliasResolver = std::function<QString(const QString &)>;

    BackupRun(const QStringList &arguments, archive::IArchiveDialogs &dialogs, AliasResolver aliases);

    // Reads the command line. -1 when it is usable; otherwise the exit code
    // of a program that ends at once: 0 after the usage message, 1 for a data
    // folder that cannot be resolved (nothing shown).
    int prepare();
    // Runs the backup or restore; the exit code.
    int execute();
    // The files the last run left out because they failed (skipped at the
    // error question): a run with any is incomplete (DoneWithSkips).
    int skippedFiles() const { return m_errors; }
    // What a run that ended with `code` says at its end: "Backup completato",
    // "Ripristino incompleto: ..." with the files left out, that no file was
    // restored when the user kept them all; empty for a run that did not
    // complete.
    QString endMessage(int code) const;

    bool isRestore() const { return m_mode == u"RESTORE"; }
    QString dataFolder() const { return m_dataFolder; }
    QString archiveFolder() const { return m_archiveFolder; }
    QString archiveFileName() const { return m_archiveFile; }
    QString archiveName() const;
    QStringList masks() const { return m_masks; }

    // What the run shows: the progress in percent, the status line, the end
    // of each engine operation.
    std::function<void(int percent)> progress;
    std::function<void(const QString &)> message;
    std::function<void()> finished;
    // Polled at each progress step: true asks the engine to abort.
    std::function<bool()> abortRequested;

    archive::TArchiver Backup;
    archive::TExtractor Restore;
    // The stub of an archive named ".exe": MarbenoSfx beside this program.
    std::unique_ptr<archive::TSfxStubGenerator> sfxGenerator;

    static QString usage();

    // The disks the archive goes to (the machine's own unless set). Not owned.
    void setDiskProbe(archive::IDiskProbe *probe);

private:
    int runBackup();
    int runBackupOnRemovableDisks();
    // Takes out of the archive a run that did not complete: the segment being
    // written is deleted and the first segment's totals are left alone.
    void dropIncompleteArchive();
    int runRestore();
    void BackupDeleteFile(const archive::TFileEntry &entry, bool &accept);
    void onProgress(int percent);
    static void removeArchiveFiles(const QString &name);

    QStringList m_args;
    archive::IArchiveDialogs &m_dialogs;
    AliasResolver m_aliases;
    QString m_mode;
    QString m_dataFolder;
    QString m_archiveFolder;
    QString m_archiveFile;
    QStringList m_masks;
    int m_errors = 0;
    bool m_nothingRestored = false;
};

} // namespace backup
