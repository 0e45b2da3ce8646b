#pragma once

#include "archive/IArchiveDialogs.h"
#include "archive/TArchiver.h"
#include "archive/TExtractor.h"

#include <QStringList>

#include <cstdio>
#include <functional>

namespace backup {

// MarbenoBackup: packs a data folder into one archive or restores it, as its
// command line says. The program's window is the console: the labels and
// the engine's messages are printed, questions go through the dialogs, and
// the run starts at once instead of waiting for a button.
class TfrmMain {
public:
    enum ExitCode {
        Done = 0,             // the backup or restore is complete
        UnknownDataFolder = 1,
        Usage = 2,            // wrong command line
        Failed = 3,           // refused, stopped or failed: nothing replaced
        DoneWithSkips = 4,    // complete, but files that failed were left out
    };

    TfrmMain(const QStringList &arguments, archive::IArchiveDialogs &dialogs,
             std::FILE *out = stdout);

    // FormShow, then Button1Click; the exit code.
    int run();

    // Polled at each progress step: true asks the engine to abort.
    std::function<bool()> abortRequested;

    archive::TArchiver Backup;
    archive::TExtractor Restore;

    QString lDirData, lDirDesktop, lFileBackup, lFile;
    int ProgressBar1 = 0;

    void BackupFileProgress(int percent);
    void BackupDisplayMessage(const QString &msg);
    void BackupFinishOperation();
    void BackupDeleteFile(const archive::TFileEntry &entry, bool &accept);

private:
    int FormShow();
    int Button1Click();
    int runBackup(const QString &archiveName);
    int runRestore(const QString &archiveName);
    void print(const QString &line);
    void removeArchiveFiles(const QString &name);

    QStringList m_args;
    QString m_mode;
    QStringList m_masks;
    archive::IArchiveDialogs &m_dialogs;
    std::FILE *m_out;
    int m_errors = 0;
    QString m_finalArchive;
    QString m_tempArchive;
};

} // namespace backup
